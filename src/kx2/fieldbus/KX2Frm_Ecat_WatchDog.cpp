// EtherCAT watchdog page.
#include "kx2/fieldbus/KX2Frm_Ecat_WatchDog.h"

#include <tuple>

#include "controls/Utxgraph.h"
#include "kx2/fieldbus/Kx2ecatctrl.h"
#include "model/Kx2rt.h"
#include "platform/Uix.h"

namespace {
Msg3 txt_process_data = {"Watchdog dati processo", "Watchdog process data", "Watchdog donn\u00e9es de proces."};
Msg3 txt_divider = {"Watchdog divisore", "Watchdog divider", "Watchdog diviseur"};
Msg3 txt_time_pd = {"Watchdog tempo dati processo", "Watchdog time process data",
                    "Watchdog temps donn\u00e9es de proces."};
Msg3 txt_status_pd = {"Watchdog stato dati processo", "Watchdog status process data",
                      "Watchdog statut donn\u00e9es de proces."};
Msg3 txt_counter_pd = {"Watchdog contatore dati processo", "Watchdog counter process data",
                       "Watchdog compteur donn\u00e9es de proces."};
Msg3 txt_time_pdi = {"Watchdog tempo PDI", "Watchdog time PDI", "Watchdog temps PDI"};
Msg3 txt_counter_pdi = {"Watchdog contatore PDI", "Watchdog counter PDI", "Watchdog compteur PDI"};
Msg3 txt_dl_status = {"Watchdog stato PDI", "PDI Watchdog Status", "Watchdog statut PDI"};

_Kx2_Rt& R = KX2rt;

// Registers of the general dictionary, then the CANopen object: a list read carries
// one dictionary class.
_Obj_Item registers[8] = {
    KX2fb_rt_item(&R.esc_dc_activation, &R.esc_dc_activation_l),
    KX2fb_rt_item(&R.esc_wd_divider, &R.esc_wd_divider_l),
    KX2fb_rt_item(&R.esc_wd_time_pd, &R.esc_wd_time_pd_l),
    KX2fb_rt_item(&R.esc_wd_status_pd, &R.esc_wd_status_pd_l),
    KX2fb_rt_item(&R.esc_wd_counter_pd, &R.esc_wd_counter_pd_l),
    KX2fb_rt_item(&R.esc_wd_time_pdi, &R.esc_wd_time_pdi_l),
    KX2fb_rt_item(&R.esc_wd_counter_pdi, &R.esc_wd_counter_pdi_l),
    KX2fb_rt_item(&R.esc_dl_status, &R.esc_dl_status_l),
};
_Obj_Item objects[1] = {KX2fb_rt_item(&R.can_2057, &R.can_2057_l)};

void set(QLabel* l, const QString& text) { ui_set_caption(l, text); }
QString ms(std::uint16_t divider, std::uint16_t time)
{
    return QString::number(KX2ecat_watchdog_ms(divider, time)) + " ms";
}
QString bit(unsigned v, unsigned n) { return QString::number((v >> n) & 1u); }
}  // namespace

