#pragma once
// KX2 command layer: request builders, send queue, reply handlers and the link
// thread that runs one transaction at a time.
//
// Frame: byte 0 length bits 0-7; byte 1 bits 0-1 length bits 8-9, bits 2-7 command;
// then the payload. The length counts the whole frame (2..1,023).
//
// How a main window uses it: KX2com_open() when created (set list.combo.exists and
// its on_fill first); KX2usb_poll_devices() on its 20 ms timer; to connect,
// KX2usb_get_device() and KX2usb_test_device() for the chosen item, then
// KX2usb_set_selected() and KX2link_connect(1); it takes the image when image_flags
// has IMG_READ_DONE and sets IMG_READY; KX2link_stop() or KX2link_disconnect_other()
// and KX2usb_clear_in_use() to disconnect; KX2com_close() when it closes. Images,
// landing fields and query data are read under Qx.kx2.link.data_lock; the status
// through KX2com_get_status(), the terminal text through KX2com_text_ring_read().
#include <cstdint>
#include <string>

#include "core/Globvar.h"
#include "model/Kx2busx.h"

constexpr int KX2_IMAGE_SIZE = 8184;
constexpr int KX2_MAX_FRAME = 1023;
constexpr int KX2_REPLY_BUF = 1123;
constexpr int KX2_QUEUE_MAX = 200;
constexpr int KX2_CHUNK_READ = 1015;
constexpr int KX2_CHUNK_WRITE = 1014;
constexpr std::uint8_t KX2_PC_VER_MAJOR = 4;
constexpr std::uint8_t KX2_PC_VER_MINOR = 11;

// ---- hooks supplied by the windows and the parameter model ---------------------------
// Warning box of the block writes ("Address out of range", "Size out of range").
extern void (*KX2com_warning)(const char* text);
// Firmware-flash steps of link mode 0 (null: the step only waits 1 ms).
extern void (*KX2usb_run_cdx_step)();
extern void (*KX2usb_run_boot_step)();
// Called by the identification reply handler (link thread) after it stored the
// identification: the firmware update marks its drive data as refreshed.
extern void (*KX2com_ident_hook)();

// ---- frames --------------------------------------------------------------------------
_Tx_Node* KX2com_new_node(std::uint8_t cmd, std::uint16_t len);
inline std::uint16_t KX2com_frame_len(const std::uint8_t* f) { return std::uint16_t(f[0] | ((f[1] & 3) << 8)); }
inline std::uint8_t KX2com_frame_cmd(const std::uint8_t* f) { return std::uint8_t(f[1] >> 2); }

// ---- builders ------------------------------------------------------------------------
bool KX2com_link_ready();
_Tx_Node* KX2com_make_poll_node();
void KX2com_free_standing_nodes();
void KX2com_queue_poll();
void KX2com_send_terminal_char(std::uint8_t key);
void KX2com_read_block(std::uint16_t offset, std::uint16_t& count);
bool KX2com_write_par(const void* variable, bool coalesce, bool store);
// Parameter write from a descriptor already filled (class, index, subindex, size, value).
bool KX2com_write_par_desc(const _Wr_Desc& desc, const void* variable, bool coalesce, bool store);
bool KX2com_write_par_cfg(const void* variable);
bool KX2com_write_par_nostore(const void* variable);
void KX2com_read_image_head();
// Queues the chunk at the record's current offset, under the link's xfer_lock.
void KX2com_send_block_chunk(_Xfer_Rec& x);
bool KX2com_write_block_store(const void* address, std::uint32_t size);
bool KX2com_write_block(const void* address, std::uint32_t size);
void KX2com_send_cmd(std::uint8_t sub);
void KX2com_send_cmd_val(std::uint8_t code, std::uint16_t value);
void KX2com_req_ident();
void KX2com_read_scope(std::uint16_t position);
void KX2com_scope_setup();
void KX2com_scope_update();
void KX2com_send_wave_set(std::uint8_t type);
void KX2com_read_flash(std::uint32_t address);
bool KX2com_read_obj_list(const _Obj_Item* list, std::uint16_t count, std::uint8_t selector);
bool KX2com_read_obj(_Obj_Req* rec, std::uint8_t selector);
// Copies a variable of image 0 into image 2 when it lies wholly inside the image.
void KX2com_copy_to_shadow(const void* variable, std::uint32_t size);

// ---- send queue ----------------------------------------------------------------------
void KX2com_queue_init();
// Takes ownership of the node; false when it was refused (queue full or busy) and freed.
bool KX2com_queue_put(_Tx_Node* node, bool coalesce, std::uint16_t position);
_Tx_Node* KX2com_queue_next();
void KX2com_queue_pop();
void KX2com_queue_remove_cmd(std::uint8_t cmd);
bool KX2com_queue_has_cmd(std::uint8_t cmd);
void KX2com_queue_clear();
_Tx_Node* KX2com_idle_node();
_Tx_Node* KX2com_make_query_node(std::uint8_t sub);
void KX2com_update_rate_stat(float length);
std::uint16_t KX2com_queue_count();
// Link thread: the transaction of node is over; a valid one removes it from the
// queue (unless it is the standing poll); a node removed meanwhile is freed here.
void KX2com_queue_done(_Tx_Node* node, bool valid);
// Deletes a node that never entered the queue.
void KX2com_free_node(_Tx_Node* node);

// ---- reply handlers ------------------------------------------------------------------
// A handler returns false when the reply is malformed (the transaction then fails).
using Kx2ReplyHandler = bool (*)(const std::uint8_t* reply, std::uint32_t len);
extern const Kx2ReplyHandler KX2com_reply_handlers[35];
int KX2com_unpack_status(const std::uint8_t* raw, std::uint32_t avail, _Drv_Stat& out);
void KX2com_store_status(const _Drv_Stat& st);
double KX2com_convert_sample(std::uint32_t raw, std::uint16_t format, double previous);
// Copies of the shared records for the windows.
_Drv_Stat KX2com_get_status();
// Moves the unread terminal text into out and advances the read index.
void KX2com_text_ring_read(std::string& out);
void KX2com_text_ring_append(const char* text, std::size_t n);
// Flash dump into e2pflash.dat of the working folder: start, and close the file.
void KX2com_start_flash_dump();
void KX2com_close_flash_dump();

// ---- link thread -----------------------------------------------------------------
void KX2com_open();
void KX2com_close();
void KX2usb_open();
void KX2usb_close();
void KX2usb_start_thread();
void KX2usb_stop_thread();
bool KX2link_reply_fits(std::uint8_t req, std::uint8_t rep);
void KX2link_step();
void KX2link_supervise();
void KX2link_transaction();
// Connect in the given mode (1 normal, 0 firmware flash) to the selected device;
// the caller tested the device's access first.
void KX2link_connect(std::uint8_t mode);
// Disconnect paths of the main window: stop the thread, or let it idle.
void KX2link_stop();
void KX2link_disconnect_other();
