// KX1 main window displays: the data monitor, the control-type panels, the input and
// output images, the window texts and the title.
#include <QFontMetrics>
#include <QPainter>
#include <array>
#include <cstring>

#include "core/Globvar.h"
#include "core/Linkedit.h"
#include "core/Vpage.h"
#include "core/Graph_draw.h"
#include "core/Messaggi.h"
#include "kx1/KX1main.h"
#include "kx1/KX1main_remote.h"
#include "kx1/KX1tree.h"
#include "model/Kx1iofunc.h"
#include "link/Sercom.h"
#include "model/Kx1busx.h"
#include "model/Kx1init.h"
#include "model/Kx1size.h"
#include "platform/Uimage.h"
#include "platform/Uix.h"

using kx1::L;
using kx1::M;

namespace {
QString u(const char* s) { return QString::fromUtf8(s); }
QString t3(const char* const* t) { return msg_qtext(t, 0); }
// Yields 0 to 3 from bits 3 and 4 of the settings flags: flags 0x08 give 1, flags 0x07 give 0. The
// callers only distinguish 0 from the rest, so 1, 2 and 3 share the second line's texts and lists.
unsigned drive_line() { return (SetDat.kx1_flags >> 3) & 3; }
const _Kx1_Par& P0() { return Qx.kx1.par[0]; }
// The link copies a newly read image over image 0 under its image lock: the fields the
// window shows are read under it too, from their byte offset.
template <class T>
T p0_at(std::size_t offset)
{
    T v;
    link_commit_edit(&v, kx1par_bytes(P0()) + offset, sizeof v);
    return v;
}
std::uint16_t p0_u16(std::size_t offset) { return p0_at<std::uint16_t>(offset); }
std::uint16_t bus_type() { return p0_u16(KX1_OFF(bus_type)); }
// Motor type 1 is the linear one and every other value counts as rotary. The result picks units,
// scaling and panel layout in the monitor, so those places must all ask this function.
bool linear() { return p0_u16(KX1_OFF(type_motor)) == 1; }

// Copies the status to a byte array to reach a byte by its position whatever field it belongs to.
// There is no bounds check: n must be below sizeof(_Ser_Stat).
std::uint8_t stat_byte(const _Ser_Stat& s, std::size_t n)
{
    std::uint8_t b[sizeof(_Ser_Stat)];
    std::memcpy(b, &s, sizeof b);
    return b[n];
}

// All three conditions are needed: transmit state 2, the connected flag and the compatible flag.
// It only chooses the colour of the control-type panels, not whether their text is shown.
bool drive_answers()
{
    return L().tx_state.load() == 2 && (L().flags.load() & KX1_LINK_CONNECTED) &&
           (L().flags.load() & KX1_LINK_COMPATIBLE);
}

// ---- input and output functions --------------------------------------------------------

using Func = KX1in_func;

constexpr std::uint32_t INPUT_ON = CL_LIME, INPUT_OFF = CL_GREEN;
constexpr std::uint32_t OUTPUT_ON = CL_LIME, OUTPUT_OFF = CL_GREEN;

// The names stand in the order Italian, English, French, the order in which set_language() indexes
// them. The last member is in_use, which makes draw_cell write the name in black instead of grey.
constexpr Func O_DRIVE_OK{{"Drive OK", "Drive OK", "Variateur OK"}, true};
constexpr Func O_POS_FREQ{{"Pos-Freq out", "Pos-Freq out", "Pos-Fr\u00e9q sur"}, true};
constexpr Func O_TORQUE{{"Lim. coppia", "Torque lim.", "Lim. couple"}, true};
constexpr Func O_I2T{{"Allarme I2t", "I2t Alarm", "Alarme I2t"}, true};
constexpr Func O_SPEED0{{"Velocit\u00e0 0", "Speed 0", "Vitesse 0"}, true};
constexpr Func O_POS_REACHED{{"Pos ragg.", "Pos. reached", "Pos atteinte"}, true};
constexpr Func O_BRAKE{{"Freno mot", "Mot brake", "Frein moteur"}, true};
constexpr Func O_SPEED_FREQ{{"Vel-Freq out", "Speed-Freq out", "Vites-Fr\u00e9q sur"}, true};
constexpr Func O_SECURE{{"Secure Disable", "Secure Disable", "Secure D\u00e9sact."}, true};
constexpr Func O_RESERVED{{"Riservato", "Reserved", "R\u00e9serv\u00e9e"}, true};
// In these lists the position is the function number stored in the parameter image, so entries may
// be added at the end but not reordered. A changed length must also go into
// KX1main_output_func_count, which repeats the sizes as plain numbers.
constexpr const Func* out0_list[] = {&O_DRIVE_OK, &O_POS_FREQ};
constexpr const Func* out1_first[] = {&O_TORQUE, &O_I2T, &O_SPEED0, &O_POS_REACHED, &O_BRAKE, &O_SPEED_FREQ};
constexpr const Func* out1_second[] = {&O_TORQUE, &O_I2T,        &O_SPEED0, &O_POS_REACHED,
                                       &O_BRAKE,  &O_SPEED_FREQ, &O_SECURE};
// The reserved entry holds position 5 so that the last function keeps number 6. Removing it would
// shift that function to 5 and show the wrong name.
constexpr const Func* out2_list[] = {&O_TORQUE, &O_I2T, &O_SPEED0, &O_POS_REACHED, &O_BRAKE, &O_RESERVED, &O_SECURE};

const char* const msg_analog_aux = "Analog-Input Aux";

// Stands for a cell without a function: not valid, so draw_cell writes the dashes in grey and
// gives the lamp the colour of the panel face.
KX1IoCell invalid_cell() { return KX1IoCell{" ----", false, false, CL_BTNFACE, CL_BTNFACE}; }

KX1IoCell cell_of(const Func* f, std::uint32_t on, std::uint32_t off)
{
    return KX1IoCell{u(f->name[set_language()]), true, f->in_use, on, off};
}

template <std::size_t N>
KX1IoCell list_cell(const Func* const (&list)[N], std::uint16_t index)
{
    return index < N ? cell_of(list[index], OUTPUT_ON, OUTPUT_OFF) : invalid_cell();
}

// ---- I/O image drawing ------------------------------------------------------------------

struct IoGeometry {
    // Height 0 means that size_image has not run yet; draw_io tests it and draws nothing until
    // both images are sized.
    std::uint16_t height = 0;
    std::uint16_t width = 0;
    std::uint16_t label = 0;
};
IoGeometry in_geo, out_geo;

// Derives the cell size from the measured first label, then sizes both the widget and its picture.
// A text height of 16 gives cells of 21 pixels, and six of them give 6 * 21 + 1 = 127; the extra
// pixel leaves room for the bottom edge of the last cell. The geometry is kept in g because
// draw_cell must use the same numbers.
void size_image(Uimage* image, IoGeometry& g, const char* first_label, unsigned count)
{
    int w = 0, h = 0;
    graph_draw_text_size_font(QString::fromLatin1(first_label), "Arial", 10, 96, w, h);
    g.height = std::uint16_t(h + 5);
    g.label = std::uint16_t(w + 6);
    g.width = 230;
    const int height = int(count) * g.height + 1;
    image->setAutoSize(true);
    image->setFixedSize(g.width, height);
    image->setPictureSize(QSize(g.width, height));
}

// Sets the font but no pen, so the caller has to choose the text colour on the painter before each
// call.
void draw_box(QPainter& p, int left, int top, int right, int bottom, const QString& text, bool bold, int size,
              int align)
{
    QFont f("Arial", size);
    f.setBold(bold);
    p.setFont(f);
    _Bevel_Box box;
    box.canvas = &p;
    box.left = left;
    box.top = top;
    box.right = right;
    box.bottom = bottom;
    box.face = CL_BTNFACE;
    box.width = 1;
    box.raised = 1;
    box.align = std::uint8_t(align);
    box.caption = text;
    graph_draw_bevel_box(box);
}

void draw_cell(QPainter& p, const IoGeometry& g, unsigned n, const QString& prefix, const KX1IoCell& c, bool lamp_on,
               bool mark, bool input)
{
    const int top = int(n) * g.height, bottom = top + g.height;
    // Cell 0 clears the whole picture, not just its own row. The cells must therefore be drawn in
    // rising order from 0, or the ones drawn earlier would be wiped.
    if (n == 0)
        p.fillRect(QRect(0, 0, g.width, p.device()->height()), Qt::white);
    p.setPen(Qt::black);
    draw_box(p, 0, top, g.label, bottom, prefix + QString::number(n), true, 10, 2);
    p.setPen(ui_color(!c.valid ? CL_GRAY : c.in_use ? CL_BLACK : CL_GRAY));
    draw_box(p, g.label, top, g.width - 1, bottom, c.valid ? " " + c.name : c.name, false, 9, 0);
    // The lamp is a square area at the right end of the row, 3 pixels smaller than the cell
    // height. With height 21 and width 230 it starts at x = 209 and is 18 wide, which keeps it
    // inside the frame.
    const QRect led(g.width - g.height, top + 1, g.height - 3, g.height - 3);
    p.setPen(Qt::black);
    // An input has two circles: the outer one turns red for its mark bit, and the inner one, 3
    // pixels in on each side, shows the level. An invalid input keeps only the outer circle. An
    // output has a single circle and ignores the mark.
    if (input) {
        p.setBrush(ui_color(mark ? CL_RED : CL_BTNFACE));
        p.drawEllipse(led);
        if (c.valid) {
            p.setBrush(ui_color(lamp_on ? c.on : c.off));
            p.drawEllipse(led.adjusted(3, 3, -3, -3));
        }
    } else {
        p.setBrush(ui_color(c.valid ? (lamp_on ? c.on : c.off) : CL_BTNFACE));
        p.drawEllipse(led);
    }
    // The painter is shared by all cells of an image, so the lamp's brush is removed before the
    // next cell draws its boxes.
    p.setBrush(Qt::NoBrush);
}

// Redraws both images in full from one copy of the status, so inputs and outputs show the same
// moment. With valid false each cell gets dashes and no lamp. Bit n belongs to cell n: io[0] =
// 0x05 lights I.0 and I.2, io[1] holds the input marks and state[0] the outputs.
void draw_io(bool valid)
{
    TKX1Form_main* w = KX1Form_main;
    if (!w || in_geo.height == 0 || out_geo.height == 0)
        return;
    const _Ser_Stat st = KX1ser_stat();
    {
        QPainter p(&w->Image_Input->picture());
        p.setRenderHint(QPainter::Antialiasing);
        for (unsigned n = 0; n < 6; ++n)
            draw_cell(p, in_geo, n, "I.", valid ? KX1main_input_cell(n) : invalid_cell(),
                      valid && ((st.io[0] >> n) & 1), valid && ((st.io[1] >> n) & 1), true);
    }
    w->Image_Input->update();
    {
        QPainter p(&w->Image_Output->picture());
        p.setRenderHint(QPainter::Antialiasing);
        for (unsigned n = 0; n < KX1main_output_count(); ++n)
            draw_cell(p, out_geo, n, "O.", valid ? KX1main_output_cell(n) : invalid_cell(),
                      valid && ((st.state[0] >> n) & 1), false, false);
    }
    w->Image_Output->update();
}

// Chooses which set of input functions applies. Bus type 0 takes the control mode, bus type 1 the
// second 16-bit word of mdb_464, and the other types have just set 0. KX1main_show_io also
// compares this value to notice that the input names have changed.
std::uint16_t input_set_index()
{
    switch (bus_type()) {
    case 0: return p0_u16(KX1_OFF(ctrl_mode));
    case 1: return p0_u16(KX1_OFF(mdb_464) + sizeof(std::uint16_t));
    default: return 0;
    }
}

// ---- texts --------------------------------------------------------------------------------

const char* const msg_drive_str[3] = {"Taglia", "Drive", "Taille"};
const char* const msg_monitor[3] = {"Monitor Dati", "Data Monitor", "Monit. Donn\u00e9es"};
const char* const msg_menu[3] = {"Men\u00f9", "Menu", "Menu"};
const char* const msg_drive_data[3] = {"Dati Azionamento", "Drive Data", "Donn\u00e9es Variateur"};
const char* const msg_position_rot[3] = {"Posizione (Giri/Offset)", "Position (Rev/Offset)", "Position (Tours/Offset)"};

// Fills three tables of control and texts and applies the entry of set_language(), which must be 0
// to 2. A new translated menu, action or tooltip needs only a new row here, but its control must
// already exist because the pointers are used unchecked.
void set_menu_texts(TKX1Form_main* w)
{
    struct M3 {
        QMenu* menu;
        const char* text[3];
    };
    const M3 menus[] = {
        {w->Menu_ArchivioDrive, {"Archivio Drive", "Drive Archive", "Archive Variateur"}},
        {w->Menu_ArchivioMotore, {"Archivio Motore", "Motor Archive", "Archive Moteur"}},
        {w->Menu_Comandi, {"Comandi", "Commands", "Commandes"}},
        {w->Menu_TipoDrive1, {"Tipo drive", "Type drive", "Type variateur"}},
        {w->Menu_Opzioni1, {"Opzioni", "Options", "Les options"}},
        {w->Menu_Printx, {"Stampa", "Print", "Imprimer"}},
        {w->Menu_lingua, {"Lingua", "Language", "Langue"}},
    };
    for (const M3& m : menus)
        m.menu->setTitle(u(m.text[set_language()]));
    struct A3 {
        QAction* action;
        const char* text[3];
    };
    const A3 actions[] = {
        {w->Menu_Carica_Drive, {"Carica", "Load", "Charger"}},
        {w->Menu_Salva_Drive, {"Salva", "Save", "Enregist."}},
        {w->Menu_Carica_Motore, {"Carica", "Load", "Charger"}},
        {w->Menu_Salva_Motore, {"Salva", "Save", "Enregistrer"}},
        {w->Menu_Exit, {"Esci", "Exit", "Sortir"}},
        {w->Menu_CaricaDefault,
         {"Carica i dati drive default", "Load the default drive", "Charge les donn\u00e9es drive par d\u00e9faut"}},
        {w->Menu_tar_sensor_pos, {"Taratura Sensore Pos.", "Pos. Sensor Tuning", "R\u00e9gl. Capteur de Pos."}},
        {w->Menu_Autosalva1, {"Auto salva", "Auto save", "Sauver automatique"}},
        {w->Menu_AnteprimadiStampa, {"Anteprima Stampa", "Print Preview", "Aper\u00e7u avant Impression"}},
        {w->Menu_Stampa, {"Stampa", "Print", "Imprimer"}},
        {w->Menu_Italiano, {"Italiano", "Italian", "Italien"}},
        {w->Menu_Inglese, {"Inglese", "Enghish", "Anglais"}},
        {w->Menu_Francese, {"Francese", "French", "Fran\u00e7aise"}},
    };
    for (const A3& a : actions)
        a.action->setText(u(a.text[set_language()]));
    struct H3 {
        QWidget* control;
        const char* text[3];
    };
    const H3 hints[] = {
        {w->BitBtn_connect, {"Connetti", "Connect", "Connecter"}},
        {w->BitBtn_disconnect, {"Disconnetti", "Disconnect", "D\u00e9connecter"}},
        {w->ComboBox_porta_com, {"Porta Seriale", "Serial Port", "Port S\u00e9rie"}},
        {w->BitBtn_print, {"Stampa", "Print", "Imprimer"}},
        {w->BitBtn_preview, {"Anteprima Stampa", "Print Preview", "Aper\u00e7u avant Impression"}},
        {w->BitBtn_carica_default,
         {"Invia dati drive default", "Send the default drive", "Envoie les donn\u00e9es drive par d\u00e9faut"}},
        {w->BitBtn_invia,
         {"Invia dati drive", "Send data to the drive", "Envoyer des donn\u00e9es \u00e0 l'unit\u00e9"}},
        {w->BitBtn_tar_sensor_pos, {"Taratura Sensore Pos.", "Pos. Sensor Tuning", "R\u00e9gl. Capteur de Pos."}},
        {w->BitBtn_open_dati_drive_def,
         {"Carica i dati drive default", "Load the default drive", "Charge les donn\u00e9es drive par d\u00e9faut"}},
        {w->BitBtn_load_dati_drive,
         {"Carica i dati drive da file", "Load the drive data from file",
          "Chargez les donn\u00e9es du drive \u00e0 partir du fichier"}},
        {w->BitBtn_salva_dati_drive,
         {"Salva i dati drive su file", "Save the drive data on file",
          "Enregistrer les donn\u00e9es du drive sur fichier"}},
        {w->BitBtn_open_dati_motor_def,
         {"Carica i dati motore default", "Load the default motor", "Charge le moteur par d\u00e9faut"}},
        {w->BitBtn_load_dati_motor,
         {"Carica i dati motore da file", "Load the motor data from file",
          "Chargez les donn\u00e9es du moteur \u00e0 partir du fichier"}},
        {w->BitBtn_salva_dati_motor,
         {"Salva i dati motore su file", "Save the motor data on file",
          "Enregistrer les donn\u00e9es du moteur sur fichier"}},
        {w->BitBtn_stato, {"Stato", "State", "\u00c9tat"}},
        {w->BitBtn_oscx, {"Oscilloscopio", "Scope", "Oscilloscope"}},
        {w->BitBtn_oscx_open, {"Apri File Oscilloscopio", "Open File Oscilloscope", "Ouvrir Fichier Oscilloscope"}},
        {w->SpeedButton_bus_remote, {"Controllo locale", "Local control", "Contr\u00f4le local"}},
    };
    for (const H3& h : hints)
        h.control->setToolTip(u(h.text[set_language()]));
    w->ComboBox_DevType->setToolTip("Device");
}
}  // namespace

