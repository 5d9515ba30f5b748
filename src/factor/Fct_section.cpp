// Shared sections of the factor pages of both families.
#include "factor/Fct_section.h"

#include <QBoxLayout>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <cstring>

#include "controls/Pagestyle.h"
#include "controls/Utxgraph.h"
#include "core/Globvar.h"
#include "core/Messaggi.h"
#include "core/Utx.h"
#include "core/Vpage.h"
#include "factor/Factor_tool.h"
#include "platform/Uix.h"

namespace {

// An item of a factor-kind combo and the short unit text of its kind.
struct Kind {
    // Both arrays are indexed by the language number: 0 Italian, 1 English, 2 French. The readers
    // below fall back to 1 for a higher number.
    const char* item[3];
    const char* unit[3];
};

// Position kinds of a rotary motor. The row index is the kind byte kept in the record and also the
// combo index, so reordering or inserting rows would change the meaning of stored records. The
// unit texts of rows 0 and 1 are not what show_unit_text displays: it takes the application's unit
// and the user's label instead.
const Kind table_b[11] = {
    {{"[00] Custom (applicazione)", "[00] Custom (application)", "[00] Custom (application)"},
     {"Custom (App)", "Custom (App)", "Custom (App)"}},
    {{"[01] Custom (etichetta)", "[01] Custom (label)", "[01] Custom (label)"},
     {"Custom (Label)", "Custom (Label)", "Custom (Label)"}},
    {{"[02] Counts 16bits(asse motore)", "[02] Counts 16bits(motor shaft)", "[02] Comptes 16bits(axe moteur)"},
     {"Counts", "Counts", "Counts"}},
    {{"[03] Radianti(asse motore)", "[03] Radian (motor shaft)", "[03] Radian (axe moteur)"}, {"Rad", "Rad", "Rad"}},
    {{"[04] Radianti/10 (asse motore)", "[04] Radian/10 (motor shaft)", "[04] Radian/10 (axe moteur)"},
     {"Rad/10", "Rad/10", "Rad/10"}},
    {{"[05] Radianti/10\u00b2 (asse motore)", "[05] Radian/10\u00b2 (motor shaft)",
      "[05] Radian/10\u00b2 (axe moteur)"},
     {"Rad/10\u00b2", "Rad/10\u00b2", "Rad/10\u00b2"}},
    {{"[06] Radianti/10\u00b3 (asse motore)", "[06] Radian/10\u00b3 (motor shaft)",
      "[06] Radian/10\u00b3 (axe moteur)"},
     {"Rad/10\u00b3", "Rad/10\u00b3", "Rad/10\u00b3"}},
    {{"[07] Gradi(asse motore)", "[07] Degee (motor shaft)", "[07] Degr\u00e9 (axe moteur)"}, {"Deg", "Deg", "Deg"}},
    {{"[08] Gradi/10 (asse motore)", "[08] Degee/10 (motor shaft)", "[08] Degr\u00e9/10 (axe moteur)"},
     {"Deg/10", "Deg/10", "Deg/10"}},
    {{"[09] Gradi/10\u00b2 (asse motore)", "[09] Degee/10\u00b2 (motor shaft)",
      "[09] Degr\u00e9/10\u00b2 (axe moteur)"},
     {"Deg/10\u00b2", "Deg/10\u00b2", "Deg/10\u00b2"}},
    {{"[10] Gradi/10\u00b3 (asse motore)", "[10] Degee/10\u00b3 (motor shaft)",
      "[10] Degr\u00e9/10\u00b3 (axe moteur)"},
     {"Deg/10\u00b3", "Deg/10\u00b3", "Deg/10\u00b3"}},
};

// For units written alike in the three languages; the macro is undefined again after the last
// table.
#define SAME(x)                                                                                                        \
    {                                                                                                                  \
        x, x, x                                                                                                        \
    }
// Velocity kinds of a rotary motor. Rows 0 to 10 follow the position kinds in the same order, now
// per second; rows 11 to 18 add rpm and rps, each plain and divided by 10, 100 and 1000.
const Kind table_c[19] = {
    {{"[00] Custom/s (applicazione)", "[00] Custom/s (application)", "[00] Custom/s (application)"},
     SAME("Custom (App)")},
    {{"[01] Custom/s (etichetta)", "[01] Custom/s (label)", "[01] Custom/s (label)"}, SAME("Custom (Label)")},
    {{"[02] Counts/s (asse motore)", "[02] Counts/s 16bits(motor shaft)", "[02] Comptes/s 16bits(axe moteur)"},
     SAME("Counts/s")},
    {{"[03] Radianti/s (asse motore)", "[03] Radian/s (motor shaft)", "[03] Radian/s (axe moteur)"}, SAME("Rad/s")},
    {{"[04] Radianti/(10s) (asse motore)", "[04] Radian/(10s) (motor shaft)", "[04] Radian/(10s) (axe moteur)"},
     SAME("Rad/(10s)")},
    {{"[05] Radianti/(10\u00b2s) (asse motore)", "[05] Radian/(10\u00b2s) (motor shaft)",
      "[05] Radian/(10\u00b2s) (axe moteur)"},
     SAME("Rad/(10\u00b2s)")},
    {{"[06] Radianti/(10\u00b3s) (asse motore)", "[06] Radian/(10\u00b3s) (motor shaft)",
      "[06] Radian/(10\u00b3s) (axe moteur)"},
     SAME("Rad/(10\u00b3s)")},
    {{"[07] Gradi/s (asse motore)", "[07] Degee/s (motor shaft)", "[07] Degr\u00e9/s (axe moteur)"}, SAME("Deg/s")},
    {{"[08] Gradi/(10s) (asse motore)", "[08] Degee/(10s) (motor shaft)", "[08] Degr\u00e9/(10s) (axe moteur)"},
     SAME("Deg/(10s)")},
    {{"[09] Gradi/(10\u00b2s) (asse motore)", "[09] Degee/(10\u00b2s) (motor shaft)",
      "[09] Degr\u00e9/(10\u00b2s) (axe moteur)"},
     SAME("Deg/(10\u00b2s)")},
    {{"[10] Gradi/(10\u00b3s) (asse motore)", "[10] Degee/(10\u00b3s) (motor shaft)",
      "[10] Degr\u00e9/(10\u00b3s) (axe moteur)"},
     SAME("Deg/(10\u00b3s)")},
    {{"[11] RPM (asse motore)", "[11] RPM (motor shaft)", "[11] RPM (axe moteur)"}, SAME("rpm")},
    {{"[12] RPM/10 (asse motore)", "[12] RPM/10 (motor shaft)", "[12] RPM/10 (axe moteur)"}, SAME("rpm/10")},
    {{"[13] RPM/10\u00b2 (asse motore)", "[13] RPM/10\u00b2 (motor shaft)", "[13] RPM/10\u00b2 (axe moteur)"},
     SAME("rpm/10\u00b2")},
    {{"[14] RPM/10\u00b3 (asse motore)", "[14] RPM/10\u00b3 (motor shaft)", "[14] RPM/10\u00b3 (axe moteur)"},
     SAME("rpm/10\u00b3")},
    {{"[15] RPS (asse motore)", "[15] RPS (motor shaft)", "[15] RPS (axe moteur)"}, SAME("rps")},
    {{"[16] RPS/10 (asse motore)", "[16] RPS/10 (motor shaft)", "[16] RPS/10 (axe moteur)"}, SAME("rps/10")},
    {{"[17] RPS/10\u00b2 (asse motore)", "[17] RPS/10\u00b2 (motor shaft)", "[17] RPS/10\u00b2 (axe moteur)"},
     SAME("rps/10\u00b2")},
    {{"[18] RPS/10\u00b3 (asse motore)", "[18] RPS/10\u00b3 (motor shaft)", "[18] RPS/10\u00b3 (axe moteur)"},
     SAME("rps/10\u00b3")},
};

// Acceleration kinds of a rotary motor, numbered as the velocity kinds: kind 11 is rpm there and
// rpm/s here. Some rows spell out three unit texts because the English one has an extra space.
const Kind table_d[19] = {
    {{"[00] Custom/s\u00b2 (applicazione)", "[00] Custom/s\u00b2 (application)", "[00] Custom/s\u00b2 (application)"},
     SAME("Custom (App)")},
    {{"[01] Custom/s\u00b2 (etichetta)", "[01] Custom/s\u00b2 (label)", "[01] Custom/s\u00b2 (label)"},
     SAME("Custom (Label)")},
    {{"[02] Counts/s\u00b2 (asse motore)", "[02] Counts/s\u00b2 16bits(motor shaft)",
      "[02] Comptes/s\u00b2 16bits(axe moteur)"},
     SAME("Counts/s\u00b2")},
    {{"[03] Radianti/s\u00b2 (asse motore)", "[03] Radian/s\u00b2 (motor shaft)", "[03] Radian/s\u00b2 (axe moteur)"},
     SAME("Rad/s\u00b2")},
    {{"[04] Radianti/(10s\u00b2) (asse motore)", "[04] Radian/(10 s\u00b2) (motor shaft)",
      "[04] Radian/(10s\u00b2) (axe moteur)"},
     {"Rad/(10s\u00b2)", "Rad/(10 s\u00b2)", "Rad/(10s\u00b2)"}},
    {{"[05] Radianti/(10\u00b2s\u00b2) (asse motore)", "[05] Radian/(10\u00b2 s\u00b2) (motor shaft)",
      "[05] Radian/(10\u00b2s\u00b2) (axe moteur)"},
     {"Rad/(10\u00b2s\u00b2)", "Rad/(10\u00b2 s\u00b2)", "Rad/(10\u00b2s\u00b2)"}},
    {{"[06] Radianti/(10\u00b3s\u00b2) (asse motore)", "[06] Radian/(10\u00b3 s\u00b2) (motor shaft)",
      "[06] Radian/(10\u00b3s\u00b2) (axe moteur)"},
     {"Rad/(10\u00b3s\u00b2)", "Rad/(10\u00b3 s\u00b2)", "Rad/(10\u00b3s\u00b2)"}},
    {{"[07] Gradi/s\u00b2 (asse motore)", "[07] Degee/s\u00b2 (motor shaft)", "[07] Degr\u00e9/s\u00b2 (axe moteur)"},
     SAME("Deg/s\u00b2")},
    {{"[08] Gradi/(10s\u00b2) (asse motore)", "[08] Degee/(10 s\u00b2) (motor shaft)",
      "[08] Degr\u00e9/(10s\u00b2) (axe moteur)"},
     {"Deg/(10s\u00b2)", "Deg/(10 s\u00b2)", "Deg/(10s\u00b2)"}},
    {{"[09] Gradi/(10\u00b2s\u00b2) (asse motore)", "[09] Degee/(10\u00b2 s\u00b2) (motor shaft)",
      "[09] Degr\u00e9/(10\u00b2s\u00b2) (axe moteur)"},
     {"Deg/(10\u00b2s\u00b2)", "Deg/(10\u00b2 s\u00b2)", "Deg/(10\u00b2s\u00b2)"}},
    {{"[10] Gradi/(10\u00b3s\u00b2) (asse motore)", "[10] Degee/(10\u00b3 s\u00b2) (motor shaft)",
      "[10] Degr\u00e9/(10\u00b3s\u00b2) (axe moteur)"},
     {"Deg/(10\u00b3s\u00b2)", "Deg/(10\u00b3 s\u00b2)", "Deg/(10\u00b3s\u00b2)"}},
    {{"[11] RPM/s (asse motore)", "[11] RPM/s (motor shaft)", "[11] RPM/s (axe moteur)"}, SAME("rpm/s")},
    {{"[12] RPM/(10s) (asse motore)", "[12] RPM/(10s) (motor shaft)", "[12] RPM/(10s) (axe moteur)"},
     SAME("rpm/(10s)")},
    {{"[13] RPM/(10\u00b2s) (asse motore)", "[13] RPM/(10\u00b2s) (motor shaft)", "[13] RPM/(10\u00b2s) (axe moteur)"},
     SAME("rpm/(10\u00b2s)")},
    {{"[14] RPM/(10\u00b3s) (asse motore)", "[14] RPM/(10\u00b3s) (motor shaft)", "[14] RPM/(10\u00b3s) (axe moteur)"},
     SAME("rpm/(10\u00b3s)")},
    {{"[15] RPS/s(asse motore)", "[15] RPS/s (motor shaft)", "[15] RPS/s(axe moteur)"}, SAME("rps/s")},
    {{"[16] RPS/(10s) (asse motore)", "[16] RPS/(10s) (motor shaft)", "[16] RPS/(10s) (axe moteur)"},
     SAME("rps/(10s)")},
    {{"[17] RPS/(10\u00b2s) (asse motore)", "[17] RPS/(10\u00b2s) (motor shaft)", "[17] RPS/(10\u00b2s) (axe moteur)"},
     SAME("rps/(10\u00b2s)")},
    {{"[18] RPS/(10\u00b3s) (asse motore)", "[18] RPS/(10\u00b3s) (motor shaft)", "[18] RPS/(10\u00b3s) (axe moteur)"},
     SAME("rps/(10\u00b3s)")},
};

// Position kinds of a linear motor. Kind 0 means counts here, not the application's unit as it
// does for a rotary motor, so its unit text is taken from this table. Kind 1 is the user's label
// in both families.
const Kind table_e[8] = {
    {{"[00] Counts 16bits(passo polare)", "[00] Counts 16bits(pole pitch)", "[00] Counts 16bits(Pas polaire)"},
     {"Counts", "Step", "Counts"}},
    {{"[01] Custom (etichetta)", "[01] Custom (label)", "[01] Custom (label)"}, SAME("Custom (Label)")},
    {{"[02] millimetri", "[02] millimeters", "[02] mm de"}, SAME("mm")},
    {{"[03] millimetri/10", "[03] millimeters/10", "[03] mm de/10"}, SAME("mm/10")},
    {{"[04] millimetri/10\u00b2", "[04] millimeters/10\u00b2", "[04] mm de/10\u00b2"}, SAME("mm/10\u00b2")},
    {{"[05] micron", "[05] micron", "[05] micron"}, SAME("\u00b5m")},
    {{"[06] micron/10", "[06] micron/10", "[06] micron/10"}, SAME("\u00b5m/10")},
    {{"[07] micron/10\u00b2", "[07] micron/10\u00b2", "[07] micron/10\u00b2"}, SAME("\u00b5m/10\u00b2")},
};

// Velocity kinds of a linear motor, in the order of the position kinds: kind 2 is mm there and
// mm/s here.
const Kind table_f[8] = {
    {{"[00] Counts/s 16bits(passo polare)", "[00] Counts/s 16bits(pole pitch)", "[00] Counts/s 16bits(pas polaire)"},
     SAME("Counts/s")},
    {{"[01] Custom/s (etichetta)", "[01] Custom/s (label)", "[01] Custom/s (label)"}, SAME("Custom/s (Label)")},
    {{"[02] millimetri/s", "[02] millimeters/s", "[02] mm de/s"}, SAME("mm/s")},
    {{"[03] millimetri/(10s)", "[03] millimeters/(10s)", "[03] mm de/(10s)"}, SAME("mm/(10s)")},
    {{"[04] millimetri/(10\u00b2s)", "[04] millimeters/(10\u00b2s)", "[04] mm de/(10\u00b2s)"}, SAME("mm/(10\u00b2s)")},
    {{"[05] micron/s", "[05] micron/s", "[05] micron/s"}, SAME("\u00b5m/s")},
    {{"[06] micron/(10s)", "[06] micron/(10s)", "[06] micron/(10s)"}, SAME("\u00b5m/(10s)")},
    {{"[07] micron/(10\u00b2s)", "[07] micron/(10\u00b2s)", "[07] micron/(10\u00b2s)"}, SAME("\u00b5m/(10\u00b2s)")},
};

// Acceleration kinds of a linear motor, again in the same order, so kind 2 is mm/s².
const Kind table_g[8] = {
    {{"[00] Counts/s\u00b2 16bits(passo polare)", "[00] Counts/s\u00b2 16bits(pole pitch)",
      "[00] Counts/s\u00b2 16bits(pas polaire)"},
     SAME("Counts/s\u00b2")},
    {{"[01] Custom/s\u00b2 (etichetta)", "[01] Custom/s\u00b2 (label)", "[01] Custom/s\u00b2 (label)"},
     SAME("Custom/s\u00b2 (Label)")},
    {{"[02] millimetri/s\u00b2", "[02] millimeters/s\u00b2", "[02] mm de/s\u00b2"}, SAME("mm/s\u00b2")},
    {{"[03] millimetri/(10s\u00b2)", "[03] millimeters/(10s\u00b2)", "[03] mm de/(10s\u00b2)"}, SAME("mm/(10s\u00b2)")},
    {{"[04] millimetri/(10\u00b2s\u00b2)", "[04] millimeters/(10\u00b2s\u00b2)", "[04] mm de/(10\u00b2s\u00b2)"},
     SAME("mm/(10\u00b2s\u00b2)")},
    {{"[05] micron/s\u00b2", "[05] micron/s\u00b2", "[05] micron/s\u00b2"}, SAME("\u00b5m/s\u00b2")},
    {{"[06] micron/(10s\u00b2)", "[06] micron/(10s\u00b2)", "[06] micron/(10s\u00b2)"}, SAME("\u00b5m/(10s\u00b2)")},
    {{"[07] micron/(10\u00b2s\u00b2)", "[07] micron/(10\u00b2s\u00b2)", "[07] micron/(10\u00b2s\u00b2)"},
     SAME("\u00b5m/(10\u00b2s\u00b2)")},
};
#undef SAME

// Keeps the row count beside the pointer, since a plain pointer no longer knows the length of its
// array. The counts are written by hand and must follow any change in the number of rows.
struct KindTable {
    const Kind* rows;
    int count;
};
// The index is the quantity q used throughout the section: 0 position, 1 velocity, 2 acceleration.
// The combos, unit panels and kind bytes follow the same order.
const KindTable rotary_tables[3] = {{table_b, 11}, {table_c, 19}, {table_d, 19}};
const KindTable linear_tables[3] = {{table_e, 8}, {table_f, 8}, {table_g, 8}};

Msg3 txt_position = {"Posizione", "Position", "Position"};
Msg3 txt_velocity = {"Velocit\u00e0", "Velocity", "Vitesse"};
Msg3 txt_acceleration = {"Accelerazione", "Acceleration", "Acc\u00e9l\u00e9ration"};
Msg3 txt_open = {"Apri", "Open", "Ouvrir"};
Msg3 txt_save = {"Salva", "Save", "Enregist."};
Msg3 txt_turns = {"Giri motore", "Motor revolutions", "Tours de moteur"};
Msg3 txt_pole_pitches = {"Passi polari", "Pole pitches", "Pas polaires"};
Msg3 txt_units = {"Unit\u00e0 di misura", "Unit of measure", "Unit\u00e9 de mesure"};
Msg3 txt_custom_label = {"Custom (etichetta)", "Custom (label)", "Custom (label)"};
Msg3 txt_label = {"Etichetta", "Label", "Label"};
Msg3 txt_calc = {"Calcola fattori", "Calculates fact.", "Calcule fact."};
Msg3 txt_counts_rev = {"Impulsi/giro [Normalizzati]", "Counts/rev [Normalized]", "Impulsions/tour [normalis\u00e9]"};
Msg3 txt_saved = {"Dati Salvati", "Data Saved", "Donn\u00e9es Enregistr\u00e9es"};

QPushButton* button(QWidget* parent, QHBoxLayout* bar, const char* name)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromUtf8(name));
    b->setFont(ui_arial_px(14));
    bar->addWidget(b);
    return b;
}

