#include "cam/KX2Camx.h"

#include "core/Globvar.h"

void KX2camx_edit(QWidget*, std::uint16_t cam) { Qx.kx2.app.cam.current = cam < 8 ? cam : 0; }
