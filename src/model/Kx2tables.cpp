/*
 * Holds constant fieldbus tables and the linear searches that turn a stored or reported code into
 * a list position. Nothing here changes at run time; the product line picks the row of the EMCY
 * table.
 */
#include "model/Kx2tables.h"

#include "model/Kx2init.h"

const std::int8_t KX2can_modes[10] = {1, 2, 3, 4, 6, 7, 8, 9, 10, -1};

// Position 0 also stands for an unknown mode: 5 gives 0, and KX2can_index_to_mode turns that into
// mode 1, not back into 5.
int KX2can_mode_to_index(int mode)
{
    for (int i = 0; i < 10; ++i)
        if (KX2can_modes[i] == mode)
            return i;
    return 0;
}

int KX2can_index_to_mode(int index) { return index >= 0 && index < 10 ? KX2can_modes[index] : 1; }

namespace {
constexpr std::uint16_t emcy[33] = {
    0,      0x7600, 0xFF01, 0x2340, 0x3210, 0,      0,      0xFF0B, 0xFF08, 0x7120, 0x7110,
    0,      0x3220, 0x8611, 0xFF02, 0xFF03, 0xFF04, 0xFF05, 0xFF09, 0,      0x8130, 0xFF07,
    0xFF0A, 0xFF0D, 0x4310, 0xFF0C, 0x8400, 0xFF0E, 0xFF0F, 0xFF11, 0xFF12, 0xFF13, 0xFF14,
};
}

const std::uint16_t KX2can_emcy_codes[2][33] = {
    {emcy[0],  emcy[1],  emcy[2],  emcy[3],  emcy[4],  emcy[5],  emcy[6],  emcy[7],  emcy[8],  emcy[9],  emcy[10],
     emcy[11], emcy[12], emcy[13], emcy[14], emcy[15], emcy[16], emcy[17], emcy[18], emcy[19], emcy[20], emcy[21],
     emcy[22], emcy[23], emcy[24], emcy[25], emcy[26], emcy[27], emcy[28], emcy[29], emcy[30], emcy[31], emcy[32]},
    {emcy[0],  emcy[1],  emcy[2],  emcy[3],  emcy[4],  emcy[5],  emcy[6],  emcy[7],  emcy[8],  emcy[9],  emcy[10],
     emcy[11], emcy[12], emcy[13], emcy[14], emcy[15], emcy[16], emcy[17], emcy[18], emcy[19], emcy[20], emcy[21],
     emcy[22], emcy[23], emcy[24], emcy[25], emcy[26], emcy[27], emcy[28], emcy[29], emcy[30], emcy[31], emcy[32]},
};

// The first match from entry 1 on wins: 0x7600 in entry 1 gives alarm 0.
int KX2can_emcy_to_alarm(std::uint16_t code)
{
    const std::uint16_t* t = KX2can_emcy_codes[KX2init_product_line() == 2 ? 1 : 0];
    for (int n = 1; n < 33; ++n)
        if (t[n] == code)
            return n - 1;
    return -1;
}

const std::uint16_t KX2prfdrv_setpoint_list[8] = {967, 802, 800, 80, 81, 82, 83, 804};
const std::uint16_t KX2prfdrv_actual_list[7] = {968, 803, 801, 88, 230, 231, 12};
// The sizes are two bytes per list entry, 8 giving 16 and 7 giving 14, so they must change with
// the lists.
const _Prf_Telegram KX2prfdrv_telegrams = {KX2prfdrv_setpoint_list, 16, KX2prfdrv_actual_list, 14};
