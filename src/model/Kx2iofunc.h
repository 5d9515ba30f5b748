#pragma once
// KX2 digital inputs and outputs: the per-line input constants, the input- and
// output-function tables with their names in three languages, the control-mode
// number of an image, and the caption of an input's function.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Kx2par.h"

// One input function: control modes it acts in (bit m = control-mode number m),
// names and short names in Italian, English, French, and what the input buttons use.
struct _In_Func {
    std::uint16_t mask;
    char name[3][30];
    char short_name[3][20];
    std::uint32_t width;        // button width, pixels
    std::uint32_t colour;       // lamp colour when the input is on (class-library value)
    std::uint32_t colour_off;   // lamp colour when off
    const std::uint8_t* glyph;  // small button picture, or null
    std::uint32_t glyph_size;
};

// A table of input functions: records, and the count of codes offered.
struct _In_Func_Tab {
    const _In_Func* rec;
    std::uint16_t size;   // records in the table
    std::uint16_t count;  // codes in use (0 .. count-1)
};

// I/O control (33 records, 24 in use) and Modbus control (43 records, 33 in use).
extern const _In_Func KX2input_funcs[33];
extern const _In_Func KX2mdb_input_funcs[43];
extern const _In_Func_Tab KX2input_tab;
extern const _In_Func_Tab KX2mdb_input_tab;

// Bit record of the fieldbus input functions and the output functions.
struct _Bit_Rec {
    char name[3][40];
    std::uint8_t available;    // 0: the name is drawn grey
    std::uint32_t colour;      // on
    std::uint32_t colour_off;  // off
};
struct _Bit_Tab {
    const _Bit_Rec* rec;
    std::uint16_t count;
};

// Output functions: KESTA outputs 0-1 (9), BRANOL and QEM outputs 0-1 and outputs 2-5
// of every line (10), output 6, the relay (9); and the entry of an output driven by
// the fieldbus.
extern const _Bit_Tab KX2output_funcs9;
extern const _Bit_Tab KX2output_funcs10;
extern const _Bit_Tab KX2output_funcs_relay;
extern const _Bit_Rec KX2output_bus;
// Output-function table of output n on a product line.
const _Bit_Tab& KX2output_table(unsigned line, unsigned output);
// Function code of output n of an image (outputs 0-3 at 1392.., 4-6 at 1476..).
std::uint16_t KX2output_func(const _Kx2_Par& p, unsigned output);

// CANopen input functions as the I/O image shows them (bytes 7204..7208 and the
// fixed entries 5, 6, 7 of inputs 2, 3, 4).
extern const _Bit_Tab KX2can_input_funcs;

// Per product line: standard inputs, inputs shown, optional inputs 1..3 (255 none).
extern const std::uint8_t KX2io_tables[3][5];
// Outputs per product line.
extern const std::uint8_t KX2io_outputs[3];

// Product line clamped to 0..2.
inline unsigned KX2io_line(unsigned line) { return line <= 2 ? line : 0; }
// Index 0..2 of input n among the line's optional inputs, or -1.
int KX2io_optional_index(unsigned line, unsigned n);
// The optional input k (0..2) of an image is a digital input (its option bit set).
bool KX2io_optional_present(const _Kx2_Par& p, unsigned k);
// Input n is a digital input of the line: a standard one or a present optional one.
bool KX2io_input_exists(const _Kx2_Par& p, unsigned line, unsigned n);
// BRANOL: input 7 works as output 2 (bit 6 of image byte 1466).
bool KX2io_input_blocked(const _Kx2_Par& p, unsigned line, unsigned n);

// Function words of input n (0..10): I/O control and Modbus control.
std::uint16_t KX2io_input_func(const _Kx2_Par& p, unsigned n);
std::uint16_t KX2io_input_func_mdb(const _Kx2_Par& p, unsigned n);

// Control-mode number 0..9 of an image. For image 0 (Qx.kx2.par[0]) while the drive
// is identified as compatible, the control type of the drive status is used.
unsigned KX2get_ctrl_mode(const _Kx2_Par& p);

// Motion class of an image's fieldbus profile: 2 electronic gear, 3 positioning, 4 cam,
// 255 none. For image 0 the drive's control-mode byte stands for the image's mode field.
unsigned KX2get_pos_mode_bus(unsigned image_index);

// Caption of input n of an image (leading blank, as the pages show it) and its colour;
// I/O-control table (text) and Modbus table (text2).
std::string KX2get_input_func_text(const _Kx2_Par& p, unsigned n, std::uint32_t& colour);
std::string KX2get_input_func_text2(const _Kx2_Par& p, unsigned n, std::uint32_t& colour);

// Texts of the analog inputs shown on an optional terminal: "In. Analogico 1" ...
extern const char* const KX2io_analog_names[3][3];
