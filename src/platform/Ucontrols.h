#pragma once
// Small controls the forms are made of: a caption panel whose children flow from
// right to left with its caption at the left, and an up-down arrow pair.
#include <QFrame>
#include <QString>
#include <QWidget>

class QHBoxLayout;
class QToolButton;

// A panel showing its caption left-aligned; children added with addRight() line
// up from the right edge (the first added sits rightmost).
class Upanel : public QFrame {
    Q_OBJECT
public:
    explicit Upanel(QWidget* parent = nullptr, const QString& caption = QString());
    void setCaption(const QString& caption);
    QString caption() const { return caption_; }
    // Caption colour (class-library colour).
    void setCaptionColor(std::uint32_t colour);
    std::uint32_t captionColor() const { return caption_colour_; }
    void addRight(QWidget* w);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString caption_;
    std::uint32_t caption_colour_ = 0;
    QHBoxLayout* layout_;
};

// Two arrow buttons; each press reports the direction.
class Uupdown : public QWidget {
    Q_OBJECT
public:
    explicit Uupdown(QWidget* parent = nullptr);
    QToolButton* up() const { return up_; }
    QToolButton* down() const { return down_; }

signals:
    void changing(bool up);

private:
    QToolButton* up_;
    QToolButton* down_;
};
