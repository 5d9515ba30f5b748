#pragma once
// Page of a unit that still provides six free functions (create, destroy, show_values,
// set_texts, set_edit_state, get_size) in place of its own Vpage class. The page is an
// invisible container (no frame, no background, no margins) into which the unit's
// create places the unit's frame; it is always as large as that frame, so the page
// looks exactly like the frame alone. A unit becomes a real Vpage by giving its node
// its own factory in place of pagelegacy_make.
//
// The unit's create runs each time the page is shown (refresh_all), after page_create
// has put the page into the window: the unit then builds (or re-uses), places and fills
// its frame in the same order as when the window called it directly, and a frame that
// fills the window's page area finds that area (pagelegacy_host).
#include <QPointer>
#include <cstdint>

#include "core/Vpage.h"

// The six functions of a unit, for one image index each (edit state: image 0).
struct Page_fns {
    void (*create)(int image, QWidget* parent);
    void (*destroy)(int image);
    void (*show_values)(int image);
    void (*set_texts)(int image);
    void (*set_edit_state)(std::uint8_t edit_state);
    void (*get_size)(int image, _Page_Size* size);
};

// Page_fns of a unit whose functions are prefix_create ... prefix_get_size.
#define PAGE_FNS(prefix)                                                                                               \
    {                                                                                                                  \
        prefix##_create, prefix##_destroy, prefix##_show_values, prefix##_set_texts, prefix##_set_edit_state,          \
            prefix##_get_size                                                                                          \
    }

class Pagelegacy : public Vpage {
public:
    Pagelegacy(const Page_fns* fns, Family family, int image);
    // The unit's destroy (once its create ran), while its frame still is a child of the
    // page.
    ~Pagelegacy() override;

    void show_values() override;
    void set_texts() override;
    void set_edit_state(std::uint8_t edit_state) override;
    _Page_Size page_size() const override;
    // The unit's create with this page as the parent: it builds its frame the first
    // time, places it here and fills it under its own guard, with the window's edit
    // state.
    void refresh_all() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow_frame();

    const Page_fns* fns_;
    QPointer<QWidget> frame_;  // the unit's frame the page is sized to
    bool created_ = false;
};

// The widget a unit's frame is shown in: the parent of the frame's page, or the frame's
// own parent when it sits in no page.
QWidget* pagelegacy_host(const QWidget* frame);

// Factory of a unit's node: one static Page_fns per unit.
template <const Page_fns* F, Vpage::Family Fam>
Vpage* pagelegacy_make(const _Page_Node*, int image)
{
    return new Pagelegacy(F, Fam, image);
}
