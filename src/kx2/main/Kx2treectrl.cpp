// KX2 page trees and the page switch.
#include "kx2/main/Kx2treectrl.h"

#include <QPointer>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "core/Globvar.h"
#include "core/Vpage.h"
#include "core/Pagetree.h"
#include "core/Setdat.h"
#include "kx2/main/Kx2treelist.h"

namespace {
// Keeps the page trees of two images in step with the settings and passes page work for an image
// index on to the pagetree functions. KX2tree_rebuild clears a tree, adds the root list, adds the
// subtree of the current fieldbus type, selects the first item and runs the product line hook.
// KX2tree_update_bus does the fieldbus step alone. That step compares the type in the settings
// with Qx.kx2.app.tree_bus_type, the type last put in the tree; 0xFFFF there stands for none, so
// after a clear the subtree of types 0 to 5 is added again.
constexpr std::uint16_t NO_BUS_TREE = 0xFFFF;

// A QPointer turns null by itself when its tree is deleted, so a window that goes without
// unregistering leaves no dangling entry.
QPointer<QTreeWidget> trees[2];
void (*drive_line_hook)(QTreeWidget*) = nullptr;

bool valid_image(int image) { return image == 0 || image == 1; }

// Subtree lists of a fieldbus type, in the order they are added.
QTreeWidgetItem* add_bus_subtree(QTreeWidget* tree, std::uint16_t type, QTreeWidgetItem* anchor, int image)
{
    int depth = 0;
    switch (type) {
    case 0: return KX2tree_add_list(tree, KX2tree_io_list, anchor, depth, image);
    case 1: return KX2tree_add_list(tree, KX2tree_mdb_list, anchor, depth, image);
    case 2: {
        // DS402 first, then DS301 before it, so that DS301 comes first.
        QTreeWidgetItem* ds402 = KX2tree_add_list(tree, KX2tree_ds402_list, anchor, depth, image);
        return KX2tree_add_list(tree, KX2tree_ds301_list, ds402, depth, image);
    }
    case 3: return KX2tree_add_list(tree, KX2tree_ecat_list, anchor, depth, image);
    case 4: return KX2tree_add_list(tree, KX2tree_prfnet_list, anchor, depth, image);
    case 5: return KX2tree_add_list(tree, KX2tree_prfbus_list, anchor, depth, image);
    default: return nullptr;
    }
}

QTreeWidgetItem* update_bus_on(QTreeWidget* tree, int image)
{
    if (!tree || !valid_image(image))
        return nullptr;
    const std::uint16_t type = KX2tree_bus_type(image);
    if (type == Qx.kx2.app.tree_bus_type[image])
        return nullptr;
    // The old state is saved because KX2tree_rebuild calls this with updates already off, and they
    // have to stay off until it is done.
    const bool updates = tree->updatesEnabled();
    tree->setUpdatesEnabled(false);
    Qx.kx2.app.tree_bus_type[image] = type;
    // Bit 1 is fieldbus kind 1 and bit 2 is kind 2, so 2 | 4 clears both.
    KX2tree_remove_bus_nodes(tree, 2u | 4u);
    // The new subtree goes before the reserved setup item. Without the service access that item is
    // missing, and the null anchor then puts the subtree at the end.
    QTreeWidgetItem* last = add_bus_subtree(tree, type, KX2tree_find_node(tree, &KX2node_taglia_drive), image);
    // The shown page went with the old fieldbus subtree: show the same page of the new
    // subtree when it has one, else the first page, so that no page of another fieldbus
    // stays shown and asks the dictionary for objects the drive no longer has.
    if (Qx.kx2.cur_node[image] && !pagetree_current_item(tree)) {
        // The node outlives its deleted item, so it can be searched for in the new subtree. With
        // KX2node_mdb_torque shown, a change from type 1 to 0 finds it again under the I/O root; a
        // change to type 3 does not, and the first page is selected.
        QTreeWidgetItem* again = KX2tree_find_node(tree, Qx.kx2.cur_node[image]);
        if (QTreeWidgetItem* next = again ? again : tree->topLevelItem(0))
            tree->setCurrentItem(next);
    }
    tree->setUpdatesEnabled(updates);
    return last;
}

void remove_all(QTreeWidget* tree, const _Page_Node* node) { pagetree_remove_node(tree, node); }

// The check keeps a repeated pass over the product line from adding the same page twice.
void add_if_missing(QTreeWidget* tree, const _Page_Node* parent, _Page_Node* node)
{
    if (!KX2tree_find_node(tree, node))
        KX2tree_add_child(tree, parent, node);
}
}  // namespace

void KX2tree_set_tree(int image, QTreeWidget* tree)
{
    if (valid_image(image))
        trees[image] = tree;
}

QTreeWidget* KX2tree_for_image(int image) { return valid_image(image) ? trees[image].data() : nullptr; }

