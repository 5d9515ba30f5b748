/*
 * Simulates the drive's side of a framed request and reply protocol. handle() takes one request
 * with the mutex held, brings the motor model up to the present, applies the faults a test has
 * armed and lets answer() act on the 6-bit command. Three stores carry the state: the parameter
 * image, the status block, and a map of object values keyed by index and subindex that reads
 * consult before the image. Writes to a control word run the state machine of the fieldbus in
 * force, whose power bits steer the motor at the next request. Set the line before the fieldbus,
 * since set_line puts default parameters over the fieldbus flags.
 */
#include "sim/Kx2sim.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Bytes.h"
#include "core/Kx2stat.h"
#include "model/Kx2busx.h"
#include "model/Kx2init.h"

namespace {
// The frame head: the 10-bit length of the whole frame and the 6-bit command.
void set_head(Kx2Frame& f, std::uint8_t cmd)
{
    // Low eight bits go to byte 0 and bits 8 and 9 to the bottom of byte 1, under the command. A
    // 300-byte frame (0x12C) of command 3 starts 2C 0D. The frame needs its two head bytes in
    // place already, and above 1023 bytes the length no longer fits its ten bits.
    const std::uint16_t len = std::uint16_t(f.size());
    f[0] = std::uint8_t(len);
    f[1] = std::uint8_t(((len >> 8) & 3) | (cmd << 2));
}

// One frame as the list of answers, moved into it rather than copied.
std::vector<Kx2Frame> one(Kx2Frame&& f)
{
    std::vector<Kx2Frame> v;
    v.push_back(std::move(f));
    return v;
}

constexpr int IMAGE = sizeof(_Kx2_Par);

// Image offset and size of a dictionary row, or false (runtime values, unknown rows).
bool image_field(std::uint8_t cls, std::uint16_t index, std::uint8_t sub, std::uint32_t* off, unsigned* size);

// A list or single read names its dictionary by the row selector of its first word
// (bits 6-8: 0 general, 1 Modbus, 2 CANopen, 3 Profinet, 4 Profibus) and its rows by
// index and subindex: the drive answers from the rows of that dictionary, then from
// the general rows, which every dictionary shares.
bool list_field(const Kx2Sim& s, std::uint8_t selector, std::uint16_t index, std::uint8_t sub, std::uint32_t* off,
                unsigned* size)
{
    // A forced list_class replaces the dictionary the request names and also switches off the
    // fallback to the general rows.
    if (s.list_class >= 0)
        return image_field(std::uint8_t(s.list_class), index, sub, off, size);
    // The second search overwrites off and size, so it runs just when the first one failed.
    // Selector 0 is left out of it because that search would repeat the first.
    return image_field(selector, index, sub, off, size) || (selector != 0 && image_field(0, index, sub, off, size));
}

// Finds the row by index and subindex, then splits its variable word: the area bits say where the
// value lives, and the remaining bits are the byte offset within that area. The size comes from
// the row's attribute.
bool image_field(std::uint8_t cls, std::uint16_t index, std::uint8_t sub, std::uint32_t* off, unsigned* size)
{
    // Selectors and classes arrive as three-bit fields, so 5 to 7 are possible and must not reach
    // the array of dictionaries.
    if (cls > 4)
        return false;
    const _Bus_Dict& d = KX2bus_dicts[cls];
    int row = KX2find_bus_ob_index(index, sub, d.tpl, d.count);
    if (row < 0)
        return false;
    const _Obj_Rec& r = d.tpl[row];
    if ((r.variable & OBJ_AREA_MASK) != OBJ_AREA_IMAGE)
        return false;
    *off = r.variable & ~OBJ_AREA_MASK;
    *size = obj_size(r.attribute);
    // By this point off and size are already written, even when the field would run past the image
    // and the result is false. Callers may use them only after true.
    return *off + *size <= std::uint32_t(IMAGE);
}

// Picks a command number that does not belong to the request, for the wrong-command fault in
// handle(). Commands 3 and 5 are answered with each other's number, so neither gets its own back.
std::uint8_t nonfitting(std::uint8_t req)
{
    switch (req) {
    case 4:
    case 8:
    case 14: return 3;
    case 3:
    case 6:
    case 7:
    case 10:
    case 11:
    case 12:
    case 13: return 5;
    case 5: return 3;
    default: return 40;  // beyond the handler table
    }
}
}  // namespace

// The order matters. The ident bytes come first because set_line copies them into the vendor
// block, and set_name follows set_line because set_line keeps whatever name the image held before.
Kx2Sim::Kx2Sim(int l)
{
    wr_le32(ident + 0, 0x12345678);
    wr_le32(ident + 12, 0x00010002);
    ident[16] = 4;
    ident[17] = 11;
    std::memcpy(ident + 20, "KX2 SIM DRIVE", 14);
    ident[51] = 'S';
    set_line(l);
    set_name("KX2-SIM");
    // Bit 0x20 is the power bit, so a new drive shows itself powered but not operational.
    // Calibration, cogging and zeroing refuse to start in that state; set_fieldbus clears the bit.
    status[offsetof(_Drv_Stat, state)] = 0x20;
    wr_le32(status + offsetof(_Drv_Stat, alarms), 0);
    wr_le32(status + offsetof(_Drv_Stat, speed), 0);
    wr_le16(status + offsetof(_Drv_Stat, current), 0);
    wr_le16(status + offsetof(_Drv_Stat, dc_bus), 325);
    wr_le32(status + offsetof(_Drv_Stat, position), 0x00010200);
    wr_le16(status + offsetof(_Drv_Stat, heat_sink), 312);
    wr_le16(status + offsetof(_Drv_Stat, inputs), 0x0005);
    wr_le16(status + offsetof(_Drv_Stat, forced_inputs), 0x0001);
    wr_le16(status + offsetof(_Drv_Stat, analog[0]), 100);
    wr_le16(status + offsetof(_Drv_Stat, analog[1]), 200);
    wr_le16(status + offsetof(_Drv_Stat, analog[2]), 300);
    query_data[1] = {1, 0, 0, 0, 0, 0, 0, 0};                // write progress
    // The angle here is high byte first, as calib_query reads it, while the zeroing and cogging
    // entries hold theirs low byte first. The bytes 01 68 here and 68 01 there both mean 0x0168,
    // or 360.
    query_data[2] = {2, 4, 0x01, 0x68, 7};                   // calibration: phase, pole, angle, procedure
    query_data[3] = {40, 41};                                // temperatures
    query_data[4] = {7, 'S', 'I', 'M', '-', 'P', 'N', '1'};  // identification texts
    query_data[5] = {7, 'S', 'I', 'M', '-', 'P', 'N', '2'};
    query_data[6] = {1, 2, 3, 4, 5, 6, 7, 8};
    query_data[7] = {0x5A, 0xA5};
    query_data[8] = {3, 0, 0x10, 0x00, 0x68, 0x01};                    // encoder zeroing (idle)
    query_data[9] = {1, 7, 0x68, 0x01, 5, 0, 0, 0, 5, 0, 0, 0, 0x80};  // cogging: one table byte at 5
    query_data[10] = {2, 0, 0x20, 0x00, 0x68, 0x01};                   // absolute-encoder zeroing (idle)
    for (int c = 0; c < 4; ++c) {
        scope_channels[c][0] = 0;  // scale factor (IEEE single bits): 0, none
        scope_channels[c][1] = 0;
    }
    // The same value as the status position set above. run_motor copies the motor's position into
    // the status, so a different start here would make the position jump at the first request.
    motor.position = motor.position_ref = 0x00010200;
    scope.clock = &clock;
    // The scope asks for a value at a sample time. Moving the motor to that time inside the
    // callback ties the sample to its own moment and not to the moment of the request that
    // collects it.
    scope.drive_value = [this](unsigned code, double t) {
        motor.advance_to(t);
        return motor.scope_raw(code, 0.01);  // currents in hundredths, scale 0.01 in the channel record
    };
    // The 32 KB that command 29 serves from address 0x100000. Mixing in the high byte of the index
    // makes the 256-byte pages differ: offset 0 holds 0 and offset 0x100 holds 1, so a chunk put
    // in the wrong page shows.
    flash.resize(0x8000);
    for (std::size_t i = 0; i < flash.size(); ++i)
        flash[i] = std::uint8_t(i ^ (i >> 8));
}

void Kx2Sim::set_line(int l)
{
    // A line number outside 0 to 2 becomes 0. The member must be set before the defaults are built
    // and before product_code() is called, as both depend on it.
    line = l < 0 || l > 2 ? 0 : l;
    // The program's defaults of this line, as a drive of the line holds them; the
    // drive name stays.
    _Kx2_Par defaults;
    KX2init_axis_blocks_line(&defaults, 0, 0, unsigned(line));
    std::uint8_t name[KX2_SIZE(drive_name)];
    std::memcpy(name, image + KX2_OFF(drive_name), sizeof name);
    std::memcpy(image, defaults.raw, IMAGE);
    std::memcpy(image + KX2_OFF(drive_name), name, sizeof name);
    // Written after the defaults are copied in, which would otherwise replace it. It repeats the 4
    // and 11 that the constructor puts in the ident block.
    image[KX2_OFF(ver_major)] = 4;  // data version
    image[KX2_OFF(ver_minor)] = 11;
    // The product code follows the line, so it goes into ident first and ident is then copied to
    // the vendor block, where it sits behind four leading bytes.
    wr_le32(ident + 8, product_code());
    std::memcpy(vendor + 4, ident, 56);
    std::memcpy(stored, image, IMAGE);
}

std::uint32_t Kx2Sim::product_code() const { return line == 1 ? 787587 : line == 2 ? 787600 : 787556; }

// The name is cut to the field or padded with zeros, so nothing of a longer earlier name remains.
// A name that fills the field has no terminator. The vendor copy at 60 lies right behind the 4
// leading and 56 ident bytes.
void Kx2Sim::set_name(const std::string& name)
{
    char n[KX2_SIZE(drive_name)] = {};
    std::memcpy(n, name.data(), name.size() < sizeof n ? name.size() : sizeof n);
    std::memcpy(image + KX2_OFF(drive_name), n, sizeof n);
    std::memcpy(vendor + 60, n, sizeof n);
}

// The text waits in the queue until a command 0 poll fetches it, one frame per poll. This takes
// the mutex, so code that runs inside handle() has to push to the queue directly, as the loader
// does for its banner.
void Kx2Sim::send_text(const std::string& format, const std::vector<std::uint8_t>& args)
{
    std::lock_guard lk(m);
    unsolicited.push_back(frame(1, message(format, args)));
}

// The payload is the sub number, the format text with its zero byte, then the raw arguments. It is
// built before the lock is taken, so the mutex covers just the frame and the queue.
void Kx2Sim::send_debug(std::uint8_t sub, const std::string& format, const std::vector<std::uint8_t>& args)
{
    std::vector<std::uint8_t> p = {sub};
    auto text = message(format, args);
    p.insert(p.end(), text.begin(), text.end());
    std::lock_guard lk(m);
    unsolicited.push_back(frame(28, p));
}

// Sets the bare alarm word. Unlike raise_alarm it records nothing in the alarm memory and leaves
// the fault bit, the fieldbus status word and the power bits as they are.
void Kx2Sim::set_alarms(std::uint32_t a)
{
    std::lock_guard lk(m);
    wr_le32(status + offsetof(_Drv_Stat, alarms), a);
}

// Takes no lock, because answer() and run_motor() call it while handle() holds the mutex, and
// locking a std::mutex twice from one thread is not allowed.
std::uint32_t Kx2Sim::alarms() const { return rd_le32(status + offsetof(_Drv_Stat, alarms)); }

void Kx2Sim::tick_text(const std::string& prefix)
{
    std::lock_guard lk(m);
    // The check stands before the count, so a line that is dropped uses up no number and the
    // numbers that do go out follow on without a gap.
    if (unsolicited.size() >= 16)
        return;  // nobody reads the console
    ++text_lines;
    unsolicited.push_back(frame(1, message(prefix + " " + std::to_string(text_lines) + "\r\n")));
}

// Boot mode is shown in three places: the status byte, ident byte 18 and vendor byte 0. They have
// to change together, and ident is then copied again so that both ways of identifying the drive
// agree.
void Kx2Sim::set_boot(bool on)
{
    if (on) {
        status[offsetof(_Drv_Stat, state)] |= DRV_BOOT;
        ident[18] |= 1;
        vendor[0] |= 1;
    } else {
        status[offsetof(_Drv_Stat, state)] &= std::uint8_t(~DRV_BOOT);
        ident[18] &= std::uint8_t(~1);
        vendor[0] &= std::uint8_t(~1);
    }
    std::memcpy(vendor + 4, ident, 56);
}

