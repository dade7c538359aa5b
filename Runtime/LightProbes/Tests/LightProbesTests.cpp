// The light-probe asset: the tetrahedron walk over a set the test bakes (inside, on shared and hull
// faces, outside the hull through the cubic outer cells, the bouncing walk of damaged topology, no
// tetrahedra), the probe-set lookup by hash, the stored form written and read back, assets whose
// arrays disagree refused as they load with one error, the realtime-coefficient hook and the
// "lightProbesChanged" callbacks.
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Camera/Tests/TestRenderer.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/LightProbes/LightProbes.h"
#include "Runtime/LightProbes/Tests/LightProbeTestSupport.h"

#include <cmath>
#include <limits>

using namespace LightProbeTestSupport;

namespace LightProbesTestsLocal
{
// Fixture over one baked bipyramid: cells 0 and 1 are the inner tetrahedra, cells 2 to 7 the outer
// cells on its six hull faces. The walk tests read m_View, a view straight onto m_Data; the asset
// tests copy m_Data into real objects through MakeAsset and Fill.
class LightProbesTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        m_Positions = BipyramidPositions();
        m_Inner = BipyramidTetrahedra();
        m_Data = MakeProbeData(m_Positions, m_Inner);
        // The view borrows m_Data's arrays, so resizing them would leave it dangling. Tests that
        // need damaged data therefore build a set of their own.
        m_View.positions = m_Data.m_Positions.data();
        m_View.hullRays = m_Data.m_Tetrahedralization.m_HullRays.data();
        m_View.tetrahedra = m_Data.m_Tetrahedralization.m_Tetrahedra.data();
        m_View.tetrahedronCount = static_cast<int32_t>(m_Data.m_Tetrahedralization.m_Tetrahedra.size());
        m_View.probeCount = static_cast<int32_t>(m_Positions.size());
    }
    void TearDown() override
    {
        // The assets go while the base fixture is still up, before its own teardown.
        for (LightProbes* probes : m_Assets)
            DestroySingleObject(probes);
        CameraTest::TearDown();
    }
    LightProbes& MakeAsset()
    {
        LightProbes* probes = Object::Produce<LightProbes>();
        probes->Reset();
        // The list holds pointers, so a reference handed out earlier stays good when a later asset
        // makes the list grow.
        m_Assets.push_back(probes);
        return *probes;
    }
    // The five probes in distinct colours.
    void Fill(LightProbes& probes)
    {
        dynamic_array<SphericalHarmonicsL2> coefficients(kMemTempAlloc);
        dynamic_array<LightProbeOcclusion> occlusion(kMemTempAlloc);
        // Probe 3 is (1, 1, 0), so its green constant term, Get(1, 0), is 1; the round-trip test
        // looks for that value.
        MakeConstantProbes({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 1}}, coefficients, occlusion);
        // One record differs from the default, so a reader that merely left default records behind
        // would be noticed. channel[1] stays untouched to show the default -1 surviving as well.
        occlusion[2].lightIndex[0] = 7;
        occlusion[2].occlusion[0] = 0.25f;
        occlusion[2].channel[0] = 1;
        // A failed ASSERT returns from this helper only; the calling test carries on.
        ASSERT_TRUE(probes.SetData(m_Data, coefficients, occlusion));
    }
    // Finds the outer cell on the face a, b, c whatever its winding, or -1. The three must be
    // distinct.
    int32_t OuterCellOf(int32_t a, int32_t b, int32_t c) const
    {
        const auto& cells = m_Data.m_Tetrahedralization.m_Tetrahedra;
        for (size_t i = 0; i < cells.size(); ++i)
        {
            const auto& p = cells[i].probes;
            const int32_t sum = p[0] + p[1] + p[2];
            // With a and b present and the sum right, the third probe must be c: for 0, 1, 3 the
            // sum is 4, and 4 - 0 - 1 leaves 3. The outer-cell check matters because both inner
            // cells also begin with 0, 1, 2.
            if (cells[i].IsOuterCell() && sum == a + b + c &&
                (p[0] == a || p[1] == a || p[2] == a) && (p[0] == b || p[1] == b || p[2] == b))
                return static_cast<int32_t>(i);
        }
        return -1;
    }

    std::vector<Vector3f> m_Positions;
    std::vector<std::array<int32_t, 4>> m_Inner;
    LightProbeData m_Data;
    LightProbeSceneData m_View;
    std::vector<LightProbes*> m_Assets;
};

