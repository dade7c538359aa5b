// Labels: the UI text marking itself dirty only for a new string, the reusable text buffer, and the bound
// label writing its source's formatted text with escape pairs resolved (an unknown pair kept), found by
// name when asked, into the text mesh text when the object has one.
#include "Game/Tests/MenuSceneFixture.h"
#include "Game/Tests/MenuTestScripts.h"
#include "Game/UiState/TextBuilder.h"
#include "Packages/Veldtype/core/VLD_Text.h"
#include "ScriptAPI/UI/Text.h"

#include <gtest/gtest.h>

namespace GameTests
{
namespace BoundLabelTests
{
using QuarnEngine::GameObject;
using UiText = QuarnEngine::UI::Text;

// The 4 given to the constructor is no limit on the text, since 15 characters come out. A null
// string appends nothing, and booleans read as True and False.
TEST(TextBuilder, AppendsStringsNumbersAndBooleansAndEmptiesAtLengthZero)
{
    Ref<Brenvik::TextBuilder> text = ScriptRuntime::New<Brenvik::TextBuilder>(4);
    text->Append(System::String::FromUtf8("Cost: "))->Append(-1250)->Append(Ref<System::String>())->Append(true);
    EXPECT_EQ(text->ToString()->ToUtf8(), "Cost: -1250True");
    text->set_Length(4);
    EXPECT_EQ(text->ToString()->ToUtf8(), "Cost");
    text->set_Length(0);
    text->Append(false)->Append(0);
    EXPECT_EQ(text->ToString()->ToUtf8(), "False0");
    // The text is "False0" here, six characters, so a length of 7 would have to lengthen it; that
    // throws.
    EXPECT_THROW(text->set_Length(7), ScriptRuntime::ManagedException);
}

class BoundLabelTest : public MenuSceneFixture
{
};

TEST_F(BoundLabelTest, TextMarksItselfDirtyOnlyForANewString)
{
    struct Case
    {
        const char* before;
        const char* set; // null: a null string
        bool vertices;
        bool layout;
    };
    // Emptying a text marks the vertices but not the layout. A null counts as the empty string:
    // over "a" it is a change, over "" it is none.
    const Case cases[] = {
        {"", "a", true, true},  {"a", "a", false, false},    {"a", "b", true, true},
        {"a", "", true, false}, {"a", nullptr, true, false}, {"", nullptr, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "before=" << c.before << " set=" << (c.set ? c.set : "null"));
        Ref<UiText> text = Make("text")->AddComponent<UiText>();
        text->set_text(Text(c.before));
        // Setting the starting text may itself mark the text dirty, so the marks are cleared to
        // leave those of the second set.
        text->ClearDirty();
        text->set_text(c.set ? Text(c.set) : Ref<System::String>());
        EXPECT_EQ(text->IsVerticesDirty(), c.vertices);
        EXPECT_EQ(text->IsLayoutDirty(), c.layout);
        EXPECT_EQ(text->get_text()->ToUtf8(), c.set ? c.set : "");
    }
}

TEST_F(BoundLabelTest, TheSourcesTextIsWrittenWithItsEscapePairsResolvedAndUnknownOnesKept)
{
    // The nearer source up the hierarchy has the other name, so only the name picks the right one.
    Ref<LabelTextSource> source = Make("named")->AddComponent<LabelTextSource>();
    // The C++ literal holds a backslash and an n as two characters. Unescape makes them one line
    // break, while the backslash and q come through as they are.
    source->value = Text("two\\nlines \\q");
    Ref<LabelTextSource> wrong = Make("other", source->get_gameObject())->AddComponent<LabelTextSource>();
    wrong->value = Text("wrong");
    Ref<GameObject> go = Make("label", wrong->get_gameObject());
    // The object stays inactive while its components are added, so that sourceName is set before
    // the label initialises and looks its source up.
    go->SetActive(false);
    Ref<UiText> text = go->AddComponent<UiText>();
    Ref<EchoLabel> label = go->AddComponent<EchoLabel>();
    label->sourceName = Text("named");
    go->SetActive(true);
    RunFrame();
    RunFrame();
    ASSERT_EQ(label->source.Get(), source.Get());
    EXPECT_EQ(text->get_text()->ToUtf8(), "two\nlines \\q");
    // WriteText turns the text off and on again after a new string, so it must end up enabled.
    EXPECT_TRUE(text->get_enabled());

    text->ClearDirty();
    // A refresh formats the source every time, even when the result equals the shown text. The
    // count shows that the refresh did run, so the clean marks below come from the skipped write.
    const int32_t formats = label->formats;
    label->OnRefresh();
    EXPECT_EQ(label->formats, formats + 1);
    EXPECT_FALSE(text->IsVerticesDirty()) << "the same text marks nothing";
    EXPECT_FALSE(text->IsLayoutDirty());
}
// With both kinds of text on one object, initialisation finds the mesh text first and never looks
// up the UI text, so the label has nothing else to write to.
TEST_F(BoundLabelTest, ALabelOverATextMeshTextWritesItNotTheUiTextAndAnUnchangedTextMarksNothing)
{
    Ref<LabelTextSource> source = Make("source")->AddComponent<LabelTextSource>();
    source->value = Text("a\\nb");
    Ref<GameObject> go = Make("label", source->get_gameObject());
    go->SetActive(false);
    Ref<UiText> uiText = go->AddComponent<UiText>();
    Ref<Veldtype::VLD_Text> meshText = go->AddComponent<Veldtype::VLD_Text>();
    Ref<EchoLabel> label = go->AddComponent<EchoLabel>();
    go->SetActive(true);
    RunFrame();
    RunFrame();
    ASSERT_EQ(label->source.Get(), source.Get());
    EXPECT_EQ(meshText->get_text()->ToUtf8(), "a\nb");
    EXPECT_TRUE(meshText->IsVerticesDirty());
    EXPECT_EQ(uiText->get_text()->ToUtf8(), "") << "the UI text is left alone";

    meshText->ClearDirty();
    label->OnRefresh();
    EXPECT_FALSE(meshText->IsVerticesDirty()) << "the same text marks nothing";
    EXPECT_FALSE(meshText->IsLayoutDirty());
    // Going from "a", line break, "b" to "c" is a real change, so the same refresh that marked
    // nothing above now writes and marks the layout.
    source->value = Text("c");
    label->OnRefresh();
    EXPECT_EQ(meshText->get_text()->ToUtf8(), "c");
    EXPECT_TRUE(meshText->IsLayoutDirty());
}
} // namespace BoundLabelTests
} // namespace GameTests
