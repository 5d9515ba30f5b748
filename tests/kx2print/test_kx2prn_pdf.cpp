// KX2 parameter lists printed to a PDF file on the file printer of the system's list,
// read back with pdftotext; and the rows whose texts come from enumeration tables and
// dictionary names.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

#include "Kx2prn_testutil.h"
#include "controls/MemoUpDwx.h"
#include "kx2/print/KX2prn.h"
#include "platform/Printerx.h"
#include "print/Print_testutil.h"
#include "print/Printer_data.h"
#include "testutil.h"

namespace {
// The list is built from image 0, the connected drive, so a test must write its values there
// before calling this.
void build(std::int16_t set) { KX2prn_build_list(&Qx.kx2.par[0], 0, set); }

// Rows of a section with this description.
std::vector<Line> rows_named(const std::string& section, const std::string& desc)
{
    // Returning all matches in list order lets a test check that a row appears exactly once, or
    // not at all.
    std::vector<Line> r;
    for (const Line& l : section_rows(section))
        if (l.desc == desc)
            r.push_back(l);
    return r;
}
}  // namespace

// The value text follows the language, while the section and the description are looked up by the
// same English names in all three, so these two must stay untranslated.
TEST(Kx2PrnRows, EncoderTypeShowsItsText)
{
    struct Case {
        std::uint8_t language;
        std::uint16_t type;
        const char* text;
        std::uint32_t colour;
    };
    // The table has texts for the values 0 to 2. Type 3 is past its end and must give the grey
    // notice instead of a text from beyond the table.
    const Case cases[] = {
        {1, 0, "Channel A - B", KX2PRN_GREEN},   {1, 1, "Freq. direction", KX2PRN_GREEN},
        {1, 2, "Impulses CW/CCW", KX2PRN_GREEN}, {1, 3, "Out of range!", KX2PRN_GREY},
        {0, 0, "Canale A - B", KX2PRN_GREEN},    {2, 1, "Fr\u00e9quence direct.", KX2PRN_GREEN},
    };
    for (const Case& k : cases) {
        SetDat.language = k.language;
        set16(0, 1674, k.type);
        // The gearbox section belongs to these three sets, and the row must show the same text and
        // colour in each.
        for (std::int16_t set : {0, 1, 2}) {
            build(set);
            const auto r = rows_named("GearBox Mode", "Encoder type");
            ASSERT_EQ(r.size(), 1u) << set;
            EXPECT_EQ(r[0].value, k.text) << set << " " << k.type;
            EXPECT_EQ(r[0].colour, k.colour);
        }
    }
}

TEST(Kx2PrnRows, CamFrequencyModeAndMainSpeedFreqMode)
{
    SetDat.language = 1;
    // The two bytes get different values, so a row that read the other's byte would show the wrong
    // text.
    img(0)[3164] = 1;
    img(0)[1590] = 2;
    build(0);
    const auto cam = rows_named("Cam configuration", "Frequency Mode");
    ASSERT_EQ(cam.size(), 1u);
    EXPECT_EQ(cam[0].value, "Freqency direction");
    // The two sections name their mode row differently. Finding the main speed's name under the
    // cam would mean that the row was built from the wrong field.
    EXPECT_TRUE(rows_named("Cam configuration", "Freq. Mode").empty());
    const auto main = rows_named("Main Speed", "Freq. Mode");
    ASSERT_EQ(main.size(), 1u);
    EXPECT_EQ(main[0].value, "Impulses CW/CCW");
}

