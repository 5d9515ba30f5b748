// KX2 page trees and the page switch.
#include "kx2/main/Kx2treectrl.h"

#include <QPointer>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "core/Globvar.h"
#include "core/Setdat.h"
#include "kx2/main/Kx2treelist.h"

namespace {
constexpr int ROLE_NODE = Qt::UserRole;
constexpr int ROLE_ICON = Qt::UserRole + 1;
constexpr int ROLE_CURRENT = Qt::UserRole + 2;  // set on the item whose page is shown
constexpr std::uint16_t NO_BUS_TREE = 0xFFFF;

QPointer<QTreeWidget> trees[2];
QIcon (*icon_provider)(std::uint16_t) = nullptr;
void (*drive_line_hook)(QTreeWidget*) = nullptr;

bool valid_image(int image) { return image == 0 || image == 1; }

QString caption(const _Page_Node* node, unsigned language)
{
    return QString::fromUtf8(page_node_title(node, language));
}

QTreeWidgetItem* new_item(_Page_Node* node)
{
    auto* item = new QTreeWidgetItem;
    item->setText(0, caption(node, set_language()));
    item->setData(0, ROLE_NODE, QVariant::fromValue(static_cast<void*>(node)));
    item->setData(0, ROLE_ICON, QVariant::fromValue(node->icon));
    if (icon_provider)
        item->setIcon(0, icon_provider(node->icon));
    return item;
}

// Puts the item before the sibling, at the sibling's level.
void insert_before(QTreeWidget* tree, QTreeWidgetItem* sibling, QTreeWidgetItem* item)
{
    if (QTreeWidgetItem* parent = sibling->parent())
        parent->insertChild(parent->indexOfChild(sibling), item);
    else
        tree->insertTopLevelItem(tree->indexOfTopLevelItem(sibling), item);
}

bool kind_selected(const QTreeWidgetItem* item, unsigned kind_mask)
{
    const _Page_Node* node = KX2tree_item_node(item);
    if (!node)
        return false;
    const unsigned kind = page_node_kind(node);
    return (kind == 1 && (kind_mask & 2u)) || (kind == 2 && (kind_mask & 4u));
}

void remove_under(QTreeWidgetItem* parent, unsigned kind_mask)
{
    for (int i = 0; i < parent->childCount();) {
        QTreeWidgetItem* item = parent->child(i);
        if (kind_selected(item, kind_mask)) {
            delete item;
        } else {
            remove_under(item, kind_mask);
            ++i;
        }
    }
}

QTreeWidgetItem* current_item_of(QTreeWidget* tree)
{
    if (!tree)
        return nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->data(0, ROLE_CURRENT).toBool())
            return *it;
    return nullptr;
}

void clear_current_mark(QTreeWidget* tree)
{
    while (QTreeWidgetItem* item = current_item_of(tree))
        item->setData(0, ROLE_CURRENT, QVariant());
}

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
    const bool updates = tree->updatesEnabled();
    tree->setUpdatesEnabled(false);
    Qx.kx2.app.tree_bus_type[image] = type;
    KX2tree_remove_bus_nodes(tree, 2u | 4u);
    QTreeWidgetItem* last = add_bus_subtree(tree, type, KX2tree_find_node(tree, &KX2node_taglia_drive), image);
    tree->setUpdatesEnabled(updates);
    return last;
}

void remove_all(QTreeWidget* tree, const _Page_Node* node)
{
    while (QTreeWidgetItem* item = KX2tree_find_node(tree, node))
        delete item;
}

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

void KX2tree_set_icon_provider(QIcon (*provider)(std::uint16_t icon)) { icon_provider = provider; }

void KX2tree_set_drive_line_hook(void (*hook)(QTreeWidget* tree)) { drive_line_hook = hook; }

std::uint16_t KX2tree_bus_type(int image) { return valid_image(image) ? Qx.kx2.app.bus_type[image] : 0; }

_Page_Node* KX2tree_item_node(const QTreeWidgetItem* item)
{
    return item ? static_cast<_Page_Node*>(item->data(0, ROLE_NODE).value<void*>()) : nullptr;
}

