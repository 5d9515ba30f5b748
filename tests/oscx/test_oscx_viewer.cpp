// The trace viewer driven through its widgets (a loaded trace, channels, scales,
// refused files), the scope print (calling order, set-up dialog, the page drawn onto
// an image and onto a recording canvas, the preview window, a job on a PDF printer).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "charts/Diagramx.h"
#include "core/Fz_cmp.h"
#include "core/Globvar.h"
#include "model/Kx1init.h"
#include "model/Kx2init.h"
#include "oscx/Oscx.h"
#include "oscx/Oscx_load_dat.h"
#include "oscx/Oscxprint.h"
#include "oscx/Oscxtrace.h"
#include "platform/Printerx.h"
#include "platform/Uimage.h"
#include "print/Fz_print.h"
#include "print/Print_testutil.h"
#include "testutil.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

QString shot_folder()
{
    const QString out = QCoreApplication::applicationDirPath() + "/screenshots";
    QDir().mkpath(out);
    return out;
}

// Six variables; the viewer's default configuration takes indexes 1 to 4.
struct ViewVars {
    _Smp_Var v[6] = {};
    ViewVars()
    {
        static const char* const it[6] = {"Rif. Velocita", "Velocita", "Corrente", "Tensione", "Posizione", "Ingr."};
        static const char* const en[6] = {"Speed Ref.", "Speed", "Current", "Voltage", "Position", "Input"};
        static const char* const fr[6] = {"R\303\251f. Vitesse", "Vitesse", "Courant", "Tension", "Position",
                                          "Entr\303\251e"};
        for (int i = 0; i < 6; ++i) {
            _Smp_Var& x = v[i];
            x.code = std::uint16_t(i + 1);
            x.name[0] = it[i];
            x.name[1] = en[i];
            x.name[2] = fr[i];
            std::strcpy(x.unit, "rpm");
            std::strcpy(x.unit_lin, "mm/s");
            x.num = x.den = 1;
            x.def_max = 1000 * (i + 1);
            x.def_min = -1000;
            x.decimals = i == 2 ? 2 : 0;
        }
        Qx.osc.var_list = v;
        Qx.osc.var_count = 6;
        Qx.osc.view_list = v;
        Qx.osc.view_count = 6;
    }
};

struct Plot {
    std::unique_ptr<QFrame> panel = std::make_unique<QFrame>();
    std::unique_ptr<Diagramx> d;
    Plot()
    {
        panel->resize(600, 400);
        d = std::make_unique<Diagramx>(panel.get(), 4, 40002);
        d->scales.time.span = 40000;
    }
    void fill(int n)
    {
        for (int k = 0; k < n; ++k) {
            const double s[4] = {1000 * std::sin(k * 0.05), 500.0 * (k % 50 < 25), double(k - 300), 20.0};
            d->add_sample(s, 4);
        }
    }
};

void fix_crc(Bytes& b)
{
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 2; i < b.size(); ++i) {
        crc ^= b[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? std::uint16_t((crc >> 1) ^ 0xA001) : std::uint16_t(crc >> 1);
    }
    b[0] = std::uint8_t(crc);
    b[1] = std::uint8_t(crc >> 8);
}

struct Viewer : ::testing::Test {
    ViewVars vars;
    ScratchDir dir;
    TForm_Oscx_load_dat* w = nullptr;

    void SetUp() override
    {
        oscx_trace_view_reset();
        SetDat.language = 1;
        SetDat.family = 1;
        KX2drv_id_select(0);  // line 4
        _Osc_Cfg& c = Qx.osc.cfg;
        for (int i = 0; i < 4; ++i) {
            c.chn[i].var_index = std::uint16_t(i);
            c.chn[i].colour = i == 0 ? 0x008000u : 0xFF0000u;
            c.chn[i].flags = i == 3 ? 0 : 1;  // channel 4 hidden
            c.chn[i].scale_max = 1000;
            c.chn[i].scale_min = -1000;
        }
        c.chn[2].flags = 3;  // fixed, 2 decimals
        c.chn[2].decimals = 2;
        c.chn[2].scale_max = 500;
        c.chn[2].scale_min = -300;
        c.axis_left = 2;
        c.axis_right = 3;
        c.length = 40000;
        c.period_index = 9;
        Qx.kx2.par[0].f.type_motor = 1;  // linear units
        w = new TForm_Oscx_load_dat(nullptr);
        w->show();
    }
    void TearDown() override { delete w; }

