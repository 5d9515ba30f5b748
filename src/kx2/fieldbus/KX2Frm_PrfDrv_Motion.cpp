// Profidrive speed, torque and moving-average pages.
#include "kx2/fieldbus/KX2Frm_PrfDrv_Motion.h"

#include <QComboBox>
#include <QGroupBox>
#include <QSignalBlocker>
#include <mutex>

#include "controls/Pagestyle.h"
#include "controls/Utxgraph.h"
#include "kx2/fieldbus/Kx2fbrows.h"
#include "core/Linkedit.h"
#include "core/Utx.h"
#include "kx2/fieldbus/Kx2fbtexts.h"
#include "kx2/fieldbus/Kx2prfdrv.h"
#include "link/Comx.h"
#include "model/Kx2busx.h"
#include "platform/Uix.h"

namespace {

// Parameter offsets of the image.
constexpr std::uint16_t OFF_SPEED_REF = 7370, OFF_CUSTOM_VEL = 1552, OFF_ACCEL = 1568, OFF_DECEL = 1572,
                        OFF_VEL_WIN32 = 1348, OFF_VEL_WIN_TIME_NET = 1354, OFF_VEL_THRESHOLD = 7874,
                        OFF_VEL_THRESHOLD_TIME = 7876, OFF_VEL_WIN16 = 7884, OFF_VEL_WIN_TIME_BUS = 7886,
                        OFF_ZERO_WIN = 7880, OFF_ZERO_TIME = 7882, OFF_AN_SPEED = 7368, OFF_AN_ACCEL = 1576,
                        OFF_AN_DECEL = 1580, OFF_TORQUE = 7364, OFF_AN_TORQUE = 7366, OFF_MEDIA = 7332;

Msg3 txt_vel_mode = {"Modo Velocit\u00e0", "Velocity Mode", "Velocity Mode"};
Msg3 txt_vel_digit = {"Velocit\u00e0 digitale", "Digital speed", "Vitesse num\u00e9rique"};
Msg3 txt_vel_analog = {"Velocit\u00e0 Analogica", "Analog Speed", "Vitesse Analogique"};
Msg3 txt_torque = {"Coppia", "Torque", "Couple"};
Msg3 txt_media = {"Media mobile", "Moving average", "Moyenne glissante"};
Msg3 txt_prf_rif = {"ProfiDrive-Riferimento Velocit\u00e0", "ProfiDrive-Speed Reference",
                    "ProfiDrive-R\u00e9f\u00e9rence Vitesse"};
Msg3 txt_rif = {"Riferimento Velocit\u00e0", "Speed Reference", "R\u00e9f\u00e9rence Vitesse"};
Msg3 txt_tolerance_bit8 = {"Impostazione tollenza riferimento velocit\u00e0 (SW-Bit8)",
                           "Setting tolerance speed reference (SW-B8)",
                           "R\u00e9glage de la r\u00e9f\u00e9rence de la vitesse de tol\u00e9rance (SW-Bit8)"};
Msg3 txt_reached_bit10 = {"Impostazione rif. velocit\u00e0 raggiunta o superata (SW-Bit10)",
                          "Setting speed ref. reached or exceeded (SW-Bit10)",
                          "R\u00e9glage de la r\u00e9f. de vitesse atteinte ou d\u00e9pass\u00e9e (SW-Bit10)"};
Msg3 txt_tolerance = {"Impostazione tollenza riferimento velocit\u00e0", "Setting tolerance speed reference",
                      "R\u00e9glage de la r\u00e9f\u00e9rence de la vitesse de tol\u00e9rance"};
Msg3 txt_zero_speed = {"Impostazione velocit\u00e0 zero", "Zero speed setting", "R\u00e9glage la vitesse z\u00e9ro"};
Msg3 txt_media_data = {"Dati (media mobile)", "Data (Moving average)", "Donn\u00e9es (Moyenne glissante)"};
Msg3 txt_monitor = {"Monitor Dati", "Data Monitor", "Monit. Donn\u00e9es"};
Msg3 txt_adc1 = {"AD-Converter 1", "AD-Converter 1", "AD-Converter 1"};

// The index is the stored value and the power of two of the count: item 3 stands for 8 data, item
// 7 for 128. The order must therefore not change.
Msg3 items_media[8] = {
    {"Media mobile 1 dato", "Moving average 1 data", "Moyenne glissante 1 donn\u00e9"},
    {"Media mobile 2 dati", "Moving average 2 data", "Moyenne glissante 2 donn\u00e9es"},
    {"Media mobile 4 dati", "Moving average 4 data", "Moyenne glissante 4 donn\u00e9es"},
    {"Media mobile 8 dati", "Moving average 8 data", "Moyenne glissante 8 donn\u00e9es"},
    {"Media mobile 16 dati", "Moving average 16 data", "Moyenne glissante 16 donn\u00e9es"},
    {"Media mobile 32 dati", "Moving average 32 data", "Moyenne glissante 32 donn\u00e9es"},
    {"Media mobile 64 dati", "Moving average 64 data", "Moyenne glissante 64 donn\u00e9es"},
    {"Media mobile 128 dati", "Moving average 128 data", "Moyenne glissante 128 donn\u00e9es"},
};

// Edits of the pages, by group.
const Prf_edit_row net_rif[] = {
    {"FlowPanel_prf_vel_rif_speed", 's', OFF_SPEED_REF, -16384, 16384, 70},
    {"FlowPanel_prf_vel_rif_speed_custom", 'l', OFF_CUSTOM_VEL, -2147483648.0, 2147483647.0, 120},
    {"FlowPanel_prf_vel_accel", 'L', OFF_ACCEL, 1, 6000000, 120},
    {"FlowPanel_prf_vel_decel", 'L', OFF_DECEL, 1, 6000000, 120},
};
// Here the velocity window is a 32-bit parameter; bus_tolerance uses the same panel names for
// 16-bit parameters at other offsets and with smaller limits.
const Prf_edit_row net_tolerance[] = {
    {"FlowPanel_prf_vel_velocity_window", 'L', OFF_VEL_WIN32, 1, 2147483647.0, 120},
    {"FlowPanel_prf_vel_velocity_window_time", 'S', OFF_VEL_WIN_TIME_NET, 1, 10000, 70},
};
const Prf_edit_row net_reached[] = {
    {"FlowPanel_vel_trgt_rchd_thrsld", 'S', OFF_VEL_THRESHOLD, 1, 16384, 70},
    {"FlowPanel_vel_trgt_rchd_time", 'S', OFF_VEL_THRESHOLD_TIME, 1, 10000, 70},
};
// Exactly three rows, as TKX2Frame_prfbus_speed takes the array by a reference of that size;
// another count would not compile.
const Prf_edit_row dig_rif[] = {
    {"FlowPanel_prf_vel_rif_speed", 's', OFF_SPEED_REF, -16384, 16384, 70},
    {"FlowPanel_prf_vel_accel", 'L', OFF_ACCEL, 1, 6000000, 120},
    {"FlowPanel_prf_vel_decel", 'L', OFF_DECEL, 1, 6000000, 120},
};
// Acceleration and deceleration have the panel names of the digital page but offsets of their own,
// so the two pages edit different parameters.
const Prf_edit_row an_rif[] = {
    {"FlowPanel_FS_vel_an", 'S', OFF_AN_SPEED, 1, 30000, 70},
    {"FlowPanel_prf_vel_accel", 'L', OFF_AN_ACCEL, 1, 6000000, 120},
    {"FlowPanel_prf_vel_decel", 'L', OFF_AN_DECEL, 1, 6000000, 120},
};
// This group and the zero speed group serve both the digital and the analog speed page; a change
// here shows on both.
const Prf_edit_row bus_tolerance[] = {
    {"FlowPanel_prf_vel_velocity_window", 'S', OFF_VEL_WIN16, 1, 1000, 70},
    {"FlowPanel_prf_vel_velocity_window_time", 'S', OFF_VEL_WIN_TIME_BUS, 1, 2000, 70},
};
const Prf_edit_row bus_zero[] = {
    {"FlowPanel_vel_zero_win", 'S', OFF_ZERO_WIN, 1, 1000, 70},
    {"FlowPanel_vel_zero_dt", 'S', OFF_ZERO_TIME, 1, 2000, 70},
};
const Prf_edit_row torque_rif[] = {
    {"FlowPanel_torque_rif", 's', OFF_TORQUE, -250, 250, 70},
    {"FlowPanel_FS_torque_an", 'S', OFF_AN_TORQUE, 0, 250, 70},
};

// Gives a runtime variable and its landing copy as two arguments: RT(prf_61) becomes
// &KX2rt.prf_61, &KX2rt.prf_61_l. It fills two fields of a live row or the parameters of
// KX2fb_rt_item, so that a pair cannot be mixed up.
#define RT(name) &KX2rt.name, &KX2rt.name##_l
const Prf_live_row net_vel_live[] = {
    {"Panel_prf_vel_velocity_actual_value_str", "Panel_prf_vel_velocity_actual_value_dat", RT(prf_61), 2, false,
     nullptr},
};
const Prf_live_row dig_vel_live[] = {
    {"Panel_prf_vel_mis_str", "Panel_prf_vel_mis_dat", RT(prf_61), 2, false, nullptr},
};
const Prf_live_row torque_live[] = {
    {"Panel_iq_mis_pc_str", "Panel_iq_mis_pc_dat", RT(prf_162), 2, false, nullptr},
};
// The width has to match the variable, since it decides how many bytes are copied and how they are
// read; prf_88 is the one value of 4 bytes here. A null text means that the label is looked up for
// the variable, while adc1 brings its own.
const Prf_live_row media_data[] = {
    {"Panel_prf_vel_mis_str", "Panel_prf_vel_mis_dat", RT(prf_61), 2, false, nullptr},
    {"Panel_pos_mis_str", "Panel_pos_mis_dat", RT(prf_88), 4, false, nullptr},
    {"Panel_iq_mis_pc_str", "Panel_iq_mis_pc_dat", RT(prf_162), 2, false, nullptr},
    {"Panel_adc1_str", "Panel_adc1_dat", RT(adc1), 2, false, &txt_adc1},
};
// The last row is the only one marked unsigned: the bits 0xFFFF show as 65535 there and as -1 in
// the others.
const Prf_live_row media_monitor[] = {
    {"Panel_vel_disp_str", "Panel_vel_disp_dat", RT(prf_230), 2, false, nullptr},
    {"Panel_corr_disp_str", "Panel_corr_disp_dat", RT(prf_231), 2, false, nullptr},
    {"Panel_volt_disp_str", "Panel_volt_disp_dat", RT(prf_232), 2, false, nullptr},
    {"Panel_giri_disp_str", "Panel_giri_disp_dat", RT(prf_233), 2, false, nullptr},
    {"Panel_offset_giro_disp_str", "Panel_offset_giro_disp_dat", RT(prf_234), 2, true, nullptr},
};

// The object lists outlive the pages: a list read in the link's hands may answer after
// its page is gone.
_Obj_Item net_vel_list[9] = {
    KX2page_item(OFF_SPEED_REF),     KX2page_item(OFF_CUSTOM_VEL),         KX2page_item(OFF_ACCEL),
    KX2page_item(OFF_DECEL),         KX2page_item(OFF_VEL_WIN32),          KX2page_item(OFF_VEL_WIN_TIME_NET),
    KX2page_item(OFF_VEL_THRESHOLD), KX2page_item(OFF_VEL_THRESHOLD_TIME), KX2fb_rt_item(RT(prf_61)),
};
// Holds one item for each edit of the page and one for the live speed: 3 + 2 + 2 + 1 = 8.
_Obj_Item dig_vel_list[8] = {
    KX2page_item(OFF_SPEED_REF),
    KX2page_item(OFF_ACCEL),
    KX2page_item(OFF_DECEL),
    KX2page_item(OFF_VEL_WIN16),
    KX2page_item(OFF_VEL_WIN_TIME_BUS),
    KX2page_item(OFF_ZERO_WIN),
    KX2page_item(OFF_ZERO_TIME),
    KX2fb_rt_item(RT(prf_61)),
};
_Obj_Item an_vel_list[8] = {
    KX2page_item(OFF_AN_SPEED),  KX2page_item(OFF_AN_ACCEL),         KX2page_item(OFF_AN_DECEL),
    KX2page_item(OFF_VEL_WIN16), KX2page_item(OFF_VEL_WIN_TIME_BUS), KX2page_item(OFF_ZERO_WIN),
    KX2page_item(OFF_ZERO_TIME), KX2fb_rt_item(RT(prf_61)),
};
_Obj_Item torque_list[3] = {KX2page_item(OFF_TORQUE), KX2page_item(OFF_AN_TORQUE), KX2fb_rt_item(RT(prf_162))};
_Obj_Item media_list[10] = {
    KX2page_item(OFF_MEDIA),    KX2fb_rt_item(RT(prf_61)),  KX2fb_rt_item(RT(prf_88)),  KX2fb_rt_item(RT(prf_162)),
    KX2fb_rt_item(RT(adc1)),    KX2fb_rt_item(RT(prf_230)), KX2fb_rt_item(RT(prf_231)), KX2fb_rt_item(RT(prf_232)),
    KX2fb_rt_item(RT(prf_233)), KX2fb_rt_item(RT(prf_234)),
};
#undef RT

// Takes the length from the array's type, so handing it a plain pointer fails to compile instead
// of giving a wrong count.
template <std::size_t N>
std::uint16_t count_of(const _Obj_Item (&)[N])
{
    return std::uint16_t(N);
}

}  // namespace

