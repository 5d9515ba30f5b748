// The KX2 main window: I/O panels, live values, texts, menus, product line and family.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QSignalSpy>
#include <QThread>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <cstring>
#include <functional>

#include "core/Bytes.h"
#include "core/Globvar.h"
#include "core/Messaggi.h"
#include "core/Utx.h"
#include "kx2/print/KX2Set_Print.h"
#include "kx2/calib/KX2pos_quote_test.h"
#include "kx2/files/KX2send_drive.h"
#include "kx2/main/KX2main.h"
#include "kx2/main/KX2main_panels.h"
#include "kx2/main/KX2main_texts.h"
#include "kx2/main/KX2main_menus.h"
#include "kx2/main/Kx2treectrl.h"
#include "kx2/main/Kx2treelist.h"
#include "kx2/pages/Kx2iohooks.h"
#include "kx2/service/KX2Allarmi.h"
#include "kx2/service/KX2Terminal.h"
#include "link/Comx.h"
#include "model/Kx2iofunc.h"
#include "oscx/Oscx_load_dat.h"
#include "oscx/Oscx.h"
#include "oscx/Oscx_PID.h"
#include "platform/Uimage.h"
#include "platform/Usb.h"
#include "platform/Uix.h"
#include "sim/Kx2sim.h"
#include "testutil.h"
#include "usb_listed.h"

namespace {

QByteArray read_file(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class Kx2Main : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui_set_file_hook([](const UiFileRequest&) { return QString(); });
        Qx.cm.working_folder = dir.path();
        Qx.cm.settings_path = dir.file("set_dat.dat");
        Qx.cm.command_line.clear();
        Qx.cm.launch = 0;
        Qx.cm.requested_family = 0;
        Qx.cm.prw.printer_count = 1;
        SetDat = _Set_Dat{};
        SetDat.family = 1;
        SetDat.language = 1;
        SetDat.main_width = 1100;
        SetDat.main_height = 760;
        utx_save_settings();
    }
    void TearDown() override
    {
        delete w;
        w = nullptr;
        ui_set_file_hook(nullptr);
        Qx.cm.settings_path.clear();
    }

    // Opens the window on the product line and language given; the timers are stopped
    // so that the tests set the drive state themselves.
    void open(unsigned line = 0, std::uint8_t language = 1)
    {
        SetDat.kx2_flags = std::uint8_t(line << 3);
        SetDat.language = language;
        utx_save_settings();
        w = new TKX2Form_main(nullptr);
        KX2main_connect_commands(w);
        w->show();
        w->Timer_com->stop();
        w->Timer_ctrl->stop();
        QApplication::processEvents();
    }

    // A compatible drive with its image loaded and the given status.
    void online(const std::function<void(_Drv_Stat&)>& change = {})
    {
        _Drv_Stat st{};
        if (change)
            change(st);
        KX2com_store_status(st);
        Qx.kx2.link.flags = LNK_CONNECTED | LNK_COMPATIBLE;
        Qx.kx2.link.image_flags = IMG_READY;
    }

    std::uint8_t* img() { return Qx.kx2.par[0].raw; }
    void input(unsigned n, std::uint16_t f) { wr_le16(img() + (n < 8 ? 142 + 2 * n : 172 + 2 * (n - 8)), f); }

    ScratchDir dir;
    TKX2Form_main* w = nullptr;
};

// Every caption of a menu and its submenus, with the item's object name.
void walk(QMenu* menu, std::vector<std::pair<QString, QString>>& out)
{
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            continue;
        out.emplace_back(a->menu() ? a->menu()->objectName() : a->objectName(), a->text());
        if (a->menu())
            walk(a->menu(), out);
    }
}

std::vector<std::pair<QString, QString>> menu_captions(TKX2Form_main* w)
{
    std::vector<std::pair<QString, QString>> out;
    for (QAction* a : w->MainMenu->actions())
        if (a->menu()) {
            out.emplace_back(a->menu()->objectName(), a->text());
            walk(a->menu(), out);
        }
    return out;
}
}  // namespace

