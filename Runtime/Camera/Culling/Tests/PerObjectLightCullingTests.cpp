// Per-object light lists (which lights a node lists, in which order, with the off-screen mark, the
// same on 1 and 7 job workers), the forward light blocks made from them (main light, pixel, vertex
// and harmonics lights, border fades, the vertex-lit pass) and the light values and keywords the
// forward passes set from the blocks.
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/Culling/PerObjectLightCulling.h"
#include "Runtime/Camera/RenderLoops/ForwardLights.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/GfxDevice/BuiltinShaderParamIndices.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/LightData/SharedLightData.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace PerObjectLightCullingTests
{
// One light as a test describes it. A default spec is a point light of range 10 and intensity 1 in
// automatic render mode that lights all layers, so a test sets just the fields its case is about.
struct LightSpec
{
    LightType type = LightType::kPoint;
    Vector3f position;
    float range = 10.0f;
    float intensity = 1.0f;
    int32_t renderMode = 0;
    uint32_t cullingMask = 0xFFFFFFFFu;
    LightBakeClass bakeClass = LightBakeClass::kRealtime;
    bool offScreen = false;
};

// Records in the culling order: directional, on-screen spot, point, area, then off-screen ones; the
// counts follow the kinds given.
class LightSet
{
public:
    LightSet() : lights(kMemTempAlloc) {}

    // Appends one light and returns its position in lights.lights, the number that
    // LightEntry::index and the block lists refer to. Nothing is sorted here, so the caller's
    // order decides the indices. hasMainLight is left alone; a test that wants a main light sets
    // it after adding the sun.
    int32_t Add(const LightSpec& spec)
    {
        SharedLightData* record = SharedLightData::Create(kMemTempAlloc);
        record->m_Type = static_cast<int32_t>(spec.type);
        record->m_Range = spec.range;
        record->m_Intensity = spec.intensity;
        // The cone is 30 degrees wide in total, so a spot reaches 15 degrees to either side of its
        // axis. The matrix test relies on this when it expects the cotangent of 15 degrees.
        record->m_SpotAngle = 30.0f;
        Matrix4x4f toWorld, toLight;
        // Both matrices are plain translations, so the light keeps the world axes and a spot or
        // directional light shines along +z. The toLight matrix has to stay the inverse of
        // toWorld, hence the negated position.
        toWorld.SetTranslate(spec.position);
        toLight.SetTranslate(-spec.position);
        record->UpdateMatrices(toWorld, toLight);
        // Precalc comes after the type, range, intensity, angle and matrices are filled in, so
        // that whatever it derives matches this light and not a blank record.
        record->Precalc(false);
        ActiveLight active;
        active.light = record;
        active.type = spec.type;
        active.position = spec.position;
        active.range = spec.range;
        active.luminanceIntensity = spec.intensity;
        active.renderMode = spec.renderMode;
        active.cullingMask = spec.cullingMask;
        active.bakeClass = spec.bakeClass;
        active.isOnScreen = !spec.offScreen;
        active.isOffScreen = spec.offScreen;
        const float infinity = INFINITY;
        // A directional light has no position to cull by, so its box is infinite and no node can
        // lie outside it.
        active.bounds = spec.type == LightType::kDirectional
                            ? AABB(Vector3f(0, 0, 0), Vector3f(infinity, infinity, infinity))
                            : AABB(spec.position, Vector3f(spec.range, spec.range, spec.range));
        lights.Append(active);
        // Drops the reference from Create once the entry has been appended. Tests go on reading
        // the record through lights.lights[i].light, so this must not move above Append.
        record->Release();
        // Whatever is neither spot nor point counts as area, which covers rectangles. A
        // directional light gets this value too, but the first branch below takes it before kind
        // is used.
        const int kind = spec.type == LightType::kSpot ? kActiveLightSpot
                         : spec.type == LightType::kPoint ? kActiveLightPoint
                                                          : kActiveLightArea;
        if (spec.type == LightType::kDirectional)
            ++lights.directionalCount;
        else if (spec.offScreen)
            ++lights.offScreenCounts[kind];
        else
            ++lights.onScreenCounts[kind];
        return static_cast<int32_t>(lights.lights.size()) - 1;
    }

    ActiveLights lights;
};

// Builds a node whose world box is centred on position; extent is half the box's size, so the
// default 0.5 gives a unit cube. At z = 5 it spans 4.5 to 5.5.
RenderNode NodeAt(const Vector3f& position, float extent = 0.5f, uint32_t layer = 0)
{
    RenderNode node{};
    node.localToWorld.SetTranslate(position);
    node.worldAABB = AABB(position, Vector3f(extent, extent, extent));
    node.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(extent, extent, extent));
    // Both lightmap indices are set to the no-lightmap value because the zero left by the braces
    // would be an ordinary index. A test that needs a lightmapped node overwrites lightmapIndex.
    node.lightmapIndex = kNoLightmapIndex;
    node.realtimeLightmapIndex = kNoLightmapIndex;
    node.layer = layer;
    return node;
}

