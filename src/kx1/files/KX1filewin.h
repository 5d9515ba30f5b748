#pragma once
// What the drive-file and motor-file windows share: the modified flag of the record
// they edit and the close through the save question.
#include <QCloseEvent>
#include <QDialog>
#include <cstdint>

#include "kx1/KX1first_show.h"

template <class Base>
class KX1file_window : public KX1first_show<Base> {
public:
    using KX1first_show<Base>::KX1first_show;

    std::uint8_t modified = 0;  // the record differs from its reference copy
    // The steps of closing; false: the window stays open.
    virtual bool FormClose() = 0;

protected:
    void closeEvent(QCloseEvent* e) override
    {
        if (FormClose()) {
            e->accept();
            QDialog::done(close_result_);
        } else {
            e->ignore();
        }
    }
    void reject() override { this->close(); }

    bool closed_ = false;
    int close_result_ = QDialog::Accepted;  // what a close answers the exec() that showed it
};

// A compatible drive is identified (a send may go to it).
bool KX1file_drive_ready();
