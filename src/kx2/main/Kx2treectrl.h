#pragma once
// The KX2 page trees: building a tree from node lists, swapping the fieldbus subtree,
// the product-line pages, retitling, and switching the page shown for an image index
// (0 connected drive in the main window, 1 drive file in the drive-file window).
// Every tree item carries its page node; the item whose page is shown carries a mark,
// so an item deleted with its subtree can never be mistaken for the current one.
#include <QIcon>
#include <cstdint>

#include "core/Pagenode.h"

class QTreeWidget;
class QTreeWidgetItem;

// The windows register their trees: image 0 the main window's, image 1 the drive-file
// window's; null when the window goes (a deleted tree is forgotten by itself too).
void KX2tree_set_tree(int image, QTreeWidget* tree);
QTreeWidget* KX2tree_for_image(int image);

// Icon of an icon index (the main window's image list); without a provider items have
// no icon. The icon index is kept in the item either way (KX2tree_item_icon).
void KX2tree_set_icon_provider(QIcon (*provider)(std::uint16_t icon));

// Applies the product line of the settings to a tree; called at the end of each rebuild.
// The main window sets it while it exists.
void KX2tree_set_drive_line_hook(void (*hook)(QTreeWidget* tree));

// Fieldbus type of an image as the tree follows it.
std::uint16_t KX2tree_bus_type(int image);

// Node and icon index of an item (null / 0 for none).
_Page_Node* KX2tree_item_node(const QTreeWidgetItem* item);
std::uint16_t KX2tree_item_icon(const QTreeWidgetItem* item);

// First item in tree order whose node is the given one, or null.
QTreeWidgetItem* KX2tree_find_node(QTreeWidget* tree, const _Page_Node* node);
// Appends the node under the item of the parent node, when that item exists.
void KX2tree_add_child(QTreeWidget* tree, const _Page_Node* parent, _Page_Node* node);
// Adds a node list: under the sibling item while depth is not 0, before the sibling at
// depth 0, or at the end of the root level without sibling. Reserved nodes only with
// the service access; Alarm Memory never for image 1. Returns the last item added at
// this level.
QTreeWidgetItem* KX2tree_add_list(QTreeWidget* tree, _Page_Node* const* list, QTreeWidgetItem* sibling, int& depth,
                                  int image);
// Deletes the items of fieldbus kind 1 (mask bit 1) and 2 (mask bit 2) with their children.
void KX2tree_remove_bus_nodes(QTreeWidget* tree, unsigned kind_mask);
// Replaces the fieldbus subtree of the image's tree when the image's fieldbus type
// differs from the one the tree shows; returns the last item added.
QTreeWidgetItem* KX2tree_update_bus(int image);
// Rebuilds a whole tree from a root list for an image and selects its top item, with
// the tree's signals held (no page switch runs meanwhile); then applies the product
// line through the hook.
void KX2tree_rebuild(QTreeWidget* tree, _Page_Node* const* root_list, QTreeWidgetItem* sibling, int image);
// Product-line pages: line 0 removes Braking resistor, Analog Outs and Fan; line 1
// removes Analog Outs and adds Braking resistor and Fan; line 2 adds all three. A page
// is added only when it is missing and its parent is in the tree.
void KX2tree_apply_product_line(QTreeWidget* tree, unsigned line);

// Shows the page of the selected item of the image's tree in the parent (the page
// area): nothing when it is already shown; otherwise destroys the page shown so far.
void KX2main_switch_page(int image, QWidget* parent);
// Destroys the page shown for the image (window closing); no page is current then.
void KX2main_destroy_current_page(int image);
// show_values of the page shown for the current image index.
void KX2main_show_current_page();
// Item of the image's tree whose page is shown, or null.
QTreeWidgetItem* KX2tree_current_item(int image);
// Recaptions the tree of selector 0 (main window) or other (drive-file window).
void KX2main_retitle_tree(int selector, unsigned language);
