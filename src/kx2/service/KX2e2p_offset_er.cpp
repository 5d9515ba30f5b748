/*
 * Connects the shared offset-error form to the KX2 link: the overrides give it the KX2 alarm word
 * and link state and a way to disconnect, while the form itself lives in the base class.
 */
#include "kx2/service/KX2e2p_offset_er.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "core/Clock.h"
#include "core/Globvar.h"
#include "core/Maker.h"
#include "core/Messaggi.h"
#include "kx2/service/Kx2svc.h"
#include "link/Comx.h"
#include "platform/Uix.h"
#include "service/Svcwin.h"

TKX2Form_e2p_offset_er* KX2Form_e2p_offset_er = nullptr;

using kx2::L;

namespace {
bool linked() { return L().link_state.load() == 2 && (L().flags.load() & LNK_CONNECTED); }
}  // namespace

QString KX2e2p_offset_error_text(std::uint32_t alarms) { return svc_offset_error_text(alarms); }

TKX2Form_e2p_offset_er::TKX2Form_e2p_offset_er(QWidget* owner) : Svc_offset_form(owner, "KX2Form_e2p_offset_er", false)
{}

TKX2Form_e2p_offset_er::~TKX2Form_e2p_offset_er()
{
    // Another instance may already own the global pointer, so it is cleared only when it still
    // points here.
    if (KX2Form_e2p_offset_er == this)
        KX2Form_e2p_offset_er = nullptr;
}

void TKX2Form_e2p_offset_er::BitBtn_closeClick() { close(); }

std::uint32_t TKX2Form_e2p_offset_er::drive_alarms() const { return KX2com_get_status().alarms; }

bool TKX2Form_e2p_offset_er::drive_linked() const { return linked(); }

void TKX2Form_e2p_offset_er::disconnect_drive()
{
    // Tests only the connected flag, not link_state as linked() does; the hook is null while no
    // main window exists.
    if ((L().flags.load() & LNK_CONNECTED) && KX2svc_hooks.disconnect)
        KX2svc_hooks.disconnect();
}
