#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "app/FormxMain.h"
#include "core/Accesscode.h"
#include "core/Globvar.h"
#include "core/Password.h"
#include "core/Prwlookup.h"
#include "kx1/KX1main.h"
#include "kx2/main/KX2main.h"
#include "kx2/main/KX2main_menus.h"
#include "platform/Printerx.h"
#include "platform/Uix.h"
#include "testutil.h"

namespace {
// Runs the family loop; each family window that opens is recorded and then handled
// by the next action (close it, or ask for another family).
struct LoopRun {
    std::vector<std::string> opened;
    bool both_at_once = false;
};

LoopRun run_loop(TFormMain& form, std::vector<std::function<void(QDialog*)>> actions)
{
    LoopRun run;
    QWidget* last = nullptr;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // A modal dialog of the launcher (the service code at start) comes first; the
        // family windows are not modal and are found through their pointers.
        QDialog* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!w)
            w = KX2Form_main ? static_cast<QDialog*>(KX2Form_main) : KX1Form_main;
        if (!w || !w->isVisible() || w == last)
            return;
        last = w;
        run.opened.push_back(w->metaObject()->className());
        run.both_at_once |= KX1Form_main && KX2Form_main;
        const std::size_t i = run.opened.size() - 1;
        if (i < actions.size() && actions[i])
            actions[i](w);
        else
            w->close();
    });
    watch.start();
    form.Timer_checkTimer();
    return run;
}

// What the device-type combo of each family window does to ask for the other family.
auto ask_for(int family)
{
    return [family](QDialog* w) {
        if (auto* kx2 = qobject_cast<TKX2Form_main*>(w))
            KX2main_ComboBox_DevTypeChange(kx2, family == 0 ? 0 : 1);
        else if (auto* kx1 = qobject_cast<TFamilyForm*>(w))
            kx1->request_family(family);
    };
}
}  // namespace

class Launcher : public ::testing::Test {
protected:
    void SetUp() override { Qx.cm.command_line.clear(); }
    void TearDown() override { Qx.cm.settings_path.clear(); }
    ScratchDir dir;
};

TEST_F(Launcher, FamilyByteChoosesTheWindow)
{
    struct Case {
        std::uint8_t family;
        std::vector<std::string> opened;
    };
    const Case cases[] = {
        {0, {"TKX1Form_main"}}, {1, {"TKX2Form_main"}}, {2, {"TKX2Form_main"}}, {3, {}}, {7, {}},
    };
    for (const Case& c : cases) {
        TFormMain form(QString::fromStdString(dir.path()));
        ASSERT_EQ(Qx.cm.launch, 1);
        SetDat.family = c.family;
        const LoopRun run = run_loop(form, {});
        EXPECT_EQ(run.opened, c.opened) << int(c.family);
        EXPECT_EQ(Qx.cm.launch, 0);
        EXPECT_EQ(KX1Form_main, nullptr);
        EXPECT_EQ(KX2Form_main, nullptr);
    }
}

TEST_F(Launcher, WindowsAskForTheOtherFamily)
{
    TFormMain form(QString::fromStdString(dir.path()));
    SetDat.family = 1;
    const LoopRun run = run_loop(form, {ask_for(0), ask_for(1), nullptr});
    EXPECT_EQ(run.opened, (std::vector<std::string>{"TKX2Form_main", "TKX1Form_main", "TKX2Form_main"}));
    EXPECT_FALSE(run.both_at_once);
    EXPECT_EQ(SetDat.family, 1);
    // The family byte reached the file when the splash closed.
    TFormMain again(QString::fromStdString(dir.path()));
    EXPECT_EQ(SetDat.family, 1);
}

TEST_F(Launcher, KeptFamilyAfterSwitchReachesTheFile)
{
    {
        TFormMain form(QString::fromStdString(dir.path()));
        SetDat.family = 1;
        run_loop(form, {ask_for(0), nullptr});
        EXPECT_EQ(SetDat.family, 0);
    }
    SetDat.family = 9;
    ASSERT_TRUE(formxmain_load_settings(QString::fromStdString(dir.path())));
    EXPECT_EQ(SetDat.family, 0);
}

