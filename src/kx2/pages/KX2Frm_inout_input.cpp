// Digital inputs page.
#include "kx2/pages/KX2Frm_inout_input.h"

#include <QApplication>
#include <QHBoxLayout>

#include "controls/Utxgraph.h"
#include "core/Messaggi.h"
#include "kx2/pages/Kx2funcitem.h"
#include "kx2/pages/Kx2iohooks.h"
#include "link/Comx.h"
#include "model/Kx2init.h"
#include "model/Kx2iofunc.h"
#include "platform/Uix.h"

namespace {
constexpr std::size_t OFF_POLARITY = KX2_OFF(control_0059), OFF_IO = KX2_OFF(io_options),
                      OFF_POWER = KX2_OFF(mdb_setting_inputs), OFF_FLAGS = KX2_OFF(input_options),
                      OFF_LIMIT1 = KX2_OFF(current_limit1), OFF_LIMIT2 = KX2_OFF(current_limit2);
// Bits of the I/O configuration word that make An1, An2, An3 digital inputs.
constexpr unsigned AN_BIT[3] = {2, 3, 11};
// The two bits live in different words: bit 5 (0x20) in the power-mode word, bit 6 (0x40) in the
// flags word.
constexpr unsigned POWER_BIT = 5, SHARED_BIT = 6;

const KX2page_edit_def limit1_def = {"FlowPanel_limit_cor1", OFF_LIMIT1, 1, 0, 10000, 70};
const KX2page_edit_def limit2_def = {"FlowPanel_limit_cor2", OFF_LIMIT2, 1, 0, 10000, 70};

Msg3 txt_title = {"Ingressi", "Inputs", "Entr\u00e9es"};
Msg3 txt_digital = {"Ingressi Digitali", "Digital Input", "Entr\u00e9es Num\u00e9riques"};
Msg3 txt_control = {"Controllo", "Control", "Commande"};
Msg3 txt_power = {"Modo power On/Off", "Mode power On/Off", "Mode power On/Off"};
// The item index is the bit value: 0 is rising edge, 1 is level. The polarity, shared-terminal and
// analog lists below follow the same rule, so their order must not change.
Msg3 txt_power_items[2] = {{"Fronte salita", "Rising edge", "Bords avant"},
                           {"Stato ingresso", "Level input", "\u00c9tat entr\u00e9e"}};
Msg3 txt_polarity_items[2] = {{"Attivo basso", "Active low", "Actif bas"},
                              {"Attivo alto", "Active high", "Actif haut"}};
Msg3 txt_shared = {"Imposta Out2/(Analog2-In. Digit7)", "Setting Out2/(Analog2-In. Digit7)",
                   "Config. Out2/(Analog2-In. Digit7)"};
const char* const shared_items[2] = {"Analog2-In. Digit7", "Output2"};
Msg3 txt_set_an[3] = {{"Imposta input An1", "Set input An1", "Config. Entr\u00e9e An1"},
                      {"Imposta input An2", "Set input An2", "Config. Entr\u00e9e An2"},
                      {"Imposta input An3", "Set input An3", "Config. Entr\u00e9e An3"}};
Msg3 txt_analog[3] = {{"Analogico 1", "Analog 1", "Analog. 1"},
                      {"Analogico 2", "Analog 2", "Analog. 2"},
                      {"Analogico 3", "Analog 3", "Analog. 3"}};
Msg3 txt_digital_in = {"In. Digitale ", "Digital Input ", "Entr\u00e9es Num\u00e9r. "};

// Position sub-modes 0..4.
Msg3 txt_pos_modes[5] = {{"Quota singola", "Single position", "Position unique"},
                         {"Quota analogica", "Analog position", "Position analogique"},
                         {"Pos-Tab input-selezione", "Pos-Tab input-selection", "Pos-Tab input-s\u00e9lection"},
                         {"Pos-Tab ciclica", "Pos-Tab cyclic", "Pos-Tab cycliques"},
                         {"Pos-Tab input-start", "Pos-Tab input-start", "Pos-Tab input-start"}};
Msg3 txt_speed_table = {"Tab-Vel", "Tab-Speed", "Tab-Vitesse"};
const char* const DASHES = "-----";

// Row of KX2io_tables for the present product line. It is looked up on each call, so a change of
// line is seen the next time the page is filled.
unsigned line() { return KX2io_line(KX2init_product_line()); }
// Number of inputs the duplicate rules scan on this line. Inputs from that number up are never
// reset by them.
unsigned handled() { return KX2io_tables[line()][1]; }

// The function codes lie in two arrays: inputs 0 to 7 in the first, 8 and above in the second, so
// input 9 is input_func_hi[1]. The index is not checked here; callers keep it below
// KX2INPUT_COUNT.
std::uint16_t* func_word(int image, unsigned n)
{
    _Kx2_Par& p = KX2page_image(image);
    return n < 8 ? &p.f.input_func[n] : &p.f.input_func_hi[n - 8];
}

std::uint16_t word(int image, std::size_t offset) { return *KX2page_field16(image, offset); }
bool bit(int image, std::size_t offset, unsigned b) { return (word(image, offset) >> b) & 1; }

// Only image 0 is sent to the drive. For other images the change stays in memory, so handlers can
// call this without testing the image.
void write(int image, std::size_t offset)
{
    if (image == 0)
        KX2com_write_par_cfg(KX2page_field16(0, offset));
}

void write_par(void* field) { KX2com_write_par_cfg(field); }

QFont plain_font() { return ui_arial_px(13); }

// A bit can be passed straight in as the selected index, 0 or 1. Rebuilding does not emit
// activated, so the page's change handlers are not started by it.
void fill(QComboBox* box, std::initializer_list<QString> items, int selected)
{
    box->clear();
    for (const QString& s : items)
        box->addItem(s);
    box->setCurrentIndex(selected);
}

// The code indexes the table without a check, so it must be a valid function code.
QString func_name(unsigned code) { return QString::fromUtf8(KX2input_funcs[code].name[set_language()]); }

QString item_text(unsigned code) { return KX2func_item_tag(code) + QStringLiteral(" - ") + func_name(code); }

// The box is handed back through the reference, so the caller's member is set on return and can be
// connected at once.
Upanel* selector_panel(QWidget* parent, const char* panel_name, QComboBox*& box, const char* box_name, int width)
{
    Upanel* panel = KX2page_selector(parent, QString::fromUtf8(panel_name), box, QString::fromUtf8(box_name), width);
    panel->addRight(box);
    return panel;
}

// Rows 8, 9, 10, the An3 selector and the shared terminal by product line; the An1
// and An2 lists name the inputs the line gives those terminals.
void layout(TKX2Frame_inout_input* f, int image)
{
    const unsigned l = line();
    const bool qem = l == 2;
    f->Panel_set_brn_out2_analog2->setVisible(l == 1);
    f->Panel_set_input_an[2]->setVisible(qem);
    for (unsigned n = 8; n < KX2INPUT_COUNT; ++n)
        f->Panel_In[n]->setVisible(qem);
    for (unsigned k = 0; k < 2; ++k) {
        // Columns 2 and 3 of the line's row hold the input numbers that An1 and An2 take as
        // digital inputs: an entry of 6 makes the second item read "Digital Input 6". The lists
        // are therefore rebuilt on every show as well as on a language change.
        const unsigned input = KX2io_tables[l][2 + k];
        fill(f->ComboBox_set_input_an[k], {msg3(txt_analog[k]), msg3(txt_digital_in) + QString::number(input)},
             bit(image, OFF_IO, AN_BIT[k]));
        utxgraph_set_par_index_text(KX2page_field16(image, OFF_IO), f->Panel_set_input_an[k],
                                    msg3(txt_set_an[k]).toUtf8().constData(), nullptr, image);
    }
}

// Panel_frm ends under the current-limit group; the frame is as high.
void fit(TKX2Frame_inout_input* f)
{
    // Showing or hiding rows only posts layout requests. They are delivered now and the layout is
    // activated, otherwise sizeHint would still describe the previous set of rows.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    f->Panel_frm->layout()->activate();
    const int h = f->Panel_frm->sizeHint().height();
    f->Panel_frm->resize(f->Panel_frm->width(), h);
    // The frame stays 3 pixels higher than the panel, the same difference as between the 640 and
    // 637 passed by the constructor.
    f->setFixedSize(f->width(), h + 3);
}

// Text and colour come from one call, which returns the colour through its last argument.
void show_func(TKX2Frame_inout_input* f, int image, unsigned n)
{
    std::uint32_t colour = 0;
    const std::string text = KX2get_input_func_text(KX2page_image(image), n, colour);
    ui_set_font_color(f->Panel_input[n], colour);
    f->Panel_input[n]->setText(QString::fromStdString(text));
}

void show_funcs(int image)
{
    // The page may not exist for this image, since KX2inout_input_set_func can run without one;
    // then there is nothing to redraw. All inputs are redone because one change can reset others.
    if (TKX2Frame_inout_input* f = KX2inout_input_frame(image))
        for (unsigned n = 0; n < KX2INPUT_COUNT; ++n)
            show_func(f, image, n);
}

void select_function(TKX2Frame_inout_input* f, int image, unsigned n)
{
    const std::uint16_t code = *func_word(image, n);
    // The item index equals the function code. A code beyond the list leaves the box without a
    // selection rather than showing a wrong function.
    f->ComboBox_input[n]->setCurrentIndex(code < KX2input_tab.count ? int(code) : -1);
}

void show_ctrl_mode(TKX2Frame_inout_input* f, int image)
{
    f->Panel_ctrl_dat->setText(KX2inout_input_ctrl_mode_text(image));
    f->Panel_tipo_pos_mode->setText(KX2inout_input_sub_mode_text(image));
}

// The other input n holding the code is reset to Null-Off (written for image 0).
void reset_input(int image, unsigned n)
{
    *func_word(image, n) = 0;
    // Item 0 is code 0, so the box follows the word just cleared. The write comes after the store
    // because it is given only the word's address.
    if (TKX2Frame_inout_input* f = KX2inout_input_frame(image))
        f->ComboBox_input[n]->setCurrentIndex(0);
    if (image == 0)
        KX2com_write_par_cfg(func_word(0, n));
}

// Input skip is the one about to receive a function, so it is left out of the search.
void clear_func(int image, unsigned skip, std::uint16_t code)
{
    for (unsigned i = 0; i < handled(); ++i)
        if (i != skip && *func_word(image, i) == code)
            reset_input(image, i);
}

// At most `max_count` inputs hold the code: the first max_count - 1 others keep it.
void limit_func(int image, unsigned skip, std::uint16_t code, unsigned max_count)
{
    // The lowest-numbered holders keep the code. With max_count 3, inputs 1, 2 and 4 holding it
    // and input 5 about to take it, kept rises to 2 on inputs 1 and 2 and input 4 is reset, so
    // inputs 1, 2 and 5 end up with it.
    unsigned kept = 0;
    for (unsigned i = 0; i < handled(); ++i) {
        if (i == skip || *func_word(image, i) != code)
            continue;
        if (kept + 1 < max_count)
            ++kept;
        else
            reset_input(image, i);
    }
}
}  // namespace

