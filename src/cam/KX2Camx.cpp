// The cam editor window: layout, texts, grid, point count, cursors, fills and view.
#include "cam/KX2Camx.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <cstddef>

#include "cam/CMxGraph.h"
#include "cam/KX2Camx_print.h"
#include "cam/Kx2cam.h"
#include "cam/Kx2camx_fill.h"
#include "controls/Fz_cmp_edit.h"
#include "core/Globvar.h"
#include "core/Messaggi.h"
#include "core/Setdat.h"
#include "core/Stbarx.h"
#include "core/Utx.h"
#include "platform/Ucontrols.h"
#include "platform/Uix.h"

// Runs the modal window in which a cam's points are edited as a table and as a graph. The working
// data is the shared record behind C(); a change made in the grid, the graph or an edit is written
// there and passed on to the other views. FormShow takes the data block, applies the stored view
// settings, loads the cam and starts the timer, while refresh_after_load rebuilds the contents.
// The flags ready, grid_ready and filling_ keep the window's own updates from being taken for
// input. This pointer is null while no editor exists.
TKX2Form_Camx* KX2Form_Camx = nullptr;

namespace {
// The record belongs to the application, not to the window, so its contents outlive the dialog.
_AppCam& C() { return Qx.kx2.app.cam; }

// The texts of each entry are in the order Italian, English, French; set_texts picks one with
// msg3.
Msg3 t_cam = {"Camma", "Cam", "Cam"};
Msg3 t_slave = {"Asse slave", "Slave axis", "Slave axis"};
Msg3 t_master = {"Asse master", "Master axis", "Master axis"};
Msg3 t_free = {"Punti disponibili", "Points available", "Points disponibles"};
Msg3 t_cursor_y = {"Cursori asse Y - F(x)", "Cursors axis Y - F(x)", "Cursors axis Y - F(x)"};
Msg3 t_cursor_x = {"Cursori asse X", "Cursors axis X", "Cursors axis X"};
Msg3 t_points_hint = {"Mostra/nascondi Punti", "Show/hide points", "Show/hide points"};
Msg3 t_linear_hint = {"Grafico lineare", "Linear graphic", "Lin\u00e9aire graphique"};
Msg3 t_cubic_hint = {"Grafico cubico", "Cubic graphic", "Cubic graphique"};
Msg3 t_linear = {"Lineare", "Linear", "Linear"};
Msg3 t_cubic = {"Cubica", "Cubic", "Cubic"};
Msg3 t_tab_cursors = {"Cursori", "Cursors", "Curseurs"};
Msg3 t_tab_scale = {"Scala", "Scale", "\u00c9chelle"};
Msg3 t_tab_curve = {"Curve", "Functions", "Functions"};
Msg3 t_auto = {"Automatica", "Automatic", "Automatique"};
Msg3 t_fixed = {"Fissa", "Fixed", "Fixe"};
Msg3 t_colour = {"Cambia Colore", "Change Color", "Changer la Couleur"};
Msg3 t_initial = {"Iniziale", "Initial", "Initial"};
Msg3 t_final = {"Finale", "Final", "Final"};
Msg3 t_enable = {"Abilita curve", "Enable functions", "Enable functions"};
Msg3 t_set = {"Imposta", "Set", "Set"};
Msg3 t_line = {"Linea", "Line", "Line"};
Msg3 t_cos = {"Coseno", "Cos", "Cos"};
Msg3 t_parabola = {"Parabola", "Parable", "Parable"};
Msg3 t_open = {"Apri", "Open", "Ouvrir"};
Msg3 t_options = {"Opzioni", "Options", "Options"};
Msg3 t_sel_colour = {"Colore punto selezione", "Color point selection", "Color point selection"};
Msg3 t_int_colour = {"Colore punti intervallo", "Colore points range", "Colore points range"};
Msg3 t_save = {"Salva", "Save", "Enregist."};
Msg3 t_close = {"Chiudi", "Close", "Fermer"};
Msg3 t_print = {"Stampa", "Print", "Imprimer"};
Msg3 t_preview = {"Anteprima Stampa", "Print Preview", "Aper\u00e7u avant Impression"};
Msg3 t_unzoom = {"Ripristina Grafico", "Refresh Graphic", "Actualiser Graphique"};
Msg3 t_table = {"Tabella camma", "Cam table", "Cam table"};
Msg3 t_cam_points = {"Punti camma", "Cam points", "Cam points"};
Msg3 t_graph_title = {"CAMMA", "CAM", "CAM"};
Msg3 t_reload_hint = {"Ripristina dati camma", "Data cam reload", "Data cam reload"};
Msg3 t_send_hint = {"Invia dati camma", "Data cam send", "Data cam send"};
Msg3 t_index = {"Indice", "Index", "Index"};
Msg3 t_value = {"Valore", "Value", "Valeur"};
Msg3 t_points_col = {"Punti", "Points", "Points"};
Msg3 t_file = {"File", "File", "Fichier"};
// commit_cell joins this text and the next around the limits 0 and 65535, so both carry their own
// spaces.
Msg3 t_range_a = {
    "Il valore deve essere compreso tra : ", "Value must be between : ", "La valeur doit \u00eatre comprise entre: "};
Msg3 t_range_and = {"  e  ", "  and  ", "  et  "};

constexpr int MAX_POINTS = 912;  // the drive's largest cam

// The settings' cam view fields sit unaligned in the packed settings record; the edits
// copy through memcpy, so they get their address as a plain pointer.
template <class T>
T* set_field(std::size_t offset)
{
    // The result can be misaligned for T. It is meant to be handed to an edit, not to be read or
    // written directly.
    return reinterpret_cast<T*>(reinterpret_cast<std::uint8_t*>(&SetDat) + offset);
}
// Byte offset of a field in channel ch's settings: the start of cam_curve, plus ch whole records,
// plus the field's place in the record.
constexpr std::size_t curve_off(int ch, std::size_t field)
{
    return offsetof(_Set_Dat, cam_curve) + std::size_t(ch) * sizeof(_Cam_Curve_Set) + field;
}
// Copies the four bytes out, since reading through a misaligned int pointer is undefined; put_i32
// is its counterpart for writing.
std::int32_t get_i32(std::size_t off)
{
    std::int32_t v;
    std::memcpy(&v, reinterpret_cast<const std::uint8_t*>(&SetDat) + off, 4);
    return v;
}
void put_i32(std::size_t off, std::int32_t v) { std::memcpy(reinterpret_cast<std::uint8_t*>(&SetDat) + off, &v, 4); }
std::uint32_t ch_colour(int ch) { return std::uint32_t(get_i32(curve_off(ch, offsetof(_Cam_Curve_Set, colour)))); }
// A single byte has no alignment demand, so a reference into the packed record works here. Bit
// value 1 shows the channel's curve and bit value 2 selects the fixed scale.
std::uint8_t& ch_flags(int ch) { return SetDat.cam_curve[ch].flags; }

void set_shape(QLabel* l, std::uint32_t colour)
{
    if (l)
        l->setStyleSheet(QString("background-color: %1; border: 1px solid black;").arg(ui_color(colour).name()));
}

QLabel* readout(QWidget* parent, const char* name)
{
    auto* l = new QLabel(QStringLiteral("-----"), parent);
    l->setObjectName(name);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(70);
    return l;
}

QToolButton* tool(QWidget* parent, const char* name, const QString& text, bool checkable = false)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setCheckable(checkable);
    b->setAutoRaise(false);
    return b;
}

// A cell's editor: keys type digits only, at most nine of them. A pasted text is taken
// whole, whatever it holds, so that the commit refuses a number the cell cannot hold
// with the range message instead of the paste being cut or dropped without a word.
class DigitCellEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    // Filters printable keys only. Backspace, arrows and Ctrl combinations such as paste go on to
    // QLineEdit, which keeps the usual editing.
    void keyPressEvent(QKeyEvent* e) override
    {
        const QString t = e->text();
        const bool typed = !t.isEmpty() && t.at(0).isPrint() && !(e->modifiers() & Qt::ControlModifier);
        if (typed) {
            const bool digit = t.size() == 1 && t.at(0) >= '0' && t.at(0) <= '9';
            // A typed digit replaces the selection, so selected characters do not count: nine
            // digits with three of them selected leave room for three more.
            if (!digit || text().size() - selectedText().size() >= 9) {
                // The refused key is marked as handled, so it does not travel on to the table
                // behind the editor.
                e->accept();
                return;
            }
        }
        QLineEdit::keyPressEvent(e);
    }
};

class DigitDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The base delegate moves the text in and out through QLineEdit's user property, so creating
    // the editor is all that needs replacing.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* e = new DigitCellEdit(parent);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return e;
    }
};

// A plain function for the KX2cam_refresh_editor hook; it goes through the global pointer and does
// nothing without a window.
void refresh_editor()
{
    if (KX2Form_Camx)
        KX2Form_Camx->refresh_after_load();
}

// Called by the scale edits after a change. The argument is not needed, because scale_changed
// reads both limits back from SetDat.
void scale_max_changed(void*)
{
    if (KX2Form_Camx)
        KX2Form_Camx->scale_changed(true);
}
void scale_min_changed(void*)
{
    if (KX2Form_Camx)
        KX2Form_Camx->scale_changed(false);
}
}  // namespace

// Accepts a block when no cam has more than MAX_POINTS points and the cams together fit the shared
// pool. The sum is 32 bits wide, so adding 16-bit counts does not wrap before the comparison.
bool KX2cam_block_valid(const _Cam_Blk& block)
{
    std::uint32_t sum = 0;
    for (std::uint16_t c : block.count) {
        if (c > MAX_POINTS)
            return false;
        sum += c;
    }
    return sum <= KX2CAM_POOL;
}

// The largest count the current cam may be given: its stored points can be used again, so they are
// added to the free ones. Stored 300 and free 200 allow 500; stored 800 and free 400 are held at
// 912.
std::uint16_t KX2cam_count_limit()
{
    const _AppCam& c = C();
    // Index 7 is the last cam, so a larger current cannot read past the counts.
    const unsigned stored = c.block.count[std::min<unsigned>(c.current, 7)];
    const unsigned limit = stored + KX2cam_block_free_points(c.block);
    return std::uint16_t(std::min<unsigned>(limit, MAX_POINTS));
}

TKX2Form_Camx::TKX2Form_Camx(QWidget* owner) : QDialog(owner)
{
    setObjectName("KX2Form_Camx");
    // The widgets and edits must exist before the global pointer and the hooks are set, since
    // those let other code call into this window.
    build();
    KX2Form_Camx = this;
    KX2cam_refresh_editor = refresh_editor;
    // The lambda holds this, so the destructor has to clear it.
    KX2cam_fill_shown = [this](std::uint32_t i, std::uint16_t v) { set_cell(i, v); };
}

TKX2Form_Camx::~TKX2Form_Camx()
{
    Timer_monitor->stop();
    // When closing_done is set, the graph and the status bar have already been dealt with.
    // Otherwise they are released here, and the graph pointer in the shared record is cleared so
    // that nothing finds the deleted object.
    if (!closing_done) {
        delete C().graph;
        C().graph = nullptr;
        stbar_delete_bar(&Qx.kx2.stb[8]);
    }
    // Both hooks lead to this window and would otherwise be called after it is gone.
    KX2cam_fill_shown = nullptr;
    KX2cam_refresh_editor = nullptr;
    if (KX2Form_Camx == this)
        KX2Form_Camx = nullptr;
}

