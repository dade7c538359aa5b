// The particle system's script API as game code and the plug-in's spline kit use it: the shorter overloads'
// defaults as the natives receive them, the particle arrays' size rules, the deprecated members through
// their views, the particle value's rotations and flags with its layout against the engine's record, the
// module views of a live system and of none, and scripts driving emission, liveness, the sub-emitter
// triggers, the per-particle queries, the renderer's meshes and trail material and the job data views.
#include "Modules/ParticleSystem/Modules/InitialModule.h"
#include "Modules/ParticleSystem/Public/ParticleSystemRenderer.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Shaders/Material.h"
#include "ScriptAPI/ParticleSystem/ParticleSystemRenderer.h"
#include "ScriptAPI/ParticleSystem/Tests/ParticleSystemScriptFixture.h"
#include "StandIns/ScriptRuntime/Class.h"
#include "StandIns/ScriptRuntime/Field.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace ParticleSystemScriptAPITests
{
using ParticleSystemScriptTests::NativeCalls;
using ParticleSystemScriptTests::ParticleSystemScriptTest;
using ScriptAPIFixtures::RaisedBy;
using ScriptRuntime::Ref;
using ScriptParticles = QuarnEngine::ParticleSystem;
using Particles = System::Array<ScriptParticles::Particle>;
using QuarnEngine::Color;
using QuarnEngine::Vector3;

// The tests compare this with the raised exception's message character by character, so a change
// of wording in the script API has to be made here too.
constexpr const char* kModuleOfNone = "Do not create your own module instances, get them from a ParticleSystem instance";

// Adds two builders to the shared fixture: one for a system whose particles come only from the
// test itself, and one for a particle whose values follow from a single number, so that a test can
// tell which particle it got back.
class ParticleScriptAPITest : public ParticleSystemScriptTest
{
protected:
    // A system that emits nothing on its own, stopped and empty.
    Ref<ScriptParticles> MakeQuietEffect(::ParticleSystem*& native, const char* name = "Sparks")
    {
        Ref<ScriptParticles> system = MakeEffect(native, name)->GetComponent<ScriptParticles>();
        // A constant rate of zero keeps later Simulate calls from adding particles, so the exact
        // counts in the tests depend only on what they emit or set. The clearing stop that follows
        // removes whatever the new effect may already hold.
        native->GetEmission().rateOverTime.Reset(MinMaxCurveState::Constant, 0.0f);
        system->Stop(true, QuarnEngine::ParticleSystemStopBehavior::StopEmittingAndClear);
        return system;
    }

    // A particle with every field the system keeps set to a value of its own.
    static ScriptParticles::Particle FullParticle(float k)
    {
        // Value initialisation zeroes the particle first, so anything not set below, such as the
        // angular velocity, is zero and not indeterminate. That matters to the test that compares
        // whole particles byte for byte.
        ScriptParticles::Particle p{};
        p.set_position(Vector3{k, 2.0f * k, -k});
        p.set_velocity(Vector3{0.5f, -1.0f, k});
        p.m_AuxVelocity0 = Vector3{0.25f, 0.0f, -0.5f};
        p.set_axisOfRotation(Vector3{0.0f, 1.0f, 0.0f});
        // This setter takes degrees and also raises the 3D rotation flag. Together with the flags
        // raised by the 3D size and the mesh index below, it gives the flag value 7 that the round
        // trip test expects.
        p.set_rotation3D(Vector3{90.0f, 45.0f, 180.0f});
        p.set_startSize3D(Vector3{1.0f, 2.0f, 3.0f});
        p.set_startColor(QuarnEngine::Color32{10, 20, 30, 40});
        // The seed identifies the particle: k of 3 gives 1237 and k of -3 gives 1231. Going
        // through a signed integer keeps a negative k well defined, because converting a negative
        // float straight to an unsigned type is undefined.
        p.set_randomSeed(static_cast<uint32_t>(1234 + static_cast<int32_t>(k)));
        p.set_startLifetime(4.0f);
        p.set_remainingLifetime(2.0f);
        p.SetMeshIndex(2);
        p.m_EmitAccumulator0 = 0.5f;
        p.m_EmitAccumulator1 = 0.75f;
        return p;
    }
};

TEST_F(ParticleScriptAPITest, ShorterOverloadsHandTheirDefaultsToTheNatives)
{
    ::ParticleSystem* native = nullptr;
    Ref<ScriptParticles> system = MakeQuietEffect(native);
    Ref<Particles> array = Particles::New(4);
    // Each row pairs a short overload with the text the fixture records for the native call it
    // ends in. The values the caller left out must appear there: a size of -1 stands for the whole
    // array, and the offset defaults to 0. The Simulate rows drop one argument at a time, so each
    // default is seen on its own.
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[&] { system->Play(); }, "Play true"},
        {[&] { system->Pause(); }, "Pause true"},
        {[&] { system->Clear(); }, "Clear true"},
        {[&] { system->IsAlive(); }, "IsAlive true"},
        {[&] { system->Stop(); }, "Stop true 1"},
        {[&] { system->Stop(false); }, "Stop false 1"},
        {[&] { system->Simulate(0.5f); }, "Simulate 0.500000 true true true"},
        {[&] { system->Simulate(0.5f, false); }, "Simulate 0.500000 false true true"},
        {[&] { system->Simulate(0.5f, false, false); }, "Simulate 0.500000 false false true"},
        {[&] { system->GetParticles(array); }, "GetParticles -1 0"},
        {[&] { system->GetParticles(array, 3); }, "GetParticles 3 0"},
        {[&] { system->SetParticles(array); }, "SetParticles -1 0"},
        {[&] { system->SetParticles(array, 2); }, "SetParticles 2 0"},
    };
    for (const auto& [call, expected] : cases)
    {
        SCOPED_TRACE(expected);
        // Making the effect and running the earlier rows record calls as well. Without this the
        // count below would include them and entry 0 would belong to another call.
        NativeCalls().clear();
        call();
        // This has to be an assertion that ends the test, because the next line indexes the first
        // entry and an overload that made no native call would leave the list empty.
        ASSERT_EQ(NativeCalls().size(), 1u) << "one native call for each overload";
        EXPECT_EQ(NativeCalls()[0], expected);
    }
}

