// KX1 alarm mode page.
#include "kx1/pages/KX1Frm_modo_allarmi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "controls/Utxgraph.h"
#include "controls/MemoUpDwx.h"
#include "core/Linkedit.h"
#include "core/Messaggi.h"
#include "core/Utx.h"
#include "kx1/KX1page.h"
#include "kx1/KX1tree.h"
#include "kx1/pages/KX1Frm_util.h"
#include "link/Busx.h"
#include "link/Sercom.h"
#include "platform/Ucontrols.h"
#include "platform/Uix.h"
#include "platform/Uiform.h"

namespace {
Msg3 t_group = {"Modo Allarmi", "Alarm Mode", "Mode Alarmes"};
Msg3 t_voltage = {"Allarme tensione", "Voltage Alarm", "Alarme Tension"};
Msg3 t_i2t = {"Allarme I2t", "Alarm I2t", "Alarme I2t"};
Msg3 t_secure = {"Allarme Secure Disable", "Secure Disable Alarm", "Alarme Secure D\u00e9sactiver"};
// Row i here, in combo_bits and in the constructor's arrays describes the same alarm, so a
// reordering has to be made in all of them. The second index is the language.
const char* const t_panels[4][3] = {{"Sovra-tensione", "Over voltage", "Surtension"},
                                    {"Sotto-Tensione", "Undervoltage", "Sous-tension"},
                                    {"I2t Drive", "I2t Drive", "I2t Variateur"},
                                    {"Secure Disable", "Secure Disable", "Secure D\u00e9sactiver"}};
Msg3 t_enable_i2t = {"Abilita allarme I2t", "Enable alarm I2t", "Activer alarm I2t"};
const char* const t_items[2][3] = {{"[0] memorizzato", "[0] stored", "[0] stock\u00e9e"},
                                   {"[1] auto reset", "[1] auto reset", "[1] autoreset"}};
// Used for row 2 only. As in t_items, the position of an item is the value of its bit, so a new
// order would change what is written to the drive.
const char* const t_items_i2t[2][3] = {{"[0]Limite - Corr. Nom.", "[0]Limit - Nom. Curr.", "[0]Limite Courant Nom."},
                                       {"[1]Auto Reset Cicli", "[1]Auto Reset Cyclic", "[1]Auto-Reset Cycles"}};
constexpr std::size_t OPT = KX1_OFF(loop_flags);  // the alarm option word
constexpr std::size_t TIME = 266;                 // the I2t alarm time
// Bit number of each combo. refresh() uses the bit number directly as the combo index, so entry i
// has to stay equal to i.
constexpr unsigned combo_bits[4] = {0, 1, 2, 3};
// Bit 5 of the same word; refresh() refers to it by that number.
constexpr std::uint16_t BIT_I2T = 0x20;

// The object list lives as long as the program: a read the link has in hand may answer
// after the page is gone.
_Kx1_Obj_Item list[2];

// Returns a reference into the image itself. Its address therefore also identifies the parameter
// when the word is sent, coloured or captioned.
std::uint16_t& option(int image) { return *kx1pg::u16(image, OPT); }

// Builds one of the five views of the same option word; show_flags() writes the same text to all
// of them.
QLabel* hex_panel(QWidget* parent, int i)
{
    static const char* const names[5] = {
        "Panel_par_cm_var_alflg_modo_al_overvolt", "Panel_par_cm_var_alflg_modo_al_undervolt",
        "Panel_par_cm_var_alflg_modo_al_i2t_drive", "Panel_par_cm_var_alflg_modo_al_secure_disable",
        "Panel_par_cm_var_alflg_enable_alarm_i2t"};
    QLabel* l = kx1pg::value_panel(parent, names[i], 60);
    l->setAlignment(Qt::AlignCenter);
    return l;
}
}  // namespace

