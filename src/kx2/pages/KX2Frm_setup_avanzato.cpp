// Advanced setup page.
#include "kx2/pages/KX2Frm_setup_avanzato.h"

#include <QHBoxLayout>
#include <cstring>
#include <mutex>

#include "controls/Pagestyle.h"
#include "controls/Utxgraph.h"
#include "core/Clock.h"
#include "core/Messaggi.h"
#include "link/Comx.h"

using kx2::L;

namespace {
// Shows a drive image's size, voltage and software version, and edits bits 4-5 of its flags word
// through a combo box. Image 0 stands for the connected drive, so a pick on its page changes the
// image and is then sent; on another image the pick changes that image alone. on_show and on_texts
// fill the widgets. After that a 300 ms timer redraws the page of image 0 when the drive image
// becomes ready or stops being ready, takes over changes of the flags word and polls for the next
// value. Version bytes and the flags word are taken under L().data_lock, and drawing follows once
// it is released.
constexpr std::size_t OFF_FLAGS = KX2_OFF(input_options);
constexpr std::uint32_t MONITOR_MS = 300;

// The one object this page polls. It is shared by the timers of the pages of both images, while
// last_request belongs to the page.
_Obj_Item obj_list[1] = {KX2page_item(OFF_FLAGS)};

Msg3 txt_title = {"Setup Avanzato", "Advanced Setup", "Configuration Avanc\u00e9e"};
Msg3 txt_software = {"Software Drive", "Software Drive", "Logiciel Variateur"};
Msg3 txt_encoder = {"Selezione encoder out", "Encoder output selection", "S\xC3\xA9lec. de sortie encoder"};
// The position in this list is the value stored in bits 4-5, so the order must not change. The
// second index is the language. Texts are decoded with fromUtf8, so accented letters must end up
// as UTF-8 bytes.
const char* const txt_encoder_items[3][3] = {
    {"Enc rif. frequenza", "Enc rif. frequency", "Enc r\u00e9f. fr\u00e9quence"},
    {"Enc sim. resolver", "Enc sim. resolver", "Enc sim. resolver"},
    {"Enc increment+hall", "Enc increment+hall", "Enc incr\xC3\xA9ment+hall"},
};
const QString dashes = QStringLiteral("-----");

// Example: 0x0061 >> 4 is 6, and 6 & 3 gives 2, the third combo entry. The field can also hold 3,
// which has no entry; the combo then shows no selection.
unsigned encoder_bits(int image) { return (*KX2page_field16(image, OFF_FLAGS) >> 4) & 3u; }

// A row of the page: its caption panel and the value panel at its right.
QLabel* add_row(TKX2Frame_setup_avanzato* f, const char* name, QLabel*& value, const char* value_name)
{
    QFrame* row = nullptr;
    QHBoxLayout* line = KX2page_box_row<QHBoxLayout>(f->group, nullptr, &row);
    auto* caption = new QLabel(row);
    caption->setObjectName(QString::fromUtf8(name));
    line->addWidget(caption, 1);
    value = KX2page_text_panel(row, value_name, 120);
    line->addWidget(value);
    f->group->layout()->addWidget(row);
    return caption;
}

// Copies both bytes under the lock and builds the text after releasing it. The minor number is
// padded to two digits: major 2 and minor 5 give "2.05", minor 12 gives "2.12". Callers must not
// hold data_lock, as a std::mutex cannot be taken twice by one thread.
QString version_text()
{
    std::uint8_t major = 0, minor = 0;
    {
        std::lock_guard<std::mutex> g(L().data_lock);
        major = L().ident[16];
        minor = L().ident[17];
    }
    return msg3(msg_version) + QStringLiteral(" ") + QString::number(major) + QStringLiteral(".") +
           QString::number(minor).rightJustified(2, QChar('0'));
}

bool drive_identified() { return (L().flags.load() & LNK_COMPATIBLE) != 0; }

// The size name of the image, or "-----" for a size the active list does not hold.
QString size_text(int image)
{
    const char* name = KX2page_size_name(image);
    // The name may fill its 12 characters without a terminating zero, hence the bounded length.
    return name ? QStringLiteral(" ") + QString::fromLatin1(name, qsizetype(strnlen(name, 12))) : dashes;
}

// Also decides whether the encoder row is visible, so it has a use even when no voltage is to be
// shown; on_show relies on that.
void show_voltage(TKX2Frame_setup_avanzato* f, int image)
{
    const unsigned line = KX2page_line();
    f->Panel_select_encoder_out_row->setVisible(line == 2);
    f->Panel_nome_taglia_tensione->setText(KX2page_voltage_text(image, "-----"));
}

// Draws image 0 whatever page is passed. It takes data_lock through version_text, so call it with
// the lock free.
void show_drive(TKX2Frame_setup_avanzato* f)
{
    f->Panel_nome_taglia_corrente->setText(size_text(0));
    show_voltage(f, 0);
    f->Panel_VerSF->setText(version_text());
}

// Leaves the encoder row as it is: neither its visibility nor its value depends on the drive being
// identified.
void clear_drive(TKX2Frame_setup_avanzato* f)
{
    f->Panel_nome_taglia_corrente->setText(dashes);
    f->Panel_nome_taglia_tensione->setText(dashes);
    f->Panel_VerSF->setText(dashes);
}

void show_word(TKX2Frame_setup_avanzato* f)
{
    f->Panel_flgx_select_encoder_out->setText(KX2page_hex_word(*KX2page_field16(f->image, OFF_FLAGS)));
}
}  // namespace

