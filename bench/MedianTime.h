#pragma once
// The one method of every benchmark program's `--check-goals` (Tools/BuildCheck/check_benchmarks.py checks
// that each program has one and decides through MeetsPairGoals, MeetsRatioGoals or MeetsBenchmarkGoals):
// subject and peer timed by turns, at least kMinimumPairs pairs, and the verdict on the median of the
// pairs' ratios (subject / peer), the figure docs/benchmarks.md reports. Also the medians the programs
// time with.
#include "bench/CheckResult.h"
#include "bench/InterleavedRepetitions.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <regex>
#include <string>
#include <vector>

// A --check-goals times at least this many pairs: with fewer, one slow turn moves the median.
constexpr int kMinimumPairs = 7;
// A goal's bound that is not set: the figure is reported, nothing decided on it.
constexpr double kNoBound = std::numeric_limits<double>::infinity();
// The exit status of a --check-goals that ran right and missed a goal (a wrong result: CheckResult's).
constexpr int kGoalMissedStatus = 1;

// The middle value (the upper of the two middle ones for an even count); the vector must not be empty.
inline double MedianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The median microseconds of one call of fn over 9 rounds of calls calls each, with betweenRounds (a
// collection, say) run after each round outside the timing.
template <class Fn, class Between> double MedianMicroseconds(Fn fn, int calls, Between betweenRounds)
{
    std::vector<double> rounds;
    for (int round = 0; round < 9; ++round)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < calls; ++i)
            fn();
        rounds.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / calls);
        betweenRounds();
    }
    return MedianOf(rounds);
}

template <class Fn> double MedianMicroseconds(Fn fn, int calls)
{
    return MedianMicroseconds(fn, calls, [] {});
}

// The subject's median time and the median of the pairs' ratios subject / peer.
struct MedianRatio
{
    double subject;
    double ratio;
};

// pairs turns (at least kMinimumPairs), each timing the subject then its peer (each call returns one time;
// a peer that answers NaN is none): the medians of the subject's times and of the ratios (NaN without a peer).
template <class TimeSubject, class TimePeer>
MedianRatio MedianOfPairs(TimeSubject timeSubject, TimePeer timePeer, int pairs)
{
    std::vector<double> subjects;
    std::vector<double> ratios;
    for (int pair = 0; pair < std::max(pairs, kMinimumPairs); ++pair)
    {
        const double time = timeSubject();
        subjects.push_back(time);
        const double peer = timePeer();
        if (!std::isnan(peer))
            ratios.push_back(time / peer);
    }
    return MedianRatio{MedianOf(subjects),
                       ratios.empty() ? std::numeric_limits<double>::quiet_NaN() : MedianOf(ratios)};
}

// One goal of a `--check-goals`: the subject's time at most bound times its peer's (and, when set, at most
// maxMicroseconds). A goal with before (a restore, a frame) runs it ahead of every call outside the timing
// and times calls single calls a turn (their median); one without times calls calls a round, the median
// of 9 rounds a turn, with between (a drain of released script objects, which the calls would otherwise
// pile up) after each round outside the timing.
struct RatioGoal
{
    std::string name;
    double bound;
    std::function<void()> subject;
    std::function<void()> peer;
    std::function<void()> before = nullptr;
    double maxMicroseconds = kNoBound;
    std::function<void()> between = nullptr;
};

// The verdict on one goal's pairs, printed as one line to the standard error; answers whether it was met.
inline bool GoalMet(const std::string& name, const MedianRatio& timed, int pairs, double bound, double maxMicroseconds)
{
    const bool met = (bound == kNoBound || timed.ratio <= bound) && timed.subject <= maxMicroseconds;
    char goal[96] = "no goal set";
    if (bound != kNoBound && maxMicroseconds != kNoBound)
        std::snprintf(goal, sizeof goal, "goal %.3gx and %.4g us: %s", bound, maxMicroseconds, met ? "met" : "missed");
    else if (bound != kNoBound)
        std::snprintf(goal, sizeof goal, "goal %.3gx: %s", bound, met ? "met" : "missed");
    else if (maxMicroseconds != kNoBound)
        std::snprintf(goal, sizeof goal, "goal %.4g us: %s", maxMicroseconds, met ? "met" : "missed");
    // Four significant digits, without an exponent below a minute.
    char time[32];
    std::snprintf(time, sizeof time, timed.subject >= 1000.0 && timed.subject < 6e7 ? "%.0f us" : "%.4g us",
                  timed.subject);
    if (std::isnan(timed.ratio))
        std::fprintf(stderr, "%s: %s (median of %d turns, no peer); %s\n", name.c_str(), time,
                     std::max(pairs, kMinimumPairs), goal);
    else
        std::fprintf(stderr, "%s: %s, %.2fx of its peer (medians of %d interleaved pairs); %s\n", name.c_str(), time,
                     timed.ratio, std::max(pairs, kMinimumPairs), goal);
    return met;
}