// ---- data monitor ---------------------------------------------------------------------------

void KX1main_set_motor_units()
{
    TKX1Form_main* w = KX1Form_main;
    if (!w)
        return;
    if (linear()) {
        w->Panel_offset_giro->setMinimumWidth(2 * w->Panel_giri->minimumWidth());
        w->Panel_giri->setVisible(false);
        w->Panel_vel_unit_mis->setText("mm/s");
        w->GroupBox_pos_mis->setTitle(t3(msg_position));
        w->Panel_pos_unit_mis->setText("mm");
        w->Panel_pos_mis_var->setVisible(false);
    } else {
        w->Panel_offset_giro->setMinimumWidth(w->Panel_giri->minimumWidth());
        w->Panel_giri->setVisible(true);
        w->Panel_vel_unit_mis->setText("rpm");
        w->GroupBox_pos_mis->setTitle(t3(msg_position_rot));
        w->Panel_pos_unit_mis->setText("Counts");
        w->Panel_pos_mis_var->setVisible(true);
    }
    // The shadows hold the values last shown. Inverting them makes them differ from those values,
    // so the next refresh rewrites speed and position in the new unit even if the drive stands
    // still.
    M().sh_speed = ~M().sh_speed;
    M().sh_turns = std::int16_t(~M().sh_turns);
    M().sh_offset = std::uint16_t(~M().sh_offset);
}

