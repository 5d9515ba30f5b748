/*
 * Saves the chart's samples with their configuration, names and period as a trace file, and reads
 * such files back in three header layouts. For saving, a complete image is built in memory, header
 * first and check value last, and then written in one call. For reading, the bytes after the check
 * word select a reader, which verifies the whole file, then the header values, then loads the
 * samples. Current files carry their own names and period; older ones get both from this program's
 * tables. The caller's result is replaced only when everything succeeded.
 */
#include "oscx/Oscxtrace.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "charts/Diagramx.h"
#include "core/Fz_cmp.h"
#include "core/Globvar.h"
#include "core/Messaggi.h"
#include "core/Utx.h"
#include "link/Busx.h"
#include "link/Usbcom.h"
#include "model/Kx1init.h"
#include "model/Kx2init.h"
#include "oscx/Oscx.h"
#include "platform/Uix.h"
#include "oscx/Oscxset.h"

// The texts are in the order Italian, English, French. Octal escapes end after three digits, so a
// letter that follows one is not taken into it.
const char* const oscx_msg_no_data_save[3] = {"Nessun dato da salvare!", "No Data to save!",
                                              "Pas de Donn\303\251es \303\240 Enregistrer!"};
const char* const oscx_msg_data_saved[3] = {"Dati salvati!", "Data saved!", "Donn\303\251es Enregistr\303\251es!"};
const char* const oscx_msg_wrong_file[3] = {"File Dati Errato!", "Wrong Data File!",
                                            "Fichier de Donn\303\251es Erron\303\251!"};
const char* const oscx_msg_incompatible[3] = {"Dati incompatibili!", "Incompatible data file!",
                                              "Donn\303\251es Fichier Incompatibles!"};

_Trc_View oscx_trace_view;

void oscx_trace_view_reset() { oscx_trace_view = _Trc_View{}; }

