#pragma once
// One watch step of either family's firmware file (at most every 300 ms): the file
// state and its lamp, and the reload of a changed file on the fourth step that sees
// it changed, never while a programming run reads the image.
#include <string>

#include "core/Clock.h"
#include "flash/Fwimg.h"

template <class Img>
void fw_watch_step(Img& img, const std::string& path, bool run_active, void (*load)(const std::string&, bool),
                   void (*redraw_lines)())
{
    const std::int64_t now = clock_now_ms();
    if (img.watch_tick != 0 && now - img.watch_tick <= 300)
        return;
    img.watch_tick = now;
    const std::int32_t age = fw_file_age(path);
    if (age != -1) {
        img.age_now = age;
        if (img.age_load != img.age_now && img.file_state != 2) {
            img.file_state = 2;
            redraw_lines();
        } else if (img.age_load == img.age_now && img.file_state != 3) {
            img.file_state = 3;
            redraw_lines();
        }
        img.shown_state = img.file_state;
        if (img.watch_started && img.age_now == img.age_read) {
            img.change_count = 0;
            return;
        }
        if (run_active)
            return;  // the link thread reads the image: reload after the run
        if (!img.watch_started) {
            img.watch_started = 1;
            load(path, false);
            return;
        }
        if (img.change_count < 3) {
            ++img.change_count;
        } else {
            img.change_count = 0;
            load(path, false);
        }
        return;
    }
    img.age_load = 0;
    img.age_now = 0;
    img.file_state = path.empty() ? 0 : 1;
    if (img.file_state != img.shown_state) {
        img.shown_state = img.file_state;
        redraw_lines();
    }
}
