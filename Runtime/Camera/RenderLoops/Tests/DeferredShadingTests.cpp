// The deferred loops' decisions as tables: the layer stencil bits and G-buffer stencil references, the
// G-buffer draw order and its distance sorting, each light's volume, stencil and blend, and the
// reflection probes' box draws and order.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/DeferredLighting.h"
#include "Runtime/Camera/RenderLoops/DeferredReflections.h"
#include "Runtime/Camera/RenderLoops/DeferredShadingRenderLoop.h"
#include "Runtime/Camera/RenderNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

namespace
{
// Builds a node from just the three inputs the stencil choice is tried with. probeMode is the raw
// light probe usage value, which the function shifts into its place in rendererFlags.
RenderNode MakeNode(uint16_t lightmapIndex, uint32_t probeMode, uint32_t layer)
{
    RenderNode node;
    // Zeroing has to come before the assignments below, or it would wipe them. It gives the fields
    // not named here a fixed value, so a table row cannot depend on stack contents.
    std::memset(static_cast<void*>(&node), 0, sizeof(node));
    node.lightmapIndex = lightmapIndex;
    // Zero is a real lightmap index, so the cleared field must be set to the "none" value
    // explicitly.
    node.realtimeLightmapIndex = kNoLightmapIndex;
    node.rendererFlags = probeMode << RendererFlags::kLightProbeUsageShift;
    node.layer = layer;
    return node;
}
} // namespace

