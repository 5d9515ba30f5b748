#pragma once
// KX1 alarm memory page: the last 16 alarms and warnings the drive stored, newest
// first; with the service access the memory can be cleared and the storing switched.
#include <cstdint>

#include "kx1/pages/KX1Frm_util.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QWidget;

class KX1mem_alarm_page : public KX1hand_page {
public:
    explicit KX1mem_alarm_page(int image);
    ~KX1mem_alarm_page() override;

    void show_values() override;
    void set_texts() override;
    // The grid follows the link again from the moment the page is shown.
    void refresh_all() override;

    // Draws the 16 rows from the page's image (grey while no drive answers).
    void repaint_grid();

    QTableWidget* StringGrid_alarm = nullptr;
    QWidget* ControlBar_mem_alarm = nullptr;
    QPushButton* BitBtn_canc_mem_alarm = nullptr;
    QCheckBox* CheckBox_enable_alarm_save = nullptr;
    QLabel* Panel_enable_alarm_save_on_off = nullptr;
    int repaints = 0;  // grid repaints (tests)

protected:
    void on_edit_state(std::uint8_t edit_state) override;
    // One tick of the page timer (drive page): the storing bit from the drive, and the alarm memory
    // at most every 100 ms.
    void on_tick() override;

private:
    void refresh();
    void save_click();

    std::int64_t last_read_ = 0;
};

Vpage* KX1mem_alarm_make(const _Page_Node* node, int image);
// The page shown for an image, or null.
KX1mem_alarm_page* KX1mem_alarm_of(int image);
// The alarm memory of the drive: repaints the pages when the link comes or goes and
// when the memory the drive reports changed; asks for it while the link is idle.
void KX1mem_alarm_monitor();
// Alarm-memory entry shown in grid row r (1..16) for the newest index.
unsigned KX1mem_alarm_entry_of_row(unsigned newest, unsigned row);
