#pragma once
// The timing of the benchmarks' `--check-goals` options, which interleave subject and peer by hand and
// answer the goals as an exit status: the median microseconds of one call of fn over 9 rounds of calls
// calls each, with betweenRounds (a collection, say) run after each round outside the timing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

// The middle value (the upper of the two middle ones for an even count); the vector must not be empty.
inline double MedianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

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

// Subject and peer timed by turns, repetitions times (each a MedianMicroseconds of calls calls): the
// median of the subject's times and the median of the ratios subject / peer.
struct MedianRatio
{
    double subject;
    double ratio;
};
template <class Subject, class Peer> MedianRatio MedianRatioByTurns(Subject subject, Peer peer, int calls, int repetitions)
{
    std::vector<double> subjects;
    std::vector<double> ratios;
    for (int repetition = 0; repetition < repetitions; ++repetition)
    {
        const double time = MedianMicroseconds(subject, calls);
        subjects.push_back(time);
        ratios.push_back(time / MedianMicroseconds(peer, calls));
    }
    std::sort(subjects.begin(), subjects.end());
    std::sort(ratios.begin(), ratios.end());
    return MedianRatio{subjects[subjects.size() / 2], ratios[ratios.size() / 2]};
}

// Subject and peer by turns, 7 rounds of 5 single calls each, with before (a restore, a frame) run ahead
// of every call outside the timing: the median of the subject's round medians and of the ratios.
template <class Before, class Subject, class Peer> MedianRatio PreparedCallsByTurns(Before before, Subject subject, Peer peer)
{
    std::vector<double> subjects;
    std::vector<double> ratios;
    const auto once = [&](auto& work) {
        std::vector<double> times;
        for (int call = 0; call < 5; ++call)
        {
            before();
            const auto start = std::chrono::steady_clock::now();
            work();
            times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        }
        return MedianOf(times);
    };
    for (int round = 0; round < 7; ++round)
    {
        const double time = once(subject);
        subjects.push_back(time);
        ratios.push_back(time / once(peer));
    }
    return MedianRatio{MedianOf(subjects), MedianOf(ratios)};
}

// One goal of a `--check-goals` that times several pairs: the subject's time at most bound times its
// peer's.
struct RatioGoal
{
    const char* name;
    double bound;
    std::function<void()> subject;
    std::function<void()> peer;
};

// Times each goal's subject and peer by turns (MedianRatioByTurns), prints one line a goal to the
// standard error and answers whether every goal was met.
inline bool MeetsRatioGoals(const std::vector<RatioGoal>& goals, int calls, int repetitions)
{
    bool met = true;
    for (const RatioGoal& goal : goals)
    {
        const MedianRatio timed = MedianRatioByTurns(goal.subject, goal.peer, calls, repetitions);
        const bool goalMet = timed.ratio <= goal.bound;
        met = met && goalMet;
        std::fprintf(stderr, "%s: %.0f us, %.2fx of its peer (medians of %d interleaved turns); goal %.1fx: %s\n",
                     goal.name, timed.subject, timed.ratio, repetitions, goal.bound, goalMet ? "met" : "missed");
    }
    return met;
}