TEST_F(Kx2Main, IoImagesAndButtonsFollowTheLine)
{
    open(0);
    struct Case {
        unsigned line;
        int inputs, outputs;
        bool extra_buttons;
    };
    for (const Case c : {Case{1, 8, 3, false}, Case{2, 11, 7, true}, Case{0, 8, 2, false}}) {
        KX2main_Menu_LineClick(w, c.line);
        const int rh = KX2main_in_layout.row_height;
        ASSERT_GT(rh, 1);
        EXPECT_EQ(w->Image_Input->picture().height(), c.inputs * rh + 1) << c.line;
        EXPECT_EQ(w->Image_Output->picture().height(), c.outputs * KX2main_out_layout.row_height + 1) << c.line;
        // Whether the buttons belong on the bar; a narrow window may move them to the
        // overflow menu.
        EXPECT_EQ(w->ToolBar_inputs->isItemVisible(w->SpeedButton_io[10]), c.extra_buttons) << c.line;
        EXPECT_EQ(w->ToolBar_inputs->isItemVisible(w->SpeedButton_io[7]), true);
    }
}

TEST_F(Kx2Main, InputButtonCaptions)
{
    open(2);
    wr_le16(img() + 90, 0);
    wr_le16(img() + 140, 3);
    wr_le16(img() + 1788, 2);  // control-mode number 5
    img()[1360] = 0x00;
    img()[1361] = 0x08;  // the third analog input is a digital input
    for (unsigned n = 0; n < 11; ++n)
        input(n, 0);
    input(0, 14);
    input(3, 14);
    input(1, 10);  // Reverse Speed: not in this mode
    input(10, 1);
    input(8, 1);  // the first analog terminal is not a digital input
    KX2main_refresh_io_panels();
    struct Case {
        unsigned n;
        const char* caption;
        const char* hint;
        int width;
    };
    const Case cases[] = {
        {0, "[I.0]Sel/St: B0/I0", "[I.0] Selec./Start: B0/I0", 100},
        {3, "[I.3]Sel/St: B1/I1", "[I.3] Selec./Start: B1/I1", 100},
        {1, "[I.1]---", "[I.1] Null-Off", 60},
        {10, "[I.10]Power", "[I.10] Power on", 98},
        {8, "---", "Null-Off", 45},
    };
    for (const Case& c : cases) {
        const QToolButton* b = w->SpeedButton_io[c.n];
        EXPECT_EQ(b->text(), QString::fromUtf8(c.caption)) << c.n;
        EXPECT_EQ(b->toolTip(), QString::fromUtf8(c.hint)) << c.n;
        EXPECT_EQ(b->width(), c.width) << c.n;
    }
    // Inputs driven by the PC show the fixed functions.
    online([](_Drv_Stat& s) { s.state = 0x10; });
    KX2main_refresh_io_panels();
    EXPECT_EQ(w->SpeedButton_io[1]->text(), "[I.1]Enable Ref.");
    EXPECT_EQ(w->SpeedButton_io[5]->text(), "[I.5]Reset");
}

// With a fieldbus the power bar replaces the input buttons and names the inputs that
// carry its functions.
TEST_F(Kx2Main, RemotePowerBarUnderModbus)
{
    open(0);
    auto visible = [this](QWidget* b) { return w->ToolBar_remote->isItemVisible(b); };
    EXPECT_FALSE(visible(w->SpeedButton_bus_power));
    Qx.kx2.app.bus_type[0] = 1;
    for (unsigned n = 0; n < 11; ++n)
        wr_le16(img() + (n < 8 ? 6414 + 2 * n : 6432 + 2 * (n - 8)), 0);
    KX2main_refresh_io_panels();
    EXPECT_TRUE(visible(w->SpeedButton_bus_operative));
    EXPECT_EQ(w->SpeedButton_bus_power->text(), "Power");
    EXPECT_EQ(w->SpeedButton_bus_power->toolTip(), "Switch On");
    wr_le16(img() + 6418, 5);  // input 2: Power/Operat./Reset
    wr_le16(img() + 6424, 6);  // input 5: Halt
    KX2main_refresh_io_panels();
    EXPECT_EQ(w->SpeedButton_bus_power->text(), "[I.2]Pw/Op/Rs");
    EXPECT_EQ(w->SpeedButton_bus_power->toolTip(), "[I.2] Power/Operat./Reset");
    EXPECT_EQ(w->SpeedButton_bus_halt->text(), "[I.5]Halt");
    EXPECT_FALSE(visible(w->SpeedButton_bus_operative));
    EXPECT_FALSE(visible(w->BitBtn_bus_reset_alarm));
    EXPECT_FALSE(w->ToolBar_inputs->isVisibleTo(w));
}

