#include "model/Kx2init.h"

#include <cstring>

#include "core/Bytes.h"
#include "core/Setdat.h"
#include "model/Kx2rt.h"
#include "model/Kx2size.h"
#include "model/Kx2tables.h"

_Drv_Id KX2drv_id[3] = {
    {4, "KESTA VEX", 0, 0, 1, {}},
    {6, "BRANOL VEX", 0, 0, 1, {}},
    {7, "QEM", 0, 0, 1, {}},
};
_Drv_Id* KX2drv_id_cur = &KX2drv_id[1];

const std::uint8_t KX2par_version[2] = {4, 11};

void KX2ver_set_id_version()
{
    for (_Drv_Id& id : KX2drv_id) {
        id.ver_major = KX2par_version[0];
        id.ver_minor = KX2par_version[1];
    }
}

void KX2drv_id_select(unsigned line)
{
    KX2drv_id_cur = &KX2drv_id[line < 3 ? line : 0];
}

unsigned KX2init_product_line()
{
    unsigned line = (SetDat.kx2_flags >> 3) & 3u;
    return line < 3 ? line : 0;
}

namespace {
// Writers relative to a section that starts at image offset `base`.
struct Sec {
    std::uint8_t* s;
    unsigned base;
    void u8(unsigned off, std::uint8_t v) const { s[off - base] = v; }
    void u16(unsigned off, std::uint16_t v) const { wr_le16(s + off - base, v); }
    void u32(unsigned off, std::uint32_t v) const { wr_le32(s + off - base, v); }
    void clear(unsigned off, unsigned n) const { std::memset(s + off - base, 0, n); }
    void bits_clear(unsigned off, std::uint8_t mask) const { s[off - base] &= std::uint8_t(~mask); }
    void bits_set(unsigned off, std::uint8_t mask) const { s[off - base] |= mask; }
    std::uint8_t get8(unsigned off) const { return s[off - base]; }
    std::uint16_t get16(unsigned off) const { return rd_le16(s + off - base); }
};
}

void KX2init_head(std::uint8_t* s)
{
    s[2] = KX2par_version[0];
    s[3] = KX2par_version[1];
    s[4] = 0;
}

namespace {
unsigned valid_line(unsigned line) { return line < 3 ? line : 0; }

void drive_block(std::uint8_t* s, std::uint8_t drive_size, unsigned line, const _Size_List& l);
void can_block(std::uint8_t* s, std::uint8_t n);
void prfdrv_block(std::uint8_t* s, unsigned line);

// The whole image of a line with the given size list; the CANopen identity values
// outside the image are left alone.
void fill_image(_Kx2_Par* p, std::uint8_t drive_size, std::uint8_t voltage_class, unsigned line,
                const _Size_List& sizes)
{
    std::uint8_t* b = p->raw;
    std::memset(b, 0, sizeof(_Kx2_Par));
    b[1] = drive_size;
    b[56] = std::uint8_t((b[56] & ~0x06u) | ((voltage_class & 3u) << 1));
    KX2init_head(b);
    drive_block(b + 28, drive_size, line, sizes);
    KX2init_comm_block(b + 88);
    KX2init_control_block(b + 140);
    KX2init_motor_block(b + 196);
    KX2init_axis_block(b + 1280, voltage_class);
    KX2init_speed_block(b + 1544);
    KX2init_homing_block(b + 1624);
    KX2init_gear_block(b + 1664);
    KX2init_pos_block(b + 1728);
    KX2init_cam_block(b + 3108);
    KX2init_torque_block(b + 5364);
    KX2mdb_init_block(b + 6384);
    can_block(b + 6472, b[100]);
    KX2can_init_ds402(b + 7084);
    prfdrv_block(b + 7328, line);
}
}  // namespace

void KX2init_voltage_limits(std::uint8_t* s) { KX2init_voltage_limits(s, KX2init_product_line()); }

void KX2init_voltage_limits(std::uint8_t* s, unsigned line)
{
    Sec d{s, 28};
    unsigned cls = (d.get8(56) >> 1) & 3u;
    if (valid_line(line) == 0) {
        d.u16(38, 80); d.u16(40, 5); d.u16(42, 15); d.u16(44, 5);
    } else if (cls == 0) {
        d.u16(38, 410); d.u16(40, 10); d.u16(42, 225); d.u16(44, 10);
    } else {
        d.u16(38, 825); d.u16(40, 10); d.u16(42, 450); d.u16(44, 10);
    }
}