bool KX2prf_bus(int image)
{
    const std::uint16_t t = KX2page_bus_type(image);
    return t == KX2_BUS_PROFINET || t == KX2_BUS_PROFIBUS;
}

// Values 0 to 7 are the item index itself, so 5 selects the entry for 32 data; 8 and above give
// -1, which a combo box takes as no selection.
int KX2prfbus_media_item(std::uint16_t value) { return value <= 7 ? int(value) : -1; }

// ---- shared page -------------------------------------------------------------------------

TKX2Frame_prf_motion::TKX2Frame_prf_motion(const Pagedesc& desc, int img) : Descpage(desc, img) { use_timer(); }

// Keeps only the pointer to the caption and sets no title yet; on_texts does that at each change
// of texts. The caption has to outlive the page.
QGroupBox* TKX2Frame_prf_motion::add_group(const char* name, const Msg3* caption)
{
    QGroupBox* box = KX2fb_add_box(title_group(), name);
    groups_.emplace_back(box, caption);
    return box;
}

// The edits are bound to the page's own image and kept in row order; on_show, on_texts,
// on_edit_state and on_tick go through the same container.
void TKX2Frame_prf_motion::add_edits(QWidget* into, const Prf_edit_row* rows, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        edits_.push_back(KX2fb_add_edit(into, rows[i].host, rows[i].type, image(), rows[i].offset, rows[i].min,
                                        rows[i].max, rows[i].width));
}

