// CANopen (and EtherCAT) DS402 positioner page.
#include "kx2/fieldbus/KX2Frm_CanDS402_Position.h"

#include <QSignalBlocker>
#include <QVBoxLayout>
#include <mutex>

#include "controls/Utxgraph.h"
#include "link/Busx.h"
#include "link/Comx.h"
#include "model/Kx2rt.h"
#include "platform/Uix.h"

namespace {

constexpr std::size_t OFF_PROFILE = 7138, OFF_TARGET = 1728, OFF_SPEED = 1732, OFF_ACCEL = 1736, OFF_DECEL = 1740,
                      OFF_JERK = 1744, OFF_TIME = 1786;

_Kx2_Rt& R = KX2rt;

// Live values in the order of the page's panels: three on the "Dati" tab, three below.
struct Live {
    void* value;
    void* landing;
    const char *str, *dat;
};
const Live live[6] = {
    {&R.can_6062, &R.can_6062_l, "Panel_pos_deman_value_str", "Panel_pos_deman_value_dat"},
    {&R.can_60fc, &R.can_60fc_l, "Panel_pos_deman_value_inc_str", "Panel_pos_deman_value_inc_dat"},
    {&R.can_6063, &R.can_6063_l, "Panel_pos_mis_inc_str", "Panel_pos_mis_inc_dat"},
    {&R.can_6064, &R.can_6064_l, "Panel_pos_mis_str", "Panel_pos_mis_dat"},
    {&R.position_error, &R.position_error_l, "Panel_pos_error_str", "Panel_pos_error_dat"},
    {&R.can_60b1, &R.can_60b1_l, "Panel_velocity_offset_str", "Panel_velocity_offset_dat"},
};

_Obj_Item position_list[11] = {
    KX2page_item(OFF_PROFILE),
    KX2page_item(OFF_TARGET),
    KX2page_item(OFF_SPEED),
    KX2page_item(OFF_ACCEL),
    KX2page_item(OFF_DECEL),
    KX2page_item(KX2POS_OFF_FLAGS),
    KX2page_item(OFF_JERK),
    KX2page_item(OFF_TIME),
    KX2fb_rt_item(&R.can_6064, &R.can_6064_l),
    KX2fb_rt_item(&R.position_error, &R.position_error_l),
    KX2fb_rt_item(&R.can_60b1, &R.can_60b1_l),
};
_Obj_Item data_list[6] = {
    KX2fb_rt_item(&R.can_6062, &R.can_6062_l),
    KX2fb_rt_item(&R.can_60fc, &R.can_60fc_l),
    KX2fb_rt_item(&R.can_6063, &R.can_6063_l),
    KX2fb_rt_item(&R.can_6064, &R.can_6064_l),
    KX2fb_rt_item(&R.position_error, &R.position_error_l),
    KX2fb_rt_item(&R.can_60b1, &R.can_60b1_l),
};

Msg3 txt_title = {"Posizionatore", "Position", "Positionneur"};
Msg3 txt_tab_position = {"Posizione", "Position", "Position"};
Msg3 txt_tab_data = {"Dati", "Data", "Donn\u00e9es"};
Msg3 txt_rounding = {"Arrotondamento", "Rounding", "Arrondir"};
Msg3 txt_rounding_mode = {"Modo arrotondamento", "Mode rounding", "Mode d'arrondi"};
Msg3 items_profile[3] = {
    {"[-1] Rampa lineare(limit.)", "[-1] Linear ramp(limit)", "[-1] Linear ramp(limit)"},
    {"[ 0] Rampa lineare", "[ 0] Linear ramp", "[ 0] Linear ramp"},
    {"[ 3] Jerk-rampe limitate", "[ 3] Jerk-limited ramp", "[ 3] Jerk-limited ramp"},
};
Msg3 items_rounding[2] = {{"Jerk", "Jerk", "Jerk"}, {"Tempo", "Time", "Temps"}};

std::int16_t profile_value(int image)
{
    std::int16_t v;
    std::memcpy(&v, KX2page_image(image).raw + OFF_PROFILE, 2);
    return v;
}

std::vector<Kx2fb_edit*> editors(TKX2Frame_CanDS402_Position* f)
{
    return {f->pos_rif, f->pos_speed, f->pos_accel, f->pos_decel, f->pos_jerk, f->pos_time_smooth};
}

}  // namespace

// ---- shared by the positioner pages ----------------------------------------------------

QString KX2pos_flags_hex(std::uint8_t flags)
{
    return QStringLiteral("%1").arg(unsigned(flags), 2, 16, QLatin1Char('0')).toUpper() + QLatin1Char('h');
}

std::uint8_t KX2pos_set_flag(int image, unsigned bit, bool on)
{
    std::uint8_t* field = KX2page_image(image).raw + KX2POS_OFF_FLAGS;
    const std::uint8_t mask = std::uint8_t(1u << bit);
    const std::uint8_t v = std::uint8_t(on ? (*field | mask) : (*field & ~mask));
    if (image == 0) {
        link_commit_edit(field, &v, 1);
        KX2com_write_par_cfg(field);
    } else {
        *field = v;
    }
    return v;
}

