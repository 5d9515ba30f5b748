#include "platform/Uix.h"
#include "platform/Uiicon.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <QSpacerItem>
#include <QFileInfo>
#include <QRegularExpression>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <jpeglib.h>

namespace {
std::mutex message_lock;  // guards the hooks and the record of boxes
UiMessageHook message_hook;
UiMessageHook base_hook;
UiFileHook file_hook;
std::vector<UiMessage> shown;

QMessageBox::Icon qt_icon(unsigned icon)
{
    switch (icon) {
    case UI_ICON_ERROR: return QMessageBox::Critical;
    case UI_ICON_QUESTION: return QMessageBox::Question;
    case UI_ICON_WARNING: return QMessageBox::Warning;
    case UI_ICON_INFO: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}
}  // namespace

QColor ui_color(std::uint32_t c)
{
    if ((c & 0xFF000000u) == 0xFF000000u) {
        switch (c & 0xFF) {
        case 3: return QColor(191, 205, 219);   // inactive caption
        case 5: return QColor(255, 255, 255);   // window
        case 8: return QColor(0, 0, 0);         // window text
        case 15: return QColor(240, 240, 240);  // button face
        case 16: return QColor(160, 160, 160);  // button shadow
        case 17: return QColor(109, 109, 109);  // grey text
        default: return QColor(0, 0, 0);
        }
    }
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

int ui_message_box_min_width(const QString& caption, const QFont& font)
{
    // Title bars draw in a bold face, often larger than the window's own: measure the
    // caption bold with a quarter more, plus room for the window icon and the title
    // bar's buttons. Never more than the screen holds.
    QFont title = font;
    title.setBold(true);
    const int text = QFontMetrics(title).horizontalAdvance(caption);
    int width = text + text / 4 + 140;
    if (const QScreen* s = QGuiApplication::primaryScreen())
        width = std::min(width, s->availableGeometry().width() - 40);
    return std::max(width, 0);
}

int ui_message_box(QWidget* parent, const QString& text, const QString& caption, unsigned icon, unsigned buttons)
{
    UiMessage m{caption, text, icon, buttons};
    UiMessageHook hook;
    {
        std::lock_guard<std::mutex> g(message_lock);
        shown.push_back(m);
        hook = message_hook ? message_hook : base_hook;
    }
    if (hook)
        return hook(m);

    QMessageBox box(qt_icon(icon), caption, text, QMessageBox::NoButton, parent);
    struct Pair {
        QMessageBox::StandardButton b;
        int id;
    };
    std::vector<Pair> pairs;
    switch (buttons) {
    case UI_OK_CANCEL: pairs = {{QMessageBox::Ok, UI_ID_OK}, {QMessageBox::Cancel, UI_ID_CANCEL}}; break;
    case UI_YES_NO_CANCEL:
        pairs = {{QMessageBox::Yes, UI_ID_YES}, {QMessageBox::No, UI_ID_NO}, {QMessageBox::Cancel, UI_ID_CANCEL}};
        break;
    case UI_YES_NO: pairs = {{QMessageBox::Yes, UI_ID_YES}, {QMessageBox::No, UI_ID_NO}}; break;
    default: pairs = {{QMessageBox::Ok, UI_ID_OK}}; break;
    }
    for (const Pair& p : pairs)
        box.addButton(p.b);
    // The box sizes itself to its text; a window manager cuts a longer caption ("At...
    // on"). A fixed spacer across the layout keeps the box at least as wide as its title.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(
            new QSpacerItem(ui_message_box_min_width(caption, box.font()), 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
            grid->rowCount(), 0, 1, std::max(1, grid->columnCount()));
    const auto pressed = QMessageBox::StandardButton(box.exec());
    for (const Pair& p : pairs)
        if (p.b == pressed)
            return p.id;
    return buttons == UI_OK ? UI_ID_OK : UI_ID_CANCEL;
}

void ui_set_message_hook(UiMessageHook hook)
{
    std::lock_guard<std::mutex> g(message_lock);
    message_hook = std::move(hook);
}

void ui_set_base_message_hook(UiMessageHook hook)
{
    std::lock_guard<std::mutex> g(message_lock);
    base_hook = std::move(hook);
}

std::vector<UiMessage>& ui_messages() { return shown; }

QString ui_default_suffix(const QString& filter)
{
    // The first pattern of a concrete extension: "Motor  files (*.mot)" -> "mot".
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9_]+)"));
    const QRegularExpressionMatch m = pattern.match(filter);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString ui_with_default_suffix(const QString& path, const QString& filter)
{
    if (path.isEmpty())
        return path;
    const QString suffix = ui_default_suffix(filter);
    const QFileInfo info(path);
    if (suffix.isEmpty() || !info.suffix().isEmpty() || info.fileName().isEmpty())
        return path;
    // "motor1." is a name typed with an empty extension: complete it, do not add a dot.
    return path.endsWith(QLatin1Char('.')) ? path + suffix : path + QLatin1Char('.') + suffix;
}

QString ui_file_dialog(QWidget* parent, const UiFileRequest& r)
{
    QString chosen;
    if (file_hook) {
        chosen = file_hook(r);
    } else {
        const QString start = r.file_name.isEmpty() ? r.folder : r.folder + "/" + r.file_name;
        QFileDialog dialog(parent, r.caption, start, r.filter);
        dialog.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(r.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        // The dialog itself adds the extension, so that its overwrite question names
        // the file that is really written.
        if (r.save)
            dialog.setDefaultSuffix(ui_default_suffix(r.filter));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().constFirst();
    }
    // A name saved without its extension would never be listed by the Load filter.
    return r.save ? ui_with_default_suffix(chosen, r.filter) : chosen;
}

void ui_set_file_hook(UiFileHook hook) { file_hook = std::move(hook); }

namespace {
UiColorHook color_hook;
}

bool ui_color_dialog(QWidget* parent, std::uint32_t& colour)
{
    if (color_hook)
        return color_hook(colour);
    const QColor c = QColorDialog::getColor(ui_color(colour), parent);
    if (!c.isValid())
        return false;
    colour = ui_colorref(c);
    return true;
}

void ui_set_color_hook(UiColorHook hook) { color_hook = std::move(hook); }

namespace {
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};
void jpeg_fail(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1); }
void jpeg_quiet(j_common_ptr) {}
}  // namespace