// Letters, backspace and Enter reach the label edit.
class LetterFilter : public QObject {
public:
    using QObject::QObject;
    // A key press that carries no text, such as an arrow key, passes untouched. Otherwise a single
    // ASCII character goes to the letter filter, which clears a key it refuses; a non-ASCII
    // character or a longer text enters as 0. Returning true for key 0 swallows the event, so the
    // edit never sees it.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const QString t = static_cast<QKeyEvent*>(e)->text();
            if (!t.isEmpty()) {
                char key = t.size() == 1 && t[0].unicode() < 0x80 ? char(t[0].unicode()) : 0;
                utx_filter_key_letters(key);
                if (key == 0)
                    return true;
            }
        }
        return QObject::eventFilter(o, e);
    }
};

// The length search stops at the size of the array, so a label that fills it without a closing
// zero is still read within bounds. Latin-1 matches the encoding used when the label is stored.
QString label_text(const _Fct_Set& r) { return QString::fromLatin1(r.label, int(qstrnlen(r.label, sizeof r.label))); }

// Steps from the position kind to its neighbours, so the record must keep the position, velocity
// and acceleration kinds as three adjacent bytes in that order, once for each motor family. With q
// = 2 the result is the byte two places after the position kind. Since the families have separate
// bytes, changing the motor type does not overwrite the other family's choice.
std::uint8_t* kind_field(_Fct_Set& r, bool linear, unsigned q)
{
    return linear ? (&r.pos_kind_lin + q) : (&r.pos_kind_rot + q);
}

