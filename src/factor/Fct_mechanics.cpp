// The machine description of a factor page.
#include "factor/Fct_mechanics.h"

#include <QBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "core/Messaggi.h"
#include "controls/Pagestyle.h"
#include "controls/Utxgraph.h"
#include "core/Vpage.h"
#include "factor/Factor_tool.h"
#include "platform/Uix.h"

namespace {

// Builds and runs the part of a factor page that edits one image's machine description:
// application kind, gear ratio, dimensions and units. The constructor lays out nine sheets, ties
// the number editors to fields of the record from rec() and connects the signals last; it leaves
// the captions and combo lists empty, so set_texts has to run before the page is usable. The show
// methods carry the record to the widgets with combo and tab signals blocked, while the change
// handlers carry a user's choice back to the record, refresh what depends on it and call
// units_changed_. An item's position in a combo is the number stored in the record, so item order
// must not change.
Msg3 items_app[8] = {
    {"0 - Asse disco (misura angolare)", "0 - Disk axis (angular measurement)", "0 - Axe du disque (mesure d'angle)"},
    {"1 - Asse disco (misura lineare)", "1 - Disk axis (linear measurement)",
     "1 - Axe du disque (mesure lin\u00e9aire)"},
    {"2 - Asse nastro (cinghia piatta)", "2 - Axis conveyor belt (flat belts)",
     "2 - Convoyeur \u00e0 bande axe (Courroie plate)"},
    {"3 - Asse nastro (cinghia dentata)", "3 - Axis conveyor belt (toothed belt)",
     "3 - Convoyeur \u00e0 bande axe (courroie crant\u00e9e)"},
    {"4 - Asse trasmissione (cinghia piatta)", "4 - Transmission axis  (flat belts)",
     "4 - Axe de transmission (Courroie plate)"},
    {"5 - Asse trasmissione (cinghia dentata)", "5 - Transmission axis  (toothed belt)",
     "5 - Axe de transmission (courroie crant\u00e9e)"},
    {"6 - Asse con vite senza fine", "6 - Axis with worm", "6 - Axe avec le ver"},
    {"7 - Asse con motore albero cavo", "7 - Axis motor with hollow shaft", "7 - Moteur de l'axe avec arbre creux"},
};

// The index into a Msg3 is the value of set_language(): 0 Italian, 1 English, 2 French.
Msg3 txt_motor = {"Motore", "Motor", "Moteur"};
Msg3 txt_load = {"Carico", "Load", "Charger"};
Msg3 txt_diameter = {"Diametro", "Diameter", "Diam\u00e8tre"};
Msg3 txt_teeth = {"Numero denti", "Number teeth", "Nombre de dents"};
Msg3 txt_tooth_pitch = {"Passo denti", "Tooth pitch", "Pas de denture"};
Msg3 txt_screw = {"Passo vite", "Screw pitch", "Pas de vise"};
Msg3 txt_gear_box = {"Rapporto albero motore", "Ratio motor shaft", "L'arbre du moteur rapport"};
Msg3 txt_data_box = {"Dati trasmissione", "Data transmission", "La transmission des donn\u00e9es"};
Msg3 txt_app_units = {"Unit\u00e0 di misura applicazione", "Units of measurement application",
                      "Unit\u00e9s d'application de la mesure"};
Msg3 txt_pos = {"Posizione", "Position", "Position"};
Msg3 txt_vel = {"Velocit\u00e0", "Velocity", "Vitesse"};
Msg3 txt_acc = {"Accel.", "Accel.", "Acc\u00e9l."};
// Stands in place of the application combo while the motor is a linear one.
Msg3 txt_linear = {"Motore lineare", "PM Linear Motor", "Lin\u00e9aire, Aimants Permanents"};
Msg3 txt_application = {"Applicazione", "Application", "Application"};
Msg3 txt_app_type = {"Tipo applicazione", "Application type", "Type d'application"};

// A row at the bottom of a container with a row layout.
void add_row(QWidget* into, QWidget* row)
{
    // A container without a box layout gets no row: the widget stays its child but is not placed
    // by a layout.
    if (auto* rows = qobject_cast<QBoxLayout*>(into->layout()))
        rows->addWidget(row);
}

// Puts a titled group at the bottom of its container. The vertical layout made here is what
// add_row later finds when rows are added to the group, so a group without it would not arrange
// its rows.
QGroupBox* box(QWidget* into, const char* name)
{
    auto* b = new QGroupBox(into);
    b->setObjectName(QString::fromUtf8(name));
    b->setFont(ui_arial_px(15, true));
    ui_set_font_color(b, CL_NAVY);
    auto* rows = new QVBoxLayout(b);
    rows->setContentsMargins(8, 14, 8, 8);
    rows->setSpacing(6);
    add_row(into, b);
    return b;
}

// Only creates the combo; the caller puts it in its row with addRight and connects it. Its items
// come later, from set_texts or show_app_units.
QComboBox* combo(QWidget* parent, const char* name, int width)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromUtf8(name));
    c->setFont(ui_arial_px(14));
    c->setFixedWidth(width);
    ui_set_font_color(c, CL_BLACK);
    return c;
}

