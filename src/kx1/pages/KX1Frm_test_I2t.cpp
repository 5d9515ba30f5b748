// KX1 I2t test page.
#include "kx1/pages/KX1Frm_test_I2t.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "controls/Pagerows.h"
#include "core/Messaggi.h"
#include "core/Utx.h"
#include "kx1/blocks/KX1pagedesc.h"
#include "kx1/pages/KX1Frm_util.h"
#include "link/Sercom.h"
#include "platform/Uix.h"
#include "platform/Uiform.h"

namespace {
Msg3 t_group = {"Test I2t", "I2t Test", "I2t Test"};
Msg3 t_switch = {"Abilita Test I2t", "Enable I2t Test", "Activer Test I2t"};
// The two groups keep their captions in every language.
Msg3 t_high = {"Corrente Alta", "Corrente Alta", "Corrente Alta"};
Msg3 t_low = {"Corrente Bassa", "Corrente Bassa", "Corrente Bassa"};

// Indices into rows of the four numeric edits. Rows 0 and 4 open the groups and rows 3 and 7 close
// them, so current 2 (the low current) is row 5. Inserting or moving a row means changing these
// numbers and the {0, 4} in the constructor.
constexpr int EDIT_ROWS[4] = {1, 2, 5, 6};
constexpr Pagerow rows[] = {
    {.kind = Rowkind::Group, .host = "GroupBox_corrente_alta", .text = t_high},
    pagerow_edit("FlowPanel_I2t_corr_high", KX1_OFF(high_current), 1, 60000, 2, 70, 0),
    pagerow_edit("FlowPanel_I2t_time_corr_high", KX1_OFF(high_current_time), 1, 1000, 0, 70, 0),
    {.kind = Rowkind::End},
    {.kind = Rowkind::Group, .host = "GroupBox_corrente_bassa", .text = t_low},
    pagerow_edit("FlowPanel_I2t_corr_low", KX1_OFF(low_current), 1, 60000, 2, 70, 0),
    pagerow_edit("FlowPanel_I2t_time_corr_low", KX1_OFF(low_current_time), 1, 1000, 0, 70, 0),
    {.kind = Rowkind::End},
};
constexpr Pagedesc page_desc = kx1_desc("KX1Frame_test_I2t", "GroupBox_test_I2t", t_group, rows);
}  // namespace

// The base constructor has already run when this body starts, and the body relies on it for host()
// and title_group(). The cast below holds only while rows 0 and 4 are Group rows whose host is a
// group box.
KX1test_i2t_page::KX1test_i2t_page(int image) : Descpage(page_desc, image)
{
    // The groups' captions are the same in every language: they are there from the start.
    for (int row : {0, 4})
        static_cast<QGroupBox*>(host(rows[row].host))->setTitle(QString::fromUtf8(rows[row].text[0]));
    Panel_test_I2t = ui_named<QWidget>("Panel_test_I2t", title_group());
    auto* h = new QHBoxLayout(Panel_test_I2t);
    CheckBox_test_I2t = ui_named<QCheckBox>("CheckBox_test_I2t", Panel_test_I2t);
    Panel_test_I2t_on_off = ui_named<QLabel>("Panel_test_I2t_on_off", Panel_test_I2t);
    CheckBox_test_I2t->setMinimumWidth(160);
    h->addWidget(CheckBox_test_I2t);
    h->addWidget(Panel_test_I2t_on_off);
    h->addStretch(1);
    // Appends the switch at the end of the title group's column. The cast needs that group's
    // layout to be a QVBoxLayout.
    static_cast<QVBoxLayout*>(title_group()->layout())->addWidget(Panel_test_I2t);
    // Qt emits clicked for a user's click but not for setChecked, so a state set from code does
    // not come back here as a command to the drive.
    connect(CheckBox_test_I2t, &QCheckBox::clicked, this, [this] { switch_click(); });
}

MemoUpDwx<std::uint16_t>* KX1test_i2t_page::current_edit(int k) const
{
    // Any k outside 0 to 3 gives null, so a caller with a computed index has to test the result.
    return k >= 0 && k < 4 ? edit<std::uint16_t>(EDIT_ROWS[k]) : nullptr;
}

void KX1test_i2t_page::switch_click()
{
    // A click while the page is being filled, or on the file page, neither changes the link state
    // nor sends anything.
    if (filling() || image() != 0)
        return;
    const bool on = utx_check_on_off(CheckBox_test_I2t, Panel_test_I2t_on_off) != 0;
    Qx.kx1.link.i2t_test = on ? 1 : 0;
    KX1ser_send_cmd_val(2, on ? 1 : 0);
}

void KX1test_i2t_page::on_show()
{
    // The state shown comes from the link state that switch_click() stores, not from the parameter
    // image, so it survives closing and reopening the page.
    Panel_test_I2t->setVisible(image() == 0);
    if (image() == 0)
        utx_set_on_off(CheckBox_test_I2t, Panel_test_I2t_on_off, Qx.kx1.link.i2t_test.load() != 0);
}

void KX1test_i2t_page::on_texts() { CheckBox_test_I2t->setText(msg3(t_switch)); }

void KX1test_i2t_page::on_edit_state(std::uint8_t edit_state)
{
    const kx1pg::Access a = kx1pg::access(edit_state);
    CheckBox_test_I2t->setEnabled(a.enable_a);
    ui_set_font_color(CheckBox_test_I2t, a.colour_a);
}

Vpage* KX1test_i2t_make(const _Page_Node*, int image) { return new KX1test_i2t_page(image); }
