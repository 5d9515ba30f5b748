#pragma once
// What the two KX1 DS301 PDO map pages share: four tabs, one per PDO, each with the
// COB-ID, the transmission type and its class, (transmit PDOs) the inhibit time, the
// number of mapped objects and the grid of the eight mapping entries. Nothing is
// editable; only the PDO of the selected tab is polled.
#include "canopen/Ds301.h"
#include "kx1/fieldbus/KX1Frm_CanDS301.h"

class QTabWidget;

// The controls and image offsets of one PDO.
struct KX1pdo_tab {
    QWidget* sheet = nullptr;
    Upanel *cob_id_str = nullptr, *transmission_type_str = nullptr, *inhibit_time_str = nullptr, *number_str = nullptr;
    QLabel *cob_id_dat = nullptr, *transmission_type_dat = nullptr, *inhibit_time_dat = nullptr, *number_dat = nullptr;
    QGroupBox* list_box = nullptr;
    Can_grid* grid = nullptr;
    std::size_t cob_id = 0, type = 0, inhibit = 0, count = 0, map = 0;  // image offsets
};

class KX1pdo_map_page : public KX1ds301_page {
public:
    // Transmit (1800h/1A00h) or receive (1400h/1600h) PDOs.
    KX1pdo_map_page(int image, bool transmit);

    const bool transmit;
    QTabWidget* PageControl = nullptr;
    KX1pdo_tab pdo[4];

    void show_values() override;
    void set_texts() override;
    void set_edit_state(std::uint8_t) override {}
    void tick() override;

    // Entry k (1..8) of PDO n (0..3) in the page's image.
    std::uint32_t entry(int n, int k) const;
    // Inhibit time in ms (units of 100 us) with one decimal.
    static QString inhibit_text(std::uint16_t units);
};

// The receive and the transmit PDO map page.
template <bool Transmit>
class KX1pdo_map : public KX1pdo_map_page {
public:
    explicit KX1pdo_map(int image) : KX1pdo_map_page(image, Transmit) {}
};
using TKX1Frame_CanDS301_RPDO_Map = KX1pdo_map<false>;
using TKX1Frame_CanDS301_TPDO_Map = KX1pdo_map<true>;

// Factories of the pages' tree nodes.
Vpage* KX1ds301_rpdo_make(const _Page_Node* node, int image);
Vpage* KX1ds301_tpdo_make(const _Page_Node* node, int image);
