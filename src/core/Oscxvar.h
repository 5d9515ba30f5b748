#pragma once
// The oscilloscope records that the scope window and both link threads share: the
// scope variable and sampling-period records, the sample ring, and the stream state
// that the scope set-up, the link's reply handlers and the window read and write.
//
// The sample ring has one producer (the link thread of the connected family) and one
// consumer (the scope window's timer). Only the producer writes the write index, only
// the consumer writes the read index; a full ring drops the newest sample and sets
// the overrun flag. Emptying the ring (a start, Force Trigger, a change of the trigger
// type) is a request of the consumer that the producer carries out before it stores
// its next sample.
#include <atomic>
#include <cstdint>
#include <mutex>

// One scope variable.
struct _Smp_Var {
    std::uint16_t code;             // number sent to the drive (its low byte)
    std::uint16_t group;            // 0 common, 1 in/out, 2 CANopen, 3 Modbus, other: removed at start-up
    const char* const* group_name;  // three languages
    const char* name[3];
    char unit[10];      // rotary motors
    char unit_lin[10];  // linear motors
    std::uint32_t num;
    std::uint32_t den;
    float factor;        // 0 = not used
    std::uint16_t kind;  // bits 4-5 kind (0 integer, 1 bit, 2 float), bit 6 unsigned, bits 7-11 bit number
    std::int32_t range_max;
    std::int32_t range_min;
    std::int32_t def_max;  // default scale, display units x 10^decimals
    std::int32_t def_min;
    std::uint8_t decimals;
};

// One sampling period: the code in the family's time unit, its name and unit texts.
struct _Smp_Per {
    std::uint16_t code;
    char name[10];
    char unit[6];
};

// The sampling periods of one family.
struct _Smp_Per_Tab {
    const _Smp_Per* list;
    std::uint32_t count;
    double seconds_per_unit;
};

// Period tables by the family byte of the settings (0 KX1, 1 and 2 KX2).
extern const _Smp_Per_Tab oscxset_period_tables[3];
// The selected period entry of a family (null for an unknown family), and its length
// in seconds (0 for an unknown family). An index beyond the table selects entry 0.
const _Smp_Per* oscxset_period_entry(unsigned family, unsigned index);
double oscxset_period_seconds(unsigned family, unsigned index);

constexpr std::uint32_t OSC_RING_SIZE = 41002;

struct _Osc_Ring {
    // Not value-initialised: only slots between the read and the write index are ever
    // read, and the program's one ring lies in static storage, which starts zeroed
    // without touching its 1.3 MB; zeroing it in the constructor brought every page of
    // it into memory at start-up.
    double slot[OSC_RING_SIZE][4];
    std::atomic<std::uint32_t> write{0};       // producer: next slot to store
    std::atomic<std::uint32_t> read{0};        // consumer: oldest slot it still needs
    std::atomic<std::uint32_t> reset_req{0};   // consumer: number of the last emptying asked for
    std::atomic<std::uint32_t> reset_done{0};  // producer: number of the last emptying carried out
    std::atomic<std::uint32_t> read_epoch{0};  // consumer: emptying its read index belongs to
    std::atomic<std::uint8_t> overrun{0};      // producer sets, consumer clears
    std::atomic<std::uint32_t> dropped{0};     // producer: samples dropped on a full ring
};

// Stream state of the capture, written by the scope window, the set-up builders and the
// reply handlers of both links.
struct _Osc_Stream {
    std::atomic<std::uint8_t> capturing{0};        // the drive accepted a set-up and streams
    std::atomic<std::uint8_t> start_requested{0};  // a set-up was sent; KX2 asks for samples only with both
    std::atomic<std::uint16_t> drv_read_index{0};  // the drive's ring position sent with the sample reads
    std::atomic<std::uint16_t> drv_ring_size{0};   // the drive's sample ring (start reply)
    std::atomic<std::uint8_t> drv_buf_flags{0};    // KX1 stream flags; bit 4 the drive's buffer overflowed
    std::atomic<std::uint16_t> load_shown{0};      // link load last drawn; 0xFFFF forces a redraw
    std::atomic<std::uint16_t> scale_base{0};      // KX1 start reply
    std::atomic<std::uint8_t> wave_on{0};          // waveform generator on
    std::atomic<std::uint8_t> gen_live{0};         // KX1: generator changes ride along the sample reads
    std::uint16_t gen_sent[5] = {};                // KX1 generator values last sent (link threads)

    // The variables of the capture: the list selected when the set-up was sent and the
    // records of the four channels. The start replies write scale and kind into these
    // records; the window reads them to scale the samples. Guarded by var_lock, like
    // every write into the variable lists once the program runs.
    std::mutex var_lock;
    _Smp_Var* list = nullptr;
    std::uint16_t list_count = 0;
    _Smp_Var* chan[4] = {};
    std::uint8_t stat_copy[40] = {};  // KX2 drive status while capturing
    double kx2_last[4] = {};          // KX2: last converted value per channel (link thread only)

    // KX1 packed-sample assembly and prediction history (receive thread only).
    std::uint8_t asm_buf[1024] = {};
    std::uint16_t asm_len = 0;
    std::uint16_t cur_byte = 0;
    std::uint8_t cur_bit = 0;
    std::int32_t hist[4][3] = {};  // newest, older, oldest reconstructed value per channel
};

constexpr std::uint8_t OSC_DRV_OVERFLOW = 0x10;
