// Modbus digital input page.
#include "kx2/fieldbus/KX2Frm_mdb_input.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QSignalBlocker>
#include <mutex>

#include "controls/Pagestyle.h"
#include "controls/Utxgraph.h"
#include "core/Utx.h"
#include "kx2/fieldbus/KX2Frm_mdb_control.h"
#include "kx2/fieldbus/Kx2fbdesc.h"
#include "kx2/fieldbus/Kx2fbtexts.h"
#include "kx2/pages/Kx2funcitem.h"
#include "kx2/pages/Kx2iohooks.h"
#include "kx2/pages/Kx2page.h"
#include "link/Busx.h"
#include "link/Comx.h"
#include "model/Kx2init.h"
#include "model/Kx2iofunc.h"
#include "platform/Uix.h"

namespace {

// Byte offsets into an image's raw parameter memory, added to raw or passed to KX2page_field16.
// The same offset also names the polled copy through KX2page_landing, so one constant ties a
// control to both places.
constexpr std::size_t OFF_CTRL = 6404, OFF_AN = 1360, OFF_SHARED = 1466, OFF_LEVEL = 6430, OFF_MIS = 6408,
                      OFF_SPEED_TYPE = 1592, OFF_POS_MGMT = 1788;
// Bit of the OFF_AN word for each analog input, indexed by k. The numbers are not consecutive: the
// third input uses bit 11, so the bit cannot be computed from k.
constexpr int AN_BIT[3] = {2, 3, 11};
// BIT_OUT2 belongs to the OFF_SHARED word, while the other two are both in OFF_MIS. The measure
// check box and the measure mode combo therefore change the same word and must each keep the
// other's bit.
constexpr int BIT_OUT2 = 6, BIT_MIS_ON = 7, BIT_MIS_MODE = 9;

// Entries of list A (product lines 0 and 1); those of list B (line 2) follow them.
constexpr std::size_t LIST_A = 22;

Msg3 txt_title = {"Ingressi", "Inputs", "Entr\u00e9es"};
Msg3 txt_digital = {"Ingressi Digitali", "Digital Input", "Entr\u00e9es Num\u00e9riques"};
Msg3 txt_measure = {"Misura posizione", "Measuring position", "Position de mesure"};
Msg3 txt_measure_mode = {"Modo misura posizione", "Measuring position mode", "Mode de mesure de position"};
Msg3 txt_address = {"Indirizzo ModBus", "ModBus address", "Adresse ModBus"};
Msg3 txt_set_an[3] = {{"Imposta input An1", "Set input An1", "Config. Entr\u00e9e An1"},
                      {"Imposta input An2", "Set input An2", "Config. Entr\u00e9e An2"},
                      {"Imposta input An3", "Set input An3", "Config. Entr\u00e9e An3"}};
// Analog input k as analog or as digital input: lines 0 and 1, line 2.
Msg3 items_an[3][2] = {
    {{"Analogico 1", "Analog 1", "Analog. 1"}, {"In. Digitale 6", "Digital Input 6", "Entr\u00e9es Num\u00e9r. 6"}},
    {{"Analogico 2", "Analog 2", "Analog. 2"}, {"In. Digitale 7", "Digital Input 7", "Entr\u00e9es Num\u00e9r. 7"}},
    {{"Analogico 3", "Analog 3", "Analog. 3"}, {"In. Digitale 10", "Digital Input 10", "Entr\u00e9es Num\u00e9r. 10"}},
};
Msg3 items_an_qem[2][2] = {
    {{"Analogico 1", "Analog 1", "Analog. 1"}, {"In. Digitale 8", "Digital Input 8", "Entr\u00e9es Num\u00e9r. 8"}},
    {{"Analogico 2", "Analog 2", "Analog. 2"}, {"In. Digitale 9", "Digital Input 9", "Entr\u00e9es Num\u00e9r. 9"}},
};
Msg3 txt_speed_table = {"Tab-Vel", "Tab-Speed", "Tab-Vitesse"};

constexpr Pagedesc page_desc =
    KX2fb_hand_page("TKX2Frame_mdb_input", "GroupBox_input", txt_title, 700, 400, -1, KX2fb_mdb_bus);

// Latest page built for each image, indexed by image number. QPointer turns null when the page is
// deleted, so a caption refresh arriving without a page finds nothing to call.
QPointer<TKX2Frame_mdb_input> frames[2];

// The product line goes through KX2io_line before use. The result indexes KX2io_tables and is what
// lay_out compares with 1 and 2, so the unmapped value of KX2page_line must not be used in its
// place.
unsigned line() { return KX2io_line(KX2page_line()); }
unsigned handled() { return KX2io_tables[line()][1]; }

std::uint16_t func(const _Kx2_Par& p, unsigned n) { return KX2io_input_func_mdb(p, n); }
// Changes the image memory and sends nothing to the drive; the caller has to write each changed
// word itself. memcpy stores the two bytes without needing the address to be aligned for a 16-bit
// access.
void set_func(_Kx2_Par& p, unsigned n, std::uint16_t v) { std::memcpy(p.raw + KX2mdb_input_func_offset(n), &v, 2); }

std::uint16_t word(int image, std::size_t offset) { return *KX2page_field16(image, offset); }
QString hex_word(int image, std::size_t offset) { return KX2page_hex_word(word(image, offset)); }

QString func_name(unsigned code)
{
    // The code is not range-checked here, so callers must pass one below KX2mdb_input_tab.count.
    // The language is limited to 2, so a setting of 3 or more shows the third text instead of
    // reading past the array.
    return QString::fromUtf8(KX2mdb_input_funcs[code].name[std::min<unsigned>(SetDat.language, 2)]);
}

QString item_text(unsigned code) { return KX2func_item_tag(code) + QStringLiteral(" - ") + func_name(code); }

QComboBox* make_box(QWidget* parent, const QString& name, int width)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setFont(ui_arial_px(13));
    box->setFixedWidth(width);
    ui_set_font_color(box, CL_BLACK);
    return box;
}

