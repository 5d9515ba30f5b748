// KX1 motor page.
#include "kx1/pages/KX1Frm_motore.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cstddef>
#include <cstring>

#include "controls/Utxgraph.h"
#include "core/Clock.h"
#include "core/Globvar.h"
#include "core/Linkedit.h"
#include "controls/MemoUpDwx.h"
#include "kx1/KX1main.h"
#include "kx1/KX1page.h"
#include "kx1/KX1tree.h"
#include "kx1/pages/KX1Frm_util.h"
#include "link/Sercom.h"
#include "model/Kx1busx.h"
#include "platform/Ucontrols.h"
#include "platform/Uix.h"
#include "platform/Uiform.h"

namespace {
// The first index is the language from set_language(), the second the stored type_motor, so the
// order of the texts in a row must follow the values 0, 1 and 2. The combo index is written to the
// parameter as it is.
const char* const msg_types[3][3] = {
    {"0 - Sincrono MP, rotativo", "1 - Sincrono MP, lineare", "2 - Corrente C. - DC, rotativo"},
    {"0 - PM rotary motor", "1 - PM linear motor", "2 - Rotary, Brushed DC motor"},
    {"0 - Rotative, aimants permanents", "1 - Lin\u00e9aire, aimants permanents",
     "2 - Rotative, bross\u00e9 DC moteur"},
};

// The nine 16-bit fields of the edits, their raw ranges and decimals.
struct EditDef {
    // Byte offset in _Kx1_Par. The same offset serves the image, the polled copy and the edit.
    std::size_t offset;
    // Limits in raw units, before the decimals are applied: with 2 decimals a maximum of 60000
    // stands for 600.00.
    double min, max;
    unsigned decimals;
};
// The order is tied to the names and panels arrays of the constructor, which use the same index.
// Moving a row here without moving it there would put a field under the wrong panel. The order of
// group_fields is independent, as that list goes by offset.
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
// Twelve 16-bit fields are common to both lists. The 32-bit pole pitch adds one object on CANopen
// and two registers on Modbus, which gives 13 and 14.
constexpr std::uint8_t CAN_COUNT = 13, MDB_COUNT = 14;
// The object lists live as long as the program: a read the link has in hand may answer
// after the page is gone.
_Kx1_Obj_Item group_can[CAN_COUNT];
_Kx1_Obj_Item group_mdb[MDB_COUNT];

// Any image other than 0 is mapped to 1, so the polled copy in par[4] can't be reached by passing
// its number here.
std::uint8_t* img(int image) { return kx1par_bytes(Qx.kx1.par[image == 0 ? 0 : 1]); }
std::uint8_t* polled() { return kx1par_bytes(Qx.kx1.par[4]); }
_Kx1_Par& par(int image) { return Qx.kx1.par[image == 0 ? 0 : 1]; }

// Builds both lists whatever the bus. In an item, var points into image 0 and names the parameter,
// while landing points at the same offset of par[4]. Answers therefore don't overwrite image 0
// directly; refresh_live() takes them over later.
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
    // Example: for a pitch of 0x00012345 this item brings 0x0001 to offset + 2 and the next one
    // 0x2345 to offset + 0, which a little-endian PC reads as 0x00012345. Swapping the two
    // landings would give 0x23450001.
    group_mdb[12].var = p0 + pitch;
    group_mdb[12].landing = pl + pitch + 2;
    group_mdb[13] = {};
    group_mdb[13].var = p0 + pitch + 2;
    group_mdb[13].landing = pl + pitch;
}

// Looks at image 0 even when the page shows the other image, because the bus belongs to the
// connected drive.
bool canopen() { return Qx.kx1.par[0].bus_type == 2; }

// Every row of the page is 460 wide.
Upanel* flow_panel(QWidget* parent, QLayout* layout, const char* name)
{
    return kx1pg::flow_panel(parent, layout, name, 460);
}
}  // namespace

