#pragma once
// The two conditions under which a KX1 page copies polled values into image 0.
// The connected drive's image has been read and is current.
bool kx1page_image_valid();
// Image valid, PC control not active and the image 0 fieldbus type not 0.
bool kx1page_live_values();
