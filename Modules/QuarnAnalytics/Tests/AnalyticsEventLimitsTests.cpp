// The per-event limits: the hourly window with its one limit-reached and one limit-resumed report,
// the configuration's entry governing over the registered one, name length, missing entries, the
// registration of an event's own limits, and the full names' composition and splitting.
#include "Modules/QuarnAnalytics/AnalyticsEventLimits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace AnalyticsEventLimitsTests
{
namespace
{
using Result = AnalyticsLimitResult;

// One record for both kinds of report, so that a single list keeps the order in which they
// arrived. A resumed report leaves b and c at 0.
struct Report
{
    std::string kind;
    uint64_t a = 0, b = 0, c = 0; // reached: limit, elapsed, remaining; resumed: dropped
    std::string name;
};

// Listener that stores what the limits report. AnalyticsEventLimits receives it by reference, so
// each test declares it first and it is destroyed last. The bool of both callbacks is not stored,
// so these tests say nothing about it.
class Recorder : public IAnalyticsLimitListener
{
public:
    void OnEventLimitReached(uint32_t limit, uint64_t elapsed, uint64_t remaining, const std::string& name,
                             bool) override
    {
        reports.push_back({"reached", limit, elapsed, remaining, name});
    }
    void OnEventLimitResumed(uint32_t dropped, const std::string& name, bool) override
    {
        reports.push_back({"resumed", dropped, 0, 0, name});
    }
    std::vector<Report> reports;
};

const std::string kName = "analytics.level.v1";

TEST(AnalyticsEventLimits, TheHourlyWindowRefusesReportsOnceAndResumes)
{
    Recorder recorder;
    AnalyticsEventLimits limits(recorder);
    LimitEventConfig configured; // the configuration names the event: 100 an hour
    // The callback answers with a pointer to the configured entry, or null for a name the
    // configuration doesn't have. It captures the locals by reference, so they must stay alive for
    // as long as checks are made.
    limits.SetConfiguredLimits([&](const std::string& name) { return name == kName ? &configured : nullptr; });

    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(limits.CheckEventLimitByName(kName, true, 1000), Result::Accepted) << i;
    // The 100 accepted sends used up the window. This refusal produces the report; the next one,
    // at 2000 ms, just raises the dropped count.
    EXPECT_EQ(limits.CheckEventLimitByName(kName, true, 1000), Result::TooManyRequests); // the 101st
    EXPECT_EQ(limits.CheckEventLimitByName(kName, true, 2000), Result::TooManyRequests); // the 102nd
    ASSERT_EQ(recorder.reports.size(), 1u);
    EXPECT_EQ(recorder.reports[0].kind, "reached");
    EXPECT_EQ(recorder.reports[0].a, 100u);
    // The window began at 0, so at 1000 ms the elapsed time is 1000 and the remaining time is
    // 3600000 - 1000 = 3599000.
    EXPECT_EQ(recorder.reports[0].b, 1000u);
    EXPECT_EQ(recorder.reports[0].c, 3599000u);
    EXPECT_EQ(recorder.reports[0].name, kName);

    // The first window began at start-up; the next one begins with the first send after it.
    const uint64_t later = AnalyticsEventLimits::kWindowMs + 5;
    // With a window of 3600000 ms this send comes at 3600005, so it closes the old window,
    // triggers the resumed report and is itself accepted.
    EXPECT_EQ(limits.CheckEventLimitByName(kName, true, later), Result::Accepted);
    ASSERT_EQ(recorder.reports.size(), 2u);
    EXPECT_EQ(recorder.reports[1].kind, "resumed");
    // The two refused sends, the 101st and the 102nd.
    EXPECT_EQ(recorder.reports[1].a, 2u);
    const AnalyticsEventLimits::Counter& counter = limits.GetEventCounters().at(kName);
    // The new window starts at the time of the send, 3600005, and not at the multiple of the
    // window length. The send that opened it counts as its first, so 99 more fill it and the one
    // after those is refused.
    EXPECT_EQ(counter.windowStart, later);
    EXPECT_EQ(counter.count, 1u);
    EXPECT_EQ(counter.dropped, 0u);
    for (int i = 0; i < 99; ++i)
        ASSERT_EQ(limits.CheckEventLimitByName(kName, true, later + 10), Result::Accepted) << i;
    EXPECT_EQ(limits.CheckEventLimitByName(kName, true, later + 10), Result::TooManyRequests);
}

TEST(AnalyticsEventLimits, TheEntriesDecideWhatIsChecked)
{
    struct Case
    {
        const char* what;
        std::string name;
        bool createEntry;
        Result expected;
        size_t entriesAfter;
    };
    // 10 + 100 + 3 = 113 characters. The length check applies to the full name with prefix and
    // version, not to the short name.
    const std::string longName = "analytics." + std::string(100, 'n') + ".v1";
    const Case cases[] = {
        {"no entry and none made", kName, false, Result::Disabled, 0},
        {"an entry made with the registered defaults", kName, true, Result::Accepted, 1},
        {"a full name longer than its limit", longName, true, Result::SizeLimitReached, 1},
    };
    for (const Case& c : cases)
    {
        Recorder recorder;
        AnalyticsEventLimits limits(recorder);
        // The flag decides what happens to an unknown name: without it the check answers Disabled
        // and leaves the table empty, with it an entry is made first. That entry stays even if the
        // name is then refused for its length, as the third row shows.
        EXPECT_EQ(limits.CheckEventLimitByName(c.name, c.createEntry, 0), c.expected) << c.what;
        EXPECT_EQ(limits.GetRegisteredLimits().size(), c.entriesAfter) << c.what;
        if (c.entriesAfter != 0)
            EXPECT_EQ(limits.GetRegisteredLimits().begin()->second.maxEventPerHour, 10000u) << c.what;
    }

    Recorder recorder;
    AnalyticsEventLimits limits(recorder);
    // A disabled entry that already exists is not replaced by the flag asking for one to be made,
    // so the first check answers Disabled. Once the configuration supplies an entry, the same call
    // is accepted although the registered one is still disabled.
    limits.RegisterLimitEntry(kName, false);
    EXPECT_EQ(limits.CheckEventLimitByName(kName, true, 0), Result::Disabled);
    LimitEventConfig configured;
    limits.SetConfiguredLimits([&](const std::string&) { return &configured; });
    EXPECT_EQ(limits.CheckEventLimitByName(kName, true, 0), Result::Accepted) << "the configuration governs";
}

TEST(AnalyticsEventLimits, RegisteringLimitsChecksTheirValuesAndNamespace)
{
    struct Case
    {
        const char* what;
        uint32_t perHour, items;
        const char* nameSpace;
        Result expected;
    };
    // Each refused row changes one value of the accepted one. Zero counts are InvalidData, while
    // counts that are too large have results of their own. The namespace must match "quarn" as a
    // whole first part, so "quarnx.game" fails although it begins with the same letters.
    const Case cases[] = {
        {"accepted", 50, 5, "quarn.game", Result::Accepted},
        {"no items", 50, 0, "quarn.game", Result::InvalidData},
        {"none an hour", 0, 5, "quarn.game", Result::InvalidData},
        {"a namespace only beginning with quarn", 50, 5, "quarnx.game", Result::InvalidData},
        {"too many an hour", 10001, 5, "quarn.game", Result::SizeLimitReached},
        {"too many items", 50, 1001, "quarn.game", Result::TooManyItems},
    };
    for (const Case& c : cases)
    {
        Recorder recorder;
        AnalyticsEventLimits limits(recorder);
        EXPECT_EQ(limits.RegisterEventLimits(kName, c.perHour, c.items, c.nameSpace, "text"), c.expected) << c.what;
        // A refusal must leave both tables empty; an accepted registration fills both, the event's
        // text in one and its limits in the other, under the same full name.
        const bool registered = c.expected == Result::Accepted;
        EXPECT_EQ(limits.GetRegisteredEvents().size(), registered ? 1u : 0u) << c.what;
        EXPECT_EQ(limits.GetRegisteredLimits().size(), registered ? 1u : 0u) << c.what;
        if (registered)
        {
            EXPECT_EQ(limits.GetRegisteredLimits().at(kName).maxEventPerHour, 50u);
            EXPECT_EQ(limits.GetRegisteredLimits().at(kName).maxNumOfItems, 5u);
            EXPECT_EQ(limits.GetRegisteredEvents().at(kName).text, "text");
        }
    }
}

TEST(AnalyticsEventLimits, FullNamesAreComposedAndSplit)
{
    EXPECT_EQ(AnalyticsEventLimits::FormatEventName("appStart", 1, "analytics"), "analytics.appStart.v1");
    struct Case
    {
        const char* fullName;
        const char* name;
        uint32_t version;
        const char* prefix;
    };
    // Parts that the full name lacks leave the caller's values alone: "single" sets just the name,
    // "pre.name" sets prefix and name and keeps version 7. In "a.b.vv12.extra" both leading
    // letters are skipped to read 12, and the fourth part is ignored.
    const Case cases[] = {
        {"perf.renderingInfo.v3", "renderingInfo", 3, "perf"},
        {"single", "single", 7, "keep"},
        {"pre.name", "name", 7, "pre"},
        {"a.b.vv12.extra", "b", 12, "a"},
    };
    for (const Case& c : cases)
    {
        // Starting values that no row has as its own part, so that a "keep" or a 7 in the result
        // proves the argument was not written.
        std::string name = "keep", prefix = "keep";
        uint32_t version = 7;
        AnalyticsEventLimits::SplitEventName(c.fullName, name, version, prefix);
        EXPECT_EQ(name, c.name) << c.fullName;
        EXPECT_EQ(version, c.version) << c.fullName;
        EXPECT_EQ(prefix, c.prefix) << c.fullName;
    }
}
} // namespace
} // namespace AnalyticsEventLimitsTests
