// The KX1 motor-data window and its current-loop gains dialog.
#include "kx1/files/KX1load_motor.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cstring>
#include <memory>

#include "controls/MemoUpDwx.h"
#include "core/Globvar.h"
#include "core/Messaggi.h"
#include "core/Stbarx.h"
#include "kx1/KX1main.h"
#include "kx1/files/KX1send_drive.h"
#include "link/Sercom.h"
#include "model/Kx1init.h"
#include "platform/Ucontrols.h"
#include "platform/Uimage.h"
#include "platform/Uix.h"
#include "platform/Uiform.h"

// The motor set being edited. The edit controls hold pointers to its fields, so it is replaced by
// assignment in place and the controls are then refreshed with KX1lmot_show_values.
_Kx1_Mot KX1mot_work{};
// The set as last saved, loaded or defaulted. The window counts as modified once the working copy
// differs from it.
_Kx1_Mot KX1mot_ref{};
// Set in the window's constructor and dropped in its destructor. The KX1lmot_ functions test it
// for null, so they can be called with no window open.
TKX1Form_load_motor* KX1Form_load_motor = nullptr;

using kx1::L;

Msg3 KX1mot_feedback_sel = {"Selezione feedback", "Selection feedback", "S\u00e9lection r\u00e9troaction"};
Msg3 KX1mot_enc_input = {"Ingresso encoder", "Encoder input", "Entr\u00e9e du encoder"};
Msg3 KX1mot_cogging = {"Compensazione cogging", "Cogging compensation", "Compensation cogging"};
Msg3 KX1mot_reverse = {"Inverti feedback", "Reverse feedback", "Inverser r\u00e9action"};
Msg3 KX1mot_app_offset = {"Offset applicazione", "Application Offset", "Offset l'application"};
// The position in the list is the value stored in type_motor, which is why each text starts with
// its number. A new type needs a matching case in KX1lmot_show_motor_type.
Msg3 KX1mot_types[3] = {
    {"0 - Sincrono MP, rotativo", "0 - PM rotary motor", "0 - Rotative, aimants permanents"},
    {"1 - Sincrono MP, lineare", "1 - PM linear motor", "1 - Lin\u00e9aire, aimants permanents"},
    {"2 - Corrente C. - DC, rotativo", "2 - Rotary, Brushed DC motor", "2 - Rotative, bross\u00e9 DC moteur"},
};
// The position is the value stored in feedback_type and also the index of the page in
// PageControl_feedback_type. The texts, the pages made in the constructor and the cases in
// KX1lmot_show_feedback must keep one order.
Msg3 KX1mot_feedbacks[5] = {
    {"0 - Encoder Incr. senza Halls", "0 - Incr. Encoder without Halls", "0 - Codeur Incr. sans Halls"},
    {"1 - Encoder Incr. con Halls", "1 - Incr. Encoder with Halls", "1 - Codeur Incr. avec Halls"},
    {"2 - Solo sonde Halls", "2 - Halls only", "2 - Halls seules"},
    {"3 - Encoder SSI", "3 - Encoder SSI", "3 - Codeur SSI"},
    {"4 - Sensorless", "4 - Sensorless", "4 - Sensorless"},
};

