/*
 * Builds the common frame of a firmware flash window and keeps its texts, file values, progress
 * bar and device panels up to date. The constructor creates the widgets and only then applies the
 * texts, since set_common_texts() writes to widgets that must exist by that time. A resize of one
 * of the three pictures passes through eventFilter(), which queues redraw_picture() for later. The
 * free functions at the top change labels and widgets or lay out status cells, and the form's
 * methods share them and the dashes placeholder. The constructor connects only the exit button and
 * starts neither timer.
 */
#include "flash/Fwform.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/Graph_draw.h"
#include "core/Messaggi.h"
#include "flash/Fwmsg.h"
#include "platform/Uimage.h"
#include "platform/Uix.h"

// Both the text shown for "no value" and the mark that clear_device_panels() compares against, so
// every user must take it from here.
const char* const fwform_dashes = "-----";

namespace {
// Blue is the high byte of these colours: 0xFF0000 is BLUE, not red.
constexpr std::uint32_t NAVY = 0x800000, BLUE = 0xFF0000, BLACK = 0;
}  // namespace

// Touches the label only where text or colour differs, so it can be called over and over with the
// same values without disturbing it.
void fwform_set_line(QLabel* l, const QString& text, std::uint32_t colour)
{
    if (l->text() != text)
        l->setText(text);
    if (ui_font_color(l) != colour)
        ui_set_font_color(l, colour);
}

// Sets text, colour and weight without comparing. The font is read after the colour is set,
// changed as a copy and put back, so its family and size stay.
void fwform_set_value(QLabel* l, const QString& text, std::uint32_t colour, bool bold)
{
    l->setText(text);
    ui_set_font_color(l, colour);
    QFont f = l->font();
    f.setBold(bold);
    l->setFont(f);
}

void fwform_set_enabled(QWidget* w, bool on)
{
    // isEnabled() gives the effective state, which a disabled parent also turns off.
    if (w->isEnabled() != on)
        w->setEnabled(on);
}

// The caption and the number share one cell. The number is drawn in a rectangle shortened by the
// unit's width plus 4 pixels, so it ends just before the "s": a unit 6 pixels wide moves its right
// edge in by 10.
void fwform_draw_time_cell(Uimage* image, _Stb_Cell** cs, std::uint16_t index, std::uint32_t seconds)
{
    StbCellPaint p(image, cs, index);
    p.text(msg3(fwm_time_writing), BLACK, false, 0);
    const int unit = p.text_width("s", false) + 4;
    GRect num = p.r;
    num.right -= unit;
    p.text(QString::number(seconds), BLUE, true, 1, num);
    p.text("s", BLACK, false, 1);
}

GRect fwform_phase_text_area(const StbCellPaint& p)
{
    GRect text = p.r;
    // 13 pixels at the right stay free of text, so a cell 100 wide leaves 87.
    text.right -= 11 + 2;
    return text;
}