TKX2Frame_setup_avanzato::TKX2Frame_setup_avanzato(int img)
    : TKX2Frame_page(img, 395, 260, 392, 257, "GroupBox_setup_avanzato", txt_title)
{
    setObjectName(QStringLiteral("TKX2Frame_setup_avanzato"));
    Panel_taglia_drive = add_row(this, "Panel_taglia_drive", Panel_nome_taglia_corrente, "Panel_nome_taglia_corrente");
    Panel_taglia_tensione =
        add_row(this, "Panel_taglia_tensione", Panel_nome_taglia_tensione, "Panel_nome_taglia_tensione");
    Panel_software_drive = add_row(this, "Panel_software_drive", Panel_VerSF, "Panel_VerSF");

    // The encoder row holds its caption on a line of its own, the combo and the flags word
    // below it at the right: the caption with the object label in front (a Profinet one
    // such as "[442,0]") is wider than the page leaves beside them.
    QFrame* row = nullptr;
    auto* lines = KX2page_box_row<QVBoxLayout>(group, "Panel_select_encoder_out_row", &row);
    Panel_select_encoder_out = new QLabel(row);
    Panel_select_encoder_out->setObjectName(QStringLiteral("Panel_select_encoder_out"));
    lines->addWidget(Panel_select_encoder_out);
    auto* line = new QHBoxLayout;
    lines->addLayout(line);
    line->addStretch(1);
    ComboBox_select_encoder_out = new QComboBox(row);
    ComboBox_select_encoder_out->setObjectName(QStringLiteral("ComboBox_select_encoder_out"));
    line->addWidget(ComboBox_select_encoder_out);
    Panel_flgx_select_encoder_out = pagestyle_value_panel(row, "Panel_flgx_select_encoder_out", 60);
    line->addWidget(Panel_flgx_select_encoder_out);
    group->layout()->addWidget(row);
    Panel_select_encoder_out_row = row;
    // QComboBox emits activated on a user's pick and not on setCurrentIndex, so filling the combo
    // from the image does not send anything back to the drive.
    connect(ComboBox_select_encoder_out, &QComboBox::activated, this, [this] { ComboBox_select_encoder_outChange(); });

    Timer_monitor_seriale = add_timer(int(MONITOR_MS), [this] { Timer_monitor_serialeTimer(); });
    Timer_monitor_seriale->start();
    finish_layout();
    // Makes the page reachable through KX2page_get, which the timer uses to find the page of image
    // 0.
    KX2page_live<TKX2Frame_setup_avanzato>::page[image] = this;
}

void TKX2Frame_setup_avanzato::ComboBox_select_encoder_outChange()
{
    // An index of -1 means no selection; masked with 3 it would be stored as 3.
    if (busy() || ComboBox_select_encoder_out->currentIndex() < 0)
        return;
    // Replaces bits 4-5 and keeps the other fourteen. Example: 0x0041 with index 2 becomes 0x0041
    // | 0x0020 = 0x0061.
    std::uint16_t* w = KX2page_field16(image, OFF_FLAGS);
    *w = std::uint16_t((*w & ~0x0030u) | ((unsigned(ComboBox_select_encoder_out->currentIndex()) & 3u) << 4));
    show_word(this);
    if (image == 0)
        KX2com_write_par_cfg(w);
}

