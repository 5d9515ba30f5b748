// The KX1 factor pages and their result dialogs.
#include "kx1/factor/KX1Frm_factor.h"

#include <QVBoxLayout>
#include <algorithm>
#include <cstring>
#include <iterator>

#include "controls/Pagerows.h"
#include "controls/Utxgraph.h"
#include "core/Globvar.h"
#include "core/Linkedit.h"
#include "core/Messaggi.h"
#include "link/Sercom.h"

// While this is null, wait_send() counts the queue as drained and its result rests on the link
// state alone.
bool (*KX1fct_wait_send)(std::uint16_t n) = nullptr;

namespace {

// Byte offsets into a parameter image, not register numbers. The motor type is a 16-bit field,
// read by motor_type().
constexpr std::size_t OFF_MOTOR_TYPE = 132, OFF_POLE_PITCH = 124;

const char* const t_factors[3] = {"Fattori", "Factors", "Facteurs"};
const char* const t_ds402_factors[3] = {"DS402 Fattori", "DS402 Factors", "DS402 Facteurs"};
const char* const t_polarity[3] = {"Polarity", "Polarity", "Polarity"};
const char* const t_reverse_vel[3] = {"Inverti Velocit\u00e0", "Reverse Speed", "Inverser Vitesse"};
const char* const t_reverse_pos[3] = {"Inverti posizione", "Reverse position", "Inverser position"};
const char* const t_velocity[3] = {"Velocit\u00e0", "Velocity", "Vitesse"};
const char* const t_position[3] = {"Posizione", "Position", "Position"};
const char* const t_caption[3] = {"Risultato calcolo fattori", "Result calculation factors",
                                  "Entra\u00eener des facteurs de calcul"};
const char* const t_mdb_group[3] = {"Fattori Modbus", "Modbus Factors", "Modbus Facteurs"};

// The order must match the offsets of KX1mdb_factor_dialog: set_captions() pairs row k with offset
// k, numerator before denominator.
const char* const t_mdb_rows[6][3] = {
    {"Fattore pos - num", "Pos factor - num", "Facteur de pos - num"},
    {"Fattore pos - den", "Pos factor - den", "Facteur de pos - den"},
    {"Fattore vel. - num", "Vel. factor - num", "Facteur de vit. - num"},
    {"Fattore vel. - den", "Vel. factor - den", "Facteur de vit. - den"},
    {"Fattore acc. - num", "Acc. factor - num", "Facteur de acc. - num"},
    {"Fattore acc. - den", "Acc. factor - den", "Facteur de acc. - den"},
};
// One row per factor, so row q belongs to offsets 2q and 2q + 1 of KX1can_factor_dialog.
const char* const t_can_rows[3][3] = {
    {"Fattore pos", "Pos factor", "Facteur de pos"},
    {"Fattore vel enc", "Vel enc factor", "Facteur codeur vit."},
    {"Fattore accel", "Accel factor", "Facteur d'acc\u00e9l"},
};

// One file-level object serves both pages and both dialogs, so a calculation stored for one of
// them replaces what the other left.
_Fct_Res results_{};

// A Modbus factor spans a register pair: the list read asks for both halves.
constexpr Pagerow factor_edit(const char* host, std::uint16_t offset, bool divisor, bool modbus)
{
    // A divisor starts at 1 so that zero cannot be entered, while a numerator may be 0. The upper
    // limit is 2^32 - 1, the whole range of the U32 field.
    return pagerow_edit(host, offset, divisor ? 1.0 : 0.0, 4294967295.0, 0, 120,
                        std::uint16_t(ROW_POLL | (modbus ? ROW_REG_PAIR : 0)), Valtype::U32);
}

// A reversal bit of a flag word (speed 0400h, positioner 0600h, the DS402 polarity byte)
// that other pages and the fieldbus master share: a poll takes the drive's whole field, so
// that a click writes its other bits as the drive has them.
constexpr Pagerow check(const char* host, const char* box, const char* on_off, const char* hex, std::uint16_t offset,
                        Valtype type, std::uint8_t bit, const char* const* text, std::uint16_t flags)
{
    return pagerow_check(host, box, on_off, hex, offset, bit, text, std::uint16_t(flags | ROW_WHOLE), type);
}

// Group and End rows must balance. The polarity group is opened inside the factor group, so the
// first End closes the polarity group and the second the factor group.
constexpr Pagerow mdb_rows[] = {
    {.kind = Rowkind::Group, .host = "GroupBox_mdb_factor", .text = t_factors},
    factor_edit("FlowPanel_pos_factor_num", 632, false, true),
    factor_edit("FlowPanel_pos_factor_den", 636, true, true),
    factor_edit("FlowPanel_vel_factor_num", 476, false, true),
    factor_edit("FlowPanel_vel_factor_den", 480, true, true),
    factor_edit("FlowPanel_acc_factor_num", 484, false, true),
    factor_edit("FlowPanel_acc_factor_den", 488, true, true),
    {.kind = Rowkind::Group, .host = "GroupBox_polarity", .text = t_polarity},
    check("Panel_vel_polarity", "CheckBox_vel_polarity", "Panel_vel_polarity_on_off",
          "Panel_par_set_flg_dat_vel_polarity", 464, Valtype::U16, 0, t_reverse_vel, ROW_INDEX_CAPTION),
    check("Panel_pos_polarity", "CheckBox_pos_polarity", "Panel_pos_polarity_on_off",
          "Panel_par_pos_flg_dat_pos_polarity", 670, Valtype::U16, 0, t_reverse_pos, ROW_INDEX_CAPTION),
    {.kind = Rowkind::End},
    {.kind = Rowkind::End},
};
// The object list: the velocity flag word, the factors (each a register pair), the positioner
// flag word.
constexpr std::uint16_t mdb_poll[] = {464, 632, 636, 476, 480, 484, 488, 670};

// Both polarity boxes work on the same byte, offset 2185, through bits 6 and 7. A write of one box
// carries the other's bit too: with both reversed the two bits make 0xC0, and clearing the
// velocity box must leave 0x80.
constexpr Pagerow can_rows[] = {
    {.kind = Rowkind::Group, .host = "GroupBox_DS402_Factor", .text = t_ds402_factors},
    factor_edit("FlowPanel_position_factor_num", 2144, false, false),
    factor_edit("FlowPanel_position_factor_feed", 2148, true, false),
    factor_edit("FlowPanel_vel_enc_factor_num", 2156, false, false),
    factor_edit("FlowPanel_vel_enc_factor_div", 2160, true, false),
    factor_edit("FlowPanel_accel_factor_num", 2168, false, false),
    factor_edit("FlowPanel_accel_factor_div", 2172, true, false),
    {.kind = Rowkind::Group, .host = "GroupBox_polarity", .text = t_polarity},
    check("Panel_polarity_vel_row", "CheckBox_polarity_vel", "Panel_polarity_vel", "Panel_polarity_dat", 2185,
          Valtype::U8, 6, t_velocity, 0),
    check("Panel_polarity_pos_row", "CheckBox_polarity_pos", "Panel_polarity_pos", "Panel_polarity_dat_pos", 2185,
          Valtype::U8, 7, t_position, 0),
    {.kind = Rowkind::End},
    {.kind = Rowkind::End},
};

// Fct_page_def takes a plain function that receives just the owner, so the dialog definition is
// passed as a template argument and each definition gets its own function. The dialog keeps a
// reference to the definition, which therefore must have static lifetime. exec() blocks until the
// dialog closes, and the dialog is destroyed on return.
template <const KX1fct_dialog_def* D>
void open_dialog(QWidget* owner)
{
    TKX1Form_fct_tool dialog(owner, *D);
    dialog.exec();
}

const Fct_page_def mdb_def = {.desc = &KX1mdb_factor_desc,
                              .factor_group = "GroupBox_mdb_factor",
                              .motor_type_offset = OFF_MOTOR_TYPE,
                              .pole_pitch_offset = OFF_POLE_PITCH,
                              .calc_first = true,
                              .results = &KX1fct_results,
                              .open_dialog = &open_dialog<&KX1mdb_factor_dialog>};
// The DS402 page opens its dialog at once; the dialog checks the factors itself.
const Fct_page_def can_def = {.desc = &KX1can_factor_desc,
                              .factor_group = "GroupBox_DS402_Factor",
                              .motor_type_offset = OFF_MOTOR_TYPE,
                              .pole_pitch_offset = OFF_POLE_PITCH,
                              .calc_first = false,
                              .results = &KX1fct_results,
                              .open_dialog = &open_dialog<&KX1can_factor_dialog>};

// An index other than 1 falls back to image 0, so a wrong index stays inside the array but reaches
// the drive's image.
std::uint8_t* image_bytes(int image) { return kx1par_bytes(Qx.kx1.par[image == 1 ? 1 : 0]); }

}  // namespace

