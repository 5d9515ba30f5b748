/*
 * Shows a saved scope trace in a modal window with a four-channel plot, cursor readouts and scale
 * settings. The shared state is oscx_trace_view: the handlers store a user's change there and pass
 * it to the plot, while the oscx_load_dat functions bring the widgets in line with it through
 * Form_Oscx_load_dat. Opening a file reads it into a temporary record, and only a good read
 * replaces the view and the samples. The constructor builds the widgets before FormCreate adds
 * plot and editors, and FormShow then fills them. The editors point into the view's configuration,
 * so they are rebound after it changes.
 */
#include "oscx/Oscx_load_dat.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QShowEvent>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <cstring>

#include "charts/Diagramx.h"
#include "controls/Fz_cmp_edit.h"
#include "core/Globvar.h"
#include "core/Messaggi.h"
#include "oscx/Oscxprint.h"
#include "oscx/Oscxtrace.h"
#include "platform/Ucontrols.h"
#include "platform/Uimage.h"
#include "platform/Uix.h"

// Set by the constructor and cleared by the destructor. It is null while no viewer exists, so the
// functions that use it test it first.
TForm_Oscx_load_dat* Form_Oscx_load_dat = nullptr;

// Colour picker held in a variable so that another can take its place. It returns false on cancel
// and then leaves the caller's colour untouched.
std::function<bool(QWidget* parent, std::uint32_t& colour)> oscx_load_dat_choose_colour = [](QWidget* parent,
                                                                                             std::uint32_t& colour) {
    const QColor c = QColorDialog::getColor(ui_color(colour), parent);
    if (!c.isValid())
        return false;
    colour = ui_colorref(c);
    return true;
};

namespace {
Msg3 t_caption = {"Scope", "Scope", "Scope"};
Msg3 t_preview = {"Anteprima Stampa", "Print Preview", "Aper\303\247u avant Impression"};
Msg3 t_refresh = {"Ripristina Grafico", "Refresh Graphic", "Actualiser Graphique"};
Msg3 t_show_hide = {"Mostra/Nascondi Canale", "Show/Hide Channel", "Afficher/Masquer Canal"};
Msg3 t_change_colour = {"Cambia Colore", "Change Color", "Changer la Couleur"};
Msg3 t_cursors = {"Cursori", "Cursors", "Curseurs"};
Msg3 t_scale = {"Scala", "Scale", "\303\211chelle"};
Msg3 t_cursors_y = {"Cursori Asse Y", "Cursors Axis Y", "Curseurs Axe Y"};
Msg3 t_cursors_t = {"Cursori Asse T", "Cursors Axis T", "Curseurs Axe T"};
Msg3 t_left_axis = {"Asse Sinistro", "Left Axis", "Axe Gauche"};
Msg3 t_right_axis = {"Asse Destro", "Right Axis", "Axe Droit"};
Msg3 t_automatic = {"Automatica", "Automatic", "Automatique"};
Msg3 t_fixed = {"Fissa", "Fixed", "Fixe"};

// Starting colours of channels 0 to 3, in the form that ui_color converts for Qt.
const std::uint32_t default_colours[4] = {0x008000, 0xFF0000, 0x000080, 0x0000FF};

_Trc_View& V() { return oscx_trace_view; }
TForm_Oscx_load_dat* W() { return Form_Oscx_load_dat; }

// Scale limits are stored as integers with a count of decimals, and this gives the divisor: with 2
// decimals it is 100, so a stored 1234 means 12.34.
double ten_pow(unsigned d) { return std::pow(10.0, double(d)); }

void set_colour(QFrame* shape, std::uint32_t colour)
{
    // The style sheet replaces any earlier one on the frame, so calling this again simply changes
    // the colour.
    shape->setStyleSheet(QStringLiteral("background-color: %1;").arg(ui_color(colour).name()));
}

QLabel* panel(QWidget* parent, const QString& name, const QString& text = QString())
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumHeight(19);
    return l;
}

QFrame* shape(QWidget* parent, const QString& name)
{
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    f->setFixedSize(14, 14);
    f->setFrameStyle(QFrame::Box | QFrame::Plain);
    return f;
}

QToolButton* tool(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    return b;
}

// Period block of entry 0 of the connected family's period table.
void default_period()
{
    _Trc_Period& p = V().period;
    // Clearing first means that a family without an entry 0 ends up with empty texts and a zero
    // period, not with those of the previous trace.
    p = _Trc_Period{};
    if (const _Smp_Per* e = oscxset_period_entry(SetDat.family, 0)) {
        // Copies as many bytes as the destination holds, so the table's fields must be at least
        // that long. A terminating zero is not required, because draw_period_cell bounds its reads
        // with strnlen.
        std::memcpy(p.name, e->name, sizeof p.name);
        std::memcpy(p.unit, e->unit, sizeof p.unit);
        p.seconds = oscxset_period_seconds(SetDat.family, 0);
    }
}

QString chn_title(int c)
{
    unsigned l = set_language();
    // A trace may carry names in fewer languages than the program offers, so a language it lacks
    // falls back to index 1. With lang_count 2, language 2 becomes 1.
    if (l >= V().names.lang_count)
        l = 1;
    return oscx_trace_name(V().names, c, l);
}

// Bits 3 and 4 of the configuration flags form a small number, and only the value 1 passes true.
// Flags 0x0E give 1 and so true; the default 0x06 gives 0 and so false.
QString chn_unit(int c) { return oscx_trace_unit(V().names, c, ((V().cfg.flags >> 3) & 3) == 1); }

void put_chart_text(char* field, std::size_t size, const QString& text)
{
    // Zeroing the whole field and copying at most size - 1 bytes guarantees a terminator: a
    // 16-byte field takes up to 15 bytes of text. The size must be at least 1, or the subtraction
    // wraps around.
    std::memset(field, 0, size);
    const QByteArray b = text.toUtf8();
    std::memcpy(field, b.constData(), std::min<std::size_t>(std::size_t(b.size()), size - 1));
}

