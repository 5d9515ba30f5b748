// KX1 motor page.
#include "kx1/pages/KX1Frm_motore.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <cstddef>
#include <cstring>

#include "controls/Utxgraph.h"
#include "core/Clock.h"
#include "core/Globvar.h"
#include "controls/MemoUpDwx.h"
#include "kx1/KX1main.h"
#include "kx1/KX1page.h"
#include "link/Sercom.h"
#include "model/Kx1busx.h"
#include "platform/Ucontrols.h"
#include "platform/Uix.h"

namespace {
const char* const msg_types[3][3] = {
    {"0 - Sincrono MP, rotativo", "1 - Sincrono MP, lineare", "2 - Corrente C. - DC, rotativo"},
    {"0 - PM rotary motor", "1 - PM linear motor", "2 - Rotary, Brushed DC motor"},
    {"0 - Rotative, aimants permanents", "1 - Lin\u00e9aire, aimants permanents",
     "2 - Rotative, bross\u00e9 DC moteur"},
};

// The nine 16-bit fields of the edits, their raw ranges and decimals.
struct EditDef {
    std::size_t offset;
    double min, max;
    unsigned decimals;
};
const EditDef edit_defs[9] = {
    {offsetof(_Kx1_Par, nominal_speed), 0, 20000, 0},   {offsetof(_Kx1_Par, nominal_current), 0, 60000, 2},
    {offsetof(_Kx1_Par, peak_current), 0, 60000, 2},    {offsetof(_Kx1_Par, stall_current), 0, 60000, 2},
    {offsetof(_Kx1_Par, nominal_voltage), 10, 460, 0},  {offsetof(_Kx1_Par, phase_resistor), 1, 25000, 2},
    {offsetof(_Kx1_Par, sync_inductance), 1, 65000, 2}, {offsetof(_Kx1_Par, magnet_flow), 1, 65000, 3},
    {offsetof(_Kx1_Par, motor_i2t_time), 1, 3000, 0},
};

// Read groups: the image fields, landing at the same offsets of the polled image.
constexpr std::size_t group_fields[12] = {
    offsetof(_Kx1_Par, motor_flags),     offsetof(_Kx1_Par, type_motor),     offsetof(_Kx1_Par, nominal_speed),
    offsetof(_Kx1_Par, nominal_current), offsetof(_Kx1_Par, peak_current),   offsetof(_Kx1_Par, stall_current),
    offsetof(_Kx1_Par, nominal_voltage), offsetof(_Kx1_Par, motor_poles),    offsetof(_Kx1_Par, phase_resistor),
    offsetof(_Kx1_Par, sync_inductance), offsetof(_Kx1_Par, motor_i2t_time), offsetof(_Kx1_Par, magnet_flow),
};
constexpr std::uint8_t CAN_COUNT = 13, MDB_COUNT = 14;
_Kx1_Obj_Item group_can[CAN_COUNT];
_Kx1_Obj_Item group_mdb[MDB_COUNT];
std::int64_t last_request = 0;

TKX1Frame_motore* frames[2] = {};
std::uint8_t filling = 0;

std::uint8_t* img(int image) { return kx1par_bytes(Qx.kx1.par[image == 0 ? 0 : 1]); }
std::uint8_t* polled() { return kx1par_bytes(Qx.kx1.par[4]); }
_Kx1_Par& par(int image) { return Qx.kx1.par[image == 0 ? 0 : 1]; }
bool valid_image(int image) { return image == 0 || image == 1; }

void fill_groups()
{
    std::uint8_t* p0 = img(0);
    std::uint8_t* pl = polled();
    for (std::size_t i = 0; i < 12; ++i) {
        group_can[i] = {};
        group_can[i].var = p0 + group_fields[i];
        group_can[i].landing = pl + group_fields[i];
        group_mdb[i] = group_can[i];
    }
    const std::size_t pitch = offsetof(_Kx1_Par, pole_pitch);
    group_can[12] = {};
    group_can[12].var = p0 + pitch;
    group_can[12].landing = pl + pitch;
    // Modbus: the high-word register lands at the field's offset + 2, the low word at
    // its offset, so that the polled copy holds the value in the PC's order.
    group_mdb[12] = {};
    group_mdb[12].var = p0 + pitch;
    group_mdb[12].landing = pl + pitch + 2;
    group_mdb[13] = {};
    group_mdb[13].var = p0 + pitch + 2;
    group_mdb[13].landing = pl + pitch;
}

bool canopen() { return Qx.kx1.par[0].bus_type == 2; }

void set_visibility(int image)
{
    TKX1Frame_motore* f = frames[image];
    if (!f)
        return;
    f->edit[0]->set_caption_par(image);
    const std::uint16_t type = par(image).type_motor;
    if (type == 1) {
        f->Panel_poli_motore->setVisible(true);
        f->ComboBox_poli_motore_rotativo->setVisible(false);
        f->Panel_poli_motore_linear->setVisible(true);
        f->FlowPanel_passo_polare->setVisible(true);
    } else if (type == 2) {
        f->FlowPanel_passo_polare->setVisible(false);
        f->Panel_poli_motore->setVisible(false);
    } else {
        f->Panel_poli_motore->setVisible(true);
        f->ComboBox_poli_motore_rotativo->setVisible(true);
        f->Panel_poli_motore_linear->setVisible(false);
        f->FlowPanel_passo_polare->setVisible(false);
    }
}

void select_combos(int image)
{
    TKX1Frame_motore* f = frames[image];
    const _Kx1_Par& p = par(image);
    f->ComboBox_motor_type->setCurrentIndex(p.type_motor <= 2 ? int(p.type_motor) : -1);
    f->ComboBox_poli_motore_rotativo->setCurrentIndex(p.motor_poles >= 1 && p.motor_poles <= 25 ? p.motor_poles - 1
                                                                                                : -1);
}

void motor_type_change(int index)
{
    const int k = Qx.kx1.cur_image == 0 ? 0 : 1;
    if (!filling || index < 0)
        return;
    par(k).type_motor = std::uint16_t(index);
    set_visibility(k);
    KX1main_set_motor_units();
    if (k == 0) {
        KX1main_update_drive_buttons(Qx.kx1.main.edit_state);
        KX1ser_write_par_cfg(&Qx.kx1.par[0].type_motor);
    }
}

void poles_change(int index)
{
    const int k = Qx.kx1.cur_image == 0 ? 0 : 1;
    if (!filling || index < 0)
        return;
    par(k).motor_poles = std::uint16_t(index + 1);
    if (k == 0)
        KX1ser_write_par_cfg(&Qx.kx1.par[0].motor_poles);
}

Upanel* flow_panel(QWidget* parent, QLayout* layout, const char* name)
{
    auto* p = new Upanel(parent);
    p->setObjectName(name);
    layout->addWidget(p);
    return p;
}

TKX1Frame_motore* make_frame(int image)
{
    auto* f = new TKX1Frame_motore;
    f->frame = new QWidget;
    f->frame->setObjectName("KX1Frame_motore");
    auto* outer = new QVBoxLayout(f->frame);
    auto* group = new QGroupBox(f->frame);
    group->setObjectName("GroupBox_dati_motore");
    f->GroupBox_dati_motore = group;
    outer->addWidget(group);
    outer->addStretch(1);
    auto* box = new QVBoxLayout(group);

    f->Panel_motor_type = flow_panel(group, box, "Panel_motor_type");
    f->ComboBox_motor_type = new QComboBox(f->Panel_motor_type);
    f->ComboBox_motor_type->setObjectName("ComboBox_motor_type");
    f->ComboBox_motor_type->setMinimumWidth(230);
    f->Panel_motor_type->addRight(f->ComboBox_motor_type);

    static const char* const names[9] = {"FlowPanel_vel_nom",         "FlowPanel_corr_nom",     "FlowPanel_corr_picco",
                                         "FlowPanel_corr_stallo",     "FlowPanel_volt_nom",     "FlowPanel_resist_fase",
                                         "FlowPanel_indutt_sincrona", "FlowPanel_flux_magnete", "FlowPanel_I2t_time"};
    Upanel** panels[9] = {&f->FlowPanel_vel_nom,         &f->FlowPanel_corr_nom,     &f->FlowPanel_corr_picco,
                          &f->FlowPanel_corr_stallo,     &f->FlowPanel_volt_nom,     &f->FlowPanel_resist_fase,
                          &f->FlowPanel_indutt_sincrona, &f->FlowPanel_flux_magnete, &f->FlowPanel_I2t_time};
    for (int i = 0; i < 9; ++i) {
        // The pole pairs sit between the voltage and the resistance.
        if (i == 5) {
            f->Panel_poli_motore = flow_panel(group, box, "Panel_poli_motore");
            f->ComboBox_poli_motore_rotativo = new QComboBox(f->Panel_poli_motore);
            f->ComboBox_poli_motore_rotativo->setObjectName("ComboBox_poli_motore_rotativo");
            f->ComboBox_poli_motore_rotativo->setMinimumWidth(70);
            auto* linear = new QLabel(QStringLiteral("2 "), f->Panel_poli_motore);
            linear->setObjectName("Panel_poli_motore_linear");
            linear->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            f->Panel_poli_motore_linear = linear;
            f->Panel_poli_motore->addRight(f->ComboBox_poli_motore_rotativo);
            f->Panel_poli_motore->addRight(linear);
        }
        *panels[i] = flow_panel(group, box, names[i]);
        auto* field = reinterpret_cast<std::uint16_t*>(img(image) + edit_defs[i].offset);
        f->edit[i] = new MemoUpDwx<std::uint16_t>(*panels[i], field, std::int16_t(image), edit_defs[i].max,
                                                  edit_defs[i].min, edit_defs[i].decimals, 70, 0, KX1ser_write_par_cfg);
    }
    f->FlowPanel_passo_polare = flow_panel(group, box, "FlowPanel_passo_polare");
    f->edit_pitch = new MemoUpDwx<std::uint32_t>(f->FlowPanel_passo_polare, &par(image).pole_pitch, std::int16_t(image),
                                                 1000000, 1, 3, 90, 0, KX1ser_write_par_cfg);
    for (QWidget* w : std::initializer_list<QWidget*>{
             f->Panel_motor_type, f->Panel_poli_motore, f->FlowPanel_vel_nom, f->FlowPanel_corr_nom,
             f->FlowPanel_corr_picco, f->FlowPanel_corr_stallo, f->FlowPanel_volt_nom, f->FlowPanel_resist_fase,
             f->FlowPanel_indutt_sincrona, f->FlowPanel_flux_magnete, f->FlowPanel_I2t_time, f->FlowPanel_passo_polare})
        w->setMinimumSize(460, 26);

    f->Timer_com = new QTimer(f->frame);
    f->Timer_com->setObjectName("Timer_com");
    QObject::connect(f->Timer_com, &QTimer::timeout, f->frame, [] { KX1motore_timer_tick(); });
    QObject::connect(f->ComboBox_motor_type, &QComboBox::currentIndexChanged, f->frame, motor_type_change);
    QObject::connect(f->ComboBox_poli_motore_rotativo, &QComboBox::currentIndexChanged, f->frame, poles_change);
    return f;
}

void refresh_live()
{
    TKX1Frame_motore* f = frames[0];
    _Kx1_Par& p0 = Qx.kx1.par[0];
    const _Kx1_Par& pl = Qx.kx1.par[4];
    if (p0.type_motor != pl.type_motor) {
        p0.type_motor = pl.type_motor;
        filling = 0;
        select_combos(0);
        set_visibility(0);
        filling = 1;
    }
    if (p0.motor_poles != pl.motor_poles) {
        p0.motor_poles = pl.motor_poles;
        filling = 0;
        select_combos(0);
        filling = 1;
    }
    for (int i = 0; i < 9; ++i)
        f->edit[i]->update_from_drive(img(0) + edit_defs[i].offset, polled() + edit_defs[i].offset, 2);
    f->edit_pitch->update_from_drive(&p0.pole_pitch, &pl.pole_pitch, 4);
}
}  // namespace

