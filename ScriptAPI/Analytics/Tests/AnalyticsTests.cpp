// The analytics script API over the running analytics service: the argument checks of transactions,
// of events and of every standard event (nothing sent when they raise), the not-initialised, opted-out
// and disabled answers, the package's fixed events with their keys, and the value conversion of
// custom event data and of the parameters of SendEvent.
#include "Modules/QuarnAnalytics/Tests/AnalyticsServiceHarness.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Export/Tests/ScriptTestRuntime.h"
#include "ScriptAPI/Analytics/AnalyticsModuleScripts.h"
#include "ScriptAPI/AnalyticsStandardEvents/StandardEventsScripts.h"
#include "ScriptAPI/AnalyticsStandardEvents/StandardEvents.h"
#include "StandIns/ScriptRuntime/List.h"
#include "Tests/TestFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <unistd.h>

namespace AnalyticsTests
{
// Starts the script runtime once, before the first test, with the script classes of both the
// analytics module and the standard events registered. The test framework runs no test when this
// set-up fails fatally.
class Environment : public testing::Environment
{
public:
    void SetUp() override { ASSERT_TRUE(StartScriptTestRuntime({&QuarnEngine::RegisterAnalyticsModuleScripts, &QuarnEngine::Analytics::RegisterStandardEventsScripts})); }
};
// Registered during static initialisation, ahead of the test run. The framework takes ownership of
// the object, so nothing here deletes it.
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);

using namespace QuarnEngine::Analytics;
using ScriptRuntime::Ref;
using Strings = std::vector<std::string>;

Ref<System::String> Text(const char* text)
{
    return System::String::FromUtf8(text);
}

// Builds the decimal from an integer and a scale of 2, so Amount(499) is 4.99 and Amount(10) is
// 0.10. The sign argument is fixed to false, so pass no negative count.
System::Decimal Amount(int32_t hundredths)
{
    System::Decimal value{};
    value.Ctor(hundredths, 0, 0, false, 2);
    return value;
}

Strings Lines()
{
    return AnalyticsServiceHarness::Lines();
}

// The class name of what the call raised, "" when nothing.
std::string RaisedBy(const std::function<void()>& call)
{
    // Only script exceptions are turned into text. A C++ exception of another type passes through
    // and fails the test that made the call.
    try
    {
        call();
    }
    catch (const ScriptRuntime::ManagedException& exception)
    {
        return exception.Get()->GetType()->get_Name()->ToUtf8();
    }
    return "";
}

// The exception's parameter name after its type, "" when nothing was raised.
std::string RaisedFor(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const ScriptRuntime::ManagedException& exception)
    {
        // Type and message are joined by one space, so an exception with an empty message gives
        // its type name followed by a trailing space. Comparisons have to include that space.
        return exception.Get()->GetType()->get_Name()->ToUtf8() + " " + exception.Get()->GetMessage()->ToUtf8();
    }
    return "";
}

using Parameters = System::Collections::Generic::Dictionary<System::String, System::Object>;

// Gives each test its own running service. The harness is held by pointer so that a test can stop
// it, or replace it by one with another configuration, in the middle of its run; the reset in
// TearDown then does nothing if the test has already stopped it.
class AnalyticsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Service = std::make_unique<AnalyticsServiceHarness>();
        ASSERT_TRUE(m_Service->Started());
    }
    void TearDown() override { m_Service.reset(); }

    std::unique_ptr<AnalyticsServiceHarness> m_Service;
};

