// The cam print: page 1 with the title box and the graph, the point table after it,
// the start checks, the page range of the printer dialog, the job into a PDF file and
// the preview, driven through the real windows offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <memory>

#include "cam/CMxGraph.h"
#include "cam/KX2Camx_print.h"
#include "cam/KX2Camx_print_forms.h"
#include "core/Globvar.h"
#include "kx2/print/KX2prn.h"
#include "platform/Printerx.h"
#include "platform/Uimage.h"
#include "print/Print_list.h"
#include "print/Print_testutil.h"
#include "testutil.h"

namespace {
// The pictures go next to the test program, into a folder made on demand. They are for looking at:
// no test compares them with a reference.
QString shot_folder()
{
    const QString out = QCoreApplication::applicationDirPath() + "/screenshots";
    QDir().mkpath(out);
    return out;
}

// Pages of a PDF file by pdfinfo (poppler-utils); 0 when it cannot tell.
int pdf_pages(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    // Also taken when pdfinfo is not installed, since waiting for a process that never started
    // fails. The 0 then fails the caller's comparison with a page count.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return 0;
    // "Pages:" is six characters long, so from "Pages:   2" the rest is trimmed and read as 2.
    for (const QString& l : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
        if (l.startsWith(QStringLiteral("Pages:")))
            return l.mid(6).trimmed().toInt();
    return 0;
}

// Gives each test a real editor panel with a graph of 20 points and a single PDF printer that
// writes into the scratch folder. Members are destroyed in reverse order, so the graph goes before
// the panel it was built on.
struct CamPrint : ::testing::Test {
    ScratchDir dir;
    std::unique_ptr<QWidget> editor;
    std::unique_ptr<CMxGraph> graph;
    // Both names refer to global state, so what one test sets, such as preview_flag or the page
    // range, is still there when the next one begins.
    _AppCam& cam = Qx.kx2.app.cam;
    _Prw_Dat& c = Qx.kx2.app.cam.prw;

    QString pdf() const { return QString::fromStdString(dir.file("cam.pdf")); }

    void SetUp() override
    {
        SetDat.language = 1;
        prn_use_pdf_printers({{"Office PDF", pdf()}});
        editor = std::make_unique<QWidget>();
        editor->resize(800, 500);
        graph = std::make_unique<CMxGraph>(editor.get(), 2, 20002);
        ASSERT_TRUE(graph->built());
        graph->on_panel_resize();
        load(20);
        cam.graph = graph.get();
    }
    void TearDown() override
    {
        // The globals hold plain pointers to a graph that the fixture owns, so they are cleared
        // before it is destroyed. The print lists are global too and are emptied for the next
        // test.
        cam.graph = nullptr;
        cam.print_graph = nullptr;
        print_list_clear_lines();
        print_list_clear_pages();
    }
    // A cam of n points (a rise and a fall) in the working copy and the graph.
    void load(int n)
    {
        graph->Clear();
        cam.count = std::uint16_t(n);
        for (int k = 0; k < n; ++k) {
            // With n = 20 the points climb from 0 to 9000, reach 10000 at index 10 and fall to
            // 1000. For long cams the cast wraps: 66 * 1000 is stored as 464. That does no harm
            // where only the number of pages counts.
            cam.points[k] = std::uint16_t(k < n / 2 ? 1000 * k : 1000 * (n - k));
            graph->AddPoint(cam.points[k], k, k + 1 == n);
        }
        graph->CalcLinear();
        graph->CalcSpline();
        graph->Redraw();
    }
    // What KX2cam_print sets up before its windows: the list, the context and the pages.
    void paginate()
    {
        // A test may call this twice with different cams. Without clearing, the second table would
        // be built on top of the first one's lines.
        print_list_clear_lines();
        KX2prn_add_cam_table(cam.points, cam.count);
        // The layout checks convert millimetres at the same 96 pixels per inch, so the two must be
        // changed together.
        c.target_ppi = 96;
        c.side_margin_mm = 15;
        c.top_margin_mm = 15;
        // Fixed texts instead of the clock, so the header can be compared word for word. The empty
        // file text keeps the "File: " entry off the page.
        c.time_text = "09:05:00";
        c.date_text = "15/12/2026";
        c.file_text.clear();
        c.origin_x = c.origin_y = 0;
        cam.print_graph = graph.get();
        KX2cam_print_paginate(c);
    }
    // Texts drawn on one page at 96 pixels per inch.
    std::vector<QString> page_texts(int page)
    {
        RecordDevice dev;
        {
            // The inner block ends the painter before the recorded texts are read. The canvas is a
            // plain pointer to that painter and is reset before it goes.
            QPainter p(&dev);
            c.canvas = &p;
            KX2cam_print_render(c, std::uint32_t(page), KX2CAM_RENDER_PAGE);
            c.canvas = nullptr;
        }
        std::vector<QString> r;
        for (const auto& t : dev.engine.texts)
            r.push_back(t.text);
        return r;
    }
    static bool has(const std::vector<QString>& v, const QString& t)
    {
        // Whole texts are compared: "Pag.: 1" does not match "Pag.: 10".
        return std::find(v.begin(), v.end(), t) != v.end();
    }
};
}  // namespace

// 20 points: page 1 carries header, footer, the title box and the graph over 70 % of
// the printable height, page 2 the table of five rows of four cells.
TEST_F(CamPrint, TwentyPointsPrintOnTwoPages)
{
    paginate();
    ASSERT_EQ(c.page_count, 2);
    EXPECT_EQ(c.first_page, 1);
    EXPECT_EQ(c.last_page, 2);
    EXPECT_EQ(c.cur_page, 1);
    ASSERT_NE(print_page_head, nullptr);
    EXPECT_EQ(print_page_head->first_line, print_list_head);  // the table starts on page 2
    EXPECT_EQ(print_page_head->page_no, 2);

    const auto p1 = page_texts(1);
    EXPECT_TRUE(has(p1, "Time: 09:05:00"));
    EXPECT_TRUE(has(p1, "Date: 15/12/2026"));
    EXPECT_TRUE(has(p1, "Pag.: 1"));
    EXPECT_TRUE(has(p1, "Drive"));
    EXPECT_FALSE(has(p1, "Cam table"));
    EXPECT_FALSE(has(p1, "File: "));
    // Holds the layout of the latest drawing, so it is read here, after page 1 was drawn and
    // before page 2 is.
    const _Cam_Print_Layout& l = KX2cam_print_last_layout();
    EXPECT_EQ(l.graph_height, int(c.print_h) * 70 / 100);
    EXPECT_EQ(l.graph_width, int(c.print_w));
    EXPECT_EQ(l.graph_left, int(c.margin_x));
    EXPECT_EQ(l.graph_top, l.title_top + l.title_height + int(fz_print_mm_to_px(1, 96)));
    EXPECT_EQ(l.inset, int(fz_print_mm_to_px(3, 96)));
    // The graph must end above the footer, which takes the last footer_h of the printable height.
    EXPECT_LT(l.graph_top + l.graph_height, int(c.margin_y + c.print_h - c.footer_h));

    const auto p2 = page_texts(2);
    EXPECT_TRUE(has(p2, "Pag.: 2"));
    EXPECT_TRUE(has(p2, "Time: 09:05:00"));
    EXPECT_TRUE(has(p2, "Cam table"));
    EXPECT_FALSE(has(p2, "Drive"));
    // The values of the rise come back in the fall, 1000 at both index 1 and index 19, so this
    // proves that each value is printed, not how often or where.
    for (int k = 0; k < 20; ++k)
        EXPECT_TRUE(has(p2, QString::number(cam.points[k]))) << k;

    // In Italian the title box reads "Azionamento".
    SetDat.language = 0;
    // The language is read while drawing: the texts change without paginating again.
    EXPECT_TRUE(has(page_texts(1), "Azionamento"));

    // A cam too long for one table page goes on to page 3 and further.
    load(912);
    paginate();
    EXPECT_GT(c.page_count, 3);
    EXPECT_TRUE(has(page_texts(c.page_count), "Pag.: " + QString::number(c.page_count)));
}

// Page 1 drawn on a bitmap: the framed graph lies where the layout says, with the
// curve inside it; the complete-graph mode rescales a zoomed graph to every point.
TEST_F(CamPrint, GraphDrawnInItsFrameAsShownOrComplete)
{
    // Zooms the editor's graph to points 2 to 5, whose values of 2000 to 5000 lie within the held
    // range of 1000 to 6000. The request takes effect through set_view_from_request, so it is
    // filled in first.
    graph->view.auto_view = 0;
    graph->view.req_x_start = 2;
    graph->view.req_x_end = 5;
    for (int ch = 0; ch < 2; ++ch) {  // as a zoom with the mouse holds the value range
        graph->view.scales[ch].held_min = 1000;
        graph->view.scales[ch].held_max = 6000;
    }
    graph->set_view_from_request(graph->view);
    graph->Redraw();
    paginate();
    QImage img(900, 1200, QImage::Format_RGB32);
    // Sets the mode before drawing and paints the page white, so nothing of the previous mode is
    // left to be counted.
    auto render = [&](std::uint8_t mode) {
        KX2cam_print_mode = mode;
        img.fill(Qt::white);
        QPainter p(&img);
        c.canvas = &p;
        KX2cam_print_render(c, 1, KX2CAM_RENDER_PAGE);
        c.canvas = nullptr;
    };
    render(0);
    const _Cam_Print_Layout& l = KX2cam_print_last_layout();
    // One pixel each on the left, right and bottom edge of the frame must be black. The pixel
    // three rows below the bottom edge must be white, so the drawing ends at the frame.
    EXPECT_EQ(img.pixel(l.graph_left, l.graph_top + l.graph_height / 2), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(l.graph_left + l.graph_width, l.graph_top + l.graph_height / 2), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(l.graph_left + l.graph_width / 2, l.graph_top + l.graph_height), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(l.graph_left + l.graph_width / 2, l.graph_top + l.graph_height + 3), qRgb(255, 255, 255));
    // Looks at every second pixel in both directions and stays the inset away from the frame, so
    // the border itself is not counted as curve.
    int inked = 0;
    for (int y = l.graph_top + l.inset; y < l.graph_top + l.graph_height - l.inset; y += 2)
        for (int x = l.graph_left + l.inset; x < l.graph_left + l.graph_width - l.inset; x += 2)
            inked += img.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(inked, 200);
    EXPECT_EQ(graph->print_view.background, 0xFFFFFFu);
    EXPECT_EQ(graph->print_view.auto_view, 0);
    // The zoom covers 5 - 2 = 3 points, hence less than 4. The complete graph runs over indexes 0
    // to 19, hence at least 19.
    EXPECT_LT(graph->print_view.x_max - graph->print_view.x_min, 4.0);
    img.save(shot_folder() + "/cam_print_page1_displayed.png");

    render(1);
    EXPECT_EQ(graph->print_view.auto_view, 1);
    EXPECT_GE(graph->print_view.x_max - graph->print_view.x_min, 19.0);
    EXPECT_EQ(graph->view.auto_view, 0);  // the editor's own view stays zoomed
    img.save(shot_folder() + "/cam_print_page1_complete.png");
}

// No printer, then an empty graph: each refused with its warning, nothing opens.
TEST_F(CamPrint, StartRefusesWithoutPrinterOrData)
{
    struct Case {
        int language;
        bool printer;
        const char* text;
    };
    // The first two cases still have 20 points in the graph, so the missing printer is their only
    // reason. The last two have a printer and an empty graph.
    const Case cases[] = {{1, false, "No Printer Present !"},
                          {0, false, "Nessuna Stampante Rilevata !"},
                          {1, true, "No Data to print!"},
                          {2, true, "Pas de Donn\u00e9es \u00e0 Imprimer!"}};
    for (const Case& k : cases) {
        SetDat.language = std::uint8_t(k.language);
        if (k.printer) {
            prn_use_pdf_printers({{"Office PDF", pdf()}});
            // Emptying the graph is enough: cam.count still says 20, so the check must go by the
            // graph.
            graph->Clear();
        } else {
            prn_use_pdf_printers({});
            prn_drop_file_printer();  // not even a PDF file can be written
        }
        ExpectMessages box({QString::fromUtf8(k.text)}, UI_ID_OK, ExpectMessages::Required);
        bool opened = false;
        // Closes the set-up dialog should it open after all, so that a failure is reported and the
        // test does not hang in a modal window.
        QTimer::singleShot(0, [&] {
            if (Form_Camx_Set_Print) {
                opened = true;
                Form_Camx_Set_Print->reject();
            }
        });
        KX2cam_print_start(editor.get(), k.language == 0);
        // Lets the single shot fire even if the start returned without running an event loop. It
        // refers to local variables and must not fire after they are gone.
        QCoreApplication::processEvents();
        EXPECT_FALSE(opened) << k.text;
        ASSERT_EQ(box.seen().size(), 1u);
        EXPECT_EQ(box.seen()[0].caption, k.language == 0 ? "Attenzione" : "Attention");
        EXPECT_EQ(box.seen()[0].icon, unsigned(UI_ICON_WARNING));
    }
    EXPECT_FALSE(QFile::exists(pdf()));
}

// The printer dialog of the cam print: its texts and the page range.
TEST_F(CamPrint, PageRangeRefusals)
{
    // Supplies the page count of 2 that the dialog offers as the last page and checks the entries
    // against.
    paginate();
    c.printer_index = 0;
    c.preview_flag = 0;
    struct Case {
        const char* start;
        const char* end;
        bool ok;
    };
    // The refusals cover a start after the end, a start below page 1, an end beyond page 2 and an
    // empty field.
    const Case cases[] = {{"1", "2", true},  {"2", "2", true},  {"2", "1", false},
                          {"0", "1", false}, {"1", "3", false}, {"", "1", false}};
    for (const Case& k : cases) {
        TKX2Form_Camx_printer_data d(nullptr);
        d.show();
        EXPECT_FALSE(d.RadioButtonl_page_current->isVisible());  // started from the editor's Print
        EXPECT_EQ(d.Memo_page_end->text(), "2");
        d.RadioButtonl_page_interval->click();
        d.Memo_page_start->setText(k.start);
        d.Memo_page_end->setText(k.end);
        ExpectMessages wrong({"Wrong Range Print!"}, UI_ID_OK,
                             k.ok ? ExpectMessages::Optional : ExpectMessages::Required);
        d.BitBtn_print->click();
        // A refused range leaves the dialog open with its result still at 0, so the user can
        // correct the entry.
        EXPECT_EQ(d.result(), k.ok ? QDialog::Accepted : 0) << k.start << "-" << k.end;
        EXPECT_EQ(d.isVisible(), !k.ok);
        if (k.ok) {
            EXPECT_EQ(c.first_page, QString(k.start).toInt());
            EXPECT_EQ(c.last_page, QString(k.end).toInt());
        } else {
            // The accepted case "2" to "2" ran just before the first refusal, so 1 and 2 here also
            // mean that the range went back to the whole job in between.
            EXPECT_EQ(c.first_page, 1);
            EXPECT_EQ(c.last_page, 2);
        }
    }
    const char* names[3] = {"it", "en", "fr"};
    const char* ranges[3] = {"Intervallo di Stampa", "Print Range", "\u00c9tendue d\u2019Impression"};
    const char* wrongs[3] = {"Intervallo di Stampa errato!", "Wrong Range Print!",
                             "\u00c9tendue d\u2019Impression Erron\u00e9e!"};
    c.preview_flag = 1;
    for (std::uint8_t language = 0; language < 3; ++language) {
        // Built anew for each language, because the texts are expected to match the language set
        // just before.
        SetDat.language = language;
        TKX2Form_Camx_printer_data d(nullptr);
        d.show();
        EXPECT_EQ(d.GroupBox_print_interval->title(), QString::fromUtf8(ranges[language]));
        EXPECT_TRUE(d.RadioButtonl_page_current->isVisible());
        d.RadioButtonl_page_interval->click();
        d.Memo_page_start->setText("2");
        d.Memo_page_end->setText("1");
        QCoreApplication::processEvents();
        EXPECT_TRUE(d.grab().save(shot_folder() + "/cam_printer_dialog_" + names[language] + ".png"));
        ExpectMessages wrong({QString::fromUtf8(wrongs[language])}, UI_ID_OK, ExpectMessages::Required);
        d.BitBtn_print->click();
    }
}

// Print from the editor: the set-up dialog with only its Print button, the printer
// dialog, then both pages into the PDF printer's file; the list is freed afterwards.
TEST_F(CamPrint, PrintsTwoPagesToPdf)
{
    bool set_seen = false, data_seen = false;
    // Answers each window once it is up.
    auto* poll = new QTimer(editor.get());
    int ticks = 0;
    QObject::connect(poll, &QTimer::timeout, [&] {
        if (TKX2Form_Camx_Set_Print* d = Form_Camx_Set_Print; d && d->isVisible() && !set_seen) {
            // What the dialog shows can be read only while it is up, so the result is kept in a
            // flag and tested after the run. The flag also keeps the window from being answered
            // twice.
            set_seen = d->BitBtn_print->isVisibleTo(d) && !d->BitBtn_preview->isVisibleTo(d) &&
                       d->ComboBox_list_printer->currentText() == "Office PDF";
            d->RadioButton_grafico_completo->click();
            d->BitBtn_print->click();
        } else if (TKX2Form_Camx_printer_data* p = Form_Camx_printer_data; p && p->isVisible() && !data_seen) {
            data_seen = p->Panel_printer->text() == " Office PDF" && p->RadioButton_pages_all->isChecked();
            p->BitBtn_print->click();
        } else if (++ticks > 2000 && QApplication::activeModalWidget()) {
            QApplication::activeModalWidget()->close();  // guards against a hang only
        }
    });
    poll->start(5);
    // Printing draws the same graph at the page's scale. The tick positions are noted first, to
    // show that the screen's are put back.
    std::vector<int> ticks_before;
    for (const _Cmx_Tick& t : graph->x_tick_list)
        ticks_before.push_back(t.pixel);
    KX2cam_print_start(editor.get(), false);
    delete poll;
    // The editor's cursor read-outs find the screen's ticks again, not the page's.
    std::vector<int> ticks_after;
    for (const _Cmx_Tick& t : graph->x_tick_list)
        ticks_after.push_back(t.pixel);
    EXPECT_EQ(ticks_after, ticks_before);
    EXPECT_TRUE(set_seen);
    EXPECT_TRUE(data_seen);
    // The poll clicked the complete-graph button, so this is the user's choice and not a default.
    EXPECT_EQ(KX2cam_print_mode, 1);
    EXPECT_EQ(c.preview_flag, 0);
    EXPECT_EQ(c.page_count, 2);
    ASSERT_TRUE(QFile::exists(pdf()));
    EXPECT_EQ(pdf_pages(pdf()), 2);
    // QFile::copy does not overwrite, so the copy of an earlier run has to go first.
    QFile::remove(shot_folder() + "/cam_print.pdf");
    QFile::copy(pdf(), shot_folder() + "/cam_print.pdf");  // to look at
    const QString text = pdf_text(pdf());
    for (const char* t : {"Drive", "Pag.: 1", "Pag.: 2", "Cam table", "9000"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t;
    EXPECT_EQ(print_list_head, nullptr);
    EXPECT_EQ(Form_Camx_Set_Print, nullptr);
    EXPECT_EQ(Form_Camx_printer_data, nullptr);
}

// Set-up dialog: texts in three languages, the buttons' places, the mode byte.
TEST_F(CamPrint, SetPrintDialog)
{
    struct Texts {
        const char *caption, *group, *displayed, *complete, *preview;
    };
    const Texts t[3] = {
        {"Stampa", "Imposta Stampante", "Grafico Visulizzato", "Grafico Completo", "Anteprima"},
        {"Print", "Printer Setting", "Graphic Displayed", "Graphic Complete", "Preview"},
        {"Imprimer", "Configurer Imprimante", "Graphique Affich\u00e9", "Graphique Complet", "Pr\u00e9visualisation"}};
    const char* names[3] = {"it", "en", "fr"};
    // Nothing is printed here, so the target does not matter. There are two entries so that
    // choosing the second one can be told from the default.
    prn_use_pdf_printers({{"A", "/dev/null"}, {"B", "/dev/null"}});
    for (std::uint8_t language = 0; language < 3; ++language) {
        SetDat.language = language;
        // English runs with the Print button and the other two languages with Preview, so both
        // forms of the dialog are covered.
        c.preview_flag = language == 1 ? 0 : 1;
        // Set to 1 on purpose: the 0 expected below then shows that opening the dialog goes back
        // to the displayed graph.
        KX2cam_print_mode = 1;
        TKX2Form_Camx_Set_Print d(nullptr);
        d.show();
        EXPECT_EQ(d.windowTitle(), QString::fromUtf8(t[language].caption));
        EXPECT_EQ(d.GroupBox_printer->title(), QString::fromUtf8(t[language].group));
        EXPECT_EQ(d.RadioButton_grafico_visualiz->text(), QString::fromUtf8(t[language].displayed));
        EXPECT_EQ(d.RadioButton_grafico_completo->text(), QString::fromUtf8(t[language].complete));
        EXPECT_EQ(d.BitBtn_preview->text(), QString::fromUtf8(t[language].preview));
        EXPECT_EQ(KX2cam_print_mode, 0);
        EXPECT_TRUE(d.RadioButton_grafico_visualiz->isChecked());
        EXPECT_EQ(d.ComboBox_list_printer->count(), 2);
        QPushButton* shown = c.preview_flag ? d.BitBtn_preview : d.BitBtn_print;
        EXPECT_TRUE(shown->isVisibleTo(&d));
        EXPECT_FALSE((c.preview_flag ? d.BitBtn_print : d.BitBtn_preview)->isVisibleTo(&d));
        // The visible button stands a third of its width from the left edge, and Cancel a third of
        // its own width from the panel's right edge.
        EXPECT_EQ(shown->x(), shown->width() / 3);
        EXPECT_EQ(d.BitBtn_cancel->x() + d.BitBtn_cancel->width() + d.BitBtn_cancel->width() / 3,
                  d.Panel_button->width());
        QCoreApplication::processEvents();
        EXPECT_TRUE(d.grab().save(shot_folder() + "/cam_set_print_" + names[language] + ".png"));
        d.RadioButton_grafico_completo->click();
        EXPECT_EQ(KX2cam_print_mode, 1);
        d.ComboBox_list_printer->setCurrentIndex(1);
        shown->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(c.printer_index, 1);
    }
}

// Print Preview from the editor: the set-up dialog, then the preview, which shows both
// pages, prints the current page through the printer dialog and frees the list.
TEST_F(CamPrint, PreviewPagesPrintAndScreens)
{
    const char* names[3] = {"it", "en", "fr"};
    const char* status[3] = {"Pagina: %1 di 2", "Page: %1 of 2", "Page: %1 de 2"};
    const char* closes[3] = {"Chiudi", "Close", "Fermer"};
    for (std::uint8_t language = 0; language < 3; ++language) {
        SetDat.language = language;
        QStringList seen;
        bool printed = false;
        // Queued before the start call, as that call blocks. It fires in the event loop of the
        // set-up dialog, when the form pointer is already set.
        QTimer::singleShot(0, [&] {
            ASSERT_NE(Form_Camx_Set_Print, nullptr);
            EXPECT_TRUE(Form_Camx_Set_Print->BitBtn_preview->isVisibleTo(Form_Camx_Set_Print));
            Form_Camx_Set_Print->BitBtn_preview->click();
        });
        auto* poll = new QTimer(editor.get());
        int ticks = 0;
        QObject::connect(poll, &QTimer::timeout, [&] {
            TForm_Camx_print_preview* p = Form_Camx_print_preview;
            // Waits until the preview has drawn at least once, as its status texts and picture are
            // read next.
            if (!p || !p->isVisible() || p->drawings() == 0) {
                if (++ticks > 2000 && p)
                    p->close();  // guards against a hang only
                return;
            }
            // The Print click below opens another modal dialog with its own event loop. With the
            // poll still running, this handler would be entered a second time from there.
            poll->stop();
            p->Timer_monitor->stop();  // the test draws from here on
            seen << p->StatusBar_panel0->text() << p->StatusBar_panel1->text() << p->BitBtn_close->text();
            p->grab().save(shot_folder() + "/cam_print_preview_p1_" + names[language] + ".png");
            p->BitBtn_prn_next_pg->click();
            // The preview's timer is stopped, so its handler is called by hand to draw the page
            // that was just turned to.
            p->Timer_monitorTimer();
            seen << p->StatusBar_panel0->text();
            p->grab().save(shot_folder() + "/cam_print_preview_p2_" + names[language] + ".png");
            if (language == 1) {
                // Has to be queued before the Print click, which does not return until the printer
                // dialog is closed.
                QTimer::singleShot(0, [&] {
                    TKX2Form_Camx_printer_data* d = Form_Camx_printer_data;
                    ASSERT_NE(d, nullptr);
                    EXPECT_TRUE(d->RadioButtonl_page_current->isVisible());
                    d->RadioButtonl_page_current->click();
                    d->BitBtn_print->click();
                    printed = true;
                });
                p->BitBtn_print->click();
            }
            // Closing the preview is what lets KX2cam_print_start return to the loop over the
            // languages.
            p->BitBtn_close->click();
        });
        poll->start(5);
        KX2cam_print_start(editor.get(), true);
        poll->stop();
        delete poll;
        // Three texts from page 1 and one after turning the page. A fatal check, as the lines
        // below index into the list.
        ASSERT_EQ(seen.size(), 4) << language;
        EXPECT_EQ(seen[0], QString(status[language]).arg(1));
        EXPECT_EQ(seen[1], "Printer: Office PDF");
        EXPECT_EQ(seen[2], closes[language]);
        EXPECT_EQ(seen[3], QString(status[language]).arg(2));
        EXPECT_EQ(Form_Camx_print_preview, nullptr);
        EXPECT_EQ(print_list_head, nullptr);
        if (language == 1) {
            EXPECT_TRUE(printed);
            // The preview stood on page 2 when "current page" was chosen, so the range is 2 to 2
            // and the file has one page, the one with the table.
            EXPECT_EQ(c.first_page, 2);
            EXPECT_EQ(c.last_page, 2);
            EXPECT_EQ(pdf_pages(pdf()), 1);
            EXPECT_TRUE(pdf_text(pdf()).contains("Cam table"));
        }
    }
}