namespace {
Msg3 t_send = {"Invia", "Send", "Envoyer"};
Msg3 t_motor_data = {"Dati Motore", "Motor Data", "Donn\u00e9es Moteur"};
Msg3 t_hint_default = {"Carica i dati motore default", "Load the default motor", "Charge le moteur par d\u00e9faut"};
Msg3 t_hint_open = {"Carica i dati motore da file", "Load the motor data from file",
                    "Chargez les donn\u00e9es du moteur \u00e0 partir du fichier"};
Msg3 t_hint_save = {"Salva i dati motore su file", "Save the motor data on file",
                    "Enregistrer les donn\u00e9es du moteur sur fichier"};
Msg3 t_corr_nom = {"Corrente nominale", "Nominal current", "Courant nominal"};
Msg3 t_corr_picco = {"Corrente Picco", "Peak Current", "Courant de Cr\u00eate"};
Msg3 t_corr_stallo = {"Corrente Stallo", "Stall Current", "Courant Blocage"};
Msg3 t_volt_nom = {"Tensione Nominale", "Nominal Voltage", "Tension Nominale"};
Msg3 t_vel_nom = {"Velocit\u00e0 Nominale", "Nominal Speed", "Vitesse Nominale"};
Msg3 t_motor_type = {"Tipo Motore", "Type Motor", "Type Moteur"};
Msg3 t_poles = {"Poli Motore", "Motor Poles", "P\u00f4les Moteur"};
Msg3 t_resist = {"Resistenza Fase", "Phase Resistor", "R\u00e9sistance Phase"};
Msg3 t_induct = {"Induttanza Sincrona", "Synchrony Inductance", "Inductance Synchrone"};
Msg3 t_i2t = {"Tempo I2t", "I2t Time", "Temps I2t"};
Msg3 t_pitch = {"Passo polare", "Pole pitch", "Pas polaire"};
Msg3 t_feedback = {"Tipo feedback", "Feedback type", "Type r\u00e9troaction"};
Msg3 t_resolution = {"Risoluzione/giro", "Resolution/revolution", "R\u00e9solution/Tour"};
// The _lin texts replace their rotary partners when type_motor is 1, where counts refer to a pole
// pitch and not to a revolution.
Msg3 t_resolution_lin = {"Risoluzione/passo polare", "Resolution/magnet pitch", "R\u00e9solution/pas aimant"};
Msg3 t_pulses = {"Impulsi/giro", "Pulses/revolution", "Impulsions/Tour"};
Msg3 t_pulses_lin = {"Impulsi/passo polare", "Pulses/magnet pitch", "Impulsions/pas aimant"};
Msg3 t_single = {"Bit singolo giro", "Bit single-turn", "Bit monotour"};
Msg3 t_single_lin = {"Bit singolo passo polare", "Bit single magnet pitch", "Bit pas seul aimant"};
Msg3 t_multi = {"Bit multi giro", "Bit multi-turn", "Bit multitours"};
Msg3 t_multi_lin = {"Bit multi passo polare", "Bit multi magnet pitch", "Bit multi/aimant terrain"};
// This text and the next two are joined around the two bit-count labels in Timer_chkTimer, so the
// spaces and the line break inside them matter.
Msg3 t_sum_of = {"La somma di ", "The sum of ", "La somme de "};
Msg3 t_and = {"  e  ", "  and  ", "  et  "};
Msg3 t_not_over = {"\n non deve superare il valore 31!", "\n must not exceed the value 31!",
                   "\n ne doit pas d\u00e9passer la valeur 31!"};
Msg3 t_ask_default = {"Impostare Dati Default", "Default Data Set", "Configurer Donn\u00e9es par D\u00e9faut"};
Msg3 t_default_set = {"Dati Default Impostati", "Default Data Set", "Donn\u00e9es par D\u00e8faut Configur\u00e9es"};
Msg3 t_loaded = {"Dati Caricati", "Data Loaded", "Donn\u00e9es Charg\u00e9e"};
Msg3 t_send_title = {"Carica dati da file", "Load data from file", "Charger Donn\u00e9es du Fichier"};
Msg3 t_send_warning = {"I dati Motore saranno riscritti!", "Motor data will be rewritten!",
                       "Les donn\u00e9es du Moteur vont \u00eatre r\u00e9\u00e9crites! "};
Msg3 t_pid = {"PID Corrente", "Current PID", "Courant PID"};
Msg3 t_kp = {"Kp Corrente", "Current Kp", "Courant Kp"};
Msg3 t_ki = {"Ki Corrente", "Current Ki", "Courant Ki"};
Msg3 t_kd = {"Kd Corrente", "Current Kd", "Courant Kd"};
// The position is the value of the encoder-input bit: entry 1 sets it, entry 0 clears it.
const char* const enc_inputs[2] = {"0 - Line driver/TTL", "1 - Open collector/Push Pull"};

// Bits of motor_flags edited in this window; its other bits are carried along untouched. Reverse
// and cogging together give 0x0006, which the labels show as 0006h.
constexpr std::uint16_t bit_reverse = 0x0002, bit_cogging = 0x0004, bit_input = 0x0008;

_Stb_Cell cell_com{0, 0, 0, 114, KX1stb_draw_com_cell};
_Stb_Cell cell_alarm{0, 0, 0, 114, KX1stb_draw_alarm_cell};
_Stb_Cell cell_modified{0, 0, 0, 80, KX1lmot_draw_modified};
_Stb_Cell cell_file{0, 0, 0, 1000, KX1lmot_draw_file_name};
// The position is the number given to redraw_cell: 2 for the modified mark, 3 for the file name.
_Stb_Cell* cells[5] = {&cell_com, &cell_alarm, &cell_modified, &cell_file, nullptr};
Stbarx* bar = nullptr;

_Kx1_Mot& W() { return KX1mot_work; }

QString caption() { return msg3(msg_caption_attention); }

void redraw_cell(std::uint16_t cell)
{
    if (bar)
        bar->redraw_cell(cell);
}

// Type 1 is the linear motor; it selects the pole-pitch wording and the unit mm/s.
bool linear() { return W().type_motor == 1; }

// A caption row of the window.
Upanel* row(QWidget* parent, QBoxLayout* layout, const char* name)
{
    auto* p = ui_named<Upanel>(name, parent);
    p->setMinimumSize(380, 26);
    layout->addWidget(p);
    return p;
}

QLabel* value_label(QWidget* parent, const char* name, int width = 70)
{
    auto* l = ui_named<QLabel>(name, parent);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumWidth(width);
    return l;
}

QComboBox* combo(QWidget* parent, const char* name, int width)
{
    auto* c = ui_named<QComboBox>(name, parent);
    c->setMinimumWidth(width);
    return c;
}

void fill_combo(QComboBox* c, const QStringList& items)
{
    // clear() drops the selection, so the index is kept and set again: a language change must not
    // alter the choice. Clearing and refilling emit index changes, so callers hold filling true.
    const int index = c->currentIndex();
    c->clear();
    c->addItems(items);
    c->setCurrentIndex(index);
}

// A value outside the list selects nothing. The change handlers ignore negative indexes, so an
// unknown value from a file shows as a blank box and stays stored until the user picks an entry.
void set_index(QComboBox* c, int index) { c->setCurrentIndex(index >= 0 && index < c->count() ? index : -1); }

void show_on_off(QLabel* l, bool on)
{
    l->setText(on ? QStringLiteral("On") : QStringLiteral("Off"));
    ui_set_font_color(l, on ? CL_RED : CL_GRAY);
}

void set_flag(std::uint16_t bit, bool on)
{
    // Sets or clears one bit and leaves the rest. Clearing 0x0004 in 0x0006 leaves 0x0002. The
    // cast is needed because the bit operators work in int.
    W().motor_flags = std::uint16_t(on ? W().motor_flags | bit : W().motor_flags & ~bit);
}

void show_resolution(std::uint32_t pulses)
{
    if (TKX1Form_load_motor* w = KX1Form_load_motor) {
        // Four counts for each encoder pulse: 2048 pulses show as 8192. The product is formed in
        // 64 bits, so a large 32-bit pulse count cannot wrap. Both incremental pages are written
        // because they share the one pulse field.
        const QString text = QString::number(4ull * pulses);
        w->Panel_encoder_risoluzione_giro_dat_increment_only->setText(text);
        w->Panel_encoder_risoluzione_giro_dat_increment_and_halls->setText(text);
    }
}

// Change callback of the pulse edits.
void pulses_changed(void*) { show_resolution(W().encoder_impulses); }

// The two turn-bit counts of the working copy may add up to 31 at most; a refused
// value starts the timer that explains why.
bool turn_bits_refused(double candidate, std::uint16_t other)
{
    // With 11 bits in the other field, 20 is accepted (31) and 21 is refused (32).
    if (candidate + other < 32)
        return false;
    // The message is left to a timer, so the edit's check returns first and no modal box opens in
    // the middle of it.
    if (KX1Form_load_motor)
        KX1Form_load_motor->Timer_chk->start();
    return true;
}
bool check_single_turn(void*, double candidate, std::int16_t, double, double)
{
    // Each check adds the new value of its own field to the stored value of the other one; the
    // field being edited still holds its old value in the working copy.
    return turn_bits_refused(candidate, W().bit_multi_turn);
}
bool check_multi_turn(void*, double candidate, std::int16_t, double, double)
{
    return turn_bits_refused(candidate, W().bit_single_turn);
}

// The captions and the warning text both take their wording from here and from multi_label, so the
// warning names the fields just as the window shows them.
QString single_label() { return msg3(linear() ? t_single_lin : t_single); }
QString multi_label() { return msg3(linear() ? t_multi_lin : t_multi); }

UiFileRequest motor_dialog(const QString& title)
{
    // Folder and filter come from the shared motor-file request; just the title differs between
    // Save and Save as.
    UiFileRequest r = KX1motor_save_request();
    r.caption = title;
    return r;
}

// Writes the working copy to a path that becomes the motor-file name.
bool write_work_as(const QString& path)
{
    // The name is stored after a successful write, so a failed attempt leaves the old name and the
    // status bar as they were.
    if (!KX1main_write_motor_file(path, KX1mot_work))
        return false;
    Qx.kx1.motor_file_name = path.toStdString();
    redraw_cell(3);
    return true;
}

void set_save_enabled(bool on)
{
    // The button and the menu entry change together, in step with the modified flag.
    if (TKX1Form_load_motor* w = KX1Form_load_motor) {
        w->BitBtn_salva_dati_motor->setEnabled(on);
        w->Menu_Save->setEnabled(on);
    }
}
}  // namespace

void KX1lmot_default_data(_Kx1_Mot& m)
{
    // The initialiser works on a whole image, so the motor set travels through a temporary one. It
    // is allocated on the heap and freed on return.
    auto image = std::make_unique<_Kx1_Par>();
    // The present set goes in first, so a field the initialiser does not write comes back with its
    // old value and not as zero.
    kx1par_motor(*image) = m;
    KX1init_motor_data(*image);
    m = kx1par_motor(*image);
}

// ---- operations -----------------------------------------------------------------------

void KX1lmot_show_flags()
{
    TKX1Form_load_motor* w = KX1Form_load_motor;
    if (!w)
        return;
    // Four upper-case hex digits and an h: the value 10 is shown as 000Ah.
    const QString hex = QString::number(W().motor_flags, 16).toUpper().rightJustified(4, QChar('0')) + "h";
    // Six labels on different pages show the same word; they are written together so that a page
    // is correct when it comes to the front.
    for (QLabel* l :
         {w->Panel_par_mot_flg_dat_feedback_reverse, w->Panel_par_mot_flg_dat_cogging_compensa_encoder_only,
          w->Panel_par_mot_flg_dat_cogging_compensa_encoder_and_hall, w->Panel_par_mot_flg_dat_cogging_compensa_SSI,
          w->Panel_par_mot_flg_enc_type_input_hall, w->Panel_par_mot_flg_enc_type_input_no_hall})
        l->setText(hex);
}