std::uint16_t KX2tree_item_icon(const QTreeWidgetItem* item)
{
    return item ? item->data(0, ROLE_ICON).value<std::uint16_t>() : 0;
}

QTreeWidgetItem* KX2tree_find_node(QTreeWidget* tree, const _Page_Node* node)
{
    if (!tree || !node)
        return nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (KX2tree_item_node(*it) == node)
            return *it;
    return nullptr;
}

void KX2tree_add_child(QTreeWidget* tree, const _Page_Node* parent, _Page_Node* node)
{
    if (!node)
        return;
    if (QTreeWidgetItem* parent_item = KX2tree_find_node(tree, parent))
        parent_item->addChild(new_item(node));
}

QTreeWidgetItem* KX2tree_add_list(QTreeWidget* tree, _Page_Node* const* list, QTreeWidgetItem* sibling, int& depth,
                                  int image)
{
    QTreeWidgetItem* last = nullptr;
    if (tree && list) {
        const bool access = (Qx.cm.access & ACCESS_RESERVED) != 0;
        for (; *list; ++list) {
            _Page_Node* node = *list;
            if ((node->flags & PAGE_RESERVED) && !access)
                continue;
            if (image == 1 && node == &KX2node_mem_alarm)
                continue;  // the drive file has no alarm memory
            QTreeWidgetItem* item = new_item(node);
            if (depth != 0 && sibling)
                sibling->addChild(item);
            else if (depth == 0 && sibling)
                insert_before(tree, sibling, item);
            else
                tree->addTopLevelItem(item);
            last = item;
            if (node->children) {
                ++depth;
                KX2tree_add_list(tree, node->children, item, depth, image);
            }
        }
    }
    if (depth != 0)
        --depth;
    return last;
}

void KX2tree_remove_bus_nodes(QTreeWidget* tree, unsigned kind_mask)
{
    if (!tree)
        return;
    remove_under(tree->invisibleRootItem(), kind_mask);
}

QTreeWidgetItem* KX2tree_update_bus(int image) { return update_bus_on(KX2tree_for_image(image), image); }

void KX2tree_rebuild(QTreeWidget* tree, _Page_Node* const* root_list, QTreeWidgetItem* sibling, int image)
{
    if (!tree)
        return;
    {
        const QSignalBlocker block(tree);
        const bool updates = tree->updatesEnabled();
        tree->setUpdatesEnabled(false);
        tree->clear();
        // The cleared tree holds no fieldbus subtree, whatever the caller noted.
        if (valid_image(image))
            Qx.kx2.app.tree_bus_type[image] = NO_BUS_TREE;
        int depth = 0;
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
    QTreeWidget* tree = KX2tree_for_image(image);
    if (!tree)
        return;
    QTreeWidgetItem* selected = tree->currentItem();
    _Page_Node* node = KX2tree_item_node(selected);
    if (!node || selected->data(0, ROLE_CURRENT).toBool())
        return;
    if (_Page_Node* old = Qx.kx2.cur_node[image]; old && old->destroy)
        old->destroy(image);
    clear_current_mark(tree);
    selected->setData(0, ROLE_CURRENT, true);
    Qx.kx2.cur_node[image] = node;
    if (node->create)
        node->create(image, parent);
}

void KX2main_destroy_current_page(int image)
{
    if (!valid_image(image))
        return;
    _Page_Node* node = Qx.kx2.cur_node[image];
    Qx.kx2.cur_node[image] = nullptr;
    clear_current_mark(KX2tree_for_image(image));
    if (node && node->destroy)
        node->destroy(image);
}

void KX2main_show_current_page()
{
    const int image = Qx.kx2.cur_image;
    if (!valid_image(image))
        return;
    if (_Page_Node* node = Qx.kx2.cur_node[image]; node && node->show_values)
        node->show_values(image);
}

QTreeWidgetItem* KX2tree_current_item(int image) { return current_item_of(KX2tree_for_image(image)); }

void KX2main_retitle_tree(int selector, unsigned language)
{
    QTreeWidget* tree = KX2tree_for_image(selector == 0 ? 0 : 1);
    if (!tree)
        return;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (const _Page_Node* node = KX2tree_item_node(*it))
            (*it)->setText(0, caption(node, language));
}
