// Printing the current cam of the cam editor: the graph page, then the point table.
#pragma once

class QWidget;

// The editor's Print (preview false) or Print Preview (preview true) button.
void KX2cam_print_start(QWidget* editor, bool preview);