void TKX2Frame_prf_motion::add_lives(QWidget* into, const Prf_live_row* rows, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        Live l;
        // The row is copied, but its variable, landing and text pointers are not followed, so what
        // they point to has to outlive the page.
        l.row = rows[i];
        l.dat = KX2fb_add_value_row(into, rows[i].str, rows[i].dat, &l.str);
        lives_.push_back(l);
    }
}

Kx2fb_combo* TKX2Frame_prf_motion::add_prf_combo(QWidget* into, const char* panel, const char* box, std::size_t offset,
                                                 int size, int bit, const Msg3* items, int count, int box_width,
                                                 const Msg3* text)
{
    auto c = KX2fb_add_combo(into, panel, box, image(), offset, bit, items, count, box_width);
    c->size = size;
    // The plain pointer is taken before the owner is moved into combos_. It stays good for the
    // signal handler as long as combos_ holds the combo.
    Kx2fb_combo* made = c.get();
    combos_.push_back(std::move(c));
    // Grows in step with combos_, also with a null text, because on_texts pairs the two by index.
    combo_texts_.push_back(text);
    connect(made->box, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this, made](int) { combo_change(made); });
    return made;
}

void TKX2Frame_prf_motion::combo_change(const Kx2fb_combo* c)
{
    // Selections made by the page itself while it fills the box are not user input and must not be
    // stored.
    if (filling())
        return;
    if (c->store())
        show_hex();
}