// Builds in a fixed order: widgets, then the graph, then the edits that need their host panels,
// and last the signal connections, so no handler meets a half-built window. Most captions stay
// empty here; set_texts fills them in the chosen language.
void TKX2Form_Camx::build()
{
    resize(803, 590);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);

    MainMenu1 = new QMenuBar(this);
    Menu_File = MainMenu1->addMenu(QStringLiteral("File"));
    Menu_open = Menu_File->addAction(QString());
    Menu_Save = Menu_File->addAction(QString());
    Menu_File->addSeparator();
    Menu_Chiudi = Menu_File->addAction(QString());
    Menu_Printx = MainMenu1->addMenu(QString());
    Menu_Stampa = Menu_Printx->addAction(QString());
    Menu_AnteprimadiStampa = Menu_Printx->addAction(QString());
    Menu_Option = MainMenu1->addMenu(QString());
    Menu_ColorePuntoSelezione1 = Menu_Option->addAction(QString());
    Menu_ColorePuntiIntervallo1 = Menu_Option->addAction(QString());
    v->setMenuBar(MainMenu1);

    // tool bar
    ControlBar_main = new QWidget(this);
    ControlBar_main->setObjectName("ControlBar_main");
    auto* tb = new QHBoxLayout(ControlBar_main);
    tb->setContentsMargins(4, 2, 4, 2);
    BitBtn_open = tool(ControlBar_main, "BitBtn_open", QString());
    BitBtn_save = tool(ControlBar_main, "BitBtn_save", QString());
    BitBtn_cam_load = tool(ControlBar_main, "BitBtn_cam_load", QString());
    BitBtn_print = tool(ControlBar_main, "BitBtn_print", QString());
    BitBtn_preview = tool(ControlBar_main, "BitBtn_preview", QString());
    BitBtn_unzoom = tool(ControlBar_main, "BitBtn_unzoom", QStringLiteral("1:1"));
    BitBtn_open->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    BitBtn_save->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    BitBtn_cam_load->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    BitBtn_preview->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    SpeedButton_points_show = tool(ControlBar_main, "SpeedButton_points_show", QStringLiteral("Off"), true);
    for (QToolButton* b : {BitBtn_open, BitBtn_save, BitBtn_cam_load, BitBtn_print, BitBtn_preview, BitBtn_unzoom,
                           SpeedButton_points_show})
        tb->addWidget(b);
    // Builds the same panel for either channel. The members are passed as references to pointers,
    // so the lambda can store the new widgets in them.
    auto channel = [&](int ch, QToolButton*& btn, QLabel*& name, QLabel*& shape, QToolButton*& colour) {
        auto* p = new QFrame(ControlBar_main);
        p->setObjectName(ch ? "Panel_CH1" : "Panel_CH0");
        p->setFrameStyle(QFrame::Panel | QFrame::Raised);
        auto* h = new QHBoxLayout(p);
        h->setContentsMargins(2, 1, 2, 1);
        btn = tool(p, ch ? "SpeedButton_CAM1" : "SpeedButton_CAM0", ch ? "CM2 " : "CM1 ", true);
        name = new QLabel(p);
        name->setMinimumWidth(50);
        shape = new QLabel(p);
        shape->setFixedSize(16, 16);
        colour = tool(p, ch ? "SpeedButton_color_CAM1" : "SpeedButton_color_CAM0", QStringLiteral("\u2026"));
        // The casts give the list a single element type; without them the mixed widget classes
        // would not form an initializer list.
        for (QWidget* w : {static_cast<QWidget*>(btn), static_cast<QWidget*>(name), static_cast<QWidget*>(shape),
                           static_cast<QWidget*>(colour)})
            h->addWidget(w);
        tb->addWidget(p);
    };
    channel(0, SpeedButton_CAM0, Panel_nome_CM0, Shape_color_CAM0, SpeedButton_color_CAM0);
    channel(1, SpeedButton_CAM1, Panel_nome_CM1, Shape_color_CAM1, SpeedButton_color_CAM1);
    tb->addStretch(1);
    BitBtn_cam_send = tool(ControlBar_main, "BitBtn_cam_send", QStringLiteral("Drive"));
    BitBtn_cam_send->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    BitBtn_cam_send->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tb->addWidget(BitBtn_cam_send);
    v->addWidget(ControlBar_main);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(4, 0, 4, 0);
    auto* left = new QVBoxLayout;
    Panel_graph = new QWidget(this);
    Panel_graph->setObjectName("Panel_graph");
    Panel_graph->setMinimumSize(520, 330);
    left->addWidget(Panel_graph, 1);

    PageControl_cam = new QTabWidget(this);
    PageControl_cam->setFixedHeight(118);
    TabSheet_cursori = new QWidget;
    TabSheet_scala = new QWidget;
    TabSheet_curve = new QWidget;
    PageControl_cam->addTab(TabSheet_cursori, QString());
    PageControl_cam->addTab(TabSheet_scala, QString());
    PageControl_cam->addTab(TabSheet_curve, QString());
    {
        // Six columns: the first three belong to the Y cursors, the last three to the X cursors,
        // with two positions and their difference in the bottom row.
        auto* g = new QGridLayout(TabSheet_cursori);
        CheckBox_cursor_asseY = new QCheckBox(TabSheet_cursori);
        Shape_cursor0 = new QLabel(TabSheet_cursori);
        Shape_cursor0->setFixedSize(14, 14);
        Shape_cursor1 = new QLabel(TabSheet_cursori);
        Shape_cursor1->setFixedSize(14, 14);
        Panel_cursor0_nome = new QLabel(TabSheet_cursori);
        Panel_cursor0_y1 = readout(TabSheet_cursori, "Panel_cursor0_y1");
        Panel_cursor0_y2 = readout(TabSheet_cursori, "Panel_cursor0_y2");
        Panel_cursor0_dy = readout(TabSheet_cursori, "Panel_cursor0_dy");
        CheckBox_cursor_asseX = new QCheckBox(TabSheet_cursori);
        Panel_cursor_master_nome = new QLabel(TabSheet_cursori);
        Panel_cursor_asse_x1 = readout(TabSheet_cursori, "Panel_cursor_asse_x1");
        Panel_cursor_asse_x2 = readout(TabSheet_cursori, "Panel_cursor_asse_x2");
        Panel_cursor_asse_dx = readout(TabSheet_cursori, "Panel_cursor_asse_dx");
        g->addWidget(CheckBox_cursor_asseY, 0, 0, 1, 3);
        g->addWidget(CheckBox_cursor_asseX, 0, 3, 1, 3);
        auto* sh = new QHBoxLayout;
        sh->addWidget(Shape_cursor0);
        sh->addWidget(Shape_cursor1);
        sh->addWidget(Panel_cursor0_nome, 1);
        g->addLayout(sh, 1, 0, 1, 3);
        g->addWidget(Panel_cursor_master_nome, 1, 3, 1, 3);
        g->addWidget(Panel_cursor0_y1, 2, 0);
        g->addWidget(Panel_cursor0_y2, 2, 1);
        g->addWidget(Panel_cursor0_dy, 2, 2);
        g->addWidget(Panel_cursor_asse_x1, 2, 3);
        g->addWidget(Panel_cursor_asse_x2, 2, 4);
        g->addWidget(Panel_cursor_asse_dx, 2, 5);
    }
    {
        auto* g = new QGridLayout(TabSheet_scala);
        Shape_scala0 = new QLabel(TabSheet_scala);
        Shape_scala0->setFixedSize(14, 14);
        Shape_scala1 = new QLabel(TabSheet_scala);
        Shape_scala1->setFixedSize(14, 14);
        Panel_scala_nome = new QLabel(TabSheet_scala);
        RadioButton_scala_aut = new QRadioButton(TabSheet_scala);
        RadioButton_scala_fix = new QRadioButton(TabSheet_scala);
        FlowPanel_scala_max = new Upanel(TabSheet_scala, QStringLiteral("Max"));
        FlowPanel_scala_min = new Upanel(TabSheet_scala, QStringLiteral("Min"));
        auto* sh = new QHBoxLayout;
        sh->addWidget(Shape_scala0);
        sh->addWidget(Shape_scala1);
        sh->addWidget(Panel_scala_nome, 1);
        g->addLayout(sh, 0, 0, 1, 2);
        g->addWidget(RadioButton_scala_aut, 1, 0);
        g->addWidget(RadioButton_scala_fix, 2, 0);
        g->addWidget(FlowPanel_scala_max, 1, 1);
        g->addWidget(FlowPanel_scala_min, 2, 1);
    }
    {
        // The curve page puts the indices in row 1 and the values in row 2, with the initial,
        // intermediate and final points side by side in columns 2 to 4.
        auto* g = new QGridLayout(TabSheet_curve);
        CheckBox_cam_index_fz_enable = new QCheckBox(TabSheet_curve);
        Panel_dato_cam_index_fz_enable_on_off = new QLabel(TabSheet_curve);
        Panel_dato_cam_index_fz_enable_on_off->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        Panel_dato_cam_index_fz_enable_on_off->setAlignment(Qt::AlignCenter);
        Panel_dato_cam_index_fz_enable_on_off->setFixedWidth(40);
        ComboBox_type_curve = new QComboBox(TabSheet_curve);
        ComboBox_type_curve->setObjectName("ComboBox_type_curve");
        BitBtn_set_curva = new QPushButton(TabSheet_curve);
        BitBtn_set_curva->setObjectName("BitBtn_set_curva");
        FlowPanel_indice = new QLabel(TabSheet_curve);
        FlowPanel_valore = new QLabel(TabSheet_curve);
        FlowPanel_cam_index_fz_start = new Upanel(TabSheet_curve);
        FlowPanel_cam_index_fz_inter = new Upanel(TabSheet_curve);
        FlowPanel_cam_index_fz_end = new Upanel(TabSheet_curve);
        FlowPanel_cam_fz_dato_start = new Upanel(TabSheet_curve);
        FlowPanel_cam_fz_dato_inter = new Upanel(TabSheet_curve);
        FlowPanel_cam_fz_dato_end = new Upanel(TabSheet_curve);
        auto* en = new QHBoxLayout;
        en->addWidget(CheckBox_cam_index_fz_enable);
        en->addWidget(Panel_dato_cam_index_fz_enable_on_off);
        g->addLayout(en, 0, 0);
        g->addWidget(ComboBox_type_curve, 1, 0);
        g->addWidget(BitBtn_set_curva, 2, 0);
        g->addWidget(FlowPanel_indice, 1, 1);
        g->addWidget(FlowPanel_valore, 2, 1);
        g->addWidget(FlowPanel_cam_index_fz_start, 1, 2);
        g->addWidget(FlowPanel_cam_index_fz_inter, 1, 3);
        g->addWidget(FlowPanel_cam_index_fz_end, 1, 4);
        g->addWidget(FlowPanel_cam_fz_dato_start, 2, 2);
        g->addWidget(FlowPanel_cam_fz_dato_inter, 2, 3);
        g->addWidget(FlowPanel_cam_fz_dato_end, 2, 4);
    }
    left->addWidget(PageControl_cam);
    body->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    auto* sel = new QHBoxLayout;
    Panel_cam_select = new QLabel(this);
    Panel_cam_select->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel_cam_select->setAlignment(Qt::AlignCenter);
    ComboBox_cam = new QComboBox(this);
    ComboBox_cam->setObjectName("ComboBox_cam");
    sel->addWidget(Panel_cam_select, 1);
    sel->addWidget(ComboBox_cam, 1);
    right->addLayout(sel);
    GroupBox_cam_table = new QGroupBox(this);
    auto* gv = new QVBoxLayout(GroupBox_cam_table);
    StringGrid_cam = new QTableWidget(GroupBox_cam_table);
    StringGrid_cam->setObjectName("StringGrid_cam");
    StringGrid_cam->setColumnCount(2);
    StringGrid_cam->verticalHeader()->hide();
    StringGrid_cam->verticalHeader()->setDefaultSectionSize(20);
    StringGrid_cam->setColumnWidth(0, 40);
    StringGrid_cam->setColumnWidth(1, 138);
    StringGrid_cam->setSelectionMode(QAbstractItemView::SingleSelection);
    // Column 0 holds the index and is not editable, so the digit editor is needed for column 1
    // alone.
    StringGrid_cam->setItemDelegateForColumn(1, new DigitDelegate(StringGrid_cam));
    StringGrid_cam->setFixedWidth(200);
    gv->addWidget(StringGrid_cam);
    right->addWidget(GroupBox_cam_table, 1);
    FlowPanel_cam_num_punti = new Upanel(this);
    right->addWidget(FlowPanel_cam_num_punti);
    auto* fp = new QHBoxLayout;
    Panel_punti_disponibili_str = new QLabel(this);
    Panel_punti_disponibili_dat = readout(this, "Panel_punti_disponibili_dat");
    fp->addWidget(Panel_punti_disponibili_str, 1);
    fp->addWidget(Panel_punti_disponibili_dat);
    right->addLayout(fp);
    body->addLayout(right);
    v->addLayout(body, 1);

    PanelCamxStb = new QWidget(this);
    PanelCamxStb->setObjectName("PanelCamxStb");
    PanelCamxStb->setFixedHeight(22);
    v->addWidget(PanelCamxStb);

    Timer_monitor = new QTimer(this);
    // Only the period is set here; FormShow starts the timer once the cam is loaded.
    Timer_monitor->setInterval(2);

    // FormCreate: the graph, the watch objects, the status bar and the nine edits.
    _AppCam& c = C();
    // The graph is stored in the shared record, not in a member, which is why the handlers test
    // C().graph before using it.
    c.graph = new CMxGraph(Panel_graph, 2, 20002);
    c.graph->on_point_selected = [this](std::int32_t k) {
        if (k >= 0 && k < std::int32_t(KX2CAM_POOL)) {
            C().selected = std::uint16_t(k);
            if (k < StringGrid_cam->rowCount()) {
                // Moving the current cell would call grid_select, which would select the same
                // point in the graph again. grid_ready is off meanwhile and is put back to its
                // former value, as it can already be off when this runs.
                const bool g = grid_ready;
                grid_ready = 0;
                StringGrid_cam->setCurrentCell(k, 1);
                grid_ready = g;
            }
        }
    };
    // Keeps the record and the grid in step while a point is dragged in the graph.
    c.graph->on_point_value = [this](std::uint16_t v, std::int32_t k) { point_value_from_graph(v, k); };
    KX2cam_resolve_watch();
    KX2cam_make_status_bar(this);

    // The edit writes straight into c.count. The hooks therefore see the new count already in
    // place and compare it with remembered to find out whether the table must be rebuilt.
    edit_count = std::make_unique<MemoUpDwx<std::uint16_t>>(FlowPanel_cam_num_punti, &c.count, 0, MAX_POINTS, 16, 0, 60,
                                                            0, nullptr);
    edit_count->on_text_hook = [this] { refill_if_changed(); };
    // The cursors are not checked while the user types: entering 100 passes through 1 and 10, and
    // those short counts would pull the cursors to the start.
    edit_count->on_exit_hook = [this] { check_cursors(); };
    edit_count->on_return_hook = edit_count->on_step_hook = [this] {
        refill_if_changed();
        check_cursors();
    };
    // Both scale edits are bound to channel 0's stored limits. The range given here is the full
    // one; TabSheet_scalaShow and scale_changed narrow it so that the two limits cannot cross.
    edit_scale_max = std::make_unique<MemoUpDwx<std::int32_t>>(
        FlowPanel_scala_max, set_field<std::int32_t>(curve_off(0, offsetof(_Cam_Curve_Set, scale_max))), 0,
        2147483647.0, -2147483647.0, 0, 120, 0, scale_max_changed);
    edit_scale_min = std::make_unique<MemoUpDwx<std::int32_t>>(
        FlowPanel_scala_min, set_field<std::int32_t>(curve_off(0, offsetof(_Cam_Curve_Set, scale_min))), 0,
        2147483647.0, -2147483647.0, 0, 120, 0, scale_min_changed);
    Upanel* index_hosts[3] = {FlowPanel_cam_index_fz_start, FlowPanel_cam_index_fz_inter, FlowPanel_cam_index_fz_end};
    Upanel* value_hosts[3] = {FlowPanel_cam_fz_dato_start, FlowPanel_cam_fz_dato_inter, FlowPanel_cam_fz_dato_end};
    std::int32_t* indices[3] = {&c.start_index, &c.mid_index, &c.end_index};
    std::uint16_t* values[3] = {&c.start_value, &c.mid_value, &c.end_value};
    for (int k = 0; k < 3; ++k) {
        // 255 is just a starting limit; check_cursors rebinds the index edits to limits that
        // follow from the point count and the neighbouring cursors.
        edit_index[k] =
            std::make_unique<MemoUpDwx<std::int32_t>>(index_hosts[k], indices[k], 0, 255, 0, 0, 42, 0, nullptr);
        edit_value[k] =
            std::make_unique<MemoUpDwx<std::uint16_t>>(value_hosts[k], values[k], 0, 65535, 0, 0, 54, 0, nullptr);
        MemoUpDwx<std::int32_t>* e = edit_index[k].get();
        // While an index is typed, the point is selected and its value shown, but the cursors are
        // not corrected, as that would rewrite a half-typed number.
        e->on_text_hook = [this, k] {
            select_cursor_point(k);
            show_cursor_value(k);
        };
        e->on_enter_hook = [this, k] {
            check_cursors();
            select_cursor_point(k);
        };
        e->on_return_hook = [this, k] {
            check_cursors();
            select_cursor_point(k);
            show_cursor_value(k);
        };
        // Leaving the edit or stepping it brings the three indices back into order.
        e->on_exit_hook = e->on_step_hook = [this] { check_cursors(); };
        MemoUpDwx<std::uint16_t>* ev = edit_value[k].get();
        // write_selected_value writes to the selected point, not to the cursor's index. That is
        // why entering a value edit first selects its cursor's point.
        ev->on_text_hook = ev->on_exit_hook = ev->on_return_hook = [this, k] { write_selected_value(k); };
        ev->on_enter_hook = [this, k] { select_cursor_point(k); };
    }

    // handlers
    connect(BitBtn_open, &QToolButton::clicked, this, [this] { BitBtn_openClick(); });
    connect(Menu_open, &QAction::triggered, this, [this] { BitBtn_openClick(); });
    connect(BitBtn_save, &QToolButton::clicked, this, [this] { BitBtn_saveClick(); });
    connect(Menu_Save, &QAction::triggered, this, [this] { BitBtn_saveClick(); });
    connect(BitBtn_cam_send, &QToolButton::clicked, this, [this] { BitBtn_cam_sendClick(); });
    connect(BitBtn_cam_load, &QToolButton::clicked, this, [this] { BitBtn_cam_loadClick(); });
    connect(BitBtn_print, &QToolButton::clicked, this, [this] { KX2cam_print_start(this, false); });
    connect(Menu_Stampa, &QAction::triggered, this, [this] { KX2cam_print_start(this, false); });
    connect(BitBtn_preview, &QToolButton::clicked, this, [this] { KX2cam_print_start(this, true); });
    connect(Menu_AnteprimadiStampa, &QAction::triggered, this, [this] { KX2cam_print_start(this, true); });
    connect(Menu_Chiudi, &QAction::triggered, this, &QDialog::close);
    connect(BitBtn_unzoom, &QToolButton::clicked, this, [this] { BitBtn_unzoomClick(); });
    connect(SpeedButton_points_show, &QToolButton::clicked, this, [this] { SpeedButton_points_showClick(); });
    connect(SpeedButton_CAM0, &QToolButton::clicked, this, [this] { SpeedButton_CAMClick(0); });
    connect(SpeedButton_CAM1, &QToolButton::clicked, this, [this] { SpeedButton_CAMClick(1); });
    connect(SpeedButton_color_CAM0, &QToolButton::clicked, this, [this] { SpeedButton_color_CAMClick(0); });
    connect(SpeedButton_color_CAM1, &QToolButton::clicked, this, [this] { SpeedButton_color_CAMClick(1); });
    connect(Menu_ColorePuntoSelezione1, &QAction::triggered, this, [this] { Menu_colourClick(false); });
    connect(Menu_ColorePuntiIntervallo1, &QAction::triggered, this, [this] { Menu_colourClick(true); });
    // clicked is sent for user clicks only, so setChecked in apply_view does not call the handlers
    // of these controls.
    connect(CheckBox_cursor_asseY, &QCheckBox::clicked, this, [this] { CheckBox_cursorClick(true); });
    connect(CheckBox_cursor_asseX, &QCheckBox::clicked, this, [this] { CheckBox_cursorClick(false); });
    connect(RadioButton_scala_aut, &QRadioButton::clicked, this, [this] { RadioButton_scalaClick(false); });
    connect(RadioButton_scala_fix, &QRadioButton::clicked, this, [this] { RadioButton_scalaClick(true); });
    connect(CheckBox_cam_index_fz_enable, &QCheckBox::clicked, this, [this] { CheckBox_cam_index_fz_enableClick(); });
    // currentIndexChanged also fires for changes made by code, so set_texts blocks signals while
    // it refills the list.
    connect(ComboBox_type_curve, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { ComboBox_type_curveChange(); });
    connect(BitBtn_set_curva, &QPushButton::clicked, this, [this] { BitBtn_set_curvaClick(); });
    // activated is sent for a choice by the user only, so setCurrentIndex in FormShow does not
    // load a cam.
    connect(ComboBox_cam, qOverload<int>(&QComboBox::activated), this, [this](int) { ComboBox_camChange(); });
    connect(PageControl_cam, &QTabWidget::currentChanged, this, [this](int i) {
        // Pages 1 and 2 show limits and values that can have changed since they were last open, so
        // they are refreshed on opening.
        if (i == 1)
            TabSheet_scalaShow();
        else if (i == 2)
            TabSheet_curveShow();
    });
    connect(StringGrid_cam, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
        // Takes an item change as input only outside a refill and only in the value column; texts
        // written by set_cell and refill_view arrive here too.
        if (!filling_ && grid_ready && it && it->column() == 1)
            commit_cell(std::uint16_t(it->row()));
    });
    connect(StringGrid_cam, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int, int) { grid_select(row); });
    connect(Timer_monitor, &QTimer::timeout, this, [this] { tick(); });
}

