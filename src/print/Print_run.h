#pragma once
// The last steps of a parameter-list print, the same for both drive families: page
// metrics, time and date, pagination, the file name for the footer, then the preview or
// the printer dialog and the print job.
#include <string>

#include "core/Globvar.h"

class QWidget;

// The list is already in the print context; file_name: the printed drive file (only its
// name goes in the footer), empty for the connected drive.
void prn_run_list(QWidget* owner, _Prw_Dat& c, bool preview, const std::string& file_name);
