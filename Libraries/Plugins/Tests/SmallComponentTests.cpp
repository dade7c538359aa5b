// The plug-ins' small scene components over whole player-loop frames: the motion behaviours as a table
// of settings and bounds over seeded frames, the toggler's interval repair, the position feeder's lag,
// the instancing spawner's 1000 copies, the persistent object's first claim, the service stubs' answers
// through the base's operations, the material switch and ripple fade, the delayed destruction, the
// launcher's failures, and the defaults of the settings-only classes.
#include "Libraries/Plugins/Components/MaterialBehaviours.h"
#include "Libraries/Plugins/Components/MotionBehaviours.h"
#include "Libraries/Plugins/Components/PersistentSingletonObject.h"
#include "Libraries/Plugins/Components/SettingsOnly.h"
#include "Libraries/Plugins/Services/ServiceStubs.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/Tests/FakeLoopClock.h"
#include "Runtime/Misc/Tests/LoopTestManagers.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MeshRenderer.h"
#include "ScriptAPI/Core/Random.h"
#include "ScriptAPI/Core/Transform.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "ScriptAPI/Core/Camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace PluginsTests
{
namespace SmallComponentTests
{
using namespace OstrevanPlugins;
using QuarnEngine::GameObject;
using QuarnEngine::Vector3;
using ScriptRuntime::Ref;

// Every frame lasts 0.02 s, and the frame counts in the tests follow from that: 50 frames are one
// second.
constexpr double kFramePeriod = 1.0 / 50.0;

// The tests put components on objects from Make and let RunFrame drive them through the real
// player loop on a fake clock, so elapsed time depends on the number of frames alone. Some call a
// callback such as Start directly, mainly to catch the exception it throws.
class SmallComponentTest : public ScriptAPIFixtures::ScriptAPIFixture
{
public:
    SmallComponentTest() : ScriptAPIFixture({"QuarnEngine.PhysicsModule.dll", "Ostrevan.StandardScripts.dll", "Ostrevan.Plugins.dll"}) {}
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        m_Loop.Create(kFramePeriod);
        // The singleton's claim is static and outlives a test, so it is cleared here and again in
        // TearDown.
        PersistentSingletonObject::ResetForTests();
        // A fixed seed gives the random components the same sequence in every run, so a failure
        // can be repeated.
        QuarnEngine::Random::InitState(7);
        // Runs with no test object present, so whatever a test creates afterwards sees its first
        // frame inside the test.
        RunFrame();
    }
    void TearDown() override
    {
        for (Ref<GameObject>& go : m_Objects)
            if (go)
                QuarnEngine::Object::DestroyImmediate(go);
        m_Objects.clear();
        // The objects are destroyed before the managers that the loop needs, and the base fixture
        // goes after both.
        m_Loop.Destroy();
        ScriptAPIFixture::TearDown();
        PersistentSingletonObject::ResetForTests();
    }
    // Sets the position before the caller adds a component, so a component that remembers its
    // starting place finds the right one.
    Ref<GameObject> Make(const char* name, Vector3 at = {})
    {
        Ref<GameObject> go = ScriptRuntime::New<GameObject>(System::String::FromUtf8(name));
        go->get_transform()->set_position(at);
        m_Objects.push_back(go);
        return go;
    }
    Ref<QuarnEngine::MeshRenderer> WithRenderer(const Ref<GameObject>& go)
    {
        Ref<QuarnEngine::MeshRenderer> renderer = go->AddComponent<QuarnEngine::MeshRenderer>();
        // The material has no shader. These tests only store and read back its properties, so none
        // is needed.
        renderer->set_sharedMaterial(ScriptRuntime::New<QuarnEngine::Material>(Ref<QuarnEngine::Shader>()));
        return renderer;
    }
    void RunFrame()
    {
        // The clock moves first, so the loop that follows sees a step of exactly one period.
        m_Clock.Advance(kFramePeriod);
        PlayerLoop();
    }
    void RunFrames(int count)
    {
        for (int i = 0; i < count; ++i)
            RunFrame();
    }
    static Ref<System::String> Text(const char* text) { return System::String::FromUtf8(text); }

    FakeLoopClock m_Clock;
    LoopTestManagers m_Loop;
    // Destroyed in TearDown. Objects the components create themselves are pushed here by the
    // tests, and entries already destroyed are passed over.
    std::vector<Ref<GameObject>> m_Objects;
};

TEST_F(SmallComponentTest, TheWandererStaysInItsBoxAndARangeOfZeroKeepsThatCoordinate)
{
    struct Case
    {
        Vector3 range;
        float speed;
    };
    // At 0.02 s a frame these speeds give steps of 0.2, 0.08 and 0.6. The last is large against
    // its range of 1, which puts the bounds under strain.
    const Case cases[] = {{{3, 1, 3}, 10.0f}, {{0, 2, 0.5f}, 4.0f}, {{1, 0, 0}, 30.0f}};
    // Away from the origin, so a box laid around the origin and not around the starting place
    // would fail: for the first case x must stay between 2 and 8.
    const Vector3 home{5.0f, -2.0f, 1.0f};
    for (const Case& c : cases)
    {
        Ref<RandomWanderer> wanderer = Make("wanderer", home)->AddComponent<RandomWanderer>();
        // Set before the first frame, so no step is taken with the defaults.
        wanderer->range = c.range;
        wanderer->speed = c.speed;
        bool moved = false;
        for (int frame = 0; frame < 1000; ++frame)
        {
            RunFrame();
            const Vector3 p = wanderer->get_transform()->get_position();
            // Without this a component that never moved would pass all the bounds.
            moved = moved || p.x != home.x || p.y != home.y || p.z != home.z;
            // The range is a distance to either side of home. For a range of 0 only the 0.0001
            // allowed for rounding is left, so that coordinate stands still.
            ASSERT_LE(std::fabs(p.x - home.x), c.range.x + 1e-4f) << frame;
            ASSERT_LE(std::fabs(p.y - home.y), c.range.y + 1e-4f) << frame;
            ASSERT_LE(std::fabs(p.z - home.z), c.range.z + 1e-4f) << frame;
        }
        EXPECT_TRUE(moved);
        // Each case runs alone, so earlier wanderers draw nothing from the shared random sequence.
        QuarnEngine::Object::DestroyImmediate(wanderer->get_gameObject());
    }
}

TEST_F(SmallComponentTest, TheBobberAndRotatorFollowTheirRules)
{
    const Vector3 start{1.0f, 2.0f, 3.0f};
    // Left at its defaults, with no axis switched on, so it must hold its position exactly.
    Ref<SineBobber> still = Make("still", start)->AddComponent<SineBobber>();
    Ref<SineBobber> upAndDown = Make("bobbing", start)->AddComponent<SineBobber>();
    upAndDown->moveY = true;
    // x and z get a large amplitude although only moveY is on: an axis that ignored its switch
    // would show at once.
    upAndDown->amplitude = {5.0f, 0.5f, 5.0f};
    Ref<ConstantRotator> rotator = Make("rotator")->AddComponent<ConstantRotator>();
    rotator->degreesPerSecond = {0.0f, 45.0f, 0.0f};
    RunFrame(); // Start
    for (int frame = 0; frame < 40; ++frame)
    {
        RunFrame();
        const Vector3 held = still->get_transform()->get_position();
        EXPECT_EQ(held.x, start.x);
        EXPECT_EQ(held.y, start.y);
        EXPECT_EQ(held.z, start.z);
        const Vector3 bob = upAndDown->get_transform()->get_position();
        EXPECT_EQ(bob.x, start.x);
        EXPECT_EQ(bob.z, start.z);
        // A sine stays between -1 and 1, so the offset can be no larger than the amplitude of 0.5.
        EXPECT_LE(std::fabs(bob.y - start.y), 0.5f + 1e-5f);
    }
    // 41 frames of 0.02 s at 45 degrees a second.
    EXPECT_NEAR(rotator->get_transform()->get_eulerAngles().y, 41 * 0.02f * 45.0f, 1e-2f);
}

TEST_F(SmallComponentTest, TheTogglerRepairsItsIntervalsAndTogglesItsTarget)
{
    Ref<GameObject> target = Make("target");
    Ref<RandomActiveToggler> toggler = Make("toggler")->AddComponent<RandomActiveToggler>();
    toggler->target = target;
    // The minimum is above the maximum on purpose; the first frame has to bring it down to 2 and
    // leave the maximum alone.
    toggler->minInterval = 3.0f;
    toggler->maxInterval = 2.0f;
    RunFrame();
    EXPECT_EQ(toggler->minInterval, 2.0f);
    EXPECT_EQ(toggler->maxInterval, 2.0f);
    // Both are negative and also in the wrong order: each must end at 0.
    toggler->minInterval = -1.0f;
    toggler->maxInterval = -4.0f;
    toggler->OnValidate();
    EXPECT_EQ(toggler->minInterval, 0.0f);
    EXPECT_EQ(toggler->maxInterval, 0.0f);
    // Equal ends leave nothing to chance: every interval is 2 s and the frame counts below can be
    // exact.
    toggler->minInterval = toggler->maxInterval = 2.0f;
    // Off after the first 2 s, not before; on again 2 s later.
    RunFrames(95);
    // With the frame run earlier this is 96 frames, or 1.92 s, just short of the first switch.
    EXPECT_TRUE(target->get_activeSelf());
    RunFrames(10);
    // Now 106 frames, 2.12 s: past the switch at about 2 s and far from the next one at about 4 s.
    EXPECT_FALSE(target->get_activeSelf());
    RunFrames(100);
    // After 206 frames, 4.12 s, the second switch has happened and the third is still almost 2 s
    // away.
    EXPECT_TRUE(target->get_activeSelf());
    toggler->target = nullptr;
    // Without a target the call must do nothing; an exception here would fail the test.
    toggler->ToggleTarget();
}

TEST_F(SmallComponentTest, ThePositionFeederWithNoDelayGivesThePreviousFramesPosition)
{
    Ref<GameObject> go = Make("fed", {1.0f, 0.0f, 0.0f});
    Ref<DelayedPositionFeeder> feeder = go->AddComponent<DelayedPositionFeeder>();
    feeder->sourceRenderer = WithRenderer(go);
    RunFrame();
    Ref<QuarnEngine::Material> material = feeder->get_material();
    // An assertion, because the material is used right below and a null one would end the run.
    ASSERT_TRUE(material);
    Ref<System::String> delayed = Text(DelayedPositionFeeder::kDelayedProperty);
    Ref<System::String> current = Text(DelayedPositionFeeder::kCurrentProperty);
    EXPECT_EQ(material->GetVector(delayed).x, 0.0f) << "not set in the first frame";
    // Each pass moves the object before the frame: with i = 2 the current value is 2 and the
    // delayed one is 1, the place from the first frame; the last pass gives 5 and 4.
    for (int i = 2; i < 6; ++i)
    {
        go->get_transform()->set_position({static_cast<float>(i), 0.0f, 0.0f});
        RunFrame();
        EXPECT_EQ(material->GetVector(current).x, static_cast<float>(i));
        EXPECT_EQ(material->GetVector(delayed).x, static_cast<float>(i - 1));
    }
    Ref<DelayedPositionFeeder> without = Make("no renderer")->AddComponent<DelayedPositionFeeder>();
    // Start looks up the renderer's material, so a feeder without a renderer fails there and not
    // later in a frame.
    EXPECT_THROW(without->Start(), ScriptRuntime::ManagedException);
}

TEST_F(SmallComponentTest, TheSpawnerMakesAThousandInstancesInItsBox)
{
    Ref<GameObject> prefab = Make("prefab");
    Ref<QuarnEngine::MeshRenderer> renderer = WithRenderer(prefab);
    Ref<InstancingSpawner> spawner = Make("spawner")->AddComponent<InstancingSpawner>();
    spawner->prefab = renderer;
    spawner->instancedMaterial = renderer->get_sharedMaterial();
    // The prefab has a renderer of its own, so the copies are counted as a difference.
    const int before = static_cast<int>(QuarnEngine::Object::FindObjectsOfType(ScriptRuntime::TypeOf<QuarnEngine::MeshRenderer>())->Length());
    // Called directly, and no frame is run in this test, so the loop does not start the spawner a
    // second time and double the count.
    spawner->Start();
    Ref<System::Array<QuarnEngine::Object>> all = QuarnEngine::Object::FindObjectsOfType(ScriptRuntime::TypeOf<QuarnEngine::MeshRenderer>());
    EXPECT_EQ(all->Length() - before, InstancingSpawner::kInstances);
    for (int32_t i = 0; i < all->Length(); ++i)
    {
        Ref<QuarnEngine::MeshRenderer> copy = ScriptRuntime::Cast<QuarnEngine::MeshRenderer>((*all)[i].Get());
        // The search also returns the prefab, which the spawner did not place.
        if (copy.Get() == renderer.Get())
            continue;
        const Vector3 p = copy->get_transform()->get_position();
        ASSERT_TRUE(p.x >= -4.0f && p.x <= 4.0f && p.z >= -4.0f && p.z <= 4.0f && p.y >= 0.0f && p.y <= 8.0f);
        // Nothing else owns the copies, so they are handed to TearDown.
        m_Objects.push_back(copy->get_gameObject());
    }
    spawner->prefab = nullptr;
    EXPECT_THROW(spawner->Start(), ScriptRuntime::ManagedException);
}

TEST_F(SmallComponentTest, ThePersistentObjectKeepsTheFirstCopyThatWoke)
{
    // The claim goes by the order in which the components wake, so this one must be added before
    // the other.
    Ref<GameObject> first = Make("persistent");
    first->AddComponent<PersistentSingletonObject>();
    Ref<GameObject> second = Make("persistent copy");
    second->AddComponent<PersistentSingletonObject>();
    RunFrame();
    // A reference to a destroyed object tests false, which is how the next line sees the copy
    // disappear.
    EXPECT_TRUE(first);
    EXPECT_FALSE(second) << "destroyed at the end of its first frame";
    // The first one gone does not give the claim back.
    QuarnEngine::Object::DestroyImmediate(first);
    // The claim is a static flag and not a link to its holder, so a copy made after the holder is
    // gone is refused as well.
    Ref<GameObject> later = Make("later copy");
    later->AddComponent<PersistentSingletonObject>();
    RunFrame();
    EXPECT_FALSE(later);
    // The claim is taken, so a frame would remove this object too. None is run, which leaves it
    // alive long enough to read the flag back.
    Ref<PersistentSingletonObject> flag = ScriptRuntime::New<GameObject>(Text("flag"))->AddComponent<PersistentSingletonObject>();
    m_Objects.push_back(flag->get_gameObject());
    flag->set_enabledFlag(true);
    EXPECT_TRUE(flag->get_enabledFlag());
}

TEST_F(SmallComponentTest, TheServiceStubsAnswerEveryOperationOfTheBase)
{
    // Held as references to the base, so each call below has to reach the stub through virtual
    // dispatch.
    Ref<PlatformServiceModule> a = Make("a")->AddComponent<ServiceStubA>();
    Ref<PlatformServiceModule> b = Make("b")->AddComponent<ServiceStubB>();
    Ref<PlatformServiceModule> c = Make("c")->AddComponent<ServiceStubC>();
    struct Case
    {
        const char* operation;
        // A pointer to a virtual member still calls the override of the object it is applied to,
        // which lets one column serve all three stubs.
        int32_t (PlatformServiceModule::*query)();
        int32_t a, b, c;
    };
    // The last three numbers are the answers of A, B and C. B and C agree up to Sync; from Flush
    // on B answers 0 and C answers 3.
    const Case statuses[] = {
        {"GetStatus", &PlatformServiceModule::GetStatus, 1, 3, 3},
        {"RequestSignIn", &PlatformServiceModule::RequestSignIn, 1, 0, 0},
        {"Submit", &PlatformServiceModule::Submit, 1, 0, 0},
        {"GetErrorCode", &PlatformServiceModule::GetErrorCode, 0, 1, 1},
        {"Open", &PlatformServiceModule::Open, 1, 3, 3},
        {"Close", &PlatformServiceModule::Close, 1, 3, 3},
        {"Sync", &PlatformServiceModule::Sync, 0, 3, 3},
        {"Flush", &PlatformServiceModule::Flush, 0, 0, 3},
        {"Query", &PlatformServiceModule::Query, 0, 0, 3},
        {"Validate", &PlatformServiceModule::Validate, 0, 0, 3},
        {"Reset", &PlatformServiceModule::Reset, 0, 0, 3},
        {"Restore", &PlatformServiceModule::Restore, 0, 0, 3},
    };
    for (const Case& s : statuses)
    {
        SCOPED_TRACE(s.operation);
        EXPECT_EQ(((*a).*s.query)(), s.a);
        EXPECT_EQ(((*b).*s.query)(), s.b);
        EXPECT_EQ(((*c).*s.query)(), s.c);
    }
    for (const Ref<PlatformServiceModule>& module : {a, b, c})
    {
        EXPECT_FALSE(module->IsAvailable());
        EXPECT_FALSE(module->IsSignedIn());
        EXPECT_FALSE(module->IsPending());
        // These return nothing, so passing means only that they come back without an exception.
        module->Begin();
        module->End();
        module->Refresh();
        const ServiceValue empty = module->GetEmptyValue();
        EXPECT_EQ(empty.id, 0);
        EXPECT_EQ(empty.amount, 0.0f);
    }
    EXPECT_EQ(a->GetServiceName()->ToUtf8(), ServiceStubA::kName);
    EXPECT_EQ(a->GetVersionText()->ToUtf8(), ServiceStubA::kVersion);
    EXPECT_EQ(b->GetServiceName()->ToUtf8(), c->GetServiceName()->ToUtf8());
    EXPECT_EQ(b->GetVersionText()->ToUtf8(), c->GetVersionText()->ToUtf8());
    EXPECT_NE(a->GetServiceName()->ToUtf8(), b->GetServiceName()->ToUtf8());
    // A hands out a result object with code 0, while B gives null, so a caller has to test the
    // reference before using it.
    Ref<ServiceResult> result = a->CreateResult();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->code, 0);
    EXPECT_FALSE(b->CreateResult());

    EXPECT_EQ(a->Configure(Text("key"), Text("value")), 1);
    // A keeps what it was given; B, checked below, answers 3 and leaves the fields null.
    EXPECT_EQ(a->configuredKey->ToUtf8(), "key");
    EXPECT_EQ(a->configuredValue->ToUtf8(), "value");
    EXPECT_EQ(b->Configure(Text("key"), Text("value")), 3);
    EXPECT_TRUE(b->configuredKey.IsNull());
    // The list belongs to the stub and not to the base, hence the cast; it must exist and be
    // empty.
    EXPECT_EQ(ScriptRuntime::Cast<ServiceStubB>(b.Get())->entries->Count(), 0);
    EXPECT_EQ(ScriptRuntime::Cast<ServiceStubC>(c.Get())->entries->Count(), 0);
}