TEST_F(AnalyticsTest, EmptyRequiredTextsRaiseAndSendNothing)
{
    const Ref<System::String> empty = System::String::Empty();
    // Null references ({}) and empty strings are mixed on purpose: both count as a missing text.
    // Where a call requires two texts, each is left out in turn while the other is valid, so that
    // one check can't hide the lack of the other.
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"transaction without product", [&] { Analytics::Transaction(empty, Amount(100), Text("EUR"), {}, {}); }},
        {"transaction without currency", [&] { Analytics::Transaction(Text("gems"), Amount(100), {}, {}, {}, true); }},
        {"custom event without name", [&] { Analytics::CustomEvent(empty); }},
        {"event without name", [&] { Analytics::SendEvent(empty); }},
        {"event with parameters without name", [&] { Analytics::SendEvent({}, ScriptRuntime::New<Parameters>()); }},
        {"named event", [&] { StandardEvent::Send(empty, {}); }},
        {"level begun", [&] { StandardEvent::SendTextEventA({}, {}); }},
        {"level passed", [&] { StandardEvent::SendTextEventB(empty, {}); }},
        {"level failed", [&] { StandardEvent::SendTextEventC(empty, {}); }},
        {"gained without context", [&] { StandardEvent::SendAmountEventA(AmountEventKind::Standard, empty, 1, Text("i"), {}, {}, {}, {}); }},
        {"gained without item", [&] { StandardEvent::SendAmountEventA(AmountEventKind::Standard, Text("c"), 1, {}, {}, {}, {}, {}); }},
        {"spent without context", [&] { StandardEvent::SendAmountEventB(AmountEventKind::Premium, {}, 1, Text("i"), {}, {}, {}, {}); }},
        {"spent without item", [&] { StandardEvent::SendAmountEventB(AmountEventKind::Premium, Text("c"), 1, empty, {}, {}, {}, {}); }},
        {"event data without name", [&] { ScriptRuntime::New<CustomEventData>(empty); }},
    };
    for (const auto& [what, call] : calls)
    {
        SCOPED_TRACE(what);
        EXPECT_EQ(RaisedBy(call), "ArgumentException");
    }
    // With the service gone the same call still raises instead of answering NotInitialized, which
    // shows that the arguments are checked before the service is looked up. Swapping those two
    // steps would break this expectation.
    m_Service.reset();
    EXPECT_EQ(RaisedBy([&] { Analytics::Transaction(empty, Amount(100), Text("EUR"), {}, {}); }), "ArgumentException")
        << "also without the service";
    // Checked once at the end, so it covers all the refused calls above. Lines() is static and can
    // still be read after the harness is gone.
    EXPECT_TRUE(Lines().empty());
}

TEST_F(AnalyticsTest, AServiceNotInitialisedOptedOutOrDisabledAnswersWithoutSending)
{
    // Without a service the three queries answer false, and valid calls return NotInitialized
    // rather than raise.
    m_Service.reset();
    EXPECT_FALSE(Analytics::IsInitialized());
    EXPECT_FALSE(Analytics::IsEnabled());
    EXPECT_FALSE(Analytics::IsPlayerOptedOut());
    EXPECT_EQ(Analytics::Transaction(Text("gems"), Amount(250), Text("EUR"), {}, {}), AnalyticsResult::NotInitialized);
    EXPECT_EQ(Analytics::SendEvent(Text("a"), ScriptRuntime::New<Parameters>()), AnalyticsResult::NotInitialized);
    EXPECT_EQ(StandardEvent::Send(Text("a"), {}), AnalyticsResult::NotInitialized);
    EXPECT_EQ(StandardEvent::SendTextEventA(Text("w1"), {}), AnalyticsResult::NotInitialized);

    m_Service = std::make_unique<AnalyticsServiceHarness>(R"({"connect":{"player_opted_out":true}})");
    ASSERT_TRUE(m_Service->Started());
    EXPECT_TRUE(Analytics::IsPlayerOptedOut());
    // Opting out and being disabled are separate states: an opted-out player still leaves the
    // service enabled.
    EXPECT_TRUE(Analytics::IsEnabled());
    // Reset before the next assignment, because make_unique would otherwise build the new harness
    // while the old one still exists.
    m_Service.reset();

    // Disabled by configuration, the service still counts as initialised, so calls answer
    // AnalyticsDisabled and not NotInitialized.
    m_Service = std::make_unique<AnalyticsServiceHarness>(R"({"analytics":{"enabled":false}})");
    ASSERT_TRUE(m_Service->Started());
    EXPECT_TRUE(Analytics::IsInitialized());
    EXPECT_FALSE(Analytics::IsEnabled());
    EXPECT_EQ(Analytics::Transaction(Text("gems"), Amount(250), Text("EUR"), {}, {}), AnalyticsResult::AnalyticsDisabled);
    EXPECT_EQ(StandardEvent::Send(Text("a"), {}), AnalyticsResult::AnalyticsDisabled);
    EXPECT_TRUE(Lines().empty());
    m_Service.reset();

    // Here no service is expected to start, so there is no Started() check, and the answer is the
    // same NotInitialized as with no harness at all.
    m_Service = std::make_unique<AnalyticsServiceHarness>("{}", false);
    EXPECT_FALSE(Analytics::IsEnabled()) << "analytics off in the service settings";
    EXPECT_EQ(Analytics::SendEvent(Text("a")), AnalyticsResult::NotInitialized);
    EXPECT_TRUE(Lines().empty());
}

