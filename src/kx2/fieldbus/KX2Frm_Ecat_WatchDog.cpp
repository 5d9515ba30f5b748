// EtherCAT watchdog page.
#include "kx2/fieldbus/KX2Frm_Ecat_WatchDog.h"

#include <QGroupBox>
#include <QLayout>
#include <tuple>

#include "controls/Pagestyle.h"
#include "kx2/fieldbus/Kx2fbdesc.h"
#include "kx2/fieldbus/Kx2fbrows.h"
#include "model/Kx2busx.h"
#include "model/Kx2rt.h"
#include "platform/Uix.h"

namespace {
// Group titles and row captions in Italian, English and French. The register address is not part
// of them; on_texts puts it in front.
Msg3 txt_process_data = {"Watchdog dati processo", "Watchdog process data", "Watchdog donn\u00e9es de proces."};
Msg3 txt_watchdog = {"Watchdog", "Watchdog", "Watchdog"};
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

constexpr Pagedesc page_desc = KX2fb_hand_page("TKX2Frame_Ecat_WatchDog", "GroupBox_WatchDog", txt_watchdog, 660, 470);

_Kx2_Rt& R = KX2rt;

// The mirror and landing pairs given to the base class. The tests in show_registers name the same
// fields again, so a register added to the page has to be entered in both places.
_Obj_Item registers[8] = {
    {.variable = &R.esc_dc_activation, .landing = &R.esc_dc_activation_l},
    {.variable = &R.esc_wd_divider, .landing = &R.esc_wd_divider_l},
    {.variable = &R.esc_wd_time_pd, .landing = &R.esc_wd_time_pd_l},
    {.variable = &R.esc_wd_status_pd, .landing = &R.esc_wd_status_pd_l},
    {.variable = &R.esc_wd_counter_pd, .landing = &R.esc_wd_counter_pd_l},
    {.variable = &R.esc_wd_time_pdi, .landing = &R.esc_wd_time_pdi_l},
    {.variable = &R.esc_wd_counter_pdi, .landing = &R.esc_wd_counter_pdi_l},
    {.variable = &R.esc_dl_status, .landing = &R.esc_dl_status_l},
};

void set(QLabel* l, const QString& text) { ui_set_caption(l, text); }
// A time register counts ticks whose length is set by the divider, so neither number means
// anything in milliseconds alone. By the register definition a tick is (divider + 2) * 40 ns:
// divider 2498 gives 100 us, and a time of 1000 is then 100 ms.
QString ms(std::uint16_t divider, std::uint16_t time)
{
    return QString::number(KX2ecat_watchdog_ms(divider, time)) + " ms";
}
QString bit(unsigned v, unsigned n) { return QString::number((v >> n) & 1u); }
}  // namespace

