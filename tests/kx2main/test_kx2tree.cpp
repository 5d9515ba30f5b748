#include <gtest/gtest.h>

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <vector>

#include "core/Globvar.h"
#include "core/Setdat.h"
#include "core/Vpage.h"
#include "controls/MemoUpDwx.h"
#include "kx2/fieldbus/KX2Frm_CanDS301_Dat_Com.h"
#include "kx2/fieldbus/KX2Frm_PrfDrv_Pos.h"
#include "kx2/main/Kx2treectrl.h"
#include "kx2/main/Kx2treelist.h"

namespace {
const QStringList general_roots = {"Field Bus", "Motor Data", "Advanced Setup"};

QStringList root_titles(QTreeWidget& tree)
{
    QStringList titles;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        titles << tree.topLevelItem(i)->text(0);
    return titles;
}

int count_items(QTreeWidget& tree, bool (*pred)(const _Page_Node*))
{
    int n = 0;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        n += pred(KX2tree_item_node(*it)) ? 1 : 0;
    return n;
}

bool is_bus(const _Page_Node* node) { return page_node_kind(node) == 2; }
bool is_general(const _Page_Node* node) { return page_node_kind(node) == 0; }

QString parent_title(QTreeWidget& tree, const _Page_Node* node)
{
    QTreeWidgetItem* item = KX2tree_find_node(&tree, node);
    return item && item->parent() ? item->parent()->text(0) : QString();
}

int tree_count(QTreeWidget& tree, const _Page_Node* node)
{
    int n = 0;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        n += KX2tree_item_node(*it) == node ? 1 : 0;
    return n;
}

void select(QTreeWidget& tree, const _Page_Node* node)
{
    QTreeWidgetItem* item = KX2tree_find_node(&tree, node);
    ASSERT_NE(item, nullptr);
    tree.setCurrentItem(item);
}
}  // namespace

class Kx2TreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        globvar_reset(Qx.kx2);
        saved_access = Qx.cm.access;
        saved_language = SetDat.language;
        Qx.cm.access = 0;
        SetDat.language = 1;
        KX2tree_set_tree(0, &tree0);
        KX2tree_set_tree(1, &tree1);
    }
    void TearDown() override
    {
        KX2main_destroy_current_page(0);
        KX2main_destroy_current_page(1);
        KX2tree_set_tree(0, nullptr);
        KX2tree_set_tree(1, nullptr);
        KX2tree_set_drive_line_hook(nullptr);
        Qx.cm.access = saved_access;
        SetDat.language = saved_language;
    }
    void build(int image, std::uint16_t bus_type)
    {
        Qx.kx2.app.bus_type[image] = bus_type;
        KX2tree_rebuild(image == 0 ? &tree0 : &tree1, KX2tree_root_list, nullptr, image);
    }

    QTreeWidget tree0;
    QTreeWidget tree1;
    QScrollArea area;
    std::uint16_t saved_access = 0;
    std::uint8_t saved_language = 0;
};

// Root items and the size of the fieldbus subtree for every fieldbus type, with and
// without the service access: the subtree stands before Reserved Setup, or last.
TEST_F(Kx2TreeTest, TreeContentByFieldbusTypeAndAccess)
{
    struct Row {
        std::uint16_t type;
        QStringList bus_roots;
        int bus_items;
    };
    const Row rows[] = {
        {0, {"Control Set"}, 26},
        {1, {"ModBus"}, 28},
        {2, {"CanOpen DS301", "CanOpen DS402"}, 23},
        {3, {"EtherCat"}, 29},
        {4, {"Profinet", "ProfiDrive"}, 21},
        {5, {"DU Ident", "ProfiDrive"}, 17},
        {6, {}, 0},
        {0xFFFF, {}, 0},
    };
    for (const bool access : {false, true}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(testing::Message() << "type " << row.type << " access " << access);
            Qx.cm.access = access ? ACCESS_RESERVED : 0;
            build(0, row.type);
            QStringList expected = general_roots + row.bus_roots;
            if (access)
                expected << "Reserved Setup";
            EXPECT_EQ(root_titles(tree0), expected);
            EXPECT_EQ(count_items(tree0, is_bus), row.bus_items);
            EXPECT_EQ(count_items(tree0, is_general), access ? 19 : 15);
            EXPECT_EQ(tree_count(tree0, &KX2node_taglia_drive), access ? 1 : 0);
            EXPECT_EQ(tree0.currentItem(), tree0.topLevelItem(0));
            EXPECT_EQ(Qx.kx2.app.tree_bus_type[0], row.type);
        }
    }
}

