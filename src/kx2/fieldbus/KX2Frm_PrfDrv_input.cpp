// Profidrive digital input pages (Profinet and Profibus).
#include "kx2/fieldbus/KX2Frm_PrfDrv_input.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <mutex>

#include "controls/Pagestyle.h"
#include "controls/Utxgraph.h"
#include "core/Utx.h"
#include "kx2/fieldbus/KX2Frm_PrfDrv_Motion.h"
#include "kx2/fieldbus/Kx2fbdesc.h"
#include "kx2/fieldbus/Kx2fbrows.h"
#include "kx2/pages/Kx2iohooks.h"
#include "link/Busx.h"
#include "link/Comx.h"
#include "platform/Uix.h"

namespace {

// Profinet: function bytes of I.0, I.1, I.5, I.6, I.7, level word, setting byte.
constexpr std::size_t NET_FUNC[KX2DS402_INPUTS] = {7381, 7382, 7383, 7878, 7879};
// OFF_SHARED is the one offset both pages use; the other two belong to the Profinet layout alone.
constexpr std::size_t NET_LEVEL = 7378, NET_SETTING = 7380, OFF_SHARED = 1466;
// Profibus: input setting word.
constexpr std::size_t BUS_SETTING = 7892;
// Bits 0 to 4 belong to the Profibus setting word, BIT_OUT2 to the shared terminal word. A setting
// word of 0005h has the CW enable bit and the CW level bit set, with CCW disabled.
constexpr unsigned BIT_CW = 0, BIT_CCW = 1, BIT_CW_LEVEL = 2, BIT_CCW_LEVEL = 3, BIT_HOME_LEVEL = 4, BIT_OUT2 = 6;

constexpr Pagedesc net_desc =
    KX2fb_hand_page("TKX2Frame_PrfNet_input", "GroupBox_DS402_input", kx2input::title, 660, 400, -1, KX2prf_bus);

// Filled by position, so the entries must follow the member order of Kx2input_layout. Two members
// of the same type that change places would still compile.
const Kx2input_layout net_layout = {
    net_desc,
    {NET_FUNC[0], NET_FUNC[1], NET_FUNC[2], NET_FUNC[3], NET_FUNC[4]},
    NET_LEVEL,
    NET_SETTING,
    OFF_SHARED,
    &KX2rt.prf_200,
    &KX2rt.prf_200_l,
    2,
    true,
};

constexpr Pagedesc bus_desc =
    KX2fb_hand_page("TKX2Frame_PrfBus_input", "GroupBox_PrfBus_input", kx2input::title, 660, 400, -1, &KX2prf_bus);
// Texts stand in the order Italian, English, French.
Msg3 txt_null = {"Nullo/Off", "Null/Off", "Null/Off"};
Msg3 txt_pos_input = {"Posizione su Input", "Position on Input", "Position sur Entr\u00e9e"};

// Pads with zeros to at least the given digits. The upper-casing comes before the suffix is added,
// so the h stays small: hex_text(0x1a, 4) gives 001Ah.
QString hex_text(unsigned v, int digits) { return QStringLiteral("%1").arg(v, digits, 16, QChar('0')).toUpper() + "h"; }

}  // namespace

// The rows and handlers are those of the DS402 page; only the layout makes it a Profinet page.
TKX2Frame_PrfNet_input::TKX2Frame_PrfNet_input(int img) : TKX2Frame_CanDS402_input(img, net_layout) {}

// ---- Profibus ---------------------------------------------------------------------------