// A window narrower than its toolbar keeps every button reachable through the
// overflow menu, and an entry acts like a click on the button.
TEST_F(Kx2Main, NarrowWindowOffersTheHiddenToolbarButtons)
{
    open(0);
    w->resize(1, w->height());  // as narrow as the window goes
    QApplication::processEvents();
    Utoolbar* bar = w->ToolBar_uno;
    ASSERT_LT(bar->width(), bar->sizeHint().width());
    EXPECT_FALSE(w->BitBtn_salva_dati_motor->isVisibleTo(w));
    ASSERT_TRUE(bar->overflowButton()->isVisibleTo(w));
    w->BitBtn_oscx->setEnabled(false);
    w->BitBtn_oscx_open->setEnabled(true);
    QMenu* menu = bar->overflowButton()->menu();
    menu->popup(QPoint(0, 0));
    QApplication::processEvents();
    QAction* entry = menu->findChild<QAction*>("BitBtn_salva_dati_motor");
    QAction* oscx = menu->findChild<QAction*>("BitBtn_oscx");
    QAction* oscx_open = menu->findChild<QAction*>("BitBtn_oscx_open");
    menu->hide();
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(oscx, nullptr);
    ASSERT_NE(oscx_open, nullptr);
    EXPECT_EQ(entry->text(), w->BitBtn_salva_dati_motor->text());
    EXPECT_EQ(entry->toolTip(), w->BitBtn_salva_dati_motor->toolTip());
    QSignalSpy oscx_clicked(w->BitBtn_oscx, &QToolButton::clicked);
    QSignalSpy open_clicked(w->BitBtn_oscx_open, &QToolButton::clicked);
    EXPECT_FALSE(oscx->isEnabled());
    // the trace viewer opens modally: closed again from inside its modal loop
    bool viewer_shown = false;
    QTimer::singleShot(0, [&viewer_shown] {
        viewer_shown = Form_Oscx_load_dat && Form_Oscx_load_dat->isVisible();
        if (Form_Oscx_load_dat)
            Form_Oscx_load_dat->close();
    });
    oscx->trigger();
    oscx_open->trigger();
    EXPECT_EQ(oscx_clicked.count(), 0);
    EXPECT_EQ(open_clicked.count(), 1);
    EXPECT_TRUE(viewer_shown);
    EXPECT_EQ(Form_Oscx_load_dat, nullptr);
    // Wide again: all of the row is back and the overflow button goes.
    w->resize(1600, w->height());
    QApplication::processEvents();
    EXPECT_TRUE(w->BitBtn_salva_dati_motor->isVisibleTo(w));
    EXPECT_FALSE(bar->overflowButton()->isVisibleTo(w));
}

