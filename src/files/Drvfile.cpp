// Drive and motor files of both families: header, checked read, atomic write, messages.
#include "files/Drvfile.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>

#include "core/Utx.h"

// Packs, checks and names drive and motor files, and asks the user about them. drvfile_seal and
// drvfile_read are two halves of one rule: the first sets byte 0 last so that the whole buffer
// XORs to 0, the second accepts only such a buffer. A caller therefore places the payload, seals,
// then hands the same buffer and length to drvfile_write. The question helpers take their wording
// from three-language tables through msg3, and drvfile_ask_save leaves naming and writing to the
// caller's two functions.
const char* const drvfile_msg_incompatible[3] = {"Dati incompatibili!", "Incompatible data file!",
                                                 "Données Fichier Incompatibles!"};

const char* const drvfile_msg_saved[3] = {"Dati Salvati", "Data Saved", "Données Enregistrées"};

namespace {
// These fragments are joined directly to the line names, so their commas and trailing spaces
// belong to the sentence; t_convert, t_from and t_to carry none, and drvfile_ask_convert adds the
// spaces.
Msg3 t_data_for = {"Dati per drive: ", "Data for drive:  ", "Les données pour variateur: "};
Msg3 t_not_compatible = {
    ", non compatibile con drive: ", ", not compatible with drive: ", ", pas compatibles avec le variateur: "};
Msg3 t_convert = {"Convertire i dati", "Do you want to convert data", "Convertir les données"};
Msg3 t_from = {"da", "from", "de"};
Msg3 t_to = {"a", "to", "à"};
Msg3 t_ask_save_new = {"Vuoi Salvare i  Dati su File ?", "Do you want to save Data on File ?",
                       "Voulez vous Enregistrer les Données dans un Fichier?"};
Msg3 t_ask_save_file = {"Vuoi Salvare le Modifiche al File : ", "Do you want to save changes on File : ",
                        "Voulez vous enregistrer les changements au fichier : "};

QString version_text(unsigned major, unsigned minor)
{
    // The minor number is padded to two digits: 2 and 5 give " Ver. 2.05".
    return QStringLiteral(" Ver. %1.%2").arg(major).arg(minor, 2, 10, QLatin1Char('0'));
}
}  // namespace

// n counts header and payload together and must be at least DRVFILE_HEADER, since the header bytes
// are cleared whatever n is.
void drvfile_seal(std::uint8_t* buf, std::size_t n, const _Drv_Id& id, std::uint8_t kind)
{
    std::memset(buf, 0, DRVFILE_HEADER);
    std::memcpy(buf + 1, &id, sizeof id);
    // Byte 19 lies inside the record just copied, so the kind must be set after the copy or it
    // would be overwritten.
    buf[19] = kind;
    // Must come last, as it covers every other byte: if those XOR to 0x5A, byte 0 becomes 0x5A and
    // the total is 0.
    buf[0] = utx_xor(buf + 1, n - 1);
}

bool drvfile_write(const QString& path, const std::uint8_t* buf, std::size_t n)
{
    return utx_write_file_at(QFile::encodeName(path).toStdString(), buf, n, 0, UTX_FM_CREATE);
}

bool drvfile_read(const QString& path, std::uint8_t* buf, std::size_t capacity, std::uint8_t version[2],
                  std::size_t* size)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const qint64 n = f.size();
    // Checked before reading, so a file larger than the buffer never overruns it; the sign test
    // must precede the unsigned cast.
    if (n < 0 || std::uint64_t(n) > capacity)
        return false;
    if (f.read(reinterpret_cast<char*>(buf), n) != n)
        return false;
    // The length is stored before the check, so a caller also gets it for a file that was read but
    // then rejected; version stays untouched on every failure.
    if (size)
        *size = std::size_t(n);
    // A file too short to hold a header is no file of this program.
    if (std::size_t(n) < DRVFILE_HEADER || utx_xor(buf, std::size_t(n)) != 0)
        return false;
    version[0] = buf[17];
    version[1] = buf[18];
    return true;
}

bool drvfile_same_line(const std::uint8_t* file, const _Drv_Id& id)
{
    // The comparison stops at a terminating zero, so whatever follows the name in its field
    // doesn't count.
    return file[1] == id.line_code &&
           std::strncmp(reinterpret_cast<const char*>(file + 2), id.type_name, sizeof id.type_name) == 0;
}

void drvfile_warn(QWidget* parent, const QString& text)
{
    ui_message_box(parent, text, msg3(msg_caption_attention), UI_ICON_WARNING, UI_OK);
}

void drvfile_warn_corrupt(QWidget* parent) { drvfile_warn(parent, msg3(msg_corrupt_file)); }

void drvfile_warn_incompatible(QWidget* parent) { drvfile_warn(parent, msg3(drvfile_msg_incompatible)); }

void drvfile_warn_other_line(QWidget* parent, const QString& file_line, const QString& current_line)
{
    drvfile_warn(parent, msg3(t_data_for) + file_line + msg3(t_not_compatible) + current_line + "!");
}

bool drvfile_ask_convert(QWidget* parent, std::uint8_t file_major, std::uint8_t file_minor, std::uint8_t pc_major,
                         std::uint8_t pc_minor)
{
    const QString question = msg3(t_convert) + " " + msg3(t_from) + version_text(file_major, file_minor) + " " +
                             msg3(t_to) + version_text(pc_major, pc_minor) + " ?";
    return ui_message_box(parent, question, msg3(msg_caption_attention), UI_ICON_QUESTION, UI_YES_NO) == UI_ID_YES;
}

QString drvfile_ask_save_as(QWidget* parent, const UiFileRequest& save_dialog)
{
    // Works on a copy, so the caller's request keeps its own mode and caption.
    UiFileRequest r = save_dialog;
    r.save = true;
    r.caption = msg3(msg_save_as);
    return ui_file_dialog(parent, r);
}

int drvfile_ask_save(QWidget* parent, const std::string& file_name, bool with_cancel,
                     const std::function<QString()>& choose_name, const std::function<bool(const QString&)>& write)
{
    const unsigned buttons = with_cancel ? UI_YES_NO_CANCEL : UI_YES_NO;
    const QString caption = msg3(msg_caption_attention);
    if (file_name.empty()) {
        const int answer = ui_message_box(parent, msg3(t_ask_save_new), caption, UI_ICON_QUESTION, buttons);
        if (answer != UI_ID_YES)
            return answer;
        const QString name = choose_name();
        // An empty name means the dialog was cancelled; the && then skips write.
        return !name.isEmpty() && write(name) ? UI_ID_YES : UI_ID_CANCEL;
    }
    const QString path = QString::fromStdString(file_name);
    // The question shows only the name without its folder, while write gets the full path.
    const int answer = ui_message_box(parent, msg3(t_ask_save_file) + QFileInfo(path).fileName() + " ?", caption,
                                      UI_ICON_QUESTION, buttons);
    if (answer != UI_ID_YES)
        return answer;
    return write(path) ? UI_ID_YES : UI_ID_CANCEL;
}
