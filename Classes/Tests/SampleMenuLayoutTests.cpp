// The sample menu laid out in the player, end to end in child processes: the player on the sample data
// opens the menu, the list builder adds its headers and level items, and every header and level item
// sits where the test computes it from the vertical columns' rules (children at their own sizes, centred
// across, stacked from the top with the column's spacing, the column as tall as they need) and the
// factor the canvas scaler derives from the headless screen. Two runs write the same positions. And the
// raw image behind the level item's start button: after the menu's first frame its canvas renderer
// holds the shadow and the quad at the image's corners, and a colour change uploads a new mesh in the
// next frame and in no frame after. And a finger on the start button: held past the fade it shows the
// button pressed (its image's renderer at the pressed tint), lifted it clicks the button once and shows
// it selected (the press selected it).
#include "Classes/PlayerShell.h"
#include "Classes/Tests/PlayerProcessSupport.h"
#include "Modules/UI/CanvasRenderer.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Screen.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/CanvasScaler.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/LayoutGroup.h"
#include "ScriptAPI/UI/MeshEffects.h"
#include "ScriptAPI/UI/RawImage.h"
#include "ScriptAPI/UIModule/Canvas.h"
#include "ScriptAPI/UIModule/CanvasRenderer.h"
#include "Tests/TestFolders.h"
#include "Tools/PlayerDataBuilder/SampleMenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace SampleMenuLayoutTests
{
using namespace PlayerStartupTests;
using QuarnEngine::RectTransform;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using ScriptRuntime::Ref;

// Where the child writes the positions it checked, one line per rectangle.
std::string g_PositionsFile;

Ref<RectTransform> RectChild(const Ref<RectTransform>& parent, int32_t index)
{
    return ScriptRuntime::As<RectTransform>(parent->GetChild(index));
}

// A column's children stacked from its top at their own heights with the spacing between them, each
// centred across the column: their centres relative to the column's centre, and the column's height.
struct Column
{
    std::vector<Vector2> centres;
    float height = 0.0f;
};

Column StackCentred(const std::vector<Vector2>& sizes, float spacing)
{
    Column column;
    for (size_t i = 0; i < sizes.size(); ++i)
        column.height += sizes[i].y + (i > 0 ? spacing : 0.0f);
    float top = column.height * 0.5f;
    for (const Vector2& size : sizes)
    {
        column.centres.push_back(Vector2{0.0f, top - size.y * 0.5f});
        top -= size.y + spacing;
    }
    return column;
}

// The scale-with-screen-size factor: the screen's ratio to the reference, width and height mixed in
// log 2 by the match.
float ScreenSizeFactor(Vector2 screen, Vector2 reference, float match)
{
    const float logWidth = std::log2(screen.x / reference.x);
    const float logHeight = std::log2(screen.y / reference.y);
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

struct Checker
{
    FILE* out = nullptr;
    float factor = 1.0f;
    int checked = 0;

    // The rectangle's pivot (its centre: every rectangle here keeps the middle pivot) is where it was
    // computed in world space, a screen pixel for the overlay canvas.
    void At(const Ref<RectTransform>& rect, Vector3 expected)
    {
        // The column anchors what it places at its top left corner.
        if (rect->get_anchorMin() != (Vector2{0.0f, 1.0f}) || rect->get_anchorMax() != (Vector2{0.0f, 1.0f}))
            FinishRun(9, "a rectangle was not placed by its column");
        const Vector3 position = rect->get_position();
        const std::string name = rect->get_name()->ToUtf8();
        fprintf(out, "%s %.4f %.4f\n", name.c_str(), static_cast<double>(position.x), static_cast<double>(position.y));
        fprintf(stderr, "%s at (%.3f, %.3f), computed (%.3f, %.3f)\n", name.c_str(), static_cast<double>(position.x),
                static_cast<double>(position.y), static_cast<double>(expected.x), static_cast<double>(expected.y));
        if (std::fabs(position.x - expected.x) > 1e-3f || std::fabs(position.y - expected.y) > 1e-3f)
            FinishRun(10, "a rectangle is not where the column's rules put it");
        ++checked;
    }

    // The column's children at their own sizes, where the rules put them from the column's own centre.
    void Stack(const Ref<RectTransform>& column, Vector3 centre, float spacing,
               void (*visit)(Checker&, const Ref<RectTransform>&, Vector3))
    {
        std::vector<Vector2> sizes;
        for (int32_t i = 0; i < column->get_childCount(); ++i)
            sizes.push_back(RectChild(column, i)->get_sizeDelta());
        const Column computed = StackCentred(sizes, spacing);
        if (std::fabs(column->get_sizeDelta().y - computed.height) > 1e-3f)
            FinishRun(11, "a column is not as tall as its children and spacings");
        for (int32_t i = 0; i < column->get_childCount(); ++i)
        {
            const Vector3 expected{centre.x + computed.centres[i].x * factor, centre.y + computed.centres[i].y * factor, centre.z};
            At(RectChild(column, i), expected);
            if (visit != nullptr)
                visit(*this, RectChild(column, i), expected);
        }
    }
};

// The header's "Levels" column sits at the header's centre.
void VisitHeader(Checker& checker, const Ref<RectTransform>& header, Vector3 centre)
{
    Ref<RectTransform> levels = ScriptRuntime::As<RectTransform>(header->Find(System::String::FromUtf8("Levels")));
    Ref<QuarnEngine::UI::VerticalLayoutGroup> group =
        levels ? levels->GetComponent<QuarnEngine::UI::VerticalLayoutGroup>() : Ref<QuarnEngine::UI::VerticalLayoutGroup>();
    if (!group || levels->get_anchoredPosition() != (Vector2{0.0f, 0.0f}))
        FinishRun(12, "a header has no levels column at its centre");
    checker.Stack(levels, centre, group->get_spacing(), nullptr);
}

// The player's frames of 1/60 s.
constexpr double kFrameSeconds = 1.0 / 60.0;

void CheckTheMenuAndExit()
{
    LoadFirstScene();
    SteppedFrames player(kFrameSeconds);
    auto frame = [&player] { player.Step(); };
    // The list builder adds the items over the menu's first frames; then a frame lays them out.
    for (int i = 0; i < 300 && FindGameObjectNamed("sample") == nullptr; ++i)
        frame();
    for (int i = 0; i < 3; ++i)
        frame();
    Ref<QuarnEngine::Canvas> canvas = ComponentOn<QuarnEngine::Canvas>("Level List");
    Ref<QuarnEngine::UI::CanvasScaler> scaler = ScriptOn<QuarnEngine::UI::CanvasScaler>("Level List");
    Ref<QuarnEngine::UI::VerticalLayoutGroup> headerGroup = ScriptOn<QuarnEngine::UI::VerticalLayoutGroup>("Headers");
    Ref<RectTransform> headers = headerGroup ? ScriptRuntime::As<RectTransform>(headerGroup->get_transform()) : Ref<RectTransform>();
    if (!canvas || !scaler || !headers || !headerGroup)
        FinishRun(2, "the menu has no scaled list canvas or no headers column");
    if (FindGameObjectNamed("sample") == nullptr)
        FinishRun(8, "the list builder added no level item");
    const Vector2 screen{static_cast<float>(QuarnEngine::Screen::get_width()), static_cast<float>(QuarnEngine::Screen::get_height())};
    if (screen != (Vector2{1280.0f, 720.0f}))
        FinishRun(3, "the headless screen is not 1280 x 720");

    Checker checker;
    checker.factor = ScreenSizeFactor(screen, scaler->get_referenceResolution(), scaler->get_matchWidthOrHeight());
    if (std::fabs(canvas->get_scaleFactor() - checker.factor) > 1e-5f)
        FinishRun(4, "the canvas does not scale by the scaler's factor for the screen");
    // The overlay canvas covers the screen: its centre is the screen's, the headers column at its centre.
    Ref<RectTransform> canvasRect = ScriptRuntime::As<RectTransform>(canvas->get_transform());
    const Vector3 canvasCentre = canvasRect->get_position();
    if (std::fabs(canvasCentre.x - screen.x * 0.5f) > 1e-3f || std::fabs(canvasCentre.y - screen.y * 0.5f) > 1e-3f ||
        headers->get_anchoredPosition() != (Vector2{0.0f, 0.0f}))
        FinishRun(5, "the list canvas is not centred on the screen or the headers column not on it");
    checker.out = fopen(g_PositionsFile.c_str(), "w");
    if (checker.out == nullptr)
        FinishRun(6, "the positions file cannot be written");
    checker.Stack(headers, canvasCentre, headerGroup->get_spacing(), &VisitHeader);
    fclose(checker.out);
    // One header ("Crossings") holding one level item ("sample").
    if (checker.checked != 2)
        FinishRun(7, "the menu does not hold one header with one level item");
    FinishRun(0);
}

// Whatever the menu's raw image behind the start button holds: one vertex per position, its 32-bit colour.
struct UploadedVertex
{
    Vector3 position;
    uint8_t color[4];
};

bool ReadUploaded(const SharedMeshData& data, std::vector<UploadedVertex>& out)
{
    const VertexData& vertices = data.m_VertexData;
    const int32_t position = static_cast<int32_t>(VertexAttribute::Position);
    const int32_t color = static_cast<int32_t>(VertexAttribute::Color);
    const ChannelInfo& colorChannel = vertices.GetChannel(VertexAttribute::Color);
    if (!vertices.HasChannel(VertexAttribute::Position) || !vertices.HasChannel(VertexAttribute::Color) ||
        colorChannel.dimension != 4)
        return false;
    const auto format = static_cast<VertexFormat>(colorChannel.format);
    out.clear();
    for (uint32_t i = 0; i < vertices.GetVertexCount(); ++i)
    {
        UploadedVertex v{};
        std::memcpy(&v.position, vertices.GetData() + vertices.GetChannelOffset(position) + i * vertices.GetChannelStride(position),
                    sizeof v.position);
        const uint8_t* c = vertices.GetData() + vertices.GetChannelOffset(color) + i * vertices.GetChannelStride(color);
        if (format == VertexFormat::UNorm8)
            std::memcpy(v.color, c, 4);
        else if (format == VertexFormat::Float32)
            for (int k = 0; k < 4; ++k)
            {
                float f;
                std::memcpy(&f, c + k * sizeof f, sizeof f);
                v.color[k] = static_cast<uint8_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f));
            }
        else
            return false;
        out.push_back(v);
    }
    return true;
}