void KX2tree_set_icon_provider(QIcon (*provider)(std::uint16_t icon)) { pagetree_set_icon_provider(provider); }

void KX2tree_set_drive_line_hook(void (*hook)(QTreeWidget* tree)) { drive_line_hook = hook; }

// An image index other than 0 and 1 reads as type 0, which is also the type of the I/O subtree.
std::uint16_t KX2tree_bus_type(int image) { return valid_image(image) ? Qx.kx2.app.bus_type[image] : 0; }

_Page_Node* KX2tree_item_node(const QTreeWidgetItem* item) { return pagetree_item_node(item); }

std::uint16_t KX2tree_item_icon(const QTreeWidgetItem* item) { return pagetree_item_icon(item); }

QTreeWidgetItem* KX2tree_find_node(QTreeWidget* tree, const _Page_Node* node) { return pagetree_find_node(tree, node); }

void KX2tree_add_child(QTreeWidget* tree, const _Page_Node* parent, _Page_Node* node)
{
    pagetree_add_child(tree, parent, node);
}

QTreeWidgetItem* KX2tree_add_list(QTreeWidget* tree, _Page_Node* const* list, QTreeWidgetItem* sibling, int& depth,
                                  int image)
{
    // The drive file has no alarm memory.
    return pagetree_add_list(tree, list, sibling, depth, image == 1 ? &KX2node_mem_alarm : nullptr);
}

void KX2tree_remove_bus_nodes(QTreeWidget* tree, unsigned kind_mask) { pagetree_remove_bus_nodes(tree, kind_mask); }

QTreeWidgetItem* KX2tree_update_bus(int image) { return update_bus_on(KX2tree_for_image(image), image); }

void KX2tree_rebuild(QTreeWidget* tree, _Page_Node* const* root_list, QTreeWidgetItem* sibling, int image)
{
    if (!tree)
        return;
    {
        // Selecting an item below would otherwise emit the change of current item in the middle of
        // the rebuild. The block ends before the hook is called, so signals of the tree are held
        // for the rebuild only.
        const QSignalBlocker block(tree);
        const bool updates = tree->updatesEnabled();
        tree->setUpdatesEnabled(false);
        tree->clear();
        // The cleared tree holds no fieldbus subtree, whatever the caller noted.
        if (valid_image(image))
            Qx.kx2.app.tree_bus_type[image] = NO_BUS_TREE;
        int depth = 0;
        // The root list has to be in first: update_bus_on searches the tree for the reserved setup
        // item to place the fieldbus subtree before it.
        KX2tree_add_list(tree, root_list, sibling, depth, image);
        update_bus_on(tree, image);
        if (QTreeWidgetItem* top = tree->topLevelItem(0))
            tree->setCurrentItem(top);
        tree->setUpdatesEnabled(updates);
    }
    if (drive_line_hook)
        drive_line_hook(tree);
}

void KX2tree_apply_product_line(QTreeWidget* tree, unsigned line)
{
    if (!tree)
        return;
    switch (line) {
    case 0:
        remove_all(tree, &KX2node_resistenza_fren);
        remove_all(tree, &KX2node_out_analog);
        remove_all(tree, &KX2node_fan_ctrl);
        break;
    case 1:
        remove_all(tree, &KX2node_out_analog);
        add_if_missing(tree, &KX2node_setup_avanzato, &KX2node_resistenza_fren);
        add_if_missing(tree, &KX2node_taglia_drive, &KX2node_fan_ctrl);
        break;
    case 2:
        add_if_missing(tree, &KX2node_setup_avanzato, &KX2node_out_analog);
        add_if_missing(tree, &KX2node_setup_avanzato, &KX2node_resistenza_fren);
        add_if_missing(tree, &KX2node_taglia_drive, &KX2node_fan_ctrl);
        break;
    default: break;  // no such product line: the tree stays as it is
    }
}

void KX2main_switch_page(int image, QWidget* parent)
{
    if (!valid_image(image))
        return;
    pagetree_switch_page(KX2tree_for_image(image), image, parent, Qx.kx2.cur_node[image]);
}

void KX2main_destroy_current_page(int image)
{
    if (valid_image(image))
        pagetree_destroy_current(KX2tree_for_image(image), image, Qx.kx2.cur_node[image]);
}

void KX2main_show_current_page()
{
    const int image = Qx.kx2.cur_image;
    if (!valid_image(image))
        return;
    page_show_values(Qx.kx2.cur_node[image], image);
}

QTreeWidgetItem* KX2tree_current_item(int image) { return pagetree_current_item(KX2tree_for_image(image)); }

void KX2main_retitle_tree(int selector, unsigned language)
{
    pagetree_retitle(KX2tree_for_image(selector == 0 ? 0 : 1), language);
}