    // A recording of n samples written as the scope writes it.
    Bytes recording(int n)
    {
        Plot p;
        p.fill(n);
        p.d->period = 0.001;
        return oscx_trace_image(*p.d);
    }
    QString put(const char* name, const Bytes& b)
    {
        const QString path = QString::fromStdString(dir.file(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(b.data()), qint64(b.size()));
        return path;
    }
    void open(const QString& path)
    {
        ui_set_file_hook([path](const UiFileRequest& r) {
            EXPECT_FALSE(r.save);
            EXPECT_EQ(r.filter, "(*.osq)");
            return path;
        });
        w->BitBtn_open->click();
        ui_set_file_hook(nullptr);
    }
};

// Pixels of a colour in a rectangle of an image.
int count_colour(const QImage& img, const QRect& r, QRgb colour)
{
    int n = 0;
    for (int y = std::max(0, r.top()); y <= std::min(img.height() - 1, r.bottom()); ++y)
        for (int x = std::max(0, r.left()); x <= std::min(img.width() - 1, r.right()); ++x)
            n += (img.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
}
// Pixels of blue or navy text (anti-aliased edges included).
int count_bluish(const QImage& img, const QRect& r)
{
    int n = 0;
    for (int y = std::max(0, r.top()); y <= std::min(img.height() - 1, r.bottom()); ++y)
        for (int x = std::max(0, r.left()); x <= std::min(img.width() - 1, r.right()); ++x) {
            const QColor c = img.pixelColor(x, y);
            n += c.blue() > c.red() + 60 && c.blue() > c.green() + 60;
        }
    return n;
}
}  // namespace

TEST_F(Viewer, ShowsALoadedTrace)
{
    EXPECT_EQ(w->windowTitle(), "Scope");
    EXPECT_FALSE(w->BitBtn_print->isEnabled());
    EXPECT_FALSE(w->Menu_AnteprimadiStampa->isEnabled());
    EXPECT_TRUE(w->BitBtn_unzoom->isEnabled());
    EXPECT_EQ(w->Panel_cursor_y1[0]->text(), "-----");

    const QString path = put("trace.osq", recording(500));
    open(path);
    Diagramx* p = w->plot;
    EXPECT_EQ(w->windowTitle(), "Scope [KESTA VEX]");
    EXPECT_EQ(p->sample_count(), 500u);
    EXPECT_EQ(p->first, 0u);
    EXPECT_DOUBLE_EQ(p->period, 0.001);
    EXPECT_STREQ(p->scales.channel[1].name, "Speed");
    EXPECT_STREQ(p->scales.channel[1].unit, "mm/s");
    EXPECT_EQ(w->Panel_cursor_nome[0]->text(), "Speed Ref. [mm/s]");
    EXPECT_EQ(w->Panel_scala_nome[2]->text(), "Current [mm/s]");
    EXPECT_FALSE(w->SpeedButton_CH[3]->isChecked());
    EXPECT_EQ(p->shown[3], 0);
    EXPECT_EQ(p->scales.channel[2].fixed, 1);
    EXPECT_DOUBLE_EQ(p->scales.channel[2].set_max, 5.0);
    EXPECT_DOUBLE_EQ(p->scales.channel[2].set_min, -3.0);
    EXPECT_TRUE(w->RadioButton_scala_fix[2]->isChecked());
    EXPECT_TRUE(w->edit_max[2]->memo->isEnabled());
    EXPECT_FALSE(w->edit_max[0]->memo->isEnabled());
    EXPECT_EQ(w->ComboBox_index_asse_y_left->currentIndex(), 2);
    EXPECT_EQ(p->scales.time.right_channel, 3);
    EXPECT_EQ(p->colours[0], 0x008000u);
    EXPECT_TRUE(w->BitBtn_print->isEnabled());
    EXPECT_TRUE(w->Menu_Stampa->isEnabled());
    EXPECT_EQ(oscx_trace_view.file_name, path.toStdString());
    EXPECT_EQ(oscx_trace_view.line_code, 4);
    // The status bar shows the period and the file's name (navy text in the file cell).
    QApplication::processEvents();
    const QImage bar = w->stbar->image->picture();
    EXPECT_GT(count_bluish(bar, QRect(0, 0, 80, bar.height())), 5);      // the period name
    EXPECT_GT(count_bluish(bar, QRect(130, 0, 300, bar.height())), 10);  // the file's name
    w->resize(1100, 760);
    QApplication::processEvents();
    p->redraw();
    w->grab().save(shot_folder() + "/oscx_viewer_trace.png");

    // A channel hidden with its button.
    w->SpeedButton_CH[0]->click();
    EXPECT_EQ(oscx_trace_view.cfg.chn[0].flags & 1, 0);
    EXPECT_EQ(p->shown[0], 0);
    // The names of the current language, English where the block lacks the language.
    SetDat.language = 2;
    oscx_load_dat_show_config();
    EXPECT_EQ(w->Panel_CH_nome[0]->text(), QString::fromUtf8("R\303\251f. Vitesse"));
    Bytes one_language = recording(10);
    one_language[148] = 1;
    fix_crc(one_language);
    open(put("one.osq", one_language));
    EXPECT_EQ(w->Panel_CH_nome[0]->text(), "Speed Ref.");
}

// Fixed scale with 2 decimals: 4.00 typed in the maximum stores 400, the chart's
// maximum is 4.0 and the minimum edit is held below 3.99.
TEST_F(Viewer, FixedScaleEdits)
{
    open(put("trace.osq", recording(100)));
    w->PageControl_scope->setCurrentWidget(w->TabSheet_scala);
    w->RadioButton_scala_aut[2]->click();
    EXPECT_EQ(oscx_trace_view.cfg.chn[2].flags & 2, 0);
    EXPECT_EQ(w->plot->scales.channel[2].fixed, 0);
    EXPECT_FALSE(w->edit_min[2]->memo->isEnabled());
    w->RadioButton_scala_fix[2]->click();
    EXPECT_TRUE(w->edit_max[2]->memo->isEnabled());
    w->edit_max[2]->memo->setText("4.00");
    QTest::keyClick(w->edit_max[2]->memo, Qt::Key_Return);
    EXPECT_EQ(+oscx_trace_view.cfg.chn[2].scale_max, 400);
    EXPECT_DOUBLE_EQ(w->plot->scales.channel[2].set_max, 4.0);
    EXPECT_DOUBLE_EQ(w->edit_min[2]->raw_max, 399);
    w->edit_min[2]->memo->setText("-1.50");
    QTest::keyClick(w->edit_min[2]->memo, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(w->plot->scales.channel[2].set_min, -1.5);
    EXPECT_DOUBLE_EQ(w->edit_max[2]->raw_min, -149);
}

// A refused file shows its message in the language of the settings and leaves the
// trace shown as it was: samples, configuration, period, title, scale edits.
TEST_F(Viewer, RefusedFileChangesNothing)
{
    const QString good = put("trace.osq", recording(200));
    open(good);
    const _Osc_Cfg before = oscx_trace_view.cfg;
    const double period_before = oscx_trace_view.period.seconds;
    const QString max_text = w->edit_max[2]->memo->text();

    const QStringList wrong = {"File Dati Errato!", "Wrong Data File!",
                               QString::fromUtf8("Fichier de Donn\303\251es Erron\303\251!")};
    const QStringList incompatible = {"Dati incompatibili!", "Incompatible data file!",
                                      QString::fromUtf8("Donn\303\251es Fichier Incompatibles!")};
    auto changed = [this](void (*change)(Bytes&)) {
        Bytes b = recording(50);
        change(b);
        fix_crc(b);
        return b;
    };
    Bytes bad_crc = recording(50);
    bad_crc[900] ^= 1;
    Bytes short_file = recording(50);
    short_file.resize(700);
    // An older first-family trace recorded by a program of a newer data version.
    Bytes newer(144 + 2 * 32, 0);
    std::memcpy(&newer[2], &KX1drv_id[1], 25);
    newer[18] = std::uint8_t(KX1ver_pc_version().major + 1);
    newer[28] = 2;
    std::uint16_t sum = 0;
    fz_cmp_sum16(newer.data(), &sum, newer.size());
    newer[0] = std::uint8_t(~sum);
    newer[1] = std::uint8_t(~sum >> 8);
    struct Case {
        const char* what;
        Bytes bytes;
        const QStringList& message;
    };
    const Case cases[] = {
        {"CRC", bad_crc, wrong},
        {"shorter than its count", short_file, wrong},
        {"decimals 101", changed([](Bytes& b) { b[36 + 20 * 2 + 18] = 101; }), wrong},
        {"period -3.6e91", changed([](Bytes& b) {
             const double p = -3.6e91;
             std::memcpy(&b[832], &p, 8);
         }),
         wrong},
        {"period NaN", changed([](Bytes& b) {
             const double p = std::nan("");
             std::memcpy(&b[832], &p, 8);
         }),
         wrong},
        {"newer data version", newer, incompatible},
    };
    for (const Case& c : cases)
        for (std::uint8_t language = 0; language < 3; ++language) {
            SCOPED_TRACE(std::string(c.what) + ", language " + std::to_string(language));
            SetDat.language = language;
            ExpectMessages box({c.message[language]}, UI_ID_OK, ExpectMessages::Required);
            open(put("bad.osq", c.bytes));
            ASSERT_EQ(box.seen().size(), 1u);
            EXPECT_EQ(box.seen()[0].caption, QStringList({"Attenzione", "Attention", "Attention"})[language]);
            EXPECT_EQ(w->plot->sample_count(), 200u);
            EXPECT_DOUBLE_EQ(w->plot->period, period_before);
            EXPECT_EQ(oscx_trace_view.file_name, good.toStdString());
            EXPECT_EQ(std::memcmp(&before, &oscx_trace_view.cfg, sizeof before), 0);
            EXPECT_EQ(+oscx_trace_view.period.seconds, period_before);
            EXPECT_EQ(w->windowTitle(), "Scope [KESTA VEX]");
            EXPECT_EQ(w->edit_max[2]->memo->text(), max_text);
        }
}

// Calling order of Print: no printer, then no data; a zero-sample trace enables
// printing but prints nothing.
TEST_F(Viewer, PrintMessages)
{
    open(put("empty.osq", recording(0)));
    ASSERT_TRUE(w->BitBtn_print->isEnabled());
    {
        prn_drop_file_printer();  // not even a PDF file can be written
        ExpectMessages none({"No Printer Present !"}, UI_ID_OK, ExpectMessages::Required);
        w->BitBtn_print->click();
    }
    prn_use_pdf_printers({{"Office PDF", QString::fromStdString(dir.file("x.pdf"))}});
    ExpectMessages nodata({"No Data to print!"}, UI_ID_OK, ExpectMessages::Required);
    w->Menu_AnteprimadiStampa->trigger();
    EXPECT_EQ(Form_Oscx_Set_Print, nullptr);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.file("x.pdf"))));
}

