// EEPROM dialogs and the password dialog in the KX2 main window, against a simulated
// drive on the USB list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <cstring>
#include <functional>
#include <memory>

#include "core/Accesscode.h"
#include "core/Globvar.h"
#include "core/Password.h"
#include "kx2/main/KX2main.h"
#include "kx2/main/KX2main_menus.h"
#include "kx2/main/Kx2treectrl.h"
#include "kx2/main/Kx2treelist.h"
#include "kx2/service/KX2e2p_chks.h"
#include "kx2/service/KX2e2p_offset_er.h"
#include "kx2/service/Kx2grid.h"
#include "kx2/service/Kx2svc.h"
#include "link/Comx.h"
#include "model/Kx2init.h"
#include "model/Kx2size.h"
#include "platform/Usb.h"
#include "sim/Kx2sim.h"
#include "testutil.h"
#include "usb_listed.h"

namespace {
// The transfer the EEPROM dialog set up, run as the send dialog runs it on Send All,
// until the drive has the last chunk; then the completion routine.
int sends = 0;
// Title passed to the latest run_send call. SetUp resets only the counter, so a title says
// something about the current test only once sends is known to be above zero.
QString send_title;
// Replaces the send dialog through KX2svc_hooks.send_dialog, so a button that sends a block runs
// the whole transfer inside its click. The parent widget and the third text are ignored.
void run_send(QWidget*, const QString& title, const QString&)
{
    ++sends;
    send_title = title;
    _Xfer_Rec& x = Qx.kx2.link.xfer;
    // The record is rewound first: the chunk call below gets its position from this same record,
    // so it has to begin at start with nothing confirmed.
    x.current = x.start;
    x.confirmed = 0;
    x.chunk = 0;
    KX2com_send_block_chunk(x);
    // Pumping keeps the event loop running while the chunks go out. On a timeout ASSERT_TRUE
    // returns from this function, so the completion routine below never runs for an unfinished
    // transfer.
    ASSERT_TRUE(pump_until([&] { return x.done.load() != 0; }));
    if (x.on_done)
        x.on_done();
}

// Runs the real main window against a simulated drive. A test first sets the simulator's image and
// alarm bits, then calls open_and_connect, then drives the dialog that appears through inside. The
// server refers to sim and is declared after it, so it is destroyed before it.
struct Eeprom : ::testing::Test {
    ScratchDir dir;
    Kx2Sim sim;
    std::unique_ptr<Kx2SimServer> server;
    TKX2Form_main* w = nullptr;

    void SetUp() override
    {
        // Set before open_and_connect creates the server and the window; the last argument
        // replaces a value already in the environment.
        setenv("VANTREL_DRIVESIM_DIR", dir.path().c_str(), 1);
        SetDat.family = 1;
        SetDat.language = 1;
        SetDat.main_width = 900;
        SetDat.main_height = 600;
        Qx.cm.working_folder = dir.path();
        Qx.cm.settings_path = dir.file("set_dat.dat");
        sends = 0;
    }
    void TearDown() override
    {
        // The window goes before the server, so the simulated drive still exists while the window
        // closes. Deleting a null pointer is harmless if the window was never created.
        delete w;
        server.reset();
        Qx.cm.settings_path.clear();
    }
    // Opens the window and connects to the drive; `during` runs inside the EEPROM
    // dialog the control timer opens (the dialog is then closed by the test).
    void open_and_connect()
    {
        server = std::make_unique<Kx2SimServer>(sim, "e2p");
        server->attach(USB_VID_KX2, USB_PID_KX2);
        w = new TKX2Form_main(nullptr);
        w->show();
        // Installed before the connect, because a dialog may open and start a send as soon as the
        // link runs.
        KX2svc_hooks.send_dialog = run_send;
        // The drive shows up in the USB list only while events are processed, so the connect click
        // has to wait for it.
        ASSERT_TRUE(pump_until([&] { return usb_drive_listed(w->ComboBox_usb_com); }));
        KX2main_BitBtn_connectClick(w);
    }
    bool answering() const { return Qx.kx2.link.flags.load() & LNK_CONNECTED; }
    // The control timer shows the dialog modally: the body runs inside its modal loop
    // once it is shown, and must close it. True when the body ran and the dialog went.
    template <class Form>
    static bool inside(Form* const& form, const std::function<void(Form*)>& body)
    {
        // The form argument is a reference to the global pointer, not a copy: it is null when this
        // starts, is set when the dialog opens and must be null again at the end.
        bool ran = false;
        QTimer t;
        t.setInterval(5);
        QObject::connect(&t, &QTimer::timeout, [&] {
            if (!ran && form && form->isVisible()) {
                // Marked and stopped before the body runs, because a body may pump events itself
                // and the timer would otherwise enter it a second time.
                ran = true;
                t.stop();
                body(form);
            }
        });
        t.start();
        // The modal loop runs nested inside this pump, so the condition is met only after the body
        // has closed the dialog and the global pointer is null.
        return pump_until([&] { return ran && !form; }, 20000) && ran;
    }
};
}  // namespace

