// The least immediate-mode GUI: every call recorded with its rectangle, text and style; clicks and edits
// answered once by the drawn text; a toggle flipped by its click; a style copied from another, its normal
// state's text colour with it.
#include "ScriptAPI/IMGUI/GUI.h"
#include "ScriptAPI/IMGUI/GUIRecording.h"

#include <gtest/gtest.h>

#include <string>

namespace GUITests
{
using QuarnEngine::GUI;
using QuarnEngine::GUICallKind;
using QuarnEngine::GUIStyle;
using QuarnEngine::Rect;
using ScriptRuntime::Ref;
namespace GUIRecording = QuarnEngine::GUIRecording;

Ref<System::String> T(const char* text)
{
    return System::String::FromUtf8(text);
}

class GUITest : public testing::Test
{
protected:
    void SetUp() override
    {
        GUIRecording::Clear();
        GUIRecording::ClearInput();
    }
    void TearDown() override
    {
        GUIRecording::Clear();
        GUIRecording::ClearInput();
        ScriptRuntime::DrainDeferredReleases();
    }
};

TEST_F(GUITest, EveryCallIsRecordedWithItsRectangleTextAndStyle)
{
    Ref<GUIStyle> style = ScriptRuntime::New<GUIStyle>();
    GUI::Button(Rect{1, 2, 3, 4}, T("go"));
    GUI::Label(Rect{5, 6, 7, 8}, T("title"), style);
    GUI::TextField(Rect{0, 0, 10, 1}, T("name"));
    GUI::Toggle(Rect{0, 1, 10, 1}, true, T("sound"), style);
    const auto& calls = GUIRecording::Calls();
    ASSERT_EQ(calls.size(), 4u);
    const GUICallKind kinds[] = {GUICallKind::Button, GUICallKind::Label, GUICallKind::TextField, GUICallKind::Toggle};
    const char* texts[] = {"go", "title", "name", "sound"};
    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(texts[i]);
        EXPECT_EQ(calls[i].kind, kinds[i]);
        EXPECT_EQ(calls[i].text, texts[i]);
        EXPECT_EQ(calls[i].style.Get(), i % 2 == 1 ? style.Get() : nullptr);
    }
    EXPECT_TRUE(calls[1].rect == (Rect{5, 6, 7, 8}));
}

TEST_F(GUITest, AClickOrEditIsAnsweredOnceByTheDrawnText)
{
    GUIRecording::ClickOnce("go");
    GUIRecording::ClickOnce("sound");
    GUIRecording::EditOnce("name", "Ada");
    EXPECT_FALSE(GUI::Button(Rect{}, T("stop"))) << "another text";
    EXPECT_TRUE(GUI::Button(Rect{}, T("go")));
    EXPECT_FALSE(GUI::Button(Rect{}, T("go"))) << "answered once";
    EXPECT_FALSE(GUI::Toggle(Rect{}, true, T("sound"))) << "flipped by the click";
    EXPECT_TRUE(GUI::Toggle(Rect{}, true, T("sound")));
    EXPECT_EQ(GUI::TextField(Rect{}, T("name"))->ToUtf8(), "Ada");
    EXPECT_EQ(GUI::TextField(Rect{}, T("name"))->ToUtf8(), "name");
    GUIRecording::ClickOnce("later");
    GUIRecording::ClearInput();
    EXPECT_FALSE(GUI::Button(Rect{}, T("later")));
}

TEST_F(GUITest, TheRecordKeepsTheLatestCallsOnly)
{
    for (size_t i = 0; i < GUIRecording::kMaxCalls + 10; ++i)
        GUI::Label(Rect{}, T(std::to_string(i).c_str()));
    ASSERT_LE(GUIRecording::Calls().size(), GUIRecording::kMaxCalls);
    EXPECT_EQ(GUIRecording::Calls().back().text, std::to_string(GUIRecording::kMaxCalls + 9));
}

TEST_F(GUITest, AStyleMadeFromAnotherCopiesItsValues)
{
    Ref<GUIStyle> original = ScriptRuntime::New<GUIStyle>();
    original->set_name(T("label"));
    original->set_fontSize(14);
    original->set_alignment(QuarnEngine::TextAnchor::MiddleLeft);
    original->get_normal()->set_textColor(QuarnEngine::Color::get_yellow());
    Ref<GUIStyle> copy = ScriptRuntime::New<GUIStyle>(original);
    copy->set_fontStyle(QuarnEngine::FontStyle::Bold);
    copy->get_normal()->set_textColor(QuarnEngine::Color::get_red());
    EXPECT_EQ(copy->get_name()->ToUtf8(), "label");
    EXPECT_EQ(copy->get_fontSize(), 14);
    EXPECT_EQ(copy->get_alignment(), QuarnEngine::TextAnchor::MiddleLeft);
    EXPECT_EQ(original->get_fontStyle(), QuarnEngine::FontStyle::Normal) << "the copy is its own";
    EXPECT_TRUE(original->get_normal()->get_textColor().Equals(QuarnEngine::Color::get_yellow())) << "and so is its state";
    EXPECT_TRUE(ScriptRuntime::New<GUIStyle>(original)->get_normal()->get_textColor().Equals(QuarnEngine::Color::get_yellow()));
    Ref<GUIStyle> plain = ScriptRuntime::New<GUIStyle>(Ref<GUIStyle>());
    EXPECT_EQ(plain->get_fontSize(), 0);
    EXPECT_TRUE(plain->get_normal()->get_textColor().Equals(QuarnEngine::Color::get_black()));
}
} // namespace GUITests
