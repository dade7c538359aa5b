// The analytics script API over the module's recording sink: the argument checks of transactions and
// of every standard event (nothing sent when they raise), the not-initialised and disabled answers,
// the package's fixed events with their keys, the value conversion of custom event data, and the
// record file's JSON lines (or the memory alone when the file cannot be written).
#include "Modules/QuarnAnalytics/AnalyticsRecord.h"
#include "Runtime/Export/Tests/ScriptTestRuntime.h"
#include "ScriptAPI/Analytics/AnalyticsModuleScripts.h"
#include "ScriptAPI/Analytics/StandardEvents.h"
#include "Tests/TestFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <unistd.h>

namespace AnalyticsTests
{
class Environment : public testing::Environment
{
public:
    void SetUp() override { ASSERT_TRUE(StartScriptTestRuntime({&QuarnEngine::RegisterAnalyticsModuleScripts})); }
};
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);

using namespace QuarnEngine::Analytics;
using ScriptRuntime::Ref;
using Strings = std::vector<std::string>;

Ref<System::String> Text(const char* text)
{
    return System::String::FromUtf8(text);
}

System::Decimal Amount(int32_t hundredths)
{
    System::Decimal value{};
    value.Ctor(hundredths, 0, 0, false, 2);
    return value;
}

// "kind name key=value ..." of each recorded entry.
Strings Lines()
{
    Strings lines;
    for (const AnalyticsEntry& entry : AnalyticsRecord::Get().Entries())
    {
        std::string line = entry.kind + " " + entry.name;
        for (const AnalyticsValue& value : entry.values)
            line += " " + value.key + "=" + (value.isText ? "'" + value.text + "'" : value.text);
        lines.push_back(line);
    }
    return lines;
}

// The class name of what the call raised, "" when nothing.
std::string RaisedBy(const std::function<void()>& call)
{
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

class AnalyticsTest : public testing::Test
{
protected:
    void SetUp() override { AnalyticsRecord::Get().Reset(); }
    void TearDown() override { AnalyticsRecord::Get().Reset(); }
};

TEST_F(AnalyticsTest, EmptyRequiredTextsRaiseAndSendNothing)
{
    const Ref<System::String> empty = System::String::Empty();
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"transaction without product", [&] { Analytics::Transaction(empty, Amount(100), Text("EUR"), {}, {}); }},
        {"transaction without currency", [&] { Analytics::Transaction(Text("gems"), Amount(100), {}, {}, {}); }},
        {"custom event without name", [&] { Analytics::CustomEvent(empty); }},
        {"named event", [&] { StandardEvents::SendNamedEvent(empty, {}); }},
        {"level begun", [&] { StandardEvents::SendLevelBegun({}, {}); }},
        {"level passed", [&] { StandardEvents::SendLevelPassed(empty, {}); }},
        {"level failed", [&] { StandardEvents::SendLevelFailed(empty, {}); }},
        {"gained without context", [&] { StandardEvents::SendResourceGained(ResourceKind::Standard, empty, 1, Text("i"), {}, {}, {}, {}); }},
        {"gained without item", [&] { StandardEvents::SendResourceGained(ResourceKind::Standard, Text("c"), 1, {}, {}, {}, {}, {}); }},
        {"spent without context", [&] { StandardEvents::SendResourceSpent(ResourceKind::Premium, {}, 1, Text("i"), {}, {}, {}, {}); }},
        {"spent without item", [&] { StandardEvents::SendResourceSpent(ResourceKind::Premium, Text("c"), 1, empty, {}, {}, {}, {}); }},
        {"event data without name", [&] { ScriptRuntime::New<CustomEventData>(empty); }},
    };
    for (const auto& [what, call] : calls)
    {
        SCOPED_TRACE(what);
        EXPECT_EQ(RaisedBy(call), "ArgumentException");
    }
    EXPECT_TRUE(AnalyticsRecord::Get().Entries().empty());
}

TEST_F(AnalyticsTest, AServiceNotInitialisedOrDisabledAnswersWithoutSending)
{
    AnalyticsRecord::Get().SetInitialized(false);
    EXPECT_FALSE(Analytics::IsInitialized());
    EXPECT_EQ(Analytics::Transaction(Text("gems"), Amount(250), Text("EUR"), {}, {}), AnalyticsResult::NotInitialized);
    EXPECT_EQ(StandardEvents::SendNamedEvent(Text("a"), {}), AnalyticsResult::NotInitialized);
    EXPECT_EQ(StandardEvents::SendLevelBegun(Text("w1"), {}), AnalyticsResult::NotInitialized);
    AnalyticsRecord::Get().SetInitialized(true);
    AnalyticsRecord::Get().SetPlayerOptedOut(true);
    EXPECT_TRUE(Analytics::get_playerOptedOutInternal());
    EXPECT_EQ(StandardEvents::SendNamedEvent(Text("a"), {}), AnalyticsResult::AnalyticsDisabled);
    AnalyticsRecord::Get().SetPlayerOptedOut(false);
    AnalyticsRecord::Get().SetEnabled(false);
    EXPECT_FALSE(Analytics::get_enabledInternal());
    EXPECT_EQ(Analytics::Transaction(Text("gems"), Amount(250), Text("EUR"), {}, {}), AnalyticsResult::AnalyticsDisabled);
    EXPECT_TRUE(AnalyticsRecord::Get().Entries().empty());
}