void TKX2Form_Camx::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Show events also come when a minimised window is restored; the start-up must run once, or it
    // would reload the cam over the user's work.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TKX2Form_Camx::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    // Sizes set before the first show are ignored here; FormShow ends with its own on_panel_resize
    // to catch up.
    if (C().graph && shown_)
        C().graph->on_panel_resize();
}

// The start-up sequence, called once from showEvent. The block is taken before a cam is loaded
// from it, and the view settings and texts are in place before the load, so the graph is filled
// with its colours, scales and title already set.
void TKX2Form_Camx::FormShow()
{
    _AppCam& c = C();
    const int image = Qx.kx2.cur_image == 1 ? 1 : 0;
    c.selected = 0;
    grid_ready = 1;
    KX2cam_take_image_block(this, image);
    ComboBox_cam->clear();
    for (int k = 1; k <= 8; ++k)
        ComboBox_cam->addItem("Cam " + QString::number(k));
    // There are eight cams, so current is limited to 7 before it is used as a combo index and for
    // loading.
    c.current = std::min<std::uint16_t>(c.current, 7);
    ComboBox_cam->setCurrentIndex(c.current);
    Qx.kx2.link.xfer.done = 0;
    // Sending is offered for image 0 only; for the other image the button is hidden.
    BitBtn_cam_send->setVisible(image == 0);
    BitBtn_cam_load->setVisible(true);
    if (image == 0)
        KX2cam_changed = 0;
    // The curve tools start switched off at each opening, whatever the record holds from the last
    // time.
    c.curves_enabled = 0;
    PageControl_cam->setCurrentIndex(0);
    apply_view();
    set_texts();
    KX2cam_load_cam(c.current);
    // Called without a click to pass the boxes' current state to the graph and to set the colour
    // of the readouts.
    CheckBox_cursorClick(true);
    CheckBox_cursorClick(false);
    ready = 1;
    Timer_monitor->start();
    if (Qx.kx2.stb[8])
        Qx.kx2.stb[8]->redraw();
    // Done after the load, so the enabled state is applied to controls that already show the cam.
    KX2cam_set_enable(this, Qx.kx2.app.edit_state);
    if (c.graph)
        c.graph->on_panel_resize();
}