TKX2Frame_Ecat_WatchDog::TKX2Frame_Ecat_WatchDog(int img) : TKX2Frame_fbus(img, 660, 470, "GroupBox_WatchDog")
{
    setObjectName(QStringLiteral("TKX2Frame_Ecat_WatchDog"));
    GroupBox_WatchDog = group;
    Panel_sync_mode_set_dat =
        add_value(group, "Panel_sync_mode_set_str", "Panel_sync_mode_set_dat", &Panel_sync_mode_set_str);
    Panel_sync_mode_set_dat->setMinimumWidth(150);
    Panel_WD_Divider_dat = add_value(group, "Panel_WD_Divider_str", "Panel_WD_Divider_dat", &Panel_WD_Divider_str);
    GroupBox_WatchDog_process_data = add_box(group, "GroupBox_WatchDog_process_data");
    QGroupBox* pd = GroupBox_WatchDog_process_data;
    Panel_WD_Time_Proc_Data_dat =
        add_value(pd, "Panel_WD_Time_Proc_Data_str", "Panel_WD_Time_Proc_Data_dat", &Panel_WD_Time_Proc_Data_str);
    Panel_WD_Time_Proc_Data_dat_ms = new QLabel(Panel_WD_Time_Proc_Data_str);
    Panel_WD_Cnt_Proc_Data_dat =
        add_value(pd, "Panel_WD_Cnt_Proc_Data_str", "Panel_WD_Cnt_Proc_Data_dat", &Panel_WD_Cnt_Proc_Data_str);
    Panel_WD_Status_Proc_Data_dat =
        add_value(pd, "Panel_WD_Status_Proc_Data_str", "Panel_WD_Status_Proc_Data_dat", &Panel_WD_Status_Proc_Data_str);
    GroupBox_WatchDog_PDI = add_box(group, "GroupBox_WatchDog_PDI");
    QGroupBox* pdi = GroupBox_WatchDog_PDI;
    Panel_WD_Time_PDI_dat = add_value(pdi, "Panel_WD_Time_PDI_str", "Panel_WD_Time_PDI_dat", &Panel_WD_Time_PDI_str);
    Panel_WD_Time_PDI_dat_ms = new QLabel(Panel_WD_Time_PDI_str);
    Panel_WD_Cnt_PDI_dat = add_value(pdi, "Panel_WD_Cnt_PDI_str", "Panel_WD_Cnt_PDI_dat", &Panel_WD_Cnt_PDI_str);
    Panel_WD_ESC_DL_Status_dat =
        add_value(pdi, "Panel_WD_ESC_DL_Status_str", "Panel_WD_ESC_DL_Status_dat", &Panel_WD_ESC_DL_Status_str);
    // The millisecond panels sit at the right of the register value.
    for (auto [label, value, host, name] : {std::tuple{Panel_WD_Time_Proc_Data_dat_ms, Panel_WD_Time_Proc_Data_dat,
                                                       Panel_WD_Time_Proc_Data_str, "Panel_WD_Time_Proc_Data_dat_ms"},
                                            std::tuple{Panel_WD_Time_PDI_dat_ms, Panel_WD_Time_PDI_dat,
                                                       Panel_WD_Time_PDI_str, "Panel_WD_Time_PDI_dat_ms"}}) {
        label->setObjectName(QString::fromLatin1(name));
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setAlignment(Qt::AlignCenter);
        label->setMinimumWidth(90);
        label->setFont(Panel_WD_Divider_dat->font());
        // The first panel added sits rightmost: the value goes back in after the ms.
        host->layout()->removeWidget(value);
        host->addRight(label);
        host->addRight(value);
    }
    finish_layout();
    fit_height();
}

void TKX2Frame_Ecat_WatchDog::show_times()
{
    set(Panel_WD_Divider_dat, QString::number(R.esc_wd_divider));
    set(Panel_WD_Time_Proc_Data_dat, QString::number(R.esc_wd_time_pd));
    set(Panel_WD_Time_PDI_dat, QString::number(R.esc_wd_time_pdi));
    set(Panel_WD_Time_Proc_Data_dat_ms, ms(R.esc_wd_divider, R.esc_wd_time_pd));
    set(Panel_WD_Time_PDI_dat_ms, ms(R.esc_wd_divider, R.esc_wd_time_pdi));
}