void KX1lmot_show_feedback()
{
    TKX1Form_load_motor* w = KX1Form_load_motor;
    if (!w)
        return;
    const std::uint16_t type = W().feedback_type;
    const int pages = w->PageControl_feedback_type->count();
    // A type beyond the last page shows the last one: with five pages, type 7 gives index 4. The
    // combo box is blank in that case, as set_index finds no such entry.
    w->PageControl_feedback_type->setCurrentIndex(type < pages ? type : pages - 1);
    const bool input = W().motor_flags & bit_input;
    const bool cogging = W().motor_flags & bit_cogging;
    // Refreshes the controls of the visible page alone. Pages share fields (pulses, offset,
    // flags), so this has to run each time the type changes, or the new page would show what it
    // last held. Types 2 and 4 have empty pages and need nothing.
    switch (type) {
    case 0:
        w->edit_imp_increment_only->show_value();
        // A set input bit selects entry 1, open collector/push pull; a clear one selects entry 0,
        // line driver/TTL.
        set_index(w->ComboBox_enc_type_input_no_hall, input ? 1 : 0);
        w->CheckBox_cogging_compensa_encoder_only->setChecked(cogging);
        show_on_off(w->Panel_cogging_encoder_only_on_off, cogging);
        break;
    case 1:
        w->edit_imp_increment_and_halls->show_value();
        w->edit_offset_increment_and_halls->show_value();
        set_index(w->ComboBox_enc_type_input_hall, input ? 1 : 0);
        w->CheckBox_cogging_compensa_encoder_and_hall->setChecked(cogging);
        show_on_off(w->Panel_cogging_encoder_and_hall_on_off, cogging);
        break;
    case 3:
        w->edit_bit_single_turn->show_value();
        w->edit_bit_multi_turn->show_value();
        w->edit_offset_serial_ssi->show_value();
        w->edit_offset_multigiro->show_value();
        w->CheckBox_cogging_compensa_SSI->setChecked(cogging);
        show_on_off(w->Panel_cogging_SSI_on_off, cogging);
        break;
    default: break;
    }
}

// Adapts captions and visible rows to the motor type. It does not write to the working copy, so
// motor_poles and pole_pitch keep their values when the user switches types and back.
void KX1lmot_show_motor_type()
{
    TKX1Form_load_motor* w = KX1Form_load_motor;
    if (!w)
        return;
    const bool lin = linear();
    w->Panel_risoluzione_increment_only->setCaption(msg3(lin ? t_resolution_lin : t_resolution));
    w->Panel_risoluzione_increment_and_halls->setCaption(msg3(lin ? t_resolution_lin : t_resolution));
    w->FlowPanel_encoder_imp_increment_only->setCaption(msg3(lin ? t_pulses_lin : t_pulses));
    w->FlowPanel_encoder_imp_increment_and_halls->setCaption(msg3(lin ? t_pulses_lin : t_pulses));
    w->FlowPanel_encoder_bit_single_turn->setCaption(single_label());
    w->FlowPanel_encoder_bit_multi_turn->setCaption(multi_label());
    switch (W().type_motor) {
    case 1:
        w->FlowPanel_vel_nom->setCaption(msg3(t_vel_nom) + " [mm/s]");
        w->Panel_poli_motore->setVisible(true);
        // The linear motor shows the fixed label in place of the pole list, and gains the
        // pole-pitch row.
        w->ComboBox_poli_motore_rotativo->setVisible(false);
        w->Panel_poli_motore_linear->setVisible(true);
        w->FlowPanel_passo_polare->setVisible(true);
        break;
    case 2:
        w->FlowPanel_vel_nom->setCaption(msg3(t_vel_nom) + " [rpm]");
        w->FlowPanel_passo_polare->setVisible(false);
        // Hiding the panel hides the list and the label inside it, so they need no switching of
        // their own here. The other cases show the panel again and choose between the two.
        w->Panel_poli_motore->setVisible(false);
        break;
    // Covers the rotary type 0 and also unknown numbers, so a strange value still gives a usable
    // window.
    default:
        w->FlowPanel_vel_nom->setCaption(msg3(t_vel_nom) + " [rpm]");
        w->Panel_poli_motore->setVisible(true);
        w->ComboBox_poli_motore_rotativo->setVisible(true);
        w->Panel_poli_motore_linear->setVisible(false);
        w->FlowPanel_passo_polare->setVisible(false);
        break;
    }
}

void KX1lmot_show_values()
{
    TKX1Form_load_motor* w = KX1Form_load_motor;
    if (!w)
        return;
    // Setting a combo index emits the same signal as a user's choice. While filling is true the
    // handlers return at once, so showing the data does not write it back.
    w->filling = true;
    for (auto* e : {w->edit_vel_nom, w->edit_corr_nom, w->edit_corr_picco, w->edit_corr_stallo, w->edit_volt_nom,
                    w->edit_resist_fase, w->edit_indutt_sincrona, w->edit_I2t_time})
        e->show_value();
    w->edit_passo_polare->show_value();
    set_index(w->ComboBox_motor_type, W().type_motor);
    // The field counts pole pairs, while the list shows poles. A stored 4 selects index 3, which
    // reads 8. A stored 0 or a value above 25 selects nothing.
    set_index(w->ComboBox_poli_motore_rotativo, int(W().motor_poles) - 1);
    // Runs under filling as well, after the type is known, since the captions and the pole rows
    // depend on it.
    KX1lmot_show_motor_type();
    set_index(w->ComboBox_feedback_type, W().feedback_type);
    const bool reverse = W().motor_flags & bit_reverse;
    w->CheckBox_feedback_reverse->setChecked(reverse);
    show_on_off(w->Panel_feedback_reverse_on_off, reverse);
    KX1lmot_show_flags();
    show_resolution(W().encoder_impulses);
    KX1lmot_show_feedback();
    w->filling = false;
}

