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
#include "model/Kx1init.h"
#include "model/Kx2init.h"

const char* const KX2file_msg_incompatible[3] = {"Dati incompatibili!", "Incompatible data file!",
                                                 "Données Fichier Incompatibles!"};

namespace {
Msg3 t_data_for = {"Dati per drive: ", "Data for drive:  ", "Les données pour variateur: "};
Msg3 t_not_compatible = {
    ", non compatibile con drive: ", ", not compatible with drive: ", ", pas compatibles avec le variateur: "};
Msg3 t_convert = {"Convertire i dati", "Do you want to convert data", "Convertir les données"};
Msg3 t_from = {"da", "from", "de"};
Msg3 t_to = {"a", "to", "à"};

// Product names of the two VEX lines in the line-specific message.
constexpr const char* name_line4 = "KESTA VEX";
constexpr const char* name_line6 = "BRANOL VEX";

void warn(QWidget* parent, const QString& text)
{
    ui_message_box(parent, text, msg3(msg_caption_attention), UI_ICON_WARNING, UI_OK);
}

void warn_corrupt(QWidget* parent) { warn(parent, msg3(KX2file_msg_corrupt)); }

// A file of another line or product: the line-specific message for the other VEX
// line, the general one otherwise.
void warn_other_line(QWidget* parent, std::uint8_t file_line)
{
    const std::uint8_t cur = KX2drv_id_cur->line_code;
    if (cur == 4 && file_line == 6)
        warn(parent, msg3(t_data_for) + name_line6 + msg3(t_not_compatible) + name_line4 + "!");
    else if (cur == 6 && file_line == 4)
        warn(parent, msg3(t_data_for) + name_line4 + msg3(t_not_compatible) + name_line6 + "!");
    else
        warn(parent, msg3(KX2file_msg_incompatible));
}

// A KX1 drive file that the current line converts: line 2 files for line code 4,
// line 3 files for line code 6.
bool first_family_file(const std::uint8_t* file)
{
    const std::uint8_t cur = KX2drv_id_cur->line_code;
    return (cur == 4 && std::memcmp(file + 1, &KX1drv_id[1], 16) == 0) ||
           (cur == 6 && std::memcmp(file + 1, &KX1drv_id[2], 16) == 0);
}

QString version_text(unsigned major, unsigned minor)
{
    return QStringLiteral(" Ver. %1.%2").arg(major).arg(minor, 2, 10, QLatin1Char('0'));
}

std::string local_path(const QString& path) { return QFile::encodeName(path).toStdString(); }
}  // namespace

void KX2file_seal(std::uint8_t* buf, std::size_t n, std::uint8_t kind)
{
    std::memset(buf, 0, KX2FILE_HEADER);
    std::memcpy(buf + 1, KX2drv_id_cur, sizeof(_Drv_Id));
    buf[19] = kind;
    buf[0] = utx_xor(buf + 1, n - 1);
}

bool KX2main_write_drive_file(const QString& path, const std::uint8_t* image)
{
    static std::uint8_t buf[KX2FILE_DRIVE_SIZE];
    std::memset(buf, 0, sizeof buf);
    std::memcpy(buf + KX2FILE_HEADER, image, KX2FILE_IMAGE_SIZE);
    std::memset(buf + 33, 0, 16);  // the drive's head text (image bytes 5..20)
    KX2file_seal(buf, sizeof buf, KX2FILE_KIND_DRIVE);
    return utx_write_file_at(local_path(path), buf, sizeof buf, 0, UTX_FM_CREATE);
}

bool KX2main_write_motor_file(const QString& path, const std::uint8_t* motor_block)
{
    static std::uint8_t buf[KX2FILE_MOTOR_SIZE];
    std::memset(buf, 0, sizeof buf);
    std::memcpy(buf + KX2FILE_HEADER, motor_block, KX2FILE_MOTOR_BLOCK);
    KX2file_seal(buf, sizeof buf, KX2FILE_KIND_MOTOR);
    return utx_write_file_at(local_path(path), buf, sizeof buf, 0, UTX_FM_CREATE);
}

bool KX2drvfile_read(const QString& path, std::uint8_t* buf, std::size_t capacity, std::uint8_t version[2],
                     std::size_t* size)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const qint64 n = f.size();
    if (n < 0 || std::uint64_t(n) > capacity)
        return false;
    if (f.read(reinterpret_cast<char*>(buf), n) != n)
        return false;
    if (size)
        *size = std::size_t(n);
    // A file too short to hold a header is no file of this program.
    if (std::size_t(n) < KX2FILE_HEADER || utx_xor(buf, std::size_t(n)) != 0)
        return false;
    version[0] = buf[17];
    version[1] = buf[18];
    return true;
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
        warn(parent, msg3(KX2file_msg_incompatible));
        return false;
    }
    const QString question = msg3(t_convert) + " " + msg3(t_from) + version_text(version[0], version[1]) + " " +
                             msg3(t_to) + version_text(KX2par_version[0], KX2par_version[1]) + " ?";
    if (ui_message_box(parent, question, msg3(msg_caption_attention), UI_ICON_QUESTION, UI_YES_NO) != UI_ID_YES)
        return false;
    UiFileRequest r = save_dialog;
    r.save = true;
    r.caption = msg3(msg_save_as);
    const QString name = ui_file_dialog(parent, r);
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
    // Line code and type name, the name compared as a NUL-terminated text.
    const _Drv_Id& cur = *KX2drv_id_cur;
    char name[16] = {};
    std::memcpy(name, file + 2, 15);
    char cur_name[16] = {};
    std::memcpy(cur_name, cur.type_name, 15);
    if (file[1] != cur.line_code || std::strcmp(name, cur_name) != 0) {
        warn_other_line(parent, file[1]);
        return false;
    }
    if (size != KX2FILE_MOTOR_SIZE || file[19] != KX2FILE_KIND_MOTOR) {
        warn_corrupt(parent);
        return false;
    }
    if (version[0] != KX2par_version[0]) {
        warn(parent, msg3(KX2file_msg_incompatible));
        return false;
    }
    std::memcpy(motor_block, file + KX2FILE_HEADER, KX2FILE_MOTOR_BLOCK);
    return true;
}
