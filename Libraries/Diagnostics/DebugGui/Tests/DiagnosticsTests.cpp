// The developer GUI's layout cursor (rows given and measured, indents, rectangles down to an edge), its
// scale from the screen's density (none, the device profile's, a phone's) and its shared styles: the
// lazy slots, the text alpha and the box backgrounds at the console's opacity, rebuilt from the skin.
#include "Libraries/Diagnostics/DebugGui/DebugGuiLayout.h"
#include "Libraries/Diagnostics/DebugGui/DebugGuiScale.h"
#include "Libraries/Diagnostics/DebugGui/DebugGuiStyles.h"
#include "Libraries/Diagnostics/DebugGui/Tests/SharedStylesReset.h"
#include "Modules/IMGUI/IMGUIModule.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/ScreenManagerIPhone.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Utilities/ModuleRegistry.h"
#include "ScriptAPI/Core/Screen.h"
#include "StandIns/UIKit/DeviceProfile.h"

#include <gtest/gtest.h>

#include <vector>

namespace DiagnosticsTests
{
using OstrevanDiagnostics::DebugGuiLayout;
using OstrevanDiagnostics::DebugGuiScale;
using OstrevanDiagnostics::DebugGuiStyles;
using QuarnEngine::GUIStyle;
using QuarnEngine::Rect;
using ScriptRuntime::Ref;

namespace
{
// The screen's dpi for one test; no screen when asked.
class ScreenDpi
{
public:
    // Decided before the body runs, so the flag means that this guard made the screen manager
    // itself; one that was already there is used as it is and left in place by the destructor.
    ScreenDpi(bool screen, float dpi) : m_MadeScreen(screen && GetScreenManagerPtr() == nullptr)
    {
        if (m_MadeScreen)
            CreateScreenManager();
        if (!screen && GetScreenManagerPtr() != nullptr)
            DestroyScreenManager();
        // The facts are set in the no-screen case too, so there the absence of a screen decides
        // the result and not a leftover density.
        ScreenDeviceFacts facts;
        facts.dpi = dpi;
        SetScreenDeviceFacts(facts);
    }
    ~ScreenDpi()
    {
        // Default facts go back in, so no density reaches the next case or test.
        SetScreenDeviceFacts(ScreenDeviceFacts{});
        if (m_MadeScreen)
            DestroyScreenManager();
    }

private:
    bool m_MadeScreen;
};

// Compares the four stored fields exactly, negative sizes included. The rectangles tested are made
// of values that floats add without rounding, or of the very height the style measured.
bool Equal(const Rect& a, const Rect& b)
{
    return a.m_XMin == b.m_XMin && a.m_YMin == b.m_YMin && a.m_Width == b.m_Width && a.m_Height == b.m_Height;
}

// Copies the ten slots by reading the fields, not the getters, because a getter would fill an
// empty slot and hide it. Two snapshots are compared pointer by pointer. The order matters: one
// test leaves out index 6, the member name, so a new slot belongs at the end.
std::vector<Ref<GUIStyle>> Slots()
{
    return {DebugGuiStyles::label,         DebugGuiStyles::textField,       DebugGuiStyles::button,
            DebugGuiStyles::logLine,       DebugGuiStyles::resultCaption,   DebugGuiStyles::resultValue,
            DebugGuiStyles::memberName,    DebugGuiStyles::memberValue,     DebugGuiStyles::consolePanelBox,
            DebugGuiStyles::consoleSectionBox};
}

// The backgrounds keep 8 bits a channel.
constexpr float kByteStep = 1.0f / 255.0f;

// The middle of a 1 x 1 texture is its single texel, so filtering cannot blend in anything else.
float BackgroundAlpha(const Ref<QuarnEngine::Texture2D>& texture)
{
    return texture->GetPixelBilinear(0.5f, 0.5f).a;
}
} // namespace

TEST(DebugGuiLayout, NextRowHandsOutTheRowAndMovesDownAndIndentNarrowsUntilUndone)
{
    DebugGuiLayout cursor{10.0f, 20.0f, 300.0f};
    const QuarnEngine::Rect first = DebugGuiLayout::NextRow(cursor, 25.0f);
    EXPECT_TRUE(first == (QuarnEngine::Rect{10.0f, 20.0f, 300.0f, 25.0f}));
    EXPECT_FLOAT_EQ(cursor.y, 45.0f);
    // An indent moves x right and takes the same amount off the width, so the right edge stays at
    // 310: x 10 + 10 = 20, width 300 - 10 = 290. It leaves y at 45.
    DebugGuiLayout::Indent(cursor, 10.0f);
    const QuarnEngine::Rect indented = DebugGuiLayout::NextRow(cursor, 5.0f);
    EXPECT_TRUE(indented == (QuarnEngine::Rect{20.0f, 45.0f, 290.0f, 5.0f}));
    // The opposite indent restores x and width, while y keeps the 45 + 5 = 50 of the row handed
    // out in between.
    DebugGuiLayout::Indent(cursor, -10.0f);
    EXPECT_FLOAT_EQ(cursor.x, 10.0f);
    EXPECT_FLOAT_EQ(cursor.width, 300.0f);
    EXPECT_FLOAT_EQ(cursor.y, 50.0f);
}

TEST(DebugGuiLayout, EmptyRowsNegativeWidthsAndRectanglesToAnEdge)
{
    DebugGuiLayout cursor{0.0f, 40.0f, 100.0f};
    EXPECT_TRUE(Equal(DebugGuiLayout::NextRow(cursor, 0.0f), Rect{0.0f, 40.0f, 100.0f, 0.0f}));
    EXPECT_FLOAT_EQ(cursor.y, 40.0f) << "a row of height 0 leaves y";

    // The width is not clamped at 0: 100 - 130 = -30, with x at 130. This keeps an indent
    // reversible, since a clamped width could not be restored by the opposite indent.
    DebugGuiLayout::Indent(cursor, 130.0f);
    EXPECT_FLOAT_EQ(cursor.width, -30.0f) << "indenting past the width keeps a negative width";
    EXPECT_TRUE(Equal(DebugGuiLayout::NextRow(cursor, 10.0f), Rect{130.0f, 40.0f, -30.0f, 10.0f}))
        << "later rows carry it";

    const DebugGuiLayout before = cursor;
    // The height is the edge minus y. The row of 10 moved y from 40 to 50, so an edge at 80 gives
    // 30 and one at 20 gives -30.
    EXPECT_TRUE(Equal(DebugGuiLayout::RectTo(cursor, 80.0f), Rect{130.0f, 50.0f, -30.0f, 30.0f}));
    EXPECT_TRUE(Equal(DebugGuiLayout::RectTo(cursor, 20.0f), Rect{130.0f, 50.0f, -30.0f, -30.0f}))
        << "a bottom above y gives a negative height";
    EXPECT_FLOAT_EQ(cursor.y, before.y) << "RectTo does not move the cursor";
}

TEST(DebugGuiLayout, MeasuredRowsTakeTheContentsHeightInTheStyleAtTheCursorsWidth)
{
    // Loaded at most once per process, so the test runs alone as well as after another that has
    // already brought the module up.
    if (!IsModuleLoaded_IMGUI())
    {
        RegisterModule_IMGUI();
        InitializeModules();
    }
    Ref<GUIStyle> style = ScriptRuntime::New<GUIStyle>();
    style->set_wordWrap(true);
    style->get_padding()->set_top(4);
    style->get_padding()->set_bottom(6);
    const Ref<System::String> text = System::String::FromUtf8("first line\nsecond line\nthird line");
    const Ref<QuarnEngine::GUIContent> content = ScriptRuntime::New<QuarnEngine::GUIContent>(text);
    // The expected heights come from the style itself at width 120, because they depend on the
    // font the test run has. What is tested is that NextRow measures with the same style and the
    // cursor's own width.
    const float none = style->CalcHeight(QuarnEngine::GUIContent::get_none(), 120.0f);
    const float threeLines = style->CalcHeight(content, 120.0f);

    // One way of asking for a measured row. A set content, or nothing set at all, goes to the
    // content overload; a text alone goes to the text overload.
    struct Case
    {
        const char* name;
        Ref<QuarnEngine::GUIContent> content; // else the text
        Ref<System::String> text;
        float height;
    };
    const Case cases[] = {
        {"a content", content, nullptr, threeLines},
        {"a text", nullptr, text, threeLines},
        {"a null content, measured as none", nullptr, nullptr, none},
        {"an empty text, measured as none", nullptr, System::String::FromUtf8(""), none},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DebugGuiLayout cursor{5.0f, 10.0f, 120.0f};
        // With both null the content overload is chosen, so the third case measures a null content
        // and not a null text. The empty text is not null and takes the text overload.
        const bool asContent = c.content || !c.text;
        const Rect row = asContent ? DebugGuiLayout::NextRow(cursor, style, c.content)
                                   : DebugGuiLayout::NextRow(cursor, style, c.text);
        EXPECT_TRUE(Equal(row, Rect{5.0f, 10.0f, 120.0f, c.height}));
        EXPECT_FLOAT_EQ(cursor.y, 10.0f + c.height);
    }
    // Top 4 plus bottom 6: even a row without content is at least 10 high.
    EXPECT_GE(none, 10.0f) << "the padding counts";

    // A copy, so the fixed height does not reach the style measured above. It replaces the
    // measured height: the row is 33 high and y goes from 7 to 40.
    Ref<GUIStyle> fixed = ScriptRuntime::New<GUIStyle>(style);
    fixed->set_fixedHeight(33.0f);
    DebugGuiLayout measured{0.0f, 7.0f, 120.0f};
    EXPECT_FLOAT_EQ(DebugGuiLayout::NextRow(measured, fixed, text).m_Height, 33.0f) << "the style's height";
    EXPECT_FLOAT_EQ(measured.y, 40.0f);

    // The error must come before the cursor moves, so a caller that catches it still has its old
    // position, here y 0.
    DebugGuiLayout cursor{0.0f, 0.0f, 120.0f};
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([&] { DebugGuiLayout::NextRow(cursor, Ref<GUIStyle>(), text); }).className,
              "NullReferenceException")
        << "a null style is the caller's error";
    EXPECT_FLOAT_EQ(cursor.y, 0.0f);
}

