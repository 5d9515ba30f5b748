// Modbus state page ("ModBus", root of the Modbus subtree): the Modbus state drawing
// with the drive's control and status words from the status record. It polls nothing.
#include "controls/Parctl.h"
#include "core/Messaggi.h"
#include "kx1/blocks/Kx1blocks_stm.h"
#include "kx1/blocks/KX1pagedesc.h"
#include "kx1/fieldbus/KX1fieldbus.h"
#include "kx1/fieldbus/Kx1fbpage.h"
#include "model/Busstm.h"

namespace {
// Supplies the Modbus side of the shared state page: when the status word changes,
// Kx1fb_state_page has this class turn it into a state number, draw that state and name it. The
// table is indexed by that number, so its order is the state numbering: state 3 gives "Operation
// enabled", state 7 "Fault". Adding a state means changing the table size and the bound in
// KX1mdb_stm_state_name() together.
Msg3 txt_states[8] = {
    {"Start", "Start", "Start"},
    {"Potenza Off", "Switch on disabled", "Switch on disabled"},
    {"Potenza On", "Switched on", "Switched on"},
    {"Modo Operativo On", "Operation enabled", "Op\u00e9ration a permis \u00e0"},
    {"Rampa decelerazione", "Ramp stop active", "Rampe stop actif"},
    {"Rampa Halt", "Ramp halt active", "Rampe arr\u00eater actif"},
    {"Fault reaction", "Fault reaction", "R\u00e9action d\u00e9faut"},
    {"Fault", "Fault", "Fault"},
};

constexpr Pagedesc page_desc = kx1_desc("TKX1Frame_mdb_stm", "GroupBox_state_machine", kx1fb::state_machine_title);

class Mdb_stm_page : public Kx1fb_state_page {
public:
    explicit Mdb_stm_page(int image)
        : Kx1fb_state_page(page_desc, image, "Panel_mdb_control_word", "Panel_mdb_status_word")
    {}

protected:
    int state_of(std::uint16_t status) const override { return KX1mdb_stm_state(status); }
    QString state_name(int state) const override { return KX1mdb_stm_state_name(state); }
    void draw_state(int state, bool online) override
    {
        // The base's offline() arrives here as state 0 with online false, so the flag alone
        // separates that from a real state 0.
        KX1blk_show_mdb_state(Image_block_control, std::uint16_t(state), online ? 1 : 0);
    }
};
}  // namespace

QString KX1mdb_stm_state_name(int state) { return state >= 0 && state < 8 ? msg3(txt_states[state]) : QString(); }

Vpage* KX1mdb_stm_make(const _Page_Node*, int image) { return new Mdb_stm_page(image); }
