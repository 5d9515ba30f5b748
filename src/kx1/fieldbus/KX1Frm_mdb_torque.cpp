// Modbus torque page ("Torque"): the torque reference source (analog input or internal
// value) and its scaling.
#include <QComboBox>
#include <QTabWidget>

#include "kx1/blocks/KX1pagedesc.h"
#include "kx1/fieldbus/KX1fieldbus.h"
#include "kx1/fieldbus/Kx1fbpage.h"

namespace {
using T3 = const char* const[3];
T3 t_title = {"Riferimento Coppia", "Torque Reference", "R\u00e9f\u00e9rence Couple"};
T3 t_type = {"Tipo", "Type", "Type"};
T3 t_analog = {"Analog", "Analog", "Analog"};
T3 t_inside = {"Interna", "Interna", "Interna"};
const char* const items_source[6] = {"[0]Coppia Analogica", "[0]Analog Torque", "[0]Couple Analogique",
                                     "[1]Coppia Interna",   "[1]Inside Torque", "[1]Couple Int\u00e9rieure"};
constexpr std::uint16_t OFF_FLAGS = 792;

constexpr Pagerow rows[] = {
    kx1fb::bit_combo("Panel_tipo_coppia", "ComboBox_rif_coppia", OFF_FLAGS, 0, items_source, 2, 200, t_type),
    kx1fb::word_hex("Panel_par_cm_trq_flg", "Panel_par_cm_trq_flg_dat_rif_torque", OFF_FLAGS),
    kx1_sheet("TabSheet8", "PageControl_rif_coppia", t_analog),
    pagerow_edit("FlowPanel_coppia_analog_FS", 794, 0, 2500, 1, 60),
    pagerow_edit("FlowPanel_coppia_analog_Offset", 796, -1000, 1000, 1, 60, ROW_POLL, Valtype::I16),
    {.kind = Rowkind::End},
    kx1_sheet("TabSheet6", "PageControl_rif_coppia", t_inside),
    pagerow_edit("FlowPanel_coppia_interna", 798, -2500, 2500, 1, 60, ROW_POLL, Valtype::I16),
    {.kind = Rowkind::End},
};
constexpr Pagedesc page_desc = kx1_desc("TKX1Frame_mdb_torque", "GroupBox_rif_torque", t_title, rows);

class Mdb_torque_page : public Descpage {
public:
    explicit Mdb_torque_page(int image) : Descpage(page_desc, image)
    {
        tabs = findChild<QTabWidget*>(QStringLiteral("PageControl_rif_coppia"));
        auto* box = static_cast<Parcombo*>(control(0))->box;
        // After the row's own store: the tab of the chosen source and the new word.
        connect(box, qOverload<int>(&QComboBox::activated), this, [this] {
            if (filling())
                return;
            tabs->setCurrentIndex(source());
            control(1)->show_value();
        });
    }
    QTabWidget* tabs;

protected:
    int source() const { return kx1fb::rd16(image(), OFF_FLAGS) & 1; }
    void on_show() override { tabs->setCurrentIndex(source()); }
    void on_tick() override
    {
        // The combo row took a changed bit 0; the word panel follows, the tab stays.
        control(1)->show_value();
    }
};
}  // namespace

Vpage* KX1mdb_torque_make(const _Page_Node*, int image) { return new Mdb_torque_page(image); }