TEST_F(Launcher, ServiceSwitchIsTheWholeCommandLineAndItsRightsNeedTheServiceCode)
{
    struct Case {
        const char* line;
        int interval;
        const char* code;  // typed into the code dialog at start; null: no dialog
        std::uint16_t access;
    };
    const Case cases[] = {{"-Y", 1, "svc-code", 7},   {"-J", 1, "svc-code", 7}, {"-Y", 1, "wrong", 0}, {"-Y", 1, "", 0},
                          {"-Y x", 2000, nullptr, 0}, {"-y", 2000, nullptr, 0}, {"", 2000, nullptr, 0}};
    ExpectMessages boxes({"Correct Password !", "Incorrect Password !"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Qx.cm.command_line = c.line;
        TFormMain form(QString::fromStdString(dir.path()));
        accesscode_iterations = 1000;
        ASSERT_TRUE(accesscode_set(ACCESS_LEVEL_SERVICE, "svc-code"));
        form.FormShow();
        EXPECT_EQ(form.Timer_check->interval(), c.interval);
        form.Timer_check->stop();
        // Opening a family window grants (or clears) the access bits by the switch.
        Qx.cm.access = ACCESS_REMOTE;
        SetDat.family = 1;
        std::uint16_t seen = 0xFFFF;
        std::vector<std::function<void(QDialog*)>> actions;
        if (c.code)
            actions.push_back([&](QDialog* w) {
                auto* d = qobject_cast<TForm_Password*>(w);
                ASSERT_NE(d, nullptr);
                d->Password->setText(QString::fromLatin1(c.code));
                d->BitBtn1->click();
                if (d->isVisible())
                    d->reject();  // a wrong code keeps the dialog open: the user gives up
            });
        actions.push_back([&](QDialog* w) {
            seen = Qx.cm.access;
            w->close();
        });
        const LoopRun run = run_loop(form, actions);
        ASSERT_EQ(run.opened.size(), c.code ? 2u : 1u);
        EXPECT_EQ(run.opened[0], c.code ? "TForm_Password" : "TKX2Form_main");
        EXPECT_EQ(seen, c.access);
    }
}

TEST_F(Launcher, FamilyWindowResetsItsRecord)
{
    TFormMain form(QString::fromStdString(dir.path()));
    SetDat.family = 1;
    Qx.kx2.drive_file_name = "old.ivt";
    Qx.kx2.app.edit_state = 5;
    bool fresh = false;
    run_loop(form, {[&](QDialog* w) {
                 fresh = Qx.kx2.drive_file_name.empty() && Qx.kx2.app.edit_state == 0;
                 w->close();
             }});
    EXPECT_TRUE(fresh);
}

// The print commands of both families find the printers the system offers when the
// program started, its default printer chosen; a later start finds them anew.
TEST_F(Launcher, PrintCommandsFindTheSystemsPrinters)
{
    prn_use_pdf_printers({{"Lab PDF", QString::fromStdString(dir.file("a.pdf"))},
                          {"Desk PDF", QString::fromStdString(dir.file("b.pdf"))}});
    {
        TFormMain form(QString::fromStdString(dir.path()));
        EXPECT_EQ(prw_printers().printer_count, 2);
        EXPECT_EQ(prw_printers().printer_index, 0);
    }
    prn_use_pdf_printers({{"Lab PDF", QString::fromStdString(dir.file("a.pdf"))}});
    TFormMain again(QString::fromStdString(dir.path()));
    EXPECT_EQ(prw_printers().printer_count, 1);
}

// While the launcher waits for a family window, a window opened without a parent (the
// system state, the temperature monitor, the PID window ...) takes clicks that come
// through the window system, which drops them for windows blocked by a modal one.
TEST_F(Launcher, WindowsOpenedBesideTheMainWindowTakeClicks)
{
    for (std::uint8_t family : {0, 1}) {
        TFormMain form(QString::fromStdString(dir.path()));
        SetDat.family = family;
        QWidget* modal = reinterpret_cast<QWidget*>(1);
        int clicks = 0;
        bool closed = false;
        run_loop(form, {[&](QDialog* w) {
                     modal = QApplication::activeModalWidget();
                     QPushButton other("Close");
                     QObject::connect(&other, &QPushButton::clicked, [&] {
                         ++clicks;
                         other.close();
                     });
                     other.show();
                     ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
                     QTest::mouseClick(other.windowHandle(), Qt::LeftButton, {}, other.rect().center());
                     closed = !other.isVisible();
                     w->close();
                 }});
        EXPECT_EQ(modal, nullptr) << int(family);
        EXPECT_EQ(clicks, 1) << int(family);
        EXPECT_TRUE(closed) << int(family);
    }
}

// Minimising a family window does not end the launcher's wait for it: only closing does.
TEST_F(Launcher, MinimisedWindowKeepsRunning)
{
    TFormMain form(QString::fromStdString(dir.path()));
    SetDat.family = 1;
    bool closed_by_user = false;
    run_loop(form, {[&](QDialog* w) {
                 w->showMinimized();
                 QCoreApplication::processEvents();
                 QTimer::singleShot(50, w, [&closed_by_user, w] {
                     closed_by_user = true;
                     w->close();
                 });
             }});
    EXPECT_TRUE(closed_by_user);
    EXPECT_EQ(KX2Form_main, nullptr);
}