// A scale edit was committed: both edits of its channel keep maximum above minimum,
// and the chart takes the new limit.
void on_scale_edit(void* bound)
{
    // The callback receives only the address of the edited value, so the window comes from the
    // global pointer.
    TForm_Oscx_load_dat* w = W();
    if (!w || !w->plot)
        return;
    _Osc_Cfg& cfg = V().cfg;
    for (int c = 0; c < 4; ++c) {
        _Osc_Chn& ch = cfg.chn[c];
        // The address tells which edit was committed. This works because the editors are bound
        // directly to the fields of the shared configuration; an address that matches no channel
        // falls through without effect.
        const bool is_max = bound == static_cast<void*>(&ch.scale_max);
        const bool is_min = bound == static_cast<void*>(&ch.scale_min);
        if (!is_max && !is_min)
            continue;
        std::int32_t mx, mn;
        // Copying the bytes reads the limits without relying on the alignment of the fields.
        std::memcpy(&mx, &ch.scale_max, sizeof mx);
        std::memcpy(&mn, &ch.scale_min, sizeof mn);
        // Each edit is limited by the other one's value: with maximum 100 and minimum 0, the
        // maximum may go down to 1 and the minimum up to 99. The sums are done in double, so they
        // cannot overflow at the ends of the 32-bit range.
        w->edit_max[c]->set_range(2147483647.0, double(mn) + 1);
        w->edit_min[c]->set_range(double(mx) - 1, -2147483648.0);
        _Dia_Chn& d = w->plot->scales.channel[c];
        // The plot works in real units: 1234 with 2 decimals is passed on as 12.34. Only the limit
        // that was edited is handed over.
        if (is_max)
            d.set_max = mx / ten_pow(ch.decimals);
        else
            d.set_min = mn / ten_pow(ch.decimals);
        w->plot->rescale();
        return;
    }
}

void readouts(QLabel* const* panels, int n, bool on)
{
    // Switching on changes only the colour and leaves the text alone; switching off also replaces
    // the text with dashes, so no old reading stays visible.
    for (int i = 0; i < n; ++i) {
        ui_set_font_color(panels[i], on ? CL_BLACK : CL_GRAY);
        if (!on)
            panels[i]->setText(QStringLiteral("-----"));
    }
}

// Status-bar cells: sampling period, file.
void draw_period_cell(Uimage* image, _Stb_Cell** cells, std::uint16_t index)
{
    StbCellPaint c(image, cells, index);
    // The texts are laid out from left to right, each moving the left edge on by its own width
    // plus a gap. If "Tc:" is 20 wide, the period's name starts 2 + 20 + 2 = 24 from the cell's
    // edge.
    GRect r = c.r;
    r.left += 2;
    const QString tc = QStringLiteral("Tc:");
    c.text(tc, CL_BLACK, true, 0, r);
    r.left += c.text_width(tc, true) + 2;
    const _Trc_Period& p = V().period;
    // The length is bounded by the field, since a name that fills it has no terminating zero.
    const QString name = QString::fromLatin1(p.name, int(strnlen(p.name, sizeof p.name)));
    c.text(name, CL_BLUE, true, 0, r);
    r.left += c.text_width(name, true) + 1;
    c.text(QString::fromLatin1(p.unit, int(strnlen(p.unit, sizeof p.unit))), CL_BLACK, false, 0, r);
}

void draw_file_cell(Uimage* image, _Stb_Cell** cells, std::uint16_t index)
{
    StbCellPaint c(image, cells, index);
    GRect r = c.r;
    r.left += 2;
    const QString f = QStringLiteral("File:");
    c.text(f, CL_BLACK, true, 0, r);
    r.left += c.text_width(f, true) + 4;
    // Only the name is shown, without its folders. Before a trace is loaded the path is empty and
    // the label stands alone.
    c.text(QFileInfo(QString::fromStdString(V().file_name)).fileName(), CL_NAVY, false, 0, r);
}

// The cells and their list have static storage, so the status bar can go on using pointers to them
// for as long as it lives.
_Stb_Cell cells[2] = {{0, 0, 0, 80, draw_period_cell}, {0, 0, 0, 1000, draw_file_cell}};
_Stb_Cell* cell_list[3] = {&cells[0], &cells[1], nullptr};
}  // namespace

// ---- state operations ------------------------------------------------------------------------

void oscx_load_dat_default_config()
{
    // Puts the shared configuration back to its starting values. It needs no window, and
    // FormCreate calls it before it binds the editors to these fields.
    _Osc_Cfg& cfg = V().cfg;
    cfg = _Osc_Cfg{};
    // Without a list the count is forced to 0, so a leftover view_count cannot lead to a read
    // through null.
    const _Smp_Var* list = Qx.osc.view_list;
    const std::uint16_t count = list ? Qx.osc.view_count : 0;
    // An index beyond the list falls back to entry 0, and an empty list gives null. With 3
    // variables, index 4 yields entry 0.
    auto var = [&](std::uint16_t i) -> const _Smp_Var* { return count ? &list[i < count ? i : 0] : nullptr; };
    for (int c = 0; c < 4; ++c) {
        _Osc_Chn& ch = cfg.chn[c];
        // The four channels start on variables 1 to 4 of the list, not on entry 0.
        ch.var_index = std::uint16_t(c + 1);
        ch.colour = default_colours[c];
        // Bit 0 shows the channel. Bit 1, which selects a fixed scale, is left clear, so the
        // scales start as automatic.
        ch.flags = 1;
    }
    cfg.trig_pos = 0.5f;
    cfg.trig_level = 0.5f;
    cfg.flags = 0x06;
    // The trigger limits come from the first channel's variable, so its index must be set before
    // this. With no variable they stay zero.
    if (const _Smp_Var* v = var(cfg.chn[0].var_index)) {
        cfg.trig_max = v->def_max;
        cfg.trig_min = v->def_min;
        cfg.trig_decimals = v->decimals;
    }
    // oscx_load_dat_show_config passes this on as the span of the time axis.
    cfg.length = 40000;
    // Axis channels count from 0, so the left axis starts on CH 1 and the right one on CH 2.
    cfg.axis_left = 0;
    cfg.axis_right = 1;
    for (_Osc_Chn& ch : cfg.chn)
        if (const _Smp_Var* v = var(ch.var_index)) {
            // Limits and decimals are taken together, because the stored integers have a meaning
            // only with their count of decimals.
            ch.scale_max = v->def_max;
            ch.scale_min = v->def_min;
            ch.decimals = v->decimals;
        }
    default_period();
}

