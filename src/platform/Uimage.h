#pragma once
// An image control: a widget that shows a bitmap which code draws into through a
// painter, like the image controls of the forms (logo, lamps, progress bars).
#include <QImage>
#include <QWidget>

class Uimage : public QWidget {
    Q_OBJECT
public:
    explicit Uimage(QWidget* parent = nullptr);

    // The bitmap, sized to the control; drawing into it and calling update() shows it.
    QImage& picture();
    // Centre the bitmap in the control when it is smaller (instead of top-left).
    void setCenter(bool on)
    {
        center_ = on;
        update();
    }
    // Auto-size: the control takes the size of its bitmap, whose size the owner sets.
    void setAutoSize(bool on);
    void setPictureSize(QSize size);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QImage picture_;
    bool center_ = false;
    bool auto_size_ = false;
};
