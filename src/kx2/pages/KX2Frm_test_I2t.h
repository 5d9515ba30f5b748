#pragma once
// I2t test page (reserved): the two current levels and times of the drive's I2t test,
// and the box that switches the test on and off by command 8 code 2.
#include <QCheckBox>
#include <QLabel>

#include "controls/Descpage.h"

// The switch is no image field (the link keeps the test's state): the page adds its row
// below the two current groups, on the connected drive's page only.
class KX2test_i2t_page : public Descpage {
public:
    explicit KX2test_i2t_page(int image);
    // The four edits: high current, its time, low current, its time.
    MemoUpDwx<std::uint16_t>* current_edit(int k) const;
    QWidget* test_row = nullptr;    // Panel_test_I2t
    QCheckBox* test_box = nullptr;  // CheckBox_test_I2t
    QLabel* test_on_off = nullptr;  // Panel_test_I2t_on_off
    void CheckBox_test_I2tClick();

protected:
    void on_show() override;
    void on_texts() override;
    void on_edit_state(std::uint8_t edit_state) override;

private:
    void show_flag();
};

Vpage* KX2test_i2t_make(const _Page_Node* node, int image);