TEST_F(ParticleScriptAPITest, SetParticlesTakesTheWholeArrayForMinusOneAndClampsALargerSize)
{
    ::ParticleSystem* native = nullptr;
    Ref<ScriptParticles> system = MakeQuietEffect(native);
    Ref<Particles> array = Particles::New(4);
    for (int32_t i = 0; i < 4; ++i)
        (*array)[i] = FullParticle(static_cast<float>(i));
    // The array holds four particles, so -1 and 10 both give 4, while 2 and 0 are taken as they
    // are. Each call replaces the system's particles and does not add to them: after the row with
    // 10 left four, the row with 2 leaves two.
    const struct
    {
        int32_t size;
        int32_t expected;
    } cases[] = {{-1, 4}, {10, 4}, {2, 2}, {0, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.size);
        system->SetParticles(array, c.size);
        EXPECT_EQ(system->get_particleCount(), c.expected);
    }
    // The last row left the system empty, so it is filled with all four again before the reads.
    system->SetParticles(array);
    Ref<Particles> small = Particles::New(3);
    EXPECT_EQ(system->GetParticles(small), 3) << "the array's length bounds the read";
    EXPECT_EQ(system->GetParticles(small, 2), 2);
    // Four particles less an offset of 3 leaves one, although the array has room for three. It is
    // written to the start of the array and not at the offset, which is why entry 0 then holds the
    // seed 1234 + 3 = 1237 of the particle made with k = 3.
    EXPECT_EQ(system->GetParticles(small, -1, 3), 1) << "from the offset to the last particle";
    EXPECT_EQ((*small)[0].get_randomSeed(), 1237u);
}

TEST_F(ParticleScriptAPITest, AParticleWrittenAndReadBackKeepsEveryField)
{
    ::ParticleSystem* native = nullptr;
    Ref<ScriptParticles> system = MakeQuietEffect(native);
    Ref<Particles> written = Particles::New(2);
    (*written)[0] = FullParticle(1.0f);
    (*written)[1] = FullParticle(-3.0f);
    // The two particles use k of 1 and -3, so positions of both signs make the trip and a swap of
    // the two entries would show.
    system->SetParticles(written);
    Ref<Particles> read = Particles::New(2);
    ASSERT_EQ(system->GetParticles(read), 2);
    for (int32_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        const ScriptParticles::Particle& in = (*written)[i];
        const ScriptParticles::Particle& out = (*read)[i];
        // Comparing bytes also covers fields that no line here names, and it is stricter than
        // comparing floats, since it tells negative zero from zero. A conversion on the way in or
        // out that rounded a value would fail here.
        EXPECT_EQ(std::memcmp(&in, &out, sizeof(in)), 0) << "byte for byte";
        EXPECT_EQ(out.m_Flags, 7u) << "3D size, 3D rotation and the mesh index";
        EXPECT_EQ(out.m_MeshIndex, 2);
    }
}

TEST_F(ParticleScriptAPITest, ParticleRotationsAreDegreesStoredAsRadiansAndSizesSwitchTheirFlag)
{
    ScriptParticles::Particle p{};
    p.set_rotation3D(Vector3{0.0f, 0.0f, 180.0f});
    // 180 degrees must be stored as pi. The getter converts back, so the raw field is checked as
    // well: a setter and a getter that both skipped the conversion would still agree with each
    // other.
    EXPECT_NEAR(p.m_Rotation.z, 3.14159f, 1e-5f);
    EXPECT_EQ(p.m_Rotation.x, 0.0f);
    EXPECT_EQ(p.m_Flags, QuarnEngine::ParticleFlagBits::kRotation3D) << "bit 1 alone";
    EXPECT_NEAR(p.get_rotation3D().z, 180.0f, 1e-3f);

    ScriptParticles::Particle q{};
    // A 3D angular velocity follows the same rules as a 3D rotation: 90 degrees are stored as pi /
    // 2, and the same flag is raised even though no rotation has been set.
    q.set_angularVelocity3D(Vector3{90.0f, 0.0f, 0.0f});
    EXPECT_NEAR(q.m_AngularVelocity.x, 1.5707963f, 1e-6f);
    EXPECT_EQ(q.m_Flags, QuarnEngine::ParticleFlagBits::kRotation3D);
    // The single rotation is the one about z, so 90 degrees land in the z component as pi / 2 and
    // get_rotation reads them from there.
    q.set_rotation(90.0f);
    EXPECT_NEAR(q.m_Rotation.z, 1.5707963f, 1e-6f);
    EXPECT_NEAR(q.get_rotation(), 90.0f, 1e-4f);

    q.set_startSize3D(Vector3{1.0f, 2.0f, 3.0f});
    EXPECT_NE(q.m_Flags & QuarnEngine::ParticleFlagBits::kSize3D, 0u);
    // The single size must undo the 3D size set just before: the flag goes, and the old z of 3 is
    // overwritten with 5. A setter that wrote x alone would leave a stale z behind for the 3D
    // getter.
    q.set_startSize(5.0f);
    EXPECT_EQ(q.m_Flags & QuarnEngine::ParticleFlagBits::kSize3D, 0u) << "one size clears the 3D bit";
    EXPECT_EQ(q.get_startSize3D().z, 5.0f);
}