// Every PDO section names its COB-ID and transmission-type rows, receive and transmit.
TEST(Kx2PrnRows, PdoRowsCarryTheirDescriptions)
{
    SetDat.language = 1;
    for (unsigned k = 0; k < 4; ++k) {
        // Receive records lie 8 bytes apart and transmit records 12. The identifiers run from 201h
        // to 501h and from 181h to 481h, so a wrong stride shows up as a wrong value.
        set32(0, 6528 + 8 * k, 0x201 + 0x100 * k);
        set32(0, 6704 + 12 * k, 0x181 + 0x100 * k);
        img(0)[6704 + 12 * k + 8] = 255;
    }
    build(2);
    for (unsigned k = 0; k < 4; ++k) {
        for (bool transmit : {false, true}) {
            // Titles count from 1 while the records count from 0.
            const std::string title = std::string(transmit ? "DS301 TPDO" : "DS301 RPDO") + std::to_string(k + 1);
            const auto r = section_rows(title);
            ASSERT_GE(r.size(), 2u) << title;
            char cob[16];
            // The identifier is expected with eight hexadecimal digits and the suffix, as in
            // 00000201h.
            std::snprintf(cob, sizeof cob, "%08Xh", transmit ? 0x181 + 0x100 * k : 0x201 + 0x100 * k);
            EXPECT_EQ(r[0].desc, "Cob-ID") << title;
            EXPECT_EQ(r[0].value, cob) << title;
            EXPECT_EQ(r[1].desc, "Transmission type") << title;
            // The test writes the type byte of the transmit records only, so the value text is
            // checked just for them.
            if (transmit) {
                EXPECT_EQ(r[1].value, "255 - (Async-Device)");
            }
        }
    }
}

// The list print of the connected drive on the PDF file printer, in French and in
// Italian: the file has the section titles, a known value and the accented letters.
TEST(Kx2PrnPdf, ListPrintedToAPdfFile)
{
    ScratchDir dir;
    struct Case {
        std::uint8_t language;
        std::int16_t set;
        std::vector<QString> texts;
    };
    // The accented letters and the degree sign test that the texts keep their encoding all the way
    // into the PDF.
    const Case cases[] = {
        {2, 0, {"Donn\u00e9es Moteur", "Commande Entr\u00e9es/Sortie", "\u00b0", "Canal A - B", "Frequency Mode"}},
        {0, 1, {"Dati Motore", "Controllo Remoto ModBus", "Velocit\u00e0 Ricerca S.", "\u00b0"}},
    };
    for (const Case& k : cases) {
        SetDat.language = k.language;
        set16(0, 48, 650);  // over-temperature alarm, 65.0 degrees
        _Prw_Dat& c = Qx.cm.prw;
        c.printer_count = prn_printer_count();
        // The file printer is the last entry of the list. The check below stops the test before
        // anything could go to a real printer.
        c.printer_index = c.printer_count - 1;
        ASSERT_TRUE(prn_is_file_printer(c.printer_index));
        // The print call takes no set as an argument; the choice reaches it through this shared
        // record.
        c.print_set = k.set;
        c.preview_flag = 0;
        // The name has no extension, and the file read back ends in .pdf, so printing must add it.
        // The language number keeps the second pass from reading the first one's file.
        const QString file = QString::fromStdString(dir.file("list")) + QString::number(k.language);
        // The hook answers the file request in place of a dialog. It refers to the local name, so
        // it has to be removed before that name goes out of scope.
        ui_set_file_hook([&](const UiFileRequest&) { return file; });
        // The click is queued before the print call, which blocks in the modal dialog; the zero
        // timer then fires inside the dialog's own event loop. Queued afterwards, it would never
        // be reached.
        QTimer::singleShot(0, [] {
            auto* d = qobject_cast<TForm_printer_data*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            d->BitBtn_print->click();
        });
        KX2prn_print_image(nullptr, &Qx.kx2.par[0], 0, false, "");
        ui_set_file_hook(nullptr);
        const QString text = pdf_text(file + ".pdf");
        ASSERT_FALSE(text.isEmpty()) << "no PDF, or pdftotext (poppler-utils) missing";
        for (const QString& t : k.texts)
            EXPECT_TRUE(text.contains(t)) << t.toStdString();
        // The stored 650 has one decimal and must print as 65.0, with the separator in use.
        EXPECT_TRUE(text.contains(QStringLiteral("65") + memoupdwx::decimal_separator() + "0"));
        for (const char* mangled : {"\u00c3", "\u00c2"})
            EXPECT_FALSE(text.contains(QString::fromUtf8(mangled)));
    }
}
