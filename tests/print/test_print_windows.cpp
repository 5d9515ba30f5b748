// The printer dialog and the print preview, driven through their widgets offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "Print_testutil.h"
#include "platform/Printerx.h"
#include "platform/Uimage.h"
#include "print/Print_preview.h"
#include "print/Printer_data.h"
#include "testutil.h"

namespace {
// Returns the screenshot folder beside the test program. mkpath makes missing parents and accepts
// an existing folder, so the callers need no order among themselves.
QString shot_folder()
{
    const QString out = QCoreApplication::applicationDirPath() + "/screenshots";
    QDir().mkpath(out);
    return out;
}

// The dialog works on this context: it takes the printer and page counts from it and leaves the
// chosen range in first_page and last_page, where the tests read it. Each test gets a new fixture,
// but the dialogs built within one test share the same context.
class PrinterDialog : public ::testing::Test {
protected:
    _Prw_Dat c;
    void SetUp() override
    {
        SetDat.language = 1;
        prn_use_pdf_printers({{"Office PDF", QString::fromStdString(dir.file("x.pdf"))}});
        c.printer_count = 1;
        c.printer_index = 0;
        c.page_count = 5;
        // Page 3 of 5 is neither the first nor the last, so a current-page range of 3 to 3 can't
        // be mistaken for all pages, 1 to 5.
        c.cur_page = 3;
    }
    ScratchDir dir;
};
}  // namespace

// A range is accepted when both texts are plain digits and 1 <= start <= end <= page_count, which
// is 5 here. A refusal shows the warning, leaves the dialog open and leaves the context's range
// alone.
TEST_F(PrinterDialog, IntervalRules)
{
    struct Case {
        const char* start;
        const char* end;
        bool ok;
    };
    // Limits on both sides: 5-5 is one valid sheet, 0-3 starts below page 1, 3-6 ends past page 5
    // and 4-2 runs backwards.
    const Case cases[] = {{"2", "4", true},
                          {"5", "5", true},
                          {"0", "3", false},
                          {"4", "2", false},
                          {"3", "6", false},
                          {"", "3", false},
                          {"1", "", false},
                          {"2a", "4", false},
                          {" 2", "4", false},
                          // longer than a field holds: refused whole, never cut to "000001"
                          {"0000012", "4", false}};
    for (const Case& k : cases) {
        // A new dialog for each case, on the same context. Showing it sets the range back to 1 to
        // 5, so what an accepted case such as 2-4 wrote is gone before the next one is checked.
        TForm_printer_data d(nullptr, c);
        d.show();
        EXPECT_EQ(d.Panel_printer->text(), " Office PDF");
        EXPECT_FALSE(d.Memo_page_start->isEnabled());
        EXPECT_EQ(d.Memo_page_end->text(), "5");
        d.RadioButtonl_page_interval->click();
        EXPECT_TRUE(d.Memo_page_start->isEnabled());
        EXPECT_FALSE(d.RadioButton_pages_all->isChecked());
        // Typed keys pass digits only; the texts below stand for anything typed or pasted.
        d.Memo_page_start->setText(k.start);
        d.Memo_page_end->setText(k.end);
        // Must be in place before the click, because the warning comes up while the click is being
        // handled. Optional tolerates a message, so the accepted cases also check that none was
        // seen.
        ExpectMessages wrong({"Wrong Range Print!"}, UI_ID_OK,
                             k.ok ? ExpectMessages::Optional : ExpectMessages::Required);
        d.BitBtn_print->click();
        EXPECT_EQ(d.result(), k.ok ? QDialog::Accepted : 0) << k.start << "-" << k.end;
        // A refused dialog still has result 0, which is also the value of Rejected; only its
        // visibility tells that it stayed open instead of being cancelled.
        EXPECT_EQ(d.isVisible(), !k.ok);
        if (k.ok) {
            EXPECT_EQ(c.first_page, QString(k.start).toInt());
            EXPECT_EQ(c.last_page, QString(k.end).toInt());
            EXPECT_TRUE(wrong.seen().empty());
        } else {
            EXPECT_EQ(c.first_page, 1);  // as set when shown
            EXPECT_EQ(c.last_page, 5);
            // For "0000012" this also shows that all seven characters stay in the field. A
            // QLineEdit with a maxLength of six would have cut the text in setText.
            EXPECT_EQ(d.Memo_page_start->text(), k.start);  // the fields stay as typed
            ASSERT_FALSE(wrong.seen().empty());
            EXPECT_EQ(wrong.seen()[0].caption, "Attention");
            EXPECT_EQ(wrong.seen()[0].icon, unsigned(UI_ICON_WARNING));
        }
    }
}

