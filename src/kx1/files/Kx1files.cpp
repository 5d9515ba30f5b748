// KX1 drive and motor files: writers and the checked loaders.
#include "kx1/files/Kx1files.h"

#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <memory>

#include "core/Globvar.h"
#include "model/Kx1init.h"

namespace {
constexpr std::size_t image_size = sizeof(_Kx1_Par);
constexpr std::size_t motor_size = sizeof(_Kx1_Mot);
static_assert(KX1FILE_DRIVE_SIZE == DRVFILE_HEADER + image_size);
static_assert(KX1FILE_MOTOR_SIZE == DRVFILE_HEADER + motor_size);

// Image bytes 4..19, the drive's own text, are not kept in files.
constexpr std::size_t head_text = 4, head_text_len = 16;

// A file of another drive line: the line-specific message between the two current
// lines, the general one for anything else (line-1 files, other families, damaged names).
void warn_other_line(QWidget* parent, const std::uint8_t* file)
{
    const _Drv_Id& kesta = KX1drv_id[1];
    const _Drv_Id& branol = KX1drv_id[2];
    const auto name = [](const _Drv_Id& id) {
        return QString::fromLatin1(id.type_name, int(strnlen(id.type_name, sizeof id.type_name)));
    };
    if (KX1drv_id_cur == &kesta && drvfile_same_line(file, branol))
        drvfile_warn_other_line(parent, name(branol), name(kesta));
    else if (KX1drv_id_cur == &branol && drvfile_same_line(file, kesta))
        drvfile_warn_other_line(parent, name(kesta), name(branol));
    else
        drvfile_warn_incompatible(parent);
}

// The checks every KX1 file passes before its data are taken: present, exactly n bytes
// that XOR to 0, of the current drive line, not of a newer major. An older major
// without a conversion (0, 1) is refused too. 0 refused, 1 current layout, 2 convert.
int check_file(QWidget* parent, const QString& path, std::uint8_t* file, std::size_t n)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return 0;
    std::uint8_t version[2];
    std::size_t size = 0;
    // Only a file of the exact size holds a whole image (or section): a shorter one
    // would leave part of the target unread.
    if (!drvfile_read(path, file, n, version, &size) || size != n) {
        drvfile_warn_corrupt(parent);
        return 0;
    }
    if (!drvfile_same_line(file, *KX1drv_id_cur)) {
        warn_other_line(parent, file);
        return 0;
    }
    if (version[0] == KX1_PC_VER_MAJOR)
        return 1;
    if (version[0] != 2) {
        drvfile_warn_incompatible(parent);
        return 0;
    }
    return 2;
}

// Question and save dialog of a conversion: the chosen name, empty when declined.
QString ask_conversion(QWidget* parent, const std::uint8_t* file, const UiFileRequest& save_dialog)
{
    if (!drvfile_ask_convert(parent, file[17], file[18], KX1_PC_VER_MAJOR, KX1_PC_VER_MINOR))
        return QString();
    return drvfile_ask_save_as(parent, save_dialog);
}

UiFileRequest save_request(const std::string& folder, const char* ext)
{
    UiFileRequest r;
    r.save = true;
    r.folder = QString::fromStdString(folder);
    r.filter = QStringLiteral("*.%1 (*.%1)").arg(QLatin1String(ext));
    return r;
}
}  // namespace

bool KX1main_write_drive_file(const QString& path, const _Kx1_Par& image)
{
    auto buf = std::make_unique<std::uint8_t[]>(KX1FILE_DRIVE_SIZE);
    std::memset(buf.get(), 0, KX1FILE_DRIVE_SIZE);
    std::memcpy(buf.get() + DRVFILE_HEADER, kx1par_bytes(image), image_size);
    std::memset(buf.get() + DRVFILE_HEADER + head_text, 0, head_text_len);
    drvfile_seal(buf.get(), KX1FILE_DRIVE_SIZE, *KX1drv_id_cur, 0);
    return drvfile_write(path, buf.get(), KX1FILE_DRIVE_SIZE);
}

bool KX1main_write_motor_file(const QString& path, const _Kx1_Mot& motor)
{
    std::uint8_t buf[KX1FILE_MOTOR_SIZE] = {};
    std::memcpy(buf + DRVFILE_HEADER, &motor, motor_size);
    drvfile_seal(buf, sizeof buf, *KX1drv_id_cur, 0);
    return drvfile_write(path, buf, sizeof buf);
}

bool KX1drvfile_read(const QString& path, std::uint8_t* buf, std::size_t capacity, std::uint8_t version[2],
                     std::size_t* size)
{
    return drvfile_read(path, buf, capacity, version, size);
}

bool KX1motor_read(const QString& path, std::uint8_t* buf, std::size_t capacity, std::uint8_t version[2],
                   std::size_t* size)
{
    return drvfile_read(path, buf, capacity, version, size);
}

UiFileRequest KX1drvfile_save_request() { return save_request(Qx.cm.drive_folder, "ivt"); }

UiFileRequest KX1motor_save_request() { return save_request(Qx.cm.motor_folder, "mot"); }

bool KX1drvfile_load(QWidget* parent, const QString& path, _Kx1_Par& target, const UiFileRequest& save_dialog)
{
    auto file = std::make_unique<std::uint8_t[]>(KX1FILE_DRIVE_SIZE);
    const int kind = check_file(parent, path, file.get(), KX1FILE_DRIVE_SIZE);
    if (kind == 0)
        return false;
    auto image = std::make_unique<_Kx1_Par>();
    QString name = path;
    if (kind == 1) {
        std::memcpy(image.get(), file.get() + DRVFILE_HEADER, image_size);
    } else {
        name = ask_conversion(parent, file.get(), save_dialog);
        if (name.isEmpty())
            return false;
        *image = target;
        KX1drvfile_convert(file[17], *image, file.get());
        if (!KX1main_write_drive_file(name, *image))
            return false;
    }
    target = *image;
    std::uint8_t* t = kx1par_bytes(target);
    if (t[20] == 0) {
        t[20] = KX1_PC_VER_MAJOR;
        t[21] = KX1_PC_VER_MINOR;
    }
    Qx.kx1.drive_file_name = name.toStdString();
    return true;
}

bool KX1motor_open_file(QWidget* parent, const QString& path, _Kx1_Mot& target, const UiFileRequest& save_dialog)
{
    std::uint8_t file[KX1FILE_MOTOR_SIZE];
    const int kind = check_file(parent, path, file, sizeof file);
    if (kind == 0)
        return false;
    _Kx1_Mot motor;
    QString name = path;
    if (kind == 1) {
        std::memcpy(&motor, file + DRVFILE_HEADER, motor_size);
    } else {
        name = ask_conversion(parent, file, save_dialog);
        if (name.isEmpty())
            return false;
        motor = target;
        KX1motor_convert(file[17], motor, file);
        if (!KX1main_write_motor_file(name, motor))
            return false;
    }
    target = motor;
    Qx.kx1.motor_file_name = name.toStdString();
    return true;
}

void KX1swap_motor_data(_Kx1_Mot& m)
{
    auto* b = reinterpret_cast<std::uint8_t*>(&m);
    for (std::size_t off : {0u, 4u, 32u})
        std::reverse(b + off, b + off + 4);
    for (std::size_t off = 8; off < 32; off += 2)
        std::reverse(b + off, b + off + 2);
    for (std::size_t off = 36; off < 50; off += 2)
        std::reverse(b + off, b + off + 2);
}
