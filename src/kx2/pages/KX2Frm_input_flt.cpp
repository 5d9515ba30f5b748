// Input filter page.
#include "kx2/pages/KX2Frm_input_flt.h"

#include <QApplication>
#include <QBoxLayout>
#include <QGroupBox>
#include <QLabel>

#include "kx2/pages/Kx2desc.h"
#include "model/Kx2busx.h"
#include "model/Kx2init.h"
#include "model/Kx2iofunc.h"
#include "platform/Uix.h"

namespace {
// Builds the page from a table of descriptor rows, then moves each filter editor into a new row
// widget with its caption in front. Inputs and table rows are tied by position, so the accessor
// and the visibility test both count from ROW_FIRST. Inputs 8 to 10 depend on the product line,
// which is asked again at each showing and each change of texts; the page height is then refitted.
constexpr unsigned INPUTS = 11, OTHER_INPUTS = 8;

const char* const title[3] = {"Filtro Ingressi", "Filter Inputs", "Filtre Entr\u00e9es"};
const char* const group_text[3] = {"Filtro ingressi digitali", "Filter digital inputs",
                                   "Filtre entr\u00e9es num\u00e9riques"};

// Inputs 0..7 at 1402 + 2n, inputs 8..10 at 1482 + 2(n - 8).
constexpr std::uint16_t offset_of(unsigned n)
{
    // The two blocks are not adjacent: input 7 is at 1416 but input 8 at 1482. The step of 2 is
    // the size of one 16-bit value.
    return std::uint16_t(n < 8 ? KX2_OFF(filter_time_input) + 2 * n : KX2_OFF(filter_time_input_hi) + 2 * (n - 8));
}

constexpr Pagerow filter_row(const char* panel, unsigned n)
{
    return pagerow_edit(panel, offset_of(n), 0, 60000, 1, 70);
}

// Row 0 opens the group; the filter of input n is row n + 1.
constexpr int ROW_FIRST = 1;
// filter() finds an editor by its position here, so a row added before or between the filters
// would shift the inputs after it.
constexpr Pagerow rows[] = {
    {.kind = Rowkind::Group, .host = "GroupBox_input_digitali", .text = group_text},
    filter_row("FlowPanel_input_flt_timer0", 0),
    filter_row("FlowPanel_input_flt_timer1", 1),
    filter_row("FlowPanel_input_flt_timer2", 2),
    filter_row("FlowPanel_input_flt_timer3", 3),
    filter_row("FlowPanel_input_flt_timer4", 4),
    filter_row("FlowPanel_input_flt_timer5", 5),
    filter_row("FlowPanel_input_flt_timer6", 6),
    filter_row("FlowPanel_input_flt_timer7", 7),
    filter_row("FlowPanel_input_flt_timer8", 8),
    filter_row("FlowPanel_input_flt_timer9", 9),
    filter_row("FlowPanel_input_flt_timer10", 10),
    {.kind = Rowkind::End},
};

constexpr Pagedesc page_desc = kx2desc("TKX2Frame_input_flt", "GroupBox_input_flt", title, {460, 383, 458, 383}, rows);

bool qem() { return KX2io_line(KX2init_product_line()) == 2; }
}  // namespace

KX2input_flt_page::KX2input_flt_page(int image) : Descpage(page_desc, image)
{
    auto* group = static_cast<QGroupBox*>(host("GroupBox_input_digitali"));
    auto* lines = static_cast<QBoxLayout*>(group->layout());
    lines->setSpacing(3);
    for (unsigned n = 0; n < INPUTS; ++n) {
        QWidget* panel = filter(n)->parent;
        auto* row = new QWidget(group);
        row->setObjectName(QStringLiteral("Panel_In%1").arg(n));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(3);
        auto* caption = new QLabel(QStringLiteral("I.%1").arg(n), row);
        caption->setFixedWidth(34);
        caption->setAlignment(Qt::AlignCenter);
        caption->setFrameStyle(QFrame::Panel | QFrame::Raised);
        QFont font = caption->font();
        font.setBold(false);
        caption->setFont(font);
        ui_set_font_color(caption, CL_BLACK);
        line->addWidget(caption);
        // The position has to be read before the panel leaves the layout; afterwards indexOf would
        // give -1 and insertWidget would put the row at the end.
        const int at = lines->indexOf(panel);
        lines->removeWidget(panel);
        panel->setParent(row);
        line->addWidget(panel, 1);
        lines->insertWidget(at, row);
        input_rows_[n] = row;
    }
}

MemoUpDwx<std::uint16_t>* KX2input_flt_page::filter(unsigned n) const
{
    return n < INPUTS ? edit<std::uint16_t>(ROW_FIRST + int(n)) : nullptr;
}

QWidget* KX2input_flt_page::input_row(unsigned n) const { return n < INPUTS ? input_rows_[n] : nullptr; }

// Inputs 8, 9, 10 are neither shown nor polled off the QEM line.
bool KX2input_flt_page::row_visible(int row) const
{
    // Rows 0 to 8 are the group and inputs 0 to 7; rows 9 to 11 are inputs 8 to 10 and follow the
    // line; from row 12 on the answer is true again.
    return row < ROW_FIRST + int(OTHER_INPUTS) || row >= ROW_FIRST + int(INPUTS) || qem();
}

void KX2input_flt_page::on_show() { show_rows(); }
void KX2input_flt_page::on_texts() { show_rows(); }

// The rows of the line; the page ends under the last row shown.
void KX2input_flt_page::show_rows()
{
    // Hides the whole row widget, because row_visible() deals with the descriptor row and not with
    // the caption placed beside it.
    for (unsigned n = OTHER_INPUTS; n < INPUTS; ++n)
        input_rows_[n]->setVisible(qem());
    // Showing or hiding a row posts a layout request; it is delivered now, so that sizeHint()
    // below counts the rows as they are.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    panel()->layout()->activate();
    const int h = panel()->sizeHint().height();
    panel()->resize(panel()->width(), h);
    setFixedSize(width(), h + 3);
}

Vpage* KX2input_flt_make(const _Page_Node*, int image) { return new KX2input_flt_page(image); }
