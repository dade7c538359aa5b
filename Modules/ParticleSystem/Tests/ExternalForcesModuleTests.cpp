// External forces: the module's settings and stored form, the source dispatch with its culling and
// spaces, the two wind kernels, and the force-field kernels per shape and stage, on buffers of their
// own with hand-made sources.
#include "Modules/ParticleSystem/Modules/ExternalForcesKernels.h"
#include "Modules/ParticleSystem/Modules/ExternalForcesModule.h"
#include "Modules/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/ParticleSystemState.h"
#include "Modules/ParticleSystem/Tests/ParticleModuleTestSupport.h"
#include "Runtime/BaseClasses/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TransferUtility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace ExternalForcesModuleTestsDetail
{
// The module's stored form of version 1: one constant multiplier, present or not.
struct OldExternalForces
{
    // When false the multiplier is left out of the stored data altogether, which is not the same
    // as storing a zero.
    bool withMultiplier = true;
    bool enabled = true;
    float multiplier = 2.5f;
    // Bears the module's own type name, so the data reads as an earlier form of that type.
    static const char* GetTypeString() { return "ExternalForcesModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(enabled, "enabled");
        // The bool takes one byte. Aligning after it puts the float where the reader expects it.
        transfer.Align();
        if (withMultiplier)
            transfer.Transfer(multiplier, "multiplier");
    }
};

struct FieldSetup
{
    // Particles at rest with no animated velocity, at the given positions.
    explicit FieldSetup(const std::vector<Vector3f>& positions, float deltaTime = 0.1f)
    {
        ParticleModuleTestSupport::FillRandomParticles(particles, positions.size(), 3);
        // Position and both velocities replace the random values. The other random properties,
        // such as seeds and sizes, stay and feed the random modes.
        for (size_t i = 0; i < positions.size(); ++i)
            for (int c = 0; c < 3; ++c)
            {
                particles.position[c][i] = positions[i][c];
                particles.velocity[c][i] = 0.0f;
                particles.animatedVelocity[c][i] = 0.0f;
            }
        // Four entries more than there are particles, so a group of four that begins at the last
        // particle still lies inside the array.
        deltaTimes.assign(positions.size() + 4, deltaTime);
        multiplier.Reset(MinMaxCurveState::Constant, 1.0f);
    }
    // The base velocity without the animated part, which is where the kernels write their result.
    Vector3f Velocity(size_t i) const
    {
        return Vector3f(particles.velocity[0][i], particles.velocity[1][i], particles.velocity[2][i]);
    }
    void Run(void (*kernel)(ParticleSystemParticles&, size_t, size_t, const ForceFieldSpaces&,
                            const ParticleForceFieldParameters&, const float*, const MinMaxCurve&))
    {
        // Covers the whole table. Kernels read the time steps from the start of their range, so a
        // range that starts at 0 takes the array as it is.
        kernel(particles, 0, particles.Count(), spaces, field, deltaTimes.data(), multiplier);
    }
    ParticleSystemParticles particles;
    std::vector<float> deltaTimes;
    MinMaxCurve multiplier;
    // Unless MakeEveryStageField fills it, this stays as constructed, and the expected values then
    // treat field space and particle space as the same.
    ForceFieldSpaces spaces;
    ParticleForceFieldParameters field;
};

// An exact test, meant for particles that start at rest: any kernel that acted leaves some
// non-zero component. A NaN counts as touched as well.
bool Untouched(const Vector3f& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}
} // namespace ExternalForcesModuleTestsDetail

using namespace ExternalForcesModuleTestsDetail;

TEST(ExternalForcesModule, StoredSettingsAreClamped)
{
    struct Case
    {
        int32_t filter;
        float multiplier;
        int32_t expectedFilter;
        float expectedMultiplier;
    };
    // Filters are clamped to 0 to 2, so 7 becomes 2 and -3 becomes 0. A negative multiplier
    // becomes 0, and 3.5 passes unchanged.
    const Case cases[] = {{7, 1.0f, 2, 1.0f}, {-3, 1.0f, 0, 1.0f}, {1, -1.0f, 1, 0.0f}, {2, 3.5f, 2, 3.5f}};
    for (const Case& c : cases)
    {
        ExternalForcesModule stored(kMemParticles);
        stored.influenceFilter = c.filter;
        stored.multiplierCurve.Reset(MinMaxCurveState::Constant, c.multiplier);
        stored.influenceMask.m_Bits = 0x5u;
        stored.influenceList.push_back({17});
        // A null entry is kept by storing and loading. It is skipped at gathering time, not
        // dropped here.
        stored.influenceList.push_back({0});
        ByteBuffer bytes(kMemTest);
        WriteValue(stored, bytes);
        ExternalForcesModule loaded(kMemParticles);
        ReadValue(loaded, bytes);
        EXPECT_EQ(loaded.influenceFilter, c.expectedFilter) << c.filter;
        EXPECT_EQ(loaded.multiplierCurve.GetScalar(), c.expectedMultiplier) << c.multiplier;
        EXPECT_EQ(loaded.influenceMask.m_Bits, 0x5u);
        ASSERT_EQ(loaded.influenceList.size(), 2u);
        EXPECT_EQ(loaded.influenceList[1].instanceID, 0);
    }
}