// Gives the plot the labels that receive its cursor values, then prepares names and period for the
// state without a trace. The names and the period are set even when there is no window or plot.
void oscx_load_dat_init_labels()
{
    if (TForm_Oscx_load_dat* w = W(); w && w->plot) {
        for (int c = 0; c < 4; ++c) {
            w->plot->y1_out[c] = w->Panel_cursor_y1[c];
            w->plot->y2_out[c] = w->Panel_cursor_y2[c];
            w->plot->dy_out[c] = w->Panel_cursor_dy[c];
        }
        w->plot->t1_out = w->Panel_cursor_time_t1;
        w->plot->t2_out = w->Panel_cursor_time_t2;
        w->plot->dt_out = w->Panel_cursor_time_dt;
    }
    const std::uint16_t index[4] = {0, 1, 2, 3};
    // The count is passed as 0 when there is no variable list, so the callee gets a matching pair.
    oscx_trace_names_of(V().names, index, Qx.osc.var_list, Qx.osc.var_list ? Qx.osc.var_count : 0);
    default_period();
}

// Copies the shared configuration, names and period into the plot and the widgets. Those three
// must be up to date first. It does not repaint the plot, so FormShow and show_trace redraw after
// it.
void oscx_load_dat_show_config()
{
    TForm_Oscx_load_dat* w = W();
    if (!w || !w->plot)
        return;
    Diagramx* p = w->plot;
    _Osc_Cfg& cfg = V().cfg;
    p->period = V().period.seconds;
    p->scales.time.span = cfg.length;
    for (QComboBox* b : {w->ComboBox_index_asse_y_left, w->ComboBox_index_asse_y_right}) {
        // Signals are blocked while the combo is refilled. Adding the first item selects index 0,
        // which would otherwise run the change handler and overwrite the stored axis channel.
        const QSignalBlocker quiet(b);
        b->clear();
        for (int c = 1; c <= 4; ++c)
            b->addItem(QStringLiteral("CH %1").arg(c));
    }
    {
        // Blocked again, since setting the index would run the handlers and redraw a plot that is
        // only half configured. The mask keeps a stored value within 0 to 3: a 5 would select 1.
        const QSignalBlocker q1(w->ComboBox_index_asse_y_left), q2(w->ComboBox_index_asse_y_right);
        w->ComboBox_index_asse_y_left->setCurrentIndex(cfg.axis_left & 3);
        w->ComboBox_index_asse_y_right->setCurrentIndex(cfg.axis_right & 3);
    }
    p->scales.time.left_channel = cfg.axis_left & 3;
    p->scales.time.right_channel = cfg.axis_right & 3;
    for (int c = 0; c < 4; ++c) {
        const _Osc_Chn& ch = cfg.chn[c];
        const QString title = chn_title(c), unit = chn_unit(c);
        _Dia_Chn& d = p->scales.channel[c];
        put_chart_text(d.name, sizeof d.name, title);
        put_chart_text(d.unit, sizeof d.unit, unit);
        // Bit 1 of the channel flags is the fixed-scale setting. The radio buttons and the editors
        // below follow this same value.
        d.fixed = (ch.flags >> 1) & 1;
        // Converts the stored integers to real units, so 500 with 1 decimal becomes 50.0.
        d.set_max = ch.scale_max / ten_pow(ch.decimals);
        d.set_min = ch.scale_min / ten_pow(ch.decimals);
        p->colours[c] = ch.colour;
        // Bit 0 is the visibility of the channel. setChecked does not emit clicked, so
        // SpeedButton_CHClick does not run here.
        const bool shown = ch.flags & 1;
        w->SpeedButton_CH[c]->setChecked(shown);
        p->shown[c] = shown;
        set_colour(w->Shape_color_CH[c], ch.colour);
        w->Panel_CH_nome[c]->setText(title);
        const QString label = title + " [" + unit + "]";
        w->Panel_cursor_nome[c]->setText(label);
        set_colour(w->Shape_cursor[c], ch.colour);
        w->Panel_scala_nome[c]->setText(label);
        set_colour(w->Shape_scala[c], ch.colour);
        const bool fixed = d.fixed;
        // Setting the radio buttons from code does not emit clicked either, so the scale handlers
        // stay idle and the flags are not rewritten.
        w->RadioButton_scala_fix[c]->setChecked(fixed);
        w->RadioButton_scala_aut[c]->setChecked(!fixed);
        // The limits can be edited only with a fixed scale, so the pair is switched together with
        // the radio buttons.
        fz_cmp_enable_edit_pair<std::int32_t>(fixed ? 1 : 0, w->edit_max[c], w->edit_min[c]);
    }
    w->Panel_cursor_time_nome->setText(QStringLiteral("Time [s]"));
}

// Points each pair of editors at its channel's limits with the current decimals and ranges, then
// shows the values. Call it whenever the configuration has been replaced, or the editors keep the
// decimals and ranges of the old one.
void oscx_load_dat_bind_scale_edits()
{
    TForm_Oscx_load_dat* w = W();
    if (!w || !w->plot)
        return;
    _Osc_Cfg& cfg = V().cfg;
    for (int c = 0; c < 4; ++c) {
        _Osc_Chn& ch = cfg.chn[c];
        const std::int32_t mx = ch.scale_max, mn = ch.scale_min;
        // The ranges cross as in on_scale_edit, which keeps the maximum above the minimum: with
        // limits 500 and -20, the maximum may go down to -19 and the minimum up to 499.
        w->edit_max[c]->rebind(&ch.scale_max, ch.decimals, 2147483647.0, double(mn) + 1);
        w->edit_min[c]->rebind(&ch.scale_min, ch.decimals, double(mx) - 1, -2147483648.0);
        w->edit_max[c]->show_value();
        w->edit_min[c]->show_value();
    }
}

