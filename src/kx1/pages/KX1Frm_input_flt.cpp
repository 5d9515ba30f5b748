// KX1 digital input filter page.
#include "kx1/pages/KX1Frm_input_flt.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "controls/Descpage.h"
#include "core/Globvar.h"
#include "kx1/blocks/KX1pagedesc.h"

namespace {
// The index is the language, as in the other three-language text tables. A row added here must
// keep the Italian, English, French order.
const char* const t_group[3] = {"Filtro ingressi digitali", "Filter digital inputs",
                                "Filtre entr\u00e9es num\u00e9riques"};
// Builds one polled edit row. The offsets passed in step by two bytes, one 16-bit word per input,
// so row 3 sits at 250 + 3 * 2 = 256.
constexpr Pagerow filter_row(const char* host, std::uint16_t offset)
{
    return {.kind = Rowkind::Edit,
            .host = host,
            .offset = offset,
            .decimals = 1,
            .min = 0,
            .max = 60000,
            .width = 70,
            .span = 400,
            .flags = ROW_POLL};
}
constexpr Pagerow rows[] = {
    filter_row("FlowPanel_input_flt_timer0", 250), filter_row("FlowPanel_input_flt_timer1", 252),
    filter_row("FlowPanel_input_flt_timer2", 254), filter_row("FlowPanel_input_flt_timer3", 256),
    filter_row("FlowPanel_input_flt_timer4", 258), filter_row("FlowPanel_input_flt_timer5", 260),
};
constexpr Pagedesc input_flt_desc = kx1_desc("KX1Frame_input_flt", "GroupBox_input_digitali", t_group, rows);

// Each filter row has the fixed name of its input ("I.0" ... "I.5") on its left.
class Input_flt_page : public Descpage {
public:
    // The base constructor has already built the panels from the description when this body runs,
    // so host() can find each of them by name.
    explicit Input_flt_page(int image) : Descpage(input_flt_desc, image)
    {
        // The cast is unchecked: the title group's layout must be a QVBoxLayout.
        auto* box = static_cast<QVBoxLayout*>(title_group()->layout());
        for (int i = 0; i < input_flt_desc.row_count; ++i) {
            QWidget* panel = host(rows[i].host);
            // The panel leaves the vertical layout first because it is about to belong to the new
            // line. Panel i was at place i, so inserting the line at i keeps the rows in order.
            box->removeWidget(panel);
            auto* line = new QHBoxLayout;
            box->insertLayout(i, line);
            auto* name = new QLabel(title_group());
            name->setObjectName(QStringLiteral("Panel_input_%1").arg(i));
            name->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            name->setMinimumWidth(40);
            name->setAlignment(Qt::AlignCenter);
            name->setText(QStringLiteral("I.%1").arg(i));
            line->addWidget(name);
            line->addWidget(panel);
        }
    }
};
}  // namespace

// The node is not needed; the caller receives a newly allocated page.
Vpage* KX1input_flt_make(const _Page_Node*, int image) { return new Input_flt_page(image); }
