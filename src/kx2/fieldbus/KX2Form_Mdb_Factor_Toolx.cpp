// Result dialog of the Modbus factor page.
#include "kx2/fieldbus/KX2Form_Mdb_Factor_Toolx.h"

#include "controls/Utxgraph.h"
#include "kx2/fieldbus/KX2Frm_mdb_factor.h"
#include "kx2/fieldbus/Kx2fbedit.h"
#include "kx2/fieldbus/Kx2fbtexts.h"

namespace {

constexpr std::size_t OFF_FACTORS = 1304;

Msg3 txt_group = {"Fattori Modbus", "Modbus Factors", "Modbus Facteurs"};
// Same order as the six image fields, so one index k serves the text, its caption panel, its value
// label and its offset.
Msg3 txt_factor[6] = {
    {"Fattore pos - num", "Pos factor - num", "Facteur de pos - num"},
    {"Fattore pos - den", "Pos factor - den", "Facteur de pos - den"},
    {"Fattore vel. - num", "Vel. factor - num", "Facteur de vit. - num"},
    {"Fattore vel. - den", "Vel. factor - den", "Facteur de vit. - den"},
    {"Fattore acc. - num", "Acc. factor - num", "Facteur de acc. - num"},
    {"Fattore acc. - den", "Acc. factor - den", "Facteur de acc. - den"},
};

}  // namespace

TKX2Form_mdb_factor_tool::TKX2Form_mdb_factor_tool(QWidget* owner) : TKX2Form_fct_tool(owner)
{
    setObjectName(QStringLiteral("TKX2Form_mdb_factor_tool"));
    GroupBox_Mdb_Factor = new QGroupBox(this);
    GroupBox_Mdb_Factor->setObjectName(QStringLiteral("GroupBox_Mdb_Factor"));
    // Has to come before FormShow(), which uses both captions[] and values[].
    add_six_rows(GroupBox_Mdb_Factor, captions);
    rows->insertWidget(0, GroupBox_Mdb_Factor);
    FormShow();
}

void TKX2Form_mdb_factor_tool::set_captions(int i)
{
    setWindowTitle(msg3(kx2text::factor_result));
    GroupBox_Mdb_Factor->setTitle(msg3(txt_group));
    for (int k = 0; k < 6; ++k) {
        // Numerator and divisor each have a caption here, so the step is 4 bytes: k = 3 is the
        // velocity divisor at 1304 + 12 = 1316.
        utxgraph_set_par_index_text(KX2page_image(i).raw + OFF_FACTORS + 4 * k, captions[k],
                                    msg3(txt_factor[k]).toUtf8().constData(), nullptr, i);
        // The caption is painted, not laid out: keep room for it left of the value.
        captions[k]->setMinimumWidth(captions[k]->fontMetrics().horizontalAdvance(captions[k]->caption()) + 24 +
                                     values[k]->minimumWidth());
    }
    // The minimum widths may have grown, so the window is fitted to them again.
    adjustSize();
}

void TKX2Form_mdb_factor_tool::redraw_page(int image) { KX2mdb_show_factor_page(image); }

bool TKX2Form_mdb_factor_tool::redraw_page_after_send() const
{
    // Either condition is enough: without a fieldbus the redraw is needed whatever edit_state
    // says.
    return (Qx.kx2.app.edit_state & 0x08) != 0 || KX2page_bus_type(KX2fct_current_image()) == KX2_BUS_NONE;
}
