#pragma once
// The generic parameter page: renders a Pagedesc in its family's look and runs the page
// contract of both families once:
// - show_values fills every control from the page's image (nothing is written back
//   while it runs); on the drive page (image 0) it resolves the object list and starts
//   the 10 ms tick;
// - the tick copies polled values that changed into image 0 while the family allows it
//   (KX2: image read, no fieldbus master in control, a fieldbus present; KX1: the same
//   conditions of its link) and asks for the object list at most every 50 ms (KX2) or
//   100 ms (KX1); a refused request (another list read pending) is asked for again on
//   the next tick;
// - set_edit_state colours and enables each row from the dictionary's access rule for
//   the edit-state byte; reserved rows stay disabled without the service access;
// - a user's edit is stored in the image under the link's lock and, on the drive page,
//   written through the description's write (the family's configuration write).
// A page with behaviour of its own derives from Descpage and overrides the handlers.
#include <QTimer>
#include <cstdint>
#include <memory>
#include <vector>

#include "controls/Pagedesc.h"
#include "controls/Parctl.h"
#include "core/Vpage.h"

class QGroupBox;
class QLayout;
class QTabWidget;
struct _Obj_Item;

// Whether a family's pages take polled values into image 0 now: the image has been read,
// the PC does not control the drive (a fieldbus master may change its parameters) and
// the drive has a fieldbus.
bool page_refresh_allowed(Vpage::Family family);

class Descpage : public Vpage {
public:
    Descpage(const Pagedesc& desc, int image);
    ~Descpage() override;

    void show_values() override;
    void set_texts() override;
    void set_edit_state(std::uint8_t edit_state) override;
    _Page_Size page_size() const override;
    void refresh_all() override;

    const Pagedesc& desc() const { return desc_; }
    // The control of row i (null for groups, sheets and ends).
    Parctl* control(int row) const;
    // The widget of the row whose host name is `host` (panel, group box or sheet), or null.
    QWidget* host(const char* name) const;
    // The numeric edit of row i, when it is one of type T.
    template <class T>
    MemoUpDwx<T>* edit(int row) const
    {
        auto* e = dynamic_cast<Paredit<T>*>(control(row));
        return e ? e->edit.get() : nullptr;
    }
    // The title group box and (KX2) the panel that holds it.
    QGroupBox* title_group() const { return group_; }
    QWidget* panel() const { return panel_; }
    QTimer* tick_timer() const { return timer_; }
    // Time of the last list read the link took (0: none yet).
    std::uint32_t last_request() const { return last_request_; }

    // One tick of the page timer (public for tests, which drive time themselves).
    void tick();

protected:
    // Named handlers of pages with behaviour of their own; each runs after the generic
    // step of the same name. Widgets of their own a derived page adds in its constructor,
    // after the rows are built.
    virtual void on_show() {}
    virtual void on_texts() {}
    virtual void on_edit_state(std::uint8_t edit_state) { (void)edit_state; }
    virtual void on_tick() {}
    // Rows hidden by this answer are neither shown nor polled.
    virtual bool row_visible(int row) const
    {
        (void)row;
        return true;
    }
    // A page whose read group follows what it shows (its active tab): the group now (each
    // group keeps an object list of its own; -1 none: nothing is asked for), and the rows
    // and run-time values (in the order they were added) in it. The page calls
    // reselect_poll() when the group changes.
    virtual int poll_group() const;
    virtual bool row_polled(int row) const;
    virtual bool rt_polled(std::size_t k) const
    {
        (void)k;
        return true;
    }
    void reselect_poll();

    // The page's rows exist in its image's fieldbus now (Pagedesc::active).
    bool bus_active() const { return !desc_.active || desc_.active(image()); }
    // The service access that reserved rows need.
    static bool service_access();
    // Constructor only: a run-time value the page polls after its rows (the value the
    // reply writes is at `landing`). A page with such entries, or one that calls
    // use_timer(), ticks on the drive page although it has no polled rows.
    void add_rt_poll(void* variable, void* landing);
    void use_timer();
    // Constructor only: the page ticks on the drive-file page too, running only its own
    // handler there (a drawing that follows the file's values); nothing is polled.
    void tick_on_file()
    {
        use_timer();
        file_ticks_ = true;
    }
    // From on_tick: the running tick asks the drive for nothing (a procedure of the page
    // rests its reads).
    void skip_poll() { skip_poll_ = true; }
    // KX2: the list read of a tick whose spacing has passed (`list` the object list in
    // use, `cls` its dictionary class); whether the link took the request. A page that
    // reads more than its list (a table read in halves between two list reads) takes
    // its turns here.
    virtual bool read_list(const _Obj_Item* list, std::uint16_t count, std::uint8_t cls);

private:
    // The row is on this page now: not hidden by row_visible, nor a drive-only row on
    // the drive-file page. Rows not shown are neither filled, captioned, coloured nor
    // polled (a row of another fieldbus has no dictionary row to caption it from).
    bool shown(int row) const;
    void build();
    QWidget* add_row(int i, QWidget* into, QLayout* rows);
    void resolve_list();
    void poll();
    // After row i's field changed: the other rows of the same field show it.
    void show_same_field(int row);
    // Where row i's polled value lands, and the spacing of the list reads.
    void* landing_of(int row) const;
    std::uint32_t spacing() const;
    void fit();

    const Pagedesc& desc_;
    QWidget* panel_ = nullptr;
    QGroupBox* group_ = nullptr;
    QTimer* timer_ = nullptr;
    std::vector<std::unique_ptr<Parctl>> controls_;
    std::vector<QWidget*> hosts_;
    std::vector<std::int8_t> sheet_of_;  // the tab sheet a row is on, -1 none
    QTabWidget* tabs_ = nullptr;         // the first tab control
    std::vector<int> poll_rows_;         // rows of the object list, in its order
    struct Rt_entry {
        void* variable;
        void* landing;
    };
    std::vector<Rt_entry> rt_poll_;  // run-time values polled after the rows
    std::uint32_t last_request_ = 0;
    std::uint16_t list_count_ = 0;  // entries of the object list in use (rows shown)
    bool list_ready_ = false;
    bool file_ticks_ = false;
    bool skip_poll_ = false;
    bool follows_ = false;  // a polled row follows the drive whoever controls it
    int list_group_ = 0;    // read group of the object list in use
};
