// System.DateTime's 64-bit binary form and its conversions between local time and UTC, in time zones
// the tests set (POSIX TZ rules, so no zone database is needed): local values store their UTC instant,
// negative instants wrap, and a value written in one zone reads back as the same instant in another.
#include "StandIns/ScriptRuntime/DateTime.h"

#include "StandIns/ScriptRuntime/Tests/ScriptRuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace DateTimeBinaryTests
{
using System::DateTime;
using System::DateTimeKind;

// One hour in ticks, the unit in which the tests express zone offsets.
constexpr int64_t kHour = 3600LL * DateTime::kTicksPerSecond;
// POSIX offsets have the opposite sign to the usual notation, so "CET-1" is one hour ahead of UTC.
// "M3.5.0" means month 3, last week, Sunday, and "/3" moves the autumn change to 03:00 local time.
constexpr const char* kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3"; // +1, +2 from the last Sunday of March

// Sets the zone for one test and restores the previous one after it.
class DateTimeBinaryTest : public ScriptRuntimeTests::RuntimeTest
{
protected:
    void SetUp() override
    {
        RuntimeTest::SetUp();
        const char* previous = std::getenv("TZ");
        m_HadZone = previous != nullptr;
        // Copied into a string because the pointer from getenv may become invalid once setenv
        // changes the variable.
        m_PreviousZone = m_HadZone ? previous : "";
    }
    // Restores the environment before the base class finishes, so that no other test in the
    // process runs in this test's zone. A variable that was absent is removed again, since an
    // empty TZ does not mean the same as none.
    void TearDown() override
    {
        if (m_HadZone)
            setenv("TZ", m_PreviousZone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        RuntimeTest::TearDown();
    }
    static void UseZone(const char* zone)
    {
        setenv("TZ", zone, 1);
        // Without tzset the C library could go on using the zone rules it has already read.
        tzset();
    }

private:
    bool m_HadZone = false;
    std::string m_PreviousZone;
};

DateTime Make(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, DateTimeKind kind)
{
    DateTime value{};
    value.Ctor(year, month, day, hour, minute, 0, kind);
    return value;
}

TEST_F(DateTimeBinaryTest, LocalValuesStoreTheirUtcInstantAndReadBackEqualWhenTheZoneStays)
{
    UseZone(kCentralEurope);
    struct Case
    {
        const char* name;
        DateTime local;
        int64_t utcTicks; // what the binary form holds
    };
    // In winter 12:00 at +1 is 11:00 UTC, in summer 12:00 at +2 is 10:00. The clocks change on 31
    // March 2024, so the last two rows lie on either side of it.
    const Case cases[] = {
        {"winter", Make(2024, 1, 15, 12, 0, DateTimeKind::Local), Make(2024, 1, 15, 11, 0, DateTimeKind::Utc).get_Ticks()},
        {"summer", Make(2024, 7, 15, 12, 0, DateTimeKind::Local), Make(2024, 7, 15, 10, 0, DateTimeKind::Utc).get_Ticks()},
        {"before 1970", Make(1901, 2, 3, 4, 5, DateTimeKind::Local), Make(1901, 2, 3, 3, 5, DateTimeKind::Utc).get_Ticks()},
        {"the day before the change", Make(2024, 3, 30, 12, 0, DateTimeKind::Local),
         Make(2024, 3, 30, 11, 0, DateTimeKind::Utc).get_Ticks()},
        {"the day after the change", Make(2024, 4, 1, 12, 0, DateTimeKind::Local), Make(2024, 4, 1, 10, 0, DateTimeKind::Utc).get_Ticks()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int64_t binary = c.local.ToBinary();
        // The kind sits in the top two bits, where local is 2. The cast to unsigned makes the
        // shift fill with zeros; a signed shift would carry the sign bit down and give a negative
        // number.
        EXPECT_EQ(static_cast<uint64_t>(binary) >> 62, 2u) << "kind local";
        EXPECT_EQ(binary & static_cast<int64_t>(DateTime::kTicksMask), c.utcTicks);
        const DateTime read = DateTime::FromBinary(binary);
        EXPECT_EQ(read.get_Kind(), DateTimeKind::Local);
        EXPECT_EQ(read.get_Ticks(), c.local.get_Ticks());
        EXPECT_EQ(c.local.ToUniversalTime().get_Ticks(), c.utcTicks);
        EXPECT_EQ(c.local.ToUniversalTime().ToLocalTime().get_Ticks(), c.local.get_Ticks());
    }
}

TEST_F(DateTimeBinaryTest, NegativeUtcInstantWrapsAndReadsBackWhenTheLocalTimeIsNearTheStart)
{
    UseZone("EAST-2"); // two hours ahead of UTC
    const DateTime local = Make(1, 1, 1, 0, 30, DateTimeKind::Local);
    const int64_t binary = local.ToBinary();
    // 00:30 at +2 is 90 minutes before the first representable instant, so the UTC ticks are
    // negative. Only 62 bits are kept for them, which turns -90 minutes into 2^62 minus 90
    // minutes, and reading must undo that wrap.
    EXPECT_EQ(binary & static_cast<int64_t>(DateTime::kTicksMask), (int64_t{1} << 62) - 90 * kHour / 60);
    EXPECT_EQ(DateTime::FromBinary(binary).get_Ticks(), local.get_Ticks());
}

TEST_F(DateTimeBinaryTest, ReaderInAnotherZoneSeesTheSameInstantWhenTheZoneChanges)
{
    UseZone(kCentralEurope);
    const DateTime saved = Make(2005, 8, 1, 18, 0, DateTimeKind::Local);
    const int64_t binary = saved.ToBinary();
    // Switched between writing and reading, so the offset applied on reading differs from the one
    // removed on writing. The stored instant is 16:00 UTC in both zones.
    UseZone("WEST5"); // five hours behind UTC
    const DateTime read = DateTime::FromBinary(binary);
    EXPECT_EQ(read.get_Kind(), DateTimeKind::Local);
    EXPECT_EQ(read.get_Ticks(), saved.get_Ticks() - 7 * kHour) << "18:00 at +2 is 11:00 at -5";
    EXPECT_EQ(read.ToUniversalTime().get_Ticks(), Make(2005, 8, 1, 16, 0, DateTimeKind::Utc).get_Ticks());
}

TEST_F(DateTimeBinaryTest, UtcAndUnspecifiedValuesKeepTheirWordWhenWrittenAndRead)
{
    UseZone(kCentralEurope);
    for (DateTimeKind kind : {DateTimeKind::Utc, DateTimeKind::Unspecified})
    {
        SCOPED_TRACE(static_cast<int>(kind));
        const DateTime value = Make(1969, 12, 31, 23, 59, kind);
        // No conversion takes place for these kinds: the binary form is the raw data word, even
        // though the current zone is not UTC.
        EXPECT_EQ(static_cast<uint64_t>(value.ToBinary()), value.m_DateData);
        EXPECT_EQ(DateTime::FromBinary(value.ToBinary()).m_DateData, value.m_DateData);
    }
    EXPECT_THROW(DateTime::FromBinary(DateTime::kMaxTicks + 1), ScriptRuntime::ManagedException);
    // Both top bits are set and the ticks are zero, so the kind alone makes the value invalid.
    EXPECT_THROW(DateTime::FromBinary(static_cast<int64_t>(3ull << 62)), ScriptRuntime::ManagedException) << "kind 3";
}
} // namespace DateTimeBinaryTests