// Alarm bit 0 opens the checksum dialog. The body damages the simulated image, loads the defaults
// and compares the result with a default image built here for the same size.
TEST_F(Eeprom, LoadDefaultRewritesTheWholeImageWithTheDrivesSize)
{
    sim.image[1] = 3;  // the drive's size
    sim.set_alarms(0x01);
    open_and_connect();
    EXPECT_TRUE(inside<TKX2Form_e2p_chks>(KX2Form_e2p_chks, [&](TKX2Form_e2p_chks* d) {
        EXPECT_EQ(d->windowTitle(), "E2p checksum error");
        EXPECT_FALSE(d->BitBtn_conferma_taglia->isVisible());
        EXPECT_FALSE(d->GroupBox_password_parametri->isVisible());
        // Row 0 of the grid is the header, so table index p sits in row p + 1 and the grid has one
        // row more than the table.
        const std::uint16_t p = KX2size_find_index(KX2size_active, 3);
        EXPECT_EQ(d->StringGrid_taglia_corrente->selectedRow(), p + 1);
        EXPECT_EQ(d->StringGrid_taglia_corrente->rowCount(), KX2size_active.count + 1);
        EXPECT_TRUE(pump_until([d] { return d->Panel_str_e2p_chk_er->text().startsWith("E2p checksum"); }));
        {
            std::lock_guard<std::mutex> g(sim.m);
            // The fill also overwrites the size in byte 1, so the 3 found there later must come
            // from the image that was sent. The lock ends before the click, as the simulator has
            // to work during the transfer.
            std::memset(sim.image, 0xEE, sizeof sim.image);  // damaged parameters
            // Forgets the requests made while connecting, so that the count below covers this send
            // alone.
            sim.requests.clear();
        }
        d->BitBtn_carica_defaultClick();
        EXPECT_EQ(sends, 1);
        EXPECT_EQ(send_title, "Load Data Default");
        _Kx2_Par defaults{};
        KX2init_axis_blocks(&defaults, 3, 0);
        {
            std::lock_guard<std::mutex> g(sim.m);
            EXPECT_EQ(sim.image[1], 3);
            EXPECT_EQ(std::memcmp(sim.image, defaults.raw, 8184), 0);
            int chunks = 0;
            for (const Kx2Frame& f : sim.requests)
                if ((f[1] >> 2) == 6)
                    ++chunks;
            EXPECT_EQ(chunks, 9);
        }
        EXPECT_EQ(Qx.kx2.par[0].f.drive_size, 3);  // the written image is now the drive's
        EXPECT_EQ(std::memcmp(Qx.kx2.par[0].raw, Qx.kx2.par[2].raw, 8184), 0);
        // the drive stored it and reports no error any more
        EXPECT_TRUE(pump_until([d] { return d->Panel_str_e2p_chk_er->text() == "E2prom ok"; }));
        d->BitBtn_closeClick();
    }));
    // The alarm had cleared before the dialog was closed, so the link stays up, unlike in the next
    // test.
    EXPECT_TRUE(answering());
}

