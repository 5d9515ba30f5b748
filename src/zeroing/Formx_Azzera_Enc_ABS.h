#pragma once
// Absolute-encoder zeroing wizard (serial absolute encoder, feedback type 3): starts
// and stops the drive's zeroing (command 9), watches it through query 10 and shows the
// current, the offset and electrical angle and a picture of rotor, encoder segments
// and offset. Its service panel with the procedure code and the step counter stays
// visible.
#include <cstdint>

#include "zeroing/Azzera_wizard.h"

class TForm_Azzera_Enc_ABS : public TForm_Azzera_Base {
    Q_OBJECT
public:
    TForm_Azzera_Enc_ABS(QWidget* owner, const AzzeraFamily& family);
    ~TForm_Azzera_Enc_ABS() override;

    void FormCreate();
    void FormShow();
    void FormClose();

protected:
    void showEvent(QShowEvent* e) override;
};

// Set while the window exists.
extern TForm_Azzera_Enc_ABS* Form_Azzera_Enc_ABS;

void azzera_abs_set_texts(TForm_Azzera_Enc_ABS& w);
void azzera_abs_show_values();
void azzera_abs_paint(TForm_Azzera_Enc_ABS& w, std::uint8_t step, std::uint16_t angle, std::uint16_t offset,
                      bool highlight);