void KX1lmot_set_texts()
{
    TKX1Form_load_motor* w = KX1Form_load_motor;
    if (!w)
        return;
    // The earlier state is put back at the end and not simply cleared, so a caller that already
    // holds filling keeps it.
    const bool was = w->filling;
    w->filling = true;
    w->GroupBox_dati_motore->setTitle(msg3(t_motor_data));
    w->BitBtn_invia->setText(msg3(t_send));
    if (bar)
        bar->redraw();  // the modified mark in the new language
    w->BitBtn_open_dati_motor_def->setToolTip(msg3(t_hint_default));
    w->BitBtn_load_dati_motor->setToolTip(msg3(t_hint_open));
    w->BitBtn_salva_dati_motor->setToolTip(msg3(t_hint_save));
    w->Menu_Open->setText(msg3(msg_open));
    w->Menu_Save->setText(msg3(msg_save));
    w->Menu_Save_as->setText(msg3(msg_save_as));
    w->Menu_Chiudi->setText(msg3(msg_close));
    w->Menu_PID_Corrente->setTitle(msg3(t_pid));
    w->FlowPanel_corr_nom->setCaption(msg3(t_corr_nom) + " [A]");
    w->FlowPanel_corr_picco->setCaption(msg3(t_corr_picco) + " [A]");
    w->FlowPanel_corr_stallo->setCaption(msg3(t_corr_stallo) + " [A]");
    w->FlowPanel_volt_nom->setCaption(msg3(t_volt_nom) + " [V]");
    w->Panel_motor_type->setCaption(msg3(t_motor_type));
    w->Panel_poli_motore->setCaption(msg3(t_poles));
    w->FlowPanel_resist_fase->setCaption(msg3(t_resist) + " [Ohm]");
    w->FlowPanel_indutt_sincrona->setCaption(msg3(t_induct) + " [H]");
    w->FlowPanel_I2t_time->setCaption(msg3(t_i2t));
    w->FlowPanel_passo_polare->setCaption(msg3(t_pitch) + " [mm]");
    w->GroupBox_feedback_selection->setTitle(msg3(KX1mot_feedback_sel));
    w->Panel_feedback->setCaption(msg3(t_feedback));
    w->Panel_enc_type_input_hall->setCaption(msg3(KX1mot_enc_input));
    w->Panel_enc_type_input_no_hall->setCaption(msg3(KX1mot_enc_input));
    for (QCheckBox* c : {w->CheckBox_cogging_compensa_encoder_only, w->CheckBox_cogging_compensa_encoder_and_hall,
                         w->CheckBox_cogging_compensa_SSI})
        c->setText(msg3(KX1mot_cogging));
    w->CheckBox_feedback_reverse->setText(msg3(KX1mot_reverse));
    w->FlowPanel_encoder_offset_increment_and_halls->setCaption(QString::fromUtf8("Offset [\u00b0]"));
    w->FlowPanel_encoder_offset_serial_ssi->setCaption(QString::fromUtf8("Offset [\u00b0]"));
    w->FlowPanel_offset_multigiro->setCaption(msg3(KX1mot_app_offset));
    QStringList types, feedbacks;
    for (Msg3& t : KX1mot_types)
        types << msg3(t);
    for (Msg3& t : KX1mot_feedbacks)
        feedbacks << msg3(t);
    // The lists are refilled in the new language while fill_combo keeps their selected indexes. On
    // first use they are still empty, and FormShow sets the indexes afterwards.
    fill_combo(w->ComboBox_motor_type, types);
    fill_combo(w->ComboBox_feedback_type, feedbacks);
    for (QComboBox* c : {w->ComboBox_enc_type_input_hall, w->ComboBox_enc_type_input_no_hall})
        fill_combo(c, {QString::fromLatin1(enc_inputs[0]), QString::fromLatin1(enc_inputs[1])});
    // The captions that depend on the motor type are written there, so a language change has to
    // pass through it too.
    KX1lmot_show_motor_type();
    w->filling = was;
}

int KX1lmot_ask_save()
{
    TKX1Form_load_motor* w = KX1Form_load_motor;
    // With no window or no changes, No lets the caller go on without a question.
    if (!w || w->modified != 1)
        return UI_ID_NO;
    // Yes or No only. Yes with the save dialog cancelled counts as answered (the changes
    // are dropped); a write that failed keeps them and the caller does not go on.
    bool no_name = false;
    const int answer = drvfile_ask_save(
        w, Qx.kx1.motor_file_name, false,
        [w, &no_name] {
            const QString name = ui_file_dialog(w, motor_dialog(msg3(msg_save)));
            // Records that the user left the file dialog without a name. The answer alone does not
            // separate this from a failed write, and the two are treated differently below.
            no_name = name.isEmpty();
            return name;
        },
        [](const QString& name) {
            // Without a stored name the chosen path becomes the motor-file name; otherwise the set
            // is written and the name stays.
            if (Qx.kx1.motor_file_name.empty())
                return write_work_as(name);
            return KX1main_write_motor_file(name, KX1mot_work);
        });
    if (answer == UI_ID_YES || no_name) {
        // Makes the working copy the reference. The edits stay in the working copy; they merely
        // stop counting as unsaved.
        KX1lmot_reset_modified();
        return UI_ID_YES;
    }
    return answer;
}

// Called after the working set was saved or replaced as a whole. The reference is copied even
// without a window. The run timer pauses meanwhile and then begins a new interval.
void KX1lmot_reset_modified()
{
    TKX1Form_load_motor* w = KX1Form_load_motor;
    if (w)
        w->Timer_run->stop();
    KX1mot_ref = KX1mot_work;
    if (w) {
        w->modified = 0;
        set_save_enabled(false);
        redraw_cell(2);
        w->Timer_run->start();
    }
}

void KX1lmot_check_modified()
{
    TKX1Form_load_motor* w = KX1Form_load_motor;
    // The tests run left to right: once the flag is set the comparison is skipped, so undoing an
    // edit by hand does not clear the mark. Comparing the complete set also catches the gains
    // changed in the separate dialog.
    if (!w || w->modified != 0 || std::memcmp(&KX1mot_work, &KX1mot_ref, sizeof KX1mot_work) == 0)
        return;
    w->modified = 1;
    set_save_enabled(true);
    redraw_cell(2);
}

void KX1lmot_update_send_button()
{
    TKX1Form_load_motor* w = KX1Form_load_motor;
    if (!w)
        return;
    const bool on = KX1file_drive_ready() && !(Qx.kx1.main.edit_state & 0x02);  // not while the drive is powered
    // Polled by the run timer, so the button is touched just when its state has to change.
    if (w->BitBtn_invia->isEnabled() != on)
        w->BitBtn_invia->setEnabled(on);
}

void KX1lmot_draw_modified(Uimage* image, _Stb_Cell** cells_, std::uint16_t index)
{
    // With no window the mark is drawn as not modified.
    stbar_draw_modified_cell(image, cells_, index, KX1Form_load_motor && KX1Form_load_motor->modified);
}

void KX1lmot_draw_file_name(Uimage* image, _Stb_Cell** cells_, std::uint16_t index)
{
    stbar_draw_file_cell(image, cells_, index, Qx.kx1.motor_file_name);
}

// ---- the current-loop gains ---------------------------------------------------------------

TKX1Form_PID_corrente::TKX1Form_PID_corrente(QWidget* owner) : KX1first_show(owner)
{
    setObjectName("KX1Form_PID_corrente");
    auto* v = new QVBoxLayout(this);
    GroupBox_PID_corr = ui_named<QGroupBox>("GroupBox_PID_corr", this);
    auto* box = new QVBoxLayout(GroupBox_PID_corr);
    FlowPanel_PID_corr_kp = row(GroupBox_PID_corr, box, "FlowPanel_PID_corr_kp");
    FlowPanel_PID_corr_ki = row(GroupBox_PID_corr, box, "FlowPanel_PID_corr_ki");
    FlowPanel_PID_corr_kd = row(GroupBox_PID_corr, box, "FlowPanel_PID_corr_kd");
    for (Upanel* p : {FlowPanel_PID_corr_kp, FlowPanel_PID_corr_ki, FlowPanel_PID_corr_kd})
        p->setMinimumWidth(280);
    v->addWidget(GroupBox_PID_corr);
    BitBtn_chiudi = ui_named<QPushButton>("BitBtn_chiudi", this);
    // Return in one of the gain edits should not press Close, which a dialog's default button
    // would do.
    BitBtn_chiudi->setAutoDefault(false);
    v->addWidget(BitBtn_chiudi, 0, Qt::AlignRight);
    // Closing has nothing to confirm or undo: the edits write straight to the working copy.
    connect(BitBtn_chiudi, &QPushButton::clicked, this, &QDialog::reject);
}