TEST(DebugGuiScale, SizesAreUnitSizesTimesTheDpiOver117AndAHalf)
{
    struct Case
    {
        const char* name;
        bool screen;
        float dpi;
        float factor;
        float row;
        int32_t spacingPixels;
        int32_t label;
        int32_t header;
    };
    // Row heights keep their fraction, while pixel and font sizes are rounded up. At 326 dpi the
    // factor is 326 / 117.5 = 2.774: spacing 3 gives 8.32 and so 9, the label's 12 gives 33.3 and
    // so 34, the header's 15 gives 41.6 and so 42. The third case from the top has factor 1 by
    // division, the two before it because a density of 0 falls back to 1.
    const Case cases[] = {
        {"no screen", false, 0.0f, 1.0f, 20.0f, 3, 12, 15},
        {"a screen reporting dpi 0", true, 0.0f, 1.0f, 20.0f, 3, 12, 15},
        {"the base density", true, 117.5f, 1.0f, 20.0f, 3, 12, 15},
        {"the device profile's density", true, DeviceProfile{}.screenDpi, 96.0f / 117.5f, 16.340425f, 3, 10, 13},
        {"a 326 dpi phone", true, 326.0f, 2.7744681f, 55.489362f, 9, 34, 42},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Lives for one pass of the loop, so its screen and density are gone before the next case
        // sets its own.
        const ScreenDpi screen(c.screen, c.dpi);
        // Checked first, so a density that did not arrive shows up here and not as a wrong factor.
        EXPECT_FLOAT_EQ(QuarnEngine::Screen::get_dpi(), c.screen ? c.dpi : 0.0f);
        EXPECT_FLOAT_EQ(DebugGuiScale::get_Factor(), c.factor);
        EXPECT_FLOAT_EQ(DebugGuiScale::get_RowHeight(), c.row);
        EXPECT_FLOAT_EQ(DebugGuiScale::get_LargeRowHeight(), 1.5f * c.row);
        EXPECT_FLOAT_EQ(DebugGuiScale::get_Spacing(), 3.0f * c.factor);
        EXPECT_EQ(DebugGuiScale::get_SpacingPixels(), c.spacingPixels);
        EXPECT_EQ(DebugGuiScale::get_LabelFontSize(), c.label);
        EXPECT_EQ(DebugGuiScale::get_LogFontSize(), c.label);
        EXPECT_EQ(DebugGuiScale::get_FieldFontSize(), c.label);
        EXPECT_EQ(DebugGuiScale::get_HeaderFontSize(), c.header);
    }
}