// Culls a single node directly on the calling thread, without jobs, and returns the light indices
// in list order. The off-screen mark is handed back just when the caller passes a pointer for it.
std::vector<int32_t> Listed(const LightSet& set, const RenderNode& node, bool* offScreen = nullptr)
{
    dynamic_array<LightEntry> list(kMemTempAlloc);
    const bool hasOffScreen = PerObjectLightCulling::CullNodeLights(set.lights, node, list);
    if (offScreen != nullptr)
        *offScreen = hasOffScreen;
    std::vector<int32_t> indices;
    for (const LightEntry& entry : list)
        indices.push_back(entry.index);
    return indices;
}

class PerObjectLightCullingTest : public CameraTest
{
};

TEST_F(PerObjectLightCullingTest, ANodeListsOnlyTheLightsThatCanReachItHighestImportanceFirst)
{
    struct Case
    {
        const char* name;
        LightSpec light;
        RenderNode node;
        bool listed;
    };
    RenderNode lightmapped = NodeAt(Vector3f(0, 0, 5));
    lightmapped.lightmapIndex = 3;
    LightSpec excluded;
    // Clears bit 9 and keeps the rest, so the light skips layer 9 and still reaches layer 8; the
    // two mask cases differ in nothing but the node's layer.
    excluded.cullingMask = ~(1u << 9);
    LightSpec mixed;
    mixed.bakeClass = LightBakeClass::kSubtractive;
    LightSpec spotAhead;
    spotAhead.type = LightType::kSpot;
    // The distances make one test decide each case. With range 10, the box at z = 12 starts at
    // 11.5 and is out of reach. At z = 5 the spot's cone is about 5 x tan 15 = 1.3 wide to each
    // side, while the box at x = 4 starts at 3.5; its centre is 6.4 from the light, so the range
    // alone would have let it in.
    const Case cases[] = {
        {"a point light in range", LightSpec(), NodeAt(Vector3f(0, 0, 5)), true},
        {"a point light out of range", LightSpec(), NodeAt(Vector3f(0, 0, 12)), false},
        {"a layer the culling mask excludes", excluded, NodeAt(Vector3f(0, 0, 5), 0.5f, 9), false},
        {"the same mask on another layer", excluded, NodeAt(Vector3f(0, 0, 5), 0.5f, 8), true},
        {"a mixed light on a lightmapped node", mixed, lightmapped, false},
        {"a realtime light on a lightmapped node", LightSpec(), lightmapped, true},
        {"a spot light's cone ahead", spotAhead, NodeAt(Vector3f(0, 0, 5)), true},
        {"beside the spot light's cone", spotAhead, NodeAt(Vector3f(4, 0, 5)), false},
        {"behind the spot light", spotAhead, NodeAt(Vector3f(0, 0, -5)), false},
    };
    for (const Case& c : cases)
    {
        LightSet set;
        set.Add(c.light);
        EXPECT_EQ(Listed(set, c.node).size(), c.listed ? 1u : 0u) << c.name;
    }
}

