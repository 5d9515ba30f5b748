#pragma once
// The maximum and minimum edits of one scale, enabled together while the scale is
// fixed and greyed together while it is automatic (scope window, trace viewer, cam
// editor).
#include <cstdint>

#include "controls/MemoUpDwx.h"

template <class T>
void fz_cmp_enable_edit_pair(std::uint8_t flag, MemoUpDwx<T>* max, MemoUpDwx<T>* min)
{
    for (MemoUpDwx<T>* e : {max, min}) {
        if (!e)
            continue;
        if (flag)
            e->enable();
        else
            e->disable();
    }
}
