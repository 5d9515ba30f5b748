// Print and Print Preview of the KX2 main window and of its drive-file window on a
// machine without a system printer: the PDF file printer of the list takes the job.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "core/Bytes.h"
#include "core/Globvar.h"
#include "controls/MemoUpDwx.h"
#include "core/Utx.h"
#include "kx2/main/KX2drvwin.h"
#include "kx2/main/KX2main.h"
#include "kx2/main/KX2main_menus.h"
#include "kx2/print/KX2Set_Print.h"
#include "model/Kx2init.h"
#include "platform/Printerx.h"
#include "platform/Uimage.h"
#include "print/Print_preview.h"
#include "print/Print_testutil.h"
#include "print/Printer_data.h"
#include "testutil.h"

namespace {

// Answers the dialogs of a print as a user does: the file printer in the print-set
// dialog, Print in the printer dialog; a preview is drawn, looked at and closed.
struct PrintDialogs {
    // The two flags start false and are set when the matching dialog turns up, so a test can tell
    // a dialog that was answered from one that never opened.
    bool set_dialog = false, printer_dialog = false;
    int preview_pages = 0;
    QString preview_printer;
    bool preview_inked = false;
    // As a member the timer ends with the struct, and the lambda that captures this ends with it,
    // so no dialog is answered after the scope closes.
    QTimer poll;

    PrintDialogs()
    {
        QObject::connect(&poll, &QTimer::timeout, [this] { step(); });
        // A modal dialog holds up the click that opened it, so the answers have to come from timer
        // ticks that its own event loop delivers.
        poll.start(5);
    }
    void step()
    {
        // With no modal window this is null, the three casts all fail and the tick does nothing.
        QWidget* m = QApplication::activeModalWidget();
        if (auto* s = qobject_cast<TKX2Form_Set_Print*>(m)) {
            set_dialog = true;
            // The file printer is taken to be the last entry of the list. Preview is then clicked
            // when that button is visible, otherwise Print.
            s->ComboBox_list_printer->setCurrentIndex(s->ComboBox_list_printer->count() - 1);
            (s->BitBtn_preview->isVisible() ? s->BitBtn_preview : s->BitBtn_print)->click();
        } else if (auto* p = qobject_cast<TForm_printer_data*>(m)) {
            printer_dialog = true;
            p->BitBtn_print->click();
        } else if (auto* v = qobject_cast<TForm_print_preview*>(m)) {
            // Runs the preview's timer handler directly, so the picture is examined without
            // waiting for its next tick.
            v->Timer_monitorTimer();
            const QImage& pic = v->Image_preview->picture();
            // Looks for one dark pixel on every second row: black (0) counts as ink, white (255)
            // does not. The flag is also in the outer condition, because the break leaves only the
            // inner loop.
            for (int y = 0; y < pic.height() && !preview_inked; y += 2)
                for (int x = 0; x < pic.width(); ++x)
                    if (qGray(pic.pixel(x, y)) < 64) {
                        preview_inked = true;
                        break;
                    }
            preview_pages = Qx.cm.prw.page_count;
            preview_printer = v->StatusBar_panel1->text();
            v->BitBtn_close->click();
        }
    }
};

// Gives each test a main window whose settings and output lie in a scratch folder, and keeps every
// file request for checking.
class Kx2MainPrint : public ::testing::Test {
protected:
    void SetUp() override
    {
        Qx.cm.working_folder = dir.path();
        Qx.cm.drive_folder = dir.file("Inverter");
        Qx.cm.settings_path = dir.file("set_dat.dat");
        Qx.cm.command_line.clear();
        SetDat = _Set_Dat{};
        SetDat.family = 1;
        SetDat.language = 1;
        SetDat.main_width = 1000;
        SetDat.main_height = 700;
        SetDat.file_width = 820;
        SetDat.file_height = 560;
        // Saved before the window is built, so the file already holds these values.
        utx_save_settings();
        // As the program's start counts the printers.
        Qx.cm.prw.printer_count = prn_printer_count();
        Qx.cm.prw.printer_index = prn_current_index();
        // The answer has no extension, while out() looks for out.pdf: the print itself has to add
        // it.
        ui_set_file_hook([this](const UiFileRequest& r) {
            requests.push_back(r);
            return QString::fromStdString(dir.file("out"));
        });
        w = new TKX2Form_main(nullptr);
        KX2main_connect_commands(w);
        w->show();
        // Both timers are stopped so that they cannot change the drive state the tests set.
        w->Timer_com->stop();
        w->Timer_ctrl->stop();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // Goes before w, on which it was built; it is null, and the delete harmless, in a test
        // that opens no drive-file window.
        delete d;
        delete w;
        // The hook captures this and must not outlive the fixture.
        ui_set_file_hook(nullptr);
        Qx.cm.settings_path.clear();
    }
    QString out() const { return QString::fromStdString(dir.file("out.pdf")); }