TKX2Frame_PrfBus_input::TKX2Frame_PrfBus_input(int img) : Descpage(bus_desc, img)
{
    QGroupBox* group = title_group();
    GroupBox_input_digitali = KX2fb_add_box(group, "GroupBox_input_digitali");
    // Builds a combo for one bit of a word and keeps it in combos_, which owns it. The returned
    // raw pointer stays valid when the vector grows, because the vector moves the unique_ptr and
    // not the combo behind it.
    auto bit_combo = [this](Upanel* row, const char* box, std::size_t offset, int bit, const Msg3* items, int width) {
        combos_.push_back(std::make_unique<Kx2fb_combo>(
            Kx2fb_combo::on(row, KX2fb_add_combo_box(row, box, width), offset, bit, items, 2, image())));
        Kx2fb_combo* made = combos_.back().get();
        // Qt emits currentIndexChanged for index changes made by code as well, so the handler has
        // to test filling() before it stores anything.
        connect(made->box, qOverload<int>(&QComboBox::currentIndexChanged), this,
                [this, made](int) { ComboBox_levelChange(made); });
        return made;
    };
    auto hex_panel = [](Upanel* row, const char* name) { return KX2fb_add_right_panel(row, name, 60); };
    // Creates the on/off panel and the check box and hands both back through the pointer
    // arguments. The bit is captured by value, since the lambda's arguments are gone by the time
    // the box is clicked.
    auto check = [this](Upanel* row, const char* box, const char* panel, QCheckBox** c, QLabel** on_off, unsigned bit) {
        *on_off = KX2fb_add_right_panel(row, panel, 44);
        *c = new QCheckBox(row);
        (*c)->setObjectName(QString::fromUtf8(box));
        row->addRight(*c);
        // Qt emits clicked for a user's click but not for setChecked(), so showing a value does
        // not run the handler.
        connect(*c, &QCheckBox::clicked, this, [this, bit] { CheckBoxClick(bit); });
    };
    // All eight rows are created first, in input order, and the controls are added afterwards.
    // Rows 0, 3, 4, 5 and 7 get no control and show only a caption.
    for (int k = 0; k < 8; ++k) {
        const QByteArray name = QByteArray("Panel_input_") + char('0' + k);
        Panel_input[k] = KX2fb_add_host_row(GroupBox_input_digitali, name.constData());
    }
    // The index in Panel_par_inset counts the rows that have a panel (CW 0, CCW 1, home 2) and is
    // not the input number; home is input 6.
    Panel_par_inset[0] = hex_panel(Panel_input[1], "Panel_par_inset_fine_corsa_CW");
    cw_volt =
        bit_combo(Panel_input[1], "ComboBox_fine_corsa_CW_volt", BUS_SETTING, BIT_CW_LEVEL, kx2input::levels, 110);
    check(Panel_input[1], "CheckBox_fine_corsa_CW_enable", "Panel_fine_corsa_CW_enable_on_off",
          &CheckBox_fine_corsa_CW_enable, &Panel_fine_corsa_CW_enable_on_off, BIT_CW);
    Panel_par_inset[1] = hex_panel(Panel_input[2], "Panel_par_inset_fine_corsa_CCW");
    ccw_volt =
        bit_combo(Panel_input[2], "ComboBox_fine_corsa_CCW_volt", BUS_SETTING, BIT_CCW_LEVEL, kx2input::levels, 110);
    check(Panel_input[2], "CheckBox_fine_corsa_CCW_enable", "Panel_fine_corsa_CCW_enable_on_off",
          &CheckBox_fine_corsa_CCW_enable, &Panel_fine_corsa_CCW_enable_on_off, BIT_CCW);
    // The home switch has a level but no enable bit, so this row gets no check box.
    Panel_par_inset[2] = hex_panel(Panel_input[6], "Panel_par_inset_fine_corsa_home");
    home_volt =
        bit_combo(Panel_input[6], "ComboBox_fine_corsa_home_volt", BUS_SETTING, BIT_HOME_LEVEL, kx2input::levels, 110);
    {
        // Not made with bit_combo because this bit lies in the shared word: it has its own hex
        // panel and its own handler, which also updates other pages.
        Upanel* row = KX2fb_add_host_row(GroupBox_input_digitali, "Panel_set_brn_out2_analog2");
        Panel_var_flg_set_brn_out2_analog2 = hex_panel(row, "Panel_var_flg_set_brn_out2_analog2");
        auto* box = new QComboBox(row);
        box->setObjectName(QStringLiteral("ComboBox_set_brn_out2_analog2"));
        box->setFont(ui_arial_px(14));
        box->setFixedWidth(170);
        row->addRight(box);
        // Also kept in combos_, so the loops that fill the texts and set the edit state cover this
        // combo without a special case.
        combos_.push_back(std::make_unique<Kx2fb_combo>(
            Kx2fb_combo::on(row, box, OFF_SHARED, BIT_OUT2, kx2input::out2_items, 2, image())));
        out2 = combos_.back().get();
        connect(out2->box, qOverload<int>(&QComboBox::currentIndexChanged), this,
                [this](int) { ComboBox_set_brn_out2_analog2Change(); });
    }
    Panel_adcx = KX2fb_add_adc_row(group, "Panel_adcx", Panel_adc_dat, Panel_adc_str);
    Panel_digital_inputs_dat =
        KX2fb_add_value_row(group, "Panel_digital_inputs_str", "Panel_digital_inputs_dat", &Panel_digital_inputs_str);
    // The input word, the setting word, the shared terminal word and the three ADCs.
    add_rt_poll(&KX2rt.prf_200, &KX2rt.prf_200_l);
    // The polled addresses belong to image 0 whichever image the page shows. Each one is paired
    // with a landing copy, and on_tick compares the two to find a new value.
    add_rt_poll(KX2page_image(0).raw + BUS_SETTING, KX2page_landing(BUS_SETTING));
    add_rt_poll(KX2page_image(0).raw + OFF_SHARED, KX2page_landing(OFF_SHARED));
    add_rt_poll(&KX2rt.adc1, &KX2rt.adc1_l);
    add_rt_poll(&KX2rt.adc2, &KX2rt.adc2_l);
    add_rt_poll(&KX2rt.adc3, &KX2rt.adc3_l);
    kx2style_fit(this, panel());
}

