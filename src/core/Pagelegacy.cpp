// Page of a unit that still provides six free functions.
#include "core/Pagelegacy.h"

#include <QEvent>

Pagelegacy::Pagelegacy(const Page_fns* fns, Family family, int image) : Vpage(image, family), fns_(fns)
{
    setObjectName(QStringLiteral("Pagelegacy"));
    setFrameShape(QFrame::NoFrame);
    setContentsMargins(0, 0, 0, 0);
    setAutoFillBackground(false);
    // The page stays empty in size until follow_frame finds a frame to match.
    resize(0, 0);
}

Pagelegacy::~Pagelegacy()
{
    // Done first, so that resizing or deleting the frame during destroy no longer calls back into
    // this page.
    if (frame_)
        frame_->removeEventFilter(this);
    if (created_ && fns_ && fns_->destroy)
        fns_->destroy(image());
}

// Takes the first direct child widget as the unit's frame and moves the event filter to it when
// the frame has changed.
void Pagelegacy::follow_frame()
{
    QWidget* frame = nullptr;
    const auto children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    if (!children.isEmpty())
        frame = children.first();
    if (frame != frame_.data()) {
        if (frame_)
            frame_->removeEventFilter(this);
        frame_ = frame;
        if (frame_)
            frame_->installEventFilter(this);
    }
    // The filter reports later size changes only, so the present size is taken over here.
    if (frame_)
        resize(frame_->size());
}

bool Pagelegacy::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == frame_ && event->type() == QEvent::Resize)
        resize(frame_->size());
    // The resize is only observed; the frame still receives the event unless the base class
    // filters it.
    return Vpage::eventFilter(watched, event);
}

void Pagelegacy::show_values()
{
    if (fns_ && fns_->show_values)
        fns_->show_values(image());
}

void Pagelegacy::set_texts()
{
    if (fns_ && fns_->set_texts)
        fns_->set_texts(image());
}

void Pagelegacy::set_edit_state(std::uint8_t edit_state)
{
    if (fns_ && fns_->set_edit_state)
        fns_->set_edit_state(edit_state);
}

_Page_Size Pagelegacy::page_size() const
{
    // The base class's size stands when the unit has no get_size.
    _Page_Size size = Vpage::page_size();
    if (fns_ && fns_->get_size)
        fns_->get_size(image(), &size);
    return size;
}

void Pagelegacy::refresh_all()
{
    if (fns_ && fns_->create) {
        created_ = true;
        fns_->create(image(), this);
    }
    // Must follow create, which may have built or replaced the frame.
    follow_frame();
}

QWidget* pagelegacy_host(const QWidget* frame)
{
    QWidget* parent = frame ? frame->parentWidget() : nullptr;
    // The cast also fails for a null parent, which is then returned as null.
    if (dynamic_cast<Pagelegacy*>(parent))
        return parent->parentWidget();
    return parent;
}
