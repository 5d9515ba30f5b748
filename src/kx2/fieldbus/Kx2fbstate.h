#pragma once
// What the drive-profile state and control pages share.
#include <QComboBox>
#include <cstddef>

#include "controls/Descpage.h"
#include "platform/Ucontrols.h"
#include "platform/Uimage.h"

// A state page (Modbus, DS402, Profidrive): in the title group the state diagram, the
// state's name captioned with the page's title and, in a box, the control and status
// words of the drive status record in hexadecimal.
class Kx2fb_state_page : public Descpage {
public:
    Kx2fb_state_page(const Pagedesc& desc, int image, const char* control_name, const char* status_name);
    Uimage* Image_block_control = nullptr;
    Upanel* Panel_state_machine_str = nullptr;
    QLabel* Panel_state_machine_dat = nullptr;
    QLabel* control_word = nullptr;
    QLabel* status_word = nullptr;

protected:
    void on_texts() override;
    // The words and the state's name as dashes.
    void dashes();
    // The words in hexadecimal.
    void show_words(std::uint16_t control, std::uint16_t status);

    std::uint8_t live = 1;
    std::uint16_t shadow_status = 0, shadow_control = 0;
};

// A control page (DS402, Profidrive): the mode of operation at `mode_offset` of the image
// chosen in a combo box, which follows the edit state while the page's fieldbus is the
// image's; the words of the drive drawn bit by bit.
class Kx2fb_mode_page : public Descpage {
public:
    Kx2fb_mode_page(const Pagedesc& desc, int image, std::size_t mode_offset);
    Upanel* Panel_modes_of_operation = nullptr;
    QComboBox* ComboBox_modes_of_operation = nullptr;
    // The user picked a mode.
    virtual void ComboBox_modes_of_operationChange() = 0;

protected:
    // The mode's row in `group`.
    void add_mode_row(QWidget* group);
    // The list position the user picked; -1 while the page fills or when none is picked.
    int picked_mode() const { return filling() ? -1 : ComboBox_modes_of_operation->currentIndex(); }
    void on_edit_state(std::uint8_t edit_state) override;

    std::uint8_t live = 1;
    std::uint8_t redraw = 1;
    std::uint16_t shadow_control = 0;

private:
    std::size_t mode_offset_;
};