TEST_F(PerObjectLightCullingTest, ImportanceOrdersTheListAndRenderModesOverrideDistance)
{
    LightSet set;
    LightSpec nearAuto, farImportant, nearest, notImportant, sun;
    nearAuto.position = Vector3f(0, 0, 1);
    farImportant.position = Vector3f(0, 0, 9);
    farImportant.renderMode = static_cast<int32_t>(LightRenderMode::kImportant);
    nearest.position = Vector3f(0, 0, 0);
    notImportant.position = Vector3f(0, 0, 0);
    notImportant.renderMode = static_cast<int32_t>(LightRenderMode::kNotImportant);
    sun.type = LightType::kDirectional;
    sun.intensity = 0.5f;
    const int32_t s = set.Add(sun);
    const int32_t a = set.Add(nearAuto);
    const int32_t b = set.Add(farImportant);
    const int32_t c = set.Add(nearest);
    const int32_t d = set.Add(notImportant);
    const RenderNode node = NodeAt(Vector3f(0, 0, 0));
    // Distances 0 and 1 give c and a importances of 1 and 0.8, and the sun of intensity 0.5
    // follows them. The render modes outweigh all that: b would score about 0.05 at distance 9 but
    // comes first, and d would tie with c but comes last.
    EXPECT_EQ(Listed(set, node), (std::vector<int32_t>{b, c, a, s, d}));

    dynamic_array<LightEntry> list(kMemTempAlloc);
    // Adds light a by itself so that list[0] is certain to be its entry. At distance 1 and range
    // 10 the falloff gives 1 / (1 + 25 x 1 / 100) = 0.8.
    PerObjectLightCulling::AddLight(set.lights, Vector3f(0, 0, 0), a, list);
    EXPECT_FLOAT_EQ(list[0].importance, 1.0f / (1.0f + 25.0f * 1.0f / 100.0f));
    // The bonuses are far larger than the distance-based scores used here, which stay between 0
    // and 1, so a render mode decides before distance does.
    EXPECT_FLOAT_EQ(PerObjectLightCulling::RenderModeBonus(1), 1000.0f);
    EXPECT_FLOAT_EQ(PerObjectLightCulling::RenderModeBonus(2), -1000.0f);
}

TEST_F(PerObjectLightCullingTest, OffScreenLightsAreListedAfterTheTestsAndMarkTheList)
{
    LightSet set;
    LightSpec hidden;
    hidden.offScreen = true;
    hidden.position = Vector3f(0, 0, 3);
    set.Add(LightSpec());
    set.Add(hidden);
    bool offScreen = false;
    EXPECT_EQ(Listed(set, NodeAt(Vector3f(0, 0, 5)), &offScreen).size(), 2u);
    EXPECT_TRUE(offScreen);
    // From z = -8 the first light is 8 away and still reaches the node, but the hidden one at z =
    // 3 is 11 away and its range ends 0.5 short of the box. The mark must then be false: it tells
    // whether the node's own list holds an off-screen light, not whether the set has one.
    EXPECT_EQ(Listed(set, NodeAt(Vector3f(0, 0, -8)), &offScreen).size(), 1u);
    EXPECT_FALSE(offScreen);
}

// A grid of nodes under point and spot lights, listed by Schedule's jobs.
std::vector<int32_t> ScheduledLists(const LightSet& set, const RenderNodeQueue& queue)
{
    PerObjectLightLists lists(kMemTempAlloc);
    JobFence fence;
    PerObjectLightCulling::Schedule(fence, 1, queue, set.lights, lists);
    // The jobs write into lists, so nothing may be read from it before the fence has been synced.
    SyncFence(fence);
    std::vector<int32_t> flat;
    for (size_t n = 0; n < lists.NodeCount(); ++n)
    {
        // Starts each node's run with a negative header, which cannot be mistaken for a light
        // index. Node 3 gives -4, or -100004 when its list has the off-screen mark, so a
        // difference in node borders or marks shows up as well as one in the lights.
        flat.push_back(-1 - static_cast<int32_t>(n) - (lists.HasOffScreenLights(n) ? 100000 : 0));
        for (size_t e = 0; e < lists.Count(n); ++e)
            flat.push_back(lists.Begin(n)[e].index);
    }
    // The total goes last so that the caller can read it with back(). It must also equal the final
    // offset, which closes the last node's run.
    flat.push_back(static_cast<int32_t>(lists.entries.size()));
    EXPECT_EQ(lists.offsets.back(), static_cast<int32_t>(lists.entries.size()));
    return flat;
}

