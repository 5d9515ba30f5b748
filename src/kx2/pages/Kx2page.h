#pragma once
// What the KX2 parameter pages built by hand share: the page base (one page per image
// index, 0 the connected drive, 1 the drive file), the numeric edits bound to fields of
// that image, the on/off check-box rows, the poll throttle of the live values, and the
// edit-state rules of the controls that are not tied to one parameter.
//
// A page class derives from TKX2Frame_page: show_values fills the controls under the
// page's fill guard (so that no handler writes back what the program shows), the page's
// Timer_com copies polled values that changed into image 0 and asks for the object list
// at most every 50 ms. Pages that are only rows are descriptions instead
// (controls/Pagedesc.h).
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Globvar.h"
#include "controls/MemoUpDwx.h"
#include "core/Messaggi.h"
#include "core/Pagenode.h"
#include "core/Vpage.h"
#include "kx2/pages/Kx2editstate.h"
#include "model/Kx2busx.h"
#include "platform/Ucontrols.h"

using Kx2Edit = MemoUpDwx<std::uint16_t>;

// Interval of Timer_com and the shortest time between two list reads of a page.
constexpr int KX2PAGE_TIMER_MS = 10;
constexpr std::uint32_t KX2PAGE_POLL_MS = 50;

inline bool KX2page_valid_image(int image) { return image == 0 || image == 1; }

// The image a page of that index is bound to.
inline _Kx2_Par& KX2page_image(int image) { return Qx.kx2.par[image == 1 ? 1 : 0]; }
// The same byte offset in image copy 4, where list reads land.
inline std::uint8_t* KX2page_landing(std::size_t offset) { return Qx.kx2.par[4].raw + offset; }
inline std::uint16_t* KX2page_landing16(std::size_t offset)
{
    return reinterpret_cast<std::uint16_t*>(KX2page_landing(offset));
}
inline std::uint16_t* KX2page_field16(int image, std::size_t offset)
{
    return reinterpret_cast<std::uint16_t*>(KX2page_image(image).raw + offset);
}
// A user's choice written into an image field, under the lock the link copies the
// image with.
inline void KX2page_commit16(int image, std::size_t offset, std::uint16_t value)
{
    link_commit_edit(KX2page_image(image).raw + offset, &value, sizeof value);
}

// An object-list entry for the image-0 field at offset, landing at the same offset of
// the polled copy.
inline _Obj_Item KX2page_item(std::size_t offset)
{
    _Obj_Item item;
    item.variable = Qx.kx2.par[0].raw + offset;
    item.landing = Qx.kx2.par[4].raw + offset;
    return item;
}

// Fieldbus type of an image: the connected drive's as the main window settled it, or
// the drive file's from its image.
std::uint16_t KX2page_bus_type(int image);

// Polled values are taken into image 0 only once the connected drive's image has been
// read, while the PC does not edit the drive (edit-state bit 3 clear: a fieldbus master
// may change its parameters) and when the drive has a fieldbus.
bool KX2page_refresh_allowed();

// Asks for the page's object list when more than `spacing` ms passed since the last
// accepted request (unsigned difference of the millisecond tick). An accepted request,
// or one that cannot be sent because the drive is offline, stores the time; a refused
// one (another list read pending) is asked for again on the next tick. The read names
// the dictionary of the drive's fieldbus, or `selector` when one is given.
void KX2page_poll(const _Obj_Item* list, std::uint16_t count, std::uint32_t& last_request, int selector = -1,
                  std::uint32_t spacing = KX2PAGE_POLL_MS);

// Resolves an object list from the dictionary of the connected drive's fieldbus.
void KX2page_resolve(_Obj_Item* list, std::uint16_t count);

// A 16-bit word as 4 upper-case hexadecimal digits and "h".
QString KX2page_hex_word(std::uint16_t word);

// Sets or clears bit `bit` of the 16-bit word at offset of an image, leaving the
// others as they are; returns the new word.
std::uint16_t KX2page_set_bit(int image, std::size_t offset, unsigned bit, bool on);

// Takes a polled field of image 0 (a 16-bit word, or a byte with size 1) whole when any
// of its bits differs; true when it did. A word that several controls, pages or a
// fieldbus master share is taken whole, so that a later write of it never carries a
// bit the drive no longer has.
bool KX2page_take_field(std::size_t offset, std::size_t size = 2);