void KX2init_drive_block(std::uint8_t* s, std::uint8_t drive_size)
{
    drive_block(s, drive_size, KX2init_product_line(), KX2size_active);
}

void KX2init_drive_block(std::uint8_t* s, std::uint8_t drive_size, unsigned line)
{
    drive_block(s, drive_size, valid_line(line), KX2size_list_of_line(valid_line(line)));
}

namespace {
void drive_block(std::uint8_t* s, std::uint8_t drive_size, unsigned line, const _Size_List& l)
{
    Sec d{s, 28};
    d.u16(28, 1000); d.u16(30, 500); d.u16(32, 1); d.u16(34, 8); d.u16(36, 20);
    KX2init_voltage_limits(s, line);
    d.u16(46, 10);
    // Over-temperature threshold of the size record for the voltage class; a class
    // above 1 takes the class-1 value, a size outside the list the first record's.
    unsigned cls = (d.get8(56) >> 1) & 3u;
    const _Size_Rec& r = l.table[drive_size < l.count ? drive_size : 0];
    d.u16(48, r.t_max[cls == 0 ? 0 : 1]);
    d.u16(50, 600); d.u16(52, 100); d.u16(54, 100);
    d.u16(56, std::uint16_t((d.get16(56) | 1u) & 7u));
    d.u16(60, 50); d.u16(62, 50); d.u16(64, 50); d.u16(66, 50);
}
}  // namespace

void KX2init_comm_block(std::uint8_t* s)
{
    Sec d{s, 88};
    d.u16(88, 0);   // fieldbus flags: no option active
    d.u16(92, 1); d.u16(94, 1); d.u16(96, 4); d.u16(98, 100); d.u16(100, 1);
    d.u16(104, 100); d.u16(106, 1); d.u16(110, 3);
    d.u32(112, 0xC0A8010Au);   // 192.168.1.10, first octet in the top byte
}

void KX2init_control_block(std::uint8_t* s)
{
    Sec d{s, 140};
    d.u16(140, 0);
    for (unsigned off = 142; off <= 156; off += 2)
        d.u16(off, 0);
    for (unsigned off = 172; off <= 176; off += 2)
        d.u16(off, 0);
    d.u16(142, 1); d.u16(144, 3); d.u16(152, 4);
    d.u16(158, 0xFFFF);
    d.u32(164, 32768);
    d.u16(168, 5);
}

void KX2init_motor_block(std::uint8_t* s)
{
    Sec d{s, 196};
    d.u32(200, 10000); d.u32(204, 1024); d.u16(208, 12); d.u16(212, 3);
    d.bits_set(216, 0x80); d.bits_clear(216, 0x42);
    d.u8(217, std::uint8_t((d.get8(217) & ~3u) | 2u));
    d.u16(220, 3000); d.u16(222, 100); d.u16(224, 200); d.u16(226, 100); d.u16(228, 60);
    d.u16(230, 20); d.u16(232, 2); d.u16(234, 120); d.u16(236, 1200); d.u16(238, 200);
    d.u16(240, 20); d.u16(244, 80);
    d.clear(248, 272);
    static const std::uint16_t foc[] = {
        /*520*/ 1000, 100, 80, 100, 0, 1000, 400, 500, 100, 20, 1000, 2000, 200, 1, 500, 850, 1000,
        /*554*/ 100, 200, 400, 600, 0, 0, 0, 0,
        /*570*/ 0, 250, 500, 750, 1000, 0, 250, 500, 750, 1000,
        /*590*/ 9200, 2000, 300, 500, 100, 100, 500, 500, 1200, 200, 1200, 200, 1200, 100, 1000, 50};
    static_assert(sizeof(foc) / 2 == 51);
    for (unsigned i = 0; i < 51; ++i) {
        if (i == 4)   // 528 is not among the defaults
            continue;
        d.u16(520 + 2 * i, foc[i]);
    }
}

