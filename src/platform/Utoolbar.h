#pragma once
// A one-row toolbar for windows that are not main windows: buttons and combo boxes
// line up from the left; those that do not fit are taken off the row and offered in
// the menu of an overflow button at the right end, so every control stays reachable
// however narrow the window is.
#include <QPointer>
#include <QWidget>
#include <vector>

class QMenu;
class QToolButton;

class Utoolbar : public QWidget {
    Q_OBJECT
public:
    explicit Utoolbar(QWidget* parent = nullptr);

    // Appends a control; the toolbar becomes its parent. The control stays the
    // caller's object: texts, states and signals are used as they are.
    void addWidget(QWidget* w);
    void addSeparator();

    // Whether the program wants the control on the bar. A hidden control takes no
    // room and is not offered in the overflow menu.
    void setItemVisible(QWidget* w, bool visible);
    bool isItemVisible(QWidget* w) const;

    // The controls that are logically visible but do not fit, in bar order.
    std::vector<QWidget*> overflowedItems() const;
    QToolButton* overflowButton() const { return more_; }
    QMenu* overflowMenu() const { return menu_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    struct Item {
        QPointer<QWidget> widget;
        bool separator = false;
        bool visible = true;
        bool overflowed = false;
    };
    int spacing() const;
    int row_height() const;
    std::vector<std::size_t> shown_sequence() const;
    void relayout();
    void request_layout();
    void fill_menu();

    std::vector<Item> items_;
    QToolButton* more_;
    QMenu* menu_;
    std::vector<QPointer<QMenu>> submenus_;
    bool in_layout_ = false;
    bool layout_pending_ = false;  // controls came or went while the bar was not shown
};
