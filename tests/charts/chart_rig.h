#pragma once
// Hosts a chart in a plain shown widget and gives the helpers its tests share.
#include <QColor>
#include <QDir>
#include <QImage>
#include <QWidget>
#include <memory>

#include "platform/Uix.h"

// The class-library colour as a pixel of an RGB32 image.
inline QRgb pixel_of(std::uint32_t colour) { return ui_color(colour).rgb(); }

// Counts the pixels of colour in column x, rows y0..y1.
inline int count_in_column(const QImage& img, int x, int y0, int y1, QRgb colour)
{
    int n = 0;
    for (int y = std::max(0, y0); y <= std::min(img.height() - 1, y1); ++y)
        n += img.pixel(x, y) == colour;
    return n;
}

extern const char* const chart_shots_dir;

// Saves a picture for a person to look at (test artifacts in the build folder).
inline void save_shot(const QImage& img, const char* name)
{
    const QString dir = QString::fromLocal8Bit(chart_shots_dir);
    QDir().mkpath(dir);
    img.save(dir + QStringLiteral("/%1.png").arg(QLatin1String(name)));
}

template <class Chart>
struct ChartRig {
    QWidget panel;
    std::unique_ptr<Chart> chart;
    ChartRig(int width, int height, std::uint8_t channels, std::uint32_t capacity)
    {
        panel.resize(width, height);
        panel.show();
        chart = std::make_unique<Chart>(&panel, channels, capacity);
    }
    Chart& operator*() { return *chart; }
    Chart* operator->() { return chart.get(); }
};
