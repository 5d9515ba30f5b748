// Host tool: turns the object-dictionary tables (CSV) of one drive family into
// constexpr _Obj_Rec arrays, generates the family's runtime-value record, and
// writes a coverage report of how every row was established. See README.md.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Options {
    std::string family = "KX2";        // prefix of the generated names
    std::string flags_layout = "kx2";  // kx2 or kx1 bit layout of the flags byte
    std::string header_include;        // header that declares _Obj_Rec
    std::string out_cpp, out_h, out_rt, report;
    std::string rt_csv, rt_struct, rt_var;
    std::vector<std::pair<std::string, std::string>> tables;  // name, csv path
    std::map<std::string, long> expect;                       // name -> stated row count
};

struct RtField {
    std::string name, type;
    int count = 1;
    bool land = false;
    int size = 0;
    int offset = 0;
};

struct Row {
    int line = 0;
    long index = 0, sub = 0;
    bool hex_key = false;
    std::string var;
    int size = 0;
    bool sign = false;
    std::string min, max;
    int elements = 0;
    std::string dtype;
    std::string access, map, structure, half, lock, setp, valid, cb;
    std::string name[3], unit, lin_unit;
    std::string conf, stated, note;
};

const char* kCols[] = {"index",   "sub",     "var",    "size",     "sign", "min",    "max",   "elements", "dtype",
                       "access",  "map",     "struct", "half",     "lock", "setp",   "valid", "cb",       "name_it",
                       "name_en", "name_fr", "unit",   "lin_unit", "conf", "stated", "note"};
constexpr int kNumCols = sizeof(kCols) / sizeof(kCols[0]);
const std::set<std::string> kConf = {"stated", "rule", "name", "inferred", "placeholder"};

int g_errors = 0;
void fail(const std::string& where, const std::string& what)
{
    std::cerr << where << ": " << what << "\n";
    ++g_errors;
}

// One CSV record; fields may be quoted with "" doubling.
std::vector<std::string> split_csv(const std::string& line)
{
    std::vector<std::string> out;
    std::string cur;
    bool q = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (q) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                cur += '"';
                ++i;
            } else if (c == '"') {
                q = false;
            } else {
                cur += c;
            }
        } else if (c == '"') {
            q = true;
        } else if (c == ',') {
            out.push_back(cur);
            cur.clear();
        } else if (c != '\r') {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

bool parse_long(const std::string& s, long& v)
{
    if (s.empty())
        return false;
    char* end = nullptr;
    v = std::strtol(s.c_str(), &end, 0);
    return end && *end == 0;
}

std::string cstr(const std::string& s)
{
    std::string o = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            o += '\\';
            o += char(c);
        } else if (c < 0x20) {
            char b[8];
            std::snprintf(b, sizeof b, "\\%03o", c);
            o += b;
        } else {
            o += char(c);
        }
    }
    return o + "\"";
}

std::string ctext(const std::string& s) { return s.empty() ? "nullptr" : cstr(s); }

int type_size(const std::string& t)
{
    if (t == "u8" || t == "i8" || t == "char")
        return 1;
    if (t == "u16" || t == "i16")
        return 2;
    if (t == "u32" || t == "i32")
        return 4;
    return 0;
}

std::string ctype(const std::string& t)
{
    if (t == "char")
        return "char";
    return std::string("std::") + (t[0] == 'i' ? "int" : "uint") + t.substr(1) + "_t";
}

std::vector<RtField> read_runtime(const std::string& path)
{
    std::vector<RtField> out;
    std::ifstream in(path);
    if (!in) {
        fail(path, "cannot open");
        return out;
    }
    std::string line;
    int n = 0, off = 0;
    while (std::getline(in, line)) {
        ++n;
        if (n == 1 || line.empty() || line[0] == '#')
            continue;
        auto f = split_csv(line);
        if (f.size() < 4) {
            fail(path + ":" + std::to_string(n), "expected name,type,count,land");
            continue;
        }
        RtField r;
        r.name = f[0];
        r.type = f[1];
        r.count = std::atoi(f[2].c_str());
        r.land = f[3] == "1";
        r.size = type_size(r.type);
        if (r.size == 0 || r.count < 1) {
            fail(path + ":" + std::to_string(n), "bad type or count");
            continue;
        }
        r.offset = off;
        off += r.size * r.count * (r.land ? 2 : 1);
        out.push_back(r);
    }
    return out;
}