TEST(ExternalForcesModule, AStreamedEmptyListEmptiesTheList)
{
    ExternalForcesModule stored(kMemParticles);
    ByteBuffer bytes(kMemTest);
    WriteValue(stored, bytes);
    ExternalForcesModule loaded(kMemParticles);
    // An entry put in before the read. It has to be gone afterwards, so a stored list replaces the
    // old one and is not appended to it.
    loaded.influenceList.push_back({5});
    ReadValue(loaded, bytes);
    EXPECT_TRUE(loaded.influenceList.empty());
}

TEST(ExternalForcesModule, VersionOneDataGivesAConstantMultiplier)
{
    for (bool present : {true, false})
    {
        OldExternalForces old;
        old.withMultiplier = present;
        ExternalForcesModule module(kMemParticles);
        // 7 is neither the stored 2.5 nor the default 1, so the check can tell whether the old
        // curve was kept, converted or reset.
        module.multiplierCurve.Reset(MinMaxCurveState::Constant, 7.0f);
        module.influenceList.push_back({9});
        ConvertThroughStoredLayout(old, module);
        // Fields the old data lacks keep their values.
        ASSERT_EQ(module.influenceList.size(), 1u);
        EXPECT_EQ(module.influenceList[0].instanceID, 9);
        EXPECT_TRUE(module.GetEnabled());
        EXPECT_EQ(module.multiplierCurve.GetState(), MinMaxCurveState::Constant);
        // The multiplier is the exception to keeping: when the old data lacks it, the curve
        // becomes a constant 1 and the earlier 7 is lost.
        EXPECT_EQ(module.multiplierCurve.GetScalar(), present ? 2.5f : 1.0f);
    }
}

TEST(ExternalForcesModule, ResetTakesEveryLayerByMask)
{
    ExternalForcesModule module(kMemParticles);
    // Filter, mask and list are all moved off their defaults first, so a Reset that forgot one of
    // them would show.
    module.influenceFilter = 1;
    module.influenceMask.m_Bits = 0;
    module.influenceList.push_back({3});
    module.Reset();
    EXPECT_FALSE(module.GetEnabled());
    EXPECT_EQ(module.influenceFilter, 0);
    EXPECT_EQ(module.influenceMask.m_Bits, 0xFFFFFFFFu);
    EXPECT_TRUE(module.influenceList.empty());
    EXPECT_EQ(module.multiplierCurve.GetScalar(), 1.0f);
}

TEST(ExternalForcesWind, PulsedStrength)
{
    // With a pulse magnitude of 0 the strength stays at 3 whatever the frequency and the time.
    EXPECT_FLOAT_EQ(PulsedWindStrength(3.0f, 0.0f, 2.0f, 1.7f), 3.0f);
    // At frequency 0 the time drops out, and the result is 2 * 1.4995 = 2.999.
    EXPECT_FLOAT_EQ(PulsedWindStrength(2.0f, 0.5f, 0.0f, 1.7f), 2.0f * (1.0f + 0.5f * 0.999f));
}