TEST_F(PerObjectLightCullingTest, OneAndSevenJobWorkersGiveEqualLists)
{
    LightSet set;
    for (int i = 0; i < 40; ++i)
    {
        // Ranges run from 2 to 6 over a grid with 3 units between lights, so neighbouring nodes
        // get lists of different lengths. Every fourth light is a spot and every seventh is
        // off-screen, which mixes the marks too.
        LightSpec spec;
        spec.type = i % 4 == 0 ? LightType::kSpot : LightType::kPoint;
        spec.position = Vector3f(static_cast<float>(i % 10) * 3.0f, 0, static_cast<float>(i / 10) * 3.0f);
        spec.range = 2.0f + static_cast<float>(i % 5);
        spec.offScreen = i % 7 == 0;
        set.Add(spec);
    }
    RenderNodeQueue queue(kMemTempAlloc);
    for (int i = 0; i < 300; ++i)
        queue.GetNodeArray().push_back(NodeAt(Vector3f(static_cast<float>(i % 30), 0, static_cast<float>(i / 30))));
    std::vector<int32_t> byWorkers[2];
    const int workerCounts[2] = {1, 7};
    for (int run = 0; run < 2; ++run)
    {
        // No job queue may be left over, or the run would not use the worker count it asks for.
        // The queue is destroyed after ScheduledLists has synced its fence, so no job is still
        // running then.
        ASSERT_EQ(GetJobQueue(), nullptr);
        CreateJobQueue("Job", "Worker", workerCounts[run]);
        byWorkers[run] = ScheduledLists(set, queue);
        DestroyJobQueue();
    }
    // Two empty results would also compare equal. More than 300 entries over 300 nodes means the
    // lists average more than one light per node.
    EXPECT_GT(byWorkers[0].back(), 300);
    EXPECT_EQ(byWorkers[0], byWorkers[1]);
    queue.GetNodeArray().clear();
}

TEST_F(PerObjectLightCullingTest, WithoutNodesOrLightsNoListIsMade)
{
    LightSet set;
    RenderNodeQueue queue(kMemTempAlloc);
    queue.GetNodeArray().push_back(NodeAt(Vector3f(0, 0, 0)));
    PerObjectLightLists lists(kMemTempAlloc);
    JobFence fence;
    PerObjectLightCulling::Schedule(fence, 1, queue, set.lights, lists);
    SyncFence(fence);
    // There is a node but no light. The result is no lists at all, not one empty list, so the
    // count is 0 and not 1.
    EXPECT_EQ(lists.NodeCount(), 0u);
    queue.GetNodeArray().clear();
}

// A light block unpacked for comparison. The main light stays in head.mainLight and is not
// repeated in either vector.
struct Block
{
    ForwardLightBlock head;
    std::vector<int32_t> pixel, vertex;
};

// Runs ForwardLights::Setup on hand-written entries and unpacks the block it appends. Because the
// importances are given by the test, they need not match the lights' distances. The default node
// sits at the origin on layer 0 without a lightmap.
Block SetUpBlock(const LightSet& set, const std::vector<LightEntry>& entries, uint8_t flags, int32_t maxPixelLights,
                 bool hasOffScreen = false, const RenderNode& node = NodeAt(Vector3f(0, 0, 0)))
{
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    buffer.resize_initialized(4, 0); // the block need not start the buffer
    ForwardLights::SetupInput input;
    input.flags = flags;
    input.maxPixelLights = maxPixelLights;
    const size_t offset =
        ForwardLights::Setup(buffer, entries.data(), entries.size(), hasOffScreen, set.lights, node, input);
    EXPECT_EQ(offset, 4u);
    Block out;
    // The pointer is taken after Setup, since growing the buffer may move its storage. The header
    // is copied out rather than read in place because an offset of 4 need not suit its alignment.
    std::memcpy(&out.head, buffer.data() + offset, sizeof(out.head));
    const auto* lights = reinterpret_cast<const int32_t*>(buffer.data() + offset + sizeof(ForwardLightBlock));
    // The indices follow the header directly, pixel lights first and vertex lights behind them;
    // LightCount() is the end of both.
    out.pixel.assign(lights, lights + out.head.pixelLightCount);
    out.vertex.assign(lights + out.head.pixelLightCount, lights + out.head.LightCount());
    EXPECT_EQ(buffer.size(), offset + out.head.ByteSize());
    return out;
}