// Every widget gets a parent or goes into a layout of the form, so Qt deletes them with it and no
// destructor has to. The object names are set beside the members; name and combo_name let each
// window choose its own.
TFwFlashForm::TFwFlashForm(QWidget* owner, const char* name, const char* combo_name) : QDialog(owner)
{
    setObjectName(name);
    auto* root = new QVBoxLayout(this);
    ControlBar_main = new QWidget(this);
    ControlBar_main->setObjectName("ControlBar_main");
    auto* cb = new QHBoxLayout(ControlBar_main);
    cb->setContentsMargins(0, 0, 0, 0);
    ToolBar_one = new QWidget(ControlBar_main);
    auto* tb = new QHBoxLayout(ToolBar_one);
    tb->setContentsMargins(2, 2, 2, 2);
    // Buttons appear in the order of these calls. The texts given here stay, except that
    // set_common_texts() replaces the one on the exit button.
    auto tool = [&](const char* name, const char* text) {
        auto* b = new QToolButton(ToolBar_one);
        b->setObjectName(name);
        b->setText(text);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        tb->addWidget(b);
        return b;
    };
    BitBtn_exit = tool("BitBtn_exit", "Exit");
    BitBtn_disconnect = tool("BitBtn_disconnect", "Disc");
    // Starts disabled; nothing in this class enables it.
    BitBtn_disconnect->setEnabled(false);
    BitBtn_prog = tool("BitBtn_prog", "Prog");
    BitBtn_load = tool("BitBtn_load", "Load");
    link_combo = new QComboBox(ToolBar_one);
    link_combo->setObjectName(combo_name);
    link_combo->setMinimumWidth(200);
    tb->addWidget(link_combo);
    tb->addStretch(1);
    cb->addWidget(ToolBar_one);
    root->addWidget(ControlBar_main);

    auto* file_row = new QHBoxLayout;
    Label_file = new QLabel("File Dati:", this);
    file_row->addWidget(Label_file);
    Image_file_flash = new Uimage(this);
    Image_file_flash->setObjectName("Image_file_flash");
    Image_file_flash->setMinimumHeight(22);
    Image_file_flash->setFixedHeight(22);
    file_row->addWidget(Image_file_flash, 1);
    root->addLayout(file_row);

    Image_buf_bar = new Uimage(this);
    Image_buf_bar->setObjectName("Image_buf_bar");
    Image_buf_bar->setFixedHeight(26);
    root->addWidget(Image_buf_bar);

    auto* middle = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    GroupBox_data_flash = new QGroupBox(this);
    GroupBox_data_flash->setObjectName("GroupBox_data_flash");
    auto* g = new QGridLayout(GroupBox_data_flash);
    // Addresses of the members, so one loop can both create the labels and fill the members. The
    // order must match the labels array in set_common_texts(): row 1 is the start address in both.
    QLabel** values[4] = {&StaticText_dat_file_dati, &StaticText_dat_address_start, &StaticText_dat_address_end,
                          &StaticText_dat_size_firmware};
    const char* names[4] = {"StaticText_dat_file_dati", "StaticText_dat_address_start", "StaticText_dat_address_end",
                            "StaticText_dat_size_firmware"};
    for (int i = 0; i < 4; ++i) {
        Label_dat[i] = new QLabel(GroupBox_data_flash);
        *values[i] = new QLabel("---------", GroupBox_data_flash);
        (*values[i])->setObjectName(names[i]);
        g->addWidget(Label_dat[i], i, 0);
        g->addWidget(*values[i], i, 1);
    }
    left->addWidget(GroupBox_data_flash);
    auto* lines = new QWidget(this);
    lines->setObjectName("Panel_cornice_testo");
    auto* ll = new QVBoxLayout(lines);
    Panel_riga_1 = new QLabel(fwform_dashes, lines);
    Panel_riga_1->setObjectName("Panel_riga_1");
    Panel_riga_2 = new QLabel(fwform_dashes, lines);
    Panel_riga_2->setObjectName("Panel_riga_2");
    for (QLabel* l : {Panel_riga_1, Panel_riga_2}) {
        l->setAlignment(Qt::AlignCenter);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        ll->addWidget(l);
    }
    left->addWidget(lines);
    GroupBox_device_data = new QGroupBox(this);
    GroupBox_device_data->setObjectName("GroupBox_device_data");
    auto* dd = new QHBoxLayout(GroupBox_device_data);
    // Same pattern as the value labels. The index ties each panel to its title in Group_data, and
    // the middle column gets twice the stretch of its neighbours, 1:2:1.
    QLabel** panels[3] = {&Panel_device, &Panel_taglia_corrente, &Panel_taglia_tensione};
    const char* pnames[3] = {"Panel_device", "Panel_taglia_corrente", "Panel_taglia_tensione"};
    for (int i = 0; i < 3; ++i) {
        Group_data[i] = new QGroupBox(GroupBox_device_data);
        auto* gl = new QVBoxLayout(Group_data[i]);
        *panels[i] = new QLabel(fwform_dashes, Group_data[i]);
        (*panels[i])->setObjectName(pnames[i]);
        (*panels[i])->setFrameShape(QFrame::Panel);
        (*panels[i])->setFrameShadow(QFrame::Sunken);
        gl->addWidget(*panels[i]);
        dd->addWidget(Group_data[i], i == 1 ? 2 : 1);
    }
    left->addWidget(GroupBox_device_data);
    GroupBox_device_data_set = new QGroupBox(this);
    GroupBox_device_data_set->setObjectName("GroupBox_device_data_set");
    auto* ds = new QHBoxLayout(GroupBox_device_data_set);
    // Order and stretch repeat those of the device panels above, so each choice stands under the
    // value it belongs to. The boxes are left empty here.
    QComboBox** combos[3] = {&ComboBox_index_dev, &ComboBox_index_taglia_cor, &ComboBox_index_taglia_volt};
    const char* cnames[3] = {"ComboBox_index_dev", "ComboBox_index_taglia_cor", "ComboBox_index_taglia_volt"};
    for (int i = 0; i < 3; ++i) {
        Group_set[i] = new QGroupBox(GroupBox_device_data_set);
        auto* gl = new QVBoxLayout(Group_set[i]);
        *combos[i] = new QComboBox(Group_set[i]);
        (*combos[i])->setObjectName(cnames[i]);
        gl->addWidget(*combos[i]);
        ds->addWidget(Group_set[i], i == 1 ? 2 : 1);
    }
    left->addWidget(GroupBox_device_data_set);
    left->addStretch(1);
    middle->addLayout(left, 3);
    Image_flash = new Uimage(this);
    Image_flash->setObjectName("Image_flash");
    Image_flash->setMinimumSize(220, 300);
    middle->addWidget(Image_flash, 2);
    root->addLayout(middle, 1);

    PanelFlashStb = new QWidget(this);
    PanelFlashStb->setObjectName("PanelFlashStb");
    PanelFlashStb->setFixedHeight(22);
    root->addWidget(PanelFlashStb);

    // Only the intervals are set, in milliseconds; whoever starts the timers must also connect
    // their timeouts.
    Timer_aggiorna = new QTimer(this);
    Timer_aggiorna->setInterval(10);
    Timer_message = new QTimer(this);
    Timer_message->setInterval(50);

    set_common_texts(set_language());  // the groups are measured with their titles
    resize(760, 560);
    // The filter goes on these three pictures and no other widget, which is why eventFilter() can
    // treat the watched object as a QWidget.
    for (QWidget* pic : {static_cast<QWidget*>(Image_file_flash), static_cast<QWidget*>(Image_buf_bar),
                         static_cast<QWidget*>(Image_flash)})
        pic->installEventFilter(this);

    // Goes through close(), so a close event can still be handled or refused, as with the window's
    // own close button.
    connect(BitBtn_exit, &QToolButton::clicked, this, [this] { close(); });
}

