// Screenshots of every parameter page of both families, for checking that a page looks
// and behaves the same after a change to how pages are built.
//
//   vantrel_pageshots shoot <outdir>      one PNG and one widget dump per page and case
//   vantrel_pageshots compare <dirA> <dirB>
//   vantrel_pageshots combos              every combo of every page wide enough for its
//                                         longest item in the three languages
//
// shoot sets up fixed global records (default drive image of product line 0 in both
// image slots, service access, no link thread, a clock that stands still) and shows
// each page node of the KX2 and KX1 trees, for every fieldbus type whose subtree has
// pages, in images 0 and 1, in the three languages and (image 0) in an editable and a
// locked edit state. compare exits with 0 only when both
// folders hold the same files with the same pixels and the same dumps.
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTextStream>
#include <QTimer>
#include <QPointer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/Bytes.h"
#include "core/Clock.h"
#include "core/Globvar.h"
#include "core/Pagenode.h"
#include "core/Vpage.h"
#include "kx1/KX1tree.h"
#include "kx2/main/Kx2treelist.h"
#include "link/Busx.h"
#include "link/Comx.h"
#include "link/Sercom.h"
#include "model/Kx1busx.h"
#include "model/Kx1init.h"
#include "model/Kx2busx.h"
#include "model/Kx2init.h"
#include "model/Kx2rt.h"
#include "platform/Uix.h"
#include "controls/MemoUpDwx.h"
#include "core/Vpage.h"

