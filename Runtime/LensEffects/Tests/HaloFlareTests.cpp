// Halos and lens flares without a device: the halo strip's vertices and near fade, halo handles and
// a light's halo entry; the flare fade steps, target visibility without physics, quad placement
// and atlas rectangles, and the flare table's handles and fades per camera.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Transform/RectTransform.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchy.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/LensEffects/Flare.h"
#include "Runtime/LensEffects/FlareManager.h"
#include "Runtime/LensEffects/HaloManager.h"
#include "Runtime/LensEffects/LensEffectInstall.h"
#include "Runtime/LightData/LensEffectHooks.h"
#include "Runtime/LightData/Light.h"
#include "Runtime/LightData/RenderSettings.h"
#include "Runtime/Math/GammaCurves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace HaloFlareTests
{
// Fills in the view position directly, so the vertex writer can be tested without a Transform or a
// camera. The strip test relies on x 1 and y 2.
HaloEntry HaloAt(float z, float size, ColorRGBA32 color)
{
    HaloEntry halo;
    halo.viewPosition = Vector3f(1.0f, 2.0f, z);
    halo.size = size;
    halo.color = color;
    return halo;
}

// The average of the four corners, which does not depend on the quad's size or on the corner
// order.
Vector3f QuadCentre(const FlareVertex* v)
{
    return (v[0].position + v[1].position + v[2].position + v[3].position) * 0.25f;
}

// Adds render settings, lights and bare points to the camera fixture, and cleans up the objects
// that have no game object.
class HaloFlareTest : public CameraTest
{
protected:
    void TearDown() override
    {
        // The context lets go of the test's settings before the loop below destroys them.
        SetManagerInContext(kRenderSettingsSlot, m_PreviousSettings);
        for (Object* object : m_Objects)
            DestroySingleObject(object);
        CameraTest::TearDown();
    }
    // Call it at most once in a test: a second call would record the first test settings as the
    // previous ones, and TearDown would put those back and then destroy them.
    RenderSettings& MakeCurrentSettings()
    {
        RenderSettings* settings = Object::Produce<RenderSettings>();
        settings->Reset();
        m_Objects.push_back(settings);
        m_PreviousSettings = GetRenderSettingsPtr();
        SetManagerInContext(kRenderSettingsSlot, settings);
        return *settings;
    }
    Light& MakeLight(const Vector3f& position)
    {
        static const char* const kComponents[] = {"Transform", "Light", nullptr};
        GameObject& object = CreateActiveGameObjectWithComponents("Light", kComponents);
        m_Made.push_back(&object);
        object.QueryTransform()->SetPosition(position);
        return *object.QueryComponent<Light>();
    }

    // A Transform with no light on it, for entries that a test hands to a manager itself.
    Transform* MakePoint(const Vector3f& position)
    {
        static const char* const kComponents[] = {"Transform", nullptr};
        GameObject& object = CreateActiveGameObjectWithComponents("Point", kComponents);
        m_Made.push_back(&object);
        object.QueryTransform()->SetPosition(position);
        return object.QueryTransform();
    }

    // Objects that TearDown destroys one by one. Game objects go into m_Made instead.
    std::vector<Object*> m_Objects;
    RenderSettings* m_PreviousSettings = nullptr;
};
} // namespace HaloFlareTests
using namespace HaloFlareTests;

