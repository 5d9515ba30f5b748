// Cogging table viewer of both families.
#include "feedback/Formx_cog_dat.h"

#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

#include "charts/DiagramxLt.h"
#include "core/Stbarx.h"
#include "zeroing/Azzera_msg.h"

// Shows one cogging table as a grid beside a zoomable chart. The constructor builds the widgets
// and the status bar; a show requested by the program runs FormShow, which creates the chart when
// it is missing and fills chart, grid and texts from table(). The zoom buttons change limits in
// the chart's first scale, and the 1:1 button returns to full view and refills the chart. Closing
// through done() or deletion ends in FormClose, which releases chart and bar once.
TForm_cog_dat* Form_cog_dat = nullptr;

namespace {
// The cells belong to the file, not to a dialog: the constructor writes their draw callbacks
// before it hands the null-ended list to Stbarx.
_Stb_Cell stb_com{0, 0, 0, 115, nullptr};
_Stb_Cell stb_alarm{0, 0, 0, 115, nullptr};
_Stb_Cell* stb_cells[3] = {&stb_com, &stb_alarm, nullptr};
}  // namespace

// Keeps a reference to fam, not a copy, so the family object must outlive the dialog.
TForm_cog_dat::TForm_cog_dat(QWidget* owner, const CogFamily& fam) : QDialog(owner), family(fam)
{
    Form_cog_dat = this;
    setObjectName("Form_cog_dat");
    resize(family.dat_size);
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(4, 4, 4, 2);
    ToolBar_cog = new QWidget(this);
    auto* tb = new QHBoxLayout(ToolBar_cog);
    tb->setContentsMargins(0, 0, 0, 0);
    BitBtn_unzoom = new QPushButton(QStringLiteral("1:1"), ToolBar_cog);
    BitBtn_unzoom->setObjectName("BitBtn_unzoom");
    BitBtn2_zoom_in = new QPushButton(QStringLiteral("+"), ToolBar_cog);
    BitBtn2_zoom_in->setObjectName("BitBtn2_zoom_in");
    BitBtn1 = new QPushButton(QStringLiteral("-"), ToolBar_cog);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn2_zoom_in->setToolTip(QStringLiteral("Zoom In"));
    BitBtn1->setToolTip(QStringLiteral("Zoom Out"));
    BitBtn_close = new QPushButton(ToolBar_cog);
    BitBtn_close->setObjectName("BitBtn_close");
    for (QPushButton* b : {BitBtn_unzoom, BitBtn2_zoom_in, BitBtn1}) {
        b->setFixedWidth(36);
        // Push buttons in a QDialog are auto-default, so without this Enter could trigger a zoom.
        b->setAutoDefault(false);
        tb->addWidget(b);
    }
    tb->addStretch(1);
    BitBtn_close->setAutoDefault(false);
    tb->addWidget(BitBtn_close);
    top->addWidget(ToolBar_cog);
    auto* body = new QHBoxLayout;
    GroupBox_tabella = new QGroupBox(this);
    GroupBox_tabella->setFixedWidth(150);
    auto* gl = new QVBoxLayout(GroupBox_tabella);
    StringGrid_cog = new QTableWidget(GroupBox_tabella);
    StringGrid_cog->setObjectName("StringGrid_cog");
    cog_setup_grid(StringGrid_cog);
    gl->addWidget(StringGrid_cog);
    body->addWidget(GroupBox_tabella);
    Panel_graph = new QWidget(this);
    Panel_graph->setObjectName("Panel_graph");
    Panel_graph->setMinimumSize(200, 150);
    body->addWidget(Panel_graph, 1);
    top->addLayout(body, 1);
    PanelCogDatStb = new QWidget(this);
    PanelCogDatStb->setFixedHeight(20);
    top->addWidget(PanelCogDatStb);

    connect(BitBtn_unzoom, &QPushButton::clicked, this, [this] { BitBtn_unzoomClick(); });
    // A negative step is the closer view, a positive one the wider view.
    connect(BitBtn2_zoom_in, &QPushButton::clicked, this, [this] { zoom(-0.2); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { zoom(0.2); });
    connect(BitBtn_close, &QPushButton::clicked, this, [this] { reject(); });

    stb_com.draw = family.draw_com_cell ? family.draw_com_cell() : nullptr;
    stb_alarm.draw = family.draw_alarm_cell ? family.draw_alarm_cell() : nullptr;
    bar_ = new Stbarx(PanelCogDatStb, stb_cells, 1);
    // The family's slot is taken only when empty, so a bar already registered there stays.
    if (family.dat_bar && !*family.dat_bar)
        *family.dat_bar = bar_;
}

TForm_cog_dat::~TForm_cog_dat()
{
    // Covers deletion without done(). It runs while Panel_graph and PanelCogDatStb still exist,
    // because QWidget destroys its children later.
    FormClose();
    if (Form_cog_dat == this)
        Form_cog_dat = nullptr;
}

// A current_image() other than 1 selects image 0.
const std::int8_t* TForm_cog_dat::table() const { return family.table(family.current_image() == 1 ? 1 : 0); }

void TForm_cog_dat::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Spontaneous shows come from the window system, for example when a minimised window is
    // restored, and need no refill.
    if (!e->spontaneous())
        FormShow();
}

