#pragma once
// Shared part of the factor result dialogs of both families: the three factors computed
// from the factor-tool record of the current image index, and their update into the
// image and, for the connected drive, into the drive (six writes, then a wait for the
// queue). A family's dialog answers the questions about its link and image.
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdint>

#include "factor/Factor_tool.h"
#include "platform/Ucontrols.h"

class Fct_tool_dialog : public QDialog {
public:
    // Captions, then the three factors (a factor that cannot be formed shows its
    // overflow text and blocks the update).
    void FormShow();
    void Timer_monitor_serialeTimer();
    void BitBtn_aggiornaClick();
    void BitBtn_closeClick() { reject(); }

    // Whether the update may run now: every factor formed and, for the connected
    // drive, its image read (also while the fieldbus master controls the drive: the
    // six writes go out, and the page shows them through its refresh).
    bool update_allowed() const;

    QLabel* values[6] = {};  // numerator and divisor of position, velocity, acceleration
    QPushButton *BitBtn_aggiorna = nullptr, *BitBtn_close = nullptr;
    QTimer* Timer_monitor_seriale = nullptr;
    bool formed[3] = {};

protected:
    // The page's group box goes on top of `rows`; the derived constructor calls FormShow().
    explicit Fct_tool_dialog(QWidget* owner);
    void showEvent(QShowEvent* e) override;
    // Window and group captions in the current language for image index i.
    virtual void set_captions(int i) = 0;
    // The page after an update: image 1 after storing; image 0 after the writes,
    // when `redraw_page_after_send()` says the page's refresh would not show them.
    virtual void redraw_page(int image) = 0;
    virtual bool redraw_page_after_send() const = 0;

    // The family: its results record, image index shown, motor type of an image, the
    // link's state, the six target fields.
    virtual _Fct_Res& results() const = 0;
    virtual int current_image() const = 0;
    virtual std::uint16_t motor_type(int image) const = 0;
    virtual bool drive_connected() const = 0;
    virtual bool drive_enabled() const = 0;
    virtual bool image_read() const = 0;
    // The six values into the image (image 0 under the link's lock).
    virtual void store(int image, const std::uint32_t (&v)[6]) = 0;
    // Queues the write of factor k of image 0.
    virtual void send(int k) = 0;
    // The transfer wait until fewer than `frames` frames are queued; true when the
    // queue drained while the drive stayed connected.
    virtual bool wait_send(int frames) = 0;

    QVBoxLayout* rows = nullptr;

    // The rows of the value panels in the dialog's group box `box`, each value right-aligned
    // in its sunken panel: six caption panels "Panel_<name>_str" (pos_factor_num ..
    // acc_factor_den) holding their value panel "Panel_<name>"; or the three DS402 rows,
    // a caption panel per factor (Panel_position_factor, Panel_vel_enc_factor,
    // Panel_accel_factor) over its numerator and "Feed" / "Div" value panels.
    void add_six_rows(QGroupBox* box, Upanel* (&captions)[6]);
    void add_ds402_rows(QGroupBox* box, Upanel* (&captions)[3]);

private:
    bool shown_ = false;
};
