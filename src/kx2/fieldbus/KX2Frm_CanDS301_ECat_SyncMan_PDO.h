#pragma once
// EtherCAT sync-manager PDO page (read-only): the number and communication types of the
// sync managers (1C00h) and the PDO mapping objects assigned to the process-data sync
// managers (1C12h receive, 1C13h transmit).
#include <QTabWidget>

#include "controls/Descpage.h"
#include "kx2/service/Kx2grid.h"
#include "platform/Ucontrols.h"

// Communication-type text of sync manager row 1..4 in the current language.
QString KX2sm_com_type_text(int row);

class TKX2Frame_CanDS301_ECat_SyncMan_PDO : public Descpage {
public:
    explicit TKX2Frame_CanDS301_ECat_SyncMan_PDO(int image);
    QGroupBox* GroupBox_DS301_Sync_Manager_PDO = nullptr;
    Upanel* Panel_smcomtype_number_str = nullptr;
    QLabel* Panel_smcomtype_number_dat = nullptr;
    QGroupBox* GroupBox_sync_manager_com_type = nullptr;
    TKX2Grid* StringGrid_smcomtype = nullptr;
    QGroupBox* GroupBox_can_assegnazione_PDO = nullptr;
    QTabWidget* PageControl_tpdo_map = nullptr;
    QWidget *TabSheet_tpdo1_map = nullptr, *TabSheet_tpdo2_map = nullptr;
    Upanel *Panel_rpdo_num_pdo_assign = nullptr, *Panel_tpdo_num_pdo_assign = nullptr;
    QLabel *Panel_rpdo_num_pdo_assign_dat = nullptr, *Panel_tpdo_num_pdo_assign_dat = nullptr;
    QGroupBox *GroupBox_list_rpdo_assign = nullptr, *GroupBox_list_tpdo_assign = nullptr;
    TKX2Grid *StringGrid_rpdo_SMPDOassign = nullptr, *StringGrid_tpdo_SMPDOassign = nullptr;

    // Text of a cell of an assignment grid (1C12h or 1C13h sub `row` of the frame's image).
    QString assign_cell_text(bool transmit, int col, int row) const;

protected:
    void on_show() override;
    void on_texts() override;
    void on_tick() override;

private:
    void show_counts();
};

// Factory of the page's tree node.
Vpage* KX2ecat_sm_pdo_make(const _Page_Node* node, int image);