void TForm_cog_dat::FormShow()
{
    if (!chart)
        chart = new DiagramxLt(Panel_graph, 1, 257);
    largest = 0;
    cog_fill_chart(chart, table(), largest, true);
    cog_fill_grid(StringGrid_cog, table());
    cog_dat_set_texts(this);
    if (bar_)
        bar_->redraw();
}

void cog_dat_set_texts(TForm_cog_dat* w)
{
    if (!w)
        return;
    w->setWindowTitle(msg3(msgc_cog_data));
    w->BitBtn_close->setText(msg3(msg_close));
    w->GroupBox_tabella->setTitle(msg3(msgc_table));
    w->BitBtn_unzoom->setToolTip(msg3(msgc_refresh_graphic));
    cog_grid_texts(w->StringGrid_cog);
}

void TForm_cog_dat::BitBtn_unzoomClick()
{
    if (!chart)
        return;
    chart->layout.full_view = 1;
    cog_fill_chart(chart, table(), largest, true);
}

double TForm_cog_dat::range_max() const
{
    const _Dlt_Scale& sc = chart->layout.scales[0];
    return chart->layout.full_view ? sc.fixed_max : sc.zoom_max;
}

double TForm_cog_dat::range_min() const
{
    const _Dlt_Scale& sc = chart->layout.scales[0];
    return chart->layout.full_view ? sc.fixed_min : sc.zoom_min;
}

// Works on fixed_max and fixed_min in full view, otherwise on zoom_max and zoom_min, the same
// choice as range_max() and range_min(). The chart is redrawn only when cog_zoom returns true.
void TForm_cog_dat::zoom(double x)
{
    if (!chart)
        return;
    _Dlt_Scale& sc = chart->layout.scales[0];
    const bool first = chart->layout.full_view != 0;
    if (cog_zoom(first ? sc.fixed_max : sc.zoom_max, first ? sc.fixed_min : sc.zoom_min, x))
        chart->redraw();
}

void TForm_cog_dat::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TForm_cog_dat::FormClose()
{
    // Both done() and the destructor come here; the flag makes the second call do nothing.
    if (closed_)
        return;
    closed_ = true;
    delete chart;
    chart = nullptr;
    // Clears the slot only if it holds this dialog's bar, and does so before the bar is deleted so
    // that no dangling pointer remains.
    if (family.dat_bar && *family.dat_bar == bar_)
        *family.dat_bar = nullptr;
    stbar_delete_bar(&bar_);
}
