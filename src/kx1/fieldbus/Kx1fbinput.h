#pragma once
// The digital-input pages of both fieldbus kinds (Modbus register 0414h, DS402 object
// 201Bh): one row per input I.0 to I.5 with its function name or its check box, its
// contact-level combo and the setting word in hexadecimal, the measuring-mode row, the
// results of the last position measurement (and, DS402, the digital-input word).
#include <QGroupBox>
#include <array>

#include "kx1/fieldbus/Kx1fbpage.h"

// Rows of the description by the control they hold (-1: not on this page).
struct Kx1fb_input_rows {
    int cw, cw_level, ccw, ccw_level, home_level, power_mode, reverse, in5, in5_level, in5_mode;
};

namespace kx1fb {
// Texts and items of the rows both input pages have.
extern const char* const input_cw[3];
extern const char* const input_ccw[3];
extern const char* const input_in5[3];
extern const char* const input_mode[3];
extern const char* const input_levels[6];
extern const char* const input_modes[6];

// The setting field of an input page (its image offset and type) and the rows of its bits.
struct Input_setting {
    std::uint16_t offset;
    Valtype type;
    // A check box of bit `bit` with its on/off panel, captioned with the field's index
    // and `text`; no hex panel, and not polled (the page polls the setting field itself).
    constexpr Pagerow check(const char* host, const char* ctl, const char* on_off, std::uint8_t bit,
                            const char* const* text) const
    {
        Pagerow r = pagerow_check(host, ctl, on_off, nullptr, offset, bit, text, 0, type);
        r.flags = ROW_INDEX_CAPTION;
        return r;
    }
    // The rows of an input page: first the limit and home switches, bits 0 to 4 on both
    // pages (the CW switch and its contact level, the CCW switch and its level, the home
    // switch's level), then the page's own rows.
    template <std::size_t N>
    constexpr std::array<Pagerow, 5 + N> rows(const std::array<Pagerow, N>& own) const
    {
        std::array<Pagerow, 5 + N> r = {
            check("Panel_fine_corsa_CW_enable", "CheckBox_fine_corsa_CW_enable", "Panel_fine_corsa_CW_enable_on_off", 0,
                  input_cw),
            combo("Panel_fine_corsa_CW_volt", "ComboBox_fine_corsa_CW_volt", 1, input_levels),
            check("Panel_fine_corsa_CCW_enable", "CheckBox_fine_corsa_CCW_enable", "Panel_fine_corsa_CCW_enable_on_off",
                  2, input_ccw),
            combo("Panel_fine_corsa_CCW_volt", "ComboBox_fine_corsa_CCW_volt", 3, input_levels),
            combo("Panel_fine_corsa_home_volt", "ComboBox_fine_corsa_home_volt", 4, input_levels)};
        for (std::size_t i = 0; i < N; ++i)
            r[5 + i] = own[i];
        return r;
    }
    // A two-item combo of bit `bit`; captioned with the field's index and `text` when
    // there is one.
    constexpr Pagerow combo(const char* host, const char* ctl, std::uint8_t bit, const char* const* items,
                            const char* const* text = nullptr) const
    {
        Pagerow r = kx1_combo(host, ctl, offset, items, 2, 130, std::uint16_t(ROW_BIT | (text ? ROW_INDEX_CAPTION : 0)),
                              text, type);
        r.span = 150;
        r.bit = bit;
        return r;
    }
};
}  // namespace kx1fb

class Kx1fb_input_page : public Descpage {
public:
    Kx1fb_input_page(const Pagedesc& desc, int image, const Kx1fb_input_rows& rows, const char* in5_value_name);

    QLabel* Panel_input[6] = {};
    // Value panels of rows I.2 to I.5 and the measuring-mode row.
    QLabel* value[5] = {};
    QGroupBox* GroupBox_dati_misura_pos = nullptr;
    QWidget* measure_caption[3] = {};
    QLabel* measure_value[3] = {};  // initial, final, delta position

    // The measured values (run-time values) and where their polled values land.
    struct Measure {
        void* variable;
        void* landing;
    };

protected:
    void on_show() override;
    void on_texts() override;
    void on_edit_state(std::uint8_t edit_state) override;
    void on_tick() override;

    virtual int hex_digits() const = 0;
    // Whether a row shows its bit of the polled setting field (the Modbus power-mode combo
    // does not).
    virtual bool takes_polled(int row) const { return row >= 0; }
    // Page-kind refresh and texts.
    virtual void tick_extra() {}
    virtual void live_values() {}
    virtual void texts_extra() = 0;

    std::uint16_t offset() const { return desc().rows[rows_.cw].offset; }
    std::uint16_t setting(int image) const;
    void show_value_panels();
    // A name panel with a function name (grey when not in use) or with `text` after the
    // setting field's index prefix.
    void set_name(int input, const char* const* name, bool in_use);
    void set_prefixed_name(int input, const char* text);
    void clear_name(int input);
    void show_row(int row, bool on);
    void add_measure(int i, void* variable, void* landing);

    Kx1fb_input_rows rows_;
    Measure measures_[3] = {};
    QGridLayout* grid_ = nullptr;
};