namespace {
constexpr std::size_t CHUNK = 1024;

// A text as the file keeps it: Latin-1, at most n bytes, the rest of the field NUL.
void put_text(char* field, std::size_t size, std::size_t n, const QString& text)
{
    std::memset(field, 0, size);
    const QByteArray b = text.toLatin1();
    // The copy is limited by n and not by the field size, so n must not be larger than size.
    std::memcpy(field, b.constData(), std::min<std::size_t>(std::size_t(b.size()), n));
}

// Stops at n bytes, so a field filled to its end without a NUL is read correctly.
QString utf8_field(const char* s, std::size_t n) { return QString::fromUtf8(s, int(strnlen(s, n))); }

// The state between calls lives in run, low byte first, which lets a file be fed in pieces. Both
// the writer and read_current start it at 0xFF, 0xFF. With n = 0 the state is returned as it
// stands.
std::uint16_t crc_run(const std::uint8_t* p, std::size_t n, std::uint8_t run[2])
{
    std::uint16_t crc = std::uint16_t(run[0] | (run[1] << 8));
    while (n > 0) {
        // The checksum routine takes an int length, so long data goes in blocks of at most
        // 1,048,576 bytes.
        const int k = int(std::min<std::size_t>(n, 1u << 20));
        crc = usbcom_add_crc16(p, k, run);
        p += k;
        n -= std::size_t(k);
    }
    return crc;
}

void period_of_kx1_index(_Trc_Period& p, unsigned index)
{
    p = _Trc_Period{};
    // Without a table entry the name and unit stay blank; the readers refuse such an index before
    // they get here.
    if (const _Smp_Per* e = oscxset_period_entry(0, index)) {
        std::memcpy(p.name, e->name, sizeof p.name);
        std::memcpy(p.unit, e->unit, sizeof p.unit);
    }
    // Index 0 gives 1 ms, index 4 gives 5 ms.
    p.seconds = (index + 1) * 0.001;
}

// Decimals that the scale edits and the plot can show (10^4 at most).
constexpr std::uint8_t TRC_MAX_DECIMALS = 4;

// The configuration's decimals are exponents of ten for the scales: a file with more
// than the edits can show is not one the oscilloscope wrote.
bool decimals_fit(const _Osc_Cfg& cfg)
{
    for (const _Osc_Chn& ch : cfg.chn)
        if (ch.decimals > TRC_MAX_DECIMALS)
            return false;
    return cfg.trig_decimals <= TRC_MAX_DECIMALS;
}

// Shortest sampling period a trace may have: far below any drive's (100 us), far above
// the periods whose pixels-per-second factor overflows in the chart.
constexpr double TRC_MIN_PERIOD = 1e-9;

// The time axis is period x samples: it must be a positive, finite length.
bool period_fits(double seconds)
{
    // NaN and infinity fail the first test. A huge but finite period passes the first two and is
    // caught when its product with the largest sample count overflows to infinity.
    return std::isfinite(seconds) && seconds >= TRC_MIN_PERIOD && std::isfinite(seconds * double(TRC_MAX_SAMPLES));
}

// Older files name their period by an index into the KX1 table; the name and the time
// axis both come from it, so an index beyond the table leaves neither.
bool kx1_period_index_fits(unsigned index) { return index < oscxset_period_tables[0].count; }

// Samples after the header: the file must hold all `count` of them.
bool read_samples(QFile& f, qint64 header, std::uint32_t count, _Trc_Loaded& out)
{
    // Counts whole records only. Comparing before the allocation keeps a damaged count from
    // requesting memory that the file could never fill.
    const qint64 room = (f.size() - header) / qint64(TRC_SAMPLE_BYTES);
    if (room < 0 || std::uint64_t(count) > std::uint64_t(room))
        return false;
    // A longer trace is accepted, but only its first TRC_MAX_SAMPLES samples are loaded.
    out.count = std::min(count, TRC_MAX_SAMPLES);
    // Four doubles per sample, one for each channel, in the raw form in which oscx_trace_image
    // writes them.
    out.samples.assign(std::size_t(out.count) * 4, 0.0);
    const qint64 bytes = qint64(out.count) * qint64(TRC_SAMPLE_BYTES);
    return f.seek(header) && f.read(reinterpret_cast<char*>(out.samples.data()), bytes) == bytes;
}

// Copies file bytes straight over the struct, so H must be a plain struct with exactly the file's
// layout. It goes back to the start itself, whatever was read before.
template <class H>
bool read_header(QFile& f, H& h)
{
    return f.seek(0) && f.read(reinterpret_cast<char*>(&h), sizeof h) == qint64(sizeof h);
}

TrcResult read_current(QFile& f, _Trc_Loaded& out)
{
    // The check value occupies the first two bytes and does not cover itself.
    if (!f.seek(2))
        return TRC_WRONG_FILE;
    std::uint8_t run[2] = {0xFF, 0xFF};
    std::uint16_t crc = 0xFFFF;
    char buf[CHUNK];
    for (;;) {
        const qint64 n = f.read(buf, sizeof buf);
        if (n < 0)
            return TRC_WRONG_FILE;
        if (n == 0)
            break;
        // The same run array goes into each call, so crc ends up covering everything from byte 2
        // to the end of the file.
        crc = crc_run(reinterpret_cast<const std::uint8_t*>(buf), std::size_t(n), run);
    }
    _Trc_Hdr h;
    if (f.size() < qint64(sizeof h) || !read_header(f, h))
        return TRC_WRONG_FILE;
    // Versions up to the present one are accepted, later ones are not.
    if (h.crc != crc || h.version > TRC_VERSION)
        return TRC_WRONG_FILE;
    // A matching checksum only shows that the bytes are unchanged. The values are used as
    // exponents and as an axis factor, so their ranges are checked separately.
    if (!decimals_fit(h.cfg) || !period_fits(h.period.seconds))
        return TRC_WRONG_FILE;
    if (!read_samples(f, sizeof h, h.count, out))
        return TRC_WRONG_FILE;
    out.generation = TRC_GEN_CURRENT;
    out.line_code = h.line_code;
    out.cfg = h.cfg;
    // Names and period come from the file itself, so this reader leaves out.list alone.
    out.names = h.names;
    out.period = h.period;
    return TRC_OK;
}

// The sum runs over the whole file, stored check word included, and an intact file must come to
// 0xFFFF, whose complement is 0.
bool older_check_word(QFile& f)
{
    if (!f.seek(0))
        return false;
    std::uint16_t sum = 0;
    std::uint8_t buf[CHUNK];
    for (;;) {
        const qint64 n = f.read(reinterpret_cast<char*>(buf), sizeof buf);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        fz_cmp_sum16(buf, &sum, std::size_t(n));
    }
    return std::uint16_t(~sum) == 0;
}

TrcResult read_144(QFile& f, _Trc_Loaded& out)
{
    if (!older_check_word(f))
        return TRC_INCOMPATIBLE;
    _Trc_Hdr144 h;
    if (!read_header(f, h))
        return TRC_WRONG_FILE;
    out.cfg = h.cfg;
    out.line_code = h.id.line_code;
    // Line code 2 uses list 0 and other codes use list 1.
    const _Smp_List& l = oscxset_var_lists[out.line_code == 2 ? 0 : 1];
    out.list = l.list;
    out.list_count = l.count;
    // The variable indexes of the file belong to the recording program's lists: the
    // codes decide.
    std::uint16_t index[4];
    for (int c = 0; c < 4; ++c) {
        _Osc_Chn& ch = out.cfg.chn[c];
        ch.var_index = oscx_find_var_index(ch.var_code, l.list, l.count);
        // A code that the list does not know falls back to the first record, so the index can be
        // used without a further check.
        if (ch.var_index >= l.count)
            ch.var_index = 0;
        index[c] = ch.var_index;
    }
    // Only the major number counts. Returning after out has been partly filled does no harm, since
    // oscx_trace_read passes a local object and drops it on failure.
    if (h.id.ver_major > KX1ver_pc_version().major)
        return TRC_NEWER_VERSION;
    if (!decimals_fit(out.cfg) || !kx1_period_index_fits(out.cfg.period_index))
        return TRC_WRONG_FILE;
    if (!read_samples(f, sizeof h, h.count, out))
        return TRC_WRONG_FILE;
    // The names are those of this program's list for the re-found indexes, so they must be taken
    // after the mapping above.
    oscx_trace_names_of(out.names, index, l.list, l.count);
    period_of_kx1_index(out.period, out.cfg.period_index);
    out.generation = TRC_GEN_144;
    return TRC_OK;
}

TrcResult read_128(QFile& f, _Trc_Loaded& out)
{
    if (!older_check_word(f))
        return TRC_INCOMPATIBLE;
    _Trc_Hdr128 h;
    if (!read_header(f, h))
        return TRC_WRONG_FILE;
    out.line_code = h.id[0];
    _Osc_Cfg& cfg = out.cfg;
    // Starts from a default configuration because the fields are copied one by one, and those the
    // old header lacks need a defined value.
    cfg = _Osc_Cfg{};
    const _Smp_List& l = oscxset_legacy_var_list;
    std::uint16_t index[4];
    for (int c = 0; c < 4; ++c) {
        const _Trc_Chn128& s = h.chn[c];
        _Osc_Chn& d = cfg.chn[c];
        d.scale_max = s.scale_max;
        d.scale_min = s.scale_min;
        d.colour = s.colour;
        // The old flags are split over two bytes: 0x0103 gives flags 3 and res13 1. The
        // configuration's own flags are split the same way below.
        d.flags = std::uint8_t(s.flags & 0xFF);
        d.res13 = std::uint8_t(s.flags >> 8);
        d.decimals = s.decimals;
        // This layout stores a list position and no code. A position outside the 26 legacy records
        // becomes 0, "Signal Null".
        d.var_index = s.var_index < l.count ? s.var_index : 0;
        d.var_code = 0;
        index[c] = d.var_index;
    }
    cfg.trig_pos = h.trig_pos;
    cfg.trig_level = h.trig_level;
    cfg.trig_max = h.trig_max;
    cfg.trig_min = h.trig_min;
    cfg.trig_decimals = h.trig_decimals;
    cfg.length = h.length;
    cfg.flags = std::uint8_t(h.flags & 0xFF);
    cfg.res105 = std::uint8_t(h.flags >> 8);
    cfg.trig_channel = h.trig_channel;
    cfg.trig_type = h.trig_type;
    cfg.axis_left = h.axis_left;
    cfg.axis_right = h.axis_right;
    cfg.period_index = h.period_index;
    if (!decimals_fit(cfg) || !kx1_period_index_fits(cfg.period_index))
        return TRC_WRONG_FILE;
    if (!read_samples(f, sizeof h, h.count, out))
        return TRC_WRONG_FILE;
    oscx_trace_names_of(out.names, index, l.list, l.count);
    period_of_kx1_index(out.period, cfg.period_index);
    out.generation = TRC_GEN_128;
    return TRC_OK;
}
}  // namespace