void Kx2Sim::set_major(std::uint8_t major)
{
    ident[16] = major;
    std::memcpy(vendor + 4, ident, 56);
}

// The payload can be 1021 bytes at most, since the two head bytes count towards the 10-bit length.
Kx2Frame Kx2Sim::frame(std::uint8_t cmd, const std::vector<std::uint8_t>& payload)
{
    Kx2Frame f(2 + payload.size());
    std::copy(payload.begin(), payload.end(), f.begin() + 2);
    set_head(f, cmd);
    return f;
}

// The arguments follow the format text's zero byte as raw bytes and are not formatted here; the
// receiver does that.
std::vector<std::uint8_t> Kx2Sim::message(const std::string& format, const std::vector<std::uint8_t>& args)
{
    std::vector<std::uint8_t> m(format.begin(), format.end());
    m.push_back(0);
    m.insert(m.end(), args.begin(), args.end());
    return m;
}

// Gives the status block whole or in a shorter form, as status_size() decides. The short form
// keeps the fields ahead of the inputs, narrows both input words to their low bytes and carries
// two analog values. Inputs 5, forced inputs 1 and analog values 100 and 200 end it with 05 01 64
// 00 C8 00.
std::vector<std::uint8_t> Kx2Sim::packed_status() const
{
    if (std::size_t(status_size()) == sizeof(_Drv_Stat))
        return std::vector<std::uint8_t>(status, status + sizeof(_Drv_Stat));
    constexpr std::size_t in = offsetof(_Drv_Stat, inputs), analog = offsetof(_Drv_Stat, analog);
    std::vector<std::uint8_t> s(status, status + in);
    s.push_back(status[in]);                                  // inputs as one byte
    s.push_back(status[offsetof(_Drv_Stat, forced_inputs)]);  // forced inputs as one byte
    s.insert(s.end(), status + analog, status + analog + 2 * sizeof(std::int16_t));
    return s;
}

// The payload is the prefix, the status, then the suffix. The head is written last because its
// length is taken from the finished frame.
Kx2Frame Kx2Sim::status_reply(std::uint8_t cmd, const std::vector<std::uint8_t>& prefix,
                              const std::vector<std::uint8_t>& suffix)
{
    // built in place: the poll answers with it many thousand times a second
    const auto s = packed_status();
    Kx2Frame f;
    f.reserve(2 + prefix.size() + s.size() + suffix.size());
    f.resize(2);
    f.insert(f.end(), prefix.begin(), prefix.end());
    f.insert(f.end(), s.begin(), s.end());
    f.insert(f.end(), suffix.begin(), suffix.end());
    set_head(f, cmd);
    return f;
}

// Carries out one request and builds its reply. The caller holds the mutex and has checked that
// the two head bytes exist. A command without a case of its own gets the plain status, as a poll
// does.
Kx2Frame Kx2Sim::answer(const std::uint8_t* req, int len)
{
    const std::uint8_t cmd = std::uint8_t(req[1] >> 2);
    // The request after its two head bytes; a field the request lacks reads as zero.
    FrameReader a(req, std::size_t(len));
    a.skip(2);
    switch (cmd) {
    case 0:
        // Both steps come before the queue is looked at, so a poll that is answered with a queued
        // text still moves the positioning test and the DC bus ripple.
        pt_step();
        ds402_step();
        // A queued frame takes the place of the status reply. With three frames waiting, the next
        // three polls return them in order and the fourth returns the status.
        if (!unsolicited.empty()) {
            Kx2Frame f = unsolicited.front();
            unsolicited.pop_front();
            return f;
        }
        return status_reply(0, {}, {});
    case 1: {
        // The character is widened to a four-byte argument: 'A' comes back as the text %c, a zero
        // byte, then 41 00 00 00.
        std::vector<std::uint8_t> c = {a.u8(), 0, 0, 0};
        return frame(1, message("%c", c));
    }
    case 3: {
        std::uint16_t off = a.le16();
        std::uint16_t n = a.le16();
        // Limiting the offset first keeps IMAGE - off below from turning negative; a read beyond
        // the end gets zero bytes and no error.
        if (off > IMAGE)
            off = IMAGE;
        // Two head bytes, four bytes of offset and count and 1015 data bytes make 1021, which fits
        // the 10-bit length.
        if (n > 1015)
            n = 1015;
        if (off + n > IMAGE)
            n = std::uint16_t(IMAGE - off);
        std::uint16_t sent_off = off;
        // A one-time fault: the data comes from the right place but the reply names an offset one
        // higher, so a reader that checks the offset must notice. The idle value -1 cannot equal
        // an unsigned offset.
        if (bad_chunk_at == off) {
            bad_chunk_at = -1;
            sent_off = std::uint16_t(off + 1);
        }
        std::vector<std::uint8_t> p(4);
        wr_le16(p.data(), sent_off);
        wr_le16(p.data() + 2, n);
        p.insert(p.end(), image + off, image + off + n);
        return frame(3, p);
    }
    case 4:
        // A request too short for its eight bytes changes nothing, yet it gets the same empty
        // acknowledgement as a full one.
        if (a.need(8)) {
            // index, subindex, class and size, then four value bytes
            last_write.assign(a.here(), a.here() + 8);
            const std::uint16_t index = a.le16();
            const std::uint8_t sub = a.u8(), attr = a.u8();
            // The pointer is taken before ctrl is read, because that read moves the reader on.
            // Thus value covers the four value bytes and ctrl is the first two of them.
            const std::uint8_t* value = a.here();
            const std::uint16_t ctrl = a.le16();
            // The attribute byte packs several things: bits 0 to 2 are the class, bits 3 to 5 the
            // size, 0x40 means four bytes and 0x80 also stores the value. 0x12 is a two-byte write
            // to class 2. Sizes above 4 are cut because the request carries four value bytes.
            std::uint8_t size = (attr & 0x40) ? 4 : (attr >> 3) & 7;
            if (size > 4)
                size = 4;
            const std::uint8_t cls = attr & 7;
            std::uint32_t off;
            unsigned field;
            bool found = image_field(cls, index, sub, &off, &field);
            // A 32-bit Modbus value comes whole under its high-word register: it lands
            // at the low-word register's field, which holds the whole value.
            std::uint32_t low_off;
            // The partner register is index + 1, and the two belong together when its field starts
            // two bytes lower. With the low register at offset 100 and the high one at 102, the
            // four bytes are written at 100; written at 102 they would spill into the next field.
            if (found && (attr & 0x40) && image_field(cls, std::uint16_t(index + 1), sub, &low_off, &field) &&
                low_off + 2 == off)
                off = low_off;
            // Values with a field go into the image and the rest into the object map. The split
            // matters for later reads, because those look in the map first and an entry there
            // hides the image field.
            if (found && off + size <= std::uint32_t(IMAGE)) {
                std::memcpy(image + off, value, size);
                if (attr & 0x80)
                    std::memcpy(stored + off, value, size);
            } else
                objects[(std::uint32_t(index) << 8) | sub].assign(value, value + size);
            // A new control type: the drive serves its image with the fieldbus type it gives.
            if (image_field(cls, index, sub, &off, &field) && off == KX2_OFF(fieldbus_flags))
                wr_le16(image + KX2_OFF(fieldbus_type), std::uint16_t(fieldbus()));
            // Starting from zero extends a shorter value with zeros, not with its sign: the single
            // byte FE arrives as 254. Handlers that expect a signed value cast it back themselves.
            std::uint32_t written_value = 0;
            std::memcpy(&written_value, value, size);
            // The handlers run after the value has reached the image, since some read it from
            // there: storing copies the image as a whole, and the Profinet map is taken from it.
            ds301_on_write(cls, index, sub, written_value);
            ds402_on_write(cls, index, sub, written_value);
            // The control word has a different address in each dictionary. Here just the class and
            // index decide; on_ctrl_word then picks the state machine by the fieldbus in force.
            if ((cls == 1 && index == 0x0300) || (cls == 2 && index == 0x6040) ||
                ((cls == 3 || cls == 4) && index == 967))
                on_ctrl_word(ctrl);
            if (found)
                prfnet_map_written(off, size);
            prf_on_write(cls, index, sub, written_value);
        }
        return frame(4, {});
    case 5: return frame(5, std::vector<std::uint8_t>(image + KX2_OFF(head_byte), image + KX2_OFF(res21)));
    case 6: {
        // Offset and length come high byte first here, while the read in command 3 takes them low
        // byte first.
        const std::uint16_t off = a.be16(), n = a.be16();
        const std::uint8_t flags = a.u8();
        if (a.ok()) {
            const std::uint8_t* data = a.take(n);
            // Both tests are needed: the data must really be present in the request and must end
            // within the image. If either fails nothing is written, although the reply is still
            // the plain acknowledgement.
            if (data && off + n <= IMAGE) {
                if (flags & 0x01) {
                    // A new send: its progress counts from zero.
                    written = 0;
                    block_chunks = 0;
                    // With progress per block, the first word of query 1 holds the bytes this send
                    // is expected to bring and the second, updated below, the bytes that have
                    // arrived.
                    if (progress_per_block)
                        wr_le16(query_data[1].data(), std::uint16_t(IMAGE - off));
                }
                std::memcpy(image + off, data, n);
                prfnet_map_written(off, n);
                written += n;
                ++block_chunks;
                wr_le16(query_data[1].data() + 2, std::uint16_t(written));
                // After the last chunk the status asks for writes to be held, and query 1 counts
                // the hold down. With store_queries at 3, the third such query clears the flag,
                // and its own reply already shows it clear.
                if (progress_per_block && (flags & 0x02) && store_queries > 0) {
                    status[offsetof(_Drv_Stat, state)] |= DRV_HOLD_WRITES;
                    store_left = store_queries;
                }
                // The chunk at the limit is still written and acknowledged, then the drive goes
                // silent. Returning here skips the store below, so the stored copy keeps its old
                // content even if this was the last chunk.
                if (drop_after_chunks >= 0 && block_chunks >= drop_after_chunks) {
                    drop_after_chunks = -1;
                    mute = -1;
                    return frame(6, {});
                }
                if ((flags & 0x02) && (flags & 0x04))
                    std::memcpy(stored, image, IMAGE);
                // the last chunk of a whole image, to be stored: the parameters are sound again
                if (repair_on_store && (flags & 0x02) && (flags & 0x04) && off + n == IMAGE && written >= IMAGE)
                    wr_le32(status + offsetof(_Drv_Stat, alarms), alarms() & ~1u);
            }
        }
        return frame(6, {});
    }
    case 7: {
        const std::uint8_t sub = a.u8();
        // A query moves its procedure on before the reply is built, so the reply shows the new
        // state. Time in these procedures is counted in queries, not in seconds: without a query
        // they stand still.
        if ((sub == 8 || sub == 10) && zero.query == sub)
            zero_query(sub);
        if (sub == 1 && store_left > 0 && --store_left == 0)
            status[offsetof(_Drv_Stat, state)] &= std::uint8_t(~DRV_HOLD_WRITES);
        if (sub == 2 && calib.running)
            calib_query();
        if (sub == 9 && cog.running)
            cog_query();
        if (sub == 6)
            ds301_store_query();
        // A sub number of 16 or more has no data entry; its reply ends after the status.
        return status_reply(7, {sub}, sub < 16 ? query_data[sub] : std::vector<std::uint8_t>{});
    }
    case 8: {
        const std::uint8_t sel = a.u8();
        const std::uint16_t value = a.le16();
        // A request without a complete value is answered with the status and has no effect, since
        // a missing value read as zero would count as a stop.
        if (!a.ok())
            return status_reply(0, {}, {});
        if (sel == 10)
            pc_flags = value;
        if (sel == 3) {
            handovers.push_back(value);
            set_bus_master(value != 0);
        }
        if (sel == 4)
            on_forced_inputs(value);
        if (sel == 1 && value == 1)
            clear_alarm_memory();
        // Value 0 on selector 0 stops encoder zeroing here and, further down, a running
        // calibration too. zero_stop ignores the call unless its own procedure is the active one.
        if (sel == 7 && value == 1)
            zero_start(8);
        else if ((sel == 7 || sel == 0) && value == 0)
            zero_stop(8);
        else if (sel == 9)
            value == 1 ? zero_start(10) : zero_stop(10);
        // Calibration and the cogging run start from an unpowered drive without alarms. The
        // zeroing calls above set the power bit, so the state must be read after them.
        const bool idle = !(status[offsetof(_Drv_Stat, state)] & 0x20) && !alarms();
        if ((sel == 0 || sel == 5) && value == 1 && idle && !calib.running) {
            // The braces fill the fields by position: running, the mark for selector 5 and a query
            // count of zero, then the settings a test has made, carried over. A field added in the
            // middle of the struct would shift the values behind it.
            calib = Calibration{true,         sel == 5,        0, calib.queries_per_phase, calib.alarm_at, calib.poles,
                                calib.offset, calib.angle_step};
            query_data[2] = {0, 0, 0, 0, 3};
            // Powered but not operational: run_motor then treats the procedure as the owner of the
            // motion and not the motor model.
            show_power(true, false);
        } else if (sel == 0 && value == 0 && calib.running) {
            calib.running = false;
            query_data[2][4] = 0;
            show_power(false, false);
        }
        if (sel == 8 && value == 1 && idle && !cog.running) {
            cog.running = true;
            cog.queries = 0;
            cog.counter = 0;
            cog.sent = 0;
            bool any = false;
            // A table that already holds a value other than zero is kept, so a test can supply its
            // own curve; just an all-zero one is filled below.
            for (std::int8_t v : cog.table)
                any = any || v != 0;
            // The second term is the third harmonic, 18 periods per turn. The amplitudes add up to
            // 52 at most, well inside a signed byte.
            for (int i = 0; !any && i < 256; ++i)  // a cogging curve of six periods per turn
                cog.table[i] = std::int8_t(std::lround(40 * std::sin(6.283185307179586 * 6 * i / 256) +
                                                       12 * std::sin(6.283185307179586 * 18 * i / 256)));
            show_power(true, false);
        } else if (sel == 8 && value == 0 && cog.running) {
            cog.running = false;
            query_data[9][1] = 0;
            show_power(false, false);
        }
        // Any value other than 1 stops the positioning test. Its row and position stay as they
        // are, so a new start continues from there.
        if (sel == 6)
            pt.running = value == 1;
        return status_reply(0, {}, {});
    }
    case 10: {
        std::vector<std::uint8_t> p(ident, ident + 56);
        p.push_back(option_board);
        return frame(10, p);
    }
    case 11: {
        // Collects the samples that are due now, so that they can go out in this same reply.
        scope.kx2_fill(scope_samples, scope_ring);
        std::vector<std::uint8_t> p = {0, 0, 0};
        int n = 0;
        // 63 samples of four 4-byte values plus the three lead bytes and the head make 1013 bytes;
        // one more sample would pass the 1023 limit of the length field.
        while (!scope_samples.empty() && n < 63) {
            for (int c = 0; c < 4; ++c) {
                std::uint8_t b[4];
                wr_le32(b, scope_samples.front()[c]);
                p.insert(p.end(), b, b + 4);
            }
            scope_samples.pop_front();
            ++n;
        }
        // Bit 7 says that more samples are waiting. With 100 in the buffer the count byte is BF
        // (63 and the flag), and the reply for the remaining 37 has 25.
        p[2] = std::uint8_t(n | (scope_samples.empty() ? 0 : 0x80));
        return frame(11, p);
    }
    case 12:
    case 13: {
        scope.kx2_setup(req, len, cmd == 12);
        std::vector<std::uint8_t> p;
        // Command 12 and command 13 share the channel records, but only 12 puts the ring size in
        // front, high byte first.
        if (cmd == 12) {
            p.resize(2);
            wr_be16(p.data(), scope_ring);
        }
        for (int c = 0; c < 4; ++c) {
            std::uint8_t r[8] = {};
            std::uint32_t scale = scope_channels[c][0];
            const std::uint8_t code = scope.code(c);
            // The default scale applies just to a channel that really shows the drive's codes 3 or
            // 4 and has no record set by a test. Other channels keep the zero scale.
            if (scale == 0 && scope_channels[c][1] == 0 && scope.wave[c].kind == SimWave::Drive &&
                (code == 3 || code == 4)) {
                const float hundredth = 0.01f;  // the currents stream in hundredths of an ampere
                std::memcpy(&scale, &hundredth, sizeof scale);
            }
            wr_le32(r, scale);
            wr_le16(r + 4, std::uint16_t(scope_channels[c][1]));
            p.insert(p.end(), r, r + 8);
        }
        return frame(cmd, p);
    }
    case 29: {
        const std::uint32_t addr = a.le32();
        std::vector<std::uint8_t> p(6);
        wr_le32(p.data(), addr);
        std::uint16_t n = 0;
        // The flash covers 0x100000 up to but not including 0x108000. Outside it the reply repeats
        // the address with a count of 0. Near the end the chunk shrinks: from 0x107FF0 at most 16
        // bytes remain.
        if (addr >= 0x100000 && addr < 0x100000 + flash.size()) {
            std::size_t left = flash.size() - (addr - 0x100000);
            n = std::uint16_t(left < flash_chunk ? left : flash_chunk);
            p.insert(p.end(), flash.begin() + (addr - 0x100000), flash.begin() + (addr - 0x100000) + n);
        }
        wr_le16(p.data() + 4, n);
        return frame(29, p);
    }
    case 30: {
        const std::uint16_t word = a.le16();
        int count = word & 63;
        // The moving values are put into the object map before the rows are looked up, so this
        // same reply already carries them.
        if (fieldbus() == 2 || fieldbus() == 3)
            ds402_modes_live();
        if (fieldbus() <= 1)
            mdb_motion_live();
        std::vector<std::uint8_t> p(4);
        // One mask bit per row tells which rows follow. An unanswered row adds no bytes and leaves
        // its bit clear, so the reader needs both the mask and the row sizes to find a value.
        // Three rows with the middle one unknown give mask 5.
        std::uint32_t mask = 0;
        for (int i = 0; i < count; ++i) {
            const std::uint16_t index = a.le16();
            const std::uint8_t sub = a.u8();
            if (!a.ok())
                break;  // the list ends with the request
            // The first row identifies the page being polled. Stepping on it alone moves the
            // simulated motion once per list, however many rows the list has.
            if (i == 0) {
                mdb_pos_step(index);
                mdb_cam_step(index);
            }
            std::uint32_t key = (std::uint32_t(index) << 8) | sub;
            // The sources are tried in a fixed order: object map, Profidrive runtime values, image
            // fields, then the DS402 and Modbus runtime values. The first that knows the row wins,
            // which is how a value set by a test overrides the rest.
            auto it = objects.find(key);
            std::uint32_t off;
            unsigned size;
            if (it != objects.end()) {
                p.insert(p.end(), it->second.begin(), it->second.end());
            } else if ((fieldbus() == 4 || fieldbus() == 5) && prf_io_live(key, p)) {
                // before the image rows: a Profidrive runtime value is no field of the image
            } else if (list_field(*this, std::uint8_t((word >> 6) & 7), std::uint16_t(key >> 8), std::uint8_t(key),
                                  &off, &size)) {
                p.insert(p.end(), image + off, image + off + size);
            } else if (ds402_io_live(key, p)) {
            } else if (((word >> 6) & 7) == 1 && mdb_io_live(key, p)) {
            } else {
                continue;
            }
            mask |= 1u << (i % 32);
        }
        // The mask is complete only after the loop, so the four bytes reserved for it at the front
        // are filled in last.
        wr_le32(p.data(), mask);
        return frame(30, p);
    }
    case 31: {
        const std::uint16_t word = a.le16(), index = a.le16();
        const std::uint8_t sub = a.u8();
        // The wanted length can enlarge a reply but not shrink it: a smaller wish still gets the
        // whole row. More than 256 bytes are granted just for the table and cam spans listed
        // further down.
        const std::uint16_t want = a.le16();
        std::uint32_t key = (std::uint32_t(index) << 8) | sub;
        std::vector<std::uint8_t> p(2);
        auto it = objects.find(key);
        std::uint32_t off;
        unsigned size;
        if (it != objects.end()) {
            // The length fault drops the last byte and reports the shortened length, so the frame
            // is consistent in itself and just disagrees with the size of the row.
            const std::size_t n = it->second.size() - (single_wrong_length && !it->second.empty() ? 1 : 0);
            wr_le16(p.data(), std::uint16_t(n));
            p.insert(p.end(), it->second.begin(), it->second.begin() + std::ptrdiff_t(n));
        } else if (list_field(*this, std::uint8_t((word >> 6) & 7), std::uint16_t(key >> 8), std::uint8_t(key), &off,
                              &size)) {
            // a request for more than the row (an array from its first element) gets it
            if (want > size && off + want <= std::uint32_t(IMAGE) &&
                (want <= 256 || mdb_table_half(off, want) || mdb_cam_span(off, want)))
                size = want;
            wr_le16(p.data(), std::uint16_t(size));
            p.insert(p.end(), image + off, image + off + size);
        }
        return frame(31, p);
    }
    default: return status_reply(0, {}, {});
    }
}

