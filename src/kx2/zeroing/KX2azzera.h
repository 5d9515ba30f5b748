#pragma once
// Encoder zeroing of the KX2 drive: the family record the shared settings dialog and
// wizards run on (link, status record, image fields), the windows made with it, and the
// zeroing command of the main window.
#include <cstdint>

#include "core/Stbarx.h"
#include "zeroing/Formx_Azzera_Enc.h"
#include "zeroing/Formx_Azzera_Enc_ABS.h"
#include "zeroing/Formx_Azzera_Enc_Ck.h"

class QWidget;

// What the windows of the zeroing take from the main window and the pages, which sit
// above this library; each is optional (null: nothing to do).
struct KX2AzzeraHooks {
    StbDrawFn draw_com_state = nullptr;    // link-state cell of the status bars
    StbDrawFn draw_alarm_state = nullptr;  // alarm-state cell
    void (*open_terminal)(QWidget* owner) = nullptr;
    void (*show_hall_offset)(int image) = nullptr;  // feedback page's hall-offset edit, while the page exists
    void (*show_motor_data)(int image) = nullptr;   // motor page's first data tab, while the page exists
};
extern KX2AzzeraHooks KX2azzera_hooks;

// The KX2 drive for the shared zeroing windows.
extern const AzzeraFamily KX2azzera_family;

class TKX2Form_Azzera_Enc : public TForm_Azzera_Enc {
public:
    explicit TKX2Form_Azzera_Enc(QWidget* owner) : TForm_Azzera_Enc(owner, KX2azzera_family) {}
};
class TKX2Form_Azzera_Enc_ABS : public TForm_Azzera_Enc_ABS {
public:
    explicit TKX2Form_Azzera_Enc_ABS(QWidget* owner) : TForm_Azzera_Enc_ABS(owner, KX2azzera_family) {}
};
class TKX2Form_Azzera_Enc_Ck : public TForm_Azzera_Enc_Ck {
public:
    explicit TKX2Form_Azzera_Enc_Ck(QWidget* owner) : TForm_Azzera_Enc_Ck(owner, KX2azzera_family) {}
};

// Hall inputs of the drive status as a number 0..7 (C bit 2, B bit 1, A bit 0).
unsigned KX2azzera_hall_index();

// State of the drive the zeroing windows act on.
bool KX2azzera_drive_answers();  // a compatible drive answers on the link
bool KX2azzera_drive_powered();  // status bit 5
std::uint32_t KX2azzera_alarm_word();
bool KX2azzera_service_access();  // the service access of the password dialog

// The zeroing command: with a compatible drive and the service access, warns of an
// active alarm; otherwise shows the settings dialog and, when it returned OK and there
// is still no alarm, the wizard of the drive's feedback type (1 and 2 incremental,
// 3 absolute). Other feedback types are refused with a message.
void KX2azzera_open(QWidget* owner);
