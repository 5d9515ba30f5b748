#include "link/Handover.h"

bool RemoteHandover::due(bool want_pc, bool drive_pc, std::int64_t now_ms)
{
    // A drive already where the switch wants it is left alone, unless a request the
    // other way is still on its way to it: the drive would follow that one next.
    const bool contrary = pending_ && want_pc_ != want_pc;
    if (want_pc == drive_pc && !contrary) {
        pending_ = false;
        return false;
    }
    if (pending_ && want_pc_ == want_pc && now_ms - sent_ms_ < RESEND_MS)
        return false;
    repeated_ = pending_ && want_pc_ == want_pc;
    pending_ = true;
    want_pc_ = want_pc;
    sent_ms_ = now_ms;
    return true;
}
