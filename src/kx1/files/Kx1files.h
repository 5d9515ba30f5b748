#pragma once
// KX1 drive files (".ivt", the whole 2,412-byte parameter image) and motor files
// (".mot", the 60-byte motor section): the writers, the checked loaders and the
// conversion of files of the older data layout (major 2).
//
// Both start with the common 28-byte header (files/Drvfile.h) holding the current KX1
// identification with file byte 19 left 0; the data follow in the PC's byte order.
#include <QString>
#include <cstddef>
#include <cstdint>

#include "core/Kx1par.h"
#include "files/Drvfile.h"

class QWidget;

// The motor section of the image (image bytes 120..179), payload of motor files and of
// the motor send; the same fields at record offset = image offset - 120.
#pragma pack(push, 1)
struct _Kx1_Mot {
    std::uint32_t app_offset;
    std::uint32_t pole_pitch;
    std::uint16_t enc_offset;
    std::uint16_t motor_flags;  // bit 1 feedback reversed, 2 cogging compensation, 3 encoder input type
    std::uint16_t type_motor;
    std::uint16_t nominal_speed;
    std::uint16_t nominal_current;
    std::uint16_t peak_current;
    std::uint16_t stall_current;
    std::uint16_t nominal_voltage;
    std::uint16_t phase_resistor;
    std::uint16_t sync_inductance;
    std::uint16_t motor_i2t_time;
    std::uint16_t motor_poles;
    std::uint32_t encoder_impulses;
    std::uint16_t current_kp;
    std::uint16_t current_ki;
    std::uint16_t current_kd;
    std::uint16_t feedback_type;
    std::uint16_t bit_single_turn;
    std::uint16_t bit_multi_turn;
    std::uint16_t magnet_flow;
    std::uint8_t res_50[10];
};
#pragma pack(pop)
constexpr std::size_t KX1_MOT_OFFSET = 120;
static_assert(sizeof(_Kx1_Mot) == 60);
static_assert(offsetof(_Kx1_Mot, enc_offset) == 128 - KX1_MOT_OFFSET &&
              offsetof(_Kx1_Mot, encoder_impulses) == 152 - KX1_MOT_OFFSET &&
              offsetof(_Kx1_Mot, bit_single_turn) == 164 - KX1_MOT_OFFSET &&
              offsetof(_Kx1_Mot, magnet_flow) == 168 - KX1_MOT_OFFSET && offsetof(_Kx1_Mot, res_50) == 50);
static_assert(offsetof(_Kx1_Par, app_offset) == KX1_MOT_OFFSET && offsetof(_Kx1_Par, res_170) == 170);

// The motor section of an image, in place.
inline _Kx1_Mot& kx1par_motor(_Kx1_Par& p) { return *reinterpret_cast<_Kx1_Mot*>(kx1par_bytes(p) + KX1_MOT_OFFSET); }
inline const _Kx1_Mot& kx1par_motor(const _Kx1_Par& p)
{
    return *reinterpret_cast<const _Kx1_Mot*>(kx1par_bytes(p) + KX1_MOT_OFFSET);
}

// Reverses the bytes of every multi-byte field of a motor section in place (both
// directions): the u32 at 0, 4 and 32 and the u16 words 8..30 and 36..48; the reserved
// bytes 50..59 stay.
void KX1swap_motor_data(_Kx1_Mot& m);

// Writes the drive file of an image (image bytes 4..19 written as 0), atomically;
// false (the error shown) on failure.
bool KX1main_write_drive_file(const QString& path, const _Kx1_Par& image);
// Writes the motor file of a motor section, atomically.
bool KX1main_write_motor_file(const QString& path, const _Kx1_Mot& motor);

// Reads a drive (motor) file into buf, at most capacity bytes: true when its bytes XOR
// to 0, with its data version in version[0..1]. No message.
bool KX1drvfile_read(const QString& path, std::uint8_t* buf, std::size_t capacity, std::uint8_t version[2],
                     std::size_t* size = nullptr);
bool KX1motor_read(const QString& path, std::uint8_t* buf, std::size_t capacity, std::uint8_t version[2],
                   std::size_t* size = nullptr);

// The save dialogs the loaders use for a conversion: the drive (motor) folder and filter.
UiFileRequest KX1drvfile_save_request();
UiFileRequest KX1motor_save_request();

// Loads a drive file into the target image with every check and message: corrupt or
// not exactly a drive file, other drive line, newer data, older data without a
// conversion refused; data of major 2 converted after a question and a "Salva con Nome"
// dialog built from save_dialog, and written at once under the chosen name. True when
// the target holds the file's data (an image of data version 0 stamped 3.22); sets
// the drive-file name. Nothing changes on false.
bool KX1drvfile_load(QWidget* parent, const QString& path, _Kx1_Par& target, const UiFileRequest& save_dialog);
// The same for motor files into a motor section; sets the motor-file name.
bool KX1motor_open_file(QWidget* parent, const QString& path, _Kx1_Mot& target, const UiFileRequest& save_dialog);

// Conversions of a file (header included, `file`) of data major 2 into the current
// layout; other majors leave the target as it was.
void KX1drvfile_convert(std::uint8_t major, _Kx1_Par& target, const std::uint8_t* file);
void KX1motor_convert(std::uint8_t major, _Kx1_Mot& target, const std::uint8_t* file);
