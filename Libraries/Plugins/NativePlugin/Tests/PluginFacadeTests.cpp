// The native plug-in's facade without a native side: the logging agent's fixed answers whatever the
// arguments, one log line a call (and one for the agent's creation), Operation02's three accepted texts,
// the configuration's log lines, the version texts; and the argument records' export and sizes.
#include "Libraries/Plugins/NativePlugin/PluginArguments.h"
#include "Libraries/Plugins/NativePlugin/PluginFacade.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "ScriptAPI/Core/Application.h"
#include "StandIns/ScriptRuntime/Boxing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace PluginsTests
{
using namespace OstrevanPlugins;
using ScriptAPIFixtures::RaisedBy;
using ScriptRuntime::Ref;

namespace
{
// Shorthand that turns a test literal into the script string the API takes. Passing nullptr
// straight to a call stays a null reference, which the tests use as a separate case from empty
// text.
Ref<System::String> FacadeText(const char* text)
{
    return System::String::FromUtf8(text);
}
} // namespace

class PluginFacadeTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    size_t Lines() const { return m_Log.GetEntries().size(); }
    // Counts the captured entries that contain the agent's message anywhere in their text, so text
    // added around it does not matter. The tests compare two counts taken before and after a step,
    // so lines logged earlier do not disturb them.
    size_t AgentLines() const
    {
        size_t count = 0;
        for (const CapturedLogEntry& entry : m_Log.GetEntries())
            if (std::string(entry.message.c_str()).find(LoggingPluginAgent::kMessage) != std::string::npos)
                ++count;
        return count;
    }
};

// Passes a null reference, a string and a boxed integer to the same calls, so an answer that
// depended on the argument's presence or type would fail in one of the rounds.
TEST_F(PluginFacadeTest, TheAgentsAnswersHoldWhateverTheArguments)
{
    const Ref<PluginFacade> facade = ScriptRuntime::New<PluginFacade>();
    for (const Ref<System::Object>& argument :
         {Ref<System::Object>(), Ref<System::Object>(FacadeText("x")), ScriptRuntime::Box(int32_t{7})})
    {
        EXPECT_FALSE(facade->Operation07(argument));
        EXPECT_FALSE(facade->Operation15());
        EXPECT_FALSE(facade->Operation22(argument));
        EXPECT_FALSE(facade->Operation26());
        EXPECT_FALSE(facade->Operation31(argument));
        EXPECT_FALSE(facade->Operation34());
        EXPECT_FALSE(facade->Operation41(argument));
        EXPECT_TRUE(facade->Operation16(argument));
        EXPECT_TRUE(facade->Operation27(argument));
        // The answer is an empty string object, not a null reference, unlike Operation17's null
        // below.
        EXPECT_EQ(facade->Operation04()->ToUtf8(), "");
        EXPECT_TRUE(facade->Operation17(argument).IsNull());
    }
}

TEST_F(PluginFacadeTest, EachCallLogsOnceAndTheFirstInstanceOnceMore)
{
    // The shared instance outlives a single test. Without the reset an earlier test could have
    // created it already, and the creation line expected below would be missing.
    PluginFacade::ResetForTests();
    const size_t before = AgentLines();
    const Ref<PluginFacade> facade = PluginFacade::get_Instance();
    EXPECT_EQ(AgentLines() - before, 1u);
    // The second get returns the same object and logs nothing, because the agent is created only
    // together with the instance.
    EXPECT_EQ(PluginFacade::get_Instance().Get(), facade.Get());
    EXPECT_EQ(AgentLines() - before, 1u);

    const size_t start = AgentLines();
    facade->Operation00(true);
    facade->Operation01(3);
    facade->Operation03(nullptr);
    facade->Operation11(nullptr, FacadeText("b"));
    facade->Operation36(nullptr, -1);
    facade->Operation37(FacadeText("a"), 2, nullptr);
    facade->Operation43(false);
    // Seven calls give seven lines. Null and negative arguments are passed on purpose: they
    // neither raise an exception nor suppress the line.
    EXPECT_EQ(AgentLines() - start, 7u);

    const size_t fresh = AgentLines();
    // A facade made directly does not share the singleton's agent. It creates its own, which logs
    // its creation line.
    ScriptRuntime::New<PluginFacade>();
    EXPECT_EQ(AgentLines() - fresh, 1u);
    ScriptRuntime::New<LoggingPluginAgent>()->LogMessage();
    // Counted from the same start: one line from the facade above, one from creating this agent
    // and one from LogMessage, so three.
    EXPECT_EQ(AgentLines() - fresh, 3u);
    EXPECT_EQ(Lines(), AgentLines()); // nothing else is logged
}