TEST_F(Eeprom, ClosingWhileTheErrorPersistsDisconnects)
{
    sim.repair_on_store = false;
    sim.set_alarms(0x01);
    open_and_connect();
    EXPECT_TRUE(inside<TKX2Form_e2p_chks>(KX2Form_e2p_chks, [](TKX2Form_e2p_chks* d) { d->BitBtn_closeClick(); }));
    EXPECT_EQ(Qx.kx2.link.link_state.load(), 0);
    EXPECT_TRUE(w->BitBtn_connect->isEnabled());
}

TEST_F(Eeprom, LoadedFileKeepsTheDrivesSizeByte)
{
    sim.image[1] = 2;
    sim.set_alarms(0x01);
    const std::string file = dir.file("drive.ivt");
    // Creates an empty file, just so that the path exists; the image bytes come from the
    // load_drive_file hook below.
    QFile(QString::fromStdString(file)).open(QIODevice::WriteOnly);
    // Answers the file request with this path instead of a user's choice. The hook is global and
    // is therefore removed after the dialog has gone.
    ui_set_file_hook([file](const UiFileRequest&) { return QString::fromStdString(file); });
    open_and_connect();
    KX2svc_hooks.load_drive_file = [](QWidget*, const QString&, std::uint8_t* image) {
        std::memset(image, 0x5A, 8184);
        image[1] = 7;  // the file's size
        return true;
    };
    EXPECT_TRUE(inside<TKX2Form_e2p_chks>(KX2Form_e2p_chks, [](TKX2Form_e2p_chks* d) {
        // The send finishes inside this click through run_send, so the dialog can be closed
        // straight after it.
        d->BitBtn_load_dati_driveClick();
        d->BitBtn_closeClick();
    }));
    ui_set_file_hook(nullptr);
    EXPECT_EQ(sends, 1);
    EXPECT_EQ(send_title, "Load data from file");
    {
        std::lock_guard<std::mutex> g(sim.m);
        // The drive keeps its own size 2, not the 7 from the file, while the first and last bytes
        // show that the rest of the file image arrived.
        EXPECT_EQ(sim.image[1], 2);
        EXPECT_EQ(sim.image[0], 0x5A);
        EXPECT_EQ(sim.image[8183], 0x5A);
    }
}

TEST_F(Eeprom, OffsetAlarmOpensTheOffsetDialogFirst)
{
    sim.set_alarms(0x03);  // checksum and offset: the offset dialog only
    open_and_connect();
    EXPECT_TRUE(inside<TKX2Form_e2p_offset_er>(KX2Form_e2p_offset_er, [](TKX2Form_e2p_offset_er* d) {
        EXPECT_EQ(KX2Form_e2p_chks, nullptr);
        EXPECT_EQ(d->Panel_str_e2p_chk_er_line2->text(), "Error: Offset currents. Contact support!");
        d->BitBtn_closeClick();
    }));
    EXPECT_EQ(Qx.kx2.link.link_state.load(), 0);  // closing disconnects
}

TEST(EepromTexts, OffsetErrorTextAndSizeTemperature)
{
    SetDat.language = 1;
    // Bit 1 adds the offset currents part and bit 20 the Eprom part; with both set they are joined
    // by a comma.
    EXPECT_EQ(KX2e2p_offset_error_text(0x00100002), "Error: Offset currents, Eprom. Contact support!");
    EXPECT_EQ(KX2e2p_offset_error_text(0x00000002), "Error: Offset currents. Contact support!");
    EXPECT_EQ(KX2e2p_offset_error_text(0x00100000), "Error: Eprom. Contact support!");
    SetDat.language = 0;
    EXPECT_EQ(KX2e2p_offset_error_text(0x00100000), "Errore: Eprom. Contattare assistenza!");
    _Size_Rec rec{};
    rec.t_max[0] = 800;
    rec.t_max[1] = 850;
    EXPECT_EQ(KX2e2p_size_t_max(rec, 0), 800);
    EXPECT_EQ(KX2e2p_size_t_max(rec, 1), 850);
    EXPECT_EQ(KX2e2p_size_t_max(rec, 3), 850);  // classes above 1 read as class 1
}

