#pragma once
// The parameter page of both families. A page is one widget bound to an image index
// (0 the connected drive, 1 the drive file); the page tree creates it through the
// factory of its node, keeps one page per node and image while it is shown, and asks
// it to fill its values, set its texts, follow the edit state of the window and report
// the size it needs. Everything a family's windows do with "the page shown" goes
// through the page_* functions below, never through a page unit directly.
#include <QFrame>
#include <cstdint>

#include "core/Pagenode.h"

class QComboBox;

class Vpage : public QFrame {
    // A meta-object of its own, so that qobject_cast and findChildren tell a page from
    // the frames inside it.
    Q_OBJECT

public:
    enum Family : std::uint8_t { KX1 = 1, KX2 = 2 };

    Vpage(int image, Family family, QWidget* parent = nullptr);
    ~Vpage() override = default;

    int image() const { return image_; }
    Family family() const { return family_; }

    // Fills every control from the page's image. The page's handlers write nothing to
    // the drive while it runs (see filling()).
    virtual void show_values() = 0;
    // Captions in the language of the settings.
    virtual void set_texts() = 0;
    // Colours and enabled states for the window's edit-state byte (image 0 only; the
    // drive-file page is always editable).
    virtual void set_edit_state(std::uint8_t edit_state) = 0;
    // Height, width and border style that the window hosting the page gives it.
    virtual _Page_Size page_size() const;

    // True while the program fills the controls: handlers return at once then, so that
    // nothing the program shows is written back.
    bool filling() const { return filling_ != 0; }

    // Fill, texts and (image 0) edit state of the family's window, with filling() set.
    // page_create calls it every time it shows the page.
    virtual void refresh_all();

protected:
    // Sets filling() for the lifetime of the guard.
    struct Filling {
        explicit Filling(Vpage* p) : page(p) { ++page->filling_; }
        ~Filling() { --page->filling_; }
        Filling(const Filling&) = delete;
        Filling& operator=(const Filling&) = delete;
        Vpage* page;
    };

private:
    std::uint8_t image_;
    Family family_;
    int filling_ = 0;
};

// The edit-state byte of a family's main window.
std::uint8_t page_family_edit_state(Vpage::Family family);

// The size a page that does not size itself starts at: the room its rows were laid out
// for. A window's page area opens at least this tall.
inline constexpr QSize page_first_size(640, 480);

// The width a combo needs to show its longest item whole (text, frame and arrow), 0 for
// an empty combo; `longest`, when given, receives the index of that item.
int page_combo_width_for_items(const QComboBox* combo, int* longest = nullptr);

// Puts a page into a window's page area: inside a scroll area's content when it has
// one, as the scroll area's content otherwise, or as a child of a plain widget.
void page_place(QWidget* page, QWidget* parent);

// The pages shown, by node and image index. page_create makes the node's page for the
// image the first time (later calls re-place and refill the same page), page_destroy
// deletes it. The others do nothing while the node has no page for that image.
Vpage* page_create(const _Page_Node* node, int image, QWidget* parent);
void page_destroy(const _Page_Node* node, int image);
Vpage* page_of(const _Page_Node* node, int image);
void page_show_values(const _Page_Node* node, int image);
void page_set_texts(const _Page_Node* node, int image);
// Image 0's page follows the window's edit state.
void page_set_edit_state(const _Page_Node* node, std::uint8_t edit_state);
// Leaves *size untouched without a page.
void page_get_size(const _Page_Node* node, int image, _Page_Size* size);
