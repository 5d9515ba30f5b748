#pragma once
// Start-up CPU: once the chosen top-level window has painted itself for the first time
// and the event loop comes round again, prints the CPU time (user and system, all
// threads) the process has used and ends it at once.
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sys/resource.h>

inline double startup_cpu_ms()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3) +
           (double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-3);
}

class StartupWatch : public QObject {
public:
    explicit StartupWatch(std::function<bool(QWidget*)> is_main) : is_main_(std::move(is_main)) {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && !done_ && o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            if (w->isWindow() && is_main_(w)) {
                done_ = true;
                QTimer::singleShot(0, [] {
                    std::printf("startup-cpu-ms %.3f\n", startup_cpu_ms());
                    std::fflush(stdout);
                    std::_Exit(0);
                });
            }
        }
        return false;
    }

private:
    std::function<bool(QWidget*)> is_main_;
    bool done_ = false;
};

inline void startup_watch_install(std::function<bool(QWidget*)> is_main)
{
    qApp->installEventFilter(new StartupWatch(std::move(is_main)));
}