// Each value has a shadow in M() and its panel is written only when the two differ, which keeps
// the periodic refresh cheap. Mode 0 writes dashes and leaves, mode 1 first spoils the shadows so
// that everything is rewritten, and mode 2 goes straight to the comparisons.
void KX1main_show_live(int mode)
{
    TKX1Form_main* w = KX1Form_main;
    if (!w)
        return;
    const _Ser_Stat st = KX1ser_stat();
    if (mode == 0) {
        KX1main_set_motor_units();
        for (QLabel* l : {w->Panel_taglia_drive, w->Panel_speed, w->Panel_corr, w->Panel_giri, w->Panel_offset_giro,
                          w->Panel_radtemp, w->Panel_pos_mis})
            l->setText("-----");
        // A value never equals its own complement, so these shadows are sure to differ from the
        // present status. Without this, an unchanged value would keep its dashes after the link
        // returns.
        M().sh_speed = ~st.speed;
        M().sh_current = std::int16_t(~st.current);
        M().sh_dcbus = std::uint16_t(~st.bar_value);
        M().sh_turns = std::int16_t(~st.turns);
        M().sh_offset = std::uint16_t(~st.turn_pos);
        M().sh_temp = std::int16_t(~st.heatsink);
        return;
    }
    // Only the two low bits of the options word give the voltage class, so it ranges from 0 to 3
    // while the text table knows just 0 and 1.
    const std::uint8_t size = p0_at<std::uint8_t>(KX1_OFF(drive_size)),
                       vclass = std::uint8_t(p0_u16(KX1_OFF(drive_options)) & 3);
    if (mode == 1) {
        M().sh_size = std::uint8_t(~size);
        M().sh_class = std::uint8_t(~vclass);
        M().sh_speed = ~st.speed;
        M().sh_current = std::int16_t(~st.current);
        M().sh_dcbus = std::uint16_t(~st.bar_value);
        M().sh_turns = std::int16_t(~st.turns);
        M().sh_offset = std::uint16_t(~st.turn_pos);
        M().sh_temp = std::int16_t(~st.heatsink);
    }
    // Size and class come from the parameter image, not from the status, so they wait for the
    // ready flag. The shadows are updated only inside this branch; a refresh forced before the
    // image is ready therefore still takes effect later.
    if ((L().image_flags.load() & KX1_IMG_READY) && (size != M().sh_size || vclass != M().sh_class)) {
        M().sh_size = size;
        M().sh_class = vclass;
        const _Kx1_Size_List& list = kx1size_list_of_line(drive_line());
        static const char* const classes[2][2] = {{"60 V", "60 V"}, {"230 V", "460 V"}};
        QString text = "-----";
        // The size number indexes the list of the current drive line, and a number beyond it
        // leaves the dashes. Classes 2 and 3 show the name without a voltage; on a line other than
        // 0, class 1 adds "[460 V]".
        if (size < list.count) {
            text = QString::fromLatin1(list.recs[size].name);
            if (vclass < 2)
                text += " [" + QString::fromLatin1(classes[drive_line() == 0 ? 0 : 1][vclass]) + "]";
        }
        w->Panel_taglia_drive->setText(text);
    }
    if (st.speed != M().sh_speed) {
        M().sh_speed = st.speed;
        // A linear motor's speed counts in tenths: 1234 is shown as 123.4 mm/s, while a rotary
        // motor shows 1234 rpm.
        w->Panel_speed->setText(linear() ? QString::number(st.speed * 0.1, 'f', 1) : QString::number(st.speed));
    }
    if (st.current != M().sh_current) {
        M().sh_current = st.current;
        // The current arrives in hundredths, so 250 is shown as 2.50.
        w->Panel_corr->setText(QString::number(st.current * 0.01, 'f', 2));
    }
    const bool turns_changed = st.turns != M().sh_turns, offset_changed = st.turn_pos != M().sh_offset;
    if (turns_changed || offset_changed) {
        // Joins the turns as the high and the position within the turn as the low 16 bits of one
        // signed number. Turns 1 with offset 0 give 65536; turns -1 with offset 65535 give -1. The
        // shift is done unsigned so that negative turns cause no trouble.
        const std::int32_t position = std::int32_t(std::uint32_t(std::uint16_t(st.turns)) << 16 | st.turn_pos);
        if (linear()) {
            // The joined number is in hundredths of a millimetre here: 12345 is shown as 123.45.
            w->Panel_offset_giro->setText(QString::number(position * 0.01, 'f', 2));
        } else {
            if (turns_changed)
                w->Panel_giri->setText(QString::number(st.turns));
            if (offset_changed)
                w->Panel_offset_giro->setText(QString::number(st.turn_pos));
            // The sum depends on both parts, so it is rewritten when either one changes, unlike
            // the two panels above.
            w->Panel_pos_mis->setText(QString::number(position));
        }
        M().sh_turns = st.turns;
        M().sh_offset = st.turn_pos;
    }
    if (st.heatsink != M().sh_temp) {
        M().sh_temp = st.heatsink;
        w->Panel_radtemp->setText(QString::number(st.heatsink * 0.1, 'f', 1));
    }
    if (st.bar_value != M().sh_dcbus) {
        M().sh_dcbus = st.bar_value;
        // The bus voltage has no panel in the monitor; a change redraws the status bars instead,
        // provided they exist.
        if (M().stb)
            KX1main_redraw_status_bars();
    }
}