// ---- names ------------------------------------------------------------------------------------

void oscx_trace_names_of(_Trc_Names& names, const std::uint16_t index[4], const _Smp_Var* list, std::uint16_t count)
{
    // Cleared before the list is checked, so a missing or empty list gives blank names rather than
    // old ones.
    names = _Trc_Names{};
    names.lang_count = 3;
    if (!list || count == 0)
        return;
    for (int c = 0; c < 4; ++c) {
        const _Smp_Var& v = list[index[c] < count ? index[c] : 0];
        // The list holds UTF-8 and the file Latin-1, so the text is converted, not copied; a
        // degree sign shrinks from two bytes to one. A null name is stored as an empty text.
        for (int l = 0; l < 3; ++l)
            put_text(names.name[c][l], sizeof names.name[c][l], 49, QString::fromUtf8(v.name[l] ? v.name[l] : ""));
        put_text(names.units[c].unit, sizeof names.units[c].unit, 10, utf8_field(v.unit, sizeof v.unit));
        put_text(names.units[c].unit_lin, sizeof names.units[c].unit_lin, 10,
                 utf8_field(v.unit_lin, sizeof v.unit_lin));
    }
}

// Goes by position and ignores var_code, so cfg must have been set up against the very list that
// is passed.
void oscx_trace_names_from_list(_Trc_Names& names, const _Osc_Cfg& cfg, const _Smp_Var* list, std::uint16_t count)
{
    const std::uint16_t index[4] = {cfg.chn[0].var_index, cfg.chn[1].var_index, cfg.chn[2].var_index,
                                    cfg.chn[3].var_index};
    oscx_trace_names_of(names, index, list, count);
}

