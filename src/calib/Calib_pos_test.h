#pragma once
// The positioning-test window both families build: the tool bar's buttons, the grid of two
// to five target rows with its in-cell editor, the Pos and Jog sheets, the monitor readouts,
// the status bar and the wiring between them. Each family lays its own panels around these
// pieces; its table word, image fields and link calls come through a CalibPosFamily record,
// what touches its own panels through the virtual hooks.
//
// The table word (the drive's copy of the test's options) keeps the same bits in both
// families: the row count in bits 0-2, change on the fly, the time column in place of jerk,
// and the trapezoid profile.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "controls/MemoUpDwx.h"
#include "core/Messaggi.h"
#include "core/Stbarx.h"
#include "platform/Ucontrols.h"

class QHBoxLayout;
class QLineEdit;
class QVBoxLayout;

// Table word bits.
constexpr std::uint16_t CALIB_POS_ROWS = 0x07, CALIB_POS_ON_FLY = 0x08, CALIB_POS_TIME_COLUMN = 0x10,
                        CALIB_POS_TRAPEZOID = 0x20;

// How a family paints its grid and fits the in-cell editor to a cell.
struct CalibPosLook {
    bool bold_heads;    // the header row in bold
    bool number_font;   // the row numbers in the header font
    bool black_values;  // the values drawn black
    const char* pad;    // after each value, off the right edge
    int editor_trim;    // the editor panel narrower than the cell by this
    int updown_width;   // the arrows' width, 0 for their own
    int memo_top;
    int memo_trim;    // the memo lower than the cell by this
    int updown_trim;  // the arrows lower than the cell by this
    int updown_gap;   // between the arrows and the panel's right edge
};

// What differs between the families and needs no window.
struct CalibPosFamily {
    CalibPosLook look;
    bool (*linear)();  // a linear motor: millimetres in place of counts and rpm
    std::uint16_t& (*table_word)();
    void (*send_table_word)();
    QString (*header_text)(int col);
    QString (*cell_text)(int row, int col);  // row 1 to 5, column 1 on
    bool (*link_open)();                     // the buttons' guard
    void (*power_request)(bool down);
    void (*send_test_on)();
    void (*reset_alarm)();
};

// The family's texts of the shared controls (Italian, English, French).
struct CalibPosTexts {
    Msg3 *hint_power, *hint_test, *hint_reset, *hint_jog_plus, *hint_jog_minus, *hint_home;
    Msg3 *close, *insert, *remove, *on_fly, *error_time, *threshold, *pos_error, *counts, *vel, *acc, *dec;
    Msg3* profile;    // two items: S curve, trapezoid
    Msg3* jerk_time;  // two items: jerk, time
};

class TCalib_pos_test : public QDialog {
    Q_OBJECT
public:
    ~TCalib_pos_test() override;
    // The drive state changed: its cell of the status bar again.
    void redraw_state_cell();

    QToolButton* SpeedButton_power_on_off;
    QToolButton* SpeedButton_test_on_off;
    QPushButton* BitBtn_pos_test_reset;
    QToolButton* SpeedButton_jog_piu;
    QToolButton* SpeedButton_jog_meno;
    QPushButton* BitBtn_set_home;
    QPushButton* BitBtn_Close;
    QComboBox* ComboBox_type_profilo;
    QComboBox* ComboBox_jerk_time;
    QPushButton* BitBtn_ins;
    QPushButton* BitBtn_canc;
    QCheckBox* CheckBox_enable_pos_fly;
    QTableWidget* StringGrid_pos_dati;
    QWidget* TabSheet_pos;
    QWidget* TabSheet_jog;
    Upanel* FlowPanel_dpos_fly;
    Upanel* FlowPanel_error_max;
    Upanel* FlowPanel_error_time;
    Upanel* FlowPanel_pos_jog_rif;
    Upanel* FlowPanel_pos_jog_acc;
    Upanel* FlowPanel_pos_jog_dec;
    QLabel* Panel_speed;
    QLabel* Panel_corr;
    QWidget* Panel_debug;
    QWidget* PanelPosTestStb;