TEST(ExternalForcesWind, DirectionalAndSphericalKernels)
{
    FieldSetup directional({{0, 0, 0}, {5, 5, 5}});
    // Strength 2 over a step of 0.5 gives a gain of 1 along z, the same at both positions. The
    // temporary vector of steps lives until the call has returned.
    ApplyDirectionalWind(directional.particles, 0, 2, Vector3f(0.0f, 0.0f, 1.0f), 2.0f, std::vector<float>(8, 0.5f).data(),
                         directional.multiplier);
    EXPECT_FLOAT_EQ(directional.Velocity(0).z, 1.0f);
    EXPECT_FLOAT_EQ(directional.Velocity(1).z, 1.0f);

    FieldSetup spherical({{2, 0, 0}, {0, 4, 0}, {0, 0, 0}, {0, 0, 6}}, 0.25f);
    ApplySphericalWind(spherical.particles, 0, 4, Vector3f(0.0f, 0.0f, 0.0f), 2.0f, spherical.deltaTimes.data(),
                       spherical.multiplier, 4.0f);
    // The strength falls off as 1 - (2/4)^2 = 0.75 at distance 2 in a radius of 4, and strength
    // times step is 2 * 0.25 = 0.5, so the gain is 0.375.
    EXPECT_NEAR(spherical.Velocity(0).x, 0.75f * 0.5f, 1e-6f);
    // This particle sits on the radius itself, where the falloff reaches 0. The next one is at the
    // centre and has no direction to be pushed in, and the last is outside.
    EXPECT_TRUE(Untouched(spherical.Velocity(1)));
    EXPECT_TRUE(Untouched(spherical.Velocity(2)));
    EXPECT_TRUE(Untouched(spherical.Velocity(3)));
}

TEST(ExternalForcesFields, RangeAndShapeDecideWhoIsInside)
{
    struct Case
    {
        ParticleForceFieldShape shape;
        Vector3f position;
        bool inside;
    };
    // Sphere limits are inclusive at both ends, the hemisphere keeps y = 0, and the box goes by
    // its largest coordinate. The cylinder ends at half its length, 4 / 2 = 2, with that height
    // already outside.
    const Case cases[] = {
        {ParticleForceFieldShape::Sphere, {10, 0, 0}, true},       {ParticleForceFieldShape::Sphere, {0, 2, 0}, true},
        {ParticleForceFieldShape::Sphere, {0, 0, 10.001f}, false}, {ParticleForceFieldShape::Sphere, {1.999f, 0, 0}, false},
        {ParticleForceFieldShape::Hemisphere, {5, -0.001f, 0}, false}, {ParticleForceFieldShape::Hemisphere, {5, 0, 0}, true},
        {ParticleForceFieldShape::Box, {4.9f, 4.9f, 4.9f}, true},  {ParticleForceFieldShape::Box, {4.9f, 10.1f, 0}, false},
        {ParticleForceFieldShape::Cylinder, {3, 1.99f, 0}, true},  {ParticleForceFieldShape::Cylinder, {3, 2.0f, 0}, false},
    };
    using Kernel = void (*)(ParticleSystemParticles&, size_t, size_t, const ForceFieldSpaces&,
                            const ParticleForceFieldParameters&, const float*, const MinMaxCurve&);
    // Indexed by the shape's enum value, so the order has to follow the enum: sphere, hemisphere,
    // cylinder, box.
    const Kernel kernels[] = {&ApplyForceFieldSphere, &ApplyForceFieldHemisphere, &ApplyForceFieldCylinder,
                              &ApplyForceFieldBox};
    for (const Case& c : cases)
    {
        FieldSetup setup({c.position});
        // The box runs from 0 to 5, so no inner hole interferes with its rows. The round shapes
        // use 2 to 10, which tests the inner edge too.
        setup.field.rangeStart = c.shape == ParticleForceFieldShape::Box ? 0.0f : 2.0f;
        setup.field.rangeEnd = c.shape == ParticleForceFieldShape::Box ? 5.0f : 10.0f;
        setup.field.cylinderLength = 4.0f;
        // A constant push serves as the marker: a particle inside gains x velocity, and one
        // outside stays at exactly zero.
        setup.field.directionX.Reset(MinMaxCurveState::Constant, 1.0f);
        setup.Run(kernels[static_cast<int>(c.shape)]);
        EXPECT_EQ(!Untouched(setup.Velocity(0)), c.inside)
            << static_cast<int>(c.shape) << " at " << c.position.x << ", " << c.position.y << ", " << c.position.z;
    }
}

TEST(ExternalForcesFields, DirectionScalesByTimeAndMultiplier)
{
    FieldSetup setup({{1, 0, 0}, {0, 3, 0}});
    setup.field.rangeEnd = 10.0f;
    setup.field.directionX.Reset(MinMaxCurveState::Constant, 1.0f);
    setup.multiplier.Reset(MinMaxCurveState::Constant, 2.0f);
    setup.Run(&ApplyForceFieldSphere);
    for (size_t i = 0; i < 2; ++i)
    {
        // Direction 1 * step 0.1 * multiplier 2 = 0.2, the same at both distances, since the
        // direction force does not weaken with range.
        EXPECT_FLOAT_EQ(setup.Velocity(i).x, 0.2f);
        EXPECT_EQ(setup.Velocity(i).y, 0.0f);
    }
}