QString oscx_trace_name(const _Trc_Names& names, int c, unsigned l)
{
    if (c < 0 || c > 3)
        return QString();
    // A language that the file does not hold falls back to index 1, English.
    if (l >= names.lang_count || l > 2)
        l = 1;
    const char* n = names.name[c][l];
    return QString::fromLatin1(n, int(strnlen(n, sizeof names.name[c][l])));
}

QString oscx_trace_unit(const _Trc_Names& names, int c, bool linear)
{
    if (c < 0 || c > 3)
        return QString();
    const char* u = linear ? names.units[c].unit_lin : names.units[c].unit;
    // Ten bytes is the limit used when the units are written, so a full field need not end in a
    // NUL.
    return QString::fromLatin1(u, int(strnlen(u, 10)));
}

QString oscx_trace_line_name(std::uint8_t line_code)
{
    switch (line_code) {
    case 1: return QStringLiteral("PYR");
    case 2: return QStringLiteral("KESTA");
    case 3: return QStringLiteral("BRANOL");
    case 4: return QStringLiteral("KESTA VEX");
    case 6: return QStringLiteral("BRANOL VEX");
    default: return QString();
    }
}

// ---- writing ---------------------------------------------------------------------------------

std::vector<std::uint8_t> oscx_trace_image(const Diagramx& plot)
{
    const std::uint32_t n = plot.sample_count();
    std::vector<std::uint8_t> file(sizeof(_Trc_Hdr) + std::size_t(n) * TRC_SAMPLE_BYTES, 0);
    _Trc_Hdr h;
    // Zeroes the bytes that no assignment below reaches, as the checksum covers them too.
    std::memset(&h, 0, sizeof h);
    h.version = TRC_VERSION;
    const _Drv_Id* id = SetDat.family == 0 ? KX1drv_id_cur : KX2drv_id_cur;
    h.line_code = id ? id->line_code : 0;
    h.cfg = Qx.osc.cfg;
    h.count = n;
    // Bits 3 and 4 hold the unit variant in use at saving time: variant 2 is stored as 0x10. Only
    // the copy in the header changes, not the live configuration.
    h.cfg.flags = std::uint8_t((h.cfg.flags & ~0x18) | ((busx_get_unit_variant() & 3) << 3));
    oscx_trace_names_from_list(h.names, h.cfg, Qx.osc.var_list, Qx.osc.var_list ? Qx.osc.var_count : 0);
    if (const _Smp_Per* e = oscxset_period_entry(SetDat.family, h.cfg.period_index)) {
        std::memcpy(h.period.name, e->name, sizeof h.period.name);
        std::memcpy(h.period.unit, e->unit, sizeof h.period.unit);
    }
    // The period comes from the chart and not from the table entry, so the time axis matches the
    // samples being saved even if there is no entry.
    h.period.seconds = plot.period;

    // The samples oldest first: one run, or two when they wrap around the ring's end.
    std::uint8_t* out = file.data() + sizeof h;
    // Copies the half-open range from..to and moves out along. The buffer was sized from
    // sample_count(), so the runs below must add up to exactly n.
    auto copy_run = [&](std::uint32_t from, std::uint32_t to) {
        for (std::uint32_t k = from; k < to; ++k, out += TRC_SAMPLE_BYTES) {
            const double v[4] = {plot.sample(k, 0), plot.sample(k, 1), plot.sample(k, 2), plot.sample(k, 3)};
            std::memcpy(out, v, sizeof v);
        }
    };
    if (n > 0) {
        // Equal first and end with samples present means a full ring. With capacity 100 and both
        // at 30, samples 30 to 99 are written first and then 0 to 29.
        if (plot.first < plot.end) {
            copy_run(plot.first, plot.end);
        } else {
            copy_run(plot.first, plot.capacity);
            copy_run(0, plot.end);
        }
    }
    // The header has to be in place before the checksum is computed, because the sum includes all
    // of it except the first two bytes.
    std::memcpy(file.data(), &h, sizeof h);
    std::uint8_t run[2] = {0xFF, 0xFF};
    const std::uint16_t crc = crc_run(file.data() + 2, file.size() - 2, run);
    file[0] = std::uint8_t(crc & 0xFF);
    file[1] = std::uint8_t(crc >> 8);
    return file;
}

