#pragma once
// Parts of the service windows that do not depend on the drive family: the status lines
// and the support group of the EEPROM-error dialogs, the terminal's text area, value
// read-outs and reply-rate cell, and the temperature read-outs of the I2t monitor. Each
// family's window reads its own link and calls these.
#include <QString>
#include <array>
#include <cstdint>

#include "core/Stbarx.h"

class QToolButton;

class QBoxLayout;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QWidget;
class Uimage;

// ---- EEPROM-error dialogs ------------------------------------------------------------------

// A status line: text, colour (class-library value) and weight.
void svc_set_line(QLabel* line, const QString& text, std::uint32_t colour, bool bold);
// A sunken panel of a status line or a size read-out.
QLabel* svc_panel(QWidget* parent, const char* name);

// "Assistenza": the maker's address and the web label, which opens the maker's page
// (the configured address, never the label's text) when clicked.
struct SvcSupport {
    QGroupBox* GroupBox_assistenza = nullptr;
    QPlainTextEdit* Memo_indirizzo = nullptr;
    QLabel* Label_internet = nullptr;
    QLabel* Label_sito_internet = nullptr;
};
SvcSupport svc_support_group(QWidget* parent);
// Title, address and web label in the current language.
void svc_support_texts(const SvcSupport& s);

// "Errore: <what>. Contattare assistenza!" for an alarm word: bit 1 offset currents,
// bit 20 the memory ("Eprom").
QString svc_offset_error_text(std::uint32_t alarms);

// The blinking status line of the checksum dialog, one 30 ms step: "-----" without a
// drive, "E2prom ok" (green) once the error went, else the error text (red, bold) every
// other second. `bold` is the weight of the first two (the families differ).
struct SvcBlink {
    std::int64_t last = 0;  // 0: the next step toggles
    bool on = false;
};
void svc_e2p_status_step(QLabel* line, bool linked, bool checksum_error, SvcBlink& blink, bool bold);
// The two lines of the offset/memory dialog, one 30 ms step: with a drive, line 2 keeps
// the error text and line 1 blinks "ALLARME" (red, bold); without one both read "-----"
// in black of the weight `bold`.
void svc_offset_lines_step(QLabel* line1, QLabel* line2, const QString& error_text, bool linked, SvcBlink& blink,
                           bool bold);

// ---- terminal ------------------------------------------------------------------------------

// The text area of a terminal: monospaced, both scroll bars, plain text, at most
// `max_lines` lines (the oldest go first). Keys typed into it are the window's business.
QPlainTextEdit* svc_terminal_edit(QWidget* parent, int max_lines);
// Appends drive text as plain text (never markup; carriage returns dropped) without
// moving the view while updates are held, then puts the caret at the end.
void svc_terminal_append(QPlainTextEdit* edit, const QByteArray& text);
// The terminal's button bar, added to `into`: close ("X"), clear ("Clr") and F1..F7.
void svc_terminal_bar(QWidget* parent, QBoxLayout* into, QToolButton*& close, QToolButton*& clear,
                      std::array<QToolButton*, 7>& keys);
// A titled value read-out added to a row ("-----" until the first value).
QLabel* svc_readout(QWidget* parent, QBoxLayout* row, const QString& title, const char* name);
// Sets a label's text only when it changes.
void svc_set_text(QLabel* label, const QString& text);
// Reply-rate cell: "N°:" and the rate, bold with a lime lamp while the drive answers;
// "N°:0" with a red lamp while the port runs without answer, with a neutral one when
// the link is off.
enum SvcRateState { SVC_RATE_OFF, SVC_RATE_NO_ANSWER, SVC_RATE_ANSWERING };
void svc_draw_rate_cell(Uimage* image, _Stb_Cell** cells, std::uint16_t index, SvcRateState state, int rate);

// ---- temperature monitor -----------------------------------------------------------------

// "<byte + 25> °" of a reported temperature byte; "----- °" without a value.
QString svc_temperature_text(std::uint8_t t);
QString svc_no_temperature();
// A large read-out inside a group.
QLabel* svc_temperature_panel(QGroupBox* group, const char* name);
// Titles of the two groups and the close button in the current language.
QString svc_drive_temperature_title();
QString svc_motor_temperature_title();
// One monitor tick for both panels (drive, motor): with a compatible drive each shows
// its byte when it differs from the shadow; without one each reads "----- °" and its
// shadow becomes the complement of the byte, so that the next valid value is drawn.
void svc_temperature_step(QLabel* const panels[2], std::uint8_t shadow[2], const std::uint8_t now[2], bool compatible);