// Starts the zeroing procedure that reports through query 8 or query 10. The power bit set here is
// what makes a second start, a calibration or a cogging run refuse until zero_stop or an alarm
// clears it.
void Kx2Sim::zero_start(int query)
{
    if (zero.query || (status[offsetof(_Drv_Stat, state)] & 0x20) || rd_le32(status + offsetof(_Drv_Stat, alarms)))
        return;  // one procedure at a time, not while powered or in alarm
    zero.query = query;
    zero.queries = 0;
    std::vector<std::uint8_t>& d = query_data[query];
    d[0] = 0;
    d[1] = query == 8 ? 5 : 7;
    status[offsetof(_Drv_Stat, state)] |= 0x20;
    // Currents are in hundredths of an ampere, so this shows 3.5 A. While the procedure runs,
    // run_motor takes the current from the status and does not overwrite it.
    wr_le16(status + offsetof(_Drv_Stat, current), 350);
}

// Ends only the procedure that is running. The step and angle stay in the query data; the
// procedure byte at index 1 becomes 0.
void Kx2Sim::zero_stop(int query)
{
    if (zero.query != query)
        return;
    zero.query = 0;
    query_data[query][1] = 0;
    status[offsetof(_Drv_Stat, state)] &= std::uint8_t(~0x20);
    wr_le16(status + offsetof(_Drv_Stat, current), 0);
}

void Kx2Sim::zero_query(int sub)
{
    std::vector<std::uint8_t>& d = query_data[sub];
    ++zero.queries;
    // The query count has already gone up, but step, angle and offset stay put while an alarm is
    // present.
    if (rd_le32(status + offsetof(_Drv_Stat, alarms)))
        return;  // held by the alarm
    if (zero.drop_at >= 0 && zero.queries >= zero.drop_at) {
        mute = -1;  // silent from the next request on
        return;
    }
    const int in_position = sub == 8 ? 4 : 2;
    const int step = zero.queries / (zero.queries_per_step > 0 ? zero.queries_per_step : 1);
    // With three queries per step, queries 1 and 2 report step 0 and query 3 reports step 1. The
    // value stops one past the in-position step: at 5 for query 8 and at 3 for query 10.
    d[0] = std::uint8_t(step < in_position + 1 ? step : in_position + 1);
    std::uint16_t angle = rd_le16(d.data() + 4), offset = rd_le16(d.data() + 2);
    // Before the in-position step the angle moves, from it on the offset does. Both are 16-bit and
    // wrap at 65536.
    if (d[0] < in_position)
        angle = std::uint16_t(angle + zero.angle_step);  // the drive turns the rotor
    else
        offset = std::uint16_t(offset + zero.offset_step);  // the operator turns the sensor
    wr_le16(d.data() + 2, offset);
    wr_le16(d.data() + 4, angle);
    // Hall inputs of the sector the rotor is in (sectors 0..5 read 4, 5, 1, 3, 2, 6).
    static const std::uint8_t hall_of_sector[6] = {4, 5, 1, 3, 2, 6};
    // Multiplying by 6 and dropping 16 bits maps the angle to a sector from 0 to 5, so the table
    // index stays in range. Angle 0x4000 gives 98304 >> 16 = 1, which reads as Hall pattern 5.
    const std::uint8_t hall = hall_of_sector[(std::uint32_t(angle) * 6) >> 16];
    std::uint8_t& row = status[offsetof(_Drv_Stat, pos_row)];
    // The Hall pattern occupies bits 4 to 6. The mask keeps the other bits, among them bits 1 to
    // 3, where pt_step writes the table row.
    row = std::uint8_t((row & 0x8F) | (hall << 4));
    if (zero.alarm_at >= 0 && zero.queries >= zero.alarm_at) {
        // The alarm cuts the power; the procedure stays where it was, reported as
        // running, until the PC stops it.
        wr_le32(status + offsetof(_Drv_Stat, alarms), zero.alarm_bits);
        zero.alarm_at = -1;
        status[offsetof(_Drv_Stat, state)] &= std::uint8_t(~0x20);
        wr_le16(status + offsetof(_Drv_Stat, current), 0);
    }
}

