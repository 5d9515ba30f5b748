#pragma once
// What the drive-file commands use of the file unit and the send dialog.
#include <QString>
#include <cstdint>

#include "platform/Uix.h"

class QWidget;

bool KX2drvfile_use_write(const QString& path, const std::uint8_t* image);
bool KX2drvfile_use_load(QWidget* parent, const QString& path, std::uint8_t* target, const UiFileRequest& save_dialog);
void KX2drvfile_use_send(QWidget* parent, const QString& title, const QString& first_line, const QString& second_line);
