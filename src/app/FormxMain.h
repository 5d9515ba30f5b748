#pragma once
// The start-up form: loads the settings, shows the logo, then runs the family main
// windows one after the other until none is asked for.
#include <QLocale>
#include <QString>
#include <QTimer>
#include <QWidget>

class Uimage;

class TFormMain : public QWidget {
    Q_OBJECT
public:
    // working_folder: the folder that holds set_dat.dat, Inverter and Motor.
    explicit TFormMain(const QString& working_folder = QString(), QWidget* parent = nullptr);

    Uimage* Image_about;
    QTimer* Timer_check;

    void FormCreate();
    void FormShow();
    void Timer_checkTimer();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    QString working_folder_;
    bool shown_ = false;
};

// Sets up the folders and paths and reads set_dat.dat, writing the defaults where it
// is missing or damaged. False when the file exists but cannot be read and written.
bool formxmain_load_settings(const QString& working_folder);
// Fills the settings record with the defaults and writes the file.
void formxmain_write_default_settings();
// Language byte of the first start: Italian on an Italian system, else English.
std::uint8_t formxmain_default_language(const QLocale& system);

class QDialog;
// Shows a family main window, not application-modal, and returns once it is closed.
void formxmain_run_main_window(QDialog* window);
