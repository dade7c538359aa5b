// Real frames of line renderers on the OpenGL ES device through Mesa's llvmpipe: lines seen by one
// camera are culled, their strips built by geometry jobs into the frame's vertex buffer, turned into
// strip nodes and drawn with a vertex-colour test pass, then read back at 256 x 256. Widths and
// colours follow the parameters, links follow their joints, and strips built on 1 or 7 job workers
// while the positions change every frame give the pictures of strips built on the main thread; a trail
// moved along x covers the pixels of a line drawn through its strip's positions.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderNodeQueuePrepare.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Tests/ShaderPropertyTestSheet.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESDeviceTestSupport.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProgramTestSupport.h"
#include "Runtime/Renderers/LineRenderer/LineRenderer.h"
#include "Runtime/Renderers/TrailRenderer/TrailRenderer.h"
#include "Runtime/Graphics/Mesh/TransientGeometryBuffers.h"
#include "Runtime/Camera/RenderNodes/RenderNodeDraw.h"
#include "Runtime/Renderers/Tests/RendererFrameTestSupport.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

namespace LineRendererFrameGLESTests
{
using namespace RendererFrameTestSupport;

using Pixels = std::vector<uint8_t>;

// Shared setup for the picture tests. It installs a device, a screen size source and a pass
// applier that are global, keeps the previous device and size source, and puts these back in
// TearDown. Tests make objects through Make and MakeLine and get a picture from Frame.
class LineFrameTest : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        QUARN_REQUIRE_GLES_CONTEXT();
        StartGlslProgramTests();
        GLESDeviceTest::SetUp();
        // Read before SetGfxDevice replaces it, so that TearDown can restore it.
        m_PreviousDevice = GetUncheckedGfxDevice();
        SetGfxDevice(device);
        // Done here and again in TearDown, so that no geometry tasks are carried over from one
        // device to the next.
        ReleaseGeometryJobTasks();
        // The camera takes its screen size from this source, so WorldToScreenPoint yields
        // coordinates that can index the picture read back.
        m_PreviousScreen = SetCameraScreenSizeSource(&FrameScreen);
        m_Pass.device = device;
        m_Pass.program = &m_Programs.Make(kVertexColourProgram, "LineFrame");
        ASSERT_TRUE(m_Pass.program->IsSupported());
        m_Pass.params = &m_Programs.Params();
        // Stores a pointer to a member of this fixture, so it has to be cleared before the fixture
        // goes away.
        SetRenderNodePassApplier(&TestPass::Apply, &m_Pass);
        m_Material = Object::Produce<Material>();
        m_Material->Reset();
        // The component list ends with a null pointer, which takes the place of a count.
        static const char* const kCameraComponents[] = {"Transform", "Camera", nullptr};
        m_Camera = Make("Camera", kCameraComponents).QueryComponent<Camera>(); // at the origin, looking along +Z
    }
    void TearDown() override
    {
        // Cleared first, since the applier points at m_Pass.
        SetRenderNodePassApplier(nullptr, nullptr);
        // The renderers go before the material they were given.
        for (GameObject* gameObject : m_Objects)
            DestroyObjectHighLevel(gameObject);
        m_Objects.clear();
        // Still null if SetUp stopped at the check on the program, which comes before the material
        // is made.
        if (m_Material != nullptr)
            DestroySingleObject(m_Material);
        if (device != nullptr)
        {
            // Pending jobs write into the dynamic buffers, so they are kicked before those buffers
            // are released. All three calls need the device and must come before the previous one
            // is put back.
            GetGeometryJobTasks().KickPendingJobs(*device);
            ReleaseAllDynamicBuffers(*device);
            m_Programs.DestroyAll(*device);
        }
        ReleaseGeometryJobTasks();
        SetCameraScreenSizeSource(m_PreviousScreen);
        SetGfxDevice(m_PreviousDevice);
        GLESDeviceTest::TearDown();
        EndGlslProgramTests();
    }

    // Records the object for TearDown, so a test must not destroy it itself. The returned
    // reference stays valid until then.
    GameObject& Make(const char* name, const char* const* components)
    {
        GameObject& gameObject = CreateActiveGameObjectWithComponents(name, components);
        m_Objects.push_back(&gameObject);
        return gameObject;
    }
    // A new line has two positions, lies in world space and has no corner or cap vertices; the
    // tests change only what they need.
    LineRenderer& MakeLine(const char* name)
    {
        static const char* const kComponents[] = {"Transform", "LineRenderer", nullptr};
        LineRenderer& line = *Make(name, kComponents).QueryComponent<LineRenderer>();
        line.SetMaterial(m_Material, 0);
        return line;
    }
    static void SetColours(LineRenderer& line, const ColorRGBAf& start, const ColorRGBAf& end)
    {
        line.SetStartColor(start);
        line.SetEndColor(end);
    }

    // One frame: cull, build the visible lines' strips (then afterScheduling, while their jobs may
    // still run), make nodes, draw, read back bottom row first, end the frame's geometry.
    Pixels Frame(const std::function<void()>& afterScheduling = nullptr)
    {
        // Starts the target that is read back at the end of this method, at the size that
        // PixelAtScreen assumes.
        BeginSquareFrame(kFrameSize, false, CompareFunction::Always);

        CullResults results;
        m_Camera->Cull(results);
        RendererTypeVisibilityView view;
        view.worldToCameraMatrix = m_Camera->GetWorldToCameraMatrix();
        view.viewMatrix = view.worldToCameraMatrix;
        view.nearClip = m_Camera->GetNear();
        view.orthographic = m_Camera->GetOrthographic() ? 1 : 0;
        // Schedules the geometry jobs. It needs the lists that Cull filled and must precede the
        // queue, because the strip nodes are made from the slots it fills in.
        InvokeRendererTypeVisibilityCallbacks(results.renderersByType, view);
        // Jobs may be reading the scheduled positions by now. A callback can still move the lines,
        // because a renderer writes to a copy while another holder has its block.
        if (afterScheduling)
            afterScheduling();
        RenderNodeQueue queue(kMemRenderer);
        PrepareRenderNodeQueue(results, kPrepareAddProjectorNodes | kPrepareComputeProbes, queue);
        device->SetProjectionMatrix(m_Camera->GetProjectionMatrix());
        device->SetViewMatrix(m_Camera->GetWorldToCameraMatrix());
        // Position and colour are what the vertex-colour pass needs, so no other channels are
        // asked for.
        const uint32_t channels = ChannelBit(VertexAttribute::Position) | ChannelBit(VertexAttribute::Color);
        for (size_t i = 0; i < queue.GetNodeCount(); ++i)
            DrawRenderNodeMaterials(*device, queue, static_cast<uint32_t>(i), channels);
        queue.Clear();
        EXPECT_TRUE(device->GetApi().CheckErrors("line frame", __FILE__, __LINE__));
        // Read before the geometry frame ends, while the buffers the draws used are still in
        // place.
        Pixels pixels = Read(0, 0, kFrameSize, kFrameSize);
        // The jobs are kicked before the frame's geometry is ended, the same order as in TearDown.
        GetGeometryJobTasks().KickPendingJobs(*device);
        EndDynamicGeometryFrame(*device);
        return pixels;
    }

    static ColorRGBA32 PixelAtScreen(const Pixels& pixels, int32_t x, int32_t y)
    {
        // A point outside the picture gives a colour that none of the tests expects, so a bad
        // projection fails the comparison instead of reading past the buffer.
        if (x < 0 || y < 0 || x >= kFrameSize || y >= kFrameSize)
            return ColorRGBA32(1, 2, 3, 4);
        // Four bytes per pixel, row after row from the bottom. With 256 pixels a row, pixel (3, 2)
        // starts at (2 * 256 + 3) * 4 = 2060.
        const size_t i = (static_cast<size_t>(y) * kFrameSize + x) * 4;
        return ColorRGBA32(pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]);
    }
    ColorRGBA32 PixelAt(const Pixels& pixels, const Vector3f& point) const
    {
        const Vector3f screen = m_Camera->WorldToScreenPoint(point);
        // The cast drops the fraction, so a screen position of 128.7 falls in pixel 128.
        return PixelAtScreen(pixels, static_cast<int32_t>(screen.x), static_cast<int32_t>(screen.y));
    }
    // The run of drawn pixels in the column through the point, top to bottom.
    int32_t DrawnRunThrough(const Pixels& pixels, const Vector3f& point) const
    {
        // Only the x of the point matters: drawn pixels are counted wherever they lie in its
        // column. The result is the height of one strip only if nothing else is drawn there, and a
        // column outside the picture counts as fully drawn.
        const Vector3f screen = m_Camera->WorldToScreenPoint(point);
        const int32_t x = static_cast<int32_t>(screen.x);
        int32_t count = 0;
        // Opaque black is the background, so a strip coloured black would not be counted.
        for (int32_t y = 0; y < kFrameSize; ++y)
            count += PixelAtScreen(pixels, x, y) != ColorRGBA32(0, 0, 0, 255) ? 1 : 0;
        return count;
    }
    // Projects one point half the height above and one half the height below, and takes their
    // distance in pixels. This suits a strip that runs along x, whose width lies along y.
    float ProjectedHeight(const Vector3f& point, float height) const
    {
        const Vector3f a = m_Camera->WorldToScreenPoint(point + Vector3f(0, 0.5f * height, 0));
        const Vector3f b = m_Camera->WorldToScreenPoint(point - Vector3f(0, 0.5f * height, 0));
        return std::fabs(a.y - b.y);
    }
    static bool Near(ColorRGBA32 a, ColorRGBA32 b, int tolerance)
    {
        // The byte channels are widened to int before the subtraction, so a difference can be
        // negative and abs works. Alpha is not compared.
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
    }

    TestPass m_Pass;
    GlslTestPrograms m_Programs;
    std::vector<GameObject*> m_Objects;
    Material* m_Material = nullptr;
    Camera* m_Camera = nullptr;
    GfxDevice* m_PreviousDevice = nullptr;
    CameraScreenSizeSource m_PreviousScreen = nullptr;
};