// Lays out the divider row first, since it applies to both watchdogs, then one box for process
// data and one for the PDI. The captions stay unset until on_texts.
TKX2Frame_Ecat_WatchDog::TKX2Frame_Ecat_WatchDog(int img) : Kx2ecat_regpage(page_desc, img, registers)
{
    QGroupBox* group = GroupBox_WatchDog = title_group();
    // The call returns the value label and delivers the caption panel through its last argument,
    // so both members are set in one step. The other rows are made the same way.
    Panel_WD_Divider_dat =
        KX2fb_add_value_row(group, "Panel_WD_Divider_str", "Panel_WD_Divider_dat", &Panel_WD_Divider_str);
    QGroupBox* pd = GroupBox_WatchDog_process_data = KX2fb_add_box(group, "GroupBox_WatchDog_process_data");
    Panel_WD_Time_Proc_Data_dat = KX2fb_add_value_row(pd, "Panel_WD_Time_Proc_Data_str", "Panel_WD_Time_Proc_Data_dat",
                                                      &Panel_WD_Time_Proc_Data_str);
    Panel_WD_Cnt_Proc_Data_dat = KX2fb_add_value_row(pd, "Panel_WD_Cnt_Proc_Data_str", "Panel_WD_Cnt_Proc_Data_dat",
                                                     &Panel_WD_Cnt_Proc_Data_str);
    Panel_WD_Status_Proc_Data_dat = KX2fb_add_value_row(
        pd, "Panel_WD_Status_Proc_Data_str", "Panel_WD_Status_Proc_Data_dat", &Panel_WD_Status_Proc_Data_str);
    QGroupBox* pdi = GroupBox_WatchDog_PDI = KX2fb_add_box(group, "GroupBox_WatchDog_PDI");
    Panel_WD_Time_PDI_dat =
        KX2fb_add_value_row(pdi, "Panel_WD_Time_PDI_str", "Panel_WD_Time_PDI_dat", &Panel_WD_Time_PDI_str);
    Panel_WD_Cnt_PDI_dat =
        KX2fb_add_value_row(pdi, "Panel_WD_Cnt_PDI_str", "Panel_WD_Cnt_PDI_dat", &Panel_WD_Cnt_PDI_str);
    Panel_WD_ESC_DL_Status_dat = KX2fb_add_value_row(pdi, "Panel_WD_ESC_DL_Status_str", "Panel_WD_ESC_DL_Status_dat",
                                                     &Panel_WD_ESC_DL_Status_str);
    // The millisecond panels sit at the left of the register value.
    for (auto [label, value, host, name] : {std::tuple{&Panel_WD_Time_Proc_Data_dat_ms, Panel_WD_Time_Proc_Data_dat,
                                                       Panel_WD_Time_Proc_Data_str, "Panel_WD_Time_Proc_Data_dat_ms"},
                                            std::tuple{&Panel_WD_Time_PDI_dat_ms, Panel_WD_Time_PDI_dat,
                                                       Panel_WD_Time_PDI_str, "Panel_WD_Time_PDI_dat_ms"}}) {
        *label = pagestyle_value_panel(host, name, 90);
        (*label)->setFont(Panel_WD_Divider_dat->font());
        // The first panel added sits rightmost: the value goes back in after the ms.
        host->layout()->removeWidget(value);
        // The new panel was stored through a pointer to the member, so the page's own ms member is
        // set too; show_times and show_dashes use it without a check.
        host->addRight(*label);
        // This is the same label that was taken out of the layout, not a new one, so the member
        // pointing to it stays valid.
        host->addRight(value);
    }
    // Runs after the ms panels are in, so that they are part of the layout being fitted.
    kx2style_fit(this, panel());
}

// Rewrites the divider, both times and both ms values from the mirror without testing what
// changed. The caller must have taken the three registers before. One divider serves both
// conversions, so a new divider changes both ms texts even if neither time register moved.
void TKX2Frame_Ecat_WatchDog::show_times()
{
    set(Panel_WD_Divider_dat, QString::number(R.esc_wd_divider));
    set(Panel_WD_Time_Proc_Data_dat, QString::number(R.esc_wd_time_pd));
    set(Panel_WD_Time_PDI_dat, QString::number(R.esc_wd_time_pdi));
    set(Panel_WD_Time_Proc_Data_dat_ms, ms(R.esc_wd_divider, R.esc_wd_time_pd));
    set(Panel_WD_Time_PDI_dat_ms, ms(R.esc_wd_divider, R.esc_wd_time_pdi));
}