// The registered callback is a plain function without arguments, so its count lives at file scope.
// Each test that registers it sets the count to zero first and unregisters at the end.
int s_ProbesChangedCount = 0;
void CountProbesChange()
{
    ++s_ProbesChangedCount;
}

void ExpectProbeWeights(const std::vector<float>& actual, const std::vector<float>& expected, float tolerance)
{
    // Stops before the loop could index past the shorter vector.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "probe " << i;
}
} // namespace LightProbesTestsLocal
using namespace LightProbesTestsLocal;

TEST_F(LightProbesTest, TheWalkFindsTheBlendOfEveryPointInsideAndOutsideTheHull)
{
    // A grid through the hull and around it: inside by barycentric weights, outside by the radial
    // projection onto the hull face the point lies beyond, from any start.
    int outside = 0;
    // Carried from point to point: each call starts at the cell where the last one ended and
    // writes back its own. The start is therefore a neighbouring cell along a column and a distant
    // one when z jumps from 6.5 back to 3.5.
    int32_t hint = -1;
    // The limits lie slightly past the last sample so that rounding in the repeated additions does
    // not drop it: 9 by 9 by 7 points.
    for (float x = -1.2f; x <= 1.21f; x += 0.3f)
        for (float y = -1.0f; y <= 1.01f; y += 0.25f)
            for (float z = 3.5f; z <= 6.51f; z += 0.5f)
            {
                const Vector3f p(x, y, z);
                SCOPED_TRACE(testing::Message() << "at " << x << ", " << y << ", " << z << " from " << hint);
                float w[4];
                GetLightProbeInterpolationWeights(m_View, p, hint, w);
                // A point on a face may come out a rounding error below zero.
                for (float weight : w)
                    ASSERT_GE(weight, -1e-4f);
                const bool outer = m_Data.m_Tetrahedralization.m_Tetrahedra[hint].IsOuterCell();
                outside += outer ? 1 : 0;
                // An outer cell has three probes; its fourth index is -1, so the fourth weight
                // must be exactly 0.
                if (outer)
                    EXPECT_EQ(w[3], 0.0f);
                // Compared per probe and not per cell: a point on a shared face may end in either
                // cell, and both give the same probes the same weights.
                ExpectProbeWeights(SpreadWeights(m_Data, hint, w), ExpectedProbeWeights(m_Positions, m_Inner, p), 2e-4f);
            }
    // Keeps the test from passing on a grid that hardly leaves the hull.
    EXPECT_GT(outside, 100);
}