const Pagedesc KX1mdb_factor_desc = {.family = Vpage::KX1,
                                     .name = "TKX1Frame_mdb_factor",
                                     .group = "GroupBox_mdb_factor_page",
                                     .title = t_factors,
                                     .rows = mdb_rows,
                                     .row_count = pagedesc_count(mdb_rows),
                                     .poll = mdb_poll,
                                     .poll_count = std::uint8_t(std::size(mdb_poll))};
const Pagedesc KX1can_factor_desc = {.family = Vpage::KX1,
                                     .name = "TKX1Frame_CanDS402_Factor",
                                     .group = "GroupBox_CanDS402_Factor_page",
                                     .title = t_factors,
                                     .rows = can_rows,
                                     .row_count = pagedesc_count(can_rows)};

// The initialisers are positional. The offsets are in write order, numerator then denominator of
// position, velocity and acceleration, so send(2) writes the field at 476. The two closing flags
// are redraw_without_bus and ds402.
const KX1fct_dialog_def KX1mdb_factor_dialog = {
    "TKX1Form_mdb_factor_tool",     "GroupBox_Mdb_Factor", t_mdb_group, t_mdb_rows,
    {632, 636, 476, 480, 484, 488}, &KX1mdb_factor_desc,   true,        false};
const KX1fct_dialog_def KX1can_factor_dialog = {
    "TKX1Form_can_factor_tool",           "GroupBox_DS402_Factor", t_ds402_factors, t_can_rows,
    {2144, 2148, 2156, 2160, 2168, 2172}, &KX1can_factor_desc,     false,           true};

