/*
 * Checks the registry of built-in shader parameter names in both directions, name to index and
 * index to name, along with array lengths and concurrent lookups. Finds and array lengths answer
 * only between initialisation and cleanup, which the fixture calls around each of its tests, while
 * names by index are constant. The one test without the fixture drives that lifetime itself.
 * Outputs start from a value other than the index sought, so a find that reports success without
 * writing is caught.
 */
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace BuiltinShaderParamNamesTests
{
using FindFunction = bool (*)(const char*, int32_t*);
using NameFunction = const char* (*)(int32_t);

// The four sets with their sizes, as a table.
struct NameSet
{
    const char* label;
    FindFunction find;
    NameFunction name;
    // Valid indices run from 0 to count - 1.
    int32_t count;
};
// The round-trip and out-of-range tests loop over this table, so a further set is covered by them
// only once it has a row here.
const NameSet kSets[] = {
    {"object matrices", &FindBuiltinObjectMatrixParam, &GetBuiltinObjectMatrixParamName, kShaderObjMatCount},
    {"vectors", &FindBuiltinVectorParam, &GetBuiltinVectorParamName, kShaderVecCount},
    {"matrices", &FindBuiltinMatrixParam, &GetBuiltinMatrixParamName, kShaderMatCount},
    {"textures", &FindBuiltinTexEnvName, &GetBuiltinTexEnvName, kShaderTexEnvCount},
};

// Every test starts from a built registry and leaves none behind.
class BuiltinShaderParamNamesTest : public testing::Test
{
protected:
    void SetUp() override { InitializeBuiltinShaderParamNames(); }
    void TearDown() override { CleanupBuiltinShaderParamNames(); }
};

// The round trip also proves that primary names are unique within a set: if two indices shared a
// name, the find could return only one of them and the other index would fail.
TEST_F(BuiltinShaderParamNamesTest, FindsEveryPrimaryNameAtTheIndexItIsNamedBy)
{
    for (const NameSet& set : kSets)
    {
        SCOPED_TRACE(set.label);
        for (int32_t index = 0; index < set.count; ++index)
        {
            const char* name = set.name(index);
            int32_t found = -7;
            EXPECT_TRUE(set.find(name, &found)) << name;
            EXPECT_EQ(found, index) << name;
        }
    }
}

// Names at the positions the name lists give, one row per numbered position of the lists.
TEST_F(BuiltinShaderParamNamesTest, PlacesTheListedNamesAtTheirFixedIndices)
{
    struct Case
    {
        NameFunction name;
        int32_t index;
        const char* expected;
    };
    // Literal indices pin the order of the lists, and the enum constants beside them pin the enum
    // to the same order: 38 and kShaderVecProjectionParams must give one name, as must 120 and
    // kShaderVecHalfStereoSeparation. The light arrays follow each other in runs of eight,
    // starting at 0, 8, 16 and 24, so quarn_SpotDirection7 is at 16 + 7 = 23. An entry inserted
    // into a list shifts all that follow it and fails the later rows.
    const Case cases[] = {
        {&GetBuiltinObjectMatrixParamName, 0, "quarn_ObjectToWorld"},
        {&GetBuiltinObjectMatrixParamName, 5, "quarn_MatrixVP"},
        {&GetBuiltinVectorParamName, 7, "quarn_LightColor7"},
        {&GetBuiltinVectorParamName, 8, "quarn_LightPosition0"},
        {&GetBuiltinVectorParamName, 23, "quarn_SpotDirection7"},
        {&GetBuiltinVectorParamName, 31, "quarn_LightAtten7"},
        {&GetBuiltinVectorParamName, 32, "quarn_VertexLightParams"},
        {&GetBuiltinVectorParamName, kShaderVecProjectionParams, "_ProjectionParams"},
        {&GetBuiltinVectorParamName, 38, "_ProjectionParams"},
        {&GetBuiltinVectorParamName, 41, "quarn_OrthoParams"},
        {&GetBuiltinVectorParamName, 47, "quarn_ProbesOcclusion"},
        {&GetBuiltinVectorParamName, 51, "_ShadowOffsets3"},
        {&GetBuiltinVectorParamName, 55, "_LightSplitsFar"},
        {&GetBuiltinVectorParamName, 59, "quarn_ShadowSplitSpheres3"},
        {&GetBuiltinVectorParamName, 67, "quarn_DynamicLightmapST"},
        {&GetBuiltinVectorParamName, 74, "quarn_SHC"},
        {&GetBuiltinVectorParamName, 80, "quarn_DeltaTime"},
        {&GetBuiltinVectorParamName, 84, "quarn_4LightAtten0"},
        {&GetBuiltinVectorParamName, 89, "quarn_FogParams"},
        {&GetBuiltinVectorParamName, 95, "quarn_CameraWorldClipPlanes5"},
        {&GetBuiltinVectorParamName, 99, "quarn_IndirectSpecColor"},
        {&GetBuiltinVectorParamName, 107, "quarn_SpecCube1_ProbePosition"},
        {&GetBuiltinVectorParamName, 110, "quarn_BillboardCameraParams"},
        {&GetBuiltinVectorParamName, 113, "quarn_ProbeVolumeParams"},
        {&GetBuiltinVectorParamName, 116, "quarn_LightIndices0"},
        {&GetBuiltinVectorParamName, 120, "quarn_HalfStereoSeparation"},
        {&GetBuiltinVectorParamName, kShaderVecHalfStereoSeparation, "quarn_HalfStereoSeparation"},
        {&GetBuiltinMatrixParamName, kShaderMatProj, "glstate_matrix_projection"},
        {&GetBuiltinMatrixParamName, kShaderMatViewProj, "quarn_MatrixVP"},
        {&GetBuiltinMatrixParamName, kShaderMatWorldToShadow0, "quarn_WorldToShadow0"},
        {&GetBuiltinMatrixParamName, 14, "quarn_GUIClipTextureMatrix"},
        {&GetBuiltinMatrixParamName, 20, "quarn_MatrixPreviousMI"},
        {&GetBuiltinTexEnvName, 0, "white"},
        {&GetBuiltinTexEnvName, 10, "blackCube"},
        {&GetBuiltinTexEnvName, 20, "_DitherMaskLOD2D"},
        {&GetBuiltinTexEnvName, 25, "quarn_ProbeVolumeSH"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.expected << " at " << c.index);
        EXPECT_STREQ(c.name(c.index), c.expected);
    }
}

TEST_F(BuiltinShaderParamNamesTest, FindsAliasesAndArrayNamesAtTheirIndices)
{
    struct Case
    {
        FindFunction find;
        const char* name;
        int32_t index;
    };
    // The bare name of an array finds its first element, and a numbered alias adds its number to
    // that start: glstate_light3_position is 8 + 3 = 11 and _World2Shadow2 is 6 + 2 = 8. The
    // glstate_light rows stop at light 3, although each light array has eight elements. Aliases
    // work in this direction only, since an index gives back its primary name.
    const Case cases[] = {
        {&FindBuiltinObjectMatrixParam, "_Object2World", 0},
        {&FindBuiltinObjectMatrixParam, "_World2Object", 1},
        {&FindBuiltinVectorParam, "glstate_light0_diffuse", 0},
        {&FindBuiltinVectorParam, "glstate_light1_diffuse", 1},
        {&FindBuiltinVectorParam, "glstate_light2_diffuse", 2},
        {&FindBuiltinVectorParam, "glstate_light3_diffuse", 3},
        {&FindBuiltinVectorParam, "glstate_light0_position", 8},
        {&FindBuiltinVectorParam, "glstate_light1_position", 9},
        {&FindBuiltinVectorParam, "glstate_light2_position", 10},
        {&FindBuiltinVectorParam, "glstate_light3_position", 11},
        {&FindBuiltinVectorParam, "glstate_light0_attenuation", 24},
        {&FindBuiltinVectorParam, "glstate_light1_attenuation", 25},
        {&FindBuiltinVectorParam, "glstate_light2_attenuation", 26},
        {&FindBuiltinVectorParam, "glstate_light3_attenuation", 27},
        {&FindBuiltinVectorParam, "glstate_light0_spotDirection", 16},
        {&FindBuiltinVectorParam, "glstate_light1_spotDirection", 17},
        {&FindBuiltinVectorParam, "glstate_light2_spotDirection", 18},
        {&FindBuiltinVectorParam, "glstate_light3_spotDirection", 19},
        {&FindBuiltinVectorParam, "quarn_LightColor", 0},
        {&FindBuiltinVectorParam, "quarn_LightPosition", 8},
        {&FindBuiltinVectorParam, "quarn_SpotDirection", 16},
        {&FindBuiltinVectorParam, "quarn_LightAtten", 24},
        {&FindBuiltinVectorParam, "_ShadowOffsets", 48},
        {&FindBuiltinVectorParam, "quarn_ShadowSplitSpheres", 56},
        {&FindBuiltinVectorParam, "quarn_CameraWorldClipPlanes", 90},
        {&FindBuiltinVectorParam, "quarn_LightIndices", 116},
        {&FindBuiltinMatrixParam, "_World2Shadow", 6},
        {&FindBuiltinMatrixParam, "_World2Shadow0", 6},
        {&FindBuiltinMatrixParam, "_World2Shadow1", 7},
        {&FindBuiltinMatrixParam, "_World2Shadow2", 8},
        {&FindBuiltinMatrixParam, "_World2Shadow3", 9},
        {&FindBuiltinMatrixParam, "quarn_World2Shadow", 6},
        {&FindBuiltinMatrixParam, "quarn_World2Shadow0", 6},
        {&FindBuiltinMatrixParam, "quarn_World2Shadow1", 7},
        {&FindBuiltinMatrixParam, "quarn_World2Shadow2", 8},
        {&FindBuiltinMatrixParam, "quarn_World2Shadow3", 9},
        {&FindBuiltinMatrixParam, "_WorldToCamera", 4},
        {&FindBuiltinMatrixParam, "_CameraToWorld", 5},
        {&FindBuiltinMatrixParam, "_GUIClipTextureMatrix", 14},
        {&FindBuiltinMatrixParam, "_LightMatrix0", 15},
        {&FindBuiltinMatrixParam, "_Projector", 11},
        {&FindBuiltinMatrixParam, "_ProjectorDistance", 12},
        {&FindBuiltinMatrixParam, "_ProjectorClip", 13},
        {&FindBuiltinMatrixParam, "quarn_WorldToShadow", 6},
        // A name in two sets has each set's index.
        {&FindBuiltinObjectMatrixParam, "glstate_matrix_projection", 4},
        {&FindBuiltinMatrixParam, "glstate_matrix_projection", 0},
        {&FindBuiltinVectorParam, "quarn_LightColor3", 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Reset for each row, so an index left over from the row before cannot pass for a fresh
        // answer.
        int32_t index = -7;
        EXPECT_TRUE(c.find(c.name, &index));
        EXPECT_EQ(index, c.index);
        EXPECT_TRUE(c.find(c.name, nullptr)); // a null output gives only the answer
    }
}

TEST_F(BuiltinShaderParamNamesTest, MissesOtherNamesAndLeavesTheOutputUntouched)
{
    struct Case
    {
        FindFunction find;
        const char* name;
    };
    // Near misses around real names: one character short, one too many, one element past an array,
    // and names that sort outside the whole set. They catch a search that compares only a prefix
    // or runs off either end. Names that belong to another set must miss too, because each find
    // answers for its own set alone.
    const Case cases[] = {
        {&FindBuiltinTexEnvName, "White"},          // case-sensitive
        {&FindBuiltinMatrixParam, "_Object2World"}, // an object-matrix alias only
        {&FindBuiltinVectorParam, "glstate_matrix_projection"},
        {&FindBuiltinVectorParam, "quarn_LightColor8"},  // past the array
        {&FindBuiltinVectorParam, "quarn_LightColo"},    // a prefix of names
        {&FindBuiltinVectorParam, "quarn_LightColor0x"}, // a name as prefix
        {&FindBuiltinVectorParam, ""},
        {&FindBuiltinVectorParam, nullptr},
        {&FindBuiltinVectorParam, "zzz"}, // after every name
        {&FindBuiltinVectorParam, "AAA"}, // before every name
        {&FindBuiltinTexEnvName, "glstate_light0_position"},
        {&FindBuiltinObjectMatrixParam, "quarn_WorldToShadow"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name != nullptr ? c.name : "(null)");
        int32_t index = 12345;
        EXPECT_FALSE(c.find(c.name, &index));
        // A miss must not write, so a default that the caller stored beforehand stays in force.
        EXPECT_EQ(index, 12345);
        // A null output has to be accepted on the miss path as well as on the hit path.
        EXPECT_FALSE(c.find(c.name, nullptr));
    }
}

TEST_F(BuiltinShaderParamNamesTest, NamesIndicesOutsideEachSetNoninitComparedUnsigned)
{
    for (const NameSet& set : kSets)
    {
        SCOPED_TRACE(set.label);
        // The count itself is the first index past the end. Taken as unsigned, -1 becomes
        // 0xFFFFFFFF and INT32_MIN becomes 0x80000000, so one upper bound turns away negative
        // indices as well.
        EXPECT_STREQ(set.name(set.count), "<noninit>");
        EXPECT_STREQ(set.name(-1), "<noninit>");
        EXPECT_STREQ(set.name(INT32_MIN), "<noninit>");
        // Without this check, a function that returned the placeholder for every index would pass
        // the three lines above.
        EXPECT_STRNE(set.name(0), "<noninit>");
    }
    // The literal pins the size of the matrix set. The loop takes its bound from kShaderMatCount
    // and would follow a changed count without failing.
    EXPECT_STREQ(GetBuiltinMatrixParamName(21), "<noninit>");
}

TEST_F(BuiltinShaderParamNamesTest, GivesArrayLengthsAtArraysFirstElementsAndOneElsewhere)
{
    struct Case
    {
        uint16_t (*size)(int32_t);
        int32_t index;
        uint16_t expected;
    };
    // Only the first element of an array gives its length: index 48 starts the four _ShadowOffsets
    // and gives 4, while 49 lies inside them and gives 1. A parameter that is no array gives 1
    // too, so a 1 does not tell a lone value from an inner element. The rows at 120 and 121 fix
    // the end of the vector set.
    const Case cases[] = {
        {&GetBuiltinVectorParamArraySize, 0, 8},
        {&GetBuiltinVectorParamArraySize, 3, 1},
        {&GetBuiltinVectorParamArraySize, 8, 8},
        {&GetBuiltinVectorParamArraySize, 16, 8},
        {&GetBuiltinVectorParamArraySize, 24, 8},
        {&GetBuiltinVectorParamArraySize, 48, 4},
        {&GetBuiltinVectorParamArraySize, 49, 1},
        {&GetBuiltinVectorParamArraySize, 56, 4},
        {&GetBuiltinVectorParamArraySize, 90, 6},
        {&GetBuiltinVectorParamArraySize, 116, 2},
        {&GetBuiltinVectorParamArraySize, 117, 1},
        {&GetBuiltinVectorParamArraySize, 38, 1},
        {&GetBuiltinVectorParamArraySize, 120, 1},
        {&GetBuiltinMatrixParamArraySize, 6, 4},
        {&GetBuiltinMatrixParamArraySize, 7, 1},
        {&GetBuiltinMatrixParamArraySize, 0, 1},
        {&GetBuiltinMatrixParamArraySize, 20, 1},
        // Outside the set: nothing to copy.
        {&GetBuiltinVectorParamArraySize, 121, 0},
        {&GetBuiltinVectorParamArraySize, -1, 0},
        {&GetBuiltinMatrixParamArraySize, 21, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "index " << c.index);
        EXPECT_EQ(c.size(c.index), c.expected);
    }
}

TEST(BuiltinShaderParamNames, MissesEveryNameOutsideItsLifetimeAndBuildsOnce)
{
    // The registry is shared by the whole process, so the test first brings it to the unbuilt
    // state, whatever ran before. This also requires cleanup to accept a registry that was not
    // built.
    CleanupBuiltinShaderParamNames();
    int32_t index = 5;
    EXPECT_FALSE(FindBuiltinVectorParam("_ProjectionParams", &index));
    EXPECT_EQ(index, 5);
    // Array lengths depend on the built registry: index 0 gives 8 while it exists and 0 outside
    // its lifetime, the same answer as for an index outside the set.
    EXPECT_EQ(GetBuiltinVectorParamArraySize(0), 0);
    EXPECT_STREQ(GetBuiltinVectorParamName(38), "_ProjectionParams"); // names by index are constant
    InitializeBuiltinShaderParamNames();
    InitializeBuiltinShaderParamNames(); // a second initialisation keeps the sets
    EXPECT_TRUE(FindBuiltinVectorParam("_ProjectionParams", &index));
    // The variable still held 5 from the miss above, so 38 shows that this find wrote it.
    EXPECT_EQ(index, 38);
    CleanupBuiltinShaderParamNames();
    CleanupBuiltinShaderParamNames();
    EXPECT_FALSE(FindBuiltinVectorParam("_ProjectionParams", nullptr));
}

// Loading threads and the graphics worker look names up at once, without a lock.
TEST_F(BuiltinShaderParamNamesTest, AnswersEightThreadsLookingUpEveryNameAtOnce)
{
    // Filled before the threads start and only read afterwards, so the threads can share both
    // vectors without a lock.
    std::vector<const char*> names;
    std::vector<int32_t> expected;
    for (int32_t i = 0; i < kShaderVecCount; ++i)
    {
        names.push_back(GetBuiltinVectorParamName(i));
        expected.push_back(i);
    }
    std::atomic<int> mismatches{0};
    // Holds the threads at a common start. Without it, the first ones could be done before the
    // last is created, and the lookups would hardly overlap.
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back(
            [&]
            {
                while (!go.load(std::memory_order_acquire))
                    std::this_thread::yield();
                // With 121 vector names, 8 threads and 20 rounds make 8 * 20 * 121 = 19360 passes
                // through the body.
                for (int round = 0; round < 20; ++round)
                    for (size_t i = 0; i < names.size(); ++i)
                    {
                        int32_t index = -1;
                        // Goes from name to index, to array length and back to the name. The order
                        // of the tests matters: a failed or wrong find ends the condition, so the
                        // two calls by index run only with the expected index. Threads count
                        // mismatches in an atomic, and the main thread asserts once at the end.
                        if (!FindBuiltinVectorParam(names[i], &index) || index != expected[i] ||
                            GetBuiltinVectorParamArraySize(index) == 0 ||
                            std::strcmp(GetBuiltinVectorParamName(index), names[i]) != 0)
                            mismatches.fetch_add(1);
                        // Mixes in a find from another set, by an array's bare name instead of a
                        // primary one, so that two sets are read at the same time.
                        int32_t matrix = -1;
                        if (!FindBuiltinMatrixParam("quarn_WorldToShadow", &matrix) || matrix != 6)
                            mismatches.fetch_add(1);
                    }
            });
    go.store(true, std::memory_order_release);
    // The join must come before the count is read: it makes every thread's additions visible and
    // keeps the locals captured by reference alive until no thread uses them.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}
} // namespace BuiltinShaderParamNamesTests