// Redraws everything that depends on the setting word from one read of it. For 0009h the CW box is
// on (bit 0), the CCW box is off (bit 1), the CCW level bit is set (bit 3) and the three hex
// panels show 0009h.
void TKX2Frame_PrfBus_input::show_setting()
{
    const std::uint16_t w = KX2fb_word(image(), BUS_SETTING);
    {
        // The blockers last until the end of the inner block, so they cover the two check boxes
        // and not the combos below.
        const QSignalBlocker b1(CheckBox_fine_corsa_CW_enable), b2(CheckBox_fine_corsa_CCW_enable);
        utx_set_on_off(CheckBox_fine_corsa_CW_enable, Panel_fine_corsa_CW_enable_on_off, (w >> BIT_CW) & 1);
        utx_set_on_off(CheckBox_fine_corsa_CCW_enable, Panel_fine_corsa_CCW_enable_on_off, (w >> BIT_CCW) & 1);
    }
    // The combos have no blocker here; the filling() test in ComboBox_levelChange keeps a
    // selection made under the fill guard from being stored as user input.
    for (Kx2fb_combo* c : {cw_volt, ccw_volt, home_volt})
        c->select();
    for (QLabel* l : Panel_par_inset)
        l->setText(hex_text(w, 4));
}

void TKX2Frame_PrfBus_input::show_out2()
{
    out2->select();
    Panel_var_flg_set_brn_out2_analog2->setText(hex_text(KX2fb_word(image(), OFF_SHARED), 4));
}

void TKX2Frame_PrfBus_input::on_show()
{
    // Hides the whole row, caption and hex panel included, unless the line is 1.
    out2->panel->setVisible(KX2page_line() == 1);
    show_setting();
    show_out2();
    QLabel* const live[4] = {Panel_adc_dat[0], Panel_adc_dat[1], Panel_adc_dat[2], Panel_digital_inputs_dat};
    if (image() == 0) {
        // The link shares these values, so copying and showing them happens under one lock. The
        // landing copies are set equal to the values shown, so that the next tick reacts only to a
        // later change.
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        KX2rt.adc1_l = KX2rt.adc1;
        KX2rt.adc2_l = KX2rt.adc2;
        KX2rt.adc3_l = KX2rt.adc3;
        KX2rt.prf_200_l = KX2rt.prf_200;
        Panel_adc_dat[0]->setText(QString::number(KX2rt.adc1));
        Panel_adc_dat[1]->setText(QString::number(KX2rt.adc2));
        Panel_adc_dat[2]->setText(QString::number(KX2rt.adc3));
        Panel_digital_inputs_dat->setText(hex_text(KX2rt.prf_200, 4));
    } else {
        // Analog values and input states exist only for the connected drive, so another image
        // shows dashes.
        for (QLabel* l : live)
            l->setText(QString::fromLatin1(KX2FB_DASH5));
    }
}

