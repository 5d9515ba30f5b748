// Speed regulator page.
#include "kx2/pages/KX2Frm_pid_vel.h"

#include <QCheckBox>

#include "kx2/pages/Kx2desc.h"
#include "controls/Utxgraph.h"
#include "kx2/pages/Kx2page.h"

namespace {
const char* const title[3] = {"Regolatore Velocit\xC3\xA0", "Speed Regulator", "R\xC3\xA9gulateur de Vitesse"};
// The compatibility option's caption by product line.
const char* const compat_text[2][3] = {
    {"Compatibilit\xC3\xA0 PID Kestan", "Compability PID Kestan", "Compatibilit\xC3\xA9 PID Kestan"},
    {"Compatibilit\xC3\xA0 PID Branol", "Compability PID Branol", "Compatibilit\xC3\xA9 PID Branol"},
};

// These values index rows, so both must keep the same order: the accessors below look controls up
// by them, and inserting a row in only one place would make kp() or compat() return another row's
// control.
enum { ROW_KP, ROW_KI, ROW_KD, ROW_COMPAT };
// The proportional gain starts at 1 while the other two accept 0, so integral and derivative
// action can be set to zero but kp cannot. The switch row edits bit 3 of input_options rather than
// a whole word.
constexpr Pagerow rows[] = {
    pagerow_edit("FlowPanel_PID_speed_kp", KX2_OFF(speed_kp), 1, 65535),
    pagerow_edit("FlowPanel_PID_speed_ki", KX2_OFF(speed_ki), 0, 65535),
    pagerow_edit("FlowPanel_PID_speed_kd", KX2_OFF(speed_kd), 0, 65535),
    pagerow_switch("Panel_compatibility_pid", "CheckBox_compatibility_pid", "Panel_compatibility_pid_on_off",
                   "Panel_flg_compatibility_pid", KX2_OFF(input_options), 3),
};

constexpr Pagedesc page_desc = kx2desc("TKX2Frame_pid_vel", "GroupBox_PID_vel", title, {382, 324, 380, 321}, rows);
}  // namespace

KX2pid_vel_page::KX2pid_vel_page(int image) : Descpage(page_desc, image) {}

MemoUpDwx<std::uint16_t>* KX2pid_vel_page::kp() const { return edit<std::uint16_t>(ROW_KP); }
MemoUpDwx<std::uint16_t>* KX2pid_vel_page::ki() const { return edit<std::uint16_t>(ROW_KI); }
MemoUpDwx<std::uint16_t>* KX2pid_vel_page::kd() const { return edit<std::uint16_t>(ROW_KD); }
// The cast is unchecked and holds only while ROW_COMPAT points at the pagerow_switch entry.
Parcheck* KX2pid_vel_page::compat() const { return static_cast<Parcheck*>(control(ROW_COMPAT)); }

void KX2pid_vel_page::on_show() { show_compat(); }
// The caption depends on the language as well as the line, so a text change has to rebuild it.
void KX2pid_vel_page::on_texts() { show_compat(); }

// The option exists on the KESTA VEX and BRANOL VEX lines; its caption names the line.
void KX2pid_vel_page::show_compat()
{
    Parcheck* c = compat();
    const unsigned line = KX2page_line();
    if (line >= 2) {
        c->host()->setVisible(false);
        return;
    }
    utxgraph_set_par_index_text(c->field(), c->box, compat_text[line][set_language()], nullptr, image());
    c->show_value();
    c->host()->setVisible(true);
}

Vpage* KX2pid_vel_make(const _Page_Node*, int image) { return new KX2pid_vel_page(image); }
