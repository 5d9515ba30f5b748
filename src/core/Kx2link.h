#pragma once
// KX2 link state kept in the family record: USB device list and access, link
// thread state, send queue, pending reads and the records the reply handlers fill.
//
// Threads: the GUI thread (builders, timers, connect) and the link thread share
// this group. Single values are atomics; the queue is guarded by its semaphore,
// the device list by its own; multi-byte records written by the link thread
// (drive status, identification, images, landing fields) are written and copied
// under data_lock.
#include <atomic>
#include <cstdio>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

#include "core/Futexsem.h"
#include "core/Kx2stat.h"
#include "platform/Usb.h"

struct _Obj_Item;  // object-list entry and single-object request (parameter model)
struct _Obj_Req;

// ---- USB device list ---------------------------------------------------------------

// One device of the list.
struct _Usb_Dev {
    char path[261] = {};           // device interface path, lower case
    std::uint8_t vendor[76] = {};  // vendor record as read from the drive
    std::uint8_t seen = 0;
    std::uint8_t in_use = 0;
    std::uint8_t probed = 0;

    std::uint16_t flags_word() const { return std::uint16_t(vendor[0] | (vendor[1] << 8)); }
    std::uint32_t id_word() const;
    std::uint32_t product_code() const;
    void set_product_code(std::uint32_t code);
    const char* name() const { return reinterpret_cast<const char*>(vendor + 60); }  // 12 characters
    void set_name(const char* text12);
};

// A device combo box as the link fills it: items and selection; the window that
// shows it mirrors it in its on_fill callback (GUI thread).
struct _Usb_Combo {
    bool exists = false;
    std::vector<std::string> items;
    int sel = -1;
    std::function<void()> on_fill;
};

struct _Usb_List {
    std::vector<_Usb_Dev> nodes;
    std::uint16_t count_at_fill = 0;
    std::binary_semaphore sem{1};
    std::uint8_t flags = 0;  // bit 0 combo filled once, bit 1 saved selection found
    _Usb_Combo combo;        // device combo of the KX2 main window
    _Usb_Combo flash_combo;  // device combo of the firmware window (while it is open)
};

// USB access of the link (one per program).
struct _Usb_Link {
    std::atomic<bool> loaded{false};  // the USB backend was made ready
    UsbDev* dev = nullptr;            // open device interface (link thread; connect while the thread idles)
    UsbPipeInfo pipe_info;
    std::uint8_t pipe_in = 0;
    std::uint8_t pipe_out = 0;
    std::uint8_t pipe_int = 0;
    std::int64_t last_scan_ms = -1000000;
    UsbAbortEvent abort;
    UsbDev* boot_dev = nullptr;  // the boot device's pipe pair
    std::uint8_t boot_write_pipe = 0;
    std::uint8_t boot_read_pipe = 0;
    std::atomic<std::uint32_t> last_len{0};  // length of the last valid reply
    std::uint8_t reply[1123] = {};
};

// ---- send queue ----------------------------------------------------------------------

// One request frame.
struct _Tx_Node {
    _Tx_Node* next = nullptr;
    std::uint16_t len = 0;
    std::unique_ptr<std::uint8_t[]> frame;
    std::uint8_t no_reply = 0;

    std::uint8_t cmd() const { return std::uint8_t(frame[1] >> 2); }
};

// The queue owns its nodes, the standing poll node and a node that was removed while
// in transit: resetting the link record (a new window, a test) frees them.
struct _Tx_Queue {
    _Tx_Queue() = default;
    _Tx_Queue(const _Tx_Queue&) = delete;
    _Tx_Queue& operator=(const _Tx_Queue&) = delete;
    ~_Tx_Queue()
    {
        while (head) {
            _Tx_Node* n = head;
            head = n->next;
            delete n;
        }
        if (transit_orphan)
            delete in_transit;
        delete poll_node;
    }

    _Tx_Node* head = nullptr;
    _Tx_Node* tail = nullptr;
    std::uint16_t count = 0;
    // Taken for every request and reply and held for a few list operations: it stays in
    // user space while it is free, where a std::binary_semaphore wakes on every release.
    Futexsem sem;
    _Tx_Node* poll_node = nullptr;   // standing poll node, never queued
    _Tx_Node* in_transit = nullptr;  // node the link thread is sending
    bool transit_orphan = false;     // it was removed meanwhile: the link thread frees it
    // rate statistics
    std::int64_t win_start_ms = 0;
    std::atomic<std::uint32_t> transactions{0};
    std::atomic<float> rate{0};
    std::atomic<float> rate_smooth{0};
    std::atomic<float> len_smooth{0};
    std::atomic<float> rate_shown{-1.0f};
    std::atomic<std::uint16_t> xfer_mark{0};  // queue length + 1 at image-read completion
};

// ---- link flags ----------------------------------------------------------------------

