// Motor data editor and the current-loop PID view.
#include "kx2/main/KX2load_motor.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <cstring>
#include <mutex>

#include "core/Globvar.h"
#include "core/Vpage.h"
#include "core/Graph_draw.h"
#include "core/Messaggi.h"
#include "core/Pagenode.h"
#include "core/Utx.h"
#include "kx2/files/KX2send_drive.h"
#include "kx2/files/Kx2files.h"
#include "kx2/main/KX2main.h"
#include "kx2/main/KX2main_status.h"
#include "kx2/pages/KX2Frm_motore.h"
#include "kx2/service/Kx2svc.h"
#include "model/Kx2busx.h"
#include "model/Kx2init.h"
#include "platform/Uimage.h"
#include "platform/Uix.h"

using kx2::A;
using kx2::L;
using Edit16 = MemoUpDwx<std::uint16_t>;
using Edit32 = MemoUpDwx<std::uint32_t>;

namespace {
// The single live editor, set at the end of the constructor and cleared in the destructor. The
// range checks ignore their void* argument and reach the window through this pointer, as does
// KX2motor_mark_saved, so each of them tests it for null first.
TKX2Form_load_motor* editor = nullptr;
// Set to 1 by Timer_runTimer at the first difference between the working block and motor_saved,
// and then latched: putting the old value back does not clear it. It returns to 0 in
// KX2motor_mark_saved and when the form is opened or closed.
std::uint8_t changed = 0;
// Zero while code, not the user, is filling the controls. The change handlers return at once in
// that state, so showing a value cannot write it back to the block. It also keeps the sheet-change
// signal from starting a second show_all inside the first.
std::uint8_t filled = 0;

// Offsets here and in the tables below count from the start of the whole parameter image, not of
// the motor block; at() converts them. This lets the same number serve for the edit, for the
// dictionary caption and for the place in the transmit image.
constexpr std::size_t OFF_FLAGS = 216, OFF_TYPE = 218, OFF_POLES = 212, OFF_FEEDBACK = 242, OFF_PULSES = 204,
                      OFF_SINGLE = 208, OFF_MULTI = 210, OFF_ZERO_CROSS = 528;

std::uint8_t* block() { return Qx.kx2.motor_block; }
// Maps an image offset to its byte in the working block by taking off the block's start. The
// offset must lie inside the block: a smaller one would wrap, as the type is unsigned, and point
// far outside it.
std::uint8_t* at(std::size_t image_offset) { return block() + (image_offset - KX2MOTOR_BLOCK_START); }
// Gives a reference, so assigning to the result changes the working block itself, in the byte
// order of the host. There is no separate apply step; Timer_runTimer finds such a change by
// comparing the blocks.
std::uint16_t& w16(std::size_t image_offset) { return *reinterpret_cast<std::uint16_t*>(at(image_offset)); }

// One row with a 16-bit edit. The panel name ties the two uses together: the constructor creates a
// row of that name and FormShow looks it up to bind the edit. The limits are in stored units,
// before the decimals are applied: 0 to 36000 with two decimals stands for 0.00 to 360.00.
struct EditDef {
    const char* panel;
    std::uint16_t offset;
    std::uint8_t decimals;
    double min, max;
};

// Rows of the first sheet that stand above the pole selector. The sheet's table is split in two
// because that selector is a combo box, not an edit, and is created between the two loops. Table
// order is the order on screen.
const EditDef dati_I_top[] = {
    {"FlowPanel_vel_nom", 220, 0, 0, 20000},    {"FlowPanel_corr_nom", 222, 2, 0, 60000},
    {"FlowPanel_corr_picco", 224, 2, 0, 60000}, {"FlowPanel_corr_stallo", 226, 2, 0, 60000},
    {"FlowPanel_volt_nom", 228, 0, 10, 460},
};
const EditDef dati_I_bottom[] = {
    {"FlowPanel_resist_fase", 230, 2, 1, 65000},
    {"FlowPanel_indutt_sincrona", 232, 2, 1, 65000},
    {"FlowPanel_flux_magnete", 244, 3, 1, 65000},
    {"FlowPanel_I2t_time", 234, 0, 1, 3000},
};
const EditDef async_defs[] = {
    {"FlowPanel_fnom", 548, 1, 100, 3000},
    {"FlowPanel_pf_nom", 550, 2, 500, 10000},
    {"FlowPanel_p_mec", 552, 1, 1, 65535},
};
// The order decides the layout: the constructor puts entries 0 to 3 in the left column and 4 to 7
// in the right one, so that each f_jump row stands beside the df_jump row of the same number. That
// loop has a fixed count of 8, so a new entry needs it changed too.
const EditDef jump_defs[] = {
    {"FlowPanel_f_jump1", 554, 1, 100, 3000}, {"FlowPanel_f_jump2", 556, 1, 100, 3000},
    {"FlowPanel_f_jump3", 558, 1, 100, 3000}, {"FlowPanel_f_jump4", 560, 1, 100, 3000},
    {"FlowPanel_df_jump1", 562, 1, 0, 100},   {"FlowPanel_df_jump2", 564, 1, 0, 100},
    {"FlowPanel_df_jump3", 566, 1, 0, 100},   {"FlowPanel_df_jump4", 568, 1, 0, 100},
};
const EditDef foc_defs[] = {
    {"FlowPanel_km_d", 590, 3, 500, 10000},       {"FlowPanel_taur_d", 592, 0, 1, 10000},
    {"FlowPanel_ld_set_f0perc", 594, 1, 1, 1000}, {"FlowPanel_ld_set_f1perc", 596, 1, 1, 1000},
    {"FlowPanel_g_mix", 598, 2, 0, 65535},        {"FlowPanel_k_est", 600, 2, 0, 65535},
    {"FlowPanel_ld_set_tramp", 602, 0, 0, 65535}, {"FlowPanel_id_set_tramp", 604, 0, 0, 65535},
};
// Entries alternate f and v because the constructor sends even positions to the left column and
// odd ones to the right. Entry 4, f_mot_vhz3, therefore goes left and entry 5, v_mot_vhz3, lands
// beside it. The filling loop counts to 10.
const EditDef vhz_defs[] = {
    {"FlowPanel_f_mot_vhz1", 570, 2, 0, 1000}, {"FlowPanel_v_mot_vhz1", 580, 2, 0, 1000},
    {"FlowPanel_f_mot_vhz2", 572, 2, 0, 1000}, {"FlowPanel_v_mot_vhz2", 582, 2, 0, 1000},
    {"FlowPanel_f_mot_vhz3", 574, 2, 0, 1000}, {"FlowPanel_v_mot_vhz3", 584, 2, 0, 1000},
    {"FlowPanel_f_mot_vhz4", 576, 2, 0, 1000}, {"FlowPanel_v_mot_vhz4", 586, 2, 0, 1000},
    {"FlowPanel_f_mot_vhz5", 578, 2, 0, 1000}, {"FlowPanel_v_mot_vhz5", 588, 2, 0, 1000},
};
// The position in this table also picks the caption: set_feedback_texts pairs entry i with
// txt_covar[i], so both must be kept in the same order and at four entries.
const EditDef covar_defs[] = {
    {"FlowPanel_cov_cor", 520, 2, 1, 65000},
    {"FlowPanel_cov_vel", 522, 2, 1, 65000},
    {"FlowPanel_cov_thx", 524, 4, 1, 65000},
    {"FlowPanel_noise", 526, 2, 1, 65000},
};
// This table and the next must keep three entries each. set_feedback_texts walks both through
// plain pointers, which carry no length, with a fixed count of 3.
const EditDef start_cur_defs[] = {
    {"FlowPanel_cor_start", 530, 1, 1, 2000},
    {"FlowPanel_cor_ramp", 532, 3, 1, 60000},
    {"FlowPanel_cor_stop", 534, 1, 0, 2000},
};
const EditDef start_vel_defs[] = {
    {"FlowPanel_w_start", 536, 0, 1, 10000},
    {"FlowPanel_w_ist", 538, 0, 1, 1000},
    {"FlowPanel_w_ramp", 540, 0, 1, 60000},
};
const EditDef settings_defs[] = {
    {"FlowPanel_w_fault", 542, 0, 1, 65000},
    {"FlowPanel_delay_start", 544, 3, 1, 10000},
};

Msg3 txt_hint_new = {"Carica i dati motore default", "Load the default motor", "Charge le moteur par d\u00e9faut"};
Msg3 txt_hint_open = {"Carica i dati motore da file", "Load the motor data from file",
                      "Chargez les donn\u00e9es du moteur \u00e0 partir du fichier"};
Msg3 txt_hint_save = {"Salva i dati motore su file", "Save the motor data on file",
                      "Enregistrer les donn\u00e9es du moteur sur fichier"};
Msg3 txt_speed = {"Velocit\xC3\xA0 Nominale", "Nominal Speed", "Vitesse Nominale"};
Msg3 txt_feedback_sel = {"Selezione feedback", "Selection feedback", "S\xC3\xA9lection r\xC3\xA9troaction"};
Msg3 txt_feedback_type = {"Tipo feedback", "Feedback type", "Type r\xC3\xA9troaction"};
Msg3 txt_feedback_rev = {"Inverti feedback", "Reverse feedback", "Inverser r\u00e9action"};
Msg3 txt_app_offset = {"Offset applicazione", "Application Offset", "Offset l'application"};
// The first four items end in a dash because set_texts appends the connector name, giving for
// example "3 - Encoder SSI - J5". Sensorless has no connector and is used as it stands. The
// leading digit equals the code stored in the block.
Msg3 txt_fb[5] = {
    {"0 - Encoder Incr. senza Halls - ", "0 - Incr. Encoder without Halls - ", "0 - Codeur Incr. sans Halls - "},
    {"1 - Encoder Incr. con Halls - ", "1 - Incr. Encoder with Halls - ", "1 - Codeur Incr. avec Halls - "},
    {"2 - Solo sonde Halls - ", "2 - Halls only - ", "2 - Halls seules - "},
    {"3 - Encoder SSI - ", "3 - Encoder SSI - ", "3 - Codeur SSI - "},
    {"4 - Sensorless", "4 - Sensorless", "4 - Sensorless"},
};
// Captions by motor type: [0] linear motor, [1] the others.
Msg3 txt_resolution[2] = {
    {"Risoluzione/passo polare", "Resolution/magnet pitch", "R\xC3\xA9solution/pas aimant"},
    {"Risoluzione/giro", "Resolution/revolution", "R\xC3\xA9solution/Tour"},
};
Msg3 txt_pulses[2] = {
    {"Impulsi/passo polare", "Pulses/magnet pitch", "Impulsions/pas aimant"},
    {"Impulsi/giro", "Pulses/revolution", "Impulsions/Tour"},
};
// These captions and the multi-turn ones serve twice, on the rows and in the warning of
// Timer_chkTimer, so the message quotes the two fields under the names the user sees beside them.
Msg3 txt_single[2] = {
    {"Bit singolo passo polare", "Bit single magnet pitch", "Bit pas seul aimant"},
    {"Bit singolo giro", "Bit single-turn", "Bit monotour"},
};
Msg3 txt_multi[2] = {
    {"Bit multi passo polare", "Bit multi magnet pitch", "Bit multi/aimant terrain"},
    {"Bit multi giro", "Bit multi-turn", "Bit multitours"},
};
Msg3 txt_tab_start = {"Parametri start", "Parameters start", "Param\xC3\xA8tres d\xC3\xA9part"};
Msg3 txt_tab_covar = {"Covarianza-rumore", "Covariance-noise", "Covariance-bruit"};
Msg3 txt_velocity = {"Velocit\xC3\xA0", "Velocity", "Vitesse"};
Msg3 txt_zero_items[2] = {{"[0] Stop/Start", "[0] Stop/Start", "[0] Stop/Start"},
                          {"[1] Continuo", "[1] Continuous", "[1] Continue"}};
Msg3 txt_zero_cross = {"Passaggio per zero", "Zero crossing", "Passage par z\xC3\xA9ro"};
Msg3 txt_covar[4] = {
    {"Covarianza corrente", "Covariance current", "Covariance curren"},
    {"Covarianza velocit\xC3\xA0", "Covariance speed", "Covariance vitesse"},
    {"Covarianza fase", "Covariance phase", "Covariance phase"},
    {"Rumore corrente", "Current noise", "Bruit de courant"},
};
Msg3 txt_resolver_pairs = {"Coppie polari resolver", "Resolver polar pairs", "Paires polaires resolver"};
Msg3 txt_resolver_prec = {"Risoluzione resolver", "Resolver precision", "Pr\u00e9cision du r\u00e9solveur"};
Msg3 txt_encoder_prec = {"Risoluzione encoder", "Encoder precision", "Pr\u00e9cision du codeur"};
Msg3 txt_reverse_sim = {"Inverti encoder simulato", "Reverse simulated encoder", "Encodeur simul\xC3\xA9 inverse"};
Msg3 txt_sum_of = {"La somma di ", "The sum of ", "La somme de "};
Msg3 txt_not_over = {" non deve superare il valore 31!", " must not exceed the value 31!",
                     " ne doit pas d\xC3\xA9passer la valeur 31!"};
Msg3 txt_modified = {"Modificato", "Modified", "Modifi\xC3\xA9"};
Msg3 txt_ask_save_new = {"Vuoi Salvare i  Dati su File ?", "Do you want to save Data on File ?",
                         "Voulez vous Enregistrer les Donn\u00e9es dans un Fichier?"};
Msg3 txt_ask_save_changes = {"Vuoi Salvare le Modifiche al File : ", "Do you want to save changes on File : ",
                             "Voulez vous enregistrer les changements au fichier : "};
Msg3 txt_set_default = {"Impostare Dati Default", "Default Data Set", "Configurer Donn\u00e9es par D\u00e9faut"};
Msg3 txt_default_set = {"Dati Default Impostati", "Default Data Set", "Donn\u00e9es par D\u00e8faut Configur\u00e9es"};
Msg3 txt_loaded = {"Dati Caricati", "Data Loaded", "Donn\u00e9es Charg\u00e9e"};
Msg3 txt_saved = {"Dati Salvati", "Data Saved", "Donn\u00e9es Enregistr\u00e9es"};
Msg3 txt_send_title = {"Carica dati da file", "Load data from file", "Charger Donn\u00e9es du Fichier"};
Msg3 txt_send_warning = {"I dati Motore saranno riscritti!", "Motor data will be rewritten!",
                         "Les donn\u00e9es du Moteur vont \u00eatre r\u00e9\u00e9crites! "};
Msg3 txt_pid = {"PID Corrente", "Current PID", "Courant PID"};
Msg3 txt_kp = {"Kp Corrente", "Current Kp", "Courant Kp"};
Msg3 txt_ki = {"Ki Corrente", "Current Ki", "Courant Ki"};
Msg3 txt_kd = {"Kd Corrente", "Current Kd", "Courant Kd"};

QString t(const Msg3& m) { return msg3(m); }

QFont arial(int pixels, bool bold = false) { return ui_arial_px(pixels, bold); }

// Returns null when the widget has no box layout, and the callers use the result without a test. A
// widget that is to receive rows must therefore have gone through stack() or been given a box
// layout first.
QBoxLayout* rows_of(QWidget* w) { return qobject_cast<QBoxLayout*>(w->layout()); }
QVBoxLayout* stack(QWidget* w, int top = 4)
{
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(4, top, 4, 4);
    l->setSpacing(3);
    return l;
}

QGroupBox* group(QWidget* into, const char* name)
{
    auto* box = new QGroupBox(into);
    box->setObjectName(QString::fromUtf8(name));
    box->setFont(arial(14, true));
    ui_set_font_color(box, CL_NAVY);
    stack(box, 14);
    // A parent that has no layout yet gets the box as a child only, and the caller must then place
    // it.
    if (into->layout())
        rows_of(into)->addWidget(box);
    return box;
}

// The page is created without a parent because addTab gives it to the tab widget, which then owns
// it. Its layout is set here so that new_row and group can fill the page right away.
QWidget* sheet(QTabWidget* tabs, const char* name, const QString& caption)
{
    auto* w = new QWidget;
    w->setObjectName(QString::fromUtf8(name));
    stack(w);
    tabs->addTab(w, caption);
    return w;
}

QTabWidget* tabs(QWidget* into, const char* name, bool hidden)
{
    auto* t = new QTabWidget(into);
    t->setObjectName(QString::fromUtf8(name));
    t->setFont(arial(13));
    // With the tab bar hidden the user cannot change sheet, so the sheet follows the motor or
    // feedback type chosen elsewhere. PageControl_klm is the one created with its bar visible;
    // show_type brings back that of PageControl_mot for types 3 and 4.
    if (hidden)
        t->tabBar()->hide();
    rows_of(into)->addWidget(t);
    return t;
}

// The object name must be unique in the form: row() finds panels by it, and a duplicate would
// attach an edit or a caption to whichever panel is found first.
Upanel* new_row(QWidget* into, const char* name)
{
    auto* panel = new Upanel(into);
    panel->setObjectName(QString::fromUtf8(name));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setFont(arial(13));
    panel->setMinimumHeight(26);
    ui_set_font_color(panel, CL_BLACK);
    rows_of(into)->addWidget(panel);
    return panel;
}

QLabel* readout(Upanel* row, const char* name)
{
    auto* l = new QLabel(row);
    l->setObjectName(QString::fromUtf8(name));
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setMinimumWidth(70);
    l->setAlignment(Qt::AlignCenter);
    row->addRight(l);
    return l;
}

void set_combo(QComboBox* c, int index)
{
    const QSignalBlocker b(c);
    // An index outside the list selects nothing. A stored code that this list does not offer thus
    // appears as a blank box rather than as a wrong item, and the value in the block stays as it
    // is. Example: motor type 4 with a list of three types gives -1.
    c->setCurrentIndex(index >= 0 && index < c->count() ? index : -1);
}

// Clearing the list loses the selection, so the caller passes the index again, taken from the
// block. Signals are blocked during the refill and again in set_combo; the inner braces end the
// first blocker before the second one starts.
void fill_combo(QComboBox* c, const QStringList& items, int index)
{
    {
        const QSignalBlocker b(c);
        c->clear();
        c->addItems(items);
    }
    set_combo(c, index);
}

QString file_only(const std::string& path) { return QFileInfo(QString::fromStdString(path)).fileName(); }

// Dictionary caption (object name and unit) of the image-0 field at an offset.
QString par_caption(std::size_t offset)
{
    char buf[80];
    KX2get_bus_ob_name_unit(Qx.kx2.par[0].raw + offset, buf, sizeof buf, 0);
    return QString::fromUtf8(buf);
}

bool drive_answers()
{
    // All three link conditions must hold together. They are read one after another without a
    // lock, so the answer holds for that moment only; this is why BitBtn_inviaClick asks again
    // although Timer_runTimer already enables the button by the same test.
    return L().link_state.load() == 2 && L().link_mode.load() == 1 && (L().flags.load() & LNK_CONNECTED);
}

QString motor_folder()
{
    const QString f = QString::fromStdString(Qx.cm.motor_folder);
    // A remembered folder that has since been removed or renamed counts as none, and the result is
    // then an empty string.
    return !f.isEmpty() && QDir(f).exists() ? f : QString();
}

UiFileRequest motor_dialog(bool save, const QString& caption)
{
    UiFileRequest r;
    r.save = save;
    r.caption = caption;
    r.folder = motor_folder();
    r.filter = QStringLiteral("Motor  files (*.mot)");
    return r;
}

void redraw_cell(std::uint16_t n)
{
    // The bar pointer is null while no editor exists. The number is the position in the cells
    // table: 2 is the changed mark and 3 the file name.
    if (Qx.kx2.stb[3])
        Qx.kx2.stb[3]->redraw_cell(n);
}

void show_hex(TKX2Form_load_motor* f)
{
    // Four hex digits with leading zeros, for example 0x82 becomes "0082h". The four readouts
    // display the same flag word, so a change made through one control has to be shown in all of
    // them.
    const QString hex =
        QString::number(w16(OFF_FLAGS), 16).toUpper().rightJustified(4, QChar('0')) + QStringLiteral("h");
    for (QLabel* l : {f->Panel_par_mot_flg_dat_feedback_reverse, f->Panel_par_mot_flg_resolv_pos_resolution,
                      f->Panel_par_mot_flg_resolv_enc_resolution, f->Panel_par_mot_flg_reverse_enc_simulato})
        l->setText(hex);
}

void show_resolution(TKX2Form_load_motor* f, std::uint32_t pulses)
{
    // The resolution is four counts per pulse: 1024 pulses give 4096. The product is formed in 64
    // bits because the block may hold any 32-bit number, and four times a large one would wrap.
    // Both readouts are set, since the two encoder sheets share one pulse field.
    const QString text = QString::number(4ull * pulses);
    f->Panel_encoder_risoluzione_giro_dat_increment_only->setText(text);
    f->Panel_encoder_risoluzione_giro_dat_increment_and_halls->setText(text);
}

void set_flag_bits(unsigned shift, unsigned mask, unsigned value)
{
    // Clears the field, then writes the new value into it and keeps the other flags. Example:
    // shift 6, mask 3, value 2 on 0x00C2 first leaves 0x0002, then gives 0x0082. The value is
    // masked as well, so a large one cannot spill into neighbouring bits.
    w16(OFF_FLAGS) = std::uint16_t((w16(OFF_FLAGS) & ~(mask << shift)) | ((value & mask) << shift));
}

// Range checks of the edits (true refuses the value).
bool check_pulses(void*, double candidate, std::int16_t, double, double)
{
    // Uses the range hook just to keep the derived resolution in step with the value being
    // entered. Nothing is refused here; the fixed limits of the edit do that.
    if (editor)
        show_resolution(editor, std::uint32_t(candidate));
    return false;
}

bool bit_sum_refused(double candidate, std::size_t other)
{
    // The two bit counts together may reach 31 at most: 20 with a stored 11 is accepted, 20 with a
    // stored 12 makes 32 and is refused. The other count is read from the block, so it is the
    // stored one.
    if (candidate + w16(other) < 32)
        return false;
    // The warning is left to a timer so that the check can return its refusal first. A message box
    // opened here would run its own event loop while the edit is still waiting for the answer.
    if (editor)
        editor->Timer_chk->start();
    return true;
}
bool check_single_turn(void*, double candidate, std::int16_t, double, double)
{
    // Each check adds the candidate to the opposite field, so the limit holds whichever of the two
    // is edited.
    return bit_sum_refused(candidate, OFF_MULTI);
}
bool check_multi_turn(void*, double candidate, std::int16_t, double, double)
{
    return bit_sum_refused(candidate, OFF_SINGLE);
}

void write_file(QWidget* parent, const QString& name)
{
    KX2main_write_motor_file(name, block());
    Q_UNUSED(parent);
}

// Before New, Open and closing: offers to save changed data.
void ask_save(TKX2Form_load_motor* f)
{
    // Goes by the latched flag and not by a fresh comparison. There is no result: after a No or a
    // cancelled file dialog the routine simply returns, and the caller goes on with its New, Open
    // or close.
    if (!changed)
        return;
    // Without a file name the first question is general, and a Yes has to be followed by the
    // choice of a file. With a name, the question quotes it and a Yes writes straight to that
    // file.
    if (Qx.kx2.motor_file_name.empty()) {
        if (ui_message_box(f, t(txt_ask_save_new), t(msg_caption_attention), UI_ICON_QUESTION, UI_YES_NO) != UI_ID_YES)
            return;
        const QString name = ui_file_dialog(f, motor_dialog(true, t(msg_save)));
        if (name.isEmpty())
            return;
        write_file(f, name);
        // The name is stored before cell 3 is redrawn, because the cell's draw routine reads it
        // from there.
        Qx.kx2.motor_file_name = name.toStdString();
        redraw_cell(3);
        KX2motor_mark_saved();
        return;
    }
    const QString text = t(txt_ask_save_changes) + file_only(Qx.kx2.motor_file_name) + " ?";
    if (ui_message_box(f, text, t(msg_caption_attention), UI_ICON_QUESTION, UI_YES_NO) != UI_ID_YES)
        return;
    write_file(f, QString::fromStdString(Qx.kx2.motor_file_name));
    KX2motor_mark_saved();
}

_Stb_Cell cell_com{0, 0, 0, 114, KX2stb_draw_com_state};
_Stb_Cell cell_alarm{0, 0, 0, 114, KX2stb_draw_alarm_state};
_Stb_Cell cell_changed{0, 0, 0, 80, KX2motor_draw_changed_cell};
_Stb_Cell cell_file{0, 0, 0, 1000, KX2motor_draw_file_cell};
// The positions are the cell numbers given to redraw_cell and passed to the draw routines as
// index, so moving an entry means changing those calls. A null entry closes the table. It is
// static and so outlives the status bar that is given it.
_Stb_Cell* cells[5] = {&cell_com, &cell_alarm, &cell_changed, &cell_file, nullptr};

// Defined below in a second unnamed namespace of the same unit and declared here because the
// form's methods call them.
void show_feedback(TKX2Form_load_motor* f);
void show_type(TKX2Form_load_motor* f);
void set_feedback_texts(TKX2Form_load_motor* f);
void show_all(TKX2Form_load_motor* f);
void set_texts(TKX2Form_load_motor* f);
}  // namespace

