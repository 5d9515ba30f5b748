#pragma once
// Controls bound to a parameter of an image: the parameter's label, its colours and
// enabled state by its access and the window's edit-state byte, polled values copied
// into the image and shown as text, PDO transmission types, and 16-bit words drawn
// bit by bit. Both families, through the family dispatch.
#include <QString>
#include <cstddef>
#include <cstdint>

class QWidget;
class Uimage;

// One bit of a drawn word.
#pragma pack(push, 1)
struct _Bit_Name {
    char name[3][40];   // Italian, English, French
    std::uint8_t used;  // 0: the bit has no meaning (drawn grey)
};
#pragma pack(pop)
static_assert(sizeof(_Bit_Name) == 121);

bool utxgraph_par_writable(const void* var, std::uint8_t edit_state);
void utxgraph_set_par_label_state(const void* var, QWidget* control, std::uint8_t edit_state);
void utxgraph_set_par_state_label(const void* var, QWidget* control, QWidget* label, std::uint8_t edit_state);
void utxgraph_set_par_state(const void* var, QWidget* control, std::uint8_t edit_state);
bool utxgraph_set_par_enabled(const void* var, QWidget* control, std::uint8_t edit_state);
void utxgraph_set_par_label(const void* var, QWidget* control, int image_index);
void utxgraph_set_par_index_text(const void* var, QWidget* control, const char* text, const char* unit,
                                 int image_index);
void utxgraph_set_par_item_text(const void* var, std::uint16_t element, QWidget* panel, int image_index);

// Copy a polled value of width 1, 2 or 4 into the image field when it differs; when it
// changed and a control is given, show it (signed decimal; decimal with 4-byte values
// signed; hexadecimal with "h"). Returns true when the value changed.
bool utxgraph_update_value_text(void* image_field, const void* polled, QWidget* control, int width);
bool utxgraph_update_value_num(void* image_field, const void* polled, QWidget* control, int width);
bool utxgraph_update_value_hex(void* image_field, const void* polled, QWidget* control, int width);
// PDO transmission type: number, " - " and its class text.
bool utxgraph_update_pdo_type(std::uint8_t* image_byte, const std::uint8_t* polled, QWidget* control);
QString utxgraph_pdo_type_text(std::uint8_t type);

// A 16-bit word drawn as a header with the binary value and one row per bit; the
// image must be at least this high.
constexpr int UTXGRAPH_WORD_BITS_HEIGHT = 18 + 1 + 16 * 16 + 2;
void utxgraph_draw_word_bits(Uimage* image, std::uint16_t word, const _Bit_Name* names, bool enabled,
                             bool names_active);
void utxgraph_draw_probe_bits(Uimage* image, std::uint16_t word, const _Bit_Name* names, bool enabled);

// A named bit of a word for the control types (or modes) whose bits are set in `types`.
struct Utx_bit_row {
    std::uint8_t bit;
    std::uint16_t types;
    const char* name[3];  // Italian, English, French
};
constexpr std::uint16_t UTX_ALL_TYPES = 0xFFFF;
// The sixteen names of a word for a type: the name of the row that names the bit for the
// type (in use), otherwise the name `unused` gives for the bit and type (not in use).
void utxgraph_bit_names(const Utx_bit_row* rows, std::size_t count, unsigned type,
                        const char* const* (*unused)(unsigned bit, unsigned type), _Bit_Name out[16]);