TKX2Frame_inout_input::TKX2Frame_inout_input(int img)
    : TKX2Frame_page(img, 620, 640, 617, 637, "GroupBox_input", txt_title)
{
    setObjectName(QStringLiteral("TKX2Frame_inout_input"));
    auto* rows = static_cast<QVBoxLayout*>(group->layout());
    const QFont font = plain_font();

    Panel_ctrl_str = new Upanel(group);
    Panel_ctrl_str->setObjectName(QStringLiteral("Panel_ctrl_str"));
    Panel_ctrl_str->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel_ctrl_str->setFont(font);
    Panel_ctrl_str->setMinimumHeight(28);
    Panel_ctrl_str->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    Panel_tipo_pos_mode = new QLabel(Panel_ctrl_str);
    Panel_tipo_pos_mode->setObjectName(QStringLiteral("Panel_tipo_pos_mode"));
    Panel_tipo_pos_mode->setMinimumWidth(190);
    Panel_ctrl_dat = new QLabel(Panel_ctrl_str);
    Panel_ctrl_dat->setObjectName(QStringLiteral("Panel_ctrl_dat"));
    Panel_ctrl_dat->setMinimumWidth(150);
    Panel_ctrl_str->addRight(Panel_tipo_pos_mode);
    Panel_ctrl_str->addRight(Panel_ctrl_dat);
    rows->addWidget(Panel_ctrl_str);

    GroupBox_input_digitali = add_group(group, "GroupBox_input_digitali");
    auto* input_rows = static_cast<QVBoxLayout*>(GroupBox_input_digitali->layout());
    input_rows->setSpacing(2);
    // Rows are built for the full KX2INPUT_COUNT whatever the product line; layout() later hides
    // those the line lacks. The arrays are thus filled for each index, and loops over them need no
    // test for null.
    for (unsigned n = 0; n < KX2INPUT_COUNT; ++n) {
        const QString k = QString::number(n);
        auto* row = new QWidget(GroupBox_input_digitali);
        row->setObjectName("Panel_In" + k);
        row->setFont(font);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(3);
        auto* caption = new QLabel("I." + k, row);
        caption->setFixedWidth(34);
        caption->setAlignment(Qt::AlignCenter);
        caption->setFrameStyle(QFrame::Panel | QFrame::Raised);
        ui_set_font_color(caption, CL_BLACK);
        line->addWidget(caption);

        Panel_input_set[n] = new Upanel(row);
        Panel_input_set[n]->setObjectName("Panel_input_set" + k);
        ComboBox_input[n] = new QComboBox(Panel_input_set[n]);
        ComboBox_input[n]->setObjectName("ComboBox_input" + k);
        ComboBox_input[n]->setFixedWidth(200);
        // The colour callback keeps its own copy of the image index and receives the function
        // code, so an item's colour depends on the image and the code, not on the row it is listed
        // in.
        ComboBox_input[n]->setItemDelegate(new KX2FuncItemDelegate(
            ComboBox_input[n],
            [im = image](unsigned code, bool enabled, bool selected) {
                return KX2inout_input_item_colour(im, code, enabled, selected);
            },
            func_name));
        ComboBox_input[n]->setMaxVisibleItems(24);
        Panel_input_set[n]->addRight(ComboBox_input[n]);
        Panel_input_set[n]->setFixedWidth(206);
        line->addWidget(Panel_input_set[n]);

        Panel_input_polarity[n] = new Upanel(row);
        Panel_input_polarity[n]->setObjectName("Panel_input" + k + "_polarity");
        ComboBox_input_polarity[n] = new QComboBox(Panel_input_polarity[n]);
        ComboBox_input_polarity[n]->setObjectName("ComboBox_input" + k + "_polarity");
        ComboBox_input_polarity[n]->setFixedWidth(110);
        Panel_input_polarity[n]->addRight(ComboBox_input_polarity[n]);
        Panel_input_polarity[n]->setFixedWidth(116);
        line->addWidget(Panel_input_polarity[n]);

        Panel_input[n] = new QLabel(row);
        Panel_input[n]->setObjectName("Panel_input" + k);
        Panel_input[n]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // A QLabel does not paint its own background by default; without this the white Window
        // colour set below would have no effect.
        Panel_input[n]->setAutoFillBackground(true);
        QPalette pal = Panel_input[n]->palette();
        pal.setColor(QPalette::Window, Qt::white);
        Panel_input[n]->setPalette(pal);
        Panel_input[n]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        Panel_input[n]->setMinimumWidth(190);
        line->addWidget(Panel_input[n], 1);
        input_rows->addWidget(row);
        Panel_In[n] = row;

        // activated reports a user's choice and not setCurrentIndex, so filling the page starts no
        // write. The row number is captured by value because the loop variable is gone when the
        // signal arrives.
        connect(ComboBox_input[n], &QComboBox::activated, this, [this, n] { ComboBox_inputChange(n); });
        connect(ComboBox_input_polarity[n], &QComboBox::activated, this,
                [this, n] { ComboBox_input_polarityChange(n); });
    }

    auto* anx = new QWidget(group);
    anx->setObjectName(QStringLiteral("Panel_set_input_anx"));
    anx->setFont(font);
    anx->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* an_rows = new QVBoxLayout(anx);
    an_rows->setContentsMargins(0, 0, 0, 0);
    an_rows->setSpacing(3);
    for (unsigned k = 0; k < 3; ++k) {
        const std::string panel = "Panel_set_input_an" + std::to_string(k);
        const std::string box = "ComboBox_set_input_an" + std::to_string(k);
        // The call stores the new box in ComboBox_set_input_an[k], which the connect below depends
        // on.
        Panel_set_input_an[k] = selector_panel(anx, panel.c_str(), ComboBox_set_input_an[k], box.c_str(), 180);
        an_rows->addWidget(Panel_set_input_an[k]);
        connect(ComboBox_set_input_an[k], &QComboBox::activated, this, [this, k] { ComboBox_set_input_anChange(k); });
    }
    rows->addWidget(anx);
    Panel_set_brn_out2_analog2 = selector_panel(group, "Panel_set_brn_out2_analog2", ComboBox_set_brn_out2_analog2,
                                                "ComboBox_set_brn_out2_analog2", 180);
    Panel_set_brn_out2_analog2->setFont(font);
    rows->addWidget(Panel_set_brn_out2_analog2);
    connect(ComboBox_set_brn_out2_analog2, &QComboBox::activated, this,
            [this] { ComboBox_set_brn_out2_analog2Change(); });
    Panel_modo_input_power =
        selector_panel(group, "Panel_modo_input_power", ComboBox_modo_input_power, "ComboBox_modo_input_power", 180);
    Panel_modo_input_power->setFont(font);
    rows->addWidget(Panel_modo_input_power);
    connect(ComboBox_modo_input_power, &QComboBox::activated, this, [this] { ComboBox_modo_input_powerChange(); });

    Panel_limit_corx = add_group(group, "Panel_limit_corx");
    limit_cor1 = add_edit(Panel_limit_corx, limit1_def, write_par);
    limit_cor2 = add_edit(Panel_limit_corx, limit2_def, write_par);
    finish_layout();
    // Registered last, once the widgets exist, because show_funcs and reset_input reach the page
    // through this slot and use its boxes and labels directly.
    KX2page_live<TKX2Frame_inout_input>::page[image] = this;
}