TEST(ExternalForcesFields, GravityPullsTowardsThePivotShellOncePerCall)
{
    // The odd step of 0.37 is there to show that gravity ignores it: the expected speeds are 1 and
    // not 0.37.
    FieldSetup setup({{8, 0, 0}, {0, 3, 0}, {0, 0, 5}, {0, 0, 0}}, 0.37f);
    setup.field.rangeEnd = 10.0f;
    // The pivot is a fraction of the range, so the shell lies at 0.5 * 10 = 5.
    setup.field.gravityPivot = 0.5f;
    setup.field.gravityStrength.Reset(MinMaxCurveState::Constant, 1.0f);
    setup.Run(&ApplyForceFieldSphere);
    // At distance 8 the particle is outside the shell and pulled in, while the one at 3 is pushed
    // out. The one exactly at 5 counts as outside and goes inwards.
    EXPECT_NEAR(setup.Velocity(0).x, -1.0f, 1e-6f);
    EXPECT_NEAR(setup.Velocity(1).y, 1.0f, 1e-6f);
    EXPECT_NEAR(setup.Velocity(2).z, -1.0f, 1e-6f);
    // A particle at the centre has no direction to or from the pivot, so it must stay at rest and
    // not pick up a NaN.
    EXPECT_TRUE(Untouched(setup.Velocity(3)));
}

TEST(ExternalForcesFields, FullOrbitPullReplacesTheVelocityByTheTangent)
{
    FieldSetup setup({{4, 0, 0}});
    // Runs across the orbit. A pull of 1 replaces the whole velocity, so none of this 7 may be
    // left, while a weaker pull would keep a part.
    setup.particles.velocity[1][0] = 7.0f;
    setup.field.rangeEnd = 10.0f;
    setup.field.orbitSpeed.Reset(MinMaxCurveState::Constant, 3.0f);
    setup.field.orbitPull.Reset(MinMaxCurveState::Constant, 1.0f);
    setup.Run(&ApplyForceFieldSphere);
    // The tangent of (4, 0, 0) about y is (0, 0, -4) normalized.
    EXPECT_NEAR(setup.Velocity(0).x, 0.0f, 1e-6f);
    EXPECT_NEAR(setup.Velocity(0).y, 0.0f, 1e-6f);
    EXPECT_NEAR(setup.Velocity(0).z, -3.0f, 1e-5f);
}

TEST(ExternalForcesFields, AOneTexelVectorFieldGivesEveryoneItsVector)
{
    FieldSetup setup({{1, 2, 3}, {-4, 0, 1}, {0, 9, 0}});
    setup.field.rangeEnd = 10.0f;
    setup.field.vectorFieldSamples.push_back(ColorRGBAf(1.0f, -2.0f, 0.5f, 1.0f));
    // Width * height * depth has to equal the number of samples, as the cell index is formed from
    // these sizes.
    setup.field.vectorFieldWidth = setup.field.vectorFieldHeight = setup.field.vectorFieldDepth = 1;
    setup.field.vectorFieldSpeed.Reset(MinMaxCurveState::Constant, 2.0f);
    setup.field.vectorFieldPull.Reset(MinMaxCurveState::Constant, 1.0f);
    setup.Run(&ApplyForceFieldSphere);
    for (size_t i = 0; i < 3; ++i)
    {
        // With a pull of 1 the velocity becomes the sample times the speed: (1, -2, 0.5) * 2 = (2,
        // -4, 1), wherever the particle is in range.
        EXPECT_FLOAT_EQ(setup.Velocity(i).x, 2.0f);
        EXPECT_FLOAT_EQ(setup.Velocity(i).y, -4.0f);
        EXPECT_FLOAT_EQ(setup.Velocity(i).z, 1.0f);
    }
}