QImage ui_decode_jpeg(const std::uint8_t* data, std::size_t length)
{
    if (!data || length < 4)
        return {};
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpeg_fail;
    err.mgr.output_message = jpeg_quiet;
    // Declared before setjmp so that the longjmp back does not leave it indeterminate.
    QImage* volatile image = new QImage;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        delete image;
        return {};
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, const_cast<unsigned char*>(data), static_cast<unsigned long>(length));
    jpeg_read_header(&cinfo, TRUE);
#if defined(JCS_ALPHA_EXTENSIONS) && Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    // The decoder writes the bytes of Format_RGB32 (blue, green, red, 0xFF) itself: no
    // second image and no conversion pass.
    cinfo.out_color_space = JCS_EXT_BGRA;
    const QImage::Format format = QImage::Format_RGB32;
#else
    cinfo.out_color_space = JCS_RGB;
    const QImage::Format format = QImage::Format_RGB888;
#endif
    jpeg_start_decompress(&cinfo);
    *image = QImage(int(cinfo.output_width), int(cinfo.output_height), format);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = image->scanLine(int(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    QImage result = image->convertToFormat(QImage::Format_RGB32);
    delete image;
    return result;
}

bool ui_draw_jpeg_centred(QImage& canvas, const std::uint8_t* data, std::size_t length)
{
#if defined(JCS_ALPHA_EXTENSIONS) && Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    if (!data || length < 4 || canvas.format() != QImage::Format_RGB32)
        return false;
    // Decoded straight into the canvas rows (the bytes of Format_RGB32, as above): no
    // image of the JPEG's own size to be allocated, filled and copied over. Rows wider
    // than the canvas pass through one scratch row.
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpeg_fail;
    err.mgr.output_message = jpeg_quiet;
    JSAMPLE* volatile scratch = nullptr;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        delete[] scratch;
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, const_cast<unsigned char*>(data), static_cast<unsigned long>(length));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&cinfo);
    const int w = int(cinfo.output_width), h = int(cinfo.output_height);
    const int x = w < canvas.width() ? (canvas.width() - w) / 2 : 0;
    const int y = h < canvas.height() ? (canvas.height() - h) / 2 : 0;
    const int rows = std::min(h, canvas.height() - y), shown = std::min(w, canvas.width() - x);
    if (w > shown)
        scratch = new JSAMPLE[std::size_t(w) * 4];
    for (int r = 0; r < rows; ++r) {
        JSAMPLE* line = canvas.scanLine(y + r) + std::size_t(x) * 4;
        JSAMPROW row = scratch ? scratch : line;
        jpeg_read_scanlines(&cinfo, &row, 1);
        if (scratch)
            std::memcpy(line, scratch, std::size_t(shown) * 4);
    }
    // Rows below the canvas are not decoded; destroying the decoder ends it early.
    jpeg_destroy_decompress(&cinfo);
    delete[] scratch;
    return true;