void TKX2Form_Camx::set_texts()
{
    setWindowTitle(msg3(t_cam));
    Panel_cam_select->setText(msg3(t_cam));
    Panel_cursor0_nome->setText(msg3(t_slave));
    Panel_cursor_master_nome->setText(msg3(t_master));
    Panel_punti_disponibili_str->setText(msg3(t_free));
    CheckBox_cursor_asseY->setText(msg3(t_cursor_y));
    Panel_scala_nome->setText(msg3(t_cursor_y));
    CheckBox_cursor_asseX->setText(msg3(t_cursor_x));
    SpeedButton_points_show->setToolTip(msg3(t_points_hint));
    SpeedButton_CAM0->setToolTip(msg3(t_linear_hint));
    SpeedButton_CAM1->setToolTip(msg3(t_cubic_hint));
    Panel_nome_CM0->setText(msg3(t_linear));
    Panel_nome_CM1->setText(msg3(t_cubic));
    PageControl_cam->setTabText(0, msg3(t_tab_cursors));
    PageControl_cam->setTabText(1, msg3(t_tab_scale));
    PageControl_cam->setTabText(2, msg3(t_tab_curve));
    RadioButton_scala_aut->setText(msg3(t_auto));
    RadioButton_scala_fix->setText(msg3(t_fixed));
    SpeedButton_color_CAM0->setToolTip(msg3(t_colour));
    SpeedButton_color_CAM1->setToolTip(msg3(t_colour));
    FlowPanel_cam_index_fz_start->setCaption(msg3(t_initial));
    FlowPanel_cam_index_fz_inter->setCaption(QStringLiteral("Inter."));
    FlowPanel_cam_index_fz_end->setCaption(msg3(t_final));
    CheckBox_cam_index_fz_enable->setText(msg3(t_enable));
    BitBtn_set_curva->setText(msg3(t_set));
    {
        // Clearing and refilling would each report an index change and run enable_curves. The
        // chosen curve is kept across the refill, and an index of -1 from the still empty list
        // becomes 0.
        const QSignalBlocker b(ComboBox_type_curve);
        const int i = std::max(ComboBox_type_curve->currentIndex(), 0);
        ComboBox_type_curve->clear();
        ComboBox_type_curve->addItems({msg3(t_line), msg3(t_cos), msg3(t_parabola)});
        ComboBox_type_curve->setCurrentIndex(i);
    }
    BitBtn_open->setToolTip(msg3(t_open));
    Menu_open->setText(msg3(t_open));
    Menu_File->setTitle(msg3(t_file));
    Menu_Option->setTitle(msg3(t_options));
    Menu_ColorePuntoSelezione1->setText(msg3(t_sel_colour));
    Menu_ColorePuntiIntervallo1->setText(msg3(t_int_colour));
    BitBtn_save->setToolTip(msg3(t_save));
    Menu_Save->setText(msg3(t_save));
    Menu_Chiudi->setText(msg3(t_close));
    Menu_Printx->setTitle(msg3(t_print));
    Menu_Stampa->setText(msg3(t_print));
    BitBtn_print->setToolTip(msg3(t_print));
    BitBtn_print->setText(msg3(t_print));
    Menu_AnteprimadiStampa->setText(msg3(t_preview));
    BitBtn_preview->setToolTip(msg3(t_preview));
    BitBtn_unzoom->setToolTip(msg3(t_unzoom));
    GroupBox_cam_table->setTitle(msg3(t_table));
    FlowPanel_cam_num_punti->setCaption(msg3(t_cam_points));
    // This only stores the title; it appears with the next drawing.
    if (C().graph)
        C().graph->title = msg3(t_graph_title);
    BitBtn_cam_load->setToolTip(msg3(t_reload_hint));
    BitBtn_cam_send->setToolTip(msg3(t_send_hint));
    FlowPanel_indice->setText(msg3(t_index));
    FlowPanel_valore->setText(msg3(t_value));
    StringGrid_cam->setHorizontalHeaderLabels({QString(), msg3(t_points_col)});
    QFont hf = ui_arial_px(12, true);
    StringGrid_cam->horizontalHeader()->setFont(hf);
    StringGrid_cam->horizontalHeader()->setStyleSheet(QStringLiteral("QHeaderView::section { color: blue; }"));
}

// Copies the stored view settings to the graph and to the controls that show them. It calls no
// Redraw itself.
void TKX2Form_Camx::apply_view()
{
    CMxGraph* g = C().graph;
    if (!g)
        return;
    g->y_readouts[0][0] = Panel_cursor0_y1;
    g->y_readouts[0][1] = Panel_cursor0_y2;
    g->y_readouts[0][2] = Panel_cursor0_dy;
    g->x_readouts[0] = Panel_cursor_asse_x1;
    g->x_readouts[1] = Panel_cursor_asse_x2;
    g->x_readouts[2] = Panel_cursor_asse_dx;
    g->selected_colour = SetDat.cam_sel_colour;
    g->interval_colour = SetDat.cam_interval_colour;
    for (int ch = 0; ch < 2; ++ch) {
        // Both scale limits are handed over even in automatic mode, so switching to the fixed
        // scale later finds them ready.
        g->view.scales[ch].fixed = (ch_flags(ch) & 2) ? 1 : 0;
        g->view.scales[ch].fixed_max = get_i32(curve_off(ch, offsetof(_Cam_Curve_Set, scale_max)));
        g->view.scales[ch].fixed_min = get_i32(curve_off(ch, offsetof(_Cam_Curve_Set, scale_min)));
        g->colours[ch] = ch_colour(ch);
    }
    QToolButton* btn[2] = {SpeedButton_CAM0, SpeedButton_CAM1};
    // Each channel's colour is shown in three places: the tool bar, the cursor page and the scale
    // page.
    QLabel* shapes[2][3] = {{Shape_color_CAM0, Shape_cursor0, Shape_scala0},
                            {Shape_color_CAM1, Shape_cursor1, Shape_scala1}};
    for (int ch = 0; ch < 2; ++ch) {
        const bool down = ch_flags(ch) & 1;
        btn[ch]->setChecked(down);
        g->SetChannelVisible(down, std::uint8_t(ch));
        for (QLabel* s : shapes[ch])
            set_shape(s, ch_colour(ch));
    }
    // The radio buttons follow channel 0. RadioButton_scalaClick writes the flag to both channels,
    // so one is enough to read.
    const bool fixed = ch_flags(0) & 2;
    RadioButton_scala_fix->setChecked(fixed);
    RadioButton_scala_aut->setChecked(!fixed);
    fz_cmp_enable_edit_pair<std::int32_t>(fixed, edit_scale_max.get(), edit_scale_min.get());
    const bool pts = SetDat.cam_flags & 1;
    SpeedButton_points_show->setChecked(pts);
    g->points_shown = pts;
    SpeedButton_points_show->setText(pts ? "On" : "Off");
}