// A size of 0 means that the page has no flag field: show_hex and show_flags then return at once.
// Otherwise the size is 1 or 2 bytes, since flags() reads into 16 bits. With `take_whole` on_tick
// takes the field over as one value.
void TKX2Frame_prf_motion::set_flag_field(std::size_t offset, int size, bool take_whole)
{
    flag_offset_ = offset;
    flag_size_ = size;
    take_whole_flags_ = take_whole;
}

Upanel* TKX2Frame_prf_motion::add_check(QWidget* into, const char* row, const char* box, const char* on_off, int bit,
                                        const Msg3* text)
{
    Upanel* host = KX2fb_add_host_row(into, row);
    Check c;
    c.on_off = KX2fb_add_right_panel(host, on_off, 50);
    c.box = new QCheckBox(host);
    c.box->setObjectName(QString::fromUtf8(box));
    host->addRight(c.box);
    c.bit = bit;
    c.text = text;
    // The handler gets the index and not a pointer, because a later push_back may move the
    // elements of checks_. `clicked` comes from the user's action and not from a state set by the
    // program.
    const std::size_t i = checks_.size();
    checks_.push_back(c);
    connect(c.box, &QCheckBox::clicked, this, [this, i] { check_click(i); });
    return host;
}

QLabel* TKX2Frame_prf_motion::add_hex(Upanel* row, const char* name)
{
    QLabel* l = KX2fb_add_right_panel(row, name, 60);
    hex_.push_back(l);
    return l;
}

