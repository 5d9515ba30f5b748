// The KX2 print-set dialog driven through its widgets, and the list print it starts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QToolButton>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "Kx2prn_testutil.h"
#include "kx2/print/KX2Set_Print.h"
#include "kx2/print/KX2prn.h"
#include "kx2/print/KX2prn_texts.h"
#include "model/Kx2init.h"
#include "platform/Printerx.h"
#include "print/Print_preview.h"
#include "print/Printer_data.h"
#include "testutil.h"

namespace {
// The pictures go beside the test program and not into a scratch folder, so they can be looked at
// after the run. An existing folder is no error.
QString shot_folder()
{
    const QString out = QCoreApplication::applicationDirPath() + "/screenshots";
    QDir().mkpath(out);
    return out;
}

// Two named PDF printers take the place of the system's list, so that count, order and names are
// the same on any machine. Their files lie in the scratch folder, which outlives TearDown, where
// the list is emptied again.
class Kx2SetPrint : public ::testing::Test {
protected:
    ScratchDir dir;
    void SetUp() override
    {
        SetDat.language = 1;
        prn_use_pdf_printers({{"Office PDF", QString::fromStdString(dir.file("a.pdf"))},
                              {"Lab PDF", QString::fromStdString(dir.file("b.pdf"))}});
    }
    void TearDown() override { prn_use_pdf_printers({}); }
};

// The captions in the order of the buttons, which is also the order of the offered sets.
std::vector<QString> item_texts(const TKX2Form_Set_Print& d)
{
    std::vector<QString> r;
    for (QRadioButton* b : d.items)
        r.push_back(b->text());
    return r;
}
}  // namespace

TEST_F(Kx2SetPrint, OfferedSetsAndChosenSet)
{
    struct Case {
        std::uint16_t image;
        std::uint8_t board;
        // A position among the offered items, not a set number: with the sets 0 and 3 offered,
        // item 1 stands for set 3.
        int pick;  // item clicked
        std::vector<int> sets;
        std::int16_t chosen;
    };
    // For the connected drive the option board decides: board 3 offers sets 0 and 3, board 1
    // offers 0, 1 and 2, and the others set 0 alone. A drive file offers all four, whatever the
    // board.
    const Case cases[] = {
        {0, 3, 1, {0, 3}, 3}, {0, 3, 0, {0, 3}, 0}, {0, 1, 2, {0, 1, 2}, 2},    {0, 2, 0, {0}, 0},
        {0, 4, 0, {0}, 0},    {0, 0, 0, {0}, 0},    {1, 3, 3, {0, 1, 2, 3}, 3}, {1, 0, 1, {0, 1, 2, 3}, 1},
    };
    for (const Case& k : cases) {
        Qx.kx2.link.option_board = k.board;
        Qx.cm.prw.print_set = 2;  // left by an earlier print
        // The flag decides which of the two accepting buttons is shown, so it must be set before
        // the dialog is built.
        Qx.cm.prw.preview_flag = 1;
        TKX2Form_Set_Print d(nullptr, Qx.cm.prw, k.image);
        d.show();
        ASSERT_EQ(d.items.size(), k.sets.size());
        for (std::size_t i = 0; i < k.sets.size(); ++i) {
            EXPECT_EQ(d.items[i]->text(), QString::fromUtf8(kx2prn::txt_set_names[k.sets[i]][1]));
            EXPECT_TRUE(d.items[i]->isVisible());
        }
        // The first item is the default, even though the record still holds set 2 from before.
        EXPECT_TRUE(d.items[0]->isChecked());
        d.items[std::size_t(k.pick)]->click();
        // Accepting is what translates the clicked item into a set number and stores it in the
        // shared record.
        d.BitBtn_preview->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(Qx.cm.prw.print_set, k.chosen) << k.image << " " << int(k.board);
    }
}