// A row at the bottom of a container with a row layout.
void add_row(QWidget* into, QWidget* row)
{
    // Only a box layout can take the row at its end; in a container without one, the row stays a
    // child widget that no layout places.
    if (auto* rows = qobject_cast<QBoxLayout*>(into->layout()))
        rows->addWidget(row);
}

}  // namespace

// Frees the editors before the mechanics section. In Fct_page this base is listed after Descpage
// and is therefore destroyed first, so the page's widgets still exist while these objects go. The
// widgets created with new belong to their Qt parents and are not deleted here.
Fct_section::~Fct_section()
{
    label_units.reset();
    label_turns.reset();
    mech.reset();
}

Upanel* fct_add_host(QWidget* into, const char* name)
{
    auto* panel = new Upanel(into);
    panel->setObjectName(QString::fromUtf8(name));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setFont(ui_arial_px(15));
    panel->setMinimumHeight(30);
    ui_set_font_color(panel, CL_BLACK);
    add_row(into, panel);
    return panel;
}

// The vertical layout has to be set on the new box here, because add_row, and so fct_add_host,
// places children only in a container that already has a box layout.
QGroupBox* fct_add_box(QWidget* into, const char* name)
{
    auto* box = new QGroupBox(into);
    box->setObjectName(QString::fromUtf8(name));
    box->setFont(ui_arial_px(15, true));
    ui_set_font_color(box, CL_NAVY);
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(8, 14, 8, 8);
    rows->setSpacing(6);
    add_row(into, box);
    return box;
}