// The quad's six stream vertices (from the twelfth on) lie on the rectangle's corners, all four of them
// used, in the colour given; the shadow's six come first, each the quad's vertex moved by the offset.
void CheckShadowAndQuad(const std::vector<UploadedVertex>& uploaded, const QuarnEngine::Rect& rect, Vector2 offset,
                        const uint8_t (&color)[4])
{
    if (uploaded.size() != 12)
        FinishRun(21, "the renderer does not hold the shadow's and the quad's six vertices each");
    bool corners[2][2] = {};
    for (size_t i = 6; i < 12; ++i)
    {
        const Vector3 p = uploaded[i].position;
        const bool left = p.x == rect.get_xMin(), right = p.x == rect.get_xMax();
        const bool bottom = p.y == rect.get_yMin(), top = p.y == rect.get_yMax();
        if ((!left && !right) || (!bottom && !top) || p.z != 0.0f)
            FinishRun(22, "a quad vertex is not on a corner of the image's rectangle");
        corners[right ? 1 : 0][top ? 1 : 0] = true;
        if (std::memcmp(uploaded[i].color, color, 4) != 0)
            FinishRun(23, "a quad vertex is not in the image's colour");
        const Vector3 s = uploaded[i - 6].position;
        if (s.x != p.x + offset.x || s.y != p.y + offset.y || s.z != p.z)
            FinishRun(24, "a shadow vertex is not its quad vertex moved by the shadow's offset");
    }
    if (!(corners[0][0] && corners[0][1] && corners[1][0] && corners[1][1]))
        FinishRun(25, "the quad does not reach all four corners");
}

