#pragma once
// Profidrive alarm pages. The alarms page (Profinet and Profibus) shows the alarm word
// PNU 12 and lists its set bits as alarms and warnings with their names and codes; the
// fault-buffer page (Profinet) shows the drive's fault counter and its 64 fault numbers
// and codes, read whole with one single-object read into a landing copy.
#include "controls/Descpage.h"
#include "model/Kx2alarm.h"
#include "platform/Ucontrols.h"

class QLabel;
class QScrollArea;
class TKX2Grid;

// What a grid cell shows: text, its colour, weight and alignment (0 left, 1 right,
// 2 centred), and for the kind column of the alarms page a marker colour (0: none).
struct Kx2prf_cell {
    QString text;
    std::uint32_t colour = 0;
    bool bold = false;
    int align = 0;
    std::uint32_t marker = 0;
};

// A cell of the alarm list: row 0 the captions, column 0 the row number; `live` false
// (drive-file page) or an empty list: "---".
Kx2prf_cell KX2prf_alarm_cell(const _Alarm_List& list, bool live, int col, int row);
// A cell of the fault-buffer grid of a 258-byte buffer (`live` false: "---").
Kx2prf_cell KX2prf_fault_cell(const std::uint8_t* buffer, bool live, int col, int row);

// What both pages are: a value row above a grid that is repainted when what it shows
// changes. Off their fieldbus they name and show nothing.
class Kx2prf_alarm_page : public Descpage {
public:
    int repaints = 0;  // grid repaints the page asked for (tests)

protected:
    using Descpage::Descpage;
    // Constructor: the grid, and the caption of the value row with the label of `value`.
    void set_parts(TKX2Grid* grid, Upanel* caption, const void* value);
    void repaint_grid();
    void on_texts() override;

private:
    TKX2Grid* grid_ = nullptr;
    Upanel* caption_ = nullptr;
    const void* value_ = nullptr;
};

class TKX2Frame_PrfDrv_Alarm : public Kx2prf_alarm_page {
public:
    explicit TKX2Frame_PrfDrv_Alarm(int image);

    Upanel* Panel_alarm_str = nullptr;
    QLabel* Panel_alarm_dat = nullptr;
    TKX2Grid* StringGrid_Alarm = nullptr;
    _Alarm_List list;

protected:
    void on_show() override;
    void on_tick() override;

private:
    void show_word(std::uint32_t word);
};

class TKX2Frame_PrfDrv_AlarmAse : public Kx2prf_alarm_page {
public:
    explicit TKX2Frame_PrfDrv_AlarmAse(int image);

    Upanel* Panel_fault_counter = nullptr;
    QLabel* Panel_fault_counter_dat = nullptr;
    QScrollArea* scroll = nullptr;
    TKX2Grid* StringGrid_AlarmAse = nullptr;

protected:
    void on_show() override;
    void on_tick() override;

private:
    std::uint32_t last_read = 0;  // time of the last buffer read the link took
};

// The fault buffer and its landing copy in the runtime record.
std::uint8_t* KX2flt_buffer();
std::uint8_t* KX2flt_landing();

Vpage* KX2prfdrv_alarm_make(const _Page_Node* node, int image);
Vpage* KX2prfnet_fault_buffer_make(const _Page_Node* node, int image);
