#pragma once
// KX1 object dictionaries: lookups by image field.
#include <cstdint>

// Dictionary class of a KX1 fieldbus type: 0 and 1 -> 1 (Modbus), 2 -> 2 (CANopen), else 0.
std::uint8_t KX1get_bus_dict(std::uint16_t bus_type);

// Row found for an image field: key, subindex, class, byte count and flags.
struct _Kx1_Row_Ref {
    std::uint16_t index;
    std::uint8_t subindex;
    std::uint8_t cls;      // 0 general, 1 Modbus, 2 CANopen
    std::uint8_t size;     // bytes of one element
    std::uint8_t flags;    // bits 0-1 Modbus half of a 32-bit value, bits 2-3 lock kind, bit 4 signed
    std::uint16_t offset;  // image offset the row points at
};

// Looks the field up under a fieldbus type (a field of image 1 is taken at the same offset
// of image 0). 1 found, 0 not.
int KX1bus_find(std::uint16_t bus_type, const void* var, _Kx1_Row_Ref* out);

// The reverse: the image offset and size of a key under a class (used by the drive
// simulator to apply writes). 1 found, 0 not.
int KX1bus_find_key(std::uint8_t cls, std::uint16_t index, std::uint8_t subindex, _Kx1_Row_Ref* out);

// Fills the 8-byte write payload of a field of image 0 (index, subindex, flags with class
// and size, the value as it stands in the image, low byte first). 1 done; 0 when the field
// has no row ("1 INDEX NOT EXIST!" is shown).
int KX1get_bus_wr_desc(const void* var, std::uint8_t desc[8]);

// Where the lookups show their messages; none by default.
extern void (*KX1bus_show_message)(const char* text);
