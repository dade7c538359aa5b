// The shared UI state model: a set changes a value and tells the value-changed listeners (key, old, new)
// and then the change listeners; an unchanged value tells nobody; an unknown key warns once per call,
// naming it, and changes nothing; HasValue compares the current value; a set without notification
// stores quietly.
#include "Game/Tests/LogCounting.h"
#include "Game/Tests/MenuSceneFixture.h"
#include "Game/UiState/UiStateModel.h"
#include "Libraries/StandardScripts/Refresh/ChangeInterfaces.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace GameTests
{
namespace UiStateModelTests
{
using Brenvik::UiStateModel;

// The handlers below are lambdas without captures, so they record into this list at namespace
// scope. It outlives each test and has to be emptied between them.
std::vector<std::string> s_Heard;

// Gives each test a model with the keys Menu and Popup, both starting empty, and one list in which
// the two kinds of listener record their calls in order.
class UiStateModelTest : public MenuSceneFixture
{
public:
    void SetUp() override
    {
        MenuSceneFixture::SetUp();
        m_Model = MakeUiStates({"Menu", "Popup"});
        m_Model->add_ValueChanged(Brenvik::UiStateChangedHandler::Bind(
            m_Model.Get(),
            [](UiStateModel*, Ref<System::String> key, Ref<System::String> before, Ref<System::String> after)
            { s_Heard.push_back(key->ToUtf8() + ": '" + before->ToUtf8() + "' -> '" + after->ToUtf8() + "'"); }));
        m_Model->AddChangeListener(Ostrevan::ChangeCallback::Bind(
            m_Model.Get(), [](UiStateModel*, Ostrevan::IChangeSource*) { s_Heard.push_back("changed"); }));
        // A frame passes and the log is cleared, so that messages from the set-up do not count as
        // warnings of the test.
        RunFrame();
        m_Log.Clear();
    }
    void TearDown() override
    {
        s_Heard.clear();
        m_Model = nullptr;
        MenuSceneFixture::TearDown();
    }

    Ref<UiStateModel> m_Model;
};

// The steps share one model, so each starts from the values the earlier ones left; reordering the
// rows changes the expected old values.
TEST_F(UiStateModelTest, ASetTellsKeyOldAndNewValueThenTheChangeListenersAndAnUnchangedOneNobody)
{
    struct Step
    {
        const char* what;
        const char* key;
        const char* value;
        bool notify;
        std::vector<std::string> heard;
        // The value of Menu after the step, also when the step sets another key: setting Popup
        // must leave it at "options".
        const char* menu;
        int warnings;
    };
    // The fourth row hears 'options' as the old value because the first row stored it and the two
    // between did not touch it. The quiet set is heard by nobody but still reads back as "quiet",
    // and the unknown key leaves that value alone.
    const Step steps[] = {
        {"a new value", "Menu", "options", true, {"Menu: '' -> 'options'", "changed"}, "options", 0},
        {"the same value", "Menu", "options", true, {}, "options", 0},
        {"another key", "Popup", "shown", true, {"Popup: '' -> 'shown'", "changed"}, "options", 0},
        {"back to empty", "Menu", "", true, {"Menu: 'options' -> ''", "changed"}, "", 0},
        {"without notification", "Menu", "quiet", false, {}, "quiet", 0},
        {"an unknown key", "Nowhere", "x", true, {}, "quiet", 1},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        m_Log.Clear();
        m_Model->SetValue(Text(step.key), Text(step.value), step.notify);
        EXPECT_EQ(s_Heard, step.heard);
        // Emptied after the comparison, so the next step compares just its own calls.
        s_Heard.clear();
        EXPECT_EQ(m_Model->GetValue(Text("Menu"))->ToUtf8(), step.menu);
        EXPECT_EQ(CountOf(m_Log, LogType::Warning), step.warnings);
    }
    EXPECT_FALSE(m_Model->ContainsKey(Text("Nowhere"))) << "an unknown key is not added";
}

TEST_F(UiStateModelTest, AnUnknownKeyWarnsNamingItAndReadsEmptyAndFalse)
{
    struct Case
    {
        const char* what;
        // Each operation is wrapped to give a string, so one loop can check all three. SetValue
        // has no result to compare, and its row returns an empty string.
        std::function<std::string()> call;
        std::string result;
    };
    const Case cases[] = {
        {"GetValue", [&] { return m_Model->GetValue(Text("Missing"))->ToUtf8(); }, ""},
        {"HasValue", [&] { return std::string(m_Model->HasValue(Text("Missing"), Text("")) ? "true" : "false"); },
         "false"},
        {"SetValue",
         [&]
         {
             m_Model->SetValue(Text("Missing"), Text("x"));
             return std::string();
         },
         ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Log.Clear();
        EXPECT_EQ(c.call(), c.result);
        // An assertion that stops the test, because the next check reads the first log entry and
        // needs one to be there.
        ASSERT_EQ(CountOf(m_Log, LogType::Warning), 1);
        EXPECT_NE(std::string(m_Log.GetEntries()[0].message.c_str()).find("\"Missing\""), std::string::npos)
            << m_Log.GetEntries()[0].message.c_str();
    }
    EXPECT_TRUE(s_Heard.empty());
}

TEST_F(UiStateModelTest, HasValueComparesTheCurrentValueWithTheEmptyValueAsEmpty)
{
    m_Model->SetValue(Text("Popup"), Text("shown"));
    struct Case
    {
        const char* key;
        const char* value;
        bool has;
    };
    // The comparison minds case, so "Shown" does not match "shown". Menu was never set and
    // therefore has the empty value.
    const Case cases[] = {{"Popup", "shown", true},
                          {"Popup", "Shown", false},
                          {"Popup", "", false},
                          {"Menu", "", true},
                          {"Menu", "shown", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.key) + " = '" + c.value + "'");
        EXPECT_EQ(m_Model->HasValue(Text(c.key), Text(c.value)), c.has);
        // Rows with an empty value are asked again with a null string and must answer the same:
        // false for Popup, true for Menu. The other rows just repeat their call.
        EXPECT_EQ(m_Model->HasValue(Text(c.key), c.value[0] == '\0' ? Ref<System::String>() : Text(c.value)), c.has)
            << "a null text reads as empty";
    }
    // A comparison that comes out false on a known key is an ordinary answer and logs no warning.
    EXPECT_EQ(CountOf(m_Log, LogType::Warning), 0);
}
} // namespace UiStateModelTests
} // namespace GameTests
