#pragma once
// Runtime values of a KX2 drive that the dictionaries describe (not part of the
// image): live values polled into this record, each followed by its landing
// field, the EtherCAT register mirror and the Profinet identification block.
#include "model/KX2rt_gen.h"

// Copy-out helpers for the link code and the pages.
#include <cstring>
template <class T>
T KX2rt_get(const void* field)
{
    T v;
    std::memcpy(&v, field, sizeof v);
    return v;
}