// Print from the viewer on a machine without a system printer: the PDF file printer
// asks for its file and the page is written there, in the viewer's language.
TEST_F(Viewer, PrintsToTheFilePrinter)
{
    open(put("trace.osq", recording(400)));
    SetDat.language = 2;
    std::vector<UiFileRequest> asked;
    const QString out = QString::fromStdString(dir.file("scope"));
    ui_set_file_hook([&](const UiFileRequest& r) {
        asked.push_back(r);
        return out;
    });
    bool dialog_seen = false;
    QTimer::singleShot(0, [&] {
        TForm_Oscx_Set_Print* d = Form_Oscx_Set_Print;
        ASSERT_NE(d, nullptr);
        dialog_seen =
            d->ComboBox_list_printer->itemText(d->ComboBox_list_printer->count() - 1) == prn_pdf_printer_name();
        d->ComboBox_list_printer->setCurrentIndex(d->ComboBox_list_printer->count() - 1);
        d->BitBtn_print->click();
    });
    w->BitBtn_print->click();
    ui_set_file_hook(nullptr);
    EXPECT_TRUE(dialog_seen);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].save);
    EXPECT_EQ(asked[0].caption, QString::fromUtf8("Imprimer dans un fichier PDF"));
    const QString text = pdf_text(out + ".pdf");
    ASSERT_FALSE(text.isEmpty()) << "no PDF, or pdftotext (poppler-utils) missing";
    for (const char* t : {"DRIVE KESTA VEX", "Heure:", "CH 1 Speed Ref."})
        EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t;
}