void TKX2Frame_PrfBus_input::on_texts()
{
    // The fixed texts come first and need no bus. The names and addresses below replace or extend
    // them once a bus is active.
    GroupBox_input_digitali->setTitle(msg3(kx2input::title));
    for (auto& c : combos_)
        c->fill();
    // These inputs have no role on this page; in English, row 3 reads "I.3 - Null/Off".
    for (int k : {0, 3, 4, 5})
        ui_set_caption(Panel_input[k], QStringLiteral("I.%1 - ").arg(k) + msg3(txt_null));
    ui_set_caption(Panel_input[1], QStringLiteral("I.1 - ") + msg3(kx2input::cw));
    ui_set_caption(Panel_input[2], QStringLiteral("I.2 - ") + msg3(kx2input::ccw));
    ui_set_caption(Panel_input[6], QStringLiteral("I.6 - ") + msg3(kx2input::home));
    ui_set_caption(Panel_input[7], QStringLiteral("I.7 - ") + msg3(txt_pos_input));
    ui_set_caption(out2->panel, msg3(kx2input::out2));
    if (!bus_active())
        return;
    const int image = this->image();
    std::uint8_t* raw = KX2page_image(image).raw;
    // The temporary UTF-8 string lives until the end of this statement, so the pointer is valid
    // during the call only.
    utxgraph_set_par_index_text(raw + BUS_SETTING, Panel_input[7],
                                ("I.7 - " + msg3(txt_pos_input)).toUtf8().constData(), nullptr, image);
    out2->label_text(image, kx2input::out2);
    utxgraph_set_par_label(&KX2rt.adc1, Panel_adc_str[0], image);
    utxgraph_set_par_label(&KX2rt.adc2, Panel_adc_str[1], image);
    utxgraph_set_par_label(&KX2rt.adc3, Panel_adc_str[2], image);
    utxgraph_set_par_label(&KX2rt.prf_200, Panel_digital_inputs_str, image);
    // Hint of each level combo: "Polarity I.1 - Address: [...]".
    char buf[64] = {};
    // One address serves all three hints, as the three level bits share the setting word. fromUtf8
    // copies the text, so the local buffer need not outlive this method.
    const QString address = QString::fromUtf8(busx_get_bus_ob_str_buf(raw + BUS_SETTING, image, "", buf, sizeof buf));
    const std::pair<Kx2fb_combo*, const char*> hints[3] = {{cw_volt, "I.1"}, {ccw_volt, "I.2"}, {home_volt, "I.6"}};
    for (const auto& [c, tag] : hints)
        c->box->setToolTip(msg3(kx2input::polarity) + " " + tag + " - " + msg3(kx2input::address) + ": " + address);
}

void TKX2Frame_PrfBus_input::on_edit_state(std::uint8_t)
{
    if (!bus_active())
        return;
    // The state is read from the application rather than from the argument, which is left unnamed.
    const std::uint8_t e = Qx.kx2.app.edit_state;
    std::uint8_t* raw = KX2page_image(0).raw;
    // Includes the output 2 combo, so the shared word's control follows the edit state too.
    for (auto& c : combos_)
        c->set_state(e);
    for (QCheckBox* c : {CheckBox_fine_corsa_CW_enable, CheckBox_fine_corsa_CCW_enable})
        utxgraph_set_par_state(raw + BUS_SETTING, c, e);
    utxgraph_set_par_label_state(raw + BUS_SETTING, Panel_input[6], e);
}

