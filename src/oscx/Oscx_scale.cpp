// The oscilloscope's channel colours, show buttons, scale page (automatic or fixed
// limits), cursor page (value and time cursors with their read-outs), the axis
// channels, Clear and Refresh, and the channel combos' item painting.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "charts/Diagramx.h"
#include "controls/Fz_cmp_edit.h"
#include "core/Globvar.h"
#include "core/Graph_draw.h"
#include "oscx/Oscx.h"
#include "oscx/Oscx_priv.h"
#include "platform/Ucontrols.h"
#include "platform/Uix.h"

namespace oscx {
namespace {
// The 32-bit limits are kept as double so that the neighbouring bounds, double(mn) + 1 and
// double(mx) - 1, can be formed at the very ends of the range without integer overflow.
constexpr double RAW_MAX = 2147483647.0;
constexpr double RAW_MIN = -2147483648.0;
const char* const dashes = "-----";

// Makes a sunken, right-aligned value label owned by its parent. It starts with the same dashes
// that show_readout_state writes when the cursors are off, so a page looks the same before first
// use and after switching off.
QLabel* readout(QWidget* parent, const QString& name)
{
    auto* l = new QLabel(QStringLiteral("-----"), parent);
    l->setObjectName(name);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumHeight(17);
    l->setMinimumWidth(70);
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

// Fills a colour strip or square with a class-library colour by replacing the frame's whole style
// sheet. A null frame is skipped.
void paint_shape(QFrame* f, std::uint32_t colour)
{
    if (f)
        f->setStyleSheet(QStringLiteral("background-color: %1;").arg(ui_color(colour).name()));
}

// Channel combo items: the list index as "[001]" and the variable's name.
class VarItemDelegate : public QStyledItemDelegate {
public:
    // The combo is also the delegate's parent, so the delegate is deleted with it and combo_ stays
    // valid for as long as the delegate can be asked to paint.
    VarItemDelegate(QComboBox* combo) : QStyledItemDelegate(combo), combo_(combo) {}
    // Draws the item completely without the base class, so the text stored in the combo's model is
    // not used. The row number is the index into the selected variable list, from which both the
    // number and the name are taken.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const bool enabled = combo_->isEnabled();
        // The painter is shared with the view, so the font and pen set here are undone by the
        // restore at the end.
        p->save();
        p->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
        QFont f(QStringLiteral("Arial"));
        f.setPointSize(8);
        p->setFont(f);
        // A disabled combo is drawn in grey even for the highlighted item. The state comes from
        // the combo itself, not from the style option.
        p->setPen(!enabled ? ui_color(CL_GRAY) : selected ? QColor(Qt::white) : QColor(Qt::black));
        const QString idx = oscx_var_item_index(index.row());
        // The number column takes its width from a fixed sample text rather than from the item's
        // own number, so the names begin at the same x in every row.
        const int box = p->fontMetrics().horizontalAdvance(QStringLiteral("[000]")) + 1;
        const QRect r = option.rect;
        // QRect::right() and bottom() give the last pixel inside, so 1 is added to get the outer
        // edge. A row with left 0 and width 100 has right() 99 and passes 100.
        graph_draw_text_rect(*p, GRect{r.left(), r.top(), r.left() + box, r.bottom() + 1}, 0, idx);
        graph_draw_text_rect(*p, GRect{r.left() + box + 2, r.top(), r.right() + 1, r.bottom() + 1}, 0,
                             var_name(var_at(std::uint16_t(index.row()))));
        p->restore();
    }
    // Keeps the width found by the base class and forces a row height of 19 pixels.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        s.setHeight(19);
        return s;
    }

private:
    QComboBox* combo_;
};

// Tells which channel and which limit an edit belongs to by comparing addresses, as the edits are
// bound directly to the fields of the global configuration. An address that matches none gives -1
// and leaves is_max untouched.
int channel_of_edit(void* bound, bool& is_max)
{
    _Osc_Cfg& cfg = Qx.osc.cfg;
    for (int c = 0; c < 4; ++c) {
        if (bound == &cfg.chn[c].scale_max) {
            is_max = true;
            return c;
        }
        if (bound == &cfg.chn[c].scale_min) {
            is_max = false;
            return c;
        }
    }
    return -1;
}

// Switches a channel between automatic and fixed limits in all places that hold this choice: radio
// button, configuration flag, plot scale and the two limit edits. It needs an existing Form_Oscx,
// which it does not test, but accepts a window without a plot. Setting the radio button from code
// emits no clicked signal, so the click handlers that call this are not entered again.
void set_fixed(int c, bool fixed)
{
    TForm_Oscx* w = Form_Oscx;
    _Osc_Chn& ch = Qx.osc.cfg.chn[c];
    (fixed ? w->RadioButton_scala_fix[c] : w->RadioButton_scala_aut[c])->setChecked(true);
    // Bit 1 of the flags means fixed limits and the other bits are preserved: 5 becomes 7 when
    // fixed and 7 goes back to 5 when automatic.
    ch.flags = std::uint8_t(fixed ? (ch.flags | 2) : (ch.flags & ~2));
    if (Diagramx* p = w->plot) {
        p->scales.channel[c].fixed = fixed ? 1 : 0;
        p->rescale();
    }
    fz_cmp_enable_edit_pair<std::int32_t>(fixed ? 1 : 0, w->edit_scale_max[c], w->edit_scale_min[c]);
}

// Switching off greys the labels and replaces old numbers with dashes. Switching on only changes
// the colour and leaves the text alone, because the numbers come from the plot through the labels
// bound in oscx_bind_cursor_readouts.
void show_readout_state(QLabel* const* panels, int count, bool on)
{
    for (int i = 0; i < count; ++i) {
        ui_set_font_color(panels[i], on ? CL_BLACK : CL_GRAY);
        if (!on)
            panels[i]->setText(QString::fromLatin1(dashes));
    }
}
}  // namespace

