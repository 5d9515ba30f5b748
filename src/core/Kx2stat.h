#pragma once
// Records that the KX2 link fills from the drive's replies: drive status, query
// data, block-write transfer record, terminal text ring, and the object-list
// entries whose values a list read brings back.
#include <atomic>
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// KX2 drive status, 40 bytes, little-endian.
struct _Drv_Stat {
    std::uint8_t
        state;  // bit 0 boot loader, 1 external encoder, 3 writes held back, 4 PC inputs, 5 powered, 6 operational
    std::uint8_t pos_row;  // bits 1-3 positioning row, bits 4-6 hall inputs
    std::uint8_t outputs;
    std::int8_t ctrl_type;
    std::uint32_t alarms;
    std::uint8_t fault;   // bit 3
    std::uint8_t master;  // bit 1 the fieldbus master controls the drive
    std::uint16_t bus_status;
    std::int32_t speed;
    std::int16_t current;
    std::int16_t dc_bus;
    std::uint32_t position;
    std::int16_t heat_sink;
    std::uint16_t inputs;
    std::uint16_t forced_inputs;
    std::int16_t analog[3];
    std::uint8_t spare[4];
};
#pragma pack(pop)
static_assert(sizeof(_Drv_Stat) == 40);
static_assert(offsetof(_Drv_Stat, alarms) == 4 && offsetof(_Drv_Stat, speed) == 12);
static_assert(offsetof(_Drv_Stat, dc_bus) == 18 && offsetof(_Drv_Stat, heat_sink) == 24);
static_assert(offsetof(_Drv_Stat, inputs) == 26 && offsetof(_Drv_Stat, analog) == 30);

// State-byte bits of _Drv_Stat.
enum : std::uint8_t { DRV_BOOT = 0x01, DRV_EXT_ENC = 0x02, DRV_HOLD_WRITES = 0x08 };

// Data of the query replies (command 7) besides the status.
struct _Kx2_Query {
    std::uint8_t progress[8] = {};  // sub-code 1: write-progress report
    std::uint8_t phase = 0;         // sub-code 2 / 9
    std::uint8_t pole = 0;          // sub-code 2
    std::uint16_t angle = 0;        // sub-codes 2, 8, 9, 10: electrical angle
    std::uint8_t proc_code = 0;     // sub-codes 2, 8, 9, 10
    std::uint8_t temps[2] = {};     // sub-code 3, stored in reverse order
    char text[2][33] = {};          // sub-codes 4 and 5
    std::uint8_t rec8[8] = {};      // sub-code 6
    std::uint8_t two[2] = {};       // sub-code 7
    std::uint8_t enc_step = 0;      // sub-code 8
    std::uint16_t offset = 0;       // sub-codes 8 and 10: sensor offset
    std::uint8_t abs_step = 0;      // sub-code 10
    std::uint32_t cog_counter = 0;  // sub-code 9: zero-search counter
    std::uint16_t cog_end = 0;      // sub-code 9: end mark of the cogging dialog
    std::uint8_t cog_flags = 0;     // bit 3 new table data
};

// Block write in progress (send dialogs and the block-write builders).
struct _Xfer_Rec {
    std::uint32_t total = 0;
    std::uint16_t chunk = 0;
    std::uint32_t current = 0;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    void (*on_done)() = nullptr;
    std::atomic<std::uint32_t> confirmed{0};
    std::uint32_t expected = 0;
    std::uint8_t flags = 0;  // bit 0 store, bit 1 option, bit 2 whole-image send
    std::atomic<std::uint8_t> done{0};
    std::uint8_t image[8184] = {};  // transmit image
};

// Terminal text ring: written by the link, read by the terminal window.
struct _Text_Ring {
    std::uint8_t buf[2048] = {};
    std::atomic<std::uint16_t> w{0};
    std::atomic<std::uint16_t> r{0};
};
