// DS402 digital input page (CANopen and EtherCAT).
#include "kx2/fieldbus/KX2Frm_CanDS402_input.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <mutex>

#include "controls/Pagestyle.h"
#include "controls/Utxgraph.h"
#include "core/Linkedit.h"
#include "core/Utx.h"
#include "kx2/fieldbus/Kx2fbdesc.h"
#include "kx2/pages/Kx2iohooks.h"
#include "kx2/pages/Kx2page.h"
#include "link/Busx.h"
#include "link/Comx.h"
#include "model/Kx2iofunc.h"
#include "platform/Uix.h"

namespace {

// Five consecutive bytes, 7204 to 7208, one per selectable input in the order of input_names.
constexpr std::size_t OFF_FUNC = 7204;  // I.0, I.1, I.5, I.6, I.7
// Offsets into the parameter image. The level and shared fields are read as 16-bit words, the
// roles field as a single byte.
constexpr std::size_t OFF_LEVEL = 7202, OFF_ROLES = 7186, OFF_SHARED = 1466;
// The first three are bits of the roles byte; BIT_OUT2 belongs to the shared word instead.
constexpr unsigned BIT_CW = 0, BIT_CCW = 2, BIT_MIS = 5, BIT_OUT2 = 6;

Msg3 txt_mis_settings = {"Impostazioni misura posizione", "Position measurement  settings",
                         "Param\u00e8tres de mesure de position"};
Msg3 txt_mis_enable = {"Abilita misura posizione", "Measuring position Enable", "Position de mesure activer"};
Msg3 txt_mis_mode = {"Modo misura posizione", "Measuring position mode", "Mode de mesure de position"};
Msg3 txt_mis_data = {"Dati misura posizione", "Data measurement position", "Position de mesure des donn\u00e9es"};

const char* const input_names[KX2DS402_INPUTS] = {"I.0", "I.1", "I.5", "I.6", "I.7"};
// Used to build object names: k = 2 gives "Panel_input5_set", so the digit is the terminal number
// and not the index.
const char* const digits[KX2DS402_INPUTS] = {"0", "1", "5", "6", "7"};
// Level combos: I.0, I.1, I.6, I.7 are inputs 0, 1, 3, 4 of the function rows.
constexpr unsigned level_input[4] = {0, 1, 3, 4};

// Pads with zeros to the given width, so 0x2F with four digits gives "002Fh". The upper-casing is
// applied before the suffix is added, which keeps the "h" small.
QString hex_text(unsigned v, int digits_count)
{
    return QStringLiteral("%1").arg(v, digits_count, 16, QChar('0')).toUpper() + "h";
}

// The pointer leads straight into the image, so a write through it changes the stored parameters
// at once.
std::uint8_t* image_raw(int image) { return KX2page_image(image).raw; }
std::uint16_t image_word(int image, std::size_t offset) { return *KX2page_field16(image, offset); }

constexpr Pagedesc page_desc = KX2fb_hand_page("TKX2Frame_CanDS402_input", "GroupBox_DS402_input", kx2input::title, 660,
                                               400, KX2FB_DICT_DS402, KX2fb_coe_bus);

// The function combo's item of a byte: none for a value the list lacks.
int func_item(std::uint8_t v, int count) { return v < count ? int(v) : -1; }

}  // namespace

int KX2ds402_input_list(unsigned line, unsigned k)
{
    // An index past the last input counts as a missing row, so callers get 0 instead of a count
    // for an input that does not exist.
    if (k >= KX2DS402_INPUTS)
        return 0;
    if (line == 2)
        return k <= 2 ? 3 : 5;
    if (k >= 3)
        return 0;
    return k == 0 ? 3 : 5;
}

unsigned KX2input_set_func(_Kx2_Par& p, const std::size_t (&func)[KX2DS402_INPUTS], unsigned line, unsigned k,
                           std::uint8_t value)
{
    if (k >= KX2DS402_INPUTS)
        return 0;
    p.raw[func[k]] = value;
    // Function 0 may be held by several inputs at once, so choosing it releases nothing.
    if (value == 0)
        return 0;
    unsigned cleared = 0;
    for (unsigned j = 0; j < KX2DS402_INPUTS; ++j) {
        if (j == k || KX2ds402_input_list(line, j) == 0 || p.raw[func[j]] != value)
            continue;
        p.raw[func[j]] = 0;
        cleared |= 1u << j;
    }
    return cleared;
}

