// The KX1 page tree: what it holds by fieldbus type, service access, drive line and
// image index, and how the fieldbus subtree follows the image.
#include <gtest/gtest.h>

#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "core/Globvar.h"
#include "core/Pagetree.h"
#include "kx1/KX1tree.h"
#include "testutil.h"

namespace {
// The tree as "Title(children...)" at the top level, English titles.
QString outline(QTreeWidgetItem* item)
{
    // Recursion puts a page's children in parentheses right after its title, so Digital Input with
    // one child becomes "Digital Input(Filter Inputs)" while a leaf stays a bare title.
    QString s = item->text(0);
    if (item->childCount()) {
        QStringList c;
        for (int i = 0; i < item->childCount(); ++i)
            c << outline(item->child(i));
        s += "(" + c.join(",") + ")";
    }
    return s;
}

// One string per top-level item, in tree order, so a single list comparison checks count, order
// and nesting together.
QStringList top(QTreeWidget& t)
{
    QStringList l;
    for (int i = 0; i < t.topLevelItemCount(); ++i)
        l << outline(t.topLevelItem(i));
    return l;
}

// The page is looked up by its node's address, because titles change with the language and some,
// such as Factors, occur in more than one subtree.
bool holds(QTreeWidget& t, const _Page_Node* n) { return KX1tree_find_node(&t, n) != nullptr; }

class Kx1Tree : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The expected titles in these tests are the English ones, which language 1 selects.
        SetDat.language = 1;
        KX1tree_set_drive_line_hook(
            [](QTreeWidget* tree) { KX1tree_apply_drive_line(tree, (SetDat.kx1_flags >> 3) & 3); });
    }
    void TearDown() override
    {
        // The hook and the two views are global and outlive the fixture, while the tree dies with
        // it. They are reset here so that a later test does not reach a destroyed widget.
        KX1tree_set_drive_line_hook(nullptr);
        KX1tree_set_view(0, nullptr);
        KX1tree_set_view(1, nullptr);
    }
    // Bus type, access and line must be in the globals before the rebuild, which reads them from
    // there. Registering the view lets later calls that take just an image number, such as
    // KX1tree_update_bus(0), reach this tree.
    void build(int image, std::uint16_t bus, bool access, unsigned line)
    {
        Qx.kx1.par[image].bus_type = bus;
        Qx.cm.access = access ? ACCESS_RESERVED : 0;
        // This replaces the whole flags byte, so the other bits are 0 in these tests.
        SetDat.kx1_flags = std::uint8_t(line << 3);
        KX1tree_set_view(image, &tree);
        KX1tree_rebuild(&tree, KX1tree_root_list, nullptr, image);
    }
    QTreeWidget tree;
};
}  // namespace

TEST_F(Kx1Tree, TopLevelByFieldbusTypeAccessAndLine)
{
    const QString field = "Field Bus", motor = "Motor Data(Feedback)";
    const QString adv0 = "Advanced Setup(Speed Regulator,Current Regulator,Position Regulator,Alarm Memory,Alarm "
                         "Mode,Limit,Notch Filter,Iq Filter,Output)";
    const QString adv1 = "Advanced Setup(Speed Regulator,Current Regulator,Position Regulator,Alarm Memory,Alarm "
                         "Mode,Limit,Notch Filter,Iq Filter,Output,Braking resistor)";
    const QString io = "Control Set(Digital Input(Filter Inputs),Factors,Position Setting,Main Speed(Aux "
                       "Speed,Ramps),Torque,GearBox Mode(Engaging,Disengaging))";
    const QString mdb = "ModBus(Control,Control Set,Control Setting,Digital Input(Filter Inputs),Factors,Position "
                        "Setting,Position(Pos Parameters,Position Jog,Home Position,Pos. - Input 1),Main Speed(Aux "
                        "Speed,Ramps),GearBox Mode(Engaging,Disengaging),Torque)";
    const QString ds301 = "CanOpen DS301(Comunication Data,Alarms,RPDO Map,TPDO Map)";
    const QString ds402 = "CanOpen DS402(Control,Factors,Control Setting,Position Setting,Digital Input(Filter "
                          "Inputs),Positioner(Pos. - Input 1),Homing Mode,Profile Velocity,Velocity Mode,Interpol. "
                          "Mode,Torque Mode,GearBox Mode(Engaging,Disengaging))";
    const QString res0 = "Reserved Setup(I2t Test,Voltage Threshold)";
    const QString res1 = "Reserved Setup(I2t Test,Voltage Threshold,Fan)";
    struct Case {
        std::uint16_t bus;
        bool access;
        unsigned line;
        QStringList want;
    };
    const Case cases[] = {
        {0, false, 0, {field, motor, adv0, io}},
        {1, false, 0, {field, motor, adv0, mdb}},
        {2, false, 0, {field, motor, adv0, ds301, ds402}},
        {2, true, 0, {field, motor, adv0, ds301, ds402, res0}},
        {3, false, 0, {field, motor, adv0}},
        {3, true, 1, {field, motor, adv1, res1}},
        {0, false, 1, {field, motor, adv1, io}},
        {1, true, 1, {field, motor, adv1, mdb, res1}},
    };
    // The same tree is rebuilt for each case, so items left over from the previous case would fail
    // the comparison.
    for (const Case& c : cases) {
        build(0, c.bus, c.access, c.line);
        EXPECT_EQ(top(tree), c.want) << "bus " << c.bus << " access " << c.access << " line " << c.line;
        // A rebuild also has to leave the first page selected.
        EXPECT_EQ(tree.currentItem(), tree.topLevelItem(0));
    }
}

