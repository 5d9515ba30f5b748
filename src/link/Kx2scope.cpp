/*
 * Connects the oscilloscope's variable records with the link. A set-up binds a list and four
 * channel records; the drive's start replies then write scale and kind into those bound records,
 * and samples go to the ring. The binding and the record updates share var_lock, so a reply cannot
 * meet a half-changed binding.
 */
#include "link/Kx2scope.h"

#include <cstring>
#include <mutex>

#include "core/Fz_cmp.h"
#include "core/Globvar.h"

namespace {
_Osc_Stream& S() { return Qx.osc.stream; }
}  // namespace

void oscl_bind_setup()
{
    _Osc_Stream& s = S();
    std::lock_guard lk(s.var_lock);
    s.list = Qx.osc.var_list;
    s.list_count = s.list ? Qx.osc.var_count : 0;
    for (int c = 0; c < 4; ++c) {
        const std::uint16_t i = Qx.osc.cfg.chn[c].var_index;
        // An empty list leaves the channel unbound, and the reply handlers pass over it.
        s.chan[c] = s.list_count ? &s.list[i < s.list_count ? i : 0] : nullptr;
    }
}

void oscl_kx2_channels(const std::uint8_t* rec, bool start)
{
    _Osc_Stream& s = S();
    std::lock_guard lk(s.var_lock);
    for (int c = 0; c < 4; ++c) {
        _Smp_Var* v = s.chan[c];
        if (!v)
            continue;
        const std::uint8_t* r = rec + 8 * c;
        const std::uint32_t bits =
            std::uint32_t(r[0]) | std::uint32_t(r[1]) << 8 | std::uint32_t(r[2]) << 16 | std::uint32_t(r[3]) << 24;
        std::memcpy(&v->factor, &bits, 4);
        v->kind = std::uint16_t(r[4] | r[5] << 8);
        if (start && (v->code == 3 || v->code == 4)) {
            v->num = 1;
            v->den = 1;
        }
    }
}

void oscl_kx1_start(std::uint16_t scale_base)
{
    _Osc_Stream& s = S();
    std::lock_guard lk(s.var_lock);
    for (std::uint16_t i = 0; i < s.list_count; ++i) {
        _Smp_Var& v = s.list[i];
        v.factor = 0;
        if (v.code == 3 || v.code == 4) {
            // Adding 1 before halving rounds to nearest: a base of 256 gives (46341 + 1) / 2 =
            // 23171. Even base 65535 keeps the product within 32 bits.
            v.num = (std::uint32_t(scale_base) * 46341u / 256u + 1u) / 2u;
            v.den = 0x640000;
        }
    }
}

void oscl_channel_kinds(std::uint16_t kind[4])
{
    _Osc_Stream& s = S();
    std::lock_guard lk(s.var_lock);
    for (int c = 0; c < 4; ++c)
        kind[c] = s.chan[c] ? s.chan[c]->kind : 0;
}

bool oscl_store_sample(const double v[4]) { return fz_cmp_ring_push(Qx.osc.ring, v); }
