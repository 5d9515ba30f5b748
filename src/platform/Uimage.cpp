#include "platform/Uimage.h"

#include <QPainter>

Uimage::Uimage(QWidget* parent) : QWidget(parent) {}

QImage& Uimage::picture()
{
    if (!auto_size_ && picture_.size() != size())
        setPictureSize(size());
    return picture_;
}

void Uimage::setPictureSize(QSize s)
{
    if (picture_.size() != s) {
        QImage grown(s.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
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
