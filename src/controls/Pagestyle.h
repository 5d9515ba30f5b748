#pragma once
// The look of the parameter pages, shared by the generic page and the pages built by
// hand. KX2: the page of fixed size with its Panel_frm, the navy title group box, the
// inner group boxes, the stretch below the rows, and the growth of a page whose rows
// come and go. KX1: the title group box at the top of a page that sizes to its rows.
class QFrame;
class QGroupBox;
class QLabel;
class QVBoxLayout;
class QWidget;

// The KX1 page's title group box `name` at the top of `page`, a stretch below it, and
// the vertical layout of its rows (*rows).
QGroupBox* kx1style_title(QWidget* page, const char* name, QVBoxLayout** rows);

// A group box in the KX2 page look (bold navy font of `pixels`, rows in a vertical
// layout) as a child of parent.
QGroupBox* kx2style_group(QWidget* parent, const char* name, int pixels);
// Makes `page` a page of the given size: Panel_frm (returned) at its top left with the
// title group box (*group) inside.
QFrame* kx2style_frame(QWidget* page, int width, int height, int panel_width, int panel_height, const char* group_name,
                       QGroupBox** group);
// The stretch below the rows of the title group and of each group box directly in it.
void kx2style_finish(QGroupBox* group);
// Panel_frm and the page at least as high as the rows they show need.
void kx2style_fit(QWidget* page, QWidget* panel);

// A sunken value panel `name` with centred text, at least `min_width` wide.
QLabel* pagestyle_value_panel(QWidget* parent, const char* name, int min_width);
