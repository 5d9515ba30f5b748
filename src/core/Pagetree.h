#pragma once
// Page trees of both families: tree items that carry their page node, building a tree
// from node lists, removing the fieldbus subtree, retitling, and the page switch. The
// family tree units (which lists, which fieldbus subtree, which product-line pages)
// sit on top of these. The item whose page is shown carries a mark, so an item deleted
// with its subtree can never be mistaken for the current one.
#include <QIcon>
#include <cstdint>

#include "core/Pagenode.h"

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// Icon of an icon index (the window's image list); without a provider items have no
// icon. The icon index is kept in the item either way (pagetree_item_icon).
void pagetree_set_icon_provider(QIcon (*provider)(std::uint16_t icon));

// Node and icon index of an item (null / 0 for none).
_Page_Node* pagetree_item_node(const QTreeWidgetItem* item);
std::uint16_t pagetree_item_icon(const QTreeWidgetItem* item);

// First item in tree order whose node is the given one, or null.
QTreeWidgetItem* pagetree_find_node(QTreeWidget* tree, const _Page_Node* node);
// Appends the node under the item of the parent node, when that item exists.
void pagetree_add_child(QTreeWidget* tree, const _Page_Node* parent, _Page_Node* node);
// Adds a node list: under the sibling item while depth is not 0, before the sibling at
// depth 0, or at the end of the root level without sibling. Reserved nodes only with
// the service access; `skip` (when not null) is never added. Returns the last item
// added at this level.
QTreeWidgetItem* pagetree_add_list(QTreeWidget* tree, _Page_Node* const* list, QTreeWidgetItem* sibling, int& depth,
                                   const _Page_Node* skip);
// Deletes the items of fieldbus kind 1 (mask bit 1) and 2 (mask bit 2) with their children.
void pagetree_remove_bus_nodes(QTreeWidget* tree, unsigned kind_mask);
// Deletes every item of the node.
void pagetree_remove_node(QTreeWidget* tree, const _Page_Node* node);
// Recaptions every item in a language.
void pagetree_retitle(QTreeWidget* tree, unsigned language);

// The page switch of a window: shows the page of the selected item in the parent;
// nothing when it is already shown; otherwise destroys the page shown so far. `current`
// is the window's current node of the image.
void pagetree_switch_page(QTreeWidget* tree, int image, QWidget* parent, _Page_Node*& current);
// Destroys the page shown (window closing); no page is current then.
void pagetree_destroy_current(QTreeWidget* tree, int image, _Page_Node*& current);
// Item whose page is shown, or null.
QTreeWidgetItem* pagetree_current_item(QTreeWidget* tree);