// Lamp colours of the input image, and redrawing only when a drawn value changed.
TEST_F(Kx2Main, InputLampsAndRedrawOnChange)
{
    open(2);
    Qx.kx2.app.bus_type[0] = 1;  // Modbus
    wr_le16(img() + 90, 1);
    wr_le16(img() + 6404, 0);  // speed mode
    wr_le16(img() + 1592, 0);
    wr_le16(img() + 6414, 13);  // I.0 Jog+: not in the speed mode
    wr_le16(img() + 6416, 7);   // I.1 Limit Switch CW
    wr_le16(img() + 6418, 1);   // I.2 Switch On
    online([](_Drv_Stat& s) {
        s.inputs = 0x0007;
        s.forced_inputs = 0x0004;
    });
    Qx.kx2.link.flags = LNK_CONNECTED;  // the image's Modbus mode word counts
    KX2main_update_io_images(1);
    const _Io_Layout& lay = KX2main_in_layout;
    const int d = lay.row_height - 2;
    auto centre = [&](int row) {
        return w->Image_Input->picture().pixelColor(lay.width - d / 2 - 2, row * lay.row_height + lay.row_height / 2);
    };
    auto ring = [&](int row) {
        return w->Image_Input->picture().pixelColor(lay.width - d - 1, row * lay.row_height + lay.row_height / 2);
    };
    EXPECT_EQ(centre(0), ui_color(CL_BTNFACE));  // not allowed in this mode: no lamp colour
    EXPECT_EQ(centre(1), ui_color(CL_LIME));
    EXPECT_EQ(centre(2), ui_color(0x4080FF));
    // The ring is thin and its edge smoothed: it is red where the PC forces the input.
    auto red = [](const QColor& c) { return c.red() > 120 && c.green() < 80 && c.blue() < 80; };
    EXPECT_TRUE(red(ring(2)));
    EXPECT_FALSE(red(ring(1)));

    // Nothing drawn changed: the image stays as it is.
    w->Image_Input->picture().setPixelColor(1, 1, Qt::blue);
    KX2main_update_io_images(2);
    EXPECT_EQ(w->Image_Input->picture().pixelColor(1, 1), QColor(Qt::blue));
    online([](_Drv_Stat& s) {
        s.inputs = 0x0005;
        s.forced_inputs = 0x0004;
    });
    Qx.kx2.link.flags = LNK_CONNECTED;
    KX2main_update_io_images(2);
    EXPECT_EQ(w->Image_Input->picture().pixelColor(1, 1), QColor(Qt::white));
    EXPECT_EQ(centre(1), ui_color(CL_GRAY));
}

// Output words beyond their tables are drawn as unknown functions; a page forces the
// indicators to redraw through the call the window hands it while it exists.
TEST_F(Kx2Main, OutputIndicatorsFromThePages)
{
    open(2);
    wr_le16(img() + 1398, 10);      // output 3
    wr_le16(img() + 1476, 0xFFFF);  // output 4
    wr_le16(img() + 1478, 200);     // output 5
    wr_le16(img() + 1480, 9);       // output 6, the relay
    online([](_Drv_Stat& s) { s.outputs = 0x7F; });
    Qx.kx2.link.flags = LNK_CONNECTED;
    KX2main_update_io_images(1);
    ASSERT_NE(KX2page_io_hooks.redraw_outputs, nullptr);
    ASSERT_NE(KX2page_io_hooks.refresh_io_panels, nullptr);
    w->Image_Output->picture().setPixelColor(1, 1, Qt::blue);
    KX2main_update_io_images(2);
    EXPECT_EQ(w->Image_Output->picture().pixelColor(1, 1), QColor(Qt::blue)) << "nothing changed";
    KX2page_redraw_outputs();
    KX2main_update_io_images(2);
    EXPECT_EQ(w->Image_Output->picture().pixelColor(1, 1), QColor(Qt::white));
    delete w;
    w = nullptr;
    EXPECT_EQ(KX2page_io_hooks.redraw_outputs, nullptr);
    KX2page_redraw_outputs();  // without the window: nothing
}

