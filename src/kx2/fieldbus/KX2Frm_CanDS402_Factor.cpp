// CANopen (and EtherCAT) DS402 factor page.
#include "kx2/fieldbus/KX2Frm_CanDS402_Factor.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QLabel>

#include "controls/Utxgraph.h"
#include "kx2/fieldbus/Fct_page.h"
#include "kx2/fieldbus/KX2Form_Can_Factor_Toolx.h"
#include "kx2/fieldbus/Kx2fbdesc.h"
#include "kx2/fieldbus/Kx2fbrows.h"
#include "kx2/fieldbus/Kx2fbtexts.h"
#include "platform/Ucontrols.h"

namespace {

// Builds the DS402 factor page from a row table and then rearranges it in a page class of its own.
// Three factors take two editors each, while two check boxes and a hexadecimal field share one
// polarity byte. The constructor finds its controls by row index, so the table, the index
// constants and the class depend on each other. The overrides for texts and edit state update the
// factor captions only while the bus is active.
const char* const t_position[3] = {"Posizione", "Position", "Position"};
const char* const t_velocity[3] = {"Velocit\u00e0", "Velocity", "Vitesse"};
// Same order as the pairs of factor rows and the caption names in the constructor; the index q
// selects in all three.
Msg3 txt_factor[3] = {{"Fattore pos", "Pos factor", "Facteur de pos"},
                      {"Fattore vel enc", "Vel enc factor", "Facteur codeur vit."},
                      {"Fattore accel", "Accel factor", "Facteur d'acc\u00e9l"}};

constexpr std::uint16_t OFF_POLARITY = 7153;

// A reversal bit of the polarity byte; the byte is polled by its hexadecimal row.
constexpr Pagerow polarity(const char* host, const char* box, const char* on_off, std::uint8_t bit,
                           const char* const* text)
{
    return {.kind = Rowkind::Check,
            .host = host,
            .ctl = box,
            .aux = on_off,
            .offset = OFF_POLARITY,
            .type = Valtype::U8,
            .bit = bit,
            .text = text,
            .flags = ROW_VALUE_COLOUR};
}

// Indices into rows, passed to control(). Factor q has its numerator at ROW_FACTOR + 2 * q, so at
// 1, 3 and 5; a row inserted above shifts them.
enum { ROW_FACTOR = 1, ROW_POLARITY = 7, ROW_POS = 8, ROW_VEL = 9, ROW_HEX = 10 };
// The polarity group is nested in the factor group, which is why two End rows close the table.
constexpr Pagerow rows[] = {
    {.kind = Rowkind::Group, .host = "GroupBox_DS402_Factor", .text = kx2text::ds402_factors},
    KX2fb_factor_row("FlowPanel_position_factor_num", 0),
    KX2fb_factor_row("FlowPanel_position_factor_feed", 1),
    KX2fb_factor_row("FlowPanel_vel_enc_factor_num", 2),
    KX2fb_factor_row("FlowPanel_vel_enc_factor_div", 3),
    KX2fb_factor_row("FlowPanel_accel_factor_num", 4),
    KX2fb_factor_row("FlowPanel_accel_factor_div", 5),
    {.kind = Rowkind::Group, .host = "GroupBox_polarity"},
    polarity("Panel_polarity_pos_row", "CheckBox_polarity_pos", "Panel_polarity_pos", 7, t_position),
    polarity("Panel_polarity_vel_row", "CheckBox_polarity_vel", "Panel_polarity_vel", 6, t_velocity),
    {.kind = Rowkind::Hex,
     .host = "Panel_polarity_dat_row",
     .ctl = "Panel_polarity_dat",
     .offset = OFF_POLARITY,
     .type = Valtype::U8,
     .width = 60,
     .flags = ROW_POLL},
    {.kind = Rowkind::End},
    {.kind = Rowkind::End},
};
// Stops the build when these rows move away from the indices above. Of the factor rows only the
// first is tested, so the order of the other five must be kept by hand.
static_assert(rows[ROW_FACTOR].offset == KX2FB_OFF_FACTORS && rows[ROW_POLARITY].kind == Rowkind::Group &&
              rows[ROW_POS].bit == 7 && rows[ROW_VEL].bit == 6 && rows[ROW_HEX].kind == Rowkind::Hex);

void open_dialog(QWidget* owner)
{
    TKX2Form_can_factor_tool dialog(owner);
    dialog.exec();
}

// The DS402 page opens its dialog at once; the dialog checks the factors itself.
const Fct_page_def page_def = KX2fct_page_def(&KX2can_factor_desc, "GroupBox_DS402_Factor", false, &open_dialog);

// Each factor's caption panel, named with the object of its numerator, stands above its
// two editors; the reversal rows are frameless and the polarity byte is shown in the
// font of its row.
class Can_factor_page : public KX2fct_page {
public:
    explicit Can_factor_page(int image) : KX2fct_page(page_def, image)
    {
        static const char* const names[3] = {"Panel_position_factor", "Panel_vel_enc_factor", "Panel_accel_factor"};
        auto* box = static_cast<QBoxLayout*>(factor_box->layout());
        for (int q = 0; q < 3; ++q) {
            QWidget* first = control(ROW_FACTOR + 2 * q)->host();
            captions_[q] = KX2fb_add_host_row(factor_box, names[q]);
            captions_[q]->setFrameStyle(QFrame::NoFrame);
            // The caption must leave the place it got when it was added before it goes in again
            // just ahead of the numerator's editor. The index is asked after the removal, so it
            // fits the layout as it then is.
            box->removeWidget(captions_[q]);
            box->insertWidget(box->indexOf(first), captions_[q]);
            // Puts the caption before the editor among the parent's children too, so that this
            // order agrees with the layout.
            captions_[q]->stackUnder(first);
        }
        for (int row : {ROW_POS, ROW_VEL})
            plain_check(row);
        auto* hex_row = static_cast<QFrame*>(host("Panel_polarity_dat_row"));
        hex_row->setFrameStyle(QFrame::NoFrame);
        // The cast relies on this row being of kind Hex, which the static_assert checks.
        static_cast<Parvalue*>(control(ROW_HEX))->label->setFont(hex_row->font());
    }

protected:
    void on_texts() override
    {
        KX2fct_page::on_texts();
        // The page may outlive its fieldbus (the drive changed it): no objects to name then.
        if (!bus_active())
            return;
        // The UTF-8 buffer passed here is a temporary, so its pointer holds only until the call
        // returns.
        for (int q = 0; q < 3; ++q)
            utxgraph_set_par_index_text(control(ROW_FACTOR + 2 * q)->field(), captions_[q],
                                        msg3(txt_factor[q]).toUtf8().constData(), nullptr, image());
        // Both reversal bits belong to the same object, so the field of one row is enough to name
        // the group.
        utxgraph_set_par_label(control(ROW_POS)->field(), host("GroupBox_polarity"), image());
    }
    void on_edit_state(std::uint8_t edit_state) override
    {
        if (!bus_active())
            return;
        // Each caption follows the state of its numerator's field, the same field that names it.
        for (int q = 0; q < 3; ++q)
            utxgraph_set_par_label_state(control(ROW_FACTOR + 2 * q)->field(), captions_[q], edit_state);
    }

private:
    Upanel* captions_[3] = {};
};

}  // namespace

const Pagedesc KX2can_factor_desc =
    KX2fb_page("TKX2Frame_CanDS402_Factor", "GroupBox_DS402_Factor_page", kx2text::ds402_factors, 660, 1500, rows,
               pagedesc_count(rows), &KX2fb_coe_bus, Kx2fb_reads{.list_class = KX2FB_DICT_DS402});

void KX2can_show_factor_page(int image) { fct_page_show_values(&KX2can_factor_desc, image); }

Vpage* KX2can_factor_make(const _Page_Node*, int image) { return new Can_factor_page(image); }
