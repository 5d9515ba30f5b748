#pragma once
// Incremental-encoder zeroing wizard (feedback type 1, encoder with halls; type 2,
// halls only): starts and stops the drive's zeroing (command 7), watches it through
// query 8 and shows the current, the offset and electrical angle, the hall inputs and
// a picture of rotor, hall sectors and offset. With halls only it offers the hall
// offset as an edit written to the drive at once.
#include <QTableWidget>
#include <cstdint>

#include "controls/MemoUpDwx.h"
#include "kx2/zeroing/KX2azzera_wizard.h"

class TKX2Form_Azzera_Enc : public TKX2Form_Azzera_Base {
    Q_OBJECT
public:
    explicit TKX2Form_Azzera_Enc(QWidget* owner);
    ~TKX2Form_Azzera_Enc() override;

    QTableWidget* StringGrid_encoder_and_hall_indice_hall;
    Upanel* Panel_encoder_and_hall_indice_hall;
    QLabel* Panel_encoder_and_hall_indice_hall_dat;
    Upanel* FlowPanel_encoder_offset_only_halls;
    MemoUpDwx<std::uint16_t>* edit_hall_offset = nullptr;

    std::uint16_t cached_hall = 0;
    std::uint16_t offset_at_open = 0;

    void FormCreate();
    void FormShow();
    void FormClose();
    void StringGrid_encoder_and_hall_indice_hallDrawCell();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int result) override;
};

// Set while the window exists.
extern TKX2Form_Azzera_Enc* KX2Form_Azzera_Enc;

void KX2azzera_enc_set_texts(TKX2Form_Azzera_Enc& w);
void KX2azzera_enc_monitor_step(TKX2Form_Azzera_Enc& w);
void KX2azzera_enc_show_values();
void KX2azzera_enc_paint(TKX2Form_Azzera_Enc& w, unsigned hall_index, std::uint16_t angle, std::uint16_t offset,
                         bool highlight);
// Hall inputs of the drive status as a number 0..7 (C bit 2, B bit 1, A bit 0).
unsigned KX2azzera_hall_index();