// Applies the general routine to this profile's five bytes. The array is passed by reference with
// its size in the type, so a list of another length would not compile.
unsigned KX2ds402_input_set_func(_Kx2_Par& p, unsigned line, unsigned k, std::uint8_t value)
{
    static constexpr std::size_t func[KX2DS402_INPUTS] = {OFF_FUNC, OFF_FUNC + 1, OFF_FUNC + 2, OFF_FUNC + 3,
                                                          OFF_FUNC + 4};
    return KX2input_set_func(p, func, line, k, value);
}

// The values follow the member order of Kx2input_layout. The 4 is the width in bytes of the live
// input word, and the final false leaves the role combos without address hints.
const Kx2input_layout KX2ds402_input_layout = {
    page_desc,
    {OFF_FUNC, OFF_FUNC + 1, OFF_FUNC + 2, OFF_FUNC + 3, OFF_FUNC + 4},
    OFF_LEVEL,
    OFF_ROLES,
    OFF_SHARED,
    &KX2rt.can_60fd,
    &KX2rt.can_60fd_l,
    4,
    false,
};

TKX2Frame_CanDS402_input::TKX2Frame_CanDS402_input(int img) : TKX2Frame_CanDS402_input(img, KX2ds402_input_layout) {}

// Builds the rows, connects their signals and registers the polled objects. L is a reference, so
// the layout passed in must outlive the page; the DS402 one is a namespace-scope constant and
// does.
TKX2Frame_CanDS402_input::TKX2Frame_CanDS402_input(int img, const Kx2input_layout& layout)
    : Kx2fb_input_page(layout.page, img, layout.inputs, layout.inputs_l, layout.inputs_width, KX2INPUT_LIST_A),
      L(layout)
{
    QGroupBox* group = title_group();
    GroupBox_input_digitali = KX2fb_add_box(group, "GroupBox_input_digitali");

    // Next free slot of combo_. The constructor fills all ten: three for the limit and home
    // switches, one for the I.5 level, four polarities, output 2 and the measure mode. Another bit
    // combo needs a larger array.
    int made = 0;
    auto bit_combo = [this, &made](Upanel* row, const char* box, std::size_t offset, int bit, const Msg3* items,
                                   int count, int width) {
        // The combo is assigned into its slot and the slot's address is handed out. Those pointers
        // stay valid because combo_ is a fixed array inside the page.
        combo_[made] = Kx2fb_combo::on(row, KX2fb_add_combo_box(row, box, width), offset, bit, items, count, image());
        return &combo_[made++];
    };
    auto hex_panel = [](Upanel* row, const char* name) { return KX2fb_add_right_panel(row, name, 56); };
    auto check_row = [this](Upanel* row, const char* box, const char* panel, QCheckBox** check, QLabel** on_off,
                            unsigned bit) {
        *on_off = KX2fb_add_right_panel(row, panel, 44);
        *check = new QCheckBox(row);
        (*check)->setObjectName(QString::fromUtf8(box));
        row->addRight(*check);
        // clicked is emitted for user action and not for setChecked, so redrawing a box from the
        // image does not come back as an edit. The bit is captured by value because the lambda
        // outlives this call.
        connect(*check, &QCheckBox::clicked, this, [this, bit] { CheckBoxClick(bit); });
    };
    // currentIndexChanged also fires when code changes the selection, so the handler has to test
    // filling() before it stores anything. qOverload picks the signal variant that carries the
    // index.
    auto connect_201B = [this](Kx2fb_combo* c) {
        connect(c->box, qOverload<int>(&QComboBox::currentIndexChanged), this,
                [this, c](int) { ComboBox_201BChange(c); });
    };

    // Function rows of the selectable inputs, the fixed roles between them.
    int level = 0;
    // level advances on each pass except k = 2, so its values 0 to 3 belong to inputs 0, 1, 3 and
    // 4, the same mapping as level_input.
    for (unsigned k = 0; k < KX2DS402_INPUTS; ++k) {
        // The fixed rows are created just before the row of I.5, which puts the terminals on
        // screen in numeric order.
        if (k == 2) {
            // I.2 and I.3: limit switches; I.4: home switch.
            Panel_fine_corsa_CW = KX2fb_add_host_row(GroupBox_input_digitali, "Panel_fine_corsa_CW");
            Panel_par_inset[0] = hex_panel(Panel_fine_corsa_CW, "Panel_par_inset_fine_corsa_CW");
            cw_volt =
                bit_combo(Panel_fine_corsa_CW, "ComboBox_fine_corsa_CW_volt", L.roles, 1, kx2input::levels, 2, 110);
            check_row(Panel_fine_corsa_CW, "CheckBox_fine_corsa_CW_enable", "Panel_fine_corsa_CW_enable_on_off",
                      &CheckBox_fine_corsa_CW_enable, &Panel_fine_corsa_CW_enable_on_off, BIT_CW);
            Panel_fine_corsa_CCW = KX2fb_add_host_row(GroupBox_input_digitali, "Panel_fine_corsa_CCW");
            Panel_par_inset[1] = hex_panel(Panel_fine_corsa_CCW, "Panel_par_inset_fine_corsa_CCW");
            ccw_volt =
                bit_combo(Panel_fine_corsa_CCW, "ComboBox_fine_corsa_CCW_volt", L.roles, 3, kx2input::levels, 2, 110);
            check_row(Panel_fine_corsa_CCW, "CheckBox_fine_corsa_CCW_enable", "Panel_fine_corsa_CCW_enable_on_off",
                      &CheckBox_fine_corsa_CCW_enable, &Panel_fine_corsa_CCW_enable_on_off, BIT_CCW);
            Upanel* home = KX2fb_add_host_row(GroupBox_input_digitali, "Panel_input_4");
            Panel_par_inset[2] = hex_panel(home, "Panel_par_inset_fine_corsa_home");
            home_volt = bit_combo(home, "ComboBox_fine_corsa_home_volt", L.roles, 4, kx2input::levels, 2, 110);
            for (Kx2fb_combo* c : {cw_volt, ccw_volt, home_volt})
                connect_201B(c);
        }
        const QByteArray row_name = QByteArray("Panel_input") + digits[k] + "_set";
        Upanel* row = KX2fb_add_host_row(GroupBox_input_digitali, row_name.constData());
        Panel_input_set[k] = row;
        // The level of I.5 is bit 6 of the roles byte and not part of the level word, so this row
        // takes no polarity slot and is handled with the other role combos.
        if (k == 2) {
            Panel_par_inset[3] = hex_panel(row, "Panel_in5_pos_mis_enable");
            in5_volt = bit_combo(row, "ComboBox_in5_pos_mis_volt", L.roles, 6, kx2input::levels, 2, 110);
            connect_201B(in5_volt);
        } else {
            const QByteArray dat = QByteArray("Panel_input") + digits[k] + "_polarity_dat";
            const QByteArray box = QByteArray("ComboBox_input") + digits[k] + "_polarity";
            Panel_polarity_dat[level] = hex_panel(row, dat.constData());
            polarity[level] = bit_combo(row, box.constData(), L.level, int(level), kx2input::levels, 2, 110);
            // The lambda needs this row's own number; level itself is incremented right
            // afterwards.
            const unsigned l = unsigned(level);
            connect(polarity[level]->box, qOverload<int>(&QComboBox::currentIndexChanged), this,
                    [this, l](int) { ComboBox_polarityChange(l); });
            ++level;
        }
        const QByteArray fbox = QByteArray("ComboBox_input") + digits[k] + "_set";
        ComboBox_input_set[k] = KX2fb_add_combo_box(row, fbox.constData(), 190);
        connect(ComboBox_input_set[k], qOverload<int>(&QComboBox::currentIndexChanged), this,
                [this, k](int) { ComboBox_input_setChange(k); });
    }
    {
        Upanel* row = KX2fb_add_host_row(GroupBox_input_digitali, "Panel_set_brn_out2_analog2");
        Panel_var_flg_set_brn_out2_analog2 = hex_panel(row, "Panel_var_flg_set_brn_out2_analog2");
        out2 = bit_combo(row, "ComboBox_set_brn_out2_analog2", L.shared, BIT_OUT2, kx2input::out2_items, 2, 170);
        connect(out2->box, qOverload<int>(&QComboBox::currentIndexChanged), this,
                [this](int) { ComboBox_set_brn_out2_analog2Change(); });
    }

    GroupBox_settings_misura_pos = KX2fb_add_box(group, "GroupBox_settings_misura_pos");
    Panel_in5_mis = KX2fb_add_host_row(GroupBox_settings_misura_pos, "Panel_in5_pos_mis_enable_row");
    check_row(Panel_in5_mis, "CheckBox_in5_pos_mis_enable", "Panel_in5_pos_mis_enable_on_off",
              &CheckBox_in5_pos_mis_enable, &Panel_in5_pos_mis_enable_on_off, BIT_MIS);
    {
        Upanel* row = KX2fb_add_host_row(GroupBox_settings_misura_pos, "Panel_inx_pos_mis_mode");
        Panel_par_inset[4] = hex_panel(row, "Panel_inx_pos_mis_mode_dat");
        mis_mode = bit_combo(row, "ComboBox_in5_pos_mis_mode", L.roles, 7, kx2input::modes, 2, 110);
        connect_201B(mis_mode);
    }

    GroupBox_dati_misura_pos = KX2fb_add_box(group, "GroupBox_dati_misura_pos");
    add_live_rows(GroupBox_dati_misura_pos);
    kx2style_fit(this, panel());
    // List A (lines 0 and 1) and list B (line 2): the input word, the shared, role and
    // level fields, the function bytes of the line's inputs, the measured positions and
    // the ADC values the line has.
    for (unsigned inputs : {3u, KX2DS402_INPUTS}) {
        add_rt_poll(L.inputs, L.inputs_l);
        // Polling is tied to image 0 whichever image the page shows. Each value arrives in a
        // landing area apart from the image, and on_tick decides whether to take it over.
        for (std::size_t offset : {L.shared, L.roles, L.level})
            add_rt_poll(KX2page_image(0).raw + offset, KX2page_landing(offset));
        for (unsigned k = 0; k < inputs; ++k)
            add_rt_poll(KX2page_image(0).raw + L.func[k], KX2page_landing(L.func[k]));
        poll_live(false, inputs == KX2DS402_INPUTS);
    }
}

