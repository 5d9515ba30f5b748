// Modbus torque page.
#include "kx2/fieldbus/KX2Frm_mdb_torque.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include "controls/Pagestyle.h"
#include "core/Messaggi.h"
#include "kx2/fieldbus/Kx2fbdesc.h"
#include "kx2/fieldbus/Kx2fbrows.h"
#include "kx2/fieldbus/Kx2fbtexts.h"
#include "kx2/pages/Kx2page.h"
#include "platform/Ucontrols.h"
#include "platform/Uix.h"

namespace {
// Builds the torque reference page, where a combo chooses between an analog and an internal
// reference and the matching tab sheet follows it. Both combos edit a single bit of a shared
// 16-bit word, and the whole words are shown in hex beside them. The row table binds the controls
// to image offsets, and the constructor fetches the two combos by row index. show_words reads the
// words from the image and remembers the input word, which lets on_tick notice a polled change and
// refresh the main window's input panels.
constexpr std::uint16_t OFF_TRQ_FLAGS = 5364, OFF_FS = 5366, OFF_OFFSET = 5368, OFF_INTERNAL = 5370,
                        OFF_INPUT_SET = 1360;

const char* const txt_analog[3] = {"Analog", "Analog", "Analog"};
const char* const txt_internal[3] = {"Interna", "Interna", "Interna"};
const char* const items_ref[2 * 3] = {
    "[0]Coppia Analogica", "[0]Analog Torque", "[0]Couple Analogique",
    "[1]Coppia Interna",   "[1]Inside Torque", "[1]Couple Int\u00e9rieure",
};
const char* const items_input[2 * 3] = {
    "Analogico 1", "Analog 1", "Analog. 1", "In. Digitale 6", "Digital Input 6", "Entr\u00e9es Num\u00e9r. 6",
};
// The second item on the product line whose digital input is the eighth.
const char* const item_input_8[3] = {"In. Digitale 8", "Digital Input 8", "Entr\u00e9es Num\u00e9r. 8"};

// The order matters twice: ROW_REF and ROW_INPUT are positions in this table, and the sheets must
// follow the order of items_ref, since the combo's value is used as the tab index.
constexpr Pagerow rows[] = {
    KX2fb_combo_text_row("Panel_tipo_coppia", "ComboBox_rif_coppia", OFF_TRQ_FLAGS, Valtype::U16, 180, items_ref, 2,
                         msg_type, ROW_BIT | ROW_WHOLE),
    {.kind = Rowkind::Sheet, .host = "TabSheet8", .ctl = "PageControl_rif_coppia", .text = txt_analog},
    KX2fb_edit_row("FlowPanel_coppia_analog_FS", OFF_FS, Valtype::U16, 1, 0, 2500, 60),
    KX2fb_edit_row("FlowPanel_coppia_analog_Offset", OFF_OFFSET, Valtype::I16, 1, -1000, 1000, 60),
    KX2fb_combo_text_row("Panel_set_type_input_6", "ComboBox_set_type_input_6", OFF_INPUT_SET, Valtype::U16, 160,
                         items_input, 2, kx2text::input_an1, ROW_BIT | ROW_WHOLE, 2),
    {.kind = Rowkind::End},
    {.kind = Rowkind::Sheet, .host = "TabSheet6", .text = txt_internal},
    KX2fb_edit_row("FlowPanel_coppia_interna", OFF_INTERNAL, Valtype::I16, 1, -2500, 2500, 60),
    {.kind = Rowkind::End},
};
constexpr std::uint16_t poll[] = {OFF_TRQ_FLAGS, OFF_INPUT_SET, OFF_FS, OFF_OFFSET, OFF_INTERNAL};
constexpr Pagedesc page_desc =
    KX2fb_page("TKX2Frame_mdb_torque", "GroupBox_rif_torque", kx2text::torque_ref, 500, 330, rows, pagedesc_count(rows),
               nullptr, Kx2fb_reads{.poll = poll, .poll_count = std::uint8_t(std::size(poll))});
// Sheet entries count too: the reference combo is entry 0, the analog sheet 1, its two edits 2 and
// 3, the input combo 4.
constexpr int ROW_REF = 0, ROW_INPUT = 4;

std::uint16_t word(int image, std::uint16_t offset)
{
    return std::uint16_t(parctl_read(KX2page_image(image).raw + offset, Valtype::U16));
}

// The reference type picks the tab sheet; the words of both combos beside them in hex;
// a new use of analog input 1 shows in the main window's input panels.
class Mdb_torque_page : public Descpage {
public:
    explicit Mdb_torque_page(int img) : Descpage(page_desc, img)
    {
        ref = static_cast<Parcombo*>(control(ROW_REF));
        input = static_cast<Parcombo*>(control(ROW_INPUT));
        tabs = findChild<QTabWidget*>(QStringLiteral("PageControl_rif_coppia"));
        ref_word = word_panel(ref, "Panel_par_cm_trq_flg_dat_rif_torque");
        input_word = word_panel(input, "Panel_flgx_set_type_input_6");
        // The stretch takes up the spare height, keeping the rows at the top of each sheet.
        for (const char* sheet : {"TabSheet8", "TabSheet6"})
            static_cast<QVBoxLayout*>(host(sheet)->layout())->addStretch(1);
        // activated is emitted for a choice by the user, not for an index set by code, so on_show
        // has to call show_tab itself.
        connect(ref->box, qOverload<int>(&QComboBox::activated), this, [this] {
            if (filling())
                return;
            show_tab();
            show_words();
        });
        connect(input->box, qOverload<int>(&QComboBox::activated), this, [this] {
            if (filling())
                return;
            show_words();
            // Image 0 is the one whose input use is reflected in the main window; an edit of
            // another image leaves those panels alone.
            if (image() == 0)
                KX2fb_refresh_io_panels();
        });
    }

protected:
    void on_show() override
    {
        // The item text depends on the product line and the language, so it is set at each show as
        // well as on a text change.
        line_items();
        show_tab();
        show_words();
    }
    void on_texts() override { line_items(); }
    void on_tick() override
    {
        // Kept before show_words, which overwrites input_shown; comparing afterwards would find no
        // difference.
        const std::uint16_t shown_input = input_shown;
        show_words();
        // A polled change of the analog input's use.
        if (input_shown != shown_input)
            KX2fb_refresh_io_panels();
    }

private:
    static QLabel* word_panel(Parcombo* c, const char* name)
    {
        // The cast is unchecked, so the combo's host must be a Upanel. The label is added at its
        // right edge.
        auto* row = static_cast<Upanel*>(c->host());
        QLabel* l = KX2fb_add_right_panel(row, name, 60);
        return l;
    }
    void line_items()
    {
        const unsigned lang = set_language();
        const QSignalBlocker block(input->box);
        input->box->setItemText(1, QString::fromUtf8(KX2page_line() == 2 ? item_input_8[lang] : items_input[3 + lang]));
    }
    // Value 0 selects the analog sheet, value 1 the internal one.
    void show_tab() { tabs->setCurrentIndex(int(ref->value())); }
    void show_words()
    {
        // Reads the image, not the combos, so the hex shows the other bits of the words as well.
        input_shown = word(image(), OFF_INPUT_SET);
        ui_set_caption(ref_word, KX2page_hex_word(word(image(), OFF_TRQ_FLAGS)));
        ui_set_caption(input_word, KX2page_hex_word(input_shown));
    }
    Parcombo *ref = nullptr, *input = nullptr;
    QTabWidget* tabs = nullptr;
    QLabel *ref_word = nullptr, *input_word = nullptr;
    std::uint16_t input_shown = 0;
};
}  // namespace

Vpage* KX2mdb_torque_make(const _Page_Node*, int image) { return new Mdb_torque_page(image); }
