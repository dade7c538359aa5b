// The particle system from script code over the particle-system module's natives: a script's
// GetComponent finds the engine's particle system (its wrapper a class of the particle-system image,
// which the scripting manager maps only because the class lives there), the emission module switches
// the system's stored flag, and a destroyed system or a module of none raises.
#include "Generated/ScriptBindingRegistration.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Startup/EngineStartup.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "ScriptAPI/Core/CoreModuleScripts.h"
#include "ScriptAPI/ParticleSystem/ParticleSystemModuleScripts.h"
#include "ScriptAPI/ParticleSystem/Tests/ParticleSystemScriptFixture.h"
#include "StandIns/ScriptRuntime/InternalCalls.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ParticleSystemScriptTests
{
using ScriptAPIFixtures::RaisedBy;
using ScriptRuntime::Ref;
using ScriptParticles = QuarnEngine::ParticleSystem;

namespace
{
using namespace ScriptBindingTypes;

// Logs spell booleans as words because std::to_string would print them as 1 or 0, which could not
// be told from a number beside them, as in "Stop true 1".
std::string Text(bool value)
{
    return value ? "true" : "false";
}

// Finds a native by its full script name. The table hands back a const void pointer, and
// reinterpret_cast may not drop const, so the const_cast comes first. Nothing checks that Function
// is the type the native really has: the caller must pair name and type correctly.
template <class Function> Function* Native(const char* name)
{
    return reinterpret_cast<Function*>(const_cast<void*>(ScriptRuntime::FindInternalCall(name)));
}

// Each recorder logs its arguments, then runs the native it stands before.
#define QUARN_RECORDER(Name, Function, Parameters, Line, Arguments)                                                   \
    Function* s_##Name = nullptr;                                                                                      \
    auto Record##Name Parameters                                                                                       \
    {                                                                                                                  \
        NativeCalls().push_back(Line);                                                                                 \
        return s_##Name Arguments;                                                                                     \
    }
QUARN_RECORDER(Play, QuarnEngine_ParticleSystem__Play, (ScriptingObjectPtr self, bool children),
               "Play " + Text(children), (self, children))
QUARN_RECORDER(Pause, QuarnEngine_ParticleSystem__Pause, (ScriptingObjectPtr self, bool children),
               "Pause " + Text(children), (self, children))
QUARN_RECORDER(Clear, QuarnEngine_ParticleSystem__Clear, (ScriptingObjectPtr self, bool children),
               "Clear " + Text(children), (self, children))
QUARN_RECORDER(IsAlive, QuarnEngine_ParticleSystem__IsAlive, (ScriptingObjectPtr self, bool children),
               "IsAlive " + Text(children), (self, children))
QUARN_RECORDER(Stop, QuarnEngine_ParticleSystem__Stop, (ScriptingObjectPtr self, bool children, int32_t behavior),
               "Stop " + Text(children) + " " + std::to_string(behavior), (self, children, behavior))
QUARN_RECORDER(Simulate, QuarnEngine_ParticleSystem__Simulate,
               (ScriptingObjectPtr self, float t, bool children, bool restart, bool fixed),
               "Simulate " + std::to_string(t) + " " + Text(children) + " " + Text(restart) + " " + Text(fixed),
               (self, t, children, restart, fixed))
QUARN_RECORDER(GetParticles, QuarnEngine_ParticleSystem__GetParticles,
               (ScriptingObjectPtr self, ScriptingArrayPtr particles, int32_t size, int32_t offset),
               "GetParticles " + std::to_string(size) + " " + std::to_string(offset), (self, particles, size, offset))
QUARN_RECORDER(SetParticles, QuarnEngine_ParticleSystem__SetParticles,
               (ScriptingObjectPtr self, ScriptingArrayPtr particles, int32_t size, int32_t offset),
               "SetParticles " + std::to_string(size) + " " + std::to_string(offset), (self, particles, size, offset))
#undef QUARN_RECORDER
} // namespace

// Call this once, when the real natives are already in the table. A second call would find the
// recorders there, store them as the natives to forward to, and make each one call itself without
// end.
void RecordDefaultedNatives()
{
// The lookup must come before the replacement, since both use the same name and the recorder needs
// the native that was there. The macro expands to two statements, so it must not be the body of an
// if without braces.
#define QUARN_INSTALL(Name, Function)                                                                                  \
    s_##Name = Native<Function>("QuarnEngine.ParticleSystem::" #Name);                                                \
    ScriptRuntime::RuntimeAddInternalCall("QuarnEngine.ParticleSystem::" #Name,                                        \
                                          reinterpret_cast<const void*>(&Record##Name))
    // The casts here hide the recorder's own signature from the compiler. When a native's
    // parameters change, the recorder's parameter list above has to change with them; only the
    // forwarding call is type checked.
    QUARN_INSTALL(Play, QuarnEngine_ParticleSystem__Play);
    QUARN_INSTALL(Pause, QuarnEngine_ParticleSystem__Pause);
    QUARN_INSTALL(Clear, QuarnEngine_ParticleSystem__Clear);
    QUARN_INSTALL(IsAlive, QuarnEngine_ParticleSystem__IsAlive);
    QUARN_INSTALL(Stop, QuarnEngine_ParticleSystem__Stop);
    QUARN_INSTALL(Simulate, QuarnEngine_ParticleSystem__Simulate);
    QUARN_INSTALL(GetParticles, QuarnEngine_ParticleSystem__GetParticles);
    QUARN_INSTALL(SetParticles, QuarnEngine_ParticleSystem__SetParticles);
#undef QUARN_INSTALL
}

// Prepares the process once for the tests in this binary, which all rely on the runtime, the
// script classes and the natives being in place.
class Environment : public testing::Environment
{
public:
    void SetUp() override
    {
        // A failed assertion leaves SetUp at this point, so nothing below runs on a half-started
        // object model, and the test framework then skips the tests.
        ASSERT_TRUE(RunStartup(StartupStage::ObjectModel, StartupOptions()));
        ScriptRuntime::Initialize();
        QuarnEngine::RegisterCoreModuleScripts();
        QuarnEngine::RegisterParticleSystemModuleScripts();
        RegisterAllBindings();
        // Comes last because it looks up natives that RegisterAllBindings has just put in the
        // table.
        RecordDefaultedNatives();
    }
};
// Registration happens during static initialisation, before the tests are run. The framework takes
// ownership of the environment, so nothing here may delete it.
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);

TEST_F(ParticleSystemScriptTest, GetComponentFromScriptReturnsTheEngineSystemAsAParticleSystemModuleClass)
{
    ::ParticleSystem* native = nullptr;
    // MakeEffect fills native with a plain pointer to the engine component. It owns nothing and
    // must not be followed once the component is destroyed.
    Ref<QuarnEngine::GameObject> sparks = MakeEffect(native);
    ASSERT_NE(native, nullptr);
    Ref<ScriptParticles> system = sparks->GetComponent<ScriptParticles>();
    ASSERT_TRUE(system);
    // Compares addresses, so this proves the wrapper stands for the very component the fixture
    // added and not for an equal one.
    EXPECT_EQ(&GetNativeOfScriptObject<::ParticleSystem>(system.Get()), native);
    EXPECT_STREQ(system.Get()->GetClass()->GetImage()->GetFileName(), "QuarnEngine.ParticleSystemModule.dll");

    Ref<QuarnEngine::GameObject> plain = WrapperOf<QuarnEngine::GameObject>(&MakeGameObject("Plain"));
    // A missing component comes back as an empty reference, without raising.
    EXPECT_FALSE(plain->GetComponent<ScriptParticles>()) << "nothing on an object without one";
    Ref<ScriptParticles> added = plain->AddComponent<ScriptParticles>();
    ASSERT_TRUE(added) << "script code adds the engine component";
    EXPECT_NE(&GetNativeOfScriptObject<::ParticleSystem>(added.Get()), native);
}

TEST_F(ParticleSystemScriptTest, TheEmissionModuleSwitchesTheSystemsStoredFlag)
{
    ::ParticleSystem* native = nullptr;
    Ref<ScriptParticles> system = MakeEffect(native)->GetComponent<ScriptParticles>();
    ASSERT_TRUE(system);
    // The module is a small value that refers to its system and holds no copy of the flag. That is
    // why the write below shows up in the engine object and in a module fetched afterwards.
    ScriptParticles::EmissionModule emission = system->get_emission();
    EXPECT_TRUE(emission.get_enabled()) << "a new system emits";
    emission.set_enabled(false);
    EXPECT_FALSE(native->GetEmissionEnabled());
    EXPECT_FALSE(system->get_emission().get_enabled()) << "a module taken later sees the same flag";
    system->get_emission().set_enabled(true);
    EXPECT_TRUE(native->GetEmissionEnabled());
}

TEST_F(ParticleSystemScriptTest, ADestroyedSystemOrAModuleOfNoneRaisesNullReference)
{
    ::ParticleSystem* native = nullptr;
    Ref<ScriptParticles> system = MakeEffect(native)->GetComponent<ScriptParticles>();
    ASSERT_TRUE(system);
    // Taken while the system is alive, so that the module is left referring to a destroyed system.
    // This is a different case from the module below, which never had one.
    ScriptParticles::EmissionModule emission = system->get_emission();
    DestroySingleObject(native);
    EXPECT_EQ(RaisedBy([&] { emission.set_enabled(true); }).className, "NullReferenceException");
    EXPECT_EQ(RaisedBy([&] { emission.get_enabled(); }).className, "NullReferenceException");
    // A value-initialised module belongs to no system. Switching it must raise as well, instead of
    // reaching through an empty reference.
    ScriptParticles::EmissionModule none{};
    EXPECT_EQ(RaisedBy([&] { none.set_enabled(true); }).className, "NullReferenceException");
}

TEST_F(ParticleSystemScriptTest, EmissionRatesReachTheSystemClampedAndMarkItsSettingsChanged)
{
    ::ParticleSystem* native = nullptr;
    Ref<ScriptParticles> system = MakeEffect(native)->GetComponent<ScriptParticles>();
    ASSERT_TRUE(system);
    ScriptParticles::EmissionModule emission = system->get_emission();
    // In constant mode the curve's single value sits in m_ConstantMax, which is why the upper
    // field is read here.
    EXPECT_EQ(emission.get_rateOverTime().m_ConstantMax, 10.0f) << "a new system emits 10 a second";
    // Shows the mark is clear beforehand; without this the later check that a refresh is needed
    // would not prove that the setter caused it.
    EXPECT_FALSE(native->NeedsSettingsRefresh());

    ScriptParticles::MinMaxCurve rate{};
    rate.m_Mode = QuarnEngine::ParticleSystemCurveMode::TwoConstants;
    // Both ends lie outside the allowed range: -3 is raised to 0 and 20000000 is lowered to
    // 10000000. Both limits are exact as floats, so the checks can compare for equality.
    rate.m_ConstantMin = -3.0f;
    rate.m_ConstantMax = 2e7f;
    emission.set_rateOverTime(rate);
    const MinMaxCurve& stored = native->GetEmission().rateOverTime;
    EXPECT_EQ(stored.GetState(), MinMaxCurveState::TwoConstants);
    // GetScalar gives the upper constant and GetMinScalar the lower one, matching m_ConstantMax
    // and m_ConstantMin on the script side.
    EXPECT_EQ(stored.GetScalar(), 10000000.0f) << "the rate clamp runs after the value is set";
    EXPECT_EQ(stored.GetMinScalar(), 0.0f);
    EXPECT_TRUE(native->NeedsSettingsRefresh());
    const ScriptParticles::MinMaxCurve back = system->get_emission().get_rateOverTime();
    EXPECT_EQ(back.m_Mode, QuarnEngine::ParticleSystemCurveMode::TwoConstants);
    EXPECT_EQ(back.m_ConstantMin, 0.0f);
    EXPECT_EQ(back.m_ConstantMax, 10000000.0f);
    // For a curve of two constants the multiplier reads the upper one, after clamping.
    EXPECT_EQ(emission.get_rateOverTimeMultiplier(), 10000000.0f);

    ScriptParticles::MinMaxCurve distance{};
    distance.Ctor(0.5f);
    emission.set_rateOverDistance(distance);
    EXPECT_EQ(native->GetEmission().rateOverDistance.GetScalar(), 0.5f);
    EXPECT_EQ(native->GetEmission().rateOverTime.GetScalar(), 10000000.0f) << "the other rate stays";
}

TEST_F(ParticleSystemScriptTest, AModuleOfNoSystemAnswersTheSharedDefaultAndRefusesValues)
{
    // Getters and setters differ for a module without a system: reading a rate answers a constant
    // 1, while setting one raises. Note that this default is not the 10 a new system starts with.
    ScriptParticles::EmissionModule none{};
    const ScriptParticles::MinMaxCurve rate = none.get_rateOverTime();
    EXPECT_EQ(rate.m_Mode, QuarnEngine::ParticleSystemCurveMode::Constant);
    EXPECT_EQ(rate.m_ConstantMax, 1.0f);
    EXPECT_EQ(none.get_rateOverTimeMultiplier(), 1.0f);
    ScriptParticles::MinMaxCurve value{};
    value.Ctor(4.0f);
    const auto raised = RaisedBy([&] { none.set_rateOverTime(value); });
    EXPECT_EQ(raised.className, "NullReferenceException");
    // The text is checked because the class name alone would not tell this case from a destroyed
    // system, which raises the same class.
    EXPECT_EQ(raised.message, "Do not create your own module instances, get them from a ParticleSystem instance");
    EXPECT_EQ(RaisedBy([&] { none.set_rateOverDistance(value); }).className, "NullReferenceException");

    ::ParticleSystem* native = nullptr;
    // Once the system existed and was destroyed, even reading a rate raises; the default answer is
    // only for a module that never had a system.
    ScriptParticles::EmissionModule emission = MakeEffect(native)->GetComponent<ScriptParticles>()->get_emission();
    DestroySingleObject(native);
    EXPECT_EQ(RaisedBy([&] { emission.get_rateOverTime(); }).className, "NullReferenceException");
    EXPECT_EQ(RaisedBy([&] { emission.set_rateOverTime(value); }).className, "NullReferenceException");
}
TEST_F(ParticleSystemScriptTest, ScriptPlaysEmitsReadsAndStopsTheSystemAsTheNativeOperationsDo)
{
    ::ParticleSystem* native = nullptr;
    Ref<ScriptParticles> system = MakeEffect(native)->GetComponent<ScriptParticles>();
    ASSERT_TRUE(system);
    // With the rate at zero, only explicit Emit calls add particles, so the exact counts below
    // hold.
    native->GetEmission().rateOverTime.Reset(MinMaxCurveState::Constant, 0.0f);
    system->Stop(true, QuarnEngine::ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_TRUE(system->get_isStopped());
    system->Play(true);
    EXPECT_TRUE(system->get_isPlaying());
    EXPECT_EQ(system->get_isPlaying(), native->IsPlaying());
    system->Emit(5);
    EXPECT_EQ(system->get_particleCount(), 5);
    EXPECT_EQ(native->GetParticleCount(), 5u);

    Ref<System::Array<ScriptParticles::Particle>> records = System::Array<ScriptParticles::Particle>::New(8);
    // A size of -1 sets no limit of its own. The array has eight slots and the system five
    // particles, so five are copied and five is returned.
    ASSERT_EQ(system->GetParticles(records, -1, 0), 5);
    const ParticleSystemParticles& particles = native->GetParticles();
    for (int32_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ((*records)[i].get_randomSeed(), particles.randomSeed[i]);
        EXPECT_EQ((*records)[i].get_position().x, particles.position[0][i]);
        // The engine stores one over the lifetime and script code sees the lifetime itself, so the
        // test repeats the division to get an exactly equal float.
        EXPECT_EQ((*records)[i].get_startLifetime(), 1.0f / particles.invStartLifetime[i]);
    }
    (*records)[0].set_remainingLifetime(0.0f);
    // Size 2 takes records 0 and 1 out of the eight slots and replaces all five live particles.
    // Record 0 was given no remaining lifetime just above, so only record 1 survives.
    system->SetParticles(records, 2, 0);
    EXPECT_EQ(system->get_particleCount(), 1) << "two written, the spent one killed, the rest dropped";
    EXPECT_FALSE(system->get_proceduralSimulationSupported()) << "written particles end the closed form";

    system->Stop(true, QuarnEngine::ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(system->get_particleCount(), 0);
    EXPECT_TRUE(system->get_isStopped());
    EXPECT_FALSE(system->IsAlive(true));

    system->set_randomSeed(77u);
    // Choosing a seed by hand also turns the automatic seed off; otherwise the chosen value would
    // not be kept.
    EXPECT_FALSE(system->get_useAutoRandomSeed());
    EXPECT_EQ(system->get_randomSeed(), 77u);
    system->set_time(1.5f);
    EXPECT_EQ(system->get_time(), 1.5f);
}

TEST_F(ParticleSystemScriptTest, OperationsOnADestroyedSystemOrANullArrayRaise)
{
    ::ParticleSystem* native = nullptr;
    Ref<ScriptParticles> system = MakeEffect(native)->GetComponent<ScriptParticles>();
    ASSERT_TRUE(system);
    // The null array is tried while the system is still alive, so the exception can only come from
    // the argument. The message is searched for the parameter name and not compared whole.
    const auto nullArray = RaisedBy([&] { system->GetParticles(nullptr, -1, 0); });
    EXPECT_EQ(nullArray.className, "ArgumentNullException");
    EXPECT_NE(nullArray.message.find("particles"), std::string::npos) << nullArray.message;
    EXPECT_EQ(RaisedBy([&] { system->SetParticles(nullptr, 1, 0); }).className, "ArgumentNullException");
    DestroySingleObject(native);
    // The script reference is still non-empty here; only the engine object behind it is gone. Each
    // call has to notice that and raise.
    EXPECT_EQ(RaisedBy([&] { system->Play(true); }).className, "NullReferenceException");
    EXPECT_EQ(RaisedBy([&] { system->Emit(5); }).className, "NullReferenceException");
    EXPECT_EQ(RaisedBy([&] { system->get_particleCount(); }).className, "NullReferenceException");
    EXPECT_EQ(RaisedBy([&] { system->Stop(true, QuarnEngine::ParticleSystemStopBehavior::StopEmitting); }).className,
              "NullReferenceException");
}
} // namespace ParticleSystemScriptTests

namespace ParticleSystemScriptTests
{
TEST_F(ParticleSystemScriptTest, TheMainModuleReachesTheMainSettingsWithTheirClamps)
{
    ::ParticleSystem* native = nullptr;
    ScriptParticles::MainModule main = MakeEffect(native)->GetComponent<ScriptParticles>()->get_main();
    EXPECT_EQ(main.get_duration(), native->GetSettings().lengthInSec);
    main.set_loop(false);
    EXPECT_FALSE(native->GetSettings().looping);
    EXPECT_FALSE(main.get_loop());
    // The three clamps checked here are a speed of 500 lowered to 100, a particle limit of -3
    // raised to 0, and a start delay of -1 raised to 0.
    main.set_simulationSpeed(500.0f);
    EXPECT_EQ(main.get_simulationSpeed(), 100.0f);
    main.set_maxParticles(-3);
    EXPECT_EQ(native->GetModules().initialModule.maxNumParticles, 0);
    main.set_startLifetimeMultiplier(2.5f);
    EXPECT_EQ(native->GetModules().initialModule.startLifetime.GetScalar(), 2.5f);
    EXPECT_EQ(main.get_startLifetimeMultiplier(), 2.5f);
    main.set_startDelayMultiplier(-1.0f);
    EXPECT_EQ(main.get_startDelayMultiplier(), 0.0f);
    main.set_playOnAwake(false);
    EXPECT_FALSE(native->GetSettings().playOnAwake);

    ScriptParticles::MinMaxGradient color{};
    // The first colour becomes the minimum and the second the maximum. They differ in red, blue
    // and alpha, so swapped ends would fail the checks. An alpha of exactly 0.5 also shows that
    // the colour is not squeezed into eight bits, which cannot hold one half.
    color.Ctor(QuarnEngine::Color{1.0f, 0.0f, 0.0f, 1.0f}, QuarnEngine::Color{0.0f, 0.0f, 1.0f, 0.5f});
    main.set_startColor(color);
    EXPECT_EQ(native->GetModules().initialModule.startColor.GetMode(), MinMaxGradientState::TwoColors);
    const ScriptParticles::MinMaxGradient back = main.get_startColor();
    EXPECT_EQ(back.m_Mode, QuarnEngine::ParticleSystemGradientMode::TwoColors);
    EXPECT_EQ(back.m_ColorMin.r, 1.0f);
    EXPECT_EQ(back.m_ColorMax.a, 0.5f);
}

TEST_F(ParticleSystemScriptTest, AMainModuleOfNoSystemAnswersTheWhiteDefaultColourAndRefusesSettings)
{
    ScriptParticles::MainModule none{};
    const ScriptParticles::MinMaxGradient color = none.get_startColor();
    EXPECT_EQ(color.m_Mode, QuarnEngine::ParticleSystemGradientMode::Color);
    EXPECT_EQ(color.m_ColorMax.r, 1.0f);
    EXPECT_EQ(color.m_ColorMax.g, 1.0f);
    EXPECT_EQ(color.m_ColorMax.a, 1.0f);
    EXPECT_EQ(RaisedBy([&] { none.set_loop(true); }).className, "NullReferenceException");
    // Passes back the valid default colour just read, so the missing system is the only reason
    // left to raise.
    EXPECT_EQ(RaisedBy([&] { none.set_startColor(color); }).className, "NullReferenceException");

    ::ParticleSystem* native = nullptr;
    ScriptParticles::MainModule main = MakeEffect(native)->GetComponent<ScriptParticles>()->get_main();
    DestroySingleObject(native);
    EXPECT_EQ(RaisedBy([&] { main.get_duration(); }).className, "NullReferenceException");
    EXPECT_EQ(RaisedBy([&] { main.set_simulationSpeed(1.0f); }).className, "NullReferenceException");
}
} // namespace ParticleSystemScriptTests

namespace ParticleSystemScriptTests
{
TEST_F(ParticleSystemScriptTest, ScriptEmitsParametersAndWholeParticlesThroughTheNatives)
{
    ::ParticleSystem* native = nullptr;
    Ref<ScriptParticles> system = MakeEffect(native)->GetComponent<ScriptParticles>();
    // Stops and empties the system first, so the particle counts below start from zero.
    system->Stop(true, QuarnEngine::ParticleSystemStopBehavior::StopEmittingAndClear);
    ScriptParticles::EmitParams params{};
    params.set_position(QuarnEngine::Vector3{1.0f, 2.0f, 3.0f});
    params.set_startLifetime(4.0f);
    system->Emit(params, 3);
    ASSERT_EQ(system->get_particleCount(), 3);
    const ParticleSystemParticles& particles = native->GetParticles();
    for (size_t i = 0; i < 3; ++i)
    {
        // Positions are stored by axis and then by particle: position[1][i] is the y of particle
        // i, here 2. The lifetime of 4 is stored as its inverse, 0.25.
        EXPECT_EQ(particles.position[1][i], 2.0f) << i;
        EXPECT_FLOAT_EQ(particles.invStartLifetime[i], 0.25f) << i;
    }
    EXPECT_FALSE(system->get_proceduralSimulationSupported());

    ScriptParticles::Particle particle{};
    particle.set_position(QuarnEngine::Vector3{-5.0f, 0.0f, 0.0f});
    particle.set_startLifetime(2.0f);
    particle.set_remainingLifetime(1.0f);
    system->Emit(particle);
    ASSERT_EQ(system->get_particleCount(), 4);
    EXPECT_EQ(particles.position[0][3], -5.0f);
    // Age is kept as a percentage of the whole life: 1 second left of 2 gives (2 - 1) / 2 * 100 =
    // 50.
    EXPECT_FLOAT_EQ(particles.age[3], 50.0f) << "half its life left";
    particle.set_remainingLifetime(0.0f);
    system->Emit(particle);
    EXPECT_EQ(system->get_particleCount(), 4) << "no life left: nothing emitted";
}
} // namespace ParticleSystemScriptTests

namespace ParticleSystemScriptTests
{
TEST_F(ParticleSystemScriptTest, CustomDataCrossesAsListsOfTheFirstParticles)
{
    using Vectors = System::Collections::Generic::List<QuarnEngine::Vector4>;
    ::ParticleSystem* native = nullptr;
    Ref<ScriptParticles> system = MakeEffect(native)->GetComponent<ScriptParticles>();
    system->Stop(true, QuarnEngine::ParticleSystemStopBehavior::StopEmittingAndClear);
    system->Emit(2);
    Ref<Vectors> in = ScriptRuntime::New<Vectors>();
    // Three vectors for two particles: the third has no particle to go to. The w of each is the
    // negative of x, so a mix-up of components would show.
    for (float k : {1.0f, 2.0f, 3.0f})
        in->Add(QuarnEngine::Vector4{k, 0.0f, 0.0f, -k});
    system->SetCustomParticleData(in, QuarnEngine::ParticleSystemCustomData::Custom2);
    ASSERT_TRUE(native->GetParticles().usesCustomData[1]);
    // The indices are stream, component and particle. Custom2 is stream 1, w is component 3, and
    // particle 1 got the vector with k = 2, hence -2.
    EXPECT_EQ(native->GetParticles().customData[1][3][1], -2.0f);

    Ref<Vectors> out = ScriptRuntime::New<Vectors>();
    // Starts with four entries of nines, so the checks prove that the list is cut to the particle
    // count and that its old contents are overwritten.
    for (int i = 0; i < 4; ++i)
        out->Add(QuarnEngine::Vector4{9.0f, 9.0f, 9.0f, 9.0f});
    EXPECT_EQ(system->GetCustomParticleData(out, QuarnEngine::ParticleSystemCustomData::Custom2), 2);
    ASSERT_EQ(out->Count(), 2);
    EXPECT_EQ((*out)[1].x, 2.0f);
    EXPECT_EQ((*out)[0].w, -1.0f);
    EXPECT_EQ(system->GetCustomParticleData(out, QuarnEngine::ParticleSystemCustomData::Custom1), 2);
    EXPECT_EQ((*out)[1].x, 0.0f) << "a stream never set reads zeros";

    const auto raised = RaisedBy([&] { system->SetCustomParticleData(nullptr, QuarnEngine::ParticleSystemCustomData::Custom1); });
    EXPECT_EQ(raised.className, "ArgumentNullException");
}
} // namespace ParticleSystemScriptTests

namespace ParticleSystemScriptTests
{
// Each setter finishes the system's scheduled update first: the job never reads a setting while it changes.
TEST_F(ParticleSystemScriptTest, EverySetterFinishesTheSystemsRunningUpdateFirst)
{
    ::ParticleSystem* native = nullptr;
    Ref<ScriptParticles> system = MakeEffect(native)->GetComponent<ScriptParticles>();
    ScriptParticles::MainModule main = system->get_main();
    ScriptParticles::MinMaxGradient color{};
    color.Ctor(QuarnEngine::Color{0.5f, 0.5f, 0.5f, 1.0f});
    // The lambdas capture by reference, so they must run while system, main and color are in
    // scope. A new setter belongs in this list with a name that identifies it in a failure.
    const std::vector<std::pair<const char*, std::function<void()>>> setters = {
        {"loop", [&] { main.set_loop(true); }},
        {"simulation speed", [&] { main.set_simulationSpeed(2.0f); }},
        {"max particles", [&] { main.set_maxParticles(50); }},
        {"play on awake", [&] { main.set_playOnAwake(true); }},
        {"start delay", [&] { main.set_startDelayMultiplier(0.0f); }},
        {"start lifetime", [&] { main.set_startLifetimeMultiplier(3.0f); }},
        {"start colour", [&] { main.set_startColor(color); }},
        {"time", [&] { system->set_time(0.5f); }},
        {"random seed", [&] { system->set_randomSeed(5u); }},
        {"emit", [&] { system->Emit(1); }},
        {"emission on", [&] { system->get_emission().set_enabled(true); }},
    };
    // The system has to be playing for a frame to schedule a job for it.
    system->Play(true);
    for (const auto& [name, set] : setters)
    {
        SCOPED_TRACE(name);
        ::ParticleSystem::BeginUpdateAll();
        // Without a pending job the check after the setter would pass for nothing. It also catches
        // an earlier setter that left the system with no update to schedule.
        ASSERT_TRUE(native->IsJobPending());
        set();
        // The setter itself must have waited for the job, since the frame's own end comes only
        // after this check.
        EXPECT_FALSE(native->IsJobPending());
        ::ParticleSystem::EndUpdateAll();
    }
}
} // namespace ParticleSystemScriptTests