// Print Preview from the viewer: the set-up dialog, then the preview window, which
// draws the page and closes.
TEST_F(Viewer, PreviewOpensAndCloses)
{
    prn_use_pdf_printers({{"Office PDF", QString::fromStdString(dir.file("x.pdf"))}});
    open(put("trace.osq", recording(400)));
    bool dialog_seen = false, preview_drawn = false;
    QString status;
    QTimer::singleShot(0, [&] {
        dialog_seen = Form_Oscx_Set_Print && Form_Oscx_Set_Print->isVisible() &&
                      Form_Oscx_Set_Print->BitBtn_preview->isVisibleTo(Form_Oscx_Set_Print);
        if (Form_Oscx_Set_Print)
            Form_Oscx_Set_Print->BitBtn_preview->click();
    });
    auto* poll = new QTimer(w);
    int ticks = 0;
    QObject::connect(poll, &QTimer::timeout, [&] {
        TForm_Oscx_print_preview* p = Form_Oscx_print_preview;
        if (!p || !p->isVisible() || p->drawings() == 0) {
            if (++ticks > 2000 && p)
                p->close();  // guards against a hang only
            return;
        }
        preview_drawn = true;
        status = p->StatusBar_panel0->text();
        p->grab().save(shot_folder() + "/oscx_print_preview.png");
        p->BitBtn_close->click();
    });
    poll->start(5);
    w->BitBtn_preview->click();
    poll->stop();
    EXPECT_TRUE(dialog_seen);
    EXPECT_TRUE(preview_drawn);
    EXPECT_EQ(status, " Printer: Office PDF");
    EXPECT_EQ(Form_Oscx_print_preview, nullptr);
    EXPECT_EQ(Form_Oscx_Set_Print, nullptr);
    EXPECT_EQ(Qx.osc.prw.preview_flag, 1);
}