// ---- grid and graph ----------------------------------------------------------------

void TKX2Form_Camx::set_cell(std::uint32_t i, std::uint16_t v)
{
    // A point can lie beyond the rows on show, and such a call is dropped. filling_ keeps
    // itemChanged from treating the text as input. It is cleared at the end, not put back, so this
    // must not be called in the middle of refill_view.
    if (int(i) >= StringGrid_cam->rowCount())
        return;
    filling_ = true;
    QTableWidgetItem* it = StringGrid_cam->item(int(i), 1);
    if (it)
        it->setText(QString::number(v));
    filling_ = false;
}

// Rebuilds the grid and the graph from the record for the current count, with point 0 selected. It
// works in two stages: first the table with its signals ignored, then the graph, whose curves are
// worked out once after the last point and not per point.
void TKX2Form_Camx::refill_view()
{
    _AppCam& c = C();
    CMxGraph* g = c.graph;
    if (g)
        g->Clear();
    grid_ready = 0;
    filling_ = true;
    c.selected = 0;
    // The count is held to the pool's size, so the loops below stay within the points.
    const int n = std::min<int>(c.count, KX2CAM_POOL);
    StringGrid_cam->setRowCount(n);
    const bool grey = KX2cam_read_only();
    const QFont cell_font = ui_arial_px(13);
    const QFont index_font = ui_arial_px(12, true);
    for (int i = 0; i < n; ++i) {
        // Items from an earlier fill are reused; fonts and alignment are set only when a row is
        // new, which keeps a change of count quick.
        auto* idx = StringGrid_cam->item(i, 0);
        if (!idx) {
            idx = new QTableWidgetItem;
            idx->setFlags(Qt::ItemIsEnabled);
            idx->setTextAlignment(Qt::AlignCenter);
            idx->setForeground(ui_color(CL_NAVY));
            idx->setFont(index_font);
            StringGrid_cam->setItem(i, 0, idx);
        }
        idx->setText(QString::number(i));
        auto* val = StringGrid_cam->item(i, 1);
        if (!val) {
            val = new QTableWidgetItem;
            val->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            val->setFont(cell_font);
            StringGrid_cam->setItem(i, 1, val);
        }
        // Set on each refill, not just for new items, because the read-only state can differ from
        // the last time.
        val->setForeground(ui_color(grey ? CL_GRAY : CL_BLACK));
        val->setText(QString::number(c.points[i]));
    }
    if (n > 0)
        StringGrid_cam->setCurrentCell(0, 1);
    filling_ = false;
    grid_ready = 1;
    if (g) {
        // The third argument is true for the last point only: with n = 100 that is i = 99.
        for (int i = 0; i < n; ++i)
            g->AddPoint(c.points[i], i, i == n - 1);
        if (n > 0) {
            g->CalcLinear();
            g->CalcSpline();
        }
        g->Redraw();
    }
}

// Brings the whole window in line with a newly loaded cam. The count edit is rebound first, the
// views are rebuilt next, and the cursors are then placed by the new count. An empty cam has no
// point to update, so the last step is skipped.
void TKX2Form_Camx::refresh_after_load()
{
    show_free_points();
    refill_view();
    init_cursors();
    _AppCam& c = C();
    if (c.count > 0)
        graph_point(c.selected);
}

void TKX2Form_Camx::graph_point(std::uint16_t i)
{
    _AppCam& c = C();
    if (!c.graph)
        return;
    // Read before UpdatePoint, so whatever that call does to the view cannot change the decision.
    // An automatic view is rescaled to fit the new value, while a zoomed view is kept.
    const bool automatic = c.graph->view.auto_view != 0;
    c.graph->UpdatePoint(c.points[i], i);
    if (automatic)
        c.graph->Rescale();
}

void TKX2Form_Camx::show_free_points()
{
    _AppCam& c = C();
    // Rebinding changes the edit's text, and its hook would refill the views; with ready at 0,
    // refill_if_changed ignores it.
    ready = 0;
    c.free_points = KX2cam_block_free_points(c.block);
    Panel_punti_disponibili_dat->setText(QString::number(c.free_points));
    // The count is noted as already shown, so the next hook refills only after a real change.
    remembered = c.count;
    c.shown_count = c.count;
    // The upper limit depends on the free points of the block, so it is worked out anew for each
    // load.
    edit_count->rebind(&c.count, 0, KX2cam_count_limit(), KX2CAM_MIN_POINTS);
    ready = 1;
}

void TKX2Form_Camx::refill_if_changed()
{
    // Text changes that leave the number the same, such as a leading zero, do not rebuild the
    // table.
    if (ready && C().count != remembered) {
        refill_view();
        remembered = C().count;
    }
}

// Checks the text of a grid cell and either stores it as the point's value or puts the old value
// back. It is reached through itemChanged, and set_cell keeps the corrections made here from
// calling it again.
void TKX2Form_Camx::commit_cell(std::uint16_t i)
{
    _AppCam& c = C();
    if (i >= c.count || int(i) >= StringGrid_cam->rowCount() || KX2cam_read_only())
        return;
    QTableWidgetItem* it = StringGrid_cam->item(i, 1);
    if (!it)
        return;
    QString text = it->text().trimmed();
    // A cleared cell counts as 0, and the cell is made to show that.
    if (text.isEmpty()) {
        text = QStringLiteral("0");
        set_cell(i, 0);
    }
    // Typed or pasted: only a run of at most nine digits is a value.
    bool digits = text.size() <= 9;
    // isDigit also accepts digits of other scripts, so the code is limited to ASCII. Nine digits
    // fit the 64-bit result with ease.
    for (QChar ch : text)
        digits = digits && ch.isDigit() && ch.unicode() < 128;
    // Unusable text becomes 65536, the first value out of range, so it ends in the same message as
    // a number that is too large.
    const std::uint64_t v = digits ? text.toULongLong() : 65536;
    if (digits && v == c.points[i]) {
        // The value is the same, but the text can differ: 007 is rewritten as 7, and the graph is
        // left alone.
        set_cell(i, c.points[i]);
        return;
    }
    if (v > 65535) {
        ui_message_box(this, msg3(t_range_a) + "[0" + msg3(t_range_and) + "65535] !", msg3(msg_caption_attention),
                       UI_ICON_WARNING, UI_OK);
        set_cell(i, c.points[i]);
        return;
    }
    c.points[i] = std::uint16_t(v);
    set_cell(i, c.points[i]);
    graph_point(i);
    // If one of the curve cursors stands on this point, its value edit must show the new number.
    if (i == c.start_index)
        show_cursor_value(0);
    else if (i == c.end_index)
        show_cursor_value(2);
    else if (i == c.mid_index)
        show_cursor_value(1);
}

// The row is -1 when the table has no current cell. With grid_ready at 0 the move came from this
// window's own code, and the selection has been handled there.
void TKX2Form_Camx::grid_select(int row)
{
    if (!grid_ready || row < 0)
        return;
    C().selected = std::uint16_t(row);
    if (C().graph)
        C().graph->SelectPoint(std::uint32_t(row));
}