TEST_F(AnalyticsTest, TheStandardEventsGoOutUnderTheirNamesAndKeys)
{
    // The same dictionary goes into three sends and each one gives try=3, so sending must not
    // empty or change the caller's dictionary.
    auto extra = ScriptRuntime::New<EventParameters>();
    extra->Add(Text("try"), ScriptRuntime::Box(int32_t{3}));
    EXPECT_EQ(StandardEvent::Send(Text("opened"), {}), AnalyticsResult::Ok);
    EXPECT_EQ(StandardEvent::Send(Text("chosen"), extra), AnalyticsResult::Ok);
    StandardEvent::SendTextEventA(Text("w1"), {});
    StandardEvent::SendTextEventB(Text("w1"), extra);
    StandardEvent::SendTextEventC(Text("w2"), {});
    // The last four arguments are the item type, the level, the transaction id and the free
    // parameters. Null ones leave no key in the line, whereas the next call fills all four.
    StandardEvent::SendAmountEventA(AmountEventKind::Premium, Text("chest"), 2.5f, Text("gems"), {}, {}, {}, {});
    StandardEvent::SendAmountEventB(AmountEventKind::Standard, Text("shop"), 1, Text("coins"), Text("currency"),
                                      Text("w1"), Text("t7"), extra);
    // The two transactions take different overloads: a decimal, where 499 hundredths go out as
    // 4.99, and a double. The first has a receipt but no signature, so its receipt object holds
    // data alone; the second has neither and sends no receipt.
    EXPECT_EQ(Analytics::Transaction(Text("gems"), Amount(499), Text("USD"), Text("receipt"), {}), AnalyticsResult::Ok);
    EXPECT_EQ(Analytics::Transaction(Text("gold"), 2.5, Text("EUR"), {}, {}, true), AnalyticsResult::Ok);
    // The whole list is compared, so the order of the events matters as well as the order of keys
    // within each: an event's own keys come first and the caller's follow.
    EXPECT_EQ(Lines(), (Strings{
                           "custom opened",
                           "custom chosen try=3",
                           "custom level_begun level_name='w1'",
                           "custom level_passed level_name='w1' try=3",
                           "custom level_failed level_name='w2'",
                           "custom resource_gained kind='Premium' context='chest' amount=2.5 item='gems'",
                           "custom resource_spent kind='Standard' context='shop' amount=1.0 item='coins' "
                           "item_type='currency' level='w1' transaction_id='t7' try=3",
                           R"(transaction productid='gems' amount=4.99 currency='USD' iap_service=false receipt={"data":"receipt"})",
                           "transaction productid='gold' amount=2.5 currency='EUR' iap_service=true",
                       }));
}