// Traced for size 2 at -1.5 sizes: z is -3, so -3 x -127.5 - 255 + 0.5 is 128, k is 129, and (200
// x 129) >> 8 gives 100. At exactly one size k is 1, and 200 >> 8 is 0. At three sizes the formula
// would give 511, so the expected 200 also covers the upper limit on k.
TEST(HaloVertices, TheColourFadesLinearlyToNothingBetweenTwiceTheSizeAndTheSize)
{
    struct Case
    {
        float depthInSizes; // z / s
        uint8_t expected;   // of a 200 channel
    };
    // k = floor(z (-255 / s) - 255 + 0.5) + 1; the byte becomes (200 k) >> 8.
    const Case cases[] = {{-3.0f, 200}, {-2.0f, 200}, {-1.5f, (200 * 129) >> 8}, {-1.25f, (200 * 65) >> 8},
                          {-1.0f, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.depthInSizes);
        HaloVertex out[kHaloVerticesPerHalo];
        // The size is 2, so the depth in sizes is doubled to get z.
        WriteHaloVertices(HaloAt(c.depthInSizes * 2.0f, 2.0f, ColorRGBA32(200, 200, 200, 200)), HaloViewSettings(), out);
        for (const HaloVertex& v : out)
        {
            EXPECT_EQ(v.color.r, c.expected);
            EXPECT_EQ(v.color.a, c.expected);
        }
    }
}

// The 21 vertices are two centres, then nine rim points with a centre between neighbours, then two
// centres again. The repeated centres make triangles of no area, so halos written one after
// another in a strip show nothing between them.
TEST(HaloVertices, TheStripCirclesTheCentreWithDoubledCentresAtBothEnds)
{
    HaloVertex out[kHaloVerticesPerHalo];
    const float s = 0.5f;
    WriteHaloVertices(HaloAt(-10.0f, s, ColorRGBA32(10, 20, 30, 40)), HaloViewSettings(), out);
    // The centre is raised towards the viewer by a third of the size, here from -10 to -9.8335,
    // while the rim stays at -10.
    const Vector3f centre(1.0f, 2.0f, -10.0f + 0.333f * s);
    // Every even vertex after the first two is a rim point, every other one the centre.
    const float rim[9][4] = {{-1, 0, 0, 0.5f}, {-1, -1, 0, 0},  {0, -1, 0.5f, 0}, {1, -1, 1, 0}, {1, 0, 1, 0.5f},
                             {1, 1, 1, 1},     {0, 1, 0.5f, 1}, {-1, 1, 0, 1},    {-1, 0, 0, 0.5f}};
    for (uint32_t i = 0; i < kHaloVerticesPerHalo; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(out[i].color, ColorRGBA32(10, 20, 30, 40));
        // Rim points sit at 2, 4 and so on up to 18; the indices 0, 1, 19, 20 and the odd ones
        // between are centres.
        const bool isRim = i >= 2 && i <= 18 && i % 2 == 0;
        if (!isRim)
        {
            EXPECT_FLOAT_EQ(out[i].position.x, centre.x);
            EXPECT_FLOAT_EQ(out[i].position.z, centre.z);
            EXPECT_FLOAT_EQ(out[i].u, 0.5f);
            EXPECT_FLOAT_EQ(out[i].v, 0.5f);
            continue;
        }
        // Index 2 maps to row 0 and index 18 to row 8. Those rows are equal, which closes the
        // circle.
        const float* r = rim[(i - 2) / 2];
        // For index 4 the row is (-1, -1), so with size 0.5 the point lies at (0.5, 1.5).
        EXPECT_FLOAT_EQ(out[i].position.x, 1.0f + r[0] * s);
        EXPECT_FLOAT_EQ(out[i].position.y, 2.0f + r[1] * s);
        EXPECT_FLOAT_EQ(out[i].position.z, -10.0f);
        EXPECT_FLOAT_EQ(out[i].u, r[2]);
        EXPECT_FLOAT_EQ(out[i].v, r[3]);
    }
}

