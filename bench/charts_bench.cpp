// Full redraws of the chart widgets as their windows refresh them: four channels of
// 41,002 samples of noisy sine into an 1100 x 600 plot, Diagramx in follow mode and
// zoomed to 10 % of the span, and DiagramxLt showing everything. Where Debian's Qt 6
// build of QCustomPlot is installed (libqcustomplot-dev), the same data drawn by it at
// the same size is measured in the same run as a yardstick, and after the benchmarks
// both charts' full redraws are timed against it in turn and the ratios printed.
#include <benchmark/benchmark.h>

#include "bench_ratio.h"

#include <QApplication>
#include <QWidget>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "charts/Diagramx.h"
#include "charts/DiagramxLt.h"

#ifdef VANTREL_HAVE_QCUSTOMPLOT
#include <qcustomplot.h>
#endif

namespace {
constexpr int SAMPLES = 41002;
constexpr int WIDTH = 1100, HEIGHT = 600;

// Channel c of every sample: a sine of its own amplitude and frequency with noise.
const std::vector<double>& data(int c)
{
    static const std::vector<std::vector<double>> all = [] {
        std::vector<std::vector<double>> v(4, std::vector<double>(SAMPLES));
        std::mt19937 rng(1);
        std::normal_distribution<double> noise(0, 0.05);
        for (int i = 0; i < SAMPLES; ++i)
            for (int k = 0; k < 4; ++k)
                v[std::size_t(k)][std::size_t(i)] = (k + 1) * std::sin(i * 0.0015 * (k + 1)) + noise(rng);
        return v;
    }();
    return all[std::size_t(c)];
}

template <class Chart>
void fill(Chart& chart)
{
    for (int i = 0; i < SAMPLES; ++i) {
        double v[4];
        for (int c = 0; c < 4; ++c)
            v[c] = data(c)[std::size_t(i)];
        chart.add_sample(v, 4);
    }
}

struct Scope {
    QWidget panel;
    std::unique_ptr<Diagramx> chart;
    Scope()
    {
        panel.resize(WIDTH, HEIGHT + 80);  // the overview bar and the scroll bar take 80
        panel.show();
        chart = std::make_unique<Diagramx>(&panel, 4, SAMPLES);
        fill(*chart);
        chart->time_cursors_on = 1;
        chart->value_cursors_on = 1;
        chart->redraw();
    }
};

void BM_DiagramxRedrawFollow(benchmark::State& state)
{
    Scope s;
    for (auto _ : state)
        s.chart->redraw();
}
BENCHMARK(BM_DiagramxRedrawFollow)->Unit(benchmark::kMillisecond);

void BM_DiagramxRedrawZoom10(benchmark::State& state)
{
    Scope s;
    _Dia_Time& t = s.chart->scales.time;
    const double length = t.t_max - t.t_min;
    t.zoom_start = 0.45 * length;
    t.zoom_end = 0.55 * length;
    for (_Dia_Chn& ch : s.chart->scales.channel) {
        ch.zoom_max = ch.max;
        ch.zoom_min = ch.min;
    }
    s.chart->window_from_zoom();
    for (auto _ : state)
        s.chart->redraw();
}
BENCHMARK(BM_DiagramxRedrawZoom10)->Unit(benchmark::kMillisecond);

void BM_DiagramxLtRedraw(benchmark::State& state)
{
    QWidget panel;
    panel.resize(WIDTH, HEIGHT);
    panel.show();
    DiagramxLt chart(&panel, 4, SAMPLES + 2);
    chart.time_step = 0.0001;
    fill(chart);
    chart.redraw();
    for (auto _ : state)
        chart.redraw();
}
BENCHMARK(BM_DiagramxLtRedraw)->Unit(benchmark::kMillisecond);

#ifdef VANTREL_HAVE_QCUSTOMPLOT
// The same four channels in a QCustomPlot of the same size, one graph each, the first
// on the lower axis and the second on the right axis as the scope shows them.
struct Yardstick {
    QCustomPlot plot;
    Yardstick()
    {
        plot.resize(WIDTH, HEIGHT);
        plot.show();
        QVector<double> t(SAMPLES);
        for (int i = 0; i < SAMPLES; ++i)
            t[i] = i * 0.0001;
        const QColor colours[4] = {Qt::darkGreen, Qt::blue, Qt::darkRed, Qt::red};
        for (int c = 0; c < 4; ++c) {
            QCPGraph* g = c == 0 ? plot.addGraph() : plot.addGraph(plot.xAxis, c == 1 ? plot.yAxis2 : plot.yAxis);
            g->setPen(QPen(colours[c], 1));
            g->setData(t, QVector<double>(data(c).begin(), data(c).end()), true);
            g->rescaleAxes(c != 0);
        }
        plot.yAxis2->setVisible(true);
        plot.xAxis->setLabel(QStringLiteral("T [s]"));
        plot.replot(QCustomPlot::rpQueuedRefresh);
    }
    void redraw() { plot.replot(QCustomPlot::rpQueuedRefresh); }
};

void BM_QCustomPlotReplot(benchmark::State& state)
{
    Yardstick y;
    for (auto _ : state)
        y.redraw();
}
BENCHMARK(BM_QCustomPlotReplot)->Unit(benchmark::kMillisecond);

// Milliseconds per redraw over a batch.
double per_redraw(const std::function<void()>& redraw)
{
    constexpr int BATCH = 40;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < BATCH; ++i)
        redraw();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / BATCH;
}

void compare()
{
    bench::print_conditions();
    Scope scope;
    QWidget panel;
    panel.resize(WIDTH, HEIGHT);
    panel.show();
    DiagramxLt light(&panel, 4, SAMPLES + 2);
    light.time_step = 0.0001;
    fill(light);
    light.redraw();
    Yardstick yard;
    const bench::Side anchor{"QCustomPlot replot", [&] { return per_redraw([&] { yard.redraw(); }); }};
    bench::interleave("Diagramx follow mode, 4 x 41,002 samples at 1100 x 600", "ms", 15,
                      {"Diagramx redraw", [&] { return per_redraw([&] { scope.chart->redraw(); }); }}, anchor,
                      "<= 0.5");
    bench::interleave("DiagramxLt, 4 x 41,002 samples at 1100 x 600", "ms", 15,
                      {"DiagramxLt redraw", [&] { return per_redraw([&] { light.redraw(); }); }}, anchor, "<= 0.5");
}
#endif
}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!bench::ratio_only(argc, argv)) {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
#ifdef VANTREL_HAVE_QCUSTOMPLOT
    compare();
#else
    std::printf("QCustomPlot (libqcustomplot-dev) not installed: no ratios\n");
#endif
    return 0;
}