#else
    const QImage pic = ui_decode_jpeg(data, length);
    if (pic.isNull())
        return false;
    const int x = pic.width() < canvas.width() ? (canvas.width() - pic.width()) / 2 : 0;
    const int y = pic.height() < canvas.height() ? (canvas.height() - pic.height()) / 2 : 0;
    QPainter p(&canvas);
    p.drawImage(x, y, pic);
    return true;
#endif
}

void ui_fill_polygon(QPainter& p, const std::vector<QPoint>& points, std::uint32_t colour)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(ui_color(colour), 1));
    p.setBrush(ui_color(colour));
    p.drawPolygon(points.data(), int(points.size()));
    p.restore();
}

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QThread>

#include "platform/Ucontrols.h"

void ui_set_caption(QWidget* w, const QString& caption)
{
    if (auto* p = qobject_cast<Upanel*>(w))
        p->setCaption(caption);
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        g->setTitle(caption);
    else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(caption);
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(caption);
    else if (w)
        w->setWindowTitle(caption);
}

QString ui_caption(const QWidget* w)
{
    if (auto* p = qobject_cast<const Upanel*>(w))
        return p->caption();
    if (auto* g = qobject_cast<const QGroupBox*>(w))
        return g->title();
    if (auto* l = qobject_cast<const QLabel*>(w))
        return l->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text();
    return w ? w->windowTitle() : QString();
}

QFont ui_arial_px(int pixels, bool bold)
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

void ui_set_font_color(QWidget* w, std::uint32_t colour)
{
    if (!w)
        return;
    if (auto* p = qobject_cast<Upanel*>(w))
        p->setCaptionColor(colour);
    const QColor c = ui_color(colour);
    const QPalette old = w->palette();
    QPalette pal = old;
    pal.setColor(QPalette::WindowText, c);
    pal.setColor(QPalette::Text, c);
    pal.setColor(QPalette::ButtonText, c);
    // A palette set again as it is still reaches every child of the widget: pages set
    // the colours of all their controls each time they are shown.
    if (w->testAttribute(Qt::WA_SetPalette) && pal == old && pal.resolveMask() == old.resolveMask())
        return;
    w->setPalette(pal);
}

QIcon ui_standard_icon(QStyle::StandardPixmap icon)
{
    static QHash<int, QIcon> icons;
    static const QStyle* style = nullptr;
    if (style != QApplication::style()) {
        icons.clear();
        style = QApplication::style();
    }
    auto it = icons.find(int(icon));
    if (it == icons.end())
        it = icons.insert(int(icon), style->standardIcon(icon));
    return *it;
}

std::uint32_t ui_font_color(const QWidget* w)
{
    if (auto* p = qobject_cast<const Upanel*>(w))
        return p->captionColor();
    return w ? ui_colorref(w->palette().color(QPalette::Text)) : 0;
}

void ui_repaint_now(QWidget* w)
{
    if (w)
        w->repaint();
}

bool ui_has_focus_within(const QWidget* w)
{
    const QWidget* focus = QApplication::focusWidget();
    return w && focus && (focus == w || w->isAncestorOf(focus));
}

void ui_sleep_ms(int ms) { QThread::msleep(ms); }