TKX1Form_PID_corrente::~TKX1Form_PID_corrente()
{
    // The edits sit on the panels, so they are deleted here, before the base class destructor
    // removes the panels. The pointers are null if the dialog was never shown, and deleting null
    // does nothing.
    for (auto*& e : edit) {
        delete e;
        e = nullptr;
    }
}

void TKX1Form_PID_corrente::FormShow()
{
    // The gains edit the working copy directly, so the motor window sees the change.
    edit[0] =
        new MemoUpDwx<std::uint16_t>(FlowPanel_PID_corr_kp, &KX1mot_work.current_kp, 0, 2000, 1, 0, 70, 0, nullptr);
    edit[1] =
        new MemoUpDwx<std::uint16_t>(FlowPanel_PID_corr_ki, &KX1mot_work.current_ki, 0, 2000, 0, 0, 70, 0, nullptr);
    edit[2] =
        new MemoUpDwx<std::uint16_t>(FlowPanel_PID_corr_kd, &KX1mot_work.current_kd, 0, 1000, 0, 0, 70, 0, nullptr);
    setWindowTitle(msg3(t_pid));
    GroupBox_PID_corr->setTitle(msg3(t_pid));
    BitBtn_chiudi->setText(msg3(msg_close));
    FlowPanel_PID_corr_kp->setCaption(msg3(t_kp));
    FlowPanel_PID_corr_ki->setCaption(msg3(t_ki));
    FlowPanel_PID_corr_kd->setCaption(msg3(t_kd));
    // Values are shown after the three edits and their captions are in place.
    for (auto* e : edit)
        e->show_value();
}

// ---- the window -----------------------------------------------------------------------

