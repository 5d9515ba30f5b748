#pragma once
// The look of a KX2 parameter page, shared by the generic page and the pages built by
// hand: the page of fixed size with its Panel_frm, the navy title group box, the inner
// group boxes, the stretch below the rows, and the growth of a page whose rows come
// and go.
class QFrame;
class QGroupBox;
class QWidget;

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
