#include "kx2/calib/KX2Formx_cog_dat.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "charts/DiagramxLt.h"
#include "core/Globvar.h"
#include "core/Stbarx.h"
#include "kx2/calib/KX2calib_msg.h"
#include "kx2/zeroing/KX2azzera.h"
#include "zeroing/Azzera_msg.h"

TKX2Form_cog_dat* KX2Form_cog_dat = nullptr;

namespace {
_Stb_Cell stb_com{0, 0, 0, 115, nullptr};
_Stb_Cell stb_alarm{0, 0, 0, 115, nullptr};
_Stb_Cell* stb_cells[3] = {&stb_com, &stb_alarm, nullptr};
constexpr int STB_COG_DATA = 9;

QTableWidgetItem* cell(QTableWidget* g, int r, int c)
{
    QTableWidgetItem* it = g->item(r, c);
    if (!it) {
        it = new QTableWidgetItem;
        it->setFlags(Qt::ItemIsEnabled);
        g->setItem(r, c, it);
    }
    return it;
}
}  // namespace

void KX2cog_setup_grid(QTableWidget* g)
{
    g->setColumnCount(2);
    g->setRowCount(257);
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    g->setColumnWidth(0, 40);
    g->setColumnWidth(1, 62);
    g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g->verticalHeader()->setDefaultSectionSize(18);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QFont small(QStringLiteral("Arial"));
    small.setPointSize(9);
    for (int r = 1; r <= 256; ++r) {
        QTableWidgetItem* n = cell(g, r, 0);
        n->setText(QString::number(r - 1));
        n->setFont(small);
        n->setForeground(QColor(0, 0, 128));
        n->setTextAlignment(Qt::AlignCenter);
        n->setBackground(g->palette().color(QPalette::Button));
    }
    cell(g, 0, 0)->setBackground(g->palette().color(QPalette::Button));
    QTableWidgetItem* h = cell(g, 0, 1);
    h->setFont(small);
    h->setForeground(Qt::blue);
    h->setTextAlignment(Qt::AlignCenter);
    h->setBackground(g->palette().color(QPalette::Button));
}

void KX2cog_grid_texts(QTableWidget* g) { cell(g, 0, 1)->setText(msg3(msgc_data)); }

void KX2cog_fill_grid(QTableWidget* g, const std::int8_t* table)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(10);
    for (int i = 0; i < 256; ++i) {
        QTableWidgetItem* it = cell(g, i + 1, 1);
        it->setText(QString::number(int(table[i])) + "  ");
        it->setFont(f);
        it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
}

void KX2cog_fill_chart(DiagramxLt* chart, const std::int8_t* table, double& largest, bool legend_off)
{
    for (int i = 0; i < 256; ++i) {
        const double v = table[i];
        chart->add_sample(&v, 1);
        largest = std::max(largest, std::fabs(v));
    }
    _Dlt_Scale& sc = chart->layout.scales[0];
    sc.fixed_max = 1.5 * largest;
    sc.fixed_min = -1.5 * largest;
    sc.fixed = 1;
    chart->show_x_caption = 0;
    chart->show_header = 0;
    if (legend_off)
        chart->show_channel_line = 0;
    chart->redraw();
}

bool KX2cog_zoom(double& max, double& min, double x)
{
    const double half = std::fabs(max - min) / 2;
    double hi = max + x * half, lo = min - x * half;
    if (x > 0) {
        hi = std::min(hi, 127.0);
        lo = std::max(lo, -127.0);
    } else {
        const double centre = (max + min) / 2;
        if (hi < centre + 0.01)
            hi = centre + 0.01;
        if (lo > centre - 0.01)
            lo = centre - 0.01;
    }
    if (hi == max && lo == min)
        return false;
    max = hi;
    min = lo;
    return true;
}