TEST_F(Kx2Main, LiveValuesTurnsAndOffset)
{
    open(0);
    struct Case {
        bool external;
        std::uint16_t kind;
        std::uint32_t pulses;
        std::uint8_t b1466;
        std::uint16_t res_bits;
        std::uint32_t position;
        const char* turns;
        const char* offset;
    };
    const Case cases[] = {
        {false, 0, 0, 0, 0, 0xFFFF0005, "-1", "5"},
        {false, 0, 0, 0, 0, 0x0002FFFF, "2", "65535"},
        {true, 1, 1000, 0, 0, std::uint32_t(-1), "-1", "3999"},
        {true, 2, 1000, 1, 0, 2500, "2", "500"},
        {true, 1, 0, 0, 0, std::uint32_t(-4097), "-2", "4095"},
        {true, 2, 0, 2, 0, 1024, "1", "0"},
        {true, 3, 0, 0, 12, 8191, "1", "4095"},
        {true, 3, 0, 0, 20, std::uint32_t(-65536), "-1", "0"},
        {true, 0, 0, 0, 0, 70000, "1", "4464"},
        {true, 1, 0x40000000, 0, 0, 0x7FFFFFFF, "0", "2147483647"},
    };
    for (const Case& c : cases) {
        wr_le16(img() + 1510, c.kind);
        wr_le32(img() + 1512, c.pulses);
        img()[1466] = c.b1466;
        wr_le16(img() + 208, c.res_bits);
        online([&](_Drv_Stat& s) {
            s.state = c.external ? DRV_EXT_ENC : 0;
            s.position = c.position;
        });
        KX2main_update_live_values(1);
        EXPECT_EQ(w->Panel_turns->text(), c.turns) << c.kind << " " << c.position;
        EXPECT_EQ(w->Panel_offset->text(), c.offset) << c.kind << " " << c.position;
        EXPECT_EQ(w->Panel_position->text(), QString::number(std::int32_t(c.position)));
    }
    // Scaled values, rotary then linear motor; the position caption names the source.
    online([](_Drv_Stat& s) {
        s.speed = -1234;
        s.current = 150;
        s.heat_sink = 405;
        s.position = 12345;
    });
    Qx.kx2.par[0].f.type_motor = 0;
    KX2main_update_live_values(1);
    EXPECT_EQ(w->Panel_speed->text(), "-1234");
    EXPECT_EQ(w->Panel_current->text(), "1.50");
    EXPECT_EQ(w->Panel_radtemp->text(), "40.5");
    EXPECT_EQ(ui_caption(w->GroupBox_position), "Position (Rev/Offset)[Mot]");
    Qx.kx2.par[0].f.type_motor = 1;
    KX2main_show_units();
    KX2main_update_live_values(1);
    EXPECT_EQ(w->Panel_speed->text(), "-123.4");
    EXPECT_EQ(w->Panel_offset->text(), "123.45");
    EXPECT_FALSE(w->Panel_turns->isVisibleTo(w));
    EXPECT_EQ(KX2main_speed_unit(), "mm/s");
    online([](_Drv_Stat& s) { s.state = DRV_EXT_ENC; });
    KX2main_update_live_values(2);
    EXPECT_EQ(ui_caption(w->GroupBox_position), "Position[Ext.]");
    EXPECT_EQ(ui_font_color(w->GroupBox_position), std::uint32_t(CL_RED));
    // Offline every value shows dashes.
    KX2main_update_live_values(0);
    EXPECT_EQ(w->Panel_speed->text(), "-----");
    EXPECT_EQ(w->Panel_position->text(), "-----");
}

TEST_F(Kx2Main, TitleWithVersionAndSpecialFirmware)
{
    open(0);
    struct Case {
        std::uint8_t language;
        unsigned line;
        std::uint8_t special;
        const char* title;
    };
    const Case cases[] = {
        {0, 0, 0, "Vantrel[KESTA VEX] Versione: 4.11"},
        {1, 1, 0, "Vantrel[BRANOL VEX] Version: 4.11"},
        {2, 2, 0, "Vantrel[QEM] Version: 4.11"},
        {1, 0, 1, "Vantrel[KESTA VEX] Version: 4.11 [ 1 - GearBox with return to back position]"},
        {0, 0, 5, "Vantrel[KESTA VEX] Versione: 4.11 [ 5 - Firmware specifico]"},
        {2, 1, 5, "Vantrel[BRANOL VEX] Version: 4.11 [ 5 - Firmware sp\u00e9cifique]"},
    };
    for (const Case& c : cases) {
        SetDat.language = c.language;
        SetDat.kx2_flags = std::uint8_t(c.line << 3);
        Qx.kx2.link.ident[51] = c.special;
        KX2main_set_title();
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.title));
    }
    EXPECT_EQ(w->Menu_Ver_Drive->text(), "Branol Drive Vex");
}