// True for a press of Return or Enter, the key that takes what a control shows.
bool KX2page_enter_key(const QEvent* e);

// The service access that the reserved pages need.
inline bool KX2page_service_access() { return (Qx.cm.access & ACCESS_RESERVED) != 0; }

// Product line of the settings (bits 3-4 of the KX2 flag byte): 0, 1 or 2 (3 is
// treated by each page as its Part of the lines does: like no known line).
inline unsigned KX2page_line() { return (SetDat.kx2_flags >> 3) & 3u; }
// Voltage class of an image: bits 1 and 2 of byte 56.
inline unsigned KX2page_voltage_class(int image) { return (KX2page_image(image).raw[56] >> 1) & 3u; }
// Name of a voltage class 0 or 1 of a product line ("60 V" on line 0, "230 V" and
// "460 V" on the others).
const char* KX2page_class_name(unsigned line, unsigned voltage_class);
// The name of an image's voltage class on the product line of the settings, followed
// by a blank; `unknown` for a class above 1.
QString KX2page_voltage_text(int image, const char* unknown);
// Name of the drive size held in image byte 1, checked against the active list:
// null when the byte is not below its count.
const char* KX2page_size_name(int image);

// Names of the control modes 0..4 ("[0]Velocit\u00e0" .. "[4]Camma Elettr."), three languages.
extern Msg3 KX2page_control_modes[5];

// What the pages ask of the main window, which sits above them: it fills these while
// its units are linked in (null otherwise; the pages then skip the step).
struct KX2page_main_hooks {
    // The page tree of an image swaps its fieldbus subtree when that image's type changed.
    void (*update_bus)(int image) = nullptr;
    // The I/O panels of the main window are drawn again from scratch.
    void (*refresh_io_panels)() = nullptr;
    // The modal data-transfer dialog: returns when fewer than n frames are queued or
    // the drive is no longer connected.
    void (*wait_send)(std::uint16_t n) = nullptr;
    // The remote-control buttons are released and the control word's motion bits
    // cleared (and sent while the PC controls the drive): the operating mode changed.
    void (*clear_bus_ctrl_word)() = nullptr;
};
extern KX2page_main_hooks KX2page_main;

// One numeric edit of a page: flow-panel name, image offset of its u16 field,
// decimals, raw range and memo width (0: from the digits of the range).
struct KX2page_edit_def {
    const char* panel;
    std::uint16_t offset;
    std::uint8_t decimals;
    double min, max;
    int width;
};

// A check box with its on/off panel and, for flag words, the panel that shows the
// whole word in hexadecimal.
struct KX2page_on_off {
    QWidget* row = nullptr;
    QCheckBox* box = nullptr;
    QLabel* on_off = nullptr;
    QLabel* hex = nullptr;
};

// A sunken row at the end of the column of `into`, in the pages' look: Arial of `pixels`,
// black, at least `min_height` high.
Upanel* KX2page_row(QWidget* into, const char* name, int pixels, int min_height);
// A sunken frame, unnamed for a null name.
QFrame* KX2page_sunken(QWidget* parent, const char* name);
// A sunken frame (unnamed for a null name) whose widgets a `Box` layout (QHBoxLayout,
// QVBoxLayout) holds `margin_x` pixels in from its sides and `margin_y` from top and
// bottom; returns the layout, the frame in *row.
template <class Box>
Box* KX2page_box_row(QWidget* parent, const char* name, QFrame** row, int margin_x = 6, int margin_y = 2)
{
    *row = KX2page_sunken(parent, name);
    auto* line = new Box(*row);
    line->setContentsMargins(margin_x, margin_y, margin_x, margin_y);
    return line;
}
// A sunken text panel `name` (text at the left), at least `min_width` wide.
QLabel* KX2page_text_panel(QWidget* parent, const char* name, int min_width = 0);
// A sunken caption panel `name`, 28 pixels high and no higher, with the combo box `box`
// of the given width inside it (the caller places the combo box and what goes beside it).
Upanel* KX2page_selector(QWidget* parent, const QString& name, QComboBox*& box, const QString& box_name, int width);
// A check box row in a sunken frame, Arial of `pixels` in black: the box taking the free
// width, its on/off panel and, with a hex name, the panel of the whole word.
KX2page_on_off KX2page_on_off_row(QWidget* parent, const char* row_name, const char* box_name, const char* on_off_name,
                                  const char* hex_name, int pixels);

