// Stand-in page: one plain captioned frame per node and image index.
#include "core/Pagestandin.h"

#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <map>

#include "core/Setdat.h"

namespace {
constexpr int FRAME_WIDTH = 480;
constexpr int FRAME_HEIGHT = 320;

struct Slot {
    QPointer<QFrame> frame[2];
};

std::map<const _Page_Node*, Slot>& standin_pages()
{
    static std::map<const _Page_Node*, Slot> s;
    return s;
}

std::uint32_t creates = 0;

bool valid_image(int image) { return image == 0 || image == 1; }

QFrame* frame_of(const _Page_Node* node, int image)
{
    if (!node || !valid_image(image))
        return nullptr;
    auto it = standin_pages().find(node);
    return it == standin_pages().end() ? nullptr : it->second.frame[image].data();
}

QString title_of(const _Page_Node* node) { return QString::fromUtf8(page_node_title(node, set_language())); }

// Puts a page frame into the page area: inside the scroll area's content when it has
// one, as the scroll area's content otherwise, or simply as a child of a plain widget.
void place(QFrame* frame, QWidget* parent)
{
    if (auto* area = qobject_cast<QScrollArea*>(parent)) {
        if (area->widget()) {
            frame->setParent(area->widget());
        } else {
            area->setWidget(frame);
            return;
        }
    } else {
        frame->setParent(parent);
    }
    frame->move(0, 0);
    frame->show();
}
}  // namespace

void pagestandin_create(const _Page_Node* node, int image, QWidget* parent)
{
    if (!node || !valid_image(image))
        return;
    Slot& slot = standin_pages()[node];
    delete slot.frame[image].data();  // a second create without destroy replaces the page
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("Pagestandin_frame"));
    frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    frame->setFixedSize(FRAME_WIDTH, FRAME_HEIGHT);
    auto* label = new QLabel(frame);
    label->setObjectName(QStringLiteral("Label_title"));
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setGeometry(12, 12, FRAME_WIDTH - 24, 24);
    slot.frame[image] = frame;
    ++creates;
    pagestandin_set_texts(node, image);
    if (parent)
        place(frame, parent);
}

void pagestandin_destroy(const _Page_Node* node, int image)
{
    if (QFrame* frame = frame_of(node, image)) {
        standin_pages()[node].frame[image] = nullptr;
        delete frame;
    }
}

void pagestandin_show_values(const _Page_Node*, int)
{
    // The stand-in shows no parameter.
}

void pagestandin_set_texts(const _Page_Node* node, int image)
{
    if (QFrame* frame = frame_of(node, image))
        if (auto* label = frame->findChild<QLabel*>(QStringLiteral("Label_title")))
            label->setText(title_of(node));
}

void pagestandin_set_edit_state(const _Page_Node*, std::uint8_t)
{
    // Nothing on the stand-in can be edited.
}

void pagestandin_get_size(const _Page_Node* node, int image, _Page_Size* size)
{
    if (!size)
        return;
    const QFrame* frame = frame_of(node, image);
    size->height = frame ? frame->height() : FRAME_HEIGHT;
    size->width = frame ? frame->width() : FRAME_WIDTH;
    size->style = 3;
}

QFrame* pagestandin_frame(const _Page_Node* node, int image) { return frame_of(node, image); }

std::uint32_t pagestandin_create_count() { return creates; }
