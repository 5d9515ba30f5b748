#pragma once
// Cogging acquisition window: starts the drive's procedure (command 8), follows its
// zero search and acquisition through query 9 every millisecond, and shows the table in
// a grid and a light chart as it arrives in image 0.
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <cstdint>

#include "feedback/Cogging.h"
#include "platform/Ucontrols.h"

class DiagramxLt;
class Stbarx;
class Uimage;

class TForm_tar_cog : public QDialog {
    Q_OBJECT
public:
    TForm_tar_cog(QWidget* owner, const CogFamily& family);
    ~TForm_tar_cog() override;

    const CogFamily& family;
    QGroupBox* GroupBox_cog;  // GroupBox_taratura_pos_sensor
    Uimage* Image_rotor;
    Upanel* Panel_pos;  // Panel_str_position
    QLabel* Panel_posizione;
    QPushButton* BitBtn_start;
    QPushButton* BitBtn_stop;
    QPushButton* BitBtn_close;
    QWidget* Panel_debug;  // service controls, hidden
    QGroupBox* GroupBox_tabella;
    QTableWidget* StringGrid_cog;
    QWidget* Panel_graph;
    QProgressBar* ProgressBar_cog;
    QTextEdit* RichEdit_taratura;
    QWidget* PanelTarCogStb;
    QTimer* Timer_monitor_seriale;  // 1 ms
    QTimer* Timer_ctrl;             // 30 ms, zero-search error
    DiagramxLt* chart = nullptr;

    enum class Prompt { none, started, phase, done, stopped, incomplete };
    Prompt prompt() const { return prompt_; }

    bool running = false;      // a run started here has not ended
    bool monitor_ran = false;  // a step ran since the last link-loss handling
    bool blink = false;
    std::uint8_t last_code = 0;
    std::uint8_t last_phase_shown = 255;
    std::uint8_t flags = 0;  // bit 0 started, 1 zero-search error, 2 error reported
    double largest = 0;
    std::uint32_t last_link_ok = 0, last_progress = 0, last_blink = 0, start_time = 0;

    void FormShow();
    void BitBtn_startClick();
    void BitBtn_stopClick();
    void Timer_monitor_serialeTimer();
    void Timer_ctrlTimer();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void FormClose();
    void text_box(const QStringList& lines, const QColor& colour, bool bold, int size, QPalette::ColorRole bg,
                  Prompt p);
    void draw_rotor(std::uint16_t angle, unsigned flags);
    Stbarx* bar_ = nullptr;
    bool closed_ = false;
    Prompt prompt_ = Prompt::none;
};

// The open acquisition window (null when none).
extern TForm_tar_cog* Form_tar_cog;
void tar_cog_set_texts(TForm_tar_cog* form);