_Fct_Res& KX1fct_results() { return results_; }

// ---- result dialog -------------------------------------------------------------------------

TKX1Form_fct_tool::TKX1Form_fct_tool(QWidget* owner, const KX1fct_dialog_def& def) : Fct_tool_dialog(owner), def_(def)
{
    // def_ is a reference, so the definition must outlive the dialog.
    setObjectName(QString::fromUtf8(def.name));
    group_box = new QGroupBox(this);
    group_box->setObjectName(QString::fromUtf8(def.group));
    if (def.ds402) {
        // The DS402 layout has three caption panels. captions[3] to captions[5] stay null there,
        // and code that walks the array must stop at three.
        Upanel* three[3] = {};
        add_ds402_rows(group_box, three);
        std::copy(std::begin(three), std::end(three), captions);
    } else {
        add_six_rows(group_box, captions);
    }
    // Position 0 puts the factor group above whatever the base dialog has already laid out.
    rows->insertWidget(0, group_box);
    // This comes last because the group box and the captions must exist first. The base
    // constructor could not do it: during its run the overrides of this class are not yet reached.
    FormShow();
}

// k runs from 0 to 5 in the write order of def_.offsets and is not checked here.
std::uint8_t* TKX1Form_fct_tool::field(int image, int k) const { return image_bytes(image) + def_.offsets[k]; }

void TKX1Form_fct_tool::set_captions(int i)
{
    // The text tables have three columns, so a language index above 2 falls back to column 1,
    // English.
    const int l = set_language() <= 2 ? set_language() : 1;
    setWindowTitle(QString::fromUtf8(t_caption[l]));
    group_box->setTitle(QString::fromUtf8(def_.group_title[l]));
    if (def_.ds402) {
        // Each factor's caption names the object of its numerator.
        for (int q = 0; q < 3; ++q)
            utxgraph_set_par_index_text(field(i, 2 * q), captions[q], def_.row_text[q][l], nullptr, i);
    } else {
        // Each of the six fields gets its own caption. With a caption 100 pixels wide and a value
        // panel of at least 120, the panel's minimum width becomes 100 + 24 + 120 = 244.
        for (int k = 0; k < 6; ++k) {
            utxgraph_set_par_index_text(field(i, k), captions[k], def_.row_text[k][l], nullptr, i);
            // The caption is painted, not laid out: keep room for it left of the value.
            captions[k]->setMinimumWidth(captions[k]->fontMetrics().horizontalAdvance(captions[k]->caption()) + 24 +
                                         values[k]->minimumWidth());
        }
    }
    // The caption widths depend on the language, so the window is fitted again after the texts are
    // set.
    adjustSize();
}