void TKX2Frame_inout_input::ComboBox_inputChange(unsigned n)
{
    if (busy() || n >= KX2INPUT_COUNT)
        return;
    // The index is used directly as the function code, and -1 means that nothing is selected.
    const int item = ComboBox_input[n]->currentIndex();
    if (item < 0)
        return;
    // The word is not stored here: the shared function applies the rules for duplicates, stores
    // the code and sends it.
    KX2inout_input_set_func(image, n, std::uint16_t(item));
}

void TKX2Frame_inout_input::ComboBox_input_polarityChange(unsigned n)
{
    if (busy() || n >= KX2INPUT_COUNT)
        return;
    // Bit n belongs to input n, and item 1 sets it: making input 3 active high sets 0x0008 in the
    // polarity word and leaves the other inputs' bits as they are.
    KX2page_set_bit(image, OFF_POLARITY, n, ComboBox_input_polarity[n]->currentIndex() == 1);
    write(image, OFF_POLARITY);
}

void TKX2Frame_inout_input::ComboBox_modo_input_powerChange()
{
    if (busy())
        return;
    KX2page_set_bit(image, OFF_POWER, POWER_BIT, ComboBox_modo_input_power->currentIndex() == 1);
    write(image, OFF_POWER);
}

void TKX2Frame_inout_input::ComboBox_set_input_anChange(unsigned k)
{
    if (busy() || k >= 3)
        return;
    KX2page_set_bit(image, OFF_IO, AN_BIT[k], ComboBox_set_input_an[k]->currentIndex() == 1);
    // The terminal's new role is stored first, so the status texts of the inputs are worked out
    // from the updated word. The I/O panels are refreshed for image 0 alone.
    show_funcs(image);
    if (image == 0) {
        write(0, OFF_IO);
        KX2page_refresh_io_panels();
    }
}