// Shows a stored value without running the change handler, which would otherwise write to the
// record and report a change nobody made. A value past the last item clears the selection: 9 in a
// list of 8 gives -1, and so does any value while the list is still empty.
void select(QComboBox* c, int index)
{
    const QSignalBlocker block(c);
    c->setCurrentIndex(index < c->count() ? index : -1);
}

}  // namespace

// True while the page is filling its widgets; the change handlers then leave the record alone.
// Without a page it is false, so changes count.
bool Fct_mechanics::busy() const { return page_ && page_->filling(); }

// Creates the framed row that carries a caption and an editor or combo. The object name matters
// beyond styling: the constructor finds rows again by it to register their captions.
Upanel* Fct_mechanics::host(QWidget* into, const char* name)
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

// Adds a 16-bit editor bound to the address of a record field. own16_ owns the editor, while
// edits16 holds a plain pointer for show_fields, so an editor must not be dropped from the first
// and left in the second.
void Fct_mechanics::add16(QWidget* into, const char* name, std::uint16_t* field)
{
    Upanel* h = host(into, name);
    own16_.push_back(std::make_unique<MemoUpDwx<std::uint16_t>>(h, field, std::int16_t(image_), 65535, 1, 0, 70, 0,
                                                                MemoUpDwx<std::uint16_t>::ChangeFn(nullptr)));
    edits16.push_back(own16_.back().get());
}

// Same ownership as add16, with an optional unit label at the right. When unit is given, it
// receives the new label, which also joins length_units so that show_length_units can rewrite it;
// the caller then gives it its object name. With nullptr the row has no unit.
void Fct_mechanics::add32(QWidget* into, const char* name, std::uint32_t* field, QLabel** unit)
{
    Upanel* h = host(into, name);
    own32_.push_back(std::make_unique<MemoUpDwx<std::uint32_t>>(h, field, std::int16_t(image_), 1000000, 1, 3, 0, 0,
                                                                MemoUpDwx<std::uint32_t>::ChangeFn(nullptr)));
    edits32.push_back(own32_.back().get());
    if (unit) {
        *unit = pagestyle_value_panel(h, "", 60);
        h->addRight(*unit);
        length_units.push_back(*unit);
    }
}