// Returns the reply frames, or an empty list for silence. It does not wait itself: delay_ms tells
// the caller how late the reply should arrive. For the armed fault counters a positive value is
// used up one request at a time and a negative value stays in force.
std::vector<Kx2Frame> Kx2Sim::handle(const std::uint8_t* req, int len, int* delay_ms)
{
    std::lock_guard lk(m);
    *delay_ms = 0;
    if (len < 2)
        return {};
    ++served;
    // The model moves before the faults are looked at, so time goes on even for requests that get
    // no answer.
    run_motor();
    if (keep_requests)
        requests.emplace_back(req, req + len);
    const std::uint8_t cmd = std::uint8_t(req[1] >> 2);
    if (cmd == 10)
        ++ident_requests;
    if (cmd == 30)
        ++list_reads;
    // With fault_cmd set, requests of another command skip the fault stages below, and the loader
    // stage too, and are answered directly.
    if (fault_cmd >= 0 && cmd != fault_cmd) {
        Kx2Frame f = answer(req, len);
        return one(std::move(f));
    }
    if (mute) {
        if (mute > 0)
            --mute;
        return {};
    }
    // Loader messages have their own handler because silence is a regular outcome there: false
    // means that no reply is due.
    if (cmd == 2) {
        Kx2Frame ack;
        if (!loader_message(req, len, ack))
            return {};
        return one(std::move(ack));
    }
    Kx2Frame f;
    if (text_instead && (cmd == 4 || cmd == 8 || cmd == 14)) {
        if (text_instead > 0)
            --text_instead;
        answer(req, len);  // the drive still does what was asked
        f = frame(1, message("done\n"));
    } else {
        f = answer(req, len);
    }
    if (wrong_cmd) {
        if (wrong_cmd > 0)
            --wrong_cmd;
        std::uint8_t to = wrong_cmd_to >= 0 ? std::uint8_t(wrong_cmd_to) : nonfitting(cmd);
        // Only the command bits change; the two length bits in the same byte are kept, so the
        // frame still has its true length.
        f[1] = std::uint8_t((f[1] & 3) | (to << 2));
    }
    if (wrong_len) {
        if (wrong_len > 0)
            --wrong_len;
        // The head claims two bytes more than the frame has. The command bits written before,
        // perhaps by the fault above, are kept.
        std::uint16_t l = std::uint16_t(f.size() + 2);
        f[0] = std::uint8_t(l);
        f[1] = std::uint8_t((f[1] & 0xFC) | ((l >> 8) & 3));
    }
    if (late) {
        if (late > 0)
            --late;
        *delay_ms = late_ms;
    }
    return one(std::move(f));
}

// Answers the vendor request with the first 76 bytes of the vendor block: 4 leading bytes, 56 of
// ident and 16 from the name. Another request type or an armed stall gives an empty frame.
Kx2Frame Kx2Sim::control_in(const std::uint8_t setup[8])
{
    std::lock_guard lk(m);
    if (stall_vendor || setup[0] != 0xC2)
        return {};
    return Kx2Frame(vendor, vendor + (short_vendor ? 40 : 76));
}

// ---- remote control: the drive side of the fieldbus state machines -------------------

namespace {
constexpr std::size_t ST_STATE = offsetof(_Drv_Stat, state), ST_FAULT = offsetof(_Drv_Stat, fault),
                      ST_MASTER = offsetof(_Drv_Stat, master), ST_WORD = offsetof(_Drv_Stat, bus_status),
                      ST_ALARMS = offsetof(_Drv_Stat, alarms), ST_FORCED = offsetof(_Drv_Stat, forced_inputs);
}  // namespace

int Kx2Sim::fieldbus() const
{
    const std::uint16_t flags = rd_le16(image + KX2_OFF(fieldbus_flags));
    if (!(flags & 0x08))
        return 0;
    switch (option_board) {
    case 1: return (flags & 0x10) ? 2 : 1;
    case 2: return line == 2 ? 5 : 0;
    case 3: return 3;
    case 4: return 4;
    default: return 0;
    }
}

void Kx2Sim::set_fieldbus(int bus)
{
    // Indexed by fieldbus number: Modbus and CANopen share board 1, and Profibus uses board 2.
    static constexpr std::uint8_t boards[6] = {0, 1, 1, 3, 4, 2};
    const int b = bus < 0 || bus > 5 ? 0 : bus;
    std::uint16_t flags = std::uint16_t(rd_le16(image + KX2_OFF(fieldbus_flags)) & ~0x18);
    if (b != 0)
        flags = std::uint16_t(flags | 0x08 | (b == 2 ? 0x10 : 0));
    wr_le16(image + KX2_OFF(fieldbus_flags), flags);
    wr_le16(image + KX2_OFF(fieldbus_type), std::uint16_t(b));
    option_board = boards[b];
    // The state machines compare a new control word with this one to find rising edges, so an old
    // word must not carry over to another fieldbus.
    ctrl_word = 0;
    // DS402 and Profidrive start where a drive comes out of its power-up.
    const int now = fieldbus();
    set_status_word(now == 2 || now == 3 || now == 4 || now == 5 ? 0x0040 : 0x0000);
    show_power(false, false);
    // Live Modbus registers outside the image that the Modbus pages poll: the auxiliary
    // status word and the master encoder count (low register with the whole value,
    // high register with its high word). Values a test set stay.
    if (b == 2 || b == 3) {
        ds301_setup();
        ds402_setup();
    }
    // These values do not replace an entry that exists already. Register 0x0717 holds the whole
    // 32-bit count, 0x3039 or 12345, and 0x0716 its high word, which is 0.
    if (b == 1) {
        objects.emplace(0x0302u << 8, std::vector<std::uint8_t>{0x10, 0x00});
        objects.emplace(0x0717u << 8, std::vector<std::uint8_t>{0x39, 0x30, 0x00, 0x00});
        objects.emplace(0x0716u << 8, std::vector<std::uint8_t>{0x00, 0x00});
    }
    if (b == 3)
        ecat_registers();
    if (b == 4)
        prfnet_map_setup();
    if (b == 4 || b == 5)
        prf_info_setup();
    // Comes after the status word was set above, because Profidrive uses that word to echo the
    // received control word and needs it cleared; its own state goes into the fault byte.
    if (b == 4 || b == 5)
        prf_setup();
}

namespace {
// The count at 7870 is the last word of the 100-byte map, which ends at 7872.
constexpr std::uint32_t PRF_MAP = 7772, PRF_MAP_BYTES = 100, PRF_ACT_COUNT = 7870;
constexpr std::uint32_t PRF_ACTIVE_KEY = 241u << 8;
}  // namespace

void Kx2Sim::prfnet_map_setup()
{
    // The telegram in force is the image's map as the drive came up (a value a test set stays).
    objects.emplace(PRF_ACTIVE_KEY, std::vector<std::uint8_t>(image + PRF_MAP, image + PRF_MAP + PRF_MAP_BYTES));
}

void Kx2Sim::prfnet_map_written(std::uint32_t off, std::uint32_t n)
{
    // Goes on only if the written span overlaps the map. Writing 98 bytes at 7772 leaves the
    // active copy as it was; a following write of the word at 7870 copies the map as a whole, so a
    // half-sent map does not take effect.
    if (fieldbus() != 4 || off + n <= PRF_MAP || off >= PRF_MAP + PRF_MAP_BYTES)
        return;
    // The map takes effect with a count: the last write of a map sent is the actual-value count.
    if (off <= PRF_ACT_COUNT && off + n > PRF_ACT_COUNT)
        objects[PRF_ACTIVE_KEY].assign(image + PRF_MAP, image + PRF_MAP + PRF_MAP_BYTES);
}

void Kx2Sim::prf_info_setup()
{
    // Stores the values as consecutive subindices from 0, each two bytes with the low one first.
    // Entries that exist already stay.
    auto words = [this](std::uint16_t pnu, std::initializer_list<std::uint16_t> values) {
        std::uint8_t sub = 0;
        for (std::uint16_t v : values)
            objects.emplace((std::uint32_t(pnu) << 8) | sub++,
                            std::vector<std::uint8_t>{std::uint8_t(v), std::uint8_t(v >> 8)});
    };
    // manufacturer, unit type, firmware version 1.02, year 2024, day-month 15-03, DO count
    words(964, {0x002A, 0x0101, 102, 2024, 1503, 1});
    words(975, {0x002A, 0x0201, 102, 2024, 1503, 0x0003, 0x0001, 0x0007});
    words(974, {240, 39, 100});
    objects.emplace(965u << 8, std::vector<std::uint8_t>{0x03});
    objects.emplace((965u << 8) | 1, std::vector<std::uint8_t>{0x0A});
    set_prf_alarms(0);
    if (fieldbus() != 4)
        return;
    // The texts below are copied without a terminator and rely on the zeros this block starts
    // with. The last hardware number ends at byte 127, one short of the block's end.
    std::vector<std::uint8_t> block(128, 0);
    wr_le32(block.data() + 0, 0xC0A8000A);  // 192.168.0.10
    wr_le32(block.data() + 4, 0xFFFFFF00);  // 255.255.255.0
    wr_le32(block.data() + 8, 0xC0A80001);  // 192.168.0.1
    wr_le16(block.data() + 12, 0x002A);
    wr_le16(block.data() + 14, 0x0C04);
    auto text = [&block](std::size_t at, const char* t) { std::memcpy(block.data() + at, t, std::strlen(t)); };
    text(16, "kx2-axis-1");
    text(48, "KX2 servo drive");
    text(73, "SN0042");
    text(89, "KX2-PN-010");
    const std::uint8_t macs[3][6] = {{0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F},
                                     {0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x60},
                                     {0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x61}};
    for (int i = 0; i < 3; ++i)
        std::memcpy(block.data() + 109 + 6 * i, macs[i], 6);
    // Unlike the number lists above, this assignment replaces a value that was set earlier; the
    // fault record below does the same.
    objects[0x020Fu << 8] = block;
    // two faults recorded: numbers 1 and 2, codes of an overcurrent and an undervoltage
    std::vector<std::uint8_t> faults(258, 0);
    wr_le16(faults.data(), 2);
    // The record is a count word, 64 code words from byte 2 and 64 number words from byte 130,
    // which makes the 258 bytes. Entry i of both parts belongs to the same fault.
    wr_le16(faults.data() + 2, 0x2310);
    wr_le16(faults.data() + 4, 0x3220);
    wr_le16(faults.data() + 130, 1);
    wr_le16(faults.data() + 132, 2);
    objects[944u << 8] = faults;
}

void Kx2Sim::set_prf_alarms(std::uint32_t word)
{
    std::vector<std::uint8_t> v(4);
    wr_le32(v.data(), word);
    objects[12u << 8] = v;
}

void Kx2Sim::ecat_registers()
{
    auto reg = [this](std::uint16_t parameter, std::uint32_t value, unsigned size) {
        std::vector<std::uint8_t> v(size);
        for (unsigned i = 0; i < size; ++i)
            v[i] = std::uint8_t(value >> (8 * i));
        objects.emplace(std::uint32_t(parameter) << 8, std::move(v));  // values a test set stay
    };
    reg(0x0100, 0x08, 1);     // AL control: Operational requested
    reg(0x0101, 0x08, 1);     // AL status: Operational
    reg(0x0102, 0x0000, 2);   // AL status code
    // The divider counts 40 ns ticks less two: (2498 + 2) * 40 ns is 100 us. The 1000 in the next
    // entry therefore means 100 ms.
    reg(0x0103, 2498, 2);     // watchdog divider (100 us with 40 ns ticks)
    reg(0x0104, 1000, 2);     // watchdog time process data: 100 ms
    reg(0x0105, 0x03, 1);     // DC activation: sync out unit and SYNC0
    reg(0x0106, 1000000, 4);  // SYNC0 cycle time 1 ms
    reg(0x011F, 1000, 2);     // watchdog time PDI
    reg(0x0120, 0x0001, 2);   // watchdog status process data
    reg(0x0121, 0, 1);        // watchdog counters
    reg(0x0122, 0, 1);
    reg(0x0123, 0x0002, 2);      // DL status: PDI watchdog reloaded
    // Sign and magnitude, not two's complement: bit 31 is the sign and the low bits hold 16.
    reg(0x0124, 0x80000010, 4);  // system time difference -16 ns
    reg(0x0125, 0x1000, 2);      // speed counter start
    reg(0x0126, 4, 1);           // filter depths
    reg(0x0127, 12, 1);
    // Sync managers: mailbox out, mailbox in, process data out, process data in.
    static constexpr std::uint16_t sm[4][4] = {
        {0x1000, 128, 0x26, 0x01}, {0x1080, 128, 0x22, 0x01}, {0x1100, 8, 0x64, 0x01}, {0x1400, 12, 0x20, 0x01}};
    // Each sync manager takes six parameters in a row. Manager 2 starts at 0x0113, and manager 3
    // ends at 0x011E, right before the watchdog entry at 0x011F.
    for (unsigned n = 0; n < 4; ++n) {
        const std::uint16_t first = std::uint16_t(0x0107 + 6 * n);
        reg(first, sm[n][0], 2);
        reg(first + 1, sm[n][1], 2);
        reg(first + 2, sm[n][2], 1);
        reg(first + 3, 0x00, 1);  // status
        reg(first + 4, sm[n][3], 1);
        reg(first + 5, 0x00, 1);  // PDI control
    }
    objects.emplace(0x2057u << 8, std::vector<std::uint8_t>{2});  // sync type: DC Sync0
}