// Matches the rows to the product line. The inputs use the same function as the item counts, so a
// visible row has a list with at least three entries.
void TKX2Frame_CanDS402_input::lay_out()
{
    const unsigned line = KX2page_line();
    for (unsigned k = 0; k < KX2DS402_INPUTS; ++k)
        Panel_input_set[k]->setVisible(KX2ds402_input_list(line, k) > 0);
    out2->panel->setVisible(line == 1);
    // Hides the parent widget, not just the label, so that the whole row disappears.
    Panel_adc_str[2]->parentWidget()->setVisible(line == 2);
}

// The blocker keeps this redraw from reaching ComboBox_input_setChange. A byte beyond the list
// shows no selection: 4 in a three-item list gives index -1, and the image keeps its 4.
void TKX2Frame_CanDS402_input::show_function(unsigned k)
{
    const int count = KX2ds402_input_list(KX2page_line(), k);
    const QSignalBlocker block(ComboBox_input_set[k]);
    ComboBox_input_set[k]->setCurrentIndex(func_item(image_raw(image())[L.func[k]], count));
}

// The four level combos are bits of one word, so changing any of them changes the text beside all
// four. A word of 5 reads "0005h" in each row.
void TKX2Frame_CanDS402_input::show_2076()
{
    const QString t = hex_text(image_word(image(), L.level), 4);
    for (QLabel* l : Panel_polarity_dat)
        l->setText(t);
}

