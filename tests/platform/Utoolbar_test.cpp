// The overflow toolbar: which controls stay on the row, and the menu that offers the rest.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QMenu>
#include <QSignalSpy>
#include <QToolButton>

#include "platform/Utoolbar.h"

namespace {

// Builds a Utoolbar with eight equal buttons and one separator, changes its width, and compares
// the buttons left on the row with the entries in the overflow menu. SetUp gives the bar its
// hinted width, so each test starts with everything on the row. set_width sets the geometry and
// runs pending events, after which shown and open_menu read the two halves of the split. Buttons
// are named b0 to b7, and the tests convert between index and name to pair a menu entry with its
// button. The clicks array counts real click signals, which shows whether a menu entry reached its
// button.
class UtoolbarTest : public ::testing::Test {
protected:
    static constexpr int N = 8;
    static constexpr int BW = 40;

    QWidget host;
    // The bar is a child of host, so host's destructor deletes it and this pointer needs no
    // delete.
    Utoolbar* bar = nullptr;
    QToolButton* b[N] = {};
    int clicks[N] = {};

    void SetUp() override
    {
        host.resize(1000, 100);
        bar = new Utoolbar(&host);
        for (int i = 0; i < N; ++i) {
            b[i] = new QToolButton;
            b[i]->setObjectName("b" + QString::number(i));
            b[i]->setText("Button " + QString::number(i));
            b[i]->setToolTip("Tip " + QString::number(i));
            // A fixed width keeps the arithmetic predictable: eight buttons need at least 8 * 40 =
            // 320 pixels, before spacing and the separator.
            b[i]->setFixedSize(BW, 22);
            QObject::connect(b[i], &QToolButton::clicked, [this, i] { ++clicks[i]; });
            bar->addWidget(b[i]);
            // The separator lands between b3 and b4, which the width tests rely on.
            if (i == 3)
                bar->addSeparator();
        }
        host.show();
        set_width(bar->sizeHint().width());
    }

    void set_width(int width)
    {
        // The host has no layout, so nothing overrides the geometry set here.
        bar->setGeometry(0, 0, width, bar->sizeHint().height());
        QApplication::processEvents();
    }

    // Indexes of the buttons shown on the row.
    std::vector<int> shown() const
    {
        std::vector<int> out;
        // isVisibleTo(bar) asks whether the button is hidden relative to the bar, so the answer
        // does not depend on the host being on screen.
        for (int i = 0; i < N; ++i)
            if (b[i]->isVisibleTo(bar))
                out.push_back(i);
        return out;
    }

    // Opens the overflow menu the way the button does and returns its entries.
    std::vector<QAction*> open_menu()
    {
        QMenu* menu = bar->overflowButton()->menu();
        EXPECT_NE(menu, nullptr);
        // popup returns at once, where exec would block the test until the menu closed.
        menu->popup(bar->mapToGlobal(QPoint(0, 0)));
        QApplication::processEvents();
        std::vector<QAction*> out;
        for (QAction* a : menu->actions())
            out.push_back(a);
        // Callers read and trigger the returned entries after this, so hiding the menu must not
        // destroy them.
        menu->hide();
        return out;
    }

