#pragma once
// Input filter page: the filter time of each digital input I.0 .. I.10.
#include "controls/Descpage.h"

// Each filter row sits beside its input's caption "I.n"; inputs 8, 9 and 10 exist on
// the QEM line only, and the page ends under the last row shown.
class KX2input_flt_page : public Descpage {
public:
    explicit KX2input_flt_page(int image);
    MemoUpDwx<std::uint16_t>* filter(unsigned n) const;  // FlowPanel_input_flt_timer<n>
    QWidget* input_row(unsigned n) const;                // Panel_In<n>

protected:
    bool row_visible(int row) const override;
    void on_show() override;
    void on_texts() override;

private:
    void show_rows();
    QWidget* input_rows_[11] = {};
};

Vpage* KX2input_flt_make(const _Page_Node* node, int image);
