// Parameter pages of both families and the pages shown per node and image.
#include "core/Vpage.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <algorithm>
#include <map>

#include "core/Globvar.h"

namespace {
bool valid_image(int image) { return image == 0 || image == 1; }

struct Shown {
    QPointer<Vpage> page[2];
};

std::map<const _Page_Node*, Shown>& shown()
{
    static std::map<const _Page_Node*, Shown> s;
    return s;
}

// The widget the page that page_create is making goes into. The page is built inside it:
// its controls then take their font, palette and style once, where a page built without
// parent takes them all again when it moves in.
QWidget* building_into = nullptr;

QWidget* parent_for_new_page(QWidget* parent)
{
    if (parent)
        return parent;
    // Only the page itself goes there, not a page a page makes of its own.
    QWidget* into = building_into;
    building_into = nullptr;
    return into;
}

// Where page_place puts a page: a scroll area's content, or the parent itself; null for a
// scroll area without content (the page becomes its content).
QWidget* page_holder(QWidget* parent)
{
    if (auto* area = qobject_cast<QScrollArea*>(parent))
        return area->widget();
    return parent;
}
}  // namespace

Vpage::Vpage(int image, Family family, QWidget* parent)
    : QFrame(parent_for_new_page(parent)), image_(std::uint8_t(image == 1 ? 1 : 0)), family_(family)
{}

_Page_Size Vpage::page_size() const { return {height(), width(), 3}; }

void Vpage::refresh_all()
{
    Filling guard(this);
    show_values();
    set_texts();
    if (image_ == 0)
        set_edit_state(page_family_edit_state(family_));
}

std::uint8_t page_family_edit_state(Vpage::Family family)
{
    return family == Vpage::KX1 ? Qx.kx1.main.edit_state : Qx.kx2.app.edit_state;
}

namespace {

// Set on a page box's content that sizes itself to its pages.
constexpr const char* FITS_PAGES = "vantrel_fits_pages";

// A page box scrolls when the page is larger than it: its content is as large as the
// page it holds.
void fit_content(QWidget* content)
{
    const QRect r = content->childrenRect();
    content->setMinimumSize(r.isEmpty() ? QSize(0, 0) : QSize(r.right() + 1, r.bottom() + 1));
}

// Keeps that so when a page grows or shrinks after it was shown (a mode that adds a
// table, rows that settle), and when it goes.
class ContentFollower : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        const auto t = e->type();
        if (t == QEvent::Resize || t == QEvent::Move || t == QEvent::Hide)
            if (auto* w = qobject_cast<QWidget*>(watched); w && w->parentWidget())
                fit_content(w->parentWidget());
        return false;
    }
};

// A page in a holder without a layout takes the size its controls ask for when it is
// shown, which is before its texts are set: labels still empty ask for less height than
// their texts need. Grows the page, once it has its texts, to what its rows need, so that
// no row is cut; leaves whether the page sized itself as it was.
void fit_texts(QWidget* page)
{
    QLayout* layout = page->layout();
    if (!layout)
        return;
    layout->activate();
    const QSize need = page->size().expandedTo(layout->totalMinimumSize());
    if (need == page->size())
        return;
    const bool sized = page->testAttribute(Qt::WA_Resized);
    page->resize(need);
    page->setAttribute(Qt::WA_Resized, sized);
}

// Every combo of a page as wide as its longest item in the current language needs, or as
// the page laid it out where that is wider: the items change with the language, the
// width the page gave a combo was set for one of them. A combo goes back to its laid-out
// width when a shorter language's items fit in it.
void fit_combos(QWidget* page)
{
    static const char* const laid_out = "vantrel_laid_out_width";
    for (QComboBox* c : page->findChildren<QComboBox*>()) {
        QVariant first = c->property(laid_out);
        if (!first.isValid()) {
            first = QVariantList{c->minimumWidth(), c->maximumWidth(), c->width()};
            c->setProperty(laid_out, first);
        }
        const QVariantList w = first.toList();
        const int need = page_combo_width_for_items(c);
        const int min = std::max(w[0].toInt(), need), max = std::max(w[1].toInt(), need);
        if (c->maximumWidth() != max)
            c->setMaximumWidth(max);
        if (c->minimumWidth() != min)
            c->setMinimumWidth(min);
        // A combo placed by hand rather than by a layout is resized here.
        const QLayout* layout = c->parentWidget() ? c->parentWidget()->layout() : nullptr;
        if (!layout || layout->indexOf(c) < 0) {
            const int width = std::max(w[2].toInt(), need);
            if (c->width() != width)
                c->resize(width, c->height());
        }
    }
}

}  // namespace