// The name panels, shapes and radio buttons of a channel on the cursor and scale pages.
void show_channel_pages(_Osc_Cfg& cfg, int c)
{
    TForm_Oscx* w = Form_Oscx;
    // The channel's cursor name label stands for both pages: their widgets are created together in
    // build_scale_cursor_pages, so the others are not tested one by one.
    if (!w || !w->Panel_cursor_nome[c])
        return;
    const _Osc_Chn& ch = cfg.chn[c];
    const _Smp_Var* v = var_at(ch.var_index);
    const QString text = var_name(v) + " [" + var_unit(v) + "]";
    w->Panel_cursor_nome[c]->setText(text);
    w->Panel_scala_nome[c]->setText(text);
    paint_shape(w->Shape_cursor[c], ch.colour);
    paint_shape(w->Shape_scala[c], ch.colour);
    // Reads the bit that set_fixed writes, for example flags 6 give 1 and flags 5 give 0. Only the
    // widgets are updated here; the plot's own fixed setting is not touched.
    const bool fixed = (ch.flags >> 1) & 1;
    (fixed ? w->RadioButton_scala_fix[c] : w->RadioButton_scala_aut[c])->setChecked(true);
    fz_cmp_enable_edit_pair<std::int32_t>(fixed ? 1 : 0, w->edit_scale_max[c], w->edit_scale_min[c]);
    w->Panel_cursor_time_nome->setText(QStringLiteral("Time [s]"));
}

