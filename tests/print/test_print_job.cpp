// The print job on PDF printers: pages, portrait, and the printer object restored.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "Print_testutil.h"
#include "platform/Printerx.h"
#include "print/Fz_print.h"
#include "testutil.h"

namespace {
// Pages of a PDF file (its page objects) and whether all are portrait.
int pdf_pages(const QString& path, bool* portrait = nullptr)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QString pdf = QString::fromLatin1(f.readAll());
    int n = int(pdf.count(QRegularExpression("/Type\\s*/Page[^s]")));
    if (portrait) {
        *portrait = true;
        const QRegularExpression box("/MediaBox\\s*\\[0 0 ([\\d.]+) ([\\d.]+)\\]");
        QRegularExpressionMatchIterator it = box.globalMatch(pdf);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            if (m.captured(1).toDouble() > m.captured(2).toDouble())
                *portrait = false;
        }
    }
    return n;
}

class PrintJob : public ::testing::Test {
protected:
    ScratchDir dir;
    QString good() const { return QString::fromStdString(dir.file("good.pdf")); }
    QString other() const { return QString::fromStdString(dir.file("other.pdf")); }
};
}  // namespace

TEST_F(PrintJob, ThreePagesToPdf)
{
    prn_use_pdf_printers({{"Office", other()}, {"Pdf", good()}});
    prn_select_printer(0);
    prn_set_landscape(true);  // the job prints portrait whatever the printer was set to
    _Prw_Dat c = list_context();
    c.printer_count = prn_printer_count();
    c.printer_index = 1;
    fixture_list(c, 3);
    ASSERT_EQ(c.page_count, 3);
    ASSERT_TRUE(fz_print_print_list(c));
    bool portrait = false;
    EXPECT_EQ(pdf_pages(good(), &portrait), 3);
    EXPECT_TRUE(portrait);
    EXPECT_FALSE(QFile::exists(other()));
    EXPECT_EQ(prn_current_index(), 0);
    EXPECT_TRUE(prn_landscape());
    EXPECT_EQ(c.canvas, nullptr);
    // Kept for a look.
    const QString out = QCoreApplication::applicationDirPath() + "/artifacts";
    QDir().mkpath(out);
    QFile::remove(out + "/print_three_pages.pdf");
    EXPECT_TRUE(QFile::copy(good(), out + "/print_three_pages.pdf"));

    // One page of the middle: one sheet.
    c.first_page = c.last_page = 2;
    ASSERT_TRUE(fz_print_print_list(c));
    EXPECT_EQ(pdf_pages(good()), 1);
    c.first_page = 2;
    c.last_page = 3;
    ASSERT_TRUE(fz_print_print_list(c));
    EXPECT_EQ(pdf_pages(good()), 2);
}

// A printer that fails at the start or in the middle of a job: the job is dropped, an
// error is shown, and the printer object is as before.
TEST_F(PrintJob, FailingPrinterRestoresSelection)
{
    for (int fail_page : {1, 2}) {
        prn_use_pdf_printers({{"Office", other()}, {"Broken", good(), fail_page}});
        prn_select_printer(0);
        prn_set_landscape(true);
        _Prw_Dat c = list_context();
        c.printer_count = 2;
        c.printer_index = 1;
        fixture_list(c, 3);
        ExpectMessages failed([](const UiMessage& m) { return m.icon == UI_ICON_ERROR && m.text.contains("Broken"); },
                              UI_ID_OK, ExpectMessages::Required);
        EXPECT_FALSE(fz_print_print_list(c));
        EXPECT_EQ(prn_current_index(), 0) << fail_page;
        EXPECT_TRUE(prn_landscape());
        EXPECT_EQ(c.canvas, nullptr);
        EXPECT_FALSE(QFile::exists(other()));
        // The printer object works again for the next job.
        prn_use_pdf_printers({{"Pdf", good()}});
        c.printer_index = 0;
        EXPECT_TRUE(fz_print_print_list(c));
        EXPECT_EQ(pdf_pages(good()), 3);
    }
}
