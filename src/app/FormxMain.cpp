#include "app/FormxMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFrame>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

#include <fcntl.h>
#include <mutex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "core/Familywin.h"
#include "core/Globvar.h"
#include "core/Password.h"
#include "core/Prwlookup.h"
#include "core/Graph_draw.h"
#include "core/Logo.h"
#include "core/Messaggi.h"
#include "core/Utx.h"
#include "kx1/KX1main.h"
#include "factor/Factor_tool.h"
#include "kx2/main/KX2main.h"
#include "model/Kx1busx.h"
#include "model/Kx1init.h"
#include "model/Kx2busx.h"
#include "model/Kx2init.h"
#include "platform/Printerx.h"
#include "platform/Qtlang.h"
#include "platform/Uimage.h"
#include "platform/Uix.h"
#include "oscx/Oscxset.h"

// Italian only for the language identifier of Italian as spoken in Italy.
std::uint8_t formxmain_default_language(const QLocale& system)
{
    return system.language() == QLocale::Italian && system.territory() == QLocale::Italy ? 0 : 1;
}

void formxmain_write_default_settings()
{
    std::memset(&SetDat, 0, sizeof SetDat);
    SetDat.family = 1;
    std::memcpy(SetDat.com_port, "COM1", 5);
    SetDat.baud_rate = 57600;
    SetDat.kx1_flags = 0x02;
    SetDat.kx2_flags = 0x02;
    SetDat.language = formxmain_default_language(QLocale::system());
    SetDat.main_height = 560;
    SetDat.main_width = 800;
    SetDat.file_height = 560;
    SetDat.file_width = 800;
    oscxset_set_default_config(SetDat.osc_kx1);
    oscxset_set_default_config(SetDat.osc_kx2);
    SetDat.gen_speed_amp = 100;
    SetDat.gen_current_amp = 500;
    SetDat.gen_period = 10;
    SetDat.gen_type = 0;
    SetDat.cam_curve[0] = {65535, 0, 0x008000, 0x01, {}};
    SetDat.cam_curve[1] = {65535, 0, 0xFF0000, 0x01, {}};
    SetDat.cam_sel_colour = 0x0000FF;
    SetDat.cam_interval_colour = 0x00FFFF;
    SetDat.cam_flags = 0x01;
    factor_tool_init_settings(SetDat.fct[0]);
    factor_tool_init_settings(SetDat.fct[1]);
    SetDat.kx1_pt_unused = 1;
    SetDat.kx1_pt_jog_speed = 100;
    SetDat.kx1_pt_jog_acc = 10000;
    SetDat.kx1_pt_jog_dec = 10000;
    SetDat.kx1_pt_max_err = 910;
    SetDat.kx1_pt_err_time = 200;
    SetDat.kx2_pt_smoothing = 100;
    SetDat.kx2_pt_jerk = 10000;
    for (std::uint32_t n = 0; n < 5; ++n)
        SetDat.kx2_pt_rows[n] = {n * 65536u, 1000, 10000, 10000, 0};
    oscxset_set_current_wave_config(SetDat.osc_wave_current);
    oscxset_set_speed_wave_config(SetDat.osc_wave_speed);
    utx_save_settings();
}

namespace {
// A file passes its check byte even with values the program never writes: bring
// those back into range and keep every text terminated inside its field.
void sanitise_settings()
{
    if (SetDat.language > 2)
        SetDat.language = 1;
    if (((SetDat.kx2_flags >> 3) & 3) == 3)
        SetDat.kx2_flags = std::uint8_t(SetDat.kx2_flags & ~0x18);
    SetDat.kx1_fw_path[sizeof SetDat.kx1_fw_path - 1] = 0;
    SetDat.kx2_fw_path[sizeof SetDat.kx2_fw_path - 1] = 0;
    SetDat.com_port[sizeof SetDat.com_port - 1] = 0;
    SetDat.usb_name[sizeof SetDat.usb_name - 1] = 0;
    // A factor record with a field outside its range starts again from the defaults.
    for (_Fct_Set& f : SetDat.fct)
        if (!factor_tool_record_valid(f))
            factor_tool_init_settings(f);
}
}  // namespace

