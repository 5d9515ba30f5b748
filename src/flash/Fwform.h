#pragma once
// What the two firmware flash windows share: their controls and layout (tool bar,
// file line, progress bar, file data and message lines, device data and settings,
// flash-zone picture, status bar panel), the progress bar, the value panels, the time
// cell and the phase-cell lamp. Each family's window adds its link and its run.
#include <QDialog>
#include <cstdint>

#include "core/Stbarx.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QTimer;
class QToolButton;
class Uimage;

class TFwFlashForm : public QDialog {
public:
    // `combo_name`: object name of the link combo (USB devices or serial ports).
    TFwFlashForm(QWidget* owner, const char* name, const char* combo_name);

    QWidget* ControlBar_main;
    QWidget* ToolBar_one;
    QToolButton* BitBtn_exit;
    QToolButton* BitBtn_disconnect;
    QToolButton* BitBtn_prog;
    QToolButton* BitBtn_load;
    QComboBox* link_combo;
    QLabel* Label_file;
    Uimage* Image_file_flash;
    Uimage* Image_buf_bar;
    QGroupBox* GroupBox_data_flash;
    QLabel* Label_dat[4];
    QLabel* StaticText_dat_file_dati;
    QLabel* StaticText_dat_address_start;
    QLabel* StaticText_dat_address_end;
    QLabel* StaticText_dat_size_firmware;
    QLabel* Panel_riga_1;
    QLabel* Panel_riga_2;
    QGroupBox* GroupBox_device_data_set;
    QGroupBox* Group_set[3];
    QComboBox* ComboBox_index_dev;
    QComboBox* ComboBox_index_taglia_cor;
    QComboBox* ComboBox_index_taglia_volt;
    QGroupBox* GroupBox_device_data;
    QGroupBox* Group_data[3];
    QLabel* Panel_device;
    QLabel* Panel_taglia_corrente;
    QLabel* Panel_taglia_tensione;
    Uimage* Image_flash;
    QWidget* PanelFlashStb;
    QTimer* Timer_aggiorna;
    QTimer* Timer_message;

    int full_height = 0;

    // Texts shared by both windows (caption, groups, buttons, labels); the combo hint
    // and the voltage group's title are each family's.
    void set_common_texts(unsigned language);
    // The progress bar: button face, then the bar 2 pixels in (1 from the bottom), total
    // 100 when total and done are both 0.
    void draw_progress_bar(std::uint32_t total, std::uint32_t done, std::uint32_t colour);
    // The four file values: name (navy), start and end ("0x" and 8 digits), size
    // (span / 1024 " Kb", blue), all bold; or "-----" four times.
    void show_file_values(bool loaded, const QString& name, std::uint32_t start, std::uint32_t end, std::uint32_t span);
    // The three device panels "-----".
    void clear_device_panels();
    // Shows or hides the device-setting group; the window is `full_height` high with it
    // and shorter by the group's height without it.
    void show_device_set(bool shown);

    // Resizing a picture redraws it (the bitmap is sized first).
    virtual void redraw_picture(QWidget* picture) = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
};

// A message line or value panel: text and colour set only when they differ.
void fwform_set_line(QLabel* l, const QString& text, std::uint32_t colour);
void fwform_set_value(QLabel* l, const QString& text, std::uint32_t colour, bool bold);
void fwform_set_enabled(QWidget* w, bool on);
// "Time Writing:" in black, the seconds in bold blue before the unit, "s" at the right.
void fwform_draw_time_cell(Uimage* image, _Stb_Cell** cells, std::uint16_t index, std::uint32_t seconds);
// The phase cell's frame: the text area left of the 11-pixel lamp.
GRect fwform_phase_text_area(const StbCellPaint& p);

extern const char* const fwform_dashes;  // "-----"