void TKX2Frame_inout_input::ComboBox_set_brn_out2_analog2Change()
{
    if (busy())
        return;
    KX2page_set_bit(image, OFF_FLAGS, SHARED_BIT, ComboBox_set_brn_out2_analog2->currentIndex() == 1);
    show_funcs(image);
    if (image == 0) {
        write(0, OFF_FLAGS);
        KX2page_refresh_io_panels();
        // This terminal is shared with Output2, so the outputs have to be redrawn as well, which
        // the An selectors do not need.
        KX2page_redraw_outputs();
    }
}

void KX2inout_input_set_func(int image, unsigned n, std::uint16_t code)
{
    // The image and the input number are tested before func_word uses them as indexes. Giving an
    // input the code it already has ends here, with nothing reset or sent.
    if (!KX2page_valid_image(image) || n >= KX2INPUT_COUNT || *func_word(image, n) == code)
        return;
    switch (code) {
    // Codes 1 and 4 may stand side by side on different inputs, but neither together with code 2.
    // Example: input 0 holds 1 and input 3 holds 4; giving 2 to input 5 resets both to 0, and
    // giving 1 to input 6 afterwards resets input 5.
    case 1:
    case 4:
        clear_func(image, n, code);
        clear_func(image, n, 2);
        break;
    case 2:
        clear_func(image, n, 2);
        clear_func(image, n, 1);
        clear_func(image, n, 4);
        break;
    // Code 14 may be held by up to six inputs and code 17 by up to three, counting the one being
    // set.
    case 14: limit_func(image, n, code, 6); break;
    case 17: limit_func(image, n, code, 3); break;
    // Any other code moves to this input: a handled input that held it is reset to 0.
    default: clear_func(image, n, code); break;
    }
    *func_word(image, n) = code;
    // The resets above were stored and sent before this word, so the former holders give the code
    // up before the new one takes it.
    if (image == 0) {
        KX2com_write_par_cfg(func_word(0, n));
        KX2page_refresh_io_panels();
    }
    show_funcs(image);
}

