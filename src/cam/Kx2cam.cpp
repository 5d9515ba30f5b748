#include "cam/Kx2cam.h"

#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/Globvar.h"
#include "core/Messaggi.h"
#include "core/Utx.h"
#include "kx2/files/Kx2files.h"
#include "model/Kx2init.h"
#include "platform/Uix.h"

void (*KX2cam_refresh_editor)() = nullptr;
void (*KX2cam_repaint_page)() = nullptr;

namespace {
std::uint16_t sum_counts(const _Cam_Blk& block, unsigned from, unsigned to)
{
    std::uint16_t s = 0;
    for (unsigned i = from; i < to; ++i)
        s = std::uint16_t(s + block.count[i]);
    return s;
}

// The eight counts of a block as a file holds it add up to no more than the pool: a
// larger sum is no block the editor could have written.
bool counts_fit_pool(const std::uint8_t* block)
{
    _Cam_Blk b;
    std::memcpy(&b, block, sizeof b);
    std::uint32_t sum = 0;
    for (std::uint16_t c : b.count)
        sum += c;
    return sum <= KX2CAM_POOL;
}
}  // namespace

std::uint16_t KX2cam_block_cam_start_index(const _Cam_Blk& block, std::uint16_t k)
{
    return sum_counts(block, 0, std::min<unsigned>(k, 7));
}

const std::uint16_t* KX2cam_block_cam_start(const _Cam_Blk& block, std::uint16_t k)
{
    const std::uint16_t s = KX2cam_block_cam_start_index(block, k);
    return s <= KX2CAM_POOL ? block.point + s : nullptr;
}

std::uint16_t KX2cam_block_free_points(const _Cam_Blk& block)
{
    return std::uint16_t(KX2CAM_POOL - sum_counts(block, 0, 8));
}

bool KX2cam_write_file(const QString& name, const _Cam_Blk& block)
{
    static_assert(1 + sizeof(_Drv_Id) == KX2CAM_FILE_BLOCK && KX2CAM_FILE_BLOCK + sizeof(_Cam_Blk) == KX2CAM_FILE_SIZE);
    std::vector<std::uint8_t> buf(KX2CAM_FILE_SIZE, 0);
    std::memcpy(buf.data() + 1, KX2drv_id_cur, sizeof(_Drv_Id));
    buf[19] = KX2FILE_KIND_CAM;
    std::memcpy(buf.data() + KX2CAM_FILE_BLOCK, &block, sizeof block);
    buf[0] = utx_xor(buf.data() + 1, buf.size() - 1);
    return utx_write_file_at(QFile::encodeName(name).toStdString(), buf.data(), buf.size(), 0, UTX_FM_CREATE);
}

bool KX2cam_read_file(const QString& name, std::uint8_t* buffer, std::size_t n, std::uint8_t version[2])
{
    return KX2drvfile_read(name, buffer, n, version);
}

bool KX2cam_load_file(QWidget* parent, const QString& name, std::uint8_t* buffer)
{
    if (name.isEmpty() || !QFileInfo::exists(name))
        return false;
    // Read into a scratch buffer: a refused file leaves the caller's buffer as it was.
    std::vector<std::uint8_t> file(KX2CAM_FILE_SIZE);
    std::uint8_t version[2];
    std::size_t size = 0;
    // A shorter file would leave the rest of the block undefined: refused like a corrupt one.
    if (!KX2drvfile_read(name, file.data(), file.size(), version, &size) || size != KX2CAM_FILE_SIZE ||
        file[19] != KX2FILE_KIND_CAM || !counts_fit_pool(file.data() + KX2CAM_FILE_BLOCK)) {
        ui_message_box(parent, msg3(KX2file_msg_corrupt), msg3(msg_caption_attention), UI_ICON_WARNING, UI_OK);
        return false;
    }
    std::memcpy(buffer, file.data(), KX2CAM_FILE_SIZE);
    return true;
}

void KX2cam_load_cam(std::uint16_t k)
{
    _AppCam& c = Qx.kx2.app.cam;
    k = std::min<std::uint16_t>(k, 7);
    const std::uint16_t start = std::min<std::uint16_t>(KX2cam_block_cam_start_index(c.block, k), KX2CAM_POOL);
    // A block whose counts break the pool (from a drive or file) is cut at the pool's end.
    const std::uint16_t count = std::min<std::uint16_t>(c.block.count[k], std::uint16_t(KX2CAM_POOL - start));
    c.cam_start = start;
    c.count = count;
    std::fill(std::begin(c.points), std::end(c.points), 0);
    std::copy_n(c.block.point + start, count, c.points);
    if (KX2cam_refresh_editor)
        KX2cam_refresh_editor();
}

void KX2cam_store_cam(std::uint16_t k)
{
    _AppCam& c = Qx.kx2.app.cam;
    k = std::min<std::uint16_t>(k, 7);
    const std::size_t start = std::min<std::size_t>(c.cam_start, KX2CAM_POOL);
    const std::size_t n = std::min<std::size_t>(c.count, KX2CAM_POOL - start);
    const std::size_t old = std::min<std::size_t>(c.block.count[k], KX2CAM_POOL - start);
    // The later cams' points, gathered after the new points in the working copy, then
    // written back from the cam's start: they move by n - old.
    std::size_t tail = k < 7 ? sum_counts(c.block, k + 1u, 8) : 0;
    tail = std::min({tail, KX2CAM_POOL - start - old, KX2CAM_POOL - start - n});
    std::memmove(c.points + n, c.block.point + start + old, tail * sizeof(std::uint16_t));
    std::memmove(c.block.point + start, c.points, (n + tail) * sizeof(std::uint16_t));
    c.block.count[k] = std::uint16_t(n);
}