// The filter runs before the picture handles its own resize, so drawing at once would use the old
// bitmap. The zero timer waits for the event loop, and with the form as its context it is dropped
// if the form is destroyed first. The event is not consumed, since Uimage needs it.
bool TFwFlashForm::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::Resize) {
        auto* w = static_cast<QWidget*>(watched);
        // Uimage sizes its bitmap first; redraw the picture at the new size.
        QTimer::singleShot(0, this, [this, w] { redraw_picture(w); });
    }
    return QDialog::eventFilter(watched, e);
}

// Can be called again to switch the language. The arrays go by index and must keep the order in
// which the constructor filled Group_set, Group_data and Label_dat; one message serves a panel's
// title, its choice's title and the tooltip.
void TFwFlashForm::set_common_texts(unsigned l)
{
    setWindowTitle(msg3(fwm_caption, l));
    GroupBox_device_data_set->setTitle(msg3(fwm_settings_group, l));
    GroupBox_device_data->setTitle(msg3(fwm_device_group, l));
    Msg3* groups[3] = {&fwm_device, &fwm_current_size, &msg_voltage_size};
    QComboBox* combos[3] = {ComboBox_index_dev, ComboBox_index_taglia_cor, ComboBox_index_taglia_volt};
    for (int i = 0; i < 3; ++i) {
        Group_set[i]->setTitle(msg3(*groups[i], l));
        Group_data[i]->setTitle(msg3(*groups[i], l));
        combos[i]->setToolTip(msg3(*groups[i], l));
    }
    BitBtn_exit->setText(msg3(fwm_exit, l));
    BitBtn_disconnect->setToolTip(msg3(fwm_hint_disconnect, l));
    BitBtn_load->setToolTip(msg3(fwm_hint_load, l));
    BitBtn_prog->setToolTip(msg3(fwm_hint_prog, l));
    Msg3* labels[4] = {&fwm_data_file, &fwm_start_address, &fwm_end_address, &fwm_size_firmware};
    for (int i = 0; i < 4; ++i)
        Label_dat[i]->setText(msg3(*labels[i], l));
}