// Builds the rows from top to bottom, since the order of creation is the order in the layout. The
// edits are bound to the fields of the page's own image, and the combo signals are connected last,
// so nothing done while building reaches the change handlers.
KX1motore_page::KX1motore_page(int image) : KX1hand_page(image, "KX1Frame_motore", "GroupBox_dati_motore")
{
    QVBoxLayout* box = rows();
    auto* group = title_group();
    GroupBox_dati_motore = group;

    Panel_motor_type = flow_panel(group, box, "Panel_motor_type");
    ComboBox_motor_type = ui_named<QComboBox>("ComboBox_motor_type", Panel_motor_type);
    ComboBox_motor_type->setMinimumWidth(230);
    Panel_motor_type->addRight(ComboBox_motor_type);

    static const char* const names[9] = {"FlowPanel_vel_nom",         "FlowPanel_corr_nom",     "FlowPanel_corr_picco",
                                         "FlowPanel_corr_stallo",     "FlowPanel_volt_nom",     "FlowPanel_resist_fase",
                                         "FlowPanel_indutt_sincrona", "FlowPanel_flux_magnete", "FlowPanel_I2t_time"};
    Upanel** panels[9] = {&FlowPanel_vel_nom,         &FlowPanel_corr_nom,     &FlowPanel_corr_picco,
                          &FlowPanel_corr_stallo,     &FlowPanel_volt_nom,     &FlowPanel_resist_fase,
                          &FlowPanel_indutt_sincrona, &FlowPanel_flux_magnete, &FlowPanel_I2t_time};
    for (int i = 0; i < 9; ++i) {
        // The pole pairs sit between the voltage and the resistance.
        if (i == 5) {
            // Created inside the loop, just before row 5, because rows are only appended to the
            // layout. The panel carries both a combo and a fixed "2 " label; set_visibility()
            // shows one of them.
            Panel_poli_motore = flow_panel(group, box, "Panel_poli_motore");
            ComboBox_poli_motore_rotativo = ui_named<QComboBox>("ComboBox_poli_motore_rotativo", Panel_poli_motore);
            ComboBox_poli_motore_rotativo->setMinimumWidth(70);
            auto* linear = ui_named<QLabel>("Panel_poli_motore_linear", QStringLiteral("2 "), Panel_poli_motore);
            linear->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            Panel_poli_motore_linear = linear;
            Panel_poli_motore->addRight(ComboBox_poli_motore_rotativo);
            Panel_poli_motore->addRight(linear);
        }
        *panels[i] = flow_panel(group, box, names[i]);
        auto* field = reinterpret_cast<std::uint16_t*>(img(image) + edit_defs[i].offset);
        // The constructor takes the maximum before the minimum, the reverse of the order in
        // EditDef.
        edit[i] = new MemoUpDwx<std::uint16_t>(*panels[i], field, std::int16_t(image), edit_defs[i].max,
                                               edit_defs[i].min, edit_defs[i].decimals, 70, 0, KX1ser_write_par_cfg);
    }
    FlowPanel_passo_polare = flow_panel(group, box, "FlowPanel_passo_polare");
    // The pitch is 32 bits wide because its raw maximum of 1000000, shown with 3 decimals as
    // 1000.000, does not fit the 16-bit edits.
    edit_pitch = new MemoUpDwx<std::uint32_t>(FlowPanel_passo_polare, &par(image).pole_pitch, std::int16_t(image),
                                              1000000, 1, 3, 90, 0, KX1ser_write_par_cfg);

    use_timer();
    // currentIndexChanged is also emitted when the code changes the selection, so the handlers
    // rely on filling() to tell a refill from a choice of the user.
    connect(ComboBox_motor_type, &QComboBox::currentIndexChanged, this,
            [this](int index) { motor_type_change(index); });
    connect(ComboBox_poli_motore_rotativo, &QComboBox::currentIndexChanged, this,
            [this](int index) { poles_change(index); });
}