// Any image other than 1 is taken as 0, so 2 edits image 0. Widgets that need a text are collected
// in captions_ with their Msg3, and set_texts applies them, which lets the language change without
// rebuilding. The signals are connected after the sheets exist, because adding the first tab
// already changes the current index and would call show_fields on a half-built page.
Fct_mechanics::Fct_mechanics(QWidget* into, const Vpage* page, int image, std::function<void()> units_changed)
    : page_(page), image_(image == 1 ? 1 : 0), units_changed_(std::move(units_changed))
{
    // The editors get addresses inside this record, so it has to be a reference to the real one
    // and not a copy.
    _Fct_Set& r = rec();
    GroupBox_application = box(into, "GroupBox_application");
    captions_.emplace_back(GroupBox_application, txt_application);
    Panel_application_type = host(GroupBox_application, "Panel_application_type");
    captions_.emplace_back(Panel_application_type, txt_app_type);
    ComboBox_appl_mot_rotativo = combo(Panel_application_type, "ComboBox_appl_mot_rotativo", 320);
    Panel_application_type->addRight(ComboBox_appl_mot_rotativo);
    Panel_type_appl_mot_linerare = pagestyle_value_panel(Panel_application_type, "Panel_type_appl_mot_linerare", 320);
    Panel_application_type->addRight(Panel_type_appl_mot_linerare);
    captions_.emplace_back(Panel_type_appl_mot_linerare, txt_linear);

    PageControl_factor_tool = new QTabWidget(GroupBox_application);
    PageControl_factor_tool->setObjectName(QStringLiteral("PageControl_factor_tool"));
    // With the tab bar hidden, the visible sheet follows the application kind or the motor type,
    // set in code.
    PageControl_factor_tool->tabBar()->hide();
    add_row(GroupBox_application, PageControl_factor_tool);
    // The position is the tab index: 0 to 7 equal the application kind, and 8 is the linear
    // motor's sheet although its name carries 99.
    static const char* const sheet_names[9] = {"TabSheet_00_asse_disco_misura_angolare",
                                               "TabSheet_01_asse_disco_misura_lineare",
                                               "TabSheet_02_asse_nastro_cinghia_piatta",
                                               "TabSheet_03_asse_nastro_cinghia_dentata",
                                               "TabSheet_04_asse_trasmissione_cinghia_piatta",
                                               "TabSheet_05_asse_trasmissione_cinghia_dentata",
                                               "TabSheet_06_asse_rotativo_vite_senza_fine",
                                               "TabSheet_07_asse_rotativo_albero_cavo",
                                               "TabSheet_99_asse_lineare"};
    // Seven entries for the sheets with a gear ratio, 0 to 6; the k < 7 test below keeps the index
    // inside the table.
    static const char* const suffix[7] = {"00_asse_disco_misura_angolare",       "01_asse_disco_misura_lineare",
                                          "02_asse_nastro_cinghia_piatta",       "03_asse_nastro_cinghia_dentata",
                                          "04_asse_trasmissione_cinghia_piatta", "05_asse_trasmissione_cinghia_dentata",
                                          "06_asse_rotativo_vite_senza_fine"};
    // The null entry marks sheet 0, which has a gear ratio but no transmission data.
    static const char* const data_names[9] = {nullptr,
                                              "GroupBox_dati_trasmissione_01",
                                              "GroupBox_dati_trasmissione_02",
                                              "GroupBox_dati_trasmissione_03",
                                              "GroupBox_dati_trasmissione_04",
                                              "GroupBox_dati_trasmissione_05",
                                              "GroupBox_dati_trasmissione_06",
                                              "GroupBox_dati_trasmissione_07",
                                              "GroupBox_dati_trasmissione_99"};
    // Reused by each dimension row: add32 overwrites it, so the label must be named before the
    // next call that passes it.
    QLabel* unit = nullptr;
    for (int k = 0; k < 9; ++k) {
        auto* sheet = new QWidget;
        sheet->setObjectName(QString::fromUtf8(sheet_names[k]));
        // The sheet owns this layout, and box() finds it through add_row.
        new QVBoxLayout(sheet);
        PageControl_factor_tool->addTab(sheet, QString::number(k));
        sheets.push_back(sheet);
        // All seven gear groups edit the same two fields, gear_motor and gear_load. A ratio
        // entered on sheet 0 therefore also applies on sheet 3, whose editors have to be refreshed
        // when that sheet comes up.
        if (k < 7) {
            // Kept in a named variable so that the buffer behind constData() lives until box() has
            // copied the name.
            const QByteArray gb = "GroupBox_gear_mot_0" + QByteArray::number(k);
            QGroupBox* g = box(sheet, gb.constData());
            captions_.emplace_back(g, txt_gear_box);
            const QByteArray mot = QByteArray("FlowPanel_gear_mot_") + suffix[k];
            const QByteArray load = QByteArray("FlowPanel_gear_load_") + suffix[k];
            add16(g, mot.constData(), &r.gear_motor);
            // add16 returns nothing, so the row is looked up by the name it was just given; both
            // must be spelled alike.
            captions_.emplace_back(g->findChild<Upanel*>(QString::fromUtf8(mot)), txt_motor);
            add16(g, load.constData(), &r.gear_load);
            captions_.emplace_back(g->findChild<Upanel*>(QString::fromUtf8(load)), txt_load);
        }
        if (!data_names[k])
            continue;
        QGroupBox* d = box(sheet, data_names[k]);
        captions_.emplace_back(d, txt_data_box);
        // Finds a row of this data box by name. A name that matches no row gives null, which
        // set_texts skips, so a typing slip shows up only as a missing caption.
        auto named = [d](const char* name) { return d->findChild<Upanel*>(QString::fromUtf8(name)); };
        switch (k) {
        case 1:
            add32(d, "FlowPanel_diametro_adl_01_asse_disco_misura_lineare", &r.disc_diameter, &unit);
            unit->setObjectName(QStringLiteral("Panel_unita_mis_01_asse_disco_misura_lineare"));
            captions_.emplace_back(named("FlowPanel_diametro_adl_01_asse_disco_misura_lineare"), txt_diameter);
            break;
        case 2:
            add32(d, "FlowPanel_diametro_ancp_02_asse_nastro_cinghia_piatta", &r.roller_diameter, &unit);
            unit->setObjectName(QStringLiteral("Panel_unita_mis_02_asse_nastro_cinghia_piatta"));
            captions_.emplace_back(named("FlowPanel_diametro_ancp_02_asse_nastro_cinghia_piatta"), txt_diameter);
            break;
        case 3:
            add32(d, "FlowPanel_passo_denti_03_asse_nastro_cinghia_dentata", &r.belt_pitch, &unit);
            unit->setObjectName(QStringLiteral("Panel_unita_mis_03_asse_nastro_cinghia_dentata"));
            captions_.emplace_back(named("FlowPanel_passo_denti_03_asse_nastro_cinghia_dentata"), txt_tooth_pitch);
            add16(d, "FlowPanel_num_denti_ancd_03_asse_nastro_cinghia_dentata", &r.belt_teeth);
            captions_.emplace_back(named("FlowPanel_num_denti_ancd_03_asse_nastro_cinghia_dentata"), txt_teeth);
            break;
        case 4:
            // Both diameters are entered without a unit label, so this sheet takes no part in
            // show_length_units.
            add32(d, "FlowPanel_diametro1_atcp_04_asse_trasmissione_cinghia_piatta", &r.d1, nullptr);
            captions_.emplace_back(named("FlowPanel_diametro1_atcp_04_asse_trasmissione_cinghia_piatta"), txt_diameter);
            add32(d, "FlowPanel_diametro2_atcp_04_asse_trasmissione_cinghia_piatta", &r.d2, nullptr);
            captions_.emplace_back(named("FlowPanel_diametro2_atcp_04_asse_trasmissione_cinghia_piatta"), txt_diameter);
            break;
        case 5:
            add16(d, "FlowPanel_num_denti1_atcd_05_asse_trasmissione_cinghia_dentata", &r.n1);
            captions_.emplace_back(named("FlowPanel_num_denti1_atcd_05_asse_trasmissione_cinghia_dentata"), txt_teeth);
            add16(d, "FlowPanel_num_denti2_atcd_05_asse_trasmissione_cinghia_dentata", &r.n2);
            captions_.emplace_back(named("FlowPanel_num_denti2_atcd_05_asse_trasmissione_cinghia_dentata"), txt_teeth);
            break;
        case 6:
            add32(d, "FlowPanel_passo_vite_06_asse_rotativo_vite_senza_fine", &r.screw_pitch, &unit);
            unit->setObjectName(QStringLiteral("Panel_unita_mis_06_asse_rotativo_vite_senza_fine"));
            captions_.emplace_back(named("FlowPanel_passo_vite_06_asse_rotativo_vite_senza_fine"), txt_screw);
            break;
        case 7:
            add32(d, "FlowPanel_passo_vite_07_asse_albero_cavo", &r.hollow_screw_pitch, &unit);
            unit->setObjectName(QStringLiteral("Panel_unita_mis_07_asse_albero_cavo"));
            captions_.emplace_back(named("FlowPanel_passo_vite_07_asse_albero_cavo"), txt_screw);
            break;
        // Reached only for k = 8, the linear motor. The pole pitch is a plain label, not an
        // editor; show_motor writes its value and set_texts its caption.
        default: {
            Upanel* h = host(d, "Panel_passo_polare");
            Panel_passo_polare_dat = pagestyle_value_panel(h, "Panel_passo_polare_dat", 90);
            h->addRight(Panel_passo_polare_dat);
            break;
        }
        }
        static_cast<QVBoxLayout*>(sheet->layout())->addStretch(1);
    }

    GroupBox_unita_mis_applicazione = box(into, "GroupBox_unita_mis_applicazione");
    captions_.emplace_back(GroupBox_unita_mis_applicazione, txt_app_units);
    Panel_unita_di_misura_app_pos = host(GroupBox_unita_mis_applicazione, "Panel_unita_di_misura_app_pos");
    captions_.emplace_back(Panel_unita_di_misura_app_pos, txt_pos);
    ComboBox_app_unit_mis_list = combo(Panel_unita_di_misura_app_pos, "ComboBox_app_unit_mis_list", 150);
    Panel_unita_di_misura_app_pos->addRight(ComboBox_app_unit_mis_list);
    // Velocity and acceleration share one container, so show_app_units can hide or show both rows
    // in one call.
    Panel_type_appl_mot_rotativo_vel_acc = new QWidget(GroupBox_unita_mis_applicazione);
    Panel_type_appl_mot_rotativo_vel_acc->setObjectName(QStringLiteral("Panel_type_appl_mot_rotativo_vel_acc"));
    auto* va = new QVBoxLayout(Panel_type_appl_mot_rotativo_vel_acc);
    va->setContentsMargins(0, 0, 0, 0);
    add_row(GroupBox_unita_mis_applicazione, Panel_type_appl_mot_rotativo_vel_acc);
    Panel_unita_di_misura_app_vel = host(Panel_type_appl_mot_rotativo_vel_acc, "Panel_unita_di_misura_app_vel");
    captions_.emplace_back(Panel_unita_di_misura_app_vel, txt_vel);
    ComboBox_app_unit_mis_vel_list = combo(Panel_unita_di_misura_app_vel, "ComboBox_app_unit_mis_vel_list", 150);
    Panel_unita_di_misura_app_vel->addRight(ComboBox_app_unit_mis_vel_list);
    Panel_unita_di_misura_app_acc = host(Panel_type_appl_mot_rotativo_vel_acc, "Panel_unita_di_misura_app_acc");
    captions_.emplace_back(Panel_unita_di_misura_app_acc, txt_acc);
    ComboBox_app_unit_mis_acc_list = combo(Panel_unita_di_misura_app_acc, "ComboBox_app_unit_mis_acc_list", 150);
    Panel_unita_di_misura_app_acc->addRight(ComboBox_app_unit_mis_acc_list);

    // The slots are connected to index changes from any source, not just the user's, which is why
    // filling code blocks the signals and the handlers test busy().
    QObject::connect(ComboBox_appl_mot_rotativo, qOverload<int>(&QComboBox::currentIndexChanged),
                     ComboBox_appl_mot_rotativo, [this](int) { ComboBox_appl_mot_rotativoChange(); });
    QObject::connect(ComboBox_app_unit_mis_list, qOverload<int>(&QComboBox::currentIndexChanged),
                     ComboBox_app_unit_mis_list, [this](int) { ComboBox_app_unit_mis_listChange(); });
    QObject::connect(ComboBox_app_unit_mis_vel_list, qOverload<int>(&QComboBox::currentIndexChanged),
                     ComboBox_app_unit_mis_vel_list, [this](int) { ComboBox_app_unit_mis_vel_listChange(); });
    QObject::connect(ComboBox_app_unit_mis_acc_list, qOverload<int>(&QComboBox::currentIndexChanged),
                     ComboBox_app_unit_mis_acc_list, [this](int) { ComboBox_app_unit_mis_acc_listChange(); });
    // The sheets share the height of the tallest: the rows of the others stay at the top.
    for (QWidget* sheet : sheets)
        static_cast<QVBoxLayout*>(sheet->layout())->addStretch(1);
    // Showing a sheet shows its editors' values.
    QObject::connect(PageControl_factor_tool, &QTabWidget::currentChanged, PageControl_factor_tool,
                     [this](int) { show_fields(); });
}