QString KX1main_bus_type_name(std::uint16_t bus_type)
{
    static const char* const names[6] = {"Input/OutPut", "MODBUS", "CanOpen", "EtherCat", "Profinet", "Profibus"};
    return bus_type < 6 ? QString::fromLatin1(names[bus_type]) : QStringLiteral("-----");
}

QString KX1main_ctrl_mode_name(std::uint16_t bus_type, std::int8_t mode)
{
    static const char* const io_names[4][3] = {
        {"[0]Velocit\u00e0", "[0]Speed", "[0]Vitesse"},
        {"[1]Coppia", "[1]Torque", "[1]Couple"},
        {"[2]Asse Elettrico", "[2]Electric Axis", "[2]Axe \u00c9lectrique"},
        {"[3]Posizionatore", "[3]Position", "[3]Positionneur"},
    };
    static const char* const can_names[7] = {"[1]Position", "[2]Velocity",     "[3]Prof. Vel.", "[4]Torque",
                                             "[6]Homing",   "[7]Interpolated", "[-1]GearBox"};
    // The mode is used directly as the table row, so the range test must come first. Bus type 0
    // stops at mode 2 and bus type 1 at mode 3: mode 3 on bus type 0 falls through to the empty
    // text.
    if ((bus_type == 0 && mode >= 0 && mode <= 2) || (bus_type == 1 && mode >= 0 && mode <= 3))
        return u(io_names[mode][set_language()]);
    // These mode numbers have a gap and a negative value, so they are first turned into a position
    // in can_names. KX1can_mode_to_index has to return 0 to 6 here, in the order of that table.
    if (bus_type == 2)
        return QString::fromLatin1(can_names[KX1can_mode_to_index(mode)]);
    return QString();
}

