// KX2 drive and motor files: writers, the checked loaders and the file header.
#include "kx2/files/Kx2files.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <memory>
#include <vector>

#include "core/Globvar.h"
#include "core/Messaggi.h"
#include "core/Utx.h"
#include "files/Drvfile.h"
#include "model/Kx1init.h"
#include "model/Kx2init.h"

namespace {
// Product names of the two VEX lines in the line-specific message.
constexpr const char* name_line4 = "KESTA VEX";
constexpr const char* name_line6 = "BRANOL VEX";

void warn_corrupt(QWidget* parent) { drvfile_warn_corrupt(parent); }

// A file of another line or product: the line-specific message for the other VEX
// line, the general one otherwise.
void warn_other_line(QWidget* parent, std::uint8_t file_line)
{
    const std::uint8_t cur = KX2drv_id_cur->line_code;
    if (cur == 4 && file_line == 6)
        drvfile_warn_other_line(parent, name_line6, name_line4);
    else if (cur == 6 && file_line == 4)
        drvfile_warn_other_line(parent, name_line4, name_line6);
    else
        drvfile_warn_incompatible(parent);
}

// A KX1 drive file that the current line converts: line 2 files for line code 4,
// line 3 files for line code 6.
bool first_family_file(const std::uint8_t* file)
{
    const std::uint8_t cur = KX2drv_id_cur->line_code;
    return (cur == 4 && drvfile_same_line(file, KX1drv_id[1])) || (cur == 6 && drvfile_same_line(file, KX1drv_id[2]));
}
}  // namespace

void KX2file_seal(std::uint8_t* buf, std::size_t n, std::uint8_t kind) { drvfile_seal(buf, n, *KX2drv_id_cur, kind); }

bool KX2main_write_drive_file(const QString& path, const std::uint8_t* image)
{
    static std::uint8_t buf[KX2FILE_DRIVE_SIZE];
    std::memset(buf, 0, sizeof buf);
    std::memcpy(buf + KX2FILE_HEADER, image, KX2FILE_IMAGE_SIZE);
    std::memset(buf + 33, 0, 16);  // the drive's head text (image bytes 5..20)
    KX2file_seal(buf, sizeof buf, KX2FILE_KIND_DRIVE);
    return drvfile_write(path, buf, sizeof buf);
}

bool KX2main_write_motor_file(const QString& path, const std::uint8_t* motor_block)
{
    static std::uint8_t buf[KX2FILE_MOTOR_SIZE];
    std::memset(buf, 0, sizeof buf);
    std::memcpy(buf + KX2FILE_HEADER, motor_block, KX2FILE_MOTOR_BLOCK);
    KX2file_seal(buf, sizeof buf, KX2FILE_KIND_MOTOR);
    return drvfile_write(path, buf, sizeof buf);
}

bool KX2drvfile_read(const QString& path, std::uint8_t* buf, std::size_t capacity, std::uint8_t version[2],
                     std::size_t* size)
{
    return drvfile_read(path, buf, capacity, version, size);
}

UiFileRequest KX2drvfile_save_request()
{
    UiFileRequest r;
    r.save = true;
    r.folder = QString::fromStdString(Qx.cm.drive_folder);
    r.filter = "*.ivt (*.ivt)";
    return r;
}

bool KX2drvfile_load(QWidget* parent, const QString& path, std::uint8_t* target)
{
    return KX2drvfile_load(parent, path, target, KX2drvfile_save_request());
}

bool KX2drvfile_load(QWidget* parent, const QString& path, std::uint8_t* target, const UiFileRequest& save_dialog)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    std::vector<std::uint8_t> file(KX2FILE_DRIVE_SIZE);
    std::uint8_t version[2];
    std::size_t size = 0;
    if (!KX2drvfile_read(path, file.data(), file.size(), version, &size)) {
        warn_corrupt(parent);
        return false;
    }
    const bool first_family = first_family_file(file.data());
    // Line code and type name compared as 16 raw bytes.
    if (!first_family && std::memcmp(file.data() + 1, KX2drv_id_cur, 16) != 0) {
        warn_other_line(parent, file[1]);
        return false;
    }
    if (!first_family && version[0] == KX2par_version[0]) {
        // The file of the current layout: exactly one image, of the drive-file kind.
        if (size != KX2FILE_DRIVE_SIZE || file[19] != KX2FILE_KIND_DRIVE) {
            warn_corrupt(parent);
            return false;
        }
        std::memcpy(target, file.data() + KX2FILE_HEADER, KX2FILE_IMAGE_SIZE);
        if (target[2] == 0) {
            target[2] = KX2par_version[0];
            target[3] = KX2par_version[1];
        }
        Qx.kx2.drive_file_name = path.toStdString();
        return true;
    }
    // Only KX1 layouts 2 and 3 have a converter, and a KX1 drive file is exactly 2,440
    // bytes; newer files and older ones without a converter are refused.
    const bool convertible = version[0] == 2 || version[0] == 3;
    if (first_family && convertible && size != KX2FILE_KX1_SIZE) {
        warn_corrupt(parent);
        return false;
    }
    if (!convertible || size != KX2FILE_KX1_SIZE) {
        drvfile_warn_incompatible(parent);
        return false;
    }
    if (!drvfile_ask_convert(parent, version[0], version[1], KX2par_version[0], KX2par_version[1]))
        return false;
    const QString name = drvfile_ask_save_as(parent, save_dialog);
    if (name.isEmpty())
        return false;
    auto converted = std::make_unique<_Kx2_Par>();
    KX2drvfile_convert(version[0], converted->raw, file.data());
    if (!KX2main_write_drive_file(name, converted->raw))
        return false;
    std::memcpy(target, converted->raw, KX2FILE_IMAGE_SIZE);
    Qx.kx2.drive_file_name = name.toStdString();
    return true;
}

bool KX2motfile_load(QWidget* parent, const QString& path, std::uint8_t* motor_block)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    std::uint8_t file[KX2FILE_MOTOR_SIZE];
    std::uint8_t version[2];
    std::size_t size = 0;
    if (!KX2drvfile_read(path, file, sizeof file, version, &size)) {
        warn_corrupt(parent);
        return false;
    }
    // Line code and type name, the name compared within its field.
    if (!drvfile_same_line(file, *KX2drv_id_cur)) {
        warn_other_line(parent, file[1]);
        return false;
    }
    if (size != KX2FILE_MOTOR_SIZE || file[19] != KX2FILE_KIND_MOTOR) {
        warn_corrupt(parent);
        return false;
    }
    if (version[0] != KX2par_version[0]) {
        drvfile_warn_incompatible(parent);
        return false;
    }
    std::memcpy(motor_block, file + KX2FILE_HEADER, KX2FILE_MOTOR_BLOCK);
    return true;
}