TEST_F(SmallComponentTest, TheRippleRestartsOnAHitAndFadesToZeroInHalfASecond)
{
    Ref<GameObject> go = Make("rippled");
    WithRenderer(go);
    Ref<ImpactRippleMaterial> ripple = go->AddComponent<ImpactRippleMaterial>();
    Ref<QuarnEngine::MeshRenderer> renderer = go->GetComponent<QuarnEngine::MeshRenderer>();
    Ref<System::String> intensity = Text(ImpactRippleMaterial::kIntensityProperty);
    // Moved away from the origin so that world and local coordinates differ in x.
    go->get_transform()->set_position({1.0f, 0.0f, 0.0f});
    Ref<QuarnEngine::Collision> hit = ScriptRuntime::New<QuarnEngine::Collision>();
    // The first of the two contacts is there to be ignored: using it would give a red value of 4.
    hit->m_ContactCount = 2;
    hit->m_ReusedContacts = System::Array<QuarnEngine::ContactPoint>::New(2);
    (*hit->m_ReusedContacts)[0].m_Point = {5.0f, 5.0f, 5.0f};
    (*hit->m_ReusedContacts)[1].m_Point = {1.5f, 2.0f, 0.0f};
    // Mid-fade, a hit starts over at 500 at the last contact's local point.
    ripple->intensity = 100.0f;
    ripple->OnCollisionEnter(hit);
    EXPECT_EQ(ripple->intensity, ImpactRippleMaterial::kHitIntensity);
    EXPECT_EQ(renderer->get_material()->GetFloat(intensity), ImpactRippleMaterial::kHitIntensity);
    const QuarnEngine::Color centre = renderer->get_material()->GetColor(Text(ImpactRippleMaterial::kCenterProperty));
    // The last contact's x of 1.5 less the object's 1 gives 0.5; y is not shifted and stays 2.
    EXPECT_FLOAT_EQ(centre.r, 0.5f);
    EXPECT_FLOAT_EQ(centre.g, 2.0f);
    RunFrames(10);
    // Falling from 500 to 0 in half a second takes off 20 a frame, so ten frames leave 300.
    EXPECT_NEAR(ripple->intensity, 300.0f, 1e-2f);
    RunFrames(15);
    // Frame 25 ends the half second. The comparison is exact, so the value written last must be 0
    // itself and not a small remainder.
    EXPECT_EQ(renderer->get_material()->GetFloat(intensity), 0.0f);
    // Left alone at 0: a value written by someone else stays.
    renderer->get_material()->SetFloat(intensity, 7.0f);
    RunFrames(3);
    // Had the component gone on writing its 0 every frame, the 7 would be gone.
    EXPECT_EQ(renderer->get_material()->GetFloat(intensity), 7.0f);

    Ref<ImpactRippleMaterial> bare = Make("no renderer")->AddComponent<ImpactRippleMaterial>();
    // A fade has to be under way: at 0 Update leaves the material alone and would not come across
    // the missing renderer.
    bare->intensity = 10.0f;
    EXPECT_THROW(bare->Update(), ScriptRuntime::ManagedException);
}