// Starts from zero, so a one-byte field leaves the other byte clear. The first argument is the
// target of the copy; check_click uses the same call the other way round.
std::uint32_t TKX2Frame_prf_motion::flags() const
{
    std::uint16_t v = 0;
    link_commit_edit(&v, flag_field(image()), std::size_t(flag_size_));
    return v;
}

void TKX2Frame_prf_motion::show_hex()
{
    if (!flag_size_)
        return;
    // Two digits for each byte: the value 0x1A shows as "1Ah" in a one-byte field and as "001Ah"
    // in a two-byte one.
    const QString text =
        QStringLiteral("%1").arg(flags(), flag_size_ * 2, 16, QChar('0')).toUpper() + QStringLiteral("h");
    for (QLabel* l : hex_)
        ui_set_caption(l, text);
}

// Reads the field once and sets each box from it, so the boxes and the hex labels show the same
// value.
void TKX2Frame_prf_motion::show_flags()
{
    if (!flag_size_)
        return;
    const std::uint32_t v = flags();
    for (Check& c : checks_) {
        const QSignalBlocker block(c.box);
        // A negative bit means that the whole field is the switch and any nonzero value is on.
        // Otherwise the bit decides: with 0x05, bit 2 is on and bit 1 is off.
        utx_set_on_off(c.box, c.on_off, c.bit < 0 ? v != 0 : ((v >> c.bit) & 1u) != 0);
    }
    show_hex();
}