template <class T> Ref<T> ScriptOnObject(GameObject& owner)
{
    for (size_t i = 0; i < owner.GetComponentCount(); ++i)
        if (MonoBehaviour* behaviour = DynamicObjectCast<MonoBehaviour>(owner.GetComponentPtrAtIndex(i)))
            if (Ref<T> instance = ScriptRuntime::As<T>(behaviour->GetInstance()))
                return instance;
    return Ref<T>();
}

// The built level item's object at the path below the list canvas (the prefab's lies under an inactive
// root), after the frames the list builder takes to make it; null when it never comes.
Ref<QuarnEngine::Transform> FindBuilt(const std::string& path, SteppedFrames& player, int& frames)
{
    const size_t rootEnd = path.find('/');
    auto find = [&path, rootEnd]
    {
        GameObject* list = FindGameObjectNamed(path.substr(0, rootEnd).c_str());
        Ref<QuarnEngine::GameObject> listObject =
            list != nullptr ? ScriptRuntime::As<QuarnEngine::GameObject>(GetOrCreateScriptingWrapper(list))
                            : Ref<QuarnEngine::GameObject>();
        return listObject ? listObject->get_transform()->Find(System::String::FromUtf8(path.substr(rootEnd + 1).c_str()))
                          : Ref<QuarnEngine::Transform>();
    };
    Ref<QuarnEngine::Transform> found;
    while (!found && frames < 300)
    {
        player.Step();
        ++frames;
        found = find();
    }
    return found;
}