// The rows belong to the widget tree given to the constructor, so this object has to be destroyed
// before that tree.
Fct_mechanics::~Fct_mechanics()
{
    // The editors delete their memos while their panels still exist.
    own16_.clear();
    own32_.clear();
}

// Refreshes the editors of every sheet, hidden ones included, since sheets share fields. It must
// also be called after the record was replaced as a whole, because show_motor switches sheets
// without triggering it.
void Fct_mechanics::show_fields()
{
    for (auto* e : edits16)
        e->show_value();
    for (auto* e : edits32)
        e->show_value();
}

// Switches between the linear motor view and the application views. It changes widgets only: the
// record keeps its application kind under a linear motor, so the earlier choice returns with a
// rotary one.
void Fct_mechanics::show_motor(std::uint16_t motor_type, std::uint32_t pole_pitch)
{
    const _Fct_Set& r = rec();
    if (motor_type == FCT_MOTOR_LINEAR) {
        // The value is in thousandths of the displayed unit: 32500 shows as 32.500. Dividing by
        // 1000.0 and not 1000 keeps the decimals.
        Panel_passo_polare_dat->setText(QString::number(pole_pitch / 1000.0, 'f', 3));
        ComboBox_appl_mot_rotativo->hide();
        Panel_type_appl_mot_linerare->show();
        GroupBox_unita_mis_applicazione->hide();
        // Silences the tab widget's own signal, so show_fields does not run; the sheet still
        // changes.
        const QSignalBlocker block(PageControl_factor_tool);
        PageControl_factor_tool->setCurrentIndex(8);
    } else {
        ComboBox_appl_mot_rotativo->show();
        select(ComboBox_appl_mot_rotativo, r.app_kind);
        Panel_type_appl_mot_linerare->hide();
        GroupBox_unita_mis_applicazione->show();
        const QSignalBlocker block(PageControl_factor_tool);
        // Kinds from 8 up fall back to sheet 0. Without the test, kind 8 would bring up the linear
        // motor's sheet; the combo shows no selection for such a kind.
        PageControl_factor_tool->setCurrentIndex(r.app_kind < 8 ? r.app_kind : 0);
    }
}