// One byte feeds three check boxes, five combos and five labels, so they are redrawn together.
// With 0x25, bits 0, 2 and 5 are set: all three boxes are on and each label reads "25h".
void TKX2Frame_CanDS402_input::show_201B()
{
    const std::uint8_t v = image_raw(image())[L.roles];
    {
        const QSignalBlocker b1(CheckBox_fine_corsa_CW_enable), b2(CheckBox_fine_corsa_CCW_enable),
            b3(CheckBox_in5_pos_mis_enable);
        utx_set_on_off(CheckBox_fine_corsa_CW_enable, Panel_fine_corsa_CW_enable_on_off, (v >> BIT_CW) & 1);
        utx_set_on_off(CheckBox_fine_corsa_CCW_enable, Panel_fine_corsa_CCW_enable_on_off, (v >> BIT_CCW) & 1);
        utx_set_on_off(CheckBox_in5_pos_mis_enable, Panel_in5_pos_mis_enable_on_off, (v >> BIT_MIS) & 1);
    }
    for (Kx2fb_combo* c : {cw_volt, ccw_volt, home_volt, in5_volt, mis_mode})
        c->select();
    for (QLabel* l : Panel_par_inset)
        l->setText(hex_text(v, 2));
}

void TKX2Frame_CanDS402_input::show_207C()
{
    out2->select();
    Panel_var_flg_set_brn_out2_analog2->setText(hex_text(image_word(image(), L.shared), 4));
}