TEST_F(PluginFacadeTest, Operation02ForwardsOnlyItsThreeExactTexts)
{
    const Ref<PluginFacade> facade = ScriptRuntime::New<PluginFacade>();
    struct Case
    {
        const char* text;
        bool forwarded;
    };
    // The rejected texts differ from an accepted one in case or by a trailing space, or are empty.
    // The match is therefore exact, with no trimming or case folding.
    const Case cases[] = {{"Standard", true}, {"Reduced", true}, {"Off", true},       {"standard", false},
                          {"OFF", false},     {"", false},       {"Standard ", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const size_t before = AgentLines();
        facade->Operation02(FacadeText(c.text));
        // A rejected text is dropped silently: it adds no line and raises nothing.
        EXPECT_EQ(AgentLines() - before, c.forwarded ? 1u : 0u);
    }
    const size_t before = AgentLines();
    // Null is not treated as one more unknown text. It raises, and the unchanged count after it
    // shows that this happens before anything is logged.
    EXPECT_EQ(RaisedBy([&] { facade->Operation02(nullptr); }).className, "NullReferenceException");
    EXPECT_EQ(AgentLines(), before);
}

TEST_F(PluginFacadeTest, TheConfigurationLogsOnFirstUseAndOncePerCall)
{
    // Drops the shared configuration so that the next get_Instance has to create it and log the
    // creation line.
    PluginConfig::ResetForTests();
    const size_t before = AgentLines();
    const Ref<PluginConfig> config = PluginConfig::get_Instance();
    EXPECT_EQ(AgentLines() - before, 1u);
    EXPECT_EQ(PluginConfig::get_Instance().Get(), config.Get());
    const size_t start = AgentLines();
    config->SetValue1(nullptr);
    config->SetFlag(true);
    config->SetValue2(FacadeText("v"));
    config->SetValue3(nullptr);
    // Each of the four setters logs one line, and null is accepted as a value by the two that
    // receive it.
    EXPECT_EQ(AgentLines() - start, 4u);
    const size_t fresh = AgentLines();
    ScriptRuntime::New<PluginConfig>();
    EXPECT_EQ(AgentLines() - fresh, 1u);
}

TEST_F(PluginFacadeTest, VersionsAreTheEnginesAndAFixedOne)
{
    // The engine version is compared with what the engine reports, so an engine update needs no
    // change here, while the plug-in version is tied to the facade's constant.
    EXPECT_EQ(PluginFacade::get_EngineVersion()->ToUtf8(), QuarnEngine::Application::get_quarnVersion()->ToUtf8());
    EXPECT_EQ(PluginFacade::get_PluginVersion()->ToUtf8(), PluginFacade::get_PluginVersion()->ToUtf8());
    EXPECT_EQ(PluginFacade::get_PluginVersion()->ToUtf8(), PluginFacade::kPluginVersion);
}

class PluginArgumentsTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    // Flattens an export to "key=value;" pairs in the order the entries are enumerated. Comparing
    // the whole text thus checks the order and the absence of extra entries as well as the values.
    static std::string Exported(const Ref<PluginProperties>& properties)
    {
        std::string text;
        for (const auto& entry : *properties->Export())
            text += entry.get_Key()->ToUtf8() + "=" + entry.get_Value()->ToString()->ToUtf8() + ";";
        return text;
    }
};