TEST_F(LightProbesTest, TheWalksEdgeCases)
{
    const Vector3f baseCentre = (m_Positions[0] + m_Positions[1] + m_Positions[2]) * (1.0f / 3.0f);
    // The mean of cell 1's four corners, (0, -0.1, 5.25), so each of its weights is a quarter.
    const Vector3f upperCentre = (m_Positions[0] + m_Positions[1] + m_Positions[2] + m_Positions[4]) * 0.25f;
    const int32_t hullCell = OuterCellOf(0, 1, 3);
    // Outer cells follow the two inner ones, so this rejects a lookup that failed (-1) as well as
    // an inner cell.
    ASSERT_GE(hullCell, 2);
    // The hull triangle's first corner: its triple product is exactly 0.
    const Vector3f hullFace = m_Positions[m_Data.m_Tetrahedralization.m_Tetrahedra[hullCell].probes[0]];
    struct Case
    {
        const char* name;
        Vector3f p;
        int32_t start;
        int32_t end;
        float weights[4];
    };
    const float third = 1.0f / 3.0f;
    // In the first two cases cell 0 gives upperCentre a weight of -0.25 for probe 3, since z =
    // 5.25 lies above the base at 5. The walk leaves through the face opposite that probe, and
    // neighbors[3] of cell 0 is cell 1.
    const Case cases[] = {
        {"a first sample (-1) starts at tetrahedron 0", upperCentre, -1, 1, {0.25f, 0.25f, 0.25f, 0.25f}},
        {"an index past the end starts at 0 too", upperCentre, 99, 1, {0.25f, 0.25f, 0.25f, 0.25f}},
        {"the shared face counts as inside with a zero weight", baseCentre, 0, 0, {third, third, third, 0.0f}},
        {"from the other side as well", baseCentre, 1, 1, {third, third, third, 0.0f}},
        {"a hull face's plane takes outer-cell weights", hullFace, hullCell, hullCell, {1.0f, 0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int32_t index = c.start;
        // Nines are no valid result, so a weight the call failed to write shows up.
        float w[4] = {9, 9, 9, 9};
        GetLightProbeInterpolationWeights(m_View, c.p, index, w);
        EXPECT_EQ(index, c.end);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(w[k], c.weights[k], 1e-4f) << "weight " << k;
    }

    // Inside the hull face's plane the outer cell sends the walk back across the face.
    float w[4];
    // Face 0, 1, 3 lies in the plane 2y + z = 4 and upperCentre gives 5.05, on the inner side. The
    // -1 in the fourth place points at neighbors[3], which for an outer cell is the inner cell
    // behind its face.
    EvaluateLightProbeCell(m_View, hullCell, upperCentre, w);
    EXPECT_EQ(w[3], -1.0f);

    // Damaged topology: two cells that name each other across every face. The walk would go back
    // into the cell it left one step before, so it stops there with the negative weights.
    LightProbeData damaged = MakeProbeData(m_Positions, m_Inner);
    // Only the inner cells remain, and their neighbours still name outer cells that are gone; the
    // loop below overwrites all eight entries.
    damaged.m_Tetrahedralization.m_Tetrahedra.resize(2);
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 4; ++k)
            damaged.m_Tetrahedralization.m_Tetrahedra[i].neighbors[k] = 1 - i;
    // Positions and hull rays stay those of the fixture; just the cells are swapped.
    LightProbeSceneData view = m_View;
    view.tetrahedra = damaged.m_Tetrahedralization.m_Tetrahedra.data();
    view.tetrahedronCount = 2;
    int32_t index = 0;
    // In the plane of the shared triangle but far beyond its edge: probe 0 gets a weight of about
    // -2.2, so neither cell contains the point.
    const Vector3f far(3.0f, 0.0f, 5.0f);
    GetLightProbeInterpolationWeights(view, far, index, w);
    EXPECT_EQ(index, 0);
    float expected[4];
    EvaluateLightProbeCell(view, 0, far, expected);
    // Exact equality is meant: the walk's last step and the direct call evaluate the same cell at
    // the same point.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(w[k], expected[k]);
    EXPECT_LT(std::min({w[0], w[1], w[2], w[3]}), 0.0f);

    // No tetrahedra: the weights stay as they were.
    view.tetrahedronCount = 0;
    index = -1;
    float untouched[4] = {7, 7, 7, 7};
    GetLightProbeInterpolationWeights(view, far, index, untouched);
    for (float value : untouched)
        EXPECT_EQ(value, 7.0f);
    // The start of -1 still becomes 0 although there is no cell 0, so the index alone does not
    // tell a caller that a cell was found.
    EXPECT_EQ(index, 0);
}

TEST_F(LightProbesTest, ProbeSetsAreFoundByHashInTheOrderOfBothHalves)
{
    auto hash = [](uint64_t first, uint64_t second) {
        Hash128 h;
        h.halves[0] = first;
        h.halves[1] = second;
        return h;
    };
    LightProbeData data;
    // First half, second half, offset. Three sets share the first half 5, so their order rests on
    // the second: 2, 4, 9 give offsets 10, 20, 30, after the set with first half 1 at offset 0.
    const uint64_t halves[][3] = {{5, 9, 30}, {5, 2, 10}, {1, 7, 0}, {5, 4, 20}};
    for (const auto& h : halves)
    {
        ProbeSetIndex set;
        set.m_Hash = hash(h[0], h[1]);
        set.m_Offset = static_cast<int32_t>(h[2]);
        set.m_Size = 1;
        data.m_ProbeSets.push_back(set);
    }
    ProbeSetLookup lookup(kMemTempAlloc);
    LightProbes::BuildProbeSetLookup(data, lookup);
    ASSERT_EQ(lookup.size(), 4u);
    const int32_t sortedOffsets[] = {0, 10, 20, 30};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(lookup[i].set.m_Offset, sortedOffsets[i]);
    for (const auto& h : halves)
        EXPECT_EQ(LightProbes::FindProbeSetOffset(lookup, hash(h[0], h[1])), static_cast<int32_t>(h[2]));
    // Three ways to miss: between the entries (5, 2) and (5, 4), past the last entry, and in an
    // empty lookup.
    EXPECT_EQ(LightProbes::FindProbeSetOffset(lookup, hash(5, 3)), -1);
    EXPECT_EQ(LightProbes::FindProbeSetOffset(lookup, hash(9, 0)), -1);
    EXPECT_EQ(LightProbes::FindProbeSetOffset(ProbeSetLookup(kMemTempAlloc), hash(1, 7)), -1);
}

TEST_F(LightProbesTest, TheStoredFormReadsBackWhatWasWrittenAndEveryTransferAnnouncesTheChange)
{
    LightProbes& source = MakeAsset();
    Fill(source);
    // Registered after Fill, so the change made by SetData is not counted.
    GetGlobalCallbacks().lightProbesChanged.Register(&CountProbesChange);
    s_ProbesChangedCount = 0;

    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(source, bytes);
    // Writing is a transfer too and announces a change, although the source's data stay the same.
    EXPECT_EQ(s_ProbesChangedCount, 1);
    LightProbes& copy = MakeAsset();
    // The read must consume exactly what was written; a field read in another size or order would
    // end elsewhere.
    EXPECT_EQ(ReadObject(copy, bytes), bytes.size());
    EXPECT_EQ(s_ProbesChangedCount, 2);
    ASSERT_EQ(copy.GetProbeCount(), 5);
    EXPECT_EQ(copy.GetBakedCoefficients()[3].Get(1, 0), 1.0f);
    EXPECT_EQ(copy.GetBakedLightOcclusion()[2].lightIndex[0], 7);
    EXPECT_EQ(copy.GetBakedLightOcclusion()[2].occlusion[0], 0.25f);
    EXPECT_EQ(copy.GetBakedLightOcclusion()[2].channel[0], 1);
    EXPECT_EQ(copy.GetBakedLightOcclusion()[2].channel[1], -1);
    const auto& cells = copy.GetData().m_Tetrahedralization.m_Tetrahedra;
    ASSERT_EQ(cells.size(), m_Data.m_Tetrahedralization.m_Tetrahedra.size());
    for (size_t i = 0; i < cells.size(); ++i)
    {
        // The 32 bytes reach past the four probe indices into what the struct lays out after them,
        // so its member order matters here. Both comparisons are bitwise: floats must come back
        // with the same bits, not merely close.
        EXPECT_EQ(std::memcmp(cells[i].probes, m_Data.m_Tetrahedralization.m_Tetrahedra[i].probes, 32), 0);
        EXPECT_EQ(std::memcmp(cells[i].matrix.m, m_Data.m_Tetrahedralization.m_Tetrahedra[i].matrix.m, 48), 0);
    }

    // The converting reader over the described layout, with the stored names of the Part's records.
    TypeTree tree;
    GenerateObjectTree(copy, tree);
    LightProbes& safe = MakeAsset();
    EXPECT_EQ(SafeReadObject(safe, tree, bytes), bytes.size());
    EXPECT_EQ(safe.GetProbeCount(), 5);
    // A lower bound, as the number of transfers taken by building the tree and by the converting
    // read is left open.
    EXPECT_GE(s_ProbesChangedCount, 4);
    // The callback list is global and would go on calling this function in later tests.
    GetGlobalCallbacks().lightProbesChanged.Unregister(&CountProbesChange);
}

TEST_F(LightProbesTest, AssetsWhoseArraysDisagreeAreRefusedWithOneErrorAndHoldNoProbes)
{
    struct Case
    {
        const char* name;
        // The entries are lambdas without captures, which convert to plain function pointers. They
        // edit the copies they are handed.
        void (*damage)(LightProbeData& data, dynamic_array<SphericalHarmonicsL2>& coefficients);
        const char* text;
    };
    // Each case breaks one thing in an otherwise good set, so the message shows which check caught
    // it. Valid probes are 0 to 4 and valid cells 0 to 7.
    const Case cases[] = {
        {"a tetrahedron names probe 9 of 5",
         [](LightProbeData& d, dynamic_array<SphericalHarmonicsL2>&) { d.m_Tetrahedralization.m_Tetrahedra[1].probes[2] = 9; },
         "a tetrahedron names a probe that does not exist"},
        {"a neighbour past the cells",
         [](LightProbeData& d, dynamic_array<SphericalHarmonicsL2>&) { d.m_Tetrahedralization.m_Tetrahedra[0].neighbors[0] = 100; },
         "a tetrahedron names a neighbour that does not exist"},
        {"four coefficient sets for five probes",
         [](LightProbeData&, dynamic_array<SphericalHarmonicsL2>& c) { c.pop_back(); },
         "its baked coefficient count differs from its probe count"},
        {"a NaN probe position",
         [](LightProbeData& d, dynamic_array<SphericalHarmonicsL2>&) {
             // A single bad component is enough. The cell matrices were computed beforehand and
             // stay finite, so the position itself has to be checked.
             d.m_Positions[3].y = std::numeric_limits<float>::quiet_NaN();
         },
         "a probe position is not a finite number"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LightProbes& source = MakeAsset();
        Fill(source);
        // Built anew for each case so that one case's damage does not carry into the next.
        LightProbeData data = MakeProbeData(m_Positions, m_Inner);
        dynamic_array<SphericalHarmonicsL2> coefficients = source.GetBakedCoefficients();
        c.damage(data, coefficients);
        // Capturing starts once the good source is filled, leaving only the refused asset's
        // messages in the log.
        LogCapture log;
        LightProbes& damaged = MakeAsset();
        EXPECT_FALSE(damaged.SetData(data, coefficients, source.GetBakedLightOcclusion()));
        EXPECT_EQ(CountLogEntries(log, c.text), 1u);
        // Together with the line above: the expected error once and nothing besides it.
        EXPECT_EQ(log.GetEntries().size(), 1u);
        EXPECT_EQ(damaged.GetProbeCount(), 0);
        EXPECT_TRUE(damaged.GetData().m_Tetrahedralization.m_Tetrahedra.empty());
        // The view of a refused asset holds a null pointer instead of one into discarded arrays.
        EXPECT_EQ(damaged.GetSceneData().tetrahedra, nullptr);
    }
}

TEST_F(LightProbesTest, ADamagedStoredAssetIsRefusedAsItLoads)
{
    // The stored bytes of a good asset with probe 9 patched into a tetrahedron's first index.
    LightProbes& source = MakeAsset();
    Fill(source);
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(source, bytes);
    // The first tetrahedron's first index follows the name and the tetrahedron count.
    const uint32_t nameLength = *reinterpret_cast<const uint32_t*>(bytes.data());
    // Four bytes of name length, the name padded to a multiple of four, then four bytes of
    // tetrahedron count. A five-letter name would take 8 bytes and put the index at 4 + 8 + 4 =
    // 16.
    const size_t first = 4 + ((nameLength + 3u) & ~3u) + 4;
    int32_t stored;
    std::memcpy(&stored, bytes.data() + first, 4);
    // Confirms that the offset lands on the expected index before it is overwritten; a changed
    // stored layout fails here and not in a puzzling way further down.
    ASSERT_EQ(stored, m_Inner[0][0]);
    const int32_t bad = 9;
    std::memcpy(bytes.data() + first, &bad, 4);
    LogCapture log;
    LightProbes& loaded = MakeAsset();
    // The refusal does not cut the read short: the whole record is still consumed.
    EXPECT_EQ(ReadObject(loaded, bytes), bytes.size());
    EXPECT_EQ(CountLogEntries(log, "a tetrahedron names a probe that does not exist"), 1u);
    EXPECT_EQ(log.GetEntries().size(), 1u);
    EXPECT_EQ(loaded.GetProbeCount(), 0);
}

TEST_F(LightProbesTest, RealtimeCoefficientsAreTakenOnlyAtTheProbeCount)
{
    LightProbes& probes = MakeAsset();
    Fill(probes);
    GetGlobalCallbacks().lightProbesChanged.Register(&CountProbesChange);
    s_ProbesChangedCount = 0;
    std::vector<SphericalHarmonicsL2> buffer(5);
    buffer[0].Get(0, 0) = 0.5f;
    // Four sets for five probes: ignored, with no callback and nothing attached.
    probes.SetRealtimeCoefficients(buffer.data(), 4);
    EXPECT_EQ(probes.GetRealtimeCoefficients(), nullptr);
    EXPECT_EQ(s_ProbesChangedCount, 0);
    probes.SetRealtimeCoefficients(buffer.data(), 5);
    EXPECT_EQ(probes.GetRealtimeCoefficients(), buffer.data());
    // The scene view exposes the caller's own buffer as floats, starting at the first coefficient;
    // nothing is copied.
    EXPECT_EQ(probes.GetSceneData().realtimeCoefficients, &buffer[0].Get(0, 0));
    EXPECT_EQ(s_ProbesChangedCount, 1);
    // Null detaches even though its count of 0 is not the probe count, and it announces a change
    // as well. It has to come before the vector is freed at the end of the test, because the asset
    // lives on until TearDown.
    probes.SetRealtimeCoefficients(nullptr, 0);
    EXPECT_EQ(probes.GetRealtimeCoefficients(), nullptr);
    EXPECT_EQ(s_ProbesChangedCount, 2);
    GetGlobalCallbacks().lightProbesChanged.Unregister(&CountProbesChange);
}