void TKX2Frame_setup_avanzato::Timer_monitor_serialeTimer()
{
    // The widgets drawn below belong to f0, but ident_shown and last_request are those of the page
    // whose timer fired. Without a page for image 0 there is nothing to draw, and polling is
    // skipped too.
    TKX2Frame_setup_avanzato* f0 = KX2page_get<TKX2Frame_setup_avanzato>(0);
    if (!f0)
        return;
    if (L().image_flags.load() & IMG_READY) {
        // Draws the identity once per change to ready instead of every 300 ms.
        if (!ident_shown)
            show_drive(f0);
        ident_shown = 1;
        if (KX2page_refresh_allowed()) {
            bool changed = false;
            {
                std::lock_guard<std::mutex> g(L().data_lock);
                // 0222h is shared with other pages and the fieldbus master: taken whole,
                // so that a pick writes the drive's other bits, never stale ones.
                changed = KX2page_take_field(OFF_FLAGS);
            }
            // The widgets are updated after the lock is released, so the link is not held up by
            // drawing.
            if (changed) {
                Filling guard(f0);
                f0->ComboBox_select_encoder_out->setCurrentIndex(int(encoder_bits(0)));
                show_word(f0);
            }
        }
    } else if (ident_shown) {
        ident_shown = 0;
        clear_drive(f0);
    }
    // Reached while the image is not ready as well, so requests go on in that state.
    KX2page_poll(obj_list, 1, last_request, obj_list[0].cls);  // the dictionary of its entry
}

void TKX2Frame_setup_avanzato::refresh_all()
{
    // on_show sets this flag for image 0 according to the link state, but does not touch it for
    // image 1, where the value given here stands until the timer changes it.
    ident_shown = 1;
    TKX2Frame_page::refresh_all();
}

void TKX2Frame_setup_avanzato::on_show()
{
    ComboBox_select_encoder_out->setCurrentIndex(int(encoder_bits(image)));
    show_word(this);
    if (image == 1) {
        Panel_nome_taglia_corrente->setText(size_text(1));
        show_voltage(this, 1);
    } else {
        // The object must be resolved before the timer's polls can use its entry.
        KX2page_resolve(obj_list, 1);
        if (drive_identified()) {
            show_drive(this);
            ident_shown = 1;
        } else {
            ident_shown = 0;
            clear_drive(this);
            show_voltage(this, 0);  // the encoder row by the product line
            // show_voltage has just written a voltage text taken from the image. With no
            // identified drive it must not stay, so the dashes are put back after that call and
            // not before it.
            Panel_nome_taglia_tensione->setText(dashes);
        }
    }
}

void TKX2Frame_setup_avanzato::on_texts()
{
    Panel_taglia_drive->setText(msg3(msg_drive_size));
    Panel_taglia_tensione->setText(msg3(msg_voltage_size));
    Panel_software_drive->setText(msg3(txt_software));
    // The version text contains a translated word and must be rebuilt on a language change. For
    // image 0 without a connection the dashes are left in place.
    if ((L().flags.load() & LNK_CONNECTED) || image == 1)
        Panel_VerSF->setText(version_text());
    ComboBox_select_encoder_out->clear();
    for (const auto& t : txt_encoder_items)
        ComboBox_select_encoder_out->addItem(QString::fromUtf8(t[set_language()]));
    // clear() dropped the selection along with the entries, so it is set again from the image.
    ComboBox_select_encoder_out->setCurrentIndex(int(encoder_bits(image)));
    utxgraph_set_par_index_text(KX2page_field16(image, OFF_FLAGS), Panel_select_encoder_out,
                                txt_encoder[set_language()], nullptr, image);
}

// Ignores its argument and reads the global edit state. The field looked up is that of image 0, on
// the page of image 1 as well.
void TKX2Frame_setup_avanzato::show_edit_state(std::uint8_t)
{
    utxgraph_set_par_state_label(KX2page_field16(0, OFF_FLAGS), ComboBox_select_encoder_out, Panel_select_encoder_out,
                                 Qx.kx2.app.edit_state);
}

TKX2Frame_setup_avanzato* KX2setup_avanzato_frame(int image) { return KX2page_get<TKX2Frame_setup_avanzato>(image); }