std::vector<Row> read_table(const std::string& path)
{
    std::vector<Row> rows;
    std::ifstream in(path);
    if (!in) {
        fail(path, "cannot open");
        return rows;
    }
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        if (line.empty() || line[0] == '#')
            continue;
        auto f = split_csv(line);
        if (n == 1) {
            for (int i = 0; i < kNumCols; ++i)
                if (int(f.size()) <= i || f[i] != kCols[i])
                    fail(path, std::string("header column ") + std::to_string(i + 1) + " must be " + kCols[i]);
            continue;
        }
        std::string where = path + ":" + std::to_string(n);
        if (int(f.size()) != kNumCols) {
            fail(where, "expected " + std::to_string(kNumCols) + " columns, got " + std::to_string(f.size()));
            continue;
        }
        Row r;
        r.line = n;
        long v = 0;
        if (!parse_long(f[0], r.index) || !parse_long(f[1], r.sub) || r.sub < 0 || r.sub > 255)
            fail(where, "bad index or subindex");
        r.hex_key = f[0].rfind("0x", 0) == 0 || f[0].rfind("0X", 0) == 0;
        r.var = f[2];
        if (!parse_long(f[3], v) || (v != 0 && v != 1 && v != 2 && v != 4))
            fail(where, "size must be 0, 1, 2 or 4");
        r.size = int(v);
        r.sign = f[4] == "1";
        r.min = f[5];
        r.max = f[6];
        r.elements = f[7].empty() ? 0 : std::atoi(f[7].c_str());
        r.dtype = f[8];
        r.access = f[9];
        r.map = f[10];
        r.structure = f[11];
        r.half = f[12];
        r.lock = f[13];
        r.setp = f[14];
        r.valid = f[15];
        r.cb = f[16];
        r.name[0] = f[17];
        r.name[1] = f[18];
        r.name[2] = f[19];
        r.unit = f[20];
        r.lin_unit = f[21];
        r.conf = f[22];
        r.stated = f[23];
        r.note = f[24];
        if (!kConf.count(r.conf))
            fail(where, "confidence must be stated, rule, name, inferred or placeholder");
        rows.push_back(r);
    }
    return rows;
}

struct Ctx {
    Options o;
    std::vector<RtField> rt;
    std::map<std::string, const RtField*> rt_by_name;
    std::vector<int> consts;  // constant bytes of the sub-0 rows
};

// Location code of a variable: area << 24 | offset (area 0 image 0, 1 runtime
// record, 2 constant bytes, 0xFF none).
std::string location(Ctx& c, const Row& r, const std::string& where)
{
    const std::string& v = r.var;
    long n = 0;
    if (v.empty())
        return "0xFF000000u | " + std::to_string(r.line);
    if (v[0] == '@') {
        if (!parse_long(v.substr(1), n) || n < 0 || n > 0xFFFF) {
            fail(where, "bad image offset " + v);
            return "0";
        }
        return std::to_string(n) + "u";
    }
    if (v.rfind("const:", 0) == 0) {
        if (!parse_long(v.substr(6), n) || n < 0 || n > 255) {
            fail(where, "bad constant " + v);
            return "0";
        }
        c.consts.push_back(int(n));
        return "0x02000000u | " + std::to_string(c.consts.size() - 1) + "u";
    }
    if (v.rfind("rt:", 0) == 0) {
        std::string name = v.substr(3);
        long add = 0;
        auto plus = name.find('+');
        if (plus != std::string::npos) {
            if (!parse_long(name.substr(plus + 1), add))
                fail(where, "bad runtime offset " + v);
            name = name.substr(0, plus);
        }
        auto it = c.rt_by_name.find(name);
        if (it == c.rt_by_name.end()) {
            fail(where, "unknown runtime value " + name);
            return "0";
        }
        if (add < 0 || add + std::max(r.size, 1) > it->second->size * it->second->count)
            fail(where, "runtime offset outside " + name);
        return "0x01000000u | " + std::to_string(it->second->offset + add) + "u";
    }
    fail(where, "variable must be @offset, rt:name or const:N");
    return "0";
}

