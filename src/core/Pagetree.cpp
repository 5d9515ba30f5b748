// Page trees of both families.
#include "core/Pagetree.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "core/Globvar.h"
#include "core/Setdat.h"
#include "core/Vpage.h"

namespace {
constexpr int ROLE_NODE = Qt::UserRole;
constexpr int ROLE_ICON = Qt::UserRole + 1;
constexpr int ROLE_CURRENT = Qt::UserRole + 2;  // set on the item whose page is shown

// Null until a provider is set; items made before then stay without an icon.
QIcon (*icon_provider)(std::uint16_t) = nullptr;

QString caption(const _Page_Node* node, unsigned language)
{
    return QString::fromUtf8(page_node_title(node, language));
}

// Makes an item that belongs to no tree yet; the caller must insert it. The node is stored as a
// void pointer, and pagetree_item_node must read it back as that same type.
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

// The mask uses the values of the node flags: 2 selects kind 1, 4 selects kind 2, 6 both. A node
// with flags 0x0004 has kind (4 >> 1) & 3 = 2 and matches mask 4. General pages never match.
bool kind_selected(const QTreeWidgetItem* item, unsigned kind_mask)
{
    const _Page_Node* node = pagetree_item_node(item);
    if (!node)
        return false;
    const unsigned kind = page_node_kind(node);
    return (kind == 1 && (kind_mask & 2u)) || (kind == 2 && (kind_mask & 4u));
}

void remove_under(QTreeWidgetItem* parent, unsigned kind_mask)
{
    // The index advances only past an item that stays: after a deletion the next sibling has moved
    // into position i.
    for (int i = 0; i < parent->childCount();) {
        QTreeWidgetItem* item = parent->child(i);
        if (kind_selected(item, kind_mask)) {
            // Deleting an item takes it out of its parent and deletes its whole subtree, so there
            // is no need to descend into it.
            delete item;
        } else {
            remove_under(item, kind_mask);
            ++i;
        }
    }
}

void clear_current_mark(QTreeWidget* tree)
{
    // Each pass clears the mark just found, which is what ends the loop.
    while (QTreeWidgetItem* item = pagetree_current_item(tree))
        item->setData(0, ROLE_CURRENT, QVariant());
}
}  // namespace

void pagetree_set_icon_provider(QIcon (*provider)(std::uint16_t icon)) { icon_provider = provider; }

_Page_Node* pagetree_item_node(const QTreeWidgetItem* item)
{
    return item ? static_cast<_Page_Node*>(item->data(0, ROLE_NODE).value<void*>()) : nullptr;
}

std::uint16_t pagetree_item_icon(const QTreeWidgetItem* item)
{
    return item ? item->data(0, ROLE_ICON).value<std::uint16_t>() : 0;
}

// Returns the first match in the tree's depth-first order, hidden or collapsed items included.
QTreeWidgetItem* pagetree_find_node(QTreeWidget* tree, const _Page_Node* node)
{
    if (!tree || !node)
        return nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (pagetree_item_node(*it) == node)
            return *it;
    return nullptr;
}

void pagetree_add_child(QTreeWidget* tree, const _Page_Node* parent, _Page_Node* node)
{
    if (!node)
        return;
    // The item is made only once the parent is found; otherwise nothing is added. Children of the
    // node and its reserved flag are not looked at here.
    if (QTreeWidgetItem* parent_item = pagetree_find_node(tree, parent))
        parent_item->addChild(new_item(node));
}

// Adds a list of nodes with their subtrees and returns the last item added at this level, or null.
// The depth decides what sibling means: at 0 the items go before it, otherwise they become its
// children. Without a sibling they go to the end of the top level.
QTreeWidgetItem* pagetree_add_list(QTreeWidget* tree, _Page_Node* const* list, QTreeWidgetItem* sibling, int& depth,
                                   const _Page_Node* skip)
{
    QTreeWidgetItem* last = nullptr;
    if (tree && list) {
        const bool access = (Qx.cm.access & ACCESS_RESERVED) != 0;
        for (; *list; ++list) {
            _Page_Node* node = *list;
            // A reserved or skipped node is left out with all its children, since the recursion
            // below is not reached.
            if ((node->flags & PAGE_RESERVED) && !access)
                continue;
            if (node == skip)
                continue;
            QTreeWidgetItem* item = new_item(node);
            if (depth != 0 && sibling)
                sibling->addChild(item);
            else if (depth == 0 && sibling)
                insert_before(tree, sibling, item);
            else
                tree->addTopLevelItem(item);
            last = item;
            if (node->children) {
                // Raised before the call and lowered by the call itself on its way out, so it has
                // its old value for the next node: 0 -> 1 -> 0, and one level down 1 -> 2 -> 1.
                ++depth;
                pagetree_add_list(tree, node->children, item, depth, skip);
            }
        }
    }
    // Outside the test for a null tree or list, so that the caller's increment is undone in that
    // case too. An outermost call at depth 0 leaves it at 0.
    if (depth != 0)
        --depth;
    return last;
}

void pagetree_remove_bus_nodes(QTreeWidget* tree, unsigned kind_mask)
{
    if (!tree)
        return;
    // The invisible root has the top-level items as its children, so one recursion covers every
    // level.
    remove_under(tree->invisibleRootItem(), kind_mask);
}

void pagetree_remove_node(QTreeWidget* tree, const _Page_Node* node)
{
    // Searches again from the start after each deletion, because a deletion invalidates items
    // below it and the node may occur more than once.
    while (QTreeWidgetItem* item = pagetree_find_node(tree, node))
        delete item;
}

void pagetree_retitle(QTreeWidget* tree, unsigned language)
{
    if (!tree)
        return;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (const _Page_Node* node = pagetree_item_node(*it))
            (*it)->setText(0, caption(node, language));
}

// Shows the page of the tree's selected item in place of the current one, and keeps the current
// node and the item's mark in step.
void pagetree_switch_page(QTreeWidget* tree, int image, QWidget* parent, _Page_Node*& current)
{
    if (!tree)
        return;
    QTreeWidgetItem* selected = tree->currentItem();
    _Page_Node* node = pagetree_item_node(selected);
    // Without a selection the node is null, so the item is not touched. An item already marked
    // keeps its page, not built anew.
    if (!node || selected->data(0, ROLE_CURRENT).toBool())
        return;
    // The old page is removed while current still names it, before the new page is made.
    if (_Page_Node* old = current)
        page_destroy(old, image);
    clear_current_mark(tree);
    selected->setData(0, ROLE_CURRENT, true);
    current = node;
    // The page shown leaves the keyboard with the tree (Down, Up and * go on walking it)
    // until the user clicks into the page.
    const bool tree_focused = tree->hasFocus();
    page_create(node, image, parent);
    if (tree_focused && !tree->hasFocus())
        tree->setFocus(Qt::OtherFocusReason);
}

void pagetree_destroy_current(QTreeWidget* tree, int image, _Page_Node*& current)
{
    _Page_Node* node = current;
    // Cleared before the page is destroyed, so that code run by the destruction no longer finds it
    // as the current page.
    current = nullptr;
    if (tree)
        clear_current_mark(tree);
    page_destroy(node, image);
}

// The mark on the item, not the tree's selection, tells which page is shown; the two differ
// between a new selection and pagetree_switch_page.
QTreeWidgetItem* pagetree_current_item(QTreeWidget* tree)
{
    if (!tree)
        return nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->data(0, ROLE_CURRENT).toBool())
            return *it;
    return nullptr;
}