bool KX2pos_take_flags()
{
    return utxgraph_update_value_hex(KX2page_image(0).raw + KX2POS_OFF_FLAGS, KX2page_landing(KX2POS_OFF_FLAGS),
                                     nullptr, 1);
}

int KX2pos_profile_item(int value) { return value == -1 ? 0 : value == 0 ? 1 : value == 3 ? 2 : -1; }
int KX2pos_profile_value(int item) { return item == 0 ? -1 : item == 2 ? 3 : 0; }

bool KX2pos_show_live(int image, QLabel* measured, QLabel* error)
{
    const bool live = image == 0 && KX2fb_coe_bus(0);
    if (live) {
        ui_set_caption(measured, QString::number(KX2rt_get<std::int32_t>(&R.can_6064)));
        if (error)
            ui_set_caption(error, QString::number(KX2rt_get<std::int32_t>(&R.position_error)));
    } else if (image == 1) {
        ui_set_caption(measured, QString::fromLatin1(KX2FB_DASH5));
        if (error)
            ui_set_caption(error, QString::fromLatin1(KX2FB_DASH5));
    }
    return live;
}

void KX2pos_update_live(QLabel* measured, QLabel* error)
{
    utxgraph_update_value_text(&R.can_6064, &R.can_6064_l, measured, 4);
    if (error)
        utxgraph_update_value_text(&R.position_error, &R.position_error_l, error, 4);
}

void KX2pos_label_live(int image, QWidget* measured, QWidget* error)
{
    utxgraph_set_par_label(&R.can_6064, measured, image);
    if (error)
        utxgraph_set_par_label(&R.position_error, error, image);
}

// ---- page ------------------------------------------------------------------------------

TKX2Frame_CanDS402_Position::TKX2Frame_CanDS402_Position(int img)
    : TKX2Frame_fbus(img, 600, 560, "GroupBox_DS402_Position")
{
    setObjectName(QStringLiteral("TKX2Frame_CanDS402_Position"));
    GroupBox_DS402_Position = group;
    PageControl_pos = new QTabWidget(group);
    PageControl_pos->setObjectName(QStringLiteral("PageControl_pos"));
    KX2fb_add_row(group, PageControl_pos);
    TabSheet_pos_dat = KX2fb_add_tab(PageControl_pos, "TabSheet_pos_dat");
    TabSheet_pos_view = KX2fb_add_tab(PageControl_pos, "TabSheet_pos_view");

    QWidget* t = TabSheet_pos_dat;
    pos_type_profilo = add_combo(t, "Panel_pos_motion_profile_type", "ComboBox_pos_type_profilo", OFF_PROFILE, -1,
                                 items_profile, 3, 230);
    pos_rif = add_fedit<std::int32_t>(t, "FlowPanel_pos_rif", OFF_TARGET, 0, -2147483647.0, 2147483647.0, 110);
    pos_speed = add_fedit<std::uint32_t>(t, "FlowPanel_pos_speed", OFF_SPEED, 0, 1, 4294967295.0, 110);
    pos_accel = add_fedit<std::uint32_t>(t, "FlowPanel_pos_accel", OFF_ACCEL, 0, 1, 4294967295.0, 110);
    pos_decel = add_fedit<std::uint32_t>(t, "FlowPanel_pos_decel", OFF_DECEL, 0, 1, 4294967295.0, 110);
    GroupBox_rounding = add_box(t, "GroupBox_rounding");
    pos_jerk_time = add_combo(GroupBox_rounding, "Panel_rounding_mode", "ComboBox_pos_jerk_time", KX2POS_OFF_FLAGS,
                              int(KX2POS_BIT_ROUNDING_TIME), items_rounding, 2, 90);
    Panel_flgx_pos_jerk_time = KX2fb_add_word_panel(pos_jerk_time->panel, "Panel_flgx_pos_jerk_time", 50);
    pos_jerk = add_fedit<std::uint32_t>(GroupBox_rounding, "FlowPanel_pos_jerk", OFF_JERK, 0, 1, 2147483647.0, 110);
    pos_time_smooth =
        add_fedit<std::uint16_t>(GroupBox_rounding, "FlowPanel_pos_time_smooth", OFF_TIME, 0, 1, 65535, 110);
    for (int i = 0; i < 6; ++i)
        live_dat[i] = add_value(i < 3 ? TabSheet_pos_view : group, live[i].str, live[i].dat, &live_str[i]);
    for (QWidget* sheet : {TabSheet_pos_dat, TabSheet_pos_view})
        static_cast<QVBoxLayout*>(sheet->layout())->addStretch(1);

    connect(pos_type_profilo->box, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { ComboBox_pos_type_profiloChange(); });
    connect(pos_jerk_time->box, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { ComboBox_pos_jerk_timeChange(); });
    connect(PageControl_pos, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 0)
            TabSheet_pos_datShow();
    });
    finish_layout();
    fit_height();
}

void TKX2Frame_CanDS402_Position::show_profile()
{
    const QSignalBlocker block(pos_type_profilo->box);
    pos_type_profilo->box->setCurrentIndex(KX2pos_profile_item(profile_value(image)));
}