// The pending reads are cancelled first, and only if show_values() has prepared the lists. Both
// are cancelled because the bus in use when they were requested is not recorded. The edits are
// then deleted by hand.
KX1motore_page::~KX1motore_page()
{
    if (list_ready_) {
        KX1ser_cancel_obj_list(group_can);
        KX1ser_cancel_obj_list(group_mdb);
    }
    for (auto*& e : edit) {
        delete e;
        e = nullptr;
    }
    delete edit_pitch;
}

Vpage* KX1motore_make(const _Page_Node*, int image) { return new KX1motore_page(image); }

KX1motore_page* KX1motore_of(int image) { return static_cast<KX1motore_page*>(page_of(&KX1node_motore, image)); }

// Type 1 shows the fixed pole label and the pole pitch, type 2 hides poles and pitch, and any
// other value, even one out of range, gets the rotary layout with the pole combo. The speed
// caption is renewed here so that it follows a change of type.
void KX1motore_page::set_visibility()
{
    edit[0]->set_caption_par(image());
    const std::uint16_t type = par(image()).type_motor;
    if (type == 1) {
        Panel_poli_motore->setVisible(true);
        ComboBox_poli_motore_rotativo->setVisible(false);
        Panel_poli_motore_linear->setVisible(true);
        FlowPanel_passo_polare->setVisible(true);
    } else if (type == 2) {
        FlowPanel_passo_polare->setVisible(false);
        Panel_poli_motore->setVisible(false);
    } else {
        Panel_poli_motore->setVisible(true);
        ComboBox_poli_motore_rotativo->setVisible(true);
        Panel_poli_motore_linear->setVisible(false);
        FlowPanel_passo_polare->setVisible(false);
    }
}

// A value without an entry clears the selection instead of showing a wrong one. The poles are
// stored as pairs: 4 selects index 3, whose text is "8". Callers hold a Filling guard, otherwise
// the selection would come back as an edit.
void KX1motore_page::select_combos()
{
    const _Kx1_Par& p = par(image());
    ComboBox_motor_type->setCurrentIndex(p.type_motor <= 2 ? int(p.type_motor) : -1);
    ComboBox_poli_motore_rotativo->setCurrentIndex(p.motor_poles >= 1 && p.motor_poles <= 25 ? p.motor_poles - 1 : -1);
}

void KX1motore_page::motor_type_change(int index)
{
    const int k = image();
    if (filling() || index < 0)
        return;
    // Stored before set_visibility(), which reads the type from the image and not from the combo.
    par(k).type_motor = std::uint16_t(index);
    set_visibility();
    KX1main_set_motor_units();
    // Only image 0 belongs to the drive, so a change in the other image stays in memory.
    if (k == 0) {
        KX1main_update_drive_buttons(Qx.kx1.main.edit_state);
        KX1ser_write_par_cfg(&Qx.kx1.par[0].type_motor);
    }
}

void KX1motore_page::poles_change(int index)
{
    const int k = image();
    if (filling() || index < 0)
        return;
    // The index starts at 0 and the pairs at 1: the entry "8" has index 3 and stores 4.
    par(k).motor_poles = std::uint16_t(index + 1);
    if (k == 0)
        KX1ser_write_par_cfg(&Qx.kx1.par[0].motor_poles);
}

void KX1motore_page::refresh_live()
{
    _Kx1_Par& p0 = Qx.kx1.par[0];
    const _Kx1_Par& pl = Qx.kx1.par[4];
    // What the drive reports is what it holds: taken into image 0 and the drive's copy.
    if (link_take_value(&p0.type_motor, &pl.type_motor, sizeof p0.type_motor)) {
        // Without the guard, selecting the value just received would run the change handler and
        // write it back to the drive.
        Filling guard(this);
        select_combos();
        set_visibility();
    }
    if (link_take_value(&p0.motor_poles, &pl.motor_poles, sizeof p0.motor_poles)) {
        Filling guard(this);
        select_combos();
    }
    for (int i = 0; i < 9; ++i)
        edit[i]->update_from_drive(img(0) + edit_defs[i].offset, polled() + edit_defs[i].offset, 2);
    // Four bytes are compared here against two for the other edits, to cover both words of the
    // pitch.
    edit_pitch->update_from_drive(&p0.pole_pitch, &pl.pole_pitch, 4);
}

