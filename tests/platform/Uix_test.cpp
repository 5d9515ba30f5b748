#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <functional>

#include "platform/Uix.h"
#include "testutil.h"

namespace {
// The name patterns a Load dialog lists with the same filter text.
QStringList load_patterns(const QString& filter)
{
    QStringList patterns;
    const QRegularExpression in_brackets(QStringLiteral("\\(([^)]*)\\)"));
    for (auto it = in_brackets.globalMatch(filter); it.hasNext();)
        patterns += it.next().captured(1).split(QRegularExpression(QStringLiteral("[ ;]")), Qt::SkipEmptyParts);
    return patterns;
}

// Runs `inspect` on the first modal widget once the modal loop of `run` shows it.
void on_modal(const std::function<void(QWidget*)>& inspect, const std::function<void()>& run)
{
    QTimer poll;
    bool done = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QWidget* m = QApplication::activeModalWidget(); m && m->isVisible() && !done) {
            done = true;
            inspect(m);
        }
    });
    poll.start(5);
    run();
    EXPECT_TRUE(done);
}

struct RealBoxes {  // lets ui_message_box show its box for the life of the object
    RealBoxes() { ui_set_base_message_hook(nullptr); }
    ~RealBoxes() { test_install_message_guard(); }
};
}  // namespace

// What the user types in a save dialog, and the file that must end up on disk: a name
// without an extension gets the filter's; one typed with any extension stays as typed.
TEST(UiFileDialog, SaveAddsTheFiltersExtensionWhenNoneWasTyped)
{
    struct Case {
        QString filter;
        QString typed;
        QString written;
        bool listed;
    };
    const Case cases[] = {
        {"Motor  files (*.mot)", "motor1", "motor1.mot", true},
        {"*.mot (*.mot)", "motor1.mot", "motor1.mot", true},
        {"*.mot (*.mot)", "motor1.", "motor1.mot", true},
        {"Inverter  files (*.ivt)", "drive", "drive.ivt", true},
        {"(*.osq)", "trace 2", "trace 2.osq", true},
        {"Cam files (*.cam)", "profile", "profile.cam", true},
        {"Filter files (*.ftl);;All files (*.*)", "set", "set.ftl", true},
        {"*.ivt (*.ivt)", "drive.bak", "drive.bak", false},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        const QString folder = QString::fromStdString(dir.path());
        ui_set_file_hook([&](const UiFileRequest&) { return folder + "/" + c.typed; });
        UiFileRequest r;
        r.save = true;
        r.folder = folder;
        r.filter = c.filter;
        const QString path = ui_file_dialog(nullptr, r);
        EXPECT_EQ(path, folder + "/" + c.written) << c.typed.toStdString();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.close();
        const QStringList listed = QDir(folder).entryList(load_patterns(c.filter), QDir::Files);
        EXPECT_EQ(listed.contains(c.written), c.listed) << c.typed.toStdString();
        QFile::remove(path);
    }
    ui_set_file_hook(nullptr);
    // Open dialogs return what was chosen, and a cancelled save stays empty.
    ui_set_file_hook([](const UiFileRequest&) { return QStringLiteral("/x/motor1"); });
    EXPECT_EQ(ui_file_dialog(nullptr, {false, "", "/x", "*.mot (*.mot)", ""}), "/x/motor1");
    ui_set_file_hook([](const UiFileRequest&) { return QString(); });
    EXPECT_EQ(ui_file_dialog(nullptr, {true, "", "/x", "*.mot (*.mot)", ""}), "");
    ui_set_file_hook(nullptr);
}

// The dialog a user really sees: a name typed without extension is saved with it.
TEST(UiFileDialog, RealSaveDialogCompletesTheTypedName)
{
    ScratchDir dir;
    const QString folder = QString::fromStdString(dir.path());
    QString path;
    on_modal(
        [](QWidget* m) {
            auto* d = qobject_cast<QFileDialog*>(m);
            ASSERT_NE(d, nullptr);
            auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(edit, nullptr);
            edit->setText("motor1");
            static_cast<QDialog*>(d)->accept();
        },
        [&] {
            path = ui_file_dialog(nullptr, {true, "Save", folder, "Motor  files (*.mot)", ""});
        });
    EXPECT_EQ(path, folder + "/motor1.mot");
}

// A box is at least as wide as its caption set in the bold title face, with room for
// the title bar's icon and buttons, whatever the length of its text.
TEST(UiMessageBox, WideEnoughForItsCaption)
{
    RealBoxes real;
    for (const QString& caption : {QStringLiteral("Attenzione"), QStringLiteral("Information about the drive file"),
                                   QStringLiteral("Trasmissione parametri al convertitore in corso")}) {
        int width = 0;
        QFont font;
        on_modal(
            [&](QWidget* m) {
                auto* box = qobject_cast<QMessageBox*>(m);
                ASSERT_NE(box, nullptr);
                width = box->width();
                font = box->font();
                box->button(QMessageBox::Ok)->click();
            },
            [&] { EXPECT_EQ(ui_message_box(nullptr, "OK", caption, UI_ICON_WARNING), UI_ID_OK); });
        font.setBold(true);
        EXPECT_GE(width, QFontMetrics(font).horizontalAdvance(caption) + 100) << caption.toStdString();
    }
}