// The two axis combos: "CH 1" .. "CH 4", the configured channels selected.
void show_axis_combos(_Osc_Cfg& cfg)
{
    TForm_Oscx* w = Form_Oscx;
    if (!w || !w->ComboBox_index_asse_y_left)
        return;
    for (QComboBox* b : {w->ComboBox_index_asse_y_left, w->ComboBox_index_asse_y_right}) {
        // Clearing and refilling changes the current index, and the blocker keeps those changes
        // from being signalled. It ends with each pass of the loop, so the selection below is made
        // with signals on.
        const QSignalBlocker block(b);
        b->clear();
        for (int i = 1; i <= 4; ++i)
            b->addItem(QStringLiteral("CH %1").arg(i));
    }
    // The mask keeps the index within the four entries, so a stored 5 selects index 1, "CH 2". The
    // configuration itself is not corrected.
    w->ComboBox_index_asse_y_left->setCurrentIndex(cfg.axis_left & 3);
    w->ComboBox_index_asse_y_right->setCurrentIndex(cfg.axis_right & 3);
}

// setItemDelegate does not take ownership; the delegate is freed through its parent, the combo.
// Each combo needs its own delegate because the painting asks that combo for its enabled state.
void install_var_item_painter(QComboBox* combo) { combo->setItemDelegate(new VarItemDelegate(combo)); }

}  // namespace oscx

using namespace oscx;

// Turns a zero-based index into a one-based number padded to three digits: 0 gives [001], 8 gives
// [009], 9 gives [010], 98 gives [099] and 99 gives [100].
QString oscx_var_item_index(int i)
{
    if (i <= 8)
        return QStringLiteral("[00%1]").arg(i + 1);
    if (i <= 98)
        return QStringLiteral("[0%1]").arg(i + 1);
    return QStringLiteral("[%1]").arg(i + 1);
}

// Ties the limit edits again to the configuration with the channel's present number of decimals
// and with ranges that keep the maximum above the minimum. With limits of -100 and 100 the maximum
// may go down to -99 and the minimum up to 99. It runs each time the scale page becomes the
// current tab, so values and decimals changed meanwhile are picked up.
void oscx_bind_scale_edits()
{
    TForm_Oscx* w = Form_Oscx;
    if (!w)
        return;
    _Osc_Cfg& cfg = Qx.osc.cfg;
    for (int c = 0; c < 4; ++c) {
        _Osc_Chn& ch = cfg.chn[c];
        // The two edits of a channel are created and deleted together, so testing the maximum
        // covers both.
        if (!w->edit_scale_max[c])
            continue;
        // Both values are read before either edit is rebound, so the two ranges are derived from
        // the same pair.
        const std::int32_t mx = ch.scale_max, mn = ch.scale_min;
        w->edit_scale_max[c]->rebind(&ch.scale_max, ch.decimals, RAW_MAX, double(mn) + 1);
        w->edit_scale_min[c]->rebind(&ch.scale_min, ch.decimals, double(mx) - 1, RAW_MIN);
    }
}

// Change callback shared by the eight limit edits. The bound address identifies the channel and
// the limit; the new value is then read from the configuration, passed to the plot in display
// units, and the partner edit gets its new bound.
void oscx_on_scale_edit(void* bound)
{
    TForm_Oscx* w = Form_Oscx;
    if (!w || !w->plot)
        return;
    bool is_max = false;
    const int c = channel_of_edit(bound, is_max);
    if (c < 0)
        return;
    _Osc_Chn& ch = Qx.osc.cfg.chn[c];
    const std::int32_t mx = ch.scale_max, mn = ch.scale_min;
    // Each limit bounds the other, so that the maximum stays above the minimum.
    w->edit_scale_max[c]->set_range(RAW_MAX, double(mn) + 1);
    w->edit_scale_min[c]->set_range(double(mx) - 1, RAW_MIN);
    // The limits are stored as integers without their decimal point, so a raw 1250 with 2 decimals
    // reaches the plot as 12.5. The divisor is a double, which keeps the fraction.
    const double div = std::pow(10.0, ch.decimals);
    if (is_max)
        w->plot->scales.channel[c].set_max = mx / div;
    else
        w->plot->scales.channel[c].set_min = mn / div;
    w->plot->rescale();
}