bool formxmain_load_settings(const QString& working_folder)
{
    const QString wf = QDir(working_folder).absolutePath();
    Qx.cm.working_folder = wf.toStdString();
    Qx.cm.starting_folder = wf.toStdString();
    Qx.cm.settings_path = (wf + "/set_dat.dat").toStdString();
    Qx.cm.drive_folder = (wf + "/Inverter").toStdString();
    Qx.cm.motor_folder = (wf + "/Motor").toStdString();
    QDir().mkpath(QString::fromStdString(Qx.cm.drive_folder));
    QDir().mkpath(QString::fromStdString(Qx.cm.motor_folder));
    prn_set_file_folder(wf);

    const std::string& path = Qx.cm.settings_path;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        formxmain_write_default_settings();
        return true;
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    std::uint8_t file[SET_DAT_FILE_SIZE + 1];
    std::size_t got = 0;
    while (got < sizeof file) {
        const ssize_t n = ::read(fd, file + got, sizeof file - got);
        if (n <= 0)
            break;
        got += std::size_t(n);
    }
    ::close(fd);
    if (got != SET_DAT_FILE_SIZE || utx_xor(file, SET_DAT_FILE_SIZE) != 0) {
        formxmain_write_default_settings();
        return true;
    }
    std::memcpy(&SetDat, file + 1, sizeof SetDat);
    sanitise_settings();
    return true;
}

TFormMain::TFormMain(const QString& working_folder, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      working_folder_(working_folder.isEmpty() ? QDir::currentPath() : working_folder)
{
    setObjectName("FormMain");
    setFixedSize(628, 367);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(5, 5, 5, 5);
    auto* bevel = new QFrame(this);
    bevel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    bevel->setLineWidth(2);
    outer->addWidget(bevel);
    auto* inner = new QVBoxLayout(bevel);
    inner->setContentsMargins(2, 2, 2, 2);
    Image_about = new Uimage(bevel);
    Image_about->setObjectName("Image_about");
    inner->addWidget(Image_about);
    Timer_check = new QTimer(this);
    Timer_check->setObjectName("Timer_check");
    connect(Timer_check, &QTimer::timeout, this, &TFormMain::Timer_checkTimer);
    setEnabled(false);
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    FormCreate();
}

namespace {
// Dictionary failures ("3 INDEX NOT EXIST!") in a modal box captioned "Attenzione".
// The box is shown from the event loop, after the step that met the failure: a lookup
// inside a timer step must not hold that step (and the link state it keeps) for as
// long as the box is open. A text already waiting or shown is not queued again, so a
// failure repeated every cycle gives one box, not an endless series.
std::mutex dictionary_lock;
std::set<std::string> dictionary_texts;

void show_dictionary_message(const char* text)
{
    std::string t = text ? text : "";
    {
        std::lock_guard<std::mutex> g(dictionary_lock);
        if (!dictionary_texts.insert(t).second)
            return;
    }
    QMetaObject::invokeMethod(
        qApp,
        [t] {
            ui_message_box(nullptr, QString::fromStdString(t), "Attenzione", UI_ICON_ERROR, UI_OK);
            std::lock_guard<std::mutex> g(dictionary_lock);
            dictionary_texts.erase(t);
        },
        Qt::QueuedConnection);
}
}  // namespace

void TFormMain::FormCreate()
{
    KX2ver_set_id_version();
    KX1ver_set_id_version();
    KX2bus_set_message_handler(show_dictionary_message);
    KX1bus_set_message_handler(show_dictionary_message);
    for (_Smp_List& l : oscxset_var_lists)
        oscxset_sort_var_list(l.list, l.count);
    Qx.osc.var_list = oscxset_var_lists[0].list;
    Qx.osc.var_count = oscxset_var_lists[0].count;
    Qx.osc.view_list = oscxset_var_lists[0].list;
    Qx.osc.view_count = oscxset_var_lists[0].count;

    if (!formxmain_load_settings(working_folder_)) {
        ui_message_box(nullptr,
                       QStringLiteral("Cannot open file \"%1\".").arg(QString::fromStdString(Qx.cm.settings_path)),
                       QString::fromUtf8(msg_program_title[0]), UI_ICON_ERROR);
        return;  // the launch flag stays clear: no main window opens
    }
    ui_set_qt_language(set_language());

    prw_lookup_later();
    Qx.cm.launch = 1;
}

void TFormMain::FormShow()
{
    if (familywin_service_switch()) {
        Timer_check->setInterval(1);
    } else {
        Timer_check->setInterval(2000);
        Image_about->resize(Image_about->size().expandedTo(QSize(1, 1)));
        graph_draw_jpeg_centred(Image_about, logo_jpeg, logo_jpeg_size);
    }
    Timer_check->start();
}

void TFormMain::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

namespace {
// Ends the wait for a main window when it is hidden by any route (close, done(), hide()),
// not when it is only minimised (a spontaneous hide that leaves it shown).
class HideWatch : public QObject {
public:
    explicit HideWatch(QEventLoop& loop) : loop_(loop) {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Hide && o->isWidgetType() && static_cast<QWidget*>(o)->isHidden())
            loop_.quit();
        return false;
    }

private:
    QEventLoop& loop_;
};
}  // namespace