std::string limits(const Row& r, bool is_max, const std::string& where)
{
    const std::string& s = is_max ? r.max : r.min;
    long v = 0;
    if (!s.empty()) {
        if (!parse_long(s, v) || v < -2147483648L || v > 2147483647L)
            fail(where, "range value must be a signed 32-bit number: " + s);
        return std::to_string(v);
    }
    // Full range of the type when no range is given.
    long lo = 0, hi = 0;
    switch (r.size) {
    case 1:
        lo = r.sign ? -128 : 0;
        hi = r.sign ? 127 : 255;
        break;
    case 2:
        lo = r.sign ? -32768 : 0;
        hi = r.sign ? 32767 : 65535;
        break;
    case 4:
        lo = r.sign ? -2147483648L : 0;
        hi = 2147483647L;
        break;  // the record's limits are signed
    default:
        lo = 0;
        hi = r.elements;
        break;
    }
    return std::to_string(is_max ? hi : lo);
}

int dtype_of(const Row& r, const Options& o, const std::string& where)
{
    long v = 0;
    if (!r.dtype.empty()) {
        if (!parse_long(r.dtype, v))
            fail(where, "bad data type");
        return int(v);
    }
    if (o.flags_layout == "kx1")
        return 0;
    switch (r.size) {
    case 1: return r.sign ? 2 : 5;
    case 2: return r.sign ? 3 : 6;
    case 4: return r.sign ? 4 : 7;
    default: return r.elements ? 9 : 0;
    }
}

int attr_of(const Row& r, const std::string& where)
{
    int a = (r.size & 7) << 5;
    a |= (r.access == "ro" ? 2 : 3) << 3;
    if (!r.access.empty() && r.access != "ro" && r.access != "rw")
        fail(where, "access must be rw or ro");
    if (r.map == "1")
        a |= 4;
    if (r.structure == "arr")
        a |= 1;
    else if (r.structure == "rec")
        a |= 2;
    else if (r.structure == "txt")
        a |= 3;
    else if (!r.structure.empty() && r.structure != "var")
        fail(where, "struct must be var, arr, rec or txt");
    return a;
}

int flags_of(const Row& r, const Options& o, const std::string& where)
{
    int half = r.half == "hi" ? 1 : r.half == "lo" ? 2 : 0;
    if (!r.half.empty() && !half)
        fail(where, "half must be hi or lo");
    int lock = r.lock.empty() ? 0 : std::atoi(r.lock.c_str()) & 3;
    if (o.flags_layout == "kx1")
        return half | lock << 2 | (r.sign ? 0x10 : 0);
    int f = half << 1 | lock << 3 | (r.sign ? 0x20 : 0);
    if (r.setp == "1")
        f |= 1;
    if (r.valid != "0")
        f |= 0x40;
    return f;
}

std::string ident(const std::string& table) { return table; }

}  // namespace