void TKX2Frame_prf_motion::check_click(std::size_t i)
{
    const Check& c = checks_[i];
    if (filling() || !c.box->isEnabled())
        return;
    const bool on = utx_check_on_off(c.box, c.on_off) != 0;
    // Starts from the current field so that the other bits survive. From 0x05, switching bit 1 on
    // gives 0x07 and switching bit 2 off gives 0x01.
    std::uint32_t v = flags();
    if (c.bit < 0)
        v = on ? 1u : 0u;  // an enable byte is exactly 0 or 1
    else
        v = on ? (v | (1u << c.bit)) : (v & ~(1u << c.bit));
    // Narrowed to 16 bits before the copy, because the copy takes flag_size_ bytes from the start
    // of this variable.
    const std::uint16_t w = std::uint16_t(v);
    link_commit_edit(flag_field(image()), &w, std::size_t(flag_size_));
    show_hex();
    // The field is changed in the page's own image in any case; only for image 0 is the parameter
    // then also written over the link.
    if (image() == 0)
        KX2com_write_par_cfg(flag_field(0));
}

// Registers each item's variable with its landing copy. The pointers come from the static lists,
// so they stay valid after the page is gone.
void TKX2Frame_prf_motion::set_list(const _Obj_Item* list, std::uint16_t count)
{
    for (std::uint16_t i = 0; i < count; ++i)
        add_rt_poll(list[i].variable, list[i].landing);
}

void TKX2Frame_prf_motion::done() { kx2style_fit(this, panel()); }

void TKX2Frame_prf_motion::show_live_values()
{
    std::lock_guard<std::mutex> g(kx2::L().data_lock);
    for (Live& l : lives_) {
        // Makes the landing copy equal to the shown value, so that on_tick finds a difference only
        // when something new arrives. The lock covers the copy and the read, as in on_tick.
        std::memcpy(l.row.landing, l.row.variable, std::size_t(l.row.width));
        // Wide enough for each of the three types read below. A 4-byte value is read as signed
        // whatever `is_unsigned` says.
        qint64 v;
        if (l.row.width == 4)
            v = KX2rt_get<std::int32_t>(l.row.variable);
        else if (l.row.is_unsigned)
            v = KX2rt_get<std::uint16_t>(l.row.variable);
        else
            v = KX2rt_get<std::int16_t>(l.row.variable);
        ui_set_caption(l.dat, QString::number(v));
    }
}

// Parameters are shown from the page's image, whichever it is. Live values exist only for image 0;
// other images get dashes. The page is fitted once more at the end, when the contents are in
// place.
void TKX2Frame_prf_motion::on_show()
{
    for (auto& e : edits_)
        e->show_value();
    for (auto& c : combos_)
        c->select();
    show_flags();
    if (image() == 0) {
        show_live_values();
    } else {
        for (Live& l : lives_)
            ui_set_caption(l.dat, QString::fromLatin1(KX2FB_DASH5));
    }
    done();
}

void TKX2Frame_prf_motion::on_texts()
{
    // Group titles and combo items are plain texts and need no fieldbus, so they are set before
    // the bus test.
    for (auto& [box, caption] : groups_)
        box->setTitle(msg3(*caption));
    for (auto& c : combos_)
        c->fill();
    // A page of another fieldbus (the drive changed it) has no objects to name.
    if (!bus_active())
        return;
    for (auto& e : edits_)
        e->set_caption_par(image());
    for (std::size_t i = 0; i < combos_.size(); ++i) {
        // A combo with a text of its own combines it with the label; the others are labelled from
        // the image alone.
        if (combo_texts_[i])
            combos_[i]->label_text(image(), *combo_texts_[i]);
        else
            combos_[i]->label(image());
    }
    // All boxes name the same flag field and differ only in their text, so each check needs one:
    // the pointer is used without a null test.
    for (Check& c : checks_)
        utxgraph_set_par_index_text(flag_field(image()), c.box, msg3(*c.text).toUtf8().constData(), nullptr, image());
    for (Live& l : lives_) {
        if (l.row.text)
            utxgraph_set_par_index_text(l.row.variable, l.str, msg3(*l.row.text).toUtf8().constData(), nullptr,
                                        image());
        else
            utxgraph_set_par_label(l.row.variable, l.str, image());
    }
}

