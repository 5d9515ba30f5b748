#pragma once
// What both family main windows share: the device-type combo that switches family,
// the service switches, and the window size kept in the settings.
#include <QComboBox>
#include <QDialog>
#include <QMargins>
#include <QRect>
#include <QString>
#include <cstdint>

class QAbstractScrollArea;

class TFamilyForm : public QDialog {
    Q_OBJECT
public:
    // family: 0 KX1, 1 KX2 (the window's own).
    TFamilyForm(QWidget* owner, int family);

    QComboBox* ComboBox_DevType;

    // Asks the launcher for the other family and closes.
    void request_family(int family);

protected:
    void closeEvent(QCloseEvent* e) override;
    // Escape does not close a main window.
    void reject() override {}

private:
    void ComboBox_DevTypeChange(int index);
    int family_;
};

// The windows whose place the settings keep: both family main windows share one
// record, the drive-file windows another.
enum FamilyWinKind { FAMILYWIN_MAIN, FAMILYWIN_FILE };

// The place kept in the settings for a kind of window: the size (the record's window
// width and height), the top-left corner of the client area while not maximised and the
// maximised state. Position and state live in the record's reserved bytes 556..564,
// zero in files that never held them: such a file opens the windows centred.
struct FamilyWinPlace {
    int x = 0, y = 0;
    int width = 0, height = 0;
    bool has_pos = false;
    bool maximised = false;
};
FamilyWinPlace familywin_kept(FamilyWinKind kind);
void familywin_keep(FamilyWinKind kind, const FamilyWinPlace& place);

// The client rectangle a window gets: `want` (the kept size, at the kept or proposed
// position) cut and moved so that the window with its frame lies inside `area`; a
// minimum size larger than the area keeps the window's top-left corner (its title bar)
// inside.
QRect familywin_fit(const QRect& area, const QMargins& frame, const QRect& want, const QSize& minimum = QSize());

// Gives the window the size, position and maximised state kept in the settings, fully
// inside the available area of the screen it was on (the primary screen when that one
// is gone). Without a kept position (the first start) a main window is centred on the
// screen and a drive-file window stays where it was put (over its owner), moved inside
// the screen; the window then opens at least `first` large (what it needs for its
// widest page and its whole tool bar, familywin_size_for_page), maximised where the
// screen is smaller than that. An empty `first` keeps the kept size alone.
void familywin_restore(QWidget* window, FamilyWinKind kind, QSize first = QSize());
// The size a window with a scrolling page area needs to show a page `page_width` wide
// without a horizontal scroll bar (beside a vertical one), and a page `page_height` high
// (when given) without a vertical one, while every other part of its layout, tool bars
// included, has the size it asks for.
QSize familywin_size_for_page(QWidget* window, QAbstractScrollArea* page_area, int page_width, int page_height = 0);
// Keeps the window's size and position while not maximised, and the maximised state.
void familywin_save(QWidget* window, FamilyWinKind kind);

// True when the command line is one of the service switches "-Y" or "-J". The switch
// opens the service menus; the access rights behind them need the service code.
bool familywin_service_switch();
// Checks the service code for the service switch (asked once when the program starts);
// true, and the switch's access rights granted, when it is the code of the access-code
// store's service level.
bool familywin_service_unlock(const QString& code);
// The access word a family window starts with: every right when the program was
// started with the service switch and its code was given, else none.
std::uint16_t familywin_switch_access();