void Kx2Sim::set_al(std::uint8_t status, std::uint16_t code)
{
    // The requested state is the status without its error bit: status 0x14 shows a request for
    // state 4 with the error reported only in the status.
    objects[0x0100u << 8] = {std::uint8_t(status & 0x0F)};
    objects[0x0101u << 8] = {status};
    objects[0x0102u << 8] = {std::uint8_t(code), std::uint8_t(code >> 8)};
}

void Kx2Sim::ecat_script_step()
{
    static constexpr std::uint8_t states[4] = {0x01, 0x02, 0x04, 0x08};
    // The first four calls walk through the states 1, 2, 4 and 8, the fifth reports an error in
    // state 4, and later calls repeat the walk. Subtracting one after the error makes call six
    // start again at state 1.
    const int k = ecat_steps++;
    if (k == 4)
        set_al(0x14, 0x001B);
    else
        set_al(states[(k < 4 ? k : k - 1) % 4], 0);
}

void Kx2Sim::ds402_modes_live()
{
    const std::uint32_t k = ds402_live_steps++;
    // Sweeps through 40 values and is the common source for the changes below, which keeps them
    // consistent: demand less measured position equals the error. At k = 25 the swing is 5, the
    // measured position 25000 and the demand 25005.
    const std::int32_t swing = std::int32_t(k % 40) - 20;  // -20 .. 19, then again
    auto put = [this](std::uint16_t index, std::int32_t v, unsigned size) {
        std::vector<std::uint8_t> b(size);
        for (unsigned i = 0; i < size; ++i)
            b[i] = std::uint8_t(std::uint32_t(v) >> (8 * i));
        objects[std::uint32_t(index) << 8] = std::move(b);
    };
    const auto measured = std::int32_t(k * 1000);
    put(0x220E, std::int32_t(k * 400), 4);          // master encoder counts
    put(0x6062, measured + swing, 4);               // position demand value
    put(0x6063, measured + swing, 4);               // position demand value in increments
    put(0x60FC, measured + swing, 4);               // position demand internal value
    put(0x6064, measured, 4);                       // measured position
    put(0x60F4, swing, 4);                          // position error
    put(0x60B1, 3 * swing, 4);                      // velocity offset
    put(0x6043, std::int16_t(1500 + swing), 2);     // velocity demand (vl)
    put(0x6044, std::int16_t(swing * 3), 2);        // control effort
    put(0x6069, 1500 + swing, 4);                   // velocity sensor actual value
    put(0x606B, 1500, 4);                           // velocity demand value
    put(0x606C, 1500 + swing / 2, 4);               // velocity actual value
    put(0x6077, std::int16_t(300 + 5 * swing), 2);  // actual torque
    // The simulated master acts only with its bit set and once per period. Testing the period for
    // zero turns it off and also guards the division.
    if (!master_rewrites || !(status[ST_MASTER] & 0x02) || !ds402_master_period || (k + 1) % ds402_master_period != 0)
        return;
    // The master runs the drive: another mode of operation, bit 0 of 201Ah, the gear box
    // and the homing set-up; the other bits of the flag words stay.
    const std::uint32_t n = (k + 1) / ds402_master_period;
    static constexpr std::int8_t modes[4] = {3, 6, 4, 1};
    static constexpr std::int8_t methods[4] = {17, 35, -2, 1};
    // Uses set_bus_mode so that the image, the status and the displayed mode change together.
    set_bus_mode(modes[n % 4]);
    image[7185] = std::uint8_t(image[7185] ^ 0x01);                        // 201Ah
    wr_le16(image + 1664, std::uint16_t(rd_le16(image + 1664) ^ 0x0001));  // 2205h position type
    wr_le16(image + 1666, std::uint16_t(2 + n % 50));                      // 2200h gear numerator
    wr_le16(image + 1670, std::uint16_t(n % 3));                           // 2202h engagement type
    image[7152] = std::uint8_t(methods[n % 4]);                            // 6098h homing method
    wr_le32(image + 1628, 1000u + n);                                      // 6099h,1 switch search speed
}

bool Kx2Sim::ds402_io_live(std::uint32_t key, std::vector<std::uint8_t>& out)
{
    // Only these two keys advance the counter. The other rows of the same list read it unchanged,
    // so they describe one moment.
    const bool first = key == (0x60FDu << 8) || key == (0x60B9u << 8);
    const std::uint32_t n = first ? ++ds402_io_reads : ds402_io_reads;
    // Changes once per eight reads. At n = 16 the two captured positions are 2000 and 2640, and
    // their difference matches the constant 640.
    const std::uint32_t slow = n / 8;
    auto put = [&out](std::uint32_t v, int size) {
        for (int b = 0; b < size; ++b)
            out.push_back(std::uint8_t(v >> (8 * b)));
        return true;
    };
    switch (key >> 8) {
    case 0x60FD: return put((slow & 0xFF) << 16, 4);
    case 0x2052: return put(slow * 1000u, 4);
    case 0x2053: return put(slow * 1000u + 640u, 4);
    case 0x2054: return put(640u, 4);
    // The signed value is cast to unsigned and its low two bytes are sent, which is the two's
    // complement form: -100 goes out as 9C FF.
    case 0x2020: return put(std::uint32_t(std::int32_t(n % 200) - 100), 2);
    case 0x2022: return put(std::uint32_t(std::int32_t((n * 3) % 400) - 200), 2);
    case 0x2023: return put(n % 50, 2);
    case 0x60B9: return put((slow & 1 ? 0x0107u : 0x0101u), 2);
    case 0x60BA: return put(slow * 2000u + 11u, 4);
    case 0x60BB: return put(slow * 2000u + 911u, 4);
    case 0x60BC: return put(std::uint32_t(-std::int32_t(slow * 500u)), 4);
    case 0x60BD: return put(std::uint32_t(-std::int32_t(slow * 500u + 250u)), 4);
    default: return false;
    }
}

bool Kx2Sim::prf_io_live(std::uint32_t key, std::vector<std::uint8_t>& out)
{
    // Just subindex 0 has a runtime value; other rows fall through to the image.
    if (key & 0xFF)
        return false;
    const std::uint32_t pnu = key >> 8;
    // The first entry of each page's list moves the values once per read.
    const bool first = pnu == 200 || pnu == 436 || pnu == 60 || pnu == 140 || pnu == 160 || pnu == 39;
    const std::uint32_t n = first ? ++prf_io_reads : prf_io_reads;
    const std::uint32_t slow = n / 8;
    auto put = [&out](std::uint32_t v, int size) {
        for (int b = 0; b < size; ++b)
            out.push_back(std::uint8_t(v >> (8 * b)));
        return true;
    };
    switch (pnu) {
    case 200: return put(slow & 0xFF, 2);
    case 210: return put(std::uint32_t(std::int32_t(n % 200) - 100), 2);
    case 211: return put(std::uint32_t(std::int32_t((n * 3) % 400) - 200), 2);
    case 212: return put(n % 50, 2);
    case 222: return put(slow * 1000u, 4);
    case 223: return put(slow * 1000u + 640u, 4);
    case 224: return put(640u, 4);
    case 244: return put(slow & 1 ? 0x0107u : 0x0101u, 2);
    case 245: return put(slow * 2000u + 11u, 4);
    case 246: return put(slow * 2000u + 911u, 4);
    case 247: return put(std::uint32_t(-std::int32_t(slow * 500u)), 4);
    case 248: return put(std::uint32_t(-std::int32_t(slow * 500u + 250u)), 4);
    // Runs from -4096 to 3968 in steps of 128, then starts again.
    case 61: return put(std::uint32_t(std::int32_t(n % 64) * 128 - 4096), 2);
    case 88: return put(n * 100u, 4);
    case 162: return put(std::uint32_t(std::int32_t(n % 40) - 20), 2);
    case 230: return put(std::uint32_t(std::int32_t(n % 100) + 1000), 2);
    case 231: return put(std::uint32_t(std::int32_t(n % 30) - 15), 2);
    case 232: return put(3100u + n % 10, 2);
    case 233: return put(slow & 0x7FFF, 2);
    case 234: return put(40000u + n % 100, 2);
    default: return false;
    }
}

// A write by the controller, directly into the image. It bypasses the handlers of command 4, so
// neither the stored copy nor the active Profinet map nor the mode shown in the status follows it.
// Call it from outside handle(), as it takes the mutex.
void Kx2Sim::prf_plc_write(std::uint32_t offset, std::uint32_t value, unsigned size)
{
    std::lock_guard<std::mutex> g(m);
    // The size limit comes first: it keeps the shift in the loop below 32 bits.
    if (size > 4 || offset + size > std::uint32_t(IMAGE))
        return;
    for (unsigned b = 0; b < size; ++b)
        image[offset + b] = std::uint8_t(value >> (8 * b));
}

void Kx2Sim::prfnet_pos_run(std::uint16_t block, bool mdi)
{
    // The low ten bits hold the block and bit 15 marks MDI. Block 5 with MDI gives 0x8005, and the
    // table row stored with it is 6.
    const std::uint16_t aktsatz = std::uint16_t((block & 0x03FF) | (mdi ? 0x8000 : 0));
    const std::uint16_t row = std::uint16_t(block + 1);
    objects[803u << 8] = {std::uint8_t(aktsatz), std::uint8_t(aktsatz >> 8)};
    objects[237u << 8] = {std::uint8_t(row), std::uint8_t(row >> 8)};
}

void Kx2Sim::mdb_pos_step(std::uint16_t first_index)
{
    // Just a list that begins with one of these three registers belongs to the positioner pages
    // and moves this counter.
    if ((fieldbus() != 0 && fieldbus() != 1) ||
        (first_index != 0x040F && first_index != 0x0611 && first_index != 0x0600))
        return;
    const std::uint32_t k = ++mdb_pos_reads;
    const std::uint32_t position = k * 250u;
    // The low-word register holds all 32 bits and the register before it the upper 16. At k = 400
    // the position is 100000 (0x186A0), so 0x0305 reads 1. This replaces the position
    // mdb_motion_live has just stored for the same list.
    objects[0x0306u << 8] = {std::uint8_t(position), std::uint8_t(position >> 8), std::uint8_t(position >> 16),
                             std::uint8_t(position >> 24)};
    objects[0x0305u << 8] = {std::uint8_t(position >> 16), std::uint8_t(position >> 24)};
    // The master's changes come every eighth read and only on Modbus with the master bit set.
    if (fieldbus() != 1 || !(status[ST_MASTER] & 0x02) || k % 8 != 0)
        return;
    const std::uint32_t n = k / 8;
    wr_le32(image + 1344, 1000u + n);                              // 040Fh maximum position error
    wr_le32(image + 1748, std::uint32_t(-std::int32_t(n * 100)));  // 0620h input-x position
    wr_le16(image + 1784, std::uint16_t(n & 1u));                  // 0611h profile type
    std::uint16_t w = rd_le16(image + 1780);                       // 0600h: bits 1, 3 and 4
    // Spreads the three low bits of n over bits 1, 3 and 4 and keeps the rest of the word. n = 5
    // sets 0x12.
    w = std::uint16_t((w & ~0x001Au) | ((n & 1u) << 1) | (((n >> 1) & 1u) << 3) | (((n >> 2) & 1u) << 4));
    wr_le16(image + 1780, w);
}