void KX1main_show_control_type()
{
    TKX1Form_main* w = KX1Form_main;
    if (!w)
        return;
    const std::uint32_t colour = drive_answers() ? CL_BLUE : CL_GRAY;
    ui_set_font_color(w->Panel_bus_control_type, colour);
    ui_set_font_color(w->Panel_crtl_type_dat, colour);
    const std::uint16_t bus = bus_type();
    w->Panel_bus_control_type->setText(KX1main_bus_type_name(bus));
    // The mode is byte 3 of the status, read as signed because mode numbers may be negative: 0xFF
    // becomes -1. The bus type comes from the parameter image instead.
    w->Panel_crtl_type_dat->setText(KX1main_ctrl_mode_name(bus, std::int8_t(stat_byte(KX1ser_stat(), 3))));
}

// ---- I/O images -------------------------------------------------------------------------------

unsigned KX1main_output_count() { return drive_line() == 0 ? M().output_count[0] : M().output_count[1]; }

KX1IoCell KX1main_input_cell(unsigned n)
{
    if (n >= 6)
        return invalid_cell();
    const std::uint16_t set = input_set_index();
    const Func* f = &KX1input_function(bus_type(), set, n);
    return cell_of(f, INPUT_ON, INPUT_OFF);
}

KX1IoCell KX1main_output_cell(unsigned n)
{
    // Builds the word from two bytes, low byte first, so the result does not depend on the byte
    // order of the computer: bytes 06 00 give 6.
    auto word = [](std::size_t at) {
        const auto b = p0_at<std::array<std::uint8_t, 2>>(at);
        return std::uint16_t(b[0] | b[1] << 8);
    };
    switch (n) {
    case 0: return list_cell(out0_list, word(262));
    case 1: return drive_line() == 0 ? list_cell(out1_first, word(216)) : list_cell(out1_second, word(216));
    case 2:
        if (drive_line() == 0)
            return invalid_cell();
        // While this bit is set, the cell shows the analog input's name instead of an output
        // function. It is valid but not in use, and both lamp colours are the panel face, so the
        // name is grey and the lamp never lights.
        if (p0_at<std::uint8_t>(594) & 0x04)
            return KX1IoCell{u(msg_analog_aux), true, false, CL_BTNFACE, CL_BTNFACE};
        return list_cell(out2_list, word(218));
    default: return invalid_cell();
    }
}

