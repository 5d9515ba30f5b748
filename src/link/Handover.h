#pragma once
// Hand-over of a drive between its fieldbus master and the PC. The window asks on every
// status refresh; a request goes out when the drive is not where the remote switch
// wants it, and again only after a time-out while the drive has not followed, so that
// a drive that refuses or is slow to switch does not fill the send queue.
#include <cstdint>

class RemoteHandover {
public:
    static constexpr std::int64_t RESEND_MS = 500;

    // True when the request for `want_pc` is to be sent now (the drive reports
    // `drive_pc`).
    bool due(bool want_pc, bool drive_pc, std::int64_t now_ms);
    // Forgets a pending request (connect, disconnect): the next one goes out at once.
    void reset() { pending_ = overtaking_ = false; }
    bool pending() const { return pending_; }
    // The request `due` last asked for repeats one the drive has not followed yet.
    bool repeated() const { return repeated_; }

private:
    bool pending_ = false;
    bool repeated_ = false;
    bool overtaking_ = false;  // the last request was sent while one the other way was pending
    bool want_pc_ = false;
    std::int64_t sent_ms_ = 0;
};
