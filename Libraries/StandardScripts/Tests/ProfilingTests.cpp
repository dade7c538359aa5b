// Timing scopes (logging a block's time once on every way out of it, warnings for misuse) and the integer
// key comparers.
#include "Libraries/StandardScripts/Collections/IntegerKeyComparers.h"
#include "Libraries/StandardScripts/Tests/StandardScriptsFixture.h"
#include "Libraries/StandardScripts/Utilities/Profiling.h"
#include "StandIns/ScriptRuntime/Dictionary.h"

#include <string>

namespace StandardScriptsTests
{
using Ostrevan::LogTimeOnDispose;
using Ostrevan::Profiling;
using Ostrevan::UsingScope;

// Checks timing scopes by the text and number of their log entries, since the measured times
// differ from run to run. A scope is followed from its start to Stop or Dispose, on the normal way
// out, through an exception and when it is misused. The key comparers need no log, so their test
// runs without the fixture, first calling a comparer directly and then using it inside a
// Dictionary.
class ProfilingTest : public StandardScriptsFixture
{
protected:
    // The timing messages (plain log entries) that contain the text.
    int TimesLogged(const char* text) const
    {
        int count = 0;
        // Each match adds 1. Filtering by type keeps a warning that quotes the label from counting
        // as a logged time.
        for (const CapturedLogEntry& entry : m_Log.GetEntries())
            count += entry.type == LogType::Log && std::string(entry.message.c_str()).find(text) != std::string::npos;
        return count;
    }
};

TEST_F(ProfilingTest, ABlockThatRaisesStillLogsItsTimeOnce)
{
    try
    {
        LogTimeOnDispose scope = Profiling::LogTime(System::String::FromUtf8("loading the level"));
        // Closes the scope when the block is left, here by unwinding, so the time is already
        // logged when the counts are read.
        UsingScope<LogTimeOnDispose> use(scope);
        ScriptRuntime::ThrowInvalidOperation("the block failed");
    }
    catch (const ScriptRuntime::ManagedException& exception)
    {
        EXPECT_TRUE(exception.Is<System::InvalidOperationException>()) << "the block's own exception goes on";
    }
    EXPECT_EQ(CountLogged("loading the level ("), 1);
    EXPECT_EQ(CountLogged(" ms)"), 1);
}

TEST_F(ProfilingTest, TheLabelTakesTheMillisecondsAtItsPlaceholderOrInTheSuffix)
{
    struct Case
    {
        const char* label;
        const char* start;
        const char* end;
    };
    // With a time of 12 the first label gives "took 12 ms to save" and the second "saving (12
    // ms)".
    const Case cases[] = {{"took {0} ms to save", "took ", " ms to save"}, {"saving", "saving (", " ms)"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        m_Log.Clear();
        LogTimeOnDispose scope = Profiling::LogTime(System::String::FromUtf8(c.label));
        scope.Dispose();
        scope.Dispose(); // closing twice logs once
        ASSERT_EQ(m_Log.GetEntries().size(), 1u);
        std::string message = m_Log.GetEntries()[0].message.c_str();
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix.
        EXPECT_EQ(message.rfind(c.start, 0), 0u) << message;
        EXPECT_NE(message.find(c.end), std::string::npos) << message;
        EXPECT_EQ(message.find("{0}"), std::string::npos) << message;
    }
}

TEST_F(ProfilingTest, StartingWhileTimingAndStoppingWhileNotWarnAndChangeNothing)
{
    LogTimeOnDispose scope = Profiling::LogTime(System::String::FromUtf8("step"));
    // The running measurement goes on, but its label changes: the single time logged by the next
    // Stop reads "again (" and not "step (".
    scope.Start(System::String::FromUtf8("again"));
    EXPECT_EQ(CountLogged("started again while it was timing"), 1);
    scope.Stop();
    EXPECT_EQ(TimesLogged("step ("), 0) << "the label of a start that was refused is still taken";
    EXPECT_EQ(TimesLogged("again ("), 1);
    scope.Stop();
    EXPECT_EQ(CountLogged("stopped while it was not timing"), 1);

    // A scope that never went through LogTime raises on Dispose, unlike a stopped one, which only
    // warns on another Stop.
    LogTimeOnDispose never;
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([&] { never.Dispose(); }).className, "NullReferenceException");

    Ostrevan::ProfileScope sample = Profiling::Begin(System::String::FromUtf8("sample"));
    EXPECT_FALSE(sample.ended);
    sample.Dispose();
    EXPECT_TRUE(sample.ended);
}

TEST(IntegerKeyComparers, SixtyFourBitKeysThatShareTheirLowBitsHashAlikeAndStayApart)
{
    Ref<Ostrevan::Int64KeyComparer> comparer = Ostrevan::Int64KeyComparer::get_Default();
    EXPECT_EQ(comparer.GetObject(), Ostrevan::Int64KeyComparer::get_Default().GetObject()) << "one instance";
    // 4294967297 is 2^32 + 1, so its low 32 bits equal those of 1 and the hashes collide. That is
    // allowed as long as Equals compares all 64 bits.
    EXPECT_EQ(comparer->GetHashCode(int64_t{1}), comparer->GetHashCode(int64_t{4294967297}));
    EXPECT_FALSE(comparer->Equals(int64_t{1}, int64_t{4294967297}));
    using Keys = System::Collections::Generic::Dictionary<int64_t, System::String>;
    // Both keys share a hash, so keeping them apart rests on Equals; if it saw only the low half,
    // the second Add would meet a duplicate key.
    Ref<Keys> byKey = ScriptRuntime::New<Keys>(
        static_cast<System::Collections::Generic::IEqualityComparer<int64_t>*>(comparer.Get()));
    byKey->Add(1, System::String::FromUtf8("one"));
    byKey->Add(4294967297, System::String::FromUtf8("far"));
    EXPECT_EQ(byKey->get_Count(), 2);
    EXPECT_EQ(byKey->get_Item(1)->ToUtf8(), "one");
    EXPECT_EQ(byKey->get_Item(4294967297)->ToUtf8(), "far");

    Ref<Ostrevan::Int32KeyComparer> small = Ostrevan::Int32KeyComparer::get_Default();
    // The 32-bit hash is the key itself, negative keys included.
    EXPECT_EQ(small->GetHashCode(-7), -7);
    EXPECT_TRUE(small->Equals(5, 5));
}
} // namespace StandardScriptsTests