// One turn's time of work for a goal: with before, the median of calls single calls, each after before;
// without, the median of 9 rounds of calls calls, between (when set) after each round.
inline double TurnMicroseconds(const std::function<void()>& work, const std::function<void()>& before, int calls,
                               const std::function<void()>& between)
{
    if (!before)
        return MedianMicroseconds(work, calls,
                                  [&]
                                  {
                                      if (between)
                                          between();
                                  });
    std::vector<double> times;
    for (int call = 0; call < calls; ++call)
    {
        before();
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    return MedianOf(times);
}

// One goal of a --check-goals that times its turns itself: timeSubject and timePeer each time one turn
// (microseconds), the subject's at most bound times the peer's (and, when set, at most maxMicroseconds).
struct PairGoal
{
    std::string name;
    double bound;
    std::function<double()> timeSubject;
    std::function<double()> timePeer;
    double maxMicroseconds = kNoBound;
};

// Times each goal's subject and peer by turns (pairs turns, at least kMinimumPairs), prints one line a goal
// to the standard error and answers whether every goal was met. The other Meets...Goals come here.
inline bool MeetsPairGoals(const std::vector<PairGoal>& goals, int pairs)
{
    CheckResult(!goals.empty(), "a --check-goals without a goal");
    bool met = true;
    for (const PairGoal& goal : goals)
    {
        // A subject without a peer (a program that has none) is timed alone: its time, no ratio.
        const auto timePeer = goal.timePeer ? goal.timePeer : [] { return std::numeric_limits<double>::quiet_NaN(); };
        met = GoalMet(goal.name, MedianOfPairs(goal.timeSubject, timePeer, pairs), pairs, goal.bound,
                      goal.maxMicroseconds) &&
              met;
    }
    return met;
}

// Times each goal's subject and peer by turns, each turn calls calls (see RatioGoal), as MeetsPairGoals.
inline bool MeetsRatioGoals(const std::vector<RatioGoal>& goals, int calls, int pairs)
{
    std::vector<PairGoal> timed;
    for (const RatioGoal& goal : goals)
        timed.push_back({goal.name, goal.bound,
                         [&goal, calls] { return TurnMicroseconds(goal.subject, goal.before, calls, goal.between); },
                         [&goal, calls] { return TurnMicroseconds(goal.peer, goal.before, calls, goal.between); },
                         goal.maxMicroseconds});
    return MeetsPairGoals(timed, pairs);
}

// One goal on two of the program's registered benchmarks, named as --benchmark_list_tests lists them: the
// subject's time at most bound times the peer's (and, when set, at most maxMicroseconds). Each turn runs
// one benchmark as Google Benchmark runs it (its own set-up, as many iterations as its minimum time asks)
// and takes its time an iteration: CPU time, or wall time for a benchmark that reports it.
struct BenchmarkGoal
{
    std::string subject;
    std::string peer; // empty for a program without one: the subject timed alone
    double bound = kNoBound;
    double maxMicroseconds = kNoBound;
};

// Runs one registered benchmark, named exactly, and answers its microseconds an iteration.
inline double BenchmarkMicroseconds(const std::string& name)
{
    class Last : public benchmark::BenchmarkReporter
    {
    public:
        bool ReportContext(const Context&) override { return true; }
        void ReportRuns(const std::vector<Run>& runs) override
        {
            for (const Run& run : runs)
            {
                CheckResult(!run.error_occurred, "a benchmark of a goal reported an error");
                const bool wall = !run.run_name.time_type.empty();
                const double perIteration = wall ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
                microseconds = perIteration * 1e6 / benchmark::GetTimeUnitMultiplier(run.time_unit);
                ++count;
            }
        }
        double microseconds = 0.0;
        int count = 0;
    } last;
    const std::string special = R"([\^$.|?*+()\[\]{}\\])";
    const std::string escaped = std::regex_replace(name, std::regex(special), R"(\$&)");
    benchmark::RunSpecifiedBenchmarks(&last, "^" + escaped + "$");
    CheckResult(last.count == 1, "a goal names a benchmark the program does not register");
    return last.microseconds;
}

// Times each goal's two benchmarks by turns (each run for minSeconds), as MeetsPairGoals.
inline bool MeetsBenchmarkGoals(const std::vector<BenchmarkGoal>& goals, int pairs = kMinimumPairs,
                                double minSeconds = 0.2)
{
    std::string program = "bench";
    std::string minTime = "--benchmark_min_time=" + std::to_string(minSeconds);
    char* arguments[] = {program.data(), minTime.data(), nullptr};
    int count = 2;
    benchmark::Initialize(&count, arguments);
    std::vector<PairGoal> timed;
    for (const BenchmarkGoal& goal : goals)
        timed.push_back(
            {goal.peer.empty() ? goal.subject : goal.subject + " against " + goal.peer, goal.bound,
             [&goal] { return BenchmarkMicroseconds(goal.subject); },
             goal.peer.empty() ? std::function<double()>() : [&goal] { return BenchmarkMicroseconds(goal.peer); },
             goal.maxMicroseconds});
    const bool met = MeetsPairGoals(timed, pairs);
    benchmark::Shutdown();
    return met;
}

// The main of a program whose goals are on its registered benchmarks: with `--check-goals` alone, the
// goals (MeetsBenchmarkGoals: 0, or kGoalMissedStatus when one was missed); otherwise the benchmarks as the
// command line asks (in repetitions randomly interleaved, medians, when repetitions is set and the command
// line chose no count).
inline int RunBenchmarksOrGoals(int argc, char** argv, const std::vector<BenchmarkGoal>& goals, int repetitions = 0)
{
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return MeetsBenchmarkGoals(goals) ? 0 : kGoalMissedStatus;
    if (repetitions > 0)
        return RunInterleavedRepetitions(argc, argv, repetitions);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