    ScratchDir dir;
    TKX2Form_main* w = nullptr;
    TKX2Form_load_data_drive* d = nullptr;
    std::vector<UiFileRequest> requests;
};
}  // namespace

TEST_F(Kx2MainPrint, MainWindowPrintsAndPreviewsOnTheFilePrinter)
{
    // With a count of 0 the command would end at the no-printer warning.
    ASSERT_GE(Qx.cm.prw.printer_count, 1);
    wr_le16(Qx.kx2.par[0].raw + 48, 650);  // over-temperature alarm 65.0
    {
        // The inner scope ends this helper before the preview part makes its own, so two timers
        // never answer the same dialogs.
        PrintDialogs dialogs;
        w->BitBtn_print->click();
        EXPECT_TRUE(dialogs.set_dialog);
        EXPECT_TRUE(dialogs.printer_dialog);
    }
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].file_name, "Vantrel Data Print.pdf");
    const QString text = pdf_text(out());
    ASSERT_FALSE(text.isEmpty()) << "no PDF, or pdftotext (poppler-utils) missing";
    for (const char* t : {"Remote Input/OutPut", "Motor Data", "Reserved Setup", "\u00b0", "Pag.: 1"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t;
    // The word holds tenths: 650 prints as 65.0, with the separator in use.
    EXPECT_TRUE(text.contains(QStringLiteral("65") + memoupdwx::decimal_separator() + "0"));

    // The preview draws its pages on the same printer and prints nothing.
    QFile::remove(out());
    // The first PDF is gone by now, so a file found at the end could only come from the preview.
    PrintDialogs dialogs;
    w->BitBtn_preview->click();
    EXPECT_TRUE(dialogs.set_dialog);
    EXPECT_GT(dialogs.preview_pages, 1);
    EXPECT_TRUE(dialogs.preview_inked);
    EXPECT_EQ(dialogs.preview_printer, "Printer: " + prn_pdf_printer_name());
    EXPECT_FALSE(QFile::exists(out()));
    EXPECT_TRUE(ui_messages().empty());
}

TEST_F(Kx2MainPrint, DriveFileWindowPrintsTheFileWithItsName)
{
    // The file's data sit in image 1, apart from image 0 used by the main window test, and
    // cur_image selects them before the window is built.
    KX2init_axis_blocks(&Qx.kx2.par[1], 0, 0);
    wr_le16(Qx.kx2.par[1].raw + 48, 720);
    Qx.kx2.cur_image = 1;
    Qx.kx2.drive_file_name = dir.file("axis 7.ivt");
    d = new TKX2Form_load_data_drive(w);
    d->show();
    QApplication::processEvents();
    {
        PrintDialogs dialogs;
        d->BitBtn_print->click();
        EXPECT_TRUE(dialogs.set_dialog);
        EXPECT_TRUE(dialogs.printer_dialog);
    }
    ASSERT_EQ(requests.size(), 1u);
    // The proposed name drops the folder and swaps .ivt for .pdf, while the printed page keeps the
    // full file name.
    EXPECT_EQ(requests[0].file_name, "axis 7.pdf");
    const QString text = pdf_text(out());
    ASSERT_FALSE(text.isEmpty()) << "no PDF, or pdftotext (poppler-utils) missing";
    for (const char* t : {"Motor Data", "Reserved Setup", "File: axis 7.ivt"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t;
    EXPECT_TRUE(text.contains(QStringLiteral("72") + memoupdwx::decimal_separator() + "0"));
}