// Creates all controls of the section and connects them; it must run once before any other method,
// as those use the control pointers without a check. The page is the context object of the
// connections, so Qt drops them when the page is destroyed.
void Fct_section::fct_build(Vpage* page, QGroupBox* group, QGroupBox* fbox, int img)
{
    page_ = page;
    // Folds the index to 0 or 1, so any value other than 1 selects the first record.
    fct_image_ = img == 1 ? 1 : 0;
    const int image = fct_image_;
    factor_box = fbox;
    auto* bar_host = new QWidget(factor_box);
    auto* bar = new QHBoxLayout(bar_host);
    bar->setContentsMargins(0, 0, 0, 0);
    BitBtn_calcola_fattori = button(bar_host, bar, "BitBtn_calcola_fattori");
    BitBtn_open = button(bar_host, bar, "BitBtn_open");
    BitBtn_save = button(bar_host, bar, "BitBtn_save");
    bar->addStretch(1);
    add_row(factor_box, bar_host);
    Panel_Impulsi_giro_Normalizzati = fct_add_host(factor_box, "Panel_Impulsi_giro_Normalizzati");
    Panel_encoder_risoluzione_giro_dat =
        pagestyle_value_panel(Panel_Impulsi_giro_Normalizzati, "Panel_encoder_risoluzione_giro_dat", 120);
    // A fixed text, not read from the drive image: one normalized turn is 2^16 = 65536 counts, the
    // 16-bit counts that the kind tables name.
    Panel_encoder_risoluzione_giro_dat->setText(QStringLiteral("65536"));
    Panel_Impulsi_giro_Normalizzati->addRight(Panel_encoder_risoluzione_giro_dat);

    // The callback redraws unit panels that are created only further down, so it must not be
    // called until this method has finished.
    mech = std::make_unique<Fct_mechanics>(group, page, image, [this] { show_unit_texts(); });

    GroupBox_unita_di_misura = fct_add_box(group, "GroupBox_unita_di_misura");
    // Holds the addresses of the member pointers, so one loop can create the three rows and store
    // each control in its own member.
    struct Unit {
        const char *panel, *box, *text;
        Upanel** host;
        QComboBox** combo;
        QLabel** label;
    } units[3] = {
        {"Panel_position", "ComboBox_pos_unit_mis", "Panel_unita_pos_mis_mot", &Panel_position, &ComboBox_pos_unit_mis,
         &Panel_unita_pos_mis_mot},
        {"Panel_velocita", "ComboBox_vel_unit_mis", "Panel_unita_vel_mis_mot", &Panel_velocita, &ComboBox_vel_unit_mis,
         &Panel_unita_vel_mis_mot},
        {"Panel_accel", "ComboBox_acc_unit_mis", "Panel_unita_acc_mis_mot", &Panel_accel, &ComboBox_acc_unit_mis,
         &Panel_unita_acc_mis_mot},
    };
    // The loop index becomes the quantity q of the handler. The lambda captures it by value,
    // because the variable is gone by the time a signal arrives.
    for (unsigned q = 0; q < 3; ++q) {
        Unit& u = units[q];
        *u.host = fct_add_host(GroupBox_unita_di_misura, u.panel);
        *u.combo = new QComboBox(*u.host);
        (*u.combo)->setObjectName(QString::fromUtf8(u.box));
        (*u.combo)->setFont(ui_arial_px(14));
        (*u.combo)->setFixedWidth(330);
        (*u.host)->addRight(*u.combo);
        *u.label = pagestyle_value_panel(*u.host, u.text, 140);
        // The custom label is the user's text: never read as markup.
        (*u.label)->setTextFormat(Qt::PlainText);
        (*u.host)->addRight(*u.label);
        QObject::connect(*u.combo, qOverload<int>(&QComboBox::currentIndexChanged), page,
                         [this, q](int) { ComboBox_unit_misChange(q); });
    }

    GroupBox_custom_label = fct_add_box(group, "GroupBox_custom_label");
    Panel_label = fct_add_host(GroupBox_custom_label, "Panel_label");
    Edit_label_unit_mis_str = new QLineEdit(Panel_label);
    Edit_label_unit_mis_str->setObjectName(QStringLiteral("Edit_label_unit_mis_str"));
    Edit_label_unit_mis_str->setFixedWidth(90);
    // Five characters is also the limit that Edit_label_unit_mis_strChange accepts before it
    // copies into the record; change both together, within the size of the label array.
    Edit_label_unit_mis_str->setMaxLength(5);
    // The edit is the parent of the filter, so the filter is freed together with it.
    Edit_label_unit_mis_str->installEventFilter(new LetterFilter(Edit_label_unit_mis_str));
    Panel_label->addRight(Edit_label_unit_mis_str);
    QObject::connect(Edit_label_unit_mis_str, &QLineEdit::textChanged, page,
                     [this] { Edit_label_unit_mis_strChange(); });
    FlowPanel_label_dat_input = fct_add_host(GroupBox_custom_label, "FlowPanel_label_dat_input");
    // The editor is given the address of the field in the record, so the record must stay in place
    // as long as the editor lives. The null change function means that no handler of this section
    // runs when the value changes.
    label_units =
        std::make_unique<MemoUpDwx<std::uint16_t>>(FlowPanel_label_dat_input, &rec().label_units, std::int16_t(image),
                                                   65535, 1, 0, 90, 0, MemoUpDwx<std::uint16_t>::ChangeFn(nullptr));
    FlowPanel_label_unit_mis_rev = fct_add_host(GroupBox_custom_label, "FlowPanel_label_unit_mis_rev");
    label_turns = std::make_unique<MemoUpDwx<std::uint16_t>>(FlowPanel_label_unit_mis_rev, &rec().label_turns,
                                                             std::int16_t(image), 65535, 1, 0, 90, 0,
                                                             MemoUpDwx<std::uint16_t>::ChangeFn(nullptr));
    // Left without text here, because the wording depends on the motor type; show_units fills it
    // with motor revolutions or pole pitches.
    Panel_label_unit_mis_rev = pagestyle_value_panel(FlowPanel_label_unit_mis_rev, "Panel_label_unit_mis_rev", 150);
    FlowPanel_label_unit_mis_rev->addRight(Panel_label_unit_mis_rev);

    // The call goes through the virtual method, so the page's own override computes the factors
    // and opens its dialog.
    QObject::connect(BitBtn_calcola_fattori, &QPushButton::clicked, page, [this] { BitBtn_calcola_fattoriClick(); });
    QObject::connect(BitBtn_open, &QPushButton::clicked, page, [this] { BitBtn_openClick(); });
    QObject::connect(BitBtn_save, &QPushButton::clicked, page, [this] { BitBtn_saveClick(); });
}

