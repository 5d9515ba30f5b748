// The look of a KX2 parameter page.
#include "controls/Pagestyle.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include "platform/Uix.h"

// Builds the fixed widget skeleton of the parameter pages; the caller puts its rows into the group
// layouts made here. For a KX2 page the order matters: kx2style_frame makes the panel and its
// title group, the caller adds rows, kx2style_finish closes the groups with a stretch, and
// kx2style_fit enlarges panel and page when the visible rows need more height. Every group made
// here gets a vertical box layout, which kx2style_finish relies on.
QGroupBox* kx2style_group(QWidget* parent, const char* name, int pixels)
{
    auto* box = new QGroupBox(parent);
    box->setObjectName(QString::fromUtf8(name));
    box->setFont(ui_arial_px(pixels, true));
    ui_set_font_color(box, CL_NAVY);
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(8, 14, 8, 8);
    rows->setSpacing(6);
    return box;
}

QFrame* kx2style_frame(QWidget* page, int width, int height, int panel_width, int panel_height, const char* group_name,
                       QGroupBox** group)
{
    page->setFixedSize(width, height);
    auto* panel = new QFrame(page);
    panel->setObjectName(QStringLiteral("Panel_frm"));
    panel->setGeometry(0, 0, panel_width, panel_height);
    *group = kx2style_group(panel, group_name, 16);
    auto* frame_box = new QVBoxLayout(panel);
    frame_box->setContentsMargins(2, 2, 2, 2);
    frame_box->addWidget(*group);
    return panel;
}

void kx2style_finish(QGroupBox* group)
{
    // The casts are unchecked, so the title group and each group box directly inside it must carry
    // a QVBoxLayout. Rows added after this call would land below the stretch.
    static_cast<QVBoxLayout*>(group->layout())->addStretch(1);
    for (QGroupBox* inner : group->findChildren<QGroupBox*>(QString(), Qt::FindDirectChildrenOnly))
        static_cast<QVBoxLayout*>(inner->layout())->addStretch(1);
}

void kx2style_fit(QWidget* page, QWidget* panel)
{
    // Rows shown or hidden since the last layout pass count only once the layout is activated, so
    // this comes before the size hint is read.
    panel->layout()->activate();
    const int wanted = panel->layout()->sizeHint().height();
    if (wanted > panel->height())
        panel->resize(panel->width(), wanted);
    // Sizes only grow. A panel of 400 whose rows need 430 becomes 430, and a page lower than 433
    // is then fixed at 433.
    if (panel->height() + 3 > page->height())
        page->setFixedSize(page->width(), panel->height() + 3);
}

QGroupBox* kx1style_title(QWidget* page, const char* name, QVBoxLayout** rows)
{
    auto* outer = new QVBoxLayout(page);
    auto* group = new QGroupBox(page);
    group->setObjectName(QString::fromUtf8(name));
    outer->addWidget(group);
    outer->addStretch(1);
    *rows = new QVBoxLayout(group);
    return group;
}

QLabel* pagestyle_value_panel(QWidget* parent, const char* name, int min_width)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromUtf8(name));
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumWidth(min_width);
    return l;
}