TEST_F(LineFrameTest, AThreeSegmentLineIsAsWideAndColouredAtItsEndsAsItsCurveAndGradientSay)
{
    LineRenderer& line = MakeLine("Link");
    const Vector3f points[4] = {Vector3f(-3, 0, 10), Vector3f(-1, 0, 10), Vector3f(1, 0, 10), Vector3f(3, 0, 10)};
    // The count comes first, because SetPositions does not lengthen the line: without this only
    // two of the four points would be stored.
    line.SetPositionsCount(4);
    line.SetPositions(points, 4);
    LineParameters& parameters = line.GetWritableParameters();
    // The default curve has a key at time 0, which has to go before the test's own key at time 0
    // is added.
    parameters.widthCurve.RemoveKeys(0, parameters.widthCurve.GetKeyCount());
    parameters.widthCurve.AddKey(AnimationCurve::Key(0.0f, 0.2f));
    parameters.widthCurve.AddKey(AnimationCurve::Key(1.0f, 0.6f));
    // With straight segments the width at fraction t is 0.2 + 0.4 * t, the formula used for the
    // expected width below.
    parameters.widthCurve.SetAllSegmentsLinear();
    SetColours(line, ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 0, 1, 1));

    const Pixels frame = Frame();
    // Two vertices for each of the four positions, and none for corners or caps.
    ASSERT_EQ(line.GetStripGeometry().vertexCount, 8u);
    struct End
    {
        const char* name;
        float x;
        ColorRGBA32 colour;
    };
    // Sampled 0.1 inside each end, so that the pixel lies on the strip and not on its edge.
    const End ends[2] = {{"start", -2.9f, ColorRGBA32(255, 0, 0, 255)}, {"end", 2.9f, ColorRGBA32(0, 0, 255, 255)}};
    for (const End& end : ends)
    {
        SCOPED_TRACE(end.name);
        const Vector3f at(end.x, 0, 10);
        // Fraction of the 6 units between x = -3 and x = 3. At -2.9 it is 0.1 / 6, about 0.017,
        // which gives a width of about 0.207.
        const float t = (end.x + 3.0f) / 6.0f;
        const float width = 0.2f + 0.4f * t;
        // One pixel of slack, since a count of whole pixels cannot match a fractional height
        // exactly.
        EXPECT_NEAR(static_cast<float>(DrawnRunThrough(frame, at)), ProjectedHeight(at, width), 1.0f);
        // At t of about 0.017 red has dropped to about 251 and blue has risen to about 4, so a
        // tolerance of 8 covers the distance from the pure end colour.
        EXPECT_TRUE(Near(PixelAt(frame, at), end.colour, 8)) << "the gradient's key at this end";
    }
    EXPECT_EQ(PixelAt(frame, Vector3f(0, 1, 10)), ColorRGBA32(0, 0, 0, 255)) << "nothing beside the strip";
}