// Shows a family main window and returns when it closes. The window is not made
// application-modal: the windows it opens without being their parent (system state,
// temperature monitor, PID window, positioning test, terminal ...) would be blocked
// behind it and could be neither used nor closed. Nothing else is open while it runs,
// so the launcher waits for it just as a modal run would; the dialogs it opens that
// are modal stay modal.
void formxmain_run_main_window(QDialog* window)
{
    QEventLoop loop;
    HideWatch watch(loop);
    const QPointer<QDialog> guard(window);
    QObject::connect(window, &QDialog::finished, &loop, &QEventLoop::quit);
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window->setWindowModality(Qt::NonModal);
    window->installEventFilter(&watch);
    window->show();
    if (window->isVisible())
        loop.exec(QEventLoop::DialogExec);
    if (guard)
        window->removeEventFilter(&watch);
}

void TFormMain::Timer_checkTimer()
{
    if (isVisible())
        hide();
    // The logo is not shown again: its window's bitmaps are given back before the
    // main window needs memory for its own.
    delete Image_about;
    Image_about = nullptr;
    destroy();
    Timer_check->stop();
    // The service switch opens the service menus; its access rights need the service code.
    if (familywin_service_switch())
        password_ask_service_switch(nullptr);
    Timer_check->setInterval(100);
    while (Qx.cm.launch) {
        const std::uint8_t family = SetDat.family;
        if (family == 0) {
            Qx.cm.launch = 0;
            KX1Form_main = new TKX1Form_main(nullptr);
            formxmain_run_main_window(KX1Form_main);
            delete KX1Form_main;
            KX1Form_main = nullptr;
        } else if (family == 1 || family == 2) {
            Qx.cm.launch = 0;
            KX2Form_main = new TKX2Form_main(nullptr);
            formxmain_run_main_window(KX2Form_main);
            delete KX2Form_main;
            KX2Form_main = nullptr;
        } else {
            Qx.cm.launch = 0;
        }
        if (Qx.cm.launch)
            SetDat.family = Qx.cm.requested_family;
    }
    close();
}

void TFormMain::closeEvent(QCloseEvent* e)
{
    utx_save_settings();
    QWidget::closeEvent(e);
    QCoreApplication::quit();
}
