#pragma once
// Pair-by-pair timing: two paths run in turns, a few calls each, so that whatever else the
// machine does falls on both alike; wall and CPU time per call, and the median of the
// per-turn ratios.

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace Pairs {

inline double seconds(clockid_t clock)
{
    timespec ts;
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Times only what lies between start() and stop(); set-up outside stays untimed.
class Stopwatch
{
public:
    void start()
    {
        m_wall0 = seconds(CLOCK_MONOTONIC);
        m_cpu0 = seconds(CLOCK_PROCESS_CPUTIME_ID);
    }
    void stop()
    {
        wall += seconds(CLOCK_MONOTONIC) - m_wall0;
        cpu += seconds(CLOCK_PROCESS_CPUTIME_ID) - m_cpu0;
    }
    double wall = 0, cpu = 0;

private:
    double m_wall0 = 0, m_cpu0 = 0;
};

using Path = std::function<void(Stopwatch &)>;

struct Result
{
    double wallA = 0, cpuA = 0, wallB = 0, cpuB = 0; // median seconds per call
    double wallRatio = 0, cpuRatio = 0;              // median of the per-turn ratios A/B
};

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// `turns` turns of `calls` calls of A, then of B (B first on odd turns).
inline Result compare(const Path &a, const Path &b, int turns, int calls)
{
    std::vector<double> wa, ca, wb, cb, wr, cr;
    for (int t = 0; t < turns; ++t) {
        Stopwatch sa, sb;
        auto runA = [&] {
            for (int i = 0; i < calls; ++i)
                a(sa);
        };
        auto runB = [&] {
            for (int i = 0; i < calls; ++i)
                b(sb);
        };
        if (t % 2) {
            runB();
            runA();
        } else {
            runA();
            runB();
        }
        wa.push_back(sa.wall / calls);
        ca.push_back(sa.cpu / calls);
        wb.push_back(sb.wall / calls);
        cb.push_back(sb.cpu / calls);
        wr.push_back(sa.wall / sb.wall);
        cr.push_back(sa.cpu / sb.cpu);
    }
    return {median(wa), median(ca), median(wb), median(cb), median(wr), median(cr)};
}

inline void print(const std::string &a, const std::string &b, const Result &r)
{
    std::printf("%-34s wall %9.1f us  CPU %9.1f us\n", a.c_str(), r.wallA * 1e6, r.cpuA * 1e6);
    std::printf("%-34s wall %9.1f us  CPU %9.1f us\n", b.c_str(), r.wallB * 1e6, r.cpuB * 1e6);
    std::printf("%-34s wall %9.2f     CPU %9.2f\n\n", "ratio (median of turns)", r.wallRatio, r.cpuRatio);
    std::fflush(stdout);
}

// Resident memory of this process in MB (from /proc/self/statm).
inline double rssMb()
{
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * 4096.0 / (1024.0 * 1024.0);
}

} // namespace Pairs