TEST_F(LineFrameTest, ALocalSpaceLineIsDrawnWhereItsTransformTakesIt)
{
    LineRenderer& line = MakeLine("Local");
    line.SetUseWorldSpace(false);
    line.SetWidthMultiplier(0.3f);
    const Vector3f points[2] = {Vector3f(-1, 0, 0), Vector3f(1, 0, 0)};
    // No count is set, because a new line already has two positions.
    line.SetPositions(points, 2);
    SetColours(line, ColorRGBAf(0, 1, 0, 1), ColorRGBAf(0, 1, 0, 1));
    Transform& transform = *line.GetGameObject().QueryTransform();
    transform.SetPosition(Vector3f(0, -2, 10));
    const Pixels first = Frame();
    EXPECT_EQ(PixelAt(first, Vector3f(0.5f, -2, 10)), ColorRGBA32(0, 255, 0, 255));
    // Only the transform moves and the line's positions are not written again, so the second
    // picture depends on the renderer picking up the new matrix.
    transform.SetPosition(Vector3f(0, 2, 10));
    const Pixels second = Frame();
    EXPECT_EQ(PixelAt(second, Vector3f(0.5f, 2, 10)), ColorRGBA32(0, 255, 0, 255)) << "moved with its transform";
    // The old place is black again, so the strip was moved and not drawn a second time.
    EXPECT_EQ(PixelAt(second, Vector3f(0.5f, -2, 10)), ColorRGBA32(0, 0, 0, 255));
}