// Bits are handed out in ascending layer order, starting at bit 3 and ending at bit 0. With layers
// 1, 3, 4, 8 and 20 in the mask, layer 1 gets bit 3, layer 8 gets bit 0 and layer 20 gets -1.
TEST(DeferredShadingStencil, LayersExcludedByLightsGetTheFirstFourBitsDownwards)
{
    struct Case
    {
        const char* what;
        uint32_t mask;
        std::vector<std::pair<int, int>> bits; // layer, bit
        // Counts the layers in the mask, not the bits given out: five layers give 5 although four
        // of them have a bit.
        int32_t count;
    } cases[] = {
        {"no light-culled layer", 0u, {}, 0},
        {"one layer", 1u << 9, {{9, 3}}, 1},
        {"five layers: the fifth gets none", (1u << 1) | (1u << 3) | (1u << 4) | (1u << 8) | (1u << 20),
         {{1, 3}, {3, 2}, {4, 1}, {8, 0}, {20, -1}}, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const LayerStencilBits table = BuildLayerStencilBits(c.mask);
        EXPECT_EQ(table.count, c.count);
        // Counting over all 32 layers catches a bit given to a layer that the row does not list,
        // which the per-layer comparison below would miss.
        int assigned = 0;
        for (int layer = 0; layer < 32; ++layer)
            assigned += table.bits[layer] >= 0 ? 1 : 0;
        int expectedAssigned = 0;
        for (const auto& [layer, bit] : c.bits)
        {
            EXPECT_EQ(table.bits[layer], bit) << "layer " << layer;
            expectedAssigned += bit >= 0 ? 1 : 0;
        }
        EXPECT_EQ(assigned, expectedAssigned);
    }
}

// A layer is excluded as soon as one light's mask lacks it, so the result is the union of the
// masks' complements. A mask of 0 is skipped; counted, it would exclude all 32 layers.
TEST(DeferredShadingStencil, ExcludedLayersAreWhatSomeLightLeavesOut)
{
    struct Case
    {
        const char* what;
        std::vector<uint32_t> masks;
        uint32_t excluded;
    } cases[] = {
        {"no lights", {}, 0u},
        {"lights of every layer", {~0u, ~0u}, 0u},
        {"a light without layer 5", {~0u, ~(1u << 5)}, 1u << 5},
        {"a mask of no layer counts for nothing", {0u, ~(1u << 2)}, 1u << 2},
        {"two lights leaving out different layers", {~(1u << 1), ~(1u << 7)}, (1u << 1) | (1u << 7)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeExcludedLayerMask(c.masks.data(), c.masks.size()), c.excluded) << c.what;
}

// The reference is a sum: 128 for a covered pixel, 64 more when the object is neither lightmapped
// nor using blended probes, plus the bit of its excluded layer. An object without a lightmap on
// layer 2 gets 128 + 64 + 8 = 200.
TEST(DeferredShadingStencil, GBufferReferencesMarkCoverageLightingKindAndLayer)
{
    // Layer 2 receives bit 3 (value 8) and layer 6 bit 2 (value 4); the layer rows below rely on
    // these two values.
    const LayerStencilBits layers = BuildLayerStencilBits((1u << 2) | (1u << 6));
    struct Case
    {
        const char* what;
        RenderNode node;
        uint32_t reference;
    } cases[] = {
        {"lightmapped", MakeNode(3, 0, 0), 128},
        {"not lightmapped, probes off", MakeNode(kNoLightmapIndex, 0, 0), 192},
        {"realtime lightmap only, ambient probe", MakeNode(65534, 1, 0), 192},
        {"not lightmapped, blended probes", MakeNode(kNoLightmapIndex, 2, 0), 128},
        {"on the first excluded layer", MakeNode(kNoLightmapIndex, 0, 2), 192 | 8},
        {"lightmapped on the second excluded layer", MakeNode(0, 0, 6), 128 | 4},
        {"on a layer every light lights", MakeNode(3, 0, 4), 128},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetGBufferStencilReference(c.node, layers), c.reference) << c.what;
}

// Hidden surface removal matters in Default mode, where it turns distance sorting off. FrontToBack
// sorts by distance with or without it.
TEST(DeferredShadingSort, DistanceSortsOnlyWhereTheSortModeAsks)
{
    struct Case
    {
        OpaqueSortMode mode;
        bool hiddenSurfaceRemoval;
        bool sorts;
    } cases[] = {{OpaqueSortMode::Default, false, true},        {OpaqueSortMode::Default, true, false},
                 {OpaqueSortMode::FrontToBack, true, true},     {OpaqueSortMode::FrontToBack, false, true},
                 {OpaqueSortMode::NoDistanceSort, false, false}};
    for (const Case& c : cases)
        EXPECT_EQ(DeferredSortsByDistance(c.mode, c.hiddenSurfaceRemoval), c.sorts)
            << "mode " << static_cast<int32_t>(c.mode) << " removal " << c.hiddenSurfaceRemoval;
}

TEST(DeferredShadingSort, WithoutDistanceSortingEqualObjectsKeepMaterialOrder)
{
    // The three nodes are identical, so differences in the order can come only from the object
    // data set below.
    std::vector<RenderNode> nodes(3, MakeNode(kNoLightmapIndex, 0, 0));
    std::vector<RenderObjectData> objects(3);
    for (size_t i = 0; i < objects.size(); ++i)
    {
        std::memset(static_cast<void*>(&objects[i]), 0, sizeof(RenderObjectData));
        objects[i].nodeIndex = static_cast<uint32_t>(i);
        objects[i].queue = 2000;
    }
    // Far with material 1, near with material 3, middle with material 2 (the top bytes differ).
    objects[0].sortDistance = -1000.0f;
    objects[0].materialKey = 1;
    objects[1].sortDistance = -0.001f;
    objects[1].materialKey = 3;
    objects[2].sortDistance = -1.0f;
    objects[2].materialKey = 2;
    // The lambda reads objects by reference at each call, so the queue change made further down
    // takes effect in the last order(false). It sorts indices and leaves objects untouched.
    auto order = [&](bool byDistance) {
        std::vector<uint32_t> indices(objects.size());
        std::iota(indices.begin(), indices.end(), 0u);
        std::sort(indices.begin(), indices.end(), DeferredObjectSorter{objects.data(), nodes.data(), byDistance});
        return indices;
    };
    EXPECT_EQ(order(false), (std::vector<uint32_t>{0, 2, 1})) << "material keys ascending";
    // The floats -1000, -0.001 and -1 begin with the bytes 0xC4, 0xBA and 0xBF. This check asks
    // only that the order differs from the material order, not which object comes first.
    const std::vector<uint32_t> byDistance = order(true);
    EXPECT_NE(byDistance, order(false)) << "the distance's top byte goes first";
    // A queue difference beats everything after the sorting key.
    objects[1].queue = 1000;
    // Object 1 has the highest material key, 3, and was last before; its lower queue, 1000 against
    // 2000, now brings it to the front.
    EXPECT_EQ(order(false).front(), 1u);
}

// Crossing both planes, or being directional, gives a full quad. Crossing only the near plane
// means drawing the volume from inside, and crossing only the far plane means drawing it from
// outside without marking. A volume that crosses neither is marked first, provided the light is
// realtime.
TEST(DeferredLightingChoices, LightVolumesFollowTheClipPlanesAndTheScreenSize)
{
    struct Case
    {
        const char* what;
        LightType type;
        bool crossesNear, crossesFar;
        int32_t bakeMode;
        // Chooses the sphere's detail: 0.1 takes the coarse mesh and 0.5 the fine one. Spots use
        // the pyramid even at 0.9.
        float height;
        LightVolumeKind kind;
        LightVolumeMesh mesh;
        bool marked, fromInside;
    } cases[] = {
        {"directional", LightType::kDirectional, false, false, 0, 1.0f, LightVolumeKind::Quad, LightVolumeMesh::CoarseSphere, false, false},
        {"small point between the planes", LightType::kPoint, false, false, 0, 0.1f, LightVolumeKind::Sphere, LightVolumeMesh::CoarseSphere, true, false},
        {"large point", LightType::kPoint, false, false, 0, 0.5f, LightVolumeKind::Sphere, LightVolumeMesh::FineSphere, true, false},
        {"camera inside the sphere", LightType::kPoint, true, false, 0, 1.0f, LightVolumeKind::Sphere, LightVolumeMesh::FineSphere, false, true},
        {"both planes crossed", LightType::kPoint, true, true, 0, 1.0f, LightVolumeKind::Quad, LightVolumeMesh::CoarseSphere, false, false},
        {"beyond the far plane", LightType::kPoint, false, true, 0, 0.1f, LightVolumeKind::Sphere, LightVolumeMesh::CoarseSphere, false, false},
        {"baked point: no marking", LightType::kPoint, false, false, 1, 0.1f, LightVolumeKind::Sphere, LightVolumeMesh::CoarseSphere, false, false},
        {"spot", LightType::kSpot, false, false, 0, 0.9f, LightVolumeKind::Pyramid, LightVolumeMesh::Pyramid, true, false},
        {"spot around the camera", LightType::kSpot, true, false, 0, 0.9f, LightVolumeKind::Pyramid, LightVolumeMesh::Pyramid, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const LightVolumeChoice choice = ChooseLightVolume(c.type, c.crossesNear, c.crossesFar, c.bakeMode, c.height);
        EXPECT_EQ(choice.kind, c.kind);
        // A quad uses no volume mesh, so the mesh written in the quad rows is a filler and is not
        // compared.
        if (c.kind != LightVolumeKind::Quad)
            EXPECT_EQ(choice.mesh, c.mesh);
        EXPECT_EQ(choice.marked, c.marked);
        EXPECT_EQ(choice.fromInside, c.fromInside);
    }
}

// The reference holds the bits a pixel must have: 128 for coverage, 64 more for a baked light, 16
// more for a marked volume. Excluded layer bits go into the read mask alone, so they must be zero
// in the pixel. With 0x5 left out the read mask is 133: a pixel of 132 reads as 132, not 128, and
// is rejected, while one of 136 reads as 128 and is lit.
TEST(DeferredLightingChoices, LightStencilsKeepLightsToTheirPixels)
{
    struct Case
    {
        const char* what;
        int32_t bakeMode;
        uint32_t excluded;
        bool marked;
        // A marked draw writes through mask 16 only, so clearing the mark leaves the coverage,
        // lighting and layer bits intact for the lights that follow.
        uint32_t reference, readMask, writeMask;
        uint8_t passOp;
    } cases[] = {
        {"realtime light of every layer", 0, 0, false, 128, 128, 255, 0},
        {"baked light: not lightmapped pixels only", 1, 0, false, 192, 192, 255, 0},
        {"layers left out", 0, 0x5, false, 128, 128 | 0x5, 255, 0},
        {"marked volume clears its mark", 0, 0, true, 144, 144, 16, 1},
        {"marked with layers left out", 0, 0x2, true, 144, 144 | 0x2, 16, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const LightStencil stencil = GetLightDrawStencil(c.bakeMode, c.excluded, c.marked);
        EXPECT_TRUE(stencil.state.stencilEnable);
        EXPECT_EQ(stencil.reference, c.reference);
        EXPECT_EQ(stencil.state.readMask, c.readMask);
        EXPECT_EQ(stencil.state.writeMask, c.writeMask);
        EXPECT_EQ(stencil.state.front.func, CompareFunction::Equal);
        EXPECT_EQ(stencil.state.back.passOp, c.passOp);
        // The mark is cleared on a depth failure as well as on a pass; a mark left behind would
        // let a later marked light shade pixels outside its own volume.
        EXPECT_EQ(stencil.state.front.depthFailOp, c.passOp);
    }
    // Marking tests nothing when no layers are left out and flips bit 16 where the depth test
    // fails. A second flip at the same pixel restores the bit.
    const LightStencil marking = GetVolumeMarkingStencil(0, 192);
    EXPECT_EQ(marking.reference, 192u);
    EXPECT_EQ(marking.state.writeMask, 16);
    EXPECT_EQ(marking.state.front.func, CompareFunction::Always);
    EXPECT_EQ(marking.state.front.depthFailOp, 5) << "invert";
    // With layers left out, the comparison changes from Always to NotEqual, so the stencil already
    // in the buffer decides which pixels can be marked.
    EXPECT_EQ(GetVolumeMarkingStencil(0x3, 192).state.back.func, CompareFunction::NotEqual);
}

TEST(DeferredLightingChoices, ExcludedBitsAndBlendsFollowTheLightAndTheRange)
{
    const LayerStencilBits layers = BuildLayerStencilBits((1u << 2) | (1u << 6));
    EXPECT_EQ(GetLightStencilExcludeBits(~0u, layers), 0u) << "a light of every layer needs no bits";
    EXPECT_EQ(GetLightStencilExcludeBits(~(1u << 2), layers), 8u);
    EXPECT_EQ(GetLightStencilExcludeBits(~((1u << 2) | (1u << 6)), layers), 12u);
    // Layer 9 was given no bit in the table, so the stencil cannot express this light's exclusion
    // and the result is 0.
    EXPECT_EQ(GetLightStencilExcludeBits(~(1u << 9), layers), 0u) << "a layer without a bit";
    float source = 0.0f, destination = 0.0f;
    GetLightBlend(true, source, destination);
    EXPECT_EQ(source, 1.0f);
    EXPECT_EQ(destination, 1.0f) << "HDR adds";
    // The variables still hold 1 and 1 from the HDR call, so the values 2 and 0 prove that both
    // outputs are written again.
    GetLightBlend(false, source, destination);
    EXPECT_EQ(source, 2.0f);
    EXPECT_EQ(destination, 0.0f) << "LDR multiplies";
}

TEST(DeferredLightingChoices, TheMainLightIsKeptApartToBeDrawnLast)
{
    // Both rounds of the loop share these records, so they are released only after it, one Release
    // for each Create.
    SharedLightData* records[3] = {SharedLightData::Create(kMemTempAlloc), SharedLightData::Create(kMemTempAlloc),
                                   SharedLightData::Create(kMemTempAlloc)};
    for (bool hasMain : {true, false})
    {
        SCOPED_TRACE(hasMain);
        ActiveLights lights(kMemTempAlloc);
        for (SharedLightData* record : records)
        {
            ActiveLight light;
            light.light = record;
            light.isOnScreen = true;
            lights.Append(light);
        }
        lights.hasMainLight = hasMain;
        DeferredLightList list;
        BuildDeferredLightList(list, lights);
        EXPECT_EQ(list.mainLight.light != nullptr, hasMain);
        EXPECT_EQ(list.lights.size(), hasMain ? 2u : 3u);
        // The main light is the first one appended. It leaves the ordinary list, which then holds
        // two entries instead of three.
        if (hasMain)
            EXPECT_EQ(list.mainLight.light->light, records[0]);
        // Without a main light this compares against null, so it also checks that each entry
        // points at a light.
        for (const DeferredLightEntry& entry : list.lights)
            EXPECT_NE(entry.light, list.mainLight.light);
        ReleaseDeferredLightList(list);
    }
    for (SharedLightData* record : records)
        record->Release();
}

// The camera sits at the origin looking along z with planes at 0.3 and 100, so a box's depth range
// is its centre z plus and minus its z extent and blend distance.
TEST(DeferredReflectionsChoices, ProbeBoxesAreDrawnByWhereTheyLieBetweenThePlanes)
{
    const Vector3f camera(0.0f, 0.0f, 0.0f);
    const Vector3f axis(0.0f, 0.0f, 1.0f);
    struct Case
    {
        const char* what;
        Vector3f centre, extents;
        float blend;
        ProbeBoxDraw draw;
        // A blend distance of 0 comes back as 0.001, while larger values pass unchanged.
        float sentBlend;
    } cases[] = {
        {"wholly between the planes", Vector3f(0, 0, 10), Vector3f(1, 1, 1), 0.5f, ProbeBoxDraw::MarkedBox, 0.5f},
        {"around the camera, before the far plane", Vector3f(0, 0, 0), Vector3f(2, 2, 2), 0.0f, ProbeBoxDraw::BackFacesInside, 0.001f},
        {"across both planes", Vector3f(0, 0, 0), Vector3f(200, 200, 200), 1.0f, ProbeBoxDraw::Quad, 1.0f},
        {"past the far plane", Vector3f(0, 0, 99), Vector3f(3, 3, 3), 0.0f, ProbeBoxDraw::FrontFaces, 0.001f},
        {"blend distance reaching the camera", Vector3f(0, 0, 3), Vector3f(1, 1, 1), 2.0f, ProbeBoxDraw::BackFacesInside, 2.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const ProbeBoxFacts facts = GetProbeBoxFacts(c.centre, c.extents, c.blend, camera, axis, 0.3f, 100.0f);
        EXPECT_EQ(facts.draw, c.draw);
        EXPECT_FLOAT_EQ(facts.blendDistance, c.sentBlend);
    }
}

// Importance sorts ascending, then size descending, giving {0, 0.5}, {1, 9}, {1, 4}, {2, 1}. The
// most important probe is therefore drawn after the others.
TEST(DeferredReflectionsChoices, LargerAndLessImportantProbesDrawFirst)
{
    std::vector<ProbeOrderKey> probes = {{2, 1.0f}, {1, 4.0f}, {1, 9.0f}, {0, 0.5f}};
    std::stable_sort(probes.begin(), probes.end(), ReflectionProbeSorter);
    ASSERT_EQ(probes.size(), 4u);
    EXPECT_EQ(probes[0].importance, 0);
    EXPECT_EQ(probes[1].extentsSqrLength, 9.0f) << "of equal importance the larger first";
    EXPECT_EQ(probes[2].extentsSqrLength, 4.0f);
    EXPECT_EQ(probes[3].importance, 2);
}
