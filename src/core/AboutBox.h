#pragma once
// The About box of both family main windows: release number, logo, the maker's postal
// address and web address. Created on demand, shown modally, deleted.
#include <QDialog>
#include <cstdint>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class Uimage;

// The program's release: major and minor.
extern const std::uint8_t about_version[2];

class TForm_AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TForm_AboutBox(QWidget* owner);

    QFrame* Panel_image;
    Uimage* Image_about;
    QLabel* Panel_ver;
    QPlainTextEdit* Memo_indirizzo_ditta;
    QLabel* Label_internet;
    QLabel* Label_sito_internet;
    QPushButton* BitBtn_ok;

    void FormShow();
    void BitBtn_okClick();
    void Label_sito_internetClick();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
};

// "Software Release Version: 4.11".
QString about_version_text();

// Opens the About box modally over the owner and deletes it.
void about_show(QWidget* owner);