int main(int argc, char** argv)
{
    Ctx c;
    Options& o = c.o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto val = [&](const char* key) -> bool {
            std::string k = std::string(key) + "=";
            return a.rfind(k, 0) == 0;
        };
        auto rest = [&]() { return a.substr(a.find('=') + 1); };
        if (val("--family"))
            o.family = rest();
        else if (val("--flags"))
            o.flags_layout = rest();
        else if (val("--include"))
            o.header_include = rest();
        else if (val("--out-cpp"))
            o.out_cpp = rest();
        else if (val("--out-h"))
            o.out_h = rest();
        else if (val("--out-rt"))
            o.out_rt = rest();
        else if (val("--report"))
            o.report = rest();
        else if (val("--runtime"))
            o.rt_csv = rest();
        else if (val("--rt-struct"))
            o.rt_struct = rest();
        else if (val("--rt-var"))
            o.rt_var = rest();
        else if (val("--table")) {
            // name:count=path
            std::string r = rest();
            auto eq = r.find('=');
            auto colon = r.find(':');
            if (eq == std::string::npos || colon == std::string::npos || colon > eq) {
                std::cerr << "--table=name:count=file.csv\n";
                return 2;
            }
            std::string name = r.substr(0, colon);
            o.expect[name] = std::atol(r.substr(colon + 1, eq - colon - 1).c_str());
            o.tables.push_back({name, r.substr(eq + 1)});
        } else {
            std::cerr << "unknown argument " << a << "\n";
            return 2;
        }
    }
    if (o.out_cpp.empty() || o.out_h.empty() || o.header_include.empty()) {
        std::cerr << "usage: dictgen --family=KX2 --include=model/Kx2busx.h --out-cpp=F --out-h=F "
                     "[--runtime=rt.csv --rt-struct=_Kx2_Rt --rt-var=KX2rt --out-rt=F] [--report=F] "
                     "--table=name:rows=file.csv ...\n";
        return 2;
    }

    // Runtime record.
    std::ostringstream rt;
    if (!o.rt_csv.empty()) {
        c.rt = read_runtime(o.rt_csv);
        for (const RtField& f : c.rt) {
            if (c.rt_by_name.count(f.name))
                fail(o.rt_csv, "duplicate runtime value " + f.name);
            c.rt_by_name[f.name] = &f;
        }
        int total =
            c.rt.empty() ? 0 : c.rt.back().offset + c.rt.back().size * c.rt.back().count * (c.rt.back().land ? 2 : 1);
        // The file's name only: a folder in the text would make every clone's header differ.
        rt << "// Generated by dictgen from " << o.rt_csv.substr(o.rt_csv.find_last_of('/') + 1)
           << "; do not edit.\n#pragma once\n#include <cstddef>\n#include <cstdint>\n\n"
           << "#pragma pack(push, 1)\n// Runtime values of the drive that the dictionaries describe; each value\n"
           << "// marked so is followed by its landing field of the same width.\nstruct " << o.rt_struct << " {\n";
        for (const RtField& f : c.rt) {
            std::string dim = f.count > 1 ? "[" + std::to_string(f.count) + "]" : "";
            rt << "    " << ctype(f.type) << " " << f.name << dim << ";\n";
            if (f.land)
                rt << "    " << ctype(f.type) << " " << f.name << "_l" << dim << ";\n";
        }
        rt << "};\n#pragma pack(pop)\nstatic_assert(sizeof(" << o.rt_struct << ") == " << total << ");\n";
        for (const RtField& f : c.rt)
            rt << "static_assert(offsetof(" << o.rt_struct << ", " << f.name << ") == " << f.offset << ");\n";
        rt << "extern " << o.rt_struct << " " << o.rt_var << ";\n";
    }

    // Tables.
    std::ostringstream cpp, h, rep;
    h << "// Generated by dictgen; do not edit.\n#pragma once\n#include <cstdint>\n#include \"" << o.header_include
      << "\"\n\n";
    cpp << "// Generated by dictgen; do not edit.\n#include \"" << o.out_h.substr(o.out_h.find_last_of('/') + 1)
        << "\"\n\n";
    std::ostringstream body;
    rep << "Object-dictionary coverage of the " << o.family << " tables (generated by dictgen; do not edit).\n\n"
        << "Confidence: stated = the row's field is stated for this key; rule = fixed by a general rule\n"
        << "(sub-index-0 constants, register pairs, summarised blocks, arrays); name = the English name\n"
        << "matches exactly one field; inferred = settled by structure (neighbours, element count,\n"
        << "width, parallels between dictionaries); placeholder = not established, kept so the key exists.\n"
        << "Stated letters: v variable, w width, s sign, r range, u unit, i Italian/French names,\n"
        << "a access, d data type, m mappable, l lock kind, e elements.\n\n";
    std::ostringstream lists, offsets;
    for (auto& [name, path] : o.tables) {
        std::vector<Row> rows = read_table(path);
        std::string id = o.family + "dict_" + ident(name);
        if (o.expect[name] && long(rows.size()) != o.expect[name])
            fail(path, "has " + std::to_string(rows.size()) + " rows, expected " + std::to_string(o.expect[name]));
        // Template order: index, then subindex; rows of one index contiguous from 0.
        for (size_t i = 1; i < rows.size(); ++i) {
            const Row& a = rows[i - 1];
            const Row& b = rows[i];
            std::string where = path + ":" + std::to_string(b.line);
            if (b.index < a.index || (b.index == a.index && b.sub != a.sub + 1))
                fail(where, "rows must be sorted by index with subindexes counting from 0");
            if (b.index != a.index && b.sub != 0)
                fail(where, "first row of an index must have subindex 0");
        }
        if (!rows.empty() && rows[0].sub != 0)
            fail(path, "first row must have subindex 0");
        h << "extern const _Obj_Rec " << id << "[" << rows.size() << "];\n"
          << "constexpr std::uint16_t " << id << "_count = " << rows.size() << ";\n";
        // Named image offsets: <table>_<key>, with _<sub> for objects of several rows.
        for (size_t i = 0; i < rows.size(); ++i) {
            const Row& r = rows[i];
            long off = 0;
            if (r.var.size() < 2 || r.var[0] != '@' || !parse_long(r.var.substr(1), off))
                continue;
            const bool multi =
                (i > 0 && rows[i - 1].index == r.index) || (i + 1 < rows.size() && rows[i + 1].index == r.index);
            char key[64];
            if (r.hex_key)
                std::snprintf(key, sizeof key, "%s_%04lX", name.c_str(), r.index);
            else
                std::snprintf(key, sizeof key, "%s_%ld", name.c_str(), r.index);
            std::string ident_name = key;
            if (multi)
                ident_name += "_" + std::to_string(r.sub);
            offsets << "constexpr std::uint16_t " << ident_name << " = " << off << ";";
            if (!r.name[1].empty())
                offsets << "  // " << r.name[1];
            offsets << "\n";
        }
        body << "constexpr _Obj_Rec " << id << "[" << rows.size() << "] = {\n";
        std::map<std::string, int> by_conf;
        std::map<char, int> by_field;
        int translated = 0;
        for (const Row& r : rows) {
            std::string where = path + ":" + std::to_string(r.line);
            std::string loc = location(c, r, where);
            std::string names = "{" + ctext(r.name[0]) + ", " + ctext(r.name[1]) + ", " + ctext(r.name[2]) + "}";
            if (r.name[0].empty() != r.name[1].empty() || r.name[1].empty() != r.name[2].empty())
                fail(where, "a name needs all three languages (repeat the English one where no translation exists)");
            if (!r.name[1].empty() && (r.name[0] != r.name[1] || r.name[2] != r.name[1]))
                ++translated;
            char buf[512];
            std::snprintf(buf, sizeof buf, "    {0x%04lX, %ld, %s, %s, %s, %s, %d, %d, 0x%02X, 0x%02X, %s, %s, %s},\n",
                          r.index, r.sub, loc.c_str(), limits(r, true, where).c_str(), limits(r, false, where).c_str(),
                          r.cb.empty() ? "nullptr" : r.cb.c_str(), r.elements, dtype_of(r, o, where), attr_of(r, where),
                          flags_of(r, o, where), names.c_str(), ctext(r.unit).c_str(), ctext(r.lin_unit).c_str());
            body << buf;
            ++by_conf[r.conf];
            for (char ch : r.stated)
                ++by_field[ch];
            if (r.conf == "inferred" || r.conf == "placeholder") {
                char key[64];
                if (r.hex_key)
                    std::snprintf(key, sizeof key, "  %s %04lXh.%ld", name.c_str(), r.index, r.sub);
                else
                    std::snprintf(key, sizeof key, "  %s %ld.%ld", name.c_str(), r.index, r.sub);
                lists << key << "  " << r.conf << "  \"" << r.name[1] << "\"  " << r.var << "  " << r.note << "\n";
            }
        }
        body << "};\n\n";
        rep << name << ": " << rows.size() << " rows\n";
        for (const char* k : {"stated", "rule", "name", "inferred", "placeholder"})
            rep << "  " << k << ": " << by_conf[k] << "\n";
        rep << "  fields stated:";
        for (char ch : std::string("vwsruiadmle"))
            rep << " " << ch << "=" << by_field[ch];
        rep << "\n  rows with a stated translation: " << translated << "\n\n";
    }
    cpp << "const std::uint8_t " << o.family << "dict_const[" << std::max<size_t>(c.consts.size(), 1) << "] = {";
    for (size_t i = 0; i < c.consts.size(); ++i)
        cpp << (i ? ", " : "") << c.consts[i];
    if (c.consts.empty())
        cpp << "0";
    cpp << "};\n\n" << body.str();
    h << "// Constant bytes of the sub-index-0 rows (location area 2).\nextern const std::uint8_t " << o.family
      << "dict_const[" << std::max<size_t>(c.consts.size(), 1) << "];\n";
    h << "\n// Image offsets of the rows that describe image fields, named by table and key.\nnamespace " << o.family
      << "off {\n"
      << offsets.str() << "}\n";
    rep << "Inferred and placeholder rows (table key.sub, confidence, English name, variable, how):\n" << lists.str();

    if (g_errors) {
        std::cerr << g_errors << " error(s)\n";
        return 1;
    }
    auto write = [](const std::string& path, const std::string& text) {
        if (path.empty())
            return true;
        // Leave an unchanged file alone so that nothing downstream rebuilds.
        std::ifstream old(path, std::ios::binary);
        std::stringstream ss;
        ss << old.rdbuf();
        if (old && ss.str() == text)
            return true;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
        return bool(out);
    };
    bool ok = write(o.out_cpp, cpp.str()) && write(o.out_h, h.str()) && write(o.report, rep.str());
    if (!o.rt_csv.empty())
        ok = ok && write(o.out_rt, rt.str());
    return ok ? 0 : 1;
}