// Picks the text from the stored kind, not from the combo. With the label "mm", kind 1 gives "mm"
// for position, "mm/s" for velocity and "mm/s²" for acceleration. Kind 0 of a rotary motor asks
// the factor tool for the application's unit, while kind 0 of a linear motor reads its table row.
void Fct_section::show_unit_text(unsigned q)
{
    QLabel* panels[3] = {Panel_unita_pos_mis_mot, Panel_unita_vel_mis_mot, Panel_unita_acc_mis_mot};
    static const char* const label_suffix[3] = {"", "/s", "/s\u00b2"};
    _Fct_Set& r = rec();
    const bool linear = fct_motor_type() == FCT_MOTOR_LINEAR;
    const unsigned k = *kind_field(r, linear, q);
    const KindTable& t = linear ? linear_tables[q] : rotary_tables[q];
    // Stays empty when the kind lies beyond the table, for example kind 9 with the 8 rows of a
    // linear motor, so the panel is cleared rather than left with an old unit.
    QString text;
    if (k == 1)
        text = label_text(r) + QString::fromUtf8(label_suffix[q]);
    else if (!linear && k == 0)
        text = factor_tool_get_unit_str(r, q);
    else if (int(k) < t.count)
        text = QString::fromUtf8(t.rows[k].unit[set_language() <= 2 ? set_language() : 1]);
    panels[q]->setText(text);
}