TEST_F(Kx2SetPrint, ButtonsPrinterAndLanguages)
{
    Qx.cm.prw.printer_index = 0;
    for (std::uint8_t preview : {0, 1}) {
        Qx.cm.prw.preview_flag = preview;
        TKX2Form_Set_Print d(nullptr, Qx.cm.prw, 1);
        d.show();
        EXPECT_EQ(d.BitBtn_preview->isVisible(), preview == 1);
        EXPECT_EQ(d.BitBtn_print->isVisible(), preview == 0);
        EXPECT_TRUE(d.BitBtn_cancel->isVisible());
        // The dialog fills in the printer count itself; the test never sets it.
        EXPECT_EQ(Qx.cm.prw.printer_count, 2);
        ASSERT_EQ(d.ComboBox_list_printer->count(), 2);
        EXPECT_EQ(d.ComboBox_list_printer->itemText(1), "Lab PDF");
        // Cancel keeps the printer.
        d.ComboBox_list_printer->setCurrentIndex(1);
        // The selection in the list is not written until the dialog is accepted, so the index
        // stays 0 here and becomes 1 with the print button below.
        d.BitBtn_cancel->click();
        EXPECT_EQ(Qx.cm.prw.printer_index, 0);
    }
    Qx.cm.prw.preview_flag = 0;
    TKX2Form_Set_Print d(nullptr, Qx.cm.prw, 1);
    d.show();
    d.ComboBox_list_printer->setCurrentIndex(1);
    d.BitBtn_print->click();
    EXPECT_EQ(Qx.cm.prw.printer_index, 1);

    const char* const captions[3] = {"Stampa", "Print", "Imprimer"};
    const char* const groups[3] = {"Imposta Stampante", "Printer Setting", "Configurer Imprimante"};
    for (std::uint8_t lang : {0, 1, 2}) {
        // The language is changed before a new dialog is made, so that its captions are taken in
        // that language.
        SetDat.language = lang;
        TKX2Form_Set_Print w(nullptr, Qx.cm.prw, 1);
        w.show();
        EXPECT_EQ(w.windowTitle(), captions[lang]);
        EXPECT_EQ(w.BitBtn_print->text(), captions[lang]);
        EXPECT_EQ(w.GroupBox_printer->title(), QString::fromUtf8(groups[lang]));
        // This title is the same in all three languages.
        EXPECT_EQ(w.GroupBox_print_select->title(), "Selezione Stampa");
        EXPECT_EQ(item_texts(w)[2], QString::fromUtf8(kx2prn::txt_set_names[2][lang]));
        EXPECT_TRUE(w.grab().save(shot_folder() + QStringLiteral("/kx2_set_print_%1.png").arg(lang)));
    }
}

// The whole command: dialog, list of the chosen set, preview of the pages.
TEST_F(Kx2SetPrint, PreviewOfADriveFile)
{
    KX2init_axis_blocks(&Qx.kx2.par[1], 0, 0);
    Qx.cm.prw.preview_flag = 1;
    // A failed ASSERT inside a queued call leaves just that call, and a call that never ran would
    // fail nothing. These flags prove that both windows were really reached.
    bool in_dialog = false, in_preview = false;
    // Queued first, because the command below blocks until its dialog closes; the call then runs
    // inside the dialog's event loop.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TKX2Form_Set_Print*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        in_dialog = true;
        // A drive file offers all four sets, so item 1 is set 1 here.
        d->items[1]->click();
        d->BitBtn_preview->click();
    });
    ASSERT_TRUE(KX2prn_run_set_dialog(nullptr, 1));
    EXPECT_TRUE(in_dialog);
    EXPECT_EQ(Qx.cm.prw.print_set, 1);
    // This must be queued after the first dialog has closed, or it would run there and not find
    // the preview.
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<TForm_print_preview*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        in_preview = true;
        EXPECT_GT(Qx.cm.prw.page_count, 5);
        // Only the file name is shown, without the folder that the print call receives.
        EXPECT_EQ(Qx.cm.prw.file_text, "motor.ivt");
        EXPECT_TRUE(has_title("ModBus Remote Control", PRN_GROUP));
        w->resize(900, 1000);
        // Calling the timer's handler directly brings the window up to date before the picture is
        // taken, without waiting for the timer.
        w->Timer_monitorTimer();
        EXPECT_TRUE(w->grab().save(shot_folder() + "/kx2_preview_page1.png"));
        // Two steps on from page 1 lead to page 3, as the picture's name says.
        w->BitBtn_prn_next_pg->click();
        w->BitBtn_prn_next_pg->click();
        w->Timer_monitorTimer();
        EXPECT_TRUE(w->grab().save(shot_folder() + "/kx2_preview_page3.png"));
        // Closing the window ends its modal loop and lets the print call return.
        w->BitBtn_close->click();
    });
    KX2prn_print_image(nullptr, &Qx.kx2.par[1], 1, true, dir.file("motor.ivt"));
    EXPECT_TRUE(in_preview);
    EXPECT_EQ(print_list_head, nullptr);  // closing the preview clears the list
}

TEST_F(Kx2SetPrint, PrintThroughThePrinterDialog)
{
    Qx.cm.prw.print_set = 0;
    // Index 1 is the second PDF printer, whose output is the b.pdf checked below.
    Qx.cm.prw.printer_index = 1;
    Qx.cm.prw.preview_flag = 0;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TForm_printer_data*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->BitBtn_print->click();
    });
    KX2prn_print_image(nullptr, &Qx.kx2.par[0], 0, false, "");
    EXPECT_TRUE(QFile::exists(QString::fromStdString(dir.file("b.pdf"))));
    // The connected drive has no file, so the empty path leaves an empty text.
    EXPECT_EQ(Qx.cm.prw.file_text, "");
    EXPECT_NE(print_list_head, nullptr);  // the list stays after a direct print
}
