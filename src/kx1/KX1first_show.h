#pragma once
// A KX1 window or dialog whose showing steps (FormShow) run once, when it is first shown.
#include <QShowEvent>

template <class Base>
class KX1first_show : public Base {
public:
    using Base::Base;
    virtual void FormShow() = 0;

protected:
    void showEvent(QShowEvent* e) override
    {
        Base::showEvent(e);
        if (!shown_) {
            shown_ = true;
            FormShow();
        }
    }

private:
    bool shown_ = false;
};