// The layout is settled before the rows are filled, and the fit comes last because the set of
// visible rows depends on the product line.
void TKX2Frame_CanDS402_input::on_show()
{
    lists_shown();
    lay_out();
    const unsigned line = KX2page_line();
    for (unsigned k = 0; k < KX2DS402_INPUTS; ++k)
        if (KX2ds402_input_list(line, k) > 0)
            show_function(k);
    for (Kx2fb_combo* c : polarity)
        c->select();
    show_2076();
    show_207C();
    show_201B();
    show_live_shown();
    kx2style_fit(this, panel());
}

// Rebuilds whatever depends on the language. With an active bus the labels are tied to their
// parameter fields; otherwise the rows get plain captions.
void TKX2Frame_CanDS402_input::on_texts()
{
    const int image = this->image();
    GroupBox_input_digitali->setTitle(msg3(kx2input::title));
    GroupBox_settings_misura_pos->setTitle(msg3(txt_mis_settings));
    GroupBox_dati_misura_pos->setTitle(msg3(txt_mis_data));
    const unsigned line = KX2page_line();
    for (unsigned k = 0; k < KX2DS402_INPUTS; ++k) {
        const int count = KX2ds402_input_list(line, k);
        // Clearing and refilling a combo moves its current index. Without the blocker each move
        // would run the change handler, which could store an item nobody chose.
        const QSignalBlocker block(ComboBox_input_set[k]);
        ComboBox_input_set[k]->clear();
        // Language numbers above 2 use the third name, which keeps the index inside the name
        // array.
        for (int i = 0; i < count; ++i)
            ComboBox_input_set[k]->addItem(
                QString::fromUtf8(KX2can_input_funcs.rec[i].name[std::min<unsigned>(SetDat.language, 2)]));
        // The refill has lost the selection, so it is restored from the image by the same rule as
        // in show_function.
        ComboBox_input_set[k]->setCurrentIndex(func_item(image_raw(image)[L.func[k]], count));
    }
    for (const Kx2fb_combo& c : combo_)
        c.fill();
    const bool bus = bus_active();
    std::uint8_t* raw = image_raw(image);
    if (bus) {
        for (unsigned k = 0; k < KX2DS402_INPUTS; ++k)
            utxgraph_set_par_label(raw + L.func[k], Panel_input_set[k], image);
        utxgraph_set_par_index_text(raw + L.roles, Panel_fine_corsa_CW, msg3(kx2input::cw).toUtf8().constData(),
                                    nullptr, image);
        utxgraph_set_par_index_text(raw + L.roles, Panel_fine_corsa_CCW, msg3(kx2input::ccw).toUtf8().constData(),
                                    nullptr, image);
        home_volt->label_text(image, kx2input::home);
        utxgraph_set_par_index_text(raw + L.roles, Panel_in5_mis, msg3(txt_mis_enable).toUtf8().constData(), nullptr,
                                    image);
        mis_mode->label_text(image, txt_mis_mode);
        out2->label_text(image, kx2input::out2);
        caption_live();
        // Hint of each level combo: "Polarity I.0 - Address: [2076h...]".
        auto hint = [image](std::uint8_t* field, Kx2fb_combo* c, const char* input) {
            // The text is converted to a QString before the lambda returns, so nothing refers to
            // this local buffer afterwards.
            char buf[84] = {};
            const QString address = QString::fromUtf8(busx_get_bus_ob_str_buf(field, image, "", buf, sizeof buf));
            c->box->setToolTip(msg3(kx2input::polarity) + " " + input + " - " + msg3(kx2input::address) + ": " +
                               address);
        };
        // The combo number is not the input number: l = 2 maps to input 3 and is labelled "I.6".
        for (unsigned l = 0; l < 4; ++l)
            hint(raw + L.level, polarity[l], input_names[level_input[l]]);
        if (L.role_level_hints) {
            const std::pair<Kx2fb_combo*, const char*> roles[4] = {
                {cw_volt, "I.2"}, {ccw_volt, "I.3"}, {home_volt, "I.4"}, {in5_volt, "I.5"}};
            for (const auto& [c, input] : roles)
                hint(raw + L.roles, c, input);
        }
    } else {
        for (unsigned k = 0; k < KX2DS402_INPUTS; ++k)
            ui_set_caption(Panel_input_set[k], QString::fromLatin1(input_names[k]));
        ui_set_caption(Panel_fine_corsa_CW, msg3(kx2input::cw));
        ui_set_caption(Panel_fine_corsa_CCW, msg3(kx2input::ccw));
        ui_set_caption(home_volt->panel, msg3(kx2input::home));
        ui_set_caption(Panel_in5_mis, msg3(txt_mis_enable));
        ui_set_caption(mis_mode->panel, msg3(txt_mis_mode));
        ui_set_caption(out2->panel, msg3(kx2input::out2));
    }
}

