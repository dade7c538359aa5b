/*
 * Gathers samples in running statistics and turns them into one report a period. Update passes the
 * collector's value to AddSample; Report finishes the averages in place, calls the dispatcher,
 * which calls back into Serialize, and then clears the statistics, so that order must hold. Float
 * values keep float statistics, while double and the integer types use double and go back to their
 * own type for the histogram and for writing. Configure has to come before the first Update: with
 * the initial interval and period of 0, every update would sample and report.
 */
#pragma once
// One continuous event's running state: its full name, the sampling and reporting timers, the
// statistics of the values sampled since the last report (Welford's running mean and sum of squared
// deviations), an optional histogram and the collector that supplies the values (none for an event
// fed by a profiler marker's timings). Each update advances the timers, takes at most one sample
// and reports once a period through the dispatcher, which lets the data write its members into
// the outgoing event. Five value types share the design; EventDataTraits holds where they differ.
// Main thread (marker samples reach AddSample through the manager's update).
#include "Modules/QuarnAnalytics/AnalyticsEventLimits.h"
#include "Modules/QuarnAnalytics/ContinuousEvent/Collector.h"
#include "Modules/QuarnAnalytics/Public/Events/BaseAnalyticsEvent.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace QuarnEngine::Analytics::ContinuousEvent
{
class EventData;

// Report calls Dispatch between finishing the averages and clearing them, so an implementation has
// to serialize before it returns.
class IEventDataDispatcher
{
public:
    virtual ~IEventDataDispatcher() = default;
    // A finished period: the dispatcher builds the event and calls the data's Serialize.
    virtual void Dispatch(EventData& data) = 0;
};

// The threshold text's numbers: split at ',', empty pieces dropped, spaces and tabs trimmed.
std::vector<core::string> SplitThresholdText(const core::string& text);
// The platform tick counter and its nanoseconds per tick.
uint64_t ReadTicks();
double TicksToNanoseconds();

// Left undefined here, so a value type without one of the specializations below fails to compile.
template <class T> struct EventDataTraits;

class EventData : public RefCount
{
public:
    virtual void Update(IEventDataDispatcher& dispatcher, float deltaTime) = 0;
    virtual void Reset(bool resetTimers) = 0;
    virtual EventData* GetTypeIdentity() { return this; }
    virtual void Report(IEventDataDispatcher& dispatcher) = 0;
    virtual void Serialize(BaseAnalyticsEventWithParam& event) = 0;
    virtual void Configure(const core::string& eventName, bool enabled, const EventDataConfig& config) = 0;

    const core::string& GetName() const { return m_Name; }
    bool IsEnabled() const { return m_Enabled; }
    bool IsCustom() const { return m_Custom; }
    int32_t GetCount() const { return m_Count; }
    float GetIntervalElapsed() const { return m_IntervalElapsed; }
    float GetPeriodElapsed() const { return m_PeriodElapsed; }
    float GetInterval() const { return m_Interval; }
    float GetPeriod() const { return m_Period; }

protected:
    core::string m_Name;
    // The timers and their limits are in seconds; Serialize multiplies by 1000 for milliseconds.
    float m_IntervalElapsed = 0.0f;
    float m_PeriodElapsed = 0.0f;
    float m_Interval = 0.0f;
    float m_Period = 0.0f;
    bool m_Enabled = true;
    bool m_Custom = false;
    int32_t m_Count = 0;
};

template <class T> class EventDataT final : public EventData
{
public:
    using Traits = EventDataTraits<T>;
    using Stat = typename Traits::Stat;

    // Takes a reference of its own and leaves the caller's alone, so a maker still has to release
    // the one it holds. With a null collector, values arrive through direct AddSample calls only.
    explicit EventDataT(CollectorT<T>* collector) : m_Collector(collector)
    {
        if (m_Collector != nullptr)
            m_Collector->AddRef();
        // The member initializers leave m_Min and m_Max at 0, which would hide a smallest sample
        // of 5; Reset puts in the traits' starting extremes.
        Reset(false);
    }
    ~EventDataT() override
    {
        if (m_Collector != nullptr)
            m_Collector->Release();
    }

    void Update(IEventDataDispatcher& dispatcher, float deltaTime) override
    {
        // Returns before the timers move, so an event that is enabled again goes on from where it
        // stopped.
        if (!m_Enabled)
            return;
        m_IntervalElapsed += deltaTime;
        m_PeriodElapsed += deltaTime;
        // With an interval of 1 s and a first step of 3.5 s, one sample is taken and 2.5 s stay on
        // the timer, so the next updates sample each time until less than 1 s is left.
        if (m_IntervalElapsed >= m_Interval)
        {
            if (m_Collector != nullptr)
            {
                const uint64_t start = ReadTicks();
                const T value = m_Collector->Collect();
                const uint64_t end = ReadTicks();
                // Adding 0.5 before the cast rounds to the nearest nanosecond: 10 ticks at 125/3
                // ns each are 416.67 and count as 417.
                m_CollectorTimeNs += static_cast<uint64_t>(static_cast<double>(end - start) * TicksToNanoseconds() + 0.5);
                AddSample(static_cast<Stat>(value));
            }
            // At most one sample an update, whatever the number of intervals passed.
            m_IntervalElapsed -= m_Interval;
        }
        // Tested after sampling, so a sample taken in this update still belongs to the closing
        // period. Report comes before the subtraction because Serialize writes m_PeriodElapsed as
        // the period's real length, overshoot included.
        if (m_PeriodElapsed >= m_Period)
        {
            Report(dispatcher);
            m_PeriodElapsed -= m_Period;
        }
    }

    // Needs no stored samples. For 2, 4 and 6 the mean goes 2, 3, 4 and the sum of squared
    // deviations 0, 2, 8: the last step adds (6 - 3) * (6 - 4). Report then divides 8 by 2 and
    // sends a variance of 4.
    void AddSample(Stat value)
    {
        m_Min = std::min(m_Min, value);
        m_Max = std::max(m_Max, value);
        // Must precede the mean's update, which divides by m_Count; the first sample is divided by
        // 1 and becomes the mean itself.
        ++m_Count;
        const Stat oldMean = m_Mean;
        const Stat newMean = oldMean + (value - oldMean) / static_cast<Stat>(m_Count);
        m_Variance += (value - oldMean) * (value - newMean);
        m_Mean = newMean;
        if (!m_Thresholds.empty())
            CountInHistogram(Traits::ToValue(value));
    }

    // Replaces the whole histogram, so counts made under the old thresholds are dropped with them.
    // A count of 0 or less, or null values, leaves both arrays empty, which switches the histogram
    // off.
    void SetHistogramThresholds(int32_t count, const T* values)
    {
        m_Thresholds.clear();
        m_BucketCounts.clear();
        if (count <= 0 || values == nullptr)
            return;
        m_Thresholds.push_back(Traits::kSentinel);
        for (int32_t i = 0; i < count; ++i)
            m_Thresholds.push_back(values[i]);
        // CountInHistogram stops at the first threshold that is not below the value, which is the
        // right bucket only in ascending order.
        std::sort(m_Thresholds.begin(), m_Thresholds.end());
        // One more than the given count, for the sentinel, so that a bucket and its threshold
        // share an index.
        m_BucketCounts.resize_initialized(static_cast<size_t>(count) + 1, 0);
    }

    // A period without samples sends nothing but is reset all the same. The divisions overwrite
    // the running sums, so no sample may be added between them and the Reset below.
    void Report(IEventDataDispatcher& dispatcher) override
    {
        if (m_Count != 0)
        {
            // A sum up to here, an average from here on: 900 ns over 3 samples become 300.
            m_CollectorTimeNs /= static_cast<uint64_t>(m_Count);
            // With one sample the sum is 0; with two the divisor would be 1.
            if (m_Count >= 3)
                m_Variance /= static_cast<Stat>(m_Count - 1);
            dispatcher.Dispatch(*this);
        }
        Reset(false);
    }

    // Report passes false, so the time left over from a period counts towards the next one. The
    // thresholds stay; only their counts return to 0.
    void Reset(bool resetTimers) override
    {
        m_Min = Traits::kInitialMin;
        m_Max = Traits::kInitialMax;
        m_Count = 0;
        m_Mean = 0;
        m_Variance = 0;
        m_CollectorTimeNs = 0;
        std::fill(m_BucketCounts.begin(), m_BucketCounts.end(), 0);
        if (resetTimers)
        {
            m_IntervalElapsed = 0.0f;
            m_PeriodElapsed = 0.0f;
        }
    }

    void Serialize(BaseAnalyticsEventWithParam& event) override
    {
        JSONWrite& params = event.GetParams();
        Traits::WriteStat(params, m_Min, "min");
        Traits::WriteStat(params, m_Max, "max");
        Traits::WriteStat(params, m_Mean, "mean");
        Traits::WriteStat(params, m_Variance, "variance");
        params.TransferSInt32(m_Count, "count");
        // A period of 60 s that closes at 60.25 s is written as 60250.
        params.TransferUInt64(static_cast<uint64_t>(m_PeriodElapsed * 1000.0f), "elapsed_time_ms");
        if (m_Collector != nullptr)
            params.TransferUInt64(m_CollectorTimeNs, "collector_perf_ns");
        if (m_Thresholds.empty())
            return;
        // Empty buckets are left out, so a reader has to take a missing threshold as a count of 0.
        std::vector<std::pair<core::string, int32_t>> members;
        for (size_t i = 0; i < m_BucketCounts.size(); ++i)
        {
            if (m_BucketCounts[i] != 0)
                members.emplace_back(Traits::FormatKey(m_Thresholds[i]), m_BucketCounts[i]);
        }
        // Orders the names as text, not as numbers: "100" comes before "20".
        std::sort(members.begin(), members.end());
        params.BeginNode("histogram");
        for (const auto& member : members)
            params.TransferSInt32(member.second, member.first.c_str());
        params.EndNode();
    }

    // Changes the settings only; the timers and running statistics go on. An empty threshold text
    // leaves the present histogram as it is, so thresholds set directly through
    // SetHistogramThresholds survive a configuration that names none.
    void Configure(const core::string& eventName, bool enabled, const EventDataConfig& config) override
    {
        m_Name = eventName;
        m_Enabled = enabled;
        m_Interval = config.interval;
        m_Period = config.period;
        m_Custom = config.custom;
        if (config.histogramThresholds.empty())
            return;
        std::vector<T> values;
        for (const core::string& piece : SplitThresholdText(config.histogramThresholds))
            values.push_back(Traits::Parse(piece));
        SetHistogramThresholds(static_cast<int32_t>(values.size()), values.data());
    }

    bool HasCollector() const { return m_Collector != nullptr; }
    Stat GetMin() const { return m_Min; }
    Stat GetMax() const { return m_Max; }
    Stat GetMean() const { return m_Mean; }
    Stat GetVariance() const { return m_Variance; }
    const dynamic_array<T>& GetThresholds() const { return m_Thresholds; }
    const dynamic_array<int32_t>& GetBucketCounts() const { return m_BucketCounts; }

private:
    // Thresholds 10 and 20 are stored as sentinel, 10, 20. A 5 or a 10 counts under 10, a 15 under
    // 20, and so does a 30, because the search ends at the last index whatever the value. Callers
    // make sure that m_Thresholds is not empty, or the size minus 1 would wrap.
    void CountInHistogram(T value)
    {
        const size_t configured = m_Thresholds.size() - 1;
        size_t index = 0;
        // Written as a negated comparison so that a NaN, which fails every comparison, runs on to
        // the last bucket.
        while (index < configured && !(value <= m_Thresholds[index]))
            ++index;
        ++m_BucketCounts[index];
    }

    Stat m_Min = 0;
    Stat m_Max = 0;
    Stat m_Mean = 0;
    // The sum of squared deviations while samples come in; a variance only between Report's
    // division and the Reset after it.
    Stat m_Variance = 0;
    uint64_t m_CollectorTimeNs = 0;
    // Holds one reference, released in the destructor; null when the samples are pushed in from
    // outside.
    CollectorT<T>* m_Collector;
    // Empty means no histogram; otherwise the configured thresholds and the sentinel, in ascending
    // order.
    dynamic_array<T> m_Thresholds;
    dynamic_array<int32_t> m_BucketCounts;
};

// Doubles beyond an integer type's range saturate, so extreme statistics convert without overflow.
template <class I> I SaturatingIntegerFromDouble(double value)
{
    // Only NaN differs from itself; it has no integer value to convert to, so it becomes 0.
    if (!(value == value))
        return 0;
    if (value <= static_cast<double>(std::numeric_limits<I>::min()))
        return std::numeric_limits<I>::min();
    // The comparison has to include equality: the largest int64_t, 9223372036854775807, becomes
    // 9223372036854775808.0 as a double, and casting that back would overflow.
    if (value >= static_cast<double>(std::numeric_limits<I>::max()))
        return std::numeric_limits<I>::max();
    // The cast drops the fraction, so an integer event with a mean of 2.7 reports 2.
    return static_cast<I>(value);
}

// The histogram's member names: "%6.6f" for the floating types, the integers in decimal.
core::string FormatThresholdKey(double value);
core::string FormatThresholdKey(int64_t value);
core::string FormatThresholdKey(uint64_t value);
float ParseThresholdFloat(const core::string& text);
int32_t ParseThresholdInt(const core::string& text);
int64_t ParseThresholdInt64(const core::string& text);
uint64_t ParseThresholdUInt64(const core::string& text);

template <> struct EventDataTraits<float>
{
    using Stat = float;
    static constexpr Stat kInitialMin = std::numeric_limits<float>::max();
    // The negated maximum, since numeric_limits<float>::min() is the smallest positive normal
    // number and would beat every negative sample.
    static constexpr Stat kInitialMax = -std::numeric_limits<float>::max();
    static constexpr float kSentinel = -std::numeric_limits<float>::max();
    static float ToValue(Stat value) { return value; }
    static void WriteStat(JSONWrite& writer, Stat value, const char* name) { writer.TransferDouble(value, name); }
    static core::string FormatKey(float value) { return FormatThresholdKey(static_cast<double>(value)); }
    static float Parse(const core::string& text) { return ParseThresholdFloat(text); }
};

template <> struct EventDataTraits<double>
{
    using Stat = double;
    static constexpr Stat kInitialMin = std::numeric_limits<double>::max();
    static constexpr Stat kInitialMax = -std::numeric_limits<double>::max();
    static constexpr double kSentinel = -std::numeric_limits<double>::max();
    static double ToValue(Stat value) { return value; }
    static void WriteStat(JSONWrite& writer, Stat value, const char* name) { writer.TransferDouble(value, name); }
    static core::string FormatKey(double value) { return FormatThresholdKey(value); }
    static double Parse(const core::string& text) { return ParseThresholdFloat(text); }
};

template <> struct EventDataTraits<int>
{
    using Stat = double;
    // Statistics are kept in double so that sums of squares have room beyond 32 bits; a variance
    // of 1e10 is cut to 2147483647 only when it is written.
    static constexpr Stat kInitialMin = 2147483647.0;
    static constexpr Stat kInitialMax = -2147483647.0;
    static constexpr int kSentinel = -2147483647;
    static int ToValue(Stat value) { return SaturatingIntegerFromDouble<int>(value); }
    static void WriteStat(JSONWrite& writer, Stat value, const char* name)
    {
        writer.TransferSInt32(SaturatingIntegerFromDouble<int32_t>(value), name);
    }
    // The cast picks the overload: a plain int converts equally well to double, int64_t and
    // uint64_t, and the call would be ambiguous.
    static core::string FormatKey(int value) { return FormatThresholdKey(static_cast<int64_t>(value)); }
    static int Parse(const core::string& text) { return ParseThresholdInt(text); }
};

template <> struct EventDataTraits<long long>
{
    using Stat = double;
    // 2 to the power of 63, which a double holds exactly, unlike the type's own maximum one below
    // it.
    static constexpr Stat kInitialMin = 9223372036854775808.0;
    static constexpr Stat kInitialMax = -9223372036854775808.0;
    static constexpr long long kSentinel = -9223372036854775807LL;
    static long long ToValue(Stat value) { return SaturatingIntegerFromDouble<long long>(value); }
    static void WriteStat(JSONWrite& writer, Stat value, const char* name)
    {
        writer.TransferSInt64(SaturatingIntegerFromDouble<int64_t>(value), name);
    }
    static core::string FormatKey(long long value) { return FormatThresholdKey(static_cast<int64_t>(value)); }
    static long long Parse(const core::string& text) { return ParseThresholdInt64(text); }
};

template <> struct EventDataTraits<unsigned long long>
{
    using Stat = double;
    static constexpr Stat kInitialMin = 18446744073709551616.0;
    // Unsigned samples cannot go below 0, so 0 serves as the starting maximum.
    static constexpr Stat kInitialMax = 0.0;
    // The lowest value of the type is also a common sample: a 0 lands in the sentinel's bucket and
    // is written under "0".
    static constexpr unsigned long long kSentinel = 0;
    static unsigned long long ToValue(Stat value) { return SaturatingIntegerFromDouble<unsigned long long>(value); }
    static void WriteStat(JSONWrite& writer, Stat value, const char* name)
    {
        writer.TransferUInt64(SaturatingIntegerFromDouble<uint64_t>(value), name);
    }
    static core::string FormatKey(unsigned long long value)
    {
        return FormatThresholdKey(static_cast<uint64_t>(value));
    }
    static unsigned long long Parse(const core::string& text) { return ParseThresholdUInt64(text); }
};
} // namespace QuarnEngine::Analytics::ContinuousEvent