// Needs the velocity and acceleration lists already filled, otherwise select() finds no item and
// clears the choice.
void Fct_mechanics::show_app_units()
{
    const _Fct_Set& r = rec();
    select(ComboBox_app_unit_mis_vel_list, r.rot_vel_unit);
    select(ComboBox_app_unit_mis_acc_list, r.rot_acc_unit);
    // Visible for kinds 0, 4 and 5 only; the other kinds offer just a position unit.
    Panel_type_appl_mot_rotativo_vel_acc->setVisible(factor_tool_is_rotary(r.app_kind) != 0);
    // Refilling a list can move its current index, and the handler would then store that passing
    // index as the user's unit.
    const QSignalBlocker block(ComboBox_app_unit_mis_list);
    factor_tool_fill_unit_combo(ComboBox_app_unit_mis_list, r);
}

// Writes the linear unit beside the dimension fields, whatever the application kind. It works on a
// copy set to kind 1: with a record of kind 0 the lookup would return the angular position unit
// instead. The record itself stays unchanged.
void Fct_mechanics::show_length_units()
{
    _Fct_Set lin = rec();
    lin.app_kind = 1;  // a linear application names the unit of byte 49
    const QString unit = factor_tool_get_unit_str(lin, 0);
    for (QLabel* l : length_units)
        l->setText(unit);
}