TEST_F(Kx2Main, EveryMenuCaptionInEachLanguage)
{
    open(0);
    Qx.cm.access = ACCESS_RESERVED | ACCESS_FLASH;
    // Captions that are the same in every language.
    const QStringList fixed = {"Menu_File",    "Menu_KESTA",      "Menu_BRANOL",  "Menu_QEM",
                               "FlashWrite",   "Menu_Password",   "Menu_About",   "Menu_Ver_Drive",
                               "Menu_Monitor", "Menu_MonitorI2t", "Menu_Terminal"};
    w->Menu_Inglese->trigger();
    const auto english = menu_captions(w);
    ASSERT_GT(english.size(), 30u);
    for (QAction* lang : {w->Menu_Italiano, w->Menu_Francese}) {
        lang->trigger();
        const auto captions = menu_captions(w);
        ASSERT_EQ(captions.size(), english.size());
        for (std::size_t i = 0; i < captions.size(); ++i) {
            const auto& [name, text] = captions[i];
            EXPECT_FALSE(text.trimmed().isEmpty()) << name.toStdString();
            if (!fixed.contains(name)) {
                EXPECT_NE(text, english[i].second) << name.toStdString() << " untranslated";
            }
        }
    }
    w->Menu_Inglese->trigger();
    for (const auto& [name, text] : english)
        EXPECT_FALSE(text.trimmed().isEmpty()) << name.toStdString();
    EXPECT_EQ(w->Menu_Inglese->text(), "Enghish");
    EXPECT_EQ(w->Menu_Francese->text(), "French");
    w->Menu_Francese->trigger();
    EXPECT_EQ(w->Menu_Salva_Drive->text(), "Enregist.");
    EXPECT_EQ(w->Menu_Salva_Motore->text(), "Enregistrer");
    EXPECT_EQ(ui_caption(w->GroupBox_dati_drive), QString::fromUtf8("Donn\u00e9es Variateur"));
    EXPECT_EQ(w->BitBtn_invia->toolTip(), QString::fromUtf8("Envoyer des donn\u00e9es \u00e0 l'unit\u00e9"));
}

TEST_F(Kx2Main, LanguageSwitchWritesTheSettingsAtOnce)
{
    open(0, 1);
    w->Menu_Francese->trigger();
    const QByteArray file = read_file(Qx.cm.settings_path);
    ASSERT_EQ(file.size(), 1521);
    EXPECT_EQ(std::uint8_t(file[1 + 572]), 2);
    EXPECT_EQ(utx_xor(file.constData(), 1521), 0);
    EXPECT_TRUE(w->Menu_Francese->isChecked());
    EXPECT_EQ(ui_caption(w->Panel_str_current), "Courant");
    // The tree follows the language at once.
    QTreeWidgetItem* top = w->TreeView_menu->topLevelItem(0);
    ASSERT_NE(top, nullptr);
    const QString french = top->text(0);
    w->Menu_Italiano->trigger();
    EXPECT_NE(top->text(0), french);
    EXPECT_EQ(std::uint8_t(read_file(Qx.cm.settings_path)[1 + 572]), 0);
}

// Qt's own texts (here the standard buttons of a message box) follow the language menu.
TEST_F(Kx2Main, LanguageMenuSwitchesQtsOwnTexts)
{
    open(0);
    const auto yes = [] {
        QMessageBox box(QMessageBox::Warning, "t", "m", QMessageBox::Yes);
        return box.button(QMessageBox::Yes)->text();
    };
    const std::pair<QAction*, const char*> cases[] = {
        {w->Menu_Italiano, "&S\u00ec"}, {w->Menu_Francese, "&Oui"}, {w->Menu_Inglese, "&Yes"}};
    for (const auto& [item, text] : cases) {
        item->trigger();
        EXPECT_EQ(yes(), QString::fromUtf8(text)) << item->objectName().toStdString();
    }
}

TEST_F(Kx2Main, ProductLineMenuWritesSettingsAndPages)
{
    open(0);
    QTreeWidget* tree = w->TreeView_menu;
    EXPECT_EQ(KX2tree_find_node(tree, &KX2node_resistenza_fren), nullptr);
    w->Menu_QEM->trigger();
    EXPECT_EQ((SetDat.kx2_flags >> 3) & 3, 2);
    EXPECT_EQ((std::uint8_t(read_file(Qx.cm.settings_path)[1 + 522]) >> 3) & 3, 2);
    EXPECT_NE(KX2tree_find_node(tree, &KX2node_resistenza_fren), nullptr);
    EXPECT_NE(KX2tree_find_node(tree, &KX2node_out_analog), nullptr);
    EXPECT_EQ(w->windowTitle(), "Vantrel[QEM] Version: 4.11");
    w->Menu_KESTA->trigger();
    EXPECT_EQ(KX2tree_find_node(tree, &KX2node_out_analog), nullptr);
    EXPECT_EQ(KX2tree_find_node(tree, &KX2node_resistenza_fren), nullptr);
}

