// Analog outputs page.
#include "kx2/pages/KX2Frm_out_analog.h"

#include <mutex>

#include "controls/Utxgraph.h"
#include "core/Messaggi.h"
#include "link/Comx.h"

namespace {
// Lets the user pick which of four signals each of the two analog outputs carries, stored as a
// two-bit number per output in one I/O configuration word. A click rewrites those two bits in the
// image and, for image 0, sends the whole word to the drive. While image 0 is shown, a timer polls
// that word, takes what the drive reports and moves the radio buttons to match. The poll list has
// to be resolved in on_show before the timer starts to use it.
constexpr std::size_t OFF_IO = KX2_OFF(io_options);
// Lowest bit of the two-bit source of analog output k.
constexpr unsigned shift_of(unsigned k) { return 12 + 2 * k; }

_Obj_Item obj_list[1] = {KX2page_item(OFF_IO)};

Msg3 txt_title = {"Uscite Analogiche", "Analog Outs", "Sorties Analogiques"};
Msg3 txt_groups[2] = {{"Uscita Analogica 1", "Analog Out 1", "Sortie Analogique 1"},
                      {"Uscita Analogica 2", "Analog Out 2", "Sortie Analogique 2"}};
Msg3 txt_items[4] = {{"Riferimento di Velocit\u00e0", "Speed Reference", "R\u00e9f\u00e9rence Vitesse"},
                     {"Riferimento di Corrente", "Current Reference", "R\u00e9f\u00e9rence Courant"},
                     {"Velocit\u00e0 Misurata", "Measured Speed", "Vitesse Mesur\u00e9e"},
                     {"Corrente Misurata", "Measured Current", "Courant Mesur\u00e9e"}};

// Moves the two bits of output k to the bottom and masks the rest. A word of 9000h gives 1
// (Current Reference) for output 0 and 2 (Measured Speed) for output 1.
unsigned source(std::uint16_t word, unsigned k) { return (word >> shift_of(k)) & 3; }
}  // namespace

TKX2Frame_out_analog::TKX2Frame_out_analog(int img)
    : TKX2Frame_page(img, 401, 381, 401, 379, "GroupBox_out_analog", txt_title)
{
    setObjectName(QStringLiteral("TKX2Frame_out_analog"));
    for (unsigned k = 0; k < 2; ++k) {
        GroupBox_out_analog[k] = add_group(group, k == 0 ? "GroupBox_out_analog1" : "GroupBox_out_analog2");
        RadioGroup_out_analog[k] = new QButtonGroup(this);
        RadioGroup_out_analog[k]->setObjectName(QStringLiteral("RadioGroup_out_analog_%1").arg(k));
        for (int i = 0; i < 4; ++i) {
            auto* b = new QRadioButton(GroupBox_out_analog[k]);
            b->setObjectName(QStringLiteral("RadioGroup_out_analog_%1_item%2").arg(k).arg(i));
            QFont font = b->font();
            font.setBold(false);
            b->setFont(font);
            // The button id equals the source number stored in the word, so checkedId() can be
            // written into the two bits without a conversion table. The order of txt_items must
            // follow the same numbering.
            RadioGroup_out_analog[k]->addButton(b, i);
            GroupBox_out_analog[k]->layout()->addWidget(b);
            item[k][i] = b;
        }
        // Only a user's click reaches the handler; what the program selects does not.
        connect(RadioGroup_out_analog[k], &QButtonGroup::idClicked, this, [this, k] { RadioGroup_out_analogClick(k); });
    }
    Timer_com = add_timer(KX2PAGE_TIMER_MS, [this] { Timer_comTimer(); });
    finish_layout();
    KX2page_live<TKX2Frame_out_analog>::page[image] = this;
}

void TKX2Frame_out_analog::show_sources()
{
    const std::uint16_t word = *KX2page_field16(image, OFF_IO);
    for (unsigned k = 0; k < 2; ++k)
        item[k][source(word, k)]->setChecked(true);
}

void TKX2Frame_out_analog::RadioGroup_out_analogClick(unsigned k)
{
    // checkedId() is -1 when no button is checked; an output index beyond 1 is mapped to the same
    // value, so one test below rejects both.
    const int selected = k < 2 ? RadioGroup_out_analog[k]->checkedId() : -1;
    if (busy() || selected < 0)
        return;
    // The two bits are cleared before the new number is put in, and the other fourteen keep their
    // value. With 9000h, output 0 and item 3 the word becomes B000h.
    std::uint16_t* w = KX2page_field16(image, OFF_IO);
    *w = std::uint16_t((*w & ~(3u << shift_of(k))) | (unsigned(selected) << shift_of(k)));
    if (image == 0)
        KX2com_write_par_cfg(w);
}

void TKX2Frame_out_analog::Timer_comTimer()
{
    if (image != 0)
        return;
    if (KX2page_refresh_allowed()) {
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        // The I/O word 0200h is shared with other pages and the fieldbus master: taken
        // whole, so that a choice of a source writes the drive's other bits.
        const std::uint16_t before = *KX2page_field16(0, OFF_IO);
        if (KX2page_take_field(OFF_IO)) {
            const std::uint16_t now = *KX2page_field16(0, OFF_IO);
            // Compares source by source, because a change in the word may concern only bits that
            // belong to other pages; then no button moves.
            for (unsigned k = 0; k < 2; ++k)
                if (source(before, k) != source(now, k))
                    item[k][source(now, k)]->setChecked(true);
        }
    }
    // Stands outside the refresh test, so the request is repeated even on ticks where the reported
    // value may not be taken.
    KX2page_poll(obj_list, 1, last_request);
}

void TKX2Frame_out_analog::on_show()
{
    show_sources();
    if (image == 0)
        KX2page_resolve(obj_list, 1);
    run_timer(image == 0);
}

void TKX2Frame_out_analog::on_texts()
{
    for (unsigned k = 0; k < 2; ++k) {
        GroupBox_out_analog[k]->setTitle(msg3(txt_groups[k]));
        for (int i = 0; i < 4; ++i)
            item[k][i]->setText(msg3(txt_items[i]));
    }
    show_sources();
}

void TKX2Frame_out_analog::show_edit_state(std::uint8_t edit_state)
{
    Filling guard(this);
    // Both groups are marked from the same field, since the two sources live in one word, and it
    // is the word of image 0 whichever image the page shows.
    for (QGroupBox* g : GroupBox_out_analog)
        utxgraph_set_par_state(KX2page_field16(0, OFF_IO), g, edit_state);
}

TKX2Frame_out_analog* KX2out_analog_frame(int image) { return KX2page_get<TKX2Frame_out_analog>(image); }