TEST_F(PerObjectLightCullingTest, TwoPixelLightsOfFourFadeTheSecondIntoTheVertexLights)
{
    LightSet set;
    std::vector<LightEntry> entries;
    const float importance[4] = {4, 3, 2, 1};
    for (int i = 0; i < 4; ++i)
        entries.push_back({set.Add(LightSpec()), importance[i]});
    const Block block = SetUpBlock(set, entries, 0, 2);
    EXPECT_EQ(block.head.mainLight, -1);
    EXPECT_EQ(block.pixel, (std::vector<int32_t>{0, 1}));
    // Light 1 is in both lists on purpose: as the last pixel light it is drawn partly per pixel,
    // and the rest of it per vertex.
    EXPECT_EQ(block.vertex, (std::vector<int32_t>{1, 2, 3}));
    // The blend is how far the last pixel light (3) stands above the next light (2), relative to
    // the pixel light before it (4): 1 / 2.001, about 0.5. The 0.001 keeps the divisor from being
    // zero when importances are equal. As the two lights come closer the blend nears 0, so a swap
    // in rank does not pop.
    EXPECT_FLOAT_EQ(block.head.lastPixelLightBlend, (3.0f - 2.0f) / (4.0f - 2.0f + 0.001f));
    EXPECT_FLOAT_EQ(block.head.lastVertexLightBlend, 1.0f);
}

TEST_F(PerObjectLightCullingTest, LightsBeyondFourVertexLightsAndExtraDirectionalsGoToTheHarmonics)
{
    LightSet set;
    LightSpec sun, otherSun;
    sun.type = otherSun.type = LightType::kDirectional;
    std::vector<LightEntry> entries;
    entries.push_back({set.Add(sun), 50});
    entries.push_back({set.Add(otherSun), 40});
    // Importances run 5000, 3000, 1000, -1000, -3000, so the lights with indices 2 to 5 take the
    // four vertex places and index 6 is left over.
    for (int i = 0; i < 5; ++i)
        entries.push_back({set.Add(LightSpec()), 5000.0f - 1000.0f * static_cast<float>(i) * 2.0f});
    set.lights.hasMainLight = true;
    const Block block = SetUpBlock(set, entries, 0, 0);
    EXPECT_EQ(block.head.mainLight, 0);
    EXPECT_TRUE(block.pixel.empty());
    EXPECT_EQ(block.vertex, (std::vector<int32_t>{2, 3, 4, 5}));
    // The second sun and the fifth point light lit the harmonics.
    SphericalHarmonicsL2 none;
    // The constants of cleared harmonics serve as the baseline for a block that received no
    // harmonics light.
    none.Clear();
    Vector4f empty[kSHVectorCount];
    none.GetShaderConstants(empty);
    EXPECT_NE(std::memcmp(block.head.sh, empty, sizeof(empty)), 0);

    // Lightmapped objects drop them instead.
    const Block lightmapped = SetUpBlock(set, entries, ForwardLightingFlags::kLightmapped, 0);
    EXPECT_TRUE(lightmapped.vertex.empty());
    EXPECT_EQ(std::memcmp(lightmapped.head.sh, empty, sizeof(empty)), 0);
}