void TKX2Frame_CanDS402_Position::show_rounding()
{
    const std::uint8_t flags = KX2page_image(image).raw[KX2POS_OFF_FLAGS];
    ui_set_caption(Panel_flgx_pos_jerk_time, KX2pos_flags_hex(flags));
    const QSignalBlocker block(pos_jerk_time->box);
    pos_jerk_time->box->setCurrentIndex((flags >> KX2POS_BIT_ROUNDING_TIME) & 1u);
}

void TKX2Frame_CanDS402_Position::ComboBox_pos_type_profiloChange()
{
    const int item = pos_type_profilo->box->currentIndex();
    if (filling() || item < 0)
        return;
    const std::int16_t v = std::int16_t(KX2pos_profile_value(item));
    std::uint8_t* field = KX2page_image(image).raw + OFF_PROFILE;
    if (image == 0) {
        link_commit_edit(field, &v, 2);
        KX2com_write_par_cfg(field);
    } else {
        std::memcpy(field, &v, 2);
    }
}

void TKX2Frame_CanDS402_Position::ComboBox_pos_jerk_timeChange()
{
    const int item = pos_jerk_time->box->currentIndex();
    if (filling() || item < 0)
        return;
    ui_set_caption(Panel_flgx_pos_jerk_time, KX2pos_flags_hex(KX2pos_set_flag(image, KX2POS_BIT_ROUNDING_TIME, item)));
}

void TKX2Frame_CanDS402_Position::TabSheet_pos_datShow()
{
    for (Kx2fb_edit* e : editors(this))
        e->show_value();
}

void TKX2Frame_CanDS402_Position::show_values()
{
    Filling guard(this);
    show_profile();
    for (Kx2fb_edit* e : editors(this))
        e->show_value();
    show_rounding();
    if (image == 0 && KX2fb_coe_bus(0)) {
        for (int i = 0; i < 6; ++i)
            ui_set_caption(live_dat[i], QString::number(KX2rt_get<std::int32_t>(live[i].value)));
        KX2page_resolve(position_list, 11);
        KX2page_resolve(data_list, 6);
    } else if (image == 1) {
        for (QLabel* l : live_dat)
            ui_set_caption(l, QString::fromLatin1(KX2FB_DASH5));
    }
    start_timer(KX2PAGE_TIMER_MS);
    fit_height();
}

void TKX2Frame_CanDS402_Position::set_texts()
{
    Filling guard(this);
    GroupBox_DS402_Position->setTitle(msg3(txt_title));
    PageControl_pos->setTabText(0, msg3(txt_tab_position));
    PageControl_pos->setTabText(1, msg3(txt_tab_data));
    GroupBox_rounding->setTitle(msg3(txt_rounding));
    for (Kx2fb_combo* c : {pos_type_profilo, pos_jerk_time}) {
        const QSignalBlocker block(c->box);
        c->box->clear();
        for (int i = 0; i < c->count; ++i)
            c->box->addItem(msg3(c->items[i]));
    }
    show_profile();
    show_rounding();
    // The page may outlive its fieldbus (the drive changed it): no objects to name then.
    if (!coe_bus())
        return;
    pos_type_profilo->label(image);
    pos_jerk_time->label_text(image, txt_rounding_mode);
    for (Kx2fb_edit* e : editors(this))
        e->set_caption_par(image);
    for (int i = 0; i < 6; ++i)
        utxgraph_set_par_label(live[i].value, live_str[i], image);
}

void TKX2Frame_CanDS402_Position::set_edit_state(std::uint8_t)
{
    if (image != 0 || !KX2fb_coe_bus(0))
        return;
    const std::uint8_t e = Qx.kx2.app.edit_state;
    pos_type_profilo->set_state(e);
    pos_jerk_time->set_state(e);
    for (Kx2fb_edit* ed : editors(this))
        ed->set_state_color(e);
}

void TKX2Frame_CanDS402_Position::tick()
{
    if (image != 0 || !KX2fb_coe_bus(0))
        return;
    if (!(kx2::L().image_flags.load() & IMG_READY))
        return;
    {
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        if (KX2page_refresh_allowed()) {
            if (utxgraph_update_value_text(KX2page_image(0).raw + OFF_PROFILE, KX2page_landing(OFF_PROFILE), nullptr,
                                           2))
                show_profile();
            if (KX2pos_take_flags())
                show_rounding();
            for (Kx2fb_edit* e : editors(this))
                e->update_from_drive();
        }
        for (int i = 0; i < 6; ++i)
            utxgraph_update_value_text(live[i].value, live[i].landing, live_dat[i], 4);
    }
    // Only the shown tab's list is read.
    const int tab_index = PageControl_pos->currentIndex();
    if (tab_index == 0)
        KX2fb_poll(position_list, 11, last_request, KX2FB_SPACING);
    else if (tab_index == 1)
        KX2fb_poll(data_list, 6, last_request, KX2FB_SPACING);
}

Vpage* KX2can_position_make(const _Page_Node*, int image) { return new TKX2Frame_CanDS402_Position(image); }