// Nesting that the counts alone do not show.
TEST_F(Kx2TreeTest, SubtreeNesting)
{
    build(0, 2);
    EXPECT_EQ(parent_title(tree0, &KX2node_ds301_rpdo), "CanOpen DS301");
    EXPECT_EQ(parent_title(tree0, &KX2node_input_flt), "Digital Input");
    EXPECT_EQ(parent_title(tree0, &KX2node_ds402_gearbox_sgnc), "GearBox Mode");
    EXPECT_EQ(parent_title(tree0, &KX2node_mem_alarm), "Advanced Setup");

    build(0, 0);
    // The homing page of the gear box and the cam is one node under both parents.
    EXPECT_EQ(tree_count(tree0, &KX2node_mdb_axis_hp), 2);
    EXPECT_EQ(parent_title(tree0, &KX2node_mdb_pos_hp), "Position");
    EXPECT_EQ(KX2tree_find_node(&tree0, &KX2node_mdb_control), nullptr);  // Modbus only
    EXPECT_EQ(KX2tree_item_icon(KX2tree_find_node(&tree0, &KX2node_inout_control)), 54);
}

// The drive-file tree never shows Alarm Memory; the drive's tree does.
TEST_F(Kx2TreeTest, DriveFileTreeHasNoAlarmMemory)
{
    Qx.cm.access = ACCESS_RESERVED;
    build(0, 1);
    build(1, 1);
    EXPECT_EQ(tree_count(tree0, &KX2node_mem_alarm), 1);
    EXPECT_EQ(tree_count(tree1, &KX2node_mem_alarm), 0);
    EXPECT_EQ(count_items(tree1, is_general), count_items(tree0, is_general) - 1);
    EXPECT_EQ(count_items(tree1, is_bus), 28);
}

// CANopen -> EtherCAT swaps the two CANopen roots for the EtherCAT root, with the same
// DS402 node one level deeper; the same type again leaves the items alone.
TEST_F(Kx2TreeTest, FieldbusChangeCanopenToEthercat)
{
    Qx.cm.access = ACCESS_RESERVED;
    build(0, 2);
    QTreeWidgetItem* ds402 = KX2tree_find_node(&tree0, &KX2node_ds402_stm);
    ASSERT_NE(ds402, nullptr);
    EXPECT_EQ(ds402->parent(), nullptr);

    EXPECT_EQ(KX2tree_update_bus(0), nullptr);  // unchanged type: nothing rebuilt
    EXPECT_EQ(KX2tree_find_node(&tree0, &KX2node_ds402_stm), ds402);

    Qx.kx2.app.bus_type[0] = 3;
    EXPECT_NE(KX2tree_update_bus(0), nullptr);
    EXPECT_EQ(root_titles(tree0), (general_roots + QStringList{"EtherCat", "Reserved Setup"}));
    EXPECT_EQ(parent_title(tree0, &KX2node_ds402_stm), "EtherCat");
    EXPECT_EQ(parent_title(tree0, &KX2node_ds402_touch), "CanOpen DS402");
    EXPECT_EQ(tree_count(tree0, &KX2node_can_ds301), 0);
    EXPECT_EQ(parent_title(tree0, &KX2node_ecat_sm_sync), "CanOpen DS301");
    EXPECT_EQ(count_items(tree0, is_bus), 29);

    Qx.kx2.app.bus_type[0] = 7;  // no such fieldbus: the old subtree goes, none comes
    KX2tree_update_bus(0);
    EXPECT_EQ(count_items(tree0, is_bus), 0);
    EXPECT_EQ(root_titles(tree0), (general_roots + QStringList{"Reserved Setup"}));
}

// Without access the subtree is last; the password appends Reserved Setup after it, and
// later subtrees go before Reserved Setup.
TEST_F(Kx2TreeTest, ReservedListAddedAfterSubtree)
{
    build(0, 1);
    EXPECT_EQ(root_titles(tree0), (general_roots + QStringList{"ModBus"}));
    Qx.cm.access = ACCESS_RESERVED;
    int depth = 0;
    KX2tree_add_list(&tree0, KX2tree_reserved_list, nullptr, depth, 0);
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(root_titles(tree0), (general_roots + QStringList{"ModBus", "Reserved Setup"}));
    EXPECT_EQ(KX2tree_find_node(&tree0, &KX2node_fan_ctrl)->parent()->text(0), "Reserved Setup");

    Qx.kx2.app.bus_type[0] = 4;
    KX2tree_update_bus(0);
    EXPECT_EQ(root_titles(tree0), (general_roots + QStringList{"Profinet", "ProfiDrive", "Reserved Setup"}));
}