// A new handle is one more than that of the last entry. Removing 3 from 1, 2, 3 leaves 2 at the
// end, so 3 comes back; removing 1 leaves 3 at the end, so the next is 4.
TEST_F(HaloFlareTest, HaloHandlesGrowFromTheLastEntryAndOnlyTheLastRemovedOneIsReused)
{
    // A manager local to the test, so the handles start at 1 whatever the shared manager holds.
    HaloManager manager;
    EXPECT_FALSE(manager.HasHalos(nullptr));
    EXPECT_EQ(manager.AddHalo(1), 1);
    EXPECT_EQ(manager.AddHalo(1), 2);
    EXPECT_EQ(manager.AddHalo(0), 3);
    // The values an entry has between AddHalo and its first UpdateHalo.
    EXPECT_EQ(manager.GetEntries()[0].color, ColorRGBA32(0, 0, 0, 255));
    EXPECT_EQ(manager.GetEntries()[0].layerBit, 1u);
    EXPECT_FLOAT_EQ(manager.GetEntries()[0].size, 1.0f);
    manager.RemoveHalo(3, nullptr);
    EXPECT_EQ(manager.AddHalo(1), 3) << "the last entry's handle comes back";
    manager.RemoveHalo(1, nullptr);
    EXPECT_EQ(manager.AddHalo(1), 4) << "an earlier one does not";
    ASSERT_EQ(manager.GetEntries().size(), 3u);
    // Removal keeps the order of the remaining entries, so the handles stay ascending.
    EXPECT_EQ(manager.GetEntries()[0].handle, 2);
    EXPECT_EQ(manager.GetEntries()[1].handle, 3);
    // An unknown handle changes nothing.
    manager.UpdateHalo(99, nullptr, ColorRGBA32(1, 2, 3, 4), 8u, nullptr, 5.0f);
    manager.RemoveHalo(99, nullptr);
    EXPECT_EQ(manager.GetEntries().size(), 3u);
    EXPECT_TRUE(manager.HasHalos(nullptr));
}

TEST_F(HaloFlareTest, ALightsHaloTakesItsSizeAndColourFromTheHaloStrength)
{
    RenderSettings& settings = MakeCurrentSettings();
    HaloManager& halos = GetHaloManager();
    Light& light = MakeLight(Vector3f(0.0f, 0.0f, 4.0f));
    light.SetRange(6.0f);
    light.SetColor(ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f));
    EXPECT_EQ(light.GetHaloHandle(), 0);
    light.SetDrawHalo(true);
    ASSERT_NE(light.GetHaloHandle(), 0);
    // Looks the entry up by handle on every use instead of keeping a pointer into the manager's
    // storage.
    auto entry = [&]() -> const HaloEntry* {
        for (const HaloEntry& e : halos.GetEntries())
            if (e.handle == light.GetHaloHandle())
                return &e;
        return nullptr;
    };
    ASSERT_NE(entry(), nullptr);
    struct Case
    {
        float strength;
    };
    // With range 6 the sizes are 3, 0 and 6. Going through 0 before 1 shows that strength 0
    // shrinks the entry without removing it.
    for (const Case c : {Case{0.5f}, Case{0.0f}, Case{1.0f}})
    {
        SCOPED_TRACE(c.strength);
        // Nothing is called on the light after this, so the new strength has to reach its entry
        // through the setter alone.
        settings.SetHaloStrength(c.strength);
        const ColorRGBAf display = light.GetLightData().GetDisplayColor();
        const float g = LinearToGammaSpace(c.strength);
        EXPECT_FLOAT_EQ(entry()->size, 6.0f * c.strength);
        EXPECT_EQ(entry()->color,
                  ToColorRGBA32(ColorRGBAf(display.r * g, display.g * g, display.b * g, display.a * g)));
        EXPECT_EQ(entry()->transform, light.GetGameObject().QueryTransform());
    }
    light.SetDrawHalo(false);
    EXPECT_EQ(light.GetHaloHandle(), 0);
}