void TKX2Frame_prf_motion::on_edit_state(std::uint8_t)
{
    if (!bus_active())
        return;
    // The argument is ignored; the state comes from the global record, so edits, combos and boxes
    // are coloured from one and the same value.
    const std::uint8_t e = Qx.kx2.app.edit_state;
    for (auto& f : edits_)
        f->set_state_color(e);
    for (auto& c : combos_)
        c->set_state(e);
    for (Check& c : checks_)
        utxgraph_set_par_state(flag_field(0), c.box, e);
}

void TKX2Frame_prf_motion::on_tick()
{
    if (!bus_active() || !(kx2::L().image_flags.load() & IMG_READY))
        return;
    // Setting boxes below raises the same signals as the user does; combo_change and check_click
    // return early while filling() is true.
    Filling guard(this);
    std::lock_guard<std::mutex> g(kx2::L().data_lock);
    // This test holds back only the parameters; the live values further down are updated in either
    // case.
    if (KX2page_refresh_allowed()) {
        bool flags_changed = false;
        // The call stands left of the || so that it runs for each combo. The other way round, the
        // first change would keep the remaining combos from being polled.
        for (auto& c : combos_)
            flags_changed = c->take_polled() || flags_changed;
        for (auto& f : edits_)
            f->update_from_drive();
        // As with the combos, the take comes first in the expression, so it also runs when a combo
        // has already reported a change.
        if (flag_size_ && take_whole_flags_)
            flags_changed =
                link_take_value(flag_field(0), KX2page_landing(flag_offset_), std::size_t(flag_size_)) || flags_changed;
        // One redraw after all the takes, however many of them reported a change.
        if (flags_changed)
            show_flags();
    }
    // The landing copies are compared under the lock taken above. Signed and unsigned values go
    // through different update calls, in line with the choice made in show_live_values.
    for (Live& l : lives_) {
        if (l.row.is_unsigned)
            utxgraph_update_value_num(l.row.variable, l.row.landing, l.dat, l.row.width);
        else
            utxgraph_update_value_text(l.row.variable, l.row.landing, l.dat, l.row.width);
    }
}

// ---- pages ---------------------------------------------------------------------------------

namespace {
constexpr Pagedesc net_vel_desc =
    KX2prf_motion_page("TKX2Frame_PrfNet_Vel_Mode", "GroupBox_Vel_mode", txt_vel_mode, 660, 500, &KX2prf_bus);
constexpr Pagedesc dig_vel_desc =
    KX2prf_motion_page("TKX2Frame_PrfBus_Vel_Digit", "GroupBox_vel_digit", txt_vel_digit, 660, 480, &KX2prf_bus);
constexpr Pagedesc an_vel_desc =
    KX2prf_motion_page("TKX2Frame_PrfBus_Vel_Analog", "GroupBox_vel_digit", txt_vel_analog, 660, 480, &KX2prf_bus);
constexpr Pagedesc torque_desc =
    KX2prf_motion_page("TKX2Frame_PrfBus_Torque", "GroupBox_torque", txt_torque, 660, 220, &KX2prf_bus);
// The first list read follows the page's showing by the page's spacing.
constexpr Pagedesc media_desc =
    KX2prf_motion_page("TKX2Frame_PrfBus_Media", "GroupBox_Moving_Average", txt_media, 660, 520, &KX2prf_bus, true);
}  // namespace

// The rows add up to the list: 4 + 2 + 2 edits and one live value make its 9 items. An edit
// without its item would not be polled.
TKX2Frame_PrfNet_Vel_Mode::TKX2Frame_PrfNet_Vel_Mode(int img) : TKX2Frame_prf_motion(net_vel_desc, img)
{
    add_edits(add_group("GroupBox_rif", &txt_prf_rif), net_rif, std::size(net_rif));
    add_edits(add_group("GroupBox_set_tolerance_vel_rif_SW_bit8", &txt_tolerance_bit8), net_tolerance,
              std::size(net_tolerance));
    add_edits(add_group("GroupBox_set_vel_rif_reached_or_exceeded_SW_bit10", &txt_reached_bit10), net_reached,
              std::size(net_reached));
    add_lives(title_group(), net_vel_live, std::size(net_vel_live));
    set_list(net_vel_list, count_of(net_vel_list));
    done();
}