TKX1Frame_motore* KX1motore_frame(int image) { return valid_image(image) ? frames[image] : nullptr; }

void KX1motore_create(int image, QWidget* parent)
{
    if (!valid_image(image))
        return;
    filling = 0;
    if (image == 0) {
        last_request = 0;
        fill_groups();
        if (canopen())
            KX1get_bus_ob_list(group_can, CAN_COUNT);
        else
            KX1get_bus_ob_list(group_mdb, MDB_COUNT);
    }
    if (!frames[image])
        frames[image] = make_frame(image);
    kx1page_place(frames[image]->frame, parent);
    KX1motore_show_values(image);
    KX1motore_set_texts(image);
    if (image == 0)
        KX1motore_set_edit_state(Qx.kx1.main.edit_state);
    filling = 1;
}

void KX1motore_destroy(int image)
{
    if (!valid_image(image) || !frames[image])
        return;
    TKX1Frame_motore* f = frames[image];
    frames[image] = nullptr;
    if (image == 0) {
        KX1ser_cancel_obj_list(group_can);
        KX1ser_cancel_obj_list(group_mdb);
    }
    for (auto*& e : f->edit) {
        delete e;
        e = nullptr;
    }
    delete f->edit_pitch;
    delete f->frame;
    delete f;
}

void KX1motore_show_edits(int image)
{
    if (!valid_image(image) || !frames[image])
        return;
    const std::uint8_t was = filling;
    filling = 0;
    for (auto* e : frames[image]->edit)
        e->show_value();
    frames[image]->edit_pitch->show_value();
    filling = was;
}

