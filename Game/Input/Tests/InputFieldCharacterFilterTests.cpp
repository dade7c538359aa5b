// The input field's character filter: a pasted text keeps its allowed characters in order, each tested
// alone; the write-back reaches the field's other listeners, and the filter once; an empty text
// still goes through; a pattern that does not compile leaves the text as typed with one error.
#include "Game/Input/InputFieldCharacterFilter.h"
#include "Game/Tests/MenuSceneFixture.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/UI/InputField.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace GameTests
{
namespace InputFieldCharacterFilterTests
{
using Brenvik::InputFieldCharacterFilter;
using QuarnEngine::UI::InputField;

// Drives the filter through a real input field: a test sets the field's text, the field's change
// event reaches the filter, and the filter writes the kept characters back into the field.
// MakeFilter builds both components on one object and adds a recording listener, so that m_Heard
// shows what the field's other listeners are told and how often. The field and the record are
// shared by the whole test, so a test that makes several filters switches the old one off and
// clears the record in between.
class InputFieldCharacterFilterTest : public MenuSceneFixture
{
public:
    // A field with its filter beside it, initialised; the field's later listener records what it hears.
    Ref<InputFieldCharacterFilter> MakeFilter(const char* pattern)
    {
        Ref<QuarnEngine::GameObject> go = Make("name field");
        // Inactive until the pattern is set, so the filter does not start with the default one; a
        // null pattern leaves that default in place.
        go->SetActive(false);
        m_Field = go->AddComponent<InputField>();
        Ref<InputFieldCharacterFilter> filter = go->AddComponent<InputFieldCharacterFilter>();
        if (pattern)
            filter->allowedPattern = Text(pattern);
        go->SetActive(true);
        // These frames let the filter subscribe before the recording listener is added.
        RunFrames(3);
        m_Field->get_onValueChanged()->AddListener(System::Action<System::String*>::FromLambda(
            [this](System::String* text) { m_Heard.push_back(text->ToUtf8()); }));
        return filter;
    }

    Ref<InputField> m_Field;
    std::vector<std::string> m_Heard;
};

TEST_F(InputFieldCharacterFilterTest, ATypedTextKeepsTheAllowedCharactersInOrderEachTestedAlone)
{
    // Each character has to match by itself. In "Bo#b! <3>x" only '#', '<' and '>' fail; "^[a-z]$"
    // accepts a, b and c one at a time although it would not match "ab-c" as a whole; and "ab"
    // matches neither an a nor a b, so nothing is left.
    const struct
    {
        const char* what;
        const char* pattern; // null: the default
        const char* typed;
        const char* kept;
    } cases[] = {
        {"the default keeps a name", nullptr, "Bo#b! <3>x", "Bob! 3x"},
        {"digits only", "[0-9]", "a1b2c3", "123"},
        {"anchors see one character", "^[a-z]$", "ab-c", "abc"},
        {"a two-character pattern matches no single one", "ab", "abab", ""},
        {"a character beyond the basic plane is one", "^.$", "a\xF0\x9F\x8C\x89", "a\xF0\x9F\x8C\x89"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<InputFieldCharacterFilter> filter = MakeFilter(c.pattern);
        m_Field->set_text(Text(c.typed));
        EXPECT_EQ(m_Field->get_text()->ToUtf8(), c.kept);
        EXPECT_TRUE(filter->subscribed);
        ASSERT_FALSE(m_Heard.empty());
        EXPECT_EQ(m_Heard.back(), c.kept) << "the other listeners hear the write-back last";
        // Once only, also in the last case, where the typed text is already the kept one and the
        // write-back must not announce it again.
        EXPECT_EQ(std::count(m_Heard.begin(), m_Heard.end(), std::string(c.kept)), 1);
        // The next case makes a new field and filter; the old filter goes out of use and its
        // record is dropped.
        filter->get_gameObject()->SetActive(false);
        m_Heard.clear();
    }
    EXPECT_EQ(m_Log.GetEntries().size(), 0u);
}

TEST_F(InputFieldCharacterFilterTest, AnEmptyTextIsWrittenBackAndTheFilterStaysSubscribedOnce)
{
    Ref<InputFieldCharacterFilter> filter = MakeFilter("[a-z]");
    // Called directly, because setting an empty text on an empty field would raise no change event
    // to bring the filter in.
    filter->OnValueChanged(System::String::Empty().Get());
    EXPECT_EQ(m_Field->get_text()->ToUtf8(), "");
    EXPECT_TRUE(filter->subscribed);
    EXPECT_EQ(m_Heard, std::vector<std::string>{}) << "the field's text did not change";
    // A second Subscribe on a subscribed filter must not add a second listener; the two entries
    // heard below would show it.
    filter->Subscribe();
    m_Field->set_text(Text("a1"));
    EXPECT_EQ(m_Field->get_text()->ToUtf8(), "a");
    EXPECT_EQ(m_Heard, (std::vector<std::string>{"a1", "a"})) << "one filter, one write-back";
    filter->set_enabled(false);
    EXPECT_FALSE(filter->subscribed);
    m_Field->set_text(Text("b2"));
    EXPECT_EQ(m_Field->get_text()->ToUtf8(), "b2") << "a disabled filter keeps out";
}

TEST_F(InputFieldCharacterFilterTest, APatternThatDoesNotCompileLeavesTheTextAsTypedWithOneErrorNamingIt)
{
    // The character class is never closed, so the pattern cannot compile.
    Ref<InputFieldCharacterFilter> filter = MakeFilter("[a-");
    m_Field->set_text(Text("a#b"));
    // A second change, so that an error logged per change would be counted twice.
    m_Field->set_text(Text("a#bc"));
    EXPECT_EQ(m_Field->get_text()->ToUtf8(), "a#bc");
    // Each text is heard once as typed, so there was no write-back at all.
    EXPECT_EQ(m_Heard, (std::vector<std::string>{"a#b", "a#bc"}));
    EXPECT_EQ(CountLogged("'[a-' does not compile"), 1);
    EXPECT_TRUE(filter->subscribed);
}
} // namespace InputFieldCharacterFilterTests
} // namespace GameTests
