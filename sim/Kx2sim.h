#pragma once
// A simulated KX2 drive for the tests and for vantrel-drivesim: parameter image,
// vendor and identification records, drive status, and the answers to the
// requests of the command layer, with faults that the tests switch on.
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using Kx2Frame = std::vector<std::uint8_t>;

class Kx2Sim {
public:
    // Product line 0, 1 or 2 (product codes 787556, 787587, 787600; line 2 sends a
    // 40-byte status, the others 32 bytes). The image holds the program's defaults
    // of that line (bus-voltage limits, station name ...).
    explicit Kx2Sim(int line = 0);

    // The answers of the drive. handle() returns no frame when the drive keeps silent.
    std::vector<Kx2Frame> handle(const std::uint8_t* req, int len, int* delay_ms);
    // Reply to the vendor control transfer: the 76-byte record, fewer bytes when
    // short_vendor is set, empty for a stall.
    Kx2Frame control_in(const std::uint8_t setup[8]);

    // Building frames (header with 10-bit length and 6-bit command).
    static Kx2Frame frame(std::uint8_t cmd, const std::vector<std::uint8_t>& payload);
    // A drive message: format with its zero, then the packed arguments.
    static std::vector<std::uint8_t> message(const std::string& format, const std::vector<std::uint8_t>& args = {});

    // Drive state (guarded by m).
    std::mutex m;
    std::uint8_t image[8184] = {};
    std::uint8_t ident[56] = {};
    std::uint8_t vendor[76] = {};
    std::uint8_t status[40] = {};
    std::uint8_t option_board = 0;
    int line = 0;
    std::uint16_t pc_flags = 0;
    std::map<std::uint32_t, std::vector<std::uint8_t>> objects;  // (index << 8 | subindex) -> value bytes
    // Dictionary class of the rows that list and single reads answer from the image;
    // -1: the class of the drive's own fieldbus (its image and option board), with
    // the general rows behind it.
    int list_class = -1;
    std::vector<std::uint8_t> flash;  // flash from 0x100000
    std::uint16_t flash_chunk = 1000;
    std::uint16_t scope_ring = 1000;
    std::uint32_t scope_channels[4][2] = {};               // scale, format per channel
    std::deque<std::vector<std::uint32_t>> scope_samples;  // four raw values each
    std::uint32_t written = 0;                             // block-write bytes received
    std::vector<std::uint8_t> query_data[16];              // data of query sub-codes 1..15
    std::vector<Kx2Frame> requests;                        // every request received (keep_requests)
    bool keep_requests = true;
    std::atomic<int> reply_delay_us{0};            // time a reply takes, like a bus frame
    std::atomic<std::uint64_t> served{0};          // requests received
    std::atomic<std::uint64_t> ident_requests{0};  // identification requests (command 10)
    std::vector<std::uint8_t> last_write;          // descriptor of the last parameter write

    // Replies the drive sends on its own, in place of the answer to the next polls.
    std::deque<Kx2Frame> unsolicited;
    // Terminal text (reply 1) and debug text (reply 28, sub-code 0 text, 1 close) for the next polls.
    void send_text(const std::string& format, const std::vector<std::uint8_t>& args = {});
    void send_debug(std::uint8_t sub, const std::string& format = {}, const std::vector<std::uint8_t>& args = {});

    // Faults (guarded by m). Counts apply to the next replies; -1 = always.
    int mute = 0;  // keep silent
    int late = 0;  // answer after late_ms
    int late_ms = 150;
    int wrong_cmd = 0;      // answer with a command the request does not accept
    int wrong_cmd_to = -1;  // the command wrong_cmd answers with (-1: one that does not fit)
    int wrong_len = 0;      // header length 2 more than the bytes sent
    int text_instead = 0;   // drive text instead of the acknowledgement of writes and commands
    int fault_cmd = -1;     // faults apply only to requests of this command (-1 all)
    int bad_chunk_at = -1;  // block read of this offset: answered once with a wrong offset
    bool short_vendor = false;
    bool stall_vendor = false;

    // The alarm word of the status (bit 0 EEPROM checksum error, bit 1 current offset,
    // bit 20 EEPROM of the offset data).
    void set_alarms(std::uint32_t alarms);
    std::uint32_t alarms() const;
    // A whole-image write that the drive is told to store (a block from offset 0 to the
    // end with the store bit) repairs a checksum error: alarm bit 0 clears.
    bool repair_on_store = true;
    // The drive's console: a line of text now and then for the terminal (see tick_text).
    // Each call queues "<prefix> <n>\r\n" with a running count.
    void tick_text(const std::string& prefix);
    std::uint32_t text_lines = 0;

    void set_boot(bool on);
    void set_major(std::uint8_t major);
    // Becomes a drive of another line: identification and the line's default image
    // (the drive name is kept).
    void set_line(int l);
    std::uint32_t product_code() const;
    int status_size() const { return line == 2 ? 40 : 32; }
    // The image offset of the drive name (12 characters).
    void set_name(const std::string& name);

private:
    Kx2Frame status_reply(std::uint8_t cmd, const std::vector<std::uint8_t>& prefix,
                          const std::vector<std::uint8_t>& suffix);
    std::vector<std::uint8_t> packed_status() const;
    Kx2Frame answer(const std::uint8_t* req, int len);
};

// Serves a simulated drive to the USB stand-in: in this process (the device appears
// in the enumeration under "sim.<name>") or on a Unix-domain socket "<name>.sock".
class Kx2SimServer {
public:
    Kx2SimServer(Kx2Sim& sim, const std::string& name);
    ~Kx2SimServer();
    Kx2SimServer(const Kx2SimServer&) = delete;
    Kx2SimServer& operator=(const Kx2SimServer&) = delete;

    // In-process device with the given vendor and product.
    void attach(std::uint16_t vid, std::uint16_t pid);
    // Socket in the folder; false when it cannot be created.
    bool listen(const std::string& dir);
    // Disappear (closes every connection) and reappear.
    void set_present(bool present);
    bool present() const { return present_; }
    int connections() const { return active_.load(); }

private:
    int connect_in_process();
    void serve(int fd);
    void accept_loop();
    void stop_all();

    Kx2Sim& sim_;
    std::string name_;
    std::string dir_;
    std::uint16_t vid_ = 0, pid_ = 0;
    bool in_process_ = false;
    std::atomic<bool> present_{false};
    int listen_fd_ = -1;
    int wake_fd_ = -1;
    int wake_write_ = -1;
    std::thread accept_thread_;
    std::mutex lock_;
    std::vector<int> fds_;
    std::vector<std::thread> threads_;
    std::atomic<int> active_{0};
    std::atomic<bool> stopping_{false};
};