// Hands the plot pointers to the read-out labels. It has to run after the cursor page is built and
// the plot exists, and the labels must remain alive as long as the plot may write to them.
void oscx_bind_cursor_readouts()
{
    TForm_Oscx* w = Form_Oscx;
    if (!w || !w->plot)
        return;
    for (int c = 0; c < 4; ++c) {
        w->plot->y1_out[c] = w->Panel_cursor_y1[c];
        w->plot->y2_out[c] = w->Panel_cursor_y2[c];
        w->plot->dy_out[c] = w->Panel_cursor_dy[c];
    }
    w->plot->t1_out = w->Panel_cursor_time_t1;
    w->plot->t2_out = w->Panel_cursor_time_t2;
    w->plot->dt_out = w->Panel_cursor_time_dt;
}

void oscx_show_y_cursor_state()
{
    TForm_Oscx* w = Form_Oscx;
    if (!w)
        return;
    // Three labels per channel are laid out in a row, so channel 2 fills places 6 to 8. All twelve
    // follow the one value cursor check box.
    QLabel* panels[12];
    for (int c = 0; c < 4; ++c) {
        panels[c * 3] = w->Panel_cursor_y1[c];
        panels[c * 3 + 1] = w->Panel_cursor_y2[c];
        panels[c * 3 + 2] = w->Panel_cursor_dy[c];
    }
    show_readout_state(panels, 12, w->CheckBox_cursor_asseY->isChecked());
}

void oscx_show_t_cursor_state()
{
    TForm_Oscx* w = Form_Oscx;
    if (!w)
        return;
    QLabel* panels[3] = {w->Panel_cursor_time_t1, w->Panel_cursor_time_t2, w->Panel_cursor_time_dt};
    show_readout_state(panels, 3, w->CheckBox_cursor_asseT->isChecked());
}

// ---- building -------------------------------------------------------------------------------

