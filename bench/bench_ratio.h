#pragma once
// A figure measured against its anchor in one run: rounds of one measurement of each,
// taken in turn (the first of a round alternates), their medians and the ratio of
// the medians. The conditions (cores the process may use, load) are printed with it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sched.h>
#include <string>
#include <utility>
#include <vector>

namespace bench {

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Cores this process may run on, and the load average when asked.
inline void print_conditions()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    const int cores = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : -1;
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) < 0)
        load[0] = -1;
    std::printf("conditions: %d core(s) allowed, load average %.2f\n", cores, load[0]);
}

// Prints both medians, their ratio and the median of the rounds' own ratios.
inline double report(const char* title, const char* unit, const std::string& figure, const std::string& anchor,
                     const std::vector<double>& f, const std::vector<double>& a, const std::vector<double>& ratios,
                     const char* goal)
{
    const double mf = median(f), ma = median(a), ratio = ma != 0 ? mf / ma : 0;
    std::printf("%s: %s median %.4g %s, %s median %.4g %s, ratio %.3f (median of round ratios %.3f, %zu rounds; "
                "goal %s)\n",
                title, figure.c_str(), mf, unit, anchor.c_str(), ma, unit, ratio, median(ratios), f.size(), goal);
    std::fflush(stdout);
    return ratio;
}

// True when the command line asks for the ratios alone (--ratio-only), without the
// Google Benchmark runs before them.
inline bool ratio_only(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--ratio-only")
            return true;
    return false;
}

struct Side {
    std::string name;
    std::function<double()> measure;  // one measurement, in the figure's unit
};

// Rounds (env VANTREL_BENCH_ROUNDS overrides) of figure and anchor in turn; prints
// both medians and figure / anchor, and returns that ratio.
inline double interleave(const char* title, const char* unit, int rounds, const Side& figure, const Side& anchor,
                         const char* goal)
{
    if (const char* r = std::getenv("VANTREL_BENCH_ROUNDS"))
        rounds = std::max(1, std::atoi(r));
    std::vector<double> f, a, ratios;
    for (int i = 0; i < rounds; ++i) {
        double x, y;
        if (i % 2) {
            y = anchor.measure();
            x = figure.measure();
        } else {
            x = figure.measure();
            y = anchor.measure();
        }
        f.push_back(x);
        a.push_back(y);
        ratios.push_back(y != 0 ? x / y : 0);
    }
    return report(title, unit, figure.name, anchor.name, f, a, ratios, goal);
}

// Rounds in which one measurement gives the figure and its anchor together (the
// anchor follows from what the figure did); prints and returns as interleave().
inline double paired(const char* title, const char* unit, int rounds, const std::string& figure,
                     const std::string& anchor, const std::function<std::pair<double, double>()>& measure,
                     const char* goal)
{
    if (const char* r = std::getenv("VANTREL_BENCH_ROUNDS"))
        rounds = std::max(1, std::atoi(r));
    std::vector<double> f, a, ratios;
    for (int i = 0; i < rounds; ++i) {
        const auto [x, y] = measure();
        f.push_back(x);
        a.push_back(y);
        ratios.push_back(y != 0 ? x / y : 0);
    }
    return report(title, unit, figure, anchor, f, a, ratios, goal);
}

}  // namespace bench
