// The GUI clip stack over one pass: levels clipped by their parents (an overhang taken from the scroll,
// so content stays put; an empty level seeing nothing), the mouse and its delta in the current level's
// coordinates and under the GUI matrix (a scroll wheel's delta never converted), the refusals and
// their messages, and the absolute mouse given back at the end of the pass.
#include "Modules/IMGUI/GUIClip.h"

#include "Runtime/Camera/RenderLoops/GUITexture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/ScreenManagerIPhone.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Math/MatrixOperations.h"

#include <gtest/gtest.h>

#include <vector>

namespace GUIClipTests
{
// The arguments of one Push: the rect in the coordinates of the level around it, and the scroll.
// The table tests add a zero render offset and no reset, so position, clipping and scroll alone
// shape the result.
struct Level
{
    Rectf rect;
    Vector2f scroll;
};

// One row is one pass: set the matrix if there is one, push the levels outermost first, pop,
// compare, end the pass. The four expected values from visible to inside hold just before
// EndClipPass, which rewrites the event.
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

// Both messages are looked up as part of a log entry, so they must match the logged text letter
// for letter.
constexpr const char* kUnbalanced = "GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced.";
constexpr const char* kBadMatrix = "Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be "
                                   "invertible. Did you scale by 0 on Z-axis?";
const Vector3f kNoScale(1.0f, 1.0f, 1.0f);
// Spans 100 to 300 across and 50 to 150 down, so a child rect placed in it counts from (100, 50).
const Level kParent{Rectf(100.0f, 50.0f, 200.0f, 100.0f), Vector2f(0.0f, 0.0f)};

// Each row has a state, an event and a log of its own, so no row depends on the one before. The
// scroll is subtracted from the local position: with scroll (-40, -20) on a level at (100, 50) the
// mouse at (110, 60) reads 110 - 100 + 40 = 50 and 60 - 50 + 20 = 30. A matrix of scale 2 halves
// the mouse to (55, 30), and the visible rect is given in those units too.
TEST(GUIClipTest, LevelsClipTheVisibleRectAndTheMouseReadsInTheCurrentLevel)
{
    const Vector2f mouse(110.0f, 60.0f);
    // Levels only move the origin, so a delta passes them unchanged; the matrix is what scales it,
    // here to (2, 1).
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
        // The event holds the absolute mouse and delta here. From now on SetUserMatrix, Push and
        // Pop rewrite its fields in place, which is why each of them is handed the event.
        clip.BeginClipPass(event);
        Matrix4x4f matrix;
        if (!(c.matrixScale == kNoScale))
        {
            // z stays 1 in the rows that scale by 2 and are accepted: with z 0 the determinant is
            // 2 * 2 * 0 = 0, there is no inverse to map the mouse through, and the matrix is
            // refused.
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
        // Compares before subtracting because size_t cannot go below zero: with no levels and 1
        // pop the difference would wrap to a huge depth.
        const size_t depth = c.levels.size() > pops ? c.levels.size() - pops : 0;
        EXPECT_EQ(clip.GetDepth(), depth);
        if (c.logged != nullptr)
            EXPECT_TRUE(log.HasEntryContaining(c.logged));
        else
            EXPECT_TRUE(log.GetEntries().empty()) << log.GetConsoleText().c_str();
        // Only the refused row has z 0. A tolerance of 0 asks for exactly the default matrix,
        // which is what the state held before the call.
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
        // For a used or ignored event the end leaves the stack as it is, so kParent's row still
        // has depth 1; for the other types the leftover levels are dropped, with kUnbalanced
        // logged if there were any.
        const bool dropped = c.type != InputEventType::Used && c.type != InputEventType::Ignore;
        EXPECT_EQ(clip.GetDepth(), dropped ? 0u : depth);
        // For the used and ignored rows this is the call that removes the level still on the
        // stack.
        clip.BeginClipPass(event);
        EXPECT_EQ(clip.GetDepth(), 0u) << "the next pass starts clean";
    }
}

// A reset level shrinks about its centre to undo the scale and takes the translation as scroll. By
// hand, with 1 / 2.000001 taken as 0.5: scroll x is 50 * 0.5 = 25, rect.x is 100 * 0.5 * 0.5 = 25
// and the width is 50, so the centre stays at 25 + 25 = 50.
TEST(GUIClipTest, AResetLevelUndoesTheMatrixScaleAndTranslation)
{
    GUIClipState clip;
    InputEvent event;
    event.type = InputEventType::MouseMove;
    // Absolute x 250 is (250 - 50) / 2 = 100 under the matrix; less the level's 25 of rect and 25
    // of scroll it reads 50.
    event.mousePosition = Vector2f(250.0f, 140.0f);
    clip.BeginClipPass(event);
    Matrix4x4f matrix;
    matrix.SetScale(Vector3f(2.0f, 2.0f, 1.0f));
    matrix.Get(0, 3) = 50.0f;
    matrix.Get(1, 3) = 40.0f;
    clip.SetUserMatrix(event, matrix);
    // The last argument asks for the reset; (3, 4) is the caller's render offset, which shows up
    // in renderOffset.
    clip.Push(event, Rectf(0.0f, 0.0f, 100.0f, 60.0f), Vector2f(0.0f, 0.0f), Vector2f(3.0f, 4.0f), true);
    const GUIClipEntry& level = clip.GetTopEntry();
    // The small term has to be repeated here: it moves k by about 8 units in the last place, and
    // EXPECT_FLOAT_EQ accepts 4.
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

// The matrix times (x, y, 0, 1): the clip texture's coordinates of a GUI point.
Vector2f ClipCoordinates(const Matrix4x4f& m, float x, float y)
{
    // Leaves out the z column because z is 0, and divides by no w, which holds for a matrix whose
    // last row is (0, 0, 0, 1).
    return Vector2f(m.Get(0, 0) * x + m.Get(0, 1) * y + m.Get(0, 3), m.Get(1, 0) * x + m.Get(1, 1) * y + m.Get(1, 3));
}

// For the rect at x 20 with width 100 the scale is (14 / 16) / 100 = 0.00875 and the offset 1 / 16
// - 20 * 0.00875 = -0.1125, so x 20 gives 0.0625 and x 120 gives 0.9375. Points outside the rect
// land outside that range.
TEST(GUIClipTest, TheClipTextureMatrixMapsTheVisibleRectOntoTheInnerTexels)
{
    for (const Rectf& rect : {Rectf(20.0f, 30.0f, 100.0f, 50.0f), Rectf(-40.0f, 0.0f, 7.0f, 300.0f)})
    {
        SCOPED_TRACE(testing::Message() << rect.x << " " << rect.y << " " << rect.width << " " << rect.height);
        const Matrix4x4f m = GUIClipState::ClipTextureMatrix(rect);
        const Vector2f first = ClipCoordinates(m, rect.x, rect.y);
        const Vector2f last = ClipCoordinates(m, rect.x + rect.width, rect.y + rect.height);
        EXPECT_FLOAT_EQ(first.x, 1.0f / 16.0f);
        EXPECT_FLOAT_EQ(first.y, 1.0f / 16.0f);
        EXPECT_FLOAT_EQ(last.x, 15.0f / 16.0f);
        EXPECT_FLOAT_EQ(last.y, 15.0f / 16.0f);
        EXPECT_EQ(m.Get(2, 2), 0.0f);
        EXPECT_EQ(m.Get(2, 3), 1.0f);
        EXPECT_EQ(m.Get(3, 3), 1.0f);
    }
    // An empty visible rect (a zero-size level's) sends every point, its own corner too, onto the border.
    const Matrix4x4f empty = GUIClipState::ClipTextureMatrix(Rectf(0.0f, 0.0f, 0.0f, 0.0f));
    // With a width of 0 the usual scale would divide by zero, so an empty rect needs a matrix of
    // its own: one that gives (0, 0) for each of these points.
    for (const Vector2f& point : {Vector2f(0.0f, 0.0f), Vector2f(-5.0f, 12.0f), Vector2f(300.0f, 300.0f)})
        EXPECT_EQ(ClipCoordinates(empty, point.x, point.y), Vector2f(0.0f, 0.0f));
}

// Swaps the global graphics device for a recording one, on a screen of 800 by 600, and puts the
// global state back after each test. m_Device lives in the fixture, so the global pointer must be
// off it before the fixture is destroyed.
class GUIClipRepaintTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_PreviousDevice = GetUncheckedGfxDevice();
        SetGfxDevice(&m_Device);
        ResetScreenState();
        m_MadeScreen = GetScreenManagerPtr() == nullptr;
        if (m_MadeScreen)
            CreateScreenManager();
        SetCurrentResolution(800, 600);
    }
    void TearDown() override
    {
        if (m_MadeScreen)
            DestroyScreenManager();
        ResetScreenState();
        SetGUIMatrices(Matrix4x4f::Identity, Matrix4x4f::Identity);
        SetGUIScreenSize(0.0f, 0.0f);
        SetGfxDevice(m_PreviousDevice);
    }
    // The target pixel (from the top left) the device draws a GUI point at.
    Vector2f PixelOf(float x, float y) const
    {
        // Uses the projection alone, which is enough because the repaint test finds the view
        // matrix to be the identity. Clip x runs from -1 to 1: -0.725 gives 0.275 * 0.5 * 800 =
        // 110. y is flipped, since clip y points up and the target's rows count down.
        const Matrix4x4f& p = m_Device.GetProjectionMatrix();
        const float cx = p.Get(0, 0) * x + p.Get(0, 1) * y + p.Get(0, 3);
        const float cy = p.Get(1, 0) * x + p.Get(1, 1) * y + p.Get(1, 3);
        return Vector2f((cx + 1.0f) * 0.5f * 800.0f, (1.0f - cy) * 0.5f * 600.0f);
    }