Upanel* row_panel(QWidget* parent, const QString& name)
{
    auto* panel = new Upanel(parent);
    panel->setObjectName(name);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setFont(ui_arial_px(13));
    panel->setMinimumHeight(28);
    ui_set_font_color(panel, CL_BLACK);
    return panel;
}

}  // namespace

std::size_t KX2mdb_input_func_offset(unsigned n)
{
    // The function words lie in two separate blocks: inputs 0 to 7 in the first, 8 and up in the
    // second, counted from its own start. Input 9 is thus at mdb_input_func_hi plus 2 bytes. Code
    // that walks the inputs must ask for each offset rather than step by 2 from input 0.
    return n < 8 ? KX2_OFF(mdb_input_func) + 2 * n : KX2_OFF(mdb_input_func_hi) + 2 * (n - 8);
}

// Works on the image alone, so the caller has to redraw and send the returned inputs as well as n.
// The exclusions between codes 1 to 5 are mutual: 5 excludes the other four, 4 also excludes 1 and
// 2, while 1, 2 and 3 may stand together. A change to one case needs the matching change in the
// others, or the result would depend on the order of the picks.
std::vector<unsigned> KX2mdb_input_assign(_Kx2_Par& p, unsigned line_no, unsigned n, std::uint16_t v)
{
    const unsigned count = KX2io_tables[KX2io_line(line_no)][1];
    std::vector<unsigned> cleared;
    // Leaving when n already holds v is also what code 32 relies on: past this point n cannot be
    // one of the inputs counted there.
    if (n >= count || func(p, n) == v)
        return cleared;
    // Input n is skipped because it receives v at the end, whatever it held before. The inputs are
    // added to the result as they are zeroed, so the caller can send them in the same order.
    auto clear = [&](std::uint16_t code) {
        for (unsigned i = 0; i < count; ++i) {
            if (i == n || func(p, i) != code)
                continue;
            set_func(p, i, 0);
            cleared.push_back(i);
        }
    };
    switch (v) {
    case 1:
    case 2:
        clear(v);
        clear(5);
        clear(4);
        break;
    case 3:
        clear(3);
        clear(5);
        break;
    case 4:
        for (std::uint16_t c : {4, 1, 2, 5})
            clear(c);
        break;
    case 5:
        for (std::uint16_t c : {5, 1, 2, 4, 3})
            clear(c);
        break;
    // Code 32 may be held by several inputs, so the others are counted rather than all cleared. If
    // inputs 0 to 5 hold 32 and input 6 now asks for it, inputs 0 to 4 are kept, input 5 is set to
    // 0, and with input 6 there are again six.
    case 32: {
        unsigned kept = 0;
        for (unsigned i = 0; i < count; ++i) {
            if (func(p, i) != 32)
                continue;
            if (kept < 5) {
                ++kept;
            } else {
                set_func(p, i, 0);
                cleared.push_back(i);
            }
        }
        break;
    }
    default: clear(v); break;
    }
    // Stored last: written before the switch, n would be counted among the five kept holders of
    // code 32 and one input too many would be cleared.
    set_func(p, n, v);
    return cleared;
}

std::uint32_t KX2mdb_input_item_colour(int image, unsigned code, bool list_enabled, bool selected)
{
    // A code past the end of the table has no mask to point to, so a null pointer is passed
    // instead of an address outside the array.
    return KX2func_item_colour(image, code < KX2mdb_input_tab.count ? &KX2mdb_input_funcs[code].mask : nullptr,
                               list_enabled, selected);
}