TEST_F(LineFrameTest, BridgeLinksSetFromTheirJointsEachFrameAreDrawnBetweenTheJointsPixels)
{
    // Joints of a small truss; each link is a line whose ends the frame's step sets from its joints.
    static const char* const kJoint[] = {"Transform", nullptr};
    std::vector<Transform*> joints;
    const Vector3f start[4] = {Vector3f(-3, -1, 10), Vector3f(0, -1, 10), Vector3f(3, -1, 10), Vector3f(0, 1.5f, 10)};
    for (const Vector3f& p : start)
    {
        Transform* joint = Make("Joint", kJoint).QueryTransform();
        joint->SetPosition(p);
        joints.push_back(joint);
    }
    struct Link
    {
        int a;
        int b;
        ColorRGBAf colour;
        LineRenderer* line;
    };
    // Joints 0, 1 and 2 form the lower chord and joint 3 is the apex. Each link has its own
    // colour, so a strip drawn between the wrong joints is told apart.
    std::vector<Link> links = {{0, 1, ColorRGBAf(1, 0, 0, 1), nullptr}, {1, 2, ColorRGBAf(0, 1, 0, 1), nullptr},
                               {0, 3, ColorRGBAf(0, 0, 1, 1), nullptr}, {3, 2, ColorRGBAf(1, 1, 0, 1), nullptr}};
    for (Link& link : links)
    {
        link.line = &MakeLine("Link");
        link.line->SetWidthMultiplier(0.15f);
        SetColours(*link.line, link.colour, link.colour);
    }
    // Must run after the joints have moved and before Frame. The lines lie in world space and keep
    // the positions they were given, so a joint's movement does not reach them by itself.
    auto step = [&] {
        for (Link& link : links)
        {
            link.line->SetPosition(0, joints[link.a]->GetPosition());
            link.line->SetPosition(1, joints[link.b]->GetPosition());
        }
    };
    for (int frame = 0; frame < 3; ++frame)
    {
        SCOPED_TRACE(frame);
        // The truss sags a little more each frame.
        joints[1]->SetPosition(start[1] - Vector3f(0, 0.3f * frame, 0));
        step();
        const Pixels pixels = Frame();
        for (const Link& link : links)
        {
            const Vector3f a = joints[link.a]->GetPosition();
            const Vector3f b = joints[link.b]->GetPosition();
            // Points away from the joints, where two links overlap and the pixel could have either
            // colour.
            for (float t : {0.25f, 0.5f, 0.75f})
                EXPECT_EQ(PixelAt(pixels, a + (b - a) * t), ToColorRGBA32(link.colour)) << "link " << link.a << "-" << link.b;
        }
        // 1.3 below the apex and at least 1.2 above the chord, far more than the 0.075 that a link
        // reaches to each side of its centre.
        EXPECT_EQ(PixelAt(pixels, Vector3f(0, 0.2f, 10)), ColorRGBA32(0, 0, 0, 255)) << "inside the truss";
    }
}