// The registered fields sit where the engine's record and emit parameters keep them.
TEST_F(ParticleScriptAPITest, RegisteredFieldOffsetsEqualTheEngineRecords)
{
    ScriptRuntime::Class* particle = ScriptRuntime::ClassOf<ScriptParticles::Particle>();
    // Offsets are measured from the first field, so whatever a registered offset counts before
    // that field cancels out and the rest can be compared with the engine's record.
    const int32_t base = particle->FindField("m_Position")->GetOffset();
    // Each row ties a field name known to scripts to its place in the engine's particle record,
    // counted in words of four bytes. Some names differ between the two sides, so the table is
    // also where to look up which field is which: m_AuxVelocity0, for one, is the animated
    // velocity.
    const struct
    {
        const char* field;
        int word;
    } words[] = {
        {"m_Position", ParticleRecordWord::kPosition},
        {"m_Velocity", ParticleRecordWord::kVelocity},
        {"m_AuxVelocity0", ParticleRecordWord::kAnimatedVelocity},
        {"m_AuxVelocity1", ParticleRecordWord::kInitialVelocity},
        {"m_AxisOfRotation", ParticleRecordWord::kAxisOfRotation},
        {"m_Rotation", ParticleRecordWord::kRotation},
        {"m_AngularVelocity", ParticleRecordWord::kAngularVelocity},
        {"m_StartSize", ParticleRecordWord::kStartSize},
        {"m_StartColor", ParticleRecordWord::kColor},
        {"m_RandomSeed", ParticleRecordWord::kRandomSeed},
        {"m_Lifetime", ParticleRecordWord::kRemainingLifetime},
        {"m_StartLifetime", ParticleRecordWord::kStartLifetime},
        {"m_MeshIndex", ParticleRecordWord::kMeshIndex},
        {"m_EmitAccumulator0", ParticleRecordWord::kEmitAccumulator},
        {"m_EmitAccumulator1", ParticleRecordWord::kEmitAccumulator + 1},
        {"m_Flags", ParticleRecordWord::kFlags},
    };
    for (const auto& w : words)
    {
        SCOPED_TRACE(w.field);
        // A renamed or unregistered field ends the test here with its name in the trace, before
        // the next line would dereference a null pointer.
        ASSERT_NE(particle->FindField(w.field), nullptr);
        EXPECT_EQ(particle->FindField(w.field)->GetOffset() - base, w.word * 4);
    }

    ScriptRuntime::Class* emit = ScriptRuntime::ClassOf<ScriptParticles::EmitParams>();
    const int32_t emitBase = emit->FindField("m_Particle")->GetOffset();
    // The order of these names is part of the check, because the position in this list is compared
    // with the position in the engine's flag array.
    const char* const flags[] = {"m_PositionSet",      "m_VelocitySet",  "m_AxisOfRotationSet", "m_RotationSet",
                                 "m_RotationalSpeedSet", "m_StartSizeSet", "m_StartColorSet",     "m_RandomSeedSet",
                                 "m_StartLifetimeSet", "m_MeshIndexSet", "m_ApplyShapeToPosition"};
    // A flag added to the engine's parameters stops the build here until the list names it, so the
    // loop below cannot silently cover only some of them.
    static_assert(std::size(flags) == ParticleEmitParams::kFlagCount);
    for (size_t i = 0; i < std::size(flags); ++i)
    {
        SCOPED_TRACE(flags[i]);
        // The script side has separate fields where the engine has an array, so they must lie one
        // byte apart and in the same order. For example, m_RotationSet has index 3 and must sit
        // three bytes after the start of the engine's flags.
        EXPECT_EQ(static_cast<size_t>(emit->FindField(flags[i])->GetOffset() - emitBase),
                  offsetof(ParticleEmitParams, flags) + i);
    }

    // The curve crosses to the natives in its declared order: mode, multiplier, the two curves, the two
    // constants.
    ScriptRuntime::Class* curve = ScriptRuntime::ClassOf<ScriptParticles::MinMaxCurve>();
    using Curve = ScriptParticles::MinMaxCurve;
    // The mode's offset relative to itself is 0, so the first row also proves that m_Mode leads
    // the structure: offsetof must give 0 for it too.
    const int32_t curveBase = curve->FindField("m_Mode")->GetOffset();
    const struct
    {
        const char* field;
        size_t offset;
    } curveFields[] = {{"m_Mode", offsetof(Curve, m_Mode)},
                       {"m_CurveMultiplier", offsetof(Curve, m_CurveMultiplier)},
                       {"m_CurveMin", offsetof(Curve, m_CurveMin)},
                       {"m_CurveMax", offsetof(Curve, m_CurveMax)},
                       {"m_ConstantMin", offsetof(Curve, m_ConstantMin)},
                       {"m_ConstantMax", offsetof(Curve, m_ConstantMax)}};
    size_t previous = 0;
    for (const auto& f : curveFields)
    {
        SCOPED_TRACE(f.field);
        EXPECT_EQ(static_cast<size_t>(curve->FindField(f.field)->GetOffset() - curveBase), f.offset);
        // The comparison allows equality because the first field sits at 0, which is also the
        // starting value of previous. Two later fields cannot share an offset, so for them it
        // means strictly rising.
        EXPECT_GE(f.offset, previous) << "declared order";
        previous = f.offset;
    }
}