TKX1Form_load_motor::TKX1Form_load_motor(QWidget* owner) : KX1file_window(owner)
{
    // A closed motor window answers exec() with Rejected, in contrast to the Accepted set by the
    // base class.
    close_result_ = QDialog::Rejected;
    setObjectName("KX1Form_load_motor");
    setWindowTitle(QStringLiteral("KX1Form_load_motor"));
    setWindowFlags(Qt::Window);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(2, 2, 2, 2);
    MainMenu = new QMenuBar(this);
    v->setMenuBar(MainMenu);
    QMenu* file = MainMenu->addMenu("File");
    Menu_Nuovo = file->addAction("Default");
    // The empty texts here and below are filled by KX1lmot_set_texts, which also renews them on a
    // language change.
    Menu_Open = file->addAction("");
    Menu_Save = file->addAction("");
    Menu_Save_as = file->addAction("");
    file->addSeparator();
    Menu_Chiudi = file->addAction("");
    Menu_PID_Corrente = MainMenu->addMenu("");
    Menu_Visualizza = Menu_PID_Corrente->addAction("Kp Ki Kd");
    Menu_Nuovo->setObjectName("Menu_Nuovo");
    Menu_Open->setObjectName("Menu_Open");
    Menu_Save->setObjectName("Menu_Save");
    Menu_Save_as->setObjectName("Menu_Save_as");
    Menu_Chiudi->setObjectName("Menu_Chiudi");
    Menu_Visualizza->setObjectName("Menu_Visualizza");

    auto* tools = new QHBoxLayout;
    // Builds one tool button, adds it to the row and returns it, so the order of the calls is the
    // order on screen.
    auto button = [this, tools](const char* name, const char* text) {
        auto* b = ui_named<QPushButton>(name, QString::fromUtf8(text), this);
        b->setAutoDefault(false);  // Return commits an edit, it presses no button
        tools->addWidget(b);
        return b;
    };
    BitBtn_open_dati_motor_def = button("BitBtn_open_dati_motor_def", "Def");
    BitBtn_load_dati_motor = button("BitBtn_load_dati_motor", "Open");
    BitBtn_salva_dati_motor = button("BitBtn_salva_dati_motor", "Save");
    tools->addSpacing(12);
    BitBtn_invia = button("BitBtn_invia", "");
    // Disabled until the first tick of the run timer has found a ready drive.
    BitBtn_invia->setEnabled(false);
    tools->addStretch();
    v->addLayout(tools);

    auto* body = new QHBoxLayout;
    GroupBox_dati_motore = ui_named<QGroupBox>("GroupBox_dati_motore", this);
    auto* m = new QVBoxLayout(GroupBox_dati_motore);
    Panel_motor_type = row(GroupBox_dati_motore, m, "Panel_motor_type");
    ComboBox_motor_type = combo(Panel_motor_type, "ComboBox_motor_type", 230);
    Panel_motor_type->addRight(ComboBox_motor_type);
    FlowPanel_vel_nom = row(GroupBox_dati_motore, m, "FlowPanel_vel_nom");
    FlowPanel_corr_nom = row(GroupBox_dati_motore, m, "FlowPanel_corr_nom");
    FlowPanel_corr_picco = row(GroupBox_dati_motore, m, "FlowPanel_corr_picco");
    FlowPanel_corr_stallo = row(GroupBox_dati_motore, m, "FlowPanel_corr_stallo");
    FlowPanel_volt_nom = row(GroupBox_dati_motore, m, "FlowPanel_volt_nom");
    Panel_poli_motore = row(GroupBox_dati_motore, m, "Panel_poli_motore");
    ComboBox_poli_motore_rotativo = combo(Panel_poli_motore, "ComboBox_poli_motore_rotativo", 70);
    // Entries 2, 4 and so on up to 50; the entry at index i stands for i + 1 pole pairs. The first
    // item changes the current index, but the handler is connected further down and does not see
    // it.
    for (int i = 1; i <= 25; ++i)
        ComboBox_poli_motore_rotativo->addItem(QString::number(2 * i));
    // Shares the panel with the list above; KX1lmot_show_motor_type shows one or the other.
    Panel_poli_motore_linear = ui_named<QLabel>("Panel_poli_motore_linear", QStringLiteral("2 "), Panel_poli_motore);
    Panel_poli_motore->addRight(ComboBox_poli_motore_rotativo);
    Panel_poli_motore->addRight(Panel_poli_motore_linear);
    FlowPanel_resist_fase = row(GroupBox_dati_motore, m, "FlowPanel_resist_fase");
    FlowPanel_indutt_sincrona = row(GroupBox_dati_motore, m, "FlowPanel_indutt_sincrona");
    FlowPanel_I2t_time = row(GroupBox_dati_motore, m, "FlowPanel_I2t_time");
    FlowPanel_passo_polare = row(GroupBox_dati_motore, m, "FlowPanel_passo_polare");
    m->addStretch(1);
    body->addWidget(GroupBox_dati_motore);

    GroupBox_feedback_selection = ui_named<QGroupBox>("GroupBox_feedback_selection", this);
    auto* f = new QVBoxLayout(GroupBox_feedback_selection);
    Panel_feedback = row(GroupBox_feedback_selection, f, "Panel_feedback");
    ComboBox_feedback_type = combo(Panel_feedback, "ComboBox_feedback_type", 230);
    Panel_feedback->addRight(ComboBox_feedback_type);
    // A check box with its on/off panel and the flag word beside it.
    const auto flag_row = [](QWidget* parent, QBoxLayout* layout, const char* box, const char* on_off, const char* hex,
                             QCheckBox*& check, QLabel*& state, QLabel*& word) {
        auto* r = new QHBoxLayout;
        check = ui_named<QCheckBox>(box, parent);
        state = value_label(parent, on_off, 40);
        word = value_label(parent, hex);
        r->addWidget(check, 1);
        r->addWidget(state);
        r->addWidget(word);
        layout->addLayout(r);
    };
    flag_row(GroupBox_feedback_selection, f, "CheckBox_feedback_reverse", "Panel_feedback_reverse_on_off",
             "Panel_par_mot_flg_dat_feedback_reverse", CheckBox_feedback_reverse, Panel_feedback_reverse_on_off,
             Panel_par_mot_flg_dat_feedback_reverse);
    PageControl_feedback_type = ui_named<QStackedWidget>("PageControl_feedback_type", GroupBox_feedback_selection);
    f->addWidget(PageControl_feedback_type);
    f->addStretch(1);
    // Adds a page to the stack and returns it with its layout. Pages are numbered in the order of
    // these calls, and that number must equal the feedback_type value.
    const auto page = [this](const char* name) {
        auto* p = new QWidget;
        p->setObjectName(name);
        auto* l = new QVBoxLayout(p);
        l->setContentsMargins(0, 0, 0, 0);
        PageControl_feedback_type->addWidget(p);
        return std::make_pair(p, l);
    };
    // Builds the encoder-input row: the list and, to its right, the flag word. The panel, list and
    // label go back through the reference parameters.
    const auto input_row = [](QWidget* parent, QBoxLayout* layout, const char* panel, const char* box, const char* hex,
                              Upanel*& row_panel, QComboBox*& c, QLabel*& word) {
        row_panel = row(parent, layout, panel);
        c = combo(row_panel, box, 200);
        word = value_label(row_panel, hex);
        row_panel->addRight(c);
        row_panel->addRight(word);
    };
    {
        auto [p, l] = page("TabSheet_encoder_only");
        FlowPanel_encoder_imp_increment_only = row(p, l, "FlowPanel_encoder_imp_increment_only");
        Panel_risoluzione_increment_only = row(p, l, "Panel_risoluzione_increment_only");
        Panel_encoder_risoluzione_giro_dat_increment_only =
            value_label(Panel_risoluzione_increment_only, "Panel_encoder_risoluzione_giro_dat_increment_only", 90);
        Panel_risoluzione_increment_only->addRight(Panel_encoder_risoluzione_giro_dat_increment_only);
        input_row(p, l, "Panel_enc_type_input_no_hall", "ComboBox_enc_type_input_no_hall",
                  "Panel_par_mot_flg_enc_type_input_no_hall", Panel_enc_type_input_no_hall,
                  ComboBox_enc_type_input_no_hall, Panel_par_mot_flg_enc_type_input_no_hall);
        flag_row(p, l, "CheckBox_cogging_compensa_encoder_only", "Panel_cogging_encoder_only_on_off",
                 "Panel_par_mot_flg_dat_cogging_compensa_encoder_only", CheckBox_cogging_compensa_encoder_only,
                 Panel_cogging_encoder_only_on_off, Panel_par_mot_flg_dat_cogging_compensa_encoder_only);
        l->addStretch(1);
    }
    {
        auto [p, l] = page("TabSheet_encoder_and_halls");
        FlowPanel_encoder_imp_increment_and_halls = row(p, l, "FlowPanel_encoder_imp_increment_and_halls");
        Panel_risoluzione_increment_and_halls = row(p, l, "Panel_risoluzione_increment_and_halls");
        Panel_encoder_risoluzione_giro_dat_increment_and_halls = value_label(
            Panel_risoluzione_increment_and_halls, "Panel_encoder_risoluzione_giro_dat_increment_and_halls", 90);
        Panel_risoluzione_increment_and_halls->addRight(Panel_encoder_risoluzione_giro_dat_increment_and_halls);
        FlowPanel_encoder_offset_increment_and_halls = row(p, l, "FlowPanel_encoder_offset_increment_and_halls");
        flag_row(p, l, "CheckBox_cogging_compensa_encoder_and_hall", "Panel_cogging_encoder_and_hall_on_off",
                 "Panel_par_mot_flg_dat_cogging_compensa_encoder_and_hall", CheckBox_cogging_compensa_encoder_and_hall,
                 Panel_cogging_encoder_and_hall_on_off, Panel_par_mot_flg_dat_cogging_compensa_encoder_and_hall);
        input_row(p, l, "Panel_enc_type_input_hall", "ComboBox_enc_type_input_hall",
                  "Panel_par_mot_flg_enc_type_input_hall", Panel_enc_type_input_hall, ComboBox_enc_type_input_hall,
                  Panel_par_mot_flg_enc_type_input_hall);
        l->addStretch(1);
    }
    // Has no controls, but it holds index 2, so the SSI page after it gets index 3.
    page("TabSheet_halls_only");
    {
        auto [p, l] = page("TabSheet_ssi");
        FlowPanel_encoder_offset_serial_ssi = row(p, l, "FlowPanel_encoder_offset_serial_ssi");
        FlowPanel_encoder_bit_single_turn = row(p, l, "FlowPanel_encoder_bit_single_turn");
        FlowPanel_encoder_bit_multi_turn = row(p, l, "FlowPanel_encoder_bit_multi_turn");
        FlowPanel_offset_multigiro = row(p, l, "FlowPanel_offset_multigiro");
        flag_row(p, l, "CheckBox_cogging_compensa_SSI", "Panel_cogging_SSI_on_off",
                 "Panel_par_mot_flg_dat_cogging_compensa_SSI", CheckBox_cogging_compensa_SSI, Panel_cogging_SSI_on_off,
                 Panel_par_mot_flg_dat_cogging_compensa_SSI);
        l->addStretch(1);
    }
    // Index 4, the last page, which also serves for types beyond the list.
    page("TabSheet_sensorless");
    body->addWidget(GroupBox_feedback_selection, 1);
    v->addLayout(body, 1);

    Panel_Load_dat_MOTSBar = ui_named<QWidget>("Panel_Load_dat_MOTSBar", this);
    Panel_Load_dat_MOTSBar->setFixedHeight(22);
    v->addWidget(Panel_Load_dat_MOTSBar);

    // Both timers are children of the window and tick every 50 ms. This one runs while the window
    // is open; Timer_chk is started by a refused bit count and stops itself on its first tick.
    Timer_run = new QTimer(this);
    Timer_run->setInterval(50);
    Timer_chk = new QTimer(this);
    Timer_chk->setInterval(50);

    using F = TKX1Form_load_motor;
    connect(Timer_run, &QTimer::timeout, this, &F::Timer_runTimer);
    connect(Timer_chk, &QTimer::timeout, this, &F::Timer_chkTimer);
    connect(BitBtn_open_dati_motor_def, &QPushButton::clicked, this, &F::BitBtn_open_dati_motor_defClick);
    connect(BitBtn_load_dati_motor, &QPushButton::clicked, this, &F::BitBtn_load_dati_motorClick);
    connect(BitBtn_salva_dati_motor, &QPushButton::clicked, this, &F::BitBtn_salva_dati_motorClick);
    connect(BitBtn_invia, &QPushButton::clicked, this, &F::BitBtn_inviaClick);
    connect(Menu_Nuovo, &QAction::triggered, this, &F::BitBtn_open_dati_motor_defClick);
    connect(Menu_Open, &QAction::triggered, this, &F::BitBtn_load_dati_motorClick);
    connect(Menu_Save, &QAction::triggered, this, &F::BitBtn_salva_dati_motorClick);
    connect(Menu_Save_as, &QAction::triggered, this, &F::Menu_Save_asClick);
    connect(Menu_Chiudi, &QAction::triggered, this, [this] { close(); });
    connect(Menu_Visualizza, &QAction::triggered, this, &F::Menu_VisualizzaClick);
    // currentIndexChanged also fires when the code sets an index, which is why the combo handlers
    // test filling. The check boxes below use clicked, which setChecked does not emit.
    connect(ComboBox_motor_type, &QComboBox::currentIndexChanged, this, &F::ComboBox_motor_typeChange);
    connect(ComboBox_poli_motore_rotativo, &QComboBox::currentIndexChanged, this,
            &F::ComboBox_poli_motore_rotativoChange);
    connect(ComboBox_feedback_type, &QComboBox::currentIndexChanged, this, &F::ComboBox_feedback_typeChange);
    connect(CheckBox_feedback_reverse, &QCheckBox::clicked, this, &F::CheckBox_feedback_reverseClick);
    // Three boxes on three pages stand for the same flag bit, so they share one handler that is
    // told which box was clicked.
    for (QCheckBox* c : {CheckBox_cogging_compensa_encoder_only, CheckBox_cogging_compensa_encoder_and_hall,
                         CheckBox_cogging_compensa_SSI})
        connect(c, &QCheckBox::clicked, this, [this, c] { CheckBox_coggingClick(c); });
    for (QComboBox* c : {ComboBox_enc_type_input_hall, ComboBox_enc_type_input_no_hall})
        connect(c, &QComboBox::currentIndexChanged, this, [this, c] { ComboBox_enc_typeChange(c); });

    // Set before the bar and the edits are made, because the drawing functions and the pulse
    // callback reach the window through this pointer.
    KX1Form_load_motor = this;
    // FormCreate: the status bar.
    stbar_delete_bar(&bar);
    bar = new Stbarx(Panel_Load_dat_MOTSBar, cells, 0);
    // Needs the finished panels, as each edit is placed on one of them.
    create_edits();
    // From here on edits are noticed, so KX1mot_ref must already equal the working copy;
    // run_motor_window sees to that before it builds the window.
    Timer_run->start();
}

