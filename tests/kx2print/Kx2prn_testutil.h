#pragma once
// Fixtures of the KX2 print-list tests: the current list as plain records (shared with
// the KX1 lists), and the KX2 image fields the tests set.
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Bytes.h"
#include "core/Globvar.h"
#include "print/Print_lines_testutil.h"

inline std::uint8_t* img(int i) { return Qx.kx2.par[i].raw; }
inline void set16(int i, unsigned off, std::uint16_t v) { wr_le16(img(i) + off, v); }
inline void set32(int i, unsigned off, std::uint32_t v) { wr_le32(img(i) + off, v); }
