#pragma once
// KX1 advanced setup page: size name, voltage class and software version of the
// connected drive, read only.
#include <cstdint>

#include "core/Vpage.h"

class QGroupBox;
class QLabel;
class QTimer;

class KX1setup_avanzato_page : public Vpage {
public:
    explicit KX1setup_avanzato_page(int image);

    void show_values() override;
    void set_texts() override;
    void set_edit_state(std::uint8_t edit_state) override;
    void refresh_all() override;

    // One period of the identification monitor (public for tests, which drive time
    // themselves): the drive page fills its values once the drive is identified and
    // blanks them when it is no longer.
    void tick();

    QGroupBox* GroupBox_setup = nullptr;
    QLabel* Panel_taglia_drive = nullptr;
    QLabel* Panel_nome_taglia_corrente = nullptr;
    QLabel* Panel_taglia_tensione = nullptr;
    QLabel* Panel_nome_taglia_tensione = nullptr;
    QLabel* Panel_software_drive = nullptr;
    QLabel* Panel_VerSF = nullptr;
    QTimer* Timer_monitor_seriale = nullptr;  // 300 ms

private:
    void show_version();
    bool shown_ = false;
};

Vpage* KX1setup_avanzato_make(const _Page_Node* node, int image);
