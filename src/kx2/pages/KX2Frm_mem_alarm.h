#pragma once
// Alarm memory page: the last 16 alarms and warnings the drive recorded (image bytes
// 4 to 20: the index of the newest entry, then a ring of 16 entries), newest first,
// read from the drive while shown; a service user can clear them.
#include <QPushButton>
#include <QTableWidget>
#include <array>

#include "kx2/pages/Kx2page.h"

class TKX2Frame_mem_alarm : public TKX2Frame_page {
public:
    explicit TKX2Frame_mem_alarm(int image);

    // Every time the page is shown the grid starts from "not read".
    void refresh_all() override;
    void on_show() override;
    void on_texts() override;
    // Nothing on the page is a parameter: the edit state changes nothing.

    QFrame* ControlBar_mem_alarm = nullptr;
    QPushButton* BitBtn_canc_mem_alarm = nullptr;
    QTableWidget* StringGrid_alarm = nullptr;
    QTimer* Timer_monitor_seriale = nullptr;  // 200 ms, in every page

    void StringGrid_alarmDrawCells();
    // Acts on the connected drive's page, whichever page's timer runs it.
    void Timer_monitor_serialeTimer();
    void BitBtn_canc_mem_alarmClick();
};

// The page shown for an image index, or null.
TKX2Frame_mem_alarm* KX2mem_alarm_frame(int image);

// One row of the alarm list as drawn: texts of the four columns (empty icon colour for
// the grey rows) and the colour of the box in column 3.
struct KX2mem_alarm_row {
    std::array<QString, 4> text;
    bool live = false;      // drawn from drive data (black/navy/red), else grey
    std::uint32_t box = 0;  // box colour of column 3 (live rows)
};
// Row r (1..16) of an alarm area (17 bytes: index, 16 entries) in the current
// language; live false draws the grey "-----" rows of a drive that is not read.
KX2mem_alarm_row KX2mem_alarm_decode(const std::uint8_t* area, int row, bool live);