void TKX2Frame_PrfBus_input::CheckBoxClick(unsigned bit)
{
    // A bit other than BIT_CW selects the CCW controls, so the method must be called with BIT_CW
    // or BIT_CCW only.
    QCheckBox* box = bit == BIT_CW ? CheckBox_fine_corsa_CW_enable : CheckBox_fine_corsa_CCW_enable;
    QLabel* panel = bit == BIT_CW ? Panel_fine_corsa_CW_enable_on_off : Panel_fine_corsa_CCW_enable_on_off;
    // Leaves before the stored word is touched, both while the page fills itself and when the box
    // is disabled.
    if (filling() || !box->isEnabled())
        return;
    const bool on = utx_check_on_off(box, panel) != 0;
    // Reads the whole word and changes one bit, so the levels and the other enable survive. With
    // 0014h, switching CCW on (bit 1) gives 0016h, and switching it off again gives 0014h.
    std::uint16_t w = KX2fb_word(image(), BUS_SETTING);
    w = std::uint16_t(on ? (w | (1u << bit)) : (w & ~(1u << bit)));
    KX2page_commit16(image(), BUS_SETTING, w);
    // The three panels show the same word, so a change made in one row has to reach all of them.
    for (QLabel* l : Panel_par_inset)
        l->setText(hex_text(w, 4));
    // Only image 0 goes on to the drive write; for another image the handler ends with the commit.
    if (image() == 0)
        KX2com_write_par_cfg(KX2page_image(0).raw + BUS_SETTING);
}

void TKX2Frame_PrfBus_input::ComboBox_levelChange(Kx2fb_combo* c)
{
    // The order matters: store() must not run while the page fills itself. When it returns false
    // the hex panels stay as they are.
    if (filling() || !c->store())
        return;
    // Read again after store(), so the panels show the word with the new bit in it.
    const std::uint16_t w = KX2fb_word(image(), BUS_SETTING);
    for (QLabel* l : Panel_par_inset)
        l->setText(hex_text(w, 4));
}

void TKX2Frame_PrfBus_input::ComboBox_set_brn_out2_analog2Change()
{
    // Same order as for the level combos: the fill test first, then the store.
    if (filling() || !out2->store())
        return;
    Panel_var_flg_set_brn_out2_analog2->setText(hex_text(KX2fb_word(image(), OFF_SHARED), 4));
    // The shared word also feeds the I/O panels and the output display, which follow image 0 only.
    if (image() == 0) {
        KX2page_refresh_io_panels();
        KX2page_redraw_outputs();
    }
}

void TKX2Frame_PrfBus_input::on_tick()
{
    if (!bus_active())
        return;
    // Nothing is compared or shown until the image is marked ready.
    if (kx2::L().image_flags.load() & IMG_READY) {
        // Held for the whole refresh, so that combo changes made by show_setting() and show_out2()
        // are not taken for user input.
        Filling guard(this);
        // Remembers the change until the lock is released. std::mutex is not recursive, so a
        // redraw that takes data_lock itself would block if it ran inside the block.
        bool out2_changed = false;
        {
            std::lock_guard<std::mutex> g(kx2::L().data_lock);
            // Gates the two setting words only; the ADC values and the input word below are
            // updated in either case.
            if (KX2page_refresh_allowed()) {
                // The setting word is shared with the control-variables page and the
                // fieldbus master: taken whole, so that a write of the page's bits carries
                // the drive's other bits.
                if (KX2page_take_field(BUS_SETTING))
                    show_setting();
                // True only when a polled value was taken, so the other pages are not redrawn on
                // every tick.
                if (out2->take_polled()) {
                    show_out2();
                    out2_changed = true;
                }
            }
            // Value and landing copy are compared under the same lock, so the link cannot change
            // one between the comparison and the display.
            utxgraph_update_value_text(&KX2rt.adc1, &KX2rt.adc1_l, Panel_adc_dat[0], 2);
            utxgraph_update_value_text(&KX2rt.adc2, &KX2rt.adc2_l, Panel_adc_dat[1], 2);
            utxgraph_update_value_text(&KX2rt.adc3, &KX2rt.adc3_l, Panel_adc_dat[2], 2);
            utxgraph_update_value_hex(&KX2rt.prf_200, &KX2rt.prf_200_l, Panel_digital_inputs_dat, 2);
        }
        if (out2_changed) {
            KX2page_redraw_outputs();
            KX2page_refresh_io_panels();
        }
    }
}

Vpage* KX2prfnet_input_make(const _Page_Node*, int image) { return new TKX2Frame_PrfNet_input(image); }
Vpage* KX2prfbus_input_make(const _Page_Node*, int image) { return new TKX2Frame_PrfBus_input(image); }