// Base of the KX2 pages built by hand: Panel_frm with the page's title group box, the
// edits of the page's image and, on pages that poll, Timer_com. The edits belong to the
// page and go with it. A page class derives from it, builds its controls in its
// constructor and implements on_show, on_texts and show_edit_state; its node's factory
// is `&KX2page_make<Page>`, and KX2page_get<Page>(image) finds the page shown.
class TKX2Frame_page : public Vpage {
    Q_OBJECT

public:
    TKX2Frame_page(int image, int width, int height, int panel_width, int panel_height, const char* group_name,
                   Msg3& title);
    ~TKX2Frame_page() override;

    // The fill and the captions run under the fill guard (no handler writes back what the
    // program shows); the captions start with the page's title.
    void show_values() final;
    void set_texts() final;

    QFrame* Panel_frm = nullptr;
    QGroupBox* group = nullptr;  // the page title
    QTimer* Timer_com = nullptr;
    std::vector<std::unique_ptr<Kx2Edit>> edits;
    std::uint8_t image = 0;
    // Time of the page's last accepted list read (see KX2page_poll).
    std::uint32_t last_request = 0;
    // Panel_frm's size, with a dialog border.
    _Page_Size page_size() const override;
    // The edit state applies to the connected drive's page alone (the drive file's is
    // always editable): show_edit_state runs for image 0 only.
    void set_edit_state(std::uint8_t edit_state) final;
    // Handlers return at once while this is true (the program fills the controls).
    bool busy() const { return filling(); }
    // The item a user picked in a combo box: -1 while the program fills the controls or
    // when none is selected.
    int user_pick(const QComboBox* combo) const { return busy() ? -1 : combo->currentIndex(); }

    // Every edit of the page: its value, the caption of its parameter, its colours and
    // enabled state for the window's edit state.
    void show_edits();
    void caption_edits();
    void colour_edits(std::uint8_t edit_state);
    // A group box with rows inside a parent group box, as the flux page has.
    QGroupBox* add_group(QGroupBox* into, const char* name);
    // A flow panel with its edit bound to the field of this frame's image.
    Kx2Edit* add_edit(QGroupBox* into, const KX2page_edit_def& def, Kx2Edit::ChangeFn change);
    // A check box row: box, on/off panel and (with a hex name) the hex panel.
    KX2page_on_off add_on_off(QGroupBox* into, const char* row_name, const char* box_name, const char* on_off_name,
                              const char* hex_name);
    // A timer of the page (stopped) that runs `on_timeout` every `interval_ms`.
    template <class F>
    QTimer* add_timer(int interval_ms, F on_timeout)
    {
        auto* t = new QTimer(this);
        t->setInterval(interval_ms);
        connect(t, &QTimer::timeout, this, on_timeout);
        return t;
    }
    // Starts Timer_com (a timer of KX2PAGE_TIMER_MS) for image 0, stops it for image 1.
    void run_timer(bool on);
    void finish_layout();
    // Panel_frm and the frame at least as high as the rows they show need (pages whose
    // rows change with the product line or the fieldbus).
    void fit_height();
    // A titled group box below the page's title group, styled as the page's own groups.
    QGroupBox* add_frame_group(const char* name);

protected:
    using Vpage::Filling;
    // The page's own fill and captions.
    virtual void on_show() = 0;
    virtual void on_texts() = 0;
    // Colours and enabled states of the connected drive's page for the window's edit state.
    virtual void show_edit_state(std::uint8_t) {}
    // Captions first, then values, then (image 0) the edit state: for the pages whose
    // values select items of lists that the captions fill.
    void refresh_texts_first();

private:
    const char* const* title_;
};

// The page of class P shown for an image index, or null; a page class registers itself
// in its constructor with KX2page_live<P>::page[image] = this.
template <class P>
struct KX2page_live {
    static inline QPointer<P> page[2];
};
template <class P>
P* KX2page_get(int image)
{
    return KX2page_valid_image(image) ? KX2page_live<P>::page[image].data() : nullptr;
}
// The numeric edits of a KX2 page: a hand-built page's, or the edit rows of a generic
// page, in row order.
std::vector<Kx2Edit*> KX2page_edits(Vpage* page);
// Factory of a hand-built page's node.
template <class P>
Vpage* KX2page_make(const _Page_Node*, int image)
{
    return new P(image);
}