void KX2init_axis_block(std::uint8_t* s, std::uint8_t voltage_class)
{
    Sec d{s, 1280};
    std::memcpy(s, "Axis 1", 7);
    d.bits_clear(1360, 0x03);
    d.u16(1292, 100); d.u16(1294, 90); d.u16(1296, 1);
    bool c0 = (voltage_class & 3u) == 0;
    d.u16(1298, c0 ? 390 : 790); d.u16(1300, c0 ? 30 : 50);
    d.u32(1304, 1); d.u32(1308, 1); d.u32(1312, 65536); d.u32(1316, 60);
    d.u32(1320, 65536); d.u32(1324, 60);
    d.u32(1328, 100); d.u32(1332, std::uint32_t(-100));
    d.u32(1336, 10000); d.u32(1340, 10000); d.u32(1344, 910); d.u32(1348, 100);
    d.u16(1352, 200); d.u16(1354, 200); d.u16(1356, 10); d.u16(1358, 200);
    d.bits_set(1362, 0x4A); d.bits_clear(1362, 0x85);
    d.bits_set(1363, 0x02); d.bits_clear(1363, 0x01);
    static const std::uint16_t loop[] = {
        /*1364*/ 1000, 300, 20, 200, 100, 5000, 2000, 220, 9500, 20, 200, 200, 1000, 4,
        /*1392*/ 5, 0, 1, 2, 3000};
    for (unsigned i = 0; i < sizeof(loop) / 2; ++i)
        d.u16(1364 + 2 * i, loop[i]);
    d.clear(1402, 16);
    d.u16(1418, 0); d.u16(1420, 2000); d.u16(1422, 2000);
    d.clear(1424, 32);
    d.u32(1456, 0); d.u16(1460, 50); d.u16(1462, 100);
    d.u32(1468, 1); d.u32(1472, 1);
    d.u16(1480, 5);
    for (unsigned off = 1490; off <= 1502; off += 2)
        d.u16(off, 1);
    d.u16(1504, 0); d.u16(1506, 1000); d.u16(1508, 1000);
    d.u32(1512, 1024);
}

void KX2init_speed_block(std::uint8_t* s)
{
    Sec d{s, 1544};
    d.u32(1544, 3000); d.u32(1556, 3000);
    for (unsigned off = 1568; off <= 1580; off += 4)
        d.u32(off, 1000);
    d.u32(1584, 100); d.u16(1588, 1024); d.u16(1598, 1000);
    d.bits_clear(1590, 0x1F);
}

void KX2init_homing_block(std::uint8_t* s)
{
    Sec d{s, 1624};
    d.u32(1628, 100); d.u32(1632, 10); d.u32(1636, 1000); d.u16(1640, 0);
    d.u16(1642, 700); d.u16(1644, 1000);
}

void KX2init_gear_block(std::uint8_t* s)
{
    Sec d{s, 1664};
    d.bits_set(1664, 0x01);
    d.u16(1666, 1); d.u16(1668, 1); d.u16(1670, 1); d.u16(1672, 1);
    d.u32(1676, 1024); d.u32(1680, 5000); d.u32(1684, 30000); d.u32(1688, 65536);
    d.u32(1692, 5000); d.u32(1696, 30000); d.u16(1700, 1000); d.u16(1702, 2000);
    d.u32(1704, 65536); d.u16(1708, 500);
}

void KX2init_pos_block(std::uint8_t* s)
{
    Sec d{s, 1728};
    d.u32(1732, 1000); d.u32(1736, 10000); d.u32(1740, 10000); d.u32(1744, 10000);
    d.u32(1748, 65536); d.u32(1756, 0x80000000u); d.u32(1760, 0x7FFFFFFFu);
    d.u32(1764, 65536); d.u32(1772, 3000); d.u32(1776, 910);
    d.u16(1784, 1); d.u16(1786, 100); d.u16(1790, 2); d.u16(1792, 1);
    for (unsigned e = 0; e < 64; ++e) {
        unsigned o = 1800 + 20 * e;
        d.u32(o, 0); d.u32(o + 4, 1000); d.u32(o + 8, 10000); d.u32(o + 12, 10000);
        d.u16(o + 16, 0); d.u16(o + 18, 0);
    }
    d.bits_clear(1780, 0x03);
}