// Applies the current language to everything and then shows the record again. The lists are
// emptied and rebuilt here, so the selections have to be restored afterwards; the three show calls
// at the end depend on that order.
void Fct_mechanics::set_texts(std::uint16_t motor_type, std::uint32_t pole_pitch, const void* pole_pitch_field)
{
    // Each kind of widget takes its text through a different setter, and an entry that is null or
    // of another type is passed over. A language number above 2 falls back to index 1, English.
    for (auto& [w, text] : captions_) {
        if (auto* g = qobject_cast<QGroupBox*>(w))
            g->setTitle(QString::fromUtf8(text[set_language() <= 2 ? set_language() : 1]));
        else if (auto* p = qobject_cast<Upanel*>(w))
            p->setCaption(QString::fromUtf8(text[set_language() <= 2 ? set_language() : 1]));
        else if (auto* l = qobject_cast<QLabel*>(w))
            l->setText(QString::fromUtf8(text[set_language() <= 2 ? set_language() : 1]));
    }
    // The pole pitch row is captioned from the drive parameter behind pole_pitch_field and not
    // from a Msg3, so it is absent from captions_.
    if (auto* h = qobject_cast<Upanel*>(Panel_passo_polare_dat->parentWidget()))
        utxgraph_set_par_label(pole_pitch_field, h, image_);
    const _Fct_Set& r = rec();
    {
        // Qt selects item 0 when the first item enters an empty combo. Unblocked, that would
        // overwrite the stored application kind with 0.
        const QSignalBlocker block(ComboBox_appl_mot_rotativo);
        ComboBox_appl_mot_rotativo->clear();
        for (Msg3& item : items_app)
            ComboBox_appl_mot_rotativo->addItem(msg3(item));
    }
    select(ComboBox_appl_mot_rotativo, r.app_kind);
    // A copy set to kind 0 makes the lookup use the rotary tables even when the record describes a
    // linear application, so both lists are complete before the user switches kind.
    _Fct_Set units = r;
    units.app_kind = 0;
    for (auto [c, q] : {std::pair{ComboBox_app_unit_mis_vel_list, 1u}, std::pair{ComboBox_app_unit_mis_acc_list, 2u}}) {
        const QSignalBlocker block(c);
        c->clear();
        // Setting both fields to u lets one loop serve both quantities, as each lookup reads its
        // own. An index outside its table gives an empty text but still takes an item, so item 5
        // stays unit 5.
        for (std::uint8_t u = 0; u < 16; ++u) {
            units.rot_vel_unit = units.rot_acc_unit = u;
            c->addItem(factor_tool_get_unit_str(units, q));
        }
    }
    show_motor(motor_type, pole_pitch);
    show_app_units();
    show_length_units();
}