// The set-up dialog: the command's button placed a third of its width from the left,
// Cancel a third from the right; the mode byte starts at "Graphic Displayed".
TEST(OscxSetPrint, ButtonsAndMode)
{
    SetDat.language = 2;
    prn_use_pdf_printers({{"A", "/dev/null"}, {"B", "/dev/null"}});
    for (std::uint8_t flag : {0, 1}) {
        Qx.osc.prw.preview_flag = flag;
        oscx_print_mode = 1;
        TForm_Oscx_Set_Print d(nullptr);
        d.show();
        QPushButton* shown = flag ? d.BitBtn_preview : d.BitBtn_print;
        QPushButton* hidden = flag ? d.BitBtn_print : d.BitBtn_preview;
        EXPECT_TRUE(shown->isVisibleTo(&d));
        EXPECT_FALSE(hidden->isVisibleTo(&d));
        EXPECT_EQ(shown->x(), shown->width() / 3);
        EXPECT_EQ(d.BitBtn_cancel->x() + d.BitBtn_cancel->width() + d.BitBtn_cancel->width() / 3,
                  d.Panel_button->width());
        EXPECT_EQ(shown->y(), (d.Panel_button->height() - shown->height()) / 2);
        EXPECT_EQ(oscx_print_mode, 0);
        EXPECT_TRUE(d.RadioButton_grafico_visualiz->isChecked());
        EXPECT_EQ(d.RadioButton_grafico_completo->text(), "Graphique Complet");
        EXPECT_EQ(d.ComboBox_list_printer->count(), 2);
        d.RadioButton_grafico_completo->click();
        EXPECT_EQ(oscx_print_mode, 1);
        d.ComboBox_list_printer->setCurrentIndex(1);
        shown->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(Qx.osc.prw.printer_index, 1);
    }
}

namespace {
struct PrintPage : ::testing::Test {
    ViewVars vars;
    Plot plot;
    _Prw_Dat c;
    void SetUp() override
    {
        oscx_trace_view_reset();
        oscx_print_mode = 0;
        SetDat.language = 1;
        plot.fill(300);
        plot.d->colours[0] = 0x008000;
        plot.d->colours[1] = 0x0000FF;
        plot.d->colours[2] = 0xFF0000;
        plot.d->colours[3] = 0x00FFFF;
        const char* names[4] = {"Speed", "Current", "Voltage", "Input"};
        for (int i = 0; i < 4; ++i) {
            std::strcpy(plot.d->scales.channel[i].name, names[i]);
            std::strcpy(plot.d->scales.channel[i].unit, "rpm");
            plot.d->show_channel(1, std::uint8_t(i));
        }
        oscx_print_setup(c, plot.d.get());
        c.time_text = "09:05:00";
        c.date_text = "14/12/2026";
    }
};
}  // namespace