TEST_F(SmallComponentTest, TheSwitchSetsItsFloatAndTheDelayedDestroyTakesItsTime)
{
    Ref<GameObject> shown = Make("shown");
    Ref<QuarnEngine::MeshRenderer> renderer = WithRenderer(shown);
    Ref<MaterialFloatSwitch> toggle = shown->AddComponent<MaterialFloatSwitch>();
    Ref<System::String> property = Text(MaterialFloatSwitch::kProperty);
    // The visibility callbacks are called directly, so the result does not depend on a camera
    // seeing the object.
    toggle->OnBecameVisible();
    EXPECT_EQ(renderer->get_material()->GetFloat(property), 1.0f);
    toggle->OnBecameInvisible();
    EXPECT_EQ(renderer->get_material()->GetFloat(property), 0.0f);
    EXPECT_THROW(Make("bare")->AddComponent<MaterialFloatSwitch>()->SetOn(), ScriptRuntime::ManagedException);

    Ref<GameObject> now = Make("now");
    // The delay is set before the object's first frame, so the default never takes effect.
    now->AddComponent<DestroyAfterDelay>()->delay = 0.0f;
    Ref<GameObject> soon = Make("soon");
    soon->AddComponent<DestroyAfterDelay>()->delay = 0.5f;
    RunFrame();
    EXPECT_FALSE(now);
    // Half a second is 25 frames, so after one frame this object must still be there; the 30 that
    // follow leave a few to spare.
    EXPECT_TRUE(soon);
    RunFrames(30);
    EXPECT_FALSE(soon);
}