std::uint32_t KX2inout_input_item_colour(int image, unsigned code, bool list_enabled, bool selected)
{
    // A code outside the table is passed on with a null mask, so the table is never read past its
    // end.
    return KX2func_item_colour(image, code < KX2input_tab.size ? &KX2input_funcs[code].mask : nullptr, list_enabled,
                               selected);
}

QString KX2inout_input_ctrl_mode_text(int image)
{
    const std::uint16_t mode = KX2page_image(image).f.control_mode;
    // Modes 0 to 4 have a text; a larger word shows dashes instead of reading past the list.
    return mode < 5 ? msg3(KX2page_control_modes[mode]) : QString::fromLatin1(DASHES);
}

QString KX2inout_input_sub_mode_text(int image)
{
    const _Kx2_Par& p = KX2page_image(image);
    // Two modes have a sub-mode to show: mode 3 takes its text from pos_management, and mode 0
    // shows the speed table when speed_ref_type is 3. Mode 3 with pos_management 3 gives "Pos-Tab
    // cyclic"; with 7 it falls through to the dashes.
    if (p.f.control_mode == 3 && p.f.pos_management < 5)
        return msg3(txt_pos_modes[p.f.pos_management]);
    if (p.f.control_mode == 0 && p.f.speed_ref_type == 3)
        return msg3(txt_speed_table);
    return QString::fromLatin1(DASHES);
}