// Adds the name of the line in brackets to the caption; an empty name leaves the caption alone.
void oscx_load_dat_set_title(std::uint8_t line_code)
{
    if (!W())
        return;
    const QString name = oscx_trace_line_name(line_code);
    W()->setWindowTitle(name.isEmpty() ? msg3(t_caption) : msg3(t_caption) + " [" + name + "]");
}

void oscx_load_dat_set_texts()
{
    TForm_Oscx_load_dat* w = W();
    if (!w)
        return;
    // This puts back the bare caption and drops a line name added by oscx_load_dat_set_title, so
    // the title has to be set after the texts.
    w->setWindowTitle(msg3(t_caption));
    w->BitBtn_open->setToolTip(msg3(msg_open));
    w->Menu_open->setText(msg3(msg_open));
    w->Menu_Chiudi->setText(msg3(msg_close));
    w->Menu_Printx->setTitle(msg3(msg_print));
    w->Menu_Stampa->setText(msg3(msg_print));
    w->Menu_AnteprimadiStampa->setText(msg3(t_preview));
    w->BitBtn_preview->setToolTip(msg3(t_preview));
    w->BitBtn_print->setToolTip(msg3(msg_print));
    w->BitBtn_unzoom->setToolTip(msg3(t_refresh));
    for (int c = 0; c < 4; ++c) {
        w->SpeedButton_CH[c]->setToolTip(msg3(t_show_hide));
        w->SpeedButton_color_CH[c]->setToolTip(msg3(t_change_colour));
        w->RadioButton_scala_aut[c]->setText(msg3(t_automatic));
        w->RadioButton_scala_fix[c]->setText(msg3(t_fixed));
    }
    // The fixed numbers rely on the constructor adding the cursor page first and the scale page
    // second.
    w->PageControl_scope->setTabText(0, msg3(t_cursors));
    w->PageControl_scope->setTabText(1, msg3(t_scale));
    w->CheckBox_cursor_asseY->setText(msg3(t_cursors_y));
    w->CheckBox_cursor_asseT->setText(msg3(t_cursors_t));
    w->Panel_left_axis->setText(msg3(t_left_axis));
    w->Panel_right_axis->setText(msg3(t_right_axis));
}

void oscx_load_dat_show_y_cursors()
{
    TForm_Oscx_load_dat* w = W();
    if (!w)
        return;
    const bool on = w->CheckBox_cursor_asseY->isChecked();
    QLabel* p[12];
    for (int c = 0; c < 4; ++c) {
        // Three consecutive places belong to each channel: channel 2 fills 6, 7 and 8, and channel
        // 3 ends at 11, the last place in the array.
        p[3 * c] = w->Panel_cursor_y1[c];
        p[3 * c + 1] = w->Panel_cursor_y2[c];
        p[3 * c + 2] = w->Panel_cursor_dy[c];
    }
    readouts(p, 12, on);
}

// Greys or enables the three time readouts to match the check box; the plot itself is left to the
// click handler.
void oscx_load_dat_show_t_cursors()
{
    TForm_Oscx_load_dat* w = W();
    if (!w)
        return;
    QLabel* p[3] = {w->Panel_cursor_time_t1, w->Panel_cursor_time_t2, w->Panel_cursor_time_dt};
    readouts(p, 3, w->CheckBox_cursor_asseT->isChecked());
}

void oscx_load_dat_run(QWidget* owner)
{
    // The viewer lives only for this call: exec blocks until it is closed, and the delete runs the
    // destructor, which releases the plot and the editors.
    auto* w = new TForm_Oscx_load_dat(owner);
    w->exec();
    delete w;
}

// ---- the window ---------------------------------------------------------------------------