// Three dialogs in turn on one context: started as a print, started from the preview, and
// cancelled.
TEST_F(PrinterDialog, KeysAllCurrentAndCancel)
{
    {
        TForm_printer_data d(nullptr, c);
        d.show();
        d.RadioButtonl_page_interval->click();
        d.Memo_page_start->clear();
        QTest::keyClicks(d.Memo_page_start, "1x2-.3");
        EXPECT_EQ(d.Memo_page_start->text(), "123");
        QTest::keyClick(d.Memo_page_start, Qt::Key_Backspace);
        EXPECT_EQ(d.Memo_page_start->text(), "12");
        // The field holds "12", so 3, 4, 5 and 6 fill it and the 7 is dropped.
        QTest::keyClicks(d.Memo_page_start, "34567");
        EXPECT_EQ(d.Memo_page_start->text(), "123456") << "typing stops at six digits";
        // 12 is beyond the five pages and would be refused as an interval. Choosing all pages
        // below must ignore it and still give 1 to 5.
        d.Memo_page_start->setText("12");
        // Clicking a selected button keeps it selected.
        d.RadioButtonl_page_interval->click();
        EXPECT_TRUE(d.RadioButtonl_page_interval->isChecked());
        // Started as a print: no current page.
        EXPECT_FALSE(d.RadioButtonl_page_current->isVisible());
        d.RadioButton_pages_all->click();
        EXPECT_FALSE(d.Memo_page_start->isEnabled());
        d.BitBtn_print->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(c.first_page, 1);
        EXPECT_EQ(c.last_page, 5);
    }
    {
        // Set before the dialog is built, as is the language: the flag brings out the current-page
        // button, which was hidden in the block above.
        c.preview_flag = 1;
        SetDat.language = 0;
        TForm_printer_data d(nullptr, c);
        d.show();
        EXPECT_TRUE(d.RadioButtonl_page_current->isVisible());
        EXPECT_EQ(d.RadioButtonl_page_current->text(), "Pagina Corrente");
        EXPECT_EQ(d.windowTitle(), "Stampa");
        d.RadioButtonl_page_current->click();
        EXPECT_FALSE(d.RadioButton_pages_all->isChecked());
        d.BitBtn_print->click();
        EXPECT_EQ(c.first_page, 3);
        EXPECT_EQ(c.last_page, 3);
    }
    {
        TForm_printer_data d(nullptr, c);
        d.show();
        d.RadioButtonl_page_interval->click();
        d.Memo_page_start->setText("2");
        d.BitBtn_cancel->click();
        // The context held 3 to 3 from the block above. Showing this dialog put it back to 1 to 5,
        // and cancelling must not carry over the typed 2.
        EXPECT_EQ(d.result(), QDialog::Rejected);
        EXPECT_EQ(c.first_page, 1);
        EXPECT_EQ(c.last_page, 5);
    }
}

// Only the saving of each picture is checked; how it looks is left to whoever opens it.
TEST_F(PrinterDialog, ScreenshotsInThreeLanguages)
{
    c.preview_flag = 1;
    const char* names[3] = {"it", "en", "fr"};
    for (std::uint8_t language = 0; language < 3; ++language) {
        SetDat.language = language;
        TForm_printer_data d(nullptr, c);
        d.show();
        // The interval choice enables the two page fields, so the pictures show them active.
        d.RadioButtonl_page_interval->click();
        QCoreApplication::processEvents();
        EXPECT_TRUE(d.grab().save(shot_folder() + "/printer_dialog_" + names[language] + ".png"));
    }
}

namespace {
// Unlike the dialog fixture, this one works on the program's global context, whose values outlive
// a test. open() therefore sets the printer, resolution, margins and pages anew before it builds
// the window.
class Preview : public ::testing::Test {
protected:
    ScratchDir dir;
    _Prw_Dat& c = Qx.cm.prw;
    std::unique_ptr<TForm_print_preview> w;

    void open(int pages)
    {
        prn_use_pdf_printers({{"Office PDF", QString::fromStdString(dir.file("x.pdf"))}});
        c.printer_count = 1;
        c.printer_index = 0;
        c.target_ppi = 96;
        c.side_margin_mm = 15;
        c.top_margin_mm = 15;
        c.time_text = "09:05:00";
        c.date_text = "14/12/2026";
        c.preview_flag = 1;
        fixture_list(c, pages);
        ASSERT_EQ(c.page_count, pages);
        w = std::make_unique<TForm_print_preview>(nullptr, c);
        w->show();
        // With the timer stopped, the window's periodic work runs only when a test calls
        // Timer_monitorTimer. A page change reaches c.cur_page at once, but the tests tick before
        // they read the page text or take a picture.
        w->Timer_monitor->stop();  // the test ticks it
        w->Timer_monitorTimer();
    }
    QString page_text() const { return w->StatusBar_panel0->text(); }
    // Size of the sheet in screen pixels at the present zoom: printer dots times target_ppi over
    // the printer's own resolution, with the fraction dropped. For instance, 4960 dots at 600 ppi
    // shown at 96 ppi give 793 pixels.
    QSize sheet() const
    {
        return QSize(int(fz_print_get_caps(PRN_PHYSICALWIDTH) * c.target_ppi / fz_print_printer_ppi()),
                     int(fz_print_get_caps(PRN_PHYSICALHEIGHT) * c.target_ppi / fz_print_printer_ppi()));
    }
};
}  // namespace

