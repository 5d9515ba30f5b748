// KX2 main window: texts, title and menus in the three languages.
#include "core/Globvar.h"
#include "core/Messaggi.h"
#include "kx2/main/KX2main.h"

void KX2main_apply_texts(unsigned) { KX2main_set_title(); }

void KX2main_set_title()
{
    if (KX2Form_main)
        KX2Form_main->setWindowTitle(QString::fromUtf8(msg_program_title[0]));
}

void KX2main_set_position_caption(int) {}
