// AES-128 as published in FIPS-197; the S-boxes are computed once from the field
// inverse and the affine map rather than typed in.
#include "flash/Aes.h"

#include <array>
#include <cstring>

namespace {

// Encrypts and decrypts single 16-byte blocks in place with a schedule that aes_expand_key must
// fill first. The byte arithmetic rests on xtime, which doubles a value in the AES field and folds
// an overflowing top bit back with 0x1B; gmul builds on it, and both the S-boxes and the column
// mixing build on gmul. The tables are shared by all three public functions and don't depend on
// the key.
std::uint8_t xtime(std::uint8_t x) { return std::uint8_t((x << 1) ^ ((x & 0x80) ? 0x1B : 0)); }

// Multiplies by doubling and adding, where adding is XOR. For 0x80 times 3, bit 0 puts 0x80 in r,
// a doubles to 0x1B, and bit 1 makes r 0x9B.
std::uint8_t gmul(std::uint8_t a, std::uint8_t b)
{
    std::uint8_t r = 0;
    while (b) {
        if (b & 1)
            r ^= a;
        a = xtime(a);
        b >>= 1;
    }
    return r;
}

struct Sboxes {
    std::array<std::uint8_t, 256> fwd{};
    std::array<std::uint8_t, 256> inv{};
    Sboxes()
    {
        for (int i = 0; i < 256; ++i) {
            std::uint8_t x = 0;  // multiplicative inverse, 0 for 0
            if (i)
                for (int j = 1; j < 256; ++j)
                    if (gmul(std::uint8_t(i), std::uint8_t(j)) == 1) {
                        x = std::uint8_t(j);
                        break;
                    }
            auto rotl = [](std::uint8_t v, int s) { return std::uint8_t((v << s) | (v >> (8 - s))); };
            // For i = 1 the inverse is 1, the rotations XOR to 0x1F, and 0x1F ^ 0x63 gives 0x7C;
            // so fwd[1] is 0x7C and inv[0x7C] is 1.
            const std::uint8_t s = std::uint8_t(x ^ rotl(x, 1) ^ rotl(x, 2) ^ rotl(x, 3) ^ rotl(x, 4) ^ 0x63);
            fwd[std::size_t(i)] = s;
            inv[s] = std::uint8_t(i);
        }
    }
};

const Sboxes& boxes()
{
    // Built on the first call, which bears the cost of the inverse search; later calls reuse it.
    static const Sboxes b;
    return b;
}

void add_round_key(std::uint8_t* s, const std::uint8_t* k)
{
    for (int i = 0; i < 16; ++i)
        s[i] ^= k[i];
}

// State byte (row r, column c) is s[4c + r].
void shift_rows(std::uint8_t* s, bool inverse)
{
    std::uint8_t t[16];
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            // Row r moves r columns, row 0 none. The + 4 keeps the index from going negative: c =
            // 0, r = 3 inverse takes column 1.
            const int from = inverse ? (c - r + 4) % 4 : (c + r) % 4;
            t[4 * c + r] = s[4 * from + r];
        }
    std::memcpy(s, t, 16);
}

void mix_columns(std::uint8_t* s, bool inverse)
{
    static const std::uint8_t fwd[4] = {2, 3, 1, 1};
    static const std::uint8_t inv[4] = {14, 11, 13, 9};
    const std::uint8_t* m = inverse ? inv : fwd;
    for (int c = 0; c < 4; ++c) {
        std::uint8_t col[4];
        // Each output byte needs all four old bytes, so they are copied before the column is
        // overwritten.
        std::memcpy(col, s + 4 * c, 4);
        // Each row uses the coefficients rotated one place further: forward row 0 is 2 3 1 1, row
        // 1 is 1 2 3 1.
        for (int r = 0; r < 4; ++r)
            s[4 * c + r] = std::uint8_t(gmul(col[0], m[(4 - r) % 4]) ^ gmul(col[1], m[(5 - r) % 4]) ^
                                        gmul(col[2], m[(6 - r) % 4]) ^ gmul(col[3], m[(7 - r) % 4]));
    }
}

}  // namespace

void aes_expand_key(AesSchedule& schedule, const std::uint8_t key[16])
{
    const auto& sb = boxes().fwd;
    std::uint8_t* w = schedule.round_key;
    std::memcpy(w, key, 16);
    std::uint8_t rcon = 1;
    for (int i = 4; i < 44; ++i) {
        std::uint8_t t[4];
        std::memcpy(t, w + 4 * (i - 1), 4);
        if (i % 4 == 0) {
            // t[0] is overwritten first but is still needed for t[3].
            const std::uint8_t first = t[0];
            t[0] = std::uint8_t(sb[t[1]] ^ rcon);
            t[1] = sb[t[2]];
            t[2] = sb[t[3]];
            t[3] = sb[first];
            rcon = xtime(rcon);
        }
        for (int j = 0; j < 4; ++j)
            w[4 * i + j] = std::uint8_t(w[4 * (i - 4) + j] ^ t[j]);
    }
}

void aes_encrypt_block(std::uint8_t block[16], const AesSchedule& schedule)
{
    const auto& sb = boxes().fwd;
    add_round_key(block, schedule.round_key);
    for (int round = 1; round <= 10; ++round) {
        for (int i = 0; i < 16; ++i)
            block[i] = sb[block[i]];
        shift_rows(block, false);
        // The last round has no column mixing, and decryption relies on that.
        if (round != 10)
            mix_columns(block, false);
        add_round_key(block, schedule.round_key + 16 * round);
    }
}

void aes_decrypt_block(std::uint8_t block[16], const AesSchedule& schedule)
{
    const auto& ib = boxes().inv;
    // Decryption starts with the last round key, at byte 160, and walks back to the first.
    add_round_key(block, schedule.round_key + 160);
    for (int round = 9; round >= 0; --round) {
        shift_rows(block, true);
        for (int i = 0; i < 16; ++i)
            block[i] = ib[block[i]];
        add_round_key(block, schedule.round_key + 16 * round);
        // The mixing is undone after the key is removed, the reverse of encryption; round 0 only
        // removes the initial key, which no mixing preceded.
        if (round != 0)
            mix_columns(block, true);
    }
}
