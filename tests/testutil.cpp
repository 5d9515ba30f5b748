/*
 * Stands in for the user, the clock and the answers to message boxes while a test runs. Each
 * ExpectMessages enters itself in one list under a recursive mutex, and guard searches that list
 * when a box is raised, failing the test if no declaration takes it. The clock likewise rests on a
 * single shared value that TestClock sets and moves. Between tests, test_reset_globals clears what
 * earlier ones left, and test_install_message_guard then puts the message handlers in place.
 */
#include "testutil.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>

#include "core/Clock.h"
#include "core/Familywin.h"
#include "core/Accesscode.h"
#include "core/Globvar.h"
#include "core/Maker.h"
#include "core/Password.h"
#include "core/Vpage.h"
#include "flash/Fwfile.h"
#include "flash/Fwimg.h"
#include "flash/Fwwatch.h"
#include "flash/Fwfile_kx1.h"
#include "flash/Fwwatch_kx1.h"
#include "link/Comx.h"
#include "model/Kx1busx.h"
#include "model/Kx2busx.h"
#include "platform/Printerx.h"
#include "print/Print_list.h"

void type_enter_line(QLineEdit* memo, const QString& text)
{
    memo->setText(text);
    // sendEvent delivers before it returns, so the event can live on the stack and the edit's
    // handlers have run when the caller goes on. The edit needs no focus for this.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(memo, &press);
}

void pick_item(QComboBox* box, int index)
{
    box->setCurrentIndex(index);
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so it is raised by
    // hand.
    emit box->activated(index);
}

bool pump_until(const std::function<bool()>& done, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // The condition is tested before the deadline, so one that already holds returns true without
    // running any event, and one met in the last round still counts.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QApplication::processEvents();
        QThread::msleep(2);
    }
    return true;
}

// A global that a test can change needs a line here, or its value leaks into the next test and
// results depend on the order of running.
void test_reset_globals()
{
    globvar_reset(Qx);
    SetDat = _Set_Dat{};
    // The fieldbus state the dictionaries keep for the connected drive.
    KX2bus_set_current_type(0);
    KX2bus_product_id = 0;
    KX2bus_mapped_setpoint = 0;
    KX2bus_mapped_actual = 0;
    KX2rt = {};
    KX1rt = {};
    // The print store and the printer object.
    print_list_clear_lines();
    print_list_clear_pages();
    prn_use_pdf_printers({});
    // The password dialog's window hooks, the web opener and the key derivation's cost.
    for (_Password_Family& f : password_family)
        f = {};
    maker_set_url_opener(nullptr);
    // A test may have lowered the count to run faster.
    accesscode_iterations = ACCESSCODE_ITERATIONS;
    // The firmware image and the run state of the firmware update.
    KX2fw_reset();
    KX2flash_hooks = {};
    KX2flash_zone_changed = nullptr;
    KX1fw_reset();
    KX1flash_hooks = {};
    KX1flash_zone_changed = nullptr;
    KX2com_ident_hook = nullptr;
    ui_set_color_hook(nullptr);
}

void test_service_switch(const char* command_line)
{
    // Static, so the folder outlives the call and later calls share it; it is removed at program
    // exit.
    static QTemporaryDir store;
    const char* const code = "test-service-code";
    Qx.cm.command_line = command_line;
    // A copy, because the path may be replaced below and must be put back whether or not the code
    // is accepted.
    const std::string settings = Qx.cm.settings_path;
    if (settings.empty())
        Qx.cm.settings_path = store.path().toStdString() + "/set_dat.dat";
    const unsigned iterations = accesscode_iterations;
    // The lower count applies only while the code is stored; the previous one is back before the
    // unlock is tried.
    accesscode_iterations = 1000;
    const bool set = accesscode_set(ACCESS_LEVEL_SERVICE, code);
    accesscode_iterations = iterations;
    const bool unlocked = set && familywin_service_unlock(code);
    Qx.cm.settings_path = settings;
    if (!unlocked)
        ADD_FAILURE() << "the test service code was not accepted";
}

namespace {
// One value for the whole program, atomic because threads other than the test's may read the
// clock. Keep one TestClock alive at a time: a second would overwrite the first's time, and its
// destructor would remove the source for both.
std::atomic<std::int64_t> test_clock_ms{0};
std::int64_t test_clock() { return test_clock_ms.load(); }
}  // namespace

TestClock::TestClock(std::int64_t start_ms)
{
    // The time is set before the source is installed, so no reader gets the value an earlier test
    // left.
    test_clock_ms = start_ms;
    clock_set_source(test_clock);
}

TestClock::~TestClock() { clock_set_source(nullptr); }

void TestClock::advance(std::int64_t ms) { test_clock_ms += ms; }

std::int64_t TestClock::now() const { return test_clock_ms.load(); }

namespace {
// The declarations alive, newest last. Boxes may come from the link thread.
std::recursive_mutex guard_lock;
std::vector<ExpectMessages*> declared;

int default_answer(unsigned buttons)
{
    switch (buttons) {
    case UI_OK: return UI_ID_OK;
    case UI_YES_NO: return UI_ID_NO;
    default: return UI_ID_CANCEL;
    }
}

int guard(const UiMessage& m)
{
    {
        std::lock_guard<std::recursive_mutex> g(guard_lock);
        // Runs from newest to oldest, so an inner declaration overrides an outer one that accepts
        // the same text.
        for (auto it = declared.rbegin(); it != declared.rend(); ++it) {
            int answer = 0;
            if ((*it)->take(m, &answer))
                return answer;
        }
    }
    // Reached with the lock released. The failure does not stop the test; the caller still gets an
    // answer, for example No for a Yes/No box.
    ADD_FAILURE() << "unexpected message box \"" << m.caption.toStdString() << "\": " << m.text.toStdString();
    return default_answer(m.buttons);
}
}  // namespace

