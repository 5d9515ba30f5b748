#pragma once
// KX1 advanced setup page: size name, voltage class and software version of the
// connected drive, read only.
#include <cstdint>

#include "kx1/pages/KX1Frm_util.h"

class QLabel;

class KX1setup_avanzato_page : public KX1hand_page {
public:
    explicit KX1setup_avanzato_page(int image);

    void show_values() override;
    void set_texts() override;
    void refresh_all() override;

    QLabel* Panel_taglia_drive = nullptr;
    QLabel* Panel_nome_taglia_corrente = nullptr;
    QLabel* Panel_taglia_tensione = nullptr;
    QLabel* Panel_nome_taglia_tensione = nullptr;
    QLabel* Panel_software_drive = nullptr;
    QLabel* Panel_VerSF = nullptr;
    QTimer* Timer_monitor_seriale = nullptr;  // 300 ms

protected:
    // One period of the identification monitor (the page's own timer, every 300 ms): the
    // drive page fills its values once the drive is identified and blanks them when it
    // is no longer.
    void on_tick() override;

private:
    void show_version();
    bool shown_ = false;
};

Vpage* KX1setup_avanzato_make(const _Page_Node* node, int image);