TEST_F(Kx2Main, FollowsTheDriveProductIdWithoutWritingSettings)
{
    test_service_switch("-Y");  // service access: the reserved pages (the fan) are in the tree
    open(0);
    const QByteArray before = read_file(Qx.cm.settings_path);
    QTreeWidget* tree = w->TreeView_menu;
    Qx.kx2.link.product_code = 787587;  // BRANOL VEX
    KX2main_follow_product_id();
    EXPECT_EQ((SetDat.kx2_flags >> 3) & 3, 1);
    EXPECT_TRUE(w->Menu_BRANOL->isChecked());
    EXPECT_NE(KX2tree_find_node(tree, &KX2node_resistenza_fren), nullptr);
    EXPECT_NE(KX2tree_find_node(tree, &KX2node_fan_ctrl), nullptr);
    EXPECT_EQ(KX2tree_find_node(tree, &KX2node_out_analog), nullptr);
    EXPECT_EQ(w->Image_Input->picture().height(), 8 * KX2main_in_layout.row_height + 1);
    EXPECT_EQ(w->Image_Output->picture().height(), 3 * KX2main_out_layout.row_height + 1);
    EXPECT_EQ(read_file(Qx.cm.settings_path), before);
    // Any other identifier leaves the line as it is.
    Qx.kx2.link.product_code = 123456;
    KX2main_follow_product_id();
    EXPECT_EQ((SetDat.kx2_flags >> 3) & 3, 1);
}

TEST_F(Kx2Main, FirstFamilyHandsOverToTheLauncher)
{
    open(0);
    w->ComboBox_DevType->setCurrentIndex(1);
    emit w->ComboBox_DevType->activated(1);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(Qx.cm.launch, 0);
    emit w->ComboBox_DevType->activated(0);
    EXPECT_EQ(Qx.cm.launch, 1);
    EXPECT_EQ(Qx.cm.requested_family, 0);
    EXPECT_FALSE(w->isVisible());
}

// The terminal and system state windows wait until the main window is on the screen,
// then are made hidden, ready for their menu items.
TEST_F(Kx2Main, TerminalAndAlarmWindowsMadeHiddenOnceShown)
{
    open();
    ASSERT_TRUE(pump_until([] { return KX2Form_terminal && KX2Form_allarmi; }));
    EXPECT_FALSE(KX2Form_terminal->isVisible());
    EXPECT_FALSE(KX2Form_allarmi->isVisible());
}

TEST_F(Kx2Main, NoPrinterWarning)
{
    open(0);
    Qx.cm.prw.printer_count = 0;
    ExpectMessages none({"No Printer Present !"}, UI_ID_OK, ExpectMessages::Required);
    w->BitBtn_preview->click();
    w->Menu_Stampa->trigger();
    ASSERT_EQ(ui_messages().size(), 2u);
    for (const UiMessage& m : ui_messages()) {
        EXPECT_EQ(m.text, "No Printer Present !");
        EXPECT_EQ(m.caption, "Attention");
        EXPECT_EQ(m.icon, unsigned(UI_ICON_WARNING));
    }
    // With a printer the command goes on to its print-set dialog; Cancel ends it.
    ui_messages().clear();
    Qx.cm.prw.printer_count = 1;
    bool asked = false;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TKX2Form_Set_Print*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        asked = true;
        EXPECT_TRUE(d->BitBtn_print->isVisible());
        d->BitBtn_cancel->click();
    });
    w->BitBtn_print->click();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(ui_messages().empty());
}

