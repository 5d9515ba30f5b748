// Both simulated drives read their requests with the checked frame reader: a request
// cut short does nothing, the whole one does what it asks. The requests are exactly
// as long as their bytes, so a read past the end shows under the address sanitizer.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "sim/Kx1sim.h"
#include "sim/Kx2sim.h"
#include "testutil.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

struct Kx2Case {
    const char* what;
    std::uint8_t cmd;
    Bytes payload;
    std::function<bool(const Kx2Sim&)> done;  // the whole request's effect is there
};

// Sends the request cut to its first n bytes (the head bytes keep their command).
void send_cut(Kx2Sim& s, const Kx2Frame& whole, std::size_t n)
{
    Bytes cut(whole.begin(), whole.begin() + std::ptrdiff_t(n));
    int delay = 0;
    s.handle(cut.data(), int(cut.size()), &delay);
}
}  // namespace

TEST(SimRequests, Kx2CutRequestsDoNothing)
{
    const Kx2Case cases[] = {
        {"parameter write",
         4,
         {0x34, 0x12, 0x01, 0x20, 1, 2, 3, 4},
         [](const Kx2Sim& s) { return s.objects.count(0x123401) == 1 || s.last_write.size() == 8; }},
        {"block write",
         6,
         {0x00, 0x10, 0x00, 0x02, 0x00, 0xAA, 0xBB},
         [](const Kx2Sim& s) { return s.image[16] == 0xAA && s.image[17] == 0xBB; }},
        {"command", 8, {3, 1, 0}, [](const Kx2Sim& s) { return s.handovers.size() == 1 && s.handovers[0] == 1; }},
        {"pc flags", 8, {10, 0x21, 0x43}, [](const Kx2Sim& s) { return s.pc_flags == 0x4321; }},
    };
    for (const auto& c : cases) {
        Kx2Sim s(0);
        const Kx2Frame whole = Kx2Sim::frame(c.cmd, c.payload);
        const Bytes image(s.image, s.image + sizeof s.image);
        for (std::size_t n = 2; n < whole.size(); ++n) {
            send_cut(s, whole, n);
            EXPECT_EQ(Bytes(s.image, s.image + sizeof s.image), image) << c.what << " cut to " << n;
            EXPECT_TRUE(s.objects.empty()) << c.what << " cut to " << n;
            EXPECT_TRUE(s.last_write.empty()) << c.what << " cut to " << n;
            EXPECT_TRUE(s.handovers.empty()) << c.what << " cut to " << n;
            EXPECT_EQ(s.pc_flags, 0) << c.what << " cut to " << n;
        }
        send_cut(s, whole, whole.size());
        EXPECT_TRUE(c.done(s)) << c.what;
    }
}

TEST(SimRequests, Kx2ListReadAnswersOnlyTheKeysTheRequestHolds)
{
    Kx2Sim s(0);
    s.objects[0x123401] = {9, 8};
    s.objects[0x567802] = {7};
    int delay = 0;
    // a list of three keys of which the request holds two and a half
    const Kx2Frame list = Kx2Sim::frame(30, {3, 0, 0x34, 0x12, 0x01, 0x78, 0x56, 0x02, 0x78, 0x56});
    auto r = s.handle(list.data(), int(list.size()), &delay);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(Bytes(r[0].begin() + 2, r[0].end()), (Bytes{3, 0, 0, 0, 9, 8, 7}));
}

TEST(SimRequests, Kx1CutRequestsAreNotAnswered)
{
    struct Case {
        const char* what;
        std::uint8_t cmd;
        Bytes payload;
    };
    const Case cases[] = {
        {"block read", 3, {0x00, 0x10, 4}},
        {"parameter write", 4, {0x03, 0x00, 0x00, 0x11, 0, 0, 0, 6}},
        {"block write", 6, {0x00, 0x10, 2, 0, 0xAA, 0xBB}},
        {"query", 7, {3}},
        {"object list", 30, {0x01, 0x00, 0x10, 0x00}},
    };
    for (const auto& c : cases) {
        Kx1Sim s;
        const Bytes image(s.image, s.image + sizeof s.image);
        const std::size_t fixed = c.cmd == 6 ? 4 : c.cmd == 30 || c.cmd == 7 ? 1 : c.payload.size();
        for (std::size_t n = 0; n < fixed; ++n) {
            const Bytes req = kx1sim_frame(c.cmd, Bytes(c.payload.begin(), c.payload.begin() + std::ptrdiff_t(n)));
            EXPECT_TRUE(s.handle(req.data(), req.size(), nullptr).empty()) << c.what << " cut to " << n;
            EXPECT_EQ(Bytes(s.image, s.image + sizeof s.image), image) << c.what << " cut to " << n;
        }
        const Bytes req = kx1sim_frame(c.cmd, c.payload);
        EXPECT_FALSE(s.handle(req.data(), req.size(), nullptr).empty()) << c.what;
    }
    // A block write whose data the request does not hold writes nothing, but is answered.
    Kx1Sim s;
    const Bytes image(s.image, s.image + sizeof s.image);
    const Bytes req = kx1sim_frame(6, {0x00, 0x10, 3, 0, 0xAA, 0xBB});
    EXPECT_FALSE(s.handle(req.data(), req.size(), nullptr).empty());
    EXPECT_EQ(Bytes(s.image, s.image + sizeof s.image), image);
    const Bytes whole = kx1sim_frame(6, {0x00, 0x10, 2, 0, 0xAA, 0xBB});
    s.handle(whole.data(), whole.size(), nullptr);
    EXPECT_EQ(s.image[16], 0xAA);
    EXPECT_EQ(s.image[17], 0xBB);
}