bool oscx_trace_save(QWidget* parent, const Diagramx& plot)
{
    const QString caption = msg3(msg_caption_attention);
    if (plot.sample_count() == 0) {
        ui_message_box(parent, msg3(oscx_msg_no_data_save), caption, UI_ICON_WARNING);
        return false;
    }
    UiFileRequest r;
    r.save = true;
    r.filter = QStringLiteral("(*.osq)");
    QString path = ui_file_dialog(parent, r);
    // Cancelling the dialog returns false without a message, just as a failed write does further
    // down.
    if (path.isEmpty())
        return false;
    // Only a name without a suffix gets .osq; another suffix typed by the user is kept.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".osq");
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::vector<std::uint8_t> file = oscx_trace_image(plot);
    const bool ok =
        utx_write_file_at(QFile::encodeName(path).toStdString(), file.data(), file.size(), 0, UTX_FM_CREATE);
    // Restored before the message box, so the wait cursor does not stay over it.
    QApplication::restoreOverrideCursor();
    if (ok)
        ui_message_box(parent, msg3(oscx_msg_data_saved), caption, UI_ICON_INFO);
    return ok;
}

// ---- reading ---------------------------------------------------------------------------------

TrcGeneration oscx_trace_generation(const std::uint8_t* head, std::size_t len)
{
    // Two bytes of check word and 16 of identification are needed for the comparison.
    if (!head || len < 18)
        return TRC_GEN_CURRENT;
    if (std::memcmp(head + 2, &KX1drv_id[0], 16) == 0)
        return TRC_GEN_128;
    if (std::memcmp(head + 2, &KX1drv_id[1], 16) == 0 || std::memcmp(head + 2, &KX1drv_id[2], 16) == 0)
        return TRC_GEN_144;
    // Whatever matches none of the three identifications counts as current, so a foreign file ends
    // up in read_current and is turned down by its checks.
    return TRC_GEN_CURRENT;
}

TrcResult oscx_trace_read(const QString& path, _Trc_Loaded& out)
{
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        return TRC_NO_FILE;
    // The limit is the larger old header for all layouts, and a file of exactly that size is
    // refused as well.
    if (f.size() <= qint64(sizeof(_Trc_Hdr144)))
        return TRC_WRONG_FILE;
    std::uint8_t head[sizeof(_Trc_Hdr144)];
    if (f.read(reinterpret_cast<char*>(head), sizeof head) != qint64(sizeof head))
        return TRC_WRONG_FILE;
    // The readers fill this local object, so out keeps its earlier trace when they fail halfway.
    _Trc_Loaded t;
    TrcResult r = TRC_WRONG_FILE;
    // Reading the head has moved the file position; the readers therefore seek before they read.
    switch (oscx_trace_generation(head, sizeof head)) {
    case TRC_GEN_CURRENT: r = read_current(f, t); break;
    case TRC_GEN_144: r = read_144(f, t); break;
    case TRC_GEN_128: r = read_128(f, t); break;
    }
    if (r == TRC_OK)
        out = std::move(t);
    return r;
}

QString oscx_trace_message(TrcResult r)
{
    switch (r) {
    case TRC_WRONG_FILE: return msg3(oscx_msg_wrong_file);
    case TRC_INCOMPATIBLE:
    case TRC_NEWER_VERSION: return msg3(oscx_msg_incompatible);
    // TRC_OK and TRC_NO_FILE give an empty text, so a caller that wants to report a missing file
    // needs its own message.
    default: return QString();
    }
}
