#pragma once
// KX2 drive files (".ivt", the whole parameter image) and motor files (".mot", the
// motor block), and the loader that checks a drive file, recognises drive files of
// the first family (KX1) and converts them.
//
// Every file starts with the same 28-byte header: a check byte (all bytes of the file
// XOR to 0), the current drive identification (_Drv_Id, 25 bytes) with its byte 18
// (file byte 19) set to the file kind, and two zeros. File bytes 17 and 18 are the
// file's data version.
#include <QString>
#include <cstddef>
#include <cstdint>

#include "core/Messaggi.h"
#include "files/Drvfile.h"
#include "platform/Uix.h"

class QWidget;

constexpr std::size_t KX2FILE_HEADER = DRVFILE_HEADER;
constexpr std::size_t KX2FILE_DRIVE_SIZE = 8212;  // header + 8,184-byte image
constexpr std::size_t KX2FILE_MOTOR_SIZE = 1112;  // header + 1,084-byte motor block
constexpr std::size_t KX2FILE_KX1_SIZE = KX1FILE_DRIVE_SIZE;
constexpr std::size_t KX2FILE_IMAGE_SIZE = 8184;
constexpr std::size_t KX2FILE_MOTOR_OFF = 196;  // image offset of the motor block
constexpr std::size_t KX2FILE_MOTOR_BLOCK = 1084;
// File kinds (file byte 19).
enum : std::uint8_t { KX2FILE_KIND_DRIVE = 1, KX2FILE_KIND_MOTOR = 2, KX2FILE_KIND_FACTOR = 3, KX2FILE_KIND_CAM = 4 };

// Builds the header of a file of the given kind into the first 28 bytes of buf (the
// current KX2 identification) and sets buf[0] so that the n bytes XOR to 0; the
// payload must already be in place. Used by every KX2 file writer.
void KX2file_seal(std::uint8_t* buf, std::size_t n, std::uint8_t kind);

// Writes the 8,212-byte drive file of an 8,184-byte image (image bytes 5..20, the
// drive's head text, written as 0), atomically; false (the error shown) on failure.
bool KX2main_write_drive_file(const QString& path, const std::uint8_t* image);
// Writes the 1,112-byte motor file of a 1,084-byte motor block, atomically.
bool KX2main_write_motor_file(const QString& path, const std::uint8_t* motor_block);

// Reads a whole file of at most `capacity` bytes into buf: true when all its bytes XOR
// to 0, with version = file bytes 17, 18 and *size = its length. No message.
bool KX2drvfile_read(const QString& path, std::uint8_t* buf, std::size_t capacity, std::uint8_t version[2],
                     std::size_t* size = nullptr);

// Loads a drive file into an 8,184-byte target image with every check and message
// (corrupt, other product line, newer version refused, older version or first-family
// file converted after a question and a "Salva con Nome" dialog built from
// save_dialog). True when the target holds a valid KX2 image; sets
// Qx.kx2.drive_file_name to the loaded (or converted) file. Nothing changes on false.
bool KX2drvfile_load(QWidget* parent, const QString& path, std::uint8_t* target, const UiFileRequest& save_dialog);
// The same with the default save dialog: the drive folder, "*.ivt".
bool KX2drvfile_load(QWidget* parent, const QString& path, std::uint8_t* target);
// The save dialog the loader uses by default.
UiFileRequest KX2drvfile_save_request();

// First-family conversion of a KX1 drive file held in `file` (header included) into a
// KX2 image: layout 2 or 3 by the file's major version; other majors leave the target
// unchanged. Then stamps the data version 4.11 into target bytes 2, 3.
void KX2drvfile_convert(std::uint8_t major, std::uint8_t* target, const std::uint8_t* file);
// The target filled with the KX2 defaults (drive size and voltage class of the
// connected drive), then the fields of a KX1 image (2,412 bytes, PC byte order).
void KX2drvfile_convert_v2(std::uint8_t* target, const std::uint8_t* kx1_image);
void KX2drvfile_convert_v3(std::uint8_t* target, const std::uint8_t* kx1_image);

// Loads a motor file into a 1,084-byte motor block with the same checks and messages as
// a drive file; an older or newer data version is refused ("Dati incompatibili!"),
// since no motor-block converter exists. Nothing changes on false.
bool KX2motfile_load(QWidget* parent, const QString& path, std::uint8_t* motor_block);

// The messages, for callers that show them too.
inline const auto& KX2file_msg_corrupt = msg_corrupt_file;               // "Dati Corrotti oppure File non valido !"
inline const auto& KX2file_msg_incompatible = drvfile_msg_incompatible;  // "Dati incompatibili!"
