#include "link/Handover.h"

bool RemoteHandover::due(bool want_pc, bool drive_pc, std::int64_t now_ms)
{
    if (want_pc == drive_pc) {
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