void TForm_Oscx::build_scale_cursor_pages()
{
    // Tool-bar commands: colour buttons over the colour strips, Clear and Refresh.
    for (int c = 0; c < 4; ++c) {
        // The cast is unchecked: the channel panel must already have a grid layout when this
        // function runs. The colour button takes column 2 of the first row and the colour strip
        // spans all three columns below.
        auto* g = static_cast<QGridLayout*>(Panel_CH[c]->layout());
        SpeedButton_color_CH[c] = new QToolButton(Panel_CH[c]);
        SpeedButton_color_CH[c]->setObjectName(QStringLiteral("SpeedButton_color_CH%1").arg(c));
        SpeedButton_color_CH[c]->setText(QStringLiteral("..."));
        SpeedButton_color_CH[c]->setAutoRaise(true);
        g->addWidget(SpeedButton_color_CH[c], 0, 2);
        g->addWidget(Shape_color_CH[c], 1, 0, 1, 3);
        install_var_item_painter(ComboBox_CH[c]);
        connect(SpeedButton_color_CH[c], &QToolButton::clicked, this,
                [this, c] { SpeedButton_scala_color_CHClick(c); });
    }
    auto* tb = static_cast<QHBoxLayout*>(ToolBar_uno->layout());
    // Clear goes directly behind the force trigger button and Refresh behind Clear: with the force
    // button at position 5 they land at 6 and 7. If the button were not in the layout, indexOf
    // would return -1 and both would go to the front.
    const int at = tb->indexOf(static_cast<QWidget*>(BitBtn_forza_trigger)) + 1;
    BitBtn_clear = new QToolButton(ToolBar_uno);
    BitBtn_clear->setObjectName("BitBtn_clear");
    BitBtn_clear->setText(QStringLiteral("Clr"));
    BitBtn_clear->setAutoRaise(true);
    BitBtn_unzoom = new QToolButton(ToolBar_uno);
    BitBtn_unzoom->setObjectName("BitBtn_unzoom");
    BitBtn_unzoom->setText(QStringLiteral("Zoom"));
    BitBtn_unzoom->setAutoRaise(true);
    tb->insertWidget(at, BitBtn_clear);
    tb->insertWidget(at + 1, BitBtn_unzoom);
    Menu_clear = Menu_Comandi->addAction(QString());
    Menu_unzoom = Menu_Comandi->addAction(QString());
    // Button and menu entry share one handler, so both ways of giving a command act alike.
    connect(BitBtn_clear, &QToolButton::clicked, this, &TForm_Oscx::BitBtn_clearClick);
    connect(Menu_clear, &QAction::triggered, this, &TForm_Oscx::BitBtn_clearClick);
    connect(BitBtn_unzoom, &QToolButton::clicked, this, &TForm_Oscx::BitBtn_unzoomClick);
    connect(Menu_unzoom, &QAction::triggered, this, &TForm_Oscx::BitBtn_unzoomClick);

    // Cursor page.
    TabSheet_cursori = new QWidget;
    TabSheet_cursori->setObjectName("TabSheet_cursori");
    auto* v = new QVBoxLayout(TabSheet_cursori);
    v->setContentsMargins(2, 2, 2, 2);
    v->setSpacing(2);
    CheckBox_cursor_asseY = new QCheckBox(TabSheet_cursori);
    CheckBox_cursor_asseY->setObjectName("CheckBox_cursor_asseY");
    v->addWidget(CheckBox_cursor_asseY);
    // Puts a caption and its value label into two neighbouring columns. Columns 0 and 2 of row 1
    // therefore hold the first and second cursor side by side, and the difference stands below in
    // row 2.
    auto labelled = [](QGridLayout* g, QWidget* parent, int row, int col, const char* caption, QLabel* panel) {
        g->addWidget(new QLabel(QString::fromLatin1(caption), parent), row, col);
        g->addWidget(panel, row, col + 1);
    };
    for (int c = 0; c < 4; ++c) {
        auto* box = new QFrame(TabSheet_cursori);
        box->setFrameStyle(QFrame::Panel | QFrame::Raised);
        auto* g = new QGridLayout(box);
        g->setContentsMargins(2, 2, 2, 2);
        g->setSpacing(1);
        Panel_cursor_nome[c] = new QLabel(box);
        Panel_cursor_nome[c]->setObjectName(QStringLiteral("Panel_cursor%1_nome").arg(c));
        Shape_cursor[c] = shape(box, QStringLiteral("Shape_cursor%1").arg(c));
        g->addWidget(Shape_cursor[c], 0, 0);
        g->addWidget(Panel_cursor_nome[c], 0, 1, 1, 3);
        Panel_cursor_y1[c] = readout(box, QStringLiteral("Panel_cursor%1_y1").arg(c));
        Panel_cursor_y2[c] = readout(box, QStringLiteral("Panel_cursor%1_y2").arg(c));
        Panel_cursor_dy[c] = readout(box, QStringLiteral("Panel_cursor%1_dy").arg(c));
        labelled(g, box, 1, 0, "y1:", Panel_cursor_y1[c]);
        labelled(g, box, 1, 2, "y2:", Panel_cursor_y2[c]);
        labelled(g, box, 2, 0, "dy:", Panel_cursor_dy[c]);
        v->addWidget(box);
    }
    CheckBox_cursor_asseT = new QCheckBox(TabSheet_cursori);
    CheckBox_cursor_asseT->setObjectName("CheckBox_cursor_asseT");
    v->addWidget(CheckBox_cursor_asseT);
    {
        auto* box = new QFrame(TabSheet_cursori);
        box->setFrameStyle(QFrame::Panel | QFrame::Raised);
        auto* g = new QGridLayout(box);
        g->setContentsMargins(2, 2, 2, 2);
        g->setSpacing(1);
        Panel_cursor_time_nome = new QLabel(box);
        Panel_cursor_time_nome->setObjectName("Panel_cursor_time_nome");
        g->addWidget(new QLabel(QStringLiteral("T"), box), 0, 0);
        g->addWidget(Panel_cursor_time_nome, 0, 1, 1, 3);
        Panel_cursor_time_t1 = readout(box, "Panel_cursor_time_t1");
        Panel_cursor_time_t2 = readout(box, "Panel_cursor_time_t2");
        Panel_cursor_time_dt = readout(box, "Panel_cursor_time_dt");
        labelled(g, box, 1, 0, "t1:", Panel_cursor_time_t1);
        labelled(g, box, 1, 2, "t2:", Panel_cursor_time_t2);
        labelled(g, box, 2, 0, "dt:", Panel_cursor_time_dt);
        v->addWidget(box);
    }
    v->addStretch(1);
    // clicked is emitted for user action only, not for setChecked, so code that sets these boxes
    // must update the plot and the read-outs itself.
    connect(CheckBox_cursor_asseY, &QCheckBox::clicked, this, &TForm_Oscx::CheckBox_cursor_asseYClick);
    connect(CheckBox_cursor_asseT, &QCheckBox::clicked, this, &TForm_Oscx::CheckBox_cursor_asseTClick);

    // Scale page.
    TabSheet_scala = new QWidget;
    TabSheet_scala->setObjectName("TabSheet_scala");
    auto* s = new QVBoxLayout(TabSheet_scala);
    s->setContentsMargins(2, 2, 2, 2);
    s->setSpacing(2);
    for (int c = 0; c < 4; ++c) {
        Panel_scala_CH[c] = new QFrame(TabSheet_scala);
        Panel_scala_CH[c]->setObjectName(QStringLiteral("Panel_scala_CH%1").arg(c));
        Panel_scala_CH[c]->setFrameStyle(QFrame::Panel | QFrame::Raised);
        auto* g = new QGridLayout(Panel_scala_CH[c]);
        g->setContentsMargins(2, 2, 2, 2);
        g->setSpacing(1);
        Panel_scala_nome[c] = new QLabel(Panel_scala_CH[c]);
        Panel_scala_nome[c]->setObjectName(QStringLiteral("Panel_scala%1_nome").arg(c));
        SpeedButton_scala_color_CH[c] = new QToolButton(Panel_scala_CH[c]);
        SpeedButton_scala_color_CH[c]->setObjectName(QStringLiteral("SpeedButton_scala_color_CH%1").arg(c));
        SpeedButton_scala_color_CH[c]->setText(QStringLiteral("..."));
        Shape_scala[c] = shape(Panel_scala_CH[c], QStringLiteral("Shape_scala%1").arg(c));
        // Radio buttons with the same parent exclude one another. Giving each channel's pair its
        // own panel as parent keeps the choice of one channel from clearing that of another.
        RadioButton_scala_aut[c] = new QRadioButton(Panel_scala_CH[c]);
        RadioButton_scala_aut[c]->setObjectName(QStringLiteral("RadioButton_scala%1_aut").arg(c));
        RadioButton_scala_fix[c] = new QRadioButton(Panel_scala_CH[c]);
        RadioButton_scala_fix[c]->setObjectName(QStringLiteral("RadioButton_scala%1_fix").arg(c));
        FlowPanel_scala_max[c] = new Upanel(Panel_scala_CH[c], QStringLiteral("Max"));
        FlowPanel_scala_max[c]->setObjectName(QStringLiteral("FlowPanel_scala_ch%1_max").arg(c));
        FlowPanel_scala_min[c] = new Upanel(Panel_scala_CH[c], QStringLiteral("Min"));
        FlowPanel_scala_min[c]->setObjectName(QStringLiteral("FlowPanel_scala_ch%1_min").arg(c));
        g->addWidget(Shape_scala[c], 0, 0);
        g->addWidget(Panel_scala_nome[c], 0, 1);
        g->addWidget(SpeedButton_scala_color_CH[c], 0, 2);
        auto* radios = new QHBoxLayout;
        radios->addWidget(RadioButton_scala_aut[c]);
        radios->addWidget(RadioButton_scala_fix[c]);
        g->addLayout(radios, 1, 0, 1, 3);
        g->addWidget(FlowPanel_scala_max[c], 2, 0, 1, 3);
        g->addWidget(FlowPanel_scala_min[c], 3, 0, 1, 3);
        g->setColumnStretch(1, 1);
        s->addWidget(Panel_scala_CH[c]);
        connect(SpeedButton_scala_color_CH[c], &QToolButton::clicked, this,
                [this, c] { SpeedButton_scala_color_CHClick(c); });
        connect(RadioButton_scala_aut[c], &QRadioButton::clicked, this, [this, c] { RadioButton_scala_autClick(c); });
        connect(RadioButton_scala_fix[c], &QRadioButton::clicked, this, [this, c] { RadioButton_scala_fixClick(c); });
        _Osc_Chn& ch = Qx.osc.cfg.chn[c];
        // The edits are bound to the fields of the global configuration and start with the full
        // 32-bit range; oscx_bind_scale_edits narrows it later. channel_of_edit relies on these
        // addresses, so the edits must not be bound to a copy of the configuration.
        edit_scale_max[c] = new MemoUpDwx<std::int32_t>(FlowPanel_scala_max[c], &ch.scale_max, 0, RAW_MAX, RAW_MIN, 0,
                                                        120, 0, oscx_on_scale_edit);
        edit_scale_min[c] = new MemoUpDwx<std::int32_t>(FlowPanel_scala_min[c], &ch.scale_min, 0, RAW_MAX, RAW_MIN, 0,
                                                        120, 0, oscx_on_scale_edit);
    }
    Panel_left_axis = new QLabel(TabSheet_scala);
    Panel_left_axis->setObjectName("Panel_left_axis");
    ComboBox_index_asse_y_left = new QComboBox(TabSheet_scala);
    ComboBox_index_asse_y_left->setObjectName("ComboBox_index_asse_y_left");
    Panel_right_axis = new QLabel(TabSheet_scala);
    Panel_right_axis->setObjectName("Panel_right_axis");
    ComboBox_index_asse_y_right = new QComboBox(TabSheet_scala);
    ComboBox_index_asse_y_right->setObjectName("ComboBox_index_asse_y_right");
    auto* axes = new QGridLayout;
    axes->addWidget(Panel_left_axis, 0, 0);
    axes->addWidget(ComboBox_index_asse_y_left, 0, 1);
    axes->addWidget(Panel_right_axis, 1, 0);
    axes->addWidget(ComboBox_index_asse_y_right, 1, 1);
    s->addLayout(axes);
    s->addStretch(1);
    // activated is emitted only when the user picks an entry, so the selection made by
    // show_axis_combos does not run these handlers.
    connect(ComboBox_index_asse_y_left, &QComboBox::activated, this, &TForm_Oscx::ComboBox_index_asse_y_leftChange);
    connect(ComboBox_index_asse_y_right, &QComboBox::activated, this, &TForm_Oscx::ComboBox_index_asse_y_rightChange);

    // Both pages were created without a parent; inserting them makes the tab control their owner.
    // They take the first two places and move the tabs already there to the right.
    PageControl_scope->insertTab(0, TabSheet_cursori, QString());
    PageControl_scope->insertTab(1, TabSheet_scala, QString());
    // Connected after the pages are inserted, so index changes during building do not start a
    // rebind. Only a change to the scale page has work to do.
    connect(PageControl_scope, &QTabWidget::currentChanged, this, [this](int) {
        if (PageControl_scope->currentWidget() == TabSheet_scala)
            TabSheet_scalaShow();
    });
}

