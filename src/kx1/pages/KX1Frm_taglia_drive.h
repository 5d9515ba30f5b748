#pragma once
// KX1 drive-size page (Reserved Setup): the image's size and voltage class, the sizes
// of the active list from which a size can be set, and the drive's I2t time, I2t
// frequency limit and over-temperature alarm.
#include <QString>
#include <cstdint>

#include "kx1/pages/KX1Frm_util.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;
class Upanel;
template <class T>
class MemoUpDwx;

class KX1taglia_page : public KX1hand_page {
public:
    explicit KX1taglia_page(int image);
    ~KX1taglia_page() override;

    void show_values() override;
    void set_texts() override;

    // Sets the size of the grid's current row in the page's image.
    void set_size();

    QLabel* Panel_taglia_drive = nullptr;
    QLabel* Panel_nome_taglia_corrente = nullptr;
    QLabel* Panel_num_taglia_corrente = nullptr;
    QLabel* Panel_tens_rete = nullptr;
    QLabel* Panel_tensione_drive = nullptr;
    QGroupBox* GroupBox_lista_taglia_correnti = nullptr;
    QWidget* Panel_taglia_corrente = nullptr;  // holds the grid
    QTableWidget* StringGrid_taglia_corrente = nullptr;
    QWidget* ControlBar_set_taglia_cor = nullptr;
    QPushButton* BitBtn_carica_drive = nullptr;
    QLabel* Panel_taglia_corrente_select = nullptr;
    QLabel* Panel_num_taglia_corrente_select = nullptr;
    Upanel* FlowPanel_time_i2t_drive = nullptr;
    Upanel* FlowPanel_lim_freq_I2t = nullptr;
    Upanel* FlowPanel_overtemp_alarm = nullptr;
    MemoUpDwx<std::uint16_t>* edit[3] = {};  // I2t time, I2t frequency limit, over-temperature
    QTimer* Timer_ctrl = nullptr;

protected:
    void on_edit_state(std::uint8_t edit_state) override;

private:
    void fill_grid();
    void show_selection();
};

Vpage* KX1taglia_make(const _Page_Node* node, int image);
// The page shown for an image, or null.
KX1taglia_page* KX1taglia_of(int image);
// Voltage-class text of a drive line, empty for a class without one.
QString KX1taglia_voltage_text(unsigned line, unsigned voltage_class);