void KX1motore_show_values(int image)
{
    if (!valid_image(image) || !frames[image])
        return;
    TKX1Frame_motore* f = frames[image];
    filling = 0;
    for (auto* e : f->edit)
        e->show_value();
    f->edit_pitch->show_value();
    select_combos(image);
    set_visibility(image);
    if (image == 0) {
        f->Timer_com->setInterval(10);
        f->Timer_com->start();
    } else {
        f->Timer_com->stop();
    }
    filling = 1;
}

void KX1motore_set_texts(int image)
{
    if (!valid_image(image) || !frames[image])
        return;
    TKX1Frame_motore* f = frames[image];
    const std::uint8_t was = filling;
    filling = 0;
    _Kx1_Par& p = par(image);
    utxgraph_set_par_label(&p.type_motor, f->Panel_motor_type, image);
    ui_set_caption(f->GroupBox_dati_motore, msg_qtext(msg_motor_data, 0));
    f->ComboBox_poli_motore_rotativo->clear();
    for (int i = 1; i <= 25; ++i)
        f->ComboBox_poli_motore_rotativo->addItem(QString::number(2 * i));
    f->ComboBox_motor_type->clear();
    for (const char* t : msg_types[set_language()])
        f->ComboBox_motor_type->addItem(QString::fromUtf8(t));
    select_combos(image);
    for (int i = 1; i < 9; ++i)
        f->edit[i]->set_caption_par(image);
    f->edit_pitch->set_caption_par(image);
    utxgraph_set_par_label(&p.motor_poles, f->Panel_poli_motore, image);
    set_visibility(image);
    filling = was;
}