// A rebuild always rebuilds the fieldbus subtree, even when the caller did not reset
// the noted type.
TEST_F(Kx2TreeTest, RebuildAfterStaleBusTypeKeepsSubtree)
{
    int hook_calls = 0;
    static int* calls = nullptr;
    calls = &hook_calls;
    KX2tree_set_drive_line_hook([](QTreeWidget*) { ++*calls; });
    build(0, 5);
    Qx.kx2.app.tree_bus_type[0] = 5;
    build(0, 5);
    EXPECT_EQ(count_items(tree0, is_bus), 17);
    EXPECT_EQ(hook_calls, 2);
}

// Page switching: the page of the selected node, made once per selection; the page shown
// before goes.
TEST_F(Kx2TreeTest, SwitchPageCreatesOnceAndDestroysPrevious)
{
    // the pages resolve their objects in the KX2 dictionary of the drive's fieldbus
    const auto family = SetDat.family;
    SetDat.family = 1;
    busx_install_edit_lookups();
    KX2bus_set_current_type(4);
    build(0, 4);
    select(tree0, &KX2node_prfnet_pos_ctrl);
    KX2main_switch_page(0, &area);
    EXPECT_EQ(Qx.kx2.cur_node[0], &KX2node_prfnet_pos_ctrl);
    QPointer<Vpage> settings = page_of(&KX2node_prfnet_pos_ctrl, 0);
    ASSERT_NE(settings, nullptr);
    EXPECT_NE(dynamic_cast<TKX2Frame_PrfNet_Pos_Crtl*>(settings.data()), nullptr);
    EXPECT_EQ(area.widget(), settings.data());

    KX2main_switch_page(0, &area);  // the same item again: the same page
    EXPECT_EQ(page_of(&KX2node_prfnet_pos_ctrl, 0), settings.data());

    select(tree0, &KX2node_prfdrv_jog);
    KX2main_switch_page(0, &area);
    EXPECT_TRUE(settings.isNull());
    EXPECT_EQ(page_of(&KX2node_prfnet_pos_ctrl, 0), nullptr);
    QPointer<Vpage> jog = page_of(&KX2node_prfdrv_jog, 0);
    ASSERT_NE(jog, nullptr);
    EXPECT_EQ(KX2tree_current_item(0), KX2tree_find_node(&tree0, &KX2node_prfdrv_jog));
    _Page_Size size{};
    page_get_size(&KX2node_prfdrv_jog, 0, &size);
    EXPECT_GT(size.height, 0);
    EXPECT_GT(size.width, 0);
    EXPECT_EQ(size.style, 3);

    // The fieldbus changes while a fieldbus page is shown: its item goes with the
    // subtree, and the next switch still removes its page.
    Qx.kx2.app.bus_type[0] = 5;
    KX2bus_set_current_type(5);
    KX2tree_update_bus(0);
    EXPECT_EQ(KX2tree_current_item(0), nullptr);
    // the same page of the new subtree is selected, for the window to show it
    EXPECT_EQ(tree0.currentItem(), KX2tree_find_node(&tree0, &KX2node_prfdrv_jog));
    select(tree0, &KX2node_prfbus_pos_ctrl);
    KX2main_switch_page(0, &area);
    EXPECT_TRUE(jog.isNull());
    QPointer<Vpage> bus_settings = page_of(&KX2node_prfbus_pos_ctrl, 0);
    EXPECT_NE(dynamic_cast<TKX2Frame_PrfBus_Pos_Crtl*>(bus_settings.data()), nullptr);

    // A page the new subtree lacks: the first page is selected instead.
    Qx.kx2.app.bus_type[0] = 1;
    KX2tree_update_bus(0);
    EXPECT_EQ(tree0.currentItem(), tree0.topLevelItem(0));

    // The drive-file tree keeps its own page.
    build(1, 4);
    select(tree1, &KX2node_prfnet_pos_ctrl);
    KX2main_switch_page(1, nullptr);
    EXPECT_NE(page_of(&KX2node_prfnet_pos_ctrl, 1), nullptr);
    EXPECT_EQ(page_of(&KX2node_prfbus_pos_ctrl, 0), bus_settings.data());
    EXPECT_FALSE(bus_settings.isNull());

    KX2main_destroy_current_page(0);
    EXPECT_EQ(Qx.kx2.cur_node[0], nullptr);
    EXPECT_TRUE(bus_settings.isNull());
    EXPECT_EQ(area.widget(), nullptr);
    SetDat.family = family;
}

