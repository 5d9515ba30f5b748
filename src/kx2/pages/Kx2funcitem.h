// The items of an input-function list, drawn in three columns: the code tag ("[05]")
// centred in a column as wide as "[00] ", a "-" in one as wide as "- ", then the
// function's name; all in the colour the page gives the item.
#pragma once

#include <QStyledItemDelegate>
#include <cstdint>
#include <functional>

class QComboBox;

// Colour of a function-list item: grey while the list is disabled, white when selected;
// otherwise black when the function is available in the image's control mode (`mask`,
// one bit per control mode; null for a code outside the table) and the image is the
// drive file or a drive that answers and is not enabled, grey in every other case.
std::uint32_t KX2func_item_colour(int image, const std::uint16_t* mask, bool list_enabled, bool selected);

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