void Fct_section::show_unit_texts()
{
    for (unsigned q = 0; q < 3; ++q)
        show_unit_text(q);
}

// Refills the three combos from scratch, since their items depend on both the motor type and the
// language. It leaves the unit panels alone, so callers follow it with show_unit_texts.
void Fct_section::show_units()
{
    const std::uint16_t t = fct_motor_type();
    const bool linear = t == FCT_MOTOR_LINEAR;
    mech->show_motor(t, pole_pitch());
    QComboBox* combos_q[3] = {ComboBox_pos_unit_mis, ComboBox_vel_unit_mis, ComboBox_acc_unit_mis};
    const unsigned lang = set_language() <= 2 ? set_language() : 1;
    for (unsigned q = 0; q < 3; ++q) {
        const KindTable& tab = linear ? linear_tables[q] : rotary_tables[q];
        QComboBox* c = combos_q[q];
        // Clearing and refilling moves the current index: the first item added to an empty combo
        // becomes current. Without the blocker, ComboBox_unit_misChange would be called with these
        // passing indexes.
        const QSignalBlocker block(c);
        c->clear();
        for (int i = 0; i < tab.count; ++i)
            c->addItem(QString::fromUtf8(tab.rows[i].item[lang]));
        const int k = *kind_field(rec(), linear, q);
        // A stored kind that the table does not have shows as no selection, and the record keeps
        // its value.
        c->setCurrentIndex(k < tab.count ? k : -1);
    }
    Panel_label_unit_mis_rev->setText(msg3(linear ? txt_pole_pitches : txt_turns));
}