bool Kx2Sim::mdb_io_live(std::uint32_t key, std::vector<std::uint8_t>& out)
{
    const bool first = key == (0x030Bu << 8);
    const std::uint32_t n = first ? ++mdb_io_reads : mdb_io_reads;
    const std::uint32_t slow = n / 8;
    // Tested on the first register alone, so one list read toggles the bit at most once.
    if (first && n % 32 == 0 && fieldbus() == 1 && (status[ST_MASTER] & 0x02)) {
        const std::size_t level = 6430;
        image[level] ^= 0x01;
    }
    auto put = [&out](std::uint32_t v, int size) {
        for (int b = 0; b < size; ++b)
            out.push_back(std::uint8_t(v >> (8 * b)));
        return true;
    };
    const std::uint32_t initial = slow * 1000u, final_pos = slow * 1000u + 640u, delta = 640u;
    switch (key >> 8) {
    case 0x030B: return put(slow & 0xFF, 2);
    case 0x0318: return put(std::uint32_t(std::int32_t(n % 200) - 100), 2);
    case 0x0319: return put(std::uint32_t(std::int32_t((n * 3) % 400) - 200), 2);
    case 0x031A: return put(n % 50, 2);
    case 0x041E: return put(initial, 4);
    case 0x041D: return put(initial >> 16, 2);
    case 0x0420: return put(final_pos, 4);
    case 0x041F: return put(final_pos >> 16, 2);
    case 0x0422: return put(delta, 4);
    case 0x0421: return put(delta >> 16, 2);
    default: return false;
    }
}

// Bit 1 of this byte decides whether the simulated master rewrites parameters. Profidrive shows
// the same bit as bit 9 of its status word, so both meanings have to change together.
void Kx2Sim::set_bus_master(bool bus)
{
    if (bus)
        status[ST_MASTER] |= 0x02;
    else
        status[ST_MASTER] &= std::uint8_t(~0x02);
}

std::uint16_t Kx2Sim::status_word() const { return rd_le16(status + ST_WORD); }
void Kx2Sim::set_status_word(std::uint16_t w) { wr_le16(status + ST_WORD, w); }

// Rewrites the power bit 0x20 and the operation bit 0x40 as a pair and leaves the others, such as
// the boot flag. The motor model runs only when both are set.
void Kx2Sim::show_power(bool powered, bool operational)
{
    std::uint8_t st = std::uint8_t(status[ST_STATE] & ~0x60);
    if (powered)
        st |= 0x20;
    if (operational)
        st |= 0x40;
    status[ST_STATE] = st;
}

void Kx2Sim::raise_alarm(std::uint32_t bits)
{
    // Each bit becomes its own alarm memory entry, lowest bit first: bit 2 is recorded as 0x83.
    // Bits already present in the alarm word are recorded again.
    for (unsigned n = 0; n < 32; ++n)
        if (bits & (1u << n))
            record_alarm(std::uint8_t(0x80 | (n + 1)));
    wr_le32(status + ST_ALARMS, rd_le32(status + ST_ALARMS) | bits);
    status[ST_FAULT] |= 0x08;
    switch (fieldbus()) {
    // Every fieldbus shows the fault in its own way: Modbus drops enabled and running and sets bit
    // 4, DS402 goes to the fault state 0x08, Profidrive sets bit 3 of its status.
    case 1: set_status_word(std::uint16_t((status_word() & ~0x0003) | 0x0010)); break;
    case 2:
    case 3: set_status_word(0x0008); break;
    case 4:
    case 5: prf_set_zsw1(0x08); break;
    default: break;
    }
    show_power(false, false);
}

void Kx2Sim::clear_fault()
{
    // The alarm memory keeps its entries; clear_alarm_memory empties it. Power is not restored
    // either: DS402 and Profidrive return to their power-up state and must be switched on again.
    wr_le32(status + ST_ALARMS, 0);
    status[ST_FAULT] &= std::uint8_t(~0x08);
    if (fieldbus() == 1)
        set_status_word(std::uint16_t(status_word() & ~0x0010));
    else if (fieldbus() == 4 || fieldbus() == 5)
        prf_set_zsw1(0x40);
    else if (fieldbus() >= 2)
        set_status_word(0x0040);
}

// Returns a mask of the forced inputs whose configured function is among the codes, so the result
// is also usable as a yes or no.
std::uint16_t Kx2Sim::forced_functions(std::uint16_t value, std::initializer_list<std::uint16_t> codes) const
{
    std::uint16_t hit = 0;
    for (unsigned n = 0; n < 11; ++n) {
        if (!(value & (1u << n)))
            continue;
        // The functions of inputs 0 to 7 and of 8 to 10 lie in two separate arrays; input 9 is the
        // second word of the upper one.
        const std::size_t at = n < 8 ? KX2_OFF(mdb_input_func) + 2 * n : KX2_OFF(mdb_input_func_hi) + 2 * (n - 8);
        const std::uint16_t f = rd_le16(image + at);
        for (std::uint16_t c : codes)
            if (f == c)
                hit = std::uint16_t(hit | (1u << n));
    }
    return hit;
}

void Kx2Sim::start_demo(double period_s)
{
    std::lock_guard<std::mutex> g(m);
    wr_le16(status + offsetof(_Drv_Stat, inputs), 0x0007);  // I.0 Power on, I.1 Enable Ref., I.2
    demo_period_s = period_s;
}

void Kx2Sim::on_forced_inputs(std::uint16_t value)
{
    const std::uint16_t before = rd_le16(status + ST_FORCED);
    forced.push_back(value);
    // Written before on_ctrl_word runs, because that reads the forced inputs from the status.
    wr_le16(status + ST_FORCED, value);
    if (fieldbus() == 1) {
        // The Modbus input functions: 1 switch on, 2 enable operation, 3 fault reset,
        // 4 power and operation, 5 power, operation and reset.
        if (forced_functions(std::uint16_t(value & ~before), {3, 5}) && (status_word() & 0x10))
            clear_fault();
        // Passes the same control word again: no bit counts as rising, and only the changed inputs
        // have an effect.
        on_ctrl_word(ctrl_word);
    } else if (fieldbus() == 0) {
        // I/O control: an input forced with "Power on" (1) or "Power on / Reset" (2) powers the drive,
        // one with "Enable Ref." (3) beside it makes it operational.
        bool power = false, enable = false;
        for (unsigned n = 0; n < 8; ++n) {
            const std::uint16_t f = rd_le16(image + KX2_OFF(input_func) + 2 * n);
            if (value & (1u << n)) {
                power = power || f == 1 || f == 2;
                enable = enable || f == 3;
            }
        }
        // An alarm keeps the power off whatever is forced. Enable without power has no effect,
        // since operation needs both.
        const bool sound = rd_le32(status + ST_ALARMS) == 0;
        show_power(power && sound, power && enable && sound);
    }
}

void Kx2Sim::on_ctrl_word(std::uint16_t c)
{
    // The old word is saved before it is replaced. Fault resets react to the rising edge, so a
    // reset bit that stays set clears one fault and not the next.
    const std::uint16_t before = ctrl_word;
    ctrl_word = c;
    const std::uint16_t rising = std::uint16_t(c & ~before);
    const std::uint16_t s = status_word();
    switch (fieldbus()) {
    case 1: {
        // Modbus: bit 0 enable, bit 1 run, bit 2 fault reset; status bit 0 enabled,
        // bit 1 running, bit 4 alarm.
        if ((rising & 0x04) && (s & 0x10))
            clear_fault();
        const std::uint16_t vi = rd_le16(status + ST_FORCED);
        const bool enable = (c & 1) || forced_functions(vi, {1, 4, 5});
        const bool run = (c & 2) || forced_functions(vi, {2, 4, 5});
        // Read again and not taken from s, because clear_fault may just have removed the alarm
        // bit.
        std::uint16_t w = std::uint16_t(status_word() & ~0x0003);
        // Run counts only together with enable: word 2 alone leaves both bits clear, word 3 sets
        // both.
        if (!(w & 0x10) && enable) {
            w |= 0x0001;
            if (run)
                w |= 0x0002;
        }
        set_status_word(w);
        show_power(w & 1, w & 2);
        break;
    }
    case 2:
    case 3: {
        // DS402 device control.
        std::uint16_t w = s;
        const std::uint16_t st = s & 0x6F;
        // In the fault state just a rising bit 7 is accepted. The word that clears the fault does
        // nothing more; another one must follow to switch on.
        if ((s & 0x4F) == 0x08) {
            if (rising & 0x80)
                clear_fault();
            break;
        }
        // The stop bits are tested before the commands, so they win. The normal way up is 06, 07,
        // 0F, giving 21, 23 and 27. Sending 0F straight from 21 leaves the state as it is, because
        // enabling needs 23, 07 or 27.
        if (!(c & 0x02))
            w = 0x40;  // disable voltage
        else if (!(c & 0x04))
            w = st == 0x27 ? 0x07 : 0x40;  // quick stop
        else if ((c & 0x0F) == 0x06)
            w = 0x21;  // shutdown
        else if ((c & 0x0F) == 0x07)
            w = (st == 0x21 || st == 0x27 || st == 0x23) ? 0x23 : s;  // switch on, disable operation
        else if ((c & 0x0F) == 0x0F)
            w = (st == 0x23 || st == 0x07 || st == 0x27) ? 0x27 : s;  // enable operation
        set_status_word(w);
        // State 07 is an active quick stop, where the drive is still powered but no longer
        // operational.
        show_power(w == 0x23 || w == 0x27 || w == 0x07, w == 0x27);
        break;
    }
    case 4:
    case 5: prf_on_stw1(c, before); break;
    default: break;
    }
}

// ---- Profidrive ----------------------------------------------------------------------------

void Kx2Sim::prf_setup()
{
    // Switching on is inhibited after power-up, until prf_on_stw1 leaves that state.
    prf_set_zsw1(0x40);
    wr_le16(status + ST_WORD, 0);
    status[offsetof(_Drv_Stat, ctrl_type)] = std::uint8_t(rd_le16(image + KX2_OFF(prf_operating_mode)));
    objects.emplace(801u << 8, std::vector<std::uint8_t>{0x01, 0x00});  // status word 2: measuring position
}

// Reads two neighbouring bytes as one word: the state bits in the fault byte and, above them, the
// byte with the master bit.
std::uint16_t Kx2Sim::prf_zsw1() const { return rd_le16(status + ST_FAULT); }

void Kx2Sim::prf_set_zsw1(std::uint8_t low)
{
    // Bit 9 (byte 9 bit 1) stays with set_bus_master.
    status[ST_FAULT] = low;
}

void Kx2Sim::prf_on_write(std::uint8_t cls, std::uint16_t index, std::uint8_t sub, std::uint32_t value)
{
    if ((cls != 3 && cls != 4) || sub != 0 || (fieldbus() != 4 && fieldbus() != 5))
        return;
    // Parameter 930 is the operating mode. The status keeps its own copy in one byte, so a write
    // has to update that as well.
    if (index == 930)
        status[offsetof(_Drv_Stat, ctrl_type)] = std::uint8_t(std::int8_t(std::int16_t(value)));
}

void Kx2Sim::prf_on_stw1(std::uint16_t c, std::uint16_t before)
{
    // STW1: bit 0 ON (OFF1 when clear), bit 1 no coast stop (OFF2), bit 2 no quick stop
    // (OFF3), bit 3 enable operation, bit 7 fault acknowledge, bit 10 control by PLC.
    // ZSW1: bit 0 ready to switch on, 1 ready to operate, 2 operation enabled, 3 fault,
    // 4 no coast stop active, 5 no quick stop active, 6 switching on inhibited.
    wr_le16(status + ST_WORD, c);
    const std::uint16_t rising = std::uint16_t(c & ~before);
    const std::uint8_t s = std::uint8_t(prf_zsw1());
    // A fault is left only by a rising acknowledge bit; the rest of the word is ignored in that
    // call.
    if (s & 0x08) {
        if (rising & 0x80)
            clear_fault();
        return;
    }
    // Without control by the PLC the word is shown as received but does not move the state.
    if (!(c & 0x0400))
        return;
    // Each write moves the state by one step at most. From 40, the word 047E gives 31, 047F gives
    // 33 and a second 047F gives 37. On Profinet, 047E from 37 first shows the ramp as 27 and the
    // next 047E ends at 31.
    const bool ready = (s & 0x03) == 0x03;
    std::uint8_t w;
    if (!(c & 0x02))
        w = 0x60;  // coast stop: switching on inhibited
    else if (!(c & 0x04))
        w = ready ? std::uint8_t(0x10 | (s & 0x07)) : 0x50;  // quick stop
    else if (s & 0x40)
        w = (c & 0x01) ? 0x33 : 0x31;  // leaves switching on inhibited
    else if (!(c & 0x01)) {
        // OFF1: the drive ramps down, then waits ready for switching on. Profinet shows
        // the ramp with ZSW1 bit 4 clear; Profibus keeps the word (its ramp off is read
        // from STW1) and is ready for switching on at the next write without ON.
        if (!ready)
            w = 0x31;
        else if (fieldbus() == 4)
            w = (s & 0x30) == 0x20 ? 0x31 : std::uint8_t(0x20 | (s & 0x07));
        else
            w = (before & 0x01) ? s : 0x31;
    } else if (!ready || (s & 0x30) != 0x30)
        w = 0x33;  // switched on: from ready for switching on, a quick stop or a ramp
    else
        w = (c & 0x08) ? 0x37 : 0x33;
    prf_set_zsw1(w);
    // Bit 1 of the new state carries the power and bit 2 the operation, so 33 is powered and 37 is
    // operational.
    show_power(w & 0x02, w & 0x04);
}

