#pragma once
// KX1 serial link state kept in the family record: link and image flags, the drive
// status and identification, the receive buffer, the whole-image read, the terminal
// buffer, the pending object-list read and the block-write record. The scope stream
// state is in Qx.osc.stream (core/Oscxvar.h).
//
// The send and receive threads write these fields while the windows read them on their
// timers. Single values are atomics; the multi-byte records are written and copied under
// `rec_lock` (status, identification, drive data), `list_lock` (object-list landing
// fields) and `par_lock` (images 0 and 2 while the link writes them).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#pragma pack(push, 1)

// KX1 drive status, 28 bytes, native order.
struct _Ser_Stat {
    std::uint16_t flags;    // bit 0 boot loader, bit 2 loader check, bit 3 writes held back, bits 4-5 state
    std::uint8_t state[2];  // as received
    std::uint32_t alarm;
    std::uint16_t word8;  // status words of the fieldbus pages
    std::uint16_t word10;
    std::int32_t speed;
    std::int16_t current;     // hundredths
    std::uint16_t bar_value;  // value of the status bar
    std::int16_t turns;
    std::uint16_t turn_pos;
    std::int16_t heatsink;  // tenths of a degree
    std::uint8_t io[2];     // as received
};
static_assert(sizeof(_Ser_Stat) == 28);
static_assert(offsetof(_Ser_Stat, alarm) == 4 && offsetof(_Ser_Stat, speed) == 12 && offsetof(_Ser_Stat, io) == 26);

// KX1 identification record, 52 bytes (native order once received).
struct _Kx1_Ident {
    std::uint32_t code;
    std::uint32_t product;  // 787544 selects the first drive-size list
    std::uint32_t code2;
    std::uint8_t ver_major;
    std::uint8_t ver_minor;
    std::uint16_t flags;  // bit 0 boot loader, bit 1 read by the firmware prompt
    char type_name[36];
};
static_assert(sizeof(_Kx1_Ident) == 52 && offsetof(_Kx1_Ident, flags) == 14 && offsetof(_Kx1_Ident, type_name) == 16);

#pragma pack(pop)

// One 8-byte record of the CANopen table (query 6).
struct _Kx1_Can_Rec {
    std::uint32_t v32;
    std::uint16_t v16a;
    std::uint16_t v16b;
};

// Drive data and procedure monitors answered by the identification and the queries.
struct _Kx1_Drv_Data {
    std::uint32_t product = 0;
    std::uint32_t code2 = 0;
    char text1[33] = {};  // drive type name, query 4
    char text2[33] = {};  // "Software Vers: ", query 5
    std::uint16_t wr_progress[2] = {};
    std::uint8_t wr_progress_raw[8] = {};
    std::int32_t psc_value = 0;    // position-sensor calibration (query 2)
    std::uint8_t proc_code = 0;    // the drive's procedure code of the last monitor reply
    std::uint8_t temp[2] = {};     // query 3, in received order
    _Kx1_Can_Rec can_tab[3] = {};  // query 6
    std::uint8_t q7_byte = 0;      // query 7
    std::uint8_t enc_step = 0;     // incremental-encoder zeroing (query 8)
    std::uint16_t enc_mon[2] = {};
    std::uint8_t cog_phase = 0;  // cogging (query 9)
    std::uint16_t cog_angle = 0;
    std::uint32_t cog_zero_count = 0;
    std::uint8_t cog_flags = 0;  // bit 3 new table data
    std::uint16_t cog_end_mark = 0;
    std::uint8_t abs_step = 0;  // absolute-encoder zeroing (query 10)
    std::uint16_t abs_mon[2] = {};
};

// Entry of a KX1 page's object list.
struct _Kx1_Obj_Item {
    std::uint16_t index = 0;
    std::uint8_t subindex = 0;
    void* var = nullptr;      // image field
    void* landing = nullptr;  // where the polled value goes
    std::uint8_t attr = 0;    // bits 5-7 byte count
    std::uint8_t flags = 0;
};

// Block-write record shared with the send dialogs: chunks of `data` from `current`
// up to `end`; `total` ends the transfer.
struct _Kx1_Xfer {
    std::atomic<std::uint16_t> total{0};
    std::atomic<std::uint16_t> chunk{0};
    std::atomic<std::uint16_t> current{0};
    std::atomic<std::uint16_t> end{0};
    std::atomic<std::uint16_t> confirmed{0};  // second field of the write-progress report
    std::atomic<std::uint32_t> total2{0};     // bytes of a command-18 data write
    std::atomic<std::uint8_t> chunk_sent{0};
    std::atomic<std::uint16_t> queue_mark{0};  // queue length + 1 when the image read completed
    std::uint8_t data[4096] = {};              // indexed by image offset
};