TForm_Oscx_load_dat::TForm_Oscx_load_dat(QWidget* owner) : QDialog(owner)
{
    setObjectName("Form_Oscx_load_dat");
    // Replaces the dialog flags, so the viewer gets the frame of an ordinary top-level window.
    setWindowFlags(Qt::Window);
    resize(900, 700);
    // Set before anything is built, so the functions that go through W() can already find this
    // window.
    Form_Oscx_load_dat = this;

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    MainMenu = new QMenuBar(this);
    Menu_File = MainMenu->addMenu(QStringLiteral("File"));
    Menu_open = Menu_File->addAction(QString());
    Menu_open->setObjectName("Menu_open");
    Menu_Chiudi = Menu_File->addAction(QString());
    Menu_Chiudi->setObjectName("Menu_Chiudi");
    Menu_Printx = MainMenu->addMenu(QString());
    Menu_Stampa = Menu_Printx->addAction(QString());
    Menu_Stampa->setObjectName("Menu_Stampa");
    Menu_AnteprimadiStampa = Menu_Printx->addAction(QString());
    Menu_AnteprimadiStampa->setObjectName("Menu_AnteprimadiStampa");
    v->setMenuBar(MainMenu);

    // The menus have to exist by now, because build_tool_bar also disables the two print actions.
    build_tool_bar();
    v->addWidget(ControlBar_main);
    auto* mid = new QHBoxLayout;
    Panel_graph = new QFrame(this);
    Panel_graph->setObjectName("Panel_graph");
    Panel_graph->setMinimumSize(400, 300);
    mid->addWidget(Panel_graph, 1);
    PageControl_scope = new QTabWidget(this);
    PageControl_scope->setObjectName("PageControl_scope");
    // The pages are created without a parent and belong to the tab widget once addTab has taken
    // them. Their order here fixes the tab numbers used in oscx_load_dat_set_texts.
    build_cursor_page();
    build_scale_page();
    PageControl_scope->addTab(TabSheet_cursori, QString());
    PageControl_scope->addTab(TabSheet_scala, QString());
    PageControl_scope->setFixedWidth(230);
    mid->addWidget(PageControl_scope);
    v->addLayout(mid, 1);
    Panel_Oscx_Load_SBar = new QFrame(this);
    Panel_Oscx_Load_SBar->setObjectName("Panel_Oscx_Load_SBar");
    Panel_Oscx_Load_SBar->setFixedHeight(21);
    v->addWidget(Panel_Oscx_Load_SBar);

    connect(Menu_open, &QAction::triggered, this, &TForm_Oscx_load_dat::BitBtn_openClick);
    connect(BitBtn_open, &QToolButton::clicked, this, &TForm_Oscx_load_dat::BitBtn_openClick);
    connect(Menu_Chiudi, &QAction::triggered, this, &TForm_Oscx_load_dat::Menu_ChiudiClick);
    connect(Menu_Stampa, &QAction::triggered, this, &TForm_Oscx_load_dat::BitBtn_printClick);
    connect(BitBtn_print, &QToolButton::clicked, this, &TForm_Oscx_load_dat::BitBtn_printClick);
    connect(Menu_AnteprimadiStampa, &QAction::triggered, this, &TForm_Oscx_load_dat::BitBtn_previewClick);
    connect(BitBtn_preview, &QToolButton::clicked, this, &TForm_Oscx_load_dat::BitBtn_previewClick);
    connect(BitBtn_unzoom, &QToolButton::clicked, this, &TForm_Oscx_load_dat::BitBtn_unzoomClick);
    // The check boxes use clicked, which only the user's action emits, so setting them from code
    // would not reach the plot.
    connect(CheckBox_cursor_asseY, &QCheckBox::clicked, this, &TForm_Oscx_load_dat::CheckBox_cursor_asseYClick);
    connect(CheckBox_cursor_asseT, &QCheckBox::clicked, this, &TForm_Oscx_load_dat::CheckBox_cursor_asseTClick);
    // Unlike clicked, currentIndexChanged also fires for changes made by code, which is why
    // oscx_load_dat_show_config blocks the signals of both combos.
    connect(ComboBox_index_asse_y_left, &QComboBox::currentIndexChanged, this,
            &TForm_Oscx_load_dat::ComboBox_index_asse_y_leftChange);
    connect(ComboBox_index_asse_y_right, &QComboBox::currentIndexChanged, this,
            &TForm_Oscx_load_dat::ComboBox_index_asse_y_rightChange);
    // Turning to the scale page rebinds the editors, so they come up with the limits and decimals
    // now in the configuration.
    connect(PageControl_scope, &QTabWidget::currentChanged, this, [this](int) {
        if (PageControl_scope->currentWidget() == TabSheet_scala)
            TabSheet_scalaShow();
    });
    // Comes last because it places the plot, the status bar and the editors in panels that the
    // lines above have created.
    FormCreate();
}

TForm_Oscx_load_dat::~TForm_Oscx_load_dat()
{
    // Releases plot and editors while the panels that hold them still exist; Qt deletes the child
    // widgets only later, in the base class destructor.
    FormClose();
    // The pointer is cleared only if it still refers to this window, so a viewer created later
    // would keep its registration.
    if (Form_Oscx_load_dat == this)
        Form_Oscx_load_dat = nullptr;
}

void TForm_Oscx_load_dat::build_tool_bar()
{
    ControlBar_main = new QFrame(this);
    ControlBar_main->setObjectName("ControlBar_main");
    auto* h = new QHBoxLayout(ControlBar_main);
    h->setContentsMargins(2, 2, 2, 2);
    h->setSpacing(3);
    // Both names refer to the same frame, so it must be deleted or replaced only once.
    ToolBar_main = ControlBar_main;
    BitBtn_open = tool(ControlBar_main, "BitBtn_open", QStringLiteral("Open"));
    BitBtn_print = tool(ControlBar_main, "BitBtn_print", QStringLiteral("Print"));
    BitBtn_preview = tool(ControlBar_main, "BitBtn_preview", QStringLiteral("Preview"));
    BitBtn_unzoom = tool(ControlBar_main, "BitBtn_unzoom", QStringLiteral("Refresh"));
    BitBtn_open->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    BitBtn_unzoom->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    for (QToolButton* b : {BitBtn_open, BitBtn_print, BitBtn_preview, BitBtn_unzoom})
        h->addWidget(b);
    // Printing waits for a trace.
    BitBtn_print->setEnabled(false);
    // The button and the menu action of each print command are switched together here, and
    // show_trace enables them together once a trace is loaded.
    BitBtn_preview->setEnabled(false);
    Menu_Stampa->setEnabled(false);
    Menu_AnteprimadiStampa->setEnabled(false);
    for (int c = 0; c < 4; ++c) {
        auto* f = new QFrame(ControlBar_main);
        // Object names count the channels from 0 while the visible text counts from 1: channel 0
        // is Panel_CH0 and reads CH1.
        f->setObjectName(QStringLiteral("Panel_CH%1").arg(c));
        f->setFrameStyle(QFrame::Panel | QFrame::Raised);
        auto* g = new QGridLayout(f);
        g->setContentsMargins(2, 2, 2, 2);
        g->setSpacing(1);
        SpeedButton_CH[c] = new QToolButton(f);
        SpeedButton_CH[c]->setObjectName(QStringLiteral("SpeedButton_CH%1").arg(c));
        SpeedButton_CH[c]->setText(QStringLiteral("CH%1 ").arg(c + 1));
        SpeedButton_CH[c]->setCheckable(true);
        QFont bold = SpeedButton_CH[c]->font();
        bold.setBold(true);
        SpeedButton_CH[c]->setFont(bold);
        ui_set_font_color(SpeedButton_CH[c], CL_NAVY);
        Panel_CH_nome[c] = new QLabel(f);
        Panel_CH_nome[c]->setObjectName(QStringLiteral("Panel_CH%1_nome").arg(c));
        Panel_CH_nome[c]->setMinimumWidth(90);
        SpeedButton_color_CH[c] = new QToolButton(f);
        SpeedButton_color_CH[c]->setObjectName(QStringLiteral("SpeedButton_color_CH%1").arg(c));
        SpeedButton_color_CH[c]->setText(QStringLiteral("..."));
        Shape_color_CH[c] = new QFrame(f);
        Shape_color_CH[c]->setObjectName(QStringLiteral("Shape_color_CH%1").arg(c));
        Shape_color_CH[c]->setFixedHeight(5);
        g->addWidget(SpeedButton_CH[c], 0, 0);
        g->addWidget(Panel_CH_nome[c], 0, 1);
        g->addWidget(SpeedButton_color_CH[c], 0, 2);
        g->addWidget(Shape_color_CH[c], 1, 0, 1, 3);
        h->addWidget(f);
        // The channel number is captured by value, so each button keeps its own after the loop has
        // moved on.
        connect(SpeedButton_CH[c], &QToolButton::clicked, this, [this, c] { SpeedButton_CHClick(c); });
        connect(SpeedButton_color_CH[c], &QToolButton::clicked, this, [this, c] { SpeedButton_color_CHClick(c); });
    }
    h->addStretch(1);
}