QString KX2mdb_input_ctrl_text(int image)
{
    const std::uint16_t type = word(image, OFF_CTRL);
    // The test against 5 protects the table index, since the word comes from the image and can
    // hold any 16-bit value.
    return type < 5 ? msg3(KX2page_control_modes[type]) : QString::fromLatin1(KX2FB_DASH5);
}

QString KX2mdb_input_sub_text(int image)
{
    const std::uint16_t type = word(image, OFF_CTRL);
    const std::uint16_t pos = word(image, OFF_POS_MGMT);
    // The sub-type depends on the control type: type 3 looks at the position word, type 0 at the
    // speed type. Type 3 with a position word of 5, for example, fails this test and the next one,
    // and ends at the dashes.
    if (type == 3 && pos < 5)
        return msg3(kx2text::pos_modes[pos]);
    if (type == 0 && word(image, OFF_SPEED_TYPE) == 3)
        return msg3(txt_speed_table);
    return QString::fromLatin1(KX2FB_DASH5);
}

// Builds the rows of every product line once and leaves it to lay_out to hide those the current
// line lacks. The controls get their texts and values later, in on_texts and on_show.
TKX2Frame_mdb_input::TKX2Frame_mdb_input(int img)
    : Kx2fb_input_page(page_desc, img, &KX2rt.mdb_030b, &KX2rt.mdb_030b_l, 2, LIST_A)
{
    QGroupBox* group = title_group();
    int made = 0;
    // Hands out the next free slot of combo_ and binds it to one bit of a word. The 16 slots are
    // used up exactly: three analog inputs, output 2, eleven levels and the measure mode. Another
    // bit combo needs a larger array. The returned pointers stay valid because the array is a
    // member of fixed size.
    auto bit_combo = [this, &made](Upanel* row, const QString& box, std::size_t offset, int bit, const Msg3* items,
                                   int width) {
        combo_[made] = Kx2fb_combo::on(row, make_box(row, box, width), offset, bit, items, 2, image());
        return &combo_[made++];
    };
    auto hex_panel = [](Upanel* row, const char* name) { return KX2fb_add_right_panel(row, name, 56); };

    Panel_ctrl_str = row_panel(group, QStringLiteral("Panel_ctrl_str"));
    Panel_tipo_pos_mode = pagestyle_value_panel(Panel_ctrl_str, "Panel_tipo_pos_mode", 190);
    Panel_ctrl_dat = pagestyle_value_panel(Panel_ctrl_str, "Panel_ctrl_dat", 150);
    Panel_ctrl_str->addRight(Panel_tipo_pos_mode);
    Panel_ctrl_str->addRight(Panel_ctrl_dat);
    KX2fb_add_widget_row(group, Panel_ctrl_str);

    for (int k = 0; k < 3; ++k) {
        Upanel* row = row_panel(group, QStringLiteral("Panel_set_input_an%1").arg(k));
        KX2fb_add_widget_row(group, row);
        Panel_flgx_set_input_an[k] =
            hex_panel(row, QStringLiteral("Panel_flgx_set_input_an%1").arg(k).toLatin1().constData());
        set_input_an[k] =
            bit_combo(row, QStringLiteral("ComboBox_set_input_an%1").arg(k), OFF_AN, AN_BIT[k], items_an[k], 170);
        row->addRight(set_input_an[k]->box);
        // currentIndexChanged also fires when the program moves the selection, not just on a
        // user's pick. The handler therefore tests filling(), and code that sets a box must block
        // its signals or run while filling.
        connect(set_input_an[k]->box, qOverload<int>(&QComboBox::currentIndexChanged), this,
                [this, k](int) { ComboBox_set_input_anChange(unsigned(k)); });
    }
    {
        Upanel* row = row_panel(group, QStringLiteral("Panel_set_brn_out2_analog2"));
        KX2fb_add_widget_row(group, row);
        Panel_var_flg_set_brn_out2_analog2 = hex_panel(row, "Panel_var_flg_set_brn_out2_analog2");
        out2 = bit_combo(row, QStringLiteral("ComboBox_set_brn_out2_analog2"), OFF_SHARED, BIT_OUT2,
                         kx2input::out2_items, 170);
        row->addRight(out2->box);
        connect(out2->box, qOverload<int>(&QComboBox::currentIndexChanged), this,
                [this](int) { ComboBox_set_brn_out2_analog2Change(); });
    }

    GroupBox_input_digitali = KX2fb_add_box(group, "GroupBox_input_digitali");
    if (auto* rows = qobject_cast<QBoxLayout*>(GroupBox_input_digitali->layout()))
        rows->setSpacing(2);
    // All eleven rows exist on each product line, so loops over KX2MDB_INPUTS can use the widget
    // arrays without null checks, even for hidden rows.
    for (unsigned n = 0; n < KX2MDB_INPUTS; ++n) {
        const QString k = QString::number(n);
        auto* row = new QWidget(GroupBox_input_digitali);
        row->setObjectName("Panel_In" + k);
        row->setFont(ui_arial_px(13));
        row->setMinimumHeight(28);
        auto* cells = new QHBoxLayout(row);
        cells->setContentsMargins(0, 0, 0, 0);
        cells->setSpacing(3);
        auto* name = new QLabel("I." + k, row);
        name->setFixedWidth(34);
        name->setAlignment(Qt::AlignCenter);
        name->setFrameStyle(QFrame::Panel | QFrame::Raised);
        ui_set_font_color(name, CL_BLACK);
        cells->addWidget(name);

        Panel_input_set[n] = row_panel(row, "Panel_input_set" + k);
        ComboBox_input[n] = make_box(Panel_input_set[n], "ComboBox_input" + k, 210);
        // The delegate colours an item by its function code, which works because on_texts adds the
        // items in code order: the row number in the list is the code. The image number is
        // captured by value, so the colour callback does not need the page.
        ComboBox_input[n]->setItemDelegate(new KX2FuncItemDelegate(
            ComboBox_input[n],
            [im = image()](unsigned code, bool enabled, bool selected) {
                return KX2mdb_input_item_colour(im, code, enabled, selected);
            },
            func_name));
        ComboBox_input[n]->setMaxVisibleItems(33);
        Panel_input_set[n]->addRight(ComboBox_input[n]);
        Panel_input_set[n]->setFixedWidth(216);
        cells->addWidget(Panel_input_set[n]);

        Panel_input[n] = new QLabel(row);
        Panel_input[n]->setObjectName("Panel_input" + k);
        Panel_input[n]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // A label does not paint its own background by default; without this the white Window
        // colour set below would not show.
        Panel_input[n]->setAutoFillBackground(true);
        QPalette pal = Panel_input[n]->palette();
        pal.setColor(QPalette::Window, Qt::white);
        Panel_input[n]->setPalette(pal);
        Panel_input[n]->setMinimumWidth(220);
        cells->addWidget(Panel_input[n], 1);

        Upanel* level = row_panel(row, "Panel_input" + k + "_polarity");
        // All eleven level combos share the OFF_LEVEL word, input n using bit n. Storing one level
        // therefore writes a word that also carries the levels of the other inputs.
        polarity[n] = bit_combo(level, "ComboBox_input" + k + "_polarity", OFF_LEVEL, int(n), kx2input::levels, 110);
        level->addRight(polarity[n]->box);
        level->setFixedWidth(116);
        cells->addWidget(level);
        KX2fb_add_widget_row(GroupBox_input_digitali, row);
        Panel_In[n] = row;

        connect(ComboBox_input[n], qOverload<int>(&QComboBox::currentIndexChanged), this,
                [this, n](int) { ComboBox_inputChange(n); });
        connect(polarity[n]->box, qOverload<int>(&QComboBox::currentIndexChanged), this,
                [this, n](int) { ComboBox_input_polarityChange(n); });
    }

    GroupBox_dati_misura_pos = KX2fb_add_box(group, "GroupBox_dati_misura_pos");
    Panel_inx_pos_mis_enable_row = row_panel(GroupBox_dati_misura_pos, QStringLiteral("Panel_inx_pos_mis_enable_row"));
    KX2fb_add_widget_row(GroupBox_dati_misura_pos, Panel_inx_pos_mis_enable_row);
    Panel_inx_pos_mis_enable = hex_panel(Panel_inx_pos_mis_enable_row, "Panel_inx_pos_mis_enable");
    Panel_inx_pos_mis_enable_on_off = hex_panel(Panel_inx_pos_mis_enable_row, "Panel_inx_pos_mis_enable_on_off");
    Panel_inx_pos_mis_enable_on_off->setFixedWidth(44);
    CheckBox_inx_pos_mis_enable = new QCheckBox(Panel_inx_pos_mis_enable_row);
    CheckBox_inx_pos_mis_enable->setObjectName(QStringLiteral("CheckBox_inx_pos_mis_enable"));
    Panel_inx_pos_mis_enable_row->addRight(CheckBox_inx_pos_mis_enable);
    // clicked is emitted for user actions and not for setChecked, so showing a value from the
    // image does not start a write.
    connect(CheckBox_inx_pos_mis_enable, &QCheckBox::clicked, this, [this] { CheckBox_inx_pos_mis_enableClick(); });
    {
        Upanel* row = row_panel(GroupBox_dati_misura_pos, QStringLiteral("Panel_inx_pos_mis_mode"));
        KX2fb_add_widget_row(GroupBox_dati_misura_pos, row);
        Panel_inx_pos_mis_mode_dat = hex_panel(row, "Panel_inx_pos_mis_mode_dat");
        mis_mode =
            bit_combo(row, QStringLiteral("ComboBox_inx_pos_mis_mode"), OFF_MIS, BIT_MIS_MODE, kx2input::modes, 110);
        row->addRight(mis_mode->box);
        connect(mis_mode->box, qOverload<int>(&QComboBox::currentIndexChanged), this,
                [this](int) { ComboBox_inx_pos_mis_modeChange(); });
    }
    add_live_rows(GroupBox_dati_misura_pos);
    lay_out();  // the rows of the product line: the page grows to them, never from more
    fit_rows();
    // Lists A and B, the read groups of the product lines: the control type, the analog
    // use and shared words, the function words of the line's inputs, the level and
    // measure words, the measured positions (two registers each, the low word first), the
    // ADC values and the input word.
    auto par = [this](std::size_t off) { add_rt_poll(KX2page_image(0).raw + off, KX2page_landing(off)); };
    // Both lists are built whatever the current line is. Here each pass adds three words, its
    // function words, two more words and the input word: 14 entries with 8 inputs. The live rows
    // must supply the other 8 for the split at LIST_A, 22, to fall between the lists. Adding or
    // removing a poll entry here means changing LIST_A too.
    for (unsigned inputs : {8u, KX2MDB_INPUTS}) {
        for (std::size_t off : {OFF_CTRL, OFF_AN, OFF_SHARED})
            par(off);
        for (unsigned n = 0; n < inputs; ++n)
            par(KX2mdb_input_func_offset(n));
        par(OFF_LEVEL);
        par(OFF_MIS);
        poll_live(true, inputs == KX2MDB_INPUTS);
        add_rt_poll(&KX2rt.mdb_030b, &KX2rt.mdb_030b_l);
    }
    // Registered once the page is complete, because a refresh through this table uses the caption
    // labels at once. A later page for the same image replaces the entry.
    frames[image()] = this;
    // The Control Set page refreshes the captions after a change of the control type.
    KX2mdb_input_refresh_captions_fn = KX2mdb_input_refresh_captions;
}