// Ports present (names as under /dev without the prefix).
struct _Kx1_Port_Set {
    std::uint16_t count = 0;
    char name[64][12] = {};
};

// Link flags.
enum : std::uint8_t {
    KX1_LINK_CONNECTED = 0x01,
    KX1_LINK_ERROR = 0x08,
    KX1_LINK_IDENTIFIED = 0x04,
    KX1_LINK_COMPATIBLE = 0x20,
    KX1_LINK_ALARM = 0x80
};
// Image flags.
enum : std::uint8_t {
    KX1_IMG_COMPLETE = 0x02,
    KX1_IMG_READY = 0x04,
    KX1_IMG_HEAD = 0x08,
    KX1_IMG_WR_PROGRESS = 0x10,
    KX1_IMG_PROC_DATA = 0x40
};

constexpr std::size_t KX1_RX_BUF = 4000;
constexpr std::size_t KX1_RX_USABLE = 3990;
constexpr std::size_t KX1_TERM_SIZE = 4200;

struct _Kx1_Link {
    std::atomic<std::uint8_t> tx_state{0};  // 0 not running, 1 stop, 2 running
    std::atomic<std::uint8_t> rx_state{0};
    std::atomic<std::uint8_t> link_mode{1};  // 1 normal, 0 firmware download, 2 firmware check
    std::atomic<std::uint8_t> req_mode{1};
    std::atomic<std::uint8_t> mode_changed{0};
    std::atomic<std::uint8_t> flags{0};        // KX1_LINK_*
    std::atomic<std::uint8_t> image_flags{0};  // KX1_IMG_*
    std::atomic<std::uint8_t> flash_state{0};  // bit 0 enciphered image, bit 3 set by identification
    std::atomic<std::uint32_t> reply_timeout{1000};
    std::atomic<std::uint8_t> tries{0};
    std::atomic<std::uint16_t> reply_count{0};
    std::atomic<std::uint32_t> lost_count{0};
    std::atomic<std::int64_t> ident_time{0};

    _Kx1_Port_Set ports;
    std::int64_t last_enum = 0;

    // Receive buffer, owned by the receive thread; the send thread clears it under rx_lock.
    std::mutex rx_lock;
    std::uint8_t rx_buf[KX1_RX_BUF] = {};
    std::uint16_t rx_count = 0;
    std::int64_t rx_last = 0;
    std::atomic<std::uint16_t> len_avg{0};
    std::uint16_t len_avg_frac = 0;

    // Drive records.
    std::mutex rec_lock;
    _Ser_Stat stat{};
    std::atomic<std::uint16_t> stat_flags{0};  // copy of stat.flags for the queue and the builders
    _Kx1_Ident ident{};
    _Kx1_Drv_Data drv;
    std::atomic<std::uint16_t> stat_size{28};
    std::atomic<std::uint16_t> drive_version{0};  // major * 256 + minor
    std::atomic<std::uint8_t> size_list{1};       // active drive-size list: 0 first, 1 second

    // Whole-image read.
    std::atomic<std::uint16_t> read_pos{0};
    std::atomic<std::uint16_t> read_chunk{0};
    std::mutex par_lock;

    // Terminal text: a ring written by the receive thread under term_lock; term_total
    // counts every byte ever written, so that a reader sees when the text overtook it.
    std::mutex term_lock;
    char term[KX1_TERM_SIZE] = {};
    std::atomic<std::uint16_t> term_wr{0};
    std::atomic<std::uint32_t> term_total{0};

    // Object-list read.
    std::mutex list_lock;
    _Kx1_Obj_Item* list_pending = nullptr;
    std::uint8_t list_count = 0;

    _Kx1_Xfer xfer;
    std::uint8_t scope_stat_asm[32] = {};  // status pieces of the scope sample replies (receive thread)

    // Bytes of the main window that the link touches.
    std::atomic<std::uint8_t> main_state{0};
    std::atomic<std::uint8_t> main_refresh{0};
    std::atomic<std::uint8_t> i2t_test{0};
    std::atomic<std::uint8_t> pc_ctrl{0};
    // Remote-control request byte of the main window: bit 0 power, bit 1 operation,
    // bit 4 fieldbus active (read by the access state of the dictionary rows).
    std::atomic<std::uint8_t> remote_flags{0};
};
