// The KX1 print-set dialog driven through its widgets, and the print commands it serves:
// the no-printer warning, the preview of each set, and a print of set 2 to a PDF file
// kept as an artifact.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include "Kx1prn_testutil.h"
#include "kx1/print/KX1Set_Print.h"
#include "platform/Printerx.h"
#include "print/Print_preview.h"
#include "print/Print_testutil.h"
#include "print/Printer_data.h"
#include "testutil.h"

namespace {
QString out_folder(const char* name)
{
    const QString out = QCoreApplication::applicationDirPath() + "/" + name;
    QDir().mkpath(out);
    return out;
}

class Kx1SetPrint : public ::testing::Test {
protected:
    ScratchDir dir;
    void SetUp() override
    {
        kx1_fixture();
        prn_use_pdf_printers({{"Office PDF", QString::fromStdString(dir.file("a.pdf"))},
                              {"Lab PDF", QString::fromStdString(dir.file("b.pdf"))}});
        Qx.cm.prw.printer_count = prn_printer_count();
    }
    void TearDown() override { prn_use_pdf_printers({}); }
};

// Answers the next modal dialog of type D with the given action.
template <class D>
void answer(const std::function<void(D*)>& act)
{
    QTimer::singleShot(0, [act] {
        auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        act(d);
    });
}
}  // namespace

TEST_F(Kx1SetPrint, ItemsButtonsAndChoice)
{
    const char* const sets[3][3] = {
        {"Stampa dati modo controllo input/output", "Stampa dati modo controllo Modbus",
         "Stampa dati modo controllo Canopen"},
        {"Print data mode control input/output", "Print data mode control Modbus", "Print data mode control Canopen"},
        {"Imprimer donn\u00e9es en mode de commande d'entr\u00e9e/sortie",
         "Imprimer donn\u00e9es en mode de commande Modbus", "Imprimer donn\u00e9es en mode de commande Canopen"},
    };
    const char* const captions[3] = {"Stampa", "Print", "Imprimer"};
    const char* const previews[3] = {"Anteprima", "Preview", "Pr\u00e9visualisation"};
    for (std::uint8_t lang : {0, 1, 2})
        for (std::uint8_t preview : {0, 1}) {
            SetDat.language = lang;
            Qx.cm.prw.preview_flag = preview;
            Qx.cm.prw.print_set = 7;  // left by an earlier print
            TKX1Form_Set_Print d(nullptr, Qx.cm.prw);
            d.show();
            ASSERT_EQ(d.items.size(), 3u);
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(d.items[std::size_t(i)]->text(), QString::fromUtf8(sets[lang][i]));
            EXPECT_TRUE(d.items[0]->isChecked());
            EXPECT_EQ(d.windowTitle(), QString::fromUtf8(captions[lang]));
            EXPECT_EQ(d.BitBtn_preview->isVisible(), preview == 1);
            EXPECT_EQ(d.BitBtn_print->isVisible(), preview == 0);
            EXPECT_EQ(d.BitBtn_preview->text(), QString::fromUtf8(previews[lang]));
            EXPECT_EQ(d.GroupBox_print_select->title(), "Selezione Stampa");
            ASSERT_EQ(d.ComboBox_list_printer->count(), 2);
            if (preview == 1) {
                EXPECT_TRUE(
                    d.grab().save(out_folder("screenshots") + QStringLiteral("/kx1_set_print_%1.png").arg(lang)));
            }
            // The set of the item clicked, and the printer picked, go into the context.
            d.items[2]->click();
            d.ComboBox_list_printer->setCurrentIndex(1);
            (preview ? d.BitBtn_preview : d.BitBtn_print)->click();
            EXPECT_EQ(d.result(), QDialog::Accepted);
            EXPECT_EQ(Qx.cm.prw.print_set, 2);
            EXPECT_EQ(Qx.cm.prw.printer_index, 1);
        }
    // Cancel keeps the printer.
    Qx.cm.prw.printer_index = 0;
    TKX1Form_Set_Print d(nullptr, Qx.cm.prw);
    d.show();
    d.ComboBox_list_printer->setCurrentIndex(1);
    d.items[1]->click();
    d.BitBtn_cancel->click();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(Qx.cm.prw.printer_index, 0);
}

TEST_F(Kx1SetPrint, NoPrinterWarns)
{
    Qx.cm.prw.printer_count = 0;
    ExpectMessages warn({"No Printer Present !"}, UI_ID_OK, ExpectMessages::Required);
    KX1main_print_command(nullptr, true);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The preview command of the main window: the dialog, then the preview of the chosen set
// of image 0, for each set; screenshots of the first pages in three languages.
TEST_F(Kx1SetPrint, PreviewOfEachSet)
{
    for (int set : {0, 1, 2}) {
        SetDat.language = std::uint8_t(set);  // a language per set: Italian, English, French
        bool previewed = false;
        answer<TKX1Form_Set_Print>([set](TKX1Form_Set_Print* d) {
            d->items[std::size_t(set)]->click();
            d->BitBtn_preview->click();
        });
        // The set dialog comes first; the preview is looked at once it is the modal window,
        // however long the set dialog and the pagination take.
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* w = qobject_cast<TForm_print_preview*>(QApplication::activeModalWidget());
            if (!w || previewed)
                return;
            previewed = true;
            EXPECT_GT(Qx.cm.prw.page_count, 3);
            EXPECT_EQ(Qx.cm.prw.file_text, "");
            EXPECT_EQ(titles(PRN_GROUP).size(), set == 1 ? 4u : set == 2 ? 4u : 3u);
            w->resize(900, 1000);
            w->Timer_monitorTimer();
            EXPECT_TRUE(w->grab().save(out_folder("screenshots") + QStringLiteral("/kx1_preview_set%1.png").arg(set)));
            w->BitBtn_close->click();
        });
        watch.start();
        KX1main_print_command(nullptr, true);
        watch.stop();
        EXPECT_TRUE(previewed) << set;
        EXPECT_EQ(Qx.cm.prw.print_set, set);
    }
}

// The drive-file window's call: image 1 with the file's name in the footer, printed on
// the PDF printer; the PDF of set 2 is kept beside the test program.
TEST_F(Kx1SetPrint, DriveFilePrintedToPdf)
{
    SetDat.language = 1;
    Qx.cm.prw.printer_index = 1;
    answer<TForm_printer_data>([](TForm_printer_data* d) { d->BitBtn_print->click(); });
    KX1main_print(nullptr, &Qx.kx1.par[1], 2, false, dir.file("axis.dkx"));
    EXPECT_EQ(Qx.cm.prw.file_text, "axis.dkx");
    EXPECT_FALSE(has_title("Alarm Memory"));
    const QString pdf = QString::fromStdString(dir.file("b.pdf"));
    ASSERT_TRUE(QFile::exists(pdf));
    const QString kept = out_folder("artifacts") + "/kx1_print_set2.pdf";
    QFile::remove(kept);
    EXPECT_TRUE(QFile::copy(pdf, kept));
    const QString text = pdf_text(pdf);
    ASSERT_FALSE(text.isEmpty()) << "no PDF text, or pdftotext (poppler-utils) missing";
    for (const char* t : {"CanOpen DS301", "DS301 TPDO4", "Index/Sub.", "[6041h,0]", "axis.dkx", "Reserved Setup"})
        EXPECT_TRUE(text.contains(t)) << t;
}