TEST(ExternalForcesFields, DragLargerThanTheSpeedStopsTheParticle)
{
    FieldSetup setup({{1, 0, 0}});
    setup.particles.velocity[0][0] = 2.0f;
    // Drag acts on the sum of base and animated velocity, here (2, 0.5, 0), so the animated part
    // matters to the result.
    setup.particles.animatedVelocity[1][0] = 0.5f;
    setup.field.rangeEnd = 10.0f;
    // Without the two scalings the loss of speed is plainly drag times step, 1000 * 0.1 = 100, far
    // above the total speed of about 2.06.
    setup.field.multiplyDragByParticleSize = false;
    setup.field.multiplyDragByParticleVelocity = false;
    setup.field.drag.Reset(MinMaxCurveState::Constant, 1000.0f);
    setup.Run(&ApplyForceFieldSphere);
    EXPECT_EQ(setup.Velocity(0).x, 0.0f);
    // The total is stopped, not reversed. The base velocity is the total less the animated part,
    // so it ends at 0 - 0.5 in y.
    EXPECT_EQ(setup.Velocity(0).y, -0.5f);
}

TEST(ExternalForcesFields, TiltTurnsShapesButNotSphereDistances)
{
    // (4, 4, 0) lies inside a box of range 5, but turned at random its largest coordinate may pass 5.
    const std::vector<Vector3f> positions(64, Vector3f(4.0f, 4.0f, 0.0f));
    for (float tilt : {0.0f, 1.0f})
    {
        FieldSetup box(positions);
        FieldSetup sphere(positions);
        for (FieldSetup* setup : {&box, &sphere})
        {
            // The positions lie sqrt(32), about 5.66, from the centre, so a range of 6 keeps all
            // of them inside the sphere.
            setup->field.rangeEnd = 6.0f;
            setup->field.randomTilt[0] = tilt;
            setup->field.randomTilt[1] = tilt;
            setup->field.gravityStrength.Reset(MinMaxCurveState::Constant, 1.0f);
        }
        // Set after the shared loop, whose 6 would hold every turned particle, since no coordinate
        // can exceed 5.66. With 5 some turns push a particle out.
        box.field.rangeEnd = 5.0f;
        box.Run(&ApplyForceFieldBox);
        sphere.Run(&ApplyForceFieldSphere);
        size_t boxInside = 0;
        for (size_t i = 0; i < positions.size(); ++i)
        {
            boxInside += Untouched(box.Velocity(i)) ? 0 : 1;
            // The sphere's distance does not change: every particle is pulled straight in (pivot 0).
            ASSERT_NEAR(sphere.Velocity(i).x, -0.70710677f, 1e-5f) << tilt;
            // Strength 1 along the unit vector from (4, 4, 0) to the centre gives -1 / sqrt(2) on
            // both axes, with or without tilt.
            ASSERT_NEAR(sphere.Velocity(i).y, -0.70710677f, 1e-5f) << tilt;
        }
        if (tilt == 0.0f)
            EXPECT_EQ(boxInside, positions.size());
        else
        {
            EXPECT_GT(boxInside, 0u);
            // Each particle has its own random turn, so a full tilt leaves some inside and some
            // outside. The same answer for all 64 would mean that one turn was shared.
            EXPECT_LT(boxInside, positions.size());
        }
    }
}

TEST(ExternalForcesModule, UpdateCullsFieldsAgainstTheBoundsAndSkipsAZeroMultiplier)
{
    ParticleSystemReadOnlyState settings;
    // In world space particle positions compare directly with the field's centre, and no transform
    // of the system enters the numbers.
    settings.moveWithTransform = static_cast<int32_t>(ParticleSystemSimulationSpace::World);
    ParticleSystemState state;
    state.boundsMin = Vector3f(-1.0f, -1.0f, -1.0f);
    state.boundsMax = Vector3f(1.0f, 1.0f, 1.0f);
    struct Case
    {
        float fieldX;    // the field's centre on the x axis
        float multiplier;
        bool acts;
    };
    // Range 2: a field at x = 3 only touches the bounds (distance 2) and is skipped.
    const Case cases[] = {{2.9f, 1.0f, true}, {3.0f, 1.0f, false}, {0.0f, 0.0f, false}, {0.0f, 1.0f, true}};
    // For the first row the gap from the bounds is 2.9 - 1 = 1.9, below the range of 2, and the
    // particle at 0.95 is 1.95 away. The rows at x = 0 differ in the multiplier alone.
    for (const Case& c : cases)
    {
        ExternalForcesModule module(kMemParticles);
        module.SetEnabled(true);
        module.multiplierCurve.Reset(MinMaxCurveState::Constant, c.multiplier);
        FieldSetup setup({{0.95f, 0, 0}});
        ParticleForceFieldParameters* field = ParticleForceFieldParameters::Create(kMemParticles);
        field->rangeEnd = 2.0f;
        field->directionY.Reset(MinMaxCurveState::Constant, 1.0f);
        dynamic_array<ExternalForceSource> sources(kMemTempJobAlloc);
        ExternalForceSource source;
        source.kind = static_cast<int16_t>(ParticleForceFieldShape::Sphere);
        source.localToWorld.Get(0, 3) = c.fieldX;
        // The source takes over the reference that Create gave, so there is no separate release:
        // ReleaseSources ends the block's life.
        source.parameters = field;
        sources.push_back(source);
        // The bounds come from the state and not from the particle, so the culling works on the
        // values set above.
        module.Update(settings, state, sources, setup.particles, 0, 1, setup.deltaTimes.data());
        EXPECT_EQ(!Untouched(setup.Velocity(0)), c.acts) << c.fieldX << ", " << c.multiplier;
        ExternalForcesModule::ReleaseSources(sources);
        EXPECT_TRUE(sources.empty());
    }
}

