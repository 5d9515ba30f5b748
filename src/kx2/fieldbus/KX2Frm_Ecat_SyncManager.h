#pragma once
// EtherCAT SyncManager register page ("SyncManager"): the registers of the four sync
// managers of the drive's slave controller (0800h..081Fh) from the ESC register mirror,
// each in hexadecimal and decoded field by field, one tab per sync manager. Only the
// visible tab's sync manager is read from the drive. Read only.
#include <QTabWidget>

#include "kx2/fieldbus/Kx2ecatpage.h"

class TKX2Frame_Ecat_SyncManager : public Kx2ecat_tabpage {
public:
    explicit TKX2Frame_Ecat_SyncManager(int image);

    // The value panels of one sync manager, in the order of its registers and bits.
    enum Field {
        ADDRESS,
        LENGTH,
        CONTROL,
        MODE,
        DIRECTION,
        ECAT_EVENT,
        PDI_EVENT,
        WATCHDOG_TRIGGER,
        STATUS,
        ACTIVATE,
        ENABLE,
        REPEAT_REQUEST,
        PDI_CONTROL,
        DEACTIVATE,
        REPEAT_ACK,
        FIELDS
    };
    struct Sm {
        QWidget* tab = nullptr;
        QGroupBox *address_lenght = nullptr, *control = nullptr, *activate = nullptr, *pdi_control = nullptr;
        Upanel* str[FIELDS] = {};
        QLabel* dat[FIELDS] = {};
    };

    QGroupBox* GroupBox_SyncManager = nullptr;
    QTabWidget* PageControl_SM = nullptr;
    Sm sm[4];

protected:
    void on_show() override;
    void on_texts() override;
    void on_tick() override;

private:
    void show_sm(int n, bool all);
};

// Factory of the page's tree node.
Vpage* KX2ecat_sm_make(const _Page_Node* node, int image);