TEST_F(LineFrameTest, StripsBuiltOnJobWorkersWhilePositionsChangeGiveTheMainThreadsPictures)
{
    // With a queue already running, the run with 0 workers would not be a main-thread run, and the
    // comparison would mean nothing.
    ASSERT_EQ(GetJobQueue(), nullptr) << "the test makes its own job queues";
    std::vector<LineRenderer*> lines;
    for (int i = 0; i < 12; ++i)
    {
        LineRenderer& line = MakeLine("Wave");
        line.SetPositionsCount(16);
        line.SetWidthMultiplier(0.1f);
        // Corner vertices make the strip depend on the neighbouring positions too, so a job that
        // reads a mix of two frames has more ways to show it.
        line.SetNumCornerVertices(2);
        SetColours(line, ColorRGBAf(0.1f * i, 1, 0, 1), ColorRGBAf(1, 0.05f * i, 1, 1));
        lines.push_back(&line);
    }
    // Frame f's positions; the positions written after scheduling belong to the next frame only.
    auto place = [&](int frame) {
        for (size_t i = 0; i < lines.size(); ++i)
            for (int k = 0; k < 16; ++k)
            {
                const float x = -4.0f + 0.5f * k;
                // The phase moves by 0.9 each frame, so consecutive frames have clearly different
                // shapes and a strip built from the wrong frame's positions changes the picture.
                const float y = -3.0f + 0.5f * i + 0.3f * std::sin(0.7f * k + 0.9f * frame + i);
                lines[i]->SetPosition(k, Vector3f(x, y, 10));
            }
    };
    // Draws the same four frames with the given number of workers; 0 leaves the job queue out. A
    // queue made here is destroyed here, so runs do not overlap.
    auto run = [&](int workers) {
        if (workers > 0)
            CreateJobQueue("LineJobs", "LineJobWorker", workers);
        std::vector<Pixels> frames;
        // Each run starts again from frame 0's positions, since the previous run left those of
        // frame 4 in the lines.
        place(0);
        // Picture f must show the positions of frame f although those of f + 1 are written right
        // after scheduling. If such a write reached a block that a job still reads, the picture
        // would differ from the main thread's.
        for (int frame = 0; frame < 4; ++frame)
            frames.push_back(Frame([&] { place(frame + 1); }));
        if (workers > 0)
            DestroyJobQueue();
        return frames;
    };
    const std::vector<Pixels> mainThread = run(0);
    for (int workers : {1, 7})
    {
        SCOPED_TRACE(workers);
        const std::vector<Pixels> frames = run(workers);
        // Stops before the loop indexes both lists with the same f.
        ASSERT_EQ(frames.size(), mainThread.size());
        // The pictures must agree byte for byte. Comparing inside EXPECT_TRUE keeps a failure from
        // printing two lists of 262,144 bytes.
        for (size_t f = 0; f < frames.size(); ++f)
            EXPECT_TRUE(frames[f] == mainThread[f]) << "frame " << f;
    }
    // Counts pixels with some green in the first picture. Without this, runs that draw nothing
    // would all agree and pass.
    size_t drawn = 0;
    for (size_t i = 0; i < mainThread[0].size(); i += 4)
        drawn += mainThread[0][i + 1] != 0 ? 1 : 0;
    EXPECT_GT(drawn, 500u) << "the lines were drawn";
}

