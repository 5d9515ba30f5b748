// Stand-in page: one plain captioned frame per node and image index.
#include "core/Pagestandin.h"

#include <QFont>
#include <QLabel>

#include "core/Setdat.h"

namespace {
constexpr int FRAME_WIDTH = 480;
constexpr int FRAME_HEIGHT = 320;

std::uint32_t creates = 0;
}  // namespace

Pagestandin::Pagestandin(const _Page_Node* node, int image, Family family) : Vpage(image, family), node_(node)
{
    setObjectName(QStringLiteral("Pagestandin_frame"));
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setFixedSize(FRAME_WIDTH, FRAME_HEIGHT);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("Label_title"));
    QFont font = title_->font();
    font.setBold(true);
    title_->setFont(font);
    title_->setGeometry(12, 12, FRAME_WIDTH - 24, 24);
    ++creates;
    set_texts();
}

void Pagestandin::show_values()
{
    // The stand-in shows no parameter.
}

void Pagestandin::set_texts()
{
    if (node_)
        title_->setText(QString::fromUtf8(page_node_title(node_, set_language())));
}

void Pagestandin::set_edit_state(std::uint8_t)
{
    // Nothing on the stand-in can be edited.
}

QFrame* pagestandin_frame(const _Page_Node* node, int image)
{
    return dynamic_cast<Pagestandin*>(page_of(node, image));
}

std::uint32_t pagestandin_create_count() { return creates; }