KX1modo_allarmi_page::KX1modo_allarmi_page(int image)
    : KX1hand_page(image, "KX1Frame_modo_allarmi", "GroupBox_modo_alarm")
{
    QVBoxLayout* box = rows();
    QVBoxLayout *lt, *li, *ls;
    GroupBox_alarm_tensioni = kx1pg::sub_group(title_group(), box, "GroupBox_alarm_tensioni", &lt);
    GroupBox_alarm_I2t = kx1pg::sub_group(title_group(), box, "GroupBox_alarm_I2t", &li);
    GroupBox_alarm_secure_disable = kx1pg::sub_group(title_group(), box, "GroupBox_alarm_secure_disable", &ls);
    // The first two alarms share one group box and its layout, so the loop below needs no special
    // case for them.
    QGroupBox* owners[4] = {GroupBox_alarm_tensioni, GroupBox_alarm_tensioni, GroupBox_alarm_I2t,
                            GroupBox_alarm_secure_disable};
    QVBoxLayout* layouts[4] = {lt, lt, li, ls};
    static const char* const panels[4] = {"Panel_modo_al_overvolt", "Panel_modo_al_undervolt",
                                          "Panel_modo_al_i2t_drive", "Panel_modo_al_secure_disable"};
    static const char* const combos[4] = {"ComboBox_modo_al_overvolt", "ComboBox_modo_al_undervolt",
                                          "ComboBox_modo_al_i2t_drive", "ComboBox_modo_al_secure_disable"};
    for (int i = 0; i < 4; ++i) {
        Panel_modo_al[i] = kx1pg::flow_panel(owners[i], layouts[i], panels[i], 520);
        ComboBox_modo_al[i] = ui_named<QComboBox>(combos[i], Panel_modo_al[i]);
        ComboBox_modo_al[i]->setMinimumWidth(190);
        Panel_par_cm_var_alflg[i] = hex_panel(Panel_modo_al[i], i);
        Panel_modo_al[i]->addRight(ComboBox_modo_al[i]);
        Panel_modo_al[i]->addRight(Panel_par_cm_var_alflg[i]);
        // activated is emitted for a user's choice only, so setCurrentIndex() calls made while
        // displaying values do not come back as changes. The row number is captured by value
        // because the loop variable is gone by then.
        connect(ComboBox_modo_al[i], &QComboBox::activated, this, [this, i](int index) { combo_change(i, index); });
    }
    auto* row = new QWidget(GroupBox_alarm_I2t);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    CheckBox_enable_alarm_i2t = ui_named<QCheckBox>("CheckBox_enable_alarm_i2t", row);
    Panel_enable_alarm_i2t_on_off = ui_named<QLabel>("Panel_enable_alarm_i2t_on_off", row);
    Panel_par_cm_var_alflg[4] = hex_panel(row, 4);
    CheckBox_enable_alarm_i2t->setMinimumWidth(220);
    h->addWidget(CheckBox_enable_alarm_i2t);
    h->addWidget(Panel_enable_alarm_i2t_on_off);
    h->addStretch(1);
    h->addWidget(Panel_par_cm_var_alflg[4]);
    li->addWidget(row);
    FlowPanel_time_al_i2t = kx1pg::flow_panel(GroupBox_alarm_I2t, li, "FlowPanel_time_al_i2t", 520);
    // The edit works on the 16-bit field at TIME of this page's image. The page keeps the pointer
    // and deletes the edit in its destructor.
    edit_time = kx1pg::edit16(FlowPanel_time_al_i2t, image, TIME, 0, 60000, 2, 70);
    connect(CheckBox_enable_alarm_i2t, &QCheckBox::clicked, this, [this] { i2t_click(); });
    use_timer();
}

KX1modo_allarmi_page::~KX1modo_allarmi_page()
{
    // The list is shared by all instances of the page. Only a page on image 0 that was shown has
    // filled it, so a page on another image leaves a running read alone.
    if (list_ready_)
        KX1ser_cancel_obj_list(list);
    // Done in the body, while the panel that the edit was built on still exists: child widgets go
    // later, with the base class.
    delete edit_time;
}

Vpage* KX1modo_allarmi_make(const _Page_Node*, int image) { return new KX1modo_allarmi_page(image); }

KX1modo_allarmi_page* KX1modo_allarmi_of(int image)
{
    return static_cast<KX1modo_allarmi_page*>(page_of(&KX1node_modo_allarmi, image));
}

void KX1modo_allarmi_page::select_combos()
{
    // The bit value is the item index. A word of 0x000A has bits 1 and 3 set, so the second and
    // fourth combos show item 1 and the others item 0.
    for (int i = 0; i < 4; ++i)
        ComboBox_modo_al[i]->setCurrentIndex((option(image()) >> combo_bits[i]) & 1);
}

// Turns a combo choice into one bit of the option word. With the word at 0x0021, choosing item 1
// in combo 1 gives 0x0023, and the other bits are kept. The drive is written only from image 0;
// another image changes in memory alone.
void KX1modo_allarmi_page::combo_change(int which, int index)
{
    const int k = image();
    if (filling() || index < 0)
        return;
    const std::uint16_t bit = std::uint16_t(1u << combo_bits[which]);
    option(k) = std::uint16_t((index & 1) ? option(k) | bit : option(k) & ~bit);
    show_flags();
    if (k == 0)
        KX1ser_write_par_cfg(&option(0));
}

// Same path as combo_change(), for bit 5. The check box text and its on/off panel are brought in
// line by utx_check_on_off(), whose result decides whether the bit is set or cleared.
void KX1modo_allarmi_page::i2t_click()
{
    const int k = image();
    if (filling() || !CheckBox_enable_alarm_i2t->isEnabled())
        return;
    const bool on = utx_check_on_off(CheckBox_enable_alarm_i2t, Panel_enable_alarm_i2t_on_off) != 0;
    option(k) = std::uint16_t(on ? option(k) | BIT_I2T : option(k) & ~BIT_I2T);
    show_flags();
    if (k == 0)
        KX1ser_write_par_cfg(&option(0));
}