// Mode 2 redraws only if the bus type, the input set, the output bits, the input bits or the marks
// have changed. Mode 0 blanks the images but leaves the shadows as they are, so mode 1 is needed
// to bring back unchanged values.
void KX1main_show_io(int mode)
{
    if (mode == 0) {
        draw_io(false);
        return;
    }
    const _Ser_Stat st = KX1ser_stat();
    const std::uint16_t bus = bus_type(), set = input_set_index();
    if (mode == 2 && bus == M().sh_bus && set == M().sh_set && st.state[0] == M().sh_out && st.io[0] == M().sh_in &&
        st.io[1] == M().sh_mark)
        return;
    M().sh_bus = bus;
    M().sh_set = set;
    M().sh_out = st.state[0];
    M().sh_in = st.io[0];
    M().sh_mark = st.io[1];
    draw_io(true);
}

void KX1main_size_io_images()
{
    TKX1Form_main* w = KX1Form_main;
    if (!w)
        return;
    // Both geometries must be set before the refresh at the end, because draw_io draws nothing
    // while either height is 0. The refresh is forced, since the new pictures have no cells yet.
    size_image(w->Image_Input, in_geo, "I.0", 6);
    size_image(w->Image_Output, out_geo, "O.0", KX1main_output_count());
    KX1main_show_io((L().image_flags.load() & KX1_IMG_READY) ? 1 : 0);
}