// The graph already holds the new value, so only the record, the grid and a cursor's edit are
// updated. Calling graph_point here would send the value back to its source.
void TKX2Form_Camx::point_value_from_graph(std::uint16_t v, std::int32_t k)
{
    _AppCam& c = C();
    if (k < 0 || k >= std::int32_t(KX2CAM_POOL))
        return;
    c.selected = std::uint16_t(k);
    c.points[k] = v;
    set_cell(std::uint32_t(k), v);
    if (k == c.start_index)
        show_cursor_value(0);
    else if (k == c.end_index)
        show_cursor_value(2);
    else if (k == c.mid_index)
        show_cursor_value(1);
}

// ---- cursors -----------------------------------------------------------------------

void TKX2Form_Camx::select_cursor_point(int k)
{
    // k is 0 for the initial, 1 for the intermediate and 2 for the final cursor, the order shared
    // with edit_index and edit_value.
    _AppCam& c = C();
    const std::int32_t* idx[3] = {&c.start_index, &c.mid_index, &c.end_index};
    const std::int32_t p = *idx[k];
    // An index still being typed can lie beyond the count; the selection then stays where it is.
    if (p < 0 || p >= c.count)
        return;
    c.selected = std::uint16_t(p);
    const bool g = grid_ready;
    // Off during the move, so grid_select does not answer it; the graph is told directly below.
    grid_ready = 0;
    StringGrid_cam->setCurrentCell(p, 1);
    grid_ready = g;
    if (c.graph)
        c.graph->SelectPoint(std::uint32_t(p));
}

// Reads the point under cursor k into that cursor's value field and shows it. An index outside the
// pool shows 0. The value is a copy, so this must be called again whenever the point or the index
// changes.
void TKX2Form_Camx::show_cursor_value(int k)
{
    _AppCam& c = C();
    const std::int32_t* idx[3] = {&c.start_index, &c.mid_index, &c.end_index};
    std::uint16_t* val[3] = {&c.start_value, &c.mid_value, &c.end_value};
    const std::int32_t p = *idx[k];
    *val[k] = (p >= 0 && p < std::int32_t(KX2CAM_POOL)) ? c.points[p] : 0;
    edit_value[k]->show_value();
}

void TKX2Form_Camx::write_selected_value(int k)
{
    _AppCam& c = C();
    // ready is 0 while the window fills the edits itself. Without this test, showing a cursor's
    // value could write it into whichever point is selected.
    if (!ready || KX2cam_read_only())
        return;
    const std::uint16_t* val[3] = {&c.start_value, &c.mid_value, &c.end_value};
    const std::uint16_t s = c.selected;
    if (s >= c.count)
        return;
    c.points[s] = *val[k];
    graph_point(s);
    set_cell(s, c.points[s]);
}

// Spreads the cursors over the whole cam: 100 points give 0, 49 and 99. For an empty cam the end
// becomes -1, which check_cursors brings back to 0.
void TKX2Form_Camx::init_cursors()
{
    _AppCam& c = C();
    utx_set_on_off(CheckBox_cam_index_fz_enable, Panel_dato_cam_index_fz_enable_on_off, c.curves_enabled);
    enable_curves(c.curves_enabled);
    c.start_index = 0;
    c.end_index = std::int32_t(c.count) - 1;
    c.mid_index = (c.start_index + c.end_index) >> 1;
    check_cursors();
    // check_cursors shows values only for cursors it moved, so the three values are shown here in
    // full.
    for (int k = 0; k < 3; ++k)
        show_cursor_value(k);
}

// Keeps 0 <= start < intermediate < end < count whenever there are at least three points, corrects
// the indices that break it, and gives each index edit limits from its neighbours. Moved cursors
// get their values shown, and the graph's marked interval follows.
void TKX2Form_Camx::check_cursors()
{
    _AppCam& c = C();
    // Saved and put back, not simply set to 1, because TabSheet_curveShow calls this with ready
    // already at 0.
    const std::uint8_t saved = ready;
    ready = 0;
    const std::int32_t n = c.count;
    std::int32_t& s = c.start_index;
    std::int32_t& m = c.mid_index;
    std::int32_t& e = c.end_index;
    const std::int32_t old[3] = {s, m, e};
    if (n < 3) {
        // Too few points for a curve: the cursors stay on the points there are.
        const std::int32_t last = std::max(n - 1, 0);
        // Two points give 0, 1 and 1; one point or none gives 0 for all three.
        s = 0;
        e = last;
        m = std::min(1, last);
        for (auto& ed : edit_index)
            ed->rebind(ed->bound, 0, last, 0);
    } else {
        // The end is cut first, then the start gives way, and the end moves only if the start has
        // reached 0. With 10 points, 8, 9, 20 becomes end 9, start 7 and intermediate 8.
        if (e >= n)
            e = n - 1;
        if (e < s + 2)
            s = std::max(e - 2, 0);
        if (e < s + 2)
            e = s + 2;
        if (!(m < e && s < m))
            m = (m < e) ? s + 1 : e - 1;
        // The end must stay two above the start, which leaves room for the intermediate point; the
        // other limits follow from the same rule.
        edit_index[2]->rebind(&e, 0, n - 1, s + 2);
        edit_index[1]->rebind(&m, 0, e - 1, s + 1);
        edit_index[0]->rebind(&s, 0, e - 2, 0);
    }
    const std::int32_t now[3] = {s, m, e};
    for (int k = 0; k < 3; ++k) {
        if (now[k] != old[k])
            show_cursor_value(k);
        edit_index[k]->show_value();
    }
    // Redraws only when the interval really differs from what the graph shows, as this runs on
    // many edit events.
    if (c.curves_enabled && c.graph && n >= 3 &&
        (c.graph->interval_start != s || c.graph->interval_end != e || !c.graph->interval_on)) {
        c.graph->interval_start = s;
        c.graph->interval_end = e;
        c.graph->interval_on = 1;
        c.graph->Redraw();
    }
    ready = saved;
}

// Enables the curve tools when they are switched on and the cam has enough points. The other
// handlers call it again after a change of curve type, so it sets both the enabled and the
// disabled state in full.
void TKX2Form_Camx::enable_curves(std::uint8_t on)
{
    _AppCam& c = C();
    // The fills need three points.
    const bool eff = on && c.count >= 3;
    for (int k : {0, 2}) {
        if (eff) {
            edit_index[k]->enable();
            edit_value[k]->enable();
        } else {
            edit_index[k]->disable();
            edit_value[k]->disable();
        }
    }
    ui_set_font_color(ComboBox_type_curve, eff ? CL_BLACK : CL_GRAY);
    // The intermediate point is used by the parabola alone, entry 2 of the list.
    if (eff && ComboBox_type_curve->currentIndex() == 2) {
        edit_index[1]->enable();
        edit_value[1]->enable();
    } else {
        edit_index[1]->disable();
        edit_value[1]->disable();
    }
    BitBtn_set_curva->setEnabled(eff);
    ComboBox_type_curve->setEnabled(eff);
    if (c.graph) {
        // The marked interval is passed on even when it is off, so switching it on shows the
        // current cursors.
        c.graph->interval_start = c.start_index;
        c.graph->interval_end = c.end_index;
        c.graph->interval_on = eff;
        c.graph->Redraw();
    }
}

// ---- handlers ----------------------------------------------------------------------

void TKX2Form_Camx::ComboBox_camChange()
{
    _AppCam& c = C();
    const int item = ComboBox_cam->currentIndex();
    // Choosing the same cam again returns here, so it is not reloaded.
    if (item < 0 || item > 7 || item == c.current)
        return;
    // The edited points are put back into the block under the old number before current changes;
    // after the change they would be stored under the new cam.
    KX2cam_store_cam(c.current);
    c.current = std::uint16_t(item);
    KX2cam_load_cam(c.current);
}

void TKX2Form_Camx::CheckBox_cam_index_fz_enableClick()
{
    C().curves_enabled =
        std::uint8_t(utx_check_on_off(CheckBox_cam_index_fz_enable, Panel_dato_cam_index_fz_enable_on_off));
    enable_curves(C().curves_enabled);
}

void TKX2Form_Camx::ComboBox_type_curveChange() { enable_curves(C().curves_enabled); }

