// The shape module's settings: the stored form with its ranges and old versions, reseeding, the speed accumulators
// and the region new particles can reach.
#include "Modules/ParticleSystem/Modules/ShapeModule.h"
#include "Modules/ParticleSystem/ParticleSinCos.h"
#include "Modules/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/ParticleSystemState.h"
#include "Runtime/BaseClasses/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/RemapPPtrTransfer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ShapeModuleTestsDetail
{
// The fields of a stored shape module of any version; absent optionals are not stored.
struct StoredShape
{
    // The defaults describe a version 6 cone, for which no upgrade applies. A case therefore names
    // only the fields it is about.
    int32_t version = 6;
    int32_t type = static_cast<int32_t>(ShapeType::Cone);
    std::optional<float> angle{};
    std::optional<float> length{};
    std::optional<float> radiusThickness{};
    std::optional<float> donutRadius{};
    std::optional<int32_t> materialIndex{};
    std::optional<int32_t> uvChannel{};
    std::optional<float> plainRadius{};
    std::optional<float> plainArc{};
    std::optional<float> arcValue{}; // as a parameter
    std::optional<float> boxX{};
    std::optional<float> boxY{};
    std::optional<float> boxZ{};
    std::optional<float> meshScale{};
    std::optional<bool> randomDirection{};

    // Has to match the type name of the real module, since the tree made from this struct is then
    // used to read a ShapeModule.
    static const char* GetTypeString() { return "ShapeModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The version is the one the case asks for, not a fixed one, so the same struct can stand
        // for data of version 2 as well as 6.
        transfer.SetVersion(version);
        bool enabled = true;
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
        transfer.Transfer(type, "type");
        auto optional = [&transfer](auto& field, const char* name) {
            // An empty optional leaves the field out of both the tree and the bytes. The reader
            // then meets a field that is missing, not one that is zero, which is what the cases
            // about defaults need.
            if (field.has_value())
                transfer.Transfer(*field, name);
        };
        optional(angle, "angle");
        optional(length, "length");
        optional(radiusThickness, "radiusThickness");
        optional(donutRadius, "donutRadius");
        optional(materialIndex, "m_MeshMaterialIndex");
        optional(uvChannel, "m_TextureUVChannel");
        optional(plainRadius, "radius");
        optional(plainArc, "arc");
        // Stored under the same name as the plain arc, so a case may set only one of the two. The
        // version 3 case uses the plain number, those from version 4 on use the parameter.
        if (arcValue.has_value())
        {
            MultiModeParameter arc(kMemParticles, true, 0.0f, 360.0f, *arcValue);
            // Loop differs from the Random mode an upgraded plain number ends up with, so a check
            // can tell a parameter that was read from one that was filled in.
            arc.mode = MultiModeParameterMode::Loop;
            transfer.Transfer(arc, "arc");
        }
        optional(boxX, "boxX");
        optional(boxY, "boxY");
        optional(boxZ, "boxZ");
        optional(meshScale, "m_MeshScale");
        optional(randomDirection, "randomDirection");
    }
};

void LoadStored(StoredShape& stored, ShapeModule& module)
{
    // The tree and the bytes come from the same Transfer and so describe each other. The safe read
    // then matches fields by name through the tree; a direct read would expect the module's own
    // layout, which this struct does not have.
    TypeTree tree;
    GenerateValueTree(stored, tree);
    ByteBuffer bytes(kMemTest);
    WriteValue(stored, bytes);
    SafeReadValue(module, tree, bytes);
}

std::vector<std::string> ShapeChildNames(const TypeTree& tree, const char* field)
{
    std::vector<std::string> names;
    // Looks only at the root's direct children for the field and returns the names one level below
    // it, in stored order. An unknown field gives an empty list.
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
    {
        if (std::string(child.Name()) != field)
            continue;
        for (TypeTreeIterator grand = child.Children(); !grand.IsNull(); grand = grand.Next())
            names.emplace_back(grand.Name());
    }
    return names;
}

// Reads only the angle of a stored shape module, unclamped.
struct StoredAngle
{
    // Reading through this struct bypasses the module's range correction, so it shows the number
    // that is really in the bytes.
    float angle = 0.0f;
    static const char* GetTypeString() { return "ShapeModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(angle, "angle"); }
};

void ExpectShapeVector(const Vector3f& actual, const Vector3f& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The settings a parameter has when old data stored just a number, or when an upgrade puts it back
// to its default: random mode, no spread and a constant speed of 1.
void ExpectConstantSpeed(const MultiModeParameter& parameter)
{
    EXPECT_EQ(parameter.mode, MultiModeParameterMode::Random);
    EXPECT_EQ(parameter.spread, 0.0f);
    EXPECT_EQ(parameter.speed.GetState(), MinMaxCurveState::Constant);
    EXPECT_EQ(parameter.speed.GetScalar(), 1.0f);
}
} // namespace ShapeModuleTestsDetail

using namespace ShapeModuleTestsDetail;

TEST(ShapeModule, StoredDataIsKeptInRangeAndOldVersionsAreUpgraded)
{
    struct Case
    {
        const char* name;
        StoredShape stored;
        std::function<void(const ShapeModule&)> check;
    };
    // Out-of-range values go to the nearest limit: type 25 to SpriteRenderer, angle 120 to 90,
    // channel 9 to 7. A donut radius of 0 becomes 0.0001, so it never reaches zero. The remaining
    // cases each pair a version with the one upgrade it needs, and some also check a neighbouring
    // version or type that must be left alone.
    const std::vector<Case> cases = {
        {"type 25", {.type = 25}, [](const ShapeModule& m) { EXPECT_EQ(m.type, ShapeType::SpriteRenderer); }},
        {"type -1", {.type = -1}, [](const ShapeModule& m) { EXPECT_EQ(m.type, ShapeType::Sphere); }},
        {"angle 120", {.angle = 120.0f}, [](const ShapeModule& m) { EXPECT_EQ(m.angle, 90.0f); }},
        {"length -1", {.length = -1.0f}, [](const ShapeModule& m) { EXPECT_EQ(m.length, 0.0f); }},
        {"donut radius 0", {.donutRadius = 0.0f}, [](const ShapeModule& m) { EXPECT_EQ(m.donutRadius, 0.0001f); }},
        {"uv channel 9", {.uvChannel = 9}, [](const ShapeModule& m) { EXPECT_EQ(m.m_TextureUVChannel, 7); }},
        {"material index -1", {.materialIndex = -1}, [](const ShapeModule& m) { EXPECT_EQ(m.m_MeshMaterialIndex, 0); }},
        {"version 3 cone shell",
         {.version = 3, .type = 7, .plainRadius = 2.5f, .plainArc = 90.0f},
         [](const ShapeModule& m) {
             EXPECT_EQ(m.type, ShapeType::Cone);
             EXPECT_EQ(m.radius.value, 2.5f);
             EXPECT_EQ(m.arc.value, 90.0f);
             // Old type 7 was a cone that emitted from its surface. It becomes the ordinary cone,
             // and the difference moves into a thickness of 0.
             EXPECT_EQ(m.radiusThickness, 0.0f);
             ExpectConstantSpeed(m.radius);
             ExpectConstantSpeed(m.arc);
         }},
        {"version 3 without radius or arc",
         {.version = 3, .type = 4, .radiusThickness = 0.5f},
         [](const ShapeModule& m) {
             EXPECT_EQ(m.radius.value, 1.0f);
             EXPECT_EQ(m.arc.value, 360.0f);
             EXPECT_EQ(m.radiusThickness, 0.5f);
         }},
        {"version 4 box",
         {.version = 4, .type = 5, .arcValue = 90.0f, .boxX = 2.0f, .boxZ = 3.0f},
         [](const ShapeModule& m) {
             // The three box sizes move into the scale. The missing boxY counts as 1 and not 0,
             // which would flatten the box.
             ExpectShapeVector(m.m_Scale, Vector3f(2.0f, 1.0f, 3.0f), 0.0f);
             EXPECT_EQ(m.arc.value, 90.0f);
             EXPECT_EQ(m.arc.mode, MultiModeParameterMode::Loop);
         }},
        {"version 4 mesh",
         {.version = 4, .type = 6, .meshScale = 0.5f},
         [](const ShapeModule& m) { ExpectShapeVector(m.m_Scale, Vector3f(0.5f, 0.5f, 0.5f), 0.0f); }},
        {"version 5 sphere",
         {.version = 5, .type = 0, .arcValue = 90.0f},
         [](const ShapeModule& m) {
             // Before version 6 a sphere's stored arc is dropped for the full 360, speed and mode
             // included. The next two cases show the limits of this: a version 5 cone and a
             // version 6 sphere both keep their 90.
             EXPECT_EQ(m.arc.value, 360.0f);
             ExpectConstantSpeed(m.arc);
         }},
        {"version 5 cone", {.version = 5, .type = 4, .arcValue = 90.0f},
         [](const ShapeModule& m) { EXPECT_EQ(m.arc.value, 90.0f); }},
        {"version 6 sphere", {.version = 6, .type = 0, .arcValue = 90.0f},
         [](const ShapeModule& m) { EXPECT_EQ(m.arc.value, 90.0f); }},
        {"version 2 random direction", {.version = 2, .randomDirection = true},
         [](const ShapeModule& m) { EXPECT_EQ(m.randomDirectionAmount, 1.0f); }},
        {"version 2 without random direction", {.version = 2},
         [](const ShapeModule& m) { EXPECT_EQ(m.randomDirectionAmount, 0.0f); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A copy is needed because the cases are const and transferring takes the fields by
        // writable reference.
        StoredShape stored = c.stored;
        ShapeModule module(kMemParticles);
        // Neither 0 nor 1, so both version 2 cases prove that the upgrade wrote the value. Without
        // a stored flag the result has to be 0, not this leftover 0.5.
        module.randomDirectionAmount = 0.5f;
        LoadStored(stored, module);
        c.check(module);
    }
}

TEST(ShapeModule, AWriteStoresTheValueAsItWasAndThenCorrectsItInMemory)
{
    ShapeModule written(kMemParticles);
    written.angle = 100.0f;
    written.radius.value = 3.0f;
    written.arc.mode = MultiModeParameterMode::EvenSpread;
    written.arc.spread = 0.25f;
    written.m_Scale = Vector3f(1.0f, 2.0f, 3.0f);
    // An ID is enough here: the test compares only the number and never loads a texture.
    written.m_Texture = PPtr<Texture2D>(1234);
    ByteBuffer bytes(kMemTest);
    WriteValue(written, bytes);
    // The write itself has corrected the value in memory. The bytes were filled before that, as
    // the separate read of the angle below shows with 100.
    EXPECT_EQ(written.angle, 90.0f);

    TypeTree tree;
    GenerateValueTree(written, tree);
    StoredAngle stored;
    SafeReadValue(stored, tree, bytes);
    EXPECT_EQ(stored.angle, 100.0f);

    ShapeModule read(kMemParticles);
    ReadValue(read, bytes);
    // The bytes still hold 100, so the 90 here comes from the correction on reading, not from the
    // one made after the write.
    EXPECT_EQ(read.angle, 90.0f);
    EXPECT_EQ(read.radius.value, 3.0f);
    EXPECT_EQ(read.arc.mode, MultiModeParameterMode::EvenSpread);
    EXPECT_EQ(read.arc.spread, 0.25f);
    ExpectShapeVector(read.m_Scale, Vector3f(1.0f, 2.0f, 3.0f), 0.0f);
    EXPECT_EQ(read.m_Texture.GetInstanceID(), 1234);
}

TEST(ShapeModule, OnlyRadiusAndArcStoreAValue)
{
    ShapeModule module(kMemParticles);
    TypeTree tree;
    GenerateValueTree(module, tree);
    // The lists are compared in order, so this fixes the stored sequence as well as the names.
    const std::vector<std::string> withValue = {"value", "mode", "spread", "speed"};
    const std::vector<std::string> withoutValue = {"mode", "spread", "speed"};
    EXPECT_EQ(ShapeChildNames(tree, "radius"), withValue);
    EXPECT_EQ(ShapeChildNames(tree, "arc"), withValue);
    EXPECT_EQ(ShapeChildNames(tree, "m_MeshSpawn"), withoutValue);
}

TEST(ShapeModule, RemappingReplacesTheSixReferencesAndKeepsTheRanges)
{
    struct AddThousand : GenerateIDFunctor
    {
        int32_t GenerateInstanceID(int32_t oldInstanceID, FieldMetaFlags) override
        {
            // Zero means no reference and must stay zero. Adding 1000 to it would turn the unset
            // texture below into a reference to something.
            return oldInstanceID == 0 ? 0 : oldInstanceID + 1000;
        }
    } functor;
    ShapeModule module(kMemParticles);
    module.m_Mesh = PPtr<Mesh>(1);
    module.m_MeshRenderer = PPtr<MeshRenderer>(2);
    module.m_SkinnedMeshRenderer = PPtr<SkinnedMeshRenderer>(3);
    module.m_Sprite = PPtr<Sprite>(4);
    module.m_SpriteRenderer = PPtr<SpriteRenderer>(5);
    module.angle = 95.0f;
    RemapPPtrTransfer remap(0, true);
    remap.SetGenerateIDFunctor(&functor);
    remap.Transfer(module, "ShapeModule");
    EXPECT_EQ(module.m_Mesh.GetInstanceID(), 1001);
    EXPECT_EQ(module.m_MeshRenderer.GetInstanceID(), 1002);
    EXPECT_EQ(module.m_SkinnedMeshRenderer.GetInstanceID(), 1003);
    EXPECT_EQ(module.m_Sprite.GetInstanceID(), 1004);
    EXPECT_EQ(module.m_SpriteRenderer.GetInstanceID(), 1005);
    EXPECT_EQ(module.m_Texture.GetInstanceID(), 0);
    // Remapping runs through the module's own Transfer, so the range correction happens here too
    // and 95 becomes 90.
    EXPECT_EQ(module.angle, 90.0f);
}

TEST(ShapeModule, ReseedStartsFourLanesAndClearsTheAccumulatorsWhileResetKeepsTheGenerator)
{
    ShapeModule module(kMemParticles);
    // Until the first Reseed the generator's lanes start from zero.
    for (int lane = 0; lane < RandLanes::kLaneCount; ++lane)
        EXPECT_EQ(module.GetRandom().x[lane], 0u) << lane;

    ParticleSystemReadOnlyState settings;
    ParticleSystemState state;
    settings.lengthInSec = 2.0f;
    state.time = 1.0f;
    // The accumulators and the emitted count are moved away from zero first; otherwise the checks
    // after Reseed would pass without anything having been cleared.
    module.UpdateSpeedAccumulators(settings, state, 0.5f);
    module.AddEmittedParticles(3);
    settings.randomSeed = 0;
    module.Reseed(settings);
    const RandLanes& random = module.GetRandom();
    EXPECT_EQ(random.x[0], 0u);
    EXPECT_EQ(random.y[0], 1u);
    // Each word follows from the one before it, times 1812433253 plus 1 modulo 2^32. From seed 0
    // that gives 0, 1, 1812433254 and 1900727103. A change to this rule would change the particles
    // a given seed produces.
    EXPECT_EQ(random.z[0], 1812433254u);
    EXPECT_EQ(random.w[0], 1900727103u);
    // The lanes are seeded 367 apart, so seed 0 starts them at 0, 367, 734 and 1101 and they do
    // not produce the same numbers.
    EXPECT_EQ(random.x[1], 367u);
    EXPECT_EQ(random.x[2], 734u);
    EXPECT_EQ(random.x[3], 1101u);
    EXPECT_EQ(module.GetArcAccumulator().current, 0.0f);
    EXPECT_EQ(module.GetRadiusAccumulator().previous, 0.0f);
    EXPECT_EQ(module.GetEmittedParticleCount(), 0u);

    settings.randomSeed = 5;
    module.Reseed(settings);
    module.m_Mesh = PPtr<Mesh>(42);
    module.angle = 60.0f;
    // Reset restores settings such as the angle, back to 25, but keeps the generator seeded with 5
    // and the mesh reference.
    module.Reset();
    EXPECT_EQ(module.GetRandom().x[0], 5u);
    EXPECT_EQ(module.m_Mesh.GetInstanceID(), 42);
    EXPECT_EQ(module.angle, 25.0f);
}

TEST(ShapeModule, EachStepAdvancesTheAccumulatorsByTheUpperSpeed)
{
    ShapeModule module(kMemParticles);
    // With two constants this sets the upper one, and the next line sets the lower one to 2. A
    // step must use the upper: 5 times 0.1 is 0.5, where the lower would give 0.2.
    module.radius.speed.Reset(MinMaxCurveState::TwoConstants, 5.0f);
    module.radius.speed.SetMinScalar(2.0f);
    module.arc.speed.Reset(MinMaxCurveState::Constant, -4.0f);
    ParticleSystemReadOnlyState settings;
    ParticleSystemState state;
    module.UpdateSpeedAccumulators(settings, state, 0.1f);
    EXPECT_FLOAT_EQ(module.GetRadiusAccumulator().current, 0.5f);
    EXPECT_EQ(module.GetRadiusAccumulator().previous, 0.0f);
    // A negative speed runs the accumulator below zero; it is neither clamped nor wrapped here.
    // The mesh spawn speed was left at its default of 1, hence 0.1 on the next line.
    EXPECT_FLOAT_EQ(module.GetArcAccumulator().current, -0.4f);
    EXPECT_FLOAT_EQ(module.GetMeshSpawnAccumulator().current, 0.1f);
    // The second step first moves the old current value, 0.5, into previous and then adds another
    // 0.5. The pair thus spans exactly one step.
    module.UpdateSpeedAccumulators(settings, state, 0.1f);
    EXPECT_FLOAT_EQ(module.GetRadiusAccumulator().previous, 0.5f);
    EXPECT_FLOAT_EQ(module.GetRadiusAccumulator().current, 1.0f);
}

TEST(ShapeModule, BoundsCoverTheShapeTransformedAndTheTravelAlongItsDirections)
{
    struct Case
    {
        const char* name;
        std::function<void(ShapeModule&)> setup;
        Vector3f emitterScale;
        ShapeTravelRange travel;
        Vector3f min;
        Vector3f max;
    };
    // Travel extends the box along the directions the shape emits in: radius 1 plus 3 gives 4 for
    // the sphere, but only z grows for the straight cone. A negative travel with random directions
    // counts by its size, 0.5 plus 2. For the edge the farthest travel of 2 raises the top to 2.1,
    // while the shortest, 1, does not lift the bottom. The donut reaches 1 plus 0.5 outwards and
    // 0.5 in z.
    const std::vector<Case> cases = {
        {"sphere", [](ShapeModule& m) { m.type = ShapeType::Sphere; m.radius.value = 2.0f; }, {1, 1, 1}, {0, 0},
         {-2, -2, -2}, {2, 2, 2}},
        {"sphere travelling", [](ShapeModule& m) { m.type = ShapeType::Sphere; }, {1, 1, 1}, {0, 3}, {-4, -4, -4},
         {4, 4, 4}},
        {"hemisphere scaled by the emitter", [](ShapeModule& m) { m.type = ShapeType::Hemisphere; }, {2, 1, 1},
         {0, 0}, {-2, -1, 0}, {2, 1, 1}},
        {"straight cone", [](ShapeModule& m) { m.angle = 0.0f; }, {1, 1, 1}, {0, 10}, {-1, -1, 0}, {1, 1, 10}},
        {"straight cone with a random direction",
         [](ShapeModule& m) { m.angle = 0.0f; m.randomDirectionAmount = 0.5f; }, {1, 1, 1}, {0, 10}, {-1, -1, 0},
         {1, 1, 10}},
        {"box turned and moved",
         [](ShapeModule& m) {
             m.type = ShapeType::Box;
             // Half sizes 1, 2, 3 turned by 90 degrees about z become 2, 1, 3. Moved by 10 the box
             // spans x from 8 to 12, and the expected minimum of 0 comes from the origin being
             // included.
             m.m_Scale = Vector3f(2.0f, 4.0f, 6.0f);
             m.m_Rotation = Vector3f(0.0f, 0.0f, 90.0f);
             m.m_Position = Vector3f(10.0f, 0.0f, 0.0f);
         },
         {1, 1, 1}, {0, 0}, {0, -1, -3}, {12, 1, 3}}, // the shortest travel keeps the origin inside
        {"box with a random direction and a negative travel",
         [](ShapeModule& m) { m.type = ShapeType::Box; m.randomDirectionAmount = 1.0f; }, {1, 1, 1}, {0, -2},
         {-2.5f, -2.5f, -2.5f}, {2.5f, 2.5f, 2.5f}},
        {"edge", [](ShapeModule& m) { m.type = ShapeType::Edge; }, {1, 1, 1}, {1, 2}, {-1, -0.1f, -0.1f},
         {1, 2.1f, 0.1f}},
        {"donut", [](ShapeModule& m) { m.type = ShapeType::Donut; m.donutRadius = 0.5f; }, {1, 1, 1}, {0, 0},
         {-1.5f, -1.5f, -0.5f}, {1.5f, 1.5f, 0.5f}},
        {"mesh without a source", [](ShapeModule& m) { m.type = ShapeType::Mesh; }, {1, 1, 1}, {0, 0}, {0, 0, 0},
         {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ShapeModule module(kMemParticles);
        c.setup(module);
        // Starts far larger than any expected box, so a calculation that only grew the given
        // bounds would fail. This matters most for the mesh without a source, which has to come
        // out as all zeros.
        ShapeBounds bounds{Vector3f(-100.0f, -100.0f, -100.0f), Vector3f(100.0f, 100.0f, 100.0f)};
        module.CalculateBounds(bounds, c.emitterScale, c.travel);
        ExpectShapeVector(bounds.min, c.min, 1e-4f);
        ExpectShapeVector(bounds.max, c.max, 1e-4f);
    }
}

TEST(ParticleSinCos, QuarterTurnsAreExactAndOtherAnglesClose)
{
    const struct
    {
        float turns;
        float sine;
        float cosine;
    } exact[] = {{0.0f, 0.0f, 1.0f}, {0.25f, 1.0f, 0.0f}, {0.5f, 0.0f, -1.0f}, {-0.25f, -1.0f, 0.0f},
                 {3.0f, 0.0f, 1.0f}};
    for (const auto& c : exact)
    {
        SCOPED_TRACE(c.turns);
        const ParticleSinCosResult r = ParticleSinCos(c.turns);
        // A zero may come back with either sign here; both are folded into plain zero. The
        // four-wide test below does compare the sign.
        EXPECT_EQ(r.cosine == 0.0f ? 0.0f : r.cosine, c.cosine);
        EXPECT_EQ(r.sine == 0.0f ? 0.0f : r.sine, c.sine);
    }
    // The step does not divide a quarter turn, so the sweep lands at varying places within each
    // quarter, on both sides of zero. The reference is computed in double so that its own rounding
    // does not use up the tolerance.
    for (float turns = -2.0f; turns <= 2.0f; turns += 0.0137f)
    {
        const double radians = static_cast<double>(turns) * 6.283185307179586;
        const ParticleSinCosResult r = ParticleSinCos(turns);
        EXPECT_NEAR(r.sine, std::sin(radians), 4e-6) << turns;
        EXPECT_NEAR(r.cosine, std::cos(radians), 4e-6) << turns;
    }
}

TEST(ParticleSinCos, FourWideGivesTheScalarBitsInEveryLane)
{
    // Signed zeros, whole and half quarter turns, the tie points of the nearest-integer step and
    // angles far from zero, four at a time.
    const float turns[][4] = {{0.0f, -0.0f, 0.25f, -0.25f},
                              {0.5f, -0.5f, 1.5f, -2.5f},
                              {0.125f, -0.375f, 0.0137f, -1.9999f},
                              {123.456f, -98765.4f, 8388607.0f, -4194304.5f},
                              {1e-30f, -1e-30f, 0.74999994f, 0.25000003f}};
    auto bits = [](float value) {
        uint32_t word = 0;
        // Comparing bit patterns is stricter than ==, which treats 0 and -0 as equal and would
        // hide a difference in sign.
        std::memcpy(&word, &value, sizeof(word));
        return word;
    };
    for (const auto& group : turns)
    {
        // Ties are where a four-wide and a scalar rounding could part: 0.125 turns is 0.5 quarter
        // turns, exactly between 0 and 1, and -0.375 is -1.5. Picking another quarter there could
        // change the last bits of the result.
        const ParticleSinCos4Result wide = ParticleSinCos4(group);
        for (int lane = 0; lane < 4; ++lane)
        {
            SCOPED_TRACE(group[lane]);
            const ParticleSinCosResult one = ParticleSinCos(group[lane]);
            EXPECT_EQ(bits(wide.sine[lane]), bits(one.sine));
            EXPECT_EQ(bits(wide.cosine[lane]), bits(one.cosine));
        }
    }
}