TEST_F(SmallComponentTest, TheLauncherFiresOncePerPressAndFailsWithoutACameraOrAProjectile)
{
    Ref<ClickProjectileLauncher> launcher = Make("launcher")->AddComponent<ClickProjectileLauncher>();
    EXPECT_EQ(launcher->force, 1000.0f);
    EXPECT_EQ(launcher->aimDistance, 10.0f);
    // Counts the bodies in the scene, the original projectile included, so the test compares
    // differences.
    const auto bodies = [] { return QuarnEngine::Object::FindObjectsOfType(ScriptRuntime::TypeOf<QuarnEngine::Rigidbody>())->Length(); };
    // The missing parts are supplied one at a time, so each exception is tied to what is still
    // absent.
    EXPECT_THROW(launcher->Launch(), ScriptRuntime::ManagedException) << "no camera, no projectile";
    Ref<GameObject> cameraObject = Make("Main Camera");
    cameraObject->AddComponent<QuarnEngine::Camera>();
    ::GameObject& native = GetNativeOfScriptObject<::GameObject>(cameraObject.Get());
    native.SetTag(5); // the tag manager's built-in "MainCamera"
    // Switching the object off and on makes it activate again, this time with the tag already set.
    native.SetActive(false);
    native.SetActive(true);
    EXPECT_THROW(launcher->Launch(), ScriptRuntime::ManagedException) << "no projectile";
    Ref<GameObject> projectile = Make("projectile", {0.0f, -100.0f, 0.0f});
    launcher->projectile = projectile->AddComponent<QuarnEngine::Rigidbody>();
    // Taken after the projectile got its body, so the original does not count as a shot.
    const int32_t before = bodies();
    // Fire1's key: held for three frames, then again.
    constexpr int32_t kLeftControl = 306;
    // The key stays down for three frames and is up for one, which makes the next pass a new
    // press. Firing on every held frame would give 6 bodies, not 2.
    for (int press = 0; press < 2; ++press)
    {
        GetInputManager().SetKeyState(kLeftControl, true);
        RunFrames(3);
        GetInputManager().SetKeyState(kLeftControl, false);
        RunFrame();
    }
    EXPECT_EQ(bodies() - before, 2) << "one projectile a press";
    Ref<System::Array<QuarnEngine::Object>> all = QuarnEngine::Object::FindObjectsOfType(ScriptRuntime::TypeOf<QuarnEngine::Rigidbody>());
    // The projectile is listed a second time by this. That does no harm: once destroyed, its other
    // reference tests false in TearDown.
    for (int32_t i = 0; i < all->Length(); ++i)
        m_Objects.push_back(ScriptRuntime::Cast<QuarnEngine::Rigidbody>((*all)[i].Get())->get_gameObject());
}

