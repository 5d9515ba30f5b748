#pragma once
// Stand-in page: the page of a node whose own page unit is not there yet. It is a
// plain frame captioned with the node's title in the current language, one frame per
// image index. A node gets its six callbacks from pagestandin_node<&node>(...); giving
// the node its real page later means replacing that initializer and nothing else.
#include <cstdint>

#include "core/Pagenode.h"

class QFrame;

// The six operations of the stand-in page of a node.
void pagestandin_create(const _Page_Node* node, int image, QWidget* parent);
void pagestandin_destroy(const _Page_Node* node, int image);
void pagestandin_show_values(const _Page_Node* node, int image);
void pagestandin_set_texts(const _Page_Node* node, int image);
void pagestandin_set_edit_state(const _Page_Node* node, std::uint8_t edit_state);
void pagestandin_get_size(const _Page_Node* node, int image, _Page_Size* size);

// The node's frame for an image index, or null while that page is not shown.
QFrame* pagestandin_frame(const _Page_Node* node, int image);
// Number of stand-in pages created since the program started (all nodes).
std::uint32_t pagestandin_create_count();

// Callbacks bound to one node.
template <const _Page_Node* Node>
struct PagestandinCallbacks {
    static void create(int image, QWidget* parent) { pagestandin_create(Node, image, parent); }
    static void destroy(int image) { pagestandin_destroy(Node, image); }
    static void show_values(int image) { pagestandin_show_values(Node, image); }
    static void set_texts(int image) { pagestandin_set_texts(Node, image); }
    static void set_edit_state(std::uint8_t edit_state) { pagestandin_set_edit_state(Node, edit_state); }
    static void get_size(int image, _Page_Size* size) { pagestandin_get_size(Node, image, size); }
};

// A node whose page is the stand-in: _Page_Node n = pagestandin_node<&n>(title, ...);
template <const _Page_Node* Node>
constexpr _Page_Node pagestandin_node(const char* const* title, _Page_Node* const* children, std::uint16_t icon,
                                      std::uint16_t flags)
{
    using S = PagestandinCallbacks<Node>;
    return {title,         children,           icon,         flags,  &S::create, &S::destroy, &S::show_values,
            &S::set_texts, &S::set_edit_state, &S::get_size, nullptr};
}
