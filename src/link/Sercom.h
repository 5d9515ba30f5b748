#pragma once
// The KX1 serial link: the port, the send and receive threads, the send queue, the
// request builders and the reply handlers. State lives in Qx.kx1.link (core/Kx1link.h).
//
// Frames in both directions: length (4..255, counting every byte), command, payload high
// byte first, CRC-16/MODBUS of the bytes before it, low byte first.
#include <cstddef>
#include <cstdint>

#include "core/Kx1link.h"

class QComboBox;

// ---- send queue -------------------------------------------------------------------

constexpr std::size_t KX1_FRAME_MAX = 255;
constexpr std::uint16_t KX1_QUEUE_MAX = 200;
constexpr std::uint32_t KX1_NODE_POLL = 0;   // id of the standing poll node
constexpr std::uint32_t KX1_NODE_IDENT = 1;  // id of the standing identify node

// Send-queue node; the frame length includes the two CRC bytes.
struct _Kx1_Tx_Node {
    _Kx1_Tx_Node* next = nullptr;
    std::uint16_t len = 0;
    std::uint32_t id = 0;  // unique per queued node; standing nodes 0 and 1
    std::uint8_t bytes[KX1_FRAME_MAX + 1] = {};
};

// Takes ownership of the node: appends it (position 0) or puts it after the position-th
// node; a command-4 write replaces the value of an equal queued write when coalescing.
// False when the node was refused (full queue, lock not taken) and freed.
bool KX1ser_queue_put(_Kx1_Tx_Node* node, int coalesce, int position);
// Copies the frame to send next into `out` (the standing poll node for an empty queue,
// or a terminal key that overtakes a held-back write).
void KX1ser_queue_next(_Kx1_Tx_Node& out);
// Removes the head; KX1ser_queue_pop_sent only when the head is still node `id`.
void KX1ser_queue_pop();
void KX1ser_queue_pop_sent(std::uint32_t id);
void KX1ser_queue_remove_cmd(std::uint8_t cmd);
bool KX1ser_queue_has_cmd(std::uint8_t cmd);
void KX1ser_queue_clear();
std::uint16_t KX1ser_queue_count();

// ---- port, threads, ports present ---------------------------------------------------

void KX1ser_init_globals();
void KX1ser_start_threads();
// Opens the port named in the settings and starts both threads. 1 done, 0 failed.
int KX1ser_open_port(std::uint32_t baud);
// Reconfigures the open port: RTS and DTR on or off, the baud rate, and the reply
// time-out for it when set_timeout is 1. 1 done, 0 failed or no port.
int KX1ser_set_port(std::uint32_t baud, std::uint8_t rts, std::uint8_t dtr, std::uint8_t set_timeout);
std::uint32_t KX1ser_reply_timeout(std::uint32_t baud);
// Parks both threads; they close the port.
void KX1ser_disconnect();
// Stops and frees both threads and closes everything.
void KX1ser_stop();
bool KX1ser_port_open();

int KX1ser_enum_ports(_Kx1_Port_Set& set);
void KX1ser_fill_port_combo(QComboBox* combo, const _Kx1_Port_Set& set);
// At most once per second: enumerates and, when the ports changed, refills the main
// window's combo and copies it into the flash window's (either may be null). 1 changed.
int KX1ser_check_ports(QComboBox* main_combo, QComboBox* flash_combo);
const char* KX1ser_nth_port(unsigned k, const _Kx1_Port_Set& set);

// ---- request builders ----------------------------------------------------------------

bool KX1ser_link_ready();  // compatible, not in the boot loader, link mode 1
void KX1ser_queue_poll();
void KX1ser_send_terminal_char(std::uint8_t key);
void KX1ser_read_block(std::uint16_t offset, std::uint16_t& count);
void KX1ser_write_par(void* var, int coalesce, int store);
void KX1ser_write_par_cfg(void* var);
void KX1ser_write_par_nostore(void* var);
void KX1ser_read_image_head();
void KX1ser_write_block(_Kx1_Xfer& rec, int option);
void KX1ser_write_data_chunk(_Kx1_Xfer& rec, int last_flag4);
void KX1ser_send_cmd(std::uint8_t sub);
void KX1ser_send_cmd_val(std::uint8_t code, std::uint8_t value);
void KX1ser_send_raw(const std::uint8_t* bytes, std::size_t count);
void KX1ser_read_scope(int position);
void KX1ser_scope_setup();
void KX1ser_send_wave_set(std::uint8_t type);
// Object-list read: true when sent or nothing to do, false while another list is pending.
bool KX1ser_read_obj_list(_Kx1_Obj_Item* list, std::uint8_t count);
// Forgets a pending list read of `list` (a page that goes away calls it).
void KX1ser_cancel_obj_list(const _Kx1_Obj_Item* list);

// Copies of the drive records the receive thread writes, taken under their lock.
_Ser_Stat KX1ser_stat();
_Kx1_Ident KX1ser_ident();
_Kx1_Drv_Data KX1ser_drv_data();

// ---- send thread -------------------------------------------------------------------

void KX1link_step();
void KX1link_cycle();
// Clears the receive buffer, writes the CRC into the node's last two bytes and writes it.
void KX1ser_write_frame(_Kx1_Tx_Node& node);
void KX1ser_check_boot();

// ---- receive thread ----------------------------------------------------------------

void KX1ser_rx_step();
int KX1ser_read_port(std::uint8_t* buf, std::size_t count, std::size_t* got, int timeout_ms);
// Checks the collected bytes and dispatches a complete frame.
void KX1ser_parse_frame();
void KX1ser_update_len_avg(std::uint16_t frame_len);
void KX1ser_decode_status(const std::uint8_t* img, std::size_t len);

using KX1ser_handler = void (*)();
extern KX1ser_handler KX1ser_reply_handlers[40];

// ---- neighbours --------------------------------------------------------------------

// What the firmware update and the terminal plug into the link. Unset entries do
// nothing (the flash steps then wait 5 ms).
struct _Kx1_Link_Hooks {
    void (*run_cdx_step)() = nullptr;
    void (*run_boot_step)() = nullptr;
    void (*run_check_step)() = nullptr;
    void (*check_boot_reply)() = nullptr;
    void (*on_cdx_reply)() = nullptr;  // reply 2
    // The drive's text messages as formatted (terminal); called after the buffer was filled.
    void (*on_text)() = nullptr;
};
extern _Kx1_Link_Hooks KX1ser_hooks;

// CRC-16/MODBUS over a frame.
std::uint16_t kx1_crc16(const std::uint8_t* p, std::size_t n);

// Milliseconds of a steady clock.
std::int64_t kx1_now_ms();
