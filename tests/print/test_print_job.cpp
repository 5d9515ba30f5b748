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

// The PDF file printer closes the system's list on every machine: its file is asked in
// a save dialog that proposes the document's name, ".pdf" is added to a name typed
// without it, and a cancelled dialog prints nothing and reports nothing.
TEST_F(PrintJob, PdfFilePrinterAsksForTheFile)
{
    SetDat.language = 1;
    const int n = prn_printer_count();
    ASSERT_GE(n, 1);
    const int pdf = n - 1;
    EXPECT_EQ(prn_printer_name(pdf), prn_pdf_printer_name());
    EXPECT_TRUE(prn_is_file_printer(pdf));
    EXPECT_FALSE(prn_is_file_printer(pdf - 1));

    struct Case {
        std::string file_text;  // the printed drive file, empty for the connected drive
        QString typed;          // the user's answer, relative to the scratch folder; empty: Cancel
        QString written;        // the file expected, empty: none
        QString proposed;       // the name the dialog proposes
    };
    const Case cases[] = {
        {"", "list", "list.pdf", "Vantrel Data Print.pdf"},
        {"/drives/axis 1.ivt", "Axis.PDF", "Axis.PDF", "axis 1.pdf"},
        {"", "", "", "Vantrel Data Print.pdf"},
    };
    for (const Case& k : cases) {
        print_list_clear_lines();
        print_list_clear_pages();
        std::vector<UiFileRequest> asked;
        ui_set_file_hook([&](const UiFileRequest& r) {
            asked.push_back(r);
            return k.typed.isEmpty() ? QString() : QString::fromStdString(dir.path()) + "/" + k.typed;
        });
        _Prw_Dat c = list_context();
        c.printer_count = n;
        c.printer_index = pdf;
        c.file_text = k.file_text;
        fixture_list(c, 2);
        const bool printed = fz_print_print_list(c);
        ui_set_file_hook(nullptr);
        EXPECT_EQ(printed, !k.written.isEmpty()) << k.typed.toStdString();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_TRUE(asked[0].save);
        EXPECT_EQ(asked[0].file_name, k.proposed);
        EXPECT_EQ(asked[0].caption, "Print to PDF file");
        const QStringList files = QDir(QString::fromStdString(dir.path())).entryList(QDir::Files);
        if (k.written.isEmpty()) {
            EXPECT_TRUE(files.isEmpty()) << files.join(",").toStdString();
        } else {
            EXPECT_EQ(files, QStringList{k.written});
            EXPECT_EQ(pdf_pages(QString::fromStdString(dir.path()) + "/" + k.written), 2);
            QFile::remove(QString::fromStdString(dir.path()) + "/" + k.written);
        }
        EXPECT_TRUE(ui_messages().empty());
    }
}

// Every text of a line reaches the page as the UTF-8 it was built in: degree signs and
// accented letters, not their bytes read one by one.
TEST_F(PrintJob, AccentsAndSignsReachThePdf)
{
    prn_use_pdf_printers({{"Pdf", good()}});
    print_list_add_line(nullptr, "Donn\u00e9es Moteur", nullptr, nullptr, 2, 0, 0, 0, 0, PRN_SECTION);
    print_list_add_line("[002Ah]", "Velocit\u00e0 Ricerca S.", "65.0", "\u00b0", 1, 0, 0, 0, 0, PRN_ROW);
    print_list_add_line(nullptr, nullptr, nullptr, "\u00b5s", 0, 0, 0, 0, 1, PRN_TAB_HEADER);
    print_list_add_line(nullptr, nullptr, "\u00e0 12", nullptr, 0, 0, 0, 1, 1, PRN_CELL);
    _Prw_Dat c = list_context();
    c.printer_count = 1;
    c.printer_index = 0;
    c.file_text = "donn\u00e9es.ivt";
    fz_print_paginate(c);
    ASSERT_TRUE(fz_print_print_list(c));
    const QString text = pdf_text(good());
    ASSERT_FALSE(text.isEmpty()) << "pdftotext (poppler-utils) must be installed";
    for (const QString& t : {QString::fromUtf8("Donn\u00e9es Moteur"), QString::fromUtf8("Velocit\u00e0 Ricerca S."),
                             QString::fromUtf8("\u00b0"), QString::fromUtf8("65.0"), QString::fromUtf8("\u00b5s"),
                             QString::fromUtf8("\u00e0 12"), QString::fromUtf8("donn\u00e9es.ivt")})
        EXPECT_TRUE(text.contains(t)) << t.toStdString();
    EXPECT_FALSE(text.contains(QString::fromUtf8("\u00c3"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QString::fromUtf8("\u00c2"))) << text.toStdString();
}