// Covers when a field counts as set and how fields and custom entries share the export: set fields
// come first, then the custom entries whose keys the fields have not used.
TEST_F(PluginArgumentsTest, PropertiesExportOnlyWhatIsSetThenTheOtherCustomEntries)
{
    const Ref<PluginProperties> properties = ScriptRuntime::New<PluginProperties>();
    EXPECT_EQ(Exported(properties), "");
    struct Case
    {
        int32_t flagNumber;
        double realNumber;
        const char* exported;
    };
    // The flag is exported only for 0 and 1, so 2 and -1 read as unset, while 0 is a real value.
    // The real number is exported only when positive: 0.0 and -1.5 are left out and 2.5 goes in.
    const Case cases[] = {
        {2, 0.0, ""}, {-1, -1.5, ""}, {0, 0.0, "flagNumber=0;"}, {1, 2.5, "flagNumber=1;realNumber=2.5;"}};
    // One object serves all cases, so the export has to follow the current field values and keep
    // nothing from an earlier call.
    for (const Case& c : cases)
    {
        properties->flagNumber = c.flagNumber;
        properties->realNumber = c.realNumber;
        EXPECT_EQ(Exported(properties), c.exported);
    }

    const Ref<PluginProperties> set = ScriptRuntime::New<PluginProperties>();
    set->AddCustom(FacadeText("extra"), FacadeText("e"));
    // This key collides with the number1 field set below. The field wins, so the export shows 5
    // and the 9 does not appear.
    set->AddCustom(FacadeText("number1"), ScriptRuntime::Box(int32_t{9}));
    set->AddCustom(FacadeText("text1"), FacadeText("custom"));
    set->number1 = 5;
    set->text1 = FacadeText(""); // empty: not set, so the custom entry of its key goes in
    // 2 to the power of 40 is 1099511627776, beyond 32 bits, so a narrowing on the way to the
    // export would change the text.
    set->number3 = int64_t{1} << 40;
    set->text2 = FacadeText("t");
    EXPECT_EQ(Exported(set), "number1=5;number3=1099511627776;text2=t;extra=e;text1=custom;");
    // The export skips the overridden number1 entry but does not remove it: all three custom
    // entries are still stored.
    EXPECT_EQ(set->customEntries->Count(), 3);
}

// A failed add leaves the entries as they were: the first value stays under its key, and neither
// the duplicate nor the null key leaves an entry.
TEST_F(PluginArgumentsTest, AddingAPresentOrNullKeyFailsAndChangesNothing)
{
    const Ref<PluginProperties> properties = ScriptRuntime::New<PluginProperties>();
    properties->AddCustom(FacadeText("k"), FacadeText("first"));
    EXPECT_EQ(RaisedBy([&] { properties->AddCustom(FacadeText("k"), FacadeText("second")); }).className,
              "ArgumentException");
    EXPECT_EQ(RaisedBy([&] { properties->AddCustom(nullptr, FacadeText("x")); }).className, "ArgumentNullException");
    EXPECT_EQ(properties->customEntries->Count(), 1);
    EXPECT_EQ(Exported(properties), "k=first;");
}

TEST_F(PluginArgumentsTest, SizesAreBuiltEachWay)
{
    // Numeric sizes all carry the same fixed description. A size built from a name keeps that name
    // as its description and has zero width and height.
    const Ref<PluginSize> custom = ScriptRuntime::New<PluginSize>(320, 50);
    EXPECT_EQ(custom->GetWidth(), 320);
    EXPECT_EQ(custom->GetHeight(), 50);
    EXPECT_EQ(custom->GetDescription()->ToUtf8(), PluginSize::kCustomDescription);
    const Ref<PluginSize> named = ScriptRuntime::New<PluginSize>(FacadeText("banner"));
    EXPECT_EQ(named->GetWidth(), 0);
    EXPECT_EQ(named->GetHeight(), 0);
    EXPECT_EQ(named->GetDescription()->ToUtf8(), "banner");
    std::vector<std::string> descriptions;
    for (const Ref<PluginSize>& preset :
         {PluginSize::get_Preset1(), PluginSize::get_Preset2(), PluginSize::get_Preset3(), PluginSize::get_Preset4()})
    {
        // The presets are told apart by description alone, since their width and height are both
        // zero.
        EXPECT_EQ(preset->GetWidth(), 0);
        EXPECT_EQ(preset->GetHeight(), 0);
        descriptions.push_back(preset->GetDescription()->ToUtf8());
    }
    // Repeated gets return one shared object, so presets may be compared by reference.
    EXPECT_EQ(PluginSize::get_Preset1().Get(), PluginSize::get_Preset1().Get());
    EXPECT_EQ(descriptions, (std::vector<std::string>{"compact", "regular", "wide", "adaptive"}));
    EXPECT_NE(PluginNames::get_Name1()->ToUtf8(), PluginNames::get_Name4()->ToUtf8());
}
} // namespace PluginsTests
