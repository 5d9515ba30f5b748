#include "platform/Uimage.h"

#include <QPainter>

Uimage::Uimage(QWidget* parent) : QWidget(parent) { setAutoSize(false); }

void Uimage::setAutoSize(bool on)
{
    auto_size_ = on;
    // Sized to the control, the bitmap covers it whole (it is opaque and drawn at the
    // origin): what lies beneath need not be painted first at every update.
    setAttribute(Qt::WA_OpaquePaintEvent, !on);
}

QImage& Uimage::picture()
{
    if (!auto_size_)
        setPictureSize(size());
    return picture_;
}

void Uimage::setPictureSize(QSize s)
{
    // A control without width or height keeps a one-pixel bitmap: it is made once, not
    // again on every call (a painter may be drawing into the one there is).
    s = s.expandedTo(QSize(1, 1));
    if (picture_.size() != s) {
        QImage grown(s, QImage::Format_RGB32);
        grown.fill(palette().color(QPalette::Window));
        if (!picture_.isNull()) {
            QPainter p(&grown);
            p.drawImage(0, 0, picture_);
        }
        picture_ = grown;
    }
    if (auto_size_ && size() != picture_.size())
        resize(picture_.size());
}

void Uimage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QImage& img = picture();
    int x = 0, y = 0;
    if (center_) {
        x = (width() - img.width()) / 2;
        y = (height() - img.height()) / 2;
    }
    p.drawImage(x, y, img);
}

void Uimage::resizeEvent(QResizeEvent*)
{
    if (!auto_size_)
        picture();
}