// First the three linked registers, then the four that stand alone. Each text is made from the
// mirror value after its changed() test.
void TKX2Frame_Ecat_WatchDog::show_registers(bool all)
{
    // The three values the times depend on are taken together.
    const bool divider = changed(all, &R.esc_wd_divider, &R.esc_wd_divider_l, sizeof R.esc_wd_divider);
    // Kept as separate calls ahead of the condition on purpose of order: inside the || chain, a
    // changed divider would end the evaluation and leave the times untested. A divider and a time
    // that changed together would then be shown as a new divider with an old time.
    const bool pd = changed(all, &R.esc_wd_time_pd, &R.esc_wd_time_pd_l, sizeof R.esc_wd_time_pd);
    const bool pdi = changed(all, &R.esc_wd_time_pdi, &R.esc_wd_time_pdi_l, sizeof R.esc_wd_time_pdi);
    if (divider || pd || pdi)
        show_times();
    // Shown as the plain number of the whole register, not cut into bits.
    if (changed(all, &R.esc_wd_status_pd, &R.esc_wd_status_pd_l, sizeof R.esc_wd_status_pd))
        set(Panel_WD_Status_Proc_Data_dat, QString::number(R.esc_wd_status_pd));
    if (changed(all, &R.esc_wd_counter_pd, &R.esc_wd_counter_pd_l, sizeof R.esc_wd_counter_pd))
        set(Panel_WD_Cnt_Proc_Data_dat, QString::number(R.esc_wd_counter_pd));
    if (changed(all, &R.esc_wd_counter_pdi, &R.esc_wd_counter_pdi_l, sizeof R.esc_wd_counter_pdi))
        set(Panel_WD_Cnt_PDI_dat, QString::number(R.esc_wd_counter_pdi));
    // Only bit 1 of this register is shown, so a change in another bit rewrites the same digit: 1
    // gives "0", 2 and 3 both give "1".
    if (changed(all, &R.esc_dl_status, &R.esc_dl_status_l, sizeof R.esc_dl_status))
        set(Panel_WD_ESC_DL_Status_dat, bit(R.esc_dl_status, 1));
}

// Covers all nine value labels. The ms panels get bare dashes, without the unit that ms() adds.
void TKX2Frame_Ecat_WatchDog::show_dashes()
{
    for (QLabel* l : {Panel_WD_Divider_dat, Panel_WD_Time_Proc_Data_dat, Panel_WD_Time_Proc_Data_dat_ms,
                      Panel_WD_Status_Proc_Data_dat, Panel_WD_Time_PDI_dat, Panel_WD_Time_PDI_dat_ms})
        set(l, QStringLiteral("-----"));
    // Counters and the single status bit are short values and get the short dashes.
    for (QLabel* l : {Panel_WD_Cnt_Proc_Data_dat, Panel_WD_Cnt_PDI_dat, Panel_WD_ESC_DL_Status_dat})
        set(l, QStringLiteral("--"));
}

void TKX2Frame_Ecat_WatchDog::on_texts()
{
    // The base class handles its own texts; what follows covers the boxes and rows of this page.
    // The rows must already exist, as their caption panels are used without a check.
    Kx2ecat_regpage::on_texts();
    GroupBox_WatchDog_process_data->setTitle(msg3(txt_process_data) + "[Reg]");
    // This title is the same in each language and needs no Msg3.
    GroupBox_WatchDog_PDI->setTitle(QStringLiteral("Watchdog PDI[Reg]"));
    // The address stays outside the translated text, so a caption reads "[0400h] Watchdog divider"
    // in English and keeps the same prefix in the other languages.
    Panel_WD_Divider_str->setCaption("[0400h] " + msg3(txt_divider));
    Panel_WD_Time_Proc_Data_str->setCaption("[0420h] " + msg3(txt_time_pd));
    Panel_WD_Status_Proc_Data_str->setCaption("[0440h] " + msg3(txt_status_pd));
    Panel_WD_Cnt_Proc_Data_str->setCaption("[0442h] " + msg3(txt_counter_pd));
    Panel_WD_Time_PDI_str->setCaption("[0x0410] " + msg3(txt_time_pdi));
    Panel_WD_Cnt_PDI_str->setCaption("[0x0443] " + msg3(txt_counter_pdi));
    // The bit number in this caption has to match the one show_registers passes to bit().
    Panel_WD_ESC_DL_Status_str->setCaption("[0x0110][Bit1] " + msg3(txt_dl_status));
}

// Uses only the image; the node is ignored. Each call makes a new page and leaves its ownership to
// the caller.
Vpage* KX2ecat_wdog_make(const _Page_Node*, int image) { return new TKX2Frame_Ecat_WatchDog(image); }