// ---- form --------------------------------------------------------------------------------

TKX2Form_load_motor::TKX2Form_load_motor(QWidget* owner) : QDialog(owner)
{
    // The constructor builds widgets and connections only. The edits are bound to the motor block
    // in FormShow, at the first show, so code that needs them, such as edit_at or set_texts, must
    // not run earlier.
    setObjectName(QStringLiteral("KX2Form_load_motor"));
    setWindowTitle(QStringLiteral("KX2Form_load_motor"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(926, 587);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(2);

    MainMenu_Motor = new QMenuBar(this);
    MainMenu_Motor->setObjectName(QStringLiteral("MainMenu_Motor"));
    QMenu* file = MainMenu_Motor->addMenu(QStringLiteral("File"));
    Menu_Nuovo = file->addAction(QStringLiteral("Nuovo"));
    Menu_Apri = file->addAction(QStringLiteral("Apri"));
    Menu_Save = file->addAction(QStringLiteral("Salva"));
    Menu_Save_as = file->addAction(QStringLiteral("Salva con Nome"));
    Menu_Chiudi = file->addAction(QStringLiteral("Chiudi"));
    QMenu* pid = MainMenu_Motor->addMenu(QStringLiteral("PID Corrente"));
    Menu_Visualizza = pid->addAction(QStringLiteral("Visualizza"));
    main->setMenuBar(MainMenu_Motor);

    auto* bar = new QWidget(this);
    auto* bar_l = new QHBoxLayout(bar);
    bar_l->setContentsMargins(4, 2, 4, 2);
    auto button = [&](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, bar);
        b->setObjectName(QString::fromUtf8(name));
        bar_l->addWidget(b);
        return b;
    };
    BitBtn_open_dati_motor_def = button("BitBtn_open_dati_motor_def", QStringLiteral("Nuovo"));
    BitBtn_load_dati_motor = button("BitBtn_load_dati_motor", QStringLiteral("Apri"));
    BitBtn_salva_dati_motor = button("BitBtn_salva_dati_motor", QStringLiteral("Salva"));
    // Nothing has changed yet; Timer_runTimer enables the button at the first difference and
    // KX2motor_mark_saved disables it again.
    BitBtn_salva_dati_motor->setEnabled(false);
    BitBtn_invia = button("BitBtn_invia", QStringLiteral(" Invia"));
    bar_l->addStretch(1);
    main->addWidget(bar);

    auto* body = new QWidget(this);
    auto* cols = new QHBoxLayout(body);
    cols->setContentsMargins(4, 0, 4, 0);
    main->addWidget(body, 1);

    // Left: the motor.
    GroupBox_dati_motore = group(body, "GroupBox_dati_motore");
    // group() has already put the box into this layout without a stretch. Qt moves a widget that
    // is added again, so this call does not duplicate it but gives it stretch 1. The feedback box
    // gets the same, and the two share the width equally.
    cols->addWidget(GroupBox_dati_motore, 1);
    Panel_motor_type = new_row(GroupBox_dati_motore, "Panel_motor_type");
    ComboBox_motor_type = new QComboBox(Panel_motor_type);
    ComboBox_motor_type->setObjectName(QStringLiteral("ComboBox_motor_type"));
    ComboBox_motor_type->setMinimumWidth(240);
    Panel_motor_type->addRight(ComboBox_motor_type);
    PageControl_mot = tabs(GroupBox_dati_motore, "PageControl_mot", true);
    TabSheet_set_dati_I = sheet(PageControl_mot, "TabSheet_set_dati_I", QStringLiteral("Set Dat I"));
    TabSheet_set_dati_II = sheet(PageControl_mot, "TabSheet_set_dati_II", QStringLiteral("Set Dat II"));
    for (const EditDef& d : dati_I_top)
        new_row(TabSheet_set_dati_I, d.panel);
    Panel_poli_motore = new_row(TabSheet_set_dati_I, "Panel_poli_motore");
    // The selector and the fixed label share one row. show_type makes at most one of them visible:
    // the list for types 0, 3 and 4, the label with its constant 2 for type 1.
    ComboBox_poli_motore_rotativo = new QComboBox(Panel_poli_motore);
    ComboBox_poli_motore_rotativo->setObjectName(QStringLiteral("ComboBox_poli_motore_rotativo"));
    Panel_poli_motore_linear = new QLabel(QStringLiteral("2 "), Panel_poli_motore);
    Panel_poli_motore_linear->setObjectName(QStringLiteral("Panel_poli_motore_linear"));
    Panel_poli_motore->addRight(ComboBox_poli_motore_rotativo);
    Panel_poli_motore->addRight(Panel_poli_motore_linear);
    for (const EditDef& d : dati_I_bottom)
        new_row(TabSheet_set_dati_I, d.panel);
    new_row(TabSheet_set_dati_I, "FlowPanel_passo_polare");
    // These rows sit in a widget of their own so that show_type can show or hide them with one
    // call.
    Panel_async_par_cm = new QWidget(TabSheet_set_dati_I);
    Panel_async_par_cm->setObjectName(QStringLiteral("Panel_async_par_cm"));
    stack(Panel_async_par_cm, 0)->setContentsMargins(0, 0, 0, 0);
    rows_of(TabSheet_set_dati_I)->addWidget(Panel_async_par_cm);
    for (const EditDef& d : async_defs)
        new_row(Panel_async_par_cm, d.panel);
    rows_of(TabSheet_set_dati_I)->addStretch(1);

    GroupBox_salti_frequenza = group(TabSheet_set_dati_II, "GroupBox_salti_frequenza");
    auto* jumps = new QWidget(GroupBox_salti_frequenza);
    auto* jumps_h = new QHBoxLayout(jumps);
    jumps_h->setContentsMargins(0, 0, 0, 0);
    rows_of(GroupBox_salti_frequenza)->addWidget(jumps);
    QWidget* jump_col[2] = {new QWidget(jumps), new QWidget(jumps)};
    for (QWidget* c : jump_col) {
        stack(c, 0)->setContentsMargins(0, 0, 0, 0);
        jumps_h->addWidget(c);
    }
    for (int i = 0; i < 8; ++i)
        new_row(jump_col[i / 4], jump_defs[i].panel);
    PageControl_asincrono = tabs(TabSheet_set_dati_II, "PageControl_asincrono", true);
    TabSheet_Asincrono_FOC = sheet(PageControl_asincrono, "TabSheet_Asincrono_FOC", QStringLiteral("FOC"));
    TabSheet_Asincrono_V_Hz = sheet(PageControl_asincrono, "TabSheet_Asincrono_V_Hz", QStringLiteral("V/Hz"));
    for (const EditDef& d : foc_defs)
        new_row(TabSheet_Asincrono_FOC, d.panel);
    rows_of(TabSheet_Asincrono_FOC)->addStretch(1);
    auto* vhz = new QWidget(TabSheet_Asincrono_V_Hz);
    auto* vhz_h = new QHBoxLayout(vhz);
    vhz_h->setContentsMargins(0, 0, 0, 0);
    QWidget* vhz_col[2] = {new QWidget(vhz), new QWidget(vhz)};
    for (QWidget* c : vhz_col) {
        stack(c, 0)->setContentsMargins(0, 0, 0, 0);
        vhz_h->addWidget(c);
    }
    rows_of(TabSheet_Asincrono_V_Hz)->addWidget(vhz);
    for (int i = 0; i < 10; ++i)
        new_row(vhz_col[i % 2], vhz_defs[i].panel);
    rows_of(TabSheet_Asincrono_V_Hz)->addStretch(1);
    rows_of(TabSheet_set_dati_II)->addStretch(1);

    // Right: the feedback.
    GroupBox1 = group(body, "GroupBox1");
    cols->addWidget(GroupBox1, 1);
    auto* reverse_row = new_row(GroupBox1, "Panel_feedback_reverse");
    CheckBox_feedback_reverse = new QCheckBox(reverse_row);
    CheckBox_feedback_reverse->setObjectName(QStringLiteral("CheckBox_feedback_reverse"));
    Panel_feedback_reverse_on_off = new QLabel(reverse_row);
    Panel_feedback_reverse_on_off->setObjectName(QStringLiteral("Panel_feedback_reverse_on_off"));
    reverse_row->addRight(CheckBox_feedback_reverse);
    reverse_row->addRight(Panel_feedback_reverse_on_off);
    Panel_par_mot_flg_dat_feedback_reverse = readout(reverse_row, "Panel_par_mot_flg_dat_feedback_reverse");
    GroupBox_feedback_selection = group(GroupBox1, "GroupBox_feedback_selection");
    Panel_feedback = new_row(GroupBox_feedback_selection, "Panel_feedback");
    ComboBox_feedback_type = new QComboBox(Panel_feedback);
    ComboBox_feedback_type->setObjectName(QStringLiteral("ComboBox_feedback_type"));
    ComboBox_feedback_type->setMinimumWidth(250);
    Panel_feedback->addRight(ComboBox_feedback_type);
    PageControl_feedback_type = tabs(GroupBox1, "PageControl_feedback_type", true);
    QWidget* fb[6];
    // The sheet number is the feedback code stored in the block, and show_feedback uses the code
    // directly as the index. All six sheets are needed for that, including number 2, which gets no
    // rows of its own.
    for (int i = 0; i < 6; ++i)
        fb[i] =
            sheet(PageControl_feedback_type, ("TabSheet_feedback_" + std::to_string(i)).c_str(), QString::number(i));
    new_row(fb[0], "FlowPanel_encoder_imp_increment_only");
    Panel_encoder_risoluzione_giro_increment_only = new_row(fb[0], "Panel_encoder_risoluzione_giro_increment_only");
    Panel_encoder_risoluzione_giro_dat_increment_only =
        readout(Panel_encoder_risoluzione_giro_increment_only, "Panel_encoder_risoluzione_giro_dat_increment_only");
    // A second row for the same pulse field as on sheet 0. Each sheet needs its own edit, and both
    // write to one place in the block.
    new_row(fb[1], "FlowPanel_encoder_imp_increment_and_halls");
    Panel_encoder_risoluzione_giro_increment_and_halls =
        new_row(fb[1], "Panel_encoder_risoluzione_giro_increment_and_halls");
    Panel_encoder_risoluzione_giro_dat_increment_and_halls = readout(
        Panel_encoder_risoluzione_giro_increment_and_halls, "Panel_encoder_risoluzione_giro_dat_increment_and_halls");
    new_row(fb[1], "FlowPanel_encoder_offset_increment_and_halls");
    new_row(fb[3], "FlowPanel_encoder_offset_serial_ssi");
    new_row(fb[3], "FlowPanel_encoder_bit_multi_turn");
    new_row(fb[3], "FlowPanel_encoder_bit_single_turn");
    new_row(fb[3], "FlowPanel_offset_multigiro");
    PageControl_klm = tabs(fb[4], "PageControl_klm", false);
    TabSheet_covar_noise = sheet(PageControl_klm, "TabSheet_covar_noise", QString());
    TabSheet_parametri_start = sheet(PageControl_klm, "TabSheet_parametri_start", QString());
    TabSheet_impostazioni = sheet(PageControl_klm, "TabSheet_impostazioni", QString());
    for (const EditDef& d : covar_defs)
        new_row(TabSheet_covar_noise, d.panel);
    GroupBox_start_current = group(TabSheet_parametri_start, "GroupBox_start_current");
    for (const EditDef& d : start_cur_defs)
        new_row(GroupBox_start_current, d.panel);
    GroupBox_start_speed = group(TabSheet_parametri_start, "GroupBox_start_speed");
    for (const EditDef& d : start_vel_defs)
        new_row(GroupBox_start_speed, d.panel);
    GroupBox_impostazioni = group(TabSheet_impostazioni, "GroupBox_impostazioni");
    for (const EditDef& d : settings_defs)
        new_row(GroupBox_impostazioni, d.panel);
    Panel_zero_cross = new_row(GroupBox_impostazioni, "Panel_zero_cross");
    ComboBox_zero_cross = new QComboBox(Panel_zero_cross);
    ComboBox_zero_cross->setObjectName(QStringLiteral("ComboBox_zero_cross"));
    Panel_zero_cross->addRight(ComboBox_zero_cross);
    for (QWidget* s : {TabSheet_covar_noise, TabSheet_parametri_start, TabSheet_impostazioni})
        rows_of(s)->addStretch(1);
    new_row(fb[5], "FlowPanel_resolver_offset");
    new_row(fb[5], "FlowPanel_resolver_cp");
    Panel_resolv_pos_resolution = new_row(fb[5], "Panel_resolv_pos_resolution");
    ComboBox_resolv_pos_resolution = new QComboBox(Panel_resolv_pos_resolution);
    ComboBox_resolv_pos_resolution->setObjectName(QStringLiteral("ComboBox_resolv_pos_resolution"));
    Panel_resolv_pos_resolution->addRight(ComboBox_resolv_pos_resolution);
    Panel_par_mot_flg_resolv_pos_resolution =
        readout(Panel_resolv_pos_resolution, "Panel_par_mot_flg_resolv_pos_resolution");
    Panel_resolv_enc_resolution = new_row(fb[5], "Panel_resolv_enc_resolution");
    ComboBox_resolv_enc_resolution = new QComboBox(Panel_resolv_enc_resolution);
    ComboBox_resolv_enc_resolution->setObjectName(QStringLiteral("ComboBox_resolv_enc_resolution"));
    Panel_resolv_enc_resolution->addRight(ComboBox_resolv_enc_resolution);
    Panel_par_mot_flg_resolv_enc_resolution =
        readout(Panel_resolv_enc_resolution, "Panel_par_mot_flg_resolv_enc_resolution");
    auto* sim_row = new_row(fb[5], "Panel_reverse_enc_simulato");
    CheckBox_reverse_enc_simulato = new QCheckBox(sim_row);
    CheckBox_reverse_enc_simulato->setObjectName(QStringLiteral("CheckBox_reverse_enc_simulato"));
    Panel_reverse_enc_simulato_on_off = new QLabel(sim_row);
    Panel_reverse_enc_simulato_on_off->setObjectName(QStringLiteral("Panel_reverse_enc_simulato_on_off"));
    sim_row->addRight(CheckBox_reverse_enc_simulato);
    sim_row->addRight(Panel_reverse_enc_simulato_on_off);
    Panel_par_mot_flg_reverse_enc_simulato = readout(sim_row, "Panel_par_mot_flg_reverse_enc_simulato");
    for (QWidget* s : fb)
        rows_of(s)->addStretch(1);
    rows_of(GroupBox1)->addStretch(1);

    Panel_Load_dat_MOTSBar = new QWidget(this);
    Panel_Load_dat_MOTSBar->setObjectName(QStringLiteral("Panel_Load_dat_MOTSBar"));
    Panel_Load_dat_MOTSBar->setFixedHeight(22);
    main->addWidget(Panel_Load_dat_MOTSBar);

    Timer_run = new QTimer(this);
    Timer_run->setInterval(50);
    connect(Timer_run, &QTimer::timeout, this, [this] { Timer_runTimer(); });
    // An interval timer used once per refusal: bit_sum_refused starts it and its handler stops it
    // before doing anything else.
    Timer_chk = new QTimer(this);
    Timer_chk->setInterval(50);
    connect(Timer_chk, &QTimer::timeout, this, [this] { Timer_chkTimer(); });

    connect(BitBtn_open_dati_motor_def, &QPushButton::clicked, this, [this] { BitBtn_open_dati_motor_defClick(); });
    connect(Menu_Nuovo, &QAction::triggered, this, [this] { BitBtn_open_dati_motor_defClick(); });
    connect(BitBtn_load_dati_motor, &QPushButton::clicked, this, [this] { BitBtn_load_dati_motorClick(); });
    connect(Menu_Apri, &QAction::triggered, this, [this] { BitBtn_load_dati_motorClick(); });
    connect(BitBtn_salva_dati_motor, &QPushButton::clicked, this, [this] { BitBtn_salva_dati_motorClick(); });
    connect(Menu_Save, &QAction::triggered, this, [this] { BitBtn_salva_dati_motorClick(); });
    connect(Menu_Save_as, &QAction::triggered, this, [this] { Menu_Save_asClick(); });
    connect(Menu_Chiudi, &QAction::triggered, this, [this] { Menu_ChiudiClick(); });
    connect(Menu_Visualizza, &QAction::triggered, this, [this] { Menu_VisualizzaClick(); });
    connect(BitBtn_invia, &QPushButton::clicked, this, [this] { BitBtn_inviaClick(); });
    // The activated signal of a combo box and the clicked signal of a check box come from the
    // user's action, not from setting an index or state in code. Filling the controls therefore
    // does not call these handlers.
    connect(ComboBox_motor_type, &QComboBox::activated, this, [this] { ComboBox_motor_typeChange(); });
    connect(ComboBox_poli_motore_rotativo, &QComboBox::activated, this,
            [this] { ComboBox_poli_motore_rotativoChange(); });
    connect(ComboBox_feedback_type, &QComboBox::activated, this, [this] { ComboBox_feedback_typeChange(); });
    connect(CheckBox_feedback_reverse, &QCheckBox::clicked, this, [this] { CheckBox_feedback_reverseClick(); });
    connect(ComboBox_resolv_pos_resolution, &QComboBox::activated, this,
            [this] { ComboBox_resolv_pos_resolutionChange(); });
    connect(ComboBox_resolv_enc_resolution, &QComboBox::activated, this,
            [this] { ComboBox_resolv_enc_resolutionChange(); });
    connect(CheckBox_reverse_enc_simulato, &QCheckBox::clicked, this, [this] { CheckBox_reverse_enc_simulatoClick(); });
    // The sheets redisplay their edits when they are shown.
    connect(PageControl_mot, &QTabWidget::currentChanged, this, [this] {
        // show_type switches sheets, which raises this signal. Inside show_all the flag is 0 and
        // the signal is ignored, which stops show_all from calling itself. After a change of motor
        // type by the user the flag is 1, and a switch of sheet redisplays everything.
        if (filled)
            show_all(this);
    });

    // FormCreate: the status bar.
    Qx.kx2.stb[3] = new Stbarx(Panel_Load_dat_MOTSBar, cells, 0);
    // The form owns the status bar through stb_; the global entry is a plain pointer by which
    // redraw_cell finds it and which the destructor sets back to null.
    stb_.reset(Qx.kx2.stb[3]);
    editor = this;
    changed = 0;
    filled = 0;
}

TKX2Form_load_motor::~TKX2Form_load_motor()
{
    // Covers a form destroyed without passing through done or closeEvent, and does nothing if the
    // closing work has run. It must come before the editor pointer is cleared, because saving from
    // it needs KX2motor_mark_saved, which returns at once without an editor.
    form_close();
    editor = nullptr;
    Qx.kx2.stb[3] = nullptr;
}

// Finds an edit by the address it is bound to, and returns null if there is none. Where several
// edits share an offset the first one added wins: for 214 that is the one on the
// encoder-with-Halls sheet. The edit remains owned by the list.
Edit16* TKX2Form_load_motor::edit_at(std::size_t offset) const
{
    for (const auto& e : edits)
        if (reinterpret_cast<std::uint8_t*>(e->bound) == at(offset))
            return e.get();
    return nullptr;
}

Edit32* TKX2Form_load_motor::edit32_at(std::size_t offset, int which) const
{
    // The counter goes down only on an edit whose address matches, because the second test is
    // skipped otherwise. For the pulse field, which = 0 gives the edit of sheet 0 and which = 1
    // that of sheet 1, in the order FormShow added them.
    for (const auto& e : edits32)
        if (reinterpret_cast<std::uint8_t*>(e->bound) == at(offset) && which-- == 0)
            return e.get();
    return nullptr;
}

Upanel* TKX2Form_load_motor::row(const char* name) const { return findChild<Upanel*>(QString::fromUtf8(name)); }

void TKX2Form_load_motor::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A window can be shown more than once, for example after being hidden. Running FormShow again
    // would bind a second set of edits to the same rows.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TKX2Form_load_motor::FormShow()
{
    changed = 0;
    filled = 0;
    // Binds one edit to the row the constructor made and to its word in the block. The edit takes
    // the maximum before the minimum, the reverse of the order in EditDef. The optional range
    // function is an extra check beside the two limits.
    auto add = [this](const EditDef& d, Edit16::RangeFn range = nullptr) {
        edits.push_back(std::make_unique<Edit16>(row(d.panel), &w16(d.offset), std::int16_t(0), d.max, d.min,
                                                 d.decimals, 70, 0, nullptr, range));
    };
    for (const EditDef& d : dati_I_top)
        add(d);
    for (const EditDef& d : dati_I_bottom)
        add(d);
    for (const EditDef& d : async_defs)
        add(d);
    for (const EditDef& d : jump_defs)
        add(d);
    for (const EditDef& d : vhz_defs)
        add(d);
    for (const EditDef& d : foc_defs)
        add(d);
    // Three edits on one word, since the offset in degrees appears on three feedback sheets. The
    // encoder-with-Halls row must stay first: show_feedback asks edit_at for offset 214 and
    // expects that one.
    for (const char* p : {"FlowPanel_encoder_offset_increment_and_halls", "FlowPanel_encoder_offset_serial_ssi",
                          "FlowPanel_resolver_offset"})
        add({p, 214, 2, 0, 36000});
    // The single-turn count has a minimum of 4 while the multi-turn count may be 0. Each may go up
    // to 31 by its own limits, and the two check functions hold down their sum.
    add({"FlowPanel_encoder_bit_single_turn", 208, 0, 4, 31}, check_single_turn);
    add({"FlowPanel_encoder_bit_multi_turn", 210, 0, 0, 31}, check_multi_turn);
    for (const EditDef& d : covar_defs)
        add(d);
    for (const EditDef& d : start_cur_defs)
        add(d);
    for (const EditDef& d : start_vel_defs)
        add(d);
    for (const EditDef& d : settings_defs)
        add(d);
    add({"FlowPanel_resolver_cp", 546, 0, 1, 8});
    // The pole pitch, the pulses and the application offset below are 32-bit fields, so they need
    // their own edit types and lists instead of the word edits added above.
    auto* pitch = reinterpret_cast<std::uint32_t*>(at(200));
    edits32.push_back(
        std::make_unique<Edit32>(row("FlowPanel_passo_polare"), pitch, std::int16_t(0), 1000000, 1, 3, 90, 0, nullptr));
    auto* pulses = reinterpret_cast<std::uint32_t*>(at(OFF_PULSES));
    for (const char* p : {"FlowPanel_encoder_imp_increment_only", "FlowPanel_encoder_imp_increment_and_halls"})
        edits32.push_back(
            std::make_unique<Edit32>(row(p), pulses, std::int16_t(0), 16777216, 100, 0, 90, 0, nullptr, check_pulses));
    offset_multigiro = std::make_unique<MemoUpDwx<std::int32_t>>(
        row("FlowPanel_offset_multigiro"), reinterpret_cast<std::int32_t*>(at(196)), std::int16_t(0), 2147483647.0,
        -2147483648.0, 0, 90, 0, nullptr);
    stb_->redraw();
    // Values come first and texts second. The motor type, pole and feedback lists are still empty
    // at this point, so show_all can select nothing in them; set_texts fills them and selects the
    // stored items. It also finds some rows through their edits, which must exist by now.
    show_all(this);
    set_texts(this);
    Timer_run->start();
}

void TKX2Form_load_motor::done(int r)
{
    // Accepting and rejecting both end here, so the question about unsaved data is asked while the
    // dialog is still open.
    form_close();
    QDialog::done(r);
}

void TKX2Form_load_motor::closeEvent(QCloseEvent* e)
{
    // QDialog::closeEvent rejects a visible dialog, which leads to done and so to form_close a
    // second time. The closed_ flag makes that second call return at once.
    form_close();
    QDialog::closeEvent(e);
}

void TKX2Form_load_motor::form_close()
{
    // Runs once, and only for a form that has been shown: before FormShow there are no edits to
    // release and nothing to save.
    if (closed_ || !shown_)
        return;
    // Set before ask_save, whose boxes run an event loop in which another close could arrive.
    closed_ = true;
    Timer_run->stop();
    Timer_chk->stop();
    // Comes before the flags are cleared, because ask_save decides by the changed flag.
    ask_save(this);
    // The edits are released while the rows they are attached to still exist.
    edits.clear();
    edits32.clear();
    offset_multigiro.reset();
    changed = 0;
    filled = 0;
}

void TKX2Form_load_motor::Timer_runTimer()
{
    // Evaluated at every tick, so the button follows the link state without any event from the
    // link.
    BitBtn_invia->setEnabled(drive_answers() && !(A().edit_state & 0x02));
    // Once a change is known the comparison is skipped until the next save, load or default. The
    // whole block is compared, so an edit made in the PID view counts too.
    if (changed || std::memcmp(Qx.kx2.motor_block, Qx.kx2.motor_saved, KX2MOTOR_BLOCK_SIZE) == 0)
        return;
    changed = 1;
    Menu_Save->setEnabled(true);
    BitBtn_salva_dati_motor->setEnabled(true);
    redraw_cell(2);
}

void TKX2Form_load_motor::Timer_chkTimer()
{
    // Stopped before the box opens. The box runs an event loop, and a timer still going would open
    // another one every 50 ms.
    Timer_chk->stop();
    const int lin = w16(OFF_TYPE) == 1 ? 0 : 1;
    const QString text = t(txt_sum_of) + "'" + t(txt_single[lin]) + "'" + t(msg_and) + "'" + t(txt_multi[lin]) + "'" +
                         "\n" + t(txt_not_over);
    ui_message_box(this, text, t(msg_caption_attention), UI_ICON_WARNING, UI_OK);
}

void TKX2Form_load_motor::BitBtn_open_dati_motor_defClick()
{
    // Two questions in a row: first whether to keep the present data, then whether to set the
    // defaults at all. Cancel at the second leaves the block as it was.
    ask_save(this);
    if (ui_message_box(this, t(txt_set_default) + " ?", t(msg_caption_attention), UI_ICON_WARNING, UI_OK_CANCEL) !=
        UI_ID_OK)
        return;
    // The block is overwritten in place, so the edits stay bound to the same addresses but still
    // display the old values. Marking as saved makes the defaults the new reference, so they do
    // not count as a change, and show_all then brings the display up to date.
    KX2init_motor_block(block());
    KX2motor_mark_saved();
    show_all(this);
    ui_message_box(this, t(txt_default_set) + " !", t(msg_caption_attention), UI_ICON_INFO, UI_OK);
}

void TKX2Form_load_motor::BitBtn_load_dati_motorClick()
{
    ask_save(this);
    const QString name = ui_file_dialog(this, motor_dialog(false, t(msg_open)));
    if (name.isEmpty() || !QFileInfo::exists(name))
        return;
    // On failure the method leaves before marking anything as saved, and the file name remains the
    // earlier one. On success the name is already stored by the call, so redrawing cell 3 is
    // enough to show it.
    if (!KX2motor_open_file(this, name, block()))
        return;
    KX2motor_mark_saved();
    redraw_cell(3);
    show_all(this);
    ui_message_box(this, t(txt_loaded) + " !", t(msg_caption_attention), UI_ICON_INFO, UI_OK);
}

void TKX2Form_load_motor::BitBtn_salva_dati_motorClick()
{
    // The first save asks for a name and keeps it; later ones write to the same file without a
    // dialog. A cancelled dialog leaves the changed flag set.
    if (Qx.kx2.motor_file_name.empty()) {
        const QString name = ui_file_dialog(this, motor_dialog(true, t(msg_save)));
        if (name.isEmpty())
            return;
        write_file(this, name);
        Qx.kx2.motor_file_name = name.toStdString();
        redraw_cell(3);
    } else {
        write_file(this, QString::fromStdString(Qx.kx2.motor_file_name));
    }
    KX2motor_mark_saved();
    ui_message_box(this, t(txt_saved) + " !", t(msg_caption_attention), UI_ICON_INFO, UI_OK);
}

void TKX2Form_load_motor::Menu_Save_asClick()
{
    const QString name = ui_file_dialog(this, motor_dialog(true, t(msg_save_as)));
    // Nothing has been touched yet if the dialog is cancelled. Otherwise the chosen file becomes
    // the current one, and the next plain Save goes there.
    if (name.isEmpty())
        return;
    write_file(this, name);
    Qx.kx2.motor_file_name = name.toStdString();
    redraw_cell(3);
    KX2motor_mark_saved();
}

// Goes through done and form_close, so the menu command asks about unsaved changes like the other
// ways of closing.
void TKX2Form_load_motor::Menu_ChiudiClick() { reject(); }

void TKX2Form_load_motor::Menu_VisualizzaClick()
{
    // The view edits three words of the same working block. This form's Timer_run goes on ticking
    // while the view is open and marks the change.
    TKX2Form_PID_corrente view(this);
    view.exec();
}

void TKX2Form_load_motor::BitBtn_inviaClick()
{
    // Checked again because the link can drop after the last tick that enabled the button.
    if (!drive_answers())
        return;
    _Xfer_Rec& x = L().xfer;
    // The transfer record is shared, so it is filled completely under its lock; otherwise a reader
    // could see the new range with old data. The lock is released before the send window opens, so
    // it is not held while that window is up.
    std::unique_lock xl(L().xfer_lock);
    x.flags = 0x03;
    // The transmit image is indexed by image offsets. It is cleared and then receives the motor
    // block at its normal place, and start and end limit the transfer to that part. The end is
    // exclusive, start plus size, so the total is the block size.
    std::memset(x.image, 0, sizeof x.image);
    std::memcpy(x.image + KX2MOTOR_BLOCK_START, block(), KX2MOTOR_BLOCK_SIZE);
    x.start = std::uint16_t(KX2MOTOR_BLOCK_START);
    x.current = x.start;
    x.end = std::uint16_t(KX2MOTOR_BLOCK_START + KX2MOTOR_BLOCK_SIZE);
    x.total = std::uint16_t(KX2MOTOR_BLOCK_SIZE);
    x.expected = std::uint16_t(KX2MOTOR_BLOCK_SIZE);
    x.done = 0;
    // KX2motor_send_done is left in the record for the end of the transfer, when image 0 may take
    // over the sent data.
    x.on_done = KX2motor_send_done;
    xl.unlock();
    KX2send_drive_show(this, t(txt_send_title), t(txt_send_warning));
}

void TKX2Form_load_motor::ComboBox_motor_typeChange()
{
    if (!filled || ComboBox_motor_type->currentIndex() < 0)
        return;
    // The position in the list is the stored type code. The captions are then refreshed because
    // they differ between type 1 and the rest, and set_feedback_texts ends by adapting the visible
    // rows.
    w16(OFF_TYPE) = std::uint16_t(ComboBox_motor_type->currentIndex());
    set_feedback_texts(this);
}

void TKX2Form_load_motor::ComboBox_poli_motore_rotativoChange()
{
    if (!filled || ComboBox_poli_motore_rotativo->currentIndex() < 0)
        return;
    // The list shows poles and the block stores pole pairs. The third item, index 2, reads "6" and
    // is stored as 3.
    w16(OFF_POLES) = std::uint16_t(ComboBox_poli_motore_rotativo->currentIndex() + 1);
}

void TKX2Form_load_motor::ComboBox_feedback_typeChange()
{
    if (!filled || ComboBox_feedback_type->currentIndex() < 0)
        return;
    w16(OFF_FEEDBACK) = std::uint16_t(ComboBox_feedback_type->currentIndex());
    show_feedback(this);
}

void TKX2Form_load_motor::CheckBox_feedback_reverseClick()
{
    if (!filled)
        return;
    // The helper's result goes into bit 1 of the flag word, and show_hex then refreshes the four
    // readouts of that word.
    set_flag_bits(1, 1, utx_check_on_off(CheckBox_feedback_reverse, Panel_feedback_reverse_on_off) ? 1 : 0);
    show_hex(this);
}

void TKX2Form_load_motor::ComboBox_resolv_pos_resolutionChange()
{
    if (!filled || ComboBox_resolv_pos_resolution->currentIndex() < 0)
        return;
    // The index fills the two bits 6 and 7: "14 Bit" is index 2 and sets them to 0x0080.
    set_flag_bits(6, 3, unsigned(ComboBox_resolv_pos_resolution->currentIndex()));
    show_hex(this);
}

void TKX2Form_load_motor::ComboBox_resolv_enc_resolutionChange()
{
    if (!filled || ComboBox_resolv_enc_resolution->currentIndex() < 0)
        return;
    // The same scheme one field higher, in bits 8 and 9: "16384" is index 3 and gives 0x0300.
    set_flag_bits(8, 3, unsigned(ComboBox_resolv_enc_resolution->currentIndex()));
    show_hex(this);
}

void TKX2Form_load_motor::CheckBox_reverse_enc_simulatoClick()
{
    if (!filled || !CheckBox_reverse_enc_simulato->isEnabled())
        return;
    set_flag_bits(10, 1, utx_check_on_off(CheckBox_reverse_enc_simulato, Panel_reverse_enc_simulato_on_off) ? 1 : 0);
    show_hex(this);
}

// ---- fill and texts ----------------------------------------------------------------------

namespace {
// Arranges the motor side by type. Types 0 to 2 use the first sheet alone and differ in the pole,
// pitch and flux rows: 0 has the pole list and flux, 1 the fixed pole label, pitch and flux, 2
// none of these. Types 3 and 4 open both sheets and add the Panel_async_par_cm rows. Any higher
// value leaves the arrangement as it is.
void show_type(TKX2Form_load_motor* f)
{
    const std::uint16_t type = w16(OFF_TYPE);
    QWidget* flux = f->row("FlowPanel_flux_magnete");
    QWidget* pitch = f->row("FlowPanel_passo_polare");
    if (type <= 2) {
        f->PageControl_mot->tabBar()->hide();
        f->Panel_async_par_cm->hide();
        // The sheet is selected explicitly because the tab bar is now hidden; a user who was on
        // the second sheet would have no way back.
        f->PageControl_mot->setCurrentWidget(f->TabSheet_set_dati_I);
        ui_set_caption(f->row("FlowPanel_vel_nom"), t(txt_speed) + (type == 1 ? " [mm/s]" : " [rpm]"));
        f->Panel_poli_motore->setVisible(type != 2);
        f->ComboBox_poli_motore_rotativo->setVisible(type == 0);
        f->Panel_poli_motore_linear->setVisible(type == 1);
        pitch->setVisible(type == 1);
        flux->setVisible(type != 2);
    } else if (type <= 4) {
        f->PageControl_mot->tabBar()->show();
        f->Panel_async_par_cm->show();
        f->Panel_poli_motore->show();
        f->ComboBox_poli_motore_rotativo->show();
        f->Panel_poli_motore_linear->hide();
        pitch->hide();
        flux->hide();
        // The inner bar is hidden, so the type alone decides between the two parameter sets: V/Hz
        // for 3 and FOC for 4.
        f->PageControl_asincrono->setCurrentWidget(type == 3 ? f->TabSheet_Asincrono_V_Hz : f->TabSheet_Asincrono_FOC);
        f->PageControl_mot->setCurrentWidget(f->TabSheet_set_dati_II);
    }
}

void set_feedback_texts(TKX2Form_load_motor* f)
{
    // Index into the caption pairs: 0 for the linear motor, whose values are per magnet pitch, and
    // 1 for the others, whose values are per revolution.
    const int lin = w16(OFF_TYPE) == 1 ? 0 : 1;
    ui_set_caption(f->Panel_encoder_risoluzione_giro_increment_only, t(txt_resolution[lin]));
    ui_set_caption(f->Panel_encoder_risoluzione_giro_increment_and_halls, t(txt_resolution[lin]));
    ui_set_caption(f->row("FlowPanel_encoder_imp_increment_only"), t(txt_pulses[lin]));
    ui_set_caption(f->row("FlowPanel_encoder_imp_increment_and_halls"), t(txt_pulses[lin]));
    ui_set_caption(f->row("FlowPanel_encoder_bit_single_turn"), t(txt_single[lin]));
    ui_set_caption(f->row("FlowPanel_encoder_bit_multi_turn"), t(txt_multi[lin]));
    f->PageControl_klm->setTabText(0, t(txt_tab_covar));
    f->PageControl_klm->setTabText(1, t(txt_tab_start));
    f->PageControl_klm->setTabText(2, t(msg_settings));
    f->GroupBox_start_current->setTitle(t(msg_current));
    f->GroupBox_start_speed->setTitle(t(txt_velocity));
    f->GroupBox_impostazioni->setTitle(t(msg_settings));
    // The list is refilled to bring in the current language, so the selection has to be taken from
    // the block again. Just bit 0 of the word counts, which keeps the index at 0 or 1.
    fill_combo(f->ComboBox_zero_cross, {t(txt_zero_items[0]), t(txt_zero_items[1])}, w16(OFF_ZERO_CROSS) & 1);
    ui_set_caption(f->Panel_zero_cross, t(txt_zero_cross));
    for (int i = 0; i < 4; ++i)
        ui_set_caption(f->row(covar_defs[i].panel), t(txt_covar[i]));
    for (const auto* defs : {start_cur_defs, start_vel_defs})
        for (int i = 0; i < 3; ++i)
            ui_set_caption(f->row(defs[i].panel), par_caption(defs[i].offset));
    for (const EditDef& d : settings_defs)
        ui_set_caption(f->row(d.panel), par_caption(d.offset));
    ui_set_caption(f->row("FlowPanel_resolver_offset"), QString::fromUtf8("Offset [\xC2\xB0]"));
    ui_set_caption(f->row("FlowPanel_resolver_cp"), t(txt_resolver_pairs));
    const std::uint16_t flags = w16(OFF_FLAGS);
    // The two-bit field is the list index: flags 0x0080 give 2 and select "14 Bit". The mask keeps
    // the index within the four items.
    fill_combo(f->ComboBox_resolv_pos_resolution, {"10 Bit", "12 Bit", "14 Bit", "16 Bit"}, (flags >> 6) & 3);
    fill_combo(f->ComboBox_resolv_enc_resolution, {"256", "1024", "4096", "16384"}, (flags >> 8) & 3);
    ui_set_caption(f->Panel_resolv_pos_resolution, t(txt_resolver_prec));
    ui_set_caption(f->Panel_resolv_enc_resolution, t(txt_encoder_prec));
    ui_set_caption(f->row("Panel_reverse_enc_simulato"), t(txt_reverse_sim));
    // Last, because show_type may switch the sheet and so raise the signal that redisplays the
    // form.
    show_type(f);
}

void show_feedback(TKX2Form_load_motor* f)
{
    const std::uint16_t type = w16(OFF_FEEDBACK);
    // Codes from 6 up have no sheet, and the one on display then stays.
    if (type < 6)
        f->PageControl_feedback_type->setCurrentIndex(type);
    const std::uint16_t flags = w16(OFF_FLAGS);
    switch (type) {
    case 0:
    case 1:
        // Both pulse edits are redisplayed, since they share one field and a value entered on one
        // sheet would leave the other showing the old number. These lookups are used without a
        // null test, so the edits must exist.
        f->edit32_at(OFF_PULSES, 0)->show_value();
        f->edit32_at(OFF_PULSES, 1)->show_value();
        f->edit_at(214)->show_value();
        break;
    case 3:
        // Refreshes every word edit rather than picking those of this sheet. The offset, for
        // instance, has three edits on one word, and edit_at would find just the first.
        for (const auto& e : f->edits)
            e->show_value();
        f->offset_multigiro->show_value();
        break;
    case 4:
        f->PageControl_klm->setCurrentWidget(f->TabSheet_covar_noise);
        for (const auto& e : f->edits)
            e->show_value();
        set_combo(f->ComboBox_zero_cross, w16(OFF_ZERO_CROSS) & 1);
        break;
    case 5:
        for (const auto& e : f->edits)
            e->show_value();
        set_combo(f->ComboBox_resolv_pos_resolution, (flags >> 6) & 3);
        set_combo(f->ComboBox_resolv_enc_resolution, (flags >> 8) & 3);
        utx_set_on_off(f->CheckBox_reverse_enc_simulato, f->Panel_reverse_enc_simulato_on_off, (flags >> 10) & 1);
        break;
    default: break;
    }
}

void show_all(TKX2Form_load_motor* f)
{
    // From here until the end the handlers ignore whatever the filling sets off. The flag is set
    // to 1 and not restored, so show_all also marks the first complete filling of the form.
    filled = 0;
    for (const auto& e : f->edits)
        e->show_value();
    for (const auto& e : f->edits32)
        e->show_value();
    f->offset_multigiro->show_value();
    set_combo(f->ComboBox_motor_type, w16(OFF_TYPE));
    // Stored pole pairs start at 1 and the list at 0. A stored 0 gives -1, which leaves the box
    // blank.
    set_combo(f->ComboBox_poli_motore_rotativo, int(w16(OFF_POLES)) - 1);
    set_feedback_texts(f);
    set_combo(f->ComboBox_feedback_type, w16(OFF_FEEDBACK));
    utx_set_on_off(f->CheckBox_feedback_reverse, f->Panel_feedback_reverse_on_off, (w16(OFF_FLAGS) >> 1) & 1);
    show_hex(f);
    // The resolution is derived from the pulses and is not stored, so it has to be worked out
    // again whenever the block may have been replaced.
    show_resolution(f, *reinterpret_cast<std::uint32_t*>(at(OFF_PULSES)));
    show_feedback(f);
    filled = 1;
}

void set_texts(TKX2Form_load_motor* f)
{
    // The earlier state is kept and put back at the end, so changing the texts neither opens the
    // handlers before the first filling nor leaves them closed after it.
    const std::uint8_t was = filled;
    filled = 0;
    f->GroupBox_dati_motore->setTitle(t(msg_motor_data));
    f->BitBtn_open_dati_motor_def->setToolTip(t(txt_hint_new));
    f->BitBtn_load_dati_motor->setToolTip(t(txt_hint_open));
    f->BitBtn_salva_dati_motor->setToolTip(t(txt_hint_save));
    QStringList poles;
    // Texts 2, 4 and so on up to 50, for 1 to 25 pole pairs.
    for (int i = 1; i <= 25; ++i)
        poles << QString::number(2 * i);
    fill_combo(f->ComboBox_poli_motore_rotativo, poles, int(w16(OFF_POLES)) - 1);
    QStringList types;
    for (int i = 0; i < (KX2page_line() == 2 ? 5 : 3); ++i)
        types << t(KX2motor_type_texts[i]);
    fill_combo(f->ComboBox_motor_type, types, w16(OFF_TYPE));
    ui_set_caption(f->Panel_motor_type, par_caption(OFF_TYPE));
    // These rows are reached through the edit bound at each offset, whose parent is the row. The
    // edits must therefore be in place before the texts are set.
    for (std::size_t off : {222, 224, 226, 228, 230, 232, 244, 234})
        ui_set_caption(f->edit_at(off)->parent, par_caption(off));
    ui_set_caption(f->Panel_poli_motore, par_caption(OFF_POLES));
    ui_set_caption(f->row("FlowPanel_passo_polare"), par_caption(200));
    // Kept in step with async_defs by the fixed count of 3, because the table is passed on as a
    // pointer without its length.
    for (const auto* defs : {async_defs})
        for (int i = 0; i < 3; ++i)
            ui_set_caption(f->row(defs[i].panel), par_caption(defs[i].offset));
    for (const EditDef& d : jump_defs)
        ui_set_caption(f->row(d.panel), par_caption(d.offset));
    for (const EditDef& d : foc_defs)
        ui_set_caption(f->row(d.panel), par_caption(d.offset));
    for (const EditDef& d : vhz_defs)
        ui_set_caption(f->row(d.panel), par_caption(d.offset));
    f->GroupBox_feedback_selection->setTitle(t(txt_feedback_sel));
    const unsigned line = KX2page_line();
    QStringList fb;
    if (line <= 2) {
        const char* jack = line == 0 ? "J4" : "J5";
        for (int i = 0; i < 4; ++i)
            fb << t(txt_fb[i]) + jack;
        fb << t(txt_fb[4]);
        if (line == 2)
            fb << QStringLiteral("5 - Resolver - J6");
    }
    fill_combo(f->ComboBox_feedback_type, fb, w16(OFF_FEEDBACK));
    ui_set_caption(f->Panel_feedback, t(txt_feedback_type));
    ui_set_caption(f->row("Panel_feedback_reverse"), t(txt_feedback_rev));
    for (const char* p : {"FlowPanel_encoder_offset_increment_and_halls", "FlowPanel_encoder_offset_serial_ssi"})
        ui_set_caption(f->row(p), QString::fromUtf8("Offset [\xC2\xB0]"));
    ui_set_caption(f->row("FlowPanel_offset_multigiro"), t(txt_app_offset));
    set_feedback_texts(f);
    filled = was;
}
}  // namespace

// ---- unit --------------------------------------------------------------------------------

TKX2Form_load_motor* KX2motor_editor() { return editor; }
bool KX2motor_changed() { return changed != 0; }

void KX2motor_mark_saved()
{
    // Without an editor nothing is done at all, and motor_saved keeps its contents.
    if (!editor)
        return;
    // Stopping and restarting the timer puts the next comparison a full interval after the copy,
    // when both blocks are equal again.
    editor->Timer_run->stop();
    changed = 0;
    editor->Menu_Save->setEnabled(false);
    editor->BitBtn_salva_dati_motor->setEnabled(false);
    // The working block becomes the reference for the next comparison, whether it has just been
    // written to a file, loaded or set to the defaults.
    std::memcpy(Qx.kx2.motor_saved, Qx.kx2.motor_block, KX2MOTOR_BLOCK_SIZE);
    redraw_cell(2);
    editor->Timer_run->start();
}

void KX2motor_draw_changed_cell(Uimage* image, _Stb_Cell** cs, std::uint16_t index)
{
    const _Stb_Cell* c = cs[index];
    // One pixel is left free at the left, right and top and two at the bottom, so that the frame
    // of the cell is not painted over. A cell 80 wide gives an area 78 wide.
    const QRect r(c->x + 1, c->y + 1, c->width - 2, c->height - 3);
    QPainter p(&image->picture());
    if (changed) {
        p.fillRect(r, ui_color(0xE9E9E9));
        // A copy is made bold; the font of the image, which the other cells use too, stays normal.
        QFont f = image->font();
        f.setBold(true);
        p.setFont(f);
        p.setPen(ui_color(CL_RED));
        p.drawText(r, Qt::AlignCenter, t(txt_modified));
    } else {
        p.fillRect(r, ui_color(CL_BTNFACE));
    }
    // The painter must let go of the picture before the widget is asked to repaint from it.
    p.end();
    image->update();
}

void KX2motor_draw_file_cell(Uimage* image, _Stb_Cell** cs, std::uint16_t index)
{
    const _Stb_Cell* c = cs[index];
    const QRect r(c->x + 1, c->y + 1, c->width - 2, c->height - 3);
    QPainter p(&image->picture());
    // The background is painted even when there is no file name, which wipes out a name shown
    // before.
    p.fillRect(r, ui_color(CL_BTNFACE));
    if (!Qx.kx2.motor_file_name.empty()) {
        p.setFont(image->font());
        p.setPen(Qt::black);
        p.drawText(r.adjusted(3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("File: ") + file_only(Qx.kx2.motor_file_name));
    }
    p.end();
    image->update();
}

void KX2motor_send_done()
{
    // Without the main window there is no page or bar to bring up to date, and the images are left
    // as they are.
    if (!KX2Form_main)
        return;
    {
        // The inner block limits the lock to the copying, so it is free again before the bar and
        // the page are redrawn. The drive has taken the motor data, so image 0 receives the same
        // range.
        std::lock_guard<std::mutex> g(L().data_lock);
        std::memcpy(Qx.kx2.par[0].raw + KX2MOTOR_BLOCK_START, Qx.kx2.motor_block, KX2MOTOR_BLOCK_SIZE);
        // Image 0 is copied whole, not just the motor range, so the two images are equal
        // everywhere afterwards.
        Qx.kx2.par[2] = Qx.kx2.par[0];
    }
    A().main_flags = std::uint8_t(A().main_flags & ~0x40);
    KX2svc_redraw_main_bar();
    page_show_values(Qx.kx2.cur_node[0], 0);
}

void KX2motor_run_editor(QWidget* owner)
{
    {
        // The inner block destroys the form before the page is refreshed, so by then its edits are
        // gone and the editor pointer is null.
        TKX2Form_load_motor form(owner);
        form.exec();
    }
    // The page of the image in use is redisplayed after the editor closes. Any image index other
    // than 1 is treated as 0, for the node as well as for the values.
    page_show_values(Qx.kx2.cur_node[Qx.kx2.cur_image == 1 ? 1 : 0], Qx.kx2.cur_image == 1 ? 1 : 0);
}

bool KX2motor_read(const QString& name, std::uint8_t* buffer, std::size_t size, std::uint8_t version[2])
{
    // One byte more than a motor file, so that a longer file is seen as such.
    std::vector<std::uint8_t> buf(KX2MOTOR_FILE_SIZE + 1);
    std::uint8_t v[2] = {};
    std::size_t n = 0;
    // The length must match exactly. A longer file fills the extra byte, so the count comes out
    // one too high and is refused, and a short one is refused as well. The last test protects a
    // caller whose buffer is too small. Buffer and version are written on success only.
    if (!KX2drvfile_read(name, buf.data(), buf.size(), v, &n) || n != KX2MOTOR_FILE_SIZE || size < n)
        return false;
    std::memcpy(buffer, buf.data(), n);
    version[0] = v[0];
    version[1] = v[1];
    return true;
}

bool KX2motor_open_file(QWidget* parent, const QString& name, std::uint8_t* motor_block)
{
    // Tested here as well as in the Open command, so that other callers need not do it.
    if (name.isEmpty() || !QFileInfo::exists(name))
        return false;
    if (!KX2motfile_load(parent, name, motor_block))
        return false;
    // Stored after a successful load only, so a failed one keeps the earlier name, and a later
    // Save cannot go to a file that was never loaded.
    Qx.kx2.motor_file_name = name.toStdString();
    return true;
}

// ---- PID view ----------------------------------------------------------------------------

TKX2Form_PID_corrente::TKX2Form_PID_corrente(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("KX2Form_PID_corrente"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(279, 204);
    auto* l = new QVBoxLayout(this);
    GroupBox_PID_corr = group(this, "GroupBox_PID_corr");
    // The box is already in this layout through group(); adding it again just moves it within the
    // layout.
    l->addWidget(GroupBox_PID_corr);
    FlowPanel_PID_corr_kp = new_row(GroupBox_PID_corr, "FlowPanel_PID_corr_kp");
    FlowPanel_PID_corr_ki = new_row(GroupBox_PID_corr, "FlowPanel_PID_corr_ki");
    FlowPanel_PID_corr_kd = new_row(GroupBox_PID_corr, "FlowPanel_PID_corr_kd");
    BitBtn_chiudi = new QPushButton(this);
    BitBtn_chiudi->setObjectName(QStringLiteral("BitBtn_chiudi"));
    l->addWidget(BitBtn_chiudi, 0, Qt::AlignHCenter);
    // Closing by reject undoes nothing, since the edits work on the motor block itself. Dropping
    // the changes is decided in the editor, which sees them as a difference from the saved block.
    connect(BitBtn_chiudi, &QPushButton::clicked, this, &QDialog::reject);
    // FormShow: the edits on the working motor block and the texts.
    kp = std::make_unique<Edit16>(FlowPanel_PID_corr_kp, &w16(236), std::int16_t(0), 65535, 1, 0, nullptr);
    // The maximum is given before the minimum here too. This gain and Kd may be 0, while Kp must
    // be at least 1.
    ki = std::make_unique<Edit16>(FlowPanel_PID_corr_ki, &w16(238), std::int16_t(0), 65535, 0, 0, nullptr);
    kd = std::make_unique<Edit16>(FlowPanel_PID_corr_kd, &w16(240), std::int16_t(0), 65535, 0, 0, nullptr);
    setWindowTitle(t(txt_pid));
    GroupBox_PID_corr->setTitle(t(txt_pid));
    BitBtn_chiudi->setText(t(msg_close));
    ui_set_caption(FlowPanel_PID_corr_kp, t(txt_kp));
    ui_set_caption(FlowPanel_PID_corr_ki, t(txt_ki));
    ui_set_caption(FlowPanel_PID_corr_kd, t(txt_kd));
}

TKX2Form_PID_corrente::~TKX2Form_PID_corrente()
{
    // The edits go first, while the rows they are attached to still exist; Qt deletes those
    // afterwards, together with the dialog.
    kp.reset();
    ki.reset();
    kd.reset();
}