void Kx2Sim::calib_query()
{
    std::vector<std::uint8_t>& d = query_data[2];
    ++calib.queries;
    // The alarm ends the run at once and leaves the phase as last reported. Its trigger is used
    // up, so a new calibration can complete.
    if (calib.alarm_at >= 0 && calib.queries >= calib.alarm_at) {
        calib.alarm_at = -1;
        calib.running = false;
        wr_le32(status + offsetof(_Drv_Stat, alarms), 0x00000004);
        show_power(false, false);
        return;
    }
    // With two queries per phase, query 12 reaches the last phase, 6. The lower limit of 1 keeps a
    // setting of 0 from dividing by zero.
    const int phase = std::min(6, calib.queries / std::max(1, calib.queries_per_phase));
    std::uint16_t angle = rd_be16(d.data() + 2);
    if (phase <= 3)
        angle = std::uint16_t(angle + calib.angle_step);  // the drive turns the rotor
    if (phase >= 6) {
        // The measured offset replaces the running angle in the final reply, so the result is read
        // from the same two bytes.
        angle = calib.offset;
        d[4] = 0;  // the procedure ended
        calib.running = false;
        show_power(false, false);
    } else {
        d[4] = 3;
    }
    d[0] = std::uint8_t(phase);
    // The pole count stays 0 until phase 2, as if it had not been measured yet.
    d[1] = phase >= 2 ? calib.poles : 0;
    wr_be16(d.data() + 2, angle);
}

void Kx2Sim::cog_query()
{
    std::vector<std::uint8_t> d(12);
    ++cog.queries;
    std::uint8_t phase;
    // The table is sent as a ring: it may start at any entry, and the index wraps at 256.
    std::uint16_t index = std::uint16_t((cog.first_index + cog.sent) % 256), n = 0;
    std::vector<std::uint8_t> bytes;
    if (cog.queries <= cog.zero_queries) {
        phase = cog.queries == 1 ? 0 : 1;
        // While searching for the zero, the encoder counter moves and one byte goes along. Once
        // the table is being sent, the counter stands still.
        cog.counter += cog.counter_step;
        bytes.push_back(std::uint8_t(cog.table[index]));  // the entry the next chunk starts with
    } else if (cog.sent < 256) {
        phase = 2;
        // At least 2 entries per reply, but no more than are left. A chunk of 100 sends 100, 100
        // and 56 entries.
        const std::uint16_t k = std::min<std::uint16_t>(cog.chunk < 2 ? 2 : cog.chunk, std::uint16_t(256 - cog.sent));
        for (std::uint16_t i = 0; i < k; ++i)
            bytes.push_back(std::uint8_t(cog.table[(index + i) % 256]));
        // Holds the number of entries beyond the first, so 0 means a single byte; a chunk of 100
        // is reported as 99.
        n = std::uint16_t(k - 1);
        cog.sent = std::uint16_t(cog.sent + k);
    } else {
        phase = 5;
        bytes.push_back(std::uint8_t(cog.table[index]));
        cog.running = false;
        show_power(false, false);
    }
    const std::uint16_t angle = std::uint16_t(cog.queries * 3000);
    d[0] = phase;
    d[1] = phase >= 5 ? 0 : 6;
    wr_le16(d.data() + 2, angle);
    wr_le32(d.data() + 4, cog.counter);
    wr_le16(d.data() + 8, index);
    wr_le16(d.data() + 10, n);
    d.insert(d.end(), bytes.begin(), bytes.end());
    // The reply varies in length, so the old entry is replaced as a whole.
    query_data[9] = d;
}

// Keeps the motor model and the status in step, and one of them owns the motion at a time. While a
// procedure runs, the model takes speed, current and position from the status; otherwise the
// status is written from the model.
void Kx2Sim::run_motor()
{
    // On show, the drive follows its own Power on and Enable Ref. inputs while the PC
    // forces none.
    if (demo_period_s > 0 && rd_le16(status + offsetof(_Drv_Stat, forced_inputs)) == 0 && alarms() == 0)
        show_power(true, true);
    const std::uint8_t state = status[offsetof(_Drv_Stat, state)];
    const std::uint16_t jog = rd_le16(status + offsetof(_Drv_Stat, forced_inputs)) & 0x0C;
    // The jog inputs count only with the power on; this must match the condition under which
    // pt_step moves the position, or both would write it.
    const bool procedure = zero.query || calib.running || cog.running || pt.running || ((state & 0x20) && jog);
    // Needs power and operation together with bit 0 clear, and no alarm.
    motor.enabled = (state & 0x61) == 0x60 && alarms() == 0;
    motor.external = procedure;
    if (!procedure && !motor.enabled)
        motor.current = motor.current_ref = 0;  // no torque without operation
    if (procedure) {
        // The procedure's own motion, as the status shows it.
        motor.speed = std::int32_t(rd_le32(status + offsetof(_Drv_Stat, speed)));
        motor.current = motor.current_ref = std::int16_t(rd_le16(status + offsetof(_Drv_Stat, current))) / 100.0;
        motor.position = motor.position_ref = std::int32_t(rd_le32(status + offsetof(_Drv_Stat, position)));
    }
    const double now = clock.now();
    // The first half of each period asks for a speed of 1500, the second for 500. With a period of
    // 10 s the change comes at 5 s.
    if (demo_period_s > 0 && !procedure)
        motor.reference = std::fmod(now, demo_period_s) < demo_period_s / 2 ? 1500 : 500;
    // Has to come before the motor moves to the present, because each sample takes the motor
    // through its own earlier time.
    scope.kx2_fill(scope_samples, scope_ring);  // the samples due by now, each from the motor at its time
    motor.advance_to(now);
    if (procedure)
        return;
    wr_le32(status + offsetof(_Drv_Stat, speed), std::uint32_t(std::int32_t(std::lround(motor.speed))));
    // Limited to 16 bits before the cast, since an overflowing current would otherwise appear with
    // the wrong sign.
    wr_le16(status + offsetof(_Drv_Stat, current),
            std::uint16_t(std::int16_t(std::clamp(std::lround(motor.current * 100), -32768L, 32767L))));
    // Goes through a 64-bit value and wraps like a 32-bit counter: one count past 2147483647 reads
    // as -2147483648.
    const auto counts = std::int32_t(std::uint32_t(std::int64_t(std::llround(motor.position))));
    wr_le32(status + offsetof(_Drv_Stat, position), std::uint32_t(counts));
    pt.position = counts;  // a positioning test starts where the motor stands
    // These two go the other way, from status to model, so a value a test puts in the status
    // reaches the scope's source as well. 312 stands for 31.2.
    motor.dc_bus = std::int16_t(rd_le16(status + offsetof(_Drv_Stat, dc_bus)));
    motor.heat_sink = std::int16_t(rd_le16(status + offsetof(_Drv_Stat, heat_sink))) / 10.0;
}

void Kx2Sim::pt_step()
{
    const std::uint8_t state = status[offsetof(_Drv_Stat, state)];
    const std::uint16_t forced = rd_le16(status + offsetof(_Drv_Stat, forced_inputs));
    if (!(state & 0x20) || (!pt.running && !(forced & 0x0C)))
        return;  // the motor model moves the motor
    std::int32_t target = pt.position, step = pt.step;
    if (pt.running) {
        // The row count is the low three bits, taken as at least 1 so that the modulo below has a
        // valid divisor.
        const int rows = std::max(1, int(rd_le16(image + KX2_OFF(pos_test_value2)) & 7));
        if (pt.row >= rows)
            pt.row = 0;
        // Rows are 20 bytes long and start with the 32-bit target.
        target = std::int32_t(rd_le32(image + KX2_OFF(pos_table) + 20u * pt.row));
    } else if (forced & 0x04) {
        target = pt.position + step;
    } else if (forced & 0x08) {
        target = pt.position - step;
    }
    // Taken in 64 bits because two 32-bit positions can lie further apart than 32 bits can hold.
    const std::int64_t diff = std::int64_t(target) - pt.position;
    // Moves by one step at most: a distance of 2500 with step 1000 takes polls of 1000, 1000 and
    // 500. The step must not be negative, as the clamp needs its lower limit below the upper one.
    const std::int32_t move = std::int32_t(std::clamp<std::int64_t>(diff, -step, step));
    pt.position += move;
    if (move)
        ++pt.moves;
    wr_le32(status + offsetof(_Drv_Stat, position), std::uint32_t(pt.position));
    wr_le32(status + offsetof(_Drv_Stat, speed), std::uint32_t(move / 16));
    // The next row is chosen only when the target is reached exactly, which the clamp guarantees
    // for the last move. After the last row comes row 0.
    if (pt.running && pt.position == target) {
        const int rows = std::max(1, int(rd_le16(image + KX2_OFF(pos_test_value2)) & 7));
        pt.row = std::uint8_t((pt.row + 1) % rows);
    }
    std::uint8_t& r = status[offsetof(_Drv_Stat, pos_row)];
    // The row number sits in bits 1 to 3; the mask keeps the Hall pattern that zero_query writes
    // into the same byte.
    r = std::uint8_t((r & ~0x0E) | ((pt.row & 7) << 1));
}

// The alarm memory is a ring: byte 0 is the slot of the newest entry and the 16 slots follow.
// After slot 15 the next alarm goes to slot 0 again.
void Kx2Sim::record_alarm(std::uint8_t entry)
{
    std::uint8_t* area = image + KX2_OFF(head_byte);
    // Index 0 means both an empty memory and a newest entry in slot 0. Looking at the slots tells
    // them apart; without this the first alarm would land in slot 1.
    bool empty = true;
    for (int k = 1; k <= 16; ++k)
        empty = empty && area[k] == 0;
    const std::uint8_t at = empty ? 0 : std::uint8_t((area[0] + 1) & 15);
    area[0] = at;
    area[1 + at] = entry;
}

void Kx2Sim::clear_alarm_memory() { std::memset(image + KX2_OFF(head_byte), 0, 17); }

void Kx2Sim::set_selector(std::uint16_t word)
{
    query_data[7].resize(2);
    wr_le16(query_data[7].data(), word);
}

// ---- drive loader ----------------------------------------------------------------------

bool Kx2Sim::loader_message(const std::uint8_t* req, int len, Kx2Frame& reply)
{
    FrameReader a(req, std::size_t(len));
    a.skip(2);
    const std::uint8_t kind = a.u8();
    if (!a.ok())
        return false;
    const std::uint8_t sub = kind & 0x0F;
    std::uint8_t& state = status[offsetof(_Drv_Stat, state)];
    const bool in_loader = state & DRV_BOOT;
    // The outcome of a loader command is not in the reply but in bits 4 and 5 of the status byte:
    // 1 busy, 2 done, 3 failed. Bit 5 is the power bit in normal operation, so leaving the loader
    // clears both.
    auto result = [&](int r) { state = std::uint8_t((state & ~0x30) | (r << 4)); };
    // The end message works both ways: in the loader it starts the firmware, and outside it can
    // enter the loader if a test allows that.
    if (sub == 2) {  // end: no reply
        if (in_loader && loader.lose_ends > 0) {
            --loader.lose_ends;
            return false;
        }
        ++loader.ends;
        if (in_loader) {
            // The number of pages held is noted before the set is emptied, so a test can see how
            // many were there at each end.
            loader.end_held.push_back(loader.held.size());
            loader.held.clear();
            state &= std::uint8_t(~0x30);
            set_boot(false);
            ident[17] = loader.new_minor;
            // set_boot has already copied ident, but before the new minor version was entered, so
            // the copy is repeated.
            std::memcpy(vendor + 4, ident, 56);
            for (int i = 0; i < loader.banner_lines; ++i)
                unsolicited.push_back(frame(1, message("firmware started\r\n")));
        } else if (loader.enter_on_end) {
            set_boot(true);
            result(0);
        }
        return false;
    }
    if (!in_loader)
        return false;  // the firmware does not know loader messages
    // The same bytes are read in two ways: as a block number for an erase, or as a page address
    // with 256 data bytes for a write. The copy keeps the first reading from moving the second.
    FrameReader block = a;
    const std::uint8_t erase_block = block.u8();
    const std::uint32_t page_addr = a.le32();
    const std::uint8_t* page = a.take(256);
    if (sub == 0 && block.ok()) {
        loader.erased.push_back(erase_block);
        // An erase empties the set of held pages whichever block it names, even when it is
        // reported as failed.
        loader.held.clear();
        const bool fail = loader.fail_erase_block == erase_block;
        if (fail)
            loader.fail_erase_block = -1;
        result(fail ? 3 : 2);
    } else if (sub == 1 && page) {
        const int n = loader.writes++;
        loader.write_flags.push_back(kind);
        // The data is recorded even if the write is then reported as failed; the held set lists
        // just the pages that succeeded.
        loader.pages[page_addr] = std::vector<std::uint8_t>(page, page + 256);
        // A page can be refused a set number of times or, with a negative count, for good. At 2,
        // the first two writes to that page fail and the third succeeds.
        const bool refused = loader.fail_page_always == std::int64_t(page_addr) && loader.fail_page_times != 0;
        if (refused && loader.fail_page_times > 0)
            --loader.fail_page_times;
        const bool fail = loader.fail_write_count == n || refused;
        if (!fail)
            loader.held.insert(page_addr);
        if (loader.fail_write_count == n)
            loader.fail_write_count = -1;
        result(fail ? 3 : 2);
        // Replaces the result just set with busy, and it stays so until loader_release.
        if (loader.hold_write_count >= 0 && n >= loader.hold_write_count)
            result(1);
        // The write has been carried out and only its acknowledgement is lost, so a sender that
        // repeats it writes the same page twice.
        if (loader.lose_write_count == n) {
            loader.lose_write_count = -1;
            return false;
        }
    } else {
        return false;
    }
    reply = frame(2, {});
    return true;
}