TKX1Form_load_motor::~TKX1Form_load_motor()
{
    // The edits go first, while the panels that carry them still exist.
    delete_edits();
    stbar_delete_bar(&bar);
    ui_forget(KX1Form_load_motor, this);
}

// Binds each edit to a field of the working copy, so a committed value is stored without further
// code. The limits are given upper first, then lower, as the signed offset at the end shows; the
// number after them is the count of decimals.
void TKX1Form_load_motor::create_edits()
{
    filling = true;
    _Kx1_Mot& w = KX1mot_work;
    using E16 = MemoUpDwx<std::uint16_t>;
    using E32 = MemoUpDwx<std::uint32_t>;
    edit_vel_nom = new E16(FlowPanel_vel_nom, &w.nominal_speed, 0, 20000, 0, 0, 70, 0, nullptr);
    edit_corr_nom = new E16(FlowPanel_corr_nom, &w.nominal_current, 0, 60000, 0, 2, 70, 0, nullptr);
    edit_corr_picco = new E16(FlowPanel_corr_picco, &w.peak_current, 0, 60000, 0, 2, 70, 0, nullptr);
    edit_corr_stallo = new E16(FlowPanel_corr_stallo, &w.stall_current, 0, 60000, 0, 2, 70, 0, nullptr);
    edit_volt_nom = new E16(FlowPanel_volt_nom, &w.nominal_voltage, 0, 460, 10, 0, 70, 0, nullptr);
    edit_resist_fase = new E16(FlowPanel_resist_fase, &w.phase_resistor, 0, 25000, 1, 2, 70, 0, nullptr);
    edit_indutt_sincrona = new E16(FlowPanel_indutt_sincrona, &w.sync_inductance, 0, 65000, 1, 2, 70, 0, nullptr);
    edit_I2t_time = new E16(FlowPanel_I2t_time, &w.motor_i2t_time, 0, 3000, 1, 0, 70, 0, nullptr);
    edit_passo_polare = new E32(FlowPanel_passo_polare, &w.pole_pitch, 0, 1000000, 1, 3, 90, 0, nullptr);
    // This edit and the next are bound to the same pulse field, each on its own page, with limits
    // 100 to 16777216. The callback renews the resolution on both pages.
    edit_imp_increment_only =
        new E32(FlowPanel_encoder_imp_increment_only, &w.encoder_impulses, 0, 16777216, 100, 0, 90, 0, pulses_changed);
    edit_imp_increment_and_halls = new E32(FlowPanel_encoder_imp_increment_and_halls, &w.encoder_impulses, 0, 16777216,
                                           100, 0, 90, 0, pulses_changed);
    // The offset is one field shared with the SSI page. Its upper limit 36000 with two decimals
    // reads 360.00 degrees.
    edit_offset_increment_and_halls =
        new E16(FlowPanel_encoder_offset_increment_and_halls, &w.enc_offset, 0, 36000, 0, 2, 70, 0, nullptr);
    edit_offset_serial_ssi =
        new E16(FlowPanel_encoder_offset_serial_ssi, &w.enc_offset, 0, 36000, 0, 2, 70, 0, nullptr);
    // Between 4 and 31 on its own, but the check also holds the sum with the multi-turn bits at 31
    // or less. As this field takes at least 4, the other one can reach 27 in practice.
    edit_bit_single_turn =
        new E16(FlowPanel_encoder_bit_single_turn, &w.bit_single_turn, 0, 31, 4, 0, 70, 0, nullptr, check_single_turn);
    edit_bit_multi_turn =
        new E16(FlowPanel_encoder_bit_multi_turn, &w.bit_multi_turn, 0, 31, 0, 0, 70, 0, nullptr, check_multi_turn);
    // The field is edited as a signed number over the full 32-bit range, hence the cast of its
    // address.
    edit_offset_multigiro =
        new MemoUpDwx<std::int32_t>(FlowPanel_offset_multigiro, reinterpret_cast<std::int32_t*>(&w.app_offset), 0,
                                    2147483647.0, -2147483648.0, 0, 90, 0, nullptr);
    filling = false;
}

void TKX1Form_load_motor::delete_edits()
{
    delete edit_vel_nom;
    delete edit_corr_nom;
    delete edit_corr_picco;
    delete edit_corr_stallo;
    delete edit_volt_nom;
    delete edit_resist_fase;
    delete edit_indutt_sincrona;
    delete edit_I2t_time;
    delete edit_passo_polare;
    delete edit_imp_increment_only;
    delete edit_imp_increment_and_halls;
    delete edit_offset_increment_and_halls;
    delete edit_offset_serial_ssi;
    delete edit_bit_single_turn;
    delete edit_bit_multi_turn;
    delete edit_offset_multigiro;
    // Null pointers make a second call harmless. The assignments are split into three because a
    // chain needs one type: 16-bit, 32-bit and signed edits.
    edit_vel_nom = edit_corr_nom = edit_corr_picco = edit_corr_stallo = edit_volt_nom = edit_resist_fase =
        edit_indutt_sincrona = edit_I2t_time = edit_offset_increment_and_halls = edit_offset_serial_ssi =
            edit_bit_single_turn = edit_bit_multi_turn = nullptr;
    edit_passo_polare = edit_imp_increment_only = edit_imp_increment_and_halls = nullptr;
    edit_offset_multigiro = nullptr;
}

void TKX1Form_load_motor::FormShow()
{
    modified = 0;
    if (bar)
        bar->redraw();
    // The texts come first because they fill the combo lists. With an empty list set_index would
    // find no entry, and the boxes would stay blank.
    KX1lmot_set_texts();
    KX1lmot_show_values();
    set_save_enabled(false);
}

