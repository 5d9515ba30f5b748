#pragma once
// Object-dictionary records shared by both drive families.
#include <cstddef>
#include <cstdint>

// Callback of a KX1 row; those routines do nothing and return 0. Null in KX2 rows.
using _Obj_Callback = int (*)();

// Where a row's value lives, as a location code: area << 24 | offset.
enum : std::uint32_t {
    OBJ_AREA_IMAGE = 0x00000000u,    // offset into the family's parameter image (image 0)
    OBJ_AREA_RUNTIME = 0x01000000u,  // offset into the family's runtime-value record
    OBJ_AREA_CONST = 0x02000000u,    // index into the family's constant bytes (sub-index-0 rows)
    OBJ_AREA_NONE = 0xFF000000u,     // no variable: the row is never found by address
    OBJ_AREA_MASK = 0xFF000000u,
    OBJ_NOT_FOUND = 0xFFFFFFFFu,  // location of a pointer that is in none of the areas
};

// One dictionary row.
struct _Obj_Rec {
    std::uint16_t index;     // register number, CANopen index or PNU
    std::uint16_t subindex;  // only the low byte is significant
    std::uint32_t variable;  // location code of the field or runtime value
    std::int32_t maximum;    // on the first row of an array or record: the highest subindex
    std::int32_t minimum;
    _Obj_Callback callback;
    std::uint8_t elements;   // element count of an array or text, else 0
    std::uint8_t data_type;  // CANopen/Profidrive data-type code
    std::uint8_t attribute;  // bits 5-7 size, 3-4 access, 2 mappable, 0-1 structure
    std::uint8_t flags;      // KX2: bit 0 setpoint, 1-2 Modbus half, 3-4 lock, 5 signed, 6 valid
    const char* name[3];     // Italian, English, French, or all null
    const char* unit;
    const char* lin_unit;  // unit when the axis has a linear motor
};

// Attribute and flag fields.
constexpr unsigned obj_size(std::uint8_t attribute) { return attribute >> 5; }
constexpr unsigned obj_access(std::uint8_t attribute) { return (attribute >> 3) & 3u; }
enum : std::uint8_t {
    OBJ_ATTR_MAPPABLE = 0x04,
    OBJ_FLG_SETPOINT = 0x01,
    OBJ_FLG_SIGNED = 0x20,
    OBJ_FLG_VALID = 0x40,
};
constexpr unsigned obj_half(std::uint8_t flags) { return (flags >> 1) & 3u; }  // 1 high word, 2 low word
constexpr unsigned obj_lock(std::uint8_t flags) { return (flags >> 3) & 3u; }

// Access state of a parameter control, the same rule for both families: no compatible
// drive (edit-state bit 0) greys everything; a row of a fieldbus table is owned by the
// active fieldbus unless the PC has remote control (bit 3); otherwise the row's lock
// kind decides: 0 always editable, 1 until the drive is operational (bit 2), 2 until it
// is powered (bit 1). Colours are class-library values (navy, black, system colours).
struct _Obj_Access {
    std::uint32_t caption;
    std::uint32_t value;
    bool enabled;
};
constexpr _Obj_Access obj_access_state(std::uint8_t edit_state, bool bus_active, std::uint8_t dict_class, unsigned lock)
{
    constexpr std::uint32_t black = 0x000000u, navy = 0x800000u, window_text = 0xFF000008u, inactive = 0xFF000003u;
    if (!(edit_state & 0x01))
        return {inactive, inactive, false};
    if (!(edit_state & 0x08) && bus_active && dict_class != 0)
        return {navy, inactive, false};
    const bool en = lock == 0 || !(edit_state & 0x02) || (lock == 1 && !(edit_state & 0x04));
    return {black, en ? window_text : inactive, en};
}
