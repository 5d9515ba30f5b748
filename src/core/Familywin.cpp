#include "core/Familywin.h"

#include <QCloseEvent>
#include <QAbstractScrollArea>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "core/Accesscode.h"
#include "core/Globvar.h"
#include "core/Messaggi.h"
#include "core/Utx.h"

bool familywin_service_switch() { return Qx.cm.command_line == "-Y" || Qx.cm.command_line == "-J"; }

bool familywin_service_unlock(const QString& code)
{
    const bool ok = familywin_service_switch() && accesscode_is(ACCESS_LEVEL_SERVICE, code);
    Qx.cm.service_unlocked = ok ? 1 : 0;
    return ok;
}

std::uint16_t familywin_switch_access()
{
    return familywin_service_switch() && Qx.cm.service_unlocked ? (ACCESS_RESERVED | ACCESS_FLASH | ACCESS_REMOTE) : 0;
}

TFamilyForm::TFamilyForm(QWidget* owner, int family) : QDialog(owner), family_(family)
{
    setWindowTitle(QString::fromUtf8(msg_program_title[0]));
    setWindowFlags(Qt::Window);
    ComboBox_DevType = new QComboBox(this);
    ComboBox_DevType->setObjectName("ComboBox_DevType");
    ComboBox_DevType->addItems({"KX1", "KX2"});
    ComboBox_DevType->setCurrentIndex(family);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ComboBox_DevType);
    layout->addStretch();
    connect(ComboBox_DevType, &QComboBox::currentIndexChanged, this, &TFamilyForm::ComboBox_DevTypeChange);

    // Access granted with a password lasts until the family changes; the service switch
    // with its code grants it all.
    Qx.cm.access = familywin_switch_access();
    familywin_restore(this, FAMILYWIN_MAIN);
}

QRect familywin_fit(const QRect& area, const QMargins& frame, const QRect& want, const QSize& minimum)
{
    const int fw = frame.left() + frame.right(), fh = frame.top() + frame.bottom();
    const int w = std::max({1, minimum.width(), std::min(want.width(), area.width() - fw)});
    const int h = std::max({1, minimum.height(), std::min(want.height(), area.height() - fh)});
    // Frame corner, clamped so that the frame's far edges stay inside and, failing
    // that, its near edges (the title bar) do.
    int x = want.x() - frame.left(), y = want.y() - frame.top();
    x = std::max(area.left(), std::min(x, area.left() + area.width() - w - fw));
    y = std::max(area.top(), std::min(y, area.top() + area.height() - h - fh));
    return QRect(x + frame.left(), y + frame.top(), w, h);
}

namespace {
// Bytes 556..567 of the settings record, reserved (zero) in the original layout.
#pragma pack(push, 1)
struct _Win_Place {
    std::int16_t main_x, main_y;  // client top-left corner of the main windows
    std::int16_t file_x, file_y;  // ... and of the drive-file windows
    std::uint8_t flags;           // bit 0 main position kept, bit 1 main maximised; bits 2, 3 the file window's
    std::uint8_t res[3];
};
#pragma pack(pop)
static_assert(sizeof(_Win_Place) == sizeof(_Set_Dat::res556) && offsetof(_Set_Dat, res556) == 556);
static_assert(offsetof(_Win_Place, file_x) == 4 && offsetof(_Win_Place, flags) == 8);

_Win_Place win_place()
{
    _Win_Place p;
    std::memcpy(&p, SetDat.res556, sizeof p);
    return p;
}
}  // namespace

FamilyWinPlace familywin_kept(FamilyWinKind kind)
{
    const _Win_Place p = win_place();
    const bool file = kind == FAMILYWIN_FILE;
    const std::uint8_t bits = std::uint8_t(file ? p.flags >> 2 : p.flags);
    FamilyWinPlace k;
    k.x = file ? p.file_x : p.main_x;
    k.y = file ? p.file_y : p.main_y;
    k.width = file ? SetDat.file_width : SetDat.main_width;
    k.height = file ? SetDat.file_height : SetDat.main_height;
    k.has_pos = bits & 0x01;
    k.maximised = bits & 0x02;
    return k;
}

void familywin_keep(FamilyWinKind kind, const FamilyWinPlace& k)
{
    _Win_Place p = win_place();
    const bool file = kind == FAMILYWIN_FILE;
    const auto x = std::int16_t(std::clamp(k.x, -32768, 32767)), y = std::int16_t(std::clamp(k.y, -32768, 32767));
    const auto w = std::uint16_t(std::clamp(k.width, 0, 65535)), h = std::uint16_t(std::clamp(k.height, 0, 65535));
    const std::uint8_t bits = std::uint8_t((k.has_pos ? 0x01 : 0) | (k.maximised ? 0x02 : 0));
    if (file) {
        p.file_x = x;
        p.file_y = y;
        SetDat.file_width = w;
        SetDat.file_height = h;
        p.flags = std::uint8_t((p.flags & ~0x0C) | (bits << 2));
    } else {
        p.main_x = x;
        p.main_y = y;
        SetDat.main_width = w;
        SetDat.main_height = h;
        p.flags = std::uint8_t((p.flags & ~0x03) | bits);
    }
    std::memcpy(SetDat.res556, &p, sizeof p);
}