void TForm_Oscx_load_dat::build_cursor_page()
{
    TabSheet_cursori = new QWidget;
    TabSheet_cursori->setObjectName("TabSheet_cursori");
    auto* v = new QVBoxLayout(TabSheet_cursori);
    v->setContentsMargins(3, 3, 3, 3);
    v->setSpacing(2);
    CheckBox_cursor_asseY = new QCheckBox(TabSheet_cursori);
    CheckBox_cursor_asseY->setObjectName("CheckBox_cursor_asseY");
    v->addWidget(CheckBox_cursor_asseY);
    // Creates a caption and its value label in one grid row. The label goes back through a
    // reference to the member pointer, so the member is set by this call.
    auto readout_row = [&](QGridLayout* g, int row, const char* caption, QLabel*& out, const QString& name) {
        g->addWidget(new QLabel(QString::fromLatin1(caption), TabSheet_cursori), row, 0);
        out = panel(TabSheet_cursori, name);
        g->addWidget(out, row, 1);
    };
    for (int c = 0; c < 4; ++c) {
        auto* head = new QHBoxLayout;
        Shape_cursor[c] = shape(TabSheet_cursori, QStringLiteral("Shape_cursor%1").arg(c));
        Panel_cursor_nome[c] = panel(TabSheet_cursori, QStringLiteral("Panel_cursor%1_nome").arg(c));
        head->addWidget(Shape_cursor[c]);
        head->addWidget(Panel_cursor_nome[c], 1);
        v->addLayout(head);
        auto* g = new QGridLayout;
        g->setSpacing(1);
        // These labels are later handed to the plot by oscx_load_dat_init_labels, so they must
        // exist before the window is first shown.
        readout_row(g, 0, "y1:", Panel_cursor_y1[c], QStringLiteral("Panel_cursor%1_y1").arg(c));
        readout_row(g, 1, "y2:", Panel_cursor_y2[c], QStringLiteral("Panel_cursor%1_y2").arg(c));
        readout_row(g, 2, "dy:", Panel_cursor_dy[c], QStringLiteral("Panel_cursor%1_dy").arg(c));
        v->addLayout(g);
    }
    CheckBox_cursor_asseT = new QCheckBox(TabSheet_cursori);
    CheckBox_cursor_asseT->setObjectName("CheckBox_cursor_asseT");
    v->addWidget(CheckBox_cursor_asseT);
    auto* th = new QHBoxLayout;
    th->addWidget(new QLabel(QStringLiteral("T"), TabSheet_cursori));
    Panel_cursor_time_nome = panel(TabSheet_cursori, "Panel_cursor_time_nome");
    th->addWidget(Panel_cursor_time_nome, 1);
    v->addLayout(th);
    auto* g = new QGridLayout;
    g->setSpacing(1);
    readout_row(g, 0, "t1:", Panel_cursor_time_t1, "Panel_cursor_time_t1");
    readout_row(g, 1, "t2:", Panel_cursor_time_t2, "Panel_cursor_time_t2");
    readout_row(g, 2, "dt:", Panel_cursor_time_dt, "Panel_cursor_time_dt");
    v->addLayout(g);
    v->addStretch(1);
}

void TForm_Oscx_load_dat::build_scale_page()
{
    TabSheet_scala = new QWidget;
    TabSheet_scala->setObjectName("TabSheet_scala");
    auto* v = new QVBoxLayout(TabSheet_scala);
    v->setContentsMargins(3, 3, 3, 3);
    v->setSpacing(3);
    for (int c = 0; c < 4; ++c) {
        Panel_scala_CH[c] = new QFrame(TabSheet_scala);
        Panel_scala_CH[c]->setObjectName(QStringLiteral("Panel_scala_CH%1").arg(c));
        Panel_scala_CH[c]->setFrameStyle(QFrame::Panel | QFrame::Raised);
        auto* g = new QVBoxLayout(Panel_scala_CH[c]);
        g->setContentsMargins(2, 2, 2, 2);
        g->setSpacing(1);
        auto* head = new QHBoxLayout;
        Shape_scala[c] = shape(Panel_scala_CH[c], QStringLiteral("Shape_scala%1").arg(c));
        Panel_scala_nome[c] = panel(Panel_scala_CH[c], QStringLiteral("Panel_scala%1_nome").arg(c));
        head->addWidget(Shape_scala[c]);
        head->addWidget(Panel_scala_nome[c], 1);
        g->addLayout(head);
        auto* radios = new QHBoxLayout;
        // Radio buttons exclude each other among the children of one parent. Giving each channel
        // its own frame keeps its choice independent of the other three.
        RadioButton_scala_aut[c] = new QRadioButton(Panel_scala_CH[c]);
        RadioButton_scala_aut[c]->setObjectName(QStringLiteral("RadioButton_scala%1_aut").arg(c));
        RadioButton_scala_fix[c] = new QRadioButton(Panel_scala_CH[c]);
        RadioButton_scala_fix[c]->setObjectName(QStringLiteral("RadioButton_scala%1_fix").arg(c));
        radios->addWidget(RadioButton_scala_aut[c]);
        radios->addWidget(RadioButton_scala_fix[c]);
        g->addLayout(radios);
        // These panels are only holders; FormCreate puts the maximum and minimum editors inside
        // them.
        FlowPanel_scala_max[c] = new Upanel(Panel_scala_CH[c], QStringLiteral("Max"));
        FlowPanel_scala_max[c]->setObjectName(QStringLiteral("FlowPanel_scala_ch%1_max").arg(c));
        FlowPanel_scala_min[c] = new Upanel(Panel_scala_CH[c], QStringLiteral("Min"));
        FlowPanel_scala_min[c]->setObjectName(QStringLiteral("FlowPanel_scala_ch%1_min").arg(c));
        g->addWidget(FlowPanel_scala_max[c]);
        g->addWidget(FlowPanel_scala_min[c]);
        v->addWidget(Panel_scala_CH[c]);
        connect(RadioButton_scala_aut[c], &QRadioButton::clicked, this, [this, c] { RadioButton_scala_autClick(c); });
        connect(RadioButton_scala_fix[c], &QRadioButton::clicked, this, [this, c] { RadioButton_scala_fixClick(c); });
    }
    // Builds one row with a caption and a channel combo and stores both in the members passed by
    // reference. The combo stays empty until oscx_load_dat_show_config fills it.
    auto axis = [&](QLabel*& caption, QComboBox*& combo, const char* pname, const char* cname) {
        auto* h = new QHBoxLayout;
        caption = new QLabel(TabSheet_scala);
        caption->setObjectName(pname);
        combo = new QComboBox(TabSheet_scala);
        combo->setObjectName(cname);
        h->addWidget(caption, 1);
        h->addWidget(combo);
        v->addLayout(h);
    };
    axis(Panel_left_axis, ComboBox_index_asse_y_left, "Panel_left_axis", "ComboBox_index_asse_y_left");
    axis(Panel_right_axis, ComboBox_index_asse_y_right, "Panel_right_axis", "ComboBox_index_asse_y_right");
    v->addStretch(1);
}