TEST_F(Eeprom, PasswordOpensTheReservedPagesOnceAndTheMenus)
{
    accesscode_iterations = 1000;
    open_and_connect();
    // The tree is inspected only after the drive's parameter image has been read in.
    ASSERT_TRUE(pump_until([] { return (Qx.kx2.link.image_flags.load() & IMG_READY) != 0; }, 30000));
    QTreeWidget* tree = w->TreeView_menu;
    EXPECT_EQ(KX2tree_find_node(tree, &KX2node_taglia_drive), nullptr);
    EXPECT_FALSE(w->FlashWrite->isVisible());
    ExpectMessages ok({"Correct Password !"}, UI_ID_OK, ExpectMessages::Required);
    // The menu call blocks in the modal password dialog, so the typing is queued beforehand and
    // runs inside the dialog's own loop. If another window is modal, the cast gives null and the
    // assertion stops the step.
    auto enter = [&](const char* code) {
        QTimer::singleShot(0, [code] {
            auto* d = qobject_cast<TForm_Password*>(QApplication::activeModalWidget());
            ASSERT_TRUE(d);
            d->Password->setText(code);
            d->BitBtn1->click();
        });
        KX2main_Menu_PasswordClick(w);
    };
    enter("MPLUR8274");
    EXPECT_TRUE(w->FlashWrite->isVisible());
    enter("TRW2946");
    enter("TRW2946");
    // Entering the same code twice must not add the page again, so all top-level items are counted
    // instead of stopping at the first match.
    int reserved = 0;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        reserved += KX2tree_item_node(tree->topLevelItem(i)) == &KX2node_taglia_drive;
    EXPECT_EQ(reserved, 1);
    EXPECT_TRUE(w->Menu_Monitor->menuAction()->isVisible());
    // The two codes add up: the second leaves the flash right of the first in place, and no other
    // bit is set.
    EXPECT_EQ(Qx.cm.access, ACCESS_RESERVED | ACCESS_FLASH);
}

TEST(EepromSizes, UnknownDriveSizeMarksNoRow)
{
    SetDat.language = 1;
    KX2size_sort_lists();
    const struct {
        std::uint8_t size;
        const char *number, *name;
        bool selected;
    } cases[] = {{200, "------", "---", false}, {0, nullptr, nullptr, true}};
    // Size 200 is not in the table, so the panels show dashes and no row is marked. Size 0 is in
    // it; its null texts skip the panel checks.
    for (const auto& c : cases) {
        // Set before the dialog is built, since each round checks what a fresh dialog shows for
        // this size.
        Qx.kx2.app.size_code = c.size;
        TKX2Form_e2p_chks d(nullptr);
        d.show();
        if (c.number) {
            EXPECT_EQ(d.Panel_num_taglia_impostata->text(), c.number);
            EXPECT_EQ(d.Panel_nome_taglia_impostata->text(), c.name);
        }
        EXPECT_EQ(d.StringGrid_taglia_corrente->selectedRow() > 0, c.selected) << int(c.size);
        // no drive: the state line reads "-----"
        d.Timer_comTimer();
        EXPECT_EQ(d.Panel_str_e2p_chk_er->text(), "-----");
        d.BitBtn_carica_defaultClick();  // without a drive: nothing
        // A total of zero shows that the click did not even set up a transfer.
        EXPECT_EQ(Qx.kx2.link.xfer.total, 0u);
    }
}