bool TKX1Form_load_motor::FormClose()
{
    // A repeated call after a finished close agrees at once, without asking again.
    if (closed_)
        return true;
    // Cancel keeps the window open with its timers running and the edits in place.
    if (KX1lmot_ask_save() == UI_ID_CANCEL)
        return false;
    Timer_run->stop();
    // Stops a pending bit-count warning from appearing over a window that is already closed.
    Timer_chk->stop();
    closed_ = true;
    return true;
}

// Runs every 50 ms: the first call follows the state of the drive, the second looks for edits in
// the working copy.
void TKX1Form_load_motor::Timer_runTimer()
{
    KX1lmot_update_send_button();
    KX1lmot_check_modified();
}

void TKX1Form_load_motor::Timer_chkTimer()
{
    // Stopped before the box opens. The box runs its own event loop, in which a running timer
    // would fire again and stack up further boxes.
    Timer_chk->stop();
    ui_message_box(
        this, msg3(t_sum_of) + "'" + single_label() + "'" + msg3(t_and) + "'" + multi_label() + "'" + msg3(t_not_over),
        caption(), UI_ICON_WARNING);
}

void TKX1Form_load_motor::BitBtn_open_dati_motor_defClick()
{
    // Asked before anything is replaced, so the user can still save the current set.
    if (KX1lmot_ask_save() == UI_ID_CANCEL)
        return;
    if (ui_message_box(this, msg3(t_ask_default) + " ?", caption(), UI_ICON_WARNING, UI_OK_CANCEL) != UI_ID_OK)
        return;
    // Changes the fields in place, so the pointers held by the edits stay valid; they show the new
    // values after KX1lmot_show_values.
    KX1lmot_default_data(KX1mot_work);
    // The defaults become the reference, so they do not count as an unsaved edit.
    KX1lmot_reset_modified();
    KX1lmot_show_values();
    ui_message_box(this, msg3(t_default_set) + " !", caption(), UI_ICON_INFO);
}

void TKX1Form_load_motor::BitBtn_load_dati_motorClick()
{
    if (KX1lmot_ask_save() == UI_ID_CANCEL)
        return;
    UiFileRequest r = KX1motor_save_request();
    // The save request is reused for its folder and filter and turned into an open request.
    r.save = false;
    r.caption = msg3(msg_open);
    // A folder that does not exist is taken out of the request and is not created for opening.
    if (!QDir(r.folder).exists())
        r.folder.clear();
    const QString name = ui_file_dialog(this, r);
    if (name.isEmpty() || !QFileInfo::exists(name))
        return;
    // When loading fails the command ends here: the reference, the flag and the controls are left
    // as they are and no success message appears.
    if (!KX1motor_open_file(this, name, KX1mot_work, KX1motor_save_request()))
        return;
    KX1lmot_reset_modified();
    redraw_cell(3);
    KX1lmot_show_values();
    ui_message_box(this, msg3(t_loaded) + " !", caption(), UI_ICON_INFO);
}

void TKX1Form_load_motor::BitBtn_salva_dati_motorClick()
{
    // The first save asks for a path, which becomes the file name; later ones write to the stored
    // name without a dialog.
    if (Qx.kx1.motor_file_name.empty()) {
        const QString name = ui_file_dialog(this, motor_dialog(msg3(msg_save)));
        if (name.isEmpty() || !write_work_as(name))
            return;
    } else if (!KX1main_write_motor_file(QString::fromStdString(Qx.kx1.motor_file_name), KX1mot_work)) {
        return;
    }
    // Reached after a successful write on either path; a failed or cancelled save keeps the
    // modified mark.
    KX1lmot_reset_modified();
    ui_message_box(this, msg3(drvfile_msg_saved) + " !", caption(), UI_ICON_INFO);
}

void TKX1Form_load_motor::Menu_Save_asClick()
{
    // Asks for a path even when the set already has a file name, and the new path replaces that
    // name once the file is written.
    const QString name = ui_file_dialog(this, motor_dialog(msg3(msg_save_as)));
    if (name.isEmpty() || !write_work_as(name))
        return;
    KX1lmot_reset_modified();
}

void TKX1Form_load_motor::BitBtn_inviaClick()
{
    // Tested again because the button's state can be one timer interval old.
    if (!KX1file_drive_ready())
        return;
    // The dialog sends the set in the drive's byte order and, once the drive has
    // written it, takes it into image 0's motor section.
    KX1send_motor_show(this, msg3(t_send_title), {QStringLiteral("      "), msg3(t_send_warning)}, KX1mot_work);
}

void TKX1Form_load_motor::Menu_VisualizzaClick()
{
    auto* d = new TKX1Form_PID_corrente(this);
    // The run timer goes on ticking in the dialog's event loop, so the modified mark can appear
    // while the gains are still being edited.
    d->exec();
    delete d;
}

void TKX1Form_load_motor::ComboBox_motor_typeChange()
{
    if (filling || ComboBox_motor_type->currentIndex() < 0)
        return;
    // The list index is the stored type number.
    W().type_motor = std::uint16_t(ComboBox_motor_type->currentIndex());
    KX1lmot_show_motor_type();
}

void TKX1Form_load_motor::ComboBox_poli_motore_rotativoChange()
{
    if (filling || ComboBox_poli_motore_rotativo->currentIndex() < 0)
        return;
    // Index plus one gives the pole pairs: the entry "8" has index 3 and stores 4. This is the
    // reverse of the step in KX1lmot_show_values.
    W().motor_poles = std::uint16_t(ComboBox_poli_motore_rotativo->currentIndex() + 1);
}

void TKX1Form_load_motor::ComboBox_feedback_typeChange()
{
    if (filling || ComboBox_feedback_type->currentIndex() < 0)
        return;
    W().feedback_type = std::uint16_t(ComboBox_feedback_type->currentIndex());
    // Bringing up the new page sets its encoder-input list, which would call
    // ComboBox_enc_typeChange; filling keeps that from being taken for a user's choice.
    filling = true;
    KX1lmot_show_feedback();
    filling = false;
}

void TKX1Form_load_motor::CheckBox_feedback_reverseClick()
{
    if (filling)
        return;
    set_flag(bit_reverse, CheckBox_feedback_reverse->isChecked());
    show_on_off(Panel_feedback_reverse_on_off, CheckBox_feedback_reverse->isChecked());
    // The flag word appears in six places, so the labels on the other pages are renewed too.
    KX1lmot_show_flags();
}

void TKX1Form_load_motor::CheckBox_coggingClick(QCheckBox* box)
{
    if (filling || !box->isEnabled())
        return;
    set_flag(bit_cogging, box->isChecked());
    // Updates the On/Off label beside the clicked box. The boxes on the other pages follow when
    // KX1lmot_show_feedback brings their page to the front.
    QLabel* state = box == CheckBox_cogging_compensa_encoder_only       ? Panel_cogging_encoder_only_on_off
                    : box == CheckBox_cogging_compensa_encoder_and_hall ? Panel_cogging_encoder_and_hall_on_off
                                                                        : Panel_cogging_SSI_on_off;
    show_on_off(state, box->isChecked());
    KX1lmot_show_flags();
}

void TKX1Form_load_motor::ComboBox_enc_typeChange(QComboBox* c)
{
    if (filling || c->currentIndex() < 0)
        return;
    // Index 1 sets the bit, index 0 clears it. The lists on the two incremental pages write the
    // same bit, so the choice holds when the user changes between those pages.
    set_flag(bit_input, c->currentIndex() & 1);
    KX1lmot_show_flags();
}