// Bus, access and line are the same for both images, so the image number alone accounts for the
// difference. Alarm Mode stays in both trees.
TEST_F(Kx1Tree, DriveFileTreeHasNoAlarmMemory)
{
    for (int image : {0, 1}) {
        build(image, 1, true, 1);
        EXPECT_EQ(holds(tree, &KX1node_mem_alarm), image == 0) << image;
        EXPECT_TRUE(holds(tree, &KX1node_modo_allarmi));
    }
}

// The bus type changes in the image after the tree was built, and KX1tree_update_bus() has to swap
// the subtree at position 3 without disturbing Reserved Setup behind it.
TEST_F(Kx1Tree, FieldbusSubtreeFollowsTheImageInPlace)
{
    build(0, 1, true, 0);
    Qx.kx1.par[0].bus_type = 0;
    ASSERT_NE(KX1tree_update_bus(0), nullptr);
    EXPECT_EQ(tree.topLevelItem(3)->text(0), "Control Set");
    // Only direct children count: Digital Input, Factors, Position Setting, Main Speed, Torque and
    // GearBox Mode make 6, without Filter Inputs and the other nested pages.
    EXPECT_EQ(tree.topLevelItem(3)->childCount(), 6);
    EXPECT_EQ(tree.topLevelItem(4)->text(0), "Reserved Setup");
    EXPECT_EQ(KX1tree_update_bus(0), nullptr);  // same type: nothing
    Qx.kx1.par[0].bus_type = 1;
    KX1tree_update_bus(0);
    EXPECT_EQ(tree.topLevelItem(3)->text(0), "ModBus");
    EXPECT_FALSE(holds(tree, &KX1node_inout_control));
    Qx.kx1.par[0].bus_type = 3;
    // Null does not by itself mean that nothing changed. Type 3 has no subtree to return, yet the
    // ModBus one is removed, which leaves Field Bus, Motor Data, Advanced Setup and Reserved
    // Setup.
    EXPECT_EQ(KX1tree_update_bus(0), nullptr);
    EXPECT_EQ(tree.topLevelItemCount(), 4);
    EXPECT_FALSE(holds(tree, &KX1node_mdb_stm));
}

TEST_F(Kx1Tree, ReservedPagesAndBrakingResistorFollowAccessAndLine)
{
    build(0, 0, false, 1);
    EXPECT_FALSE(holds(tree, &KX1node_taglia_drive));
    EXPECT_FALSE(holds(tree, &KX1node_fan_ctrl));  // Fan needs Reserved Setup
    EXPECT_TRUE(holds(tree, &KX1node_resistenza_fren));
    KX1tree_apply_drive_line(&tree, 0);
    EXPECT_FALSE(holds(tree, &KX1node_resistenza_fren));
    // Applying the same line twice must not add a second item.
    KX1tree_apply_drive_line(&tree, 1);
    KX1tree_apply_drive_line(&tree, 1);
    int count = 0;
    // A lookup would be satisfied by the first match, so the whole tree is walked and each item
    // bound to this node is counted.
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        count += pagetree_item_node(*it) == &KX1node_resistenza_fren;
    EXPECT_EQ(count, 1);
}

TEST_F(Kx1Tree, RetitlesInEveryLanguage)
{
    build(0, 2, false, 0);
    const char* want[3] = {"Dati Motore", "Motor Data", "Donn\u00e9es Moteur"};
    // The tree is built in English, so English comes last: that step has to change the titles back
    // from French. The tree is not rebuilt between the steps.
    for (unsigned lang : {0u, 2u, 1u}) {
        KX1main_set_node_titles(0, lang);
        EXPECT_EQ(tree.topLevelItem(1)->text(0), QString::fromUtf8(want[lang]));
    }
}