TEST_F(Preview, ZoomFitAndScroll)
{
    SetDat.language = 1;
    open(3);
    EXPECT_EQ(w->Panel_px_inchx->text(), "100 %");
    // Integer arithmetic: an image 1000 pixels wide gives 254000 / 2100 = 120, less 2 = 118. The 2
    // taken off is what leaves the sheet narrower than the image at 100 %.
    EXPECT_EQ(w->base_ppi(), unsigned(w->Image_preview->width() * 254 / 2100 - 2));
    // At 100 % the sheet is a little narrower than the image: centred, no horizontal bar.
    EXPECT_TRUE(w->Panel_scroll_pg_x->isHidden());
    EXPECT_LT(sheet().width(), w->Image_preview->width());
    EXPECT_EQ(int(c.origin_x), (w->Image_preview->width() - sheet().width()) / 2);
    EXPECT_GT(c.origin_x, 0);
    const QImage& pic = w->Image_preview->picture();
    EXPECT_EQ(pic.pixel(1, pic.height() / 2), QColor(0xC0, 0xC0, 0xC0).rgb());  // silver beside the sheet
    EXPECT_EQ(w->StatusBar_panel1->text(), "Printer: Office PDF");
    EXPECT_EQ(w->BitBtn_close->text(), "Close");

    w->TrackBar_px_inchx->setValue(400);
    EXPECT_EQ(w->Panel_px_inchx->text(), "400 %");
    EXPECT_EQ(c.target_ppi, 4 * w->base_ppi());
    EXPECT_FALSE(w->Panel_scroll_pg_x->isHidden());
    EXPECT_FALSE(w->Panel_scroll_pg_y->isHidden());
    EXPECT_FALSE(w->Panel_scroll_pg_xy->isHidden());
    // The range is just the part of the sheet that doesn't fit, so at the maximum the sheet's
    // right edge meets the image's right edge.
    EXPECT_EQ(w->ScrollBar_X->maximum(), sheet().width() - w->Image_preview->width());
    w->ScrollBar_X->setValue(250);
    w->ScrollBar_Y->setValue(900);
    // Scrolling moves the sheet the other way, so the origin is the negated bar position; a
    // positive origin occurs when the sheet is centred, as above.
    EXPECT_EQ(c.origin_x, -250);
    EXPECT_EQ(c.origin_y, -900);
    w->Timer_monitorTimer();
    w->TrackBar_px_inchx->setValue(150);  // the positions are pulled back into the smaller range
    EXPECT_LE(w->ScrollBar_Y->value(), sheet().height() - w->Image_preview->height());
    // Pulling a bar back must move the origin with it, or the page would be drawn at a place the
    // bar no longer shows.
    EXPECT_EQ(c.origin_y, -float(w->ScrollBar_Y->value()));
    w->TrackBar_px_inchx->setValue(100);
    EXPECT_TRUE(w->Panel_scroll_pg_x->isHidden());
    // The corner piece may show only together with the vertical bar; with the horizontal bar
    // hidden, either state of the vertical one is accepted.
    EXPECT_TRUE(w->Panel_scroll_pg_xy->isHidden() || !w->Panel_scroll_pg_y->isHidden());

    // The track bar keeps 20..400.
    w->TrackBar_px_inchx->setValue(5);
    EXPECT_EQ(w->TrackBar_px_inchx->value(), 20);
    EXPECT_EQ(w->Panel_px_inchx->text(), "20 %");
    w->TrackBar_px_inchx->setValue(900);
    EXPECT_EQ(w->TrackBar_px_inchx->value(), 400);

    // Fit height and width take the image's size when clicked.
    int expected = int((w->Image_preview->height() * 254 / 2970) * 100 / w->base_ppi());
    // The expected zoom is worked out before the click, since a new zoom can show or hide scroll
    // bars and so change the image's size. With an image 600 pixels high and a base of 118: 152400
    // / 2970 = 51, then 5100 / 118 = 43 %. Rounding down at each step keeps the sheet within the
    // height.
    w->BitBtn_height->click();
    EXPECT_EQ(w->TrackBar_px_inchx->value(), std::clamp(expected, 20, 400));
    EXPECT_LE(sheet().height(), w->Image_preview->height());
    // The bracket is the same formula as base_ppi, so the result is 100 whenever base_ppi still
    // matches the present image width.
    expected = int((w->Image_preview->width() * 254 / 2100 - 2) * 100 / w->base_ppi());
    w->BitBtn_width->click();
    EXPECT_EQ(w->TrackBar_px_inchx->value(), std::clamp(expected, 20, 400));
}