void TForm_Oscx_load_dat::FormCreate()
{
    // The defaults are set before the editors are made, so these start on a valid configuration.
    oscx_load_dat_default_config();
    plot = new Diagramx(Panel_graph, 4, 40002);
    stbar = new Stbarx(Panel_Oscx_Load_SBar, cell_list, 1);
    _Osc_Cfg& cfg = V().cfg;
    for (int c = 0; c < 4; ++c) {
        // The editors hold the addresses of the limits. The addresses stay valid when a trace is
        // loaded, because the configuration is overwritten in place. The full 32-bit range and 0
        // decimals serve only until oscx_load_dat_bind_scale_edits sets the real ones.
        edit_max[c] = new MemoUpDwx<std::int32_t>(FlowPanel_scala_max[c], &cfg.chn[c].scale_max, 0, 2147483647.0,
                                                  -2147483648.0, 0, 120, 0, on_scale_edit);
        edit_min[c] = new MemoUpDwx<std::int32_t>(FlowPanel_scala_min[c], &cfg.chn[c].scale_min, 0, 2147483647.0,
                                                  -2147483648.0, 0, 120, 0, on_scale_edit);
    }
}

void TForm_Oscx_load_dat::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored. Running FormShow for those would clear the file name and reset the names and
    // period of the loaded trace.
    if (!e->spontaneous())
        FormShow();
}

// Brings the window to its state without a trace. Names and period are prepared before
// oscx_load_dat_show_config reads them, and the plot is redrawn once its scales, labels and
// colours are in place.
void TForm_Oscx_load_dat::FormShow()
{
    V().file_name.clear();
    PageControl_scope->setCurrentWidget(TabSheet_cursori);
    oscx_load_dat_set_texts();
    oscx_load_dat_init_labels();
    oscx_load_dat_show_config();
    oscx_load_dat_show_y_cursors();
    oscx_load_dat_show_t_cursors();
    oscx_load_dat_bind_scale_edits();
    if (plot)
        plot->redraw();
    if (stbar)
        stbar->redraw();
}

void TForm_Oscx_load_dat::FormClose()
{
    // The flag makes a second call harmless, so the destructor can call this whether or not it has
    // run before.
    if (closed_)
        return;
    closed_ = true;
    // The editors go before the plot, because their callback works on it. The pointers are nulled
    // so that nothing is deleted twice.
    for (int c = 0; c < 4; ++c) {
        delete edit_max[c];
        delete edit_min[c];
        edit_max[c] = edit_min[c] = nullptr;
    }
    delete plot;
    plot = nullptr;
    stbar_delete_bar(&stbar);
}

void TForm_Oscx_load_dat::BitBtn_openClick()
{
    UiFileRequest r;
    r.caption = msg3(msg_open);
    r.filter = QStringLiteral("(*.osq)");
    const QString path = ui_file_dialog(this, r);
    // An empty path means the dialog was cancelled; a name that does not exist is also dropped
    // without a message.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    // The file is read into a local record, so a failed read leaves the trace on screen as it was.
    _Trc_Loaded t;
    const TrcResult res = oscx_trace_read(path, t);
    if (res == TRC_OK) {
        show_trace(t, path);
        return;
    }
    // A result without a message text is passed over in silence; the others are shown as a
    // warning.
    const QString m = oscx_trace_message(res);
    if (!m.isEmpty())
        ui_message_box(this, m, msg3(msg_caption_attention), UI_ICON_WARNING);
}

// Makes a freshly read trace the current one. The view is filled first, since the title, the
// widgets and the editors are then refreshed from it. Without a plot nothing is changed.
void TForm_Oscx_load_dat::show_trace(_Trc_Loaded& t, const QString& path)
{
    if (!plot)
        return;
    _Trc_View& v = V();
    v.cfg = t.cfg;
    v.names = t.names;
    v.period = t.period;
    v.line_code = t.line_code;
    v.file_name = path.toStdString();
    // A trace without its own variable list leaves the present one in use. A list that is taken
    // over must outlive t, which ends with BitBtn_openClick.
    if (t.list) {
        Qx.osc.view_list = t.list;
        Qx.osc.view_count = t.list_count;
    }
    plot->clear();
    // The copy does not resize its target, so the plot's buffer must already hold at least as many
    // elements as the trace brings.
    std::copy(t.samples.begin(), t.samples.end(), plot->samples.begin());
    plot->first = 0;
    // With first at 0, the end equals the number of samples read. Whatever the buffer holds beyond
    // it is not part of the trace.
    plot->end = t.count;
    oscx_load_dat_set_title(t.line_code);
    // Scales and period must match the new trace before the redraw, and the editors need its
    // decimals.
    oscx_load_dat_show_config();
    oscx_load_dat_bind_scale_edits();
    plot->redraw();
    // From here on there is something to print, so the commands disabled in build_tool_bar become
    // available.
    for (QToolButton* b : {BitBtn_unzoom, BitBtn_print, BitBtn_preview})
        b->setEnabled(true);
    Menu_Stampa->setEnabled(true);
    Menu_AnteprimadiStampa->setEnabled(true);
    if (stbar)
        stbar->redraw();
}