TEST_F(SmallComponentTest, TheSettingsOnlyClassesHoldTheirDefaultsAndTheNoOpsChangeNothing)
{
    Ref<GameObject> go = Make("settings");
    Ref<PairedNumberSettings> paired = go->AddComponent<PairedNumberSettings>();
    EXPECT_EQ(paired->firstNumber, 12000);
    EXPECT_EQ(paired->secondNumber, 12000);
    Ref<TextBundleSettings> texts = go->AddComponent<TextBundleSettings>();
    EXPECT_EQ(texts->floatSetting, 168.0f);
    EXPECT_EQ(texts->intSettingA, 3);
    EXPECT_EQ(texts->intSettingB, 1);
    EXPECT_TRUE(texts->flagA && texts->flagB && texts->flagC && texts->flagD && texts->flagE);
    // Compared pair by pair below, 15 pairs in all, so two fields that share a text by mistake
    // show up without the texts being repeated here.
    const std::vector<std::string> six{texts->textA->ToUtf8(), texts->textB->ToUtf8(), texts->textC->ToUtf8(),
                                       texts->textD->ToUtf8(), texts->textE->ToUtf8(), texts->textF->ToUtf8()};
    for (size_t i = 0; i < six.size(); ++i)
        for (size_t j = i + 1; j < six.size(); ++j)
            EXPECT_NE(six[i], six[j]);
    Ref<FlaggedValueSettings> flagged = go->AddComponent<FlaggedValueSettings>();
    EXPECT_EQ(flagged->settingValue, 0);
    EXPECT_TRUE(flagged->settingFlag);
    go->AddComponent<EmptySettingsComponent>();
    // The components are attached while real frames run, so a callback that threw or destroyed the
    // object would be noticed.
    RunFrames(2);
    EXPECT_TRUE(go);
    Ref<NoOpOperations> ops = ScriptRuntime::New<NoOpOperations>();
    // There is no state to check: the calls pass by returning, whatever the arguments.
    ops->Begin();
    ops->SetValue(3);
    ops->SetRange(1, 2);
    ops->Report(Text("x"), 1.0f);
    ops->End();
    EXPECT_TRUE(ScriptRuntime::New<EmptyDataObject>());
}
} // namespace SmallComponentTests
} // namespace PluginsTests
