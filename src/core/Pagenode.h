#pragma once
// Page-tree node of both families: every parameter page is reached through one static
// node that carries its three-language title, its child nodes, its icon, its flags and
// the factory that makes the node's page (a Vpage) for an image index (0 connected
// drive, 1 drive file). Windows never call the factory themselves: they show, fill,
// caption, enable, size and remove a node's page with the page_* functions of
// core/Vpage.h, which keep one page per node and image.
#include <cstdint>

class QWidget;
class Vpage;

// Size a page reports: height, width and the border style of the window that hosts it
// (3, a dialog border).
struct _Page_Size {
    std::int32_t height;
    std::int32_t width;
    std::int32_t style;
};

struct _Page_Node {
    const char* const* title;     // Italian, English, French
    _Page_Node* const* children;  // null-terminated, or null without children
    std::uint16_t icon;           // index in the tree's image list
    std::uint16_t flags;          // PAGE_RESERVED, kind in bits 1-2
    // A new page of the node for an image, without parent (page_create places it).
    Vpage* (*make)(const _Page_Node* node, int image);
};

// Node flags: bit 0 a reserved page (shown only with the service access); bits 1-2 the
// kind, 0 a general page, 1 or 2 a page that belongs to the fieldbus subtree.
enum : std::uint16_t {
    PAGE_RESERVED = 0x0001,
    PAGE_KIND_BUS1 = 0x0002,
    PAGE_KIND_BUS2 = 0x0004,
};

inline unsigned page_node_kind(const _Page_Node* node) { return (node->flags >> 1) & 3u; }

// Title of a node in a language (0 Italian, 1 English, 2 French; others English).
inline const char* page_node_title(const _Page_Node* node, unsigned language)
{
    return node->title[language <= 2 ? language : 1u];
}