ExpectMessages::ExpectMessages(QStringList texts, int answer, Check check)
    : texts_(std::move(texts)), answer_(answer), check_(check)
{
    std::lock_guard<std::recursive_mutex> g(guard_lock);
    declared.push_back(this);
}

ExpectMessages::ExpectMessages(Match match, int answer, Check check)
    : match_(std::move(match)), answer_(answer), check_(check)
{
    std::lock_guard<std::recursive_mutex> g(guard_lock);
    declared.push_back(this);
}

// Leaves the list before checking, so guard can no longer reach an object that is going away.
// Listed texts are checked one by one: with two texts and only the first shown, one failure names
// the second.
ExpectMessages::~ExpectMessages()
{
    std::lock_guard<std::recursive_mutex> g(guard_lock);
    declared.erase(std::remove(declared.begin(), declared.end(), this), declared.end());
    if (check_ != Required)
        return;
    if (match_) {
        EXPECT_FALSE(seen_.empty()) << "the expected message box did not appear";
        return;
    }
    for (const QString& t : texts_) {
        const bool shown = std::any_of(seen_.begin(), seen_.end(), [&](const UiMessage& m) { return m.text == t; });
        EXPECT_TRUE(shown) << "the expected message box \"" << t.toStdString() << "\" did not appear";
    }
}

void ExpectMessages::set_answer(int answer)
{
    std::lock_guard<std::recursive_mutex> g(guard_lock);
    answer_ = answer;
}

// Returns a copy, so the caller can walk it while another thread's box is being added.
std::vector<UiMessage> ExpectMessages::seen() const
{
    std::lock_guard<std::recursive_mutex> g(guard_lock);
    return seen_;
}

// With Required, boxes shown before this call no longer count towards the check in the destructor.
void ExpectMessages::clear_seen()
{
    std::lock_guard<std::recursive_mutex> g(guard_lock);
    seen_.clear();
}

bool ExpectMessages::take(const UiMessage& m, int* answer)
{
    // A predicate replaces the text list. Listed texts must equal the whole box text; the caption
    // is not compared. This runs under guard's lock, which is recursive so that a predicate may
    // call seen() without deadlock.
    if (match_ ? !match_(m) : !texts_.contains(m.text))
        return false;
    seen_.push_back(m);
    *answer = answer_;
    return true;
}

namespace {
// Dictionary errors reach the user as the program shows them: a box captioned "Attenzione".
void dictionary_message(const char* text)
{
    ui_message_box(nullptr, QString::fromUtf8(text), "Attenzione", UI_ICON_ERROR, UI_OK);
}
}  // namespace

void test_install_message_guard()
{
    ui_set_base_message_hook(guard);
    // Drops any hook a test set on top of the base one.
    ui_set_message_hook(nullptr);
    KX2bus_set_message_handler(dictionary_message);
    KX1bus_set_message_handler(dictionary_message);
}

namespace {
// The page the area shows: its content, or the page inside the content.
Vpage* shown_page(QScrollArea* area)
{
    QWidget* content = area->widget();
    if (auto* page = dynamic_cast<Vpage*>(content))
        return page;
    // Only direct children are searched, and a hidden page is passed over, since the content may
    // hold several. An area without content gives null.
    for (QObject* o : content ? content->children() : QObjectList{})
        if (auto* page = dynamic_cast<Vpage*>(o); page && page->isVisible())
            return page;
    return nullptr;
}

// A control of the page that the page's own size cuts off (scrolled contents of a list
// or grid inside the page do not count).
bool page_cuts_a_control(QWidget* page)
{
    const QRect inside = page->rect();
    for (QWidget* w : page->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(page) || w->isWindow())
            continue;
        bool scrolled = false;
        // Starts at the parent, so a list or grid is itself measured while what it scrolls is not.
        for (QWidget* p = w->parentWidget(); p && p != page && !scrolled; p = p->parentWidget())
            scrolled = qobject_cast<QAbstractScrollArea*>(p) != nullptr;
        // The position is mapped to page coordinates because the control may sit in nested
        // containers. In a page 300 wide, a control at x 280 and 40 wide ends at 320 and counts as
        // cut.
        if (!scrolled && !inside.contains(QRect(w->mapTo(page, QPoint(0, 0)), w->size())))
            return true;
    }
    return false;
}
}  // namespace

int show_tree_pages(QTreeWidget* tree, QScrollArea* area, int bus, QStringList& faults)
{
    int pages = 0;
    tree->expandAll();
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        tree->setCurrentItem(*it);
        // Laying out an inner widget can post a new request to its parent, so one round may leave
        // sizes unsettled.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QApplication::processEvents();
        }
        ++pages;
        // The item text is inserted last, so a percent sign in it is not taken for a placeholder.
        const QString name = QStringLiteral("fieldbus %1: %2").arg(bus).arg((*it)->text(0));
        if (area->horizontalScrollBar()->isVisible())
            faults << name + QStringLiteral(" (scrolls sideways)");
        if (Vpage* page = shown_page(area); page && page_cuts_a_control(page))
            faults << name + QStringLiteral(" (cut off)");
    }
    return pages;
}