    MemoUpDwx<std::uint16_t>* edit_error_time = nullptr;
    MemoUpDwx<std::int32_t>* edit_dpos_fly = nullptr;
    MemoUpDwx<std::uint32_t>* edit_error_max = nullptr;
    MemoUpDwx<std::uint32_t>* edit_jog_acc = nullptr;
    MemoUpDwx<std::uint32_t>* edit_jog_dec = nullptr;

    virtual void FormShow() = 0;
    void SpeedButton_power_on_offClick();
    virtual void SpeedButton_test_on_offClick() = 0;
    virtual void SpeedButton_jog_piuClick() = 0;
    virtual void SpeedButton_jog_menoClick() = 0;
    virtual void BitBtn_set_homeClick() = 0;
    // One row more or less, kept between two and five; the new count goes to the drive.
    void BitBtn_insClick();
    void BitBtn_cancClick();
    void ComboBox_type_profiloChange();
    void ComboBox_jerk_timeChange();
    void CheckBox_enable_pos_flyClick();
    // Rows in use as shown: the stored count kept between two and five.
    int rows_in_use() const;
    // The texts of the shared controls in the language in use, the profile choices with
    // the table word's.
    void set_common_texts(const CalibPosTexts& t);

protected:
    TCalib_pos_test(QWidget* owner, const CalibPosFamily& family);

    // Building blocks, called by the family's constructor in its own order.
    // The tool bar's buttons in `row`, Reset after Test or after Set H., Close at the right.
    void build_buttons(QWidget* bar, QHBoxLayout* row, bool reset_last);
    void build_grid(QVBoxLayout* top, int columns);
    // The tab control with its Pos sheet (filled by the family), then its Jog sheet.
    QTabWidget* begin_tabs(const char* name);
    void end_tabs(QTabWidget* tabs, QHBoxLayout* bottom, bool jog_stretch);
    // Panels made in the order given, then laid one under the other in `column`.
    void stack_panels(QWidget* parent, QVBoxLayout* column,
                      std::initializer_list<std::pair<Upanel**, const char*>> panels);
    void build_footer(QVBoxLayout* top);
    // The status bar: link, drive and operating state cells.
    void build_status_bar(StbDrawFn com, StbDrawFn drive, StbDrawFn state);
    void connect_controls(QTabWidget* tabs);

    // Paints the header row, the row numbers with the marker of `executing` (1-based) and
    // the values.
    void paint_rows(int executing);
    // Shares the width right of the number column among the value columns.
    void fit_columns();
    // Lays the editor's panel over the cell and fits its memo and arrows in it.
    void fit_editor(QWidget* panel, QLineEdit* memo, QWidget* updown, int row, int col);
    void set_rows(int count);

    // What each family's panels do.
    virtual void repaint_rows() = 0;     // after the row count changed
    virtual void profile_changed() = 0;  // the grid loses or gains the jerk/time column
    virtual void jerk_time_changed(bool time) = 0;
    virtual void show_fly(bool on) = 0;  // the on/off readout next to the check box
    virtual void cell_changed(int row, int col) = 0;
    virtual void show_jog_speed() = 0;

    void showEvent(QShowEvent* e) override;

    QLabel* rows_max_ = nullptr;  // the count of rows in use
    Stbarx* bar_ = nullptr;

private:
    void step_rows(int step);
    void set_option(std::uint16_t bit, bool on);  // one bit of the table word

    const CalibPosFamily& family_;
    const CalibPosLook& look_;
    _Stb_Cell stb_com_{0, 0, 0, 140, nullptr};
    _Stb_Cell stb_drive_{0, 0, 0, 198, nullptr};
    _Stb_Cell stb_state_{0, 0, 0, 90, nullptr};
    _Stb_Cell* stb_cells_[4] = {&stb_com_, &stb_drive_, &stb_state_, nullptr};
};