TEST(DebugGuiStyles, TheLabelAndButtonStylesAreMadeOnceAndShared)
{
    const DiagnosticsTestSupport::FreshSharedStyles fresh; // the slots as a fresh run meets them
    // The first request fills the slot, and the references kept here are what the later requests
    // are compared with.
    ScriptRuntime::Ref<QuarnEngine::GUIStyle> label = DebugGuiStyles::get_Label();
    ScriptRuntime::Ref<QuarnEngine::GUIStyle> button = DebugGuiStyles::get_Button();
    ASSERT_FALSE(label.IsNull());
    ASSERT_FALSE(button.IsNull());
    EXPECT_NE(label.Get(), button.Get());
    // Create fills empty slots only, so calling it after the getters must not replace the styles
    // that panels already hold.
    DebugGuiStyles::Create();
    EXPECT_EQ(DebugGuiStyles::get_Label().Get(), label.Get());
    EXPECT_EQ(DebugGuiStyles::get_Button().Get(), button.Get());
    EXPECT_EQ(button->get_alignment(), QuarnEngine::TextAnchor::MiddleCenter);
}

TEST(DebugGuiStyles, ASlotStillEmptyWhenAPanelAsksIsMadeAloneAndOpaque)
{
    const DiagnosticsTestSupport::FreshSharedStyles fresh; // the slots as a fresh run meets them
    DebugGuiStyles::Create();
    const std::vector<Ref<GUIStyle>> before = Slots();
    // Empties one slot after Create has filled them all, so the getter has exactly one style to
    // make and any other pointer that changes shows a wider rebuild.
    DebugGuiStyles::memberName = nullptr;
    const Ref<GUIStyle> memberName = DebugGuiStyles::get_MemberName();
    ASSERT_FALSE(memberName.IsNull());
    EXPECT_EQ(memberName->get_alignment(), QuarnEngine::TextAnchor::LowerLeft);
    EXPECT_FLOAT_EQ(memberName->get_normal()->get_textColor().a, 1.0f);
    const std::vector<Ref<GUIStyle>> after = Slots();
    for (size_t i = 0; i < after.size(); ++i)
        if (i != 6) // the member name slot
            EXPECT_EQ(after[i].Get(), before[i].Get()) << "slot " << i << " kept";
}

