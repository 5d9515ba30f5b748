// DS402 state page ("CanOpen DS402", root of the DS402 subtree): the CiA 402 state
// drawing with the drive's controlword and statusword from the status record, and the
// polled error code (603Fh).
#include "controls/Parctl.h"
#include "kx1/blocks/Kx1blocks_stm.h"
#include "kx1/blocks/KX1pagedesc.h"
#include "kx1/fieldbus/KX1fieldbus.h"
#include "kx1/fieldbus/Kx1fbpage.h"
#include "model/Busstm.h"

namespace {
const char* const t_error_code[3] = {"Codice errore", "Error code", "code d'erreur"};
// The index is the state number that KX1can_stm_state() returns, and the same number selects the
// state in the drawing, so entries must not be reordered on their own.
const char* const state_names[9] = {
    "Start",       "Not ready to switch on", "Switch on disabled", "Ready to switch on",
    "Switched on", "Operation enabled",      "Quick stop active",  "Fault reaction active",
    "Fault"};
constexpr std::size_t OFF_ERROR_CODE = 2002;

// The descriptor has a title but no rows; the contents are built by the base class and the
// constructor below.
constexpr Pagedesc page_desc = kx1_desc("TKX1Frame_CanDS402_stm", "GroupBox_state_machine", kx1fb::state_machine_title);

// The base class owns the two words and the drawing, and this class supplies the DS402 decoding,
// names and picture through the overrides. The error code is its own addition and has to be
// handled in each of showing, ticking, captioning and going offline.
class Ds402_stm_page : public Kx1fb_state_page {
public:
    explicit Ds402_stm_page(int image)
        : Kx1fb_state_page(page_desc, image, "Panel_can_control_word", "Panel_can_status_word")
    {
        QWidget* c = nullptr;
        // word_box comes from the base class, which is constructed before this body runs, so the
        // error code lands in the same box as the control and status words.
        Panel_can_error_code_dat =
            kx1fb::caption_value(word_box, "Panel_can_error_code_str", "Panel_can_error_code_dat", &c);
        Panel_can_error_code_str = c;
        add_rt_poll(kx1fb::img(0) + OFF_ERROR_CODE, kx1fb::polled() + OFF_ERROR_CODE);
    }

    QWidget* Panel_can_error_code_str;
    QLabel* Panel_can_error_code_dat;

protected:
    int state_of(std::uint16_t status) const override { return KX1can_stm_state(status); }
    QString state_name(int state) const override { return KX1can_stm_state_name(state); }
    void draw_state(int state, bool online) override
    {
        KX1blk_show_can_state(Image_block_control, std::uint16_t(state), online ? 1 : 0);
    }
    // Dashes replace the last error code when the page goes offline, so an old code is not taken
    // for a current one.
    void offline_extra() override { Panel_can_error_code_dat->setText(QString::fromLatin1(kx1fb::DASH5)); }
    void on_show() override
    {
        Kx1fb_state_page::on_show();
        // Only image 0 has an error code to show here; for another image this override leaves the
        // label as the base class step left it.
        if (image() == 0)
            Panel_can_error_code_dat->setText(parctl_hex_word(kx1fb::rd16(0, OFF_ERROR_CODE)));
    }
    void on_texts() override
    {
        Kx1fb_state_page::on_texts();
        // The object number is the same in each language and only the words after it change, so
        // the caption is put together again whenever the texts are set.
        kx1fb::caption(Panel_can_error_code_str,
                       QStringLiteral("[603Fh,0] ") + QString::fromUtf8(t_error_code[set_language()]));
    }
    void on_tick() override
    {
        Kx1fb_state_page::on_tick();
        // live_ is tested after the base step has run. Without this return a tick would write a
        // number over the offline dashes.
        if (!live_)
            return;
        utxgraph_update_value_hex(kx1fb::img(0) + OFF_ERROR_CODE, kx1fb::polled() + OFF_ERROR_CODE,
                                  Panel_can_error_code_dat, 2);
    }
};
}  // namespace

// A state outside 0 to 8, such as -1 or 9, gives an empty string instead of reading past the
// table.
QString KX1can_stm_state_name(int state)
{
    return state >= 0 && state < 9 ? QString::fromUtf8(state_names[state]) : QString();
}

Vpage* KX1ds402_stm_make(const _Page_Node*, int image) { return new Ds402_stm_page(image); }