// The page on an image at 96 pixels per inch: framed graph box over 60 % of the
// printable height with the chart 3 mm inside, the traces, the colour swatches of
// the channel table, the footer rule.
TEST_F(PrintPage, DrawnOntoAnImage)
{
    oscx_trace_view.line_code = 4;
    QImage img(800, 1130, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    c.canvas = &p;
    oscx_print_draw_page(c, plot.d.get());
    p.end();
    c.canvas = nullptr;
    img.save(shot_folder() + "/oscx_print_page.png");
    const _Oscx_Print_Layout& L = oscx_print_last_layout();
    EXPECT_EQ(c.side_margin_mm, 13);
    EXPECT_EQ(L.graph_left, int(c.margin_x));
    EXPECT_EQ(L.graph_width, int(c.print_w));
    EXPECT_EQ(L.graph_height, int(c.print_h) * 60 / 100);
    EXPECT_EQ(L.inset, int(fz_print_mm_to_px(3, 96)));
    const QRgb black = qRgb(0, 0, 0);
    // The frame on all four sides, white between the frame and the chart.
    EXPECT_EQ(img.pixel(L.graph_left, L.graph_top + L.graph_height / 2), black);
    EXPECT_EQ(img.pixel(L.graph_left + L.graph_width - 1, L.graph_top + L.graph_height / 2), black);
    EXPECT_EQ(img.pixel(L.graph_left + L.graph_width / 2, L.graph_top), black);
    EXPECT_EQ(img.pixel(L.graph_left + L.graph_width / 2, L.graph_top + L.graph_height - 1), black);
    EXPECT_EQ(img.pixel(L.graph_left + L.inset / 2, L.graph_top + L.graph_height / 2), qRgb(255, 255, 255));
    // The traces inside the box in their colours.
    const QRect inside(L.graph_left + L.inset, L.graph_top + L.inset, L.graph_width - 2 * L.inset,
                       L.graph_height - 2 * L.inset);
    EXPECT_GT(count_colour(img, inside, qRgb(255, 0, 0)), 50);    // the square wave
    EXPECT_GT(count_colour(img, inside, qRgb(255, 255, 0)), 50);  // the constant
    // Table: channels 1 and 2 side by side, then 3 and 4; each swatch in its colour.
    EXPECT_EQ(L.cell_top[0], L.cell_top[1]);
    EXPECT_GT(L.cell_top[2], L.cell_top[0]);
    EXPECT_EQ(L.cell_left[2], L.cell_left[0]);
    EXPECT_EQ(L.cell_left[1], L.cell_left[0] + L.cell_width + int(fz_print_mm_to_px(2, 96)));
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize((10 * 96 + 36) / 72);
    const int h = QFontMetrics(f, &img).height(), t = h / 3;
    const QRgb swatch[4] = {qRgb(0, 128, 0), qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(img.pixel(L.cell_left[i] + t + h / 2, L.cell_top[i] + t + h / 2), swatch[i]) << i;
    // The footer rule in grey, one footer line and 2 mm above the printable bottom.
    EXPECT_EQ(img.pixel(L.graph_left + 20, L.footer_rule), qRgb(128, 128, 128));
    EXPECT_LT(L.footer_rule, int(c.margin_y + c.print_h));
}

// What the page writes: header, title of the trace's drive line, table texts.
TEST_F(PrintPage, Texts)
{
    for (std::uint8_t line : {std::uint8_t(4), std::uint8_t(0), std::uint8_t(7)}) {
        oscx_trace_view.line_code = line;
        RecordDevice dev;
        QPainter p(&dev);
        c.canvas = &p;
        oscx_print_draw_page(c, plot.d.get());
        p.end();
        const RecordEngine& e = dev.engine;
        EXPECT_EQ(e.find("Time: 09:05:00").size(), 1u);
        EXPECT_EQ(e.find("Date: 14/12/2026").size(), 1u);
        EXPECT_EQ(e.find("DRIVE KESTA VEX").size(), line == 4 ? 1u : 0u);
        for (const char* s : {"CH 1", "CH 2", "CH 3", "CH 4", "Speed [rpm]", "Input [rpm]"})
            EXPECT_EQ(e.find(s).size(), 1u) << s;
        for (const RecordEngine::Text& x : e.texts)
            EXPECT_FALSE(x.text.startsWith("File")) << "the footer writes nothing";
    }
}

// Graphic Complete draws the whole recording: the print copy follows, the live view
// stays zoomed.
TEST_F(PrintPage, CompleteModeFollowsInTheCopyOnly)
{
    plot.d->scales.time.follow = 0;
    QImage img(800, 1130, QImage::Format_RGB32);
    for (std::uint8_t mode : {0, 1}) {
        oscx_print_mode = mode;
        QPainter p(&img);
        c.canvas = &p;
        oscx_print_draw_page(c, plot.d.get());
        EXPECT_EQ(plot.d->print_scales.time.follow, mode);
        EXPECT_EQ(plot.d->print_scales.time.background, 0xFFFFFFu);
        EXPECT_EQ(plot.d->scales.time.follow, 0);
    }
}

// A print job on a PDF printer writes the page; a refused job is reported.
TEST_F(PrintPage, JobOnAPdfPrinter)
{
    ScratchDir dir;
    const QString pdf = QString::fromStdString(dir.file("scope.pdf"));
    prn_use_pdf_printers({{"Office PDF", pdf}, {"Broken", QString::fromStdString(dir.file("b.pdf")), 1}});
    c.printer_index = 0;
    EXPECT_TRUE(oscx_print_page(c, plot.d.get()));
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
    EXPECT_EQ(c.top_margin_mm, 13);
    c.printer_index = 1;
    ExpectMessages failed([](const UiMessage& m) { return m.text.contains("Broken"); }, UI_ID_OK,
                          ExpectMessages::Required);
    EXPECT_FALSE(oscx_print_page(c, plot.d.get()));
}

// The scope window's Open, Save, Print and Print Preview: texts in the three
// languages, Save of the plot to a file the viewer reads back, the print refusals,
// and Open running the viewer modally.
TEST(ScopeFileCommands, SaveOpenPrint)
{
    ViewVars vars;
    ScratchDir dir;
    oscx_trace_view_reset();
    SetDat.family = 1;
    SetDat.language = 0;
    TForm_Oscx* w = oscx_show(nullptr);
    const char* const save[3] = {"Salva", "Save", "Enregist."};
    const char* const preview[3] = {"Anteprima Stampa", "Print Preview", "Aper\303\247u avant Impression"};
    for (int l : {0, 1, 2}) {
        SetDat.language = std::uint8_t(l);
        oscx_set_texts();
        EXPECT_EQ(w->BitBtn_save->toolTip(), QString::fromUtf8(save[l]));
        EXPECT_EQ(w->Menu_Save->text(), QString::fromUtf8(save[l]));
        EXPECT_EQ(w->Menu_AnteprimadiStampa->text(), QString::fromUtf8(preview[l]));
    }
    SetDat.language = 1;
    {
        ExpectMessages none({"No Data to save!"}, UI_ID_OK, ExpectMessages::Required);
        w->Menu_Save->trigger();
    }
    prn_use_pdf_printers({{"Office PDF", QString::fromStdString(dir.file("x.pdf"))}});
    {
        ExpectMessages none({"No Data to print!"}, UI_ID_OK, ExpectMessages::Required);
        w->BitBtn_print->click();
    }
    for (int k = 0; k < 120; ++k) {
        const double s[4] = {double(k), 0, 0, 1};
        w->plot->add_sample(s, 4);
    }
    const QString path = QString::fromStdString(dir.file("scope.osq"));
    ui_set_file_hook([path](const UiFileRequest&) { return path; });
    {
        ExpectMessages saved({"Data saved!"}, UI_ID_OK, ExpectMessages::Required);
        w->BitBtn_save->click();
    }
    EXPECT_EQ(QFileInfo(path).size(), 856 + 120 * 32);
    // Print, cancelled in the set-up dialog: nothing printed.
    QTimer::singleShot(0, [] {
        if (Form_Oscx_Set_Print)
            Form_Oscx_Set_Print->BitBtn_cancel->click();
    });
    w->Menu_Stampa->trigger();
    EXPECT_EQ(Qx.osc.prw.preview_flag, 0);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.file("x.pdf"))));
    // Open: the viewer reads the file just saved.
    std::uint32_t shown = 0;
    QTimer::singleShot(0, [&shown] {
        if (!Form_Oscx_load_dat)
            return;
        Form_Oscx_load_dat->BitBtn_open->click();
        shown = Form_Oscx_load_dat->plot->sample_count();
        Form_Oscx_load_dat->Menu_Chiudi->trigger();
    });
    w->BitBtn_open->click();
    ui_set_file_hook(nullptr);
    EXPECT_EQ(shown, 120u);
    EXPECT_EQ(Form_Oscx_load_dat, nullptr);
    oscx_destroy();
}