// The camera layer reaches the lens effects only through its hooks: without them a light keeps no
// entry, and once they start again the light's next update makes one in the new manager.
TEST_F(HaloFlareTest, WithoutTheLensEffectsALightKeepsNoEntryAndGetsOneOnceTheyStart)
{
    // Made while the effects are installed, so the same light lives through their end and their
    // restart.
    Light& light = MakeLight(Vector3f(0.0f, 0.0f, 4.0f));
    UninstallLensEffects();
    EXPECT_EQ(GetLensEffectHooks(), nullptr);
    EXPECT_EQ(GetHaloManagerPtr(), nullptr);
    EXPECT_EQ(GetFlareManagerPtr(), nullptr);
    // No hook is there to act on the flag, so it is stored but makes no entry, and both handles
    // keep their empty values.
    light.SetDrawHalo(true);
    EXPECT_EQ(light.GetHaloHandle(), 0);
    EXPECT_EQ(light.GetFlareHandle(), -1);
    // Also leaves the shared managers in place for the tests that follow.
    InstallLensEffects();
    ASSERT_NE(GetLensEffectHooks(), nullptr);
    // Updated by hand, because the flag was set while there was no hook to pass it on.
    light.UpdateHalo();
    ASSERT_NE(light.GetHaloHandle(), 0);
    ASSERT_EQ(GetHaloManager().GetEntries().size(), 1u);
    EXPECT_EQ(GetHaloManager().GetEntries()[0].handle, light.GetHaloHandle());
}