// The argument is ignored and the state is read from the application data. The fields are those of
// image 0, whichever image the page shows.
void TKX2Frame_CanDS402_input::on_edit_state(std::uint8_t)
{
    if (!bus_active())
        return;
    const std::uint8_t e = Qx.kx2.app.edit_state;
    std::uint8_t* raw = image_raw(0);
    for (unsigned k = 0; k < KX2DS402_INPUTS; ++k)
        utxgraph_set_par_state_label(raw + L.func[k], ComboBox_input_set[k], Panel_input_set[k], e);
    for (const Kx2fb_combo& c : combo_)
        c.set_state(e);
    for (QCheckBox* c : {CheckBox_fine_corsa_CW_enable, CheckBox_fine_corsa_CCW_enable, CheckBox_in5_pos_mis_enable})
        utxgraph_set_par_state(raw + L.roles, c, e);
    utxgraph_set_par_label_state(raw + L.roles, home_volt->panel, e);
}

// Stores the chosen function, releases other inputs that held it, and for image 0 sends the
// changes to the drive. For other images the edit stays in the image.
void TKX2Frame_CanDS402_input::ComboBox_input_setChange(unsigned k)
{
    if (filling())
        return;
    const int sel = ComboBox_input_set[k]->currentIndex();
    // With no item selected there is nothing to store; the later cast would turn -1 into 255.
    if (sel < 0)
        return;
    const int image = this->image();
    const unsigned line = KX2page_line();
    const unsigned cleared = KX2input_set_func(KX2page_image(image), L.func, line, k, std::uint8_t(sel));
    // Released inputs are written before the chosen one. If I.1 takes a function from I.5, the 0
    // for I.5 is sent first, so the drive is not asked to hold the function on both inputs in
    // between.
    for (unsigned j = 0; j < KX2DS402_INPUTS; ++j) {
        if (!(cleared & (1u << j)))
            continue;
        show_function(j);
        if (image == 0)
            KX2com_write_par_cfg(image_raw(0) + L.func[j]);
    }
    // The chosen byte goes last, and the other I/O panels are refreshed once, after all the bytes
    // are in place.
    if (image == 0) {
        KX2com_write_par_cfg(image_raw(0) + L.func[k]);
        KX2page_refresh_io_panels();
    }
}

void TKX2Frame_CanDS402_input::ComboBox_polarityChange(unsigned l)
{
    if (filling() || !polarity[l]->store())
        return;
    show_2076();
}