TKX2Frame_mdb_input::~TKX2Frame_mdb_input()
{
    // The entry is cleared only if it still points to this page; a newer page of the same image
    // may already have taken the place and must stay registered.
    if (frames[image()] == this)
        frames[image()] = nullptr;
}

// Several combos can show bits of one word, so after a change each combo bound to that offset is
// selected again. The result tells on_tick whether the hex panels or captions need redrawing.
// Controls outside combo_, such as the measure check box, are left to the caller.
bool TKX2Frame_mdb_input::take_shared(std::size_t offset)
{
    if (!KX2page_take_field(offset))
        return false;
    for (const Kx2fb_combo& c : combo_)
        if (c.offset == offset)
            c.select();
    return true;
}

// The page as high as the rows of the product line need (it shrinks again when rows go).
void TKX2Frame_mdb_input::fit_rows()
{
    // Showing or hiding rows only queues a layout request. Delivering it now, then invalidating
    // and activating the layout, makes the size hint below count the rows as they are at this
    // moment and not the previous set.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QWidget* frame = panel();
    frame->layout()->invalidate();
    frame->layout()->activate();
    const int h = std::max(frame->layout()->sizeHint().height(), frame->layout()->minimumSize().height());
    frame->resize(frame->width(), h);
    setFixedSize(width(), h + 3);
}