TEST_F(AnalyticsTest, EventDataTakesEachValueByItsType)
{
    Ref<CustomEventData> data = ScriptRuntime::New<CustomEventData>(Text("values"));
    System::Decimal decimal = Amount(125);
    // One value of each kind the conversion tells apart. 1 << 40 is 1099511627776, which would be
    // lost in 32 bits; 0.1f goes out as 0.1 and not as the digits of its widened double; the enum
    // value goes out by name, the character as a text, and null as an empty text.
    const std::pair<const char*, Ref<System::Object>> values[] = {
        {"text", Ref<System::Object>(Text("t").Get())}, {"flag", ScriptRuntime::Box(true)},
        {"int", ScriptRuntime::Box(int32_t{-4})},         {"long", ScriptRuntime::Box(int64_t{1} << 40)},
        {"unsigned", ScriptRuntime::Box(uint32_t{7})},    {"float", ScriptRuntime::Box(0.1f)},
        {"decimal", ScriptRuntime::Box(decimal)},         {"none", Ref<System::Object>()},
        {"other", ScriptRuntime::Box(AmountEventKind::Premium)}, {"letter", ScriptRuntime::Box(char16_t{'q'})},
    };
    for (const auto& [key, value] : values)
        EXPECT_TRUE(data->Add(Text(key), value)) << key;
    // The second value for a key is refused with false and the first one stays, which is why the
    // line below still has int=-4.
    EXPECT_FALSE(data->AddInt32(Text("int"), 5)) << "a key is added once";
    // The refusal raises but leaves the values added earlier in place, so the same event data can
    // still be sent afterwards.
    EXPECT_EQ(RaisedBy([&] { data->Add(Text("list"), Ref<System::Object>(ScriptRuntime::New<Parameters>().Get())); }),
              "ArgumentException")
        << "a reference type that is no text";
    EXPECT_EQ(Analytics::CustomEvent(data), AnalyticsResult::Ok);
    // Sending does not release the event data. After this call the object exists but has nothing
    // native behind it, and adding to it raises.
    data->Dispose();
    // rfind with position 0 tests for a prefix: the result is 0 only when the text begins with the
    // type name. The next check looks for the parameter name in the message that follows it.
    EXPECT_EQ(RaisedFor([&] { data->AddInt32(Text("late"), 1); }).rfind("ArgumentNullException", 0), 0u)
        << "a released event data";
    EXPECT_NE(RaisedFor([&] { data->AddInt32(Text("late"), 1); }).find("_quarn_self"), std::string::npos);
    // Null event data is answered with a result code, unlike an empty name, which raises.
    EXPECT_EQ(Analytics::SendCustomEvent({}), AnalyticsResult::InvalidData);
    EXPECT_EQ(Lines(), Strings{"custom values text='t' flag=true int=-4 long=1099511627776 unsigned=7 float=0.1 "
                               "decimal=1.25 none='' other='Premium' letter='q'"});
}

TEST_F(AnalyticsTest, SendEventMapsEachParameterAndDisposesItsEventData)
{
    auto parameters = ScriptRuntime::New<Parameters>();
    parameters->Add(Text("arrivals"), ScriptRuntime::Box(int32_t{4}));
    // The top bit is set, so the value is above the largest signed 64-bit number. It has to go out
    // as 9508942028172093875; passing it through a signed type would make it negative.
    parameters->Add(Text("hash"), ScriptRuntime::Box(uint64_t{0x83f68c64e2fae9b3ull}));
    parameters->Add(Text("small"), ScriptRuntime::Box(int16_t{-2}));
    parameters->Add(Text("won"), ScriptRuntime::Box(true));
    parameters->Add(Text("level"), Ref<System::Object>(Text("bridge").Get()));
    EXPECT_EQ(Analytics::SendEvent(Text("run_outcome"), parameters), AnalyticsResult::Ok);
    EXPECT_EQ(Analytics::SendEvent(Text("plain"), {}), AnalyticsResult::Ok) << "a null dictionary: the name alone";
    EXPECT_EQ(Analytics::SendEvent(Text("bare")), AnalyticsResult::Ok);
    // A good parameter comes before the refused one, to show that the event is sent whole or not
    // at all: no line with kept=1 appears in the list below.
    auto refused = ScriptRuntime::New<Parameters>();
    refused->Add(Text("kept"), ScriptRuntime::Box(int32_t{1}));
    refused->Add(Text("list"), Ref<System::Object>(ScriptRuntime::New<Parameters>().Get()));
    EXPECT_EQ(RaisedBy([&] { Analytics::SendEvent(Text("refused"), refused); }), "ArgumentException");
    EXPECT_EQ(Lines(), (Strings{"custom run_outcome arrivals=4 hash=9508942028172093875 small=-2 won=true level='bridge'",
                                "custom plain", "custom bare"}));
}