void TKX2Frame_inout_input::on_show()
{
    // The helper is called as ::layout because inside a member function the plain name would find
    // QWidget::layout.
    TKX2Frame_inout_input* f = this;
    ::layout(f, image);
    // Each stored bit, 0 or 1, is the index of its item, so no translation is needed.
    f->ComboBox_set_input_an[2]->setCurrentIndex(bit(image, OFF_IO, AN_BIT[2]));
    f->ComboBox_modo_input_power->setCurrentIndex(bit(image, OFF_POWER, POWER_BIT));
    f->ComboBox_set_brn_out2_analog2->setCurrentIndex(bit(image, OFF_FLAGS, SHARED_BIT));
    for (unsigned n = 0; n < KX2INPUT_COUNT; ++n) {
        select_function(f, image, n);
        f->ComboBox_input_polarity[n]->setCurrentIndex(bit(image, OFF_POLARITY, n));
    }
    f->limit_cor1->show_value();
    f->limit_cor2->show_value();
    show_ctrl_mode(f, image);
    show_funcs(image);
    // This comes last, since the height depends on which rows layout() left visible.
    fit(f);
}

// Rebuilding a list drops its selection, so each refill sets it again from the image. The texts
// can thus be changed at any time without losing what the page shows.
void TKX2Frame_inout_input::on_texts()
{
    TKX2Frame_inout_input* f = this;
    f->GroupBox_input_digitali->setTitle(msg3(txt_digital));
    f->Panel_limit_corx->setTitle(QString());
    ::layout(f, image);
    // The digital input number of An3 is fixed at 10, while An1 and An2 take theirs from the
    // product-line table.
    fill(f->ComboBox_set_input_an[2], {msg3(txt_analog[2]), msg3(txt_digital_in) + "10"},
         bit(image, OFF_IO, AN_BIT[2]));
    utxgraph_set_par_index_text(KX2page_field16(image, OFF_IO), f->Panel_set_input_an[2],
                                msg3(txt_set_an[2]).toUtf8().constData(), nullptr, image);
    fill(f->ComboBox_modo_input_power, {msg3(txt_power_items[0]), msg3(txt_power_items[1])},
         bit(image, OFF_POWER, POWER_BIT));
    f->Panel_modo_input_power->setCaption(msg3(txt_power));
    f->Panel_ctrl_str->setCaption(msg3(txt_control));
    show_ctrl_mode(f, image);
    fill(f->ComboBox_set_brn_out2_analog2, {QString::fromLatin1(shared_items[0]), QString::fromLatin1(shared_items[1])},
         bit(image, OFF_FLAGS, SHARED_BIT));
    f->Panel_set_brn_out2_analog2->setCaption(msg3(txt_shared));
    f->limit_cor1->set_caption_par(image);
    f->limit_cor2->set_caption_par(image);
    for (unsigned n = 0; n < KX2INPUT_COUNT; ++n) {
        QComboBox* box = f->ComboBox_input[n];
        box->clear();
        // The items are added in code order with none left out, which keeps item index and
        // function code equal; select_function and ComboBox_inputChange both rely on it.
        for (unsigned code = 0; code < KX2input_tab.count; ++code)
            box->addItem(item_text(code));
        select_function(f, image, n);
        fill(f->ComboBox_input_polarity[n], {msg3(txt_polarity_items[0]), msg3(txt_polarity_items[1])},
             bit(image, OFF_POLARITY, n));
    }
    show_funcs(image);
}

