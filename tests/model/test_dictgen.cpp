/*
 * Runs the table generator as a separate program on small CSV tables and checks its exit status,
 * the C++ text it writes and its report. Each test joins kHeader and some rows into a table and
 * hands it to run(), which writes the input files, starts the program, reads the results back and
 * deletes the directory. Good tables are compared with literal pieces of the output, broken ones
 * only by a nonzero status.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

extern const char* const dictgen_exe;  // where the build put it

// The table generator is a build tool; these cases run it on small tables.
namespace {
namespace fs = std::filesystem;

// A row has 25 fields, so 24 commas, and a field without a value still needs its comma.
const char* kHeader = "index,sub,var,size,sign,min,max,elements,dtype,access,map,struct,half,lock,setp,valid,cb,"
                      "name_it,name_en,name_fr,unit,lin_unit,conf,stated,note\n";

struct GenRun {
    int status;
    std::string cpp, report;
};

// rows_expected is the row count stated to the generator for table t. The default of 2 means a
// test must supply two rows unless it wants the count to fail.
GenRun run(const std::string& table, const std::string& extra_args = "", const std::string& rows_expected = "2")
{
    // The process number keeps test programs running at the same time apart. Calls within one
    // program reuse the name, so the directory is removed at the end of each call and no old
    // output can be read as new.
    fs::path dir = fs::temp_directory_path() / ("dictgen_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The unnamed stream is closed at the end of the statement, so the file is complete before the
    // command starts.
    std::ofstream(dir / "t.csv") << table;
    std::ofstream(dir / "rt.csv") << "name,type,count,land\nspeed,i32,1,1\n";
    std::string cmd =
        std::string(dictgen_exe) + " --family=KXT --include=model/Objrec.h --out-h=" + (dir / "o.h").string() +
        " --out-cpp=" + (dir / "o.cpp").string() + " --report=" + (dir / "r.txt").string() +
        " --runtime=" + (dir / "rt.csv").string() + " --rt-struct=_Rt --rt-var=Rt --out-rt=" + (dir / "rt.h").string() +
        " --table=t:" + rows_expected + "=" + (dir / "t.csv").string() + " " + extra_args + " 2>/dev/null";
    GenRun r;
    r.status = std::system(cmd.c_str());
    // A file that was not written reads as an empty string, so a failed run needs no special case
    // here.
    auto slurp = [](const fs::path& p) {
        std::ifstream in(p);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    r.cpp = slurp(dir / "o.cpp");
    r.report = slurp(dir / "r.txt");
    fs::remove_all(dir);
    return r;
}
}  // namespace

TEST(Dictgen, EmitsRowsAndReport)
{
    std::string table = kHeader;
    table.append("0x0100,0,@28,4,1,,,,,,,,lo,2,,,,Vel,Vel,Vel,rpm,mm/s,stated,vwsu,\n");
    table.append("0x0101,0,rt:speed,2,0,0,10,,,ro,,,,,,,,,,,,,placeholder,,no field stated\n");
    GenRun r = run(table);
    ASSERT_EQ(r.status, 0);
    // attribute 4 bytes read-write = 98h; flags: low word (2 << 1), lock 2 (2 << 3), signed, valid.
    EXPECT_NE(
        r.cpp.find(
            "{0x0100, 0, 28u, 2147483647, -2147483648, nullptr, 0, 4, 0x98, 0x74, {\"Vel\", \"Vel\", \"Vel\"}, \"rpm\", \"mm/s\"}"),
        std::string::npos)
        << r.cpp;
    // The runtime value takes area 01000000h plus offset 0, and the maximum 10 stands before the
    // minimum 0. Two bytes read-only give 2 << 5 | 10h = 50h, against 4 << 5 | 18h = 98h for the
    // read-write row; flags 40h is the valid bit alone.
    EXPECT_NE(r.cpp.find("0x01000000u | 0u, 10, 0, nullptr, 0, 6, 0x50, 0x40"), std::string::npos) << r.cpp;
    EXPECT_NE(r.report.find("placeholder: 1"), std::string::npos);
    EXPECT_NE(r.report.find("t 0101h.0  placeholder"), std::string::npos) << r.report;
}

// The KX1 layout packs the flags differently: 1 + 4 + 10h = 15h. The second row is there to reach
// the stated count of 2.
TEST(Dictgen, Kx1FlagLayout)
{
    std::string table = kHeader;
    table.append("0x0100,0,@28,2,1,,,,,,,,hi,1,,,,,,,,,stated,v,\n");
    table.append("0x0101,0,@30,2,0,,,,,,,,,,,,,,,,,,stated,v,\n");
    GenRun r = run(table, "--flags=kx1");
    ASSERT_EQ(r.status, 0);
    // half 1, lock 1 << 2, signed bit 4; no valid bit, data type 0.
    EXPECT_NE(r.cpp.find("nullptr, 0, 0, 0x58, 0x15,"), std::string::npos) << r.cpp;
}

// Only the status is looked at, not the reason for it, so each row should break one rule only.
TEST(Dictgen, RejectsBrokenTables)
{
    const std::string ok_row = "0x0100,0,@28,2,0,,,,,,,,,,,,,,,,,,stated,v,\n";
    // Each case: a row placed after (or, with '<', before) the good row.
    const char* const bad[] = {
        "0x0100,2,@30,2,0,,,,,,,,,,,,,,,,,,stated,v,\n",             // subindex gap
        "<0x0101,0,@30,2,0,,,,,,,,,,,,,,,,,,stated,v,\n",            // out of order
        "0x0101,0,@30,3,0,,,,,,,,,,,,,,,,,,stated,v,\n",             // size 3
        "0x0101,0,@30,2,0,,,,,,,,,,,,,,,,,,guess,v,\n",              // unknown confidence
        "0x0101,0,rt:nothing,2,0,,,,,,,,,,,,,,,,,,stated,v,\n",      // unknown runtime value
        "0x0101,0,@30,2,0,0,4294967295,,,,,,,,,,,,,,,,stated,v,\n",  // range beyond 32 bits
        "0x0101,0,@30,2,0,,,,,,,,,,,,,Vel,Vel,,,,stated,v,\n",       // a name without French
        "0x0101,0,@30,2,0,,,,,,,,,,,,,,,,,stated,v\n",               // missing column
    };
    for (const char* row : bad) {
        std::string table = kHeader;
        if (row[0] == '<') {
            table.append(row + 1);
            table.append(ok_row);
        } else {
            table.append(ok_row);
            table.append(row);
        }
        EXPECT_NE(run(table).status, 0) << row;
    }
    // The single row is a good one, which leaves the stated count of 2 as the only cause of
    // failure.
    std::string one = kHeader;
    one.append(ok_row);
    EXPECT_NE(run(one).status, 0);  // stated row count differs
}
