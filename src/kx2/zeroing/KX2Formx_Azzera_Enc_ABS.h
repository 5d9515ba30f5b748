#pragma once
// Absolute-encoder zeroing wizard (serial absolute encoder, feedback type 3): starts
// and stops the drive's zeroing (command 9), watches it through query 10 and shows the
// current, the offset and electrical angle and a picture of rotor, encoder segments
// and offset. Its service panel with the procedure code and the step counter stays
// visible.
#include <cstdint>

#include "kx2/zeroing/KX2azzera_wizard.h"

class TKX2Form_Azzera_Enc_ABS : public TKX2Form_Azzera_Base {
    Q_OBJECT
public:
    explicit TKX2Form_Azzera_Enc_ABS(QWidget* owner);
    ~TKX2Form_Azzera_Enc_ABS() override;

    void FormCreate();
    void FormShow();
    void FormClose();

protected:
    void showEvent(QShowEvent* e) override;
};

// Set while the window exists.
extern TKX2Form_Azzera_Enc_ABS* KX2Form_Azzera_Enc_ABS;

void KX2azzera_abs_set_texts(TKX2Form_Azzera_Enc_ABS& w);
void KX2azzera_abs_show_values();
void KX2azzera_abs_paint(TKX2Form_Azzera_Enc_ABS& w, std::uint8_t step, std::uint16_t angle, std::uint16_t offset,
                         bool highlight);