// Has to run before the combos are filled, because it also chooses the item texts of the first two
// analog inputs. It changes just the pointer; the box keeps its old texts until fill() is called.
void TKX2Frame_mdb_input::lay_out()
{
    const unsigned l = line();
    const bool qem = l == 2;
    set_input_an[2]->panel->setVisible(qem);
    out2->panel->setVisible(l == 1);
    for (unsigned n = 8; n < KX2MDB_INPUTS; ++n)
        Panel_In[n]->setVisible(qem);
    // The third ADC value is hidden through its parent, so the whole row disappears and not just
    // the value panel.
    Panel_adc_str[2]->parentWidget()->setVisible(qem);
    set_input_an[0]->items = qem ? items_an_qem[0] : items_an[0];
    set_input_an[1]->items = qem ? items_an_qem[1] : items_an[1];
}

void TKX2Frame_mdb_input::select_function(unsigned n)
{
    const std::uint16_t code = func(KX2page_image(image()), n);
    // Without the blocker this selection would reach ComboBox_inputChange as if the user had
    // picked it. A code outside the table gives index -1, an empty box, and the word in the image
    // keeps its value.
    const QSignalBlocker block(ComboBox_input[n]);
    ComboBox_input[n]->setCurrentIndex(code < KX2mdb_input_tab.count ? int(code) : -1);
}