// The combo index is stored directly as the kind, which works because the items were added in
// table order; the highest, 18, fits the byte.
void Fct_section::ComboBox_unit_misChange(unsigned q)
{
    QComboBox* combos_q[3] = {ComboBox_pos_unit_mis, ComboBox_vel_unit_mis, ComboBox_acc_unit_mis};
    const int i = combos_q[q]->currentIndex();
    // While the program fills the controls a change is no choice of the user, and index -1 means
    // that nothing is selected; neither may reach the record.
    if (page_->filling() || i < 0)
        return;
    *kind_field(rec(), fct_motor_type() == FCT_MOTOR_LINEAR, q) = std::uint8_t(i);
    show_unit_text(q);
}

void Fct_section::Edit_label_unit_mis_strChange()
{
    // Latin-1 gives one byte per character, so the byte count can be compared with the
    // five-character limit. The check comes before the record is touched, so a longer text leaves
    // the stored label as it was.
    const QByteArray text = Edit_label_unit_mis_str->text().toLatin1();
    if (text.size() > 5)
        return;
    _Fct_Set& r = rec();
    // The whole array is cleared first, or a shorter label would keep the tail of the old one:
    // "mm" typed over "abcde" would read back as "mmcde".
    std::memset(r.label, 0, sizeof r.label);
    std::memcpy(r.label, text.constData(), std::size_t(text.size()));
    const bool linear = fct_motor_type() == FCT_MOTOR_LINEAR;
    // Only units of kind 1 show the label, so the other panels need no redraw.
    for (unsigned q = 0; q < 3; ++q)
        if (*kind_field(r, linear, q) == 1)
            show_unit_text(q);
}

