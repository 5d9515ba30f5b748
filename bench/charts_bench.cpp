// Full redraws of the oscilloscope chart as the scope refreshes it: four channels of
// 41,002 samples of noisy sine into an 1100 x 600 image, in follow mode and zoomed
// to 10 % of the span.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <cmath>
#include <memory>
#include <random>

#include "charts/Diagramx.h"

namespace {
struct Scope {
    QWidget panel;
    std::unique_ptr<Diagramx> chart;
    Scope()
    {
        panel.resize(1100, 600 + 80);  // the overview bar and the scroll bar take 80
        panel.show();
        chart = std::make_unique<Diagramx>(&panel, 4, 41002);
        std::mt19937 rng(1);
        std::normal_distribution<double> noise(0, 0.05);
        for (int i = 0; i < 41002; ++i) {
            double v[4];
            for (int c = 0; c < 4; ++c)
                v[c] = (c + 1) * std::sin(i * 0.0015 * (c + 1)) + noise(rng);
            chart->add_sample(v, 4);
        }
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
}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