// Stores the new kind first, because the calls after it read it from the record. Going from 0 to 2
// stores 2, brings up sheet 2, hides the velocity and acceleration rows and replaces the 8 rotary
// position units with the 6 linear ones.
void Fct_mechanics::ComboBox_appl_mot_rotativoChange()
{
    const int i = ComboBox_appl_mot_rotativo->currentIndex();
    // An index of -1 means no selection; cast to a byte it would be stored as 255.
    if (busy() || i < 0)
        return;
    rec().app_kind = std::uint8_t(i);
    // Not blocked, unlike in show_motor: the change of sheet runs show_fields, which brings the
    // shared gear values up to date.
    PageControl_factor_tool->setCurrentIndex(i);
    show_app_units();
    show_length_units();
    // Comes last, so the callback sees a complete record and refreshed rows. An empty function may
    // be passed to the constructor, and calling it would throw.
    if (units_changed_)
        units_changed_();
}

// The one list serves two fields, chosen by the same rotary test that decides which units it is
// filled with. The rotary and linear choices are kept apart, so going from kind 0 to kind 1 and
// back finds the first unit again.
void Fct_mechanics::ComboBox_app_unit_mis_listChange()
{
    const int i = ComboBox_app_unit_mis_list->currentIndex();
    if (busy() || i < 0)
        return;
    if (factor_tool_is_rotary(rec().app_kind))
        rec().rot_pos_unit = std::uint8_t(i);
    else
        rec().lin_unit = std::uint8_t(i);
    // Changes the labels only after a linear choice, since they name lin_unit.
    show_length_units();
    if (units_changed_)
        units_changed_();
}

// The item index is the unit number, as set_texts adds units 0 to 15 in order. The record is left
// alone while the page fills or nothing is selected.
void Fct_mechanics::ComboBox_app_unit_mis_vel_listChange()
{
    const int i = ComboBox_app_unit_mis_vel_list->currentIndex();
    if (busy() || i < 0)
        return;
    rec().rot_vel_unit = std::uint8_t(i);
    show_length_units();
    if (units_changed_)
        units_changed_();
}

// Works like the velocity handler on rot_acc_unit; the two units are independent, so a new
// velocity unit does not alter this one.
void Fct_mechanics::ComboBox_app_unit_mis_acc_listChange()
{
    const int i = ComboBox_app_unit_mis_acc_list->currentIndex();
    if (busy() || i < 0)
        return;
    rec().rot_acc_unit = std::uint8_t(i);
    show_length_units();
    if (units_changed_)
        units_changed_();
}
