#pragma once
// The EtherCAT register pages (watchdog, DC sync): rows of the ESC register mirror and
// the drive's sync type (object 2057h), read only. Their reads alternate between the
// register list of the general dictionary and the sync type of the CANopen dictionary,
// as a list read names one dictionary class.
#include "controls/Descpage.h"
#include "kx2/fieldbus/Kx2ecatctrl.h"
#include "platform/Ucontrols.h"

class QTabWidget;
struct _Obj_Item;

// The EtherCAT sync-manager pages: one tab per sync manager, the visible tab's run-time
// values the only ones read (the read group is the tab).
class Kx2ecat_tabpage : public Descpage {
protected:
    using Descpage::Descpage;
    // Constructor, last: the run-time values polled come `per_tab` to a tab of `tabs`, in
    // tab order; a change of tab reads the new tab's.
    void poll_by_tab(QTabWidget* tabs, std::size_t per_tab);
    int poll_group() const override;
    bool rt_polled(std::size_t k) const override;

private:
    QTabWidget* tabs_ = nullptr;
    std::size_t per_tab_ = 1;
};

class Kx2ecat_regpage : public Descpage {
public:
    // `registers`: the page's eight register entries; they live as long as the program
    // (a read the link has in hand may answer after the page is gone).
    Kx2ecat_regpage(const Pagedesc& desc, int image, _Obj_Item* registers);
    Upanel* Panel_sync_mode_set_str = nullptr;
    QLabel* Panel_sync_mode_set_dat = nullptr;
    bool alternate = false;  // the next read is the register list

protected:
    // The drive page shows the mirror as it is, or what changed while the link is live;
    // the file page shows dashes (the mirror holds the connected drive's registers only).
    virtual void show_registers(bool all) = 0;
    virtual void show_dashes() = 0;
    // For show_registers: true when `all`, else whether the landing value differed and was
    // taken.
    static bool changed(bool all, void* field, const void* landing, std::size_t size)
    {
        return all || KX2ecat_take(field, landing, size);
    }

    void on_show() override;
    void on_texts() override;
    void on_tick() override;

private:
    _Obj_Item* registers_;
    std::uint32_t read_time_ = 0;  // time of the last accepted read
};