TEST(FlareFade, AFlareFadesInAtItsSpeedAndOutAtHalfOfIt)
{
    struct Case
    {
        const char* name;
        float start;
        float target;
        std::vector<float> expected;
    };
    const Case cases[] = {{"unoccluded", 0.0f, 1.0f, {0.3f, 0.6f, 0.9f, 1.0f, 1.0f}},
                          {"occluded", 1.0f, 0.0f, {0.85f, 0.7f, 0.55f}},
                          {"steady", 0.4f, 0.4f, {0.4f}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        float value = c.start;
        for (float expected : c.expected)
        {
            value = StepFlareFade(value, c.target, 3.0f, 0.1f);
            EXPECT_NEAR(value, expected, 1e-6f);
        }
    }
    // Half of speed 3 over a whole second is 1.5, which would take 0.1 down to -1.4.
    EXPECT_FLOAT_EQ(StepFlareFade(0.1f, 0.0f, 3.0f, 1.0f), 0.0f) << "never below 0";
}

// The viewport test is strict: a point exactly on a border or on the far plane counts as hidden.
// Directional flares skip the depth comparison but not the borders. The result is exactly 0 or 1,
// so it is compared without a tolerance.
TEST(FlareVisibility, WithoutPhysicsOnlyTheViewportAndTheFarPlaneHideAFlare)
{
    struct Case
    {
        const char* name;
        Vector3f viewport;
        bool directional;
        float expected;
    };
    const Case cases[] = {
        {"inside", {0.5f, 0.5f, 50.0f}, false, 1.0f},
        {"on the far plane", {0.5f, 0.5f, 100.0f}, false, 0.0f},
        {"beyond it", {0.5f, 0.5f, 150.0f}, false, 0.0f},
        {"on the left border", {0.0f, 0.5f, 50.0f}, false, 0.0f},
        {"on the right border", {1.0f, 0.5f, 50.0f}, false, 0.0f},
        {"on the top border", {0.5f, 1.0f, 50.0f}, false, 0.0f},
        {"on the bottom border", {0.5f, 0.0f, 50.0f}, false, 0.0f},
        {"directional, beyond the far plane", {0.5f, 0.5f, 1e6f}, true, 1.0f},
        {"directional, on the border", {0.5f, 1.0f, 1.0f}, true, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FlareOcclusionQuery query;
        query.viewportPoint = c.viewport;
        // For a directional flare this field holds a direction rather than a position.
        query.worldPoint = Vector3f(0.0f, 0.0f, c.directional ? -1.0f : 50.0f);
        query.farClip = 100.0f;
        query.directional = c.directional;
        query.ignoreLayers = 6u;
        EXPECT_EQ(ComputeFlareTargetVisibility(query), c.expected);
    }
}

// The centre is the flare's point scaled by (1 - offset) in x and y, with z kept: offset 0 stays
// at (2, 1), offset 1 lands on the screen centre, and offset 2 is mirrored to (-2, -1).
TEST(FlareGeometry, ElementOffsetsPlaceQuadsOnTheLineThroughTheScreenCentre)
{
    FlareElement elements[3];
    const float offsets[3] = {0.0f, 1.0f, 2.0f};
    for (int i = 0; i < 3; ++i)
    {
        elements[i].offset = offsets[i];
        // With tint and brightness scaling off, colour and size depend only on the element's own
        // values.
        elements[i].tintWithLightColor = false;
        elements[i].scaleWithBrightness = false;
    }
    FlareGeometryInput input;
    // Identity matrices make world and camera space the same, so the expected positions can be
    // read straight from worldPoint.
    input.worldToCamera.SetIdentity();
    input.cameraToWorld.SetIdentity();
    input.brightness = 1.0f;
    input.worldPoint = Vector3f(2.0f, 1.0f, -10.0f);
    input.layout = FlareAtlasLayout::kOneImage;
    input.elements = elements;
    input.elementCount = 3;
    // Each element takes four vertices and six indices, so three need 12 and 18.
    FlareVertex vertices[12];
    uint16_t indices[18];
    WriteFlareGeometry(input, vertices, indices);
    const Vector3f expected[3] = {{2.0f, 1.0f, -10.0f}, {0.0f, 0.0f, -10.0f}, {-2.0f, -1.0f, -10.0f}};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(offsets[i]);
        const Vector3f centre = QuadCentre(vertices + 4 * i);
        EXPECT_NEAR(centre.x, expected[i].x, 1e-5f);
        EXPECT_NEAR(centre.y, expected[i].y, 1e-5f);
        EXPECT_NEAR(centre.z, expected[i].z, 1e-5f);
        // Half size z x scale x 0.01: corners at the centre -(h, h).
        const float h = -10.0f * 10.0f * 0.01f;
        // h is -1 because z is negative, so subtracting it moves right: the first corner of the
        // first quad is at x 3.
        EXPECT_NEAR(vertices[4 * i].position.x, expected[i].x - h, 1e-5f);
        const uint16_t first = static_cast<uint16_t>(4 * i);
        // Two triangles share the diagonal from the first to the third corner. The second quad
        // starts at vertex 4 and reads 4, 5, 6, 4, 6, 7.
        const uint16_t quad[6] = {first,
                                  static_cast<uint16_t>(first + 1),
                                  static_cast<uint16_t>(first + 2),
                                  first,
                                  static_cast<uint16_t>(first + 2),
                                  static_cast<uint16_t>(first + 3)};
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(indices[6 * i + k], quad[k]);
        EXPECT_EQ(vertices[4 * i].color, ColorRGBA32(255, 255, 255, 255));
        // One image over the texture: the first corner samples (x1, 1 - y0).
        EXPECT_FLOAT_EQ(vertices[4 * i].u, 1.0f);
        EXPECT_FLOAT_EQ(vertices[4 * i].v, 1.0f);
    }
}

// Rectangles are listed as x0, x1, y0, y1. In the 3 by 3 grid image 5 is in column 5 % 3 = 2 and
// row 5 / 3 = 1, so it spans x from 2/3 to 1 and y from 1/3 to 2/3, less the inset.
TEST(FlareGeometry, AtlasLayoutsMapImageIndicesToRectangles)
{
    struct Case
    {
        FlareAtlasLayout layout;
        int32_t image;
        FlareImageRect expected;
    };
    // The two insets differ, so mixing up the axes would fail the test.
    const float hx = 0.01f, hy = 0.02f;
    const Case cases[] = {
        {FlareAtlasLayout::kLargeRestSmall, 0, {hx, 1 - hx, hy, 0.5f - hy}},
        {FlareAtlasLayout::kLargeRestSmall, 4, {0.5f + hx, 1 - hx, 0.75f + hy, 1 - hy}},
        {FlareAtlasLayout::kMixedSizes, 2, {0, 0.5f - hx, 0.75f, 1 - hy}},
        {FlareAtlasLayout::kMixedSizes, 6, {0.75f + hx, 1 - hx, 0.625f + hy, 0.75f - hy}},
        {FlareAtlasLayout::kOneImage, 0, {hx, 1 - hx, hy, 1 - hy}},
        {FlareAtlasLayout::kGrid3x3, 5, {2.0f / 3 + hx, 1 - hx, 1.0f / 3 + hy, 2.0f / 3 - hy}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.layout) << " " << c.image);
        const FlareImageRect r = GetFlareImageRect(c.layout, c.image, Vector2f(hx, hy));
        EXPECT_NEAR(r.x0, c.expected.x0, 1e-6f);
        EXPECT_NEAR(r.x1, c.expected.x1, 1e-6f);
        EXPECT_NEAR(r.y0, c.expected.y0, 1e-6f);
        EXPECT_NEAR(r.y1, c.expected.y1, 1e-6f);
    }
}

