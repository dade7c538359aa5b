// The render objects of visible render nodes: one per node and material slot, in the opaque or the
// transparent list, with their sort keys; the transparency sort mode a context resolves; and the
// sub-shader a replacement draws with and the soft-vegetation pass rule.
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/LightData/LightKeywords.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderTags.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// What a test reads back of one record.
struct Seen
{
    // Taken from the list that held the record, not from its queue, so a record filed in the wrong
    // list shows up as a mismatch.
    char list; // 'O' opaque, 'T' transparent
    int32_t queue;
    uint32_t subMesh;
    // Is -1 in the rows without a replacement shader, otherwise the index of the replacement's
    // sub-shader that matched.
    int32_t subShader;
    uint32_t sortingKey;
    // Negated, so a smaller value means farther away: -16 is behind -9. A negative fudge can push
    // it above zero.
    float sortDistance;

    // Compares floats exactly. That works because the distances in the table come from small whole
    // numbers, which a float holds without rounding. Since -0.0f equals 0.0f, the sign of a zero
    // distance is not tested.
    bool operator==(const Seen&) const = default;
};

// Lets gtest print the fields when two record vectors differ. It has to stay in the namespace of
// Seen, where argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& out, const Seen& s)
{
    return out << s.list << " queue " << s.queue << " sub-mesh " << s.subMesh << " sub-shader " << s.subShader
               << " sorting " << s.sortingKey << " distance " << s.sortDistance;
}

// Flattens both lists of a built context into one vector, opaque records first and each list in
// its own order. Expected rows must follow that order, with the 'O' rows ahead of the 'T' rows.
std::vector<Seen> Records(const RenderLoopContext& context)
{
    std::vector<Seen> out;
    for (const auto* list : {&context.m_OpaqueObjects, &context.m_TransparentObjects})
        for (const RenderObjectData& o : *list)
            out.push_back(Seen{list == &context.m_OpaqueObjects ? 'O' : 'T', o.queue, o.subMeshIndex, o.subShaderIndex,
                               o.sortingKey, o.sortDistance});
    return out;
}
} // namespace

