// Cogging windows of both families: shared grid, chart, zoom, texts and the commands.
#include "feedback/Cogging.h"

#include <QDialog>
#include <QHeaderView>
#include <QTableWidget>
#include <algorithm>
#include <cmath>

#include "charts/DiagramxLt.h"
#include "feedback/Formx_tar_cog_ck.h"
#include "platform/Uix.h"
#include "zeroing/Azzera_msg.h"

// Provides what the cogging windows share: table grid, chart, zoom step, angle text and the
// confirmation before an acquisition. A grid is prepared once with cog_setup_grid(), gets its
// heading from cog_grid_texts() and its numbers from cog_fill_grid(). The functions keep no state
// of their own; widgets, ranges and the family record come from the caller.
Msg3 msgc_cog_acquisition = {"Acquisizione cogging motore", "Acquisition motor cogging", "Acquisition moteur cogging"};
Msg3 msgc_cog_caption = {"Taratura cogging motore", "Calibration motor cogging", "Calibration moteur cogging"};
Msg3 msgc_cog_group = {"Taratura cogging", "Calibration cogging", "Cogging calibration"};
Msg3 msgc_table = {"Tabella", "Table", "Table"};
Msg3 msgc_zero_search = {"Ricerca dello zero del sensore", "Search for zero sensor", "Homing capteur"};
Msg3 msgc_zero_search_error = {"Errore: Ricerca dello zero del sensore!", "Error: search for zero sensor!",
                               "Erreur: Homing capteur!"};
Msg3 msgc_data = {"Dati", "Data", "Donn\u00e9es"};
Msg3 msgc_cog_data = {"Dati cogging", "Cogging data", "Donn\u00e9es Cogging"};
Msg3 msgc_refresh_graphic = {"Ripristina Grafico", "Refresh Graphic", "Actualiser Graphique"};

namespace {
// Returns the item of a cell, creating it on first use; the grid then owns it. Enabled as its only
// flag means it can be neither selected nor edited.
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

void cog_setup_grid(QTableWidget* g)
{
    g->setColumnCount(2);
    g->setRowCount(257);
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    g->setColumnWidth(0, 33);
    g->setColumnWidth(1, 76);
    g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g->verticalHeader()->setDefaultSectionSize(23);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QFont small(QStringLiteral("Arial"));
    small.setPointSize(9);
    small.setBold(true);
    // Row 0 is the heading, so row r carries index r - 1 and the last row, 256, reads 255.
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

void cog_grid_texts(QTableWidget* g) { cell(g, 0, 1)->setText(msg3(msgc_data)); }

// Reads 256 entries from `table`, so the pointer must cover them all. Entry i goes to row i + 1,
// and the trailing spaces keep the digits off the right edge.
void cog_fill_grid(QTableWidget* g, const std::int8_t* table)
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

// `largest` is read as well as written: it only grows from the caller's value, so start it at 0
// for a scale taken from this table alone. A peak of -40 then gives a range of -60 to 60.
void cog_fill_chart(DiagramxLt* chart, const std::int8_t* table, double& largest, bool legend_off)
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

bool cog_zoom(double& max, double& min, double x)
{
    const double half = std::fabs(max - min) / 2;
    double hi = max + x * half, lo = min - x * half;
    if (x > 0) {
        hi = std::min(hi, 127.0);
        lo = std::max(lo, -127.0);
    } else {
        // Zooming in stops at 0.01 on either side of the centre, so the bounds can neither meet
        // nor cross.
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

QString cog_angle_text(std::uint16_t angle)
{
    // The largest product, 65535 * 36000, still fits 32 bits. The shift cuts instead of rounding,
    // so 65535 gives 35999 and the text never reads 360.00; 16384 gives 90.00.
    const std::uint32_t hundredths = (std::uint32_t(angle) * 36000) >> 16;
    return QString::number(hundredths / 100.0, 'f', 2) + QString::fromUtf8(" \u00b0");
}

bool cog_confirm_acquisition(const CogFamily& family, QWidget* owner)
{
    if (!family.link_up())
        return false;
    if (family.alarm_word() != 0) {
        ui_message_box(owner, msg3(msgz_alarm_system) + "  !", msg3(msg_caption_attention), UI_ICON_WARNING, UI_OK);
        return false;
    }
    int result;
    {
        TForm_tar_cog_ck ck(owner, family);
        result = ck.exec();
    }
    // The alarm is read again because one may have appeared while the modal dialog was open.
    return result == QDialog::Accepted && family.alarm_word() == 0;
}