    // Finds an entry by the object name it shares with its button; null means the menu does not
    // offer that button.
    QAction* entry(const std::vector<QAction*>& menu, const QString& name)
    {
        for (QAction* a : menu)
            if (a->objectName() == name)
                return a;
        return nullptr;
    }
};

TEST_F(UtoolbarTest, EverythingFitsAtTheHintedWidth)
{
    EXPECT_EQ(shown().size(), size_t(N));
    EXPECT_TRUE(bar->overflowButton()->isHidden());
    EXPECT_TRUE(bar->overflowedItems().empty());
    EXPECT_GE(bar->sizeHint().width(), N * BW);
    EXPECT_LT(bar->minimumSizeHint().width(), 2 * BW);  // the window can be narrowed
    // Left to right in the order added, without overlap, inside the bar.
    for (int i = 1; i < N; ++i)
        EXPECT_GT(b[i]->geometry().left(), b[i - 1]->geometry().right()) << i;
    EXPECT_LE(b[N - 1]->geometry().right(), bar->contentsRect().right());
}

TEST_F(UtoolbarTest, NarrowBarOffersTheRestInTheMenu)
{
    // The states are set before the bar is narrowed, so the entries have to reflect the buttons as
    // they are when the menu opens.
    b[5]->setEnabled(false);
    b[6]->setCheckable(true);
    b[6]->setChecked(true);
    // Four buttons would fill these 160 pixels exactly, so the overflow button leaves room for
    // three at most.
    set_width(4 * BW);
    const std::vector<int> on_row = shown();
    ASSERT_FALSE(on_row.empty());
    ASSERT_LT(on_row.size(), size_t(N));
    // The row keeps a leading run of the buttons, then the overflow button at the right.
    for (size_t k = 0; k < on_row.size(); ++k)
        EXPECT_EQ(on_row[k], int(k));
    QToolButton* more = bar->overflowButton();
    EXPECT_EQ(more->objectName(), "Utoolbar_more");
    EXPECT_TRUE(more->isVisibleTo(bar));
    EXPECT_LE(more->geometry().right(), bar->contentsRect().right());
    EXPECT_GT(more->geometry().left(), b[on_row.back()]->geometry().right());
    // No more would fit: the next button would reach into the overflow button.
    EXPECT_GT(b[on_row.back()]->geometry().right() + BW, more->geometry().left());

    const std::vector<QAction*> menu = open_menu();
    ASSERT_FALSE(menu.empty());
    EXPECT_FALSE(menu.front()->isSeparator());
    EXPECT_FALSE(menu.back()->isSeparator());
    std::vector<QString> names;
    for (QAction* a : menu)
        if (!a->isSeparator())
            names.push_back(a->objectName());
    std::vector<QString> expected;
    for (int i = int(on_row.size()); i < N; ++i)
        expected.push_back("b" + QString::number(i));
    EXPECT_EQ(names, expected);
    for (QAction* a : menu) {
        if (a->isSeparator())
            continue;
        // Dropping the leading letter gives the index: "b6" becomes 6.
        const int i = a->objectName().mid(1).toInt();
        EXPECT_EQ(a->text(), b[i]->text());
        EXPECT_EQ(a->toolTip(), b[i]->toolTip());
        EXPECT_EQ(a->isEnabled(), i != 5) << i;
        EXPECT_EQ(a->isChecked(), i == 6) << i;
    }

    // An entry does what a click does; a disabled button is not clicked.
    entry(menu, "b7")->trigger();
    entry(menu, "b5")->trigger();
    entry(menu, "b6")->trigger();
    EXPECT_EQ(clicks[7], 1);
    EXPECT_EQ(clicks[6], 1);
    // b6 started checked, so exactly one click leaves it unchecked; a second toggle would turn it
    // back on.
    EXPECT_FALSE(b[6]->isChecked());
    EXPECT_EQ(clicks[5], 0);
    for (int i : on_row)
        EXPECT_EQ(clicks[i], 0);
}

// At every width each button is either on the row or in the menu, and the
// separator never starts or ends the row or the menu.
TEST_F(UtoolbarTest, EveryWidthSplitsRowAndMenu)
{
    // QToolButton is not a QFrame, so the buttons cannot be matched by this search.
    const QFrame* separator = bar->findChild<QFrame*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(separator, nullptr);
    // Steps of 5 give eight widths per button, starting at 0, where no button has room.
    for (int width = 0; width <= bar->sizeHint().width(); width += 5) {
        set_width(width);
        const std::vector<int> on_row = shown();
        for (size_t k = 0; k < on_row.size(); ++k)
            ASSERT_EQ(on_row[k], int(k)) << width;
        const bool separator_shown = separator->isVisibleTo(bar);
        // With four buttons on the row the separator would stand last, so it may appear only once
        // b4 fits, which makes five.
        EXPECT_EQ(separator_shown, on_row.size() > 4) << width;
        EXPECT_EQ(bar->overflowButton()->isVisibleTo(bar), on_row.size() < size_t(N)) << width;
        if (separator_shown) {
            EXPECT_LT(separator->geometry().right(), b[4]->geometry().left()) << width;
        }

        const std::vector<QAction*> menu = open_menu();
        std::vector<QString> names, expected;
        for (size_t k = 0; k < menu.size(); ++k) {
            if (!menu[k]->isSeparator()) {
                names.push_back(menu[k]->objectName());
                continue;
            }
            EXPECT_TRUE(k > 0 && k + 1 < menu.size()) << width;
            // A failed EXPECT does not stop the test, so the index is checked again before the
            // next entry is read. That entry must be b4, the first button after the separator.
            if (k + 1 < menu.size()) {
                EXPECT_EQ(menu[k + 1]->objectName(), "b4") << width;
            }
        }
        for (int i = int(on_row.size()); i < N; ++i)
            expected.push_back("b" + QString::number(i));
        EXPECT_EQ(names, expected) << width;
    }
}

TEST_F(UtoolbarTest, LogicallyHiddenItemsNeverAppear)
{
    bar->setItemVisible(b[1], false);
    bar->setItemVisible(b[6], false);
    EXPECT_FALSE(bar->isItemVisible(b[1]));
    EXPECT_TRUE(bar->isItemVisible(b[2]));
    for (int width : {bar->sizeHint().width(), 3 * BW, BW}) {
        set_width(width);
        EXPECT_FALSE(b[1]->isVisibleTo(bar)) << width;
        EXPECT_FALSE(b[6]->isVisibleTo(bar)) << width;
        const std::vector<QAction*> menu = open_menu();
        EXPECT_EQ(entry(menu, "b1"), nullptr) << width;
        EXPECT_EQ(entry(menu, "b6"), nullptr) << width;
        // Everything else is on the row or in the menu, once.
        for (int i : {0, 2, 3, 4, 5, 7})
            EXPECT_NE(b[i]->isVisibleTo(bar), entry(menu, b[i]->objectName()) != nullptr) << width << i;
    }
    // The hidden buttons take no room: the full row is six buttons wide.
    set_width(bar->sizeHint().width());
    EXPECT_TRUE(bar->overflowButton()->isHidden());
    EXPECT_EQ(shown(), (std::vector<int>{0, 2, 3, 4, 5, 7}));
    // No events are processed between this call and the checks, so the bar has to lay itself out
    // again before the call returns.
    bar->setItemVisible(b[1], true);
    EXPECT_TRUE(bar->isItemVisible(b[1]));
    EXPECT_TRUE(b[1]->isVisibleTo(bar));
    EXPECT_FALSE(bar->overflowButton()->isHidden());  // no longer fits
    ASSERT_FALSE(bar->overflowedItems().empty());
    // b1 returns to its old place, and the last button gives way instead.
    EXPECT_EQ(bar->overflowedItems().back(), b[7]);
}

TEST_F(UtoolbarTest, WideningShowsEverythingAgain)
{
    set_width(2 * BW);
    EXPECT_LT(shown().size(), size_t(N));
    EXPECT_FALSE(bar->overflowButton()->isHidden());
    set_width(bar->sizeHint().width() + 50);
    EXPECT_EQ(shown().size(), size_t(N));
    EXPECT_TRUE(bar->overflowButton()->isHidden());
    EXPECT_TRUE(bar->overflowedItems().empty());
}

TEST_F(UtoolbarTest, GrowingButtonPushesTheLastOffTheRow)
{
    ASSERT_EQ(shown().size(), size_t(N));
    b[0]->setFixedWidth(BW + 30);  // a wider caption
    // The bar's own geometry is unchanged, so the new layout must follow from the button's size
    // change; this delivers any posted request for it.
    QApplication::processEvents();
    EXPECT_FALSE(b[N - 1]->isVisibleTo(bar));
    EXPECT_FALSE(bar->overflowButton()->isHidden());
    // The bar must give the button its full 70 pixels rather than squeeze it to keep b7.
    EXPECT_EQ(b[0]->width(), BW + 30);
    ASSERT_FALSE(bar->overflowedItems().empty());
    EXPECT_EQ(bar->overflowedItems().back(), b[N - 1]);
}

TEST(Utoolbar, ComboInTheOverflowChoosesLikeTheList)
{
    QWidget host;
    auto* bar = new Utoolbar(&host);
    auto* lead = new QToolButton;
    lead->setFixedSize(60, 22);
    bar->addWidget(lead);
    auto* combo = new QComboBox;
    combo->setObjectName("combo");
    combo->addItems({"COM1", "COM2", "USB"});
    combo->setCurrentIndex(1);
    combo->setFixedWidth(120);
    bar->addWidget(combo);
    host.show();
    // The two widgets need 60 + 120 = 180 pixels, so at 100 only the lead button stays on the row.
    bar->setGeometry(0, 0, 100, bar->sizeHint().height());
    QApplication::processEvents();
    ASSERT_FALSE(combo->isVisibleTo(bar));
    ASSERT_TRUE(lead->isVisibleTo(bar));

    // QComboBox emits activated for a user's choice but not for setCurrentIndex, so the count
    // shows that the menu acts like the list.
    QSignalSpy activated(combo, &QComboBox::activated);
    QMenu* menu = bar->overflowButton()->menu();
    menu->popup(QPoint(0, 0));
    QApplication::processEvents();
    ASSERT_EQ(menu->actions().size(), 1);
    QMenu* sub = menu->actions().front()->menu();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->title(), "COM2");
    QStringList texts;
    for (QAction* a : sub->actions()) {
        texts << a->text();
        EXPECT_EQ(a->isChecked(), a->text() == "COM2");
    }
    EXPECT_EQ(texts, (QStringList{"COM1", "COM2", "USB"}));
    sub->actions().at(2)->trigger();
    menu->hide();
    EXPECT_EQ(combo->currentIndex(), 2);
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.at(0).at(0).toInt(), 2);

    // A disabled combo offers no choice.
    combo->setEnabled(false);
    // The menu is opened again so that its entry is read after the combo was disabled.
    menu->popup(QPoint(0, 0));
    QApplication::processEvents();
    EXPECT_FALSE(menu->actions().front()->isEnabled());
    menu->hide();
}

}  // namespace
