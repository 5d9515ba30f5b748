/*
 * Colours, labels and paints the entries of a drop-down list of function codes. For each entry the
 * delegate lets the style draw the background, then asks the page's two callbacks for the colour
 * and the name and lays the text over it in columns. The row number serves as the code, so the
 * list must hold its items in code order without gaps. The colour rule stands apart from the
 * delegate, and it reads the link state and control mode afresh at each call.
 */
#include "kx2/pages/Kx2funcitem.h"

#include <QApplication>
#include <QComboBox>
#include <QPainter>

#include "core/Graph_draw.h"
#include "kx2/pages/Kx2page.h"
#include "link/Comx.h"
#include "model/Kx2init.h"
#include "model/Kx2iofunc.h"
#include "platform/Uix.h"

std::uint32_t KX2func_item_colour(int image, const std::uint16_t* mask, bool list_enabled, bool selected)
{
    if (!list_enabled)
        return CL_GRAY;
    if (selected)
        return CL_WHITE;
    if (!mask)
        return CL_GRAY;
    bool judged = image != 0;
    // Image 0 is judged only on a compatible link whose status has bit 0x20 clear; any other image
    // skips this test.
    if (!judged && (kx2::L().flags.load() & LNK_COMPATIBLE))
        judged = !(KX2com_get_status().state & 0x20);
    if (!judged)
        return CL_GRAY;
    // Bit n of the mask stands for control mode n: mask 0x0005 gives black in modes 0 and 2 and
    // grey in mode 1.
    return (*mask >> KX2get_ctrl_mode(KX2page_image(image))) & 1 ? CL_BLACK : CL_GRAY;
}

QString KX2func_item_tag(unsigned code)
{
    return code <= 9 ? QStringLiteral("[0%1]").arg(code) : QStringLiteral("[%1]").arg(code);
}

KX2FuncItemDelegate::KX2FuncItemDelegate(QComboBox* box, Colour colour, Name name)
    : QStyledItemDelegate(box), box_(box), colour_(std::move(colour)), name_(std::move(name))
{}

void KX2FuncItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The platform draws the item's background and focus; the three columns go on top.
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // Otherwise the style would draw the item's own text underneath the three columns.
    background.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    const unsigned code = unsigned(index.row());
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    painter->setFont(option.font);
    painter->setPen(ui_color(colour_(code, box_->isEnabled(), selected)));
    painter->setBrush(Qt::NoBrush);
    const QFontMetrics fm(option.font);
    const QRect r = option.rect;
    // The width is chosen per row, so codes from 100 up shift their own dash and name to the
    // right.
    const int tag_w = fm.horizontalAdvance(code > 99 ? QStringLiteral("[000] ") : QStringLiteral("[00] "));
    const int dash_w = fm.horizontalAdvance(QStringLiteral("- "));
    const int x1 = r.left() + tag_w, x2 = x1 + dash_w;
    // QRect's right and bottom are the last pixels inside, hence the + 1 for edges that lie just
    // outside.
    graph_draw_text_rect(*painter, GRect{r.left(), r.top(), x1, r.bottom() + 1}, 2, KX2func_item_tag(code));
    graph_draw_text_rect(*painter, GRect{x1, r.top(), x2, r.bottom() + 1}, 0, QStringLiteral("-"));
    graph_draw_text_rect(*painter, GRect{x2, r.top(), r.right() + 1, r.bottom() + 1}, 0, name_(code));
    painter->restore();
}

QSize KX2FuncItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    s.setHeight(std::max(16, QFontMetrics(option.font).height() + 2));
    return s;
}