// Tree captions and the stand-in page follow the language.
TEST_F(Kx2TreeTest, TitlesFollowLanguage)
{
    Qx.cm.access = ACCESS_RESERVED;
    build(0, 2);
    // the page's labels come from the KX2 CANopen dictionary
    const auto family = SetDat.family;
    SetDat.family = 1;
    busx_install_edit_lookups();
    KX2bus_set_current_type(2);
    select(tree0, &KX2node_ds301_comm);
    KX2main_switch_page(0, &area);
    auto* page = dynamic_cast<TKX2Frame_CanDS301_Dat_Com*>(page_of(&KX2node_ds301_comm, 0));
    ASSERT_NE(page, nullptr);
    QGroupBox* label = page->GroupBox_DS301_dat_com;  // titled with the node's text
    EXPECT_EQ(label->title(), "Comunication Data");

    struct Row {
        std::uint8_t language;
        const char* motor;
        const char* reserved;
        const char* comm;
    };
    const Row rows[] = {
        {0, "Dati Motore", "Setup Riservato", "Dati Comunicazione"},
        {2, "Donn\u00e9es Moteur", "Configuration R\u00e9serv\u00e9e", "Communicat. de donn\u00e9es"},
        {1, "Motor Data", "Reserved Setup", "Comunication Data"},
    };
    for (const Row& row : rows) {
        SetDat.language = row.language;
        KX2main_retitle_tree(0, row.language);
        page_set_texts(Qx.kx2.cur_node[0], 0);
        EXPECT_EQ(KX2tree_find_node(&tree0, &KX2node_motore)->text(0), QString::fromUtf8(row.motor));
        EXPECT_EQ(KX2tree_find_node(&tree0, &KX2node_taglia_drive)->text(0), QString::fromUtf8(row.reserved));
        EXPECT_EQ(KX2tree_find_node(&tree0, &KX2node_ds301_comm)->text(0), QString::fromUtf8(row.comm));
        EXPECT_EQ(label->title(), QString::fromUtf8(row.comm));
    }

    // Items added later take the current language.
    SetDat.language = 0;
    Qx.kx2.app.bus_type[0] = 1;
    KX2tree_update_bus(0);
    EXPECT_EQ(KX2tree_find_node(&tree0, &KX2node_mdb_vel)->text(0), QString::fromUtf8("Velocit\xC3\xA0 Principale"));
    page_destroy(&KX2node_ds301_comm, 0);
    KX2bus_set_current_type(0);
    SetDat.family = family;
}

// Product-line pages: which of Braking resistor, Analog Outs and Fan a tree shows after
// a sequence of product lines, with and without Reserved Setup in the tree.
TEST_F(Kx2TreeTest, ProductLinePages)
{
    struct Row {
        std::vector<unsigned> lines;
        bool access;
        int braking, analog, fan;
    };
    const Row rows[] = {
        {{0}, true, 0, 0, 0},    {{1}, true, 1, 0, 1},    {{2}, true, 1, 1, 1},
        {{2, 2}, true, 1, 1, 1}, {{2, 1}, true, 1, 0, 1}, {{2, 0}, true, 0, 0, 0},
        {{0, 1}, true, 1, 0, 1}, {{0, 2}, true, 1, 1, 1}, {{0}, false, 0, 0, 0},
        {{1}, false, 1, 0, 0},   {{2}, false, 1, 1, 0},   {{2, 3}, true, 1, 1, 1},  // no such line: unchanged
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "first line " << row.lines[0] << " access " << row.access);
        Qx.cm.access = row.access ? ACCESS_RESERVED : 0;
        build(0, 0);
        for (unsigned line : row.lines)
            KX2tree_apply_product_line(&tree0, line);
        EXPECT_EQ(tree_count(tree0, &KX2node_resistenza_fren), row.braking);
        EXPECT_EQ(tree_count(tree0, &KX2node_out_analog), row.analog);
        EXPECT_EQ(tree_count(tree0, &KX2node_fan_ctrl), row.fan);
        if (row.braking) {
            EXPECT_EQ(parent_title(tree0, &KX2node_resistenza_fren), "Advanced Setup");
        }
        if (row.analog) {
            EXPECT_EQ(parent_title(tree0, &KX2node_out_analog), "Advanced Setup");
        }
        if (row.fan) {
            EXPECT_EQ(parent_title(tree0, &KX2node_fan_ctrl), "Reserved Setup");
        }
    }
}