namespace {

// ---- page calls --------------------------------------------------------------------------
// Everything this tool does to a page goes through these two.

void create_page(const _Page_Node* node, int image, QWidget* host) { page_create(node, image, host); }

void destroy_page(const _Page_Node* node, int image) { page_destroy(node, image); }

// ---- nodes --------------------------------------------------------------------------------

#define NODE(n)                                                                                                        \
    {                                                                                                                  \
        &n, #n                                                                                                         \
    }
const std::map<const _Page_Node*, const char*> node_names = {
    NODE(KX2node_field_bus),
    NODE(KX2node_motore),
    NODE(KX2node_mot_feedback),
    NODE(KX2node_observerpos),
    NODE(KX2node_setup_avanzato),
    NODE(KX2node_pid_vel),
    NODE(KX2node_pid_cor),
    NODE(KX2node_pid_pos),
    NODE(KX2node_mem_alarm),
    NODE(KX2node_modo_allarmi),
    NODE(KX2node_limiti),
    NODE(KX2node_filtro_notch),
    NODE(KX2node_fpb_iq),
    NODE(KX2node_output),
    NODE(KX2node_data_var),
    NODE(KX2node_taglia_drive),
    NODE(KX2node_test_i2t),
    NODE(KX2node_soglie_tensione),
    NODE(KX2node_fan_ctrl),
    NODE(KX2node_pid_flux),
    NODE(KX2node_resistenza_fren),
    NODE(KX2node_out_analog),
    NODE(KX2node_inout_control),
    NODE(KX2node_inout_input),
    NODE(KX2node_input_flt),
    NODE(KX2node_mdb_stm),
    NODE(KX2node_mdb_ctrl),
    NODE(KX2node_mdb_control),
    NODE(KX2node_mdb_ctrl_var),
    NODE(KX2node_mdb_input),
    NODE(KX2node_mdb_factor),
    NODE(KX2node_mdb_pos_ctrl),
    NODE(KX2node_mdb_pos),
    NODE(KX2node_mdb_pos_par),
    NODE(KX2node_mdb_pos_hp),
    NODE(KX2node_mdb_jog_pos),
    NODE(KX2node_mdb_pos_tac),
    NODE(KX2node_mdb_vel),
    NODE(KX2node_mdb_vel_aux),
    NODE(KX2node_mdb_rampe),
    NODE(KX2node_mdb_gearbox),
    NODE(KX2node_mdb_gearbox_aggc),
    NODE(KX2node_mdb_gearbox_sgnc),
    NODE(KX2node_mdb_axis_hp),
    NODE(KX2node_mdb_jog_gearbox),
    NODE(KX2node_mdb_torque),
    NODE(KX2node_mdb_cam),
    NODE(KX2node_mdb_cam_set),
    NODE(KX2node_mdb_cam_agg),
    NODE(KX2node_mdb_cam_sga),
    NODE(KX2node_mdb_jog_cam),
    NODE(KX2node_can_ds301),
    NODE(KX2node_ds301_comm),
    NODE(KX2node_ds301_alarm),
    NODE(KX2node_ds301_rpdo),
    NODE(KX2node_ds301_tpdo),
    NODE(KX2node_ds402_stm),
    NODE(KX2node_ds402_ctrl),
    NODE(KX2node_ds402_factor),
    NODE(KX2node_ds402_ctrl_var),
    NODE(KX2node_ds402_pos_ctrl),
    NODE(KX2node_ds402_input),
    NODE(KX2node_ds402_touch),
    NODE(KX2node_ds402_position),
    NODE(KX2node_ds402_pos_inx),
    NODE(KX2node_ds402_homing),
    NODE(KX2node_ds402_profile_vel),
    NODE(KX2node_ds402_vel_mode),
    NODE(KX2node_ds402_interp),
    NODE(KX2node_ds402_torque),
    NODE(KX2node_ds402_gearbox),
    NODE(KX2node_ds402_gearbox_aggc),
    NODE(KX2node_ds402_gearbox_sgnc),
    NODE(KX2node_ecat_stm),
    NODE(KX2node_ecat_dc),
    NODE(KX2node_ecat_wdog),
    NODE(KX2node_ecat_sm),
    NODE(KX2node_ecat_ds301),
    NODE(KX2node_ecat_sm_pdo),
    NODE(KX2node_ecat_sm_sync),
    NODE(KX2node_prfnet_com),
    NODE(KX2node_prfnet_du_ident),
    NODE(KX2node_prfnet_do_ident),
    NODE(KX2node_prfnet_access),
    NODE(KX2node_prfnet_stm),
    NODE(KX2node_prfnet_ctrl),
    NODE(KX2node_prfnet_ctrl_var),
    NODE(KX2node_prfnet_map_active),
    NODE(KX2node_prfnet_map_custom),
    NODE(KX2node_prfdrv_alarm),
    NODE(KX2node_prfnet_fault_buffer),
    NODE(KX2node_prfdrv_factor),
    NODE(KX2node_prfnet_input),
    NODE(KX2node_prfnet_touch),
    NODE(KX2node_prfnet_vel),
    NODE(KX2node_prfnet_pos),
    NODE(KX2node_prfnet_pos_ctrl),
    NODE(KX2node_prfnet_pos_inx),
    NODE(KX2node_prfdrv_homing),
    NODE(KX2node_prfdrv_jog),
    NODE(KX2node_prfbus_du_ident),
    NODE(KX2node_prfbus_stm),
    NODE(KX2node_prfbus_ctrl),
    NODE(KX2node_prfbus_ctrl_var),
    NODE(KX2node_prfbus_avg),
    NODE(KX2node_prfbus_input),
    NODE(KX2node_prfbus_vel_dig),
    NODE(KX2node_prfbus_vel_an),
    NODE(KX2node_prfbus_pos),
    NODE(KX2node_prfbus_pos_ctrl),
    NODE(KX2node_prfbus_pos_inx),
    NODE(KX2node_prfbus_torque),
    NODE(KX1node_field_bus),
    NODE(KX1node_motore),
    NODE(KX1node_mot_feedback),
    NODE(KX1node_setup_avanzato),
    NODE(KX1node_pid_vel),
    NODE(KX1node_pid_cor),
    NODE(KX1node_pid_pos),
    NODE(KX1node_mem_alarm),
    NODE(KX1node_modo_allarmi),
    NODE(KX1node_limiti),
    NODE(KX1node_filtro_notch),
    NODE(KX1node_fpb_iq),
    NODE(KX1node_output),
    NODE(KX1node_resistenza_fren),
    NODE(KX1node_inout_control),
    NODE(KX1node_mdb_input),
    NODE(KX1node_input_flt),
    NODE(KX1node_mdb_factor),
    NODE(KX1node_mdb_pos_ctrl),
    NODE(KX1node_mdb_speed_main),
    NODE(KX1node_mdb_speed_aux),
    NODE(KX1node_mdb_speed_rampe),
    NODE(KX1node_mdb_torque),
    NODE(KX1node_mdb_gearbox),
    NODE(KX1node_mdb_gearbox_aggc),
    NODE(KX1node_mdb_gearbox_sgnc),
    NODE(KX1node_mdb_stm),
    NODE(KX1node_mdb_ctrl),
    NODE(KX1node_mdb_control),
    NODE(KX1node_mdb_ctrl_var),
    NODE(KX1node_mdb_pos),
    NODE(KX1node_mdb_pos_par),
    NODE(KX1node_mdb_pos_jog),
    NODE(KX1node_mdb_pos_hp),
    NODE(KX1node_mdb_pos_in1_tac),
    NODE(KX1node_ds402_stm),
    NODE(KX1node_ds402_ctrl),
    NODE(KX1node_ds402_factor),
    NODE(KX1node_ds402_ctrl_var),
    NODE(KX1node_ds402_pos_ctrl),
    NODE(KX1node_ds402_input),
    NODE(KX1node_ds402_position),
    NODE(KX1node_ds402_pos_in1_tac),
    NODE(KX1node_ds402_homing),
    NODE(KX1node_ds402_profile_vel),
    NODE(KX1node_ds402_velocity_mode),
    NODE(KX1node_ds402_interp),
    NODE(KX1node_ds402_torque),
    NODE(KX1node_ds402_gearbox),
    NODE(KX1node_ds402_gearbox_aggc),
    NODE(KX1node_ds402_gearbox_sgnc),
    NODE(KX1node_ds301),
    NODE(KX1node_ds301_dat_com),
    NODE(KX1node_ds301_emerg_store),
    NODE(KX1node_ds301_rpdo_map),
    NODE(KX1node_ds301_tpdo_map),
    NODE(KX1node_taglia_drive),
    NODE(KX1node_test_i2t),
    NODE(KX1node_soglie_tensione),
    NODE(KX1node_fan_ctrl),
};
#undef NODE

// File-name part of a node: its variable name without the family prefix, or the
// English title for a node missing from the table.
std::string node_name(const _Page_Node* node)
{
    auto it = node_names.find(node);
    std::string s;
    if (it != node_names.end()) {
        s = it->second;
        const std::size_t at = s.find("node_");
        if (at != std::string::npos)
            s = s.substr(at + 5);
    } else {
        s = page_node_title(node, 1);
    }
    for (char& c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return s;
}

// The nodes of some lists and their subtrees, depth first, each once.
std::vector<const _Page_Node*> walk(std::initializer_list<_Page_Node* const*> lists,
                                    std::initializer_list<const _Page_Node*> extra = {})
{
    std::vector<const _Page_Node*> out;
    std::set<const _Page_Node*> seen;
    auto add = [&](auto&& self, const _Page_Node* n) -> void {
        if (!n || !seen.insert(n).second)
            return;
        out.push_back(n);
        if (n->children)
            for (_Page_Node* const* c = n->children; *c; ++c)
                self(self, *c);
    };
    for (_Page_Node* const* list : lists)
        for (; list && *list; ++list)
            add(add, *list);
    for (const _Page_Node* n : extra)
        add(add, n);
    return out;
}

// One pass: a family with one fieldbus type, and the pages it shows.
struct Pass {
    int family;  // 1 KX1, 2 KX2
    std::uint16_t bus;
    const char* bus_name;
    std::vector<const _Page_Node*> nodes;
};

std::vector<Pass> passes()
{
    return {
        // General pages (with the I/O-control type), the reserved ones and the pages the
        // product line or the control diagram adds.
        {2, KX2_BUS_NONE, "gen",
         walk({KX2tree_root_list, KX2tree_reserved_list},
              {&KX2node_pid_flux, &KX2node_resistenza_fren, &KX2node_out_analog})},
        {2, KX2_BUS_NONE, "none", walk({KX2tree_io_list})},
        {2, KX2_BUS_MODBUS, "mdb", walk({KX2tree_mdb_list})},
        {2, KX2_BUS_CANOPEN, "canopen", walk({KX2tree_ds301_list, KX2tree_ds402_list})},
        {2, KX2_BUS_ETHERCAT, "ecat", walk({KX2tree_ecat_list})},
        {2, KX2_BUS_PROFINET, "prfnet", walk({KX2tree_prfnet_list})},
        {2, KX2_BUS_PROFIBUS, "prfbus", walk({KX2tree_prfbus_list})},
        {1, 0, "gen", walk({KX1tree_root_list, KX1tree_reserved_list}, {&KX1node_resistenza_fren, &KX1node_fan_ctrl})},
        {1, 0, "none", walk({KX1tree_io_list})},
        {1, 1, "mdb", walk({KX1tree_mdb_list})},
        {1, 2, "canopen", walk({KX1tree_ds301_list, KX1tree_ds402_list})},
    };
}

// ---- global records ------------------------------------------------------------------------

constexpr std::int64_t fixed_now_ms = 5'000'000;
std::int64_t fixed_clock() { return fixed_now_ms; }

// The boxes the pages showed since the last take (answered OK, never shown).
std::vector<QString> boxes;

// Drive images: the program's defaults for product line 0, size 0, as a drive of that
// line holds them; made once.
const _Kx2_Par& kx2_image()
{
    static const _Kx2_Par p = [] {
        _Kx2_Par q;
        std::memset(q.raw, 0, sizeof q.raw);
        KX2init_axis_blocks_line(&q, 0, 0, 0);
        return q;
    }();
    return p;
}

const _Kx1_Par& kx1_image()
{
    static const _Kx1_Par p = [] {
        _Kx1_Par q;
        std::memset(&q, 0, sizeof q);
        KX1init_drive_data_for(q, 0, 0, 0, 0);
        return q;
    }();
    return p;
}

// The records as at program start, then a drive of the family connected and read (no
// link thread), its image and the drive file both the default image with the fieldbus
// type, service access, a language, the current image and the window's edit state.
void set_up(const Pass& pass, int image, int language, std::uint8_t edit_state)
{
    KX2com_queue_clear();
    KX1ser_queue_clear();
    globvar_reset(Qx);
    SetDat = _Set_Dat{};
    KX2rt = {};
    KX1rt = {};
    KX2bus_product_id = 0;
    KX2bus_mapped_setpoint = 0;
    KX2bus_mapped_actual = 0;
    KX2bus_set_current_type(0);

    SetDat.language = std::uint8_t(language);
    SetDat.family = pass.family == 2 ? 1 : 0;
    Qx.cm.access = ACCESS_RESERVED;
    Qx.cm.service_unlocked = 1;
    busx_install_edit_lookups();

    if (pass.family == 2) {
        KX2drv_id_select(0);
        KX2can_init_ident();
        KX2com_queue_init();
        _Kx2_Par img = kx2_image();
        // Fieldbus: type word (drive file), present flag and CANopen flag of the drive's
        // flag word, and the option board the connected drive reports.
        std::uint16_t flags = rd_le16(img.raw + 88) & ~0x18u;
        if (pass.bus != KX2_BUS_NONE)
            flags |= 0x08;
        if (pass.bus == KX2_BUS_CANOPEN)
            flags |= 0x10;
        wr_le16(img.raw + 88, flags);
        wr_le16(img.raw + 90, pass.bus);
        for (_Kx2_Par& p : Qx.kx2.par)
            p = img;
        static const std::uint8_t boards[] = {0, 1, 1, 3, 4, 2};
        Qx.kx2.link.option_board = boards[pass.bus < 6 ? pass.bus : 0];
        if (pass.bus == KX2_BUS_PROFIBUS)
            KX2bus_product_id = 787600;
        auto& k = Qx.kx2.link;
        k.link_state = 2;
        k.link_mode = 1;
        k.flags = LNK_CONNECTED | LNK_IDENTIFIED | LNK_COMPATIBLE;
        k.image_flags = IMG_READ_DONE | IMG_READY;
        Qx.kx2.app.bus_type[0] = Qx.kx2.app.bus_type[1] = pass.bus;
        Qx.kx2.app.tree_bus_type[0] = Qx.kx2.app.tree_bus_type[1] = pass.bus;
        KX2bus_set_current_type(pass.bus);
        Qx.kx2.app.main_flags = std::uint8_t(pass.bus != KX2_BUS_NONE ? 0x30 : 0x10);
        Qx.kx2.app.edit_state = edit_state;
        Qx.kx2.cur_image = std::uint16_t(image);
    } else {
        KX1drv_id_select(0);
        KX1can_init_ident();
        _Kx1_Par img = kx1_image();
        img.bus_type = pass.bus;
        for (_Kx1_Par& p : Qx.kx1.par)
            p = img;
        Qx.kx1.link.flags = KX1_LINK_CONNECTED | KX1_LINK_IDENTIFIED | KX1_LINK_COMPATIBLE;
        Qx.kx1.link.image_flags = KX1_IMG_READY;
        Qx.kx1.main.tree_bus_type[0] = Qx.kx1.main.tree_bus_type[1] = pass.bus;
        Qx.kx1.main.edit_state = edit_state;
        Qx.kx1.cur_image = std::uint16_t(image);
    }
}

// ---- settling and dumps ---------------------------------------------------------------------

// Layout requests, posted events and paints, without waiting.
void settle()
{
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

// Stops every running timer of the pages in the host; returns them in child order.
std::vector<QPointer<QTimer>> stop_timers(QWidget* host)
{
    std::vector<QPointer<QTimer>> stopped;
    for (QTimer* t : host->findChildren<QTimer*>())
        if (t->isActive()) {
            t->stop();
            stopped.emplace_back(t);
        }
    return stopped;
}

// Adds the timers of `more` that `list` lacks.
void add_timers(std::vector<QPointer<QTimer>>& list, const std::vector<QPointer<QTimer>>& more)
{
    for (const QPointer<QTimer>& t : more)
        if (std::find(list.begin(), list.end(), t) == list.end())
            list.push_back(t);
}

// A page's timers run on real time, which would make what a shot catches depend on
// the machine's speed. They are stopped as soon as the page exists, and each timer
// that runs gets a fixed number of ticks here instead, one round at a time: a timer
// takes part in the next round while its tick leaves it running (or starts it). With
// the clock standing still and no link, later ticks change nothing.
void settle_page(QWidget* host, std::vector<QPointer<QTimer>> running)
{
    add_timers(running, stop_timers(host));
    settle();
    for (int round = 0; round < 3; ++round) {
        add_timers(running, stop_timers(host));
        std::vector<QPointer<QTimer>> next;
        for (QPointer<QTimer>& t : running) {
            if (!t)
                continue;
            const bool single = t->isSingleShot();
            t->start();  // as it runs; it cannot fire before the stop below
            if (!QMetaObject::invokeMethod(t.data(), "timeout", Qt::DirectConnection))
                std::fprintf(stderr, "a timer's tick failed\n");
            if (t && t->isActive()) {
                t->stop();
                if (!single)
                    next.push_back(t);
            }
        }
        add_timers(next, stop_timers(host));
        settle();
        add_timers(next, stop_timers(host));
        running = std::move(next);
    }
}

QString rect_text(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QString quoted(const QString& s)
{
    QString t = s;
    t.replace('\\', QLatin1String("\\\\")).replace('\n', QLatin1String("\\n")).replace('"', QLatin1String("\\\""));
    return '"' + t + '"';
}

// What a user sees of one widget, on one line.
QString widget_line(const QWidget* w)
{
    QString line = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        line += " #" + w->objectName();
    line += " [" + rect_text(w->geometry()) + "]";
    line += w->isVisible() ? " visible" : " hidden";
    line += w->isEnabled() ? " enabled" : " disabled";
    line += " fg=" + w->palette().color(w->foregroundRole()).name(QColor::HexArgb);
    if (w->autoFillBackground())
        line += " bg=" + w->palette().color(w->backgroundRole()).name(QColor::HexArgb);
    if (auto* l = qobject_cast<const QLabel*>(w))
        line += " text=" + quoted(l->text());
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) {
        line += " text=" + quoted(b->text());
        if (b->isCheckable())
            line += b->isChecked() ? " checked" : " unchecked";
    }
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        line += " text=" + quoted(e->text()) + (e->isReadOnly() ? " readonly" : "");
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(w))
        line += " text=" + quoted(s->text());
    if (auto* c = qobject_cast<const QComboBox*>(w)) {
        line += QStringLiteral(" index=%1 current=").arg(c->currentIndex()) + quoted(c->currentText());
        QStringList items;
        for (int i = 0; i < c->count(); ++i)
            items << c->itemText(i);
        line += " items=" + quoted(items.join('|'));
    }
    if (auto* g = qobject_cast<const QGroupBox*>(w)) {
        line += " title=" + quoted(g->title());
        if (g->isCheckable())
            line += g->isChecked() ? " checked" : " unchecked";
    }
    if (auto* t = qobject_cast<const QTabWidget*>(w)) {
        QStringList tabs;
        for (int i = 0; i < t->count(); ++i)
            tabs << t->tabText(i) + (t->isTabEnabled(i) ? "" : "(off)");
        line += QStringLiteral(" tab=%1 tabs=").arg(t->currentIndex()) + quoted(tabs.join('|'));
    }
    if (auto* s = qobject_cast<const QSlider*>(w))
        line += QStringLiteral(" value=%1").arg(s->value());
    if (auto* p = qobject_cast<const QProgressBar*>(w))
        line += QStringLiteral(" value=%1").arg(p->value());
    if (auto* e = qobject_cast<const QPlainTextEdit*>(w))
        line += " text=" + quoted(e->toPlainText());
    if (auto* e = qobject_cast<const QTextEdit*>(w))
        line += " text=" + quoted(e->toPlainText());
    if (auto* t = qobject_cast<const QTableWidget*>(w)) {
        QStringList cells;
        for (int r = 0; r < t->rowCount(); ++r)
            for (int c = 0; c < t->columnCount(); ++c)
                if (const QTableWidgetItem* it = t->item(r, c))
                    cells << QStringLiteral("%1,%2:").arg(r).arg(c) + it->text();
        QStringList heads;
        for (int c = 0; c < t->columnCount(); ++c)
            if (const QTableWidgetItem* it = t->horizontalHeaderItem(c))
                heads << it->text();
        line += QStringLiteral(" rows=%1 cols=%2 head=").arg(t->rowCount()).arg(t->columnCount()) +
                quoted(heads.join('|')) + " cells=" + quoted(cells.join('|'));
    }
    if (auto* l = qobject_cast<const QListWidget*>(w)) {
        QStringList items;
        for (int i = 0; i < l->count(); ++i)
            items << l->item(i)->text();
        line += QStringLiteral(" row=%1 items=").arg(l->currentRow()) + quoted(items.join('|'));
    }
    if (auto* t = qobject_cast<const QTreeWidget*>(w)) {
        QStringList items;
        for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(t)); *it; ++it)
            items << (*it)->text(0);
        line += " items=" + quoted(items.join('|'));
    }
    return line;
}

