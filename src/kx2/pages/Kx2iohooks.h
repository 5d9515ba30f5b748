#pragma once
// What the I/O pages ask of the main window, for as long as it exists: redraw its I/O
// button rows, and redraw its output indicators at its next tick. The main window
// installs the calls when it is built and removes them when it goes; without it
// they do nothing.
struct _Kx2_Io_Hooks {
    void (*refresh_io_panels)() = nullptr;
    void (*redraw_outputs)() = nullptr;
};
extern _Kx2_Io_Hooks KX2page_io_hooks;

inline void KX2page_refresh_io_panels()
{
    if (KX2page_io_hooks.refresh_io_panels)
        KX2page_io_hooks.refresh_io_panels();
}
inline void KX2page_redraw_outputs()
{
    if (KX2page_io_hooks.redraw_outputs)
        KX2page_io_hooks.redraw_outputs();
}