void TKX2Frame_mdb_input::show_words()
{
    // The three analog rows are bits of one word, so each label shows the same hexadecimal value
    // and must change with the others. The two measure panels below share OFF_MIS in the same way.
    for (QLabel* l : Panel_flgx_set_input_an)
        l->setText(hex_word(image(), OFF_AN));
    Panel_var_flg_set_brn_out2_analog2->setText(hex_word(image(), OFF_SHARED));
    Panel_inx_pos_mis_enable->setText(hex_word(image(), OFF_MIS));
    Panel_inx_pos_mis_mode_dat->setText(hex_word(image(), OFF_MIS));
}

void TKX2Frame_mdb_input::show_ctrl()
{
    Panel_ctrl_dat->setText(KX2mdb_input_ctrl_text(image()));
    Panel_tipo_pos_mode->setText(KX2mdb_input_sub_text(image()));
}

// Must not be called with data_lock held: getting the texts takes that lock, and a std::mutex
// cannot be locked twice by one thread. Just the inputs the product line handles are updated; the
// labels of the hidden rows keep their old text.
void TKX2Frame_mdb_input::refresh_captions()
{
    const _Kx2_Par& p = KX2page_image(image());
    for (unsigned n = 0; n < handled(); ++n) {
        std::uint32_t colour = 0;
        const std::string text = KX2get_input_func_text2(p, n, colour);
        ui_set_font_color(Panel_input[n], colour);
        Panel_input[n]->setText(QString::fromStdString(text));
    }
}

// Rows are chosen first and the height is fitted last, once all values are in place. In between,
// each control is set from the image, so picks made elsewhere since the last show appear here.
void TKX2Frame_mdb_input::on_show()
{
    lists_shown();
    lay_out();
    for (Kx2fb_combo* c : set_input_an)
        c->select();
    out2->select();
    for (unsigned n = 0; n < KX2MDB_INPUTS; ++n) {
        select_function(n);
        polarity[n]->select();
    }
    {
        const QSignalBlocker block(CheckBox_inx_pos_mis_enable);
        utx_set_on_off(CheckBox_inx_pos_mis_enable, Panel_inx_pos_mis_enable_on_off,
                       (word(image(), OFF_MIS) >> BIT_MIS_ON) & 1);
    }
    mis_mode->select();
    show_words();
    show_ctrl();
    refresh_captions();
    show_live_shown();
    fit_rows();
}

void TKX2Frame_mdb_input::on_texts()
{
    GroupBox_input_digitali->setTitle(msg3(txt_digital));
    GroupBox_dati_misura_pos->setTitle(msg3(txt_measure));
    Panel_ctrl_str->setCaption(msg3(kx2text::control));
    // Sets the item texts for the current product line before the fill() calls read them.
    lay_out();
    for (const Kx2fb_combo& c : combo_)
        c.fill();
    for (unsigned n = 0; n < KX2MDB_INPUTS; ++n) {
        // Clearing the box and adding its first item both change the current index. Unblocked,
        // that would look like a pick of code 0; select_function afterwards restores the code held
        // in the image.
        const QSignalBlocker block(ComboBox_input[n]);
        ComboBox_input[n]->clear();
        for (unsigned code = 0; code < KX2mdb_input_tab.count; ++code)
            ComboBox_input[n]->addItem(item_text(code));
        select_function(n);
    }
    show_ctrl();
    refresh_captions();
    const bool bus = bus_active();
    std::uint8_t* raw = KX2page_image(image()).raw;
    // On the bus the captions and hints are built from the address of each word in the image,
    // which is why raw pointers are passed. Otherwise plain texts are set and no hints are given.
    if (bus) {
        for (int k = 0; k < 3; ++k)
            set_input_an[k]->label_text(image(), txt_set_an[k]);
        out2->label_text(image(), kx2input::out2);
        mis_mode->label_text(image(), txt_measure_mode);
        utxgraph_set_par_index_text(raw + OFF_MIS, Panel_inx_pos_mis_enable_row, msg3(txt_measure).toUtf8().constData(),
                                    nullptr, image());
        caption_live();
        // Hints: "ModBus address: [042Bh] " for a function list, the level word's with its bit.
        const QString address = msg3(txt_address) + ": ";
        char buf[64] = {};
        const QString level = QString::fromUtf8(busx_get_bus_ob_str_buf(raw + OFF_LEVEL, image(), "", buf, sizeof buf));
        for (unsigned n = 0; n < KX2MDB_INPUTS; ++n) {
            // Each function word has its own address, so the text is built per input, while the
            // level text is built once and differs by its bit number alone. fromUtf8 copies the
            // characters, so the local buffer may go at the end of the pass.
            char fbuf[64] = {};
            Panel_input_set[n]->setToolTip(address +
                                           QString::fromUtf8(busx_get_bus_ob_str_buf(raw + KX2mdb_input_func_offset(n),
                                                                                     image(), "", fbuf, sizeof fbuf)));
            polarity[n]->panel->setToolTip(address + level + QStringLiteral(" (Bit %1)").arg(n));
        }
    } else {
        for (int k = 0; k < 3; ++k)
            ui_set_caption(set_input_an[k]->panel, msg3(txt_set_an[k]));
        ui_set_caption(out2->panel, msg3(kx2input::out2));
        ui_set_caption(mis_mode->panel, msg3(txt_measure_mode));
        ui_set_caption(Panel_inx_pos_mis_enable_row, msg3(txt_measure));
    }
}

