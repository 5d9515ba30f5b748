#pragma once
// The parameter controls of the generic page, one class per row kind. Each control is
// bound to one field of one image and knows how to show it, caption it, colour and
// enable itself for the window's edit state, and take a polled value into image 0.
// The widgets belong to the page; a control only points at them.
#include <QString>
#include <cstdint>
#include <memory>

#include "controls/MemoUpDwx.h"
#include "controls/Pagedesc.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QWidget;

class Parctl {
public:
    Parctl(const Pagerow& row, int image, Vpage::Family family, QWidget* host)
        : row_(row), image_(image), family_(family), host_(host)
    {}
    virtual ~Parctl() = default;
    Parctl(const Parctl&) = delete;
    Parctl& operator=(const Parctl&) = delete;

    const Pagerow& row() const { return row_; }
    int image() const { return image_; }
    // The widget that carries the whole row (shown or hidden with it).
    QWidget* host() const { return host_; }

    virtual void show_value() {}
    virtual void set_texts() {}
    // Colours and enables the row for the window's edit state; without `access` (a
    // reserved row and no service access) it is never enabled.
    virtual void set_state(std::uint8_t edit_state, bool access) { (void)edit_state, (void)access; }
    // Copies the polled value into image 0 when it differs and shows it; true when it did.
    virtual bool take_polled(const void* landing)
    {
        (void)landing;
        return false;
    }

    // The bound field of the row's image.
    void* field() const;
    std::size_t field_size() const;

protected:
    const Pagerow& row_;
    int image_;
    Vpage::Family family_;
    QWidget* host_;
};

// Numeric edit.
template <class T>
class Paredit : public Parctl {
public:
    Paredit(const Pagerow& row, int image, Vpage::Family family, QWidget* panel, typename MemoUpDwx<T>::ChangeFn change)
        : Parctl(row, image, family, panel),
          edit(row.flags & ROW_NONZERO
                   ? std::make_unique<MemoUpDwx<T>>(panel, static_cast<T*>(field()), std::int16_t(image), row.max,
                                                    row.min, row.decimals, row.width, 0, change, std::uint8_t(1))
                   : std::make_unique<MemoUpDwx<T>>(panel, static_cast<T*>(field()), std::int16_t(image), row.max,
                                                    row.min, row.decimals, row.width, 0, change))
    {}
    ~Paredit() override = default;
    void show_value() override { edit->show_value(); }
    void set_texts() override { edit->set_caption_par(image_); }
    void set_state(std::uint8_t edit_state, bool access) override
    {
        edit->set_state_color(edit_state);
        if (!access || (row_.flags & ROW_READONLY))
            edit->disable();
    }
    bool take_polled(const void* landing) override
    {
        const T before = *static_cast<T*>(field());
        edit->update_from_drive(field(), landing, int(sizeof(T)));
        return before != *static_cast<T*>(field());
    }
    std::unique_ptr<MemoUpDwx<T>> edit;
};

// Combo box whose index is the field's value.
class Parcombo : public Parctl {
public:
    Parcombo(const Pagerow& row, int image, Vpage::Family family, QWidget* panel, QComboBox* box, void (*write)(void*));
    void show_value() override;
    void set_texts() override;
    void set_state(std::uint8_t edit_state, bool access) override;
    bool take_polled(const void* landing) override;
    // The user picked an item: stored into the image and, for image 0, written.
    void picked(int index);
    // The selected item's number: the field, or its bit with ROW_BIT.
    std::int64_t value() const;
    QComboBox* box;

private:
    void (*write_)(void*);
};

// Check box of one bit of the field, with its on/off panel and optionally the word in hex.
class Parcheck : public Parctl {
public:
    Parcheck(const Pagerow& row, int image, Vpage::Family family, QWidget* frame, QCheckBox* box, QLabel* on_off,
             QLabel* hex, void (*write)(void*));
    void show_value() override;
    void set_texts() override;
    void set_state(std::uint8_t edit_state, bool access) override;
    bool take_polled(const void* landing) override;
    void clicked();
    QCheckBox* box;
    QLabel* on_off;
    QLabel* hex;
    // With ROW_VALUE_COLOUR: the on/off panel takes the caption colour of the rule.
    bool caption_on_off = false;

private:
    // ROW_VALUE_COLOUR: font in the value colour of the access rule.
    void set_value_state(std::uint8_t edit_state, bool access);
    void (*write_)(void*);
};

// Read-only value: a number (Live) or a hexadecimal word (Hex).
class Parvalue : public Parctl {
public:
    Parvalue(const Pagerow& row, int image, Vpage::Family family, QLabel* label);
    void show_value() override;
    void set_texts() override;
    bool take_polled(const void* landing) override;
    QLabel* label;
};

// A caption of its own.
class Partext : public Parctl {
public:
    Partext(const Pagerow& row, int image, Vpage::Family family, QWidget* widget) : Parctl(row, image, family, widget)
    {}
    void set_texts() override;
};

// The raw value of a field of a type, widened.
std::int64_t parctl_read(const void* field, Valtype type);
std::size_t parctl_size(Valtype type);
// A 16-bit word as 4 upper-case hexadecimal digits and "h".
QString parctl_hex_word(std::uint16_t word);
// A field's value in upper-case hexadecimal and "h": two digits for a byte, four for a word.
QString parctl_hex(std::int64_t value, Valtype type);
