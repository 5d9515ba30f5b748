// Result dialog of the DS402 factor page.
#include "kx2/fieldbus/KX2Form_Can_Factor_Toolx.h"

#include "controls/Utxgraph.h"
#include "kx2/fieldbus/KX2Frm_CanDS402_Factor.h"
#include "kx2/fieldbus/Kx2fbtexts.h"
#include "kx2/pages/Kx2page.h"

namespace {

constexpr std::size_t OFF_FACTORS = 1304;

Msg3 txt_pos = {"Fattore pos", "Pos factor", "Facteur de pos"};
Msg3 txt_vel = {"Fattore vel enc", "Vel enc factor", "Facteur codeur vit."};
Msg3 txt_acc = {"Fattore accel", "Accel factor", "Facteur d'acc\u00e9l"};

}  // namespace

TKX2Form_can_factor_tool::TKX2Form_can_factor_tool(QWidget* owner) : TKX2Form_fct_tool(owner)
{
    setObjectName(QStringLiteral("TKX2Form_can_factor_tool"));
    GroupBox_DS402_Factor = new QGroupBox(this);
    GroupBox_DS402_Factor->setObjectName(QStringLiteral("GroupBox_DS402_Factor"));
    Upanel* captions[3] = {};
    // The rows must exist before FormShow() below, which writes into values[] and the three
    // caption panels.
    add_ds402_rows(GroupBox_DS402_Factor, captions);
    Panel_position_factor = captions[0];
    Panel_vel_enc_factor = captions[1];
    Panel_accel_factor = captions[2];
    rows->insertWidget(0, GroupBox_DS402_Factor);
    // Called here and not in the base constructor, because set_captions() reaches this class's
    // version only once the base part is built.
    FormShow();
}

void TKX2Form_can_factor_tool::set_captions(int i)
{
    setWindowTitle(msg3(kx2text::factor_result));
    GroupBox_DS402_Factor->setTitle(msg3(kx2text::ds402_factors));
    Msg3* texts[3] = {&txt_pos, &txt_vel, &txt_acc};
    Upanel* panels[3] = {Panel_position_factor, Panel_vel_enc_factor, Panel_accel_factor};
    // One caption stands for a numerator and divisor pair, hence the step of 8 bytes: offsets
    // 1304, 1312 and 1320.
    for (int q = 0; q < 3; ++q)
        utxgraph_set_par_index_text(KX2page_image(i).raw + OFF_FACTORS + 8 * q, panels[q],
                                    msg3(*texts[q]).toUtf8().constData(), nullptr, i);
}

void TKX2Form_can_factor_tool::redraw_page(int image) { KX2can_show_factor_page(image); }

// With bit 0x08 of edit_state clear, the base class skips the redraw and leaves the new values to
// the page's own refresh.
bool TKX2Form_can_factor_tool::redraw_page_after_send() const { return (Qx.kx2.app.edit_state & 0x08) != 0; }