// Fills the points between the cursors with the chosen curve. The cursors are checked first, so
// the indices are in order and not negative when they are cast to unsigned.
void TKX2Form_Camx::BitBtn_set_curvaClick()
{
    _AppCam& c = C();
    if (!c.curves_enabled || c.count < 3 || KX2cam_read_only())
        return;
    check_cursors();
    const auto s = std::uint32_t(c.start_index), m = std::uint32_t(c.mid_index), e = std::uint32_t(c.end_index);
    switch (ComboBox_type_curve->currentIndex()) {
    case 0: KX2cam_fill_line(s, e); break;
    case 1: KX2cam_fill_cosine(s, e); break;
    case 2: KX2cam_fill_parabola(s, m, e); break;
    default: return;
    }
    // The fill can run over the intermediate point, so its edit is brought up to date. ready is 0
    // meanwhile, or the edit's hook could write this value into the selected point.
    if (c.points[m] != c.mid_value) {
        ready = 0;
        c.mid_value = c.points[m];
        edit_value[1]->show_value();
        ready = 1;
    }
}

void TKX2Form_Camx::TabSheet_curveShow()
{
    if (!ready)
        return;
    // Showing the six edits must not count as input. ready is set to 1 at the end because the
    // function returns at once when it was 0.
    ready = 0;
    check_cursors();
    for (int k = 0; k < 3; ++k) {
        edit_index[k]->show_value();
        show_cursor_value(k);
    }
    ready = 1;
}

// The maximum must stay at least 1 above the minimum and the other way round: with stored limits 0
// and 100, the maximum may go down to 1 and the minimum up to 99. Working in double keeps the +1
// and -1 from overflowing at the ends of the int range.
void TKX2Form_Camx::TabSheet_scalaShow()
{
    const std::int32_t mx = get_i32(curve_off(0, offsetof(_Cam_Curve_Set, scale_max)));
    const std::int32_t mn = get_i32(curve_off(0, offsetof(_Cam_Curve_Set, scale_min)));
    edit_scale_max->rebind(edit_scale_max->bound, 0, 2147483647.0, double(mn) + 1);
    edit_scale_min->rebind(edit_scale_min->bound, 0, double(mx) - 1, -2147483647.0);
}

void TKX2Form_Camx::scale_changed(bool max)
{
    const std::int32_t mx = get_i32(curve_off(0, offsetof(_Cam_Curve_Set, scale_max)));
    const std::int32_t mn = get_i32(curve_off(0, offsetof(_Cam_Curve_Set, scale_min)));
    // Both ranges are set again, since a new maximum moves the upper limit of the minimum and a
    // new minimum the lower limit of the maximum.
    edit_scale_max->set_range(2147483647.0, double(mn) + 1);
    edit_scale_min->set_range(double(mx) - 1, -2147483647.0);
    if (CMxGraph* g = C().graph) {
        // Only the limit that was edited is passed to the graph, followed by a rescale to show it.
        if (max)
            g->view.scales[0].fixed_max = mx;
        else
            g->view.scales[0].fixed_min = mn;
        g->Rescale();
    }
}

void TKX2Form_Camx::RadioButton_scalaClick(bool fixed)
{
    // Set explicitly, so the pair is right for a call from code as well as for a click.
    RadioButton_scala_fix->setChecked(fixed);
    RadioButton_scala_aut->setChecked(!fixed);
    // The fixed scale is one choice for both curves, so bit value 2 is changed in either channel
    // and the other flags are kept.
    for (int ch = 0; ch < 2; ++ch)
        ch_flags(ch) = std::uint8_t(fixed ? (ch_flags(ch) | 2) : (ch_flags(ch) & ~2));
    if (CMxGraph* g = C().graph) {
        g->view.scales[0].fixed = g->view.scales[1].fixed = fixed ? 1 : 0;
        g->Rescale();
    }
    // The limits can be edited only while the fixed scale is in use.
    fz_cmp_enable_edit_pair<std::int32_t>(fixed, edit_scale_max.get(), edit_scale_min.get());
}

// Stores the button's state in bit value 1 of the channel's flags, so apply_view restores it at
// the next opening, and shows or hides the curve at once.
void TKX2Form_Camx::SpeedButton_CAMClick(int ch)
{
    const bool down = (ch ? SpeedButton_CAM1 : SpeedButton_CAM0)->isChecked();
    ch_flags(ch) = std::uint8_t(down ? (ch_flags(ch) | 1) : (ch_flags(ch) & ~1));
    if (C().graph)
        C().graph->SetChannelVisible(down, std::uint8_t(ch));
}

void TKX2Form_Camx::SpeedButton_color_CAMClick(int ch)
{
    std::uint32_t colour = ch_colour(ch);
    // A cancelled dialog leaves the settings, the samples and the graph as they were.
    if (!ui_color_dialog(this, colour))
        return;
    // The colour field lies in the packed record too, so it is written by copying bytes.
    put_i32(curve_off(ch, offsetof(_Cam_Curve_Set, colour)), std::int32_t(colour));
    QLabel* const shapes[2][3] = {{Shape_color_CAM0, Shape_cursor0, Shape_scala0},
                                  {Shape_color_CAM1, Shape_cursor1, Shape_scala1}};
    for (QLabel* s : shapes[ch ? 1 : 0])
        set_shape(s, colour);
    if (CMxGraph* g = C().graph) {
        g->colours[ch] = colour;
        g->Redraw();
    }
}

// One handler for two colours: true changes the interval's points, false the selected point. The
// choice goes to the settings for the next opening and to the graph for now.
void TKX2Form_Camx::Menu_colourClick(bool interval)
{
    std::uint32_t colour = interval ? SetDat.cam_interval_colour : SetDat.cam_sel_colour;
    if (!ui_color_dialog(this, colour))
        return;
    if (interval)
        SetDat.cam_interval_colour = colour;
    else
        SetDat.cam_sel_colour = colour;
    if (CMxGraph* g = C().graph) {
        (interval ? g->interval_colour : g->selected_colour) = colour;
        g->Redraw();
    }
}

void TKX2Form_Camx::SpeedButton_points_showClick()
{
    const bool down = SpeedButton_points_show->isChecked();
    // Bit value 1 keeps the choice for the next opening; the other flags in the byte stay
    // unchanged.
    SetDat.cam_flags = std::uint8_t(down ? (SetDat.cam_flags | 1) : (SetDat.cam_flags & ~1));
    if (CMxGraph* g = C().graph) {
        g->points_shown = down;
        g->Redraw();
    }
    SpeedButton_points_show->setText(down ? "On" : "Off");
}

// Shows or hides one pair of cursors; true stands for the Y axis. FormShow also calls it directly,
// so it reads the box and does not rely on a click.
void TKX2Form_Camx::CheckBox_cursorClick(bool y)
{
    QCheckBox* box = y ? CheckBox_cursor_asseY : CheckBox_cursor_asseX;
    const bool on = box->isChecked();
    if (CMxGraph* g = C().graph) {
        (y ? g->y_cursors_shown : g->x_cursors_shown) = on;
        // The redraw draws the cursors or leaves them out, so the readouts are dealt with after
        // it.
        g->Redraw();
    }
    QLabel* ro[3] = {y ? Panel_cursor0_y1 : Panel_cursor_asse_x1, y ? Panel_cursor0_y2 : Panel_cursor_asse_x2,
                     y ? Panel_cursor0_dy : Panel_cursor_asse_dx};
    for (QLabel* l : ro) {
        ui_set_font_color(l, on ? CL_BLACK : CL_GRAY);
        // fill_readouts skips an axis whose cursors are hidden, so the last numbers would stay on
        // show without this.
        if (!on)
            l->setText(QStringLiteral("-----"));
    }
}

void TKX2Form_Camx::BitBtn_unzoomClick()
{
    if (CMxGraph* g = C().graph) {
        // Draw then works out the x window and the scales afresh from the points, which replaces
        // the zoomed limits.
        g->view.auto_view = 1;
        g->Redraw();
    }
}

void KX2camx_edit(QWidget* owner, std::uint16_t cam)
{
    // A second window would share the record, the hooks and the global pointer with the first, so
    // the call is ignored while one is open.
    if (KX2Form_Camx)
        return;
    // Set before the window is built, as FormShow reads it; a number outside 0 to 7 opens the
    // first cam.
    Qx.kx2.app.cam.current = cam < 8 ? cam : 0;
    auto* f = new TKX2Form_Camx(owner);
    f->setModal(true);
    // Returns when the dialog closes. The window is then deleted here, and its destructor clears
    // the global pointer so that the editor can be opened again.
    f->exec();
    delete f;
}
