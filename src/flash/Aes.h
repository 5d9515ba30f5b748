#pragma once
// AES-128 (FIPS-197) on single 16-byte blocks: no chaining, no initial value, no
// filling. Input byte k goes to state row k mod 4, column k / 4.
#include <cstdint>

struct AesSchedule {
    std::uint8_t round_key[176];  // 11 round keys
};

void aes_expand_key(AesSchedule& schedule, const std::uint8_t key[16]);
void aes_encrypt_block(std::uint8_t block[16], const AesSchedule& schedule);
void aes_decrypt_block(std::uint8_t block[16], const AesSchedule& schedule);
