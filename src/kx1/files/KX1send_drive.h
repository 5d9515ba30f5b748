#pragma once
// The KX1 send dialogs that wait for the user's button:
// - TKX1Form_send_drive sends the image block set up in the link's block-write record
//   (bytes 28..2407, first piece with flags 9) when "Invia Dati" is pressed, follows
//   the drive's write progress and runs the caller's completion routine once when the
//   drive reports the write finished;
// - TKX1Form_send_motor sends a 60-byte motor set in one command-9 frame and, when the
//   drive has written it, takes it into image 0.
// A dialog closed while its send is under way waits for the queued pieces to go out
// and reads the drive's image again, so that image 0 holds what the drive holds.
#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>

#include "core/Graph_draw.h"
#include "kx1/files/Kx1files.h"
#include "kx1/KX1first_show.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QTextEdit;
class QTimer;
class Stbarx;
class Uimage;

class TKX1Form_send_base : public KX1first_show<QDialog> {
    Q_OBJECT
public:
    TKX1Form_send_base(QWidget* owner, bool motor);
    ~TKX1Form_send_base() override;

    QLabel* Panel_dat_send = nullptr;
    QGroupBox* GroupBox_attenzione = nullptr;
    QTextEdit* RichEdit_dialog = nullptr;
    Uimage* Image_cgauge = nullptr;
    QWidget* Panel_buttons = nullptr;
    QPushButton* start_button = nullptr;  // BitBtn_send_all or BitBtn_continua
    QPushButton* BitBtn_close = nullptr;
    QWidget* status_panel = nullptr;  // PanelSend_DRVStb or PanelSend_MOTStb
    QTimer* Timer_monitor_seriale = nullptr;

    _Prog_Panel progress;
    bool sending = false;
    bool link_mark = true;  // the link was compatible at the last tick
    std::uint16_t target = 0;

    // The caller's warning lines; line 1 becomes the state text of the send.
    void set_lines(const QStringList& lines, std::uint32_t colour, bool bold);
    QString line(int n) const;

    void FormShow() override;
    void start_click();
    void BitBtn_closeClick();
    // One tick of the timer.
    void Timer_monitor_serialeTimer();
    // Every way of closing (button, title bar, Escape) ends a running send early.
    void done(int result) override;

protected:
    virtual void start_send() = 0;
    virtual void on_finished() = 0;

private:
    bool motor_;
    std::uint32_t drawn_done_ = 0xFFFFFFFF;
    QStringList lines_;
    std::uint32_t colour_ = 0;
    bool bold_ = false;
    Stbarx* bar_ = nullptr;
    void render();
    void set_state_line(const QString& text, std::uint32_t colour);
    void end_early();
};

class TKX1Form_send_drive : public TKX1Form_send_base {
    Q_OBJECT
public:
    explicit TKX1Form_send_drive(QWidget* owner);
    QPushButton* BitBtn_send_all = nullptr;
    QWidget* PanelSend_DRVStb = nullptr;
    // Called once when the drive reports the whole block written.
    std::function<void()> completion;
    // The block is the whole image from offset 0 with its own size code (set up by
    // KX1main_prepare_send_image): the size code is not written before it.
    bool whole_image = false;

protected:
    void start_send() override;
    void on_finished() override;
};

class TKX1Form_send_motor : public TKX1Form_send_base {
    Q_OBJECT
public:
    explicit TKX1Form_send_motor(QWidget* owner);
    QPushButton* BitBtn_continua = nullptr;
    QWidget* PanelSend_MOTStb = nullptr;
    // The motor set in the PC's byte order: sent (swapped) and taken into image 0.
    _Kx1_Mot motor{};

protected:
    void start_send() override;
    void on_finished() override;
};

// Shows the drive dialog for the block set up by KX1send_prepare_image with the title,
// the two warning lines (bold red) and the completion routine; modal, freed after.
int KX1send_drive_show(QWidget* parent, const QString& title, const QStringList& lines,
                       std::function<void()> completion);
// The same for the whole image set up by KX1main_prepare_send_image (stored-data
// recovery).
int KX1send_whole_image_show(QWidget* parent, const QString& title, const QStringList& lines,
                             std::function<void()> completion);
// Shows the motor dialog for a motor set (PC byte order); modal, freed after.
int KX1send_motor_show(QWidget* parent, const QString& title, const QStringList& lines, const _Kx1_Mot& motor);

// The open dialogs (null when none).
extern TKX1Form_send_drive* KX1Form_send_drive;
extern TKX1Form_send_motor* KX1Form_send_motor;