TEST_F(PerObjectLightCullingTest, TheVertexLitPassTakesTheFirstEightLightsOffScreenOnesIncluded)
{
    LightSet set;
    std::vector<LightEntry> entries;
    for (int i = 0; i < 10; ++i)
    {
        LightSpec spec;
        spec.offScreen = i == 0;
        entries.push_back({set.Add(spec), 10.0f - static_cast<float>(i)});
    }
    const Block vertexLit = SetUpBlock(set, entries, ForwardLightingFlags::kVertexLit, 0, true);
    // The vertex-lit pass keeps light 0 although it is off-screen, and stops after eight, so
    // lights 8 and 9 are missing.
    EXPECT_EQ(vertexLit.vertex, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(vertexLit.pixel.empty());
    // The forward base pass loses the off-screen light; the eighth pixel light fades into the vertex lights.
    const Block base = SetUpBlock(set, entries, 0, 8, true);
    EXPECT_EQ(base.pixel, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(base.vertex, (std::vector<int32_t>{8, 9}));
    // The pixel lights have importances 9 down to 2 and the next light has 1. The light before the
    // last one has 3, so the blend is (2 - 1) / (3 - 1 + 0.001). The divisor uses that neighbour,
    // not the first pixel light of 9.
    EXPECT_FLOAT_EQ(base.head.lastPixelLightBlend, 1.0f / 2.001f);
}

TEST_F(PerObjectLightCullingTest, PassFlagsLimitThePixelLights)
{
    LightSet set;
    LightSpec sun;
    sun.type = LightType::kDirectional;
    std::vector<LightEntry> entries;
    entries.push_back({set.Add(sun), 3});
    entries.push_back({set.Add(LightSpec()), 2});
    set.lights.hasMainLight = true;
    const Block onlyMain = SetUpBlock(set, entries, ForwardLightingFlags::kNoForwardAdd, 4);
    EXPECT_EQ(onlyMain.head.mainLight, 0);
    EXPECT_TRUE(onlyMain.pixel.empty());
    // Four pixel lights are allowed, but without additive passes nothing could draw them, so the
    // point light becomes a vertex light instead of being lost.
    EXPECT_EQ(onlyMain.vertex, (std::vector<int32_t>{1}));
    const Block noLights = SetUpBlock(set, entries, ForwardLightingFlags::kForwardBaseOnlyDirectional, 4);
    EXPECT_EQ(noLights.head.mainLight, 0);
    // Here the point light is dropped altogether, neither pixel nor vertex, and the main light
    // alone remains.
    EXPECT_EQ(noLights.head.LightCount(), 0);
    // A main light whose mask excludes the object's layer is not its main light.
    set.lights.lights[0].cullingMask = 0;
    // The sun is also left out of the entries, as culling would do for this layer. hasMainLight is
    // still true, so Setup has to check the mask itself.
    EXPECT_EQ(SetUpBlock(set, {entries[1]}, 0, 4).head.mainLight, -1);
}

// Fixture for the values the passes write. The null device draws nothing but keeps the built-in
// parameters, so the tests read them back from it, and keywords and texture properties from
// m_Context.
class ForwardLightValuesTest : public PerObjectLightCullingTest
{
protected:
    void TearDown() override
    {
        // The textures are destroyed before the base class tears down what they were created
        // under.
        for (Texture2D* texture : m_Textures)
            DestroySingleObject(texture);
        PerObjectLightCullingTest::TearDown();
    }
    Texture2D& MakeTexture()
    {
        Texture2D* texture = Object::Produce<Texture2D>();
        texture->Reset();
        texture->InitTexture(4, 4, kTexFormatRGBA32, 0);
        m_Textures.push_back(texture);
        return *texture;
    }
    uint32_t BoundLightTexture() const
    {
        const ShaderTextureProperty* bound =
            m_Context.properties.GetTextureProperty(FastPropertyName::ToID("_LightTexture0"));
        return bound != nullptr ? bound->textureID : 0;
    }
    // Collects all the light-type keywords that are on, not just the expected one, so a keyword
    // left on beside the right one is noticed.
    std::vector<const char*> TypeKeywords() const
    {
        const std::pair<int32_t, const char*> keywords[] = {{kKeywordSpot, "SPOT"},
                                                            {kKeywordDirectional, "DIRECTIONAL"},
                                                            {kKeywordDirectionalCookie, "DIRECTIONAL_COOKIE"},
                                                            {kKeywordPoint, "POINT"},
                                                            {kKeywordPointCookie, "POINT_COOKIE"}};
        std::vector<const char*> on;
        for (const auto& keyword : keywords)
            if (m_Context.keywords.IsEnabled(keyword.first))
                on.push_back(keyword.second);
        return on;
    }

    GfxDeviceNull m_Device{kGfxRendererNull};
    ShaderPassContext m_Context;
    std::vector<Texture2D*> m_Textures;
};

TEST_F(ForwardLightValuesTest, EachLightTypeTurnsOnItsOneKeywordAndBindsItsTexture)
{
    Texture2D& spotCookie = MakeTexture();
    Texture2D& pointTexture = MakeTexture();
    Texture2D& ownCookie = MakeTexture();
    const ForwardLights::LightDefaultTextures defaults{&spotCookie, &pointTexture};
    struct Case
    {
        LightType type;
        bool cookie;
        const char* keyword;
        uint32_t texture; // 0: none bound
        bool matrix;
    };
    // Without a cookie, a spot or point light falls back to its default texture, while a
    // directional light binds none and needs no matrix. A cookie replaces the texture, and for the
    // directional light it also brings in the matrix. The rectangle light turns on no keyword.
    const Case cases[] = {
        {LightType::kSpot, false, "SPOT", spotCookie.GetTextureID().m_ID, true},
        {LightType::kSpot, true, "SPOT", ownCookie.GetTextureID().m_ID, true},
        {LightType::kDirectional, false, "DIRECTIONAL", 0, false},
        {LightType::kDirectional, true, "DIRECTIONAL_COOKIE", ownCookie.GetTextureID().m_ID, true},
        {LightType::kPoint, false, "POINT", pointTexture.GetTextureID().m_ID, true},
        {LightType::kPoint, true, "POINT_COOKIE", ownCookie.GetTextureID().m_ID, true},
        {LightType::kRectangle, false, nullptr, 0, false},
    };
    for (const Case& c : cases)
    {
        // Keywords and properties are reset for each case; otherwise a texture bound by an earlier
        // case would still be found in those that expect none.
        m_Context.keywords = ShaderKeywordSet();
        m_Context.properties.Clear(false);
        LightSet set;
        LightSpec spec;
        spec.type = c.type;
        set.Add(spec);
        ActiveLight& light = set.lights.lights[0];
        light.hasCookie = c.cookie;
        // The cookie's texture is filled in even when hasCookie is false, so those cases show that
        // the flag decides and not the presence of an id.
        light.cookie.binding.textureID = ownCookie.GetTextureID().m_ID;
        light.cookie.binding.dimension = 2;
        // Identity acts as a marker: a light that needs no matrix must leave it untouched, which
        // the comparison below checks byte for byte.
        m_Device.SetBuiltinParamMatrix(kShaderMatWorldToLight, Matrix4x4f::Identity);
        ForwardLights::SetupAdditiveLight(m_Device, light, m_Context, defaults, 0.5f);
        const std::vector<const char*> on = TypeKeywords();
        ASSERT_EQ(on.size(), c.keyword != nullptr ? 1u : 0u) << static_cast<int>(c.type);
        if (c.keyword != nullptr)
        {
            EXPECT_STREQ(on[0], c.keyword);
        }
        EXPECT_EQ(BoundLightTexture(), c.texture) << static_cast<int>(c.type) << " cookie " << c.cookie;
        Matrix4x4f expected;
        EXPECT_EQ(ForwardLights::CalculateLightMatrix(light, expected), c.matrix);
        const Matrix4x4f& written = m_Device.GetBuiltinParamMatrix(kShaderMatWorldToLight);
        EXPECT_EQ(std::memcmp(&written, c.matrix ? &expected : &Matrix4x4f::Identity, sizeof(Matrix4x4f)), 0);
        const Vector4f color = m_Device.GetBuiltinParamVector(kShaderVecLightColor0Forward);
        // The last argument of SetupAdditiveLight, 0.5, scales the light's colour. This is checked
        // for the rectangle light as well.
        EXPECT_FLOAT_EQ(color.x, light.light->GetDisplayColor().r * 0.5f);
    }
}

TEST_F(ForwardLightValuesTest, LightMatricesScaleByRangeAndProjectSpots)
{
    LightSet set;
    LightSpec point, spot;
    point.position = Vector3f(1, 2, 3);
    point.range = 4.0f;
    spot.type = LightType::kSpot;
    spot.range = 8.0f;
    set.Add(point);
    set.Add(spot);
    Matrix4x4f matrix;
    ASSERT_TRUE(ForwardLights::CalculateLightMatrix(set.lights.lights[0], matrix));
    // A point at the light's range along x lands on the unit sphere.
    const Vector3f p = matrix.MultiplyPoint3(Vector3f(5, 2, 3));
    EXPECT_NEAR(p.x, 1.0f, 1e-6f);
    EXPECT_NEAR(p.y, 0.0f, 1e-6f);
    ASSERT_TRUE(ForwardLights::CalculateLightMatrix(set.lights.lights[1], matrix));
    // The spot's bottom row gives w = 2 z / (range x cotangent).
    const float cotangent = set.lights.lights[1].light->m_CotanHalfSpotAngle;
    EXPECT_NEAR(cotangent, 1.0f / std::tan(15.0f * 3.14159265f / 180.0f), 1e-4f);
    // With a cotangent of about 3.73 and range 8 the entry is about 0.067. The zero at (3, 3)
    // makes w depend on depth alone, so it is 0 at the light itself and grows along the cone.
    EXPECT_NEAR(matrix.Get(3, 2), 2.0f / (cotangent * 8.0f), 1e-6f);
    EXPECT_NEAR(matrix.Get(3, 3), 0.0f, 1e-6f);
}

TEST_F(ForwardLightValuesTest, TheBasePassFadesItsFirstVertexLightAndKeepsTheVectorsWithoutVertexLights)
{
    LightSet set;
    LightSpec sun, lamp;
    sun.type = LightType::kDirectional;
    lamp.position = Vector3f(1, 2, 3);
    lamp.range = 5.0f;
    set.Add(sun);
    set.Add(lamp);
    set.lights.hasMainLight = true;
    // A block of the main light and one vertex light after a pixel light faded to 0.25.
    struct
    {
        // Mirrors the layout of a real block: the header, then the light indices, then one
        // occlusion value per light. The order of these members matters because SetupBaseLights
        // receives just the header and finds the rest behind it.
        ForwardLightBlock head;
        int32_t lights[1];
        float occlusion[1];
    } block;
    block.head.mainLight = 0;
    block.head.mainLightFade = 0.5f;
    block.head.vertexLightCount = 1;
    block.head.lastPixelLightBlend = 0.25f;
    block.lights[0] = 1;
    block.occlusion[0] = 0.8f;
    ForwardLights::SetupBaseLights(m_Device, block.head, set.lights, m_Context, {});
    EXPECT_TRUE(m_Context.keywords.IsEnabled(kKeywordVertexLightOn));
    const ColorRGBAf display = set.lights.lights[1].light->GetDisplayColor();
    // The vertex light gets the share that the pixel light gave up, 1 - 0.25 = 0.75, times its
    // occlusion of 0.8, so 0.6 of its colour.
    EXPECT_FLOAT_EQ(m_Device.GetBuiltinParamVector(kShaderVecLightColor0).x, display.r * 0.75f * 0.8f);
    EXPECT_FLOAT_EQ(m_Device.GetBuiltinParamVector(kShaderVecLightColor0 + 1).x, 0.0f);
    // Positions are stored by component: one vector holds the x of all vertex lights and another
    // the z, so the lamp at (1, 2, 3) appears in the .x of both.
    EXPECT_FLOAT_EQ(m_Device.GetBuiltinParamVector(kShaderVec4LightPosX0).x, 1.0f);
    EXPECT_FLOAT_EQ(m_Device.GetBuiltinParamVector(kShaderVec4LightPosZ0).x, 3.0f);
    const Vector4f attenuation = m_Device.GetBuiltinParamVector(kShaderVec4LightAtten0);
    EXPECT_FLOAT_EQ(attenuation.x, 1.0f);
    // The empty second slot has an attenuation of 1 and not 0; it adds no light because its colour
    // is black.
    EXPECT_FLOAT_EQ(attenuation.y, 1.0f);
    EXPECT_EQ(TypeKeywords(), (std::vector<const char*>{"DIRECTIONAL"}));
    // A w of 0 marks a direction instead of a position. The sun shines along +z, so the vector
    // towards it has z = -1.
    EXPECT_FLOAT_EQ(m_Device.GetBuiltinParamVector(kShaderVecWorldSpaceLightPos0).w, 0.0f);
    EXPECT_FLOAT_EQ(m_Device.GetBuiltinParamVector(kShaderVecWorldSpaceLightPos0).z, -1.0f);
    EXPECT_FLOAT_EQ(m_Device.GetBuiltinParamVector(kShaderVecLightColor0Forward).x,
                    set.lights.lights[0].light->GetDisplayColor().r * 0.5f);

    // Without vertex lights or a main light: the keyword off, the vectors as they were, a black main light.
    block.head.mainLight = -1;
    block.head.vertexLightCount = 0;
    // Runs on the same device and context as the first call. The keyword therefore has to be
    // turned off actively, and the old lamp position of 1 must still be there: with the keyword
    // off the vertex light vectors are not rewritten. The main light's values are written even
    // without a main light, or the sun's would remain.
    ForwardLights::SetupBaseLights(m_Device, block.head, set.lights, m_Context, {});
    EXPECT_FALSE(m_Context.keywords.IsEnabled(kKeywordVertexLightOn));
    EXPECT_FLOAT_EQ(m_Device.GetBuiltinParamVector(kShaderVec4LightPosX0).x, 1.0f);
    EXPECT_FLOAT_EQ(m_Device.GetBuiltinParamVector(kShaderVecLightColor0Forward).x, 0.0f);
    EXPECT_FLOAT_EQ(m_Device.GetBuiltinParamVector(kShaderVecWorldSpaceLightPos0).z, 0.0f);
}
} // namespace PerObjectLightCullingTests