// Any bit other than the two limit switch bits is treated as the position measure, so a further
// check box would need its own case here.
void TKX2Frame_CanDS402_input::CheckBoxClick(unsigned bit)
{
    QCheckBox* box = bit == BIT_CW    ? CheckBox_fine_corsa_CW_enable
                     : bit == BIT_CCW ? CheckBox_fine_corsa_CCW_enable
                                      : CheckBox_in5_pos_mis_enable;
    QLabel* panel = bit == BIT_CW    ? Panel_fine_corsa_CW_enable_on_off
                    : bit == BIT_CCW ? Panel_fine_corsa_CCW_enable_on_off
                                     : Panel_in5_pos_mis_enable_on_off;
    if (filling() || !box->isEnabled())
        return;
    const bool on = utx_check_on_off(box, panel) != 0;
    std::uint8_t* field = image_raw(image()) + L.roles;
    // Changes one bit and keeps the rest, since the byte also holds levels and the measure mode.
    // Switching bit 2 off turns 0x25 into 0x21.
    const std::uint8_t v = std::uint8_t(on ? (*field | (1u << bit)) : (*field & ~(1u << bit)));
    // The edit is committed before the write call below, which receives just the field's address
    // and not the new value.
    link_commit_edit(field, &v, 1);
    for (QLabel* l : Panel_par_inset)
        l->setText(hex_text(v, 2));
    if (image() == 0)
        KX2com_write_par_cfg(field);
}

// Shared by the five role combos; c points to the slot in combo_. The byte is read again after the
// store, so the labels show the combined value and not just the one bit.
void TKX2Frame_CanDS402_input::ComboBox_201BChange(Kx2fb_combo* c)
{
    if (filling() || !c->store())
        return;
    const std::uint8_t v = image_raw(image())[L.roles];
    for (QLabel* l : Panel_par_inset)
        l->setText(hex_text(v, 2));
}

void TKX2Frame_CanDS402_input::ComboBox_set_brn_out2_analog2Change()
{
    if (filling() || !out2->store())
        return;
    Panel_var_flg_set_brn_out2_analog2->setText(hex_text(image_word(image(), L.shared), 4));
    // Output 2 also appears outside this page, so an edit of image 0 refreshes the I/O panels and
    // redraws the outputs.
    if (image() == 0) {
        KX2page_refresh_io_panels();
        KX2page_redraw_outputs();
    }
}

// Moves polled values from the landing areas into image 0 and redraws what changed. The flags
// collect changes during the locked part, and the other panels are updated once after it.
void TKX2Frame_CanDS402_input::on_tick()
{
    if (!bus_active())
        return;
    if (kx2::L().image_flags.load() & IMG_READY) {
        // Selecting a polled value in a combo emits the same signal as a user choice. While this
        // guard exists the handlers return early, so values read from the drive are not written
        // back to it.
        Filling guard(this);
        bool io_changed = false, outputs_changed = false;
        {
            // Covers comparing, copying and drawing, so these steps see one consistent set of
            // polled data. std::mutex cannot be locked twice by one thread, so nothing called
            // inside this block may take data_lock.
            std::lock_guard<std::mutex> g(kx2::L().data_lock);
            // While refreshing is not allowed the image keeps its parameters, but the live values
            // below are still shown.
            if (KX2page_refresh_allowed()) {
                const unsigned line = KX2page_line();
                for (unsigned k = 0; k < KX2DS402_INPUTS; ++k) {
                    if (KX2ds402_input_list(line, k) == 0)
                        continue;
                    // A reference into the image, so the assignment below updates the parameter
                    // itself before show_function reads it back.
                    std::uint8_t& mine = image_raw(0)[L.func[k]];
                    const std::uint8_t polled = *KX2page_landing(L.func[k]);
                    if (polled != mine) {
                        mine = polled;
                        show_function(k);
                        io_changed = true;
                    }
                }
                // The level word and the roles byte are shared with the fieldbus master:
                // taken whole, so that a write of one bit carries the drive's other bits;
                // every control of them shows the new value.
                if (KX2page_take_field(L.level)) {
                    for (Kx2fb_combo* c : polarity)
                        c->select();
                    show_2076();
                }
                // The 1 limits the transfer to the single roles byte.
                if (KX2page_take_field(L.roles, 1))
                    show_201B();
                if (out2->take_polled()) {
                    show_207C();
                    io_changed = outputs_changed = true;
                }
            }
            show_live(false);
        }
        // Runs after data_lock has been released, and at most once however many inputs changed.
        if (io_changed)
            KX2page_refresh_io_panels();
        if (outputs_changed)
            KX2page_redraw_outputs();
    }
    // Runs on each tick with an active bus, even while the image is not ready.
    follow_lists();
}

Vpage* KX2can_input_make(const _Page_Node*, int image) { return new TKX2Frame_CanDS402_input(image); }