TEST_F(AnalyticsTest, ParametersGoOutAsTheirTypesSay)
{
    // Small integer types keep their sign or lack of it: the byte 200 stays 200 and does not turn
    // into -56, and the signed byte -5 stays -5.
    const std::pair<Ref<System::Object>, const char*> cases[] = {
        {ScriptRuntime::Box(1.1f), "custom typed v=1.1"},
        {ScriptRuntime::Box(AmountEventKind::Premium), "custom typed v='Premium'"},
        {ScriptRuntime::Box(uint8_t{200}), "custom typed v=200"},
        {ScriptRuntime::Box(int8_t{-5}), "custom typed v=-5"},
        {Ref<System::Object>(), "custom typed v=''"},
    };
    for (const auto& [value, line] : cases)
    {
        SCOPED_TRACE(line);
        auto parameters = ScriptRuntime::New<Parameters>();
        parameters->Add(Text("v"), value);
        EXPECT_EQ(Analytics::SendEvent(Text("typed"), parameters), AnalyticsResult::Ok);
        // Take() is expected to hold this pass's line alone, so the lines of earlier passes must
        // not still be there.
        EXPECT_EQ(m_Service->Take(), Strings{line});
    }
    auto listed = ScriptRuntime::New<Parameters>();
    listed->Add(Text("c"), Ref<System::Object>(ScriptRuntime::New<System::Collections::Generic::List<int32_t>>().Get()));
    EXPECT_EQ(RaisedBy([&] { Analytics::SendEvent(Text("typed"), listed); }), "ArgumentException");
    EXPECT_EQ(Analytics::SendEvent(Text("level"), {}), AnalyticsResult::Ok);
    EXPECT_EQ(m_Service->Take(), Strings{"custom level"}) << "the list sent nothing; a null dictionary goes by name";
}

TEST_F(AnalyticsTest, DecimalAmountsGoOutAsTheNearestDouble)
{
    // Trailing zeros of the decimal are not kept, so 0.10 goes out as 0.1, while a whole number
    // keeps one decimal place and zero goes out as 0.0.
    const std::pair<System::Decimal, const char*> cases[] = {
        {Amount(10) /* 0.10 */, "0.1"}, {Amount(1999), "19.99"}, {System::Decimal{}, "0.0"}};
    for (const auto& [amount, text] : cases)
    {
        SCOPED_TRACE(text);
        EXPECT_EQ(Analytics::Transaction(Text("gems"), amount, Text("EUR"), {}, {}), AnalyticsResult::Ok);
        EXPECT_EQ(m_Service->Take(), Strings{std::string("transaction productid='gems' amount=") + text +
                                   " currency='EUR' iap_service=false"});
    }
    // One unit at scale 28, the largest a decimal can have. The comparison is exact: the
    // conversion must give the same double as the literal 1e-28, not just one close to it.
    System::Decimal tiny{};
    tiny.Ctor(1, 0, 0, false, 28);
    EXPECT_EQ(System::Decimal::ToDouble(tiny), 1e-28);
}

// Adds a log capture to the service fixture. debugMode is static and outlives a test, so TearDown
// switches it off even when a test stops early at a failed ASSERT; otherwise later tests would
// find log entries they don't expect.
class StandardEventTest : public AnalyticsTest
{
protected:
    void TearDown() override
    {
        StandardEvent::debugMode = false;
        AnalyticsTest::TearDown();
    }
    // The type of every entry logged since the capture began.
    std::vector<LogType> LoggedTypes() const
    {
        std::vector<LogType> types;
        for (const CapturedLogEntry& entry : m_Log.GetEntries())
            types.push_back(entry.type);
        return types;
    }

    // A member, so it is built before SetUp starts the service. Anything logged during that start
    // would count in LoggedTypes().
    LogCapture m_Log;
};