TEST_F(ParticleScriptAPITest, DeprecatedEmissionRateAndStartColourGoThroughTheirViews)
{
    ::ParticleSystem* native = nullptr;
    Ref<ScriptParticles> system = MakeEffect(native)->GetComponent<ScriptParticles>();
    // The old property is written once and then read in three ways: from the native module,
    // through the emission view and through the old getter. A property that kept a value of its
    // own would agree only with itself.
    system->set_emissionRate(10.0f);
    const MinMaxCurve& rate = native->GetEmission().rateOverTime;
    EXPECT_EQ(rate.GetState(), MinMaxCurveState::Constant);
    const ScriptParticles::MinMaxCurve back = system->get_emission().get_rateOverTime();
    EXPECT_EQ(back.m_Mode, QuarnEngine::ParticleSystemCurveMode::Constant);
    EXPECT_EQ(back.m_ConstantMax, 10.0f);
    EXPECT_EQ(back.m_ConstantMin, 0.0f);
    EXPECT_EQ(system->get_emissionRate(), 10.0f);

    ScriptParticles::MinMaxGradient single{};
    // A gradient made from one colour keeps it as the upper colour, and the lower one becomes
    // opaque black. The three channels are summed to check them in one line, which works as long
    // as none of them is negative.
    single.Ctor(Color{1.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_EQ(single.m_Mode, QuarnEngine::ParticleSystemGradientMode::Color);
    EXPECT_EQ(single.m_ColorMin.r + single.m_ColorMin.g + single.m_ColorMin.b, 0.0f);
    EXPECT_EQ(single.m_ColorMin.a, 1.0f) << "black below";
    // The colour has unequal channels, so a mix-up of red and green between the script's colour
    // and the stored gradient would show.
    system->set_startColor(Color{1.0f, 0.0f, 0.0f, 1.0f});
    const ::MinMaxGradient& stored = native->GetModules().initialModule.startColor;
    EXPECT_EQ(stored.GetMode(), MinMaxGradientState::Color);
    EXPECT_EQ(stored.GetMaxColor().r, 1.0f);
    EXPECT_EQ(stored.GetMaxColor().g, 0.0f);
    const Color red = system->get_startColor();
    EXPECT_EQ(red.r, 1.0f);
    EXPECT_EQ(red.g, 0.0f);
    EXPECT_EQ(red.b, 0.0f);
    EXPECT_EQ(red.a, 1.0f);
}

TEST_F(ParticleScriptAPITest, DeprecatedPropertiesForwardToTheViewMembersTheyName)
{
    ::ParticleSystem* native = nullptr;
    Ref<ScriptParticles> system = MakeEffect(native)->GetComponent<ScriptParticles>();
    ScriptParticles::MainModule main = system->get_main();
    // Each check writes through the old property, then reads through both the view and the old
    // getter. The view was taken once before the writes, so it must read the live system and not a
    // snapshot. All rows share one system and run in order, so what one row sets stays set for the
    // next. The duration and culling rows only compare, since those properties cannot be written.
    const std::vector<std::pair<const char*, std::function<bool()>>> cases = {
        {"startDelay", [&] { system->set_startDelay(0.5f); return main.get_startDelayMultiplier() == 0.5f && system->get_startDelay() == 0.5f; }},
        {"loop", [&] { system->set_loop(false); return !main.get_loop() && !system->get_loop(); }},
        {"playOnAwake", [&] { system->set_playOnAwake(false); return !main.get_playOnAwake() && !system->get_playOnAwake(); }},
        {"duration", [&] { return system->get_duration() == main.get_duration(); }},
        {"playbackSpeed", [&] { system->set_playbackSpeed(2.0f); return main.get_simulationSpeed() == 2.0f && system->get_playbackSpeed() == 2.0f; }},
        {"enableEmission", [&] { system->set_enableEmission(false); return !system->get_emission().get_enabled() && !system->get_enableEmission(); }},
        {"startSpeed", [&] { system->set_startSpeed(7.0f); return main.get_startSpeedMultiplier() == 7.0f && system->get_startSpeed() == 7.0f; }},
        {"startSize", [&] { system->set_startSize(0.25f); return main.get_startSizeMultiplier() == 0.25f && system->get_startSize() == 0.25f; }},
        {"startRotation", [&] { system->set_startRotation(1.5f); return main.get_startRotationMultiplier() == 1.5f && system->get_startRotation() == 1.5f; }},
        {"startRotation3D", [&] {
             // Three different values show that each axis reaches its own multiplier. The exact
             // comparison also shows that this property passes its numbers on unconverted, unlike
             // the rotations of a single particle, which are turned from degrees into radians.
             system->set_startRotation3D(Vector3{0.1f, 0.2f, 0.3f});
             const Vector3 r = system->get_startRotation3D();
             return main.get_startRotationXMultiplier() == 0.1f && main.get_startRotationYMultiplier() == 0.2f &&
                    main.get_startRotationZMultiplier() == 0.3f && r.x == 0.1f && r.y == 0.2f && r.z == 0.3f;
         }},
        {"startLifetime", [&] { system->set_startLifetime(3.0f); return main.get_startLifetimeMultiplier() == 3.0f && system->get_startLifetime() == 3.0f; }},
        {"gravityModifier", [&] { system->set_gravityModifier(0.5f); return main.get_gravityModifierMultiplier() == 0.5f && system->get_gravityModifier() == 0.5f; }},
        {"maxParticles", [&] { system->set_maxParticles(12); return main.get_maxParticles() == 12 && system->get_maxParticles() == 12; }},
        {"simulationSpace", [&] {
             system->set_simulationSpace(QuarnEngine::ParticleSystemSimulationSpace::World);
             return main.get_simulationSpace() == QuarnEngine::ParticleSystemSimulationSpace::World &&
                    system->get_simulationSpace() == QuarnEngine::ParticleSystemSimulationSpace::World;
         }},
        {"scalingMode", [&] {
             system->set_scalingMode(QuarnEngine::ParticleSystemScalingMode::Shape);
             return main.get_scalingMode() == QuarnEngine::ParticleSystemScalingMode::Shape &&
                    system->get_scalingMode() == QuarnEngine::ParticleSystemScalingMode::Shape;
         }},
        {"automaticCullingEnabled", [&] { return system->get_automaticCullingEnabled() == system->get_proceduralSimulationSupported(); }},
    };
    for (const auto& [name, check] : cases)
        EXPECT_TRUE(check()) << name;
    ScriptRuntime::Class* cls = ScriptRuntime::ClassOf<ScriptParticles>();
    // Searching the registered class checks what scripts can find at run time, which a C++ call
    // could not express: calling a missing setter would simply not compile.
    EXPECT_EQ(cls->FindMethod("set_duration", 1), nullptr) << "duration has no setter";
    EXPECT_EQ(cls->FindMethod("set_automaticCullingEnabled", 1), nullptr);
}

TEST_F(ParticleScriptAPITest, EveryViewMemberRoundTripsThroughALiveSystem)
{
    ::ParticleSystem* native = nullptr;
    Ref<ScriptParticles> system = MakeEffect(native)->GetComponent<ScriptParticles>();
    ScriptParticles::MainModule main{};
    // The view is built directly over the system here, where the other tests get theirs from the
    // system's properties. Both ways must lead to the same settings.
    main.Ctor(system);
    // Each row holds a setter and the getter that should see its effect. The lifetime and speed
    // rows read the whole curve and take its upper constant, which shows that for a constant curve
    // the multiplier is the constant itself.
    const auto floats = std::vector<std::pair<const char*, std::pair<std::function<void(float)>, std::function<float()>>>>{
        {"startDelayMultiplier", {[&](float v) { main.set_startDelayMultiplier(v); }, [&] { return main.get_startDelayMultiplier(); }}},
        {"startLifetimeMultiplier", {[&](float v) { main.set_startLifetimeMultiplier(v); }, [&] { return main.get_startLifetime().m_ConstantMax; }}},
        {"startSpeedMultiplier", {[&](float v) { main.set_startSpeedMultiplier(v); }, [&] { return main.get_startSpeed().m_ConstantMax; }}},
        {"startSizeMultiplier", {[&](float v) { main.set_startSizeMultiplier(v); }, [&] { return main.get_startSizeMultiplier(); }}},
        {"startRotationMultiplier", {[&](float v) { main.set_startRotationMultiplier(v); }, [&] { return main.get_startRotationMultiplier(); }}},
        {"startRotationXMultiplier", {[&](float v) { main.set_startRotationXMultiplier(v); }, [&] { return main.get_startRotationXMultiplier(); }}},
        {"startRotationYMultiplier", {[&](float v) { main.set_startRotationYMultiplier(v); }, [&] { return main.get_startRotationYMultiplier(); }}},
        {"startRotationZMultiplier", {[&](float v) { main.set_startRotationZMultiplier(v); }, [&] { return main.get_startRotationZMultiplier(); }}},
        {"gravityModifierMultiplier", {[&](float v) { main.set_gravityModifierMultiplier(v); }, [&] { return main.get_gravityModifierMultiplier(); }}},
        {"simulationSpeed", {[&](float v) { main.set_simulationSpeed(v); }, [&] { return main.get_simulationSpeed(); }}},
    };
    for (const auto& [name, access] : floats)
    {
        SCOPED_TRACE(name);
        // 0.75 has an exact binary form, so the values can be compared without a tolerance.
        access.first(0.75f);
        EXPECT_EQ(access.second(), 0.75f);
    }
    main.set_loop(false);
    EXPECT_FALSE(main.get_loop());
    main.set_playOnAwake(false);
    EXPECT_FALSE(main.get_playOnAwake());
    main.set_maxParticles(33);
    EXPECT_EQ(main.get_maxParticles(), 33);
    main.set_simulationSpace(QuarnEngine::ParticleSystemSimulationSpace::World);
    EXPECT_EQ(main.get_simulationSpace(), QuarnEngine::ParticleSystemSimulationSpace::World);
    main.set_scalingMode(QuarnEngine::ParticleSystemScalingMode::Hierarchy);
    EXPECT_EQ(main.get_scalingMode(), QuarnEngine::ParticleSystemScalingMode::Hierarchy);
    // The duration can only be read through the view, so it is compared with the native setting
    // and not with a value written before.
    EXPECT_EQ(main.get_duration(), native->GetSettings().lengthInSec);

    ScriptParticles::EmissionModule emission{};
    emission.Ctor(system);
    emission.set_enabled(false);
    EXPECT_FALSE(emission.get_enabled());
    ScriptParticles::MinMaxCurve twoConstants{};
    // With two constants of 2 and 6 the multiplier reads as 6, the upper one. Code that takes the
    // multiplier for the whole rate therefore loses the lower bound.
    twoConstants.Ctor(2.0f, 6.0f);
    emission.set_rateOverTime(twoConstants);
    EXPECT_EQ(emission.get_rateOverTime().m_Mode, QuarnEngine::ParticleSystemCurveMode::TwoConstants);
    EXPECT_EQ(emission.get_rateOverTime().m_ConstantMin, 2.0f);
    EXPECT_EQ(emission.get_rateOverTimeMultiplier(), 6.0f);
    ScriptParticles::MinMaxCurve distance{};
    distance.Ctor(1.5f);
    // The view can write this curve but has no getter for it, so the result is read from the
    // native module.
    emission.set_rateOverDistance(distance);
    EXPECT_EQ(native->GetEmission().rateOverDistance.GetScalar(), 1.5f);

    // The force view has getters only, so the values are written on the native side first. Three
    // different numbers, one of them negative, and a different mode on z show that each getter
    // reads its own axis.
    ForceModule& force = native->GetModules().forceModule;
    force.x.Reset(MinMaxCurveState::Constant, 1.0f);
    force.y.Reset(MinMaxCurveState::Constant, -2.0f);
    force.z.Reset(MinMaxCurveState::TwoConstants, 3.0f);
    force.randomizePerFrame = true;
    ScriptParticles::ForceOverLifetimeModule forces = system->get_forceOverLifetime();
    EXPECT_EQ(forces.get_x().m_ConstantMax, 1.0f);
    EXPECT_EQ(forces.get_y().m_ConstantMax, -2.0f);
    EXPECT_EQ(forces.get_z().m_Mode, QuarnEngine::ParticleSystemCurveMode::TwoConstants);
    EXPECT_TRUE(forces.get_randomized());

    // The sides the views lack are not there for script code to find.
    const struct
    {
        ScriptRuntime::Class* cls;
        const char* method;
    } absent[] = {
        {ScriptRuntime::ClassOf<ScriptParticles::MainModule>(), "set_duration"},
        {ScriptRuntime::ClassOf<ScriptParticles::MainModule>(), "set_startLifetime"},
        {ScriptRuntime::ClassOf<ScriptParticles::MainModule>(), "set_startSpeed"},
        {ScriptRuntime::ClassOf<ScriptParticles::EmissionModule>(), "set_rateOverTimeMultiplier"},
        {ScriptRuntime::ClassOf<ScriptParticles::EmissionModule>(), "get_rateOverDistance"},
        {ScriptRuntime::ClassOf<ScriptParticles::ForceOverLifetimeModule>(), "set_x"},
        {ScriptRuntime::ClassOf<ScriptParticles::ForceOverLifetimeModule>(), "set_y"},
        {ScriptRuntime::ClassOf<ScriptParticles::ForceOverLifetimeModule>(), "set_z"},
        {ScriptRuntime::ClassOf<ScriptParticles::ForceOverLifetimeModule>(), "set_randomized"},
    };
    // Every row must find nothing, so adding one of these members to a view fails here until the
    // row is removed.
    for (const auto& a : absent)
        EXPECT_EQ(a.cls->FindMethod(a.method, -1), nullptr) << a.method;
}

TEST_F(ParticleScriptAPITest, ViewsOfNoSystemReadDefaultsAndRefuseWrites)
{
    // A value initialised view has no system behind it. Its getters must return zero, false or the
    // first mode without raising, while each setter raises, so that a write is never lost in
    // silence.
    ScriptParticles::MainModule main{};
    EXPECT_FALSE(main.get_loop());
    EXPECT_EQ(main.get_maxParticles(), 0);
    EXPECT_EQ(main.get_duration(), 0.0f);
    EXPECT_EQ(main.get_simulationSpace(), QuarnEngine::ParticleSystemSimulationSpace::Local);
    const auto raised = RaisedBy([&] { main.set_loop(true); });
    EXPECT_EQ(raised.className, "NullReferenceException");
    EXPECT_EQ(raised.message, kModuleOfNone);
    // The same refusal is checked for a float and for an enum setter, since each setter has to
    // make the check for itself.
    EXPECT_EQ(RaisedBy([&] { main.set_startSizeMultiplier(2.0f); }).message, kModuleOfNone);
    EXPECT_EQ(RaisedBy([&] { main.set_scalingMode(QuarnEngine::ParticleSystemScalingMode::Local); }).message,
              kModuleOfNone);

    ScriptParticles::ForceOverLifetimeModule force{};
    EXPECT_EQ(force.get_x().m_Mode, QuarnEngine::ParticleSystemCurveMode::Constant);
    EXPECT_FALSE(force.get_randomized());
    ScriptParticles::EmissionModule emission{};
    EXPECT_FALSE(emission.get_enabled());

    // Every view holds its system and nothing else.
    for (ScriptRuntime::Class* view : ScriptRuntime::ClassOf<ScriptParticles>()->GetNestedClasses())
    {
        const std::string name = view->GetName();
        // The nested classes include types that are not views, so only names ending in the six
        // letters of Module are kept. The length is tested first because size() - 6 would wrap
        // round for a shorter name and compare would throw. MainModule has ten letters and is
        // compared from index 4; Particle is compared from index 2 and skipped.
        if (name.size() < 6 || name.compare(name.size() - 6, 6, "Module") != 0)
            continue;
        SCOPED_TRACE(name);
        size_t instanceFields = 0;
        // Static fields take no room in a view, so they are left out of the count.
        for (const ScriptRuntime::Field* field : view->GetFields())
            instanceFields += field->IsStatic() ? 0 : 1;
        EXPECT_EQ(instanceFields, 1u);
        EXPECT_NE(view->FindField("m_ParticleSystem"), nullptr);
    }
}

// Two systems run side by side, one driven through the script view and the other through the
// engine's own functions. No particle count is written down: they only have to agree after each
// frame, so the test still holds if the emission rules change for both.
TEST_F(ParticleScriptAPITest, ScriptEmissionSwitchesAndRateCurvesFollowTheNativeModule)
{
    ::ParticleSystem* scripted = nullptr;
    ::ParticleSystem* reference = nullptr;
    Ref<ScriptParticles> system = MakeEffect(scripted, "Scripted")->GetComponent<ScriptParticles>();
    MakeEffect(reference, "Reference");
    ScriptParticles::EmissionModule emission = system->get_emission();

    Ref<QuarnEngine::AnimationCurve> ramp = QuarnEngine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
    ScriptParticles::MinMaxCurve rateCurve{};
    // The ramp runs from 0 to 1 and is scaled by 40, so the rate changes along the curve and a
    // curve reduced to a constant would give different counts.
    rateCurve.Ctor(40.0f, ramp);
    const struct
    {
        const char* step;
        std::function<void()> script;
        std::function<void()> engine;
    } steps[] = {
        {"off", [&] { emission.set_enabled(false); }, [&] { reference->SetEmissionEnabled(false); }},
        {"on", [&] { emission.set_enabled(true); }, [&] { reference->SetEmissionEnabled(true); }},
        {"rate curve", [&] { emission.set_rateOverTime(rateCurve); },
         [&] {
             // The reference repeats by hand what the view's setter is expected to do: convert the
             // script curve, then clamp it as an emission rate. If the setter gains another step,
             // it has to be added here as well.
             reference->GetEmission().rateOverTime.SetFromScript(rateCurve);
             ClampEmissionRateCurve(reference->GetEmission().rateOverTime);
         }},
    };
    for (::ParticleSystem* s : {scripted, reference})
    {
        // Outstanding jobs are finished before the seed changes. Both systems then get the same
        // seed, as otherwise their random choices could differ and the counts would drift apart
        // for reasons unrelated to the script API.
        s->SyncJobs(true);
        s->SetRandomSeed(99u);
    }
    // Simulating zero seconds with restart on brings both systems to the same starting point after
    // the new seed. The frames below pass false for restart, so they carry on from there and the
    // three steps build on each other.
    system->Simulate(0.0f, true, true, true);
    reference->SimulateTree(0.0f, true, true, true);
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.step);
        step.script();
        step.engine();
        // Six frames of 0.1 make 0.6 seconds for each step and 1.8 in all. Counts are compared
        // after every frame, so a failure names the first step and frame at which the two part.
        for (int frame = 0; frame < 6; ++frame)
        {
            system->Simulate(0.1f, true, false, true);
            reference->SimulateTree(0.1f, true, false, true);
            EXPECT_EQ(static_cast<size_t>(system->get_particleCount()), reference->GetParticleCount()) << frame;
        }
    }
    // Two systems that never emitted would agree on zero in every frame, so this makes sure the
    // comparison had something to compare.
    EXPECT_GT(system->get_particleCount(), 0) << "the curve emitted";
}