// The state comes from Qx.kx2.app.edit_state and the argument is left unnamed. Off the bus nothing
// here is changed.
void TKX2Frame_mdb_input::on_edit_state(std::uint8_t)
{
    if (!bus_active())
        return;
    const std::uint8_t e = Qx.kx2.app.edit_state;
    std::uint8_t* raw = KX2page_image(0).raw;
    for (const Kx2fb_combo& c : combo_)
        c.set_state(e);
    for (unsigned n = 0; n < KX2MDB_INPUTS; ++n)
        utxgraph_set_par_state_label(raw + KX2mdb_input_func_offset(n), ComboBox_input[n], Panel_input_set[n], e);
    utxgraph_set_par_state(raw + OFF_MIS, CheckBox_inx_pos_mis_enable, e);
    // The first function box stands for the whole page, so this test has to follow the loop that
    // passes the state to the boxes. When live, refresh_captions gives the function captions their
    // own colours back after they were grey.
    const bool live = (kx2::L().flags.load() & LNK_CONNECTED) && ComboBox_input[0]->isEnabled();
    if (live) {
        Panel_ctrl_str->setCaptionColor(CL_BLACK);
        ui_set_font_color(Panel_ctrl_dat, CL_BLUE);
        ui_set_font_color(Panel_tipo_pos_mode, CL_BLUE);
        refresh_captions();
    } else {
        Panel_ctrl_str->setCaptionColor(CL_GRAY);
        ui_set_font_color(Panel_ctrl_dat, CL_GRAY);
        ui_set_font_color(Panel_tipo_pos_mode, CL_GRAY);
        for (QLabel* l : Panel_input)
            ui_set_font_color(l, CL_GRAY);
    }
}

// A pick can change several inputs. If input 2 holds 4 and the user gives input 6 code 1, input 2
// is set to 0, shown and written first, then input 6 is written. Clearing first means the new
// function is not sent while an excluded one is still waiting to be removed. For image 1 the
// changes stay in the image.
void TKX2Frame_mdb_input::ComboBox_inputChange(unsigned n)
{
    if (filling() || n >= KX2MDB_INPUTS)
        return;
    const int v = ComboBox_input[n]->currentIndex();
    if (v < 0)
        return;
    _Kx2_Par& p = KX2page_image(image());
    // A pick of the code already held ends here, so it causes no write and no redraw.
    if (func(p, n) == unsigned(v))
        return;
    for (unsigned i : KX2mdb_input_assign(p, line(), n, std::uint16_t(v))) {
        select_function(i);
        if (image() == 0)
            KX2com_write_par_cfg(p.raw + KX2mdb_input_func_offset(i));
    }
    if (image() == 0) {
        KX2com_write_par_cfg(p.raw + KX2mdb_input_func_offset(n));
        KX2page_refresh_io_panels();
    }
    refresh_captions();
}

void TKX2Frame_mdb_input::ComboBox_input_polarityChange(unsigned n)
{
    if (filling() || n >= KX2MDB_INPUTS)
        return;
    polarity[n]->store();
}

void TKX2Frame_mdb_input::ComboBox_set_input_anChange(unsigned k)
{
    if (!filling() && k < 3 && set_input_an[k]->store())
        io_word_stored();
}

void TKX2Frame_mdb_input::ComboBox_set_brn_out2_analog2Change()
{
    if (!filling() && out2->store())
        io_word_stored();
}

// The analog-use and shared words decide what some inputs do, so the hexadecimal panels and the
// captions both follow. The other I/O panels are refreshed for image 0 alone.
void TKX2Frame_mdb_input::io_word_stored()
{
    show_words();
    refresh_captions();
    if (image() == 0)
        KX2page_refresh_io_panels();
}