// Deletes the limit edits and clears the pointers, so that a second call does nothing and
// oscx_bind_scale_edits skips the missing edits.
void TForm_Oscx::destroy_scale_edits()
{
    for (int c = 0; c < 4; ++c) {
        delete edit_scale_max[c];
        delete edit_scale_min[c];
        edit_scale_max[c] = edit_scale_min[c] = nullptr;
    }
}

// ---- handlers -------------------------------------------------------------------------------

void TForm_Oscx::SpeedButton_scala_color_CHClick(int c)
{
    _Osc_Chn& ch = Qx.osc.cfg.chn[c];
    // The dialog works on a copy, so cancelling leaves the configuration, the strips and the plot
    // as they were.
    std::uint32_t colour = ch.colour;
    if (!ui_color_dialog(this, colour))
        return;
    ch.colour = colour;
    paint_shape(Shape_color_CH[c], colour);
    paint_shape(Shape_cursor[c], colour);
    paint_shape(Shape_scala[c], colour);
    // The plot keeps its own colour per channel, so it is set besides the configuration.
    plot->colours[c] = colour;
    // flush_plot draws only when samples are marked as pending, so the mark must be set first even
    // though only the appearance changed. A gap of 0 asks for the drawing without waiting for a
    // minimum age of the last one.
    st().plot_dirty = true;
    flush_plot(0);
}

