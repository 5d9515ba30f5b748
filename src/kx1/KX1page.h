#pragma once
// What every KX1 page shares: placing its frame in the page area, and the two
// conditions under which a page copies polled values into image 0.
class QWidget;

// Puts a page frame into the page area (a scroll area's content, or a plain widget).
void kx1page_place(QWidget* frame, QWidget* parent);
// The connected drive's image has been read and is current.
bool kx1page_image_valid();
// Image valid, PC control not active and the image 0 fieldbus type not 0.
bool kx1page_live_values();