    RecordingGfxDevice m_Device;
    GfxDevice* m_PreviousDevice = nullptr;
    bool m_MadeScreen = false;
};

TEST_F(GUIClipRepaintTest, ARepaintDrawsALevelsLocalPointsAtItsPlaceWithItsClipTextureMatrix)
{
    struct Case
    {
        const char* what;
        Level level;
        float pixelsPerPoint;
        Vector3f matrixScale;
        Vector2f local;
        Vector2f pixel;
    };
    // The scrolled row draws at 100 + 50 - 40 = 110 and 50 + 30 - 20 = 60. In the last two rows
    // the factor 2 applies to level and local point alike: (100 + 10) * 2 = 220.
    const Case cases[] = {
        {"local (10, 5) of a level at (100, 50)", kParent, 1.0f, kNoScale, Vector2f(10.0f, 5.0f),
         Vector2f(110.0f, 55.0f)},
        {"a scrolled level moves its content", {Rectf(100.0f, 50.0f, 200.0f, 100.0f), Vector2f(-40.0f, -20.0f)}, 1.0f,
         kNoScale, Vector2f(50.0f, 30.0f), Vector2f(110.0f, 60.0f)},
        {"two pixels a point double everything", kParent, 2.0f, kNoScale, Vector2f(10.0f, 5.0f),
         Vector2f(220.0f, 110.0f)},
        {"the GUI matrix scales the level's place", kParent, 1.0f, Vector3f(2.0f, 2.0f, 1.0f), Vector2f(10.0f, 5.0f),
         Vector2f(220.0f, 110.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GUIClipState clip;
        InputEvent event;
        event.type = InputEventType::Repaint;
        clip.BeginClipPass(event, c.pixelsPerPoint);
        if (!(c.matrixScale == kNoScale))
        {
            Matrix4x4f matrix;
            matrix.SetScale(c.matrixScale);
            clip.SetUserMatrix(event, matrix);
        }
        clip.Push(event, c.level.rect, c.level.scroll, Vector2f(0.0f, 0.0f), false);

        // Has to be read while the level is pushed: Pop changes the projection, as the second read
        // below shows.
        const Vector2f pixel = PixelOf(c.local.x, c.local.y);
        EXPECT_NEAR(pixel.x, c.pixel.x, 0.01f);
        EXPECT_NEAR(pixel.y, c.pixel.y, 0.01f);
        EXPECT_TRUE(CompareApproximately(m_Device.GetViewMatrix(), Matrix4x4f::Identity, 0.0f));
        // The viewport stays the whole target; the level is cut by the clip texture matrix, not by
        // a smaller viewport.
        const RectInt viewport = m_Device.GetViewport();
        EXPECT_EQ(viewport.width, 800);
        EXPECT_EQ(viewport.height, 600);
        const Matrix4x4f& clipMatrix = m_Device.GetBuiltinParamMatrix(kShaderMatGUIClipTexture);
        const Rectf& visible = clip.GetVisibleRect();
        const Vector2f first = ClipCoordinates(clipMatrix, visible.x, visible.y);
        const Vector2f last = ClipCoordinates(clipMatrix, visible.x + visible.width, visible.y + visible.height);
        EXPECT_NEAR(first.x, 1.0f / 16.0f, 1e-5f);
        EXPECT_NEAR(first.y, 1.0f / 16.0f, 1e-5f);
        EXPECT_NEAR(last.x, 15.0f / 16.0f, 1e-5f);
        EXPECT_NEAR(last.y, 15.0f / 16.0f, 1e-5f);

        clip.Pop(event);
        // With the stack empty local points are absolute ones.
        const Vector2f absolute = PixelOf(c.local.x, c.local.y);
        // Without the level (100, 50) no longer adds: local x 10 draws at 10, or at 20 where a
        // factor is 2.
        EXPECT_NEAR(absolute.x, c.local.x * c.pixelsPerPoint * c.matrixScale.x, 0.01f);
        EXPECT_NEAR(absolute.y, c.local.y * c.pixelsPerPoint * c.matrixScale.y, 0.01f);
        clip.EndClipPass(event);
    }
}

TEST_F(GUIClipRepaintTest, OtherEventsLeaveTheDeviceAlone)
{
    // Copied by value: a reference would follow the device and compare equal to itself.
    const Matrix4x4f projection = m_Device.GetProjectionMatrix();
    const Matrix4x4f clipMatrix = m_Device.GetBuiltinParamMatrix(kShaderMatGUIClipTexture);
    GUIClipState clip;
    InputEvent event;
    event.type = InputEventType::MouseDown;
    clip.BeginClipPass(event);
    clip.Push(event, kParent.rect, kParent.scroll, Vector2f(0.0f, 0.0f), false);
    EXPECT_TRUE(CompareApproximately(m_Device.GetProjectionMatrix(), projection, 0.0f));
    EXPECT_TRUE(CompareApproximately(m_Device.GetBuiltinParamMatrix(kShaderMatGUIClipTexture), clipMatrix, 0.0f));
    clip.Pop(event);
    clip.EndClipPass(event);
}
} // namespace GUIClipTests
