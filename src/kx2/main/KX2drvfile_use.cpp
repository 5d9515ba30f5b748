/*
 * Passes load and send requests on to the hooks in KX2svc_hooks without the arguments they do not
 * take; with no hook set, a load returns false and a send does nothing.
 */
#include "kx2/main/KX2drvfile_use.h"

#include "kx2/service/Kx2svc.h"

bool KX2drvfile_use_write(const QString&, const std::uint8_t*) { return false; }

bool KX2drvfile_use_load(QWidget* parent, const QString& path, std::uint8_t* target, const UiFileRequest&)
{
    return KX2svc_hooks.load_drive_file && KX2svc_hooks.load_drive_file(parent, path, target);
}

void KX2drvfile_use_send(QWidget* parent, const QString& title, const QString&, const QString& second_line)
{
    if (KX2svc_hooks.send_dialog)
        KX2svc_hooks.send_dialog(parent, title, second_line);
}