void CheckTheBackdropAndExit()
{
    LoadFirstScene();
    SteppedFrames player(kFrameSeconds);
    auto frame = [&player] { player.Step(); };
    // The list builder makes the level item in one of the menu's first frames.
    int frames = 0;
    Ref<QuarnEngine::Transform> found = FindBuilt(kSampleLevelStartBackdrop, player, frames);
    if (!found)
        FinishRun(20, "the menu built no level item with a start backdrop");
    GameObject& backdrop = *static_cast<GameObject*>(found->get_gameObject()->GetCachedPtr());
    Ref<QuarnEngine::UI::RawImage> image = ScriptOnObject<QuarnEngine::UI::RawImage>(backdrop);
    Ref<QuarnEngine::UI::Shadow> shadow = ScriptOnObject<QuarnEngine::UI::Shadow>(backdrop);
    if (!image || !shadow || !image->get_canvasRenderer())
        FinishRun(26, "the start backdrop has no raw image, shadow or canvas renderer");
    const Vector2 offset = shadow->get_effectDistance();
    if (offset != (Vector2{kStartBackdropShadowX, kStartBackdropShadowY}))
        FinishRun(27, "the shadow's offset is not the one the data builder set");
    auto& renderer = *static_cast<::CanvasRenderer*>(image->get_canvasRenderer()->GetCachedPtr());
    const QuarnEngine::Rect rect = image->get_rectTransform()->get_rect();
    auto color32 = [](QuarnEngine::Color c, uint8_t (&out)[4])
    {
        const float channels[4] = {c.r, c.g, c.b, c.a};
        for (int k = 0; k < 4; ++k)
            out[k] = static_cast<uint8_t>(std::lround(std::clamp(channels[k], 0.0f, 1.0f) * 255.0f));
    };
    uint8_t color[4];
    const QuarnEngine::Color stored = image->get_color();
    if (stored != (QuarnEngine::Color{kStartBackdropColor[0], kStartBackdropColor[1], kStartBackdropColor[2],
                                      kStartBackdropColor[3]}))
        FinishRun(33, "the raw image's colour is not the one the data builder set");
    color32(stored, color);

    // The builder makes the item at the end of a frame, after that frame's canvas rebuild: the image's
    // first frame is the next one.
    if (renderer.GetMeshData() != nullptr)
        FinishRun(34, "the renderer holds a mesh before the image's first frame");
    frame();
    std::vector<UploadedVertex> uploaded;
    SharedMeshData* first = renderer.GetMeshData();
    if (first == nullptr || !ReadUploaded(*first, uploaded))
        FinishRun(28, "the renderer holds no mesh with positions and colours after the image's first frame");
    CheckShadowAndQuad(uploaded, rect, offset, color);
    // Held, so that a new upload cannot reuse its address.
    first->Acquire();
    frame();
    if (renderer.GetMeshData() != first)
        FinishRun(29, "an unchanged frame uploaded a new mesh");

    const QuarnEngine::Color changed{0.2f, 0.4f, 1.0f, 1.0f};
    image->set_color(changed);
    if (renderer.GetMeshData() != first)
        FinishRun(30, "the colour change uploaded before the frame");
    frame();
    SharedMeshData* second = renderer.GetMeshData();
    if (second == first || second == nullptr || !ReadUploaded(*second, uploaded))
        FinishRun(31, "the frame after the colour change uploaded no new mesh");
    first->Release();
    color32(changed, color);
    CheckShadowAndQuad(uploaded, rect, offset, color);
    second->Acquire();
    frame();
    const bool reuploaded = renderer.GetMeshData() != second;
    second->Release();
    if (reuploaded)
        FinishRun(32, "the second frame after the colour change uploaded again");
    fprintf(stderr, "start backdrop made in frame %d: %zu vertices at (%.1f, %.1f) to (%.1f, %.1f), shadow by (%.1f, %.1f)\n",
            frames, uploaded.size(), static_cast<double>(rect.get_xMin()), static_cast<double>(rect.get_yMin()),
            static_cast<double>(rect.get_xMax()), static_cast<double>(rect.get_yMax()), static_cast<double>(offset.x),
            static_cast<double>(offset.y));
    FinishRun(0);
}

