#pragma once
// The KX2 side of the factor result dialogs: the six factor parameters at image bytes
// 1304..1327 (every KX2 fieldbus names them), written through the KX2 link.
#include "factor/Fct_tool_dialog.h"

class TKX2Form_fct_tool : public Fct_tool_dialog {
protected:
    explicit TKX2Form_fct_tool(QWidget* owner) : Fct_tool_dialog(owner) {}

    _Fct_Res& results() const override;
    int current_image() const override;
    std::uint16_t motor_type(int image) const override;
    bool drive_connected() const override;
    bool drive_enabled() const override;
    bool image_read() const override;
    void store(int image, const std::uint32_t (&v)[6]) override;
    void send(int k) override;
    bool wait_send(int frames) override;
};

// The KX2 family's factor results.
_Fct_Res& KX2fct_results();
// The image index the factor dialogs work on.
int KX2fct_current_image();
