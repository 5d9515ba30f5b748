#pragma once
// User-interface stand-ins used by every window: the one message box, the one file
// dialog, class-library colours, and the canvas primitives the drawing helpers use.
// Tests install hooks in place of the modal boxes and read what a user was shown.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class QWidget;

// Icons and buttons of the message box (the class-library flag values).
enum UiIcon : unsigned {
    UI_ICON_NONE = 0,
    UI_ICON_ERROR = 0x10,
    UI_ICON_QUESTION = 0x20,
    UI_ICON_WARNING = 0x30,
    UI_ICON_INFO = 0x40
};
enum UiButtons : unsigned { UI_OK = 0, UI_OK_CANCEL = 1, UI_YES_NO_CANCEL = 3, UI_YES_NO = 4 };
// Results, as the class library numbers them.
enum UiResult : int { UI_ID_OK = 1, UI_ID_CANCEL = 2, UI_ID_YES = 6, UI_ID_NO = 7 };

struct UiMessage {
    QString caption;
    QString text;
    unsigned icon = UI_ICON_NONE;
    unsigned buttons = UI_OK;
};

// Shows a modal message box and returns the button pressed (UiResult).
int ui_message_box(QWidget* parent, const QString& text, const QString& caption, unsigned icon,
                   unsigned buttons = UI_OK);

// Least width of a message box for its caption to show whole in the title bar.
int ui_message_box_min_width(const QString& caption, const QFont& font);

// Tests: answer every message box with the hook instead of showing it. Every box
// shown (or answered) is recorded in ui_messages() either way. The base hook answers
// when no hook is set: the test harness puts there the one that fails the running
// test on a box it did not expect, so that clearing a test's own hook never brings
// up a real modal box. Boxes may be raised on any thread (dictionary errors of the
// link thread); the hooks are then called on that thread.
using UiMessageHook = std::function<int(const UiMessage&)>;
void ui_set_message_hook(UiMessageHook hook);
void ui_set_base_message_hook(UiMessageHook hook);
std::vector<UiMessage>& ui_messages();

// File dialog: open (save = false) or save; returns the chosen path or empty.
struct UiFileRequest {
    bool save = false;
    QString caption;
    QString folder;
    QString filter;     // Qt filter text, e.g. "Drive files (*.ivt)"
    QString file_name;  // proposed name
};
// A save dialog adds the filter's first extension to a name typed without one.
QString ui_file_dialog(QWidget* parent, const UiFileRequest& request);
// The filter's first concrete extension without the dot ("mot" for "Motor (*.mot)"),
// and a path completed with it when its file name has no extension.
QString ui_default_suffix(const QString& filter);
QString ui_with_default_suffix(const QString& path, const QString& filter);
using UiFileHook = std::function<QString(const UiFileRequest&)>;
void ui_set_file_hook(UiFileHook hook);

// Colour dialog preset with a class-library colour; true and the chosen colour when
// the user confirms. Tests answer it with the hook (false: cancelled).
bool ui_color_dialog(QWidget* parent, std::uint32_t& colour);
using UiColorHook = std::function<bool(std::uint32_t& colour)>;
void ui_set_color_hook(UiColorHook hook);

// Class-library colour 0x00BBGGRR to QColor and back; 0xFF0000nn are the system
// colours (window text, inactive caption, button face ...).
QColor ui_color(std::uint32_t c);
inline std::uint32_t ui_colorref(const QColor& c)
{
    return std::uint32_t(c.red()) | (std::uint32_t(c.green()) << 8) | (std::uint32_t(c.blue()) << 16);
}

// Colours the class library names.
enum : std::uint32_t {
    CL_BLACK = 0x000000,
    CL_WHITE = 0xFFFFFF,
    CL_GRAY = 0x808080,
    CL_SILVER = 0xC0C0C0,
    CL_RED = 0x0000FF,
    CL_LIME = 0x00FF00,
    CL_GREEN = 0x008000,
    CL_BLUE = 0xFF0000,
    CL_YELLOW = 0x00FFFF,
    CL_MAROON = 0x000080,
    CL_BTNFACE = 0xF0F0F0,
    CL_NAVY = 0x800000,
    CL_ORANGE = 0x4080FF,
    CL_WINDOWTEXT = 0xFF000008,
    CL_INACTIVECAPTION = 0xFF000003
};

// Decodes a JPEG held in memory with libjpeg; a null image when the data is not a JPEG.
QImage ui_decode_jpeg(const std::uint8_t* data, std::size_t length);
// Decodes a JPEG into a Format_RGB32 canvas, centred where it is smaller and from the
// top-left corner where it is larger (the rest cut off); the pixels are those of
// ui_decode_jpeg drawn there. False, and the canvas as it was, when the data is not a
// JPEG; an error inside the data may leave the rows decoded before it.
bool ui_draw_jpeg_centred(QImage& canvas, const std::uint8_t* data, std::size_t length);

// Fills a polygon with the given colour (outline and inside), as the canvas draws
// a polygon with a solid pen and brush of one colour.
void ui_fill_polygon(QPainter& p, const std::vector<QPoint>& points, std::uint32_t colour);

// Caption and font colour of any captioned control (panel, group box, label, button,
// check box, window), as the class library's Caption and Font.Color.
void ui_set_caption(QWidget* w, const QString& caption);
QString ui_caption(const QWidget* w);
void ui_set_font_color(QWidget* w, std::uint32_t colour);
// The forms' Arial font at a size in pixels.
QFont ui_arial_px(int pixels, bool bold = false);
std::uint32_t ui_font_color(const QWidget* w);
// Paints a widget at once (the class library's Repaint).
void ui_repaint_now(QWidget* w);
// True when the keyboard focus is on the widget or on one of its children: an in-cell
// editor takes the focus only from its own grid, never from the rest of the window.
bool ui_has_focus_within(const QWidget* w);
// Sleeps the calling thread (GUI flashes).
void ui_sleep_ms(int ms);