TEST_F(ParticleScriptAPITest, IsAliveTurnsFalseAfterTheLastParticleDies)
{
    ::ParticleSystem* native = nullptr;
    Ref<ScriptParticles> system = MakeQuietEffect(native);
    system->get_main().set_loop(false);
    system->Play();
    ScriptParticles::EmitParams params{};
    // A lifetime of 0.3 is chosen to fall between the two simulated times: after 0.2 seconds the
    // particles have 0.1 left, and after 0.4 they are dead.
    params.set_startLifetime(0.3f);
    // The system's own rate is zero, so these three are the only particles it will have and the
    // counts below are exact.
    system->Emit(params, 3);
    system->Stop(true, QuarnEngine::ParticleSystemStopBehavior::StopEmitting);
    EXPECT_TRUE(system->IsAlive()) << "stopped emitting, its particles live on";
    // Simulate leaves the system paused; stopping it again leaves only its particles to keep it alive.
    system->Simulate(0.2f, true, false, true);
    system->Stop();
    // The count is checked next to IsAlive so that a wrong answer can be told from particles that
    // died too early.
    EXPECT_EQ(system->get_particleCount(), 3);
    EXPECT_TRUE(system->IsAlive());
    system->Simulate(0.2f, true, false, true);
    system->Stop();
    EXPECT_EQ(system->get_particleCount(), 0);
    EXPECT_FALSE(system->IsAlive()) << "the last particle died";
}