// Runs one node per row through a fresh context and compares the complete set of records, so a
// surplus record fails a row just as a missing one does. The shaders, materials and the single
// sorting group are made once and shared by the rows.
TEST_F(RenderLoopTest, RenderObjectsFollowTheEdgeCaseTable)
{
    // Rows with a custom queue of -1 rely on these queue names: "Geometry" gives 2000,
    // "Transparent" 3000, and the replacement's "Geometry+100" gives 2100.
    Shader* geometry = MakeShader("Test/Geometry", {{"Geometry", "Opaque"}});
    Shader* transparent = MakeShader("Test/Transparent", {{"Transparent", "Transparent"}});
    // Replacement: an "Opaque" sub-shader with its own queue, a "Transparent" one without.
    Shader* replacement = MakeShader("Test/Replace", {{"Geometry+100", "Opaque"}, {nullptr, "Transparent"}});
    // Has no tag value to match, so under a replacement its slot must yield no record.
    Shader* untagged = MakeShader("Test/Untagged", {{"Geometry", nullptr}});
    SharedMaterialData* opaqueMaterial = MakeMaterial(geometry, 1);
    SharedMaterialData* transparentMaterial = MakeMaterial(transparent, 2);
    SharedMaterialData* untaggedMaterial = MakeMaterial(untagged, 3);
    const int32_t renderType = shadertag::RenderType.id;
    const Vector3f threeAway(0.0f, 0.0f, -3.0f);
    // The only group, so just one index is valid. Its centre lies two units away while the grouped
    // nodes lie three away, which makes the source of a distance visible: -4 comes from the group,
    // -9 from the node.
    m_Scene->sortingGroups.push_back(SortingGroupRecord{AABB(Vector3f(0.0f, 0.0f, -2.0f), Vector3f()), 77u});

    struct Case
    {
        std::string name;
        TestNode node;
        // Null draws with the materials' own shaders; otherwise the row is built with this shader
        // and the render type tag.
        const Shader* replacement;
        // Empty means that the node must leave no record in either list.
        std::vector<Seen> expected;
    };
    // Sub-meshes go by first + min(slot, count - 1) when a count is set: first 5, count 2 and
    // three slots give 5, 6, 6. In the first replacement row, slot 1 drops out and slot 2 still
    // reports sub-mesh 2; its sub-shader names no queue, yet the record gets 2100 and lands in the
    // opaque list. The two group words differ only in bit 12, which moves the index past the
    // single group. With h = distance + fudge, the perspective result is -h * |h|: 3 + 1 gives
    // -16, and 3 - 5 = -2 gives +4.
    const std::vector<Case> cases = {
        {"queue 2500 is opaque, 2501 transparent",
         {.slots = {{opaqueMaterial, 2500}, {opaqueMaterial, 2501}}},
         nullptr,
         {{'O', 2500, 0, -1, 0, -0.0f}, {'T', 2501, 1, -1, 0, -0.0f}}},
        {"custom queue -1 takes the shader's",
         {.slots = {{transparentMaterial, -1}}},
         nullptr,
         {{'T', 3000, 0, -1, 0, -0.0f}}},
        {"a negative custom queue other than -1 also takes the shader's",
         {.slots = {{opaqueMaterial, -7}}},
         nullptr,
         {{'O', 2000, 0, -1, 0, -0.0f}}},
        {"shadows only draws nothing", {.flags = 3u << 6, .slots = {{opaqueMaterial, -1}}}, nullptr, {}},
        {"shadow bit 6 alone draws",
         {.flags = 1u << 6, .slots = {{opaqueMaterial, -1}}},
         nullptr,
         {{'O', 2000, 0, -1, 0, -0.0f}}},
        {"shadow bit 7 alone draws",
         {.flags = 1u << 7, .slots = {{opaqueMaterial, -1}}},
         nullptr,
         {{'O', 2000, 0, -1, 0, -0.0f}}},
        {"sub-mesh count 2 with three slots repeats the last",
         {.firstSubMesh = 5,
          .subMeshCount = 2,
          .slots = {{opaqueMaterial, -1}, {opaqueMaterial, -1}, {opaqueMaterial, -1}}},
         nullptr,
         {{'O', 2000, 5, -1, 0, -0.0f}, {'O', 2000, 6, -1, 0, -0.0f}, {'O', 2000, 6, -1, 0, -0.0f}}},
        {"sub-mesh count 0 uses first + slot",
         {.firstSubMesh = 5, .slots = {{opaqueMaterial, -1}, {opaqueMaterial, -1}, {opaqueMaterial, -1}}},
         nullptr,
         {{'O', 2000, 5, -1, 0, -0.0f}, {'O', 2000, 6, -1, 0, -0.0f}, {'O', 2000, 7, -1, 0, -0.0f}}},
        {"replacement: the tag picks the sub-shader, a slot without a match gives nothing",
         {.slots = {{opaqueMaterial, -1}, {untaggedMaterial, -1}, {transparentMaterial, -1}}},
         replacement,
         {{'O', 2100, 0, 0, 0, -0.0f}, {'O', 2100, 2, 1, 0, -0.0f}}},
        {"replacement: the custom queue still wins",
         {.slots = {{opaqueMaterial, 2600}}},
         replacement,
         {{'T', 2600, 0, 0, 0, -0.0f}}},
        {"a sorting group gives its bounds and word and drops the fudge",
         {.center = threeAway,
          .sortingKey = 5,
          .sortingGroup = 0x00000003u,
          .fudge = 1.0f,
          .slots = {{transparentMaterial, -1}}},
         nullptr,
         {{'T', 3000, 0, -1, 77, -4.0f}}},
        {"a group index beyond the count keeps the node's own",
         {.center = threeAway, .sortingKey = 5, .sortingGroup = 0x00001003u, .slots = {{transparentMaterial, -1}}},
         nullptr,
         {{'T', 3000, 0, -1, 5, -9.0f}}},
        {"perspective fudge 0 is the negated squared distance",
         {.center = threeAway, .slots = {{transparentMaterial, -1}}},
         nullptr,
         {{'T', 3000, 0, -1, 0, -9.0f}}},
        {"perspective fudge 1 three units away",
         {.center = threeAway, .fudge = 1.0f, .slots = {{transparentMaterial, -1}}},
         nullptr,
         {{'T', 3000, 0, -1, 0, -16.0f}}},
        {"perspective fudge -5 follows the sign of h",
         {.center = threeAway, .fudge = -5.0f, .slots = {{transparentMaterial, -1}}},
         nullptr,
         {{'T', 3000, 0, -1, 0, 4.0f}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Emptying the queue and taking a new context keep the nodes and records of the previous
        // row out of this one.
        m_Scene->queue.Clear();
        AddNodes({c.node});
        NewContext();
        // The tag counts only together with a replacement shader, so rows without one pass 0.
        const RenderLoopContext& context = Build(c.replacement, c.replacement != nullptr ? renderType : 0);
        EXPECT_EQ(Records(context), c.expected);
        for (const auto* list : {&context.m_OpaqueObjects, &context.m_TransparentObjects})
            for (const RenderObjectData& o : *list)
                EXPECT_EQ(o.shader, c.replacement != nullptr ? c.replacement : o.shader)
                    << "the replacement shader draws";
    }
}

// Builds one node with two slots, one material plain and the other instanced, and checks how the
// packed keys are put together. The input words have bits set beyond the part each key keeps, so a
// wrong mask or shift changes the result.
TEST_F(RenderLoopTest, RenderObjectsCarryTheirKeysAndSkipExtraNodes)
{
    Shader* geometry = MakeShader("Test/Keys", {{"Geometry", "Opaque"}});
    // The ID is wider than 12 bits on purpose: the key keeps 0xABC and the leading 1 must vanish,
    // as must the 2 of 0x2DEF below.
    SharedMaterialData* plain = MakeMaterial(geometry, 0x1ABC);
    SharedMaterialData* instanced = MakeMaterial(geometry, 0x2DEF, true);
    // The property word is shifted up by one because bit 0 is no part of the key. Shifted back and
    // cut to 20 bits, 0xABCDE5 leaves 0xBCDE5.
    TestNode node{.center = Vector3f(1.0f, 2.0f, -4.0f),
                  .firstSubMesh = 3,
                  .meshWord = 0x12345678u,
                  .customPropertiesFlags = 0xABCDE5u << 1,
                  .nodeValue = 99,
                  .slots = {{plain, -1}, {instanced, -1}}};
    TestNode extra{.slots = {{plain, -1}}};
    // The first node fills two slots and the extra one has a single slot, so a count of 3 below
    // would mean that the extra node was drawn.
    AddNodes({node, extra}, 1);
    const RenderLoopContext& context = Build();
    // Has to be an ASSERT: the next two lines index the list, which would be out of bounds if it
    // came out shorter.
    ASSERT_EQ(context.m_OpaqueObjects.size(), 2u) << "the extra node makes no record";
    const RenderObjectData& a = context.m_OpaqueObjects[0];
    const RenderObjectData& b = context.m_OpaqueObjects[1];
    EXPECT_EQ(a.shader, geometry);
    EXPECT_EQ(a.materialKey, (0xABCu << 20) | 0xBCDE5u) << "12 bits of the ID over bits 1-20 of the hash word";
    EXPECT_EQ(b.materialKey, 0xDEFu << 20) << "instanced materials keep no property bits";
    EXPECT_EQ(a.instancingKey, 0u);
    // The upper half is the low 16 bits of the mesh word 0x12345678. The lower half, 4, equals the
    // first sub-mesh 3 plus slot 1.
    EXPECT_EQ(b.instancingKey, (0x5678u << 16) | 4u);
    EXPECT_EQ(a.materialIndex, 0u);
    // Slot 1 shifted up by one gives 2, and GetMaterialSlot below undoes the shift.
    EXPECT_EQ(b.materialIndex, 2u) << "the slot in bits 1-15";
    EXPECT_EQ(b.GetMaterialSlot(), 1u);
    EXPECT_EQ(a.nodeValue, 99);
    EXPECT_EQ(a.nodeIndex, 0u);
    EXPECT_EQ(a.sortingGroup, kNoSortingGroup);
    EXPECT_FLOAT_EQ(a.viewDepth, 4.0f) << "the negated view-space depth";
    // The negated squared length of the centre, with all three axes counted: 1 + 4 + 16 = 21.
    EXPECT_FLOAT_EQ(a.sortDistance, -21.0f);
}

// Calls CalculateSortDistance directly, without building a queue. The identity camera matrix makes
// world and view positions equal, so the expected numbers can be read off the inputs.
TEST_F(RenderLoopTest, SortDistancesOfTheOrthographicAndAxisModes)
{
    RenderLoopContext& context = NewContext();
    context.m_WorldToCamera = Matrix4x4f::Identity;
    float distance = 0.0f;
    float depth = 0.0f;
    context.m_SortMode = TransparencySortMode::Orthographic;
    CalculateSortDistance(context, Vector3f(7.0f, 1.0f, -3.0f), 0.5f, distance, depth);
    // Only z and the fudge count: -(3 + 0.5) = -3.5. The x of 7 would show up if the full length
    // were used.
    EXPECT_FLOAT_EQ(distance, -3.5f);
    // The depth handed back is the plain view-space z without the fudge. It is negative here,
    // whereas viewDepth in a record carries the opposite sign.
    EXPECT_FLOAT_EQ(depth, -3.0f);
    context.m_SortMode = TransparencySortMode::CustomAxis;
    context.m_SortAxis = Vector3f(0.0f, 1.0f, 0.0f);
    CalculateSortDistance(context, Vector3f(7.0f, 2.0f, -3.0f), 0.5f, distance, depth);
    // The centre projected on the axis is 2, so the result is -(2 + 0.5) = -2.5. The depth still
    // comes from z and ignores the axis.
    EXPECT_FLOAT_EQ(distance, -2.5f);
    EXPECT_FLOAT_EQ(depth, -3.0f);
}

// Checks two separate choices: whether mode and axis come from the camera or from the global
// settings, and what a mode of Default turns into. The axes differ in y, 0 for the camera and 1
// for the global one, so axis.y tells which source was used.
TEST(RenderLoopSortMode, DefaultResolvesByProjectionAndGlobalSettingsWinWhenFollowed)
{
    struct Case
    {
        bool orthographic;
        bool followGlobal;
        TransparencySortMode own;
        TransparencySortMode global;
        TransparencySortMode expected;
        float expectedAxisY;
    };
    using M = TransparencySortMode;
    // The fourth row takes both steps: the global mode is Default, so the orthographic camera
    // decides the mode, while the axis still comes from the global settings. The last row passes
    // 9, a value outside the named modes, and a perspective camera then gets Perspective.
    const Case cases[] = {
        {true, false, M::Default, M::Perspective, M::Orthographic, 0.0f},
        {false, false, M::Default, M::Orthographic, M::Perspective, 0.0f},
        {false, true, M::Orthographic, M::CustomAxis, M::CustomAxis, 1.0f},
        {true, true, M::Perspective, M::Default, M::Orthographic, 1.0f},
        {false, false, M::CustomAxis, M::Perspective, M::CustomAxis, 0.0f},
        {false, false, static_cast<M>(9), M::Perspective, M::Perspective, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "ortho " << c.orthographic << " global " << c.followGlobal << " own "
                                        << static_cast<int>(c.own));
        RenderLoopCameraState camera;
        camera.orthographic = c.orthographic;
        camera.useGlobalSortSettings = c.followGlobal;
        camera.sortMode = c.own;
        camera.sortAxis = Vector3f(0.0f, 0.0f, 1.0f);
        // Mode and axis are both outputs of the call.
        TransparencySortMode mode = M::Default;
        Vector3f axis;
        ResolveTransparencySort(camera, c.global, Vector3f(0.0f, 1.0f, 0.0f), mode, axis);
        EXPECT_EQ(mode, c.expected);
        EXPECT_EQ(axis.y, c.expectedAxisY);
    }
}

// Covers the lookup in two stages, first with an explicit tag value or the shader's own, then with
// a material whose overrides take precedence over the shader.
TEST_F(RenderLoopTest, ReplacementSubShadersFollowTheTagValueOfTheMaterialOrTheShader)
{
    Shader* geometry = MakeShader("Test/Geometry", {{"Geometry", "Opaque"}});
    Shader* transparent = MakeShader("Test/Transparent", {{"Transparent", "Transparent"}});
    Shader* untagged = MakeShader("Test/Untagged", {{"Geometry", nullptr}});
    Shader* replacement = MakeShader("Test/Replace", {{nullptr, "Opaque"}, {nullptr, "Transparent"}});
    const int32_t renderType = shadertag::RenderType.id;
    const int32_t transparentValue = ShaderTag("Transparent").id;
    struct Case
    {
        const char* name;
        const Shader* shader;
        const Shader* replacement;
        int32_t tag;
        int32_t value;
        int32_t expected;
    };
    // A value of 0 means none was given, so the shader's own value is looked up. A tag of 0 or
    // below skips matching and gives sub-shader 0: the "Transparent" shader gets 0 for tag -1 but
    // 1 for the render type. A result of -1 means nothing matched.
    const Case cases[] = {
        {"no replacement: the shader's active sub-shader", geometry, nullptr, renderType, 0,
         geometry->GetActiveSubShaderIndex()},
        {"a replacement without a tag", geometry, replacement, 0, 0, 0},
        {"a negative tag", transparent, replacement, -1, 0, 0},
        {"the shader's own value picks Opaque", geometry, replacement, renderType, 0, 0},
        {"the shader's own value picks Transparent", transparent, replacement, renderType, 0, 1},
        {"a shader without the tag", untagged, replacement, renderType, 0, -1},
        {"a given value wins over the shader's", geometry, replacement, renderType, transparentValue, 1},
        {"a value no replacement sub-shader has", geometry, replacement, renderType, ShaderTag("Cutout").id, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LightKeywords::FindReplacementSubShader(*c.shader, c.replacement, c.tag, c.value), c.expected)
            << c.name;

    // The material's overrides: a sorted list searched by tag; an absent tag leaves the shader's value.
    SharedMaterialData* material = MakeMaterial(geometry, 1);
    EXPECT_EQ(LightKeywords::GetReplacementSubShaderIndex(*geometry, replacement, renderType, *material), 0);
    // The pushes must stay in ascending tag order because the list is searched as sorted. Both
    // neighbours carry "Opaque", so a search that is off by one entry would give 0 instead of 1.
    material->tagOverrides.push_back({renderType - 1, ShaderTag("Opaque").id});
    material->tagOverrides.push_back({renderType, transparentValue});
    material->tagOverrides.push_back({renderType + 1, ShaderTag("Opaque").id});
    EXPECT_EQ(LightKeywords::GetReplacementSubShaderIndex(*geometry, replacement, renderType, *material), 1);
    EXPECT_EQ(FindReplacementSubShader(*replacement, renderType, *material), 1) << "the render loop's choice";
}

// Marks the second of two passes as soft vegetation, then checks both passes without quality
// settings, at a level without the feature and at one with it. The unmarked pass has to be allowed
// throughout.
TEST_F(RenderLoopTest, SoftVegetationPassesNeedTheQualityLevelsSoftVegetation)
{
    Shader* shader = MakeShader("Test/Vegetation", {{"Geometry", "Opaque"}});
    ShaderLabShader* form = shader->GetShaderLabShader();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->GetActiveSubShader().GetPassCount(), 2);
    // Sets the flag on the shader's own pass, so the shader must belong to this test alone.
    form->GetActiveSubShader().GetPass(1)->m_PassFlags |= kShaderPassFlagSoftVegetation;
    SharedMaterialData* material = MakeMaterial(shader, 1);
    EXPECT_FALSE(LightKeywords::GetSoftVegetationEnabled()) << "no quality settings";
    EXPECT_TRUE(LightKeywords::IsPassAllowedBySoftVegetation(0, *material));
    EXPECT_FALSE(LightKeywords::IsPassAllowedBySoftVegetation(1, *material));

    QualitySettings* quality = Object::Produce<QualitySettings>();
    quality->Reset();
    // The rule reads the settings through the manager context, so they take effect only once
    // registered here.
    SetManagerInContext(kQualitySettingsSlot, quality);
    struct Case
    {
        int32_t level;
        bool softVegetation;
    };
    for (const Case& c : {Case{0, false}, Case{3, true}})
    {
        quality->SetStoredCurrentIndex(c.level);
        // Confirms what the chosen levels are assumed to hold after Reset: level 0 has soft
        // vegetation off and level 3 has it on.
        ASSERT_EQ(quality->GetCurrent().softVegetation, c.softVegetation);
        EXPECT_EQ(LightKeywords::GetSoftVegetationEnabled(), c.softVegetation) << "level " << c.level;
        EXPECT_TRUE(LightKeywords::IsPassAllowedBySoftVegetation(0, *material)) << "level " << c.level;
        EXPECT_EQ(LightKeywords::IsPassAllowedBySoftVegetation(1, *material), c.softVegetation) << "level " << c.level;
    }
    // Cleared before the object is destroyed, so that the context does not keep a pointer to a
    // dead object.
    SetManagerInContext(kQualitySettingsSlot, nullptr);
    DestroySingleObject(quality);
}
