// The KX2 cam editor window.
#pragma once

#include <cstdint>

class QWidget;

// Makes cam k (0..7) the current cam and opens the editor on it, modally, on the image
// the main window has selected; the window is deleted when it closes.
void KX2camx_edit(QWidget* owner, std::uint16_t cam);