TEST_F(ParticleScriptAPITest, DeprecatedEmitBuildsItsParticleAndPerParticleQueriesReadTheModules)
{
    ::ParticleSystem* native = nullptr;
    Ref<ScriptParticles> system = MakeQuietEffect(native);
    // The old overload takes position, velocity, size, lifetime and colour in that order. Size and
    // lifetime are neighbouring floats, so they are given different values, 0.5 and 2, to make a
    // swap show up below.
    system->Emit(Vector3{1.0f, 2.0f, 3.0f}, Vector3{0.0f, 1.0f, 0.0f}, 0.5f, 2.0f,
                 QuarnEngine::Color32{255, 0, 0, 255});
    Ref<Particles> read = Particles::New(1);
    ASSERT_EQ(system->GetParticles(read), 1);
    ScriptParticles::Particle p = (*read)[0];
    EXPECT_EQ(p.m_Position.z, 3.0f);
    EXPECT_EQ(p.m_RandomSeed, 5u);
    EXPECT_EQ(p.m_StartLifetime, 2.0f);
    EXPECT_EQ(p.m_StartSize.y, 0.5f);
    // The 3D rotation flag is expected although the call passes no rotation, so it comes from the
    // way the overload builds its particle.
    EXPECT_NE(p.m_Flags & QuarnEngine::ParticleFlagBits::kRotation3D, 0u);
    EXPECT_EQ(p.m_StartColor.r, 255);

    EXPECT_EQ(system->GetParticleCurrentSize(p), 0.5f) << "no size module: the start size";
    // This changes only the local copy. The queries work on the particle they are given, which is
    // why the next line expects 4 and not the 0.5 that the system still holds.
    p.set_startSize3D(Vector3{1.0f, 2.0f, 4.0f});
    EXPECT_EQ(system->GetParticleCurrentSize3D(p).z, 4.0f);
    SizeModule& size = native->GetModules().sizeModule;
    // The module keeps one curve for each axis, so all three are set. The start size of 2 on y
    // times 0.5 gives the 1 expected below; with the module off, the same query would return 2.
    size.curve.Reset(MinMaxCurveState::Constant, 0.5f);
    size.y.Reset(MinMaxCurveState::Constant, 0.5f);
    size.z.Reset(MinMaxCurveState::Constant, 0.5f);
    size.SetEnabled(true);
    EXPECT_EQ(system->GetParticleCurrentSize3D(p).y, 1.0f) << "size over lifetime halves it";
    EXPECT_EQ(system->GetParticleCurrentColor(p).r, 255);
    EXPECT_EQ(system->GetParticleMeshIndex(p), 0) << "a renderer without meshes";
}

