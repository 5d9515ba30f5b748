#pragma once
// Encoder zeroing of the KX1 drive: the family record the shared settings dialog and
// wizards run on (serial link, status record, image 0 fields) and the windows made with
// it. The incremental wizard runs procedure code 7 and watches query group 8, the
// absolute wizard code 9 and group 10.
#include "core/Stbarx.h"
#include "zeroing/Formx_Azzera_Enc.h"
#include "zeroing/Formx_Azzera_Enc_ABS.h"
#include "zeroing/Formx_Azzera_Enc_Ck.h"

class QWidget;

// What the windows take from the KX1 main window and pages, which sit above this
// library; each is optional (null: nothing to do).
struct KX1AzzeraHooks {
    StbDrawFn draw_com_cell = nullptr;
    StbDrawFn draw_alarm_cell = nullptr;
    void (*open_terminal)(QWidget* owner) = nullptr;
    void (*show_motor_edits)(int image) = nullptr;      // motor page's edits, while it exists
    void (*show_feedback_values)(int image) = nullptr;  // feedback page, while it exists
    void (*show_hall_offset)(int image) = nullptr;      // feedback page's hall-offset edits
};
extern KX1AzzeraHooks KX1azzera_hooks;
// Runs the hook of a window that installed one; nothing when none did.
template <auto Hook, class Arg>
void KX1azzera_call(Arg arg)
{
    if (KX1azzera_hooks.*Hook)
        (KX1azzera_hooks.*Hook)(arg);
}
// Status bar of the open calibration window; the main window redraws it with its own.
extern Stbarx* KX1azzera_calib_bar;

extern const AzzeraFamily KX1azzera_family;

class TKX1Form_Azzera_Enc : public TForm_Azzera_Enc {
public:
    explicit TKX1Form_Azzera_Enc(QWidget* owner) : TForm_Azzera_Enc(owner, KX1azzera_family) {}
};
class TKX1Form_Azzera_Enc_ABS : public TForm_Azzera_Enc_ABS {
public:
    explicit TKX1Form_Azzera_Enc_ABS(QWidget* owner) : TForm_Azzera_Enc_ABS(owner, KX1azzera_family) {}
};
class TKX1Form_Azzera_Enc_Ck : public TForm_Azzera_Enc_Ck {
public:
    explicit TKX1Form_Azzera_Enc_Ck(QWidget* owner) : TForm_Azzera_Enc_Ck(owner, KX1azzera_family) {}
};

// State of the drive.
bool KX1azzera_link_up();  // link flags bit 5: a compatible drive answers
std::uint32_t KX1azzera_alarm_word();

// The zeroing buttons of the feedback page: the settings dialog, then the incremental
// and hall wizard or (absolute) the absolute-encoder wizard.
void KX1azzera_open(QWidget* owner, bool absolute);
