#include "link/Handover.h"

bool RemoteHandover::due(bool want_pc, bool drive_pc, std::int64_t now_ms)
{
    const bool contrary = pending_ && want_pc_ != want_pc;
    // After a request overtook one the other way, the drive may still be about to follow
    // that earlier one: its state counts only once it has (or once a time-out passed).
    if (overtaking_ && (drive_pc != want_pc_ || now_ms - sent_ms_ >= RESEND_MS))
        overtaking_ = false;
    // A drive already where the switch wants it is left alone, unless a request the
    // other way is still on its way to it: the drive would follow that one next.
    if (want_pc == drive_pc && !contrary && !overtaking_) {
        pending_ = false;
        return false;
    }
    if (pending_ && want_pc_ == want_pc && now_ms - sent_ms_ < RESEND_MS)
        return false;
    repeated_ = pending_ && want_pc_ == want_pc;
    overtaking_ = contrary || (repeated_ && overtaking_);
    pending_ = true;
    want_pc_ = want_pc;
    sent_ms_ = now_ms;
    return true;
}