TEST_F(Kx2Main, AutoStoreFlagAndSendAllGuard)
{
    open(0);
    w->Menu_Autosalva1->trigger();
    EXPECT_TRUE(SetDat.kx2_flags & 0x02);
    w->Menu_Autosalva1->trigger();
    EXPECT_FALSE(SetDat.kx2_flags & 0x02);
    // Send all needs a compatible drive; it prepares the whole-image transfer.
    w->BitBtn_invia->click();
    EXPECT_TRUE(ui_messages().empty());
    online();
    img()[100] = 0x5A;
    // The send dialog opens with the whole image set up; closed here before Send All.
    QString title;
    QTimer::singleShot(0, [&title] {
        ASSERT_NE(KX2Form_send_drive, nullptr);
        title = KX2Form_send_drive->Panel_dat_send->text();
        KX2Form_send_drive->BitBtn_close->click();
    });
    w->BitBtn_invia->click();
    EXPECT_EQ(title, "Saves all data");
    const _Xfer_Rec& x = Qx.kx2.link.xfer;
    EXPECT_EQ(x.flags, 0x03);
    EXPECT_EQ(x.start, 28u);
    EXPECT_EQ(x.end, 8184u);
    EXPECT_EQ(x.total, 8156u);
    EXPECT_EQ(x.image[100], 0x5A);
    Qx.kx2.app.main_flags = 0x40;
    x.on_done();
    EXPECT_EQ(Qx.kx2.app.main_flags & 0x40, 0);
    EXPECT_EQ(std::memcmp(Qx.kx2.par[2].raw, Qx.kx2.par[0].raw, 8184), 0);
}

// Renders the window connected to a simulated QEM drive in each language (kept as an
// artifact under the build folder, not compared).
TEST_F(Kx2Main, Screenshots)
{
    setenv("VANTREL_DRIVESIM_DIR", dir.path().c_str(), 1);
    const QString out = QCoreApplication::applicationDirPath() + "/screenshots";
    QDir().mkpath(out);
    const char* names[3] = {"it", "en", "fr"};
    Kx2Sim sim(2);
    {
        std::lock_guard<std::mutex> g(sim.m);
        sim.status[0] = 0x60;  // powered and operational
        sim.status[2] = 0x05;
        wr_le16(sim.status + 26, 0x0123);
        wr_le16(sim.status + 12, 1500);
        wr_le16(sim.status + 16, 237);
        wr_le16(sim.status + 24, 412);
    }
    Kx2SimServer server(sim, "kx2main_shot");
    server.attach(USB_VID_KX2, USB_PID_KX2);
    for (std::uint8_t language = 0; language < 3; ++language) {
        SetDat.kx2_flags = 0;
        SetDat.language = language;
        utx_save_settings();
        w = new TKX2Form_main(nullptr);
        KX2main_connect_commands(w);
        w->show();
        ASSERT_TRUE(pump_until([&] { return usb_drive_listed(w->ComboBox_usb_com); }));
        KX2main_BitBtn_connectClick(w);
        ASSERT_TRUE(pump_until([] { return (Qx.kx2.link.image_flags.load() & IMG_READY) != 0; }, 30000));
        const std::uint64_t served = sim.served.load();
        ASSERT_TRUE(pump_until([&] { return sim.served.load() >= served + 6; }, 30000));  // a few status steps
        EXPECT_EQ((SetDat.kx2_flags >> 3) & 3, 2) << "the window follows the drive's product line";
        const QString path = out + "/kx2main_" + names[language] + ".png";
        EXPECT_TRUE(w->grab().save(path)) << path.toStdString();
        w->close();
        delete w;
        w = nullptr;
    }
}

// The oscilloscope's Test command opens the positioning test of this family (closing
// the PID window first); closing the oscilloscope closes the test.
TEST_F(Kx2Main, OscilloscopeTestOpensThePositioningTest)
{
    open();
    online();
    oscx_show(w);
    ASSERT_NE(Form_Oscx, nullptr);
    Form_Oscx->BitBtn_PIDClick();
    ASSERT_NE(Form_Oscx_PID, nullptr);
    Form_Oscx->BitBtn_pos_testClick();
    EXPECT_EQ(Form_Oscx_PID, nullptr);
    ASSERT_NE(KX2Form_pos_quote_test, nullptr);
    EXPECT_TRUE(KX2Form_pos_quote_test->isVisible());
    TKX2Form_pos_quote_test* test = KX2Form_pos_quote_test;
    Form_Oscx->BitBtn_pos_testClick();  // the same window again
    EXPECT_EQ(KX2Form_pos_quote_test, test);
    {
        // Without a running link the test keeps the drive's settings for its next opening.
        ExpectMessages box([](const UiMessage& m) { return m.text.contains("no link"); });
        Form_Oscx->close();
    }
    EXPECT_EQ(KX2Form_pos_quote_test, nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