void dump_tree(const QWidget* w, int depth, QTextStream& out)
{
    out << QString(depth * 2, ' ') << widget_line(w) << '\n';
    for (const QObject* o : w->children())
        if (o->isWidgetType())
            dump_tree(static_cast<const QWidget*>(o), depth + 1, out);
}

// ---- shoot ---------------------------------------------------------------------------------

struct Counts {
    int pages = 0;
    int files = 0;
};

bool write_file(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

const QSize host_size(1000, 720);

int shoot(const QString& outdir)
{
    if (!QDir().mkpath(outdir)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(outdir));
        return 2;
    }
    clock_set_source(fixed_clock);
    ui_set_base_message_hook([](const UiMessage& m) {
        boxes.push_back(m.caption + ": " + m.text);
        return UI_ID_OK;
    });
    QElapsedTimer timer;
    timer.start();
    Counts counts;
    QWidget host;
    host.setObjectName("host");
    host.resize(host_size);
    host.show();
    settle();

    for (const Pass& pass : passes()) {
        const char* family = pass.family == 2 ? "kx2" : "kx1";
        for (const _Page_Node* node : pass.nodes) {
            if (!node->make)
                continue;
            const bool alarm_memory = node == &KX2node_mem_alarm || node == &KX1node_mem_alarm;
            bool counted = false;
            for (int image : {0, 1}) {
                // The drive-file tree has no alarm memory.
                if (image == 1 && alarm_memory)
                    continue;
                const std::vector<std::uint8_t> states =
                    image == 0 ? std::vector<std::uint8_t>{0x01, 0x0B} : std::vector<std::uint8_t>{0x01};
                for (int language : {0, 1, 2})
                    for (std::uint8_t state : states) {
                        set_up(pass, image, language, state);
                        boxes.clear();
                        create_page(node, image, &host);
                        std::vector<QPointer<QTimer>> running = stop_timers(&host);
                        settle_page(&host, std::move(running));
                        // The host covers the whole page, and is never smaller than its
                        // starting size, so that a page that grows or shrinks shows it.
                        const QRect cr = host.childrenRect();
                        host.resize(std::max(host_size.width(), cr.right() + 1),
                                    std::max(host_size.height(), cr.bottom() + 1));
                        settle();
                        const QString base =
                            QStringLiteral("%1/%2_%3_%4_i%5_l%6_e%7")
                                .arg(outdir, family, pass.bus_name, QString::fromStdString(node_name(node)))
                                .arg(image)
                                .arg(language)
                                .arg(unsigned(state), 2, 16, QLatin1Char('0'));
                        QString dump;
                        QTextStream out(&dump);
                        out << "node " << QString::fromUtf8(page_node_title(node, std::uint8_t(language))) << '\n';
                        for (const QString& b : boxes)
                            out << "box " << quoted(b) << '\n';
                        dump_tree(&host, 0, out);
                        out.flush();
                        const QImage shot = host.grab().toImage();
                        if (!shot.save(base + ".png") || !write_file(base + ".txt", dump.toUtf8())) {
                            std::fprintf(stderr, "cannot write %s\n", qPrintable(base));
                            return 2;
                        }
                        counts.files += 2;
                        counted = true;
                        destroy_page(node, image);
                        settle();
                        host.resize(host_size);
                        // Anything the page left in the host is a fault of its destroy.
                        for (QObject* o : host.children())
                            if (o->isWidgetType())
                                std::fprintf(stderr, "%s: widget left after destroy: %s\n", qPrintable(base),
                                             o->metaObject()->className());
                    }
            }
            if (counted)
                ++counts.pages;
        }
    }
    KX2com_queue_clear();
    KX1ser_queue_clear();
    std::printf("%d pages, %d files, %.1f s\n", counts.pages, counts.files, double(timer.elapsed()) / 1000.0);
    return 0;
}