// The box backgrounds are textures made by script code, which link to their wrappers only while a
// scripting layer runs (as it does in the player).
using DebugGuiStylesScripted = ScriptAPIFixtures::ScriptAPIFixture;

TEST_F(DebugGuiStylesScripted, BuildingAtAnOpacityFadesTextsByTheAlphaRuleAndBoxBackgroundsByTheOpacity)
{
    const DiagnosticsTestSupport::FreshSharedStyles fresh; // the slots as a fresh run meets them
    // This density gives the font sizes expected below: 34 for the 12 unit label and 42 for the 15
    // unit header. It is set before Build, which reads the scale.
    const ScreenDpi screen(true, 326.0f);
    struct Case
    {
        float opacity;
        float alpha;
    };
    // At 0.3 the text alpha is 1 / ((1 / 0.3 - 1) x 0.25 + 1) = 1 / 1.5833 = 0.6316. Opacity 1
    // comes again at the end to show that a build starts from the skin and carries nothing over
    // from the faded one.
    const Case cases[] = {{1.0f, 1.0f}, {0.3f, 0.63157895f}, {1.0f, 1.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.opacity);
        // New skin styles for each pass, because Build writes into the box it is given. Alignments
        // and word wrap are set to values that tell a copied property from one Build sets.
        Ref<GUIStyle> skinLabel = ScriptRuntime::New<GUIStyle>();
        skinLabel->set_alignment(QuarnEngine::TextAnchor::LowerCenter);
        skinLabel->set_wordWrap(true);
        Ref<GUIStyle> skinBox = ScriptRuntime::New<GUIStyle>();
        Ref<GUIStyle> skinButton = ScriptRuntime::New<GUIStyle>();
        skinButton->set_alignment(QuarnEngine::TextAnchor::MiddleRight);
        // In the first pass these are all null and the check below only shows that the slots were
        // filled; from the second pass on it shows that old styles are replaced.
        const std::vector<Ref<GUIStyle>> before = Slots();
        const Ref<QuarnEngine::Texture2D> oldPanel = DebugGuiStyles::consolePanelBackground;

        // The text field is passed as null on purpose, to cover the copy of the empty style.
        DebugGuiStyles::Build(c.opacity, skinLabel, skinBox, nullptr, skinButton);

        EXPECT_FLOAT_EQ(DebugGuiStyles::TextAlpha(c.opacity), c.alpha);
        const std::vector<Ref<GUIStyle>> after = Slots();
        for (size_t i = 0; i < after.size(); ++i)
        {
            ASSERT_FALSE(after[i].IsNull());
            EXPECT_NE(after[i].Get(), before[i].Get()) << "slot " << i << " made anew";
        }
        EXPECT_NE(DebugGuiStyles::consolePanelBackground.Get(), oldPanel.Get());

        const Ref<GUIStyle> label = DebugGuiStyles::get_Label();
        EXPECT_EQ(label->get_alignment(), QuarnEngine::TextAnchor::LowerCenter) << "as the skin's";
        // Word wrap was on in the skin's label, so Build must turn it off in its copy.
        EXPECT_FALSE(label->get_wordWrap());
        EXPECT_EQ(label->get_fontSize(), 34);
        EXPECT_TRUE(label->get_normal()->get_textColor() == (QuarnEngine::Color{0.1f, 0.1f, 0.1f, c.alpha}));
        EXPECT_TRUE(skinLabel->get_wordWrap()) << "the skin's label is copied, not changed";
        EXPECT_EQ(skinBox->get_fontSize(), 34) << "the skin's box takes the label size in place";

        const Ref<GUIStyle> button = DebugGuiStyles::get_Button();
        // The alignment follows the skin's button; the centred one belongs to the opaque style
        // made without a skin.
        EXPECT_EQ(button->get_alignment(), QuarnEngine::TextAnchor::MiddleRight);
        EXPECT_TRUE(button->get_normal()->get_textColor() == (QuarnEngine::Color{0.7f, 0.7f, 0.7f, c.alpha}));
        EXPECT_TRUE(button->get_active()->get_textColor() == (QuarnEngine::Color{1.0f, 1.0f, 1.0f, c.alpha}));

        EXPECT_EQ(DebugGuiStyles::get_LogLine()->get_fontSize(), 34);
        EXPECT_EQ(DebugGuiStyles::get_TextField()->get_fontSize(), 34) << "a null skin style copied as the empty one";
        EXPECT_EQ(DebugGuiStyles::get_ResultCaption()->get_alignment(), QuarnEngine::TextAnchor::LowerRight);
        EXPECT_EQ(DebugGuiStyles::get_ResultValue()->get_fontSize(), GUIStyle::get_emptyStyle()->get_fontSize())
            << "the engine's default size";
        EXPECT_EQ(DebugGuiStyles::get_MemberValue()->get_fontSize(), 34);

        const Ref<GUIStyle> panel = DebugGuiStyles::get_ConsolePanelBox();
        const Ref<GUIStyle> section = DebugGuiStyles::get_ConsoleSectionBox();
        EXPECT_EQ(panel->get_fontSize(), 42);
        EXPECT_EQ(section->get_alignment(), QuarnEngine::TextAnchor::UpperLeft);
        EXPECT_TRUE(panel->get_normal()->get_textColor() == (QuarnEngine::Color{0.8f, 0.8f, 0.8f, c.alpha}));
        EXPECT_TRUE(section->get_normal()->get_textColor() == (QuarnEngine::Color{0.1f, 0.1f, 0.1f, c.alpha}));
        // The tolerance is one byte step because the opacity is stored in 8 bits: 0.3 x 255 = 76.5
        // has to become a whole number, which is off by about half a step. The section's red of
        // 0.5 is 127.5 and needs the same room.
        EXPECT_NEAR(BackgroundAlpha(DebugGuiStyles::consolePanelBackground), c.opacity, kByteStep);
        EXPECT_NEAR(BackgroundAlpha(DebugGuiStyles::consoleSectionBackground), c.opacity, kByteStep);
        EXPECT_NEAR(DebugGuiStyles::consoleSectionBackground->GetPixelBilinear(0.5f, 0.5f).r, 0.5f, kByteStep);
    }
}

TEST(DebugGuiStyles, TheTextAlphaRule)
{
    struct Case
    {
        float opacity;
        float alpha;
    };
    // Text fades more slowly than its background: at 0.5 the alpha is 1 / ((2 - 1) x 0.25 + 1) =
    // 0.8. Opacity 0 has its own case because 1 / o is not finite there; the result must be 0.
    const Case cases[] = {{1.0f, 1.0f}, {0.5f, 0.8f}, {0.3f, 0.63157895f}, {0.0f, 0.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(DebugGuiStyles::TextAlpha(c.opacity), c.alpha) << c.opacity;
}
} // namespace DiagnosticsTests