enum : std::uint8_t {
    LNK_CONNECTED = 0x01,
    LNK_IDENTIFIED = 0x04,
    LNK_NEW_IDENT = 0x08,
    LNK_STARTED = 0x20,
    LNK_COMPATIBLE = 0x40,
};
enum : std::uint8_t {
    IMG_READ_DONE = 0x04,
    IMG_READY = 0x08,
    IMG_HEAD = 0x10,
    IMG_WR_PROGRESS = 0x20,
    IMG_PROC_DATA = 0x80,
};

// Firmware-update state that the link reads and writes.
enum : std::uint8_t { FLASH_USB_BOOT = 0x01, FLASH_MISMATCH = 0x08 };

struct _Kx2_Link {
    // thread and modes
    std::atomic<std::uint8_t> link_state{0};  // 0 no thread, 1 idle, 2 running
    std::atomic<std::uint8_t> link_mode{1};   // 1 normal, 0 firmware flash
    std::atomic<std::uint8_t> req_mode{1};
    std::atomic<std::uint8_t> mode_changed{0};
    std::atomic<std::uint8_t> flags{0};        // LNK_*
    std::atomic<std::uint8_t> image_flags{0};  // IMG_*
    std::atomic<std::uint32_t> fail_count{0};
    std::uint8_t nonpoll_count = 0;  // link thread only
    std::atomic<std::uint16_t> read_pos{0};
    std::atomic<std::uint16_t> read_remaining{0};
    std::atomic<std::uint16_t> read_chunk{0};  // chunk length asked for
    std::thread thread;
    std::atomic<bool> terminate{false};
    std::atomic<bool> busy{false};  // the thread is inside a step

    // USB
    _Usb_List list;
    std::mutex sel_lock;  // guards the selected device
    _Usb_Dev selected;
    _Usb_Link usb;

    // queue
    _Tx_Queue queue;

    // pending reads (builders on the GUI thread, handlers on the link thread)
    std::atomic<const _Obj_Item*> list_pending{nullptr};
    std::atomic<std::uint16_t> list_count{0};
    std::atomic<std::uint16_t> list_word{0};
    std::atomic<_Obj_Req*> obj_pending{nullptr};
    std::atomic<std::uint16_t> obj_len{0};
    std::atomic<std::uint16_t> obj_word{0};
    // What the reply handlers need of the pending list and object, copied when the read
    // is asked: the page that asked may be gone when the reply comes.
    struct Pending_Row {
        void* landing = nullptr;
        std::uint8_t size = 0;
    };
    Pending_Row list_rows[63];
    void* obj_landing = nullptr;

    // records written by the reply handlers
    std::mutex data_lock;
    _Drv_Stat stat{};
    _Drv_Stat stat_prev{};
    std::atomic<std::uint8_t> stat_flags{0};  // copy of stat.state for lock-free readers
    std::uint8_t ident[56] = {};
    std::atomic<std::uint8_t> option_board{0};
    std::uint32_t product_code = 0;
    std::uint32_t second_code = 0;
    char type_text[32] = {};
    char version_text[32] = {};
    std::atomic<std::uint8_t> size_list{0};
    // Product line of the settings as the link thread reads it (the status layout
    // depends on it); the GUI thread copies it at connect and on every 20 ms cycle.
    std::atomic<std::uint8_t> product_line{0};  // drive-size list of the product line: 0, 1, 2
    _Kx2_Query query;
    _Xfer_Rec xfer;
    // Held while a block write's record is set up and its chunk built (GUI thread) and
    // while the reply to a chunk moves it on (link thread).
    std::recursive_mutex xfer_lock;
    _Text_Ring text;
    std::atomic<std::uint8_t> refresh_marker{0};

    // firmware update
    std::atomic<std::uint8_t> flash_state{0};  // FLASH_*
    std::atomic<std::uint16_t> flash_flags{0};

    // fieldbus remote control values that the connect sequence clears
    std::atomic<std::uint8_t> remote_enable{0};
    std::atomic<std::uint16_t> virtual_inputs{0};
    std::atomic<std::uint16_t> pc_ctrl_flags{0};
    // PC-side drive-enable state machines (GUI thread): time of the last fault-reset
    // pulse edge, and how the Modbus commands reach the drive: per command (enable,
    // run, fault reset, halt) the mode (0 control word, else a virtual input; enable
    // 1..3) and the input's bit (15 none).
    std::int64_t ctrl_pulse_ms = 0;
    std::uint8_t mdb_cmd_mode[4] = {};
    std::uint8_t mdb_cmd_input[4] = {15, 15, 15, 15};
    // The drive's I2t test as the I2t page switched it; a newly identified drive has it off.
    std::atomic<std::uint8_t> i2t_test{0};

    // service files
    std::atomic<std::uint32_t> flash_addr{0};  // expected flash-dump address
    std::uint32_t flash_chunks = 0;            // link thread
    std::FILE* flash_file = nullptr;
};
