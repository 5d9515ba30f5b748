// I2t test page. A reserved page: the tree lists it only with the service access, and
// its handlers refuse to act without it as well.
#include "kx2/pages/KX2Frm_test_I2t.h"

#include <QGroupBox>
#include <QHBoxLayout>

#include "kx2/pages/Kx2desc.h"
#include "core/Utx.h"
#include "kx2/pages/Kx2page.h"
#include "link/Comx.h"
#include "platform/Uix.h"

namespace {
const char* const title[3] = {"Test I2t", "I2t Test", "I2t Test"};
const char* const enable_text[3] = {"Abilita Test I2t", "Enable I2t Test", "Activer Test I2t"};
// The two groups keep their captions in every language.
const char* const high_text[3] = {"Corrente Alta", "Corrente Alta", "Corrente Alta"};
const char* const low_text[3] = {"Corrente Bassa", "Corrente Bassa", "Corrente Bassa"};

constexpr int EDIT_ROWS[4] = {1, 2, 5, 6};
constexpr Pagerow rows[] = {
    {.kind = Rowkind::Group, .host = "GroupBox_corrente_alta", .text = high_text},
    pagerow_edit("FlowPanel_I2t_corr_high", KX2_OFF(high_current), 1, 60000, 2, 0, ROW_RESERVED),
    pagerow_edit("FlowPanel_I2t_time_corr_high", KX2_OFF(high_current_time), 1, 1000, 0, 0, ROW_RESERVED),
    {.kind = Rowkind::End},
    {.kind = Rowkind::Group, .host = "GroupBox_corrente_bassa", .text = low_text},
    pagerow_edit("FlowPanel_I2t_corr_low", KX2_OFF(low_current), 1, 60000, 2, 0, ROW_RESERVED),
    pagerow_edit("FlowPanel_I2t_time_corr_low", KX2_OFF(low_current_time), 1, 1000, 0, 0, ROW_RESERVED),
    {.kind = Rowkind::End},
};

constexpr Pagedesc page_desc = kx2desc("TKX2Frame_test_I2t", "GroupBox_test_I2t", title, {395, 327, 392, 321}, rows);
}  // namespace

KX2test_i2t_page::KX2test_i2t_page(int image) : Descpage(page_desc, image)
{
    const KX2page_on_off row =
        KX2page_on_off_row(title_group(), "Panel_test_I2t", "CheckBox_test_I2t", "Panel_test_I2t_on_off", nullptr, 15);
    test_row = row.row;
    test_box = row.box;
    test_on_off = row.on_off;
    // Below the two groups, above the stretch that closes the rows.
    auto* rows_box = static_cast<QBoxLayout*>(title_group()->layout());
    rows_box->insertWidget(rows_box->count() - 1, test_row);
    connect(test_box, &QCheckBox::clicked, this, [this] { CheckBox_test_I2tClick(); });
}

MemoUpDwx<std::uint16_t>* KX2test_i2t_page::current_edit(int k) const
{
    return k >= 0 && k < 4 ? edit<std::uint16_t>(EDIT_ROWS[k]) : nullptr;
}

void KX2test_i2t_page::show_flag() { utx_set_on_off(test_box, test_on_off, kx2::L().i2t_test.load() != 0); }

// Switches the drive's I2t test; nothing is stored in the image.
void KX2test_i2t_page::CheckBox_test_I2tClick()
{
    if (filling())
        return;
    if (!service_access() || image() != 0) {
        show_flag();  // the box keeps showing the test as it is
        return;
    }
    const bool on = utx_check_on_off(test_box, test_on_off);
    kx2::L().i2t_test = on ? 1 : 0;
    KX2com_send_cmd_val(2, on ? 1 : 0);
}

void KX2test_i2t_page::on_show()
{
    test_row->setVisible(image() == 0);
    if (image() == 0)
        show_flag();
}

void KX2test_i2t_page::on_texts() { test_box->setText(QString::fromUtf8(enable_text[set_language()])); }

void KX2test_i2t_page::on_edit_state(std::uint8_t edit_state)
{
    std::uint8_t idle = 0, answers = 0;
    std::uint32_t idle_colour = 0, answers_colour = 0;
    KX2main_get_edit_state(edit_state, idle, answers, idle_colour, answers_colour);
    const bool access = service_access();
    // The test may be switched only while the drive answers and is not enabled.
    test_box->setEnabled(idle && access);
    ui_set_font_color(test_box, idle && access ? idle_colour : CL_GRAY);
}

Vpage* KX2test_i2t_make(const _Page_Node*, int image) { return new KX2test_i2t_page(image); }
