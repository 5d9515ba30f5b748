// The EtherCAT register pages.
#include "kx2/fieldbus/Kx2ecatpage.h"

#include <QGroupBox>
#include <QTabWidget>

#include "controls/Utxgraph.h"
#include "kx2/fieldbus/Kx2ecatctrl.h"
#include "kx2/fieldbus/Kx2fbrows.h"
#include "kx2/pages/Kx2page.h"
#include "model/Kx2rt.h"
#include "platform/Uix.h"

namespace {
// Holds the common behaviour of two kinds of EtherCAT page. Tabbed pages restrict polling to the
// values of the visible tab. Register pages show the sync type and a set of registers: on_show
// resolves the entries and paints everything, then each tick takes over what has arrived and
// requests the next read.
constexpr std::uint16_t REGISTERS = 8;
// The sync type, of the CANopen dictionary.
_Obj_Item sync_type[1] = {{.variable = &KX2rt.can_2057, .landing = &KX2rt.can_2057_l}};
}  // namespace

void Kx2ecat_tabpage::poll_by_tab(QTabWidget* tabs, std::size_t per_tab)
{
    tabs_ = tabs;
    per_tab_ = per_tab;
    connect(tabs, &QTabWidget::currentChanged, this, [this] { reselect_poll(); });
}

// Before poll_by_tab is called the group is -1, which no value index can match in rt_polled.
int Kx2ecat_tabpage::poll_group() const { return tabs_ ? tabs_->currentIndex() : -1; }

// With 3 values per tab, value 4 gives 4 / 3 = 1 and is polled while tab 1 is current. per_tab_
// must not be 0.
bool Kx2ecat_tabpage::rt_polled(std::size_t k) const { return int(k / per_tab_) == poll_group(); }

Kx2ecat_regpage::Kx2ecat_regpage(const Pagedesc& d, int img, _Obj_Item* registers)
    : Descpage(d, img), registers_(registers)
{
    Panel_sync_mode_set_dat = KX2fb_add_value_row(title_group(), "Panel_sync_mode_set_str", "Panel_sync_mode_set_dat",
                                                  &Panel_sync_mode_set_str);
    Panel_sync_mode_set_dat->setMinimumWidth(150);
    use_timer();
}

void Kx2ecat_regpage::on_show()
{
    // Any image but 0 gets dashes and returns before the entries are resolved.
    if (image() != 0) {
        ui_set_caption(Panel_sync_mode_set_dat, QStringLiteral("-----"));
        show_dashes();
        return;
    }
    KX2page_resolve(registers_, REGISTERS);
    KX2page_resolve(sync_type, 1);
    ui_set_caption(Panel_sync_mode_set_dat, KX2ecat_sync_mode_text(KX2rt.can_2057));
    show_registers(true);
}

void Kx2ecat_regpage::on_texts() { utxgraph_set_par_label(&KX2rt.can_2057, Panel_sync_mode_set_str, image()); }

void Kx2ecat_regpage::on_tick()
{
    if (KX2fb_live()) {
        if (KX2ecat_take(&KX2rt.can_2057, &KX2rt.can_2057_l, sizeof KX2rt.can_2057))
            ui_set_caption(Panel_sync_mode_set_dat, KX2ecat_sync_mode_text(KX2rt.can_2057));
        show_registers(false);
    }
    // Requested after the landing values were taken, and also while the link is not live; the
    // answer is picked up by a later tick.
    KX2ecat_poll_alternate(registers_, REGISTERS, sync_type, 1, alternate, read_time_, KX2ECAT_SPACING_ALT);
}