TEST(ExternalForcesModule, ParameterCopiesCarryEverySetting)
{
    ParticleForceFieldParameters* shared = ParticleForceFieldParameters::Create(kMemParticles);
    shared->rangeEnd = 7.0f;
    shared->drag.Reset(MinMaxCurveState::Constant, 0.25f);
    shared->vectorFieldSamples.push_back(ColorRGBAf(1.0f, 2.0f, 3.0f, 4.0f));
    shared->cachedVectorFieldId = 12;
    // A second holder is needed here, or MakeUnique could hand back the same block and nothing
    // would be copied.
    shared->Retain();
    ParticleForceFieldParameters* copy = ParticleForceFieldParameters::MakeUnique(shared);
    ASSERT_NE(copy, shared);
    EXPECT_EQ(copy->rangeEnd, 7.0f);
    EXPECT_EQ(copy->drag.GetScalar(), 0.25f);
    ASSERT_EQ(copy->vectorFieldSamples.size(), 1u);
    EXPECT_EQ(copy->vectorFieldSamples[0].b, 3.0f);
    EXPECT_EQ(copy->cachedVectorFieldId, 12);
    // One release for each block: MakeUnique gave up one of the two references to the shared block
    // when it made the copy, which leaves one on either.
    ParticleForceFieldParameters::Release(copy);
    ParticleForceFieldParameters::Release(shared);
}

TEST(ExternalForcesModule, TheTypeTreeNamesTheStoredForms)
{
    ExternalForcesModule module(kMemParticles);
    TypeTree tree;
    GenerateValueTree(module, tree);
    struct Case
    {
        const char* path;
        const char* type;
    };
    // The list's element type appears under Array.data though the module's list is empty, because
    // the tree describes the layout and not the contents.
    const Case cases[] = {{"multiplierCurve", "MinMaxCurve"},
                          {"influenceFilter", "int"},
                          {"influenceMask", "BitField"},
                          {"influenceMask.m_Bits", "unsigned int"},
                          {"influenceList", "vector"},
                          {"influenceList.Array.size", "int"},
                          {"influenceList.Array.data", "PPtr<ParticleSystemForceField>"},
                          {"influenceList.Array.data.m_FileID", "int"},
                          {"influenceList.Array.data.m_PathID", "SInt64"}};
    for (const Case& c : cases)
    {
        const TypeTreeIterator node = FindTypeTreeNodeByPath(tree.Root(), c.path);
        // Stops at a missing path before the node's type is asked for.
        ASSERT_FALSE(node.IsNull()) << c.path;
        EXPECT_STREQ(node.Type(), c.type) << c.path;
    }
}