// Buttons and keys both move c.cur_page, which stops at the first and last page without wrapping.
// The test then prints through the modal dialog and closes the window.
TEST_F(Preview, PagesKeysPrintAndClose)
{
    SetDat.language = 0;
    open(3);
    EXPECT_EQ(page_text(), "Pagina: 1 di 3");
    w->BitBtn_prn_prior_pg->click();
    EXPECT_EQ(c.cur_page, 1);
    w->BitBtn_prn_next_pg->click();
    w->Timer_monitorTimer();
    EXPECT_EQ(page_text(), "Pagina: 2 di 3");
    // A slider with the focus would take End as its own maximum, 400; the zoom still at 100 shows
    // that the window got the key first.
    QTest::keyClick(w->TrackBar_px_inchx, Qt::Key_End);  // the window's keys come before the zoom bar's
    EXPECT_EQ(c.cur_page, 3);
    EXPECT_EQ(w->TrackBar_px_inchx->value(), 100);
    w->BitBtn_prn_next_pg->click();
    EXPECT_EQ(c.cur_page, 3);
    QTest::keyClick(w.get(), Qt::Key_Home);
    EXPECT_EQ(c.cur_page, 1);
    QTest::keyClick(w->BitBtn_print, Qt::Key_PageDown);
    EXPECT_EQ(c.cur_page, 2);
    QTest::keyClick(w.get(), Qt::Key_PageUp);
    EXPECT_EQ(c.cur_page, 1);
    // Two moves without a tick between them: last goes to 3, prior to 2, and a single tick shows
    // the final page.
    w->BitBtn_prn_last_pg->click();
    w->BitBtn_prn_prior_pg->click();
    w->Timer_monitorTimer();
    EXPECT_EQ(page_text(), "Pagina: 2 di 3");

    // Print the current page from the preview through the printer dialog.
    bool answered = false;
    // Queued before the click because the printer dialog is modal and the click returns only once
    // it's closed. The timer fires inside the dialog's own event loop and answers it there.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TForm_printer_data*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->RadioButtonl_page_current->isVisible());
        d->RadioButtonl_page_current->click();
        d->BitBtn_print->click();
        answered = true;
    });
    w->BitBtn_print->click();
    // A failed ASSERT_NE leaves only the lambda, so this flag proves that the dialog was found and
    // answered.
    EXPECT_TRUE(answered);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(dir.file("x.pdf"))));
    EXPECT_EQ(c.first_page, 2);
    EXPECT_EQ(c.cur_page, 2);  // still on the same page
    w->Timer_monitorTimer();
    EXPECT_EQ(page_text(), "Pagina: 2 di 3");

    w->BitBtn_close->click();
    EXPECT_FALSE(w->isVisible());
    // Closing the preview empties the global line and page lists, so a later print has to build
    // them again.
    EXPECT_EQ(print_list_head, nullptr);
    EXPECT_EQ(print_page_head, nullptr);
}

TEST_F(Preview, OnePageAndNoPrinter)
{
    SetDat.language = 2;
    open(1);
    EXPECT_EQ(page_text(), "Page: 1 de 1");
    EXPECT_EQ(w->BitBtn_close->text(), "Fermer");
    c.printer_count = 0;
    // Called directly, as the window is already on screen, to make it read the changed printer
    // count.
    w->FormShow();
    EXPECT_EQ(w->StatusBar_panel1->text(), "No Printer");
}

TEST_F(Preview, ScreenshotsInThreeLanguages)
{
    const char* names[3] = {"it", "en", "fr"};
    for (std::uint8_t language = 0; language < 3; ++language) {
        // Set before open(), because the window takes its texts in the language current when it's
        // built and shown.
        SetDat.language = language;
        SetDat.family = 1;
        open(3);
        w->Timer_monitorTimer();
        QCoreApplication::processEvents();
        EXPECT_TRUE(w->grab().save(shot_folder() + "/print_preview_" + names[language] + ".png"));
        if (language == 1) {
            // One language also gets a picture at 200 %; the tick after the zoom change lets the
            // window catch up before the grab.
            w->TrackBar_px_inchx->setValue(200);
            w->Timer_monitorTimer();
            EXPECT_TRUE(w->grab().save(shot_folder() + "/print_preview_200_en.png"));
        }
        // The old window is closed and destroyed before the next round refills the shared context
        // and builds another on it.
        w->close();
        w.reset();
    }
}