TEST_F(ParticleScriptAPITest, TriggerSubEmitterForAListOrOneParticleEmitsIntoTheChild)
{
    ::ParticleSystem* parent = nullptr;
    ::ParticleSystem* child = nullptr;
    Ref<ScriptParticles> system = MakeQuietEffect(parent, "Parent");
    MakeQuietEffect(child, "Child");
    ParticleSystemEmissionData& childEmission = child->GetEmission();
    // The child's own rate is zero, so this single burst of two is its only source of particles.
    // Every triggering particle should therefore add exactly two.
    childEmission.burstCount = 1;
    childEmission.bursts[0].countCurve.Reset(MinMaxCurveState::Constant, 2.0f);
    SubModule& sub = parent->GetModules().subModule;
    sub.subEmitters.resize(1);
    sub.subEmitters[0].emitter = child;
    // A probability of 1 takes chance out of the test. With a lower value some triggers could emit
    // nothing and the exact counts would not hold.
    sub.subEmitters[0].emitProbability = 1.0f;
    sub.SetEnabled(true);
    // The child is started last, once its burst and its place in the parent are set, so it runs
    // with the finished setup.
    child->StartAsSubEmitter();

    using ParticleList = System::Collections::Generic::List<ScriptParticles::Particle>;
    Ref<ParticleList> list = ScriptRuntime::New<ParticleList>();
    list->Add(FullParticle(1.0f));
    list->Add(FullParticle(2.0f));
    list->Add(FullParticle(3.0f));
    // The listed particles were never part of the parent, so the trigger has to work from the
    // values passed in: three particles times a burst of two gives 6.
    system->TriggerSubEmitter(0, list);
    EXPECT_EQ(child->GetParticleCount(), 6u) << "two for each listed particle; the parent has none";
    ScriptParticles::Particle one = FullParticle(4.0f);
    // One more particle adds two to the six already there, which shows that a trigger leaves the
    // child's earlier particles in place.
    system->TriggerSubEmitter(0, one);
    EXPECT_EQ(child->GetParticleCount(), 8u);
    // Without a particle argument the trigger goes through the parent's own live particles. It has
    // none, so the count stays at 8 and the call does nothing.
    system->TriggerSubEmitter(0);
    EXPECT_EQ(child->GetParticleCount(), 8u) << "no live particle of its own";
}