namespace ExternalForcesModuleTestsDetail
{
// A field with every stage on, a random tilt and curves whose values differ per particle, over particles
// spread across the range's inner and outer edges (so groups mix inside and outside lanes).
void MakeEveryStageField(FieldSetup& setup)
{
    ParticleForceFieldParameters& field = setup.field;
    // Particles nearer than 1 or farther than 3.5 are left alone, which gives each group of four a
    // chance of mixed lanes.
    field.rangeStart = 1.0f;
    field.rangeEnd = 3.5f;
    field.gravityPivot = 0.4f;
    field.cylinderLength = 3.0f;
    field.randomTilt[0] = 0.3f;
    field.randomTilt[1] = 0.7f;
    // With a minimum of -1 this draws between -1 and 2 per particle, so a lane that used its
    // neighbour's seed would show.
    field.directionX.Reset(MinMaxCurveState::TwoConstants, 2.0f);
    field.directionX.SetMinScalar(-1.0f);
    field.directionY.Reset(MinMaxCurveState::Curve, 0.5f);
    field.gravityStrength.Reset(MinMaxCurveState::Curve, 1.5f);
    field.orbitSpeed.Reset(MinMaxCurveState::TwoConstants, 3.0f);
    field.orbitPull.Reset(MinMaxCurveState::Constant, 0.25f);
    // Eight samples for the 2 x 2 x 2 cells set below, each with its own red and green, so picking
    // a wrong cell changes the result.
    for (int i = 0; i < 8; ++i)
        field.vectorFieldSamples.push_back(ColorRGBAf(0.5f * i, 1.0f - i, 0.25f, 1.0f));
    field.vectorFieldWidth = field.vectorFieldHeight = field.vectorFieldDepth = 2;
    field.vectorFieldSpeed.Reset(MinMaxCurveState::Constant, 2.0f);
    field.vectorFieldPull.Reset(MinMaxCurveState::TwoConstants, 0.5f);
    field.drag.Reset(MinMaxCurveState::Constant, 0.75f);
    field.multiplyDragByParticleSize = true;
    field.multiplyDragByParticleVelocity = true;
    setup.multiplier.Reset(MinMaxCurveState::Curve, 2.0f);
    for (size_t i = 0; i < setup.deltaTimes.size(); ++i)
        setup.deltaTimes[i] = 0.02f + 0.01f * static_cast<float>(i % 5);
    // A field turned (about Z, then tipped about X) and moved off the system's origin.
    const float rows[3][3] = {{0.8f, -0.6f, 0.0f}, {0.48f, 0.64f, -0.6f}, {0.36f, 0.48f, 0.8f}};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            setup.spaces.particleToField.Get(row, column) = rows[row][column];
    setup.spaces.particleToFieldTranslation = Vector3f(0.3f, -0.2f, 0.1f);
    // The rows are orthonormal, for example 0.8^2 + 0.6^2 = 1, so the transpose is the inverse.
    // Other numbers would need a real inversion here.
    setup.spaces.fieldToParticle = setup.spaces.particleToField;
    setup.spaces.fieldToParticle.Transpose();
}
} // namespace ExternalForcesModuleTestsDetail

