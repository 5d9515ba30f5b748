#pragma once
// Cogging acquisition: starts the drive's procedure (command 8), follows its zero
// search and acquisition through query 9 every millisecond, and shows the table in a
// grid and a light chart as it arrives in image 0.
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <cstdint>

#include "platform/Ucontrols.h"

class DiagramxLt;
class Stbarx;
class Uimage;

class TKX2Form_tar_cog : public QDialog {
    Q_OBJECT
public:
    explicit TKX2Form_tar_cog(QWidget* owner);
    ~TKX2Form_tar_cog() override;

    QGroupBox* GroupBox_cog;
    Uimage* Image_rotor;
    Upanel* Panel_pos;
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

    bool running = false;
    bool monitor_ran = false;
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

private:
    void FormClose();
    void text_box(const QStringList& lines, const QColor& colour, bool bold, int size, QPalette::ColorRole bg,
                  Prompt p);
    void draw_rotor(std::uint16_t angle, unsigned flags);
    Stbarx* bar_ = nullptr;
    bool closed_ = false;
    Prompt prompt_ = Prompt::none;
};

extern TKX2Form_tar_cog* KX2Form_tar_cog;
void KX2tar_cog_set_texts(TKX2Form_tar_cog* form);