int g_Clicks = 0;
void CountClick()
{
    ++g_Clicks;
}

bool SameColor(QuarnEngine::Color a, QuarnEngine::Color b)
{
    return std::fabs(a.r - b.r) < 1e-5f && std::fabs(a.g - b.g) < 1e-5f && std::fabs(a.b - b.b) < 1e-5f &&
           std::fabs(a.a - b.a) < 1e-5f;
}

void TapTheStartButtonAndExit()
{
    using QuarnEngine::UI::Button;
    LoadFirstScene();
    SteppedFrames player(kFrameSeconds);
    int frames = 0;
    Ref<QuarnEngine::Transform> found = FindBuilt(kSampleLevelStart, player, frames);
    if (!found)
        FinishRun(40, "the menu built no level item with a start button");
    // A frame lays the new item out.
    player.Step();
    GameObject& start = *static_cast<GameObject*>(found->get_gameObject()->GetCachedPtr());
    Ref<Button> button = ScriptOnObject<Button>(start);
    Ref<QuarnEngine::UI::Image> image = button ? ScriptRuntime::As<QuarnEngine::UI::Image>(button->get_targetGraphic())
                                               : Ref<QuarnEngine::UI::Image>();
    if (!button || !image || !image->get_canvasRenderer())
        FinishRun(41, "the start button tints no image of its own");
    Ref<QuarnEngine::CanvasRenderer> renderer = image->get_canvasRenderer();
    const QuarnEngine::UI::ColorBlock colors = button->get_colors();
    if (button->get_currentSelectionState() != Button::SelectionState::Normal || !SameColor(renderer->GetColor(), colors.m_NormalColor))
        FinishRun(42, "the untouched button is not normal in its normal tint");
    button->get_onClick()->AddListener(System::Action<>::Static<&CountClick>());

    // The overlay canvas's world space is the screen's pixels.
    Ref<System::Array<Vector3>> corners = System::Array<Vector3>::New(4);
    image->get_rectTransform()->GetWorldCorners(corners);
    const Vector2 centre{((*corners)[0].x + (*corners)[2].x) * 0.5f, ((*corners)[0].y + (*corners)[2].y) * 0.5f};
    auto touch = [&](TouchPhase phase)
    { RecordTouch(0, phase, TouchType::Direct, centre.x, centre.y, 1, static_cast<double>(frames) / 60.0); };
    // The shell makes the table the frame's touches before each frame.
    auto touchFrame = [&player] {
        ProcessTouchTable();
        player.Step();
    };
    touch(TouchPhase::Began);
    // Ten frames held: past the 0.1 s fade at 60 frames a second.
    for (int i = 0; i < 10; ++i)
        touchFrame();
    const QuarnEngine::Color pressed = renderer->GetColor();
    fprintf(stderr, "held: state %d, renderer colour (%.4f, %.4f, %.4f, %.4f), image colour (%.3f, %.3f, %.3f)\n",
            static_cast<int>(button->get_currentSelectionState()), static_cast<double>(pressed.r), static_cast<double>(pressed.g),
            static_cast<double>(pressed.b), static_cast<double>(pressed.a), static_cast<double>(image->get_color().r),
            static_cast<double>(image->get_color().g), static_cast<double>(image->get_color().b));
    if (button->get_currentSelectionState() != Button::SelectionState::Pressed)
        FinishRun(43, "the held button is not pressed");
    const float m = colors.m_ColorMultiplier;
    const QuarnEngine::Color tint{colors.m_PressedColor.r * m, colors.m_PressedColor.g * m, colors.m_PressedColor.b * m,
                                  colors.m_PressedColor.a * m};
    if (!SameColor(pressed, tint))
        FinishRun(44, "the held button's renderer is not at the pressed tint");
    // What the vertices show: the graphic's colour times the renderer's.
    const QuarnEngine::Color shown{pressed.r * image->get_color().r, pressed.g * image->get_color().g,
                                   pressed.b * image->get_color().b, pressed.a * image->get_color().a};
    const QuarnEngine::Color expected{kStartColor[0] * tint.r, kStartColor[1] * tint.g, kStartColor[2] * tint.b, kStartColor[3] * tint.a};
    if (!SameColor(shown, expected))
        FinishRun(45, "the held button does not show its image's colour under the pressed tint");
    if (g_Clicks != 0)
        FinishRun(46, "the button clicked before the finger lifted");

    touch(TouchPhase::Ended);
    for (int i = 0; i < 10; ++i)
        touchFrame();
    if (g_Clicks != 1)
        FinishRun(47, "the lifted finger did not click the button once");
    const QuarnEngine::Color after = renderer->GetColor();
    if (button->get_currentSelectionState() != Button::SelectionState::Selected ||
        !SameColor(after, QuarnEngine::Color{colors.m_SelectedColor.r * m, colors.m_SelectedColor.g * m,
                                             colors.m_SelectedColor.b * m, colors.m_SelectedColor.a * m}))
        FinishRun(48, "the released button is not selected in its selected tint");
    FinishRun(0);
}

