#include "cam/KX2Camx_print.h"

void KX2cam_print_start(QWidget*, bool) {}
