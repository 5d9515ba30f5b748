#pragma once
// KX2 main window: texts of menus, captions and hints in the chosen language, and the title.

void KX2main_apply_texts(unsigned language);
void KX2main_set_title();
void KX2main_set_position_caption(int mode);