void RunTheMenu(void (*check)())
{
    NameRun("sample menu layout");
    MakeRunFolder();
    RunPlayerUntilTheTestEnds({.loadFirstScene = check});
}

// The file a run writes its positions to, in the scratch folder that the test process and its
// death-test children share.
std::string PositionsFile(int run)
{
    return TestFolders::ScratchFolder() + "/sample-menu-positions-" + std::to_string(run) + ".txt";
}

TEST(SampleMenuLayout, PlacesTheHeadersAndLevelItemsByTheColumnsAndTheScalerAndEqualOnTwoRuns)
{
    std::string runs[2];
    for (int run = 0; run < 2; ++run)
    {
        EXPECT_EXIT(
            {
                g_PositionsFile = PositionsFile(run);
                RunTheMenu(&CheckTheMenuAndExit);
            },
            testing::ExitedWithCode(0), "");
        runs[run] = ReadFileBytes(PositionsFile(run));
        std::remove(PositionsFile(run).c_str());
    }
    EXPECT_FALSE(runs[0].empty());
    EXPECT_EQ(runs[0], runs[1]);
}

TEST(SampleMenuCanvas, TheStartBackdropHoldsItsShadowAndQuadAfterTheFirstFrameAndAColourChangeUploadsInTheNextFrameOnly)
{
    EXPECT_EXIT(RunTheMenu(&CheckTheBackdropAndExit), testing::ExitedWithCode(0), "");
}
TEST(SampleMenuTap, AHeldFingerShowsTheStartButtonPressedAndItsLiftClicksItOnce)
{
    EXPECT_EXIT(RunTheMenu(&TapTheStartButtonAndExit), testing::ExitedWithCode(0), "");
}
} // namespace SampleMenuLayoutTests
