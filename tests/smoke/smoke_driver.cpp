// End-to-end walk of the running program. main() loads this module when
// VANTREL_TEST_DRIVER names it and calls vantrel_test_driver_start() once the
// application exists. The walk drives the real windows by their controls and
// handlers, the way a user would, against drives served by vantrel-drivesim, which
// the walk starts, stops and restarts itself (VANTREL_DRIVESIM names the program,
// VANTREL_DRIVESIM_DIR its socket folder, which the program scans as well).
//
// Every message box (dictionary errors included) that a step did not declare, every
// Qt critical message, a link that drops or identifies again while the walk expects
// it up, and a step that does not reach its goal in time are problems. Each step is
// printed as it runs; the program's end prints "smoke: PASSED" only when the whole
// walk ran without a problem. A step that does not reach its goal ends the program.
//
// Adding a window to the walk: write its steps (name, time-out, action, goal) and
// append them in build_walk().
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QCursor>
#include <QMouseEvent>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "core/Globvar.h"
#include "core/Password.h"
#include "core/Kx2link.h"
#include "core/Pagenode.h"
#include "core/Pagetree.h"
#include "cam/KX2Camx.h"
#include "cam/Kx2cam.h"
#include "cam/KX2Camx_print_forms.h"
#include "kx2/files/KX2send_drive.h"
#include "kx2/main/KX2load_motor.h"
#include "kx2/main/KX2drvwin.h"
#include "kx2/main/KX2main.h"
#include "kx2/main/KX2main_menus.h"
#include "kx2/main/KX2main_status.h"
#include "flash/Fwfile.h"
#include "flash/Fwmsg.h"
#include "flash/Fwrun.h"
#include "kx2/flash/KX2FlashRX63T.h"
#include "kx1/KX1main.h"
#include "kx1/blocks/KX1Frm_blocks.h"
#include "kx1/blocks/Kx1blocks.h"
#include "kx1/fieldbus/KX1fieldbus.h"
#include "platform/Uimage.h"
#include "platform/Utoolbar.h"
#include "kx1/KX1main_remote.h"
#include "kx1/fieldbus/KX1Frm_CanDS301.h"
#include "kx1/fieldbus/KX1Frm_CanDS301_Dat_Com.h"
#include "kx1/fieldbus/KX1Frm_CanDS301_Emerg_Store.h"
#include "kx1/fieldbus/KX1Frm_CanDS301_PDO_Map.h"
#include "model/Kx1busx.h"
#include "kx1/KX1tree.h"
#include "kx1/pages/KX1Frm_mot_feedback.h"
#include "kx1/zeroing/KX1cog.h"
#include "kx1/KX1Allarmi.h"
#include "kx1/KX1Form_e2p_chk_er.h"
#include "kx1/KX1Form_e2p_offset_erx.h"
#include "kx1/KX1Terminal.h"
#include "kx1/KX1monitor_i2t.h"
#include "kx1/files/KX1load_data_drive.h"
#include "kx1/files/KX1load_motor.h"
#include "kx1/files/KX1send_drive.h"
#include "kx1/pages/KX1Frm_motore.h"
#include "controls/Descpage.h"
#include "kx1/pages/KX1Frm_limiti.h"
#include "kx1/pages/KX1Frm_modo_allarmi.h"
#include "kx1/pages/KX1Frm_output.h"
#include "kx1/pages/KX1Frm_test_I2t.h"
#include "kx1/pages/KX1Frm_taglia_drive.h"
#include "kx1/pages/KX1Frm_field_bus.h"
#include "kx1/pages/KX1Frm_mem_alarm.h"
#include "kx2/main/Kx2treectrl.h"
#include "link/Comx.h"
#include "link/Sercom.h"
#include "kx2/main/Kx2treelist.h"
#include "kx2/pages/KX2Frm_limiti.h"
#include "kx2/pages/KX2Form_resolv_ext_setx.h"
#include "kx2/pages/KX2Frm_pid_pos.h"
#include "kx2/pages/KX2Frm_pid_vel.h"
#include "kx2/pages/KX2Frm_mot_feedback.h"
#include "kx2/pages/Kx2page.h"
#include "kx2/print/KX2Set_Print.h"
#include "print/Set_print_form.h"
#include "platform/Printerx.h"
#include "print/Print_list.h"
#include "print/Print_preview.h"
#include "factor/Fct_tool_dialog.h"
#include "flash/Fwmsg.h"
#include "kx1/flash/KX1FlashSH.h"
#include "flash/Fwboot_sh.h"
#include "flash/Fwimg_kx1.h"
#include "flash/Fwrun_kx1.h"
#include "sim/Kx1sim.h"
#include "kx2/fieldbus/Fct_page.h"
#include "kx2/fieldbus/KX2fct_tool.h"
#include "kx2/fieldbus/KX2Frm_CanDS301_Dat_Com.h"
#include "kx2/fieldbus/KX2Frm_CanDS402_Ctrl.h"
#include "kx2/fieldbus/KX2Frm_CanDS402_GearBox.h"
#include "kx2/fieldbus/KX2Frm_PrfNet_stm.h"
#include "kx2/fieldbus/KX2Frm_PrfNet_Ctrl.h"
#include "kx2/fieldbus/KX2Frm_PrfNet_Pos.h"
#include "kx2/fieldbus/KX2Frm_PrfDrv_Motion.h"
#include "kx2/fieldbus/KX2Frm_PrfDrv_Jog.h"
#include "kx2/fieldbus/KX2Frm_mdb_control.h"
#include "kx2/fieldbus/KX2Frm_mdb_pos.h"
#include "kx2/fieldbus/Kx2pdomap.h"
#include "kx2/fieldbus/KX2Formx_PrfNet_Map.h"
#include "kx2/fieldbus/KX2Frm_PrfNet_MapCustom.h"
#include "kx2/fieldbus/Kx2fbedit.h"
#include "kx2/calib/KX2Formx_cog_dat.h"
#include "kx2/calib/KX2Formx_tar_cog.h"
#include "kx2/calib/KX2Formx_tar_cog_ck.h"
#include "kx2/calib/KX2calib.h"
#include "kx2/calib/KX2calib_msg.h"
#include "kx2/calib/KX2pos_quote_test.h"
#include "kx2/calib/KX2tar_pos_sensor.h"
#include "kx2/calib/KX2tar_pos_sensor_ck.h"
#include "kx1/commissioning/KX1pos_quote_test.h"
#include "kx1/commissioning/KX1tar_pos_sensor.h"
#include "kx2/pages/KX2Frm_inout_control.h"
#include "kx2/blocks/Kx2blocks_view.h"
#include "zeroing/Formx_Azzera_Enc.h"
#include "kx2/zeroing/KX2azzera.h"
#include "zeroing/Formx_Azzera_Enc_Ck.h"
#include "zeroing/Azzera_msg.h"
#include "kx2/service/KX2Allarmi.h"
#include "kx2/service/KX2Terminal.h"
#include "kx2/service/KX2datavar.h"
#include "kx2/service/KX2e2p_chks.h"
#include "kx2/service/KX2e2p_offset_er.h"
#include "kx2/service/KX2monitor_i2t.h"
#include "platform/Uix.h"
#include "charts/Diagramx.h"
#include "oscx/Oscx.h"
#include "oscx/Oscx_load_dat.h"
#include "oscx/Oscxprint.h"
#include "oscx/Oscxtrace.h"
#include "platform/Printerx.h"
#include "oscx/Oscx_PID.h"

namespace {

// ---- output and problems -------------------------------------------------------------

std::mutex out_lock;

// Writes one output line under out_lock, so lines from different threads stay whole. The flush
// matters because abort_walk() leaves through _exit(), which does not empty stdio buffers.
// summary() calls this while it holds problems.lock, so the lock order is problems.lock first,
// then out_lock; code added here must not take problems.lock.
void say(const QString& text)
{
    std::lock_guard<std::mutex> g(out_lock);
    std::fprintf(stdout, "smoke: %s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

// What counts against the run. The members are read and written under `lock`, because Qt messages
// can arrive on other threads than the window's. Message boxes are grouped by text, since one
// cause can show the same box many times; the other problems are kept one by one in the order they
// came.
struct Problems {
    std::mutex lock;
    // Total that at_quit() turns into PASSED or FAILED. It also counts boxes that were not
    // printed, so it can be higher than the number of PROBLEM lines in the output.
    int count = 0;
    // Counts the box lines printed, not the boxes shown; on_message_box() uses it to limit a
    // flood.
    int boxes_printed = 0;
    std::map<std::string, int> box_texts;  // message-box text -> times shown
    std::vector<std::string> others;
};
Problems problems;

// Records a problem and lets the walk go on, so that one run can report several. A step that
// cannot continue at all uses abort_walk() instead. Must not be called with problems.lock held:
// the mutex is not recursive and the call would block for good.
void problem(const QString& text)
{
    {
        // The inner block ends before say(), so the printing is done without problems.lock and
        // other threads can go on recording.
        std::lock_guard<std::mutex> g(problems.lock);
        ++problems.count;
        problems.others.push_back(text.toStdString());
    }
    say("PROBLEM " + text);
}

// ---- message boxes and Qt messages -----------------------------------------------------

// Texts a step declares (the save question on exit); answered with `allowed_answer`.
std::mutex allowed_lock;
// Compared with the whole text of a box, so a step lists the text of each language the program may
// be in. The list stays in force after its step has ended, until another step replaces it; steps
// that no longer expect a box clear it with allow({}), and from then on the same box is a problem
// again.
QStringList allowed_texts;
// One answer for the whole list above. allow() sets it to OK, so a step that needs another answer
// has to set it after that call or fill both variables itself.
int allowed_answer = UI_ID_NO;

// Picks the least committing answer for a box nobody declared: OK where there is no other button,
// No for a yes/no question, and Cancel for every other combination. The program then goes on
// without the action it asked about.
int default_answer(unsigned buttons)
{
    return buttons == UI_OK ? UI_ID_OK : buttons == UI_YES_NO ? UI_ID_NO : UI_ID_CANCEL;
}

// Takes the place of the real message box while it is installed as the message hook: it returns an
// answer at once, so no modal loop starts and the walk's timer keeps running. A declared text is
// answered with allowed_answer and costs nothing; another text is counted, printed within the
// flood limit and answered by default_answer().
int on_message_box(const UiMessage& m)
{
    {
        // Text list and answer are read under the same lock, so a box never gets the answer that
        // belongs to another step's list.
        std::lock_guard<std::mutex> g(allowed_lock);
        if (allowed_texts.contains(m.text)) {
            say(QStringLiteral("expected message box \"%1\": %2").arg(m.caption, m.text));
            return allowed_answer;
        }
    }
    bool print = false;
    {
        std::lock_guard<std::mutex> g(problems.lock);
        ++problems.count;
        // operator[] makes a new entry with 0, so `seen == 0` tells the first showing of a text.
        // The reference stays usable for the increment below because nothing is inserted or erased
        // in between.
        int& seen = problems.box_texts[m.text.toStdString()];
        // A flood of boxes prints its first ones and then each new text once.
        print = problems.boxes_printed < 20 || seen == 0;
        // Counted after the decision to print. Example: one text shown 25 times prints its first
        // 20 lines and only counts the other 5; a second text that comes then still prints once,
        // because its own count is 0. summary() later lists both texts with their totals.
        ++seen;
        if (print)
            ++problems.boxes_printed;
    }
    if (print)
        say(QStringLiteral("PROBLEM message box \"%1\": %2").arg(m.caption, m.text));
    // Reached by undeclared boxes alone. The answer is given although the box counted as a
    // problem, so the walk can go on and show what follows.
    return default_answer(m.buttons);
}

// Filled by vantrel_test_driver_start() from what qInstallMessageHandler() returns. Until then it
// is null, which on_qt_message() checks before calling it.
QtMessageHandler previous_qt_handler = nullptr;

// Installed as Qt's message handler, so it can be called on any thread that logs. Critical and
// fatal messages become problems and are not passed on; all the rest goes to the earlier handler
// unchanged. After a fatal message Qt aborts the program once the handler returns, so the line
// printed by problem() is then the last trace of the walk.
void on_qt_message(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        problem("Qt critical message: " + text);
    else if (previous_qt_handler)
        previous_qt_handler(type, context, text);
}

// ---- the simulator ---------------------------------------------------------------------

struct Simulator {
    // Handed to execv(), which does not search PATH: it has to be a path to the program, absolute
    // or relative to the working directory.
    std::string program;
    // Holds the files by which the walk sees the simulator: kx2-1.sock for a KX2 drive and
    // kx1-1.kx1, whose first line names the port of a KX1 drive. Files the steps save go below it
    // as well.
    std::string folder;
    // Set to -1 as soon as waitpid() has collected the child. The system may reuse a process
    // number after that, so a collected number must not stay here to be signalled later.
    pid_t pid = -1;
    // Kept from the last start(), so that simulator_restart() and serve_again() can bring back a
    // drive of the same line without knowing which one it was.
    int line = 0;
    // Read at the next start(); changing it does nothing to a simulator that is already running.
    // Steps therefore set it first and then stop and start the simulator.
    int bus = 0;                     // fieldbus of the simulated drive
    bool kx1 = false;                // serves one KX1 drive on a pty instead of a KX2 drive
    // Stays in force for each later start() until a step replaces or clears it. The calibration
    // steps depend on that: they use the unpowered drive with encoder and halls that
    // encoder_zeroing() asked for.
    std::vector<std::string> extra;  // further arguments of the next start
    std::string alarms = "0";        // alarm word the drive reports (EEPROM errors)

    // Forks and executes the simulator and takes over its process number. It does not end an
    // earlier child, so stop() has to come first when the drive changes. True means only that the
    // fork worked: a program that cannot be executed ends its child with code 127, which shows
    // later as a step that does not reach its goal and in state().
    bool start(int product_line, bool kx1_drive = false)
    {
        line = product_line;
        kx1 = kx1_drive;
        const std::string line_arg = std::to_string(product_line);
        const std::string bus_arg = std::to_string(bus);
        const std::string alarm_arg = alarms;
        // Read before the fork, so the child has something to compare its parent with.
        const pid_t parent = getpid();
        const pid_t child = fork();
        if (child < 0)
            return false;
        // The child's branch leaves through execv() or _exit() and never returns into the
        // program's own code.
        if (child == 0) {
            // The simulator never outlives the program, whatever way it ends.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            // The death signal works only for a parent that dies after the prctl() call. If the
            // program ended between fork() and that call, the child already has another parent and
            // would never be signalled; it sees the changed number here and leaves by itself.
            if (getppid() != parent)
                _exit(1);
            std::vector<std::string> args;
            // The KX1 set has neither --line nor --text; alarm word, bus and folder go to both
            // families. The two counts make the simulator serve one drive of one family and none
            // of the other.
            if (kx1)
                args = {program, "--kx2", "0", "--kx1", "1", "--dir", folder, "--alarms", alarm_arg, "--bus", bus_arg};
            else
                args = {program, "--kx2", "1",     "--kx1", "0",      "--line",   line_arg,
                        "--bus", bus_arg, "--dir", folder,  "--text", "--alarms", alarm_arg};
            args.insert(args.end(), extra.begin(), extra.end());
            // execv() wants a list of writable C strings ended by a null pointer. The pointers
            // lead into the strings of `args`, so `args` must not change once they have been
            // collected.
            std::vector<char*> argv;
            for (std::string& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            // Reached when execv() failed. _exit() and not exit(): the child is a copy of the
            // program and must not run its exit handlers or write out its copied stdio buffers a
            // second time.
            _exit(127);
        }
        pid = child;
        return true;
    }
    // Ends the simulator: SIGTERM lets it close its sockets, SIGKILL is a crash.
    void stop(int signal = SIGTERM)
    {
        // With no child there is nothing to do, so stop() can be called from any step, from
        // abort_walk() and from at_quit() without asking first.
        if (pid <= 0)
            return;
        // The wait below runs on the window's thread: for as long as the simulator takes to end,
        // the program handles no events. When stop() returns the child is gone and its process
        // number forgotten.
        kill(pid, signal);
        // Up to 300 rounds of 10 ms, so a simulator gets 3 s to end on the signal before it is
        // killed.
        for (int i = 0; i < 300; ++i) {
            // waitpid() with WNOHANG returns 0 while the child still runs and its number once it
            // has ended; the same call collects it, so no zombie remains.
            if (waitpid(pid, nullptr, WNOHANG) == pid) {
                pid = -1;
                break;
            }
            usleep(10000);
        }
        // Still there after 3 s. SIGKILL cannot be ignored, so the blocking waitpid() that follows
        // does return.
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
        // Without this, socket_present() would take the file of the killed simulator for that of
        // the new one, and a restart step could go on too early.
        if (signal == SIGKILL)  // a killed simulator leaves its socket file behind
            unlink((folder + "/kx2-1.sock").c_str());
    }
    // Tells only that the file exists, not that a drive answers on it. The serve steps therefore
    // also wait until the program lists the drive. It knows the KX2 socket alone; for a KX1 drive
    // kx1_port() plays this part.
    bool socket_present() const
    {
        struct stat st {};
        return stat((folder + "/kx2-1.sock").c_str(), &st) == 0;
    }
    // What a failed connect needs to know of the simulator program: running or how it
    // ended, and the port it announces.
    std::string state()
    {
        // Collects the child when it finds it ended, so the cause of the end is reported once; a
        // second call then says "not started". A program that could not be executed reads "ended
        // with 127".
        std::string st = "not started";
        if (pid > 0) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                st = WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                         : "ended with " + std::to_string(WEXITSTATUS(status));
            } else {
                st = "running";
            }
        }
        return "simulator " + st + ", announcing \"" + kx1_port() + "\"";
    }
    // The port of the KX1 drive, as the simulator announces it ("" until then).
    std::string kx1_port() const
    {
        // The file is opened anew at each call, since a restarted simulator can announce another
        // port. A missing or empty file leaves the name empty, which the steps take as "not ready
        // yet".
        std::ifstream in(folder + "/kx1-1.kx1");
        std::string name;
        std::getline(in, name);
        return name;
    }
};
// The single simulator process of the walk. Its fields are set by steps as they run, so what a
// start() serves depends on the steps before it.
Simulator sim;

// ---- the program's state as the walk reads it --------------------------------------------

_Kx2_Link& L() { return Qx.kx2.link; }
// Null while the KX2 window does not exist. Steps call it when they run and do not keep the
// pointer, because the window is created and destroyed during the walk; several goals use the null
// itself as the sign that the window has closed.
TKX2Form_main* W() { return KX2Form_main; }
// The same for the KX1 window. While the program changes from one family to the other both can be
// null, which Walk::switching allows for.
TKX1Form_main* K() { return KX1Form_main; }

// The product line sits in bits 3 and 4: flags of 10h give 10h >> 3 = 2. Two bits can also hold 3,
// which is no index into line_tags; here the value is only compared or printed.
unsigned settings_line() { return (SetDat.kx2_flags >> 3) & 3; }

// True when the link has connected, has identified the drive and holds its whole image. The flags
// are loaded once, so both bits come from the same moment even while the link's thread changes
// them.
bool link_up()
{
    const std::uint8_t f = L().flags.load();
    return L().link_state.load() == 2 && (f & LNK_CONNECTED) && (f & LNK_IDENTIFIED) &&
           (L().image_flags.load() & IMG_READY);
}

// The KX1 counterpart of link_up(); where the KX2 link has an "identified" bit, this link has to
// have found the drive compatible.
bool kx1_link_up()
{
    const std::uint8_t f = Qx.kx1.link.flags.load();
    return Qx.kx1.link.tx_state.load() == 2 && (f & KX1_LINK_CONNECTED) && (f & KX1_LINK_COMPATIBLE) &&
           (Qx.kx1.link.image_flags.load() & KX1_IMG_READY);
}

// QString::arg() fills the lowest numbered place first, so the arguments follow the numbers and
// not the reading order: the receive state is the fifth argument though it is printed second. The
// port name is cut with strnlen() because the array in the settings need not end with a zero when
// it is full.
QString kx1_link_text()
{
    return QStringLiteral(
               "KX1 link state %1 (receive %5), flags %2h, image flags %3h, status \"%4\", port %6 %7, mode %8")
        .arg(Qx.kx1.link.tx_state.load())
        .arg(Qx.kx1.link.flags.load(), 2, 16, QChar('0'))
        .arg(Qx.kx1.link.image_flags.load(), 2, 16, QChar('0'))
        .arg(KX1main_com_view().text)
        .arg(Qx.kx1.link.rx_state.load())
        .arg(QString::fromLatin1(SetDat.com_port, int(strnlen(SetDat.com_port, sizeof SetDat.com_port))))
        .arg(KX1ser_port_open() ? "open" : "closed")
        .arg(Qx.kx1.link.link_mode.load());
}

// Diagnostic text for a failed step, with the flag words as two hexadecimal digits so that their
// bits can be read off.
QString link_text()
{
    return QStringLiteral("link state %1, flags %2h, image flags %3h")
        .arg(L().link_state.load())
        .arg(L().flags.load(), 2, 16, QChar('0'))
        .arg(L().image_flags.load(), 2, 16, QChar('0'));
}

const char* const line_tags[3] = {"[KST]", "[BRN]", "[QEM]"};

// Text of the first entry of the drive list, empty without a window or entry. One drive is served
// at a time, so the first entry is enough; the steps compare only how it starts.
QString first_drive()
{
    return W() && W()->ComboBox_usb_com->count() > 0 ? W()->ComboBox_usb_com->itemText(0) : QString();
}

// The texts a user reads that follow the language: window title, menus, tree.
QStringList visible_texts()
{
    // The order is fixed, so two lists taken before and after a language switch can be compared as
    // a whole. Of the page tree only the top level is read, which is enough to see that it
    // changed.
    QStringList t;
    if (!W())
        return t;
    t << W()->windowTitle();
    for (QMenu* m : W()->findChildren<QMenu*>())
        t << m->title();
    for (int i = 0; i < W()->TreeView_menu->topLevelItemCount(); ++i)
        t << W()->TreeView_menu->topLevelItem(i)->text(0);
    return t;
}

// ---- the walk --------------------------------------------------------------------------

// A step's time limit guards against a walk that is stuck; under a sanitizer the program
// runs several times slower, and a busy machine slows it again.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int step_limit_scale = 3;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr int step_limit_scale = 3;
#else
constexpr int step_limit_scale = 1;
#endif
#else
constexpr int step_limit_scale = 1;
#endif

// One unit of the walk. tick() runs `action` once and from the next tick on asks `goal` until it
// is true or the time is up. The functions run later than they are built, often after windows were
// closed and made again, so they look up what they need when called.
struct Step {
    QString name;
    // Multiplied by step_limit_scale before it is used: 5000 becomes 15 s under a sanitizer. The
    // times compared inside a goal are not scaled.
    int timeout_ms;
    // May be empty for a step that just waits for something the program does by itself.
    std::function<void()> action;
    // Has to be set: tick() calls it without asking. It gets the milliseconds since the step
    // began, counted from before the action. Some goals also act, for instance they choose an
    // entry as soon as it is listed, so a goal has to bear being called many times.
    std::function<bool(qint64 elapsed_ms)> goal;
    std::function<QString()> why = nullptr;  // what is missing, printed on time-out
};

class Walk : public QObject {
public:
    // Consumed from the front. then() puts new steps at the front as well, so they come before
    // those already queued.
    std::deque<Step> pending;
    // Raised by connect and steady steps and lowered by steps that take the link down themselves.
    // It must be lowered before the action that drops the link, or watch_link() reports the wanted
    // drop as a problem.
    bool expect_link = false;      // a drop or a new identification is a problem
    bool expect_kx1_link = false;  // the same for the KX1 drive
    // While it is set, tick() accepts that there is no main window at all. switch_to_kx1() sets it
    // before the change and clears it once the KX1 window is shown.
    bool switching = false;        // between the family windows
    // Set by the Exit steps just before they trigger Exit. It tells tick() that the closing window
    // is wanted and at_quit() that the walk got to its end.
    bool finished = false;
    QString at;

    // The whole walk runs from this 20 ms timer on the window's thread, so actions and goals may
    // touch widgets directly, and a goal that takes long holds up the program it watches.
    void start()
    {
        connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
        timer_.start(20);
    }
    // Steps that run next, before the rest of the walk (a step that finds its work).
    void then(std::vector<Step> steps)
    {
        // Walked from the back, because each push_front() lands before the last one: for {A, B}
        // first B is pushed and then A, which leaves A, B and the rest. The running step is
        // already out of the queue, so its new steps come right after it.
        for (auto it = steps.rbegin(); it != steps.rend(); ++it)
            pending.push_front(std::move(*it));
    }

    // Ends the process at once from wherever it is called, also from inside a modal loop. _exit()
    // runs no destructors and no aboutToQuit handlers, so the summary, the end of the simulator
    // and the flushing are done here by hand; at_quit() and its last line are skipped.
    [[noreturn]] void abort_walk(const QString& why)
    {
        problem(why);
        summary();
        sim.stop();
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(1);
    }

    // Holds problems.lock for the whole listing while say() takes its own lock inside. Nothing in
    // here may call problem(), which would wait for the lock held here.
    void summary()
    {
        std::lock_guard<std::mutex> g(problems.lock);
        for (const auto& [text, n] : problems.box_texts)
            say(QStringLiteral("message box shown %1 times: %2").arg(n).arg(QString::fromStdString(text)));
        say(QStringLiteral("%1 steps done, %2 problems").arg(done_).arg(problems.count));
    }

private:
    void tick()
    {
        // While an action sits in a modal loop, no goal is asked and no time-out is checked. That
        // is why steps which open a modal dialog start it with QTimer::singleShot(): the action
        // returns, and the walk goes on inside the dialog's loop.
        if (busy_)
            return;  // an action that runs the event loop itself
        busy_ = true;
        // The steps use a family main window: it may go only when the walk closes it or
        // switches the family.
        if (W() || K())
            window_seen_ = true;
        else if (window_seen_ && !finished && !switching)
            abort_walk("the main window closed during \"" + at + "\"");
        // Done before the step is started or judged, so a drop is charged to the step that was
        // running and not to the next one, whose name would replace `at` below.
        watch_link();
        // One tick either starts a step or judges it, not both. A goal is asked for the first time
        // on a later tick, when the events raised by the action have had a chance to be handled.
        if (!running_) {
            if (pending.empty()) {
                timer_.stop();
                busy_ = false;
                return;
            }
            // Taken out of the queue before its action runs, so that then() called by the action
            // cannot move it and puts the new steps directly behind it.
            current_ = std::move(pending.front());
            pending.pop_front();
            at = current_.name;
            say(QStringLiteral("[%1] %2").arg(done_ + 1, 3).arg(current_.name));
            // Taken before the action, so the time the action itself needs counts towards the
            // elapsed time and the limit.
            started_ = QDateTime::currentMSecsSinceEpoch();
            running_ = true;
            if (current_.action)
                current_.action();
        } else {
            const qint64 elapsed = QDateTime::currentMSecsSinceEpoch() - started_;
            // The goal is asked before the limit is looked at. A step that has got there is
            // accepted even when the window's thread was held up and the limit has passed
            // meanwhile.
            if (current_.goal(elapsed)) {
                say(QStringLiteral("      ok (%1 ms)").arg(elapsed));
                running_ = false;
                ++done_;
            } else if (elapsed > current_.timeout_ms * step_limit_scale) {
                // The message adds the step's own `why`, if it has one. It is worked out only now,
                // so it describes the state at the moment of the time-out.
                abort_walk(QStringLiteral("step \"%1\" did not reach its goal in %2 ms%3")
                               .arg(current_.name)
                               .arg(current_.timeout_ms * step_limit_scale)
                               .arg(current_.why ? ": " + current_.why() : QString()));
            }
        }
        busy_ = false;
    }

    // Turns a lost link into one problem. The expectation is lowered first; left up, the same drop
    // would be reported again on each 20 ms tick until a step connects anew.
    void watch_link()
    {
        if (expect_link && !link_up()) {
            expect_link = false;
            problem("the link dropped or identified the drive again during \"" + at + "\" (" + link_text() + ")");
        }
        if (expect_kx1_link && !kx1_link_up()) {
            expect_kx1_link = false;
            problem("the KX1 link dropped during \"" + at + "\" (" + kx1_link_text() + ")");
        }
    }

    QTimer timer_;
    // Keeps the running step, with all that its functions captured, until the next one replaces
    // it.
    Step current_;
    // True from the moment a step's action is called until its goal is met.
    bool running_ = false;
    bool busy_ = false;
    // Before the first main window has appeared, its absence means that the program is still
    // starting.
    bool window_seen_ = false;
    qint64 started_ = 0;
    int done_ = 0;
};
// Made by vantrel_test_driver_start() before the steps are built, because build_part() may already
// have to abort. It is null before that, which at_quit() checks.
Walk* walk = nullptr;

// Moves the steps to the end of `to`. The second list is taken by value, so the result of a step
// builder can be passed straight in.
void append(std::vector<Step>& to, std::vector<Step> steps)
{
    for (Step& s : steps)
        to.push_back(std::move(s));
}

// ---- steps -----------------------------------------------------------------------------

Step wait_step(const QString& name, int ms)
{
    // The goal is nothing but the time: a wait of 500 ms ends on the first tick at or after 500
    // ms, with a limit of 5500 ms. Callers that want something done at the start set `action` on
    // the returned step.
    return {name, ms + 5000, nullptr, [ms](qint64 t) { return t >= ms; }};
}

// Has no action, because the program opens its main window by itself; the step gives it time to.
Step main_window()
{
    return {"the KX2 main window opens", 20000, nullptr, [](qint64) { return W() && W()->isVisible(); }};
}

Step drive_listed(int line)
{
    return {QStringLiteral("the simulated drive of line %1 is listed").arg(line), 10000, nullptr,
            [line](qint64) { return first_drive().startsWith(QStringLiteral("01-") + line_tags[line]); },
            [] { return "the list shows \"" + first_drive() + "\""; }};
}

// Connect, then the whole image: link up, "COM - OK", the product line of the drive.
Step connect_drive(int line)
{
    // The click only starts the connection; the link and the reading of the image go on by
    // themselves. The goal's assignment is also its return value: while one of the conditions is
    // missing the link is not watched, and the first time all of them hold the watch starts and
    // the step ends.
    return {QStringLiteral("connect and read the whole image (line %1)").arg(line), 20000,
            [] { W()->BitBtn_connect->click(); },
            [line](qint64) {
                // From here on a drop or a new identification is a problem.
                return walk->expect_link = link_up() && KX2main_com_view().text == "COM - OK" &&
                                           settings_line() == unsigned(line) && !W()->BitBtn_connect->isEnabled();
            },
            [] {
                return link_text() + ", status \"" + KX2main_com_view().text + "\", product line " +
                       QString::number(settings_line());
            }};
}

// The link stays up, without a new identification, for a while.
Step steady(int ms)
{
    // A wait with one action added: it arms the watch. The goal itself never looks at the link; a
    // drop during the wait is found by watch_link() and counted, and the wait still runs to its
    // end.
    Step s = wait_step(QStringLiteral("the link stays up for %1 ms").arg(ms), ms);
    s.action = [] { walk->expect_link = true; };
    return s;
}

Step disconnect_drive()
{
    return {"disconnect", 10000,
            [] {
                // Lowered before the click, since the click makes the link drop.
                walk->expect_link = false;
                W()->BitBtn_disconnect->click();
            },
            [](qint64) {
                // All three signs are needed: the link state alone can change before the window
                // has followed, and the next step may want to click Connect.
                return L().link_state.load() != 2 && W()->BitBtn_connect->isEnabled() &&
                       KX2main_com_view().text == "COM - OFF";
            },
            [] { return link_text() + ", status \"" + KX2main_com_view().text + "\""; }};
}

// Another drive on the same socket: unplugged until the program's list no longer
// shows it, then the drive of the line plugged in.
std::vector<Step> serve_line(int line)
{
    // Changes the served drive in two steps. Whatever steps before set in sim.bus, sim.alarms and
    // sim.extra is used by the start in the second one. The program has to be disconnected
    // already; the connection to the new drive is left to the caller.
    return {
        {"unplug the simulated drive", 10000,
         [] {
             walk->expect_link = false;
             sim.stop();
         },
         [](qint64) { return !first_drive().startsWith("01-"); },  // "- - - - -" when empty
         [] { return "the list shows \"" + first_drive() + "\""; }},
        {QStringLiteral("plug in a simulated drive of line %1").arg(line), 10000,
         [line] {
             if (!sim.start(line))
                 walk->abort_walk("cannot start the simulator");
         },
         [line](qint64) {
             // The file tells that the simulator listens and the list that the program has found
             // it. The tag of the line must match, so an entry of the former drive is not
             // accepted.
             return sim.socket_present() && first_drive().startsWith(QStringLiteral("01-") + line_tags[line]);
         },
         [] { return "the list shows \"" + first_drive() + "\""; }},
    };
}

Step choose_line(int line)
{
    return {QStringLiteral("product line menu: line %1").arg(line), 5000,
            [line] {
                // Indexed by the product line. The array is built anew in the action and in the
                // goal because the menu items belong to the window of that moment.
                QAction* items[3] = {W()->Menu_KESTA, W()->Menu_BRANOL, W()->Menu_QEM};
                items[line]->trigger();
            },
            [line](qint64) {
                QAction* items[3] = {W()->Menu_KESTA, W()->Menu_BRANOL, W()->Menu_QEM};
                return settings_line() == unsigned(line) && items[line]->isChecked();
            }};
}

// Every node of the page tree: expanded, selected, its page shown for a few cycles.
Step open_every_page()
{
    // The tree is read when this step runs, not when the walk is built, so pages that earlier
    // steps added are included. One step per page is then queued right behind this one, which
    // itself has nothing to wait for.
    return {"collect the page tree", 1000,
            [] {
                std::vector<Step> pages;
                // Calls itself for the children, so it needs a named std::function. It captures by
                // reference, which is allowed here because it is used only while this action runs;
                // the steps it makes capture their values.
                std::function<void(QTreeWidgetItem*, const QString&)> visit = [&](QTreeWidgetItem* item,
                                                                                  const QString& path) {
                    // The step keeps the page node and not the tree item: the tree can be filled
                    // again between now and the step's turn, which would leave an item pointer
                    // hanging.
                    const _Page_Node* node = KX2tree_item_node(item);
                    // Builds the path for the step's name: a page B under A reads "A / B". It is
                    // made from the language of this moment and serves the messages only.
                    const QString name = path.isEmpty() ? item->text(0) : path + " / " + item->text(0);
                    pages.push_back({"page " + name, 5000,
                                     [node, name] {
                                         // Searched again when the step runs. A missing item is
                                         // counted as a problem and the goal then runs out of
                                         // time.
                                         QTreeWidgetItem* it = KX2tree_find_node(W()->TreeView_menu, node);
                                         if (!it) {
                                             problem("the page tree lost the node of \"" + name + "\"");
                                             return;
                                         }
                                         // An item under a closed branch cannot be seen, so its
                                         // ancestors are opened from the nearest one up.
                                         for (QTreeWidgetItem* p = it->parent(); p; p = p->parent())
                                             p->setExpanded(true);
                                         it->setExpanded(true);
                                         W()->TreeView_menu->scrollToItem(it);
                                         W()->TreeView_menu->setCurrentItem(it);
                                     },
                                     [node](qint64 t) { return Qx.kx2.cur_node[0] == node && t >= 100; },
                                     [] {
                                         // Reads the node shown at the moment of the time-out; it
                                         // can be null when no page is open.
                                         const _Page_Node* n = Qx.kx2.cur_node[0];
                                         return QStringLiteral("the page shown is \"%1\"")
                                             .arg(n ? QString::fromUtf8(page_node_title(n, 1)) : QString());
                                     }});
                    // A page comes first and its children after it, so the steps follow the tree
                    // from top to bottom.
                    for (int i = 0; i < item->childCount(); ++i)
                        visit(item->child(i), name);
                };
                QTreeWidget* tree = W()->TreeView_menu;
                for (int i = 0; i < tree->topLevelItemCount(); ++i)
                    visit(tree->topLevelItem(i), QString());
                say(QStringLiteral("      %1 pages").arg(pages.size()));
                // The new steps go before everything queued so far, so all pages are opened before
                // the walk continues.
                walk->then(std::move(pages));
            },
            [](qint64) { return true; }};
}

// The three languages by their menu items; each switch changes what the user reads.
std::vector<Step> switch_languages()
{
    // Shared by the functions of the steps, which run long after this function has returned. Each
    // step fills it anew in its action and compares with it in its goal.
    auto before = std::make_shared<QStringList>();
    std::vector<Step> steps;
    steps.push_back(
        {"collect the language order", 1000,
         [before] {
             // Only 0 to 2 are usable as a starting point; any other stored value is taken as 1.
             const int first = SetDat.language <= 2 ? SetDat.language : 1;
             std::vector<Step> s;
             for (int k = 1; k <= 3; ++k) {
                 // Goes once round the three languages and ends where it began: from 1 the order
                 // is 2, 0, 1. Each step is thus a real change, which the goal needs because it
                 // waits for different texts.
                 const int lang = (first + k) % 3;
                 const char* names[3] = {"Italiano", "English", "Fran\u00e7ais"};
                 s.push_back({QStringLiteral("language menu: %1").arg(QString::fromUtf8(names[lang])), 5000,
                              [before, lang] {
                                  *before = visible_texts();
                                  QAction* items[3] = {W()->Menu_Italiano, W()->Menu_Inglese, W()->Menu_Francese};
                                  items[lang]->trigger();
                              },
                              [before, lang](qint64) { return SetDat.language == lang && visible_texts() != *before; },
                              [] { return "the texts read: " + visible_texts().join(" | "); }});
             }
             walk->then(std::move(s));
         },
         [](qint64) { return true; }});
    return steps;
}

// ---- parameter pages ---------------------------------------------------------------------

// The page shown in the main window's page area, or null.
Vpage* shown_page()
{
    // findChild() searches at any depth. The result is null without a main window, with an empty
    // page area, or while no page is in it, so callers have to check it.
    QWidget* area = W() ? W()->ScrollBox_Menu->widget() : nullptr;
    return area ? area->findChild<Vpage*>() : nullptr;
}

// The texts a user reads on the page shown: titles, parameter labels, box captions.
QStringList page_texts()
{
    // Collects from three kinds of widget in a fixed order, so that two lists can be compared.
    // Without a page the list is empty.
    QStringList t;
    if (Vpage* f = shown_page()) {
        for (QGroupBox* g : f->findChildren<QGroupBox*>())
            t << g->title();
        for (Upanel* p : f->findChildren<Upanel*>())
            t << p->caption();
        for (QCheckBox* b : f->findChildren<QCheckBox*>())
            t << b->text();
    }
    return t;
}

// The reserved pages, as the password dialog's service code adds them to the tree.
Step grant_service_access()
{
    return {"service access: the reserved pages join the tree", 5000,
            [] {
                // Adds one right and leaves the others as they are.
                Qx.cm.access |= ACCESS_RESERVED;
                QTreeWidget* tree = W()->TreeView_menu;
                // The reserved pages are added only when one of them is not there yet; adding the
                // list twice would show its pages twice. The step can therefore be used in each
                // part of the walk.
                if (!KX2tree_find_node(tree, &KX2node_taglia_drive)) {
                    int depth = 0;
                    KX2tree_add_list(tree, KX2tree_reserved_list, nullptr, depth, 0);
                }
                KX2main_set_drive_line(W(), tree);
            },
            [](qint64) { return KX2tree_find_node(W()->TreeView_menu, &KX2node_test_i2t) != nullptr; }};
}

// A page opened from the tree, one of its values typed (one step up or down from what
// it shows), the drive's image holding it, and the page's texts in each language.
std::vector<Step> use_page(const _Page_Node* node)
{
    // Step names use title 1 of the page whatever language the program is in, so the names in the
    // output do not change while the languages do.
    const QString name = QString::fromUtf8(page_node_title(node, 1));
    // The edit chosen and the raw value typed into it. The edit stays null when the page has no
    // usable one; the goal then fails and the time-out text says so.
    auto typed = std::make_shared<std::pair<Kx2Edit*, std::uint16_t>>(nullptr, 0);
    // The order matters to callers: opening is step 0, typing is step 1 and the languages follow.
    // use_choice_page() replaces step 1 and visit_page() removes it by position, so a step added
    // before it would break both.
    std::vector<Step> steps;
    steps.push_back({"open the page " + name, 5000,
                     [node, name] {
                         QTreeWidgetItem* it = KX2tree_find_node(W()->TreeView_menu, node);
                         if (!it) {
                             problem("the page tree has no node \"" + name + "\"");
                             return;
                         }
                         for (QTreeWidgetItem* p = it->parent(); p; p = p->parent())
                             p->setExpanded(true);
                         W()->TreeView_menu->scrollToItem(it);
                         W()->TreeView_menu->setCurrentItem(it);
                     },
                     [node](qint64 t) { return Qx.kx2.cur_node[0] == node && shown_page() && t >= 100; }});
    steps.push_back({"type a value on the page " + name, 5000,
                     [typed] {
                         Vpage* f = shown_page();
                         // Takes the first edit a user could type into: enabled, and in a box that
                         // is not hidden within the page. isVisibleTo() asks relative to the page,
                         // so an edit on a hidden tab does not qualify.
                         for (Kx2Edit* e : KX2page_edits(f))
                             if (e->memo->isEnabled() && e->parent->isVisibleTo(f)) {
                                 const double v = *e->bound;
                                 // One step up, or one down when the value is at its upper limit
                                 // already: at 3000 of 3000 it types 2999. The new value thus
                                 // differs from the one shown.
                                 const double next = v < e->raw_max ? v + 1 : v - 1;
                                 *typed = {e, std::uint16_t(next)};
                                 e->memo->setFocus();
                                 // The edit shows scaled values, the image holds raw ones: with a
                                 // scale of 10 and one decimal, the raw value 951 is typed as
                                 // "95.1". The goal compares the raw value.
                                 e->memo->setText(memoupdwx::format_value(next / e->scale, e->decimals));
                                 // Setting the text is not yet an input. The Return key goes
                                 // through the edit's own key handling, which commits the text as
                                 // it does for a user.
                                 QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
                                 QApplication::sendEvent(e->memo, &press);
                                 return;
                             }
                         problem("no enabled value on the page");
                     },
                     [typed](qint64 t) { return typed->first && *typed->first->bound == typed->second && t >= 300; },
                     [typed] {
                         return typed->first ? QStringLiteral("the value is %1").arg(*typed->first->bound)
                                             : QStringLiteral("nothing typed");
                     }});
    auto before = std::make_shared<QStringList>();
    for (int k = 1; k <= 3; ++k)
        steps.push_back({QStringLiteral("language %1 on the page ").arg(k) + name, 5000,
                         [before] {
                             *before = page_texts();
                             // One language on from the present one, three times over, so the page
                             // ends in the language it had. The goal waits for different texts, so
                             // a page used here needs at least one text that differs between
                             // neighbouring languages.
                             const int lang = (set_language() + 1) % 3;
                             QAction* items[3] = {W()->Menu_Italiano, W()->Menu_Inglese, W()->Menu_Francese};
                             items[lang]->trigger();
                         },
                         [before](qint64) { return page_texts() != *before; },
                         [] { return "the page reads: " + page_texts().join(" | "); }});
    return steps;
}

// A page without numeric values (the analog outputs): one of its choices clicked, the
// choice still standing once the drive's value has been polled back, and the page's
// texts in each language.
std::vector<Step> use_choice_page(const _Page_Node* node)
{
    // Reuses the opening and language steps of use_page() and exchanges the typing step, at index
    // 1, for the choice of a radio button.
    std::vector<Step> steps = use_page(node);
    auto clicked = std::make_shared<QRadioButton*>(nullptr);
    steps[1] = {"choose an item on the page " + QString::fromUtf8(page_node_title(node, 1)), 5000,
                [clicked] {
                    Vpage* f = shown_page();
                    // Only a button that is not yet checked is of use, since a click on the
                    // checked one changes nothing. The empty list stands in when no page is shown,
                    // and the problem is then reported below.
                    for (QRadioButton* b : f ? f->findChildren<QRadioButton*>() : QList<QRadioButton*>())
                        if (b->isEnabled() && !b->isChecked() && b->isVisibleTo(f)) {
                            *clicked = b;
                            b->click();
                            return;
                        }
                    problem("no item to choose on the page");
                },
                [clicked](qint64 t) { return *clicked && (*clicked)->isChecked() && t >= 500; },
                [] { return QStringLiteral("the choice did not stay"); }};
    return steps;
}

// A page without a value to type: opened from the tree, shown for a few cycles (its
// timers poll the drive), and its texts in each language.
std::vector<Step> visit_page(const _Page_Node* node)
{
    // Takes the typing step out of use_page() and puts a wait in its place. At 600 ms the wait is
    // longer than the 100 ms of the opening step, to give the page's timers time to run.
    std::vector<Step> steps = use_page(node);
    steps.erase(steps.begin() + 1);  // no typing
    steps.insert(steps.begin() + 1, {"let the page poll " + QString::fromUtf8(page_node_title(node, 1)), 5000, [] {},
                                     [](qint64 t) { return shown_page() && t >= 600; }});
    return steps;
}

// Kill the simulator while connected and start it again: the program finds the drive,
// identifies it and reads the whole image again by itself.
std::vector<Step> simulator_restart()
{
    // The two steps prove that the program recovers by itself: Connect is not clicked again after
    // the restart.
    auto dropped = std::make_shared<bool>(false);
    return {
        {"kill the simulator while connected", 10000,
         [dropped] {
             walk->expect_link = false;
             *dropped = false;
             // SIGKILL gives the simulator no chance to close its socket, as in a crash. stop()
             // removes the socket file afterwards, so the program does not find the dead one.
             sim.stop(SIGKILL);
         },
         [dropped](qint64) { return *dropped = !link_up(); }, [] { return link_text(); }},
        {"start the simulator again and wait for the reconnect", 30000,
         [] {
             // The line, bus and further arguments are still those of the last start, so the
             // program meets the same drive again.
             if (!sim.start(sim.line))
                 walk->abort_walk("cannot start the simulator");
         },
         [](qint64) { return walk->expect_link = link_up() && KX2main_com_view().text == "COM - OK"; },
         [] { return link_text() + ", status \"" + KX2main_com_view().text + "\""; }},
    };
}

// The motor data editor from the main window's New Motor command: every motor type, a
// changed value marked "Modified", closing without saving, and its texts in each
// language.
std::vector<Step> motor_editor()
{
    std::vector<Step> s;
    // The click is sent through the event loop because its handler may stay in a modal loop until
    // the editor closes; called directly, it would keep this action from returning.
    auto open = [](const QString& name) {
        return Step{name, 5000, [] { QTimer::singleShot(0, W()->BitBtn_open_dati_motor_def, &QPushButton::click); },
                    [](qint64 t) { return t >= 200 && KX2motor_editor() && KX2motor_editor()->isVisible(); }};
    };
    // Declares the save question in the three languages before closing and answers No, so the
    // changed values are not written anywhere.
    auto close = [](const QString& name) {
        return Step{name, 5000,
                    [] {
                        {
                            std::lock_guard<std::mutex> g(allowed_lock);
                            allowed_texts = {QString::fromUtf8("Vuoi Salvare i  Dati su File ?"),
                                             QStringLiteral("Do you want to save Data on File ?"),
                                             QString::fromUtf8("Voulez vous Enregistrer les Donn\u00e9es dans un "
                                                               "Fichier?")};
                            allowed_answer = UI_ID_NO;
                        }
                        KX2motor_editor()->Menu_Chiudi->trigger();
                    },
                    [](qint64) { return KX2motor_editor() == nullptr; }};
    };
    s.push_back(open("motor editor: New Motor opens it"));
    s.push_back({"motor editor: every motor type", 5000,
                 [] {
                     // Goes from the last type to the first and so ends on item 0, whose sheet the
                     // goal waits for. setCurrentIndex() called by code does not send the
                     // activated() signal that a user's choice sends, so the handler is called by
                     // hand.
                     TKX2Form_load_motor* f = KX2motor_editor();
                     for (int i = f->ComboBox_motor_type->count() - 1; i >= 0; --i) {
                         f->ComboBox_motor_type->setCurrentIndex(i);
                         f->ComboBox_motor_typeChange();
                     }
                 },
                 [](qint64) {
                     TKX2Form_load_motor* f = KX2motor_editor();
                     return f->PageControl_mot->currentWidget() == f->TabSheet_set_dati_I;
                 }});
    s.push_back({"motor editor: a changed value shows Modified", 5000,
                 [] {
                     // Types 1000, or 1001 if the value is 1000 already. The same value again
                     // would not count as a change, and the goal waits for the change mark.
                     MemoUpDwx<std::uint16_t>* e = KX2motor_editor()->edit_at(220);
                     e->memo->setText(QString::number(*e->bound == 1000 ? 1001 : 1000));
                     QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
                     QApplication::sendEvent(e->memo, &press);
                 },
                 [](qint64) { return KX2motor_changed() && KX2motor_editor()->BitBtn_salva_dati_motor->isEnabled(); }});
    s.push_back(close("motor editor: close without saving"));
    const char* titles[3] = {"Dati Motore", "Motor Data", "Donn\u00e9es Moteur"};
    // The order 0, 2, 1 recurs all through the walk: Italian, French, English. It ends in English,
    // which later steps depend on where they compare with a single English text.
    for (int lang : {0, 2, 1}) {
        s.push_back({QStringLiteral("motor editor in language %1").arg(lang), 5000,
                     [lang] {
                         // The language is changed while the editor is closed; the editor is then
                         // opened anew and has to show its texts in that language from the start.
                         QAction* items[3] = {W()->Menu_Italiano, W()->Menu_Inglese, W()->Menu_Francese};
                         items[lang]->trigger();
                         QTimer::singleShot(0, W()->BitBtn_open_dati_motor_def, &QPushButton::click);
                     },
                     [lang, titles](qint64 t) {
                         return t >= 200 && KX2motor_editor() && KX2motor_editor()->isVisible() &&
                                KX2motor_editor()->GroupBox_dati_motore->title() == QString::fromUtf8(titles[lang]);
                     }});
        s.push_back(close(QStringLiteral("motor editor closes in language %1").arg(lang)));
    }
    return s;
}

// ---- remote control ----------------------------------------------------------------------

bool pc_has_control() { return !(KX2com_get_status().master & 0x02); }

// The remote button: control to the PC and back, as the drive reports it.
std::vector<Step> take_remote_control()
{
    // The button is a toggle, so control must not be with the PC when this runs. The goal asks
    // both sides: the button's own state and the drive's report, where bit 02h of the master word
    // means that the fieldbus has control.
    return {{"remote control: take it", 5000, [] { W()->SpeedButton_bus_remote->click(); },
             [](qint64) { return W()->SpeedButton_bus_remote->isChecked() && pc_has_control(); },
             [] { return QStringLiteral("fieldbus control bit %1").arg(pc_has_control() ? 0 : 1); }}};
}

// The same toggle the other way. Walks give control back before they go on to another drive, so
// the next one starts with the button released.
Step give_back_control()
{
    return {"remote control: give it back", 5000, [] { W()->SpeedButton_bus_remote->click(); },
            [](qint64) { return !W()->SpeedButton_bus_remote->isChecked() && !pc_has_control(); }};
}

// The button is given as a plain function that finds it, because the steps are built before the
// window exists. A lambda that captures something does not fit this parameter; the goal, a
// std::function, may capture.
Step click_until(const QString& name, QToolButton* (*button)(), std::function<bool()> goal)
{
    return {name, 5000, [button] { button()->click(); }, [goal](qint64) { return goal(); },
            [] { return QStringLiteral("drive state %1").arg(Qx.kx2.app.drive_state); }};
}

// Only sets the right and then waits for the window to enable the button by itself.
Step grant_remote_access()
{
    return {"grant the remote-control access right", 5000, [] { Qx.cm.access |= ACCESS_REMOTE; },
            [](qint64) { return W()->SpeedButton_bus_remote->isEnabled(); }};
}

// A drive without fieldbus: the virtual-input bar forces I.0; the languages with the bar shown.
std::vector<Step> remote_inputs()
{
    // The order is needed: the right enables the button, control enables the inputs, and the input
    // is released before control goes back, so that the drive is not left with a forced input. The
    // bar stays shown during the language steps.
    std::vector<Step> w;
    w.push_back(grant_remote_access());
    append(w, take_remote_control());
    w.push_back(click_until(
        "force input I.0", [] { return W()->SpeedButton_io[0]; },
        [] { return (KX2com_get_status().forced_inputs & 1) != 0; }));
    append(w, switch_languages());
    w.push_back(click_until(
        "release input I.0", [] { return W()->SpeedButton_io[0]; },
        [] { return (KX2com_get_status().forced_inputs & 1) == 0; }));
    w.push_back(give_back_control());
    return w;
}

// Declared here because remote_fieldbus() uses page steps that are defined further down.
std::vector<Step> factor_page(const _Page_Node* node, const char* dialog);
std::vector<Step> ds301_pdo_pages();
std::vector<Step> ds301_pages();
std::vector<Step> ds402_ctrl_pages();
std::vector<Step> ds402_mode_pages();
std::vector<Step> ds402_position_pages();
std::vector<Step> ds402_input_touch_pages();

// Every DS402 drive-profile page of a CANopen or EtherCAT drive whose control the PC
// holds, one edit each.
std::vector<Step> ds402_pages()
{
    // Needs control with the PC when it runs, since many of the controls are locked otherwise. The
    // order of the parts is free: each opens its own pages.
    std::vector<Step> w = ds402_ctrl_pages();
    append(w, ds402_mode_pages());
    append(w, ds402_position_pages());
    append(w, ds402_input_touch_pages());
    return w;
}
std::vector<Step> prfnet_map_pages();
std::vector<Step> prf_ident_alarm_pages(int bus);
std::vector<Step> prf_motion_pages(int bus);
std::vector<Step> prfnet_pos_page();
std::vector<Step> prf_pos_pages(int bus);

// A drive on a fieldbus: Power and Operation step it to operation enabled through the
// state machine of its profile, Power off disables it again.
std::vector<Step> remote_fieldbus(int bus)
{
    std::vector<Step> w;
    w.push_back(disconnect_drive());
    // Changed while disconnected. The new bus takes effect when serve_line() starts the simulator
    // again.
    w.push_back({QStringLiteral("the simulated drive gets fieldbus %1").arg(bus), 1000, [bus] { sim.bus = bus; },
                 [](qint64) { return true; }});
    // Profibus drives are of the QEM line; the CANopen drive is one too, so that the
    // DS402 pages are seen on QEM here and on BRANOL VEX under EtherCAT.
    const int line = bus == 5 || bus == 2 ? 2 : 0;
    append(w, serve_line(line));
    w.push_back(connect_drive(line));
    w.push_back(steady(500));
    append(w, take_remote_control());
    // The CANopen pages come after control was taken and before Power, so that their values can be
    // edited while the drive is not in operation.
    if (bus == 2) {
        append(w, factor_page(&KX2node_ds402_factor, "TKX2Form_can_factor_tool"));
        append(w, ds301_pdo_pages());
        append(w, ds301_pages());
        append(w, ds402_pages());
    }
    // The drive's state is followed through the profile: 3 after Power, 4 after Operation, and 2
    // when the same Power button is clicked again. Each step waits for the drive's report before
    // the next command goes out.
    w.push_back(click_until(
        "Power", [] { return W()->SpeedButton_bus_power; }, [] { return Qx.kx2.app.drive_state == 3; }));
    w.push_back(click_until(
        "Operation", [] { return W()->SpeedButton_bus_operative; }, [] { return Qx.kx2.app.drive_state == 4; }));
    w.push_back(wait_step("the mode toolbar and the control type shown", 300));
    w.push_back(click_until(
        "Power off", [] { return W()->SpeedButton_bus_power; }, [] { return Qx.kx2.app.drive_state == 2; }));
    w.push_back(give_back_control());
    return w;
}

std::vector<Step> factor_dialog_steps(const QString& name, const _Page_Node* node);
std::vector<Step> use_fbus_page(const _Page_Node* node);
QWidget* shown_fbus_page();

// Copies two bytes from a byte offset of image 0. memcpy() works at any offset, where a cast
// pointer would need an aligned address.
int kx2_image_word(std::size_t offset)
{
    std::uint16_t v;
    std::memcpy(&v, Qx.kx2.par[0].raw + offset, 2);
    return v;
}

// A Profidrive Control Setting page: opened from the tree, the other communication
// time-out reaction chosen.
std::vector<Step> prf_ctrl_var_page(const _Page_Node* node)
{
    const QString name = QString::fromUtf8(page_node_title(node, 1));
    std::vector<Step> w;
    w.push_back({"open the page " + name, 5000,
                 [node] {
                     if (QTreeWidgetItem* it = KX2tree_find_node(W()->TreeView_menu, node)) {
                         for (QTreeWidgetItem* p = it->parent(); p; p = p->parent())
                             p->setExpanded(true);
                         W()->TreeView_menu->setCurrentItem(it);
                     }
                 },
                 [node](qint64 t) { return Qx.kx2.cur_node[0] == node && shown_page() && t >= 100; }});
    // -1 until the action has found the combo, and no stored value is negative; the goal checks
    // for it, so a missing combo makes the step run out of time instead of passing.
    auto want = std::make_shared<int>(-1);
    w.push_back({"Control Setting: the other time-out reaction", 5000,
                 [want] {
                     if (auto* b = shown_page()->findChild<QComboBox*>("ComboBox_type_err_com")) {
                         *want = b->currentIndex() == 1 ? 0 : 1;
                         b->setCurrentIndex(*want);
                         // A choice made by code does not send activated(), the signal for a
                         // user's choice. Sending it by hand lets the page's handler write the
                         // value.
                         emit b->activated(*want);
                     }
                 },
                 [want](qint64 t) { return t >= 300 && *want >= 0 && kx2_image_word(7336) == *want; },
                 [] { return QStringLiteral("the reaction is %1").arg(kx2_image_word(7336)); }});
    return w;
}

// The Profidrive pages of a Profinet (bus 4, KESTA) or Profibus (bus 5, QEM) drive: the
// state page, the Control page with another operating mode that the drive then
// reports, the Control Setting page, and Power and Operation through the Profidrive
// state machine of the bus.
std::vector<Step> profidrive_walk(int bus)
{
    const int line = bus == 5 ? 2 : 0;
    const bool net = bus == 4;
    std::vector<Step> w;
    w.push_back(disconnect_drive());
    w.push_back({QStringLiteral("the simulated drive gets fieldbus %1").arg(bus), 1000, [bus] { sim.bus = bus; },
                 [](qint64) { return true; }});
    append(w, serve_line(line));
    w.push_back(connect_drive(line));
    w.push_back(steady(500));
    append(w, use_fbus_page(net ? &KX2node_prfnet_stm : &KX2node_prfbus_stm));
    // Looked at before Power, so the drive has to be in the first state of its machine. The text
    // is compared in English, which holds because the language steps of the page before end in
    // English.
    w.push_back({"Profidrive state page: the drive's state named", 5000, [] {},
                 [](qint64) {
                     // The cast gives null when another page is shown, and the goal then just
                     // stays false.
                     auto* f = dynamic_cast<TKX2Frame_Prf_stm*>(shown_fbus_page());
                     return f && f->Panel_state_machine_dat->text() == "Switching On Inhibited";
                 }});
    append(w, take_remote_control());
    append(w, use_fbus_page(net ? &KX2node_prfnet_ctrl : &KX2node_prfbus_ctrl));
    w.push_back({"Profidrive Control: the positioner mode, as the drive reports it", 5000,
                 [] {
                     // Item 1 of the combo has to come back as control type 2 and item 0 as 1. The
                     // status comes from the drive, so the goal proves the whole way there and
                     // back and not only the combo.
                     if (auto* f = dynamic_cast<TKX2Frame_Prf_Ctrl*>(shown_fbus_page())) {
                         f->ComboBox_modes_of_operation->setCurrentIndex(1);
                         emit f->ComboBox_modes_of_operation->activated(1);
                     }
                 },
                 [](qint64) { return KX2com_get_status().ctrl_type == 2; }});
    // Undoes the step before, so that the following pages find the drive in speed mode.
    w.push_back({"Profidrive Control: back to the speed mode", 5000,
                 [] {
                     if (auto* f = dynamic_cast<TKX2Frame_Prf_Ctrl*>(shown_fbus_page())) {
                         f->ComboBox_modes_of_operation->setCurrentIndex(0);
                         emit f->ComboBox_modes_of_operation->activated(0);
                     }
                 },
                 [](qint64) { return KX2com_get_status().ctrl_type == 1; }});
    append(w, prf_ctrl_var_page(net ? &KX2node_prfnet_ctrl_var : &KX2node_prfbus_ctrl_var));
    append(w, prf_ident_alarm_pages(bus));
    if (net)
        append(w, prfnet_map_pages());
    append(w, prf_motion_pages(bus));
    if (net)
        append(w, prfnet_pos_page());
    append(w, prf_pos_pages(bus));
    append(w, use_fbus_page(&KX2node_prfdrv_homing));
    append(w, visit_page(&KX2node_prfdrv_factor));
    // Works on the page opened by the visit_page() steps just before; it does not open the page
    // itself.
    append(w, factor_dialog_steps("Profidrive Factors", &KX2node_prfdrv_factor));
    w.push_back(click_until(
        "Power", [] { return W()->SpeedButton_bus_power; }, [] { return Qx.kx2.app.drive_state == 3; }));
    w.push_back(click_until(
        "Operation", [] { return W()->SpeedButton_bus_operative; }, [] { return Qx.kx2.app.drive_state == 4; }));
    w.push_back(click_until(
        "Power off", [] { return W()->SpeedButton_bus_power; }, [] { return Qx.kx2.app.drive_state == 2; }));
    w.push_back(give_back_control());
    return w;
}

// ---- the KX1 window ----------------------------------------------------------------------

void allow_save_question()
{
    // For the steps that leave a drive or a window, where the program may ask whether to save. The
    // answer No keeps the walk from writing files. It replaces whatever list was declared before.
    std::lock_guard<std::mutex> g(allowed_lock);
    allowed_texts = {QString::fromUtf8("Salvare i dati?"), "Save the data?",
                     QString::fromUtf8("Enregistrer les donn\u00e9es?")};
    allowed_answer = UI_ID_NO;
}

QStringList kx1_visible_texts()
{
    // The KX1 counterpart of visible_texts(): the same three kinds of text in the same order, and
    // an empty list without the window.
    QStringList t;
    if (!K())
        return t;
    t << K()->windowTitle();
    for (QMenu* m : K()->findChildren<QMenu*>())
        t << m->title();
    for (int i = 0; i < K()->TreeView_menu->topLevelItemCount(); ++i)
        t << K()->TreeView_menu->topLevelItem(i)->text(0);
    return t;
}

// The KX2 drive goes, a KX1 drive is served on a pty, and the family combo of the KX2
// window asks for the KX1 window.
// The encoder zeroing from the feedback page's command, against a drive whose power
// stage is off and whose feedback is an encoder with halls: the settings dialog in the
// three languages, the current confirmed, then the incremental wizard run to the
// in-position prompt, its texts in the three languages, Stop and Close.
// The feedback page of a drive with an encoder with halls: a value, a choice and a
// check box (each set back), the page in each language.
std::vector<Step> feedback_page()
{
    // Starts with the usual page steps and adds the page's own controls. encoder_zeroing() uses
    // the page again afterwards, so the last step leaves it open.
    std::vector<Step> s = use_page(&KX2node_mot_feedback);
    // Looks the page up at each call and can give null, when the page is not shown.
    auto frame = [] { return KX2mot_feedback_frame(0); };
    s.push_back({"feedback page: the sheet of the encoder with halls", 5000, nullptr, [frame](qint64) {
                     return frame() && frame()->PageControl_feedback_type->currentIndex() == 1 &&
                            frame()->Image_encoder_and_hall->isVisible();
                 }});
    // Item 1 first and then 0, so the input bit ends at 0. The goal reads bit 3 of the motor
    // options in image 0, which must equal the item.
    for (int item : {1, 0})
        s.push_back(
            {QStringLiteral("feedback page: encoder input %1").arg(item), 5000,
             [frame, item] {
                 QComboBox* c = frame()->input_hall.combo;
                 c->setCurrentIndex(item);
                 emit c->activated(item);
             },
             [item](qint64 t) { return t >= 300 && ((Qx.kx2.par[0].f.motor_options >> 3) & 1) == unsigned(item); }});
    // Each step is one click on the same check box, so the compensation has to be off at the
    // start: the first click turns it on and the second off again. The goal follows bit 2 of the
    // motor options.
    for (bool on : {true, false})
        s.push_back({on ? QStringLiteral("feedback page: cogging compensation on")
                        : QStringLiteral("feedback page: cogging compensation off"),
                     5000, [frame] { frame()->cog1.check.box->click(); },
                     [on](qint64 t) { return t >= 300 && bool((Qx.kx2.par[0].f.motor_options >> 2) & 1) == on; }});
    return s;
}

// The wizard stopped, and the drive has followed: until it reports its power stage off,
// the wizard's monitor disables Close again (a click on it then does nothing).
bool zeroing_stopped(qint64)
{
    // Used as a goal by both families, which is why the drive is asked through the wizard's
    // `family` object. The buttons are checked along with the prompt because the next step clicks
    // Close.
    return Form_Azzera_Enc->prompt() == TForm_Azzera_Base::Prompt::stopped && !Form_Azzera_Enc->running &&
           !Form_Azzera_Enc->family.drive().powered && Form_Azzera_Enc->BitBtn_start->isEnabled() &&
           Form_Azzera_Enc->BitBtn_close->isEnabled();
}

std::vector<Step> encoder_zeroing()
{
    std::vector<Step> s;
    s.push_back({"serve a drive with the power stage off and an encoder with halls", 100,
                 [] {
                     // Takes effect at the start inside serve_line() below and stays set, so the
                     // calibration steps after this walk find the same kind of drive.
                     sim.extra = {"--unpowered", "--feedback", "1"};
                 },
                 [](qint64) { return true; }});
    s.push_back(disconnect_drive());
    append(s, serve_line(0));
    s.push_back(connect_drive(0));
    s.push_back({"service access, as the password dialog gives it", 1000, [] { Qx.cm.access |= ACCESS_RESERVED; },
                 [](qint64) { return true; }});
    // The zeroing is a command of the feedback page.
    append(s, feedback_page());
    s.push_back({"zeroing button of the feedback page: the settings dialog opens", 5000,
                 [] {
                     TKX2Frame_mot_feedback* f = KX2mot_feedback_frame(0);
                     // A click on a disabled button does nothing at all, and the step would run
                     // out of time without a hint. The check names the cause.
                     if (!f || !f->cog1.zero->isVisible() || !f->cog1.zero->isEnabled()) {
                         problem("the feedback page shows no zeroing button");
                         return;
                     }
                     // Posted with the button as the receiver: should the button be destroyed
                     // before its turn, the click is dropped. The dialog's modal loop then runs
                     // outside this action.
                     QTimer::singleShot(0, f->cog1.zero, &QPushButton::click);
                 },
                 [](qint64) { return Form_Azzera_Enc_Ck && Form_Azzera_Enc_Ck->isVisible(); }});
    for (int lang : {0, 2, 1}) {
        s.push_back({QStringLiteral("settings dialog in language %1").arg(lang), 5000,
                     [lang] {
                         QAction* items[3] = {W()->Menu_Italiano, W()->Menu_Inglese, W()->Menu_Francese};
                         items[lang]->trigger();
                         // The menu changes the language of the program; the dialog that is
                         // already open gets its texts set again by this direct call.
                         azzera_ck_set_texts(Form_Azzera_Enc_Ck);
                     },
                     [lang](qint64 t) {
                         return t >= 300 && Form_Azzera_Enc_Ck &&
                                Form_Azzera_Enc_Ck->windowTitle() == msg3(msgz_ck_caption, unsigned(lang));
                     }});
    }
    s.push_back({"confirm the current", 5000,
                 [] {
                     {
                         std::lock_guard<std::mutex> g(allowed_lock);
                         allowed_texts.clear();
                         // Confirming the current shows a warning. Its text is declared in each
                         // language, and OK is the answer that lets the confirmation go through.
                         for (unsigned l = 0; l < 3; ++l)
                             allowed_texts << msg3(msgz_ck_warn_current, l);
                         allowed_answer = UI_ID_OK;
                     }
                     Form_Azzera_Enc_Ck->BitBtn_conferma_corrente->click();
                 },
                 [](qint64) { return Form_Azzera_Enc_Ck->BitBtn_continua->isEnabled(); }});
    s.push_back({"Continua: the incremental wizard opens", 5000,
                 [] {
                     {
                         std::lock_guard<std::mutex> g(allowed_lock);
                         // The warning has been shown once; from here on another showing counts as
                         // a problem.
                         allowed_texts.clear();
                     }
                     Form_Azzera_Enc_Ck->BitBtn_continua->click();
                 },
                 [](qint64) {
                     return Form_Azzera_Enc && Form_Azzera_Enc->isVisible() &&
                            Form_Azzera_Enc->BitBtn_start->isEnabled();
                 }});
    // Both signs are needed: the prompt tells that the rotor is in place, and the enabled button
    // that the next steps can stop the run.
    s.push_back({"Start: the rotor reaches its position", 20000, [] { Form_Azzera_Enc->BitBtn_start->click(); },
                 [](qint64) {
                     return Form_Azzera_Enc->prompt() == TForm_Azzera_Base::Prompt::in_position &&
                            Form_Azzera_Enc->BitBtn_stop->isEnabled();
                 },
                 [] { return "the procedure code reads " + Form_Azzera_Enc->Panel_deb1->text(); }});
    for (int lang : {0, 2, 1}) {
        s.push_back({QStringLiteral("zeroing wizard in language %1").arg(lang), 5000,
                     [lang] {
                         QAction* items[3] = {W()->Menu_Italiano, W()->Menu_Inglese, W()->Menu_Francese};
                         items[lang]->trigger();
                         azzera_enc_set_texts(*Form_Azzera_Enc);
                     },
                     [lang](qint64 t) {
                         return t >= 300 && Form_Azzera_Enc->windowTitle() == msg3(msgz_caption, unsigned(lang));
                     }});
    }
    // A named function as goal: it already has the parameter a goal needs.
    s.push_back({"Stop: the procedure ends", 10000, [] { Form_Azzera_Enc->BitBtn_stop->click(); }, zeroing_stopped});
    // The settings dialog stayed open behind the wizard; closing the wizard has to bring both to
    // an end.
    s.push_back({"close the wizard", 5000, [] { Form_Azzera_Enc->BitBtn_close->click(); },
                 [](qint64) { return Form_Azzera_Enc == nullptr && Form_Azzera_Enc_Ck == nullptr; }});
    s.push_back(steady(1000));
    return s;
}

std::vector<Step> switch_to_kx1()
{
    return {
        {"serve a KX1 drive on a pty instead of the KX2 drive", 10000,
         [] {
             // The KX2 link is about to lose its drive for good, so the drop is not a problem.
             walk->expect_link = false;
             sim.stop();
             // Bus, alarm word and further arguments stay as the steps before left them, so the
             // walks set those before they come here.
             if (!sim.start(0, true))
                 walk->abort_walk("cannot start the simulator");
         },
         [](qint64) { return !sim.kx1_port().empty(); }},
        {"device-type combo: KX1", 20000,
         [] {
             allow_save_question();
             // Set before the change begins. From the closing of the KX2 window to the showing of
             // the KX1 window there may be none, which tick() would otherwise treat as the end of
             // the program.
             walk->switching = true;
             // The user picks the first item of the combo.
             QTimer::singleShot(0, W()->ComboBox_DevType, [] {
                 QComboBox* c = W()->ComboBox_DevType;
                 c->setCurrentIndex(0);
                 emit c->activated(0);
             });
         },
         [](qint64) {
             // The KX2 window has to be gone as well, not just hidden by the new one.
             const bool shown = !W() && K() && K()->isVisible();
             if (shown)
                 walk->switching = false;
             return shown;
         }},
    };
}

Step kx1_drive_listed()
{
    // The goal does the choosing: as soon as the port appears in the list it is selected, and the
    // step ends when the combo really holds it. Until then it is asked again on each tick, since
    // the program fills the list by itself.
    return {"the simulated KX1 drive is listed and chosen", 10000, nullptr,
            [](qint64) {
                const QString port = QString::fromStdString(sim.kx1_port());
                if (K()->ComboBox_porta_com->findText(port) < 0)
                    return false;
                K()->ComboBox_porta_com->setCurrentText(port);
                return K()->ComboBox_porta_com->currentText() == port;
            },
            [] {
                QStringList items;
                for (int i = 0; i < K()->ComboBox_porta_com->count(); ++i)
                    items << K()->ComboBox_porta_com->itemText(i);
                return "the list shows " + items.join(", ") + ", the drive is on " +
                       QString::fromStdString(sim.kx1_port());
            }};
}

Step kx1_connect()
{
    // Works like connect_drive(): the assigned result arms the watch. The time-out text adds the
    // state of the simulator process, because a drive that has ended looks the same from the
    // link's side.
    return {"KX1: connect and read the whole image", 20000, [] { K()->BitBtn_connect->click(); },
            [](qint64) {
                return walk->expect_kx1_link =
                           kx1_link_up() && KX1main_com_view().text == "COM - OK" && !K()->BitBtn_connect->isEnabled();
            },
            [] { return kx1_link_text() + ", " + QString::fromStdString(sim.state()); }};
}

Step kx1_steady(int ms)
{
    // Arms the watch for the KX1 link at its start; the goal itself counts only the time.
    Step s = wait_step(QStringLiteral("the KX1 link stays up for %1 ms").arg(ms), ms);
    s.action = [] { walk->expect_kx1_link = true; };
    return s;
}

Step kx1_open_every_page()
{
    // The same method as for the KX2 tree: the tree is read when the step runs, the nodes are kept
    // instead of the items, and the page steps are queued in front of the rest.
    return {"KX1: collect the page tree", 1000,
            [] {
                std::vector<Step> pages;
                std::function<void(QTreeWidgetItem*, const QString&)> visit = [&](QTreeWidgetItem* item,
                                                                                  const QString& path) {
                    const _Page_Node* node = pagetree_item_node(item);
                    const QString name = path.isEmpty() ? item->text(0) : path + " / " + item->text(0);
                    pages.push_back({"KX1 page " + name, 5000,
                                     [node, name] {
                                         // Searched anew when the step runs, since an item found
                                         // while collecting may have been replaced.
                                         QTreeWidgetItem* it = KX1tree_find_node(K()->TreeView_menu, node);
                                         if (!it) {
                                             problem("the KX1 page tree lost the node of \"" + name + "\"");
                                             return;
                                         }
                                         for (QTreeWidgetItem* p = it->parent(); p; p = p->parent())
                                             p->setExpanded(true);
                                         it->setExpanded(true);
                                         K()->TreeView_menu->scrollToItem(it);
                                         K()->TreeView_menu->setCurrentItem(it);
                                     },
                                     [node](qint64 t) { return Qx.kx1.main.cur_node[0] == node && t >= 150; }});
                    for (int i = 0; i < item->childCount(); ++i)
                        visit(item->child(i), name);
                };
                QTreeWidget* tree = K()->TreeView_menu;
                for (int i = 0; i < tree->topLevelItemCount(); ++i)
                    visit(tree->topLevelItem(i), QString());
                say(QStringLiteral("      %1 pages").arg(pages.size()));
                walk->then(std::move(pages));
            },
            [](qint64) { return true; }};
}

// The KX1 pages in use: an edit, combos, switches and the system-state window.
Step kx1_show_page(const QString& name, _Page_Node* node)
{
    // Opens one page by its node. `name` is used for messages only, so callers can word it freely.
    // An unknown node is reported at once and the step then runs out of time.
    return {"KX1 open " + name, 5000,
            [node, name] {
                QTreeWidgetItem* it = KX1tree_find_node(K()->TreeView_menu, node);
                if (!it) {
                    problem("the KX1 page tree has no \"" + name + "\"");
                    return;
                }
                for (QTreeWidgetItem* p = it->parent(); p; p = p->parent())
                    p->setExpanded(true);
                K()->TreeView_menu->setCurrentItem(it);
            },
            [node](qint64 t) { return Qx.kx1.main.cur_node[0] == node && t >= 100; }};
}

std::vector<Step> kx1_use_pages()
{
    // The edits here are judged twice: the value in image 0 and an empty send queue. The queue has
    // to run empty before the next step so that no write is still waiting when another page is
    // opened.
    std::vector<Step> s;
    s.push_back({"KX1 reserved pages (the access the service switch gives)", 5000,
                 [] {
                     Qx.cm.access |= ACCESS_RESERVED;
                     // Fills the tree anew from its root list after the right was added, which
                     // brings the reserved pages in.
                     KX1tree_rebuild(K()->TreeView_menu, KX1tree_root_list, nullptr, 0);
                 },
                 [](qint64) { return KX1tree_find_node(K()->TreeView_menu, &KX1node_taglia_drive) != nullptr; }});
    s.push_back(kx1_show_page("Limits", &KX1node_limiti));
    s.push_back({"KX1 Limits: a current limit typed and sent", 5000,
                 [] {
                     auto* e = dynamic_cast<Descpage*>(page_of(&KX1node_limiti, 0))->edit<std::uint16_t>(0);
                     // Typed as the edit shows it: 95.0 with one decimal. The image holds it in
                     // tenths, so the goal looks for 950.
                     e->memo->setText(memoupdwx::format_value(95.0, 1));
                     QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
                     QApplication::sendEvent(e->memo, &press);
                 },
                 [](qint64) { return Qx.kx1.par[0].current_limit == 950 && KX1ser_queue_count() == 0; }});
    s.push_back(kx1_show_page("Alarm Mode", &KX1node_modo_allarmi));
    s.push_back({"KX1 Alarm Mode: over-voltage auto reset", 5000,
                 [] {
                     // Item 1 sets bit 0 of the drive's flag word. The signal is sent by hand
                     // because setCurrentIndex() does not raise it.
                     QComboBox* c = KX1modo_allarmi_of(0)->ComboBox_modo_al[0];
                     c->setCurrentIndex(1);
                     emit c->activated(1);
                 },
                 [](qint64) { return (Qx.kx1.par[0].loop_flags & 1) && KX1ser_queue_count() == 0; }});
    s.push_back(kx1_show_page("Alarm Memory", &KX1node_mem_alarm));
    // The first cell is no longer drawn in grey once the drive's entries are there, so the colour
    // serves as the sign. There is no action: the page reads the memory by itself.
    s.push_back({"KX1 Alarm Memory: the grid shows the drive's entries", 5000, nullptr, [](qint64) {
                     return KX1mem_alarm_of(0)->StringGrid_alarm->item(0, 0)->foreground().color() != ui_color(CL_GRAY);
                 }});
    s.push_back(kx1_show_page("Output", &KX1node_output));
    s.push_back({"KX1 Output: out 1 motor brake brings its tab", 5000,
                 [] {
                     QComboBox* c = KX1output_of(0)->ComboBox_outset[1];
                     // Output 1 set to item 4 has to bring the sheet with index 1 to the front.
                     c->setCurrentIndex(4);
                     emit c->activated(4);
                 },
                 [](qint64) { return KX1output_of(0)->PageControl_output->currentIndex() == 1; }});
    s.push_back(kx1_show_page("Field Bus", &KX1node_field_bus));
    s.push_back({"KX1 Field Bus: Modbus time-out alarm on and off", 5000,
                 [] {
                     QCheckBox* c = KX1field_bus_of(0)->CheckBox_mdb_timeout_enable;
                     // Clicked twice in one go, so two changes are sent and the setting ends as it
                     // was. That leaves nothing to compare but the queue, which has to empty.
                     c->click();
                     c->click();
                 },
                 [](qint64) { return KX1ser_queue_count() == 0; }});
    s.push_back(kx1_show_page("Reserved Setup", &KX1node_taglia_drive));
    s.push_back({"KX1 Reserved Setup: set the current size again", 5000,
                 [] { KX1taglia_of(0)->BitBtn_carica_drive->click(); },
                 [](qint64) { return KX1ser_queue_count() == 0; }});
    s.push_back(kx1_show_page("I2t Test", &KX1node_test_i2t));
    // The same check box is clicked in two steps: on, which the link's test flag has to confirm,
    // and off again, so the drive is not left in its test.
    s.push_back({"KX1 I2t Test: switch on", 5000,
                 [] { dynamic_cast<KX1test_i2t_page*>(page_of(&KX1node_test_i2t, 0))->CheckBox_test_I2t->click(); },
                 [](qint64) { return Qx.kx1.link.i2t_test.load() == 1 && KX1ser_queue_count() == 0; }});
    s.push_back({"KX1 I2t Test: switch off", 5000,
                 [] { dynamic_cast<KX1test_i2t_page*>(page_of(&KX1node_test_i2t, 0))->CheckBox_test_I2t->click(); },
                 [](qint64) { return Qx.kx1.link.i2t_test.load() == 0 && KX1ser_queue_count() == 0; }});
    s.push_back({"KX1 system state: open", 5000, [] { K()->BitBtn_stato->click(); },
                 [](qint64) { return KX1Form_allarmi && KX1Form_allarmi->isVisible(); }});
    // This window follows the language menu while it is open, without its texts being set by a
    // direct call.
    s.push_back({"KX1 system state: French", 5000, [] { K()->Menu_Francese->trigger(); },
                 [](qint64) { return KX1Form_allarmi->BitBtn_chiudi->text() == "Fermer"; }});
    s.push_back({"KX1 system state: English, close", 5000,
                 [] {
                     // English again before closing; the language steps further on expect to start
                     // from it.
                     K()->Menu_Inglese->trigger();
                     KX1Form_allarmi->BitBtn_chiudi->click();
                 },
                 [](qint64) { return !KX1Form_allarmi->isVisible(); }});
    return s;
}

// ---- KX1 feedback page, its zeroing and cogging windows --------------------------------

void allow(const QStringList& texts);

// The KX1 window in a language, then the texts of an open window set again.
std::vector<Step> kx1_window_languages(const QString& name, std::function<void()> set_texts,
                                       std::function<QString(unsigned)> expected, std::function<QString()> shown)
{
    // Three callers' functions are joined: `set_texts` refreshes the open window, `shown` reads
    // one of its texts and `expected` gives what it must be in a language. The window has to be
    // open before the first step and is still open after the last, in English.
    std::vector<Step> s;
    for (int lang : {0, 2, 1})
        s.push_back({QStringLiteral("%1 in language %2").arg(name).arg(lang), 5000,
                     [lang, set_texts] {
                         QAction* items[3] = {K()->Menu_Italiano, K()->Menu_Inglese, K()->Menu_Francese};
                         items[lang]->trigger();
                         set_texts();
                     },
                     [lang, expected, shown](qint64 t) { return t >= 200 && shown() == expected(unsigned(lang)); }});
    return s;
}

std::vector<Step> kx1_feedback_steps()
{
    // Static, so the lambdas reach it without a capture. It gets its value when the step runs;
    // while the list is being built there is no drive to read.
    static std::uint16_t type_before = 0;
    // Gives null while the page is not shown; the first goals check that, and the later steps rely
    // on the page staying open.
    auto frame = [] { return KX1mot_feedback_frame(0); };
    std::vector<Step> s;
    s.push_back({"KX1 feedback: service access (the zeroing buttons)", 1000, [] { Qx.cm.access |= ACCESS_RESERVED; },
                 [](qint64) { return true; }});
    s.push_back(kx1_show_page("Feedback", &KX1node_mot_feedback));
    s.push_back({"KX1 feedback: the page shows the drive's type", 5000, [] { type_before = Qx.kx1.par[0].motor_162; },
                 [frame](qint64) {
                     return frame() && frame()->feedback_type.combo->currentIndex() == int(Qx.kx1.par[0].motor_162);
                 }});
    // Every feedback type, sent to the drive; the sensorless tabs in turn.
    for (int type : {0, 2, 3, 4, 1}) {
        // The type goes to the drive and has to come to stand in the image, on the combo's sheet
        // and out of the queue. Type 1 comes last because the zeroing and cogging steps below run
        // with it.
        s.push_back({QStringLiteral("KX1 feedback: type %1").arg(type), 5000,
                     [frame, type] {
                         QComboBox* c = frame()->feedback_type.combo;
                         c->setCurrentIndex(type);
                         emit c->activated(type);
                     },
                     [frame, type](qint64 t) {
                         return t >= 300 && Qx.kx1.par[0].motor_162 == type &&
                                frame()->PageControl_feedback_type->currentIndex() == type && KX1ser_queue_count() == 0;
                     }});
        // Only type 4 has the inner tabs, so they are walked before the next type hides them; tab
        // 0 comes last and stays in front.
        if (type == 4)
            for (int tab : {1, 2, 0})
                s.push_back({QStringLiteral("KX1 feedback: sensorless tab %1").arg(tab), 5000,
                             [frame, tab] { frame()->PageControl_klm->setCurrentIndex(tab); },
                             [](qint64 t) { return t >= 250; }});
    }
    // Two clicks on one check box, which has to start unchecked. Bit 04h of the motor flags
    // follows it.
    for (bool on : {true, false})
        s.push_back({on ? QStringLiteral("KX1 feedback: cogging compensation on")
                        : QStringLiteral("KX1 feedback: cogging compensation off"),
                     5000, [frame] { frame()->cog1.check.box->click(); },
                     [on](qint64 t) {
                         return t >= 300 && bool(Qx.kx1.par[0].motor_flags & 0x04) == on && KX1ser_queue_count() == 0;
                     }});
    // Accepts either a hall reading or, while there is none, an electrical angle that is blank
    // too: both texts come from the same state of the drive and have to agree.
    s.push_back({"KX1 feedback: the hall state of the drive", 5000, nullptr, [frame](qint64) {
                     return frame()->Panel_encoder_and_hall_indice_hall_dat->text() != "-----" ||
                            frame()->Panel_angolo_elettrico_dat->text() == "-----";
                 }});

    // The incremental zeroing from the page's button, run to its position and stopped.
    s.push_back({"KX1 feedback: the zeroing button opens the settings dialog", 5000,
                 [frame] {
                     if (!frame()->cog1.zero->isVisible() || !frame()->cog1.zero->isEnabled()) {
                         problem("the KX1 feedback page shows no zeroing button");
                         return;
                     }
                     QTimer::singleShot(0, frame()->cog1.zero, &QPushButton::click);
                 },
                 [](qint64) { return Form_Azzera_Enc_Ck && Form_Azzera_Enc_Ck->isVisible(); }});
    s.push_back(
        {"KX1 zeroing: confirm the current", 5000,
         [] {
             // The three language versions of the warning are declared and answered with OK; the
             // next step clears the list again.
             allow({msg3(msgz_ck_warn_current, 0), msg3(msgz_ck_warn_current, 1), msg3(msgz_ck_warn_current, 2)});
             Form_Azzera_Enc_Ck->BitBtn_conferma_corrente->click();
         },
         [](qint64) { return Form_Azzera_Enc_Ck->BitBtn_continua->isEnabled(); }});
    s.push_back({"KX1 zeroing: Continua opens the wizard", 5000,
                 [] {
                     allow({});
                     Form_Azzera_Enc_Ck->BitBtn_continua->click();
                 },
                 [](qint64) {
                     return Form_Azzera_Enc && Form_Azzera_Enc->isVisible() &&
                            Form_Azzera_Enc->BitBtn_start->isEnabled();
                 }});
    s.push_back({"KX1 zeroing: Start, the rotor reaches its position", 20000,
                 [] { Form_Azzera_Enc->BitBtn_start->click(); },
                 [](qint64) {
                     return Form_Azzera_Enc->prompt() == TForm_Azzera_Base::Prompt::in_position &&
                            Form_Azzera_Enc->BitBtn_stop->isEnabled();
                 }});
    append(s, kx1_window_languages(
                  "KX1 zeroing wizard", [] { azzera_enc_set_texts(*Form_Azzera_Enc); },
                  [](unsigned l) { return msg3(msgz_caption, l); }, [] { return Form_Azzera_Enc->windowTitle(); }));
    // Esc stops the run wherever the keyboard is in the wizard, also in the offset edit
    // (shown for halls only), whose key filter keeps the key to itself.
    s.push_back({"KX1 zeroing: the wizard has the keyboard", 5000,
                 [] {
                     // The key in the next step goes to the widget that has the focus, so the
                     // wizard has to be the active window first.
                     Form_Azzera_Enc->activateWindow();
                     // The edit does not exist in each version of the wizard, so its pointer is
                     // checked before its memo is used. Where it is visible it gets the focus,
                     // which is the harder case for Esc.
                     QWidget* offset =
                         Form_Azzera_Enc->edit_hall_offset ? Form_Azzera_Enc->edit_hall_offset->memo : nullptr;
                     if (offset && offset->isVisible() && offset->isEnabled())
                         offset->setFocus();
                 },
                 [](qint64) { return QApplication::activeWindow() == Form_Azzera_Enc; }});
    s.push_back({"KX1 zeroing: Esc stops the run", 10000,
                 [] {
                     QWidget* f = Form_Azzera_Enc->focusWidget();
                     // The key goes to the focused widget, or to the window itself when nothing in
                     // it has the focus. keyClick() sends press and release straight to that
                     // widget, without the window system.
                     QTest::keyClick(f ? f : static_cast<QWidget*>(Form_Azzera_Enc), Qt::Key_Escape);
                 },
                 zeroing_stopped});
    s.push_back({"KX1 zeroing: close the wizard", 5000, [] { Form_Azzera_Enc->BitBtn_close->click(); },
                 [](qint64) { return Form_Azzera_Enc == nullptr && Form_Azzera_Enc_Ck == nullptr; },
                 [] {
                     // Closing depends on no other dialog being in the way, so the time-out text
                     // names the one on top.
                     QWidget* m = QApplication::activeModalWidget();
                     return QStringLiteral("the wizard %1, its check window %2; on top: %3 \"%4\"")
                         .arg(Form_Azzera_Enc ? "open" : "gone", Form_Azzera_Enc_Ck ? "open" : "gone",
                              m ? m->metaObject()->className() : "nothing", m ? m->windowTitle() : QString());
                 }});
    s.push_back(kx1_steady(500));

    // The cogging acquisition from the page's button, to its end.
    s.push_back({"KX1 feedback: the acquisition button opens the warning", 5000,
                 [frame] { QTimer::singleShot(0, frame()->cog1.acquire, &QPushButton::click); },
                 [](qint64) { return Form_tar_cog_ck && Form_tar_cog_ck->isVisible(); }});
    append(s, kx1_window_languages(
                  "KX1 cogging warning", [] { cog_ck_set_texts(Form_tar_cog_ck); },
                  [](unsigned l) { return msg3(msgc_cog_acquisition, l); },
                  [] { return Form_tar_cog_ck->windowTitle(); }));
    s.push_back(
        {"KX1 cogging: Continua opens the acquisition", 5000, [] { Form_tar_cog_ck->BitBtn_continua->click(); },
         [](qint64) { return Form_tar_cog && Form_tar_cog->isVisible() && Form_tar_cog->BitBtn_start->isEnabled(); }});
    // `largest` above 0 tells that the table was filled with something other than zeros; the
    // prompt alone only tells that the run is over.
    s.push_back(
        {"KX1 cogging: Start acquires the table", 30000, [] { Form_tar_cog->BitBtn_start->click(); },
         [](qint64) { return Form_tar_cog->prompt() == TForm_tar_cog::Prompt::done && Form_tar_cog->largest > 0; },
         [] { return "the message reads " + Form_tar_cog->RichEdit_taratura->toPlainText(); }});
    append(s, kx1_window_languages(
                  "KX1 cogging acquisition", [] { tar_cog_set_texts(Form_tar_cog); },
                  [](unsigned l) { return msg3(msgc_cog_caption, l); }, [] { return Form_tar_cog->windowTitle(); }));
    s.push_back({"KX1 cogging: close the acquisition", 5000, [] { Form_tar_cog->BitBtn_close->click(); },
                 [](qint64) { return !Form_tar_cog && !Form_tar_cog_ck; }});
    s.push_back({"KX1 feedback: the viewer shows the table", 5000,
                 [frame] { QTimer::singleShot(0, frame()->cog1.data, &QPushButton::click); },
                 [](qint64) { return Form_cog_dat && Form_cog_dat->isVisible() && Form_cog_dat->largest > 0; }});
    // Right after opening, the range is taken to cover more than the largest value; one zoom step
    // has to bring its upper end below 1.5 times that value.
    s.push_back({"KX1 cogging data: zoom in", 5000, [] { Form_cog_dat->BitBtn2_zoom_in->click(); },
                 [](qint64) { return Form_cog_dat->range_max() < 1.5 * Form_cog_dat->largest; }});
    append(s, kx1_window_languages(
                  "KX1 cogging data", [] { cog_dat_set_texts(Form_cog_dat); },
                  [](unsigned l) { return msg3(msgc_cog_data, l); }, [] { return Form_cog_dat->windowTitle(); }));
    s.push_back({"KX1 cogging data: close", 5000, [] { Form_cog_dat->BitBtn_close->click(); },
                 [](qint64) { return !Form_cog_dat; }});
    s.push_back(
        {"KX1 feedback: the drive's type as before", 5000,
         [frame] {
             QComboBox* c = frame()->feedback_type.combo;
             // Sets the type remembered at the start, so the steps after this function find the
             // drive as they would without it.
             c->setCurrentIndex(type_before);
             emit c->activated(type_before);
         },
         [](qint64 t) { return t >= 300 && Qx.kx1.par[0].motor_162 == type_before && KX1ser_queue_count() == 0; }});
    s.push_back(kx1_steady(500));
    return s;
}

// ---- KX1 block diagrams ------------------------------------------------------------------

Uimage* kx1_diagram_image()
{
    // Finds the diagram by its object name on the page of image 0; null when the page or the
    // picture is not there.
    Vpage* p = page_of(&KX1node_inout_control, 0);
    return p ? p->findChild<Uimage*>("Image_block_control") : nullptr;
}

// The mouse on the diagram of the Control Set page: a move to a point of a block, then
// the button (a click, or a double-click) there.
void kx1_mouse_on(const _Blk_Rec& b, int dx, int dy, QEvent::Type button)
{
    // Sends the events straight to the picture: first the move, so that the diagram knows the
    // block under the pointer, then the button. A plain click is sent as the release alone; a
    // double-click as the double-click event followed by its release.
    Uimage* img = kx1_diagram_image();
    if (!img) {
        problem("the Control Set page shows no diagram");
        return;
    }
    // From block to picture coordinates: the diagram's origin, the block's own place and the point
    // inside the block. With an origin of 10, a block at 200 and dx of 20, the x is 230.
    const QPointF at(KX1blk_view.ox[0] + b.x + dx, KX1blk_view.oy[0] + b.y + dy);
    QMouseEvent move(QEvent::MouseMove, at, img->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(img, &move);
    if (button == QEvent::MouseButtonDblClick) {
        QMouseEvent dbl(button, at, img->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(img, &dbl);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, at, img->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(img, &release);
}

bool kx1_block_dialog_open()
{
    // The dialog is modal, so the active modal widget is compared by its object name.
    QWidget* m = QApplication::activeModalWidget();
    return m && m->objectName() == "TKX1Form_block_dat";
}

std::vector<Step> kx1_block_steps()
{
    std::vector<Step> s;
    s.push_back(kx1_show_page("Control Set", &KX1node_inout_control));
    // The first block of the diagram that belongs to control type 0, 1 and 2. The goal compares
    // the pointers, which tells that the list of the right diagram is in use.
    const _Blk_Rec* firsts[3] = {&KX1blk_aux_speed, &KX1blk_torque, &KX1blk_gear_box};
    // Ends with type 0, whose diagram the mouse steps below click on.
    for (int type : {2, 1, 0})
        s.push_back({QStringLiteral("KX1 Control Set: control type %1").arg(type), 5000,
                     [type] {
                         Vpage* p = page_of(&KX1node_inout_control, 0);
                         auto* c = p ? p->findChild<QComboBox*>("ComboBox_type_control") : nullptr;
                         if (!c) {
                             problem("the Control Set page has no control-type combo");
                             return;
                         }
                         c->setCurrentIndex(type);
                         emit c->activated(type);
                         // Pictures are saved only when the variable names a folder; without it
                         // the walk does the same steps and writes none. The language is part of
                         // the name, so runs in different languages do not overwrite each other.
                         if (const char* dir = std::getenv("VANTREL_SHOTS"))
                             p->grab().save(
                                 QString::fromLocal8Bit(dir) +
                                 QStringLiteral("/smoke_kx1_control_%1_%2.png").arg(type).arg(set_language()));
                     },
                     [type, firsts](qint64) {
                         return Qx.kx1.par[0].ctrl_mode == type && KX1blk_diagrams[type].list[0] == firsts[type] &&
                                KX1ser_queue_count() == 0;
                     }});
    auto wanted = std::make_shared<std::uint16_t>(0);
    s.push_back({"KX1 Control Set: a main speed source clicked and sent", 5000,
                 [wanted] {
                     std::uint16_t now;
                     // One source on from the present one, wrapping at three, so the click is a
                     // real change: 2 becomes 0.
                     std::memcpy(&now, kx1par_bytes(Qx.kx1.par[0]) + KX1BLK_MAIN_SOURCE, 2);
                     *wanted = std::uint16_t((now + 1) % 3);
                     const _Blk_Rec& b = KX1blk_main_speed;
                     const int top = 21, bottom = b.height - 5;
                     // The block lists its three sources in rows of equal height between `top` and
                     // `bottom`. The middle of row n lies (2n + 1) sixths down: 1/6, 3/6 and 5/6
                     // for rows 0, 1 and 2.
                     kx1_mouse_on(b, 20, top + (2 * *wanted + 1) * (bottom - top) / 6, QEvent::MouseButtonRelease);
                 },
                 [wanted](qint64) {
                     std::uint16_t now;
                     std::memcpy(&now, kx1par_bytes(Qx.kx1.par[0]) + KX1BLK_MAIN_SOURCE, 2);
                     return now == *wanted && KX1ser_queue_count() == 0;
                 }});
    // The double-click opens a modal dialog, so the whole mouse action is posted and runs after
    // this step's action has returned.
    s.push_back(
        {"KX1 Control Set: double-click on the speed regulator", 5000,
         [] { QTimer::singleShot(0, [] { kx1_mouse_on(KX1blk_speed_reg, 30, 30, QEvent::MouseButtonDblClick); }); },
         [](qint64) { return kx1_block_dialog_open(); }});
    auto kp = std::make_shared<std::uint16_t>(0);
    s.push_back({"KX1 block data: a speed Kp typed and sent", 5000,
                 [kp] {
                     // The dialog shows the same page object a tree page would, registered under
                     // its node, so page_of() finds it although the tree still stands on Control
                     // Set.
                     auto* page = dynamic_cast<Descpage*>(page_of(&KX1node_pid_vel, 0));
                     if (!page) {
                         problem("the block-data dialog shows no Speed Regulator page");
                         return;
                     }
                     *kp = std::uint16_t(Qx.kx1.par[0].speed_kp % 3000 + 1);
                     // The value typed is the present one taken modulo 3000 plus 1. It lies
                     // between 1 and 3000 and differs from the present one in each case: 2999
                     // gives 3000, and 3000 gives 1.
                     auto* e = page->edit<std::uint16_t>(0);
                     e->memo->setText(QString::number(*kp));
                     QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
                     QApplication::sendEvent(e->memo, &press);
                     if (const char* dir = std::getenv("VANTREL_SHOTS"))
                         QApplication::activeModalWidget()->grab().save(
                             QString::fromLocal8Bit(dir) +
                             QStringLiteral("/smoke_kx1_block_dat_%1.png").arg(set_language()));
                 },
                 [kp](qint64) { return Qx.kx1.par[0].speed_kp == *kp && KX1ser_queue_count() == 0; }});
    s.push_back({"KX1 block data: close", 5000,
                 [] {
                     if (KX1Form_block_dat)
                         KX1Form_block_dat->BitBtn_close->click();
                 },
                 [](qint64) { return !kx1_block_dialog_open() && !KX1Form_block_dat; }});
    s.push_back(kx1_show_page("Notch Filter", &KX1node_filtro_notch));
    // Two clicks, so the filter ends as it began. Nothing but the empty queue is checked, since
    // the starting state is not known here.
    for (int k = 0; k < 2; ++k)
        s.push_back({QStringLiteral("KX1 Notch Filter: switch %1").arg(k ? "back" : "over"), 5000,
                     [] {
                         Vpage* p = page_of(&KX1node_filtro_notch, 0);
                         if (auto* c = p ? p->findChild<QCheckBox*>("CheckBox_enable_filtro_notch") : nullptr)
                             c->click();
                         else
                             problem("the Notch Filter page has no switch");
                     },
                     [](qint64) { return KX1ser_queue_count() == 0; }});
    for (_Page_Node* node : {&KX1node_fpb_iq, &KX1node_pid_cor, &KX1node_pid_pos, &KX1node_pid_vel})
        s.push_back(kx1_show_page(QString::fromUtf8(node->title[1]), node));
    return s;
}

std::vector<Step> kx1_switch_languages()
{
    auto before = std::make_shared<QStringList>();
    std::vector<Step> steps;
    // Fixed, not read from the settings: the steps are built before they run, and those before
    // them leave the program in English. From another language one of the steps would choose the
    // present one, and its goal would wait for a change that cannot come.
    const int first = 1;
    for (int k = 1; k <= 3; ++k) {
        const int lang = (first + k) % 3;
        const char* names[3] = {"Italiano", "English", "Fran\u00e7ais"};
        steps.push_back({QStringLiteral("KX1 language menu: %1").arg(QString::fromUtf8(names[lang])), 5000,
                         [before, lang] {
                             *before = kx1_visible_texts();
                             QAction* items[3] = {K()->Menu_Italiano, K()->Menu_Inglese, K()->Menu_Francese};
                             items[lang]->trigger();
                         },
                         [before, lang](qint64) { return SetDat.language == lang && kx1_visible_texts() != *before; },
                         [] { return "the texts read: " + kx1_visible_texts().join(" | "); }});
    }
    return steps;
}

Step kx1_disconnect()
{
    return {"KX1: disconnect", 10000,
            [] {
                // The order counts: the watch is lowered and the save question declared before the
                // click that makes both happen.
                walk->expect_kx1_link = false;
                allow_save_question();
                K()->BitBtn_disconnect->click();
            },
            [](qint64) {
                // Done when the receive thread has closed the port too.
                return Qx.kx1.link.tx_state.load() != 2 && !KX1ser_port_open() && K()->BitBtn_connect->isEnabled() &&
                       KX1main_com_view().text == "COM - OFF";
            },
            [] { return kx1_link_text(); }};
}

std::vector<Step> kx1_exit_program()
{
    // The program is ended in two steps: the window closes, then the process goes. Triggering Exit
    // through the event loop lets the action return before the window is torn down.
    return {
        {"KX1: Exit from the File menu", 15000,
         [] {
             walk->expect_kx1_link = false;
             allow_save_question();
             // Set before Exit is triggered; after it, a missing window is no longer a failure.
             walk->finished = true;
             QTimer::singleShot(0, K()->Menu_Exit, &QAction::trigger);
         },
         [](qint64) { return K() == nullptr; }},
        {"the program ends", 15000, nullptr, [](qint64) { return false; }},
    };
}

// ---- service windows ---------------------------------------------------------------------

// The dialog shown modally over the main window (which the launcher itself runs modally).
QWidget* modal()
{
    // Counts the main window as "no dialog", so that callers can ask !modal() whether everything
    // above it has closed.
    QWidget* m = QApplication::activeModalWidget();
    return m == W() ? nullptr : m;
}
// Compares object names, because several dialogs are reached here without their class.
bool modal_is(const char* name) { return modal() && modal()->objectName() == name; }

void allow(const QStringList& texts)
{
    // Declares texts that are to be answered with OK; an empty list declares none. Text list and
    // answer change under one lock, since on_message_box() reads them together.
    std::lock_guard<std::mutex> g(allowed_lock);
    allowed_texts = texts;
    allowed_answer = UI_ID_OK;
}

void set_language_menu(int lang)
{
    // Goes through the menu item, as a user does, so that all that follows a language change
    // follows here too. `lang` has to be 0 to 2.
    QAction* items[3] = {W()->Menu_Italiano, W()->Menu_Inglese, W()->Menu_Francese};
    items[lang]->trigger();
}

// Used by many windows of both families. The words are plain ASCII and can be compared with a
// QString directly.
const char* const close_texts[3] = {"Chiudi", "Close", "Fermer"};

// A modal dialog opened by a menu item: opened after the step's action returns, so that
// its modal loop runs under the walk's own timer.
Step open_modal(const QString& name, QAction* (*item)(), const char* object)
{
    // `item` is a function and not the action itself, because the window does not exist yet when
    // the steps are built. The goal goes by the dialog's object name.
    return {name, 5000, [item] { QTimer::singleShot(0, item(), &QAction::trigger); },
            [object](qint64) { return modal_is(object); },
            [] { return QStringLiteral("the modal window is \"%1\"").arg(modal() ? modal()->objectName() : ""); }};
}

std::vector<Step> about_and_password()
{
    std::vector<Step> s;
    s.push_back(open_modal(
        "About: open", [] { return W()->Menu_Ver_Drive; }, "Form_AboutBox"));
    s.push_back({"About: shows the release, OK closes it", 5000,
                 [] {
                     // A wrong or missing text is reported, but the dialog is still closed below,
                     // so the steps after it are not blocked by it. The text has to be kept in
                     // step with the program's release.
                     auto* v = modal()->findChild<QLabel*>("Panel_ver");
                     if (!v || v->text() != "Software Release Version: 4.11")
                         problem("the About box reads \"" + (v ? v->text() : QString()) + "\"");
                     modal()->findChild<QPushButton*>("BitBtn_ok")->click();
                 },
                 [](qint64) { return !modal(); }});
    s.push_back(open_modal(
        "Password: open", [] { return W()->Menu_Password; }, "Form_Password"));
    s.push_back({"Password: the service code", 5000,
                 [] {
                     // Declared before the button is clicked, since the box comes from inside the
                     // click.
                     allow({QString::fromUtf8("Password  Corretta !"), "Correct Password !", "Mot de Passe Correct"});
                     modal()->findChild<QLineEdit*>("Password")->setText("TRW2946");
                     modal()->findChild<QPushButton*>("BitBtn1")->click();
                 },
                 [](qint64) {
                     // Waits for all the effects of the code: the right itself, the reserved page
                     // in the tree and the Monitor menu in view.
                     return !modal() && (Qx.cm.access & ACCESS_RESERVED) &&
                            KX2tree_find_node(W()->TreeView_menu, &KX2node_taglia_drive) &&
                            W()->Menu_Monitor->menuAction()->isVisible();
                 }});
    return s;
}

// A modeless service window: open it, use it, switch the language twice, close it.
std::vector<Step> modeless(const QString& name, std::function<void()> open, std::function<QWidget*()> window,
                           std::function<bool()> used, std::function<QPushButton*()> close_button)
{
    std::vector<Step> s;
    // `used` is asked only once the window exists and is visible, so it may use the window's
    // members without a check.
    s.push_back({name + ": open and use", 10000, open,
                 [window, used](qint64) { return window() && window()->isVisible() && used(); }});
    // Two language changes per window. Three windows are walked this way one after the other, six
    // changes in all, so the program ends in the language it began with.
    for (int k = 1; k <= 2; ++k)
        s.push_back({name + QStringLiteral(": language %1").arg(k), 5000,
                     [] { set_language_menu((SetDat.language + 1) % 3); },
                     [close_button](qint64) {
                         // A window without a close button has no text to compare here and passes;
                         // the language is changed all the same.
                         return !close_button() || close_button()->text() == close_texts[SetDat.language];
                     }});
    s.push_back({name + ": close", 5000,
                 [window, close_button] {
                     // Without a button of its own, the window is closed as by its frame. The goal
                     // asks only for the hidden window, so the object has to outlive its closing.
                     if (close_button())
                         close_button()->click();
                     else
                         window()->close();
                 },
                 [window](qint64) { return !window()->isVisible(); }});
    return s;
}

std::vector<Step> service_windows()
{
    std::vector<Step> s;
    append(s, about_and_password());
    append(s, modeless(
                  "Monitor I2t", [] { W()->Menu_MonitorI2t->trigger(); },
                  [] { return static_cast<QWidget*>(KX2Form_monitor_I2t); },
                  [] {
                      // A reading has come when the text ends with the degree sign and does not
                      // begin with a dash.
                      return KX2Form_monitor_I2t->Panel_I2t_drive->text().endsWith(QString::fromUtf8(" \u00B0")) &&
                             !KX2Form_monitor_I2t->Panel_I2t_drive->text().startsWith("-");
                  },
                  [] { return KX2Form_monitor_I2t ? KX2Form_monitor_I2t->BitBtn_close : nullptr; }));
    append(s, modeless(
                  "Terminal",
                  [] {
                      // the terminal's menu item shows only in the debug service mode: its handler
                      KX2main_Menu_TerminalClick(W());
                      // Posted with a delay, so that the window has been shown before the key
                      // arrives. The pointer is checked again then, because the window may have
                      // gone.
                      QTimer::singleShot(100, [] {
                          if (!KX2Form_terminal)
                              return;
                          // a key typed in the text area goes to the drive, which echoes it
                          QKeyEvent key(QEvent::KeyPress, Qt::Key_V, Qt::NoModifier, "v");
                          QCoreApplication::sendEvent(KX2Form_terminal->RichEdit_ser_rx, &key);
                      });
                  },
                  [] { return static_cast<QWidget*>(KX2Form_terminal); },
                  [] {
                      // The first text comes from the drive by itself, the letter is the echo of
                      // the key; together they prove both directions.
                      const QString t = KX2Form_terminal->RichEdit_ser_rx->toPlainText();
                      return t.contains("console line") && t.contains("v");
                  },
                  [] { return static_cast<QPushButton*>(nullptr); }));
    append(s, modeless(
                  "System state", [] { W()->BitBtn_stato->click(); },
                  [] { return static_cast<QWidget*>(KX2Form_allarmi); },
                  [] { return KX2Form_allarmi->Panel_alarm->text() == "DRIVE - OK"; },
                  [] { return KX2Form_allarmi ? KX2Form_allarmi->BitBtn_close : nullptr; }));
    s.push_back({"Generic data: edit a word at the service level", 5000,
                 [] {
                     QTreeWidgetItem* it = KX2tree_find_node(W()->TreeView_menu, &KX2node_data_var);
                     // Opens the branch above the page as well; the page is not opened in this
                     // step if the node is missing, and the goal then runs out of time.
                     if (it) {
                         it->parent()->setExpanded(true);
                         W()->TreeView_menu->setCurrentItem(it);
                     }
                 },
                 [](qint64) {
                     TKX2Frame_data_var* f = KX2datavar_frame(0);
                     if (!f || !f->StringGrid_data_var->isEnabled())
                         return false;
                     // The goal does the edit, once the grid is enabled. It may run on several
                     // ticks, which does no harm because it writes the same text again: "12ab" has
                     // to arrive as the word 12ABh.
                     f->StringGrid_data_var->item(2, 2)->setText("12ab");
                     KX2datavar_commit_cell(f, 2, 2);
                     return Qx.kx2.par[0].f.generic_data[5] == 0x12AB;
                 }});
    return s;
}

void append(std::vector<Step>& to, std::vector<Step> steps);

// The oscilloscope's scale and cursor pages and its PID window: a fixed scale typed in,
// back to automatic, the cursors on; the PID window with a gain typed, the generator on
// with a current wave and off again, its three languages, closed.
std::vector<Step> oscilloscope_pages()
{
    // Needs the oscilloscope open and its capture stopped, as oscilloscope_window() leaves it.
    std::vector<Step> s;
    s.push_back({"Oscilloscope: scale page, channel 1 fixed at 1500", 5000,
                 [] {
                     TForm_Oscx* w = Form_Oscx;
                     w->PageControl_scope->setCurrentWidget(w->TabSheet_scala);
                     w->RadioButton_scala_fix[0]->click();
                     w->edit_scale_max[0]->memo->setText(QStringLiteral("1500"));
                     // Leaving the edit is what commits the typed text here, so the handler for
                     // that is called directly. The scale then has to be marked fixed and hold
                     // 1500.
                     w->edit_scale_max[0]->on_memo_exit();
                 },
                 [](qint64) {
                     return Form_Oscx && oscx_plot()->scales.channel[0].fixed == 1 &&
                            oscx_plot()->scales.channel[0].set_max == 1500.0;
                 }});
    s.push_back({"Oscilloscope: scale page, channel 1 automatic again", 5000,
                 [] { Form_Oscx->RadioButton_scala_aut[0]->click(); },
                 [](qint64) {
                     return Form_Oscx && oscx_plot()->scales.channel[0].fixed == 0 &&
                            !Form_Oscx->edit_scale_max[0]->memo->isEnabled();
                 }});
    s.push_back({"Oscilloscope: cursor page, value and time cursors on", 5000,
                 [] {
                     TForm_Oscx* w = Form_Oscx;
                     w->PageControl_scope->setCurrentWidget(w->TabSheet_cursori);
                     // Clicked only when not checked yet: a click on a checked box would turn the
                     // cursor off.
                     if (!w->CheckBox_cursor_asseY->isChecked())
                         w->CheckBox_cursor_asseY->click();
                     if (!w->CheckBox_cursor_asseT->isChecked())
                         w->CheckBox_cursor_asseT->click();
                 },
                 [](qint64) {
                     return Form_Oscx && Form_Oscx->Panel_cursor_y1[0]->text() != "-----" &&
                            Form_Oscx->Panel_cursor_time_dt->text() != "-----";
                 }});
    s.push_back({"Oscilloscope: PID window opens", 5000, [] { Form_Oscx->BitBtn_PID->click(); },
                 [](qint64) { return Form_Oscx_PID && Form_Oscx_PID->isVisible(); }});
    s.push_back({"PID window: the speed Kp typed as it is", 5000,
                 [] {
                     Form_Oscx_PID->PageControl_pid->setCurrentIndex(1);
                     MemoUpDwx<std::uint16_t>* e = Form_Oscx_PID->edit_gain[3];
                     // Types the value that is there already, so the way of the input is walked
                     // without changing the drive.
                     e->memo->setText(QString::number(Qx.kx2.par[0].f.speed_kp));
                     e->on_memo_exit();
                 },
                 [](qint64) { return Form_Oscx_PID && Form_Oscx_PID->edit_gain[3]->memo->isEnabled(); }});
    // One click has three effects to wait for: the generator flag, the enabled wave combo and a
    // running capture.
    s.push_back({"PID window: generator on, the scope on the speed preset", 5000,
                 [] { Form_Oscx_PID->CheckBox_waveg_enable->click(); },
                 [](qint64) {
                     return Qx.osc.stream.wave_on.load() && Form_Oscx_PID->ComboBox_waveg_type->isEnabled() &&
                            Qx.osc.stream.capturing.load();
                 }});
    s.push_back({"PID window: square current wave", 5000,
                 [] {
                     // Item 3 has to be stored as the wave type, and with it the period that goes
                     // with this wave.
                     Form_Oscx_PID->ComboBox_waveg_type->setCurrentIndex(3);
                     emit Form_Oscx_PID->ComboBox_waveg_type->activated(3);
                 },
                 [](qint64) { return SetDat.gen_type == 3 && SetDat.gen_period == 2; }});
    s.push_back(
        {"PID window: generator off", 5000, [] { Form_Oscx_PID->CheckBox_waveg_enable->click(); },
         [](qint64) { return !Qx.osc.stream.wave_on.load() && !Form_Oscx_PID->ComboBox_waveg_type->isEnabled(); }});
    for (int k = 1; k <= 3; ++k)
        s.push_back({QStringLiteral("PID window: language %1").arg(k), 5000,
                     [] {
                         // The window takes the language when it is shown again.
                         set_language_menu((SetDat.language + 1) % 3);
                         // hide() and show() at once: the window reads its texts when it is shown.
                         // Three rounds lead back to the starting language.
                         Form_Oscx_PID->hide();
                         Form_Oscx_PID->show();
                     },
                     [](qint64) {
                         const char* const titles[3] = {"Regolatori PID", "PID Regulators", "R\u00e9gulateurs PID"};
                         return Form_Oscx_PID &&
                                Form_Oscx_PID->windowTitle() == QString::fromUtf8(titles[SetDat.language]);
                     }});
    s.push_back({"PID window: close", 5000, [] { Form_Oscx_PID->BitBtn_Close->click(); },
                 [](qint64) { return Form_Oscx_PID && !Form_Oscx_PID->isVisible(); }});
    return s;
}

// The oscilloscope: open it from the main window, start a capture, a one-shot record by
// Force Trigger, stop, switch the language twice, close.
std::vector<Step> oscilloscope_window()
{
    // The parts build on each other: the PID and scale pages need a window that is open and has
    // samples, so they come after the recording and before the closing.
    std::vector<Step> s;
    s.push_back({"Oscilloscope: open", 5000, [] { W()->BitBtn_oscx->click(); },
                 [](qint64) { return Form_Oscx && Form_Oscx->isVisible(); }});
    s.push_back(
        {"Oscilloscope: start, the traces roll in", 10000,
         [] {
             // The click comes a little later through the timer. The window is looked up again
             // then, because it could have been closed meanwhile.
             QTimer::singleShot(50, [] {
                 if (Form_Oscx)
                     Form_Oscx->BitBtn_cmp_start->click();
             });
         },
         [](qint64) { return Form_Oscx && Qx.osc.stream.capturing.load() && oscx_plot()->sample_count() > 100; }});
    // Trigger type 2 waits for one record. A setting of 200 gives 201 samples, since both ends
    // count, and the goal asks for exactly that number.
    s.push_back({"Oscilloscope: one-shot record by Force Trigger", 10000,
                 [] {
                     Form_Oscx->ComboBox_trigger_type->setCurrentIndex(2);
                     emit Form_Oscx->ComboBox_trigger_type->activated(2);
                     Form_Oscx->ScrollBar_time_data_set->setValue(200);
                     QTimer::singleShot(20, [] {
                         if (Form_Oscx)
                             Form_Oscx->BitBtn_forza_trigger->click();
                     });
                 },
                 [](qint64) {
                     return Form_Oscx && Qx.osc.trig.trig_state == 2 && oscx_plot()->sample_count() == 201 &&
                            oscx_capture_box_shown() == 5;
                 }});
    s.push_back({"Oscilloscope: stop", 5000, [] { Form_Oscx->BitBtn_cmp_stop->click(); },
                 [](qint64) { return Form_Oscx && !Qx.osc.stream.capturing.load(); }});
    append(s, oscilloscope_pages());
    for (int k = 1; k <= 2; ++k)
        s.push_back({QStringLiteral("Oscilloscope: language %1").arg(k), 5000,
                     [] { set_language_menu((SetDat.language + 1) % 3); },
                     [](qint64) {
                         const char* const titles[3] = {"Oscilloscopio", "Scope", "Oscilloscope"};
                         return Form_Oscx && Form_Oscx->windowTitle() == titles[SetDat.language];
                     }});
    s.push_back({"Oscilloscope: close", 5000, [] { Form_Oscx->close(); }, [](qint64) { return !Form_Oscx; }});
    return s;
}

// A scope trace: recorded and saved in the oscilloscope, opened in the trace viewer
// from the main window, a channel hidden, the print preview opened and closed (on a
// PDF printer), the viewer in the other languages, closed.
std::vector<Step> scope_trace_file()
{
    // Set at the first call, after vantrel_test_driver_start() has stored the folder; called
    // earlier, it would keep a path without it. Being static, it can be used in lambdas that
    // capture nothing, as the file hook needs.
    static const QString file = QString::fromStdString(sim.folder) + "/files/smoke.osq";
    std::vector<Step> s;
    s.push_back({"Scope trace: record in the oscilloscope", 10000,
                 [] {
                     W()->BitBtn_oscx->click();
                     QTimer::singleShot(50, [] {
                         if (Form_Oscx)
                             Form_Oscx->BitBtn_cmp_start->click();
                     });
                 },
                 [](qint64) { return Form_Oscx && oscx_plot() && oscx_plot()->sample_count() > 100; }});
    s.push_back({"Scope trace: stop", 5000, [] { Form_Oscx->BitBtn_cmp_stop->click(); },
                 [](qint64) { return Form_Oscx && !Qx.osc.stream.capturing.load(); }});
    s.push_back({"Scope trace: save", 5000,
                 [] {
                     // From here on the program's file dialogs return this path without being
                     // shown. The hook stays for the following steps, where the viewer opens the
                     // same file, and is removed once the file is loaded.
                     ui_set_file_hook([](const UiFileRequest&) { return file; });
                     allow({"Dati salvati!", "Data saved!", QString::fromUtf8("Donn\u00e9es Enregistr\u00e9es!")});
                     Form_Oscx->BitBtn_save->click();
                 },
                 [](qint64) { return QFileInfo(file).size() > 856 + 100 * 32; }});
    s.push_back({"Scope trace: close the oscilloscope", 5000,
                 [] {
                     // The "saved" texts were for the step before; the list is cleared before the
                     // window closes.
                     allow({});
                     Form_Oscx->close();
                 },
                 [](qint64) { return !Form_Oscx; }});
    s.push_back({"Trace viewer: open from the main window", 5000,
                 [] { QTimer::singleShot(0, W()->BitBtn_oscx_open, &QToolButton::click); },
                 [](qint64) { return modal_is("Form_Oscx_load_dat"); }});
    // The file hook is still set, so the viewer's Open button gets the path of the trace just
    // saved.
    s.push_back({"Trace viewer: open the trace", 5000, [] { Form_Oscx_load_dat->BitBtn_open->click(); },
                 [](qint64) {
                     TForm_Oscx_load_dat* v = Form_Oscx_load_dat;
                     return v && v->plot->sample_count() > 100 && v->windowTitle().startsWith("Scope [") &&
                            v->BitBtn_preview->isEnabled();
                 }});
    s.push_back({"Trace viewer: hide channel 2", 5000,
                 [] {
                     // The hook is no longer needed; file dialogs are the program's own again.
                     ui_set_file_hook(nullptr);
                     Form_Oscx_load_dat->SpeedButton_CH[1]->click();
                 },
                 [](qint64) {
                     // The channel has to be off in both places: in the configuration of the trace
                     // and in what the plot draws.
                     return (oscx_trace_view.cfg.chn[1].flags & 1) == 0 && Form_Oscx_load_dat->plot->shown[1] == 0;
                 }});
    s.push_back({"Trace viewer: Print Preview opens the set-up dialog", 5000,
                 [] {
                     // Gives the program a printer that writes a PDF file, so the print dialogs
                     // work on a machine without printers. The closing step takes it away again.
                     prn_use_pdf_printers({{"Smoke PDF", QString::fromStdString(sim.folder) + "/files/smoke.pdf"}});
                     QTimer::singleShot(0, Form_Oscx_load_dat->BitBtn_preview, &QToolButton::click);
                 },
                 [](qint64) { return modal_is("Form_Oscx_Set_Print"); }});
    s.push_back(
        {"Trace viewer: the preview draws the page", 5000,
         [] { QTimer::singleShot(0, Form_Oscx_Set_Print->BitBtn_preview, &QPushButton::click); },
         [](qint64) { return modal_is("Form_Oscx_print_preview") && Form_Oscx_print_preview->drawings() > 0; }});
    s.push_back({"Trace viewer: close the preview", 5000, [] { Form_Oscx_print_preview->BitBtn_close->click(); },
                 [](qint64) { return modal_is("Form_Oscx_load_dat") && !Form_Oscx_print_preview; }});
    for (int lang : {2, 0, 1})
        s.push_back({QStringLiteral("Trace viewer: language %1").arg(lang), 5000,
                     [lang] {
                         set_language_menu(lang);
                         // The viewer is modal and open, so its texts and its configuration lines
                         // are set again by direct calls after the menu has changed the language.
                         oscx_load_dat_set_texts();
                         oscx_load_dat_show_config();
                     },
                     [lang](qint64) {
                         return Form_Oscx_load_dat && Form_Oscx_load_dat->Menu_Chiudi->text() == close_texts[lang];
                     }});
    s.push_back({"Trace viewer: close", 5000,
                 [] {
                     // An empty list ends the use of the PDF printer.
                     prn_use_pdf_printers({});
                     Form_Oscx_load_dat->Menu_Chiudi->trigger();
                 },
                 [](qint64) { return !modal() && !Form_Oscx_load_dat; }});
    return s;
}

// The send dialog a command opens modally, driven from its own timer inside the
// command's modal loop: its texts in the current language, then Close without
// sending (the EEPROM walk keeps the drive's error for its next showings).
void drive_send_dialog()
{
    static const char* const send_texts[3] = {"Invia Dati", "Data Send", "Envoye Donn\303\251es"};
    // Has to be running before the command that opens the dialog is called, because that command
    // returns only when the dialog closes; inside the modal loop this timer goes on ticking. It
    // has no parent and deletes itself on both ways out.
    auto* t = new QTimer;
    t->setInterval(20);
    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    QObject::connect(t, &QTimer::timeout, [t, start] {
        TKX2Form_send_drive* d = KX2Form_send_drive;
        if (!d || !d->isVisible()) {
            // After 5 s without the dialog the timer gives up and reports it; otherwise it would
            // go on for the rest of the run and close a later send dialog.
            if (QDateTime::currentMSecsSinceEpoch() - start > 5000) {
                problem("the send dialog did not open");
                t->stop();
                t->deleteLater();
            }
            return;
        }
        const int lang = SetDat.language;
        if (d->BitBtn_close->text() != close_texts[lang] ||
            d->BitBtn_send_all->text() != QString::fromUtf8(send_texts[lang]) || !d->BitBtn_send_all->isVisible())
            problem("the send dialog's buttons read \"" + d->BitBtn_send_all->text() + "\", \"" +
                    d->BitBtn_close->text() + "\"");
        // Stopped before the click, so that no further tick can come while the dialog closes.
        t->stop();
        t->deleteLater();
        d->BitBtn_close->click();
    });
    t->start();
}

// The drive of the same line served again with an alarm word: first unplugged until the
// program's list no longer shows it (else a connect could still pick the old entry).
std::vector<Step> serve_again(const char* alarms)
{
    // Like serve_line(), but with the line of the last drive and another alarm word. The word
    // stays in sim.alarms for later starts, so the error has to be taken back with "0" at the end.
    return {
        {"unplug the simulated drive", 10000,
         [] {
             walk->expect_link = false;
             sim.stop();
         },
         [](qint64) { return !first_drive().startsWith("01-"); },
         [] { return "the list shows \"" + first_drive() + "\""; }},
        {QStringLiteral("serve the drive with alarm word %1").arg(alarms), 15000,
         [alarms] {
             sim.alarms = alarms;
             if (!sim.start(sim.line))
                 walk->abort_walk("cannot start the simulator");
         },
         [](qint64) { return sim.socket_present() && first_drive().startsWith("01-"); },
         [] { return "the list shows \"" + first_drive() + "\""; }},
    };
}

// A drive that reports an EEPROM error: connecting opens its dialog; closing it while the
// error persists disconnects. Shown in each language.
std::vector<Step> eeprom_dialogs()
{
    std::vector<Step> s;
    s.push_back(disconnect_drive());
    // Word "1" leads to the checksum dialog and "2" to the offset dialog. Each is shown three
    // times, and the language moves on after each showing, so after three it is back where it
    // began.
    for (const char* alarms : {"1", "2"}) {
        const bool checksum = alarms[0] == '1';
        append(s, serve_again(alarms));
        for (int k = 0; k < 3; ++k) {
            const char* object = checksum ? "KX2Form_e2p_chks" : "KX2Form_e2p_offset_er";
            s.push_back({QStringLiteral("connect: the EEPROM dialog opens (%1)").arg(object), 20000,
                         [] { W()->BitBtn_connect->click(); }, [object](qint64) { return modal_is(object); }});
            s.push_back(
                {"EEPROM dialog: use it and close", 10000,
                 [checksum] {
                     if (checksum) {
                         // The driver for the send dialog is started first. The click on the next
                         // line stays inside that dialog's modal loop and returns once the driver
                         // has closed it; after that the EEPROM dialog is on top again.
                         drive_send_dialog();
                         KX2Form_e2p_chks->BitBtn_carica_default->click();
                     }
                     auto* b = modal()->findChild<QPushButton*>("BitBtn_close");
                     if (b->text() != close_texts[SetDat.language])
                         problem("the EEPROM dialog's Close reads \"" + b->text() + "\"");
                     b->click();
                 },
                 [](qint64) { return !modal() && L().link_state.load() != 2 && W()->BitBtn_connect->isEnabled(); }});
            s.push_back({"language for the next showing", 5000, [] { set_language_menu((SetDat.language + 1) % 3); },
                         [](qint64) { return true; }});
        }
    }
    // Leaves a drive without errors served, but not connected; the caller connects.
    append(s, serve_again("0"));
    return s;
}

// The calibration windows against the drive of the zeroing (power stage off, encoder
// with halls): the position-sensor calibration from the main window's command, the
// cogging acquisition and the cogging data from the feedback page's commands (the page
// is a stand-in still: their handlers), the positioning test from the oscilloscope's
// Test command (the oscilloscope window is a stand-in still: its handler). Each runs a
// short procedure, shows the three languages and closes.
std::vector<Step> window_languages(const QString& name, std::function<void()> set_texts,
                                   std::function<QString(unsigned)> expected, std::function<QString()> shown)
{
    std::vector<Step> s;
    // The KX2 counterpart of kx1_window_languages(), with the same rules: the window must be open
    // already, and the last language is English.
    for (int lang : {0, 2, 1})
        s.push_back({QStringLiteral("%1 in language %2").arg(name).arg(lang), 5000,
                     [lang, set_texts] {
                         set_language_menu(lang);
                         set_texts();
                     },
                     [lang, expected, shown](qint64 t) { return t >= 200 && shown() == expected(unsigned(lang)); }});
    return s;
}

std::vector<Step> calibration_windows()
{
    // Expects what encoder_zeroing() leaves: its drive still connected and the feedback page open,
    // whose buttons start the cogging windows.
    std::vector<Step> s;
    s.push_back({"sensor calibration command: the settings dialog opens", 5000,
                 [] { QTimer::singleShot(0, W()->Menu_tar_sensor_pos, &QAction::trigger); },
                 [](qint64) { return KX2Form_tar_pos_sensor_ck && KX2Form_tar_pos_sensor_ck->isVisible(); }});
    append(s, window_languages(
                  "calibration settings", [] { KX2tar_pos_sensor_ck_set_texts(KX2Form_tar_pos_sensor_ck); },
                  [](unsigned l) { return msg3(msgc_mode_text[0], l); },
                  [] { return KX2Form_tar_pos_sensor_ck->ComboBox_modo_tar->itemText(0); }));
    s.push_back({"calibration settings: confirm the current", 5000,
                 [] {
                     // The warning of the zeroing dialog is used here too, declared in each
                     // language.
                     QStringList t;
                     for (unsigned l = 0; l < 3; ++l)
                         t << msg3(msgz_ck_warn_current, l);
                     allow(t);
                     KX2Form_tar_pos_sensor_ck->BitBtn_conferma_corrente->click();
                 },
                 [](qint64) { return KX2Form_tar_pos_sensor_ck->BitBtn_continua->isEnabled(); }});
    s.push_back({"Continua: the calibration wizard opens", 5000,
                 [] {
                     allow({});
                     KX2Form_tar_pos_sensor_ck->BitBtn_continua->click();
                 },
                 [](qint64) {
                     return KX2Form_tar_pos_sensor && KX2Form_tar_pos_sensor->isVisible() &&
                            KX2Form_tar_pos_sensor->BitBtn_start->isEnabled();
                 }});
    s.push_back({"calibration: Start runs to the measured poles and offset", 20000,
                 [] { KX2Form_tar_pos_sensor->BitBtn_start->click(); },
                 [](qint64) {
                     // The simulated motor measures 8 poles. The label's text ends with two
                     // blanks, which belong to the comparison.
                     return KX2Form_tar_pos_sensor->prompt() == TKX2Form_tar_pos_sensor::Prompt::done &&
                            KX2Form_tar_pos_sensor->Panel_poli_motore->text() == "8  ";
                 }});
    append(s, window_languages(
                  "calibration wizard", [] { KX2tar_pos_sensor_set_texts(KX2Form_tar_pos_sensor); },
                  [](unsigned l) { return msg3(msgc_sensor_tuning, l); },
                  [] { return KX2Form_tar_pos_sensor->windowTitle(); }));
    s.push_back({"close the calibration wizard", 5000, [] { KX2Form_tar_pos_sensor->BitBtn_close->click(); },
                 [](qint64) { return !KX2Form_tar_pos_sensor && !KX2Form_tar_pos_sensor_ck; }});

    s.push_back({"cogging button of the feedback page: the warning opens", 5000,
                 [] {
                     // The page can be missing if an earlier step left it; that is reported
                     // instead of using a null pointer.
                     if (TKX2Frame_mot_feedback* f = KX2mot_feedback_frame(0))
                         QTimer::singleShot(0, f->cog1.acquire, &QPushButton::click);
                     else
                         problem("the feedback page is not shown");
                 },
                 [](qint64) { return Form_tar_cog_ck && Form_tar_cog_ck->isVisible(); }});
    append(s, window_languages(
                  "cogging warning", [] { KX2cog_ck_set_texts(Form_tar_cog_ck); },
                  [](unsigned l) { return msg3(msgc_cog_acquisition, l); },
                  [] { return Form_tar_cog_ck->windowTitle(); }));
    s.push_back({"Continua: the acquisition window opens", 5000, [] { Form_tar_cog_ck->BitBtn_continua->click(); },
                 [](qint64) {
                     return KX2Form_tar_cog && KX2Form_tar_cog->isVisible() &&
                            KX2Form_tar_cog->BitBtn_start->isEnabled();
                 }});
    // As for the zeroing, the prompt tells the end of the run, and `largest` that the table has
    // content.
    s.push_back({"cogging: Start acquires the table", 20000, [] { KX2Form_tar_cog->BitBtn_start->click(); },
                 [](qint64) {
                     return KX2Form_tar_cog->prompt() == TKX2Form_tar_cog::Prompt::done && KX2Form_tar_cog->largest > 0;
                 }});
    append(s, window_languages(
                  "cogging acquisition", [] { KX2tar_cog_set_texts(KX2Form_tar_cog); },
                  [](unsigned l) { return msg3(msgc_cog_caption, l); }, [] { return KX2Form_tar_cog->windowTitle(); }));
    s.push_back({"close the acquisition window", 5000, [] { KX2Form_tar_cog->BitBtn_close->click(); },
                 [](qint64) { return !KX2Form_tar_cog && !Form_tar_cog_ck; }});

    s.push_back(
        {"cogging data button of the feedback page: the viewer shows the table", 5000,
         [] {
             if (TKX2Frame_mot_feedback* f = KX2mot_feedback_frame(0))
                 QTimer::singleShot(0, f->cog1.data, &QPushButton::click);
             else
                 problem("the feedback page is not shown");
         },
         [](qint64) { return KX2Form_cog_dat && KX2Form_cog_dat->isVisible() && KX2Form_cog_dat->largest > 0; }});
    s.push_back({"cogging data: zoom in", 5000, [] { KX2Form_cog_dat->BitBtn2_zoom_in->click(); },
                 [](qint64) { return KX2Form_cog_dat->range_max() < 1.5 * KX2Form_cog_dat->largest; }});
    append(s, window_languages(
                  "cogging data", [] { KX2cog_dat_set_texts(KX2Form_cog_dat); },
                  [](unsigned l) { return msg3(msgc_cog_data, l); }, [] { return KX2Form_cog_dat->windowTitle(); }));
    s.push_back({"close the viewer", 5000, [] { KX2Form_cog_dat->BitBtn_close->click(); },
                 [](qint64) { return !KX2Form_cog_dat; }});
    // Leaves the feedback page, so that its polling does not run beside the positioning test. The
    // goal asks for both: the page gone and the other one shown.
    s.push_back({"leave the feedback page", 5000,
                 [] { W()->TreeView_menu->setCurrentItem(KX2tree_find_node(W()->TreeView_menu, &KX2node_pid_vel)); },
                 [](qint64) { return !KX2mot_feedback_frame(0) && Qx.kx2.cur_node[0] == &KX2node_pid_vel; }});

    static std::uint16_t mode_before = 0;
    s.push_back({"positioning test: open (the drive is taken over)", 10000,
                 [] {
                     // Read before the test takes the drive over and changes it. The closing step
                     // compares with this value to see that the setting was put back.
                     mode_before = Qx.kx2.par[0].f.control_mode;
                     W()->BitBtn_oscx->click();
                     QTimer::singleShot(50, [] {
                         if (Form_Oscx)
                             Form_Oscx->BitBtn_pos_test->click();
                     });
                 },
                 [](qint64) {
                     // While the test has the drive, control mode 3 is set and the remote button
                     // is down.
                     return KX2Form_pos_quote_test && KX2Form_pos_quote_test->isVisible() &&
                            Qx.kx2.par[0].f.control_mode == 3 && W()->SpeedButton_bus_remote->isChecked();
                 }});
    // The scope stays open behind the test; its capture is stopped so that the moves
    // are watched through the status alone.
    s.push_back({"Oscilloscope: stop the capture behind the positioning test", 5000,
                 [] {
                     if (Form_Oscx)
                         Form_Oscx->BitBtn_cmp_stopClick();
                 },
                 [](qint64 t) { return t >= 200; }});
    // Power before Test, and in the reverse order at the end: the rows can only run with the power
    // stage on.
    s.push_back({"positioning test: Power", 5000, [] { KX2Form_pos_quote_test->SpeedButton_power_on_off->click(); },
                 [](qint64) { return KX2calib_powered(); }});
    s.push_back({"positioning test: Test runs the rows", 10000,
                 [] { KX2Form_pos_quote_test->SpeedButton_test_on_off->click(); },
                 [](qint64) { return Qx.kx2.app.pos_test.row >= 1; }});
    append(s, window_languages(
                  "positioning test", [] { KX2pos_set_texts(KX2Form_pos_quote_test); },
                  [](unsigned l) { return msg3(msgc_pt_on_fly, l); },
                  [] { return KX2Form_pos_quote_test->CheckBox_enable_pos_fly->text(); }));
    // Test goes off first and Power after it, both in one action; the goal waits for the power
    // stage.
    s.push_back({"positioning test: Test off and Power off", 5000,
                 [] {
                     KX2Form_pos_quote_test->SpeedButton_test_on_off->click();
                     KX2Form_pos_quote_test->SpeedButton_power_on_off->click();
                 },
                 [](qint64) { return !KX2calib_powered(); }});
    // Checks that the test cleans up: the control mode is the former one, nothing is left saved,
    // and control is back with the drive.
    s.push_back({"positioning test: close (the drive gets its settings back)", 10000,
                 [] { KX2Form_pos_quote_test->BitBtn_Close->click(); },
                 [](qint64) {
                     return !KX2Form_pos_quote_test && Qx.kx2.par[0].f.control_mode == mode_before &&
                            !Qx.kx2.app.pos_test.saved && !W()->SpeedButton_bus_remote->isChecked();
                 }});
    s.push_back({"Oscilloscope: close after the positioning test", 5000, [] { Form_Oscx->close(); },
                 [](qint64) { return !Form_Oscx; }});
    s.push_back(steady(1000));
    return s;
}

// ---- I/O control page --------------------------------------------------------------------

TKX2Frame_inout_control* shown_inout_control()
{
    // A typed variant of shown_page(): it gives null when another page is in the area, which the
    // leaving step uses as its goal.
    QWidget* area = W() ? W()->ScrollBox_Menu->widget() : nullptr;
    return area ? area->findChild<TKX2Frame_inout_control*>() : nullptr;
}

// The control-type page of a drive without fieldbus: every control mode chosen (its
// diagram drawn, the drive's word holding it), the mouse over the diagram's first
// block, the page in each language, and another page opened in its place.
std::vector<Step> use_inout_control()
{
    std::vector<Step> steps;
    steps.push_back({"open the page Control Set", 5000,
                     [] {
                         QTreeWidgetItem* it = KX2tree_find_node(W()->TreeView_menu, &KX2node_inout_control);
                         if (!it) {
                             problem("the page tree has no node \"Control Set\"");
                             return;
                         }
                         W()->TreeView_menu->scrollToItem(it);
                         W()->TreeView_menu->setCurrentItem(it);
                     },
                     [](qint64 t) { return shown_inout_control() && t >= 200; }});
    // Ends with mode 0, so the steps after it find the page as it is for a new drive.
    for (int mode : {1, 2, 3, 4, 0})
        steps.push_back({QStringLiteral("control mode %1 on the page Control Set").arg(mode), 5000,
                         [mode] {
                             TKX2Frame_inout_control* f = shown_inout_control();
                             f->ComboBox_type_control->setCurrentIndex(mode);
                             emit f->ComboBox_type_control->activated(mode);
                             const _Blk_Diag* d = f->diagram();
                             if (d && d->list[0]) {
                                 // The handler of the mouse move is called with a point inside the
                                 // diagram's first block, 20 to the right and 40 down from its
                                 // corner. The null check covers a mode without a diagram or with
                                 // an empty one.
                                 const GRect r = blk_block_rect(d->list[0], KX2blk_view.ox[0], KX2blk_view.oy[0]);
                                 f->Image_block_controlMouseMove(r.left + 20, r.top + 40);
                             }
                             if (const char* dir = std::getenv("VANTREL_SHOTS"))
                                 f->grab().save(QString::fromLocal8Bit(dir) +
                                                QStringLiteral("/smoke_inout_control_%1.png").arg(mode));
                         },
                         [mode](qint64 t) {
                             TKX2Frame_inout_control* f = shown_inout_control();
                             return f && f->mode() == mode && f->ComboBox_type_control->currentIndex() == mode &&
                                    t >= 200;
                         }});
    // One text out of caption and chosen item is enough to see the language change.
    auto before = std::make_shared<QString>();
    for (int k = 1; k <= 3; ++k)
        steps.push_back({QStringLiteral("language %1 on the page Control Set").arg(k), 5000,
                         [before] {
                             TKX2Frame_inout_control* f = shown_inout_control();
                             *before = f->Panel_type_control->caption() + f->ComboBox_type_control->currentText();
                             const int lang = (set_language() + 1) % 3;
                             QAction* items[3] = {W()->Menu_Italiano, W()->Menu_Inglese, W()->Menu_Francese};
                             items[lang]->trigger();
                         },
                         [before](qint64) {
                             TKX2Frame_inout_control* f = shown_inout_control();
                             return f && f->Panel_type_control->caption() + f->ComboBox_type_control->currentText() !=
                                             *before;
                         }});
    steps.push_back({"leave the page Control Set", 5000,
                     [] {
                         QTreeWidgetItem* it = KX2tree_find_node(W()->TreeView_menu, &KX2node_pid_vel);
                         if (!it) {
                             problem("the page tree has no node \"Speed Regulator\"");
                             return;
                         }
                         // The page lies under a branch, which has to be open before the item can
                         // be shown.
                         for (QTreeWidgetItem* p = it->parent(); p; p = p->parent())
                             p->setExpanded(true);
                         W()->TreeView_menu->scrollToItem(it);
                         W()->TreeView_menu->setCurrentItem(it);
                     },
                     [](qint64) { return !shown_inout_control() && Qx.kx2.cur_node[0] == &KX2node_pid_vel; },
                     [] {
                         const _Page_Node* n = Qx.kx2.cur_node[0];
                         return QStringLiteral("the page shown is \"%1\", the control page is %2")
                             .arg(n ? QString::fromUtf8(page_node_title(n, 1)) : QString(),
                                  shown_inout_control() ? "still there" : "gone");
                     }});
    return steps;
}

// ---- parameter list print ----------------------------------------------------------------

// Print Preview of the connected drive's list from the main window in each language
// (print-set dialog, preview pages, close), and of a drive file from the drive-file
// window; printed to a PDF printer in the simulator's folder.
// The print-set dialog of either family, the preview of its item `item`, the next page
// and close; `family` names the screenshots of the dialog and the preview's first page
// (VANTREL_SHOTS) and picks the window whose language menu sets the language.
std::vector<Step> print_preview(std::function<QToolButton*()> button, std::function<QWidget*()> owner, int item,
                                int lang, const char* family = "kx2")
{
    static const char* const titles[3] = {"Stampa", "Print", "Imprimer"};
    static const char* const pages[3] = {"Pagina: 1 di ", "Page: 1 of ", "Page: 1 de "};
    std::vector<Step> s;
    s.push_back({QStringLiteral("print preview in language %1: the print-set dialog opens").arg(lang), 5000,
                 [button, lang, family] {
                     // The menu is used only when the language really changes. Which window's menu
                     // it is depends on the family, since only one of the two windows exists.
                     if (lang != SetDat.language) {
                         if (std::strcmp(family, "kx1") == 0) {
                             QAction* items[3] = {K()->Menu_Italiano, K()->Menu_Inglese, K()->Menu_Francese};
                             items[lang]->trigger();
                         } else {
                             set_language_menu(lang);
                         }
                     }
                     // The list gets a single PDF printer, and count and index are set to match,
                     // so the dialog has a printer to work with on any machine.
                     prn_use_pdf_printers({{"Smoke PDF", QString::fromStdString(sim.folder) + "/list.pdf"}});
                     Qx.cm.prw.printer_count = 1;
                     Qx.cm.prw.printer_index = 0;
                     QTimer::singleShot(0, button(), &QToolButton::click);
                 },
                 [lang](qint64) {
                     auto* d = qobject_cast<TSet_Print_Form*>(QApplication::activeModalWidget());
                     return d && d->windowTitle() == QString::fromUtf8(titles[lang]) && d->BitBtn_preview->isVisible();
                 }});
    s.push_back({"print-set dialog: preview the chosen list", 10000,
                 [item, lang, family] {
                     auto* d = qobject_cast<TSet_Print_Form*>(QApplication::activeModalWidget());
                     // The number is limited to the last item the dialog has: item 3 of a dialog
                     // with three items becomes index 2. A caller can thus ask for the last one
                     // without knowing how many there are.
                     d->items[std::size_t(std::min<int>(item, int(d->items.size()) - 1))]->click();
                     if (const char* dir = std::getenv("VANTREL_SHOTS"))
                         d->grab().save(QString::fromLocal8Bit(dir) +
                                        QStringLiteral("/smoke_%1_set_print_%2.png").arg(family).arg(lang));
                     d->BitBtn_preview->click();
                 },
                 [lang, item, family](qint64) {
                     auto* w = qobject_cast<TForm_print_preview*>(QApplication::activeModalWidget());
                     // More than one page is asked for because the next step turns to page 2.
                     const bool shown = w && Qx.cm.prw.page_count > 1 &&
                                        w->StatusBar_panel0->text().startsWith(QString::fromUtf8(pages[lang]));
                     // The picture is taken on the tick that finds the preview ready; the step
                     // ends with that same tick, so there is one picture.
                     if (shown)
                         if (const char* dir = std::getenv("VANTREL_SHOTS"))
                             w->grab().save(
                                 QString::fromLocal8Bit(dir) +
                                 QStringLiteral("/smoke_%1_preview_set%2_%3.png").arg(family).arg(item).arg(lang));
                     return shown;
                 },
                 [] {
                     auto* w = qobject_cast<TForm_print_preview*>(QApplication::activeModalWidget());
                     return w ? w->StatusBar_panel0->text() : QStringLiteral("no preview");
                 }});
    s.push_back({"preview: the next page", 5000,
                 [] {
                     // Found through the active modal widget each time, because the preview has no
                     // pointer the walk could use.
                     auto* w = qobject_cast<TForm_print_preview*>(QApplication::activeModalWidget());
                     w->BitBtn_prn_next_pg->click();
                 },
                 [](qint64) { return Qx.cm.prw.cur_page == 2; }});
    s.push_back({"preview: close", 5000,
                 [] {
                     auto* w = qobject_cast<TForm_print_preview*>(QApplication::activeModalWidget());
                     w->BitBtn_close->click();
                 },
                 [owner](qint64) {
                     // back to the window that printed: the modal drive-file window, or the
                     // main window, which is not modal
                     const QWidget* m = QApplication::activeModalWidget();
                     // Also waits for the print list to be empty, so that the next preview does
                     // not begin while the last one's list is still there.
                     return (m == owner() || (!m && !owner()->isModal())) && !print_list_head;
                 }});
    return s;
}

std::vector<Step> main_window_print()
{
    // Item 1 is printed in Italian and French and item 0 in English, so both are covered with
    // three previews.
    std::vector<Step> s;
    for (int lang : {0, 2, 1})
        append(s, print_preview([] { return W()->BitBtn_preview; }, [] { return static_cast<QWidget*>(W()); },
                                lang == 1 ? 0 : 1, lang));
    return s;
}

// ---- drive file and default send -----------------------------------------------------------

// The drive-file commands: image 0 saved as a drive file, the file loaded into the
// drive-file window, a page of the file edited, the window in the three languages and
// closed without saving; then the default image sent to the drive.
std::vector<Step> drive_file_and_default()
{
    static const QString file = QString::fromStdString(sim.folder) + "/files/smoke.ivt";
    std::vector<Step> s;
    s.push_back({"save the drive's data as a drive file", 5000,
                 [] {
                     // From here on the program's file dialogs return this path: first for saving
                     // and then, in the next step, for loading.
                     ui_set_file_hook([](const UiFileRequest&) { return file; });
                     allow({"Dati Salvati !", "Data Saved !", "Donn\303\251es Enregistr\303\251es !"});
                     W()->BitBtn_salva_dati_drive->click();
                 },
                 [](qint64) { return QFileInfo(file).size() == 8212; }});
    // The window works on image 1, while image 0 stays that of the connected drive. `cur_image`
    // tells which of the two the pages now belong to.
    s.push_back({"load the drive file: the drive-file window opens", 5000,
                 [] { QTimer::singleShot(0, W()->Menu_Carica_Drive, &QAction::trigger); },
                 [](qint64 t) { return modal_is("KX2Form_load_data_drive") && Qx.kx2.cur_image == 1 && t >= 300; }});
    s.push_back({"drive-file window: edit the speed limit on its page", 5000,
                 [] {
                     auto* d = KX2Form_load_data_drive;
                     QTreeWidgetItem* it = KX2tree_find_node(d->TreeView_menu, &KX2node_limiti);
                     if (!it) {
                         problem("the drive-file tree has no limits page");
                         return;
                     }
                     for (QTreeWidgetItem* p = it->parent(); p; p = p->parent())
                         p->setExpanded(true);
                     d->TreeView_menu->setCurrentItem(it);
                     // The page of image 1, the file, and not the one the main window may show for
                     // image 0.
                     auto* f = static_cast<KX2limiti_page*>(page_of(&KX2node_limiti, 1));
                     if (!f) {
                         problem("the limits page of the file is not shown");
                         return;
                     }
                     Kx2Edit* e = f->speed();
                     const double v = *e->bound;
                     // One step up, or down at the upper limit, so the file is really changed and
                     // the Save button gets enabled.
                     const double next = v < e->raw_max ? v + 1 : v - 1;
                     e->memo->setFocus();
                     e->memo->setText(memoupdwx::format_value(next / e->scale, e->decimals));
                     QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
                     QApplication::sendEvent(e->memo, &press);
                 },
                 [](qint64 t) {
                     auto* d = KX2Form_load_data_drive;
                     return d && d->modified == 1 && d->BitBtn_salva_dati_drive->isEnabled() && t >= 100;
                 }});
    const char* titles[3] = {"Carica Dati Drive", "Load Drive Data", "Charger Donn\303\251es Variateur"};
    for (int lang : {0, 2, 1})
        s.push_back({QStringLiteral("drive-file window in language %1").arg(lang), 5000,
                     [lang] {
                         set_language_menu(lang);
                         // The window is modal and open, so its title is set again by this call
                         // after the menu has changed the language.
                         KX2drvwin_set_texts();
                     },
                     [lang, titles](qint64) {
                         return KX2Form_load_data_drive &&
                                KX2Form_load_data_drive->windowTitle() == QString::fromUtf8(titles[lang]);
                     }});
    // Printed from the drive-file window: it is modal itself, so the preview's closing step has to
    // find it on top again.
    append(s, print_preview([] { return KX2Form_load_data_drive->BitBtn_preview; },
                            [] { return static_cast<QWidget*>(KX2Form_load_data_drive); }, 3, 1));
    s.push_back({"close the drive-file window without saving", 5000,
                 [] {
                     {
                         std::lock_guard<std::mutex> g(allowed_lock);
                         // Only the English text is declared. That is enough because the language
                         // steps before end in English; the answer No leaves the file as it was
                         // saved.
                         allowed_texts = {"Do you want to save changes on File : smoke.ivt ?"};
                         allowed_answer = UI_ID_NO;
                     }
                     KX2Form_load_data_drive->Menu_Chiudi->trigger();
                 },
                 [](qint64) { return !modal() && !KX2Form_load_data_drive && Qx.kx2.cur_image == 0; }});
    s.push_back({"the default image: the send dialog opens", 5000,
                 [] {
                     // The default image needs no file, and no question is expected on the way.
                     ui_set_file_hook(nullptr);
                     allow({});
                     QTimer::singleShot(0, W()->Menu_CaricaDefault, &QAction::trigger);
                 },
                 [](qint64) { return KX2Form_send_drive && KX2Form_send_drive->isVisible(); }});
    s.push_back({"send all: the drive writes the defaults", 20000, [] { KX2Form_send_drive->BitBtn_send_all->click(); },
                 [](qint64) {
                     // Waits for the end of the sending and for the line that tells success; the
                     // flag alone would also fall after a failed write.
                     return KX2Form_send_drive && !KX2Form_send_drive->sending &&
                            KX2Form_send_drive->line(1) == "Write finished";
                 }});
    s.push_back({"close the send dialog", 5000, [] { KX2Form_send_drive->BitBtn_close->click(); },
                 [](qint64) { return !modal() && !KX2Form_send_drive; }});
    return s;
}

// The position loop page: a value typed and the languages (as every page), an external
// encoder chosen as the loop's feedback (the sensor settings and the diagram follow),
// the resolver reset, the motor's feedback again, and the page left.
std::vector<Step> use_position_loop()
{
    // Starts as each parameter page does and adds the choice of the feedback source. The source is
    // set back to the motor before the page is left.
    std::vector<Step> steps = use_page(&KX2node_pid_pos);
    // Makes a step for one source. The word at offset 1510 of image 0 has to hold the item, and
    // the panel with the sensor settings may be visible only for a source other than the motor,
    // item 0.
    auto source = [](int item, const char* name) {
        return Step{QStringLiteral("position feedback: ") + QString::fromLatin1(name), 5000,
                    [item, name] {
                        TKX2Frame_pid_pos* f = KX2pid_pos_frame(0);
                        if (!f) {
                            problem("the position loop page is not shown");
                            return;
                        }
                        f->ComboBox_type_feedback_pos->setCurrentIndex(item);
                        emit f->ComboBox_type_feedback_pos->activated(item);
                        if (const char* dir = std::getenv("VANTREL_SHOTS"))
                            f->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/smoke_pid_pos_") +
                                           QString::fromLatin1(name) + QStringLiteral(".png"));
                    },
                    [item](qint64 t) {
                        TKX2Frame_pid_pos* f = KX2pid_pos_frame(0);
                        std::uint16_t word;
                        std::memcpy(&word, Qx.kx2.par[0].raw + 1510, 2);
                        return f && word == item && f->Panel_pos_estern_sensor_par->isVisibleTo(f) == (item != 0) &&
                               t >= 300;
                    }};
    };
    steps.push_back(source(1, "encoder"));
    steps.push_back({"reset the resolver on the page Position loop", 5000,
                     [] {
                         if (TKX2Frame_pid_pos* f = KX2pid_pos_frame(0))
                             f->BitBtn_reset_resolver->click();
                     },
                     [](qint64 t) { return t >= 300; }});
    // The resolver settings dialog from the page's button: shown in each language, closed.
    steps.push_back({"open the resolver settings from the page Position loop", 5000,
                     [] {
                         // The dialog is opened through the event loop, as its handler does not
                         // return before it is closed.
                         if (TKX2Frame_pid_pos* f = KX2pid_pos_frame(0))
                             QTimer::singleShot(0, f->BitBtn_resolver_setting, &QPushButton::click);
                     },
                     [](qint64 t) { return KX2resolv_dialog() && KX2resolv_dialog()->isVisible() && t >= 300; }});
    for (int lang : {0, 2, 1})
        steps.push_back({QStringLiteral("resolver settings in language %1").arg(lang), 5000,
                         [lang] {
                             QAction* items[3] = {W()->Menu_Italiano, W()->Menu_Inglese, W()->Menu_Francese};
                             items[lang]->trigger();
                             // The open dialog gets its texts by this call; the language itself
                             // was changed by the menu.
                             if (TKX2Form_resolv_ext_set* d = KX2resolv_dialog())
                                 d->set_texts();
                         },
                         [lang](qint64 t) { return KX2resolv_dialog() && int(set_language()) == lang && t >= 300; }});
    steps.push_back({"close the resolver settings", 5000,
                     [] {
                         if (TKX2Form_resolv_ext_set* d = KX2resolv_dialog())
                             d->BitBtn_close->click();
                     },
                     [](qint64) { return !KX2resolv_dialog() && !modal(); }});
    steps.push_back(source(0, "motor"));
    steps.push_back({"leave the page Position loop", 5000,
                     [] {
                         if (QTreeWidgetItem* it = KX2tree_find_node(W()->TreeView_menu, &KX2node_pid_vel))
                             W()->TreeView_menu->setCurrentItem(it);
                     },
                     [](qint64) { return !KX2pid_pos_frame(0) && Qx.kx2.cur_node[0] == &KX2node_pid_vel; }});
    return steps;
}

// ---- fieldbus pages ----------------------------------------------------------------------

QWidget* shown_fbus_page()
{
    // Gives the page as a plain widget; callers cast it to the class they expect and get null for
    // any other page. Without a window or page area the result is null as well.
    QWidget* area = W() ? W()->ScrollBox_Menu->widget() : nullptr;
    if (!area)
        return nullptr;
    // Descpage has no meta-object of its own: findChild would match any page.
    for (QWidget* w : area->findChildren<QWidget*>())
        if (auto* d = dynamic_cast<Descpage*>(w))
            return d;
    return area->findChild<TKX2Frame_mdb_control*>();
}

// The list reads the shown fieldbus page has had accepted since it was first seen here.
// The link takes a page's next list read only once the last one has been answered, and
// the page takes an answer in on the tick that asks for the next: two reads counted
// mean an answer that came after the first one was asked shows on the page.
class PagePolls {
public:
    // Called on each tick of a step and counts up over the calls, so it depends on being asked
    // more often than the page polls. The first call on a page only notes where the page stands
    // and returns 0 for a polling page.
    int count()
    {
        QWidget* f = shown_fbus_page();
        std::uint32_t mark = 0;
        // A page without its timer polls nothing: there is no answer to wait for.
        auto* dp = dynamic_cast<Descpage*>(f);
        // A page without a running timer gets a number above any that a step waits for, so such
        // steps do not wait for polls that never come.
        if (dp && !(dp->tick_timer() && dp->tick_timer()->isActive()))
            return 1000;
        if (dp)
            mark = dp->last_request();
        else if (auto* mc = dynamic_cast<TKX2Frame_mdb_control*>(f))
            mark = mc->last_request();
        if (f != page_) {
            // A new page starts from its present request mark: reads that were asked before do not
            // count.
            page_ = f;
            mark_ = mark;
            seen_ = 0;
            // A new counter for each page: the connection made for the last page holds on to the
            // old one and cannot disturb this count.
            ticks_ = std::make_shared<int>(0);
            // The page is the context of the connection, so it ends with the page. The counter is
            // held by the lambda itself and lives as long as either side needs it.
            if (dp && dp->tick_timer())
                QObject::connect(dp->tick_timer(), &QTimer::timeout, dp, [t = ticks_] { ++*t; });
        } else if (mark != mark_) {
            // Each new mark is one more list read that the link has accepted. With marks 7, 8 and
            // 9 seen in turn, the count is 2.
            mark_ = mark;
            ++seen_;
        }
        // A page that has asked for no list in five of its ticks polls none: its later
        // ticks take in what the window's own rounds bring.
        if (dp && mark == 0 && *ticks_ >= 5)
            return *ticks_ - 4;
        // 0 when no fieldbus page is shown, so a goal that waits for polls also waits for the
        // page.
        return f ? seen_ : 0;
    }

private:
    // Only compared with the page now shown and never followed, so it does not matter that the
    // page may have been destroyed.
    QWidget* page_ = nullptr;
    std::uint32_t mark_ = 0;
    int seen_ = 0;
    // Ticks of the page's own timer, for a page that never asks for a list. Such a page counts
    // from its fifth tick: 5 ticks give 1, 6 give 2, and so on.
    std::shared_ptr<int> ticks_ = std::make_shared<int>(0);
};

// A fieldbus page: opened from the tree, one of its choices changed (a combo box item,
// else a check box) and still standing once the drive's value has been polled back,
// then the page in each language.
std::vector<Step> use_fbus_page(const _Page_Node* node)
{
    // Used for pages of every fieldbus, so the control to change is searched and not named. Most
    // of the waiting is done in polls and not in milliseconds, because the answer of the drive
    // decides when the page has been proved.
    const QString name = QString::fromUtf8(page_node_title(node, 1));
    std::vector<Step> steps;
    steps.push_back({"open the fieldbus page " + name, 5000,
                     [node, name] {
                         QTreeWidgetItem* it = KX2tree_find_node(W()->TreeView_menu, node);
                         if (!it) {
                             problem("the page tree has no node \"" + name + "\"");
                             return;
                         }
                         for (QTreeWidgetItem* p = it->parent(); p; p = p->parent())
                             p->setExpanded(true);
                         W()->TreeView_menu->scrollToItem(it);
                         W()->TreeView_menu->setCurrentItem(it);
                     },
                     [node, polls = std::make_shared<PagePolls>()](qint64) {
                         // The counter belongs to this step alone, so the polls are counted from
                         // the opening of the page on.
                         return Qx.kx2.cur_node[0] == node && polls->count() >= 1;
                     }});
    // Which control was used and what it has to show afterwards; both stay null on a page that has
    // none.
    auto combo = std::make_shared<std::pair<QComboBox*, int>>(nullptr, -1);
    auto check = std::make_shared<std::pair<QCheckBox*, bool>>(nullptr, false);
    steps.push_back({"use a control on the page " + name, 5000,
                     [combo, check] {
                         QWidget* f = shown_fbus_page();
                         *combo = {nullptr, -1};
                         *check = {nullptr, false};
                         // The first usable combo with a choice: enabled, not hidden in the page,
                         // and with at least two items. If there is one, the check boxes are left
                         // alone.
                         for (QComboBox* b : f->findChildren<QComboBox*>())
                             if (b->isEnabled() && b->isVisibleTo(f) && b->count() > 1) {
                                 // The next item, wrapping at the end: index 2 of 3 items goes to
                                 // 0. With two items or more it differs from the present one.
                                 const int next = (b->currentIndex() + 1) % b->count();
                                 *combo = {b, next};
                                 b->setCurrentIndex(next);
                                 emit b->activated(next);
                                 return;
                             }
                         for (QCheckBox* b : f->findChildren<QCheckBox*>())
                             if (b->isEnabled() && b->isVisibleTo(f)) {
                                 // Clicked first and read afterwards, so the noted state is the
                                 // one the click produced.
                                 b->click();
                                 *check = {b, b->isChecked()};
                                 return;
                             }
                     },
                     [combo, check, polls = std::make_shared<PagePolls>()](qint64) {
                         // Two polls, so that at least one answer asked after the change has been
                         // shown. If the drive had not taken the value, that answer would have put
                         // the old one back.
                         if (polls->count() < 2)
                             return false;
                         if (combo->first)
                             return combo->first->currentIndex() == combo->second;
                         if (check->first)
                             return check->first->isChecked() == check->second;
                         // A page without usable controls passes when it is still shown after the
                         // polls.
                         return shown_fbus_page() != nullptr;
                     },
                     [combo] {
                         return combo->first ? QStringLiteral("the item is %1").arg(combo->first->currentIndex())
                                             : QStringLiteral("no combo box");
                     }});
    // The page's polls come at the link's pace: on a starved machine three of them have
    // taken over five seconds (the limit only guards against a walk that is stuck).
    for (int lang : {0, 2, 1}) {
        // A counter for each language, made when the list is built and first asked when its step
        // runs.
        auto polls = std::make_shared<PagePolls>();
        steps.push_back(
            {QStringLiteral("language %1 on the fieldbus page ").arg(lang) + name, 15000,
             [lang, node] {
                 QAction* items[3] = {W()->Menu_Italiano, W()->Menu_Inglese, W()->Menu_Francese};
                 items[lang]->trigger();
                 // The picture is taken a little later, when the page has been painted in the new
                 // language. The page is looked up again then, since it may have changed.
                 if (const char* dir = std::getenv("VANTREL_SHOTS"))
                     QTimer::singleShot(100, [dir, lang, node] {
                         if (QWidget* f = shown_fbus_page())
                             f->grab().save(QString::fromLocal8Bit(dir) +
                                            QStringLiteral("/smoke_fbus_%1_line%2_%3.png")
                                                .arg(QString::fromUtf8(page_node_title(node, 1)))
                                                .arg(settings_line())
                                                .arg(lang));
                     });
             },
             // The page's polls go on in every language; the last one
             // gives them the longest time to go wrong.
             [lang, polls](qint64) { return int(set_language()) == lang && polls->count() >= (lang == 1 ? 3 : 2); },
             [polls] { return QStringLiteral("%1 polls of the page seen").arg(polls->count()); }});
    }
    return steps;
}

// A factor page (DS402 or Modbus), and its result dialog opened and closed.
std::vector<Step> factor_page(const _Page_Node* node, const char* dialog)
{
    std::vector<Step> w = use_fbus_page(node);
    w.push_back({"factor page: open the result dialog", 5000,
                 [] {
                     // The page class has the factor part as a second base, so the cast goes
                     // across from the widget to that part. The click is posted because the dialog
                     // is modal.
                     if (auto* f = dynamic_cast<Fct_section*>(shown_fbus_page()))
                         QTimer::singleShot(0, f->BitBtn_calcola_fattori, [f] { f->BitBtn_calcola_fattori->click(); });
                 },
                 [dialog](qint64) { return modal_is(dialog); }});
    w.push_back({"factor page: close the result dialog", 5000,
                 [] {
                     // The dialog is cast to the common base of the factor dialogs; the step works
                     // for each of them.
                     if (auto* d = dynamic_cast<TKX2Form_fct_tool*>(modal()))
                         d->BitBtn_close->click();
                 },
                 [](qint64) { return !modal(); }});
    return w;
}

// The DS301 PDO map pages of a CANopen drive, each tab shown; the drive's mapping of
// TPDO1 names its first object from the dictionary.
std::vector<Step> ds301_pdo_pages()
{
    std::vector<Step> w;
    for (const _Page_Node* node : {&KX2node_ds301_rpdo, &KX2node_ds301_tpdo}) {
        append(w, use_fbus_page(node));
        w.push_back({"PDO map: every tab shown", 5000,
                     [] {
                         // From the last tab to the first, so the first one stays in front and its
                         // block 0 is what the goal reads.
                         if (auto* f = dynamic_cast<TKX2Frame_pdo_map*>(shown_fbus_page()))
                             for (int n = 3; n >= 0; --n)
                                 f->PageControl->setCurrentIndex(n);
                     },
                     [](qint64 t) {
                         auto* f = dynamic_cast<TKX2Frame_pdo_map*>(shown_fbus_page());
                         if (!f || t < 200)
                             return false;
                         // An empty text or dashes mean that the mapping has not been read or the
                         // object is not known.
                         const QString name = KX2pdo_map_cell_text(f->map_block(0), 2, 1);
                         return !name.isEmpty() && name != "-----";
                     }});
    }
    return w;
}

// The DS402 positioner, position setting, input-x, homing and interpolation pages of a
// CANopen drive, each opened and one control used.
std::vector<Step> ds402_position_pages()
{
    std::vector<Step> w;
    // Each page is opened and used on its own; the order follows the tree and has no further
    // meaning.
    for (const _Page_Node* node : {&KX2node_ds402_pos_ctrl, &KX2node_ds402_position, &KX2node_ds402_pos_inx,
                                   &KX2node_ds402_homing, &KX2node_ds402_interp})
        append(w, use_fbus_page(node));
    return w;
}

// The DS301 pages of a CANopen drive: identity, communication data with a parameter
// store run to its end, and the alarm store.
std::vector<Step> ds301_pages()
{
    std::vector<Step> w = use_fbus_page(&KX2node_can_ds301);
    append(w, use_fbus_page(&KX2node_ds301_comm));
    // The wait is longer than usual because the goal follows the store to its end: the progress
    // bar has to show as many parts done as there are in total.
    w.push_back({"DS301: store the parameters", 8000,
                 [] {
                     if (auto* f = dynamic_cast<TKX2Frame_CanDS301_Dat_Com*>(shown_fbus_page()))
                         if (f->BitBtn_save0->isEnabled())
                             f->BitBtn_save0->click();
                 },
                 [](qint64) {
                     auto* f = dynamic_cast<TKX2Frame_CanDS301_Dat_Com*>(shown_fbus_page());
                     if (!f)
                         return false;
                     const Can_cell bar = f->store_cell(3, 1);
                     return f->store_cell(1, 1).text == "65766173h" && bar.kind == Can_cell::Progress &&
                            bar.total > 0 && bar.total != 100 && bar.done == bar.total;
                 }});
    append(w, use_fbus_page(&KX2node_ds301_alarm));
    return w;
}

// The DS402 state, Control and Control Setting pages of a CANopen drive: the mode of
// operation chosen on the Control page comes back from the drive as its display.
std::vector<Step> ds402_ctrl_pages()
{
    std::vector<Step> w = use_fbus_page(&KX2node_ds402_stm);
    append(w, use_fbus_page(&KX2node_ds402_ctrl));
    // The goal reads the mode display, which shows what the drive reports and not what was chosen:
    // item 3 has to come back as mode "4".
    w.push_back({"DS402 Control: choose the torque mode", 5000,
                 [] {
                     if (auto* f = dynamic_cast<TKX2Frame_CanDS402_Ctrl*>(shown_fbus_page())) {
                         f->ComboBox_modes_of_operation->setCurrentIndex(3);
                         emit f->ComboBox_modes_of_operation->activated(3);
                     }
                 },
                 [](qint64) {
                     auto* f = dynamic_cast<TKX2Frame_CanDS402_Ctrl*>(shown_fbus_page());
                     return f && f->Panel_modes_of_operation_display->text() == "4";
                 }});
    // Item 0 comes back as mode "1". The pages after this one find the drive in its former mode.
    w.push_back({"DS402 Control: back to the position mode", 5000,
                 [] {
                     if (auto* f = dynamic_cast<TKX2Frame_CanDS402_Ctrl*>(shown_fbus_page())) {
                         f->ComboBox_modes_of_operation->setCurrentIndex(0);
                         emit f->ComboBox_modes_of_operation->activated(0);
                     }
                 },
                 [](qint64) {
                     auto* f = dynamic_cast<TKX2Frame_CanDS402_Ctrl*>(shown_fbus_page());
                     return f && f->Panel_modes_of_operation_display->text() == "1";
                 }});
    append(w, use_fbus_page(&KX2node_ds402_ctrl_var));
    return w;
}

// The master encoder count of the DS402 gear box page when that page is shown.
QLabel* gearbox_encoder_count()
{
    // The page is recognised by its object name, since two other gear box pages exist; on those
    // and on any other page the result is null.
    QWidget* page = shown_fbus_page();
    if (!page || page->objectName() != QLatin1String("TKX2Frame_CanDS402_GearBox"))
        return nullptr;
    return page->findChild<QLabel*>(QStringLiteral("Panel_grbx_enc_master_dat"));
}

// The DS402 gear box, velocity and torque pages; the gear box page's master encoder
// count follows the turning axis of the simulated drive.
std::vector<Step> ds402_mode_pages()
{
    std::vector<Step> w;
    // The gear box page is the last of the list on purpose: the step below reads the count from it
    // and does not open it again.
    for (const _Page_Node* node : {&KX2node_ds402_profile_vel, &KX2node_ds402_vel_mode, &KX2node_ds402_torque,
                                   &KX2node_ds402_gearbox_aggc, &KX2node_ds402_gearbox_sgnc, &KX2node_ds402_gearbox})
        append(w, use_fbus_page(node));
    auto first = std::make_shared<QString>();
    w.push_back({"DS402 gear box: the master encoder count moves", 5000,
                 [first] {
                     // The first reading is taken when the step starts; the goal waits for any
                     // other. Nothing has to be commanded, because the simulated axis turns by
                     // itself.
                     if (QLabel* count = gearbox_encoder_count())
                         *first = count->text();
                 },
                 [first](qint64) {
                     QLabel* count = gearbox_encoder_count();
                     return count && count->text() != *first;
                 }});
    return w;
}

// The DS402 digital input and touch probe pages of a CANopen drive, one edit each.
std::vector<Step> ds402_input_touch_pages()
{
    std::vector<Step> w = use_fbus_page(&KX2node_ds402_input);
    append(w, use_fbus_page(&KX2node_ds402_touch));
    return w;
}

// The Profidrive digital input, touch probe, speed, torque and moving-average pages of
// a Profinet (4) or Profibus (5) drive, one edit each.
// The Profinet positioning page: Pos-MDI and back to Pos-Prog, as the drive reports them
// in its SATZANW, and a block position typed in the traversing-block grid, read back
// from the drive's table.
std::vector<Step> prfnet_pos_page()
{
    // Byte offsets into the images. The block table is addressed by steps of 20 bytes, so the
    // position used here lies at 1800 + 2 * 20 = 1840.
    constexpr std::size_t SATZANW = 7330, BLOCK2_POS = 1800 + 2 * 20;
    auto page = [] { return dynamic_cast<TKX2Frame_PrfNet_Pos*>(shown_fbus_page()); };
    // Reads from image 4, where the polled values of the drive arrive, and not from image 0, which
    // holds what was typed. A value found here has been at the drive and back.
    auto polled32 = [](std::size_t off) {
        std::int32_t v;
        std::memcpy(&v, Qx.kx2.par[4].raw + off, 4);
        return v;
    };
    std::vector<Step> w;
    append(w, use_fbus_page(&KX2node_prfnet_pos));
    for (int mode : {1, 0})
        w.push_back({mode ? QStringLiteral("Position: Pos-MDI") : QStringLiteral("Position: Pos-Prog"), 5000,
                     [page, mode] {
                         if (auto* f = page())
                             f->pos_mode->box->setCurrentIndex(mode);
                     },
                     [page, mode](qint64 t) {
                         // The top bit of the polled word tells the mode: set for Pos-MDI, clear
                         // for Pos-Prog. The sheet has to follow it.
                         auto* f = page();
                         return f && t >= 300 && bool(KX2fb_polled_word(SATZANW) & 0x8000) == bool(mode) &&
                                f->Panel_TabSheet_one->isVisible() == bool(mode);
                     }});
    w.push_back({"Position: block 2's position typed in the grid", 5000,
                 [page] {
                     if (auto* f = page()) {
                         // The grid has one edit that is laid over the current cell: the cell is
                         // chosen first and place() moves the edit there, and then the text can be
                         // typed.
                         f->table->set_current(3, 1);
                         f->table->place();
                         QLineEdit* memo = f->table->edit_i32->memo;
                         memo->setText("4321");
                         QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
                         QApplication::sendEvent(memo, &press);
                     }
                 },
                 [polled32](qint64 t) { return t >= 300 && polled32(BLOCK2_POS) == 4321; },
                 [polled32] { return QStringLiteral("the drive holds %1").arg(polled32(BLOCK2_POS)); }});
    return w;
}

std::vector<Step> prf_motion_pages(int bus)
{
    std::vector<Step> w;
    // The pages differ by bus, and the list picks those that exist. Whether a page also gets a
    // reference typed is decided inside the loop.
    const std::vector<const _Page_Node*> nodes =
        bus == 4 ? std::vector<const _Page_Node*>{&KX2node_prfnet_input, &KX2node_prfnet_touch, &KX2node_prfnet_vel}
                 : std::vector<const _Page_Node*>{&KX2node_prfbus_input, &KX2node_prfbus_vel_dig,
                                                  &KX2node_prfbus_vel_an, &KX2node_prfbus_torque, &KX2node_prfbus_avg};
    for (const _Page_Node* node : nodes) {
        append(w, use_fbus_page(node));
        if (node == &KX2node_prfbus_input || node == &KX2node_prfnet_input || node == &KX2node_prfnet_touch ||
            node == &KX2node_prfbus_avg)
            continue;
        // The speed and torque pages: their first reference typed and kept after the polls.
        w.push_back({"type a reference on the page " + QString::fromUtf8(page_node_title(node, 1)), 5000,
                     [] {
                         if (auto* f = dynamic_cast<TKX2Frame_prf_motion*>(shown_fbus_page())) {
                             // The first edit of these pages is their reference. 600 ms later it
                             // still has to read "100"; a value the drive had refused would have
                             // been replaced by then.
                             QLineEdit* memo = f->edit(0)->memo();
                             memo->setText("100");
                             QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
                             QApplication::sendEvent(memo, &press);
                         }
                     },
                     [](qint64 t) {
                         auto* f = dynamic_cast<TKX2Frame_prf_motion*>(shown_fbus_page());
                         return f && t >= 600 && f->edit(0)->memo()->text() == "100";
                     }});
    }
    return w;
}

// The Profidrive position settings, positioning-by-input and jog pages (and on Profibus
// the positioning page) of a Profinet (4) or Profibus (5) drive: on each a combo box or a
// check box used (the jog page: its second set-point typed), until the drive reports the
// new value in the page's polls.
std::vector<Step> prf_pos_pages(int bus)
{
    // What to compare after a page was used. The size matters because some of the fields are one
    // byte and a comparison of two would include a neighbour.
    struct Page {
        const _Page_Node* node;
        std::size_t offset;  // the field the page's control changes
        std::size_t size;
    };
    const std::vector<Page> pages =
        bus == 4 ? std::vector<Page>{{&KX2node_prfnet_pos_ctrl, 1780, 2}, {&KX2node_prfnet_pos_inx, 1780, 2}}
                 : std::vector<Page>{{&KX2node_prfbus_pos, 7888, 2},
                                     {&KX2node_prfbus_pos_ctrl, 7894, 1},
                                     {&KX2node_prfbus_pos_inx, 7895, 1}};
    // Image 0 holds what the page has set and image 4 what the drive last reported. Equal bytes
    // mean that the drive has taken the value; which value it is does not matter.
    auto reported = [](std::size_t offset, std::size_t size) {
        return std::memcmp(Qx.kx2.par[0].raw + offset, Qx.kx2.par[4].raw + offset, size) == 0;
    };
    std::vector<Step> w;
    for (const Page& p : pages) {
        // The page steps change a control; the comparison comes directly after them, while that
        // page is still shown and polls its field.
        append(w, use_fbus_page(p.node));
        w.push_back({"the drive reports the value set on the page " + QString::fromUtf8(page_node_title(p.node, 1)),
                     5000, [] {}, [p, reported](qint64) { return reported(p.offset, p.size); }});
    }
    append(w, use_fbus_page(&KX2node_prfdrv_jog));
    // Judged in image 4, as the drive reports it, and not in the edit, which would show 777 also
    // without a drive.
    w.push_back({"Jog: the second set-point typed reaches the drive", 5000,
                 [] {
                     if (auto* f = dynamic_cast<TKX2Frame_PrfDrv_jog*>(shown_fbus_page())) {
                         QLineEdit* memo = f->edit(1)->memo();
                         memo->setText("777");
                         QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
                         QApplication::sendEvent(memo, &press);
                     }
                 },
                 [](qint64) {
                     std::int32_t v;
                     std::memcpy(&v, Qx.kx2.par[4].raw + 1332, 4);
                     return v == 777;
                 }});
    return w;
}

// The Modbus positioner page shown: each position management mode chosen in turn, until
// the drive reports it and the page shows its layout.
std::vector<Step> mdb_pos_modes()
{
    std::vector<Step> w;
    // The modes are chosen in turn from 0 to 4 on one page, so the page has to be open already;
    // modbus_pages() calls this right behind its opening.
    for (int mode = 0; mode < 5; ++mode)
        w.push_back({QStringLiteral("Positioner: position management %1").arg(mode), 5000,
                     [mode] {
                         if (auto* f = dynamic_cast<TKX2Frame_mdb_pos*>(shown_fbus_page()))
                             f->pos_mode->box->setCurrentIndex(mode);
                     },
                     [mode](qint64 t) {
                         auto* f = dynamic_cast<TKX2Frame_mdb_pos*>(shown_fbus_page());
                         // Three things have to agree: the page's own idea of the mode, the value
                         // polled from the drive, and a time long enough for a wrong value to be
                         // put back.
                         return f && t >= 300 && f->mode() == mode && KX2fb_polled_word(1788) == mode;
                     },
                     [] { return QStringLiteral("the drive reports %1").arg(KX2fb_polled_word(1788)); }});
    return w;
}

// The Modbus pages of a drive without fieldbus (under the I/O control page) or of a
// Modbus drive (the whole Modbus tree, with the PC in control so that they can edit).
std::vector<Step> modbus_pages(bool modbus)
{
    std::vector<Step> w;
    std::vector<const _Page_Node*> nodes = {&KX2node_mdb_ctrl_var,     &KX2node_mdb_gearbox, &KX2node_mdb_gearbox_aggc,
                                            &KX2node_mdb_gearbox_sgnc, &KX2node_mdb_rampe,   &KX2node_mdb_torque,
                                            &KX2node_mdb_pos_hp,       &KX2node_mdb_jog_pos, &KX2node_mdb_axis_hp,
                                            &KX2node_mdb_jog_gearbox,  &KX2node_mdb_jog_cam, &KX2node_mdb_vel,
                                            &KX2node_mdb_vel_aux,      &KX2node_mdb_pos,     &KX2node_mdb_pos_ctrl,
                                            &KX2node_mdb_pos_par,      &KX2node_mdb_pos_tac, &KX2node_mdb_cam,
                                            &KX2node_mdb_cam_set,      &KX2node_mdb_cam_agg, &KX2node_mdb_cam_sga};
    // The state, control, type and input pages exist only under a Modbus drive's tree. They go in
    // front, so the list follows the tree.
    if (modbus)
        nodes.insert(nodes.begin(), {&KX2node_mdb_stm, &KX2node_mdb_ctrl, &KX2node_mdb_control, &KX2node_mdb_input});
    for (const _Page_Node* node : nodes) {
        append(w, use_fbus_page(node));
        // Belongs directly behind the steps of this page, because it works on the page that is
        // shown.
        if (node == &KX2node_mdb_pos)
            append(w, mdb_pos_modes());
    }
    append(w, factor_page(&KX2node_mdb_factor, "TKX2Form_mdb_factor_tool"));
    return w;
}

// The cam editor on the connected drive (a Modbus drive with the PC in control): opened
// modally on cam 1, a cell edited, a line filled between the curve cursors, closed with
// the question about the unsent data answered Yes.
std::vector<Step> cam_editor_walk()
{
    std::vector<Step> w;
    // Opened for cam 0 with its modal loop outside the action. `ready` tells that the editor has
    // finished its start; editing before that would be lost.
    w.push_back({"the cam editor opens", 5000, [] { QTimer::singleShot(0, [] { KX2camx_edit(W(), 0); }); },
                 [](qint64) { return modal_is("KX2Form_Camx") && KX2Form_Camx && KX2Form_Camx->ready; }});
    w.push_back({"a cam cell edited", 2000,
                 [] {
                     if (KX2Form_Camx && KX2Form_Camx->StringGrid_cam->rowCount() > 0)
                         KX2Form_Camx->StringGrid_cam->item(0, 1)->setText("1234");
                 },
                 [](qint64) { return Qx.kx2.app.cam.count == 0 || Qx.kx2.app.cam.points[0] == 1234; }});
    w.push_back({"a line filled between the cursors", 2000,
                 [] {
                     TKX2Form_Camx* f = KX2Form_Camx;
                     if (!f)
                         return;
                     // The sheet is opened first, as a user would have to, then the cursors are
                     // switched on if they are not and the curve is chosen. Only the last click
                     // changes points.
                     f->PageControl_cam->setCurrentIndex(2);
                     if (!f->CheckBox_cam_index_fz_enable->isChecked())
                         f->CheckBox_cam_index_fz_enable->click();
                     f->ComboBox_type_curve->setCurrentIndex(0);
                     f->BitBtn_set_curva->click();
                 },
                 [](qint64) {
                     const _AppCam& c = Qx.kx2.app.cam;
                     // Fewer than three points leave none between the ends to look at.
                     if (c.count < 3)
                         return true;
                     // the points between the cursors lie between the two ends
                     const int a = c.points[c.start_index], b = c.points[c.end_index];
                     // A straight line has its middle between its ends, whichever of the two is
                     // higher; that is why the smaller and the larger are used. With ends of 100
                     // and 500 the middle has to lie from 100 to 500.
                     const int m = c.points[(c.start_index + c.end_index) / 2];
                     return m >= std::min(a, b) && m <= std::max(a, b);
                 }});
    w.push_back(
        {"cam send: the send dialog opens", 5000,
         [] {
             if (KX2Form_Camx)
                 QTimer::singleShot(0, KX2Form_Camx->BitBtn_cam_send, &QToolButton::click);
         },
         [](qint64) { return modal_is("KX2Form_send_drive") && KX2Form_send_drive->BitBtn_send_all->isEnabled(); }});
    w.push_back({"cam send: the drive takes the block", 20000, [] { KX2Form_send_drive->BitBtn_send_all->click(); },
                 [](qint64) {
                     // First the sending has to be over; the images are compared after that.
                     if (!KX2Form_send_drive || KX2Form_send_drive->sending)
                         return false;
                     // the editor's block is the drive's image now
                     return std::memcmp(Qx.kx2.par[0].raw + KX2CAM_IMAGE_OFF, &Qx.kx2.app.cam.block,
                                        sizeof Qx.kx2.app.cam.block) == 0;
                 }});
    // Closing is posted, and the goal waits until the cam editor is the top window again.
    w.push_back({"cam send: the dialog closes", 5000,
                 [] { QTimer::singleShot(0, KX2Form_send_drive->BitBtn_close, &QPushButton::click); },
                 [](qint64) { return modal_is("KX2Form_Camx"); }});
    w.push_back({"cam Print Preview: the set-up dialog opens", 5000,
                 [] {
                     if (KX2Form_Camx)
                         QTimer::singleShot(0, KX2Form_Camx->BitBtn_preview, &QToolButton::click);
                 },
                 [](qint64) { return modal_is("KX2Form_Camx_Set_Print"); }});
    w.push_back({"cam Print Preview: the preview draws the cam", 5000,
                 [] {
                     // Found by its name in the set-up dialog on top. The preview is modal as well
                     // and therefore opened through the event loop.
                     if (auto* b = modal()->findChild<QPushButton*>("BitBtn_preview"))
                         QTimer::singleShot(0, b, &QPushButton::click);
                 },
                 [](qint64) { return modal_is("Form_Camx_print_preview"); }});
    w.push_back({"cam Print Preview: closed", 5000,
                 [] {
                     if (Form_Camx_print_preview)
                         QTimer::singleShot(0, Form_Camx_print_preview->BitBtn_close, &QToolButton::click);
                 },
                 [](qint64) { return modal_is("KX2Form_Camx") && !Form_Camx_print_preview; }});
    w.push_back({"the cam editor closes", 5000,
                 [] {
                     allow({"I dati sono diversi rispeto a quelli del drive! Uscire?",
                            "The data are different from those of the drive! Quit?"});
                     // Set after allow(), which puts OK there. The question has Yes and No, and
                     // Yes is what closes the editor with its unsent data.
                     allowed_answer = UI_ID_YES;
                     if (KX2Form_Camx)
                         QTimer::singleShot(0, KX2Form_Camx, &QWidget::close);
                 },
                 [](qint64) {
                     if (KX2Form_Camx)
                         return false;
                     // Once the editor is gone, the declaration is taken back and the default
                     // answer restored, so that no later question is answered with Yes by mistake.
                     allow({});
                     allowed_answer = UI_ID_NO;
                     return true;
                 }});
    return w;
}

// The EtherCAT pages of an EtherCAT drive: the state page, its register pages and the
// CoE pages under it.
std::vector<Step> ethercat_pages()
{
    // The Modbus walk leaves a Modbus page shown: it goes with the Modbus subtree when
    // the EtherCAT drive is read, without asking for Modbus registers. The drive is of
    // the BRANOL VEX line, followed from its product identifier.
    std::vector<Step> w;
    w.push_back(disconnect_drive());
    // The bus changes while disconnected, before serve_line() starts the drive again.
    w.push_back({"the simulated drive on EtherCAT", 1000, [] { sim.bus = 3; }, [](qint64) { return true; }});
    append(w, serve_line(1));
    w.push_back(connect_drive(1));
    w.push_back(steady(500));
    // The TPDO page stands between the EtherCAT pages because it hangs under their CoE branch
    // here; it is the same node the CANopen walk uses.
    for (const _Page_Node* node :
         {&KX2node_ecat_stm, &KX2node_ecat_dc, &KX2node_ecat_wdog, &KX2node_ecat_sm, &KX2node_ecat_ds301,
          &KX2node_ds301_tpdo, &KX2node_ecat_sm_pdo, &KX2node_ecat_sm_sync})
        append(w, use_fbus_page(node));
    // the drive profile under the EtherCAT subtree, with the PC in control
    append(w, take_remote_control());
    // The profile pages can be edited only with control at the PC, so they stand between taking it
    // and giving it back.
    append(w, ds402_pages());
    w.push_back(give_back_control());
    return w;
}

// The Profinet telegram map pages: the active map, the custom map and its editor, where
// the last setpoint entry is deleted and inserted again and the map sent to the drive.
std::vector<Step> prfnet_map_pages()
{
    std::vector<Step> w = use_fbus_page(&KX2node_prfnet_map_active);
    append(w, use_fbus_page(&KX2node_prfnet_map_custom));
    w.push_back({"custom map: open the mapping editor", 5000,
                 [] {
                     // Posted to the page as receiver: if the page goes before its turn, the click
                     // is dropped.
                     if (auto* f = dynamic_cast<TKX2Frame_PrfNet_MapCustom*>(shown_fbus_page()))
                         QTimer::singleShot(0, f, [f] { f->BitBtn_map_set->click(); });
                 },
                 [](qint64) { return modal_is("KX2Form_PrfNet_Map"); }});
    w.push_back({"mapping editor: delete the last setpoint entry and insert it again", 5000,
                 [] {
                     TKX2Form_PrfNet_Map* f = KX2Form_PrfNet_Map;
                     if (!f)
                         return;
                     // The last entry is taken so that deleting and inserting again gives the same
                     // order as before.
                     const int last = f->map.setpoint_count - 1;
                     // Noted before the entry is deleted; afterwards the list no longer holds it.
                     const std::uint16_t pnu = f->map.setpoint[last];
                     // Row 0 of the grids is their heading, so entry n stands in row n + 1.
                     f->StringGrid_MapParSet->setSelectedRow(last + 1);
                     f->BitBtn_MapSet_Canc->click();
                     // Looks the same object up in the list of all objects, where it has another
                     // position, and inserts it from there.
                     const int o = KX2prfnet_map_find_obj(pnu, f->side[0].objs.data(), int(f->side[0].objs.size()));
                     f->StringGrid_AllParSet->setSelectedRow(o + 1);
                     f->BitBtn_MapSet_Right->click();
                 },
                 [](qint64) {
                     TKX2Form_PrfNet_Map* f = KX2Form_PrfNet_Map;
                     // The map has its former number of entries and its former length again.
                     return f && f->map.setpoint_count == 8 && f->Panel_LenMapSet_dat->text() == "20";
                 }});
    w.push_back({"mapping editor: send the map", 8000,
                 [] {
                     if (TKX2Form_PrfNet_Map* f = KX2Form_PrfNet_Map)
                         QTimer::singleShot(0, f, [f] { f->BitBtn_invia->click(); });
                 },
                 [](qint64 t) { return t >= 300 && modal_is("KX2Form_PrfNet_Map"); }});
    w.push_back({"mapping editor: close", 5000,
                 [] {
                     if (TKX2Form_PrfNet_Map* f = KX2Form_PrfNet_Map)
                         f->BitBtn_close->click();
                 },
                 [](qint64) { return !modal() && !KX2Form_PrfNet_Map; }});
    return w;
}

// The Profinet root, identification, access-service, alarm and fault-buffer pages of a
// Profinet drive (bus 4); the identification and alarm pages of a Profibus drive (bus 5).
std::vector<Step> prf_ident_alarm_pages(int bus)
{
    std::vector<Step> w;
    const std::vector<const _Page_Node*> pages =
        bus == 4 ? std::vector<const _Page_Node*>{&KX2node_prfnet_com,      &KX2node_prfnet_du_ident,
                                                  &KX2node_prfnet_do_ident, &KX2node_prfnet_access,
                                                  &KX2node_prfdrv_alarm,    &KX2node_prfnet_fault_buffer}
                 : std::vector<const _Page_Node*>{&KX2node_prfbus_du_ident, &KX2node_prfdrv_alarm};
    for (const _Page_Node* node : pages)
        append(w, use_fbus_page(node));
    return w;
}

// The firmware flash window: open it from the main window, load a firmware file made
// for the simulated drive, program the drive through its loader, switch the language
// and close it.
std::vector<Step> flash_window()
{
    static const QString file = QString::fromStdString(sim.folder) + "/files/smoke.cdx";
    std::vector<Step> s;
    // The right is added before the window opens. The handler is called directly, through the
    // event loop, because the window is modal.
    s.push_back({"flash window: open, with the firmware right the flash code gives", 5000,
                 [] {
                     Qx.cm.access |= ACCESS_FLASH;
                     QTimer::singleShot(0, [] { KX2main_FlashWriteClick(W()); });
                 },
                 [](qint64) { return modal_is("KX2Form_FlashRX"); }});
    s.push_back({"flash window: load a firmware file for the drive", 5000,
                 [] {
                     // Four pages of an application image for product line 0, sealed and
                     // written as the service mode makes .cdx files.
                     std::string text;
                     // Writes 4 * 256 = 1024 bytes in 32 lines of 32 bytes each, in the S-record
                     // text format.
                     for (std::uint32_t a = 0; a < 4 * 256; a += 32) {
                         // Each line is filled with its own number, so the pages differ from one
                         // another: the line at offset 64 holds the value 2.
                         std::vector<std::uint8_t> d(32, std::uint8_t(a / 32));
                         if (a == 0)
                             d[2] = 1;
                         if (a == 32)
                             for (int k = 0; k < 4; ++k)
                                 d[std::size_t(28 + k)] = std::uint8_t(787556u >> (8 * k));
                         const std::uint32_t addr = 0xFFF80000u + a;
                         // The checksum of an S-record covers its length byte as well. That byte
                         // is 25h = 37: 4 address bytes, 32 data bytes and the checksum itself.
                         unsigned sum = 37;
                         QString line = "S325";
                         // The address is written with its highest byte first, and each of its
                         // bytes is added to the sum.
                         for (int k = 3; k >= 0; --k) {
                             sum += (addr >> (8 * k)) & 0xFF;
                             line += QString("%1").arg((addr >> (8 * k)) & 0xFF, 2, 16, QChar('0'));
                         }
                         for (std::uint8_t b : d) {
                             sum += b;
                             line += QString("%1").arg(b, 2, 16, QChar('0'));
                         }
                         // The checksum is the inverted low byte of the sum, so that the sum and
                         // the checksum together give FFh.
                         line += QString("%1").arg((~sum) & 0xFF, 2, 16, QChar('0'));
                         text += line.toUpper().toStdString() + "\r\n";
                     }
                     // The folder may not exist yet on a first run; an output stream does not
                     // create it.
                     QDir().mkpath(QFileInfo(file).path());
                     // Takes the four characters of ".cdx" off and puts ".mot" there, so both
                     // files stand side by side.
                     const std::string mot = (file.left(file.size() - 4) + ".mot").toStdString();
                     // The stream is a temporary object that is closed at the end of this
                     // statement, so the file is complete on disk before the next call reads it.
                     std::ofstream(mot, std::ios::binary) << text;
                     _Fw_Img& img = KX2fw_img();
                     if (!KX2flash_read_srec(mot, img))
                         problem("the generated S-record file does not read");
                     // Done before the file is written, so that the file holds the sealed image.
                     KX2flash_seal_image(img);
                     KX2flash_write_cdx(file.toStdString(), img);
                     // The image is the one the window itself works with. Marked as not loaded, so
                     // what the window shows next comes from its own reading of the file.
                     img.loaded = 0;
                     ui_set_file_hook([](const UiFileRequest&) { return file; });
                     modal()->findChild<QToolButton*>("BitBtn_load")->click();
                 },
                 [](qint64) {
                     auto* f = KX2Form_FlashRX;
                     return f && f->StaticText_dat_file_dati->text() == "smoke.cdx" &&
                            f->StaticText_dat_size_firmware->text() == "0 Kb" && f->BitBtn_prog->isEnabled();
                 }});
    s.push_back({"flash window: program the drive through its loader", 60000,
                 [] {
                     ui_set_file_hook(nullptr);
                     // Programming takes the link down and up again. The watch stays off until the
                     // steady step after the window was closed.
                     walk->expect_link = false;  // the drive restarts twice
                     KX2Form_FlashRX->BitBtn_prog->click();
                 },
                 [](qint64) {
                     auto* f = KX2Form_FlashRX;
                     // The message alone is not enough: the drive also has to be connected again
                     // in link mode 1.
                     return f && f->Panel_riga_2->text() == "Writing finishes successfully!" && link_up() &&
                            L().link_mode.load() == 1;
                 },
                 [] {
                     return QStringLiteral("loader state %1, index %2, ")
                                .arg(KX2fw_run().cdx_state.load())
                                .arg(KX2fw_run().index.load()) +
                            link_text();
                 }});
    const char* labels[3] = {"File dati:", "Data file:", "Fichier donn\303\251es:"};
    // KX2flash_set_texts() gets the language from the settings, which the menu has just changed.
    append(s, window_languages(
                  "flash window", [] { KX2flash_set_texts(SetDat.language); },
                  [labels](unsigned lang) { return QString::fromUtf8(labels[lang]); },
                  [] { return KX2Form_FlashRX ? KX2Form_FlashRX->Label_dat[0]->text() : QString(); }));
    s.push_back({"flash window: close", 5000, [] { KX2Form_FlashRX->BitBtn_exit->click(); },
                 [](qint64) { return !modal() && !KX2Form_FlashRX; }});
    s.push_back(steady(1000));
    return s;
}

// Writes `image` from `start` as an S-record file of S3 lines with 32 bytes each.
void write_srec(const QString& file, std::uint32_t start, const std::vector<std::uint8_t>& image)
{
    // Builds the whole file in memory and writes it in one go. The image may have any length; the
    // caller chooses the start so that start plus length stays within 32 bits.
    std::string text;
    for (std::uint32_t a = 0; a < image.size(); a += 32) {
        const std::uint32_t addr = start + a;
        // The last line is shorter when the length is no multiple of 32: an image of 424 bytes
        // gives 13 full lines and one of 8.
        const std::uint32_t n = std::min<std::uint32_t>(32, std::uint32_t(image.size()) - a);
        // The length byte counts what follows it: 4 address bytes, n data bytes and the checksum.
        // For 8 data bytes it is 13, written as 0D, and it is part of the sum.
        unsigned sum = n + 5;
        QString line = QString("S3%1").arg(n + 5, 2, 16, QChar('0'));
        for (int k = 3; k >= 0; --k) {
            sum += (addr >> (8 * k)) & 0xFF;
            line += QString("%1").arg((addr >> (8 * k)) & 0xFF, 2, 16, QChar('0'));
        }
        for (std::uint32_t i = 0; i < n; ++i) {
            sum += image[a + i];
            line += QString("%1").arg(image[a + i], 2, 16, QChar('0'));
        }
        // The inverted low byte of the sum, as S-records want it.
        line += QString("%1").arg((~sum) & 0xFF, 2, 16, QChar('0'));
        text += line.toUpper().toStdString() + "\r\n";
    }
    QDir().mkpath(QFileInfo(file).path());
    std::ofstream(file.toStdString(), std::ios::binary) << text;
}

// A boot-program image through the microcontroller's USB boot mode: the simulator also
// serves a boot device; in the flash window a generated boot-program .mot switches the
// device list to it, and the run programs it to the end; the drive is then listed and
// connected again.
std::vector<Step> boot_flash_steps()
{
    // Evaluated at the first call, when the simulator's folder is known. Static, so the file hook
    // can return it without a capture.
    static const QString file = QString::fromStdString(sim.folder) + "/files/smoke_boot.mot";
    std::vector<Step> s;
    s.push_back(disconnect_drive());
    // Replaces the arguments of the calibration drive: this drive is an ordinary one again, with a
    // boot device beside it. The full walk clears them afterwards.
    s.push_back(
        {"the simulator also serves a boot device", 100, [] { sim.extra = {"--boot"}; }, [](qint64) { return true; }});
    append(s, serve_line(0));
    s.push_back({"boot flash: open the flash window", 5000,
                 [] {
                     Qx.cm.access |= ACCESS_FLASH;
                     QTimer::singleShot(0, [] { KX2main_FlashWriteClick(W()); });
                 },
                 [](qint64) { return modal_is("KX2Form_FlashRX"); }});
    s.push_back({"boot flash: load a boot-program image, the list shows the boot device", 10000,
                 [] {
                     // The control page of a boot program and two pages of code.
                     std::vector<std::uint8_t> image(3 * 256);
                     // A running pattern from byte 128 on, so that a wrong offset shows; the bytes
                     // before stay 0 except for those set below.
                     for (std::size_t i = 128; i < image.size(); ++i)
                         image[i] = std::uint8_t(i * 7);
                     image[2] = 1;
                     // Stored with the low byte first: 649 is 0289h, so 89h comes before 02h.
                     image[56] = 649 & 0xFF;
                     image[57] = 649 >> 8;
                     image[70] = 1;
                     // 17 letters and the closing zero, 18 bytes from offset 72 on.
                     std::memcpy(image.data() + 72, "BOOT PROGRAM CTRL", 18);
                     write_srec(file, 0xFFFFC000u, image);
                     ui_set_file_hook([](const UiFileRequest&) { return file; });
                     modal()->findChild<QToolButton*>("BitBtn_load")->click();
                 },
                 [](qint64) {
                     auto* f = KX2Form_FlashRX;
                     return f && f->StaticText_dat_file_dati->text() == "smoke_boot.mot" &&
                            !f->GroupBox_device_data_set->isHidden() && first_drive() == "01-Renesas USB" &&
                            f->ComboBox_usb_com->currentText() == "01-Renesas USB" && f->BitBtn_prog->isEnabled();
                 },
                 [] { return "the list shows \"" + first_drive() + "\""; }});
    s.push_back({"boot flash: program the boot device to the end", 60000,
                 [] {
                     ui_set_file_hook(nullptr);
                     walk->expect_link = false;
                     KX2Form_FlashRX->BitBtn_prog->click();
                 },
                 [](qint64) {
                     auto* f = KX2Form_FlashRX;
                     // Here the drive is not connected at the end: the link has to be down and
                     // Connect usable, unlike after the programming through the loader.
                     return f && f->Panel_riga_2->text() == "Writing finishes successfully!" &&
                            L().link_state.load() != 2 && W()->BitBtn_connect->isEnabled();
                 },
                 [] {
                     return QStringLiteral("boot step %1, index %2, result %3, ")
                                .arg(KX2fw_run().boot_step.load())
                                .arg(KX2fw_run().index.load())
                                .arg(KX2fw_run().result.load()) +
                            link_text();
                 }});
    for (int lang : {0, 2, 1})
        s.push_back({QStringLiteral("boot flash: the finished run in language %1").arg(lang), 5000,
                     [lang] {
                         set_language_menu(lang);
                         // The finished run keeps its window open; its texts are set again for
                         // each language.
                         KX2flash_set_texts(SetDat.language);
                         if (const char* dir = std::getenv("VANTREL_SHOTS"))
                             KX2Form_FlashRX->grab().save(QString::fromLocal8Bit(dir) +
                                                          QStringLiteral("/boot_flash_%1.png").arg(lang));
                     },
                     [lang](qint64 t) {
                         return t >= 200 && KX2Form_FlashRX &&
                                KX2Form_FlashRX->GroupBox_device_data_set->title() ==
                                    msg3(fwm_settings_group, unsigned(lang));
                     }});
    s.push_back({"boot flash: close, the drive is listed again", 10000, [] { KX2Form_FlashRX->BitBtn_exit->click(); },
                 [](qint64) {
                     return !modal() && !KX2Form_FlashRX &&
                            first_drive().startsWith(QStringLiteral("01-") + line_tags[0]);
                 },
                 [] { return "the list shows \"" + first_drive() + "\""; }});
    s.push_back(connect_drive(0));
    s.push_back(steady(1000));
    return s;
}

// The KX1 print preview: each print set of the simulated drive, one language each.
std::vector<Step> kx1_print_steps()
{
    std::vector<Step> s;
    // One language for each print set, with English last as elsewhere.
    const int langs[3] = {0, 2, 1};
    for (int set : {0, 1, 2})
        append(s, print_preview([] { return K()->BitBtn_preview; }, [] { return static_cast<QWidget*>(K()); }, set,
                                langs[set], "kx1"));
    return s;
}

// The KX1 terminal and temperature monitor on the connected drive, in the three
// languages; then the drive served again with a stored-data checksum error and with an
// offset error: connecting opens the dialog, closing it disconnects.
std::vector<Step> kx1_service_windows()
{
    std::vector<Step> s;
    s.push_back({"KX1: the terminal counts the drive's frames", 5000, [] { KX1term_show(); },
                 [](qint64) { return KX1Form_terminal->isVisible() && KX1term_current_rate() > 0; }});
    // The button closes the terminal like a user would; the window object stays and is only
    // hidden.
    s.push_back({"KX1: the terminal closes with its button", 2000, [] { KX1Form_terminal->SpeedButton8->click(); },
                 [](qint64) { return !KX1Form_terminal->isVisible(); }});
    for (int lang : {0, 2, 1})
        s.push_back({QStringLiteral("KX1: Monitor I2t in language %1").arg(lang), 5000,
                     [lang] {
                         // Called directly instead of through the menu. The window takes its texts
                         // when it is opened, so it is hidden first and opened again in the new
                         // language.
                         KX1main_language(unsigned(lang));
                         if (KX1Form_monitor_I2t)
                             KX1Form_monitor_I2t->hide();
                         K()->Menu_MonitorI2t->trigger();
                     },
                     [lang](qint64) {
                         TKX1Form_monitor_I2t* m = KX1Form_monitor_I2t;
                         return m && m->isVisible() && m->BitBtn_close->text() == close_texts[lang] &&
                                !m->Panel_I2t_drive->text().startsWith("-");
                     }});
    s.push_back({"KX1: Monitor I2t closes", 2000, [] { KX1Form_monitor_I2t->BitBtn_close->click(); },
                 [](qint64) { return !KX1Form_monitor_I2t->isVisible(); }});
    // The two errors first and then the clean drive, with which the loop ends connected. The last
    // round therefore has no dialog.
    for (const char* alarms : {"1", "2", "0"}) {
        s.push_back(kx1_disconnect());
        s.push_back({QStringLiteral("serve the KX1 drive with alarm word %1").arg(alarms), 10000,
                     [alarms] {
                         sim.stop();
                         sim.alarms = alarms;
                         if (!sim.start(0, true))
                             walk->abort_walk("cannot start the simulator");
                     },
                     [](qint64) { return !sim.kx1_port().empty(); }});
        s.push_back(kx1_drive_listed());
        // The clean drive is connected in the ordinary way. The alarm word stays "0" for the
        // starts that follow.
        if (alarms[0] == '0') {
            s.push_back(kx1_connect());
            break;
        }
        const char* object = alarms[0] == '1' ? "KX1Form_e2p_chks" : "KX1Form_e2p_offset_er";
        s.push_back({QStringLiteral("KX1: connect, the dialog opens (%1)").arg(object), 20000,
                     [] { K()->BitBtn_connect->click(); }, [object](qint64) { return modal_is(object); }});
        s.push_back({"KX1: close the dialog: the drive is disconnected", 10000,
                     [] {
                         auto* b = modal()->findChild<QPushButton*>("BitBtn_close");
                         if (b->text() != close_texts[SetDat.language])
                             problem("the dialog's Close reads \"" + b->text() + "\"");
                         // The text is compared before the click, as the button is gone
                         // afterwards. Closing has to leave the drive disconnected, so that
                         // Connect is enabled again.
                         b->click();
                     },
                     [](qint64) { return !modal() && K()->BitBtn_connect->isEnabled(); }});
    }
    return s;
}

// ---- KX1 commands and remote control --------------------------------------------------

// A KX1 drive on fieldbus `bus` (0 none, 1 Modbus, 2 CANopen) served and connected.
std::vector<Step> kx1_serve_bus(int bus)
{
    // Always a full round: disconnect, restart with the new bus, choose the port, connect and
    // wait. The port can have another name after the restart, so it is chosen anew.
    std::vector<Step> s;
    s.push_back(kx1_disconnect());
    s.push_back({QStringLiteral("serve the KX1 drive on fieldbus %1").arg(bus), 10000,
                 [bus] {
                     sim.stop();
                     sim.bus = bus;
                     // Set again here, so the steps after it do not depend on what an earlier
                     // alarm test left.
                     sim.alarms = "0";
                     if (!sim.start(0, true))
                         walk->abort_walk("cannot start the simulator");
                 },
                 [](qint64) { return !sim.kx1_port().empty(); }});
    s.push_back(kx1_drive_listed());
    s.push_back(kx1_connect());
    s.push_back(kx1_steady(500));
    return s;
}

// Bit 08h of the link's state is set while the PC has control. It comes from the drive, so it
// follows a click with some delay.
bool kx1_pc_control() { return (Qx.kx1.link.main_state.load() & 0x08) != 0; }

Step kx1_remote_switch(bool take)
{
    // One button for both directions: `take` does not choose what is clicked but what is expected
    // afterwards. Called in the wrong order, the step runs out of time.
    return {take ? "KX1 remote control: take it" : "KX1 remote control: give it back", 5000,
            [] { K()->SpeedButton_bus_remote->click(); },
            [take](qint64) { return K()->SpeedButton_bus_remote->isChecked() == take && kx1_pc_control() == take; },
            [] { return QStringLiteral("PC control %1").arg(kx1_pc_control()); }};
}

// Power and Oper. on the bus bar bring the drive into operation; the mode bar of its
// control mode shows beside it and its first button reaches the drive's control word.
std::vector<Step> kx1_remote_bus(int bus)
{
    // The mode bars and their buttons have names by bus: Modbus for bus 1, CANopen for the other.
    // They are looked up by name when the steps run.
    const char* bar = bus == 1 ? "ToolBar_mdb_pos" : "ToolBar_can_pos";
    const char* first = bus == 1 ? "SpeedButton_mdb_pos_start_quota" : "SpeedButton_can_pos_start_quota";
    std::vector<Step> s;
    append(s, kx1_serve_bus(bus));
    s.push_back(kx1_remote_switch(true));
    s.push_back({"KX1 Power and Oper.: the drive in operation", 5000,
                 [] {
                     // Both commands are given in one action; the goal asks for the two bits 06h
                     // together, since one alone would mean that the drive stopped half way.
                     K()->SpeedButton_bus_power->click();
                     K()->SpeedButton_bus_operative->click();
                 },
                 [](qint64) { return (Qx.kx1.main.edit_state & 0x06) == 0x06; },
                 [] { return QStringLiteral("edit state %1").arg(Qx.kx1.main.edit_state); }});
    s.push_back({QStringLiteral("KX1 mode bar %1 shown, its first button sent").arg(bar), 5000,
                 [first] { KX1main_mode_button(first)->click(); },
                 [bar](qint64) {
                     // The bar has to be visible beside the power bar, and the button has to have
                     // set bit 10h of the control word and sent it.
                     auto* b = K()->findChild<QWidget*>(bar);
                     return b && b->isVisible() && K()->ToolBar_bus_power_operational->isVisible() &&
                            (KX1rt.control_word & 0x10) && KX1ser_queue_count() == 0;
                 }});
    s.push_back({"KX1 mode button released, Power off", 5000,
                 [first] {
                     // The button stays down, so a second click releases it; after that the power
                     // goes off. The goal waits for all of these bits to be clear.
                     KX1main_mode_button(first)->click();
                     K()->SpeedButton_bus_power->click();
                 },
                 [](qint64) { return (Qx.kx1.main.edit_state & 0x06) == 0 && !(KX1rt.control_word & 0x10); }});
    s.push_back(kx1_remote_switch(false));
    return s;
}

// The DS301 pages of a KX1 drive on CANopen: each page, the edit of the communication
// page, a store command, the error history cleared and the PDO tabs, in the three languages.
std::vector<Step> kx1_ds301_steps()
{
    // Looked up at each call, since the page changes between the steps. The result is null while
    // another page is shown, so these steps follow the step that opens their page.
    auto comm = [] { return dynamic_cast<TKX1Frame_CanDS301_Dat_Com*>(page_of(&KX1node_ds301_dat_com, 0)); };
    auto alarms = [] { return dynamic_cast<TKX1Frame_CanDS301_Emerg_Store*>(page_of(&KX1node_ds301_emerg_store, 0)); };
    std::vector<Step> s;
    append(s, kx1_serve_bus(2));
    s.push_back(kx1_remote_switch(true));
    s.push_back(kx1_show_page("CanOpen DS301", &KX1node_ds301));
    // The identity values are those of the simulator and prove that they were read, not filled in
    // by the page.
    s.push_back({"KX1 DS301: the drive's identity and texts", 5000, nullptr, [](qint64) {
                     auto* p = dynamic_cast<TKX1Frame_CanDS301*>(page_of(&KX1node_ds301, 0));
                     return p && p->Panel_can_product_code_dat->text() == "00010203h" &&
                            p->Panel_can_software_version_dat->text() == "SIM TEXT";
                 }});
    s.push_back(kx1_show_page("Comunication Data", &KX1node_ds301_dat_com));
    s.push_back({"KX1 DS301: life time factor typed and sent", 5000,
                 [comm] {
                     QLineEdit* m = comm()->life_time_factor->memo;
                     m->setText("5");
                     QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
                     QApplication::sendEvent(m, &press);
                 },
                 [](qint64) { return Qx.kx1.par[0].can_life_time_factor == 5 && KX1ser_queue_count() == 0; }});
    // The store is over when all parts of the bar are done. The cell is compared too, because it
    // shows what was written to start the store.
    s.push_back({"KX1 DS301: Save all, the drive's store runs to its end", 10000,
                 [comm] { comm()->BitBtn_save0->click(); },
                 [comm](qint64) {
                     const Can_cell bar = comm()->store_cell(3, 1);
                     return bar.kind == Can_cell::Progress && bar.total > 0 && bar.done == bar.total &&
                            comm()->store_cell(1, 1).text == "65766173h";
                 },
                 [comm] { return "the grid shows " + comm()->store_cell(1, 1).text; }});
    s.push_back(kx1_show_page("Alarms", &KX1node_ds301_emerg_store));
    // The name is worked out from the table of alarm codes in the present language, so the step
    // does not depend on which language that is.
    s.push_back({"KX1 DS301: the error history names its alarm", 5000, nullptr, [alarms](qint64) {
                     return alarms()->alarm_cell(2, 1).text ==
                            QString::fromUtf8(KX1can_emcy_alarm_name(KX1can_emcy_codes[3], set_language()));
                 }});
    s.push_back({"KX1 DS301: Canc. Mem Alarm clears it", 5000, [alarms] { alarms()->BitBtn_canc_mem_alarm->click(); },
                 [alarms](qint64) {
                     return alarms()->alarm_cell(1, 1).text == "0h" &&
                            alarms()->Panel_can_number_errors_dat->text() == "0";
                 }});
    for (_Page_Node* node : {&KX1node_ds301_rpdo_map, &KX1node_ds301_tpdo_map}) {
        s.push_back(kx1_show_page(QString::fromUtf8(node->title[1]), node));
        // Opens the second tab; a text that ends in h means that the identifier has been read and
        // is shown in hexadecimal.
        s.push_back({QString::fromUtf8(node->title[1]) + ": the second PDO's tab", 5000,
                     [node] { dynamic_cast<KX1pdo_map_page*>(page_of(node, 0))->PageControl->setCurrentIndex(1); },
                     [node](qint64 t) {
                         auto* p = dynamic_cast<KX1pdo_map_page*>(page_of(node, 0));
                         return t >= 300 && p->pdo[1].cob_id_dat->text().endsWith('h');
                     }});
    }
    const char* lists[3] = {"Lista PDO", "PDO List", "Liste PDO"};
    for (unsigned lang : {0u, 2u, 1u})
        s.push_back({QStringLiteral("KX1 TPDO Map in language %1").arg(lang), 5000, [lang] { KX1main_language(lang); },
                     [lang, lists](qint64) {
                         auto* p = dynamic_cast<KX1pdo_map_page*>(page_of(&KX1node_ds301_tpdo_map, 0));
                         return p->pdo[0].list_box->title().endsWith(QString::fromUtf8(lists[lang]));
                     }});
    s.push_back(kx1_remote_switch(false));
    return s;
}

std::vector<Step> kx1_command_steps()
{
    std::vector<Step> s;
    s.push_back(open_modal(
        "KX1 About: open", [] { return K()->Menu_Ver_Drive; }, "Form_AboutBox"));
    s.push_back({"KX1 About: OK closes it", 5000, [] { modal()->findChild<QPushButton*>("BitBtn_ok")->click(); },
                 [](qint64) { return !modal(); }});
    s.push_back(open_modal(
        "KX1 Password: open", [] { return K()->Menu_Password; }, "Form_Password"));
    s.push_back({"KX1 Password: a wrong code is refused, Cancel closes", 5000,
                 [] {
                     // The message about the wrong code is declared and answered with OK. The
                     // dialog stays open after it, so the same action closes it with its second
                     // button.
                     allow({QString::fromUtf8("Password  Errata !"), "Incorrect Password !", "Mot de Passe Incorrect"});
                     modal()->findChild<QLineEdit*>("Password")->setText("no-code");
                     modal()->findChild<QPushButton*>("BitBtn1")->click();
                     modal()->findChild<QPushButton*>("BitBtn2")->click();
                 },
                 [](qint64) { return !modal(); }});
    // Without fieldbus: the I/O bar forces the inputs, in every language.
    s.push_back({"KX1 grant the remote-control access right", 5000, [] { Qx.cm.access |= ACCESS_REMOTE; },
                 [](qint64) { return K()->SpeedButton_bus_remote->isEnabled(); }});
    s.push_back(kx1_remote_switch(true));
    // Input 2 belongs to bit 04h of the first byte that the drive reports for its inputs.
    s.push_back({"KX1 force input I.2", 5000, [] { K()->SpeedButton_io[2]->click(); },
                 [](qint64) { return (KX1ser_stat().io[0] & 0x04) != 0; }});
    for (int lang : {0, 2, 1})
        s.push_back({QStringLiteral("KX1 I/O bar in language %1").arg(lang), 5000,
                     [lang] { KX1main_language(unsigned(lang)); },
                     [lang](qint64) {
                         const char* hint[3] = {"Fine Corsa CW", "Limit Switch CW", "Fin de course CW"};
                         return K()->ToolBar_io_power_operational->isVisible() &&
                                K()->SpeedButton_io[2]->toolTip() == QString::fromUtf8(hint[lang]);
                     }});
    s.push_back({"KX1 release input I.2", 5000, [] { K()->SpeedButton_io[2]->click(); },
                 [](qint64) { return (KX1ser_stat().io[0] & 0x04) == 0; }});
    s.push_back(kx1_remote_switch(false));
    // The bus is walked once as Modbus and once as CANopen; after that the drive without fieldbus
    // is served again, for the steps that follow.
    append(s, kx1_remote_bus(1));
    append(s, kx1_remote_bus(2));
    append(s, kx1_serve_bus(0));
    return s;
}

// Saves a shot of a window when VANTREL_SHOTS names a folder.
void kx1_shot(QWidget* w, const QString& name)
{
    // Without the variable nothing is done, so goals and actions may call this freely. The window
    // must not be null.
    if (const char* dir = std::getenv("VANTREL_SHOTS"))
        w->grab().save(QString::fromLocal8Bit(dir) + "/" + name + ".png");
}

// The KX1 commissioning windows: the positioning test opened from the oscilloscope's
// Test button runs a short table and, closed with the scope, puts the drive's parameters
// back; the position-sensor calibration runs from the menu to its end. Each window is
// shot in the three languages.
std::vector<Step> kx1_commissioning_steps()
{
    std::vector<Step> s;
    // Static for the lambdas, and filled when the first step runs, before the test changes the
    // drive.
    static std::uint16_t bus_before = 0;
    s.push_back({"KX1 positioning test: open from the oscilloscope's Test button", 10000,
                 [] {
                     bus_before = Qx.kx1.par[0].bus_type;
                     K()->BitBtn_oscx->click();
                     // The test is started from the oscilloscope, which needs a moment to be
                     // ready; the window is looked up again when the timer fires.
                     QTimer::singleShot(50, [] {
                         if (Form_Oscx)
                             Form_Oscx->BitBtn_pos_test->click();
                     });
                 },
                 [](qint64) {
                     return KX1Form_pos_quote_test && KX1Form_pos_quote_test->isVisible() &&
                            Qx.kx1.par[0].bus_type == 1 && KX1ser_queue_count() < 4;
                 }});
    for (int lang : {0, 2, 1})
        s.push_back({QStringLiteral("KX1 positioning test in language %1").arg(lang), 5000,
                     [lang] {
                         KX1main_language(unsigned(lang));
                         KX1pos_set_texts(KX1Form_pos_quote_test);
                     },
                     [lang](qint64 t) {
                         const char* close[3] = {"Chiudi", "Close", "Fermer"};
                         if (t < 200 || KX1Form_pos_quote_test->BitBtn_Close->text() != QString::fromUtf8(close[lang]))
                             return false;
                         // Taken in the goal, once the texts are right. The goal returns true on
                         // the same tick, so there is one picture per language.
                         kx1_shot(KX1Form_pos_quote_test, QStringLiteral("smoke_kx1_pos_test_%1").arg(lang));
                         return true;
                     }});
    s.push_back({"KX1 positioning test: Test ON runs the table, the marker follows", 15000,
                 [] { KX1Form_pos_quote_test->SpeedButton_test_on_off->click(); },
                 [](qint64) { return KX1Form_pos_quote_test->Panel_numq->text() == QStringLiteral("2"); }});
    s.push_back({"KX1 positioning test: Test OFF", 5000,
                 [] { KX1Form_pos_quote_test->SpeedButton_test_on_off->click(); },
                 [](qint64) { return KX1Form_pos_quote_test->SpeedButton_test_on_off->text() == "Test OFF"; }});
    s.push_back({"KX1 oscilloscope closes with the test: the drive's parameters are back", 10000,
                 [] { Form_Oscx->close(); },
                 [](qint64) {
                     return !Form_Oscx && !KX1Form_pos_quote_test && Qx.kx1.par[0].bus_type == bus_before &&
                            KX1ser_queue_count() == 0;
                 }});
    s.push_back({"KX1 sensor calibration command: the settings dialog opens", 5000,
                 [] { QTimer::singleShot(0, K()->Menu_tar_sensor_pos, &QAction::trigger); },
                 [](qint64) { return KX1Form_tar_pos_sensor_ck && KX1Form_tar_pos_sensor_ck->isVisible(); }});
    for (int lang : {0, 2, 1})
        s.push_back({QStringLiteral("KX1 calibration settings in language %1").arg(lang), 5000,
                     [lang] {
                         KX1main_language(unsigned(lang));
                         calib_pos_sensor_ck_set_texts(KX1Form_tar_pos_sensor_ck);
                     },
                     [lang](qint64 t) {
                         if (t < 200 || KX1Form_tar_pos_sensor_ck->ComboBox_modo_tar->itemText(0) !=
                                            msg3(msgc_mode_text[0], unsigned(lang)))
                             return false;
                         kx1_shot(KX1Form_tar_pos_sensor_ck, QStringLiteral("smoke_kx1_calib_settings_%1").arg(lang));
                         return true;
                     }});
    s.push_back({"KX1 calibration settings: confirm the current", 5000,
                 [] {
                     // The warning about the current is shared with the zeroing and declared in
                     // each language; the next step takes the declaration back.
                     QStringList t;
                     for (unsigned l = 0; l < 3; ++l)
                         t << msg3(msgz_ck_warn_current, l);
                     allow(t);
                     KX1Form_tar_pos_sensor_ck->BitBtn_conferma_corrente->click();
                 },
                 [](qint64) { return KX1Form_tar_pos_sensor_ck->BitBtn_continua->isEnabled(); }});
    s.push_back({"KX1 Continua: the calibration run window opens", 5000,
                 [] {
                     allow({});
                     KX1Form_tar_pos_sensor_ck->BitBtn_continua->click();
                 },
                 [](qint64) {
                     return KX1Form_tar_pos_sensor && KX1Form_tar_pos_sensor->isVisible() &&
                            KX1Form_tar_pos_sensor->BitBtn_start->isEnabled();
                 }});
    s.push_back({"KX1 calibration: Start runs to the measured poles", 20000,
                 [] { KX1Form_tar_pos_sensor->BitBtn_start->click(); },
                 [](qint64) {
                     return KX1Form_tar_pos_sensor->prompt() == TForm_tar_pos_sensor::Prompt::done &&
                            KX1Form_tar_pos_sensor->BitBtn_close->isEnabled();
                 }});
    for (int lang : {0, 2, 1})
        s.push_back({QStringLiteral("KX1 calibration run window in language %1").arg(lang), 5000,
                     [lang] {
                         KX1main_language(unsigned(lang));
                         calib_pos_sensor_set_texts(KX1Form_tar_pos_sensor);
                     },
                     [lang](qint64 t) {
                         if (t < 200 ||
                             KX1Form_tar_pos_sensor->windowTitle() != msg3(msgc_sensor_tuning, unsigned(lang)))
                             return false;
                         kx1_shot(KX1Form_tar_pos_sensor, QStringLiteral("smoke_kx1_calib_run_%1").arg(lang));
                         return true;
                     }});
    s.push_back({"KX1 close the calibration: the poles are in image 0", 5000,
                 [] { KX1Form_tar_pos_sensor->BitBtn_close->click(); },
                 [](qint64) { return !KX1Form_tar_pos_sensor && Qx.kx1.par[0].motor_poles != 0; }});
    return s;
}

// ---- KX1 fieldbus pages ------------------------------------------------------------------

// A KX1 fieldbus page opened, shot in the three languages and, where it has one, one edit
// that reaches the drive: `act` changes a control, `done` sees the new image value.
std::vector<Step> kx1_fieldbus_page(const QString& name, _Page_Node* node, const std::function<void(Vpage*)>& act,
                                    const std::function<bool()>& done)
{
    // `act` and `done` belong together: either both are given or both are null. Without them the
    // page is only opened and shown.
    std::vector<Step> s;
    s.push_back(kx1_show_page(name, node));
    s.push_back({"KX1 " + name + ": shots in the three languages", 5000,
                 [name, node] {
                     Vpage* p = page_of(node, 0);
                     if (!p) {
                         problem("no page for \"" + name + "\"");
                         return;
                     }
                     // The three languages are walked inside one action. processEvents() lets the
                     // page paint itself in the new language before the picture is taken. English
                     // comes last and is what the goal checks.
                     for (unsigned lang : {0u, 2u, 1u}) {
                         KX1main_language(lang);
                         QApplication::processEvents();
                         kx1_shot(p, QStringLiteral("smoke_kx1_fb_bus%1_%2_%3")
                                         .arg(Qx.kx1.par[0].bus_type)
                                         .arg(QString::fromUtf8(node->title[1]).replace(' ', '_'))
                                         .arg(lang));
                     }
                 },
                 [](qint64) { return SetDat.language == 1; }});
    // Only a page with an edit gets this step. `done` must hold and the queue be empty, so the
    // value has not only been set but also sent.
    if (act)
        s.push_back({"KX1 " + name + ": an edit reaches the drive", 5000,
                     [node, act] {
                         if (Vpage* p = page_of(node, 0))
                             act(p);
                     },
                     [done](qint64) { return done() && KX1ser_queue_count() == 0; }});
    return s;
}

// Copies two bytes at a byte offset of image 0, so the offset may have any alignment.
std::uint16_t kx1_word(std::size_t offset)
{
    std::uint16_t v;
    std::memcpy(&v, kx1par_bytes(Qx.kx1.par[0]) + offset, 2);
    return v;
}

// Picks the next item of a page's combo (as a user does) and returns the image word it
// is bound to, to be compared with after the write.
std::function<void(Vpage*)> kx1_pick_next(const char* combo, std::shared_ptr<int> picked)
{
    // Returns a function that does the work later, when the page is there. The item chosen is put
    // into `*picked`, where the caller's `done` finds it to compare with the image. The combo
    // needs at least one item, since the next one is found modulo the count.
    return [combo, picked](Vpage* p) {
        auto* c = p->findChild<QComboBox*>(combo);
        if (!c) {
            problem(QStringLiteral("no combo %1").arg(combo));
            return;
        }
        *picked = (c->currentIndex() + 1) % c->count();
        c->setCurrentIndex(*picked);
        emit c->activated(*picked);
    };
}

std::function<void(Vpage*)> kx1_click_check(const char* name)
{
    // Returns a function for kx1_fieldbus_page(). A box that cannot be clicked is reported with
    // the reason, because a click on it would silently do nothing.
    return [name](Vpage* p) {
        auto* c = p->findChild<QCheckBox*>(name);
        if (!c)
            problem(QStringLiteral("no check box %1").arg(name));
        else if (!c->isVisible() || !c->isEnabled())
            problem(QStringLiteral("check box %1 cannot be clicked (visible %2, enabled %3, edit state %4)")
                        .arg(name)
                        .arg(c->isVisible())
                        .arg(c->isEnabled())
                        .arg(Qx.kx1.main.edit_state));
        else
            c->click();
    };
}

// The factor result dialog of a shown factor page of either family: opened with
// "Calcola fattori", the factors updated when the dialog allows it (into the drive,
// confirmed), else closed.
std::vector<Step> factor_dialog_steps(const QString& name, const _Page_Node* node)
{
    std::vector<Step> s;
    s.push_back({name + ": open the factor result dialog", 5000,
                 [node] {
                     // Works for the pages of either family, because only the common factor part
                     // is used. The click is posted, since the dialog is modal.
                     if (auto* f = dynamic_cast<Fct_section*>(page_of(node, 0)))
                         QTimer::singleShot(0, [f] { f->BitBtn_calcola_fattori->click(); });
                 },
                 [](qint64) { return dynamic_cast<Fct_tool_dialog*>(modal()) != nullptr; }});
    s.push_back(
        {name + ": update the factors", 10000,
         [] {
             // Two kinds of box can come: the warning that data will be overwritten and the
             // message that the factors are updated, each in three languages. Both are answered
             // with OK.
             allow({QString::fromUtf8("I dati Fattori saranno sovrascritti !"), "Factors data will be overwritten !",
                    QString::fromUtf8("Les donn\u00e9es du Facteurs vont \u00eatre \u00e9cras\u00e9es"),
                    "Fattori aggiornati !", "Factors updated !", QString::fromUtf8("Facteurs mis \u00e0 jour !")});
             if (auto* d = dynamic_cast<Fct_tool_dialog*>(modal()))
                 QTimer::singleShot(0, d, [d] {
                     // Locked while the drive is enabled or a master may change
                     // the factors: only closed then.
                     if (d->BitBtn_aggiorna->isEnabled())
                         d->BitBtn_aggiorna->click();
                     else
                         d->BitBtn_close->click();
                 });
         },
         [](qint64 t) { return !modal() && t >= 200; }});
    return s;
}

// The KX1 flash window from the Commands menu (with the firmware right), in the three
// languages, closed with Exit.
std::vector<Step> kx1_flash_steps()
{
    std::vector<Step> s;
    s.push_back({"KX1 flash window: open from the Commands menu", 5000,
                 [] {
                     // The menu item works only with the firmware right, so the right is added
                     // before it is triggered.
                     Qx.cm.access |= ACCESS_FLASH;
                     QTimer::singleShot(0, K()->FlashWrite, &QAction::trigger);
                 },
                 [](qint64) { return modal_is("KX1Form_FlashSH") && modal()->isVisible(); }});
    append(s, kx1_window_languages(
                  "KX1 flash window", [] { KX1flash_set_texts(set_language()); },
                  [](unsigned l) { return msg3(fwm_exit, l); }, [] { return KX1Form_FlashSH->BitBtn_exit->text(); }));
    s.push_back({"KX1 flash window: Exit closes it", 5000, [] { KX1Form_FlashSH->BitBtn_exit->click(); },
                 [](qint64) { return !modal() && !KX1Form_FlashSH; }});
    return s;
}

// A plain .mot through the KX1 serial boot mode. RTS, DTR and the baud rate do not pass
// a pty, so this drive is simulated in the program's own process, where the port reports
// them: a drive whose firmware has no .cdx support, the boot data beside the settings.
// The window restarts the drive into its boot program, loads the kernel, programs and
// verifies the pages, and the drive identifies again in the normal link.
struct Kx1BootDrive {
    // The drive itself, which the goals below read under its own lock. `port` names its serial
    // port and is also what the drive is stopped by.
    Kx1Sim sim;
    std::string port;
};
// Made by the first step of kx1_boot_flash_steps() and deleted by the last; null outside of them.
Kx1BootDrive* kx1_boot = nullptr;

std::vector<Step> kx1_boot_flash_steps()
{
    // The program is disconnected from the simulator process before the drive in this process is
    // served. The two have different ports, so the right one has to be chosen in the list.
    static const QString file = QString::fromStdString(sim.folder) + "/files/smoke_kx1.mot";
    std::vector<Step> s;
    s.push_back(kx1_disconnect());
    s.push_back(
        {"KX1 boot mode: a drive without .cdx support, the boot data beside the settings", 5000,
         [] {
             kx1_boot = new Kx1BootDrive;
             kx1_boot->sim.product = KX1FW_KESTA;
             kx1_boot->port = kx1sim_serve_pty(kx1_boot->sim);
             // The kernel and its three routines, each as its size (high byte
             // first) and its bytes.
             std::vector<std::uint8_t> data;
             // The file holds the kernel first and the three routines after it; the loop writes
             // them in this order.
             const std::uint32_t sizes[4] = {KX1BOOT_KERNEL_SIZE, KX1BOOT_ROUTINE_SIZES[0], KX1BOOT_ROUTINE_SIZES[1],
                                             KX1BOOT_ROUTINE_SIZES[2]};
             for (int k = 0; k < 4; ++k) {
                 // The size takes four bytes with the highest first: a size of 300, which is
                 // 012Ch, is written as 00 00 01 2C.
                 for (int b = 3; b >= 0; --b)
                     data.push_back(std::uint8_t(sizes[k] >> (8 * b)));
                 // Each part begins with another value, 10h, 20h, 30h and 40h, so mixed up parts
                 // would show.
                 for (std::uint32_t i = 0; i < sizes[k]; ++i)
                     data.push_back(std::uint8_t(0x10 * (k + 1) + i * 3));
             }
             // The window looks for the boot data in the folder of the settings file, so the file
             // is put there.
             const QString path =
                 QFileInfo(QString::fromStdString(Qx.cm.settings_path)).dir().filePath(QStringLiteral("kx1boot.dat"));
             // The temporary stream is closed at the end of the statement, so the file is complete
             // when the flash window reads it.
             std::ofstream(path.toStdString(), std::ios::binary)
                 .write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
             // Four pages of firmware from 0x1000, the last one not full.
             std::vector<std::uint8_t> image(3 * 128 + 40);
             // A running pattern; the last page can be checked by working out a byte of it from
             // its offset.
             for (std::size_t i = 0; i < image.size(); ++i)
                 image[i] = std::uint8_t(i * 5 + 1);
             write_srec(file, 0x1000, image);
         },
         [](qint64) {
             // The goal chooses the port as soon as the program lists it.
             const QString port = QString::fromStdString(kx1_boot->port);
             if (port.isEmpty() || K()->ComboBox_porta_com->findText(port) < 0)
                 return false;
             K()->ComboBox_porta_com->setCurrentText(port);
             return K()->ComboBox_porta_com->currentText() == port;
         },
         [] { return "the port is " + QString::fromStdString(kx1_boot->port); }});
    s.push_back(kx1_connect());
    s.push_back({"KX1 boot mode: open the flash window, load the .mot", 10000,
                 [] {
                     Qx.cm.access |= ACCESS_FLASH;
                     ui_set_file_hook([](const UiFileRequest&) { return file; });
                     QTimer::singleShot(0, K()->FlashWrite, &QAction::trigger);
                     // The window opens with a modal loop and needs a moment; the load button is
                     // clicked by a timer that runs inside that loop.
                     QTimer::singleShot(500, [] {
                         if (KX1Form_FlashSH)
                             KX1Form_FlashSH->BitBtn_load->click();
                     });
                 },
                 [](qint64) {
                     auto* f = KX1Form_FlashSH;
                     return f && f->isVisible() && f->StaticText_dat_file_dati->text() == "smoke_kx1.mot" &&
                            f->BitBtn_prog->isEnabled();
                 }});
    s.push_back({"KX1 boot mode: program, verify, the drive identifies again", 90000,
                 [] {
                     ui_set_file_hook(nullptr);
                     SetDat.kx1_flags |= 1;  // verify after writing
                     // The drive restarts into its boot program and back, so the link drops. The
                     // steady step at the end arms the watch again.
                     walk->expect_kx1_link = false;
                     KX1Form_FlashSH->BitBtn_prog->click();
                 },
                 [](qint64) {
                     auto* f = KX1Form_FlashSH;
                     if (!f || f->Panel_riga_2->text() != "Writing finishes successfully!" || !kx1_link_up())
                         return false;
                     // The drive runs on a thread of its own in this process, so its memory is
                     // read under its lock.
                     std::lock_guard<std::mutex> g(kx1_boot->sim.m);
                     const auto& b = kx1_boot->sim.boot;
                     // The last block begins at 1180h, which is offset 384 of the image. Its byte
                     // 39 is the last one of the file, offset 423: 423 * 5 + 1 = 2116, of which
                     // the low byte 68 has to be there. This proves that the page that is not full
                     // was written too.
                     return b.boot_entries >= 1 && b.flash.count(0x1000) && b.flash.count(0x1180) &&
                            b.flash.at(0x1180)[39] == std::uint8_t(423 * 5 + 1);
                 },
                 [] {
                     // Collected in a block of its own, so the drive's lock is released before the
                     // rest of the text is put together.
                     QString drive;
                     {
                         std::lock_guard<std::mutex> g(kx1_boot->sim.m);
                         const auto& b = kx1_boot->sim.boot;
                         drive = QStringLiteral("; the drive: %1 boot entries, blocks 1000h %2, 1180h %3 (byte 39: %4)")
                                     .arg(b.boot_entries)
                                     .arg(b.flash.count(0x1000) ? "written" : "missing")
                                     .arg(b.flash.count(0x1180) ? "written" : "missing")
                                     .arg(b.flash.count(0x1180) ? int(b.flash.at(0x1180)[39]) : -1);
                     }
                     return QStringLiteral("phase %1, result %2, errors %3, lines: %4 / %5, ")
                                .arg(KX1fw_run().phase.load())
                                .arg(KX1fw_run().result.load())
                                .arg(KX1fw_run().errors.load())
                                .arg(KX1Form_FlashSH ? KX1Form_FlashSH->Panel_riga_1->text() : QString())
                                .arg(KX1Form_FlashSH ? KX1Form_FlashSH->Panel_riga_2->text() : QString()) +
                            kx1_link_text() + drive;
                 }});
    for (int lang : {0, 2, 1})
        s.push_back({QStringLiteral("KX1 boot mode: the finished run in language %1").arg(lang), 5000,
                     [lang] {
                         QAction* items[3] = {K()->Menu_Italiano, K()->Menu_Inglese, K()->Menu_Francese};
                         items[lang]->trigger();
                         KX1flash_set_texts(SetDat.language);
                         if (const char* dir = std::getenv("VANTREL_SHOTS"))
                             KX1Form_FlashSH->grab().save(QString::fromLocal8Bit(dir) +
                                                          QStringLiteral("/kx1_boot_flash_%1.png").arg(lang));
                     },
                     [lang](qint64 t) {
                         return t >= 200 && KX1Form_FlashSH->BitBtn_exit->text() == msg3(fwm_exit, unsigned(lang));
                     }});
    // After the window was closed the link has to be still up; only then has the drive really
    // returned to its normal work.
    s.push_back({"KX1 boot mode: Exit closes the window, the link stays up", 5000,
                 [] { KX1Form_FlashSH->BitBtn_exit->click(); },
                 [](qint64) { return !modal() && !KX1Form_FlashSH && kx1_link_up(); }});
    s.push_back(kx1_steady(500));
    s.push_back(kx1_disconnect());
    s.push_back({"KX1 boot mode: the drive in this process stops", 5000,
                 [] {
                     // The order matters: the drive is stopped first and deleted after that,
                     // because its thread works on this object. The program has disconnected in
                     // the step before.
                     kx1sim_stop_pty(kx1_boot->port);
                     delete kx1_boot;
                     kx1_boot = nullptr;
                 },
                 [](qint64) { return true; }});
    return s;
}

// The state, control, control-setting, input and torque pages of a KX1 drive on Modbus,
// on CANopen and without fieldbus.
std::vector<Step> kx1_fieldbus_steps()
{
    std::vector<Step> s;
    // Modbus.
    append(s, kx1_serve_bus(1));
    append(s, kx1_fieldbus_page("ModBus", &KX1node_mdb_stm, nullptr, nullptr));
    // A text that is not empty and does not begin with dashes is the name of a state, whichever it
    // is.
    s.push_back({"KX1 ModBus: the drive's state is named", 5000, nullptr, [](qint64) {
                     auto* l = page_of(&KX1node_mdb_stm, 0)->findChild<QLabel*>("Panel_state_machine_dat");
                     return l && !l->text().isEmpty() && !l->text().startsWith("---");
                 }});
    append(s, kx1_fieldbus_page("Control", &KX1node_mdb_ctrl, nullptr, nullptr));
    // Each edit has its own shared variable, because the steps are built in one go and run much
    // later; one variable for all would be changed by the steps between.
    auto type = std::make_shared<int>(0);
    append(s, kx1_fieldbus_page("Control Set", &KX1node_mdb_control, kx1_pick_next("ComboBox_type_control", type),
                                [type] { return kx1_word(466) == *type; }));
    auto halt = std::make_shared<int>(0);
    append(s, kx1_fieldbus_page("Control Setting", &KX1node_mdb_ctrl_var, kx1_pick_next("ComboBox_modo_halt", halt),
                                [halt] { return kx1_word(514) == *halt; }));
    append(s, kx1_fieldbus_page("Factors", &KX1node_mdb_factor, nullptr, nullptr));
    append(s, factor_dialog_steps("KX1 ModBus Factors", &KX1node_mdb_factor));
    // The input settings belong to the fieldbus master: the PC takes control to edit them.
    s.push_back(kx1_remote_switch(true));
    auto cw = std::make_shared<std::uint16_t>(0);
    append(s, kx1_fieldbus_page(
                  "Digital Input", &KX1node_mdb_input,
                  [cw](Vpage* p) {
                      // The limit switches go with the control type chosen above; the
                      // position measure input is there on every type.
                      *cw = kx1_word(504) ^ 0x80;
                      // The expected word is worked out before the click by turning bit 80h over.
                      // The other bits have to stay as they are, or the comparison fails.
                      kx1_click_check("CheckBox_in5_pos_mis_enable")(p);
                  },
                  [cw] { return kx1_word(504) == *cw; }));
    s.push_back(kx1_remote_switch(false));
    auto source = std::make_shared<int>(0);
    append(s, kx1_fieldbus_page("Torque", &KX1node_mdb_torque, kx1_pick_next("ComboBox_rif_coppia", source),
                                [source] { return (kx1_word(792) & 1) == *source; }));
    // CANopen DS402.
    append(s, kx1_serve_bus(2));
    append(s, kx1_fieldbus_page("CanOpen DS402", &KX1node_ds402_stm, nullptr, nullptr));
    auto mode = std::make_shared<int>(0);
    append(s, kx1_fieldbus_page(
                  "Control", &KX1node_ds402_ctrl, kx1_pick_next("ComboBox_modes_of_operation", mode),
                  [mode] { return KX1can_mode_to_index(std::int8_t(kx1par_bytes(Qx.kx1.par[0])[2052])) == *mode; }));
    auto abort_code = std::make_shared<int>(0);
    append(s, kx1_fieldbus_page("Control Setting", &KX1node_ds402_ctrl_var,
                                kx1_pick_next("ComboBox_abort_connection_option_code", abort_code),
                                [abort_code] { return kx1_word(2000) == *abort_code; }));
    append(s, kx1_fieldbus_page("Factors", &KX1node_ds402_factor, nullptr, nullptr));
    append(s, factor_dialog_steps("KX1 DS402 Factors", &KX1node_ds402_factor));
    s.push_back(kx1_remote_switch(true));
    auto can_cw = std::make_shared<std::uint8_t>(0);
    append(s, kx1_fieldbus_page(
                  "Digital Input", &KX1node_ds402_input,
                  [can_cw](Vpage* p) {
                      *can_cw = kx1par_bytes(Qx.kx1.par[0])[2266] ^ 1;
                      kx1_click_check("CheckBox_fine_corsa_CW_enable")(p);
                  },
                  [can_cw] { return kx1par_bytes(Qx.kx1.par[0])[2266] == *can_cw; }));
    s.push_back(kx1_remote_switch(false));
    auto profile = std::make_shared<int>(0);
    append(s, kx1_fieldbus_page("Torque Mode", &KX1node_ds402_torque,
                                kx1_pick_next("ComboBox_torque_profile_type", profile),
                                [profile] { return std::int16_t(kx1_word(2136)) == (*profile ? 0 : -1); }));
    // Without fieldbus: the input and torque pages under Control Set.
    append(s, kx1_serve_bus(0));
    auto reverse = std::make_shared<std::uint16_t>(0);
    append(s, kx1_fieldbus_page(
                  "Digital Input", &KX1node_mdb_input,
                  [reverse](Vpage* p) {
                      *reverse = kx1_word(504) ^ 1;
                      kx1_click_check("CheckBox_fine_corsa_CW_enable")(p);
                  },
                  [reverse] { return kx1_word(504) == *reverse; }));
    auto io_source = std::make_shared<int>(0);
    append(s, kx1_fieldbus_page("Torque", &KX1node_mdb_torque, kx1_pick_next("ComboBox_rif_coppia", io_source),
                                [io_source] { return (kx1_word(792) & 1) == *io_source; }));
    return s;
}

// The KX1 motion pages (speed, ramps, gear box, positioning) on Modbus, on CANopen and
// without fieldbus; a combo of the page picks its next item where it has one.
std::vector<Step> kx1_motion_steps()
{
    std::vector<Step> s;
    // Adds a page with one combo that is bound to a 16-bit word. It works on `s` through a
    // reference and is used only while this function runs; the steps it adds hold copies.
    auto pick_word = [&s](const char* name, _Page_Node* node, const char* combo, std::size_t offset) {
        auto picked = std::make_shared<int>(0);
        append(s, kx1_fieldbus_page(name, node, kx1_pick_next(combo, picked),
                                    [picked, offset] { return kx1_word(offset) == *picked; }));
    };
    // The same for combos bound to a single byte. Comparing a word there would take in the
    // neighbouring byte.
    auto pick_byte = [&s](const char* name, _Page_Node* node, const char* combo, std::size_t offset) {
        auto picked = std::make_shared<int>(0);
        append(s, kx1_fieldbus_page(name, node, kx1_pick_next(combo, picked),
                                    [picked, offset] { return kx1par_bytes(Qx.kx1.par[0])[offset] == *picked; }));
    };
    // For pages that are only opened and shown in the three languages.
    auto open = [&s](const char* name, _Page_Node* node) {
        append(s, kx1_fieldbus_page(name, node, nullptr, nullptr));
    };
    // Modbus.
    append(s, kx1_serve_bus(1));
    pick_word("Main Speed", &KX1node_mdb_speed_main, "ComboBox_rif_main_vel", 596);
    pick_word("Aux Speed", &KX1node_mdb_speed_aux, "ComboBox_rif_aux_vel", 598);
    open("Ramps", &KX1node_mdb_speed_rampe);
    pick_word("GearBox Mode", &KX1node_mdb_gearbox, "ComboBox_grbx_mode_enc", 738);
    pick_word("Engaging", &KX1node_mdb_gearbox_aggc, "ComboBox_grbx_mode_aggc", 734);
    pick_word("Disengaging", &KX1node_mdb_gearbox_sgnc, "ComboBox_grbx_mode_sgnc", 736);
    open("Position Setting", &KX1node_mdb_pos_ctrl);
    pick_word("Position", &KX1node_mdb_pos, "ComboBox_pos_type_profilo", 668);
    open("Pos Parameters", &KX1node_mdb_pos_par);
    open("Position Jog", &KX1node_mdb_pos_jog);
    open("Home Position", &KX1node_mdb_pos_hp);
    open("Pos. - Input 1", &KX1node_mdb_pos_in1_tac);
    // CANopen DS402.
    append(s, kx1_serve_bus(2));
    open("Position Setting", &KX1node_ds402_pos_ctrl);
    open("Positioner", &KX1node_ds402_position);
    open("Pos. - Input 1", &KX1node_ds402_pos_in1_tac);
    open("Homing Mode", &KX1node_ds402_homing);
    open("Profile Velocity", &KX1node_ds402_profile_vel);
    open("Velocity Mode", &KX1node_ds402_velocity_mode);
    open("Interpol. Mode", &KX1node_ds402_interp);
    pick_byte("GearBox Mode", &KX1node_ds402_gearbox, "ComboBox_grbx_mode_enc", 2274);
    pick_byte("Engaging", &KX1node_ds402_gearbox_aggc, "ComboBox_grbx_mode_aggc", 2272);
    pick_byte("Disengaging", &KX1node_ds402_gearbox_sgnc, "ComboBox_grbx_mode_sgnc", 2273);
    // Without fieldbus: the speed, ramps and gear-box pages under Control Set.
    append(s, kx1_serve_bus(0));
    pick_word("Main Speed", &KX1node_mdb_speed_main, "ComboBox_rif_main_vel", 596);
    open("Ramps", &KX1node_mdb_speed_rampe);
    open("GearBox Mode", &KX1node_mdb_gearbox);
    return s;
}

// The KX1 drive and motor files: a drive file saved and opened in the drive-file
// window, a value edited on its page, saved, sent whole to the drive; the motor window
// from a motor file (its set sent) and from the default data.
std::vector<Step> kx1_file_steps()
{
    // The two files and the speed are static, so the file hooks and the lambdas reach them without
    // a capture. The paths are fixed at the first call, when the folder is known.
    static const QString drive_file = QString::fromStdString(sim.folder) + "/kx1_smoke.ivt";
    static const QString motor_file = QString::fromStdString(sim.folder) + "/kx1_smoke.mot";
    static std::uint16_t speed = 0;
    const QStringList saved = {"Dati Salvati !", "Data Saved !", QString::fromUtf8("Donn\u00e9es Enregistr\u00e9es !")};
    std::vector<Step> s;
    s.push_back({"KX1: save the drive's data as a drive file", 5000,
                 [saved] {
                     // The file dialogs return this path for the saving here and for the loading
                     // in the next step.
                     ui_set_file_hook([](const UiFileRequest&) { return drive_file; });
                     allow(saved);
                     K()->BitBtn_salva_dati_drive->click();
                 },
                 [](qint64) { return QFileInfo(drive_file).size() == 2440; }});
    s.push_back({"KX1: load the drive file: the drive-file window opens", 5000,
                 [] { QTimer::singleShot(0, K()->Menu_Carica_Drive, &QAction::trigger); },
                 [](qint64 t) { return modal_is("KX1Form_load_data_drive") && Qx.kx1.cur_image == 1 && t >= 300; }});
    s.push_back({"KX1 drive-file window: edit the nominal speed on the motor page", 5000,
                 [] {
                     auto* d = KX1Form_load_data_drive;
                     QTreeWidgetItem* it = KX1tree_find_node(d->TreeView_menu, &KX1node_motore);
                     if (!it) {
                         problem("the KX1 drive-file tree has no motor page");
                         return;
                     }
                     d->TreeView_menu->setCurrentItem(it);
                     KX1motore_page* f = KX1motore_of(1);
                     if (!f) {
                         problem("the motor page of the KX1 file is not shown");
                         return;
                     }
                     // One more than the present speed, or 19999 when it is 20000 or above, so the
                     // value changes and stays in range. It is kept, because a later step looks
                     // for it in the drive's image.
                     speed = Qx.kx1.par[1].nominal_speed < 20000 ? Qx.kx1.par[1].nominal_speed + 1 : 19999;
                     f->edit[0]->memo->setFocus();
                     f->edit[0]->memo->setText(QString::number(speed));
                     QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
                     QApplication::sendEvent(f->edit[0]->memo, &press);
                 },
                 [](qint64 t) {
                     auto* d = KX1Form_load_data_drive;
                     return d && d->modified == 1 && d->BitBtn_salva_dati_drive->isEnabled() &&
                            Qx.kx1.par[1].nominal_speed == speed && t >= 100;
                 }});
    static const char* const drive_titles[3] = {"Carica Dati Drive", "Load Drive Data",
                                                "Charger Donn\303\251es Variateur"};
    for (int lang : {0, 2, 1})
        s.push_back({QStringLiteral("KX1 drive-file window in language %1").arg(lang), 5000,
                     [lang] {
                         KX1main_language(unsigned(lang));
                         KX1ldd_set_texts();
                     },
                     [lang](qint64 t) {
                         auto* d = KX1Form_load_data_drive;
                         if (!d || d->windowTitle() != QString::fromUtf8(drive_titles[lang]) || t < 100)
                             return false;
                         // Taken on the tick on which the title is right, which is also the last
                         // one of this step.
                         kx1_shot(d, QStringLiteral("smoke_kx1_drive_file_%1").arg(lang));
                         return true;
                     }});
    s.push_back({"KX1 drive-file window: save", 5000,
                 [saved] {
                     allow(saved);
                     KX1Form_load_data_drive->BitBtn_salva_dati_drive->click();
                 },
                 [](qint64) {
                     // After the saving the window counts as unchanged, so it can be closed later
                     // without a question.
                     auto* d = KX1Form_load_data_drive;
                     return d && d->modified == 0 && !d->BitBtn_salva_dati_drive->isEnabled();
                 }});
    s.push_back(
        {"KX1 drive-file window: Send opens the send dialog", 5000,
         [] {
             // The saved message is no longer expected; a question in front of the send dialog
             // would be a problem.
             allow({});
             QTimer::singleShot(0, KX1Form_load_data_drive->BitBtn_invia, &QToolButton::click);
         },
         [](qint64) { return KX1Form_send_drive && KX1Form_send_drive->isVisible(); },
         [] { return QStringLiteral("Send enabled: %1").arg(KX1Form_load_data_drive->BitBtn_invia->isEnabled()); }});
    s.push_back({"KX1: send all: the drive writes the file", 30000, [] { KX1Form_send_drive->start_button->click(); },
                 [](qint64) {
                     return KX1Form_send_drive && !KX1Form_send_drive->sending &&
                            KX1Form_send_drive->line(1) == "Write finished";
                 }});
    s.push_back({"KX1: close the send dialog: image 0 holds the edit", 5000,
                 [] { KX1Form_send_drive->BitBtn_close->click(); },
                 [](qint64) { return !KX1Form_send_drive && Qx.kx1.par[0].nominal_speed == speed; }});
    s.push_back({"KX1: close the drive-file window", 5000, [] { KX1Form_load_data_drive->Menu_Chiudi->trigger(); },
                 [](qint64) { return !modal() && !KX1Form_load_data_drive && Qx.kx1.cur_image == 0; }});
    s.push_back({"KX1: the default drive data in the drive-file window", 5000,
                 [] { QTimer::singleShot(0, K()->BitBtn_open_dati_drive_def, &QToolButton::click); },
                 [](qint64) { return modal_is("KX1Form_load_data_drive") && Qx.kx1.drive_file_name.empty(); }});
    s.push_back({"KX1: close the default drive data", 5000, [] { KX1Form_load_data_drive->Menu_Chiudi->trigger(); },
                 [](qint64) { return !modal() && !KX1Form_load_data_drive && Qx.kx1.cur_image == 0; }});

    s.push_back({"KX1: save the drive's motor data as a motor file", 5000,
                 [saved] {
                     ui_set_file_hook([](const UiFileRequest&) { return motor_file; });
                     allow(saved);
                     // The file hook was set anew with the motor file's path before this click.
                     K()->BitBtn_salva_dati_motor->click();
                 },
                 [](qint64) { return QFileInfo(motor_file).size() == 88; }});
    s.push_back({"KX1: load the motor file: the motor window opens", 5000,
                 [] { QTimer::singleShot(0, K()->Menu_Carica_Motore, &QAction::trigger); },
                 [](qint64 t) { return modal_is("KX1Form_load_motor") && t >= 300; }});
    static const char* const motor_titles[3] = {"Dati Motore", "Motor Data", "Donn\303\251es Moteur"};
    // Each feedback type brings other fields into view, so the window is looked at for three of
    // them in each language.
    for (int lang : {0, 2, 1})
        for (int feedback : {0, 1, 3})
            s.push_back({QStringLiteral("KX1 motor window in language %1, feedback %2").arg(lang).arg(feedback), 5000,
                         [lang, feedback] {
                             KX1main_language(unsigned(lang));
                             KX1lmot_set_texts();
                             KX1Form_load_motor->ComboBox_feedback_type->setCurrentIndex(feedback);
                         },
                         [lang, feedback](qint64 t) {
                             auto* m = KX1Form_load_motor;
                             if (!m || m->GroupBox_dati_motore->title() != QString::fromUtf8(motor_titles[lang]) ||
                                 t < 100)
                                 return false;
                             kx1_shot(m, QStringLiteral("smoke_kx1_motor_%1_%2").arg(lang).arg(feedback));
                             return true;
                         }});
    s.push_back({"KX1 motor window: the current PID dialog", 5000,
                 [] { QTimer::singleShot(0, KX1Form_load_motor->Menu_Visualizza, &QAction::trigger); },
                 [](qint64 t) {
                     // The window has to be open for a while before the picture is taken, so that
                     // it has been painted.
                     if (!modal_is("KX1Form_PID_corrente") || t < 100)
                         return false;
                     kx1_shot(modal(), "smoke_kx1_pid_corrente");
                     return true;
                 }});
    s.push_back({"KX1: close the current PID dialog", 5000,
                 [] { modal()->findChild<QPushButton*>("BitBtn_chiudi")->click(); },
                 [](qint64) { return modal_is("KX1Form_load_motor"); }});
    s.push_back({"KX1 motor window: Send opens the motor send dialog", 5000,
                 [] {
                     // Saved first, so that the window closes without a question.
                     allow({});
                     QTimer::singleShot(0, KX1Form_load_motor->BitBtn_invia, &QPushButton::click);
                 },
                 [](qint64) { return KX1Form_send_motor && KX1Form_send_motor->isVisible(); },
                 [] { return QStringLiteral("Send enabled: %1").arg(KX1Form_load_motor->BitBtn_invia->isEnabled()); }});
    s.push_back({"KX1: the drive writes the motor set", 30000, [] { KX1Form_send_motor->start_button->click(); },
                 [](qint64) {
                     return KX1Form_send_motor && !KX1Form_send_motor->sending &&
                            KX1Form_send_motor->line(1) == "Write finished";
                 }});
    s.push_back({"KX1: close the motor send dialog", 5000, [] { KX1Form_send_motor->BitBtn_close->click(); },
                 [](qint64) { return !KX1Form_send_motor && modal_is("KX1Form_load_motor"); }});
    s.push_back({"KX1: close the motor window", 5000,
                 [] {
                     {
                         std::lock_guard<std::mutex> g(allowed_lock);
                         // Only the English text is declared: the language steps of the window end
                         // in English. No keeps the file as it is.
                         allowed_texts = {"Do you want to save changes on File : kx1_smoke.mot ?"};
                         allowed_answer = UI_ID_NO;
                     }
                     KX1Form_load_motor->Menu_Chiudi->trigger();
                 },
                 [](qint64) { return !modal() && !KX1Form_load_motor; }});
    s.push_back({"KX1: the default motor data in the motor window", 5000,
                 [] { QTimer::singleShot(0, K()->BitBtn_open_dati_motor_def, &QToolButton::click); },
                 [](qint64) { return modal_is("KX1Form_load_motor") && Qx.kx1.motor_file_name.empty(); }});
    s.push_back({"KX1: close the default motor data", 5000,
                 [] {
                     allow({});
                     // The last file step takes the hook away, so that later file dialogs do not
                     // get the motor file by mistake.
                     ui_set_file_hook(nullptr);
                     KX1Form_load_motor->Menu_Chiudi->trigger();
                 },
                 [](qint64) { return !modal() && !KX1Form_load_motor; }});
    return s;
}

std::vector<Step> kx1_walk();

// The KX2 window against a simulated drive of line 0, connected and steady.
std::vector<Step> kx2_start(int steady_ms)
{
    // The simulator is started first. The socket file is waited for before the window, which finds
    // the drive by scanning the folder.
    return {{"simulator serves a drive of line 0", 5000,
             [] {
                 if (!sim.start(0))
                     walk->abort_walk("cannot start the simulator");
             },
             [](qint64) { return sim.socket_present(); }},
            main_window(),
            drive_listed(0),
            connect_drive(0),
            steady(steady_ms)};
}

std::vector<Step> kx2_exit_program()
{
    return {
        {"Exit from the File menu", 15000,
         [] {
             walk->expect_link = false;
             allow_save_question();
             walk->finished = true;
             // Posted, so the action has returned before the window is destroyed.
             QTimer::singleShot(0, W()->Menu_Exit, &QAction::trigger);
         },
         [](qint64) { return W() == nullptr; }},
        {"the program ends", 15000, nullptr, [](qint64) { return false; }},
    };
}

// Every page, the languages, the service and print windows, the oscilloscope, the
// pages in use, the product lines.
std::vector<Step> kx2_pages_walk()
{
    // The order is not free. The pages are walked first, before the service code adds the reserved
    // ones; the EEPROM dialogs leave the drive disconnected, so a connection follows them; and the
    // reserved pages are used only once they are in the tree.
    std::vector<Step> w;
    w.push_back(open_every_page());
    w.push_back(steady(500));
    append(w, switch_languages());
    append(w, service_windows());
    append(w, main_window_print());
    append(w, oscilloscope_window());
    append(w, scope_trace_file());
    append(w, eeprom_dialogs());
    w.push_back(connect_drive(0));
    w.push_back(steady(500));
    // The password step has given this right already; the step makes sure that the pages are in
    // the tree and does no harm when they are.
    w.push_back(grant_service_access());
    for (const _Page_Node* node : {&KX2node_pid_vel, &KX2node_pid_cor, &KX2node_limiti, &KX2node_filtro_notch,
                                   &KX2node_fpb_iq, &KX2node_observerpos, &KX2node_test_i2t, &KX2node_motore})
        append(w, use_page(node));
    append(w, use_position_loop());
    for (const _Page_Node* node : {&KX2node_taglia_drive, &KX2node_soglie_tensione})
        append(w, use_page(node));
    for (const _Page_Node* node :
         {&KX2node_field_bus, &KX2node_setup_avanzato, &KX2node_modo_allarmi, &KX2node_mem_alarm})
        append(w, visit_page(node));
    // Product lines: chosen in the menu before connecting (1 and 0), or followed from
    // the drive's product identifier (2).
    for (int line : {1, 2, 0}) {
        w.push_back(disconnect_drive());
        append(w, serve_line(line));
        if (line != 2)
            w.push_back(choose_line(line));
        w.push_back(connect_drive(line));
        w.push_back(steady(1000));
        if (line == 1)  // the pages of the BRANOL VEX line
            for (const _Page_Node* node : {&KX2node_resistenza_fren, &KX2node_fan_ctrl})
                append(w, use_page(node));
        // The I/O pages of every line; the analog outputs only on QEM.
        for (const _Page_Node* node : {&KX2node_output, &KX2node_inout_input, &KX2node_input_flt})
            append(w, use_page(node));
        if (line == 2)
            append(w, use_choice_page(&KX2node_out_analog));
        if (line == 2)  // the QEM layouts of the alarm, setup and threshold pages
            for (const _Page_Node* node : {&KX2node_modo_allarmi, &KX2node_setup_avanzato, &KX2node_soglie_tensione})
                append(w, visit_page(node));
        if (line == 2) {  // the motor page with the induction types of QEM, and the motor editor
            append(w, use_page(&KX2node_motore));
            append(w, motor_editor());
        }
    }
    return w;
}

// The fieldbuses: remote inputs, the fieldbus pages of every bus. Starts connected to a
// drive of line 0 without fieldbus.
std::vector<Step> kx2_bus_walk()
{
    // Leaves the last bus set in sim.bus and its drive connected; who goes on has to set the bus
    // it needs.
    std::vector<Step> w;
    append(w, remote_inputs());
    for (int bus : {2, 1, 4})
        append(w, remote_fieldbus(bus));
    for (int bus : {4, 5})
        append(w, profidrive_walk(bus));
    return w;
}

// The Modbus pages of a Modbus drive with the PC in control, the cam editor, EtherCAT.
// Starts connected.
std::vector<Step> kx2_modbus_walk()
{
    std::vector<Step> w;
    w.push_back(disconnect_drive());
    // The bus is set here and not expected from the walk before, so this part can also run by
    // itself.
    w.push_back({"the simulated drive on Modbus", 1000, [] { sim.bus = 1; }, [](qint64) { return true; }});
    append(w, serve_line(0));
    w.push_back(connect_drive(0));
    w.push_back(steady(500));
    append(w, take_remote_control());
    append(w, modbus_pages(true));
    // Right after the Modbus pages, while the PC still has control; the cam is sent to the drive
    // from the editor.
    append(w, cam_editor_walk());
    w.push_back(give_back_control());
    append(w, ethercat_pages());
    return w;
}

// A drive without fieldbus: the control page, the Modbus pages without a bus, a
// simulator restart, drive files, zeroing, calibrations, firmware. Starts connected to
// a drive of line 0 without fieldbus.
std::vector<Step> kx2_tools_walk()
{
    // Several parts depend on their order: the calibrations use the drive that the zeroing has
    // asked for, and the boot flash sets other arguments and ends with an ordinary connection.
    std::vector<Step> w;
    append(w, use_inout_control());
    append(w, modbus_pages(false));
    append(w, simulator_restart());
    w.push_back(steady(1500));
    append(w, drive_file_and_default());
    w.push_back(steady(1000));
    append(w, encoder_zeroing());
    append(w, calibration_windows());
    append(w, flash_window());
    append(w, boot_flash_steps());
    return w;
}

// The whole walk in one program run: the KX2 window's parts one after the other, then
// the KX1 window.
std::vector<Step> build_walk()
{
    std::vector<Step> w = kx2_start(2000);
    append(w, kx2_pages_walk());
    // A fresh connection before the fieldbus part, which clears what the pages have left behind in
    // the link.
    w.push_back(disconnect_drive());
    w.push_back(connect_drive(0));
    w.push_back(steady(1000));
    append(w, kx2_bus_walk());
    append(w, kx2_modbus_walk());
    w.push_back(disconnect_drive());
    // The walk before ends on EtherCAT; the tools need a drive without a fieldbus.
    w.push_back({"the simulated drive without fieldbus", 1000, [] { sim.bus = 0; }, [](qint64) { return true; }});
    append(w, serve_line(0));
    w.push_back(connect_drive(0));
    w.push_back(steady(1000));
    append(w, kx2_tools_walk());
    // Takes the arguments of the boot device back before the KX1 drive is started.
    w.push_back({"the simulated drive as before", 100, [] { sim.extra.clear(); }, [](qint64) { return true; }});
    append(w, kx1_walk());
    return w;
}

// One part of the walk in a program run of its own (the parts run side by side).
std::vector<Step> build_part(const char* part)
{
    std::vector<Step> w;
    if (std::strcmp(part, "kx1") == 0) {
        // The KX1 part needs no KX2 drive: it only waits for the KX2 window, from where it changes
        // the family.
        w.push_back(main_window());
        append(w, kx1_walk());
        return w;
    }
    w = kx2_start(1000);
    // The part with the pages gives the rights itself through the password dialog. The others get
    // them by a step of their own, since in the full walk the pages would have come before them.
    if (std::strcmp(part, "kx2-pages") == 0) {
        append(w, kx2_pages_walk());
    } else if (std::strcmp(part, "kx2-buses") == 0) {
        w.push_back(grant_service_access());
        append(w, kx2_bus_walk());
    } else if (std::strcmp(part, "kx2-modbus") == 0) {
        w.push_back(grant_service_access());
        w.push_back(grant_remote_access());
        append(w, kx2_modbus_walk());
    } else if (std::strcmp(part, "kx2-tools") == 0) {
        w.push_back(grant_service_access());
        append(w, kx2_tools_walk());
    } else {
        // Called before the walk's timer runs. abort_walk() ends the process, so nothing after it
        // is reached with an unknown name.
        walk->abort_walk(QStringLiteral("unknown part of the walk: ") + part);
    }
    // The KX1 part has its own exit steps; all the others end here.
    append(w, kx2_exit_program());
    return w;
}

// The KX1 window: family switch, connect, every page, languages, disconnect, exit.
std::vector<Step> kx1_walk()
{
    // Starts from an open KX2 window. The pages in use come first and bring the program to
    // English, from which the language steps start.
    std::vector<Step> w;
    append(w, switch_to_kx1());
    w.push_back(kx1_drive_listed());
    w.push_back(kx1_connect());
    w.push_back(kx1_steady(1000));
    append(w, kx1_use_pages());
    append(w, kx1_block_steps());
    append(w, kx1_feedback_steps());
    w.push_back(kx1_open_every_page());
    w.push_back(kx1_steady(500));
    append(w, kx1_switch_languages());
    // Connects a second time in the same window, to see that a connection can follow a
    // disconnection.
    w.push_back(kx1_disconnect());
    w.push_back(kx1_connect());
    w.push_back(kx1_steady(500));
    append(w, kx1_service_windows());
    append(w, kx1_print_steps());
    append(w, kx1_file_steps());
    // Ends with the drive served without a fieldbus, which the commissioning steps after it
    // expect.
    append(w, kx1_command_steps());
    append(w, kx1_commissioning_steps());
    append(w, kx1_motion_steps());
    append(w, kx1_ds301_steps());
    append(w, kx1_flash_steps());
    // The drive of this step lives in the program itself and is gone afterwards; the next part
    // begins by serving the ordinary one again.
    append(w, kx1_boot_flash_steps());
    append(w, kx1_fieldbus_steps());
    w.push_back(kx1_disconnect());
    append(w, kx1_exit_program());
    return w;
}

// ---- the walk with real window-system input ------------------------------------------
//
// Run on a real X server (VANTREL_SMOKE_WALK=windows): every secondary window is
// opened, clicked inside and closed with its own button through xdotool, so the
// clicks pass the window system, the window manager's stacking and Qt's modality like
// a user's. A window blocked by a modal one, or covered by another, never receives
// them, and its step runs out of time.

// Mouse presses as the widgets receive them.
struct Presses : public QObject {
    // Counts presses anywhere in the program. A press that a widget ignores is offered to its
    // parent and then counted again, so the number is only good for seeing that it has risen.
    int count = 0;
    // Clears itself when the window is destroyed, so it can be compared later without risk.
    QPointer<QWidget> last_window;
    QString last_text;
    // The widget a step clicks: what it took is counted in `watched_hits`, a click for a
    // button (on a loaded machine a release has come with the pointer's place before the
    // click's, so the button took the press but never clicked), a press inside it while
    // enabled for anything else.
    QPointer<QWidget> watched;
    // Starts again at 0 with each new widget. x_click_until() notes it at a click and looks for a
    // higher one afterwards.
    int watched_hits = 0;
    // Kept so that the signal of the last button can be cut off when another widget is watched;
    // its clicks would be counted for the new one otherwise.
    QMetaObject::Connection watched_clicks;
    void watch(QWidget* w)
    {
        // The same widget keeps its count, so a repeated click can be told from the first.
        if (watched == w)
            return;
        QObject::disconnect(watched_clicks);
        watched = w;
        watched_hits = 0;
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            watched_clicks = QObject::connect(b, &QAbstractButton::clicked, this, [this] { ++watched_hits; });
    }
    // Where the last click's pointer went after it, and whether the program has seen it
    // get there: events come in order, so then the click has been handled, wherever it
    // landed.
    QPoint marker{-1, -1};
    // Cleared with each click that is sent and set when the move to `marker` is seen.
    bool marker_seen = false;
    // What the program did with the pointer and its windows since the last click, for
    // a step that failed to tell.
    QStringList trail;
    // Start of the times in the trail, so they read as milliseconds since the click.
    qint64 clicked_at = 0;
    void note(const QString& what)
    {
        // Keeps the last 16 entries, so a step that waits long does not print an endless trail.
        if (trail.size() >= 16)
            trail.removeFirst();
        trail << QStringLiteral("%1 ms %2").arg(QDateTime::currentMSecsSinceEpoch() - clicked_at).arg(what);
    }
    // Installed on the application, so it sees the events of each widget before the widget does.
    // It returns false throughout: it only watches, and the events go on their way.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Positions are compared in screen coordinates, because the move can arrive at any window.
        if (e->type() == QEvent::MouseMove && static_cast<QMouseEvent*>(e)->globalPosition().toPoint() == marker &&
            !marker_seen) {
            marker_seen = true;
            note(QStringLiteral("pointer moved on"));
        }
        if (o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            const char* what = nullptr;
            // Opening, closing and hiding are noted only for whole windows; the same events of the
            // widgets inside would fill the trail.
            switch (e->type()) {
            case QEvent::MouseButtonPress: what = "press on"; break;
            case QEvent::MouseButtonRelease: what = "release on"; break;
            case QEvent::MouseButtonDblClick: what = "double click on"; break;
            case QEvent::Close: what = w->isWindow() ? "close event to" : nullptr; break;
            case QEvent::Show: what = w->isWindow() ? "shown:" : nullptr; break;
            case QEvent::Hide: what = w->isWindow() ? "hidden:" : nullptr; break;
            default: break;
            }
            if (e->type() == QEvent::EnabledChange && w == watched)
                what = "enabled state changed:";
            QString more;
            // For a button the trail also holds where it was hit and whether it is down: a press
            // without a click usually means that the release came somewhere else.
            if (auto* b = qobject_cast<QAbstractButton*>(w);
                b && (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease)) {
                const QPoint at = static_cast<QMouseEvent*>(e)->position().toPoint();
                more = QStringLiteral(" (down %1, at %2,%3 of %4x%5, button %6)")
                           .arg(int(b->isDown()))
                           .arg(at.x())
                           .arg(at.y())
                           .arg(b->width())
                           .arg(b->height())
                           .arg(int(static_cast<QMouseEvent*>(e)->button()));
            }
            if (what)
                note(QStringLiteral("%1 %2 %3%4%5")
                         .arg(what, w->metaObject()->className(), w->objectName(),
                              w->isEnabled() ? QString() : QStringLiteral(" (disabled)"), more));
        }
        if (e->type() == QEvent::MouseButtonPress && o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            ++count;
            // A disabled widget takes the press and does nothing with it.
            if (watched && !qobject_cast<QAbstractButton*>(watched) && watched->isEnabled() &&
                (w == watched || watched->isAncestorOf(w)))
                ++watched_hits;
            // The window counts and not the widget, because a step wants to know which window the
            // click has reached.
            last_window = w->window();
            last_text = w->window()->windowTitle() + " / " + w->metaObject()->className() + " " + w->objectName();
        }
        return false;
    }
};
// Made by build_windows_walk(); the other walks send no real clicks and leave it null.
Presses* presses = nullptr;

// A left click through the X server at a point of a widget (its centre by default).
void x_click(QWidget* w, QPoint at = QPoint(-1, -1))
{
    // A widget that is not there or not visible is only mentioned. The step goes on and may find
    // it on a later try.
    if (!w || !w->isVisible()) {
        say(QStringLiteral("      (no visible widget to click: %1)").arg(w ? w->objectName() : QStringLiteral("none")));
        return;
    }
    // A negative x stands for "no point given" and means the centre.
    const QPoint g = w->mapToGlobal(at.x() < 0 ? w->rect().center() : at);
    // The pointer moves on by a pixel after the click, so that the program's seeing that
    // move tells the click has been through; and a click at the same place again still
    // moves it (mousemove --sync waits for a move, which never comes when it is there).
    // (The other way when the last click's pointer went there already, so that a late
    // move of that click is not taken for this one's.)
    presses->marker = g + QPoint(g == presses->marker - QPoint(1, 0) ? -1 : 1, 0);
    // State for the new click: nothing seen and the trail empty. Example for the place of the
    // marker: a click at 100,200 moves the pointer on to 101,200; a second click at the same point
    // moves it to 99,200, so the two cannot be mistaken for each other.
    presses->marker_seen = false;
    presses->trail.clear();
    presses->clicked_at = QDateTime::currentMSecsSinceEpoch();
    presses->note(QStringLiteral("click sent at %1,%2 on %3 %4")
                      .arg(g.x())
                      .arg(g.y())
                      .arg(w->metaObject()->className(), w->objectName()));
    QStringList args;
    // Left out when the pointer is there already, since xdotool would wait for a move that does
    // not happen.
    if (QCursor::pos() != g)
        args << "mousemove"
             << "--sync" << QString::number(g.x()) << QString::number(g.y());
    args << "click"
         << "1"
         << "mousemove" << QString::number(presses->marker.x()) << QString::number(presses->marker.y());
    // Not waited for: the click has to come through the event loop of this program, which must go
    // on running. Whether it worked is judged by the events that arrive.
    QProcess::startDetached(QStringLiteral("xdotool"), args);
}

// Whether a click sent at `sent_ms` that has not done its work may be sent again: once
// the program has seen it through (it landed beside its widget, or the widget did not
// take it), or after 20 s when the program never saw it (it went outside its windows).
// Never while it may still be on its way: a late click and its repeat would both land.
bool click_again_due(qint64 sent_ms)
{
    // 3 s after a click that was seen through, 20 s after one that was not. The first tells that
    // the click has missed and the second that it is not going to come.
    return QDateTime::currentMSecsSinceEpoch() - sent_ms >= (presses->marker_seen ? 3000 : 20000);
}

// A window is ready for clicks when it is shown, exposed and has kept its place for a
// while (a window manager moves it into its frame after mapping it).
struct Settled {
    // Keeps its state between calls, so each step needs an object of its own, and it has to be
    // asked on each tick.
    QRect place;
    qint64 since = 0;
    // A window that is null, hidden or not exposed is not settled. The time runs only while it can
    // be seen.
    bool operator()(QWidget* w)
    {
        if (!w || !w->isVisible() || !w->windowHandle() || !w->windowHandle()->isExposed())
            return false;
        const QRect now(w->mapToGlobal(QPoint(0, 0)), w->size());
        const qint64 t = QDateTime::currentMSecsSinceEpoch();
        // A new place or size starts the time again. At the first call the place differs from the
        // empty one, so the 400 ms begin there.
        if (now != place) {
            place = now;
            since = t;
        }
        return t - since >= 400;
    }
};

QString window_text(QWidget* w)
{
    // For time-out texts: tells whether the window can receive a click at all and where the last
    // press went instead.
    if (!w)
        return QStringLiteral("no window");
    return QStringLiteral("\"%1\" visible %2, exposed %3, last press on %4")
        .arg(w->windowTitle())
        .arg(int(w->isVisible()))
        .arg(int(w->windowHandle() && w->windowHandle()->isExposed()))
        .arg(presses->last_text.isEmpty() ? QStringLiteral("nothing") : presses->last_text);
}

// Clicks the widget until `goal` holds, again while `again` holds once the program has
// seen the last click through without the widget taking it (it came before the window
// manager had finished placing a window, or while the widget was disabled). A click
// that opens or closes a window is not repeated once that has happened: the repeat
// would land on whatever lies beneath; nor is a click still on its way (a late one
// would land beneath once the first closed the window) or one the widget has received
// (a slow program is still at work on it). Only a click the program never sees, one
// that went outside its windows, is sent again after a long while regardless. The
// limit is long: on a machine that runs two suites on two cores, the X server and the
// program can take a quarter of a minute to pass a click on.
Step x_click_until(
    const QString& name, std::function<QWidget*()> target, std::function<bool()> goal, std::function<QWidget*()> window,
    std::function<bool()> again = [] { return true; })
{
    // When the last click was sent and how many hits the widget had then; shared because action
    // and goal both send clicks.
    auto last = std::make_shared<qint64>(0);
    auto hits = std::make_shared<int>(0);
    auto click = [target, last, hits] {
        *last = QDateTime::currentMSecsSinceEpoch();
        QWidget* w = target();
        // The widget is watched before its count is read, since watching another one sets the
        // count to 0.
        presses->watch(w);
        *hits = presses->watched_hits;
        x_click(w);
    };
    return {name, 60000, click,
            [target, goal, again, last, hits, click](qint64) {
                // Static over all steps, so a change of the links is noted once in the trail when
                // it happens. Bit 0 is the KX2 link and bit 1 the KX1 link.
                static int links = -1;
                if (const int now = int(link_up()) | int(kx1_link_up()) << 1; now != links) {
                    links = now;
                    presses->note(QStringLiteral("links up: KX2 %1, KX1 %2").arg(now & 1).arg(now >> 1));
                }
                // Asked before a repeat is considered: a window that has opened must not be
                // clicked a second time.
                if (goal())
                    return true;
                // Holds only when the target is still the widget that was watched; after the
                // window was made anew the old count says nothing.
                const bool received = presses->watched == target() && presses->watched_hits > *hits;
                if (click_again_due(*last) && !received && again()) {
                    say(QStringLiteral("      clicked again: the last click %1")
                            .arg(presses->marker_seen ? "was seen through" : "never came"));
                    click();
                }
                return false;
            },
            [window, target] {
                // All pointers are looked up at the time-out, because each of the windows may have
                // gone by then.
                QWidget* w = target();
                QWidget* m = QApplication::activeModalWidget();
                QWidget* p = QApplication::activePopupWidget();
                return QStringLiteral(
                           "%1; the clicked widget %2, the last click %3; on top: %4 %5; since the click: %6")
                    .arg(window_text(window()),
                         !w               ? QStringLiteral("gone")
                         : w->isEnabled() ? QStringLiteral("enabled")
                                          : QStringLiteral("disabled"),
                         presses->marker_seen ? QStringLiteral("seen through") : QStringLiteral("still on its way"),
                         m ? QStringLiteral("modal %1 \"%2\"").arg(m->metaObject()->className(), m->windowTitle())
                           : QStringLiteral("no modal window"),
                         p ? QStringLiteral("popup %1").arg(p->metaObject()->className()) : QString(),
                         presses->trail.join("; "));
            }};
}

// The combos shown in a widget that are narrower than their longest item.
QStringList cut_combos(QWidget* root)
{
    QStringList cut;
    if (!root)
        return cut;
    for (QComboBox* c : root->findChildren<QComboBox*>()) {
        // A hidden or empty combo has nothing that could be cut off.
        if (!c->isVisible() || c->count() == 0)
            continue;
        int longest = 0;
        // The function gives the width needed and the number of the longest item, which the
        // message shows.
        const int need = page_combo_width_for_items(c, &longest);
        if (c->width() < need)
            cut << QStringLiteral("%1 (%2 of %3 wide: \"%4\")")
                       .arg(c->objectName())
                       .arg(c->width())
                       .arg(need)
                       .arg(c->itemText(longest));
    }
    return cut;
}

// A secondary window: opened (by `open`, or by clicking `opener` for real), a click
// inside it that a widget of it receives, closed with its own button.
std::vector<Step> x_window(const QString& name, std::function<QWidget*()> opener, std::function<void()> open,
                           std::function<QWidget*()> window, std::function<QWidget*()> inside,
                           std::function<QWidget*()> close_button)
{
    std::vector<Step> s;
    // Shared with the goal, which keeps asking it; it is an object for this one window.
    auto settled = std::make_shared<Settled>();
    // With `opener` a real click opens the window, repeated only while it is not there. Otherwise
    // `open` is called, for windows without a button in view.
    if (opener) {
        s.push_back(x_click_until(
            name + ": open", opener, [window, settled] { return (*settled)(window()); }, window,
            [window] { return !window() || !window()->isVisible(); }));
    } else {
        s.push_back({name + ": open", 15000, open, [window, settled](qint64) { return (*settled)(window()); },
                     [window] { return window_text(window()); }});
    }
    s.push_back({name + ": combos wide enough", 1000, nullptr, [window, name](qint64) {
                     // A combo that is too narrow is printed as CUT and not counted as a problem;
                     // the walk goes on.
                     if (const QStringList cut = cut_combos(window()); !cut.isEmpty())
                         say(QStringLiteral("      CUT %1: %2").arg(name, cut.join("; ")));
                     return true;
                 }});
    // Number of presses before the click, so the goal can tell this click from earlier ones.
    auto before = std::make_shared<int>(0);
    Step click = x_click_until(
        name + ": a click inside reaches it", inside,
        [window, before] { return presses->count > *before && presses->last_window == window(); }, window);
    const auto first = click.action;
    // The first action is wrapped and not replaced: the count has to be read just before the click
    // is sent.
    click.action = [first, before] {
        *before = presses->count;
        first();
    };
    s.push_back(click);
    // A window is closed when its object is gone or when it is only hidden; both happen in this
    // program.
    auto gone = [window] { return !window() || !window()->isVisible(); };
    s.push_back(x_click_until(name + ": its own button closes it", close_button, gone, window,
                              [window] { return window() != nullptr; }));
    s.push_back({name + ": stays closed", 5000, nullptr,
                 [window](qint64 t) { return t >= 300 && (!window() || !window()->isVisible()); }});
    return s;
}

// The message box shown by `open` (a real one: the walk's own answering is off while
// it is up), clicked inside and closed with its OK button.
std::vector<Step> x_message_box(const QString& name, std::function<QWidget*()> opener, std::function<void()> open,
                                std::function<QWidget*()> owner)
{
    // Looked up at each call, as the box exists only while it is shown; null before and after.
    auto box = [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); };
    std::vector<Step> s;
    // Without the hook the program shows its own message boxes. The last step of this list puts
    // the hook back, so the steps must not be split up; an unexpected box in between would wait
    // for a user.
    Step o = {name + ": real boxes on", 1000, [] { ui_set_message_hook(nullptr); }, [](qint64) { return true; }};
    s.push_back(o);
    append(s, x_window(
                  name, opener, open, [box] { return static_cast<QWidget*>(box()); },
                  [box] { return box() ? box()->findChild<QLabel*>("qt_msgbox_label") : nullptr; },
                  [box]() -> QWidget* {
                      if (!box())
                          return nullptr;
                      const QList<QAbstractButton*> b = box()->buttons();
                      // The box here has one button, so the first one closes it.
                      return b.isEmpty() ? nullptr : b.constFirst();
                  }));
    s.push_back({name + ": the window under it is usable again", 5000, [] { ui_set_message_hook(on_message_box); },
                 [owner](qint64) {
                     // Either nothing is modal any more or the window that showed the box is on
                     // top again.
                     return !QApplication::activeModalWidget() || QApplication::activeModalWidget() == owner();
                 }});
    return s;
}

// A key through the X server to the window that has the keyboard. The time xdotool was
// done with it (0 until then) tells when the key must have reached the program.
std::shared_ptr<qint64> x_key(const QString& key)
{
    // Given back at once and filled later. The caller and the lambda share it, so it does not
    // matter which of them is done first.
    auto delivered = std::make_shared<qint64>(0);
    auto* p = new QProcess;
    auto done = [p, delivered] {
        *delivered = QDateTime::currentMSecsSinceEpoch();
        p->deleteLater();
    };
    QObject::connect(p, &QProcess::finished, p, done);
    // A program that cannot be started raises this signal and not the other one. The time is set
    // in that case as well, so the caller is not left waiting for a key that cannot come.
    QObject::connect(p, &QProcess::errorOccurred, p, done);
    p->start(QStringLiteral("xdotool"), {"key", key});
    return delivered;
}

// What keeps the values of the page shown from a user at the window's first size: a
// horizontal scroll bar, a control cut at the page area's right edge, a value not
// shown. Empty when nothing does.
QString page_area_trouble(QScrollArea* area)
{
    // Stops at the first trouble it finds. Only values count: edits, combos and sunken labels;
    // plain captions may be cut.
    QWidget* view = area->viewport();
    if (area->horizontalScrollBar()->isVisible())
        return QStringLiteral("the page area shows a horizontal scroll bar (view %1 wide)").arg(view->width());
    int values = 0;
    for (QWidget* w : view->findChildren<QWidget*>()) {
        auto* edit = qobject_cast<QLineEdit*>(w);
        auto* combo = qobject_cast<QComboBox*>(w);
        // A value shown read-only: a sunken label.
        auto* shown = qobject_cast<QLabel*>(w);
        // Labels without a sunken frame are captions and are left out.
        if (shown && shown->frameShadow() != QFrame::Sunken)
            shown = nullptr;
        if ((!edit && !combo && !shown) || !w->isVisibleTo(view))
            continue;
        const QRect r(w->mapTo(view, QPoint(0, 0)), w->size());
        // right() is the last column that belongs to the widget: in a view 600 wide, 599 still
        // fits and 600 does not.
        if (r.right() >= view->width())
            return QStringLiteral("%1 ends at %2, beyond the page area's %3")
                .arg(w->objectName())
                .arg(r.right())
                .arg(view->width());
        const QString text = edit ? edit->text() : combo ? combo->currentText() : shown->text();
        // Dashes stand for a value that has not been read, so they count as missing.
        if (text.isEmpty() || text == "-----")
            return QStringLiteral("%1 shows no value (\"%2\")").arg(w->objectName(), text);
        ++values;
    }
    // At least one value has to be there, or a blank page would pass.
    if (values)
        return QString();
    QStringList seen;
    for (QWidget* w : view->findChildren<QWidget*>())
        if (w->isVisibleTo(view))
            seen << QStringLiteral("%1 %2").arg(w->metaObject()->className(), w->objectName());
    return QStringLiteral("the page shows no value (%1)").arg(seen.join(", "));
}

// The first start with no place kept in the settings: the main window opens whole on
// the screen, not maximised where the screen is large enough, with its whole tool bar
// and the first page's values in view.
Step x_first_start()
{
    auto settled = std::make_shared<Settled>();
    // Serves as goal and as time-out text: an empty text means that all is well, and otherwise it
    // names everything that is wrong at that moment.
    auto trouble = [] {
        TKX2Form_main* w = W();
        QStringList t;
        if (w->isMaximized())
            t << "the window is maximised";
        const QRect screen = w->screen()->availableGeometry();
        // The frame around the window counts too, as it is what a user has to see whole.
        if (!screen.contains(w->frameGeometry()))
            t << QStringLiteral("the window (%1x%2 at %3,%4) is not wholly on the %5x%6 screen")
                     .arg(w->frameGeometry().width())
                     .arg(w->frameGeometry().height())
                     .arg(w->frameGeometry().x())
                     .arg(w->frameGeometry().y())
                     .arg(screen.width())
                     .arg(screen.height());
        QStringList hidden;
        // Buttons that do not fit are moved out of the bar; the list has to be empty.
        for (QWidget* b : w->ToolBar_uno->overflowedItems())
            hidden << b->objectName();
        if (!hidden.isEmpty())
            t << "the tool bar hides " + hidden.join(", ");
        const QString page = page_area_trouble(w->ScrollBox_Menu);
        if (!page.isEmpty())
            t << page;
        return t.join("; ");
    };
    return {"first start: the whole tool bar and the first page's values in view", 20000, nullptr,
            [settled, trouble](qint64) { return (*settled)(W()) && trouble().isEmpty(); }, trouble};
}

// The page tree walked with the keyboard alone, as a user reads through it: a click on
// the first item, then Down through every item, * opening each branch on the way. Each
// item shows its page, and the keyboard stays with the tree (also once the page's own
// timers ran for a while). An item that stays without its page names itself well
// before the whole walk's time limit runs out.
Step x_keyboard_tree(const QString& family, std::function<QTreeWidget*()> tree,
                     std::function<const _Page_Node*()> shown)
{
    struct State {
        // The item that has to become current next. It is set before the key is sent.
        QTreeWidgetItem* expect = nullptr;
        // Since when the item and its page have been there together; 0 while they are not.
        qint64 since = 0;
        qint64 moved = 0;  // when the walk last went on to the next item
        bool expanding = false;
        QTreeWidgetItem* from = nullptr;  // the item the last key left
        QString key;                      // the last key sent
        std::shared_ptr<qint64> delivered;
        int resent = 0;
        int pages = 0;
        int presses = 0;  // mouse presses seen before the click on the first item
        QString at;
    };
    // For one item. The step's own limit is for the whole tree and would tell too late where it
    // stopped.
    constexpr qint64 item_guard_ms = 30000;
    auto s = std::make_shared<State>();
    // A key xdotool delivered that never moved the tree (seen on a starved machine with
    // the walks beside other tests): sent once more after 3 s, a few times a walk at most.
    auto resend_lost = [s](QTreeWidgetItem* at, qint64 now) {
        // Nothing is sent again while xdotool has not finished or is done for less than 3 s, and
        // at most three times in a walk, so a tree that really does not react is still found.
        if (!s->delivered || !*s->delivered || now - *s->delivered < 3000 || s->resent >= 3)
            return;
        ++s->resent;
        say(QStringLiteral("      %1 again: the tree stayed at \"%2\"").arg(s->key, at->text(0)));
        s->delivered = x_key(s->key);
    };
    // Notes the item that the key leaves and the key itself, which resend_lost() needs.
    auto send = [s](QTreeWidgetItem* from, const QString& key) {
        s->from = from;
        s->key = key;
        s->delivered = x_key(key);
    };
    auto where = [tree, s] {
        QWidget* f = QApplication::focusWidget();
        return QStringLiteral("at \"%1\", waiting for \"%2\" (current \"%3\"); the keyboard on %4 %5")
            .arg(s->at, s->expect ? s->expect->text(0) : QString(),
                 tree() && tree()->currentItem() ? tree()->currentItem()->text(0) : QString(),
                 f ? f->metaObject()->className() : "nothing", f ? f->objectName() : QString());
    };
    // The tree has to stay unchanged during this step, because items are kept between the ticks.
    return {family + ": every page of the tree with the keyboard alone", 180000,
            [tree, s] {
                QTreeWidget* t = tree();
                s->expect = t->topLevelItem(0);
                s->moved = QDateTime::currentMSecsSinceEpoch();
                // Read before the click, so that its arrival can be seen by a higher number.
                s->presses = presses->count;
                t->scrollToItem(s->expect);
                // The item's place is given relative to the viewport, so that widget has to be the
                // one clicked.
                x_click(t->viewport(), t->visualItemRect(s->expect).center());
            },
            [tree, shown, s, family, where, resend_lost, send](qint64) {
                QTreeWidget* t = tree();
                QTreeWidgetItem* cur = t ? t->currentItem() : nullptr;
                const qint64 now = QDateTime::currentMSecsSinceEpoch();
                // Judged only while the walk waits: an item that has come with its page is
                // taken even when the window's thread was held up past the guard.
                auto guard = [&] {
                    if (now - s->moved > item_guard_ms * step_limit_scale)
                        walk->abort_walk(QStringLiteral("%1: the tree walk stood still for %2 ms, %3")
                                             .arg(family)
                                             .arg(now - s->moved)
                                             .arg(where()));
                };
                // The first item is already current: the click must have arrived (on a busy
                // machine xdotool runs late) before the keyboard can be with the tree.
                if (!cur || cur != s->expect || shown() != pagetree_item_node(cur) || presses->count == s->presses) {
                    s->since = 0;
                    guard();
                    // Still on the item the last key should have left: the key may have been lost.
                    // On any other item nothing is sent, because a key is still at work.
                    if (cur && cur == s->from)
                        resend_lost(cur, now);
                    return false;
                }
                if (!s->since)
                    s->since = now;
                // Item, page and keyboard have to stay for 250 ms, so that a page which takes the
                // keyboard a little later is caught as well.
                if (now - s->since < 250)
                    return false;
                s->at = cur->text(0);
                if (const QStringList cut = cut_combos(t->window()); !cut.isEmpty())
                    say(QStringLiteral("      CUT %1: %2").arg(s->at, cut.join("; ")));
                if (QApplication::focusWidget() != t) {
                    QWidget* f = QApplication::focusWidget();
                    problem(QStringLiteral("%1: the page \"%2\" took the keyboard from the tree (to %3 %4)")
                                .arg(family, s->at, f ? f->metaObject()->className() : "nothing",
                                     f ? f->objectName() : QString()));
                    // The walk through this tree ends here with a problem counted; the next keys
                    // would go to the page and not to the tree.
                    return true;
                }
                // The branch is opened before the walk goes on, so its children come next. The key
                // is sent once and then only repeated if it seems lost.
                if (cur->childCount() && !cur->isExpanded()) {
                    if (!s->expanding)
                        send(cur, "KP_Multiply");
                    else
                        resend_lost(cur, now);
                    guard();
                    s->expanding = true;
                    return false;
                }
                s->expanding = false;
                ++s->pages;
                // The next row in view, which after the opening is the first child; null behind
                // the last row, and the walk is then complete.
                QTreeWidgetItem* next = t->itemBelow(cur);
                if (!next) {
                    say(QStringLiteral("      %1 pages").arg(s->pages));
                    return true;
                }
                s->expect = next;
                s->since = 0;
                s->moved = now;
                send(cur, "Down");
                return false;
            },
            where};
}

// Typing over a value as a user does: a click into the left part of the speed gain's
// edit, the new value typed, Enter. The edit commits the typed value, never the typed
// digits merged into the old ones; a second round puts the old value back.
std::vector<Step> x_type_over()
{
    auto item = [] { return KX2tree_find_node(W()->TreeView_menu, &KX2node_pid_vel); };
    // Null while the page is not shown. Only the goals and actions that follow the opening of the
    // page use the result without a check.
    auto kp = []() -> MemoUpDwx<std::uint16_t>* {
        auto* page = dynamic_cast<KX2pid_vel_page*>(page_of(&KX2node_pid_vel, 0));
        return page ? page->kp() : nullptr;
    };
    // The value in the drive's image, read under the link's lock.
    auto stored = [] {
        // Copies out of the image through the link's own function, which is given the buffer first
        // and then the place in the image.
        std::uint8_t v[2] = {};
        link_commit_edit(v, Qx.kx2.par[0].raw + 1364, sizeof v);  // Speed Kp
        // The low byte comes first: D2h and 04h give 04D2h, which is 1234.
        return QString::number(v[0] | v[1] << 8);
    };
    auto old = std::make_shared<QString>();
    std::vector<Step> s;
    // A click on the item's own place, again until its page shows.
    auto click_item = [item] {
        QTreeWidget* t = W()->TreeView_menu;
        t->scrollToItem(item());
        // scrollToItem() may leave the layout for later; this carries it out now, so the place
        // read on the next line is the present one.
        t->doItemsLayout();
        x_click(t->viewport(), t->visualItemRect(item()).center());
    };
    // Shared by the clicks of this function's steps, which run one after the other.
    auto last = std::make_shared<qint64>(0);
    s.push_back({"Speed Regulator: a click on its item", 20000,
                 [click_item, last] {
                     *last = QDateTime::currentMSecsSinceEpoch();
                     click_item();
                 },
                 [click_item, last](qint64) {
                     if (Qx.kx2.cur_node[0] == &KX2node_pid_vel)
                         return true;
                     // Not while the last click may be on its way: a late one would land
                     // wherever the tree has scrolled meanwhile.
                     if (click_again_due(*last)) {
                         *last = QDateTime::currentMSecsSinceEpoch();
                         click_item();
                     }
                     return false;
                 },
                 [item] {
                     QTreeWidget* t = W()->TreeView_menu;
                     return QStringLiteral("item %1 at %2,%3; current \"%4\"")
                         .arg(item() ? item()->text(0) : QStringLiteral("not found"))
                         .arg(t->visualItemRect(item()).center().x())
                         .arg(t->visualItemRect(item()).center().y())
                         .arg(t->currentItem() ? t->currentItem()->text(0) : QString());
                 }});
    for (int round : {0, 1}) {
        const QString what = round == 0 ? "type over Speed Kp" : "type the old Speed Kp back";
        // Again while the edit has not got the keyboard once the program has seen the last
        // click through (it landed beside the edit while the page was still being laid
        // out); not once it has: a second click places the caret.
        auto click_edit = [kp, round, last] {
            *last = QDateTime::currentMSecsSinceEpoch();
            // The second round clicks two pixels further to the right, so that its click is not at
            // the very place of the first one.
            x_click(kp()->memo, QPoint(3 + 2 * round, kp()->memo->height() / 2));
        };
        s.push_back({what + ": a click into the left of the edit selects the value", 10000,
                     [kp, old, round, click_edit] {
                         if (round == 0)
                             *old = kp()->memo->text();
                         // The keyboard is put back on the tree first, so that the edit can only
                         // get it by the click.
                         W()->TreeView_menu->setFocus();
                         click_edit();
                     },
                     [kp, last, click_edit](qint64) {
                         // Once the edit has the keyboard no click follows any more; what remains
                         // is to wait until all of its text is selected.
                         if (kp()->memo->hasFocus())
                             return kp()->memo->selectedText() == kp()->memo->text() && !kp()->memo->text().isEmpty();
                         if (click_again_due(*last)) {
                             say(QStringLiteral("      clicked again: the edit did not get the keyboard"));
                             click_edit();
                         }
                         return false;
                     },
                     [kp] {
                         return QStringLiteral("focus %1, selected \"%2\" of \"%3\"; since the click: %4")
                             .arg(kp()->memo->hasFocus())
                             .arg(kp()->memo->selectedText(), kp()->memo->text(), presses->trail.join("; "));
                     }});
        auto typed = std::make_shared<QString>();
        // A key at a time, the next once the edit shows the last: keys sent in one run
        // reach a loaded program in a burst, and two equal ones in a row have come as one.
        auto sent = std::make_shared<int>(0);
        // Called by the action and then on each tick. `sent` counts the keys: for "1234" the
        // values 0 to 3 send the digits, 4 sends Return, and from 5 on nothing is left to send.
        auto type_next = [kp, typed, sent] {
            // The next key waits until the edit shows all of the ones before. Before the first key
            // the old text is still there, so it is not compared then.
            if (*sent > typed->size() || (*sent > 0 && kp()->memo->text() != typed->left(*sent)))
                return;
            if (*sent == typed->size()) {
                x_key(QStringLiteral("Return"));
            } else {
                const QChar c = typed->at(*sent);
                // xdotool wants names for signs, while digits are their own names.
                x_key(c == '.' ? QStringLiteral("period") : c == '-' ? QStringLiteral("minus") : QString(c));
            }
            ++*sent;
        };
        s.push_back({what + ": typed, Enter commits it", 10000,
                     [old, typed, round, sent, type_next] {
                         *typed = round == 1 ? *old : *old == "1234" ? QStringLiteral("4321") : QStringLiteral("1234");
                         *sent = 0;
                         type_next();
                     },
                     [kp, stored, typed, type_next](qint64) {
                         // Typing goes on from the goal, one key per tick at most, so the step
                         // needs no timer of its own.
                         type_next();
                         // The edit and the drive's image have to agree with the typed text, and
                         // the edit must count as unchanged, which tells that Enter has committed
                         // it.
                         return kp()->memo->text() == *typed && stored() == *typed && !kp()->memo->isModified();
                     },
                     [kp, stored, typed] {
                         return QStringLiteral("typed %1: the edit shows %2, the image holds %3")
                             .arg(*typed, kp()->memo->text(), stored());
                     }});
    }
    return s;
}

// The traces of a drive of the demo roll in and move: started with a click, some trace
// spans a good part of the speed steps within a few seconds.
std::vector<Step> x_scope_moves(const QString& family)
{
    // The widest difference between the lowest and the highest sample over the four channels; 0
    // without a plot or with fewer than two samples.
    auto span = [] {
        Diagramx* p = oscx_plot();
        double best = 0;
        if (!p || p->sample_count() < 2)
            return best;
        for (int c = 0; c < 4; ++c) {
            double lo = 1e300, hi = -1e300;
            // The samples lie in a ring, so the index goes on with ring_add() and may jump back to
            // the start before it meets `end`.
            for (std::uint32_t k = p->first; k != p->end; k = p->ring_add(k, 1)) {
                lo = std::min(lo, p->sample(k, c));
                hi = std::max(hi, p->sample(k, c));
            }
            best = std::max(best, hi - lo);
        }
        return best;
    };
    std::vector<Step> s;
    auto scope = [] { return static_cast<QWidget*>(Form_Oscx); };
    // A repeat is allowed only while no capture runs: a second click on a running one could stop
    // or restart it.
    Step start = x_click_until(
        family + " oscilloscope: a click on Start, the traces move",
        [] { return static_cast<QWidget*>(Form_Oscx->BitBtn_cmp_start); },
        [span] { return Form_Oscx && Qx.osc.stream.capturing.load() && span() >= 100; }, scope,
        [] { return !Qx.osc.stream.capturing.load(); });
    // The step's own time-out text is kept and put behind the numbers of the capture.
    const auto clicks = start.why;
    start.why = [clicks, span] {
        return QStringLiteral("capturing %1, %2 samples, widest trace span %3; %4")
            .arg(int(Qx.osc.stream.capturing.load()))
            .arg(oscx_plot() ? oscx_plot()->sample_count() : 0)
            .arg(span())
            .arg(clicks());
    };
    s.push_back(start);
    s.push_back(x_click_until(
        family + " oscilloscope: a click on Stop", [] { return static_cast<QWidget*>(Form_Oscx->BitBtn_cmp_stop); },
        [] { return Form_Oscx && !Qx.osc.stream.capturing.load(); }, scope,
        [] { return Qx.osc.stream.capturing.load(); }));
    return s;
}

std::vector<Step> x_kx2_windows()
{
    // The first start has to come first: later steps may move or resize the window. The keyboard
    // walk opens the whole tree, which the typing step then finds.
    std::vector<Step> w;
    w.push_back(x_first_start());
    w.push_back(x_keyboard_tree(
        "KX2", [] { return W() ? W()->TreeView_menu : nullptr; }, [] { return Qx.kx2.cur_node[0]; }));
    append(w, x_type_over());
    append(w, x_window(
                  "System state", [] { return static_cast<QWidget*>(W()->BitBtn_stato); }, nullptr,
                  [] { return static_cast<QWidget*>(KX2Form_allarmi); },
                  [] { return static_cast<QWidget*>(KX2Form_allarmi->Panel_alarm); },
                  [] { return static_cast<QWidget*>(KX2Form_allarmi->BitBtn_close); }));
    append(w, x_window(
                  "Monitor I2t", nullptr, [] { W()->Menu_MonitorI2t->trigger(); },
                  [] { return static_cast<QWidget*>(KX2Form_monitor_I2t); },
                  [] { return static_cast<QWidget*>(KX2Form_monitor_I2t->GroupBox_drive); },
                  [] { return static_cast<QWidget*>(KX2Form_monitor_I2t->BitBtn_close); }));
    auto scope = [] { return static_cast<QWidget*>(Form_Oscx); };
    w.push_back(x_click_until(
        "Oscilloscope: open", [] { return static_cast<QWidget*>(W()->BitBtn_oscx); },
        [scope, settled = std::make_shared<Settled>()] { return (*settled)(scope()); }, scope,
        [scope] { return !scope(); }));
    // Opened from the oscilloscope, which therefore stays open for this window and the next one.
    append(w, x_window(
                  "PID window", [] { return static_cast<QWidget*>(Form_Oscx->BitBtn_PID); }, nullptr,
                  [] { return static_cast<QWidget*>(Form_Oscx_PID); },
                  [] { return static_cast<QWidget*>(Form_Oscx_PID->PageControl_pid->tabBar()); },
                  [] { return static_cast<QWidget*>(Form_Oscx_PID->BitBtn_Close); }));
    append(w, x_window(
                  "Positioning test", [] { return static_cast<QWidget*>(Form_Oscx->BitBtn_pos_test); }, nullptr,
                  [] { return static_cast<QWidget*>(KX2Form_pos_quote_test); },
                  [] { return static_cast<QWidget*>(KX2Form_pos_quote_test->Panel_numq_max); },
                  [] { return static_cast<QWidget*>(KX2Form_pos_quote_test->BitBtn_Close); }));
    w.push_back({"Oscilloscope: close", 5000, [] { Form_Oscx->close(); }, [](qint64) { return !Form_Oscx; }});
    // A modal dialog with a message box over it: a wrong password.
    auto password = [] { return qobject_cast<TForm_Password*>(QApplication::activeModalWidget()); };
    w.push_back({"Password: open", 10000, [] { QTimer::singleShot(0, W()->Menu_Password, &QAction::trigger); },
                 [password, settled = std::make_shared<Settled>()](qint64) { return (*settled)(password()); }});
    // Once the message box is up, it is the active modal window and the dialog can no longer be
    // found that way. The pointer is noted while the dialog is still on top and clears itself when
    // it goes.
    auto dialog = std::make_shared<QPointer<QWidget>>();
    append(w, x_message_box(
                  "Message box of a wrong password",
                  [password, dialog] {
                      // Filled in again on a repeated click, which does no harm. With the box on
                      // top the lookup gives null and the noted dialog is used.
                      if (password()) {
                          *dialog = password();
                          password()->Password->setText("wrong");
                      }
                      return *dialog ? static_cast<QWidget*>(static_cast<TForm_Password*>(dialog->data())->BitBtn1)
                                     : nullptr;
                  },
                  nullptr, [dialog] { return dialog->data(); }));
    w.push_back(x_click_until(
        "Password: Cancel closes it",
        [dialog]() -> QWidget* { return *dialog ? static_cast<TForm_Password*>(dialog->data())->BitBtn2 : nullptr; },
        [dialog] { return !*dialog || !(*dialog)->isVisible(); }, [dialog] { return dialog->data(); },
        [dialog] { return !dialog->isNull(); }));
    return w;
}

// The KX1 window after the switch opens as at a first start: the place the KX2 window
// kept when it closed is forgotten before the KX1 window is made.
Step x_kx1_first_start_next()
{
    return {"the KX1 window will open as at a first start", 100,
            [] {
                // Done when the window object is destroyed: by then its closing has stored its
                // place, and this comes after it. Done earlier, the closing would overwrite it.
                QObject::connect(W(), &QObject::destroyed, [] {
                    FamilyWinPlace first;
                    // A place with nothing but the two sizes set, as in new settings; the other
                    // fields keep the defaults of the type.
                    first.width = 800;  // the sizes of new settings
                    first.height = 560;
                    familywin_keep(FAMILYWIN_MAIN, first);
                });
            },
            [](qint64) { return true; }};
}

std::vector<Step> x_kx1_windows()
{
    std::vector<Step> w;
    // The same checks as for the first start of the KX2 window, but without its page; that follows
    // with the Limits page below. Needs the window to exist.
    auto first_trouble = [] {
        QStringList t;
        if (K()->isMaximized())
            t << "the window is maximised";
        if (!K()->screen()->availableGeometry().contains(K()->frameGeometry()))
            t << QStringLiteral("the window (%1x%2) is not wholly on the screen")
                     .arg(K()->frameGeometry().width())
                     .arg(K()->frameGeometry().height());
        if (!K()->ToolBar_uno->overflowedItems().empty())
            t << "the tool bar hides buttons";
        return t.join("; ");
    };
    w.push_back({"KX1: the main window is ready for clicks, whole on the screen", 20000, nullptr,
                 [first_trouble, settled = std::make_shared<Settled>()](qint64) {
                     return (*settled)(K()) && first_trouble().isEmpty();
                 },
                 [first_trouble] {
                     return K() ? QStringLiteral("the window is %1x%2: %3")
                                      .arg(K()->width())
                                      .arg(K()->height())
                                      .arg(first_trouble())
                                : QStringLiteral("no window");
                 }});
    // A short page shows whole at the window's first size: no scroll bar either way.
    w.push_back(kx1_show_page("Limits", &KX1node_limiti));
    auto limits_trouble = [] {
        QScrollArea* area = K()->ScrollBox_Menu;
        // Only for the text of the message; the page may be null there.
        const Vpage* page = page_of(&KX1node_limiti, 0);
        if (area->verticalScrollBar()->isVisible())
            return QStringLiteral("the page area shows a vertical scroll bar (page %1 high, view %2 high)")
                .arg(page ? page->height() : 0)
                .arg(area->viewport()->height());
        return page_area_trouble(area);
    };
    // After 300 ms, so that scroll bars which come with the layout of the page have had time to
    // appear.
    w.push_back({"KX1 first size: the Limits page whole, without scroll bars", 5000, nullptr,
                 [limits_trouble](qint64 t) { return t >= 300 && limits_trouble().isEmpty(); }, limits_trouble});
    w.push_back(x_keyboard_tree(
        "KX1", [] { return K() ? K()->TreeView_menu : nullptr; }, [] { return Qx.kx1.main.cur_node[0]; }));
    append(w, x_window(
                  "KX1 system state", [] { return static_cast<QWidget*>(K()->BitBtn_stato); }, nullptr,
                  [] { return static_cast<QWidget*>(KX1Form_allarmi); },
                  [] { return static_cast<QWidget*>(KX1Form_allarmi->Panel_alarm); },
                  [] { return static_cast<QWidget*>(KX1Form_allarmi->BitBtn_chiudi); }));
    auto scope = [] { return static_cast<QWidget*>(Form_Oscx); };
    w.push_back(x_click_until(
        "KX1 oscilloscope: open", [] { return static_cast<QWidget*>(K()->BitBtn_oscx); },
        [scope, settled = std::make_shared<Settled>()] { return (*settled)(scope()); }, scope,
        [scope] { return !scope(); }));
    // The KX1 drive has to run by itself for this, which the demo argument set in
    // build_windows_walk() brings about.
    append(w, x_scope_moves("KX1"));
    append(w, x_window(
                  "KX1 PID window", [] { return static_cast<QWidget*>(Form_Oscx->BitBtn_PID); }, nullptr,
                  [] { return static_cast<QWidget*>(Form_Oscx_PID); },
                  [] { return static_cast<QWidget*>(Form_Oscx_PID->PageControl_pid->tabBar()); },
                  [] { return static_cast<QWidget*>(Form_Oscx_PID->BitBtn_Close); }));
    w.push_back({"KX1 oscilloscope: close", 5000, [] { Form_Oscx->close(); }, [](qint64) { return !Form_Oscx; }});
    return w;
}

std::vector<Step> build_windows_walk()
{
    // Made before the steps are built and installed on the application, so the presses are counted
    // from the very first one. It stays for the rest of the run.
    presses = new Presses;
    qApp->installEventFilter(presses);
    std::vector<Step> w;
    w.push_back({"simulator serves a drive of line 0", 5000,
                 [] {
                     if (!sim.start(0))
                         walk->abort_walk("cannot start the simulator");
                 },
                 [](qint64) { return sim.socket_present(); }});
    w.push_back(main_window());
    w.push_back(drive_listed(0));
    w.push_back(connect_drive(0));
    w.push_back(steady(1000));
    append(w, x_kx2_windows());
    w.push_back(steady(500));
    // The KX1 drive as the run command serves it: running on its own inputs.
    w.push_back(
        {"the simulated KX1 drive of the demo", 100, [] { sim.extra = {"--demo"}; }, [](qint64) { return true; }});
    w.push_back(x_kx1_first_start_next());
    // Follows directly on the step that prepares the first start, because that one acts when the
    // KX2 window is destroyed.
    append(w, switch_to_kx1());
    w.push_back(kx1_drive_listed());
    w.push_back(kx1_connect());
    w.push_back(kx1_steady(500));
    // The demo drive runs without fieldbus in speed mode: the data monitor names the mode.
    w.push_back({"KX1 data monitor: the control mode of the connected drive", 5000, nullptr,
                 [](qint64) { return K()->Panel_crtl_type_dat->text() == "[0]Speed"; },
                 [] { return "the mode box shows \"" + K()->Panel_crtl_type_dat->text() + "\""; }});
    append(w, x_kx1_windows());
    w.push_back(kx1_disconnect());
    append(w, kx1_exit_program());
    return w;
}

void at_quit()
{
    // Connected to aboutToQuit, so it runs when the program ends in an orderly way; abort_walk()
    // does not come through here.
    if (!walk)
        return;
    // A program that ends by itself before the Exit step has been reached has not passed, whatever
    // the steps before have shown.
    if (!walk->finished)
        problem("the program ended before the walk finished (at \"" + walk->at + "\")");
    walk->summary();
    // Before the result is printed, so that the simulator is gone when the last line appears.
    sim.stop();
    int n;
    {
        std::lock_guard<std::mutex> g(problems.lock);
        // Copied under the lock and used after it, so that say() is called with no other lock
        // held.
        n = problems.count;
    }
    say(n == 0 ? "PASSED" : "FAILED");
}
}  // namespace

extern "C" Q_DECL_EXPORT int vantrel_test_driver_start()
{
    const char* program = std::getenv("VANTREL_DRIVESIM");
    const char* folder = std::getenv("VANTREL_DRIVESIM_DIR");
    // The application object is needed for the timer, the event filter and the connection to its
    // end. On this way out nothing has been installed yet, and the caller gets 1.
    if (!program || !folder || !qApp) {
        std::fprintf(stderr,
                     "smoke: VANTREL_DRIVESIM and VANTREL_DRIVESIM_DIR must name the simulator and its folder\n");
        return 1;
    }
    sim.program = program;
    sim.folder = folder;
    // From here on the program's message boxes are answered by the walk, also those that come
    // before the first step.
    ui_set_message_hook(on_message_box);
    previous_qt_handler = qInstallMessageHandler(on_qt_message);
    // Has to exist before the steps are built, since the builders may use it. The object is never
    // deleted; it lives as long as the program.
    walk = new Walk;
    const char* mode = std::getenv("VANTREL_SMOKE_WALK");
    // "full" (or unset): the whole walk in one run; "windows": the walk with real X
    // input; otherwise one part of the whole walk (kx2-pages, kx2-buses, kx2-modbus, kx2-tools, kx1).
    std::vector<Step> steps;
    // An unset variable and "full" both lead to the whole walk; a name that is neither is taken as
    // a part and checked by build_part().
    if (mode && std::strcmp(mode, "windows") == 0)
        steps = build_windows_walk();
    else if (mode && std::strcmp(mode, "full") != 0)
        steps = build_part(mode);
    else
        steps = build_walk();
    for (Step& s : steps)
        walk->pending.push_back(std::move(s));
    // Connected before the timer starts, so that an early end of the program is noticed as well.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { at_quit(); });
    walk->start();
    say("walk started");
    // The walk has not run yet when this returns: it starts with the event loop of the caller. 0
    // only tells that it was set up.
    return 0;
}
