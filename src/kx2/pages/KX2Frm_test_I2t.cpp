// I2t test page. A reserved page: the tree lists it only with the service access, and
// its handlers refuse to act without it as well.
#include "kx2/pages/KX2Frm_test_I2t.h"

#include "core/Messaggi.h"
#include "core/Utx.h"
#include "link/Comx.h"

namespace {
KX2page_unit<TKX2Frame_test_I2t> unit;

const KX2page_edit_def edit_defs[4] = {
    {"FlowPanel_I2t_corr_high", KX2_OFF(high_current), 2, 1, 60000, 0},
    {"FlowPanel_I2t_time_corr_high", KX2_OFF(high_current_time), 0, 1, 1000, 0},
    {"FlowPanel_I2t_corr_low", KX2_OFF(low_current), 2, 1, 60000, 0},
    {"FlowPanel_I2t_time_corr_low", KX2_OFF(low_current_time), 0, 1, 1000, 0},
};

Msg3 txt_title = {"Test I2t", "I2t Test", "I2t Test"};
Msg3 txt_enable = {"Abilita Test I2t", "Enable I2t Test", "Activer Test I2t"};

// Writes only with the service access.
void write_reserved(void* field)
{
    if (KX2page_service_access())
        KX2com_write_par_cfg(field);
}

void show_flag(TKX2Frame_test_I2t* f) { utx_set_on_off(f->test.box, f->test.on_off, kx2::L().i2t_test.load() != 0); }
}  // namespace

TKX2Frame_test_I2t::TKX2Frame_test_I2t(int img) : TKX2Frame_page(img, 395, 327, 392, 321, "GroupBox_test_I2t")
{
    setObjectName(QStringLiteral("TKX2Frame_test_I2t"));
    GroupBox_corrente_alta = add_group(group, "GroupBox_corrente_alta");
    GroupBox_corrente_alta->setTitle(QStringLiteral("Corrente Alta"));
    add_edit(GroupBox_corrente_alta, edit_defs[0], write_reserved);
    add_edit(GroupBox_corrente_alta, edit_defs[1], write_reserved);
    GroupBox_corrente_bassa = add_group(group, "GroupBox_corrente_bassa");
    GroupBox_corrente_bassa->setTitle(QStringLiteral("Corrente Bassa"));
    add_edit(GroupBox_corrente_bassa, edit_defs[2], write_reserved);
    add_edit(GroupBox_corrente_bassa, edit_defs[3], write_reserved);
    test = add_on_off(group, "Panel_test_I2t", "CheckBox_test_I2t", "Panel_test_I2t_on_off", nullptr);
    connect(test.box, &QCheckBox::clicked, this, [this] { CheckBox_test_I2tClick(); });
    finish_layout();
}

// Switches the drive's I2t test; nothing is stored in the image.
void TKX2Frame_test_I2t::CheckBox_test_I2tClick()
{
    if (!unit.ready)
        return;
    if (!KX2page_service_access() || image != 0) {
        show_flag(this);  // the box keeps showing the test as it is
        return;
    }
    const bool on = utx_check_on_off(test.box, test.on_off);
    kx2::L().i2t_test = on ? 1 : 0;
    KX2com_send_cmd_val(2, on ? 1 : 0);
}

void KX2test_i2t_create(int image, QWidget* parent)
{
    unit.create(image, parent, KX2test_i2t_show_values, KX2test_i2t_set_texts, KX2test_i2t_set_edit_state);
}

void KX2test_i2t_destroy(int image) { unit.destroy(image); }

void KX2test_i2t_show_values(int image)
{
    TKX2Frame_test_I2t* f = unit.get(image);
    if (!f)
        return;
    unit.ready = 0;
    for (auto& e : f->edits)
        e->show_value();
    f->test.row->setVisible(image == 0);
    if (image == 0)
        show_flag(f);
    unit.ready = 1;
}

void KX2test_i2t_set_texts(int image)
{
    TKX2Frame_test_I2t* f = unit.get(image);
    if (!f)
        return;
    f->group->setTitle(msg3(txt_title));
    f->test.box->setText(msg3(txt_enable));
    for (auto& e : f->edits)
        e->set_caption_par(image);
}

void KX2test_i2t_set_edit_state(std::uint8_t)
{
    TKX2Frame_test_I2t* f = unit.get(0);
    if (!f)
        return;
    const std::uint8_t e = Qx.kx2.app.edit_state;
    std::uint8_t idle = 0, answers = 0;
    std::uint32_t idle_colour = 0, answers_colour = 0;
    KX2main_get_edit_state(e, idle, answers, idle_colour, answers_colour);
    const bool access = KX2page_service_access();
    // The test may be switched only while the drive answers and is not enabled.
    f->test.box->setEnabled(idle && access);
    ui_set_font_color(f->test.box, idle && access ? idle_colour : CL_GRAY);
    for (auto& edit : f->edits) {
        edit->set_state_color(e);
        if (!access)
            edit->disable();
    }
}

void KX2test_i2t_get_size(int image, _Page_Size* size) { unit.get_size(image, size); }

TKX2Frame_test_I2t* KX2test_i2t_frame(int image) { return unit.get(image); }
