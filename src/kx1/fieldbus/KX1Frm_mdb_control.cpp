// Modbus control-type page ("Control Set"): the Modbus control type with the control
// diagram of that type; the diagram follows the type and the settings it shows when the
// drive changes them.
#include <QComboBox>

#include "controls/Utxgraph.h"
#include "core/Linkedit.h"
#include "kx1/blocks/KX1Frm_blocks.h"
#include "kx1/blocks/Kx1blocks.h"
#include "kx1/blocks/KX1pagedesc.h"
#include "kx1/fieldbus/KX1fieldbus.h"
#include "kx1/fieldbus/Kx1fbpage.h"

namespace {
const char* const t_control_set[3] = {"Tipo Controllo", "Control Set", "Type Commande"};
const char* const type_items[12] = {"[0]Velocit\u00e0",  "[0]Speed",         "[0]Vitesse",
                                    "[1]Coppia",         "[1]Torque",        "[1]Couple",
                                    "[2]Asse Elettrico", "[2]Electric Axis", "[2]Axe \u00c9lectrique",
                                    "[3]Posizionatore",  "[3]Position",      "[3]Positionneur"};
constexpr Pagerow rows[] = {
    kx1_combo("Panel_type_control", "ComboBox_type_control", KX1BLK_MDB_CONTROL, type_items, 4, 200, ROW_POLL),
};
constexpr Pagedesc page_desc = kx1_desc("TKX1Frame_mdb_control", "GroupBox_mdb_control", t_control_set, rows);
// The settings the diagrams show, in the order of the read group.
constexpr std::uint16_t diagram_fields[5] = {KX1BLK_SPEED_SWITCHES, KX1BLK_TORQUE_SOURCE, KX1BLK_MAIN_SOURCE,
                                             KX1BLK_AUX_USE, KX1BLK_FILTERS};

class Mdb_control_page : public KX1blk_control_page {
public:
    explicit Mdb_control_page(int image) : KX1blk_control_page(page_desc, image, KX1BLK_MDB_CONTROL, 1)
    {
        for (std::uint16_t f : diagram_fields)
            add_rt_poll(kx1fb::img(0) + f, kx1fb::polled() + f);
    }

protected:
    void on_show() override
    {
        KX1blk_control_page::on_show();
        drawn_type_ = kx1fb::rd16(image(), KX1BLK_MDB_CONTROL);
        for (int i = 0; i < 5; ++i)
            shadow_[i] = kx1fb::rd16(0, diagram_fields[i]);
    }
    void on_texts() override
    {
        utxgraph_set_par_label(kx1fb::img(image()) + KX1BLK_MDB_CONTROL, host("Panel_type_control"), image());
        KX1blk_control_page::on_texts();
    }
    void on_edit_state(std::uint8_t edit_state) override
    {
        void* field = kx1fb::img(0) + KX1BLK_MDB_CONTROL;
        utxgraph_set_par_state_label(field, combo(), host("Panel_type_control"), edit_state);
        KX1blk_draw_selection(Image_block_control, utxgraph_par_writable(field, edit_state));
    }
    void on_tick() override
    {
        // The type row took a changed type already (the generic step); the diagram fields
        // are copied together when one of them changed.
        if (!page_refresh_allowed(KX1))
            return;
        bool changed = kx1fb::rd16(0, KX1BLK_MDB_CONTROL) != drawn_type_;
        for (int i = 0; i < 5; ++i)
            if (kx1fb::rd16(kx1fb::polled() + diagram_fields[i]) != shadow_[i])
                changed = true;
        if (!changed)
            return;
        for (int i = 0; i < 5; ++i) {
            shadow_[i] = kx1fb::rd16(kx1fb::polled() + diagram_fields[i]);
            link_take_value(kx1fb::img(0) + diagram_fields[i], kx1fb::polled() + diagram_fields[i], 2);
        }
        drawn_type_ = kx1fb::rd16(0, KX1BLK_MDB_CONTROL);
        draw();
    }

private:
    std::uint16_t shadow_[5] = {};
    std::uint16_t drawn_type_ = 0;
};
}  // namespace

Vpage* KX1mdb_control_make(const _Page_Node*, int image) { return new Mdb_control_page(image); }
