#pragma once
// The KX1 factor pages, Modbus (registers 0609h..060Ch, 0406h..040Dh, polarity bit 0 of
// 0400h and 0600h) and DS402 (objects 6093h, 6094h, 6097h, polarity bits 7 and 6 of
// 607Eh), with the factor sections, and their result dialogs.
#include "factor/Fct_page.h"
#include "factor/Fct_tool_dialog.h"
#include "platform/Ucontrols.h"

// What a KX1 result dialog writes and names.
struct KX1fct_dialog_def {
    const char* name;
    const char* group;
    const char* const* group_title;
    const char* const (*row_text)[3];  // a caption per value panel (six), or per factor (three, DS402)
    std::uint16_t offsets[6];          // image fields in write order
    const Pagedesc* page;              // the page redrawn after an update
    // Image 0's page is redrawn after the writes also without a fieldbus (Modbus page).
    bool redraw_without_bus;
    // The DS402 layout: a caption per factor over its two value panels.
    bool ds402;
};

class TKX1Form_fct_tool : public Fct_tool_dialog {
public:
    TKX1Form_fct_tool(QWidget* owner, const KX1fct_dialog_def& def);

    QGroupBox* group_box = nullptr;
    // The caption panels: six, or three on the DS402 dialog.
    Upanel* captions[6] = {};

protected:
    void set_captions(int i) override;
    void redraw_page(int image) override;
    bool redraw_page_after_send() const override;

    _Fct_Res& results() const override;
    int current_image() const override;
    std::uint16_t motor_type(int image) const override;
    bool drive_connected() const override;
    bool drive_enabled() const override;
    bool image_read() const override;
    void store(int image, const std::uint32_t (&v)[6]) override;
    void send(int k) override;
    bool wait_send(int frames) override;

private:
    std::uint8_t* field(int image, int k) const;
    const KX1fct_dialog_def& def_;
};

// The dialogs of the two pages.
extern const KX1fct_dialog_def KX1mdb_factor_dialog, KX1can_factor_dialog;
extern const Pagedesc KX1mdb_factor_desc, KX1can_factor_desc;

// The KX1 family's factor results.
_Fct_Res& KX1fct_results();
// The transfer wait of the KX1 windows (true when the queue drained on a live link);
// the transfer unit sets it.
extern bool (*KX1fct_wait_send)(std::uint16_t n);

// show_values of a page for an image index, when it exists.
void KX1mdb_factor_show_values(int image);
void KX1can_factor_show_values(int image);
Fct_page* KX1mdb_factor_page(int image);
Fct_page* KX1can_factor_page(int image);

Vpage* KX1mdb_factor_make(const _Page_Node* node, int image);
Vpage* KX1can_factor_make(const _Page_Node* node, int image);