void KX2init_cam_block(std::uint8_t* s)
{
    Sec d{s, 3108};
    d.u32(3112, 10000); d.u32(3124, 65536); d.u32(3128, 65536);
    d.u32(3132, 65536); d.u32(3136, 500); d.u32(3140, 10000);
    d.u32(3144, 65536); d.u32(3148, 500); d.u32(3152, 10000);
    d.u32(3156, 10000); d.u32(3160, 10000);
    d.bits_clear(3164, 0x1F);
    d.u8(3166, 0xFF);
    d.u16(3170, 2); d.u16(3174, 1); d.u16(3176, 1);
    for (unsigned off = 3180; off <= 3240; off += 4)
        d.u32(off, 10000);
    for (unsigned off = 3244; off <= 3258; off += 2)
        d.u16(off, 1);
    for (unsigned off = 3260; off <= 3274; off += 2)
        d.u16(off, 64);
    d.clear(3276, 2048);
}

void KX2init_torque_block(std::uint8_t* s)
{
    Sec d{s, 5364};
    d.u16(5364, 1); d.u16(5366, 1000); d.u16(5368, 0); d.u16(5370, 0);
}

void KX2mdb_init_block(std::uint8_t* s)
{
    Sec d{s, 6384};
    d.u32(6384, 1000); d.u32(6388, 1000); d.u32(6392, 1000); d.u32(6396, 1000);
    d.u16(6400, 1000); d.u16(6402, 0); d.u16(6404, 0);
    d.bits_clear(6406, 0x01); d.bits_set(6408, 0x20);
    d.u16(6410, 1); d.u16(6412, 1);
    d.u16(6418, 7); d.u16(6420, 8); d.u16(6422, 9);
    d.u16(6430, 0xFFFF);
}

void KX2can_init_ident()
{
    KX2rt.can_device_type = 0x00020192u;
    KX2rt.can_cob_sync = 0x80u;
    KX2rt.can_vendor_id = KX2CAN_VENDOR_ID;
    KX2rt.can_product_code = 0;
    KX2rt.can_revision = 0;
    KX2rt.can_serial = 0;
    std::memset(KX2rt.can_store, 0, sizeof KX2rt.can_store);
}

void KX2can_init_block(std::uint8_t* s, std::uint8_t n)
{
    can_block(s, n);
    KX2can_init_ident();
}

namespace {
void can_block(std::uint8_t* s, std::uint8_t n)
{
    Sec d{s, 6472};
    d.u8(6472, 0);
    d.clear(6476, 36);
    d.u16(6512, 1000); d.u8(6514, 5);
    d.u32(6516, 0x80u + n); d.u32(6520, 0x600u + n); d.u32(6524, 0x580u + n);
    for (unsigned i = 0; i < 4; ++i) {
        d.u32(6528 + 8 * i, 0x200u + 0x100u * i + n);
        d.u8(6532 + 8 * i, 0);
        unsigned t = 6704 + 12 * i;
        d.u32(t, 0x180u + 0x100u * i + n);
        d.u16(t + 4, 0); d.u16(t + 6, 0); d.u8(t + 8, 0); d.u8(t + 9, 0);
    }
    struct Map {
        unsigned at;
        std::uint32_t e[3];
        std::uint8_t count;
    };
    static const Map maps[] = {
        {6560, {0x60400010, 0x60420010, 0x607C0020}, 3},
        {6596, {0x607A0020, 0x60810020, 0}, 2},
        {6632, {0x60830020, 0, 0}, 0},
        {6668, {0x60C10120, 0x60840020, 0}, 1},
        {6752, {0x60410010, 0x60610008, 0x10010008}, 3},
        {6788, {0x60620020, 0x60640020, 0}, 2},
        {6824, {0x60430010, 0x60440010, 0}, 2},
        {6860, {0x60FD0020, 0, 0}, 1},
    };
    for (const Map& m : maps) {
        d.clear(m.at, 32);
        for (unsigned k = 0; k < 3; ++k)
            d.u32(m.at + 4 * k, m.e[k]);
        d.u8(m.at + 32, m.count);
    }
    d.u8(6896, 1); d.u8(6897, 2); d.u8(6898, 3); d.u8(6899, 4);
    d.u16(6900, 0x1600); d.u8(6908, 1);
    d.u16(6910, 0x1A00); d.u8(6918, 1);
    d.u16(6920, 0); d.u32(6924, 1000000); d.u16(6928, 7); d.u32(6932, 500000);
    d.u32(6936, 100000); d.u32(6940, 20000); d.u32(6944, 1000000); d.u32(6948, 0);
    std::memcpy(s + (6952 - 6472), s + (6920 - 6472), 32);
}
}  // namespace