void Kx2Sim::loader_release()
{
    std::lock_guard lk(m);
    loader.hold_write_count = -1;
    std::uint8_t& state = status[offsetof(_Drv_Stat, state)];
    // Only a busy result becomes done; a failure or an idle state is left alone.
    if (((state >> 4) & 3) == 1)
        state = std::uint8_t((state & ~0x30) | 0x20);
}

// ---- DS301 objects ---------------------------------------------------------------------

void Kx2Sim::ds301_setup()
{
    const std::string name = "KX2 SIMULATED SERVO DRIVE FOR CANOPEN";  // longer than 32 characters
    const std::string version = "Software Vers: 4.11";
    // Both texts start with a length byte, 37 for this name, followed by the characters without a
    // terminator.
    query_data[4].assign(1, std::uint8_t(name.size()));
    query_data[4].insert(query_data[4].end(), name.begin(), name.end());
    query_data[5].assign(1, std::uint8_t(version.size()));
    query_data[5].insert(query_data[5].end(), version.begin(), version.end());
    query_data[6].assign(8, 0);
    auto u32 = [](std::uint32_t v) {
        std::vector<std::uint8_t> b(4);
        wr_le32(b.data(), v);
        return b;
    };
    // Values a test set stay.
    objects.emplace(0x1000u << 8, u32(0x00020192));
    objects.emplace(0x1005u << 8, u32(0x00000080));
    objects.emplace((0x1018u << 8) | 1, u32(0x000005A9));
    // Taken from the line at this moment. A later set_line does not update it, because existing
    // entries stay.
    objects.emplace((0x1018u << 8) | 2, u32(product_code()));
    objects.emplace((0x1018u << 8) | 3, u32(0x00040011));
    // Error history: two EMCY entries (code in the upper 16 bits, drive data below).
    wr_le32(image + 6476, 0x23400012u);  // overcurrent
    // The history takes eight 4-byte entries from 6476 up to 6508. The word at 7086 repeats the
    // upper half of the first one, 0x2340.
    wr_le32(image + 6480, 0x76000001u);  // EEPROM
    image[6508] = 2;
    image[6472] = 0x81;
    wr_le16(image + 7086, 0x2340);
}

void Kx2Sim::ds301_on_write(std::uint8_t cls, std::uint16_t index, std::uint8_t sub, std::uint32_t value)
{
    if (cls != 2)
        return;  // the CANopen dictionary (EtherCAT CoE uses it too)
    if (index == 0x1003 && sub == 0 && value == 0) {
        // the drive clears its error history
        std::memset(image + 6476, 0, 32);
        image[6472] = 0;
        wr_le16(image + 7086, 0);
    }
    // The value is the text "save" read as a little-endian word, the signature CANopen requires
    // for storing parameters. Any other value stores nothing.
    if (index == 0x1010 && sub == 1 && value == 0x65766173u) {
        ++ds301.stores;
        ds301.storing = true;
        std::memcpy(stored, image, IMAGE);
        query_data[6].assign(8, 0);
        wr_le32(query_data[6].data(), value);
        // Bytes 4 and 5 count the steps done and bytes 6 and 7 give the total. The copy itself is
        // made at once; only the reported progress takes ds301.store_steps queries.
        wr_le16(query_data[6].data() + 6, std::uint16_t(ds301.store_steps));
    }
}

void Kx2Sim::ds301_store_query()
{
    if (!ds301.storing || query_data[6].size() < 8)
        return;
    const std::uint16_t done = std::uint16_t(rd_le16(query_data[6].data() + 4) + 1);
    wr_le16(query_data[6].data() + 4, done);
    if (done >= rd_le16(query_data[6].data() + 6))
        ds301.storing = false;
}

// ---- DS402 device control ----------------------------------------------------------------

void Kx2Sim::ds402_setup()
{
    // The mode of operation in force is the image's 6060h; the DC bus sits near 560 V.
    status[offsetof(_Drv_Stat, ctrl_type)] = image[7128];
    // The status must hold the mode before this step, which publishes it as object 6061h.
    ds402.dc_steps = 0;
    ds402_step();
}

void Kx2Sim::ds402_on_write(std::uint8_t cls, std::uint16_t index, std::uint8_t sub, std::uint32_t value)
{
    if (cls == 2 && index == 0x6060 && sub == 0)
        set_bus_mode(std::int8_t(value));
}

// The mode has three places: the requested one in the image, the one in force in the status, and
// the displayed object. Changing it through here keeps them equal.
void Kx2Sim::set_bus_mode(std::int8_t mode)
{
    image[7128] = std::uint8_t(mode);
    status[offsetof(_Drv_Stat, ctrl_type)] = std::uint8_t(mode);
    objects[0x606100u] = {std::uint8_t(mode)};
}

void Kx2Sim::ds402_step()
{
    if (fieldbus() != 2 && fieldbus() != 3)
        return;
    // A ripple of a few volts on the DC bus, in millivolts.
    const std::uint32_t mv = 560000u + std::uint32_t(ds402.dc_steps++ % 8) * 250u;
    objects[0x607900u] = {std::uint8_t(mv), std::uint8_t(mv >> 8), std::uint8_t(mv >> 16), std::uint8_t(mv >> 24)};
    objects[0x606100u] = {status[offsetof(_Drv_Stat, ctrl_type)]};
}

// ---- Modbus speed and positioner pages ----

bool Kx2Sim::mdb_table_half(std::uint32_t offset, std::uint16_t want)
{
    // Half a table is 32 rows of 20 bytes, or 640 bytes; the second half starts at 1800 + 640 =
    // 2440.
    return want == 640 && (offset == 1800 || offset == 2440);
}

void Kx2Sim::mdb_motion_live()
{
    auto reg32 = [this](std::uint16_t low, std::int32_t v) {
        const auto u = std::uint32_t(v);
        objects[std::uint32_t(low) << 8] = {std::uint8_t(u), std::uint8_t(u >> 8), std::uint8_t(u >> 16),
                                            std::uint8_t(u >> 24)};
        objects[std::uint32_t(low - 1) << 8] = {std::uint8_t(u >> 16), std::uint8_t(u >> 24)};
    };
    auto reg16 = [this](std::uint16_t r, std::uint16_t v) {
        objects[std::uint32_t(r) << 8] = {std::uint8_t(v), std::uint8_t(v >> 8)};
    };
    ++mdb_motion_steps;
    // Adds 0 to 6 to the speed, so the displayed value changes even when the motor stands still.
    const auto speed = std::int32_t(rd_le32(status + offsetof(_Drv_Stat, speed))) + std::int32_t(mdb_motion_steps % 7);
    reg32(0x0308, speed);
    reg32(0x051E, speed);
    reg32(0x0306, std::int32_t(rd_le32(status + offsetof(_Drv_Stat, position))));
    reg16(0x0314, mdb_selected_row);
    reg16(0x0315, mdb_position_number);
    if (!(status[offsetof(_Drv_Stat, master)] & 0x02) || !master_rewrites)
        return;
    // The master runs the table: one entry's target (and row speed) moves per read.
    const std::uint32_t rec = 1800 + 20 * (mdb_motion_steps % 64);
    wr_le32(image + rec, rd_le32(image + rec) + 10);
    if (mdb_motion_period && mdb_motion_steps % mdb_motion_period == 0) {
        const std::uint32_t k = mdb_motion_steps / mdb_motion_period;
        wr_le16(image + 1592, std::uint16_t(k % 4));  // main reference kind
        wr_le16(image + 1594, std::uint16_t(k % 3));  // auxiliary reference kind
        wr_le16(image + 1788, std::uint16_t(k % 5));  // position management
        wr_le16(image + 1782, std::uint16_t((rd_le16(image + 1782) & ~0x0Fu) | (k & 0x0Fu)));  // positioner flags
    }
}

// ---- Modbus cam pages ----

bool Kx2Sim::mdb_cam_span(std::uint32_t offset, std::uint16_t want)
{
    // The three spans follow each other without a gap, from 3260 to 5324. Together they hold 16
    // bytes of point counts and the 1024 two-byte points.
    return (want == 1000 && (offset == 3260 || offset == 4260)) || (want == 64 && offset == 5260);
}

void Kx2Sim::mdb_cam_step(std::uint16_t first_index)
{
    if ((fieldbus() != 0 && fieldbus() != 1) || first_index < 0x1000 || first_index > 0x104E)
        return;
    const std::uint32_t k = ++mdb_cam_reads;
    auto reg32 = [this](std::uint16_t low, std::uint32_t v) {
        objects[std::uint32_t(low) << 8] = {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16),
                                            std::uint8_t(v >> 24)};
        objects[std::uint32_t(low - 1) << 8] = {std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
    };
    reg32(0x0306, k * 100u);
    reg32(0x104C, (k * 37u) % 4096u);
    reg32(0x104E, (k * 53u) % 8192u);
    // Stays on one cam for eight reads, then moves to the next of the eight.
    const std::uint16_t selected = std::uint16_t((k / 8) % 8);
    objects[0x0316u << 8] = {std::uint8_t(selected), std::uint8_t(selected >> 8)};
    if (fieldbus() != 1 || !(status[ST_MASTER] & 0x02) || !master_rewrites || !mdb_cam_period ||
        k % mdb_cam_period != 0)
        return;
    const std::uint32_t n = k / mdb_cam_period;
    constexpr std::size_t counts = 3260, points = 3276, modules = 3180;
    // A point of the pool, the counts of cams 6 and 7 (their sum kept, each 16..912).
    const std::size_t p = points + 2 * (n % 1024);
    wr_le16(image + p, std::uint16_t(rd_le16(image + p) + 100));
    const unsigned pair = rd_le16(image + counts + 12) + rd_le16(image + counts + 14);
    // Below 32 the two cams could not have 16 points each. The test also keeps the divisor, pair -
    // 31, at 1 or more.
    if (pair >= 32) {
        // With n = 1 and a pair of 100, cam 6 gets 16 + 8 = 24 points and cam 7 the other 76.
        // Keeping the sum leaves the total number of points in use unchanged.
        const unsigned six = std::min(912u, std::max(16u, 16u + (n * 8u) % (pair - 31u)));
        if (pair - six >= 16 && pair - six <= 912) {
            wr_le16(image + counts + 12, std::uint16_t(six));
            wr_le16(image + counts + 14, std::uint16_t(pair - six));
        }
    }
    wr_le32(image + modules + 8 * (n % 8), 1000u + n);                              // master module of a cam
    wr_le32(image + modules + 8 * (n % 8) + 4, 2000u + n);                          // its slave module
    wr_le16(image + 3166, std::uint16_t(rd_le16(image + 3166) ^ (1u << (n % 8))));  // cam mode bits
    wr_le16(image + 3168, std::uint16_t(n % 3));                                    // engagement type
    wr_le16(image + 3170, std::uint16_t(n % 4));                                    // cyclic disengaging
    wr_le16(image + 3172, std::uint16_t(n % 2));                                    // acyclic disengaging
}
