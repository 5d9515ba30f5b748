#pragma once
// Incremental-encoder zeroing wizard (feedback type 1, encoder with halls; type 2,
// halls only): starts and stops the drive's zeroing (command 7), watches it through
// query 8 and shows the current, the offset and electrical angle, the hall inputs and
// a picture of rotor, hall sectors and offset. With halls only it offers the hall
// offset as an edit written to the drive at once, locked as the edit state says.
#include <QTableWidget>
#include <cstdint>

#include "controls/MemoUpDwx.h"
#include "zeroing/Azzera_wizard.h"

class TForm_Azzera_Enc : public TForm_Azzera_Base {
    Q_OBJECT
public:
    TForm_Azzera_Enc(QWidget* owner, const AzzeraFamily& family);
    ~TForm_Azzera_Enc() override;

    QTableWidget* StringGrid_encoder_and_hall_indice_hall;
    Upanel* Panel_encoder_and_hall_indice_hall;
    QLabel* Panel_encoder_and_hall_indice_hall_dat;
    Upanel* FlowPanel_encoder_offset_only_halls;
    MemoUpDwx<std::uint16_t>* edit_hall_offset = nullptr;

    std::uint16_t cached_hall = 0;
    std::uint16_t offset_at_open = 0;
    int edit_state_shown = -1;  // edit-state byte the offset edit was last coloured for

    void FormCreate();
    void FormShow();
    void FormClose();
    void StringGrid_encoder_and_hall_indice_hallDrawCell();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int result) override;
};

// Set while the window exists.
extern TForm_Azzera_Enc* Form_Azzera_Enc;

void azzera_enc_set_texts(TForm_Azzera_Enc& w);
void azzera_enc_monitor_step(TForm_Azzera_Enc& w);
void azzera_enc_show_values();
void azzera_enc_paint(TForm_Azzera_Enc& w, unsigned hall_index, std::uint16_t angle, std::uint16_t offset,
                      bool highlight);