void KX1motore_page::show_values()
{
    Filling guard(this);
    // The lists are prepared before the timer starts, because on_tick() passes them straight to
    // the link. They are needed only for the drive's image.
    if (image() == 0) {
        fill_groups();
        if (canopen())
            KX1get_bus_ob_list(group_can, CAN_COUNT);
        else
            KX1get_bus_ob_list(group_mdb, MDB_COUNT);
        list_ready_ = true;
    }
    show_edits();
    select_combos();
    set_visibility();
    run_timer();
}

void KX1motore_page::show_edits()
{
    Filling guard(this);
    for (auto* e : edit)
        e->show_value();
    edit_pitch->show_value();
}

void KX1motore_show_edits(int image)
{
    if (KX1motore_page* p = KX1motore_of(image))
        p->show_edits();
}

void KX1motore_page::set_texts()
{
    // Clearing and refilling a combo moves its current index, to 0 with the first item added.
    // Without the guard that would store type 0 or one pole pair in the image and, for image 0,
    // send it to the drive.
    Filling guard(this);
    const int image = this->image();
    _Kx1_Par& p = par(image);
    utxgraph_set_par_label(&p.type_motor, Panel_motor_type, image);
    ui_set_caption(GroupBox_dati_motore, msg_qtext(msg_motor_data, 0));
    ComboBox_poli_motore_rotativo->clear();
    // The texts are pole counts from 2 to 50, while the stored value is the number of pairs.
    for (int i = 1; i <= 25; ++i)
        ComboBox_poli_motore_rotativo->addItem(QString::number(2 * i));
    ComboBox_motor_type->clear();
    for (const char* t : msg_types[set_language()])
        ComboBox_motor_type->addItem(QString::fromUtf8(t));
    // The refill has lost both selections, so they are restored from the image.
    select_combos();
    // Starts at 1 because the caption of edit 0 is set by set_visibility() at the end.
    for (int i = 1; i < 9; ++i)
        edit[i]->set_caption_par(image);
    edit_pitch->set_caption_par(image);
    utxgraph_set_par_label(&p.motor_poles, Panel_poli_motore, image);
    set_visibility();
}

void KX1motore_page::on_edit_state(std::uint8_t edit_state)
{
    // The state is looked up for the parameters of image 0, whichever image the page shows.
    _Kx1_Par& p = Qx.kx1.par[0];
    utxgraph_set_par_state_label(&p.type_motor, ComboBox_motor_type, Panel_motor_type, edit_state);
    utxgraph_set_par_state_label(&p.motor_poles, ComboBox_poli_motore_rotativo, Panel_poli_motore, edit_state);
    for (auto* e : edit)
        e->set_state_color(edit_state);
    edit_pitch->set_state_color(edit_state);
}

_Page_Size KX1motore_page::page_size() const
{
    return {GroupBox_dati_motore->height(), GroupBox_dati_motore->width(), 3};
}

// Values already landed are taken over first, then a new read is requested, so what a tick
// displays comes from an earlier request.
void KX1motore_page::on_tick()
{
    if (kx1page_live_values())
        refresh_live();
    const std::int64_t now = clock_now_ms();
    // The time moves on only when the link accepts the request. A refused one is therefore tried
    // again at the next tick instead of after another 100 ms.
    if (now - last_request_ > 100) {
        const bool accepted =
            canopen() ? KX1ser_read_obj_list(group_can, CAN_COUNT) : KX1ser_read_obj_list(group_mdb, MDB_COUNT);
        if (accepted)
            last_request_ = now;
    }
}
