#pragma once
// What drive and motor files of both families share.
//
// Every file starts with the same 28-byte header: a check byte (all bytes of the file
// XOR to 0), a drive identification record (_Drv_Id, 25 bytes: line code, type name,
// data version at file bytes 17 and 18, file kind at file byte 19) and two zeros.
// The KX1 layout (drive file 2,440 bytes, motor file 88 bytes) is read by both
// families: the KX1 windows load it, the KX2 loader converts it.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "core/Kx2par.h"
#include "core/Messaggi.h"
#include "platform/Uix.h"

class QWidget;

constexpr std::size_t DRVFILE_HEADER = 28;
constexpr std::size_t KX1FILE_DRIVE_SIZE = 2440;  // header + 2,412-byte KX1 image
constexpr std::size_t KX1FILE_MOTOR_SIZE = 88;    // header + 60-byte KX1 motor section

// Builds the header of an n-byte file into buf (identification record, kind at file
// byte 19, 0 for KX1 files) and sets buf[0] so that the n bytes XOR to 0; the payload
// must already be in place.
void drvfile_seal(std::uint8_t* buf, std::size_t n, const _Drv_Id& id, std::uint8_t kind);
// Writes the buffer as the whole file, replacing it atomically; false (the error shown)
// on failure.
bool drvfile_write(const QString& path, const std::uint8_t* buf, std::size_t n);
// Reads a whole file of at most `capacity` bytes into buf: true when all its bytes XOR
// to 0, with version = file bytes 17, 18 and *size = its length. No message.
bool drvfile_read(const QString& path, std::uint8_t* buf, std::size_t capacity, std::uint8_t version[2],
                  std::size_t* size = nullptr);
// The file's line code and type name (compared within its 15-byte field) are those of id.
bool drvfile_same_line(const std::uint8_t* file, const _Drv_Id& id);

// "Dati Salvati" (the writers' callers add " !").
extern const char* const drvfile_msg_saved[3];

// The loaders' messages, warning boxes captioned "Attenzione".
extern const char* const drvfile_msg_incompatible[3];  // "Dati incompatibili!"
void drvfile_warn(QWidget* parent, const QString& text);
void drvfile_warn_corrupt(QWidget* parent);
void drvfile_warn_incompatible(QWidget* parent);
// "Dati per drive: <file line>, non compatibile con drive: <current line>!"
void drvfile_warn_other_line(QWidget* parent, const QString& file_line, const QString& current_line);
// The conversion question "Convertire i dati da Ver. 2.05 a Ver. 3.22 ?": true on Yes.
bool drvfile_ask_convert(QWidget* parent, std::uint8_t file_major, std::uint8_t file_minor, std::uint8_t pc_major,
                         std::uint8_t pc_minor);
// The save dialog of a conversion, titled "Salva con Nome"; empty when cancelled.
QString drvfile_ask_save_as(QWidget* parent, const UiFileRequest& save_dialog);

// The save question of the drive-file and motor windows before their data are replaced
// or the window closes: "Vuoi Salvare i  Dati su File ?" when the data have no file
// yet, "Vuoi Salvare le Modifiche al File : <file> ?" otherwise; Yes/No/Cancel with
// the flag, Yes/No without. Yes runs choose_name (no file yet) and write on the name.
// Returns UI_ID_YES when written, UI_ID_NO, or UI_ID_CANCEL: the box cancelled, or
// Yes whose save dialog was cancelled or whose file could not be written, so that the
// caller neither forgets the edits nor goes on as if they were saved.
int drvfile_ask_save(QWidget* parent, const std::string& file_name, bool with_cancel,
                     const std::function<QString()>& choose_name, const std::function<bool(const QString&)>& write);