void TForm_Oscx::RadioButton_scala_autClick(int c) { set_fixed(c, false); }
void TForm_Oscx::RadioButton_scala_fixClick(int c) { set_fixed(c, true); }

void TForm_Oscx::ComboBox_index_asse_y_leftChange()
{
    const int sel = ComboBox_index_asse_y_left->currentIndex();
    // Changes made while the window fills its controls are ignored. An empty selection gives -1,
    // which must not be stored, since the cast to eight bits would turn it into 255.
    if (filling_ || sel < 0)
        return;
    // The choice is kept twice: the configuration feeds the combo when it is shown again, and the
    // plot's scales hold the channel used for drawing.
    Qx.osc.cfg.axis_left = std::uint8_t(sel);
    plot->scales.time.left_channel = std::uint8_t(sel);
    st().plot_dirty = true;
    flush_plot(0);
}

void TForm_Oscx::ComboBox_index_asse_y_rightChange()
{
    const int sel = ComboBox_index_asse_y_right->currentIndex();
    if (filling_ || sel < 0)
        return;
    Qx.osc.cfg.axis_right = std::uint8_t(sel);
    plot->scales.time.right_channel = std::uint8_t(sel);
    st().plot_dirty = true;
    flush_plot(0);
}

void TForm_Oscx::CheckBox_cursor_asseYClick()
{
    plot->value_cursors_on = CheckBox_cursor_asseY->isChecked() ? 1 : 0;
    st().plot_dirty = true;
    flush_plot(0);
    // The labels are updated after the drawing, so when the cursors are switched off the dashes
    // replace whatever the drawing may have left in them. When they are switched on, only the
    // colour changes and the values stay.
    oscx_show_y_cursor_state();
}

void TForm_Oscx::CheckBox_cursor_asseTClick()
{
    plot->time_cursors_on = CheckBox_cursor_asseT->isChecked() ? 1 : 0;
    st().plot_dirty = true;
    flush_plot(0);
    oscx_show_t_cursor_state();
}

void TForm_Oscx::TabSheet_scalaShow() { oscx_bind_scale_edits(); }

void TForm_Oscx::BitBtn_clearClick()
{
    plot->clear();
    st().plot_dirty = true;
    flush_plot(0);
}

void TForm_Oscx::BitBtn_unzoomClick()
{
    // Refresh sets only the follow flag of the time scale and redraws; the channels' limits and
    // their automatic or fixed choice are not changed here.
    plot->scales.time.follow = 1;
    st().plot_dirty = true;
    flush_plot(0);
}