// ---- combos --------------------------------------------------------------------------------

// The combos of a page narrower than their longest item needs (text, frame and arrow).
QStringList cut_combos(QWidget* page)
{
    QStringList cut;
    for (QComboBox* c : page->findChildren<QComboBox*>()) {
        if (!c->isVisibleTo(page) || c->count() == 0)
            continue;
        int longest = 0;
        const int need = page_combo_width_for_items(c, &longest);
        if (c->width() < need)
            cut << QStringLiteral("%1 %2 of %3 wide: \"%4\"")
                       .arg(c->objectName())
                       .arg(c->width())
                       .arg(need)
                       .arg(c->itemText(longest));
    }
    return cut;
}

// Every page of both families, for every fieldbus type, in the three languages: each
// shown as the page tree first shows it, then after a change of language as the window
// hands it the new texts; in a page area as the main windows have (a scroll area whose
// content lays out its pages) and in a plain holder. Exits with 0 only when no combo is
// narrower than its longest item needs.
int combos()
{
    clock_set_source(fixed_clock);
    ui_set_base_message_hook([](const UiMessage&) { return UI_ID_OK; });
    QElapsedTimer timer;
    timer.start();
    QScrollArea area;
    area.setObjectName("area");
    area.setWidgetResizable(true);
    auto* content = new QWidget;
    (new QVBoxLayout(content))->addStretch(1);
    area.setWidget(content);
    area.resize(host_size);
    area.show();
    QWidget plain;
    plain.setObjectName("plain");
    plain.resize(host_size);
    plain.show();
    settle();
    int pages = 0;
    QStringList faults;
    for (QWidget* host : {static_cast<QWidget*>(&area), &plain})
        for (const Pass& pass : passes()) {
            const char* family = pass.family == 2 ? "kx2" : "kx1";
            for (const _Page_Node* node : pass.nodes) {
                if (!node->make)
                    continue;
                for (int image : {0, 1}) {
                    const bool alarm_memory = node == &KX2node_mem_alarm || node == &KX1node_mem_alarm;
                    if (image == 1 && alarm_memory)
                        continue;
                    ++pages;
                    auto check = [&](int language, const char* how) {
                        settle();
                        for (const QString& c : cut_combos(page_of(node, image)))
                            faults << QStringLiteral("%1 %2 %3 image %4 in %5, language %6 (%7): %8")
                                          .arg(family, pass.bus_name, QString::fromStdString(node_name(node)))
                                          .arg(image)
                                          .arg(host->objectName())
                                          .arg(language)
                                          .arg(how, c);
                    };
                    for (int language : {0, 1, 2}) {
                        set_up(pass, image, language, 0x01);
                        create_page(node, image, host);
                        stop_timers(host);
                        check(language, "shown");
                        // The other languages over the page as it is.
                        for (int next : {(language + 1) % 3, (language + 2) % 3}) {
                            SetDat.language = std::uint8_t(next);
                            page_set_texts(node, image);
                            check(next, "language changed");
                        }
                        destroy_page(node, image);
                        settle();
                    }
                }
            }
        }
    KX2com_queue_clear();
    KX1ser_queue_clear();
    for (const QString& f : faults)
        std::printf("cut: %s\n", qPrintable(f));
    std::printf("%d pages, %lld cut combos, %.1f s\n", pages, static_cast<long long>(faults.size()),
                double(timer.elapsed()) / 1000.0);
    return faults.isEmpty() ? 0 : 1;
}

