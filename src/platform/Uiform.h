#pragma once
// What the forms repeat when they make their controls, when they show and when they go.
#include <utility>

class QWidget;

// A new control of type T made from `args`, under the name a form gives it.
template <class T, class... Args>
T* ui_named(const char* name, Args&&... args)
{
    T* w = new T(std::forward<Args>(args)...);
    w->setObjectName(name);
    return w;
}

// A form that goes clears the global that points at it, unless a newer form took it.
template <class G, class F>
void ui_forget(G*& global, const F* form)
{
    if (global == form)
        global = nullptr;
}

// Shows the one window of a kind, made first when there is none, in front of the others.
template <class T, class... Args>
void ui_show_one(T*& global, Args&&... args)
{
    if (!global)
        global = new T(std::forward<Args>(args)...);
    global->show();
    global->raise();
}

// Runs a modal window of a kind, unless one runs already (`running`, its global, is set).
template <class T>
void ui_exec_one(const T* running, QWidget* owner)
{
    if (running)
        return;
    auto* w = new T(owner);
    w->exec();
    delete w;
}