void TFwFlashForm::draw_progress_bar(std::uint32_t total, std::uint32_t done, std::uint32_t colour)
{
    QImage& pic = Image_buf_bar->picture();
    // There is no bitmap to paint on before the picture has been sized; the redraw queued by the
    // resize can draw the bar later.
    if (pic.isNull())
        return;
    {
        // The inner block ends the painter before update() asks for the picture to be shown.
        QPainter c(&pic);
        graph_draw_fill_canvas(c, CL_BTNFACE);
        // Nothing to do yet is shown as an empty bar, 0 of 100, rather than as a total of zero.
        // Below, done is capped, so 130 of 100 draws a full bar.
        if (total == 0 && done == 0)
            total = 100;
        graph_draw_progress_bar(c, GRect{2, 2, pic.width() - 2, pic.height() - 1}, colour, total, std::min(done, total),
                                12);
    }
    Image_buf_bar->update();
}

void TFwFlashForm::show_file_values(bool loaded, const QString& name, std::uint32_t start, std::uint32_t end,
                                    std::uint32_t span)
{
    // Eight digits padded with zeros: 0x1F00 becomes 0x00001F00. toUpper() applies to the digits
    // alone, so the prefix keeps its small x.
    auto hex = [](std::uint32_t a) { return "0x" + QString("%1").arg(a, 8, 16, QChar('0')).toUpper(); };
    if (loaded) {
        fwform_set_value(StaticText_dat_file_dati, name, NAVY, true);
        fwform_set_value(StaticText_dat_address_start, hex(start), BLACK, true);
        fwform_set_value(StaticText_dat_address_end, hex(end), BLACK, true);
        // Whole kilobytes, rounded down: a span of 261,888 bytes is 255.75 and shows as 255.
        fwform_set_value(StaticText_dat_size_firmware, QString::number(span / 1024) + " Kb", BLUE, true);
    } else {
        for (QLabel* l : {StaticText_dat_file_dati, StaticText_dat_address_start, StaticText_dat_address_end,
                          StaticText_dat_size_firmware})
            fwform_set_value(l, fwform_dashes, BLACK, false);
    }
}

// Works from full_height, the window height with the group shown, and not from the present height,
// so repeated calls do not shrink the window further. With 560 and a group of 70, hiding gives
// 490. full_height must be set before the first call.
void TFwFlashForm::show_device_set(bool shown)
{
    // Polished first: an unpolished group asks for less than it takes once shown.
    GroupBox_device_data_set->ensurePolished();
    const int group = GroupBox_device_data_set->sizeHint().height();
    GroupBox_device_data_set->setVisible(shown);
    // Without this the old minimum height would still apply and could hold back the resize that
    // follows.
    layout()->activate();  // the window's minimum height follows the group at once
    resize(width(), shown ? full_height : full_height - group);
}

// Resets only the panels that show the connected device; the choices in the set group stay as they
// are.
void TFwFlashForm::clear_device_panels()
{
    for (QLabel* l : {Panel_device, Panel_taglia_corrente, Panel_taglia_tensione})
        if (l->text() != fwform_dashes)
            l->setText(fwform_dashes);
}