void KX2can_init_ds402(std::uint8_t* s)
{
    Sec d{s, 7084};
    d.u16(7084, 1); d.u16(7086, 0);
    d.u32(7092, 0); d.u32(7096, 5000); d.u32(7100, 1000); d.u16(7104, 1);
    d.u32(7108, 1000); d.u16(7112, 1); d.u32(7116, 1000); d.u32(7120, 1000);
    d.u8(7128, 2);
    d.u16(7130, 20); d.u16(7132, 500); d.u16(7134, 20); d.u16(7136, 500);
    d.u16(7138, 3); d.u32(7140, 1000);
    d.u8(7147, 0xAC); d.u8(7149, 0xA4); d.u8(7151, 0xA3);
    d.u8(7168, 20); d.u8(7169, std::uint8_t(-3));
    d.u32(7172, 1); d.u32(7176, 1); d.u32(7180, 3000);
    d.bits_clear(7185, 0x07); d.u8(7186, 0x5A);
    d.u16(7190, 1000); d.u32(7196, 20); d.u16(7200, 200);
    d.bits_set(7202, 0x0F);
    d.u8(7204, 0); d.u8(7205, 1); d.u8(7206, 2); d.u8(7207, 0); d.u8(7208, 0);
}

void KX2prfdrv_init_block(std::uint8_t* s) { prfdrv_block(s, KX2init_product_line()); }

void KX2prfdrv_init_block(std::uint8_t* s, unsigned line) { prfdrv_block(s, valid_line(line)); }

namespace {
void prfdrv_block(std::uint8_t* s, unsigned line)
{
    Sec d{s, 7328};
    d.u16(7328, 1); d.u16(7332, 7); d.u16(7334, 1); d.u16(7336, 0); d.u16(7338, 0);
    for (unsigned off = 7340; off <= 7360; off += 4)
        d.u32(off, 100000);
    d.u16(7364, 0); d.u16(7366, 100); d.u16(7368, 3000); d.u16(7370, 0);
    d.u32(7372, 0); d.u16(7376, 0);
    d.bits_set(7378, 0x03); d.u8(7380, 0x5A);
    d.u8(7381, 0); d.u8(7382, 1); d.u8(7383, 2);
    static const char* const station[3] = {"kestavex", "branolvex", "QEM"};
    const char* name = station[valid_line(line)];
    d.clear(7740, 32);
    std::memcpy(s + (7740 - 7328), name, std::strlen(name) + 1);
    const _Prf_Telegram& t = KX2prfdrv_telegrams;
    d.clear(7772, 96);
    for (unsigned i = 0; i < t.setpoint_bytes / 2u; ++i)
        d.u16(7772 + 2 * i, t.setpoint[i]);
    for (unsigned i = 0; i < t.actual_bytes / 2u; ++i)
        d.u16(7820 + 2 * i, t.actual[i]);
    d.u16(7868, std::uint16_t(t.setpoint_bytes / 2u));
    d.u16(7870, std::uint16_t(t.actual_bytes / 2u));
    d.u16(7874, 14745); d.u16(7876, 200);
    d.u8(7878, 0); d.u8(7879, 0);
    d.u16(7880, 20); d.u16(7882, 50); d.u16(7884, 20); d.u16(7886, 50); d.u16(7888, 1);
    d.u16(7890, 250);
    d.bits_set(7892, 0x1C);
}
}  // namespace

void KX2init_axis_blocks(_Kx2_Par* p, std::uint8_t drive_size, std::uint8_t voltage_class)
{
    fill_image(p, drive_size, voltage_class, KX2init_product_line(), KX2size_active);
    KX2can_init_ident();
}

void KX2init_axis_blocks_line(_Kx2_Par* p, std::uint8_t drive_size, std::uint8_t voltage_class, unsigned line)
{
    line = valid_line(line);
    fill_image(p, drive_size, voltage_class, line, KX2size_list_of_line(line));
}
