#pragma once
// Helpers shared by the tests: a scratch folder per test, an event pump, a clock the
// test sets, and the declaration of the message boxes a test expects.
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Uix.h"

// A fresh empty folder, removed when the object goes.
struct ScratchDir {
    QTemporaryDir dir;
    std::string path() const { return dir.path().toStdString(); }
    std::string file(const char* name) const { return path() + "/" + name; }
};

// Runs the event loop until the condition holds; false after ms milliseconds.
bool pump_until(const std::function<bool()>& done, int ms = 10000);

// Shows every page of an expanded page tree in turn, its layout settled, and adds to
// `faults` each page that needs the area's horizontal scroll bar or is smaller than its
// own controls (named with `bus`). Returns the number of pages shown.
class QTreeWidget;
class QScrollArea;
int show_tree_pages(QTreeWidget* tree, QScrollArea* area, int bus, QStringList& faults);

// Types a text into an edit and presses Enter, as a user confirms a value. The edit may
// be the line edit itself or a control that holds one as `memo` or `memo()`.
class QLineEdit;
void type_enter_line(QLineEdit* memo, const QString& text);
template <class E>
void type_enter(E* e, const QString& text)
{
    if constexpr (requires { e->memo(); })
        type_enter_line(e->memo(), text);
    else if constexpr (requires { e->memo; })
        type_enter_line(e->memo, text);
    else
        type_enter_line(e, text);
}

// Picks an item of a combo box as a user does in its list: the index is set (reported as a
// change when it differs) and the pick is reported, also when it is the item shown.
class QComboBox;
void pick_item(QComboBox* box, int index);

// Returns the global records (Qx and SetDat) to their state at program start. The
// harness does it before every test, so that no test finds what another left behind;
// a test sets up from there what it needs.
void test_reset_globals();

// Starts as the program does with a service switch ("-Y" or "-J") whose service code was
// given: a test code is put into the access-code store (the settings folder, or a
// scratch folder while no settings path is set) and checked as at program start.
void test_service_switch(const char* command_line);

// A clock the test sets: while it lives, the program's millisecond clock
// (clock_now_ms) stands still and moves only when the test moves it. Timing logic
// under test then sees exactly the intervals the test chooses, however loaded the
// machine. Not for tests whose link thread must see time pass (read time-outs are
// the operating system's and keep running).
class TestClock {
public:
    explicit TestClock(std::int64_t start_ms = 1'000'000);
    ~TestClock();
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;

    void advance(std::int64_t ms);
    std::int64_t now() const;
};

// Under test every message box, and every dictionary error (shown as a box captioned
// "Attenzione", as the program shows it), fails the running test with its caption and
// text, unless the test declares it. A box that fails is still answered (OK, else No,
// else Cancel) so that nothing waits for a user.
//
// A test declares what it expects for as long as an ExpectMessages lives:
//
//   ExpectMessages save({"Save the data?"}, UI_ID_NO);                     // may appear, answered No
//   ExpectMessages denied({"Access denied"}, UI_ID_OK, ExpectMessages::Required);  // must appear
//   ExpectMessages range([](const UiMessage& m) { return m.text.startsWith("Value must"); });
//
// With Required, each listed text (or, for a predicate, at least one box) must have
// appeared by the time the object goes. Declarations nest: the newest one that
// accepts a box answers it. seen() lists the boxes this declaration answered.
class ExpectMessages {
public:
    enum Check { Optional, Required };
    using Match = std::function<bool(const UiMessage&)>;

    ExpectMessages(QStringList texts, int answer = UI_ID_OK, Check check = Optional);
    explicit ExpectMessages(Match match, int answer = UI_ID_OK, Check check = Optional);
    ~ExpectMessages();
    ExpectMessages(const ExpectMessages&) = delete;
    ExpectMessages& operator=(const ExpectMessages&) = delete;

    void set_answer(int answer);
    std::vector<UiMessage> seen() const;
    void clear_seen();

    // Used by the harness: true when this declaration takes the box (its answer in *answer).
    bool take(const UiMessage& m, int* answer);

private:
    QStringList texts_;
    Match match_;
    int answer_;
    Check check_;
    std::vector<UiMessage> seen_;
};

// Installs the harness (testmain does it for every test program, and again before
// each test, since a test may change the dictionary-error handlers).
void test_install_message_guard();
