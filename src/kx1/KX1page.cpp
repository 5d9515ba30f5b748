// What every KX1 page shares.
#include "kx1/KX1page.h"

#include "controls/Descpage.h"
#include "core/Globvar.h"

bool kx1page_image_valid() { return (Qx.kx1.link.image_flags.load() & KX1_IMG_READY) != 0; }

bool kx1page_live_values() { return page_refresh_allowed(Vpage::KX1); }
