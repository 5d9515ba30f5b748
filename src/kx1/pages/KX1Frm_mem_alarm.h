#pragma once
// KX1 alarm memory page: the last 16 alarms and warnings the drive stored, newest
// first; with the service access the memory can be cleared and the storing switched.
#include <cstdint>

#include "core/Pagenode.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTimer;
class QWidget;

struct TKX1Frame_mem_alarm {
    QWidget* frame = nullptr;
    QGroupBox* GroupBox_lista_alarm = nullptr;
    QTableWidget* StringGrid_alarm = nullptr;
    QWidget* ControlBar_mem_alarm = nullptr;
    QPushButton* BitBtn_canc_mem_alarm = nullptr;
    QCheckBox* CheckBox_enable_alarm_save = nullptr;
    QLabel* Panel_enable_alarm_save_on_off = nullptr;
    QTimer* Timer_com = nullptr;
    int image = 0;
    int repaints = 0;  // grid repaints (tests)
};

void KX1mem_alarm_create(int image, QWidget* parent);
void KX1mem_alarm_destroy(int image);
void KX1mem_alarm_show_values(int image);
void KX1mem_alarm_set_texts(int image);
void KX1mem_alarm_set_edit_state(std::uint8_t edit_state);
void KX1mem_alarm_get_size(int image, _Page_Size* size);
// Timer steps: the storing bit from the drive, and the alarm memory at most every 100 ms.
void KX1mem_alarm_refresh();
void KX1mem_alarm_monitor();
void KX1mem_alarm_timer_tick();
// Alarm-memory entry shown in grid row r (1..16) for the newest index.
unsigned KX1mem_alarm_entry_of_row(unsigned newest, unsigned row);
TKX1Frame_mem_alarm* KX1mem_alarm_frame(int image);
