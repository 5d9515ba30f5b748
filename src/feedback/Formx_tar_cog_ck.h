#pragma once
// Warning shown before the cogging acquisition: the rotor must turn freely.
#include <QDialog>
#include <QGroupBox>
#include <QPushButton>
#include <QTextEdit>

#include "feedback/Cogging.h"

class TForm_tar_cog_ck : public QDialog {
    Q_OBJECT
public:
    TForm_tar_cog_ck(QWidget* owner, const CogFamily& family);

    const CogFamily& family;
    ~TForm_tar_cog_ck() override;

    QGroupBox* GroupBox_attenzione;
    QTextEdit* RichEdit_dialog;
    QPushButton* BitBtn_close;     // "no"
    QPushButton* BitBtn_continua;  // OK

    void FormShow();

protected:
    void showEvent(QShowEvent* e) override;
};

extern TForm_tar_cog_ck* Form_tar_cog_ck;
void cog_ck_set_texts(TForm_tar_cog_ck* form);