TEST_F(AnalyticsTest, TheStandardEventsGoOutUnderTheirNamesAndKeys)
{
    auto extra = ScriptRuntime::New<EventParameters>();
    extra->Add(Text("try"), ScriptRuntime::Box(int32_t{3}));
    EXPECT_EQ(StandardEvents::SendNamedEvent(Text("opened"), {}), AnalyticsResult::Ok);
    EXPECT_EQ(StandardEvents::SendNamedEvent(Text("chosen"), extra), AnalyticsResult::Ok);
    StandardEvents::SendLevelBegun(Text("w1"), {});
    StandardEvents::SendLevelPassed(Text("w1"), extra);
    StandardEvents::SendLevelFailed(Text("w2"), {});
    StandardEvents::SendResourceGained(ResourceKind::Premium, Text("chest"), 2.5f, Text("gems"), {}, {}, {}, {});
    StandardEvents::SendResourceSpent(ResourceKind::Standard, Text("shop"), 1, Text("coins"), Text("currency"),
                                      Text("w1"), Text("t7"), extra);
    EXPECT_EQ(Analytics::Transaction(Text("gems"), Amount(499), Text("USD"), Text("receipt"), {}), AnalyticsResult::Ok);
    EXPECT_EQ(Lines(), (Strings{
                           "custom opened",
                           "custom chosen try=3",
                           "custom level_begun level_name='w1'",
                           "custom level_passed level_name='w1' try=3",
                           "custom level_failed level_name='w2'",
                           "custom resource_gained kind='Premium' context='chest' amount=2.5 item='gems'",
                           "custom resource_spent kind='Standard' context='shop' amount=1 item='coins' "
                           "item_type='currency' level='w1' transaction_id='t7' try=3",
                           "transaction  productId='gems' amount=4.99 currency='USD' receipt='receipt' signature=''",
                       }));
}

TEST_F(AnalyticsTest, EventDataTakesEachValueByItsType)
{
    Ref<CustomEventData> data = ScriptRuntime::New<CustomEventData>(Text("values"));
    System::Decimal decimal = Amount(125);
    const std::pair<const char*, Ref<System::Object>> values[] = {
        {"text", Ref<System::Object>(Text("t").Get())}, {"flag", ScriptRuntime::Box(true)},
        {"int", ScriptRuntime::Box(int32_t{-4})},         {"long", ScriptRuntime::Box(int64_t{1} << 40)},
        {"unsigned", ScriptRuntime::Box(uint32_t{7})},    {"float", ScriptRuntime::Box(0.5f)},
        {"decimal", ScriptRuntime::Box(decimal)},         {"none", Ref<System::Object>()},
        {"other", ScriptRuntime::Box(ResourceKind::Premium)},
    };
    for (const auto& [key, value] : values)
        EXPECT_TRUE(data->Add(Text(key), value)) << key;
    EXPECT_EQ(Analytics::CustomEvent(data), AnalyticsResult::Ok);
    data->Dispose();
    EXPECT_FALSE(data->AddInt32(Text("late"), 1)) << "a disposed event takes nothing";
    EXPECT_EQ(RaisedBy([&] { data->AddBool({}, true); }), "ArgumentNullException");
    EXPECT_EQ(Lines(), Strings{"custom values text='t' flag=true int=-4 long=1099511627776 unsigned=7 float=0.5 "
                               "decimal=1.25 none='' other='Premium'"});
}

TEST_F(AnalyticsTest, EachEventIsAppendedAsOneJsonLine)
{
    const std::string folder = TestFolders::TemporaryFolder() + "/quarn-analytics-" + std::to_string(getpid());
    const std::string file = folder + "/Analytics/events.jsonl";
    AnalyticsRecord::Get().SetFile(file);
    StandardEvents::SendLevelBegun(Text("w \"1\""), {});
    Analytics::Transaction(Text("gems"), Amount(250), Text("EUR"), {}, {});
    std::ifstream stream(file);
    const std::string text((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "{\"kind\":\"custom\",\"name\":\"level_begun\",\"values\":{\"level_name\":\"w \\\"1\\\"\"}}\n"
                    "{\"kind\":\"transaction\",\"values\":{\"productId\":\"gems\",\"amount\":2.5,\"currency\":\"EUR\","
                    "\"receipt\":\"\",\"signature\":\"\"}}\n");

    // A file that cannot be written (its folder is a file) keeps the record in memory, and the send succeeds.
    AnalyticsRecord::Get().Reset();
    AnalyticsRecord::Get().SetFile(file + "/inside/events.jsonl");
    EXPECT_EQ(StandardEvents::SendNamedEvent(Text("kept"), {}), AnalyticsResult::Ok);
    EXPECT_EQ(Lines(), Strings{"custom kept"});
    EXPECT_FALSE(std::filesystem::exists(file + "/inside"));
    std::filesystem::remove_all(folder);
}
} // namespace AnalyticsTests