TEST_F(ParticleScriptAPITest, TheRendererHandsOutItsMeshesAndTakesATrailMaterial)
{
    ::ParticleSystem* native = nullptr;
    MakeEffect(native);
    ParticleSystemRenderer* renderer = native->GetGameObject().QueryComponent<ParticleSystemRenderer>();
    ASSERT_NE(renderer, nullptr);
    Mesh* a = Mesh::CreateMesh("A");
    Mesh* b = Mesh::CreateMesh("B");
    Keep(a);
    Keep(b);
    // Slots 1 and 3 are filled and slots 0 and 2 left empty, so the script's array must be packed:
    // mesh A moves to entry 0 and B to entry 1. An index in that array is therefore not the
    // renderer's slot number.
    renderer->SetMeshReference(1, PPtr<Mesh>(a));
    renderer->SetMeshReference(3, PPtr<Mesh>(b));
    Ref<QuarnEngine::ParticleSystemRenderer> script = WrapperOf<QuarnEngine::ParticleSystemRenderer>(renderer);
    using Meshes = System::Array<QuarnEngine::Mesh>;
    Ref<Meshes> four = Meshes::New(4);
    ASSERT_EQ(script->GetMeshes(four), 2) << "empty slots are not counted";
    EXPECT_EQ(&GetNativeOfScriptObject<Mesh>((*four)[0].Get()), a);
    EXPECT_EQ(&GetNativeOfScriptObject<Mesh>((*four)[1].Get()), b);
    // Entries after the returned count stay null, so a caller should go by the count and not by
    // the array's length.
    EXPECT_FALSE((*four)[2]);
    Ref<Meshes> one = Meshes::New(1);
    EXPECT_EQ(script->GetMeshes(one), 1) << "at most the array's length";
    // A missing array is an error with its own exception and is not treated as an array of length
    // zero.
    EXPECT_EQ(RaisedBy([&] { script->GetMeshes(nullptr); }).className, "ArgumentNullException");

    Material* trail = Material::CreateMaterial("Trail");
    Keep(trail);
    Material* particles = Material::CreateMaterial("Particles");
    Keep(particles);
    // Starting with a single slot makes the trail setter grow the list itself. The particle
    // material is set beforehand so that the test can see whether growing the list keeps it.
    renderer->SetMaterialCount(1);
    renderer->SetParticleMaterial(PPtr<Material>(particles));
    script->set_trailMaterial(WrapperOf<QuarnEngine::Material>(trail));
    EXPECT_EQ(renderer->GetTrailMaterial().Resolve(), trail);
    ASSERT_EQ(renderer->GetMaterialCount(), 2) << "one slot grows to two";
    EXPECT_EQ(renderer->GetMaterial(0).Resolve(), particles) << "the particle material stays";
    EXPECT_EQ(renderer->GetMaterial(ParticleSystemRenderer::kTrailMaterialSlot).Resolve(), trail);
    // The trail material is an ordinary entry of the shared material list, so a script that
    // replaces the list also decides what the trail uses.
    Ref<System::Array<QuarnEngine::Material>> listed = script->get_sharedMaterials();
    ASSERT_EQ(listed->Length(), 2);
    EXPECT_EQ(&GetNativeOfScriptObject<Material>((*listed)[1].Get()), trail) << "the material list shows it";
    // Null is accepted and takes the trail material away, after which the renderer reports none.
    script->set_trailMaterial(nullptr);
    EXPECT_EQ(renderer->GetTrailMaterial().Resolve(), nullptr);
}

TEST_F(ParticleScriptAPITest, ADestroyedSystemRaisesNullReferenceFromEveryNativeForm)
{
    ::ParticleSystem* native = nullptr;
    Ref<ScriptParticles> system = MakeEffect(native)->GetComponent<ScriptParticles>();
    // The view is taken while the system is alive. It differs from a view that never had a system:
    // that one reads defaults, while this one must raise even on a read, because the system it
    // refers to is gone.
    ScriptParticles::ForceOverLifetimeModule force = system->get_forceOverLifetime();
    // Only the native object goes away. The script reference is still held and not null, so each
    // call below reaches the script member and has to notice the loss there.
    DestroySingleObject(native);
    ScriptParticles::Particle p{};
    // The rows mix short overloads, per-particle queries, an old property and a view, because each
    // of them reaches the native side by its own route and could miss the check.
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"Stop()", [&] { system->Stop(); }},
        {"Simulate(t)", [&] { system->Simulate(1.0f); }},
        {"IsAlive()", [&] { system->IsAlive(); }},
        {"GetParticleCurrentSize", [&] { system->GetParticleCurrentSize(p); }},
        {"GetParticleMeshIndex", [&] { system->GetParticleMeshIndex(p); }},
        {"TriggerSubEmitter(particle)", [&] { system->TriggerSubEmitter(0, p); }},
        {"ClearJob", [&] { system->ClearJob(); }},
        {"emissionRate", [&] { system->set_emissionRate(1.0f); }},
        {"force x", [&] { force.get_x(); }},
    };
    for (const auto& [name, call] : calls)
        EXPECT_EQ(RaisedBy(call).className, "NullReferenceException") << name;
}

TEST_F(ParticleScriptAPITest, JobDataViewsWrapTheNativeChannelsWithoutCopying)
{
    // Every channel gets a row of its own, so comparing a view's buffer with a row's address shows
    // exactly which channel it wraps.
    float channels[27][3] = {};
    QuarnEngine::Color32 colors[3] = {};
    uint32_t seeds[3] = {7u, 8u, 9u};
    QuarnEngine::ParticleSystemJobData::NativeParticleData data{};
    data.count = 3;
    int next = 0;
    // The arrays decay to pointers in this list, so the loop writes into data itself and not into
    // copies. Rows are handed out in order, three to a group: velocity y gets row 3 + 1 = 4 and
    // size z gets row 12 + 2 = 14.
    for (float** group : {data.positions, data.velocities, data.rotations, data.rotationalSpeeds, data.sizes})
        for (int c = 0; c < 3; ++c)
            group[c] = channels[next++];
    data.startColors = colors;
    data.aliveTimePercent = channels[next++];
    data.inverseStartLifetimes = nullptr; // a channel the system does not keep
    data.randomSeeds = seeds;
    // Both loops go by reference so that the pointers inside data are set. The 15 rows above and
    // the one for the alive time come first, so the streams start at row 16, and the w of the
    // second lands on 16 + 4 + 3 = 23.
    for (auto& stream : data.customData)
        for (float*& component : stream)
            component = channels[next++];
    QuarnEngine::ParticleSystemJobData job{};
    job.Ctor(&data);
    EXPECT_EQ(job.get_count(), 3);
    EXPECT_EQ(job.get_positions().x.m_Buffer, channels[0]);
    EXPECT_EQ(job.get_velocities().y.m_Buffer, channels[4]);
    EXPECT_EQ(job.get_sizes().z.m_Buffer, channels[14]);
    EXPECT_EQ(job.get_startColors().m_Buffer, colors);
    EXPECT_EQ(job.get_aliveTimePercent().m_Buffer, channels[15]);
    // A null channel must give a view that reports itself as not created, so a job can test for it
    // before reading.
    EXPECT_FALSE(job.get_inverseStartLifetimes().get_IsCreated());
    EXPECT_EQ(job.get_customData2().w.m_Buffer, channels[23]);
    EXPECT_EQ(job.get_randomSeeds().get_Item(2), 9u);
    EXPECT_EQ(job.get_positions().x.get_Length(), 3);
    // With no allocator the view has no memory to free, so the caller's buffers must outlive every
    // view made from them.
    EXPECT_EQ(job.get_positions().x.m_AllocatorLabel, Quarn::Collections::Allocator::None) << "owns nothing";
    // The write comes after the job data was built, so only a view over the same memory can read
    // 42 back.
    channels[0][1] = 42.0f;
    EXPECT_EQ(job.get_positions().x.get_Item(1), 42.0f) << "a view, not a copy";
}
} // namespace ParticleSystemScriptAPITests