void TForm_Oscx_load_dat::SpeedButton_CHClick(int c)
{
    _Osc_Chn& ch = V().cfg.chn[c];
    // The button has already toggled when clicked arrives, so its state is the new setting. Only
    // bit 0 changes: flags 3 become 2 when the channel is hidden, which keeps the fixed scale.
    ch.flags = std::uint8_t(SpeedButton_CH[c]->isChecked() ? (ch.flags | 1) : (ch.flags & ~1));
    if (plot)
        plot->show_channel(ch.flags & 1, std::uint8_t(c));
}

void TForm_Oscx_load_dat::SpeedButton_color_CHClick(int c)
{
    _Osc_Chn& ch = V().cfg.chn[c];
    // The picker works on a copy, so a cancelled choice leaves the configuration and the plot
    // alone.
    std::uint32_t colour = ch.colour;
    if (!oscx_load_dat_choose_colour || !oscx_load_dat_choose_colour(this, colour))
        return;
    ch.colour = colour;
    // The channel's colour appears in three places, on the tool bar, the cursor page and the scale
    // page, and all three must follow.
    set_colour(Shape_color_CH[c], colour);
    set_colour(Shape_cursor[c], colour);
    set_colour(Shape_scala[c], colour);
    if (plot) {
        plot->colours[c] = colour;
        plot->redraw();
    }
}

void TForm_Oscx_load_dat::CheckBox_cursor_asseYClick()
{
    if (plot) {
        plot->value_cursors_on = CheckBox_cursor_asseY->isChecked() ? 1 : 0;
        plot->redraw();
    }
    // Updated after the redraw, so that the dashes are what remains in the readouts when the
    // cursors are off.
    oscx_load_dat_show_y_cursors();
}

// Works like the value cursors: first the plot, then the three time readouts.
void TForm_Oscx_load_dat::CheckBox_cursor_asseTClick()
{
    if (plot) {
        plot->time_cursors_on = CheckBox_cursor_asseT->isChecked() ? 1 : 0;
        plot->redraw();
    }
    oscx_load_dat_show_t_cursors();
}

void TForm_Oscx_load_dat::ComboBox_index_asse_y_leftChange()
{
    const int i = ComboBox_index_asse_y_left->currentIndex();
    // A combo without a selection reports -1, which would turn into 255 in the cast below.
    if (i < 0 || !plot)
        return;
    // The choice is kept in the configuration as well, because oscx_load_dat_show_config sets the
    // plot's axis from there.
    V().cfg.axis_left = std::uint8_t(i);
    plot->scales.time.left_channel = std::uint8_t(i);
    plot->redraw();
}

void TForm_Oscx_load_dat::ComboBox_index_asse_y_rightChange()
{
    const int i = ComboBox_index_asse_y_right->currentIndex();
    // The same guard as for the left axis: no selection or no plot leaves both copies unchanged.
    if (i < 0 || !plot)
        return;
    V().cfg.axis_right = std::uint8_t(i);
    plot->scales.time.right_channel = std::uint8_t(i);
    plot->redraw();
}

void TForm_Oscx_load_dat::RadioButton_scala_autClick(int c)
{
    // Checks the button in case the method is called directly. This emits no clicked signal, so it
    // does not call itself again.
    RadioButton_scala_aut[c]->setChecked(true);
    _Osc_Chn& ch = V().cfg.chn[c];
    // Clears bit 1 and keeps the rest, so flags 3 become 1: still visible, now with an automatic
    // scale.
    ch.flags = std::uint8_t(ch.flags & ~2);
    if (plot) {
        plot->scales.channel[c].fixed = 0;
        plot->rescale();
    }
    // The stored limits are not erased; only the editors are switched off, so a return to the
    // fixed scale finds the same values.
    fz_cmp_enable_edit_pair<std::int32_t>(0, edit_max[c], edit_min[c]);
}

void TForm_Oscx_load_dat::RadioButton_scala_fixClick(int c)
{
    RadioButton_scala_fix[c]->setChecked(true);
    _Osc_Chn& ch = V().cfg.chn[c];
    // Sets bit 1 and keeps visibility: flags 1 become 3. The plot uses the set_max and set_min it
    // was given earlier.
    ch.flags = std::uint8_t(ch.flags | 2);
    if (plot) {
        plot->scales.channel[c].fixed = 1;
        plot->rescale();
    }
    fz_cmp_enable_edit_pair<std::int32_t>(1, edit_max[c], edit_min[c]);
}

void TForm_Oscx_load_dat::TabSheet_scalaShow() { oscx_load_dat_bind_scale_edits(); }

// Computes the scales anew from the present settings; neither the configuration nor the samples
// are changed here.
void TForm_Oscx_load_dat::BitBtn_unzoomClick()
{
    if (plot)
        plot->rescale();
}

// Both commands hand over the viewer's own plot, so the print shows the loaded trace and not the
// live scope.
void TForm_Oscx_load_dat::BitBtn_printClick() { oscx_print_command(this, plot, false); }
void TForm_Oscx_load_dat::BitBtn_previewClick() { oscx_print_command(this, plot, true); }
// Closing ends the exec call in oscx_load_dat_run, which then deletes the window.
void TForm_Oscx_load_dat::Menu_ChiudiClick() { close(); }
