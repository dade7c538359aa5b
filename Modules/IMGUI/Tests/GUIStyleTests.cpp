// Native GUI styles: the stored field order, which state a control is drawn in, the quads a style
// hands to the GUI texture drawing (background with its border and overflow, image beside text,
// clipped content, cursors), and measuring with the text tests' box font (every letter 10 wide, line
// spacing 12 at size 10). Then the script handles over them: the cached state and offset wrappers that
// borrow a style's blocks, line-height rounding, whether a height depends on the width, which native
// draw a control id picks, and the caret blink.
#include "Modules/IMGUI/GUIStyle.h"

#include "Modules/IMGUI/GUIState.h"
#include "Modules/TextRendering/Tests/TextTestSupport.h"
#include "Modules/TextRendering/TextRenderingModule.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/GenerateTypeTree.h"
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Runtime/Camera/RenderLoops/GUITexture.h"
#include "Runtime/GfxDevice/BuiltinShaderParamIndices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/MatrixInverse.h"
#include "Runtime/Math/MatrixOperations.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "ScriptAPI/IMGUI/GUIStyle.h"
#include "StandIns/ScriptRuntime/GarbageCollector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace GUIStyleTests
{
using TextRendering::Font;

// Shared ground for the tests below that draw or measure. It swaps in its own text rendering
// module, makes display 5 current, installs a box font as the default GUI font and collects in
// m_Quads what the styles hand to the quad observer. The module, the display's state and the
// default font are reached through globals that outlive one test, so whatever SetUp or a test body
// changes there has to be put back in TearDown.
class GUIStyleTest : public TextTests::TextCacheTest
{
protected:
    // The text cache base is set up first because MakeBoxFont comes from it. A failing ASSERT here
    // skips the test body, but gtest still runs TearDown.
    void SetUp() override
    {
        TextCacheTest::SetUp();
        ASSERT_TRUE(HaveGUIStates()) << "the binary's environment loads the GUI module";
        m_PreviousModule = GetTextRenderingModule();
        SetTextRenderingModule(&m_Module);
        // The state belongs to the display, not to the fixture, so values a test writes into it
        // stay there until TearDown resets them.
        m_State = GetGUIStateOfDisplay(5); // a display the other tests leave alone
        ASSERT_NE(m_State, nullptr);
        PushGUIDisplay(5);
        // The lambda captures nothing so that it can be passed as a plain function pointer; the
        // fixture travels separately as the user pointer and is cast back inside. Quads are
        // appended by value in draw order, so m_Quads[0] is the first one handed over.
        SetGUIStyleQuadObserver([](const GUIStyleQuad& quad, void* self)
                                { static_cast<GUIStyleTest*>(self)->m_Quads.push_back(quad); },
                                this);
        m_Font = &MakeBoxFont();
        // Styles that name no font fall back to this one, which is why the expected widths below
        // are 10 per letter and the line height is 12.
        SetGUIDefaultFont(m_Font->GetInstanceID());
    }
    void TearDown() override
    {
        // The observer goes first: it holds a raw pointer to this fixture, which is destroyed
        // after TearDown.
        SetGUIStyleQuadObserver(nullptr, nullptr);
        SetGUIDefaultFont(0);
        PopGUIDisplay();
        // Undoes what the tests write into the shared states: disabled drawing, the keyboard and
        // hot controls, and the clip levels that ClipTo100 pushes without popping.
        m_State->m_Enabled = 1;
        m_State->m_KeyboardControl = 0;
        m_State->m_CanvasGUIState.m_GUIClipState = GUIClipState();
        GetGUISharedState().m_HotControl = 0;
        // m_Module is a member and dies with the fixture, so the global pointer has to be back on
        // the previous module before that.
        SetTextRenderingModule(m_PreviousModule);
        TextCacheTest::TearDown();
    }
    Texture2D& MakeSizedTexture(int32_t width, int32_t height)
    {
        Texture2D& texture = MakeTexture();
        // A failure is recorded but does not stop the test, since a fatal assertion cannot be used
        // in a function that returns a value.
        EXPECT_TRUE(texture.InitTexture(width, height, kTexFormatRGBA32, 0, 1, -1));
        return texture;
    }
    // Builds content the way a style reads it: the text without its terminating zero, and the
    // image as an instance ID, with 0 standing for no image. The tooltip is left at its default; a
    // test that needs one assigns it afterwards.
    NativeGUIContent Content(const char* text, const Texture* image = nullptr)
    {
        NativeGUIContent content;
        content.text.Assign(text, std::char_traits<char>::length(text));
        content.image = image != nullptr ? image->GetInstanceID() : 0;
        return content;
    }
    // One visible level covering (0, 0, 100, 100) for the current event.
    void ClipTo100()
    {
        // The clip state works on the display's current event, so a test that cares about the
        // mouse position sets it on that same event. The level stays pushed after the return.
        GUIClipState& clip = m_State->m_CanvasGUIState.m_GUIClipState;
        InputEvent& event = m_State->GetCurrentEvent();
        clip.BeginClipPass(event);
        clip.Push(event, Rectf(0.0f, 0.0f, 100.0f, 100.0f), Vector2f(0, 0), Vector2f(0, 0), false);
    }

    // Declared as a value so that every test starts with a new module; the global pointer borrows
    // it between SetUp and TearDown.
    TextRendering::TextRenderingModule m_Module;
    TextRendering::ITextRendering* m_PreviousModule = nullptr;
    GUIState* m_State = nullptr;
    Font* m_Font = nullptr;
    // Grows with every draw. Tests that draw more than once clear it in between, so that a count
    // of 1 refers to the latest draw.
    std::vector<GUIStyleQuad> m_Quads;
};

// The names of the fields directly under the root, in stored order.
std::vector<std::string> StoredFields(const TypeTree& tree, int level, std::vector<std::string>* types = nullptr)
{
    // The tree is a flat list of nodes with a depth, parents ahead of their children, so filtering
    // by depth keeps the stored order. At level 2 the result runs through the children of all
    // level 1 fields one after another. When types is given, it gets one entry per name, so both
    // lists share an index.
    std::vector<std::string> names;
    const TypeTreeData& data = tree.GetData();
    for (const TypeTreeNode& node : data.m_Nodes)
        if (node.m_Level == level)
        {
            // Nodes hold offsets into the tree's string data rather than strings, so the tree's
            // data is needed to turn them into text.
            names.push_back(TypeTree_GetString(data, node.m_NameStrOffset));
            if (types != nullptr)
                types->push_back(TypeTree_GetString(data, node.m_TypeStrOffset));
        }
    return names;
}

// Pins the serialized layout. Reordering or renaming a field in the style's transfer changes the
// stored form, and this list is where that shows up.
TEST_F(GUIStyleTest, StoresItsFieldsInTheirOrderAndStartsWithTheDefaults)
{
    GUIStyle style;
    TypeTree tree(kMemTempAlloc);
    GenerateTypeTree generate(tree, 0, &style, sizeof(style));
    generate.Transfer(style, "Base");
    std::vector<std::string> types;
    EXPECT_EQ(StoredFields(tree, 1, &types),
              (std::vector<std::string>{"m_Name",          "m_Normal",        "m_Hover",      "m_Active",
                                        "m_Focused",       "m_OnNormal",      "m_OnHover",    "m_OnActive",
                                        "m_OnFocused",     "m_Border",        "m_Margin",     "m_Padding",
                                        "m_Overflow",      "m_Font",          "m_FontSize",   "m_FontStyle",
                                        "m_Alignment",     "m_WordWrap",      "m_RichText",   "m_TextClipping",
                                        "m_ImagePosition", "m_ContentOffset", "m_FixedWidth", "m_FixedHeight",
                                        "m_StretchWidth",  "m_StretchHeight"}));
    // Indices follow the list above: 1 is m_Normal, 9 is m_Border and 13 is m_Font.
    EXPECT_EQ(types[1], "GUIStyleState");
    EXPECT_EQ(types[9], "RectOffset");
    EXPECT_EQ(types[13], "PPtr<Font>");
    std::vector<std::string> stateTypes;
    const std::vector<std::string> level2 = StoredFields(tree, 2, &stateTypes);
    // Entry 0 at level 2 is the child of m_Name, which is stored ahead of m_Normal, so the two
    // fields of the first state are entries 1 and 2.
    EXPECT_EQ(std::vector<std::string>(level2.begin() + 1, level2.begin() + 3),
              (std::vector<std::string>{"m_Background", "m_TextColor"}));
    EXPECT_EQ(stateTypes[1], "PPtr<Texture2D>");

    EXPECT_TRUE(style.m_Name.empty());
    for (int32_t i = 0; i < kGUIStyleStateCount; ++i)
    {
        EXPECT_FALSE(style.GetStyleState(i)->HasBackground());
        // The default text colour is opaque black, so a new style shows its text without any
        // set-up.
        EXPECT_EQ(style.GetStyleState(i)->m_TextColor, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    }
    EXPECT_TRUE(style.m_RichText);
    EXPECT_TRUE(style.m_StretchWidth);
    EXPECT_FALSE(style.m_StretchHeight);
    EXPECT_FALSE(style.m_WordWrap);
    // State indices run from 0 to 7 in the stored order; one past the end gives null rather than a
    // neighbouring block. The offsets work the same way with 0 to 3 for border, margin, padding
    // and overflow, so index 2 is the padding.
    EXPECT_EQ(style.GetStyleState(8), nullptr);
    EXPECT_EQ(style.GetRectOffset(2), &style.m_Padding);
    EXPECT_EQ(style.GetRectOffset(4), nullptr);
}

// Follows a background from the style to the vertices: first the arguments the style hands on,
// then the geometry those arguments produce.
TEST_F(GUIStyleTest, ABoxBackgroundIsOneNineSliceQuadOverTheRectAndNoBackgroundIsNone)
{
    Texture2D& background = MakeSizedTexture(64, 64);
    GUIStyle box;
    box.m_Normal.m_Background = &background;
    box.m_Border = RectOffset{4, 4, 4, 4};
    // With no text and no image the background is the one thing left to draw, so the count of 1
    // cannot be met by a content quad.
    const NativeGUIContent empty = Content("");
    box.Draw(*m_State, Rectf(10.0f, 20.0f, 100.0f, 50.0f), empty, false, false, false, false);
    ASSERT_EQ(m_Quads.size(), 1u);
    const GUIStyleQuad& quad = m_Quads[0];
    EXPECT_EQ(quad.rect, Rectf(10.0f, 20.0f, 100.0f, 50.0f));
    EXPECT_EQ(quad.texture, &background);
    EXPECT_EQ(quad.border, box.m_Border);
    // With nothing tinting it and the state enabled, the background keeps its own colours.
    EXPECT_EQ(quad.color, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));

    // The geometry DrawGUITexture writes for those arguments: the grid's columns at the rect's edges
    // and 4 in from them, its texture columns 4 texels in.
    GUITextureVertex vertices[kGUITextureGridVertexCount];
    uint16_t indices[kGUITextureGridIndexCount];
    ASSERT_EQ(BuildGUITextureGeometry(quad.rect, background.GetTexelSize(), 64, 64, Rectf(0, 0, 1, 1),
                                      quad.border.m_Left, quad.border.m_Right, quad.border.m_Top, quad.border.m_Bottom,
                                      ToColorRGBA32(quad.color), vertices, indices),
              kGUITextureGridVertexCount);
    // The inner columns are the 4-wide border in from the edges: 10 + 4 = 14 and 110 - 4 = 106.
    const float columns[4] = {10.0f, 14.0f, 106.0f, 110.0f};
    // Vertex rows start at the rect's bottom edge and go up: 20 + 50 = 70, 70 - 4 = 66, 20 + 4 =
    // 24, 20. GUI y grows downwards, so the largest y is the bottom.
    const float rows[4] = {70.0f, 66.0f, 24.0f, 20.0f};
    // The border is counted in texels of a 64-wide texture: 4 / 64 = 0.0625 and 60 / 64 = 0.9375.
    const float us[4] = {0.0f, 0.0625f, 0.9375f, 1.0f};
    // Four vertices to a row, so k % 4 picks the column and k / 4 the row. Vertex 6, for example,
    // is column 2 of row 1 and lies at (106, 66).
    for (uint32_t k = 0; k < kGUITextureGridVertexCount; ++k)
    {
        EXPECT_FLOAT_EQ(vertices[k].x, columns[k % 4]) << k;
        EXPECT_FLOAT_EQ(vertices[k].y, rows[k / 4]) << k;
        EXPECT_FLOAT_EQ(vertices[k].u, us[k % 4]) << k;
    }
    // Six indices make one cell, so 30 to 35 are cell 5: the right cell of the middle row. Its
    // corners are vertices 6, 7, 10 and 11, split into two triangles along the edge from 7 to 10.
    EXPECT_EQ(std::vector<uint16_t>(indices + 30, indices + 36), (std::vector<uint16_t>{6, 10, 7, 7, 10, 11}));

    // Overflow grows the quad around the rect.
    m_Quads.clear();
    // The members are left, right, top, bottom. The quad therefore starts at 10 - 1 = 9 and 20 - 3
    // = 17, and measures 100 + 1 + 2 = 103 by 50 + 3 + 4 = 57.
    box.m_Overflow = RectOffset{1, 2, 3, 4};
    box.Draw(*m_State, Rectf(10.0f, 20.0f, 100.0f, 50.0f), empty, false, false, false, false);
    ASSERT_EQ(m_Quads.size(), 1u);
    EXPECT_EQ(m_Quads[0].rect, Rectf(9.0f, 17.0f, 103.0f, 57.0f));

    m_Quads.clear();
    GUIStyle bare;
    // All four flags are on, so the lookup tries the other states too; none has a background and
    // no quad with an empty texture is handed on.
    bare.Draw(*m_State, Rectf(10.0f, 20.0f, 100.0f, 50.0f), empty, true, true, true, true);
    EXPECT_TRUE(m_Quads.empty());
}

// Checks the choice of state as a table: which backgrounds the style owns, which flags the draw
// gets, and which texture must come out. A state without a background is passed over for a plainer
// one, ending at normal.
TEST_F(GUIStyleTest, TheStateDrawnFollowsHoverActiveFocusOnAndEnabled)
{
    Texture2D& normal = MakeSizedTexture(8, 8);
    Texture2D& hover = MakeSizedTexture(8, 8);
    Texture2D& active = MakeSizedTexture(8, 8);
    Texture2D& focused = MakeSizedTexture(8, 8);
    Texture2D& onNormal = MakeSizedTexture(8, 8);
    Texture2D& onHover = MakeSizedTexture(8, 8);
    enum Has
    {
        // Separate bits, so a case can combine the optional backgrounds. Normal has no bit because
        // every case sets it.
        kHover = 1,
        kActive = 2,
        kFocused = 4,
        kOnNormal = 8,
        kOnHover = 16,
    };
    struct Case
    {
        const char* what;
        // The backgrounds the style owns in this case, as a combination of the Has bits.
        int has;
        bool enabled, isHover, isActive, on, focus;
        Texture2D* drawn;
        float alpha;
    };
    // The rows fix the order of the choice. Pressing counts only together with hovering; focus
    // without a focused background goes to the hover look even though the mouse is elsewhere; and
    // disabling beats hover and active alike, leaving the normal or on-normal look with its alpha
    // halved from 1 to 0.5.
    const Case cases[] = {
        {"normal", kHover | kActive | kFocused, true, false, false, false, false, &normal, 1.0f},
        {"hover", kHover, true, true, false, false, false, &hover, 1.0f},
        {"hover without a background shows normal", 0, true, true, false, false, false, &normal, 1.0f},
        {"active needs hover", kHover | kActive, true, false, true, false, false, &normal, 1.0f},
        {"hover and active", kHover | kActive, true, true, true, false, false, &active, 1.0f},
        {"focus", kHover | kFocused, true, false, false, false, true, &focused, 1.0f},
        {"focus without a focused background shows hover", kHover, true, false, false, false, true, &hover, 1.0f},
        {"focus with neither shows normal", 0, true, false, false, false, true, &normal, 1.0f},
        {"disabled draws normal at half alpha", kHover | kActive, false, true, true, false, false, &normal, 0.5f},
        {"on and disabled draws on-normal at half alpha", kOnNormal | kOnHover, false, true, false, true, false,
         &onNormal, 0.5f},
        {"on hover", kOnNormal | kOnHover, true, true, false, true, false, &onHover, 1.0f},
        {"on without an on hover shows on-normal", kOnNormal, true, true, false, true, false, &onNormal, 1.0f},
        {"on without any on background shows normal", 0, true, false, false, true, false, &normal, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new style for each case, so a background from the row before cannot stand in for one
        // this row leaves out.
        GUIStyle style;
        style.m_Normal.m_Background = &normal;
        style.m_Hover.m_Background = (c.has & kHover) != 0 ? &hover : nullptr;
        style.m_Active.m_Background = (c.has & kActive) != 0 ? &active : nullptr;
        style.m_Focused.m_Background = (c.has & kFocused) != 0 ? &focused : nullptr;
        style.m_OnNormal.m_Background = (c.has & kOnNormal) != 0 ? &onNormal : nullptr;
        style.m_OnHover.m_Background = (c.has & kOnHover) != 0 ? &onHover : nullptr;
        m_State->m_Enabled = c.enabled ? 1 : 0;
        m_Quads.clear();
        style.Draw(*m_State, Rectf(0.0f, 0.0f, 20.0f, 20.0f), Content(""), c.isHover, c.isActive, c.on, c.focus);
        // The fatal form guards the indexing below; with no quad the test stops here instead of
        // reading past the end.
        ASSERT_EQ(m_Quads.size(), 1u);
        EXPECT_EQ(m_Quads[0].texture, c.drawn);
        EXPECT_FLOAT_EQ(m_Quads[0].color.a, c.alpha);
    }
}

// DrawForControl gets no hover or active flag. It works them out from the event's mouse position
// and the shared hot control, and on the way stores the content's tooltip in the GUI state.
TEST_F(GUIStyleTest, AControlIsHoveredAndActiveFromTheMouseAndTheHotControlAndRecordsItsTooltip)
{
    Texture2D& normal = MakeSizedTexture(8, 8);
    Texture2D& hover = MakeSizedTexture(8, 8);
    Texture2D& active = MakeSizedTexture(8, 8);
    GUIStyle style;
    style.m_Normal.m_Background = &normal;
    style.m_Hover.m_Background = &hover;
    style.m_Active.m_Background = &active;
    NativeGUIContent content = Content("");
    content.tooltip.Assign("tip", 3);
    // Covers 10 up to but not including 30 on both axes, which is what the right-edge case relies
    // on.
    const Rectf rect(10.0f, 10.0f, 20.0f, 20.0f);
    struct Case
    {
        const char* what;
        Vector2f mouse;
        int32_t hot;
        Texture2D* drawn;
        bool tooltip;
    };
    // The style is drawn as control 7, so hot 7 means this control holds the mouse and hot 9 means
    // another one does. Another hot control suppresses the hover look but not the tooltip; being
    // hot itself keeps the tooltip even with the mouse at (50, 50), though the active look still
    // needs the mouse inside.
    const Case cases[] = {
        {"over, nothing hot: hover", Vector2f(15.0f, 15.0f), 0, &hover, true},
        {"over and hot: active", Vector2f(15.0f, 15.0f), 7, &active, true},
        {"over, another control hot: normal", Vector2f(15.0f, 15.0f), 9, &normal, true},
        {"the right edge is outside", Vector2f(30.0f, 15.0f), 0, &normal, false},
        {"hot but outside: normal, tooltip kept", Vector2f(50.0f, 50.0f), 7, &normal, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The tooltip lives in the display's state, so one left by the previous case would make a
        // case that expects none fail.
        m_State->SetMouseTooltip(nullptr, 0);
        m_State->GetCurrentEvent().mousePosition = c.mouse;
        GetGUISharedState().m_HotControl = c.hot;
        m_Quads.clear();
        style.DrawForControl(*m_State, rect, content, 7, false);
        ASSERT_EQ(m_Quads.size(), 1u);
        EXPECT_EQ(m_Quads[0].texture, c.drawn);
        EXPECT_EQ(m_State->GetMouseTooltip() != nullptr, c.tooltip);
    }
}

// Checks the layout numbers on their own first, then that a draw with padding arrives at the same
// image size.
TEST_F(GUIStyleTest, ImageLeftOfTextHalvesATallImageAndLeavesAOnePointGap)
{
    GUIStyle style;
    style.m_ImagePosition = static_cast<int32_t>(GUIImagePosition::ImageLeftOfText);
    const GUIContentLayout layout =
        style.LayoutContent(Rectf(0.0f, 0.0f, 200.0f, 32.0f), Vector2f(64.0f, 64.0f), Vector2f(50.0f, 12.0f));
    // The 64 by 64 image is limited by the 32-high rect, so it is scaled by 32 / 64 = 0.5 in both
    // directions.
    EXPECT_EQ(layout.imageRect, Rectf(0.0f, 0.0f, 32.0f, 32.0f));
    // The text starts one point after the image, 32 + 1 = 33, and is centred on the height: (32 -
    // 12) / 2 = 10.
    EXPECT_EQ(layout.textRect, Rectf(33.0f, 10.0f, 50.0f, 12.0f));
    // The gap is not part of the reported width: 32 + 50 = 82, while the text rect itself ends at
    // 83.
    EXPECT_EQ(layout.contentSize, Vector2f(82.0f, 32.0f));

    // Drawn: the image quad in the padded rect at that size.
    Texture2D& image = MakeSizedTexture(64, 64);
    // The padding takes 2 from each side and 4 from top and bottom, leaving (12, 14, 196, 32).
    // That is 32 high again, so the image comes out at 32 by 32.
    style.m_Padding = RectOffset{2, 2, 4, 4};
    style.Draw(*m_State, Rectf(10.0f, 10.0f, 200.0f, 40.0f), Content("ab", &image), false, false, false, false);
    // The text "ab" is drawn as well but does not pass through the quad observer, so the image is
    // the single entry.
    ASSERT_EQ(m_Quads.size(), 1u);
    EXPECT_EQ(m_Quads[0].texture, &image);
    EXPECT_EQ(m_Quads[0].rect, Rectf(12.0f, 14.0f, 32.0f, 32.0f));
    EXPECT_EQ(m_Quads[0].border, RectOffset());
}

// Shows that the test against the visible rect applies to the content itself; the style has no
// background, so the image is the one quad to count.
TEST_F(GUIStyleTest, ClippedContentOutsideTheVisibleRectDrawsNothing)
{
    ClipTo100();
    Texture2D& image = MakeSizedTexture(8, 8);
    GUIStyle style;
    style.m_TextClipping = static_cast<int32_t>(GUITextClipping::Clip);
    style.m_ImagePosition = static_cast<int32_t>(GUIImagePosition::ImageAboveText);
    // The text (60 wide) under the image overflows the 20-wide rect, so the content is clipped to it.
    const NativeGUIContent content = Content("abcdef", &image);
    style.Draw(*m_State, Rectf(50.0f, 50.0f, 20.0f, 20.0f), content, false, false, false, false);
    EXPECT_EQ(m_Quads.size(), 1u) << "inside the visible rect the image draws";
    m_Quads.clear();
    // The same draw with its rect moved wholly past the visible area, which ends at 100; the
    // content's clip area then shares nothing with it.
    style.Draw(*m_State, Rectf(200.0f, 200.0f, 20.0f, 20.0f), content, false, false, false, false);
    EXPECT_TRUE(m_Quads.empty());
    // Without clipping the content draws wherever it is; the clip texture hides it.
    style.m_TextClipping = static_cast<int32_t>(GUITextClipping::Overflow);
    style.Draw(*m_State, Rectf(200.0f, 200.0f, 20.0f, 20.0f), content, false, false, false, false);
    EXPECT_EQ(m_Quads.size(), 1u);
}

// A style that clips its content leaves out a draw far outside the visible rect, background and all
// (nothing of it could show); near the rect, or with overflowing content, the draw is made and the clip
// texture hides what lies outside.
TEST_F(GUIStyleTest, AClippingStyleFarOutsideTheVisibleRectDrawsNoBackground)
{
    ClipTo100();
    Texture2D& background = MakeSizedTexture(8, 8);
    GUIStyle style;
    style.m_Normal.m_Background = &background;
    const NativeGUIContent content = Content("ab");
    struct Case
    {
        const char* name;
        GUITextClipping clipping;
        Rectf rect;
        size_t quads;
    };
    // The limit has some slack: a rect starting at 105, 5 points below the visible bottom, is
    // still drawn, while one starting at 400 is dropped. The left case is the mirror image, with
    // its right edge at -380. The last row repeats the far rect with overflowing content, which
    // could reach back into view, so the draw is kept.
    const Case cases[] = {
        {"clipped, inside", GUITextClipping::Clip, Rectf(10.0f, 10.0f, 20.0f, 20.0f), 1},
        {"clipped, just below the rect", GUITextClipping::Clip, Rectf(10.0f, 105.0f, 20.0f, 20.0f), 1},
        {"clipped, far below", GUITextClipping::Clip, Rectf(10.0f, 400.0f, 20.0f, 20.0f), 0},
        {"clipped, far to the left", GUITextClipping::Clip, Rectf(-400.0f, 10.0f, 20.0f, 20.0f), 0},
        {"overflowing, far below", GUITextClipping::Overflow, Rectf(10.0f, 400.0f, 20.0f, 20.0f), 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Quads.clear();
        style.m_TextClipping = static_cast<int32_t>(c.clipping);
        style.Draw(*m_State, c.rect, content, false, false, false, false);
        EXPECT_EQ(m_Quads.size(), c.quads);
    }
}

// A draw sets the clip texture's matrix of the visible rect; the matrix kept for it follows another
// visible rect and a change of the pixel snapping (the GUI matrices, the screen size).
TEST_F(GUIStyleTest, TheVisibleRectsClipMatrixFollowsTheRectAndThePixelSnapping)
{
    // The matrix is read back from the device's built-in parameters, so the test cannot run
    // without one.
    ASSERT_TRUE(IsGfxDevice());
    GUIStyle style;
    const NativeGUIContent content = Content("ab");
    // Draws and then returns the clip matrix that this draw left on the device.
    const auto drawnClip = [&]
    {
        style.Draw(*m_State, Rectf(10.0f, 10.0f, 20.0f, 20.0f), content, false, false, false, false);
        return GetGfxDevice().GetBuiltinParamMatrix(kShaderMatGUIClipTexture);
    };
    // Computes the matrix afresh from the current visible rect. Comparing with a tolerance of 0
    // means the kept matrix must be exactly what a new computation gives, not merely close.
    const auto expected = [&]
    { return GUIClipState::ClipTextureMatrix(m_State->m_CanvasGUIState.m_GUIClipState.GetVisibleRect()); };
    ClipTo100();
    const Matrix4x4f first = drawnClip();
    EXPECT_TRUE(CompareApproximately(first, expected(), 0.0f));

    GUIClipState& clip = m_State->m_CanvasGUIState.m_GUIClipState;
    InputEvent& event = m_State->GetCurrentEvent();
    clip.Push(event, Rectf(0.0f, 0.0f, 50.0f, 40.0f), Vector2f(0, 0), Vector2f(0, 0), false);
    const Matrix4x4f smaller = drawnClip();
    EXPECT_TRUE(CompareApproximately(smaller, expected(), 0.0f));
    // Guards the comparison above: if both rects gave the same matrix, a stale one would pass
    // unnoticed.
    EXPECT_FALSE(CompareApproximately(smaller, first, 0.0f));

    // A GUI-to-clip mapping a third of a pixel off: the rect's corners snap elsewhere.
    Matrix4x4f guiToClip = Matrix4x4f::Identity;
    // Maps 100 points onto the clip range from -1 to 1, so one pixel is 2 / 100 wide. The extra 2
    // / 300 in the translation is a third of that.
    guiToClip.Get(0, 0) = 2.0f / 100.0f;
    guiToClip.Get(1, 1) = 2.0f / 100.0f;
    guiToClip.Get(0, 3) = -1.0f + 2.0f / 300.0f;
    guiToClip.Get(1, 3) = -1.0f + 2.0f / 300.0f;
    Matrix4x4f clipToGUI;
    ASSERT_TRUE(InvertMatrix4x4Full(guiToClip, &clipToGUI));
    SetGUIScreenSize(100.0f, 100.0f);
    SetGUIMatrices(guiToClip, clipToGUI);
    // The visible rect is the same as in the previous draw; what differs is the mapping and the
    // screen size. A matrix kept by rect alone would come back unchanged here.
    const Matrix4x4f snapped = drawnClip();
    EXPECT_TRUE(CompareApproximately(snapped, expected(), 0.0f));
    EXPECT_FALSE(CompareApproximately(snapped, smaller, 0.0f));
    // TearDown of this fixture does not touch the GUI matrices or the screen size, so they are put
    // back here.
    SetGUIMatrices(Matrix4x4f::Identity, Matrix4x4f::Identity);
    SetGUIScreenSize(0.0f, 0.0f);
    // Removes the smaller level; the one from ClipTo100 goes when TearDown replaces the clip
    // state.
    clip.Pop(event);
}

// The rect is 25 wide and the text 30, so the cursor after the last letter falls outside. That is
// the one situation in which the selection draw shifts it.
TEST_F(GUIStyleTest, CursorsAndSelectionsAreWhiteQuadsOneLineHigh)
{
    GUIStyle style;
    const NativeGUIContent content = Content("abc");
    const Rectf rect(0.0f, 0.0f, 25.0f, 20.0f);
    const ColorRGBAf cursor(1.0f, 0.0f, 0.0f, 1.0f);
    const ColorRGBAf selection(0.0f, 0.0f, 1.0f, 0.5f);
    const float end = style.GetCursorPixelPosition(*m_State, rect, content, 3).x;
    // Makes sure the case under test really occurs; with a narrower font the shift would not be
    // due and the next check would be about something else.
    ASSERT_GE(end, rect.x + rect.width) << "the text's end lies past the right edge";

    // The cursor at the end moves 1 point left so that it shows.
    style.DrawWithTextSelection(*m_State, rect, content, false, false, false, true, false, 3, 3, cursor, selection);
    ASSERT_EQ(m_Quads.size(), 1u);
    EXPECT_EQ(m_Quads[0].rect, Rectf(end - 1.0f, 0.0f, 1.0f, 12.0f));
    EXPECT_EQ(m_Quads[0].color, cursor);

    // A selection on one line spans its characters and one point more.
    m_Quads.clear();
    // The positions are given backwards, 2 then 0, and still select "ab": 2 * 10 + 1 = 21 wide.
    // The selection colour replaces the cursor, so there is one quad and not two.
    style.DrawWithTextSelection(*m_State, rect, content, false, false, false, true, false, 2, 0, cursor, selection);
    ASSERT_EQ(m_Quads.size(), 1u);
    EXPECT_EQ(m_Quads[0].rect, Rectf(0.0f, 0.0f, 21.0f, 12.0f));
    EXPECT_EQ(m_Quads[0].color, selection);

    // Without keyboard focus neither shows; a plain cursor does not move left.
    m_Quads.clear();
    style.DrawWithTextSelection(*m_State, rect, content, false, false, false, false, false, 3, 3, cursor, selection);
    EXPECT_TRUE(m_Quads.empty());
    // DrawCursor takes no focus flag and places the quad at the computed position, past the right
    // edge or not.
    style.DrawCursor(*m_State, rect, content, 3, cursor);
    ASSERT_EQ(m_Quads.size(), 1u);
    EXPECT_EQ(m_Quads[0].rect, Rectf(end, 0.0f, 1.0f, 12.0f));
    m_Quads.clear();
    // A disabled GUI shows no cursor. TearDown switches it on again.
    m_State->m_Enabled = 0;
    style.DrawCursor(*m_State, rect, content, 3, cursor);
    EXPECT_TRUE(m_Quads.empty());
}

// A headless run has no graphics device: every draw of a style, its background, image, text, cursor,
// selection and clipped content, does nothing (and hands nothing to draw) rather than crash.
TEST_F(GUIStyleTest, WithoutAGraphicsDeviceDrawingDrawsNothing)
{
    ASSERT_TRUE(IsGfxDevice()) << "the binary's environment installs a device";
    Texture2D& background = MakeSizedTexture(8, 8);
    Texture2D& image = MakeSizedTexture(8, 8);
    GUIStyle style;
    style.m_Normal.m_Background = &background;
    style.m_TextClipping = static_cast<int32_t>(GUITextClipping::Clip);
    const NativeGUIContent content = Content("abcdef", &image);
    const Rectf rect(0.0f, 0.0f, 20.0f, 20.0f);
    const ColorRGBAf white(1.0f, 1.0f, 1.0f, 1.0f);
    // One set of draws for both runs: plain content, a selection, a selection with the last flag
    // on, and a bare cursor. The content is wider than the rect, so the clipping path is taken
    // too.
    const auto drawAll = [&]
    {
        style.Draw(*m_State, rect, content, false, false, false, false);
        style.DrawWithTextSelection(*m_State, rect, content, false, false, false, true, false, 1, 4, white, white);
        style.DrawWithTextSelection(*m_State, rect, content, false, false, false, true, true, 0, 3, white, white);
        style.DrawCursor(*m_State, rect, content, 2, white);
    };
    // The run with a device comes first to prove that these draws do produce quads; otherwise the
    // empty list afterwards would show nothing.
    drawAll();
    ASSERT_FALSE(m_Quads.empty()) << "with a device the same draws hand quads on";

    m_Quads.clear();
    GfxDevice* device = GetUncheckedGfxDevice();
    SetGfxDevice(nullptr);
    drawAll();
    // The device goes back before the check and before TearDown, since the rest of the test
    // program shares it.
    SetGfxDevice(device);
    EXPECT_TRUE(m_Quads.empty());
}

// The height is the font's line spacing times the style's size over the font's size.
TEST_F(GUIStyleTest, LineHeightScalesTheFontsLineSpacingBySizeUpTo500)
{
    Font& font = MakeFont();
    font.m_FontSize = 14;
    font.m_LineSpacing = 16.0f;
    GUIStyle style;
    style.m_Font.instanceID = font.GetInstanceID();
    const struct
    {
        int32_t size;
        float height;
    } cases[] = {{0, 16.0f}, {-3, 16.0f}, {28, 32.0f}, {7, 8.0f}, {1000, 500.0f * 16.0f / 14.0f}};
    // With spacing 16 at size 14, size 28 gives 16 * 28 / 14 = 32 and size 7 gives 8. Zero and
    // negative sizes mean the font's own size, hence 16. Size 1000 is held at 500, giving about
    // 571.4.
    for (const auto& c : cases)
    {
        style.m_FontSize = c.size;
        EXPECT_FLOAT_EQ(style.GetLineHeight(), c.height) << c.size;
    }
    // The style without a font of its own takes the default GUI font.
    GUIStyle fallback;
    EXPECT_FLOAT_EQ(fallback.GetLineHeight(), TextTests::kBoxLineSpacing);
    EXPECT_EQ(fallback.GetFont(), m_Font);
}

// The style is changed step by step, so later expectations build on earlier settings: the padding
// stays in force throughout, and word wrap stays on once it is set.
TEST_F(GUIStyleTest, MeasuresContentWithPaddingImagesWrappingAndFixedSizes)
{
    GUIStyle style;
    // Adds 1 + 2 = 3 to widths and 3 + 4 = 7 to heights, which is the excess in the numbers below.
    style.m_Padding = RectOffset{1, 2, 3, 4};
    EXPECT_EQ(style.CalcSize(*m_State, Content("")), Vector2f(3.0f, TextTests::kBoxLineSpacing + 7.0f))
        << "empty content is one line high and 0 wide";
    EXPECT_EQ(style.CalcSize(*m_State, Content("abcd")).x, 43.0f);
    Texture2D& image = MakeSizedTexture(20, 30);
    // Image and text stand side by side: 20 + 40 + 3 = 63 wide. The height is that of the taller
    // one, 30 + 7 = 37.
    EXPECT_EQ(style.CalcSize(*m_State, Content("abcd", &image)), Vector2f(63.0f, 37.0f));
    // A height limit scales the image down keeping its aspect.
    EXPECT_EQ(style.CalcSizeWithConstraints(*m_State, Content("", &image), Vector2f(0.0f, 15.0f)),
              Vector2f(13.0f, 22.0f));
    EXPECT_FLOAT_EQ(style.CalcHeight(*m_State, Content("", &image), 100.0f), 37.0f);

    float minWidth = 0.0f, maxWidth = 0.0f;
    style.CalcMinMaxWidth(*m_State, Content("abcdefgh"), minWidth, maxWidth);
    // Without wrapping the text cannot get narrower than its one line, so both ends are 80 + 3 =
    // 83.
    EXPECT_EQ(minWidth, 83.0f);
    EXPECT_EQ(maxWidth, 83.0f);
    style.m_WordWrap = true;
    style.CalcMinMaxWidth(*m_State, Content("abcdefgh"), minWidth, maxWidth);
    EXPECT_EQ(minWidth, 35.0f) << "word wrap reports 32 plus padding";
    EXPECT_EQ(maxWidth, 83.0f);
    style.CalcMinMaxWidth(*m_State, Content("ab"), minWidth, maxWidth);
    // The minimum is the smaller of 32 and the text's width, plus padding: 20 + 3 = 23 here.
    EXPECT_EQ(minWidth, 23.0f) << "text narrower than 32 keeps its width";

    // A fixed size is the final size. Padding is not added to it, and neither longer content nor
    // an image widens it; the minimum and maximum width both collapse to 40.
    style.m_FixedWidth = 40.0f;
    style.m_FixedHeight = 20.0f;
    EXPECT_EQ(style.CalcSize(*m_State, Content("")), Vector2f(40.0f, 20.0f));
    EXPECT_EQ(style.CalcSize(*m_State, Content("abcdefghijkl", &image)), Vector2f(40.0f, 20.0f));
    EXPECT_FLOAT_EQ(style.CalcHeight(*m_State, Content("abc"), 10.0f), 20.0f);
    style.CalcMinMaxWidth(*m_State, Content("abcdefgh"), minWidth, maxWidth);
    EXPECT_EQ(minWidth, 40.0f);
    EXPECT_EQ(maxWidth, 40.0f);
}

// The queries go both ways, from index to point and from point to index, and clamp at either end
// instead of failing.
TEST_F(GUIStyleTest, CursorQueriesPlaceIndicesPastTheTextAfterItsLastCharacter)
{
    GUIStyle style;
    style.m_Padding = RectOffset{5, 0, 2, 0};
    style.m_ContentOffset = Vector2f(1.0f, 0.0f);
    const NativeGUIContent content = Content("abc");
    const Rectf rect(10.0f, 20.0f, 100.0f, 30.0f);
    const Vector2f last = style.GetCursorPixelPosition(*m_State, rect, content, 3);
    // The rect's x, the left padding, the content offset and three letters of 10, which makes 46.
    EXPECT_EQ(last.x, 10.0f + 5.0f + 1.0f + 30.0f);
    EXPECT_EQ(style.GetCursorPixelPosition(*m_State, rect, content, 50), last);
    // A negative index counts as 0.
    EXPECT_EQ(style.GetCursorPixelPosition(*m_State, rect, content, -4),
              style.GetCursorPixelPosition(*m_State, rect, content, 0));
    // The 2 points below the top put the query inside the first line, so that the x position alone
    // decides. Past the text it gives the index after the last letter, and left of it the index 0.
    EXPECT_EQ(style.GetCursorStringIndex(*m_State, rect, content, Vector2f(last.x + 40.0f, last.y + 2.0f)), 3);
    EXPECT_EQ(style.GetCursorStringIndex(*m_State, rect, content, Vector2f(0.0f, last.y + 2.0f)), 0);
    // The order of the two ends does not matter: 3 and 1 select the letters at indices 1 and 2.
    EXPECT_EQ(style.GetSelectedRenderedText(*m_State, rect, content, 3, 1), "bc");
}
// The native style behind a script style.
::GUIStyle& NativeStyleOf(const ScriptRuntime::Ref<QuarnEngine::GUIStyle>& style)
{
    // The reference is borrowed from the script object and stays valid only while that object is
    // alive.
    return *ScriptingObjectWithIntPtrField<::GUIStyle>(style.Get()).GetPtr();
}

void Collect()
{
    // Pending releases are run first and the collection after them. The tests call this right
    // after clearing a Ref, when an object may have become garbage.
    ScriptRuntime::DrainDeferredReleases();
    ScriptRuntime::CollectGarbage();
}

TEST_F(GUIStyleTest, AScriptStylesStatesAndOffsetsAreCachedWrappersOverItsBlocksThatKeepItAlive)
{
    using ScriptRuntime::Ref;
    Ref<QuarnEngine::GUIStyle> style = ScriptRuntime::New<QuarnEngine::GUIStyle>();
    // The wrapper holds no colour or texture of its own; it points at the state block inside the
    // native style, which the writes below make visible from the native side.
    Ref<QuarnEngine::GUIStyleState> normal = style->get_normal();
    EXPECT_EQ(style->get_normal().Get(), normal.Get()) << "two reads, one wrapper";
    EXPECT_NE(style->get_hover().Get(), normal.Get());
    Ref<QuarnEngine::RectOffset> margin = style->get_margin();
    EXPECT_EQ(style->get_margin().Get(), margin.Get());
    ::GUIStyle& native = NativeStyleOf(style);
    normal->set_textColor(QuarnEngine::Color{0.25f, 0.5f, 0.75f, 1.0f});
    EXPECT_FLOAT_EQ(native.m_Normal.m_TextColor.b, 0.75f) << "the wrapper writes the style's own state";
    style->get_onActive()->set_textColor(QuarnEngine::Color{1.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_FLOAT_EQ(native.m_OnActive.m_TextColor.r, 1.0f);
    margin->set_left(3);
    style->get_padding()->set_bottom(4);
    EXPECT_EQ(native.m_Margin.m_Left, 3);
    EXPECT_EQ(native.m_Padding.m_Bottom, 4);

    Ref<QuarnEngine::RectOffset> given = ScriptRuntime::New<QuarnEngine::RectOffset>();
    given->set_top(9);
    // Assigning copies the values into the style's block and does not adopt the given object. That
    // is why the earlier wrapper sees top 9, and why its left of 3 is overwritten with the given
    // 0.
    style->set_margin(given);
    EXPECT_EQ(style->get_margin().Get(), margin.Get()) << "the wrapper keeps pointing at the style's block";
    EXPECT_EQ(margin->get_top(), 9);
    EXPECT_EQ(margin->get_left(), 0) << "the whole offset was copied";
    EXPECT_EQ(margin->get_vertical(), 9);

    // Held only through its wrappers, the style and its native blocks stay.
    style = Ref<QuarnEngine::GUIStyle>();
    // The native reference taken above is not used from here on; the reads go through the
    // wrappers, whose blocks exist only as long as the style does.
    Collect();
    EXPECT_FLOAT_EQ(normal->get_textColor().b, 0.75f);
    EXPECT_EQ(margin->get_top(), 9);
    // Then the style and its wrappers go together; each native block is freed once, by the style.
    normal = Ref<QuarnEngine::GUIStyleState>();
    margin = Ref<QuarnEngine::RectOffset>();
    Collect();
}

TEST_F(GUIStyleTest, ABorrowedStateFreesNothingWhenCollectedAndAStandAloneStateHasItsOwn)
{
    using ScriptRuntime::Ref;
    ::GUIStyle native;
    // No script style is passed, just a pointer into a native one. The wrapper cannot keep that
    // memory alive, so the native style has to outlive it. It lives on the stack, so freeing its
    // inner state would be an invalid free.
    Ref<QuarnEngine::GUIStyleState> borrowed = ScriptRuntime::New<QuarnEngine::GUIStyleState>(
        Ref<QuarnEngine::GUIStyle>(), static_cast<void*>(&native.m_Hover));
    borrowed->set_textColor(QuarnEngine::Color{0.0f, 1.0f, 0.0f, 1.0f});
    borrowed = Ref<QuarnEngine::GUIStyleState>();
    Collect();
    EXPECT_FLOAT_EQ(native.m_Hover.m_TextColor.g, 1.0f) << "the state inside the style is untouched";

    Ref<QuarnEngine::GUIStyleState> own = ScriptRuntime::New<QuarnEngine::GUIStyleState>();
    const QuarnEngine::Color start = own->get_textColor();
    // Red, green and blue start at 0 and alpha at 1, the same default as a state inside a native
    // style.
    EXPECT_FLOAT_EQ(start.r + start.g + start.b, 0.0f);
    EXPECT_FLOAT_EQ(start.a, 1.0f);
    own->set_textColor(QuarnEngine::Color{0.5f, 0.5f, 0.5f, 1.0f});
    EXPECT_FLOAT_EQ(own->get_textColor().r, 0.5f);
    own = Ref<QuarnEngine::GUIStyleState>();
    Collect();
}

TEST_F(GUIStyleTest, AScriptStylesLineHeightIsTheNativeOneRoundedHalvesToEven)
{
    Font& font = MakeFont();
    font.m_FontSize = 14;
    // The script style has no font of its own and so measures with this one. TearDown clears the
    // default again.
    SetGUIDefaultFont(font.GetInstanceID());
    ScriptRuntime::Ref<QuarnEngine::GUIStyle> style = ScriptRuntime::New<QuarnEngine::GUIStyle>();
    const struct
    {
        float spacing;
        float rounded;
    } cases[] = {{14.5f, 14.0f}, {15.5f, 16.0f}, {14.4f, 14.0f}, {14.6f, 15.0f}, {16.0f, 16.0f}};
    for (const auto& c : cases)
    {
        // The spacing changes under a living style, so the height has to be worked out at each
        // read.
        font.m_LineSpacing = c.spacing;
        EXPECT_FLOAT_EQ(style->get_lineHeight(), c.rounded) << c.spacing;
    }
}

TEST_F(GUIStyleTest, OnlyAWrappingStyleWithoutFixedHeightThatShowsTextDependsOnWidth)
{
    using QuarnEngine::ImagePosition;
    const struct
    {
        const char* what;
        float fixedHeight;
        bool wordWrap;
        ImagePosition image;
        bool depends;
    } cases[] = {
        {"wrapping text", 0.0f, true, ImagePosition::ImageLeft, true},
        {"wrapping text alone", 0.0f, true, ImagePosition::TextOnly, true},
        {"a fixed height", 20.0f, true, ImagePosition::ImageLeft, false},
        {"no wrapping", 0.0f, false, ImagePosition::ImageLeft, false},
        {"an image only", 0.0f, true, ImagePosition::ImageOnly, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ScriptRuntime::Ref<QuarnEngine::GUIStyle> style = ScriptRuntime::New<QuarnEngine::GUIStyle>();
        style->set_fixedHeight(c.fixedHeight);
        style->set_wordWrap(c.wordWrap);
        NativeStyleOf(style).m_ImagePosition = static_cast<int32_t>(c.image);
        EXPECT_EQ(style->HeightDependsOnWidth(), c.depends);
    }
}

// An id of -1 means that the caller decides the hover look itself; any other id goes by the mouse
// and the hot control, as in DrawForControl.
TEST_F(GUIStyleTest, AScriptDrawForIdMinusOneUsesTheGivenFlagsAndForAnyOtherIdTheGUIState)
{
    Texture2D& normal = MakeSizedTexture(8, 8);
    Texture2D& hover = MakeSizedTexture(8, 8);
    ScriptRuntime::Ref<QuarnEngine::GUIStyle> style = ScriptRuntime::New<QuarnEngine::GUIStyle>();
    NativeStyleOf(style).m_Normal.m_Background = &normal;
    NativeStyleOf(style).m_Hover.m_Background = &hover;
    const struct
    {
        const char* what;
        int32_t id;
        bool hover;
        Vector2f mouse;
        Texture2D* drawn;
    } cases[] = {
        {"no id: hover as asked, the mouse far away", -1, true, Vector2f(500.0f, 500.0f), &hover},
        {"no id: not hovered as asked, the mouse over it", -1, false, Vector2f(5.0f, 5.0f), &normal},
        {"an id: the mouse far away is no hover", 7, true, Vector2f(500.0f, 500.0f), &normal},
        {"an id: the mouse over it hovers", 7, false, Vector2f(5.0f, 5.0f), &hover},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_State->GetCurrentEvent().mousePosition = c.mouse;
        // Starts a clip pass for the event whose mouse position was just set. The visible level
        // begins at (0, 0), so positions keep their values and the rect lies in view.
        ClipTo100();
        m_Quads.clear();
        style->Draw(QuarnEngine::Rect{0.0f, 0.0f, 20.0f, 20.0f}, QuarnEngine::GUIContent::get_emptyContent(), c.id,
                    false, c.hover);
        ASSERT_EQ(m_Quads.size(), 1u);
        EXPECT_EQ(m_Quads[0].texture, c.drawn);
    }
}

// Needs no fixture: the colour depends on the three arguments alone, with no clock and no GUI
// state.
TEST(GUIStyleCaret, TheCaretIsTransparentInTheSecondHalfOfEachPeriodAndAlwaysVisibleWithPeriodZero)
{
    const QuarnEngine::Color white{1.0f, 1.0f, 1.0f, 1.0f};
    const struct
    {
        float period;
        float elapsed;
        bool visible;
    } cases[] = {
        {2.0f, 0.0f, true}, {2.0f, 0.99f, true}, {2.0f, 1.0f, false}, {2.0f, 1.5f, false},
        {2.0f, 2.25f, true}, {2.0f, 5.5f, false}, {0.0f, 1.5f, true}, {0.0f, 7.0f, true},
    };
    for (const auto& c : cases)
    {
        const QuarnEngine::Color color = QuarnEngine::GUIStyle::CaretColorAt(c.period, c.elapsed, white);
        EXPECT_FLOAT_EQ(color.a, c.visible ? 1.0f : 0.0f) << c.period << " " << c.elapsed;
        // The hidden caret loses its colour as well as its alpha, so red also drops from 1 to 0.
        EXPECT_FLOAT_EQ(color.r, c.visible ? 1.0f : 0.0f) << "transparent black";
    }
}
} // namespace GUIStyleTests
