#pragma once
// A factor page of either family as a description: its factor parameters and polarity
// options are rows of the generic page (filled, captioned, coloured, polled and written
// by it), and the factor sections (tool bar, units, custom label, machine description)
// are added below them. "Calcola fattori" computes the factors into the family's results
// and opens the page's result dialog.
#include <cstddef>

#include "controls/Descpage.h"
#include "factor/Fct_section.h"

struct _Fct_Res;

struct Fct_page_def {
    const Pagedesc* desc = nullptr;
    const char* factor_group = nullptr;  // host name of the factor group row
    std::size_t motor_type_offset = 0;   // image field of the motor type (1 linear motor)
    std::size_t pole_pitch_offset = 0;   // image field of the pole pitch (u32, micrometres)
    // True: the factors are computed (an overflow shows its box) before the dialog opens;
    // false: the dialog opens at once and checks them itself.
    bool calc_first = true;
    _Fct_Res& (*results)() = nullptr;
    // Shows the page's result dialog modally over `owner`.
    void (*open_dialog)(QWidget* owner) = nullptr;
    // Rows shown on this image (null: all): the polarity of a bus that has it.
    bool (*row_visible)(int image, int row) = nullptr;
};

class Fct_page : public Descpage, public Fct_section {
public:
    Fct_page(const Fct_page_def& def, int image);
    ~Fct_page() override;

    std::uint16_t fct_motor_type() const override;
    const std::uint8_t* fct_pole_pitch_field() const override;
    void BitBtn_calcola_fattoriClick() override;

    const Fct_page_def& def() const { return def_; }
    // The page of a description and image index, null when it is not shown.
    static Fct_page* page(const Pagedesc* desc, int image);

protected:
    void on_show() override;
    void on_texts() override;
    bool row_visible(int row) const override;

private:
    std::uint8_t* image_bytes() const;
    const Fct_page_def& def_;
};

// show_values of the factor page of a description, when it exists for the image.
void fct_page_show_values(const Pagedesc* desc, int image);