namespace {
// The frame the window system adds. It is known only once a window manager has framed
// the shown window; until then (and without a window manager) a frame as large as usual
// title bars and borders is assumed, so that the title bar of a window placed early is
// not above the screen nor its bottom edge below it.
QMargins frame_of(const QWidget* window)
{
    const QRect f = window->frameGeometry(), g = window->geometry();
    const QMargins m(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
    if (!m.isNull() || (window->windowFlags() & Qt::FramelessWindowHint))
        return m;
    return QMargins(8, 32, 8, 8);
}
}  // namespace

namespace {
// Invalidates a layout and every layout inside it, so that the next size hint is
// computed afresh from its widgets.
void invalidate_layouts(QLayout* layout)
{
    if (!layout)
        return;
    for (int i = 0; QLayoutItem* item = layout->itemAt(i); ++i)
        invalidate_layouts(item->layout());
    layout->invalidate();
}

// The window's wanted size while the page area asks for at least `size`.
QSize size_hint_with_area_size(QWidget* window, QAbstractScrollArea* area, QSize size)
{
    area->setMinimumSize(size);
    for (QWidget* w = area; w && w != window; w = w->parentWidget())
        w->updateGeometry();
    invalidate_layouts(window->layout());
    return window->sizeHint();
}
}  // namespace

QSize familywin_size_for_page(QWidget* window, QAbstractScrollArea* page_area, int page_width, int page_height)
{
    if (!window || !page_area)
        return QSize();
    // The page beside a vertical scroll bar, inside the area's frame; a page as high as
    // `page_height` needs no scroll bar.
    const int bar = page_area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, page_area);
    const int frame = 2 * page_area->frameWidth();
    const QSize before = page_area->minimumSize();
    const QSize wanted(page_width + bar + frame, page_height > 0 ? page_height + frame : 0);
    const QSize size = size_hint_with_area_size(window, page_area, before.expandedTo(wanted));
    size_hint_with_area_size(window, page_area, before);
    return size;
}

void familywin_restore(QWidget* window, FamilyWinKind kind, QSize first)
{
    const FamilyWinPlace k = familywin_kept(kind);
    // No smaller than the window's layout allows, so that it is centred at its real size.
    QSize size = QSize(k.width ? k.width : window->width(), k.height ? k.height : window->height());
    if (!k.has_pos)
        size = size.expandedTo(first);
    size = size.expandedTo(window->minimumSize());
    QScreen* screen = k.has_pos ? QGuiApplication::screenAt(QPoint(k.x + size.width() / 2, k.y + 8)) : nullptr;
    if (!screen)
        screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        window->resize(size);
        return;
    }
    const QRect area = screen->availableGeometry();
    const QMargins frame = frame_of(window);
    QRect want(window->geometry().topLeft(), size);
    if (k.has_pos) {
        want.moveTopLeft(QPoint(k.x, k.y));
    } else if (kind == FAMILYWIN_MAIN) {
        const QSize outer =
            size.boundedTo(area.size()) + QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
        want.moveTopLeft(area.topLeft() + QPoint((area.width() - outer.width()) / 2 + frame.left(),
                                                 (area.height() - outer.height()) / 2 + frame.top()));
    }
    // A first start on a screen smaller than the window needs: all of the screen.
    const QSize room = area.size().shrunkBy(frame);
    const bool maximise =
        k.maximised || (!k.has_pos && (first.width() > room.width() || first.height() > room.height()));
    Qt::WindowStates state = window->windowState();
    if (state.testFlag(Qt::WindowMaximized))
        window->setWindowState(state.setFlag(Qt::WindowMaximized, false));
    window->setGeometry(familywin_fit(area, frame, want, window->minimumSize()));
    if (maximise)
        window->setWindowState(state.setFlag(Qt::WindowMaximized, true));
}

void familywin_save(QWidget* window, FamilyWinKind kind)
{
    FamilyWinPlace k = familywin_kept(kind);
    const bool maximised = window->isMaximized() || window->isFullScreen();
    const QRect normal = maximised ? window->normalGeometry() : window->geometry();
    if (normal.isValid()) {
        k.x = normal.x();
        k.y = normal.y();
        k.width = normal.width();
        k.height = normal.height();
        k.has_pos = true;
    }
    k.maximised = maximised;
    familywin_keep(kind, k);
}

void TFamilyForm::ComboBox_DevTypeChange(int index)
{
    if (index < 0)
        return;
    if (index != family_) {
        request_family(index);
    } else if (family_ == 1) {
        // Choosing this family again only records it.
        SetDat.family = 1;
        Qx.cm.requested_family = 1;
    }
}

void TFamilyForm::request_family(int family)
{
    Qx.cm.requested_family = std::uint8_t(family);
    Qx.cm.launch = 1;
    close();
}

void TFamilyForm::closeEvent(QCloseEvent* e)
{
    familywin_save(this, FAMILYWIN_MAIN);
    utx_save_settings();
    // Ends the modal loop directly: the dialog's own close handling goes through
    // reject(), which Escape must not reach.
    e->accept();
    QDialog::done(QDialog::Rejected);
}