int page_combo_width_for_items(const QComboBox* combo, int* longest)
{
    int text = 0;
    for (int i = 0; i < combo->count(); ++i) {
        const int w = combo->fontMetrics().horizontalAdvance(combo->itemText(i));
        if (w > text) {
            text = w;
            if (longest)
                *longest = i;
        }
    }
    if (text == 0)
        return 0;
    QStyleOptionComboBox opt;
    opt.initFrom(combo);
    opt.editable = combo->isEditable();
    return combo->style()
        ->sizeFromContents(QStyle::CT_ComboBox, &opt, QSize(text, combo->fontMetrics().height()), combo)
        .width();
}

void page_place(QWidget* page, QWidget* parent)
{
    if (!page)
        return;
    auto* area = qobject_cast<QScrollArea*>(parent);
    if (area && !area->widget()) {
        area->setWidget(page);
        return;
    }
    QWidget* content = area ? area->widget() : nullptr;
    QWidget* holder = content ? content : parent;
    if (page->parentWidget() != holder)
        page->setParent(holder);
    // A page not sized by itself starts at a page's first size (the room its rows were laid
    // out for), or larger where its rows or placed controls ask for more: in a holder with a
    // layout it would keep a child's first 100 x 30 and cut them.
    if (!page->testAttribute(Qt::WA_Resized)) {
        const QRect r = page->childrenRect();
        page->resize(page_first_size.expandedTo(page->sizeHint()).expandedTo(QSize(r.right() + 1, r.bottom() + 1)));
        page->setAttribute(Qt::WA_Resized, false);
    }
    page->move(0, 0);
    page->show();
    if (content) {
        static ContentFollower* follower = new ContentFollower;
        page->installEventFilter(follower);
        content->setProperty(FITS_PAGES, true);
        fit_content(content);
    }
}

Vpage* page_of(const _Page_Node* node, int image)
{
    if (!node || !valid_image(image))
        return nullptr;
    auto it = shown().find(node);
    return it == shown().end() ? nullptr : it->second.page[image].data();
}

Vpage* page_create(const _Page_Node* node, int image, QWidget* parent)
{
    if (!node || !node->make || !valid_image(image))
        return nullptr;
    Vpage* page = page_of(node, image);
    if (!page) {
        building_into = page_holder(parent);
        page = node->make(node, image);
        building_into = nullptr;
        if (!page)
            return nullptr;
        shown()[node].page[image] = page;
    }
    page_place(page, parent);
    page->refresh_all();
    fit_combos(page);
    fit_texts(page);
    return page;
}

void page_destroy(const _Page_Node* node, int image)
{
    Vpage* page = page_of(node, image);
    if (!page)
        return;
    shown()[node].page[image] = nullptr;
    QWidget* holder = page->parentWidget();
    // Hidden first: a tab control deleted while shown shows each of its next sheets in
    // turn as the one before goes. Not with the focus inside: hiding would hand it on,
    // where the page's deletion only takes it away.
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !page->isAncestorOf(focus))
        page->hide();
    delete page;
    if (holder && holder->property(FITS_PAGES).toBool())
        fit_content(holder);
}

void page_show_values(const _Page_Node* node, int image)
{
    if (Vpage* page = page_of(node, image))
        page->show_values();
}

void page_set_texts(const _Page_Node* node, int image)
{
    if (Vpage* page = page_of(node, image)) {
        page->set_texts();
        fit_combos(page);
        fit_texts(page);
    }
}

void page_set_edit_state(const _Page_Node* node, std::uint8_t edit_state)
{
    if (Vpage* page = page_of(node, 0))
        page->set_edit_state(edit_state);
}

void page_get_size(const _Page_Node* node, int image, _Page_Size* size)
{
    Vpage* page = page_of(node, image);
    if (page && size)
        *size = page->page_size();
}