TEST(ExternalForcesKernels, GroupsOfFourGiveEachParticleTheBitsOfItsOwnOneParticleRunWhateverTheRangeAndCount)
{
    using Run = std::function<void(FieldSetup&, size_t, size_t)>;
    // Wraps a kernel in the common call shape used by the table. The function pointer is captured
    // by value, so the wrapper outlives this call.
    auto field = [](void (*kernel)(ParticleSystemParticles&, size_t, size_t, const ForceFieldSpaces&,
                                   const ParticleForceFieldParameters&, const float*, const MinMaxCurve&)) {
        return Run([kernel](FieldSetup& s, size_t from, size_t to) {
            // The kernels index delta times from the start of the range but particles from the
            // start of the table, hence the offset on one of them alone.
            kernel(s.particles, from, to, s.spaces, s.field, s.deltaTimes.data() + from, s.multiplier);
        });
    };
    struct Kernel
    {
        const char* name;
        Run run;
    };
    const Kernel kernels[] = {
        {"sphere", field(&ApplyForceFieldSphere)},
        {"hemisphere", field(&ApplyForceFieldHemisphere)},
        {"cylinder", field(&ApplyForceFieldCylinder)},
        {"box", field(&ApplyForceFieldBox)},
        {"directional wind", [](FieldSetup& s, size_t from, size_t to) {
             ApplyDirectionalWind(s.particles, from, to, Vector3f(0.2f, -1.0f, 0.4f), 3.0f, s.deltaTimes.data() + from,
                                  s.multiplier);
         }},
        {"spherical wind", [](FieldSetup& s, size_t from, size_t to) {
             ApplySphericalWind(s.particles, from, to, Vector3f(0.5f, 0.0f, -0.5f), 3.0f, s.deltaTimes.data() + from,
                                s.multiplier, 4.0f);
         }},
    };
    struct Range
    {
        size_t count;
        size_t from;
    };
    // Counts below, at and past a group, a start inside a group, and a range of one particle.
    const Range ranges[] = {{1, 0}, {3, 0}, {4, 0}, {5, 0}, {13, 0}, {13, 3}, {16, 1}, {9, 8}};
    for (const Kernel& kernel : kernels)
        for (const Range& range : ranges)
        {
            SCOPED_TRACE(testing::Message() << kernel.name << ", " << range.count << " particles from " << range.from);
            // The same table three times: particles cannot be copied.
            auto make = [&](FieldSetup& setup) {
                // The same arguments give the same random table each time, so the three setups
                // start out identical.
                ParticleModuleTestSupport::FillRandomParticles(setup.particles, range.count, 11);
                // Sized before MakeEveryStageField, which fills the entries that exist and adds
                // none.
                setup.deltaTimes.assign(range.count + 4, 0.0f);
                MakeEveryStageField(setup);
            };
            FieldSetup grouped({});
            FieldSetup single({});
            FieldSetup untouched({});
            make(grouped);
            make(single);
            make(untouched);
            // One call over the whole range here, against one call per particle below. What is
            // compared is the grouping alone.
            kernel.run(grouped, range.from, range.count);
            for (size_t i = range.from; i < range.count; ++i)
                kernel.run(single, i, i + 1);
            size_t changed = 0;
            for (size_t i = 0; i < range.count; ++i)
                for (int c = 0; c < 3; ++c)
                {
                    const float a = grouped.particles.velocity[c][i];
                    const float b = single.particles.velocity[c][i];
                    // Compares bits and not values: 0.0 and -0.0 would differ here, and equal NaNs
                    // would match, neither of which holds for a float comparison.
                    EXPECT_EQ(std::memcmp(&a, &b, sizeof(float)), 0) << "particle " << i << " axis " << c;
                }
            // The third setup was not run, so it still has the starting velocities, and a
            // difference from it means that the field acted.
            for (size_t i = 0; i < range.count; ++i)
                changed += grouped.Velocity(i) == untouched.Velocity(i) ? 0 : 1;
            // A range starting at 3 lies inside the first group of four, so this catches a kernel
            // that writes the whole group back.
            for (size_t i = 0; i < range.from; ++i)
                EXPECT_EQ(grouped.Velocity(i), untouched.Velocity(i)) << "particle " << i << " lies before the range";
            // Shorter ranges may happen to lie wholly outside the field, so they are not required
            // to change. Without this check a kernel doing nothing would pass.
            if (range.count - range.from >= 4)
                EXPECT_GT(changed, 0u) << "the field reaches some particles of the table";
        }
}

TEST(ExternalForcesKernels, APositionThatIsNotANumberTakesTheFirstVectorFieldCell)
{
    // A NaN coordinate spreads through the field transform, so the distance is NaN, which no range test
    // rejects; the cell index then comes from a NaN and must still be a cell of the volume.
    const float nan = std::nanf("");
    // One NaN sits among ordinary particles in the first group of four and the other falls in the
    // remainder, so both paths are covered.
    FieldSetup setup({{1, 1, 1}, {nan, 0, 0}, {0, 0, 0}, {-1, -1, -1}, {0, nan, 0}});
    setup.field.rangeEnd = 5.0f;
    // The first cell is the only one pointing along x. The other seven point along y, so the axis
    // of the result tells whether cell 0 was chosen.
    setup.field.vectorFieldSamples.push_back(ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    for (int i = 1; i < 8; ++i)
        setup.field.vectorFieldSamples.push_back(ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    setup.field.vectorFieldWidth = setup.field.vectorFieldHeight = setup.field.vectorFieldDepth = 2;
    setup.field.vectorFieldSpeed.Reset(MinMaxCurveState::Constant, 2.0f);
    setup.field.vectorFieldPull.Reset(MinMaxCurveState::Constant, 1.0f);
    setup.Run(&ApplyForceFieldBox);
    struct Row
    {
        size_t particle;
        Vector3f velocity;
    };
    // With speed 2 and a full pull, cell 0 gives (2, 0, 0) and the others (0, 2, 0). Particle 3
    // reaches cell 0 by its position, the NaN particles 1 and 4 by the fallback, and the centre
    // belongs to a later cell.
    const Row rows[] = {{0, {0, 2, 0}}, {1, {2, 0, 0}}, {2, {0, 2, 0}}, {3, {2, 0, 0}}, {4, {2, 0, 0}}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.particle);
        // Particles 0, 2 and 3 share a group with a NaN lane, and their exact results show that it
        // does not spread to its neighbours.
        EXPECT_EQ(setup.Velocity(row.particle), row.velocity);
    }
}
