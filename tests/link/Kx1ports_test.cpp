// Port lists of the KX1 connect controls.
#include <gtest/gtest.h>

#include <QComboBox>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <unistd.h>
#include <sys/stat.h>

#include "core/Globvar.h"
#include "link/Sercom.h"
#include "platform/Devenum_serial.h"
#include "platform/Uix.h"
#include "testutil.h"

namespace {
void set_port(const char* name)
{
    std::memset(SetDat.com_port, 0, sizeof SetDat.com_port);
    std::strncpy(SetDat.com_port, name, sizeof SetDat.com_port - 1);
}
}  // namespace

TEST(Kx1Ports, ComboShowsPortsAndSelectsTheSettingsPort)
{
    _Kx1_Port_Set set;
    QComboBox combo;
    KX1ser_fill_port_combo(&combo, set);
    ASSERT_EQ(combo.count(), 1);
    EXPECT_EQ(combo.currentText(), QStringLiteral("- - - - -"));

    std::strcpy(set.name[0], "ttyS0");
    std::strcpy(set.name[1], "ttyUSB0");
    set.count = 2;
    set_port("ttyUSB0");
    KX1ser_fill_port_combo(&combo, set);
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.currentText(), QStringLiteral("ttyUSB0"));
    set_port("ttyACM3");
    KX1ser_fill_port_combo(&combo, set);
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_STREQ(KX1ser_nth_port(1, set), "ttyUSB0");
    EXPECT_STREQ(KX1ser_nth_port(5, set), "ttyS0");
}

TEST(Kx1Ports, NewPortAppearsWithinASecondAndReachesFlashCombo)
{
    ScratchDir dir;
    ASSERT_EQ(::mkdir(dir.file("ttyUSB4").c_str(), 0755), 0);
    devenum_serial_set_sysfs_root(dir.path());
    setenv("VANTREL_DRIVESIM_DIR", dir.file("nosims").c_str(), 1);
    globvar_reset(Qx.kx1);
    set_port("ttyUSB4");
    QComboBox main_combo, flash_combo;
    EXPECT_EQ(KX1ser_check_ports(&main_combo, &flash_combo), 1);
    EXPECT_EQ(main_combo.currentText(), QStringLiteral("ttyUSB4"));
    EXPECT_EQ(KX1ser_check_ports(&main_combo, &flash_combo), 0);  // at most once a second

    ASSERT_EQ(::mkdir(dir.file("ttyACM1").c_str(), 0755), 0);
    Qx.kx1.link.last_enum -= 1001;
    EXPECT_EQ(KX1ser_check_ports(&main_combo, &flash_combo), 1);
    ASSERT_EQ(flash_combo.count(), 2);
    EXPECT_EQ(flash_combo.itemText(1), QStringLiteral("ttyACM1"));
    EXPECT_EQ(flash_combo.currentText(), QStringLiteral("ttyUSB4"));

    // An enumeration that fails says so and lists nothing.
    devenum_serial_set_sysfs_root(dir.file("missing"));
    ui_messages().clear();
    ui_set_message_hook([](const UiMessage&) { return int(UI_ID_OK); });
    _Kx1_Port_Set set;
    EXPECT_EQ(KX1ser_enum_ports(set), 0);
    EXPECT_EQ(set.count, 0);
    ASSERT_EQ(ui_messages().size(), 1u);
    EXPECT_TRUE(ui_messages()[0].text.startsWith(QStringLiteral("Enum Serial Ports - Code Error: ")));
    ui_set_message_hook(nullptr);
    devenum_serial_set_sysfs_root("");
    unsetenv("VANTREL_DRIVESIM_DIR");
}

// The drive that a simulator serves (announced by the simulator program that the start
// command runs, or served by this process) is chosen when the settings keep no port of
// this system; a kept port, listed or not, keeps its usual choice.
TEST(Kx1Ports, ServedDriveIsChosenWhenNoPortIsKept)
{
    ScratchDir dir;
    setenv("VANTREL_DRIVESIM_DIR", dir.path().c_str(), 1);
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string announced = ptsname(master) + 5;  // "pts/N"
    std::ofstream(dir.file("kx1-1.kx1")) << announced << "\n";

    _Kx1_Port_Set set;
    for (const std::string& n : {std::string("ttyS0"), std::string("ttyUSB0"), std::string("pts/9991"), announced})
        std::strcpy(set.name[set.count++], n.c_str());
    struct Case {
        const char* kept;
        const char* in_process;  // a port this process serves, or null
        std::string chosen;
    };
    const Case cases[] = {
        {"COM1", nullptr, announced},     // the first start's settings
        {"", nullptr, announced},         // no port at all
        {"", "pts/9991", "pts/9991"},     // the first served port of the list
        {"ttyUSB0", nullptr, "ttyUSB0"},  // a kept port stays
        {"ttyS0", "pts/9991", "ttyS0"},   // also the first one
        {"ttyACM3", nullptr, "ttyS0"},    // kept but not listed: the first as before
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kept);
        set_port(c.kept);
        if (c.in_process)
            devenum_serial_add_sim(c.in_process);
        QComboBox combo;
        KX1ser_fill_port_combo(&combo, set);
        EXPECT_EQ(combo.currentText().toStdString(), c.chosen);
        EXPECT_STREQ(SetDat.com_port, c.kept);
        if (c.in_process)
            devenum_serial_remove_sim(c.in_process);
    }
    // A served port that is not listed is not chosen.
    set.count = 3;
    set_port("");
    QComboBox combo;
    KX1ser_fill_port_combo(&combo, set);
    EXPECT_EQ(combo.currentText(), QStringLiteral("ttyS0"));
    ::close(master);
    unsetenv("VANTREL_DRIVESIM_DIR");
}
