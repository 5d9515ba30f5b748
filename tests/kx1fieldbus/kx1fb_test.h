/*
 * Turns the frames waiting in the KX1 transmit queue into values a test can compare, and starts
 * each test from a known set of images, link flags and edit state. drain() empties the queue, and
 * both writes() and list_read() go through it, so one call to either consumes everything queued,
 * including frames it does not report. The byte helpers reach into an image by offset. State that
 * a page should show on creation must be in the globals before make(), which builds the page and
 * refreshes it once.
 */
#pragma once
// The fixture of the KX1 fieldbus page tests on the KX1 link's queue (no drive answers):
// what the pages queue (writes, list reads), image access, and a page made for an image.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <cstring>
#include <memory>
#include <mutex>

#include "controls/Descpage.h"
#include "controls/MemoUpDwx.h"
#include "controls/Utxgraph.h"
#include "core/Globvar.h"
#include "kx1/fieldbus/KX1fieldbus.h"
#include "link/Sercom.h"
#include "model/Kx1busx.h"
#include "platform/Ucontrols.h"
#include "platform/Uix.h"
#include "testutil.h"

namespace {
// index and value stay 0 unless the command is 4; bytes keeps the whole frame, starting with its
// length byte.
struct Sent {
    std::uint8_t cmd;
    std::uint16_t index;
    std::uint32_t value;
    std::vector<std::uint8_t> bytes;
};
inline std::vector<Sent> drain()
{
    std::vector<Sent> out;
    while (KX1ser_queue_count() > 0) {
        _Kx1_Tx_Node n;
        KX1ser_queue_next(n);
        Sent s{n.bytes[1], 0, 0, std::vector<std::uint8_t>(n.bytes, n.bytes + n.bytes[0])};
        if (s.cmd == 4) {
            // Multi-byte fields travel high byte first: 10h, 0Ch at offsets 2 and 3 give index
            // 100Ch, and the value is in bytes 6 to 9.
            s.index = std::uint16_t(n.bytes[2] << 8 | n.bytes[3]);
            s.value = std::uint32_t(n.bytes[6]) << 24 | std::uint32_t(n.bytes[7]) << 16 | n.bytes[8] << 8 | n.bytes[9];
        }
        out.push_back(s);
        // The frame stays at the head of the queue until it is popped, so without this the loop
        // would not end.
        KX1ser_queue_pop();
    }
    return out;
}
inline std::vector<std::pair<std::uint16_t, std::uint32_t>> writes()
{
    std::vector<std::pair<std::uint16_t, std::uint32_t>> w;
    for (const Sent& s : drain())
        if (s.cmd == 4)
            w.emplace_back(s.index, s.value);
    return w;
}
// The indexes of the first queued list read (command 30).
inline std::vector<std::uint16_t> list_read()
{
    for (const Sent& s : drain())
        if (s.cmd == 30) {
            std::vector<std::uint16_t> idx;
            // Entries are three bytes long from offset 3, index first, and the low six bits of
            // byte 2 give their number. With a count of 2, i takes 3 and 6 and the loop stops once
            // idx holds two.
            for (std::size_t i = 3; i + 2 < s.bytes.size() - 2 + 1 && idx.size() < (s.bytes[2] & 0x3Fu); i += 3)
                idx.push_back(std::uint16_t(s.bytes[i] << 8 | s.bytes[i + 1]));
            return idx;
        }
    return {};
}

inline std::uint8_t* img(int k) { return kx1par_bytes(Qx.kx1.par[k]); }
template <class T>
T get(int k, std::size_t off)
{
    T v;
    // Copying bytes works at any offset, aligned for T or not.
    std::memcpy(&v, img(k) + off, sizeof v);
    return v;
}
// T follows from the argument, so its type sets how many bytes are overwritten: a plain int writes
// four. Cast the value for a narrower field.
template <class T>
void put(int k, std::size_t off, T v)
{
    std::memcpy(img(k) + off, &v, sizeof v);
}

class Kx1Fieldbus : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDat.language = 1;
        SetDat.family = 0;  // the KX1 drive: its dictionary decides what may be edited
        // Image 4 is where pages pick up polled values, so it is cleared along with the drive and
        // file images.
        for (int k : {0, 1, 4})
            Qx.kx1.par[k] = _Kx1_Par{};
        // This has to follow the loop above, which overwrites bus_type with the rest of the image.
        bus(1);
        Qx.kx1.link.main_state = 0;
        Qx.kx1.link.tx_state = 2;
        Qx.kx1.link.flags = KX1_LINK_CONNECTED | KX1_LINK_IDENTIFIED | KX1_LINK_COMPATIBLE;
        Qx.kx1.link.image_flags = KX1_IMG_READY;
        Qx.kx1.link.link_mode = 1;
        Qx.kx1.main.edit_state = 0x01;
        {
            // No status of a drive served before: the pages read the state from it.
            std::lock_guard<std::mutex> g(Qx.kx1.link.rec_lock);
            Qx.kx1.link.stat = {};
        }
        // The queue is global and may still hold frames from an earlier test.
        KX1ser_queue_clear();
    }
    void TearDown() override { KX1ser_queue_clear(); }
    void bus(std::uint16_t b)
    {
        for (int k : {0, 1})
            Qx.kx1.par[k].bus_type = b;
    }
    // The caller owns the page. The downcast is unchecked, so the factory must be one that creates
    // a Descpage.
    std::unique_ptr<Descpage> make(Vpage* (*factory)(const _Page_Node*, int), int image = 0)
    {
        Qx.kx1.cur_image = std::uint16_t(image);
        auto page = std::unique_ptr<Descpage>(static_cast<Descpage*>(factory(nullptr, image)));
        page->refresh_all();
        return page;
    }
    template <class W>
    static W* find(Descpage* p, const char* name)
    {
        // A missing name records a failure but the test goes on with a null pointer.
        W* w = p->findChild<W*>(QString::fromUtf8(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    static QString text(Descpage* p, const char* name)
    {
        QWidget* w = p->findChild<QWidget*>(QString::fromUtf8(name));
        if (auto* l = qobject_cast<QLabel*>(w))
            return l->text();
        if (auto* u = qobject_cast<Upanel*>(w))
            return u->caption();
        // Returned both for a missing widget and for one that is neither a label nor a panel,
        // since qobject_cast accepts null.
        return QStringLiteral("<none>");
    }
    TestClock clock;
};
}  // namespace