void TKX2Frame_mdb_input::CheckBox_inx_pos_mis_enableClick()
{
    if (filling() || !CheckBox_inx_pos_mis_enable->isEnabled())
        return;
    const bool on = utx_check_on_off(CheckBox_inx_pos_mis_enable, Panel_inx_pos_mis_enable_on_off) != 0;
    // Changes bit 7 and leaves the rest of the word, including the mode in bit 9: 0200h becomes
    // 0280h when switched on. The whole word is then sent, so the image has to be updated before
    // the write.
    KX2page_set_bit(image(), OFF_MIS, BIT_MIS_ON, on);
    show_words();
    if (image() == 0)
        KX2com_write_par_cfg(KX2page_image(0).raw + OFF_MIS);
}

void TKX2Frame_mdb_input::ComboBox_inx_pos_mis_modeChange()
{
    if (filling() || !mis_mode->store())
        return;
    show_words();
}

// Moves polled values from the landing memory into image 0 and then into the controls. Changes are
// gathered in two flags: words redraws the hexadecimal panels while the lock is held, io_changed
// redraws the captions after it is released.
void TKX2Frame_mdb_input::on_tick()
{
    // Not on the drive's fieldbus now: nothing is taken or asked for.
    if (!bus_active()) {
        list_active = false;
        skip_poll();
        return;
    }
    if (kx2::L().image_flags.load() & IMG_READY) {
        // While the guard lives, filling() makes the change handlers return at once, so values
        // taken from the drive are not sent back to it as user picks.
        Filling guard(this);
        bool io_changed = false;
        {
            std::lock_guard<std::mutex> g(kx2::L().data_lock);
            if (KX2page_refresh_allowed()) {
                std::uint8_t* raw = KX2page_image(0).raw;
                // The null widget means that no text is drawn by this call; its result reports
                // that the value changed, and show_ctrl then redraws both control texts.
                if (utxgraph_update_value_text(raw + OFF_CTRL, KX2page_landing(OFF_CTRL), nullptr, 2)) {
                    show_ctrl();
                    io_changed = true;
                }
                // The analog-use, level and measure words are taken whole, every control of
                // them following: a later write of one bit then carries the drive's other bits
                // (set by the fieldbus master or another page), never the page's stale ones.
                bool words = false;
                if (take_shared(OFF_AN))
                    words = io_changed = true;
                for (Kx2fb_combo* c : set_input_an) {
                    if (c->box->currentIndex() != c->value()) {  // taken by the main window first
                        c->select();
                        words = io_changed = true;
                    }
                }
                // The sub-type also depends on the position and speed type words, which this
                // method does not take itself. Comparing the shown text with a fresh one catches a
                // change in either.
                if (Panel_tipo_pos_mode->text() != KX2mdb_input_sub_text(0))
                    show_ctrl();
                for (unsigned n = 0; n < handled(); ++n) {
                    const std::size_t off = KX2mdb_input_func_offset(n);
                    if (utxgraph_update_value_text(raw + off, KX2page_landing(off), nullptr, 2))
                        io_changed = true;
                    // The main window may have taken the drive's word into the image() first.
                    const std::uint16_t code = func(KX2page_image(0), n);
                    // Compares the box with the image even when nothing was taken just now. The
                    // expected index is worked out as in select_function, with -1 for an unknown
                    // code, or such a code would count as a change at every tick.
                    if (ComboBox_input[n]->currentIndex() != (code < KX2mdb_input_tab.count ? int(code) : -1)) {
                        select_function(n);
                        io_changed = true;
                    }
                }
                if (out2->take_polled())
                    words = io_changed = true;
                if (take_shared(OFF_LEVEL))
                    io_changed = true;
                // The check box is not one of the combos that take_shared updates, so its bit is
                // shown here by hand with its signals blocked.
                if (take_shared(OFF_MIS)) {
                    const QSignalBlocker block(CheckBox_inx_pos_mis_enable);
                    utx_set_on_off(CheckBox_inx_pos_mis_enable, Panel_inx_pos_mis_enable_on_off,
                                   (word(0, OFF_MIS) >> BIT_MIS_ON) & 1);
                    words = true;
                }
                if (words)
                    show_words();
            }
            show_live(false);
        }
        // The captions read the drive's control mode, which takes the data lock itself.
        if (io_changed) {
            // Placed after the inner block on purpose: data_lock is free again here, while the
            // filling guard still holds.
            refresh_captions();
            KX2page_refresh_io_panels();
        }
    }
    follow_lists();
}

void KX2mdb_input_refresh_captions(int image)
{
    // The number is tested before it is used as an index, so any image other than 0 and 1 is
    // ignored.
    if ((image == 0 || image == 1) && frames[image])
        frames[image]->refresh_captions();
}

Vpage* KX2mdb_input_make(const _Page_Node*, int image) { return new TKX2Frame_mdb_input(image); }