void TKX1Form_fct_tool::redraw_page(int image) { fct_page_show_values(def_.page, image); }

bool TKX1Form_fct_tool::redraw_page_after_send() const
{
    // The page takes polled values only while the PC does not control the drive and a
    // fieldbus is there; otherwise it shows the stored values only when redrawn.
    if (Qx.kx1.link.main_state.load() & 0x08)
        return true;
    // With the PC control bit clear and bus_type 0, the Modbus dialog answers true and the DS402
    // dialog false. With a fieldbus present both answer false, as the polled values will refresh
    // the page.
    return def_.redraw_without_bus && Qx.kx1.par[0].bus_type == 0;
}

_Fct_Res& TKX1Form_fct_tool::results() const { return results_; }
// The result is 0 or 1 whatever cur_image holds, which is the range that store() relies on.
int TKX1Form_fct_tool::current_image() const { return Qx.kx1.cur_image == 1 ? 1 : 0; }

std::uint16_t TKX1Form_fct_tool::motor_type(int image) const
{
    std::uint16_t t;
    // The image is addressed as bytes, so the value is copied out rather than read through a cast
    // pointer, which could break the alignment and aliasing rules.
    std::memcpy(&t, image_bytes(image) + OFF_MOTOR_TYPE, 2);
    return t;
}

bool TKX1Form_fct_tool::drive_connected() const
{
    // Both conditions are needed: the connected flag alone does not count while tx_state has
    // another value.
    return Qx.kx1.link.tx_state.load() == 2 && (Qx.kx1.link.flags.load() & KX1_LINK_CONNECTED);
}

bool TKX1Form_fct_tool::drive_enabled() const { return (Qx.kx1.link.stat_flags.load() & 0x20) != 0; }
bool TKX1Form_fct_tool::image_read() const { return (Qx.kx1.link.image_flags.load() & KX1_IMG_READY) != 0; }

// Puts the six results into the image. Image 0 goes through link_commit_edit() because the link
// works on it too; image 1 is a plain copy. Pass 0 or 1: another number would make field() return
// image 0 and the plain copy would bypass the commit.
void TKX1Form_fct_tool::store(int image, const std::uint32_t (&v)[6])
{
    for (int k = 0; k < 6; ++k) {
        if (image == 0)
            link_commit_edit(field(0, k), &v[k], 4);
        else
            std::memcpy(field(image, k), &v[k], 4);
    }
}

// The field's address in image 0 is handed over, so store(0, ...) has to come before it. Image 1
// is not sent from here.
void TKX1Form_fct_tool::send(int k) { KX1ser_write_par_cfg(field(0, k)); }

bool TKX1Form_fct_tool::wait_send(int frames)
{
    // The connection is tested after the wait, so a link lost while the queue was draining counts
    // as a failure even if the queue is empty. The frame count is narrowed to 16 bits.
    const bool drained = KX1fct_wait_send ? KX1fct_wait_send(std::uint16_t(frames)) : true;
    return drained && drive_connected();
}

// ---- pages ----------------------------------------------------------------------------------

void KX1mdb_factor_show_values(int image) { fct_page_show_values(&KX1mdb_factor_desc, image); }
void KX1can_factor_show_values(int image) { fct_page_show_values(&KX1can_factor_desc, image); }
Fct_page* KX1mdb_factor_page(int image) { return Fct_page::page(&KX1mdb_factor_desc, image); }
Fct_page* KX1can_factor_page(int image) { return Fct_page::page(&KX1can_factor_desc, image); }
// The tree node is not needed: the definition and the image index describe the page completely.
Vpage* KX1mdb_factor_make(const _Page_Node*, int image) { return new Fct_page(mdb_def, image); }
Vpage* KX1can_factor_make(const _Page_Node*, int image) { return new Fct_page(can_def, image); }