void TKX2Frame_inout_input::show_edit_state(std::uint8_t)
{
    Filling guard(this);
    TKX2Frame_inout_input* f = this;
    // The argument is ignored: the state is read from the application data, so the page follows
    // the current state whatever the caller passes.
    const std::uint8_t e = Qx.kx2.app.edit_state;
    f->limit_cor1->set_state_color(e);
    f->limit_cor2->set_state_color(e);
    // The fields of image 0 are used for the state even if the page shows another image.
    void* io = KX2page_field16(0, OFF_IO);
    for (unsigned k = 0; k < 3; ++k)
        utxgraph_set_par_state_label(io, f->ComboBox_set_input_an[k], f->Panel_set_input_an[k], e);
    utxgraph_set_par_state_label(KX2page_field16(0, OFF_POWER), f->ComboBox_modo_input_power, f->Panel_modo_input_power,
                                 e);
    utxgraph_set_par_state_label(KX2page_field16(0, OFF_FLAGS), f->ComboBox_set_brn_out2_analog2,
                                 f->Panel_set_brn_out2_analog2, e);
    for (unsigned n = 0; n < KX2INPUT_COUNT; ++n) {
        // Each input is judged by its own function word, while all polarity boxes share one word
        // and therefore one state.
        utxgraph_set_par_state_label(func_word(0, n), f->ComboBox_input[n], f->Panel_input_set[n], e);
        utxgraph_set_par_state_label(KX2page_field16(0, OFF_POLARITY), f->ComboBox_input_polarity[n],
                                     f->Panel_input_polarity[n], e);
    }
    // The loop above must run first: the enable state it gives the first input's box, together
    // with the connection flag, decides whether the status area is shown as live.
    const bool live = (kx2::L().flags.load() & LNK_CONNECTED) && f->ComboBox_input[0]->isEnabled();
    if (live) {
        f->Panel_ctrl_str->setCaptionColor(CL_BLACK);
        ui_set_font_color(f->Panel_ctrl_dat, CL_BLUE);
        ui_set_font_color(f->Panel_tipo_pos_mode, CL_BLUE);
    } else {
        f->Panel_ctrl_str->setCaptionColor(CL_GRAY);
        ui_set_font_color(f->Panel_ctrl_dat, CL_GRAY);
        ui_set_font_color(f->Panel_tipo_pos_mode, CL_GRAY);
        // Only this branch touches the status label colours. They return from grey when show_func
        // next sets the colour that belongs to the text.
        for (QLabel* status : f->Panel_input)
            ui_set_font_color(status, CL_GRAY);
    }
}

TKX2Frame_inout_input* KX2inout_input_frame(int image) { return KX2page_get<TKX2Frame_inout_input>(image); }