// ---- compare -------------------------------------------------------------------------------

QStringList shot_files(const QString& dir)
{
    QStringList files = QDir(dir).entryList({"*.png", "*.txt"}, QDir::Files, QDir::Name);
    return files;
}

QStringList read_lines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split('\n');
}

int compare(const QString& a, const QString& b)
{
    const QStringList fa = shot_files(a), fb = shot_files(b);
    const QSet<QString> sa(fa.begin(), fa.end()), sb(fb.begin(), fb.end());
    int problems = 0;
    for (const QString& f : fa)
        if (!sb.contains(f)) {
            std::printf("only in %s: %s\n", qPrintable(a), qPrintable(f));
            ++problems;
        }
    for (const QString& f : fb)
        if (!sa.contains(f)) {
            std::printf("only in %s: %s\n", qPrintable(b), qPrintable(f));
            ++problems;
        }
    int same = 0;
    for (const QString& f : fa) {
        if (!sb.contains(f))
            continue;
        const QString pa = a + '/' + f, pb = b + '/' + f;
        if (f.endsWith(".png")) {
            const QImage ia = QImage(pa).convertToFormat(QImage::Format_ARGB32);
            const QImage ib = QImage(pb).convertToFormat(QImage::Format_ARGB32);
            if (ia.isNull() || ib.isNull()) {
                std::printf("unreadable: %s\n", qPrintable(f));
                ++problems;
                continue;
            }
            if (ia.size() != ib.size()) {
                std::printf("differs: %s: size %dx%d against %dx%d\n", qPrintable(f), ia.width(), ia.height(),
                            ib.width(), ib.height());
                ++problems;
                continue;
            }
            long diff = 0;
            for (int y = 0; y < ia.height(); ++y) {
                const QRgb* ra = reinterpret_cast<const QRgb*>(ia.constScanLine(y));
                const QRgb* rb = reinterpret_cast<const QRgb*>(ib.constScanLine(y));
                for (int x = 0; x < ia.width(); ++x)
                    diff += ra[x] != rb[x];
            }
            if (diff) {
                std::printf("differs: %s: %ld pixels\n", qPrintable(f), diff);
                ++problems;
            } else {
                ++same;
            }
        } else {
            const QStringList la = read_lines(pa), lb = read_lines(pb);
            if (la == lb) {
                ++same;
                continue;
            }
            ++problems;
            std::printf("differs: %s\n", qPrintable(f));
            int shown = 0;
            for (int i = 0; i < std::max(la.size(), lb.size()) && shown < 3; ++i) {
                const QString x = i < la.size() ? la[i] : QStringLiteral("<end>");
                const QString y = i < lb.size() ? lb[i] : QStringLiteral("<end>");
                if (x == y)
                    continue;
                std::printf("  line %d\n    - %s\n    + %s\n", i + 1, qPrintable(x), qPrintable(y));
                ++shown;
            }
        }
    }
    std::printf("%d files match, %d differences\n", same, problems);
    return problems == 0 ? 0 : 1;
}

int usage()
{
    std::fprintf(stderr, "usage: vantrel_pageshots shoot <outdir>\n"
                         "       vantrel_pageshots compare <dirA> <dirB>\n"
                         "       vantrel_pageshots combos\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 2 && args[1] == "combos")
        return combos();
    if (args.size() == 3 && args[1] == "shoot")
        return shoot(args[2]);
    if (args.size() == 4 && args[1] == "compare")
        return compare(args[2], args[3]);
    return usage();
}