TEST_F(StandardEventTest, ResultsAreLoggedByTheirWeight)
{
    EXPECT_EQ(StandardEvent::Send(Text("quiet"), {}), AnalyticsResult::Ok);
    EXPECT_TRUE(LoggedTypes().empty()) << "Ok without debugMode logs nothing";
    EXPECT_EQ(m_Service->Take(), Strings{"custom quiet"});

    // Eleven parameters are more than one event takes. The result is TooManyItems, which is logged
    // as one error that names the result.
    auto many = ScriptRuntime::New<Parameters>();
    for (int32_t index = 0; index < 11; ++index)
        many->Add(System::String::FromUtf8("p" + std::to_string(index)), ScriptRuntime::Box(index));
    EXPECT_EQ(StandardEvent::Send(Text("crowded"), many), AnalyticsResult::TooManyItems);
    EXPECT_EQ(LoggedTypes(), std::vector<LogType>{LogType::Error});
    EXPECT_TRUE(m_Log.HasEntryContaining("TooManyItems"));

    // The checks compare the complete list of entry types, so each step has to begin with an empty
    // capture.
    m_Log.Clear();
    m_Service.reset();
    EXPECT_EQ(StandardEvent::Send(Text("early"), {}), AnalyticsResult::NotInitialized);
    // A missing service is only a warning, a weaker entry than the error for a malformed event.
    EXPECT_EQ(LoggedTypes(), std::vector<LogType>{LogType::Warning});

    m_Log.Clear();
    m_Service = std::make_unique<AnalyticsServiceHarness>();
    ASSERT_TRUE(m_Service->Started());
    // With debugMode on, even Ok leaves an entry, of the plain Log type.
    StandardEvent::debugMode = true;
    EXPECT_EQ(StandardEvent::SendTextEventA(Text("w1"), {}), AnalyticsResult::Ok);
    EXPECT_EQ(LoggedTypes(), std::vector<LogType>{LogType::Log});
    EXPECT_TRUE(m_Log.HasEntryContaining("level_name=w1")) << "debugMode lists the parameters";
}

TEST_F(StandardEventTest, FixedKeysStayAndEmptyOptionalTextsAreLeftOut)
{
    auto custom = ScriptRuntime::New<Parameters>();
    // Uses the name of one of the event's own keys. The event's value wins, so the line has
    // item='coins' and the caller's text is dropped.
    custom->Add(Text("item"), Ref<System::Object>(Text("forged").Get()));
    custom->Add(Text("try"), ScriptRuntime::Box(int32_t{2}));
    const Ref<System::String> empty = System::String::Empty();
    EXPECT_EQ(StandardEvent::SendAmountEventA(AmountEventKind::Standard, Text("shop"), 0.1f, Text("coins"), empty, empty,
                                              empty, custom),
              AnalyticsResult::Ok);
    // The shared parameters are cleared at the start of a send and not after it, so the last
    // event's set can still be counted here: four fixed keys plus try, with the clashing item
    // counted once.
    EXPECT_EQ(StandardEvent::sharedEventData->get_Count(), 5) << "kind, context, amount, item and the free key";
    // Which keys are fixed depends on the event. For this one level_name is, so the caller's
    // level_name is dropped, while item is now a free key and its text does go out.
    custom->Add(Text("level_name"), Ref<System::Object>(Text("forged").Get()));
    EXPECT_EQ(StandardEvent::SendTextEventB(Text("w2"), custom), AnalyticsResult::Ok);
    EXPECT_EQ(m_Service->Take(), (Strings{"custom resource_gained kind='Standard' context='shop' amount=0.1 item='coins' try=2",
                                "custom level_passed level_name='w2' item='forged' try=2"}));
}

TEST_F(StandardEventTest, AnEmptyTextRaisesWithAnEmptyMessageAfterClearingTheSharedParameters)
{
    // Leaves level_name in the shared parameters, so the count of 0 after the raising call shows
    // that they were cleared before the text was checked.
    EXPECT_EQ(StandardEvent::SendTextEventC(Text("w3"), {}), AnalyticsResult::Ok);
    m_Service->Take();
    // The trailing space is what RaisedFor puts before the message, which is empty here.
    EXPECT_EQ(RaisedFor([] { StandardEvent::SendTextEventC(System::String::Empty(), {}); }), "ArgumentException ");
    EXPECT_EQ(StandardEvent::sharedEventData->get_Count(), 0);
    EXPECT_EQ(RaisedBy([] { StandardEvent::Send(System::String::Empty(), {}); }), "ArgumentException");
    EXPECT_TRUE(m_Service->Take().empty());
    // A text given to EnumText directly comes back in lower case.
    EXPECT_EQ(StandardEvent::EnumText(Text("Unlisted"))->ToUtf8(), "unlisted");
}
} // namespace AnalyticsTests