// A flare's handle is its index in the table and in each camera's fades, so a freed slot stays in
// place, marked unused, until it is handed out again.
TEST_F(HaloFlareTest, FreedFlareHandlesAreReusedLowestFirstWithTheirFadesAtZero)
{
    FlareManager manager;
    Camera& camera = MakeCamera("Flares");
    Camera& other = MakeCamera("Other flares");
    Transform* point = MakePoint(Vector3f(0.0f, 0.0f, 5.0f));
    // Added while the table is empty, so its fades have to grow with each AddFlare. The other
    // camera joins after 25 flares and has to get a full list at once.
    manager.AddCamera(camera);
    std::vector<int32_t> handles;
    for (int i = 0; i < 25; ++i)
    {
        handles.push_back(manager.AddFlare(1));
        manager.UpdateFlare(handles.back(), nullptr, point, false, ColorRGBAf(1, 1, 1, 1), 1u, 6u, 1.0f, 3.0f);
    }
    EXPECT_EQ(handles[0], 0);
    EXPECT_EQ(handles[24], 24);
    manager.AddCamera(other);
    // Not playing: one step of a whole second brings every visible flare in.
    EXPECT_EQ(manager.UpdateVisibility(camera), 3u) << "jobs of at most 10 flares";
    ASSERT_NE(manager.GetFades(camera), nullptr);
    // Speed 3 over one second would give 3, which is limited to 1.
    EXPECT_FLOAT_EQ((*manager.GetFades(camera))[3], 1.0f);
    EXPECT_FLOAT_EQ((*manager.GetFades(other))[3], 0.0f) << "each camera has its own fades";
    EXPECT_EQ(manager.GetEntries()[3].ignoreLayers, 6u);

    // Freed in the order 7, 3 but handed out as 3, 7, so the lowest free slot wins and not the
    // latest one. With both taken, the next flare extends the table at 25.
    manager.RemoveFlare(7);
    manager.RemoveFlare(3);
    EXPECT_FALSE(manager.GetEntries()[3].used);
    EXPECT_EQ(manager.AddFlare(1), 3);
    // This slot had faded in to 1 before it was freed; the new flare must not inherit that.
    EXPECT_FLOAT_EQ((*manager.GetFades(camera))[3], 0.0f);
    EXPECT_EQ(manager.AddFlare(1), 7);
    EXPECT_EQ(manager.AddFlare(1), 25);
    EXPECT_EQ(manager.GetFades(camera)->size(), 26u);
    // A new entry's values: never updated, it ignores every layer.
    EXPECT_EQ(manager.GetEntries()[25].ignoreLayers, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(manager.GetEntries()[25].fadeSpeed, 3.0f);
    manager.RemoveCamera(camera);
    EXPECT_EQ(manager.GetFades(camera), nullptr);
    // A camera without fades gets no jobs at all, although the table still holds flares.
    EXPECT_EQ(manager.UpdateVisibility(camera), 0u);
}

// Each flare's fade depends only on its own entry, so splitting the work among threads must not
// change a single bit. The results are therefore compared for exact equality.
TEST_F(HaloFlareTest, FlareFadesOnOneAndSevenWorkersEqualThoseWithoutWorkers)
{
    Camera& camera = MakeCamera("Occlusion");
    std::vector<Transform*> points;
    for (int i = 0; i < 57; ++i)
    {
        // A fan of points, some outside the view or beyond the far plane.
        const float x = -12.0f + 0.43f * static_cast<float>(i);
        // Every fifth point is put at 2000 and the others between 3 and 9; the mix of depths gives
        // both visible and hidden flares.
        const float z = (i % 5 == 0) ? 2000.0f : 3.0f + static_cast<float>(i % 7);
        points.push_back(MakePoint(Vector3f(x, 0.5f, z)));
    }
    std::vector<std::vector<float>> results;
    for (int workers : {0, 1, 7})
    {
        SCOPED_TRACE(testing::Message() << "workers=" << workers);
        // The run with 0 workers creates no job queue and serves as the reference for the others.
        if (workers > 0)
            CreateJobQueue("Job", "Worker", workers);
        {
            // The inner block ends the manager before the job queue is destroyed.
            FlareManager manager;
            manager.AddCamera(camera);
            for (size_t i = 0; i < points.size(); ++i)
            {
                const int32_t handle = manager.AddFlare(1);
                manager.UpdateFlare(handle, nullptr, points[i], i % 11 == 0, ColorRGBAf(1, 1, 1, 1), 1u, 6u, 1.0f,
                                    0.25f + 0.1f * static_cast<float>(i % 4));
            }
            // 57 flares in jobs of at most 10 make 6 jobs. Three frames let the fades add up: with
            // steps of one second, speed 0.25 reaches 0.75 while 0.35 and above stop at 1, so
            // partial fades are compared too.
            for (int frame = 0; frame < 3; ++frame)
                EXPECT_EQ(manager.UpdateVisibility(camera), 6u);
            const dynamic_array<float>& fades = *manager.GetFades(camera);
            // Copied out, as the fades go away with the manager at the end of the block.
            results.emplace_back(fades.begin(), fades.end());
        }
        if (workers > 0)
            DestroyJobQueue();
    }
    EXPECT_EQ(results[1], results[0]);
    EXPECT_EQ(results[2], results[0]);
    // Some flares came in and some stayed out.
    EXPECT_NE(std::count(results[0].begin(), results[0].end(), 0.0f), 0);
    // Together with the check above, this rules out runs that agree only because every fade is 0
    // or none is.
    EXPECT_NE(std::count(results[0].begin(), results[0].end(), 0.0f), static_cast<long>(results[0].size()));
}

TEST_F(HaloFlareTest, ADirectionalFlareIsSeenWhenTheCameraLooksAgainstItsDirection)
{
    FlareManager manager;
    Camera& camera = MakeCamera("Sun watcher");
    manager.AddCamera(camera);
    // The default camera looks along +z. A light turned half round shines along -z, towards it.
    Transform* towards = MakePoint(Vector3f(40.0f, 0.0f, -30.0f));
    // In x, y, z, w order this is half a turn about y.
    towards->SetRotation(Quaternionf(0.0f, 1.0f, 0.0f, 0.0f));
    // One turned 120 degrees shines along (0.87, 0, -0.5): its sun is far off to the left.
    Transform* aside = MakePoint(Vector3f(0.0f, 0.0f, 0.0f));
    // The y and w parts are the sine and cosine of 60 degrees, half of the turn by 120.
    aside->SetRotation(Quaternionf(0.0f, 0.8660254f, 0.0f, 0.5f));
    const int32_t seen = manager.AddFlare(1);
    const int32_t offView = manager.AddFlare(1);
    manager.UpdateFlare(seen, nullptr, towards, true, ColorRGBAf(1, 1, 1, 1), 1u, 6u, 1.0f, 3.0f);
    manager.UpdateFlare(offView, nullptr, aside, true, ColorRGBAf(1, 1, 1, 1), 1u, 6u, 1.0f, 3.0f);
    manager.UpdateVisibility(camera);
    EXPECT_FLOAT_EQ((*manager.GetFades(camera))[seen], 1.0f) << "wherever the light stands, no depth test";
    EXPECT_FLOAT_EQ((*manager.GetFades(camera))[offView], 0.0f);
    // The entry holds the light's forward direction, -1 in z, and not its position, whose z is
    // -30.
    EXPECT_NEAR(manager.GetEntries()[seen].worldPoint.z, -1.0f, 1e-5f);
}

// Both managers follow a light's Transform through a replacement: the entry takes the new Transform,
// and the interest in the entry's system moves from the old slot's Transform to the new one's.
TEST_F(HaloFlareTest, ALightsHaloAndFlareFollowItsReplacedTransformWithTheirSystemsInterest)
{
    Light& light = MakeLight(Vector3f(0.0f, 0.0f, 4.0f));
    // An empty flare is enough, since UpdateFlare asks only that the reference resolves.
    Flare* flare = Object::Produce<Flare>();
    m_Objects.push_back(flare);
    light.SetDrawHalo(true);
    light.SetFlare(flare);
    ASSERT_NE(light.GetHaloHandle(), 0);
    ASSERT_NE(light.GetFlareHandle(), -1);
    HaloManager& halos = GetHaloManager();
    FlareManager& flares = GetFlareManager();
    // Halo entries have to be searched by handle, while a flare's handle indexes its table
    // directly.
    auto haloEntry = [&]() -> const HaloEntry& {
        return *std::find_if(halos.GetEntries().begin(), halos.GetEntries().end(),
                             [&](const HaloEntry& e) { return e.handle == light.GetHaloHandle(); });
    };
    const FlareEntry& flareEntry = flares.GetEntries()[light.GetFlareHandle()];
    const TransformHierarchySystemHandle haloSystem = halos.GetTransformSystem(kLightHaloSystem);
    const TransformHierarchySystemHandle flareSystem = flares.GetTransformSystem(1);
    ASSERT_GE(haloSystem, 0);
    ASSERT_GE(flareSystem, 0);
    EXPECT_NE(haloSystem, flareSystem) << "each manager registers systems of its own";
    // One past the last valid index, which has to give -1 instead of reading beyond the array.
    EXPECT_EQ(halos.GetTransformSystem(kTransformReplacementSystemCount), -1);
    TransformHierarchyChangeDispatch& dispatch = *GetTransformHierarchyChangeDispatch();
    auto interested = [&](Transform& transform, TransformHierarchySystemHandle system) {
        const TransformAccess access = transform.GetTransformAccess();
        return dispatch.IsSystemInterested(*access.hierarchy, access.index, system);
    };
    Transform& old = *light.GetGameObject().QueryTransform();
    EXPECT_EQ(haloEntry().transform, &old);
    EXPECT_EQ(flareEntry.transform, &old);
    EXPECT_TRUE(interested(old, haloSystem));
    EXPECT_TRUE(interested(old, flareSystem));

    RectTransform* rect = Object::Produce<RectTransform>();
    // The replaced Transform is destroyed here, so old must not be used after this call.
    light.GetGameObject().ReplaceTransform(rect);
    EXPECT_EQ(haloEntry().transform, rect);
    EXPECT_EQ(flares.GetEntries()[light.GetFlareHandle()].transform, rect);
    // The new Transform begins without the old one's interest; the managers' replacement callbacks
    // have to set it again for each system.
    EXPECT_TRUE(interested(*rect, haloSystem));
    EXPECT_TRUE(interested(*rect, flareSystem));

    // Both entries are removed while the Transform is still alive, so its interest can be read
    // afterwards.
    light.SetDrawHalo(false);
    light.SetFlare(nullptr);
    EXPECT_FALSE(interested(*rect, haloSystem)) << "a removed entry leaves no interest behind";
    EXPECT_FALSE(interested(*rect, flareSystem));
}
