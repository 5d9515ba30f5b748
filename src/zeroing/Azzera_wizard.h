#pragma once
// What the incremental and the absolute zeroing wizards share: the controls, the
// current bar, the prompts, the 1 ms monitor tick with its link supervision, the
// button rules and the progress bar. The two windows differ in the drive codes and in
// their read-outs and pictures, which the kind record names; the drive family in its
// link and image, which the family record names.
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <cstdint>

#include "platform/Ucontrols.h"
#include "zeroing/Azzera.h"

class Uimage;
class TForm_Azzera_Base;

struct AzzeraKind {
    std::uint8_t start_code;    // drive command that starts the procedure (value 1)
    std::uint8_t stop_code;     // drive command of Stop (value 0)
    std::uint8_t close_code;    // drive command sent when the window closes while running (value 0)
    std::uint8_t query;         // monitor query sub-code
    std::uint8_t running_code;  // procedure code while the drive runs it
    std::uint8_t in_position;   // step counter from which the rotor is in position
    void (*show_values)(TForm_Azzera_Base& w);
    void (*after_loss)(TForm_Azzera_Base& w);  // a run ended by a link loss, before show_values
    void (*after_tick)(TForm_Azzera_Base& w);  // the window's own part of the monitor tick
};

class TForm_Azzera_Base : public QDialog {
    Q_OBJECT
public:
    TForm_Azzera_Base(QWidget* owner, const AzzeraKind& kind, const AzzeraFamily& family);
    ~TForm_Azzera_Base() override;

    QGroupBox* GroupBox_azzera;
    Uimage* Image_encoder_and_hall;
    Uimage* Image_bar_current;
    QWidget* Panel_buttons;
    QPushButton* BitBtn_start;
    QPushButton* BitBtn_stop;
    QPushButton* BitBtn_close;
    Upanel* Panel_offset_sensor;
    QLabel* Panel_offset_pos_sensor_count;
    QLabel* Panel_offset_pos_sensor_grad;
    Upanel* Panel_angolo_elettrico;
    QLabel* Panel_angolo_elettrico_count;
    QLabel* Panel_angolo_elettrico_grad;
    QProgressBar* ProgressBar_tar_sensor;
    QTextEdit* RichEdit_taratura;
    QWidget* Panel_debx;  // service panel
    QPushButton* BitBtn_F1;
    QPushButton* BitBtn_F2;
    QPushButton* BitBtn_Terminal;
    QLabel* Panel_deb1;
    QLabel* Panel_deb2;
    QLabel* Panel_deb3;
    QWidget* PanelTar_Pos_SensorStb;
    QTimer* Timer_monitor_seriale;  // 1 ms, always running

    const AzzeraKind& kind;
    const AzzeraFamily& family;

    // Window state.
    bool running = false;
    bool monitor_ran = false;
    std::uint32_t last_link_ok = 0;
    std::uint32_t last_progress = 0;
    std::uint32_t last_blink = 0;
    bool blink_bit = false;
    bool completion_bit = false;
    std::int16_t shown_current = 0;
    std::uint16_t cached_offset = 0;
    std::uint16_t cached_angle = 0;

    void BitBtn_startClick();
    void BitBtn_stopClick();
    void BitBtn_TerminalClick();
    void monitor_step();
    void draw_current_bar(std::int16_t current);

    // Prompts of the text box.
    enum class Prompt { none, waiting, waiting_blank, in_position, stopped, incomplete };
    void show_prompt(Prompt p);
    Prompt prompt() const { return prompt_; }

    // The monitor data of this window's query.
    AzzeraMonitor monitor() const { return family.monitor(kind.query); }
    void clear_monitor() { family.clear_monitor(kind.query, false); }

protected:
    // Shared part of the show handler: caches, monitor area, current bar. The windows
    // call it from their own FormShow.
    void show_common();
    // Shared part of the close handler.
    void close_common();
    void done(int result) override;
    // Enter presses Start (the default button), Esc presses Stop and never closes the
    // window (the window's Esc shortcut takes the key first while the window is active).
    void keyPressEvent(QKeyEvent* e) override;
    Stbarx* bar_ = nullptr;
    bool closed_ = false;

private:
    void link_loss();
    void set_enabled_if_differs(QWidget* w, bool on);
    Prompt prompt_ = Prompt::none;
};

// Deletes a window's edit: a memo that holds the focus loses it first, while it is
// whole (its exit handler then commits what was typed, as leaving the edit does).
template <class Edit>
void azzera_delete_edit(Edit*& edit)
{
    if (!edit)
        return;
    if (edit->memo->hasFocus())
        edit->memo->clearFocus();
    delete edit;
    edit = nullptr;
}

// Shared texts of the two wizards (caption, group, panels, Close).
void azzera_set_common_texts(TForm_Azzera_Base& w);