void Fct_section::BitBtn_openClick()
{
    UiFileRequest req;
    req.save = false;
    req.caption = msg3(txt_open);
    req.folder = QString::fromStdString(Qx.cm.drive_folder);
    req.filter = QStringLiteral("Factor  files (*.ftl)");
    const QString name = ui_file_dialog(page_, req);
    // A cancelled dialog returns an empty name; in that case, or when the file does not exist, the
    // record stays unchanged.
    if (name.isEmpty() || !QFileInfo::exists(name))
        return;
    // The load writes straight into the record of this image, behind the back of the controls, so
    // after a success the whole page is filled again.
    if (factor_tool_load_file(name.toStdString(), rec()))
        page_->show_values();
}

void Fct_section::BitBtn_saveClick()
{
    const QString folder = QString::fromStdString(Qx.cm.drive_folder);
    // The folder is created before the dialog opens, so that the dialog can start in it. mkpath
    // also makes missing parent folders and accepts one that already exists.
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    UiFileRequest req;
    req.save = true;
    req.caption = msg3(txt_save);
    req.folder = folder;
    req.filter = QStringLiteral("Factor files (*.ftl)");
    const QString name = ui_file_dialog(page_, req);
    if (name.isEmpty())
        return;
    // A failed write has shown its error; "saved" would be false then.
    if (factor_tool_save_file(name.toStdString(), rec()))
        ui_message_box(page_, msg3(txt_saved) + " !", msg3(msg_caption_attention), UI_ICON_INFO);
}

// Fills every shared control from the record. The caller must hold a Filling guard, as
// Fct_page::on_show does, because the change handlers use filling() to tell the program's changes
// from the user's. The unit texts come after the combos and the application units they describe.
void Fct_section::show_shared_values()
{
    mech->show_fields();
    show_units();
    mech->show_app_units();
    mech->show_length_units();
    show_unit_texts();
    label_units->show_value();
    label_turns->show_value();
    // Setting the text would emit textChanged and make Edit_label_unit_mis_strChange write the
    // label back into the record it was just read from.
    const QSignalBlocker block(Edit_label_unit_mis_str);
    Edit_label_unit_mis_str->setText(label_text(rec()));
}

void Fct_section::set_shared_texts()
{
    GroupBox_unita_di_misura->setTitle(msg3(txt_units));
    Panel_position->setCaption(msg3(txt_position));
    Panel_velocita->setCaption(msg3(txt_velocity));
    Panel_accel->setCaption(msg3(txt_acceleration));
    GroupBox_custom_label->setTitle(msg3(txt_custom_label));
    Panel_label->setCaption(msg3(txt_label));
    BitBtn_calcola_fattori->setText(msg3(txt_calc));
    BitBtn_open->setText(msg3(txt_open));
    BitBtn_save->setText(msg3(txt_save));
    Panel_Impulsi_giro_Normalizzati->setCaption(msg3(txt_counts_rev));
    // The field's address is passed besides its value, because the caption of the pole pitch is
    // looked up by image field.
    mech->set_texts(fct_motor_type(), pole_pitch(), fct_pole_pitch_field());
    // The combo items are texts too, so a change of language has to rebuild them and then redraw
    // the unit panels.
    show_units();
    show_unit_texts();
}

// Copies four bytes out of the image, since the field has no guaranteed alignment there. The value
// is taken in the byte order of the host and is read afresh at each call, so it follows changes to
// the image.
std::uint32_t Fct_section::pole_pitch() const
{
    std::uint32_t pitch;
    std::memcpy(&pitch, fct_pole_pitch_field(), 4);
    return pitch;
}