void TKX2Frame_Ecat_WatchDog::tick()
{
    if (image != 0)
        return;
    if (KX2fb_live()) {
        if (KX2ecat_take(&R.can_2057, &R.can_2057_l, sizeof R.can_2057))
            set(Panel_sync_mode_set_dat, KX2ecat_sync_mode_text(R.can_2057));
        // The three values the times depend on are taken together.
        const bool divider = KX2ecat_take(&R.esc_wd_divider, &R.esc_wd_divider_l, sizeof R.esc_wd_divider);
        const bool pd = KX2ecat_take(&R.esc_wd_time_pd, &R.esc_wd_time_pd_l, sizeof R.esc_wd_time_pd);
        const bool pdi = KX2ecat_take(&R.esc_wd_time_pdi, &R.esc_wd_time_pdi_l, sizeof R.esc_wd_time_pdi);
        if (divider || pd || pdi)
            show_times();
        if (KX2ecat_take(&R.esc_wd_status_pd, &R.esc_wd_status_pd_l, sizeof R.esc_wd_status_pd))
            set(Panel_WD_Status_Proc_Data_dat, QString::number(R.esc_wd_status_pd));
        if (KX2ecat_take(&R.esc_wd_counter_pd, &R.esc_wd_counter_pd_l, sizeof R.esc_wd_counter_pd))
            set(Panel_WD_Cnt_Proc_Data_dat, QString::number(R.esc_wd_counter_pd));
        if (KX2ecat_take(&R.esc_wd_counter_pdi, &R.esc_wd_counter_pdi_l, sizeof R.esc_wd_counter_pdi))
            set(Panel_WD_Cnt_PDI_dat, QString::number(R.esc_wd_counter_pdi));
        if (KX2ecat_take(&R.esc_dl_status, &R.esc_dl_status_l, sizeof R.esc_dl_status))
            set(Panel_WD_ESC_DL_Status_dat, bit(R.esc_dl_status, 1));
    }
    KX2ecat_poll_alternate(registers, 8, objects, 1, alternate, last_request, KX2ECAT_SPACING_ALT);
}

void TKX2Frame_Ecat_WatchDog::show_values()
{
    Filling guard(this);
    if (image == 0) {
        KX2page_resolve(registers, 8);
        KX2page_resolve(objects, 1);
        set(Panel_sync_mode_set_dat, KX2ecat_sync_mode_text(R.can_2057));
        show_times();
        set(Panel_WD_Status_Proc_Data_dat, QString::number(R.esc_wd_status_pd));
        set(Panel_WD_Cnt_Proc_Data_dat, QString::number(R.esc_wd_counter_pd));
        set(Panel_WD_Cnt_PDI_dat, QString::number(R.esc_wd_counter_pdi));
        set(Panel_WD_ESC_DL_Status_dat, bit(R.esc_dl_status, 1));
    } else {
        // The mirror holds the connected drive's registers only.
        for (QLabel* l : {Panel_sync_mode_set_dat, Panel_WD_Divider_dat, Panel_WD_Time_Proc_Data_dat,
                          Panel_WD_Time_Proc_Data_dat_ms, Panel_WD_Status_Proc_Data_dat, Panel_WD_Time_PDI_dat,
                          Panel_WD_Time_PDI_dat_ms})
            set(l, QString::fromLatin1(KX2FB_DASH5));
        for (QLabel* l : {Panel_WD_Cnt_Proc_Data_dat, Panel_WD_Cnt_PDI_dat, Panel_WD_ESC_DL_Status_dat})
            set(l, QStringLiteral("--"));
    }
    start_timer(KX2PAGE_TIMER_MS);
}

void TKX2Frame_Ecat_WatchDog::set_texts()
{
    GroupBox_WatchDog->setTitle(QStringLiteral("Watchdog"));
    GroupBox_WatchDog_process_data->setTitle(msg3(txt_process_data) + "[Reg]");
    GroupBox_WatchDog_PDI->setTitle(QStringLiteral("Watchdog PDI[Reg]"));
    utxgraph_set_par_label(&R.can_2057, Panel_sync_mode_set_str, image);
    Panel_WD_Divider_str->setCaption("[0400h] " + msg3(txt_divider));
    Panel_WD_Time_Proc_Data_str->setCaption("[0420h] " + msg3(txt_time_pd));
    Panel_WD_Status_Proc_Data_str->setCaption("[0440h] " + msg3(txt_status_pd));
    Panel_WD_Cnt_Proc_Data_str->setCaption("[0442h] " + msg3(txt_counter_pd));
    Panel_WD_Time_PDI_str->setCaption("[0x0410] " + msg3(txt_time_pdi));
    Panel_WD_Cnt_PDI_str->setCaption("[0x0443] " + msg3(txt_counter_pdi));
    Panel_WD_ESC_DL_Status_str->setCaption("[0x0110][Bit1] " + msg3(txt_dl_status));
}

Vpage* KX2ecat_wdog_make(const _Page_Node*, int image) { return new TKX2Frame_Ecat_WatchDog(image); }