TKX2Frame_prfbus_speed::TKX2Frame_prfbus_speed(int img, const Pagedesc& desc, const Prf_edit_row (&rif)[3],
                                               const Prf_live_row& live, const _Obj_Item (&list)[8])
    : TKX2Frame_prf_motion(desc, img)
{
    add_edits(add_group("GroupBox_rif", &txt_rif), rif, std::size(rif));
    add_edits(add_group("GroupBox_set_tolerance_vel_rif", &txt_tolerance), bus_tolerance, std::size(bus_tolerance));
    add_edits(add_group("GroupBox_set_zero_speed", &txt_zero_speed), bus_zero, std::size(bus_zero));
    // Passes the single row as an array of one; add_lives copies it, so the reference is not
    // needed later.
    add_lives(title_group(), &live, 1);
    set_list(list, count_of(list));
    done();
}

TKX2Frame_PrfBus_Vel_Digit::TKX2Frame_PrfBus_Vel_Digit(int img)
    : TKX2Frame_prfbus_speed(img, dig_vel_desc, dig_rif, dig_vel_live[0], dig_vel_list)
{}

// Shows the same variable as the digital page, but takes the row from the Profinet page, so the
// panels carry that row's names.
TKX2Frame_PrfBus_Vel_Analog::TKX2Frame_PrfBus_Vel_Analog(int img)
    : TKX2Frame_prfbus_speed(img, an_vel_desc, an_rif, net_vel_live[0], an_vel_list)
{}

// Two edits and one live value, matching the three items of torque_list.
TKX2Frame_PrfBus_Torque::TKX2Frame_PrfBus_Torque(int img) : TKX2Frame_prf_motion(torque_desc, img)
{
    add_edits(add_group("GroupBox_rif_torque", &kx2text::torque_ref), torque_rif, std::size(torque_rif));
    add_lives(title_group(), torque_live, std::size(torque_live));
    set_list(torque_list, count_of(torque_list));
    done();
}

TKX2Frame_PrfBus_Media::TKX2Frame_PrfBus_Media(int img) : TKX2Frame_prf_motion(media_desc, img)
{
    // A two-byte parameter with bit -1, so the combo stands for the whole value and not for a bit
    // of it. The null text leaves the label to the lookup for the image.
    media = add_prf_combo(title_group(), "Panel_media_dat", "ComboBox_media_dat", OFF_MEDIA, 2, -1, items_media, 8, 260,
                          nullptr);
    add_lives(add_group("GroupBox_Moving_Average_Data", &txt_media_data), media_data, std::size(media_data));
    add_lives(add_group("GroupBox_data_monitor", &txt_monitor), media_monitor, std::size(media_monitor));
    // The combo's parameter, the four data rows and the five monitor rows make up the 10 items of
    // this list.
    set_list(media_list, count_of(media_list));
    done();
}

// Takes the same path as the box's own signal, including the test for filling().
void TKX2Frame_PrfBus_Media::ComboBox_media_datChange() { combo_change(media); }

// The factories ignore the tree node; the image number alone decides which values the page works
// on.
Vpage* KX2prfnet_vel_make(const _Page_Node*, int image) { return new TKX2Frame_PrfNet_Vel_Mode(image); }
Vpage* KX2prfbus_vel_dig_make(const _Page_Node*, int image) { return new TKX2Frame_PrfBus_Vel_Digit(image); }
Vpage* KX2prfbus_vel_an_make(const _Page_Node*, int image) { return new TKX2Frame_PrfBus_Vel_Analog(image); }
Vpage* KX2prfbus_torque_make(const _Page_Node*, int image) { return new TKX2Frame_PrfBus_Torque(image); }
Vpage* KX2prfbus_avg_make(const _Page_Node*, int image) { return new TKX2Frame_PrfBus_Media(image); }