void KX1modo_allarmi_page::show_flags()
{
    // Four upper-case digits padded with zeros, then "h": 0x2B is shown as 002Bh.
    const QString hex = QString::number(option(image()), 16).toUpper().rightJustified(4, QChar('0')) + "h";
    for (QLabel* l : Panel_par_cm_var_alflg)
        l->setText(hex);
}

void KX1modo_allarmi_page::show_values()
{
    // While the guard lives filling() holds the handlers back, so that displaying a value is not
    // taken for a user's edit.
    Filling guard(this);
    if (image() == 0) {
        constexpr std::size_t offsets[2] = {OPT, TIME};
        kx1pg::fill_list(list, offsets, 2);
        // Set only after the list is filled; the destructor relies on it before cancelling.
        list_ready_ = true;
    }
    GroupBox_alarm_secure_disable->setVisible(kx1pg::drive_line() != 0);
    select_combos();
    utx_set_on_off(CheckBox_enable_alarm_i2t, Panel_enable_alarm_i2t_on_off, (option(image()) & BIT_I2T) != 0);
    edit_time->show_value();
    show_flags();
    // Started last, when the list and the controls already hold the values that the first tick
    // works on.
    run_timer();
}

void KX1modo_allarmi_page::set_texts()
{
    Filling guard(this);
    const int k = image();
    const unsigned lang = set_language();
    ui_set_caption(title_group(), msg3(t_group));
    ui_set_caption(GroupBox_alarm_tensioni, msg3(t_voltage));
    ui_set_caption(GroupBox_alarm_I2t, msg3(t_i2t));
    ui_set_caption(GroupBox_alarm_secure_disable, msg3(t_secure));
    for (int i = 0; i < 4; ++i) {
        // The caption is built from the address of the option word, so all four rows refer to the
        // same parameter and differ in their text only.
        utxgraph_set_par_index_text(&option(k), Panel_modo_al[i], t_panels[i][lang], nullptr, k);
        QComboBox* c = ComboBox_modo_al[i];
        const auto& items = i == 2 ? t_items_i2t : t_items;
        // Clearing the combo loses its selection and adding items sets a new one, which is why
        // select_combos() has to follow the loop.
        c->clear();
        c->addItem(QString::fromUtf8(items[0][lang]));
        c->addItem(QString::fromUtf8(items[1][lang]));
    }
    select_combos();
    char buf[30];
    // The prefix for the check box is written into the local buffer, with its size passed along;
    // the translated text is appended to it.
    busx_get_bus_ob_index_str(&option(k), k, buf, sizeof buf);
    CheckBox_enable_alarm_i2t->setText(QString::fromUtf8(buf) + msg3(t_enable_i2t));
    edit_time->set_caption_par(k);
}

// The state of every control is looked up with the address in image 0, the image whose fields are
// sent to the drive.
void KX1modo_allarmi_page::on_edit_state(std::uint8_t edit_state)
{
    for (int i = 0; i < 4; ++i)
        utxgraph_set_par_state_label(&option(0), ComboBox_modo_al[i], Panel_modo_al[i], edit_state);
    utxgraph_set_par_state(&option(0), CheckBox_enable_alarm_i2t, edit_state);
    edit_time->set_state_color(edit_state);
}

void KX1modo_allarmi_page::refresh()
{
    if (!kx1page_live_values())
        return;
    std::uint16_t& w = option(0);
    {
        Filling guard(this);
        // The word is shared with the alarm memory page and the fieldbus master: taken
        // whole (into image 0 and the drive's copy), so that a change writes the drive's
        // other bits, never stale ones. The controls of bits 0, 1, 2, 5 and 3 that changed
        // follow; the hexadecimal panels follow all bits but bit 3.
        const std::uint16_t was = w;
        if (link_take_value(&w, kx1pg::polled16(OPT), 2)) {
            // XOR leaves the bits that differ. From 0x0003 to 0x0021 it gives 0x0022: combo 1 goes
            // to item 0 and the I2t box is switched on, while combo 0 is not touched.
            const std::uint16_t changed = std::uint16_t(was ^ w);
            for (unsigned bit : {0u, 1u, 2u, 5u, 3u}) {
                const std::uint16_t m = std::uint16_t(1u << bit);
                if (!(changed & m))
                    continue;
                if (bit == 5)
                    utx_set_on_off(CheckBox_enable_alarm_i2t, Panel_enable_alarm_i2t_on_off, (w & m) != 0);
                else
                    ComboBox_modo_al[bit]->setCurrentIndex((w >> bit) & 1);
            }
            if (changed & ~0x0008u)
                show_flags();
        }
    }
    edit_time->update_from_drive(kx1pg::u16(0, TIME), kx1pg::polled16(TIME), 2);
}

void KX1modo_allarmi_page::on_tick()
{
    // Values that earlier reads brought are displayed first, then the next read is requested.
    refresh();
    kx1pg::poll(list, 2, last_read_);
}
