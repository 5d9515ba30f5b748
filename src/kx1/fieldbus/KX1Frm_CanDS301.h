#pragma once
// KX1 CANopen DS301 pages. This unit holds what the DS301 pages of a KX1 drive share
// (KX1ds301_page: the title group, the 10 ms page timer, value rows and the link
// conditions) and the root page of the branch, the identity page ("CanOpen DS301"):
// device type, device name, software version, vendor ID, product code and revision
// number of the connected drive, read-only. The identity values live outside the image
// (runtime record); the drive-file page shows only device type and vendor ID.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Vpage.h"

class QGroupBox;
class QLabel;
class QTimer;
class QVBoxLayout;
class QWidget;
class Upanel;
struct _Kx1_Obj_Item;

class KX1ds301_page : public Vpage {
public:
    KX1ds301_page(int image, const char* name, const char* group_name);
    ~KX1ds301_page() override;

    // One tick of Timer_com (public for tests, which drive time themselves).
    virtual void tick() {}

    QGroupBox* group = nullptr;  // the page title
    QTimer* Timer_com = nullptr;
    std::int64_t last_read = 0;  // time of the last accepted list read

    // The port is open, the link threads run and the drive answers.
    static bool live_link();
    // The drive answers (the link's connected flag).
    static bool connected();
    // The connected drive's image has been read.
    static bool image_valid();
    // Polled values may be taken into image 0 (image valid, no PC control, a fieldbus).
    static bool live_values();
    // The page's image (0 the drive, 1 the drive file), the polled copy.
    std::uint8_t* img() const;
    static std::uint8_t* polled();

protected:
    // A caption panel with a white right-aligned value panel at its right, as a row of `into`.
    QLabel* add_value(QWidget* into, QVBoxLayout* rows, const char* caption, const char* value, Upanel** caption_panel);
    // Timer_com at 10 ms for image 0, stopped for image 1.
    void start_timer();
    // Queues `list` when more than `spacing` ms passed since the last accepted read;
    // true when it was accepted (the time is kept).
    bool poll(_Kx1_Obj_Item* list, std::uint8_t count, std::int64_t spacing);
    // Fills `list` with the variables and landing fields of `vars` and the dictionary's
    // keys (resolved on a copy, put in place under the link's list lock).
    static void resolve_list(_Kx1_Obj_Item* list, void* (*vars)[2], std::size_t count);
    // A read of `list` the link may still hold is dropped with the page.
    void forget_list(const _Kx1_Obj_Item* list) { lists_.push_back(list); }

    QVBoxLayout* rows = nullptr;

private:
    std::vector<const _Kx1_Obj_Item*> lists_;
};

// The drive's polled runtime objects of the identity page (device type, vendor ID,
// product code, revision number).
class TKX1Frame_CanDS301 : public KX1ds301_page {
public:
    explicit TKX1Frame_CanDS301(int image);

    Upanel *Panel_can_device_type_srt = nullptr, *Panel_can_device_name_str = nullptr,
           *Panel_can_software_version = nullptr, *Panel_can_vendor_ID_srt = nullptr,
           *Panel_can_product_code_srt = nullptr, *Panel_can_revision_number_srt = nullptr,
           *Panel_can_serial_number_srt = nullptr;
    QLabel *Panel_can_device_type_dat = nullptr, *Panel_can_device_name_dat = nullptr,
           *Panel_can_software_version_dat = nullptr, *Panel_can_vendor_ID_dat = nullptr,
           *Panel_can_product_code_dat = nullptr, *Panel_can_revision_number_dat = nullptr,
           *Panel_can_serial_number_dat = nullptr;

    void show_values() override;
    void set_texts() override;
    void set_edit_state(std::uint8_t) override {}
    void tick() override;
};

Vpage* KX1can_ds301_make(const _Page_Node* node, int image);
