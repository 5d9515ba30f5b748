#pragma once
// KX1 system-state dialog: one row per alarm or warning bit set in the drive's alarm
// word, with name, code and kind; and the alarm table with the grid helpers that the
// alarm memory page shares. The main window shows it from its state button, writes
// its alarm panel and re-sets its texts on a language change; closing hides it.
#include <QDialog>
#include <QString>
#include <cstdint>

class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTimer;
class QWidget;

// Bits of the alarm word that stop the drive; the others are warnings.
constexpr std::uint32_t KX1ALARM_STOP_MASK = 0x1FF23FFF;

// Name of an alarm code (1..32 = alarm bit + 1) in a language; "-----" for codes
// without a name (0, the unused bits and codes above 32).
QString KX1alarm_name(unsigned code, unsigned language);
// "FA - [03]" for an alarm, "F  - [15]" for a warning.
QString KX1alarm_code_text(bool alarm, unsigned code);

// The four-column alarm grid of the dialog and of the alarm memory page: the header
// row is the grid's column header, rows 0.. are the entries.
QTableWidget* KX1alarm_make_grid(QWidget* parent, const char* name, const int widths[4], int row_height);
void KX1alarm_set_headers(QTableWidget* grid);
// An entry's row: its number, name, code text and kind with the coloured box (red
// alarm, yellow warning); code 0 shows dashes and a white box.
void KX1alarm_set_row(QTableWidget* grid, int row, unsigned code, bool alarm, int code_alignment);
// A row while no drive is connected: the grey number and grey dashes, no box.
void KX1alarm_set_grey_row(QTableWidget* grid, int row);
// Colour of the kind box of a row, invalid when it has none (tests).
std::uint32_t KX1alarm_box_colour(QTableWidget* grid, int row);

// The active-alarm list: entry = bit number, bit 7 set for an alarm of the mask.
struct _Kx1_Alarm_List {
    std::uint8_t entry[28] = {};
    std::uint8_t count = 0;
    std::uint32_t listed = 0xFFFFFFFF;  // the alarm word last listed
};
extern _Kx1_Alarm_List KX1allarmi_list;

class TKX1Form_allarmi : public QDialog {
    Q_OBJECT
public:
    explicit TKX1Form_allarmi(QWidget* owner);
    ~TKX1Form_allarmi() override;

    QGroupBox* GroupBox_Allarme;
    QWidget* Panel_cornice_alarm0;
    QLabel* Panel_alarm;
    QTableWidget* StringGrid_alarm;
    QPushButton* BitBtn_chiudi;
    QTimer* Timer_monitor_seriale;  // 300 ms

    // Rows drawn since the dialog was made (a repaint counts once).
    int repaints = 0;

protected:
    void showEvent(QShowEvent* e) override;
};

// Set while the dialog exists.
extern TKX1Form_allarmi* KX1Form_allarmi;

void KX1allarmi_set_texts();
// Lists the alarm word when it changed (visible dialog, drive on a compatible link).
void KX1allarmi_refresh();
// The state button: makes the dialog once (owned by the main window) and shows it.
void KX1allarmi_show(QWidget* owner);
// The main window's status step: the alarm panel ("DRIVE - OK", "COM - ER" blinking
// every 500 ms, "COM - OFF"); with the link stopped the list is emptied and the next
// word, even 0, is listed again.
void KX1allarmi_update_panel();
