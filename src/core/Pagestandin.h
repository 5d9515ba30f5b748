#pragma once
// Stand-in page: the page of a node whose own page unit is not there yet. It is a
// plain frame captioned with the node's title in the current language, one page per
// node and image index like every page. A node gets the stand-in's factory from
// pagestandin_node<&node>(...); giving the node its real page later means replacing
// that initializer and nothing else.
#include <cstdint>

#include "core/Vpage.h"

class QLabel;

class Pagestandin : public Vpage {
public:
    Pagestandin(const _Page_Node* node, int image, Family family);

    void show_values() override;
    void set_texts() override;
    void set_edit_state(std::uint8_t edit_state) override;

private:
    const _Page_Node* node_;
    QLabel* title_;
};

// The stand-in page of a node for an image.
template <Vpage::Family Fam>
Vpage* pagestandin_make(const _Page_Node* node, int image)
{
    return new Pagestandin(node, image, Fam);
}

// The node's stand-in page for an image index, or null while that page is not shown.
QFrame* pagestandin_frame(const _Page_Node* node, int image);
// Number of stand-in pages created since the program started (all nodes).
std::uint32_t pagestandin_create_count();

// A node whose page is the stand-in: _Page_Node n = pagestandin_node<&n>(title, ...);
template <const _Page_Node* Node, Vpage::Family Fam = Vpage::KX2>
constexpr _Page_Node pagestandin_node(const char* const* title, _Page_Node* const* children, std::uint16_t icon,
                                      std::uint16_t flags)
{
    return {title, children, icon, flags, &pagestandin_make<Fam>};
}