TEST_F(LineFrameTest, ATrailMovedAlongXCoversThePixelsOfALineThroughItsPoints)
{
    static const char* const kTrailComponents[] = {"Transform", "TrailRenderer", nullptr};
    GameObject& emitter = Make("Emitter", kTrailComponents);
    TrailRenderer& trail = *emitter.QueryComponent<TrailRenderer>();
    trail.SetMaterial(m_Material, 0);
    trail.SetTime(1000.0f); // nothing expires, the tail stays where it was recorded
    // A level step of 0.2 is shorter than this distance and two of them are longer, so the trail
    // need not gain a point for each frame.
    trail.SetMinVertexDistance(0.3f);
    trail.GetWritableParameters().widthMultiplier = 0.5f;
    Transform& transform = *emitter.QueryTransform();
    transform.SetPosition(Vector3f(-3.0f, 0.0f, 10.0f));
    // Places the first sample at time 0 in frame 1; the loop carries on with frames 2 to 30 and
    // 0.1 more time for each.
    trail.UpdateTrailTransformInfo(true, true, 0.0f, 1);
    // 30 frames, one step of 0.2 along x each, with a wobble in y so the strip turns.
    for (int32_t frame = 1; frame < 30; ++frame)
    {
        // Two frames low, then two frames high: frames 1 to 6 give 0, 0.3, 0.3, 0, 0, 0.3.
        const float y = (frame % 4 < 2) ? 0.0f : 0.3f;
        transform.SetPosition(Vector3f(-3.0f + 0.2f * static_cast<float>(frame), y, 10.0f));
        trail.UpdateTrailTransformInfo(true, true, 0.1f * static_cast<float>(frame), frame + 1);
    }
    // Makes sure that the strip has enough points and turns for the comparison to mean something.
    ASSERT_GE(trail.GetPointCount(), 10);
    const Pixels trailFrame = Frame();
    ASSERT_GT(trail.GetStripGeometry().vertexCount, 0u);

    // The line through the strip's positions: the emitter, then the points newest first.
    std::vector<Vector3f> points{transform.GetPosition()};
    const dynamic_array<TrailPoint>& ring = trail.GetSharedPoints().points;
    // i counts from the oldest point, and the modulo wraps it around the end of the storage. With
    // 32 places and the oldest at 28, i = 5 lands on 33 % 32 = 1. Counting down gives the newest
    // first, which follows on from the emitter's own position.
    for (int32_t i = trail.GetPointCount() - 1; i >= 0; --i)
        points.push_back(ring[static_cast<size_t>((trail.GetOldestIndex() + i) % static_cast<int32_t>(ring.size()))].position);
    // Keeps the trail out of the second picture, which must show the line alone.
    trail.SetEnabled(false);
    LineRenderer& line = MakeLine("Line");
    line.SetWidthMultiplier(0.5f);
    line.SetPositionsCount(static_cast<int32_t>(points.size()));
    line.SetPositions(points.data(), static_cast<int32_t>(points.size()));
    const Pixels lineFrame = Frame();
    // Checked before the pixels: a different vertex count means that the two strips were built
    // from different points.
    ASSERT_EQ(line.GetStripGeometry().vertexCount, trail.GetStripGeometry().vertexCount);

    // Alpha is left out, because the background is opaque as well. What is compared is coverage,
    // not colour.
    const auto drawn = [](const Pixels& pixels, size_t i)
    { return pixels[4 * i] != 0 || pixels[4 * i + 1] != 0 || pixels[4 * i + 2] != 0; };
    size_t covered = 0;
    size_t differing = 0;
    for (size_t i = 0; i < trailFrame.size() / 4; ++i)
    {
        covered += drawn(trailFrame, i) ? 1 : 0;
        differing += drawn(trailFrame, i) != drawn(lineFrame, i) ? 1 : 0;
    }
    // Two empty pictures would also differ in no pixel, so the strip has to be seen first.
    EXPECT_GT(covered, 500u) << "the strip is drawn";
    EXPECT_EQ(differing, 0u);
}
} // namespace LineRendererFrameGLESTests