void KX1motore_set_edit_state(std::uint8_t edit_state)
{
    TKX1Frame_motore* f = frames[0];
    if (!f)
        return;
    _Kx1_Par& p = Qx.kx1.par[0];
    utxgraph_set_par_state_label(&p.type_motor, f->ComboBox_motor_type, f->Panel_motor_type, edit_state);
    utxgraph_set_par_state_label(&p.motor_poles, f->ComboBox_poli_motore_rotativo, f->Panel_poli_motore, edit_state);
    for (auto* e : f->edit)
        e->set_state_color(edit_state);
    f->edit_pitch->set_state_color(edit_state);
}

void KX1motore_get_size(int image, _Page_Size* size)
{
    if (!valid_image(image) || !frames[image] || !size)
        return;
    size->height = frames[image]->GroupBox_dati_motore->height();
    size->width = frames[image]->GroupBox_dati_motore->width();
    size->style = 3;
}

void KX1motore_timer_tick()
{
    if (!frames[0])
        return;
    if (kx1page_live_values())
        refresh_live();
    const std::int64_t now = clock_now_ms();
    if (now - last_request > 100) {
        const bool accepted =
            canopen() ? KX1ser_read_obj_list(group_can, CAN_COUNT) : KX1ser_read_obj_list(group_mdb, MDB_COUNT);
        if (accepted)
            last_request = now;
    }
}
