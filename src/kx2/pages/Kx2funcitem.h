// The items of an input-function list, drawn in three columns: the code tag ("[05]")
// centred in a column as wide as "[00] ", a "-" in one as wide as "- ", then the
// function's name; all in the colour the page gives the item.
#pragma once

#include <QStyledItemDelegate>
#include <cstdint>
#include <functional>

class QComboBox;

// "[0k]" for codes up to 9, "[k]" above.
QString KX2func_item_tag(unsigned code);

class KX2FuncItemDelegate : public QStyledItemDelegate {
public:
    // colour(code, list enabled, item selected) -> colour value; name(code) -> name in
    // the current language.
    using Colour = std::function<std::uint32_t(unsigned, bool, bool)>;
    using Name = std::function<QString(unsigned)>;
    KX2FuncItemDelegate(QComboBox* box, Colour colour, Name name);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QComboBox* box_;
    Colour colour_;
    Name name_;
};