TKX2Form_cog_dat::TKX2Form_cog_dat(QWidget* owner) : QDialog(owner)
{
    KX2Form_cog_dat = this;
    setObjectName("KX2Form_cog_dat");
    resize(760, 520);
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
    BitBtn_close = new QPushButton(ToolBar_cog);
    BitBtn_close->setObjectName("BitBtn_close");
    for (QPushButton* b : {BitBtn_unzoom, BitBtn2_zoom_in, BitBtn1}) {
        b->setFixedWidth(36);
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
    KX2cog_setup_grid(StringGrid_cog);
    gl->addWidget(StringGrid_cog);
    body->addWidget(GroupBox_tabella);
    Panel_graph = new QWidget(this);
    Panel_graph->setObjectName("Panel_graph");
    Panel_graph->setMinimumSize(400, 300);
    body->addWidget(Panel_graph, 1);
    top->addLayout(body, 1);
    PanelCogDatStb = new QWidget(this);
    PanelCogDatStb->setFixedHeight(20);
    top->addWidget(PanelCogDatStb);

    connect(BitBtn_unzoom, &QPushButton::clicked, this, [this] { BitBtn_unzoomClick(); });
    connect(BitBtn2_zoom_in, &QPushButton::clicked, this, [this] { zoom(-0.2); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { zoom(0.2); });
    connect(BitBtn_close, &QPushButton::clicked, this, [this] { reject(); });

    stb_com.draw = KX2azzera_hooks.draw_com_state;
    stb_alarm.draw = KX2azzera_hooks.draw_alarm_state;
    bar_ = new Stbarx(PanelCogDatStb, stb_cells, 1);
    if (!Qx.kx2.stb[STB_COG_DATA])
        Qx.kx2.stb[STB_COG_DATA] = bar_;
}

TKX2Form_cog_dat::~TKX2Form_cog_dat()
{
    FormClose();
    if (KX2Form_cog_dat == this)
        KX2Form_cog_dat = nullptr;
}

const std::int8_t* TKX2Form_cog_dat::table() const { return Qx.kx2.par[Qx.kx2.cur_image == 1 ? 1 : 0].f.cogging; }

void TKX2Form_cog_dat::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        FormShow();
}

void TKX2Form_cog_dat::FormShow()
{
    if (!chart)
        chart = new DiagramxLt(Panel_graph, 1, 257);
    largest = 0;
    KX2cog_fill_chart(chart, table(), largest, true);
    KX2cog_fill_grid(StringGrid_cog, table());
    KX2cog_dat_set_texts(this);
    if (bar_)
        bar_->redraw();
}

void KX2cog_dat_set_texts(TKX2Form_cog_dat* w)
{
    if (!w)
        return;
    w->setWindowTitle(msg3(msgc_cog_data));
    w->BitBtn_close->setText(msg3(msg_close));
    w->GroupBox_tabella->setTitle(msg3(msgc_table));
    w->BitBtn_unzoom->setToolTip(msg3(msgc_refresh_graphic));
    KX2cog_grid_texts(w->StringGrid_cog);
}

void TKX2Form_cog_dat::BitBtn_unzoomClick()
{
    if (!chart)
        return;
    chart->layout.full_view = 1;
    KX2cog_fill_chart(chart, table(), largest, true);
}

double TKX2Form_cog_dat::range_max() const
{
    const _Dlt_Scale& sc = chart->layout.scales[0];
    return chart->layout.full_view ? sc.fixed_max : sc.zoom_max;
}

double TKX2Form_cog_dat::range_min() const
{
    const _Dlt_Scale& sc = chart->layout.scales[0];
    return chart->layout.full_view ? sc.fixed_min : sc.zoom_min;
}

void TKX2Form_cog_dat::zoom(double x)
{
    if (!chart)
        return;
    _Dlt_Scale& sc = chart->layout.scales[0];
    const bool first = chart->layout.full_view != 0;
    if (KX2cog_zoom(first ? sc.fixed_max : sc.zoom_max, first ? sc.fixed_min : sc.zoom_min, x))
        chart->redraw();
}

void TKX2Form_cog_dat::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TKX2Form_cog_dat::FormClose()
{
    if (closed_)
        return;
    closed_ = true;
    delete chart;
    chart = nullptr;
    if (Qx.kx2.stb[STB_COG_DATA] == bar_)
        Qx.kx2.stb[STB_COG_DATA] = nullptr;
    stbar_delete_bar(&bar_);
}