// ---- texts and title ------------------------------------------------------------------------------

void KX1main_set_title()
{
    TKX1Form_main* w = KX1Form_main;
    if (!w)
        return;
    const _Kx1_Ver v = KX1ver_pc_version();
    // The minor number is padded to two digits, so major 3 and minor 7 read 3.07 and cannot be
    // taken for 3.70.
    const QString version =
        t3(msg_version) + ": " + QString::number(v.major) + "." + QStringLiteral("%1").arg(v.minor, 2, 10, QChar('0'));
    if (drive_line() == 0) {
        w->setWindowTitle(u(msg_program_title[0]) + "[KESTA] " + version);
        w->Menu_Ver_Drive->setText("Kesta Drive");
    } else {
        w->setWindowTitle(u(msg_program_title[0]) + "[BRANOL]" + " " + version);
        w->Menu_Ver_Drive->setText("Branol Drive Vex");
    }
}

// The menus, tooltips and I/O names follow set_language(), while the argument goes only to the
// remote bar, the node titles and the page. The language setting must therefore already be
// switched when this is called with the new language.
void KX1main_set_texts(unsigned language)
{
    TKX1Form_main* w = KX1Form_main;
    if (!w)
        return;
    set_menu_texts(w);
    KX1main_remote_set_texts(language);
    KX1main_set_title();
    w->Panel_taglia_drive_str->setText(t3(msg_drive_str));
    w->GroupBoxmonitor_dati->setTitle(t3(msg_monitor));
    w->Panel_crtl_type_str->setText(t3(msg_mode));
    w->Panel_str_current->setText(t3(msg_current));
    w->Panel_str_radtemp->setText("Temp.");
    w->Panel_str_speed->setText(t3(msg_speed));
    // The control-mode names are translated too, so the panel is written again here and not left
    // to a change of mode.
    KX1main_show_control_type();
    w->GroupBox_pos_mis->setTitle(t3(linear() ? msg_position : msg_position_rot));
    w->Panel_pos_unit_mis->setText(linear() ? "mm" : "Counts");
    w->GroupBox_menu->setTitle(t3(msg_menu));
    w->GroupBox_dati_drive->setTitle(t3(msg_drive_data));
    // Tree and page index: 0 while image 0 is the current one, 1 for any other image.
    const int k = Qx.kx1.cur_image == 0 ? 0 : 1;
    KX1main_set_node_titles(k, language);
    page_set_texts(M().cur_node[k], k);
    // The shadows of the I/O display know nothing of the language, so a periodic refresh would
    // keep the old names; mode 1 forces the redraw.
    KX1main_show_io((L().image_flags.load() & KX1_IMG_READY) ? 1 : 0);
}

unsigned KX1main_output_func_count(unsigned out, unsigned line)
{
    switch (out) {
    case 0: return 2;
    case 1: return line == 0 ? 6 : 7;
    case 2: return line == 0 ? 0 : 7;
    default: return 0;
    }
}

const char* const* KX1main_output_func_name(unsigned out, unsigned line, unsigned item)
{
    if (item >= KX1main_output_func_count(out, line))
        return nullptr;
    switch (out) {
    case 0: return out0_list[item]->name;
    case 1: return line == 0 ? out1_first[item]->name : out1_second[item]->name;
    // Only output 2 on a line other than 0 gets here: any other output has the count 0 and has
    // already returned null.
    default: return out2_list[item]->name;
    }
}

// The I/O comparison does not cover the output function numbers, so a changed function alone would
// go unnoticed. A bus type of 0xFFFF, which matches no known type, makes the next periodic refresh
// redraw.
void KX1main_redraw_outputs() { M().sh_bus = 0xFFFF; }
