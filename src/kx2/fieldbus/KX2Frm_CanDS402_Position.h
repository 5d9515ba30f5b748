#pragma once
// CANopen (and EtherCAT) DS402 positioner page: target position, profile velocity,
// acceleration, deceleration, profile type and rounding (jerk or smoothing time), with
// the drive's demand, measured and error positions shown live. Also the flag byte
// shared by the three positioner pages.
#include <QTabWidget>

#include "kx2/fieldbus/Kx2fbpage.h"

// Flag byte shared by the positioner pages (201Ah) and its bits.
constexpr std::size_t KX2POS_OFF_FLAGS = 7185;
constexpr unsigned KX2POS_BIT_LIMITS = 0, KX2POS_BIT_TORQUE_LIMIT = 1, KX2POS_BIT_ROUNDING_TIME = 2,
                   KX2POS_BIT_INPUT_X = 3;

// The flag byte as two hexadecimal digits and "h".
QString KX2pos_flags_hex(std::uint8_t flags);
// One bit of the flag byte of an image changed by the user, the other bits kept; for
// image 0 the byte is sent. Returns the new byte.
std::uint8_t KX2pos_set_flag(int image, unsigned bit, bool on);
// Image 0: the polled flag byte taken when it differs; true when it did (call under
// the link's data lock).
bool KX2pos_take_flags();
// Profile type (6086h) and the item of the profile combo: -1, 0, 3 are items 0, 1, 2;
// any other value has no item (-1).
int KX2pos_profile_item(int value);
// The value of a profile item (0 for no item).
int KX2pos_profile_value(int item);
// The measured position (6064h) and, where a page has it, the position error (60F4h):
// shown from the drive on image 0 of a DS402 drive, as dashes in the file window; true
// when image 0 shows them (the page's objects are then resolved by the caller).
bool KX2pos_show_live(int image, QLabel* measured, QLabel* error);
// The same values updated as they change (under the link's data lock).
void KX2pos_update_live(QLabel* measured, QLabel* error);
// Their object labels.
void KX2pos_label_live(int image, QWidget* measured, QWidget* error);

class TKX2Frame_CanDS402_Position : public TKX2Frame_fbus {
public:
    explicit TKX2Frame_CanDS402_Position(int image);

    QGroupBox *GroupBox_DS402_Position = nullptr, *GroupBox_rounding = nullptr;
    QTabWidget* PageControl_pos = nullptr;
    QWidget *TabSheet_pos_dat = nullptr, *TabSheet_pos_view = nullptr;
    Kx2fb_combo *pos_type_profilo = nullptr, *pos_jerk_time = nullptr;
    QLabel* Panel_flgx_pos_jerk_time = nullptr;
    Kx2fb_edit *pos_rif = nullptr, *pos_speed = nullptr, *pos_accel = nullptr, *pos_decel = nullptr,
               *pos_jerk = nullptr, *pos_time_smooth = nullptr;
    // Live values: demand (6062h), demand in increments (60FCh), demand * (6063h) on the
    // "Dati" tab; measured (6064h), error (60F4h), velocity offset (60B1h) below.
    Upanel* live_str[6] = {};
    QLabel* live_dat[6] = {};

    void ComboBox_pos_type_profiloChange();
    void ComboBox_pos_jerk_timeChange();
    void TabSheet_pos_datShow();
    void show_values() override;
    void set_texts() override;
    void set_edit_state(std::uint8_t edit_state) override;
    void tick() override;

private:
    void show_profile();
    void show_rounding();
};

Vpage* KX2can_position_make(const _Page_Node* node, int image);
