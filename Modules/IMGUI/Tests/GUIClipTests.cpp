// The GUI clip stack over one pass: levels clipped by their parents (an overhang taken from the scroll,
// so content stays put; an empty level seeing nothing), the mouse and its delta in the current level's
// coordinates and under the GUI matrix (a scroll wheel's delta never converted), the refusals and
// their messages, and the absolute mouse given back at the end of the pass.
#include "Modules/IMGUI/GUIClip.h"

#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Math/MatrixOperations.h"

#include <gtest/gtest.h>

#include <vector>

namespace GUIClipTests
{
struct Level
{
    Rectf rect;
    Vector2f scroll;
};

struct Case
{
    const char* what;
    InputEventType type;
    Vector3f matrixScale; // set as the GUI matrix when not (1, 1, 1)
    std::vector<Level> levels;
    int32_t pops;
    Rectf visible;
    Vector2f localMouse;
    Vector2f localDelta;
    bool inside;
    const char* logged;    // during the pass, or null for nothing
    const char* endLogged; // by the pass's end, or null for nothing
};

constexpr const char* kUnbalanced = "GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced.";
constexpr const char* kBadMatrix = "Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be "
                                   "invertible. Did you scale by 0 on Z-axis?";
const Vector3f kNoScale(1.0f, 1.0f, 1.0f);
const Level kParent{Rectf(100.0f, 50.0f, 200.0f, 100.0f), Vector2f(0.0f, 0.0f)};

TEST(GUIClipTest, LevelsClipTheVisibleRectAndTheMouseReadsInTheCurrentLevel)
{
    const Vector2f mouse(110.0f, 60.0f);
    const Vector2f delta(4.0f, 2.0f);
    const Case cases[] = {
        {"an empty stack covers the topmost rect", InputEventType::MouseDrag, kNoScale, {}, 0,
         kGUITopmostRect, mouse, delta, true, nullptr, nullptr},
        {"popping an empty stack logs and changes nothing", InputEventType::MouseDrag, kNoScale, {}, 1,
         kGUITopmostRect, mouse, delta, true, "Invalid GUIClip stack popping", nullptr},
        {"inside a level at (100, 50) the mouse reads (10, 10)", InputEventType::MouseDrag, kNoScale, {kParent}, 0,
         Rectf(0.0f, 0.0f, 200.0f, 100.0f), Vector2f(10.0f, 10.0f), delta, true, nullptr, kUnbalanced},
        {"a popped level leaves the mouse absolute again", InputEventType::MouseDrag, kNoScale, {kParent}, 1,
         kGUITopmostRect, mouse, delta, true, nullptr, nullptr},
        // Left of the parent by 20: cut at the parent's edge, its scroll 20 less, so local x 0 stays at
        // absolute 80 and the mouse at 110 reads 30.
        {"a child extending left of its parent starts at the parent's edge", InputEventType::MouseDrag, kNoScale,
         {kParent, {Rectf(-20.0f, 5.0f, 50.0f, 30.0f), Vector2f(0.0f, 0.0f)}}, 0, Rectf(20.0f, 0.0f, 30.0f, 30.0f),
         Vector2f(30.0f, 5.0f), delta, true, nullptr, kUnbalanced},
        {"a zero-width child sees nothing", InputEventType::MouseDrag, kNoScale,
         {kParent, {Rectf(10.0f, 10.0f, 0.0f, 20.0f), Vector2f(0.0f, 0.0f)}}, 0, Rectf(0.0f, 0.0f, 0.0f, 0.0f),
         Vector2f(0.0f, 0.0f), delta, false, nullptr, kUnbalanced},
        {"a negative-height child sees nothing", InputEventType::MouseDrag, kNoScale,
         {kParent, {Rectf(10.0f, 10.0f, 20.0f, -5.0f), Vector2f(0.0f, 0.0f)}}, 0, Rectf(0.0f, 0.0f, 0.0f, 0.0f),
         Vector2f(0.0f, 0.0f), delta, false, nullptr, kUnbalanced},
        {"a scrolled level shows its content from the scroll on", InputEventType::MouseDrag, kNoScale,
         {{Rectf(100.0f, 50.0f, 200.0f, 100.0f), Vector2f(-40.0f, -20.0f)}}, 0, Rectf(40.0f, 20.0f, 200.0f, 100.0f),
         Vector2f(50.0f, 30.0f), delta, true, nullptr, kUnbalanced},
        {"the mouse outside the level", InputEventType::MouseDrag, kNoScale,
         {{Rectf(200.0f, 50.0f, 50.0f, 50.0f), Vector2f(0.0f, 0.0f)}}, 0, Rectf(0.0f, 0.0f, 50.0f, 50.0f),
         Vector2f(-90.0f, 10.0f), delta, false, nullptr, kUnbalanced},
        {"under a matrix of scale 2 the mouse and its delta halve", InputEventType::MouseDrag,
         Vector3f(2.0f, 2.0f, 1.0f), {}, 0, Rectf(-5000.0f, -5000.0f, 20000.0f, 20000.0f), Vector2f(55.0f, 30.0f),
         Vector2f(2.0f, 1.0f), true, nullptr, nullptr},
        {"a scroll wheel's delta is never converted", InputEventType::ScrollWheel, Vector3f(2.0f, 2.0f, 1.0f), {}, 0,
         Rectf(-5000.0f, -5000.0f, 20000.0f, 20000.0f), Vector2f(55.0f, 30.0f), delta, true, nullptr, nullptr},
        {"a matrix of zero z scale is refused and the old one kept", InputEventType::MouseDrag,
         Vector3f(2.0f, 2.0f, 0.0f), {}, 0, kGUITopmostRect, mouse, delta, true, kBadMatrix, nullptr},
        {"levels left at the end of a used event go without a message", InputEventType::Used, kNoScale, {kParent}, 0,
         Rectf(0.0f, 0.0f, 200.0f, 100.0f), Vector2f(10.0f, 10.0f), delta, true, nullptr, nullptr},
        {"and at the end of an ignored one", InputEventType::Ignore, kNoScale, {kParent}, 0,
         Rectf(0.0f, 0.0f, 200.0f, 100.0f), Vector2f(10.0f, 10.0f), delta, true, nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LogCapture log;
        GUIClipState clip;
        InputEvent event;
        event.type = c.type;
        event.mousePosition = mouse;
        event.delta = delta;
        clip.BeginClipPass(event);
        Matrix4x4f matrix;
        if (!(c.matrixScale == kNoScale))
        {
            matrix.SetScale(c.matrixScale);
            clip.SetUserMatrix(event, matrix);
        }
        for (const Level& level : c.levels)
            clip.Push(event, level.rect, level.scroll, Vector2f(0.0f, 0.0f), false);
        for (int32_t i = 0; i < c.pops; ++i)
            clip.Pop(event);

        EXPECT_EQ(clip.GetVisibleRect(), c.visible);
        EXPECT_EQ(event.mousePosition, c.localMouse);
        EXPECT_EQ(event.delta, c.localDelta);
        EXPECT_EQ(clip.IsMouseInside(), c.inside);
        const size_t pops = static_cast<size_t>(c.pops);
        const size_t depth = c.levels.size() > pops ? c.levels.size() - pops : 0;
        EXPECT_EQ(clip.GetDepth(), depth);
        if (c.logged != nullptr)
            EXPECT_TRUE(log.HasEntryContaining(c.logged));
        else
            EXPECT_TRUE(log.GetEntries().empty()) << log.GetConsoleText().c_str();
        if (c.matrixScale.z == 0.0f)
            EXPECT_TRUE(CompareApproximately(clip.GetUserMatrix(), Matrix4x4f(), 0.0f)) << "the refused matrix is not taken";
        log.Clear();

        clip.EndClipPass(event);
        EXPECT_EQ(event.mousePosition, mouse) << "the pass gives the absolute mouse back";
        EXPECT_EQ(event.delta, delta);
        EXPECT_EQ(clip.GetScale(), 1.0f);
        if (c.endLogged != nullptr)
            EXPECT_TRUE(log.HasEntryContaining(c.endLogged));
        else
            EXPECT_TRUE(log.GetEntries().empty()) << log.GetConsoleText().c_str();
        const bool dropped = c.type != InputEventType::Used && c.type != InputEventType::Ignore;
        EXPECT_EQ(clip.GetDepth(), dropped ? 0u : depth);
        clip.BeginClipPass(event);
        EXPECT_EQ(clip.GetDepth(), 0u) << "the next pass starts clean";
    }
}

TEST(GUIClipTest, AResetLevelUndoesTheMatrixScaleAndTranslation)
{
    GUIClipState clip;
    InputEvent event;
    event.type = InputEventType::MouseMove;
    event.mousePosition = Vector2f(250.0f, 140.0f);
    clip.BeginClipPass(event);
    Matrix4x4f matrix;
    matrix.SetScale(Vector3f(2.0f, 2.0f, 1.0f));
    matrix.Get(0, 3) = 50.0f;
    matrix.Get(1, 3) = 40.0f;
    clip.SetUserMatrix(event, matrix);
    clip.Push(event, Rectf(0.0f, 0.0f, 100.0f, 60.0f), Vector2f(0.0f, 0.0f), Vector2f(3.0f, 4.0f), true);
    const GUIClipEntry& level = clip.GetTopEntry();
    const float k = 1.0f / (2.0f + 0.000001f);
    EXPECT_FLOAT_EQ(level.scrollOffset.x, 50.0f * k);
    EXPECT_FLOAT_EQ(level.scrollOffset.y, 40.0f * k);
    EXPECT_FLOAT_EQ(level.rect.x, 100.0f * (1.0f - k) * 0.5f);
    EXPECT_FLOAT_EQ(level.rect.width, 100.0f * k);
    EXPECT_FLOAT_EQ(level.rect.height, 60.0f * k);
    EXPECT_EQ(level.pushedRect, Rectf(0.0f, 0.0f, 100.0f, 60.0f));
    EXPECT_FLOAT_EQ(level.renderOffset.x, level.scrollOffset.x + level.rect.x + 3.0f);
    EXPECT_FLOAT_EQ(level.renderOffset.y, level.scrollOffset.y + level.rect.y + 4.0f);
    EXPECT_EQ(level.absoluteScrollOffset, level.scrollOffset);
    // The mouse maps through the matrix's inverse, then into the level.
    EXPECT_FLOAT_EQ(event.mousePosition.x, (250.0f - 50.0f) / 2.0f - (level.rect.x + level.scrollOffset.x));
    EXPECT_FLOAT_EQ(event.mousePosition.y, (140.0f - 40.0f) / 2.0f - (level.rect.y + level.scrollOffset.y));
    clip.Pop(event);
    clip.EndClipPass(event);
}
} // namespace GUIClipTests
