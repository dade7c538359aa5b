// Vehicles breaking up: by flipping (only turned past 110 degrees, half a second after the hold went
// off), by a crash or a fall into water reported by the level's vehicle as an impact (other destruction
// reasons are not), once per name of the registry, re-armed by the animator's state behaviour; the
// sinking part's place and clip plane, nothing spawned for variant 0, the flying part's damping.
#include "Game/Screens/StateParameters/RearmWreckStateBehaviour.h"
#include "Game/Tests/LogCounting.h"
#include "Game/Tests/MenuSceneFixture.h"
#include "Game/Vehicles/Vehicle.h"
#include "Game/Vehicles/Wrecks/FlyingDebris.h"
#include "Game/Vehicles/Wrecks/HoldSource.h"
#include "Game/Vehicles/Wrecks/SinkingDebris.h"
#include "Game/Vehicles/Wrecks/VehicleWreckEffects.h"
#include "Game/Vehicles/Wrecks/WreckRegistry.h"
#include "Modules/Animation/Animator/Animator.h"
#include "Modules/Animation/Controllers/AnimatorController.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Shaders/Material.h"
#include "ScriptAPI/Core/MeshRenderer.h"
#include "ScriptAPI/Core/Random.h"
#include "ScriptAPI/Core/ScriptableObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace GameTests
{
namespace WreckEffectsTests
{
using Brenvik::FlyingDebris;
using Brenvik::SinkingDebris;
using Brenvik::VehicleWreckEffects;
using QuarnEngine::GameObject;
using QuarnEngine::Vector3;

// The handles a test needs to drive one vehicle and watch its wreck. The level vehicle receives
// the destruction, the driving vehicle passes it on as an impact, and the effects answer through
// the animator, which stays empty when the car was made without one.
struct Car
{
    Ref<GameObject> root;
    Ref<Brenvik::Vehicle> level;
    Ref<Brenvik::Driving::DrivingVehicle> driving;
    Ref<Brenvik::HoldSource> hold;
    Ref<VehicleWreckEffects> effects;
    Ref<QuarnEngine::Animator> animator;
};

// Sets up a level object with the registry and two debris templates. Cars are made under the level
// object, and the tests judge a break by the animator's parameters and by the number of debris
// parts in the scene.
class WreckEffectsTest : public MenuSceneFixture
{
public:
    void SetUp() override
    {
        MenuSceneFixture::SetUp();
        // A fixed seed keeps the random places and motions of spawned parts the same from run to
        // run.
        QuarnEngine::Random::InitState(11);
        m_Level = Make("level");
        m_Registry = m_Level->AddComponent<Brenvik::WreckRegistry>();
        m_Prefabs = Make("prefabs");
        // The templates sit under an inactive parent, so they do not run themselves. The counts
        // below also rely on it: the search for debris has to give 0 while nothing but the
        // templates exists.
        m_Prefabs->SetActive(false);
        m_Debris = Make("debris", m_Prefabs);
        m_Debris->AddComponent<FlyingDebris>();
        m_Sink = Make("sinking", m_Prefabs);
        m_Sink->AddComponent<SinkingDebris>();
    }
    // The parts the breaks spawned are the scene's, not the test's: they go with the test.
    void TearDown() override
    {
        // Runs before the base class takes the scene down, and covers both kinds of part, so a
        // part left by one test cannot be counted by the next.
        for (Ref<System::Type> type : {ScriptRuntime::TypeOf<FlyingDebris>(), ScriptRuntime::TypeOf<SinkingDebris>()})
        {
            Ref<System::Array<QuarnEngine::Object>> parts = QuarnEngine::Object::FindObjectsOfType(type);
            // The array is a snapshot of the search, so destroying objects during the loop does
            // not shift its indices. The whole game object is destroyed, not just the debris
            // component.
            for (int32_t i = 0; i < parts->Length(); ++i)
                QuarnEngine::Object::DestroyImmediate(
                    ScriptRuntime::Cast<QuarnEngine::Component>((*parts)[i].Get())->get_gameObject());
        }
        MenuSceneFixture::TearDown();
    }
    // One controller serves both users of an animator here: it declares the parameters of the
    // wreck effects and those of the flying part. It has a single empty state, since the tests
    // read the parameters and play no animation.
    Ref<QuarnEngine::Animator> AddAnimator(const Ref<GameObject>& go)
    {
        Ref<QuarnEngine::Animator> animator = go->AddComponent<QuarnEngine::Animator>();
        AnimatorController* controller = Object::Produce<AnimatorController>();
        Keep(controller);
        controller->AddParameter(VehicleWreckEffects::kBrokenParameter, AnimatorParameterType::Bool);
        controller->AddParameter(VehicleWreckEffects::kVariantParameter, AnimatorParameterType::Int);
        controller->AddParameter(FlyingDebris::kFlyingParameter, AnimatorParameterType::Bool);
        controller->AddParameter(FlyingDebris::kTrailParameter, AnimatorParameterType::Float);
        controller->AddState(controller->AddLayer("Base"), "Idle", {});
        GetNativeOfScriptObject<::Animator>(animator.Get()).SetRuntimeAnimatorController(controller);
        return animator;
    }
    // A vehicle under the level; its wreck effects' object has the name, the anchor holds the animator
    // (unless without) with the break variant set.
    Car MakeCar(const char* name, int32_t variant, bool withAnimator = true)
    {
        Car car;
        car.root = Make("car", m_Level);
        // The car stays inactive while it is put together, so the effects start with their anchor
        // and prefabs already assigned.
        car.root->SetActive(false);
        {
            LogCapture quiet; // a vehicle without bodies reports that it stays out of the run
            car.level = car.root->AddComponent<Brenvik::Vehicle>();
        }
        car.driving = car.root->AddComponent<Brenvik::Driving::DrivingVehicle>();
        car.hold = car.root->AddComponent<Brenvik::HoldSource>();
        Ref<GameObject> wreck = Make(name, car.root);
        Make("intact look", wreck)->SetActive(false);
        Ref<GameObject> anchor = Make("anchor", wreck);
        car.effects = wreck->AddComponent<VehicleWreckEffects>();
        // The effects are given the anchor and not the animator, so a car made without an animator
        // still has a valid anchor. That is the case the missing animator test needs.
        car.effects->anchor = anchor->get_transform();
        car.effects->debrisPrefab = m_Debris;
        car.effects->sinkPrefab = m_Sink;
        car.effects->variantOffset2 = Vector3{0.0f, 1.0f, 0.0f};
        if (withAnimator)
            car.animator = AddAnimator(anchor);
        car.root->SetActive(true);
        // The variant can be set only through an existing animator. It selects what a break shows:
        // the tests expect no part for 0 and one for 2.
        if (car.animator)
            car.animator->SetInteger(Text(VehicleWreckEffects::kVariantParameter), variant);
        return car;
    }
    // Reads the result from the animator, so it may be called only for cars that were made with
    // one.
    static bool Broken(const Car& car) { return car.animator->GetBool(Text(VehicleWreckEffects::kBrokenParameter)); }
    // Counts the components of one kind that the scene search finds; the inactive templates are
    // not among them.
    template <class T> static int32_t Count()
    {
        return QuarnEngine::Object::FindObjectsOfType(ScriptRuntime::TypeOf<T>())->Length();
    }
    // Goes through the vehicle's normal destruction, so the path from its event to the impact is
    // tested too. These cars have no bodies, which does no harm: Vehicle::Destroy does not ask for
    // them, and the main body lookup gives nothing to push.
    static void Destroy(const Car& car, int32_t reason, QuarnEngine::Vector2 point)
    {
        Brenvik::DestroyInfo info = Brenvik::DestroyInfo::Of(reason);
        info.point = point;
        car.level->Destroy(info);
    }

    Ref<GameObject> m_Level, m_Prefabs, m_Debris, m_Sink;
    Ref<Brenvik::WreckRegistry> m_Registry;
};

TEST_F(WreckEffectsTest, OnlyAVehicleTurnedPast110DegreesBreaksHalfASecondAfterTheHoldWentOff)
{
    struct Case
    {
        float degrees;
        bool breaks;
    };
    // The two angles lie on either side of the 110 degree limit; both cars go through the same
    // hold and waiting time.
    for (const Case& c : {Case{90.0f, false}, Case{120.0f, true}})
    {
        SCOPED_TRACE(c.degrees);
        Car car = MakeCar("truck", 0);
        car.hold->hold = true;
        car.root->get_transform()->set_rotation(QuarnEngine::Quaternion::Euler(0.0f, 0.0f, c.degrees));
        // A full second, twice the delay. If time under hold counted, the turned car would already
        // be broken here or would break as soon as the hold ends.
        RunFrames(60);
        EXPECT_FALSE(Broken(car)) << "held";
        car.hold->hold = false;
        RunFrames(29); // 29/60 s
        EXPECT_FALSE(Broken(car)) << "not before half a second";
        // 32 frames after the release are 0.53 s, just past the half second, so the delay is
        // pinned between 29 and 32 frames.
        RunFrames(3);
        EXPECT_EQ(Broken(car), c.breaks);
        QuarnEngine::Object::DestroyImmediate(car.root);
        // A break claims the name for the level. Without clearing the claims, the next car named
        // "truck" would be switched off instead of tested.
        m_Registry->claimed->Clear();
    }
}

TEST_F(WreckEffectsTest, OfTwoVehiclesOfOneNameOnlyTheFirstBreaksAndTheSecondIsSwitchedOff)
{
    Car first = MakeCar("truck", 0);
    Car second = MakeCar("truck", 0);
    Car other = MakeCar("van", 0);
    // The first car's break claims "truck", and the checks that follow look at its effect on a car
    // of the same name and on one of a different name.
    Destroy(first, 2, {});
    EXPECT_TRUE(Broken(first));
    // The second car counts as triggered without having broken; that state is what makes it ignore
    // the destruction below.
    EXPECT_TRUE(second.effects->triggered);
    EXPECT_FALSE(second.effects->get_transform()->GetChild(0)->get_gameObject()->get_activeSelf()) << "children off";
    Destroy(second, 2, {});
    EXPECT_FALSE(Broken(second)) << "a switched-off vehicle ignores impacts";
    EXPECT_FALSE(other.effects->triggered) << "another name";
    // Made after the break, so it could not have been told when the name was claimed and has to
    // find the claim when it registers.
    Car late = MakeCar("truck", 0);
    EXPECT_TRUE(late.effects->triggered) << "registered after the claim: switched off at once";
}

TEST_F(WreckEffectsTest, AFallIntoWaterSpawnsTheSinkingPartBesideTheVariantClippedAtTheWaterLine)
{
    ::Material* material = ::Material::CreateMaterial("Sinking");
    Keep(material);
    // The renderer goes on the template, so each spawned copy brings a material on which the clip
    // plane can be set.
    Ref<QuarnEngine::MeshRenderer> renderer = m_Sink->AddComponent<QuarnEngine::MeshRenderer>();
    GetNativeOfScriptObject<::Renderer>(renderer.Get()).SetMaterial(material, 0);
    // The part's place is partly random, so the bounds are checked for several seeds rather than
    // for one lucky draw.
    for (int32_t seed : {1, 2, 3, 4})
    {
        SCOPED_TRACE(seed);
        QuarnEngine::Random::InitState(seed);
        Car car = MakeCar("truck", 2);
        // The point of the impact gives the water line: its y of -3 is the height at which the
        // part must be clipped.
        Destroy(car, 6, {10.0f, -3.0f});
        Ref<System::Array<QuarnEngine::Object>> parts =
            QuarnEngine::Object::FindObjectsOfType(ScriptRuntime::TypeOf<SinkingDebris>());
        // Must stop the test on failure, as the first element is read right after it.
        ASSERT_EQ(parts->Length(), 1);
        Ref<SinkingDebris> part = ScriptRuntime::Cast<SinkingDebris>((*parts)[0].Get());
        const Vector3 at = part->get_transform()->get_position();
        // x may scatter by 1 to either side of the impact at 10, whereas y below is fixed and
        // compared without a range.
        EXPECT_GE(at.x, 9.0f);
        EXPECT_LE(at.x, 11.0f);
        EXPECT_FLOAT_EQ(at.y, -4.0f);
        EXPECT_GE(at.z, 1.0f);
        EXPECT_LE(at.z, 5.0f);
        QuarnEngine::Color plane = part->material->GetColor(Text(SinkingDebris::kClipPlaneProperty));
        // The plane travels in a colour: g is the y part of its normal and a its offset. With
        // normal (0, 1, 0) and offset 3, y + 3 = 0 gives the height -3.
        EXPECT_EQ(plane.g, 1.0f);
        EXPECT_FLOAT_EQ(plane.a, 3.0f) << "the plane y = -3";
        EXPECT_EQ(part->material->GetFloat(Text(SinkingDebris::kClipSwitchProperty)), 1.0f);
        // The spin may go either way, so its size is checked and not its sign.
        EXPECT_LE(std::fabs(part->spin), 15.0f);
        // Part, car and claim all have to go before the next seed: a leftover part would make the
        // count 2, and a leftover claim would keep the next car from breaking.
        QuarnEngine::Object::DestroyImmediate(part->get_gameObject());
        QuarnEngine::Object::DestroyImmediate(car.root);
        m_Registry->claimed->Clear();
    }
}

TEST_F(WreckEffectsTest, VariantZeroShowsTheBreakAndSpawnsNothing)
{
    Car car = MakeCar("truck", 0);
    Destroy(car, 3, {});
    // The animator must still be told of the break, so the two zero counts below cannot come from
    // a break that never happened.
    EXPECT_TRUE(Broken(car));
    EXPECT_EQ(Count<FlyingDebris>(), 0);
    EXPECT_EQ(Count<SinkingDebris>(), 0);
}

TEST_F(WreckEffectsTest, OnlyTheWreckingReasonsOfADestructionAreImpacts)
{
    struct Case
    {
        int32_t reason;
        bool breaks;
    };
    // The last two rows are destructions that wreck nothing; 8 is the arrival reason, which
    // Vehicle::Destroy also leaves out of the losses.
    const Case cases[] = {{2, true}, {3, true}, {5, true}, {6, true}, {10, true}, {11, true}, {7, false}, {8, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.reason);
        Car car = MakeCar("truck", 0);
        int impacts = 0;
        // Listens to the impact itself besides the animator, so a failure shows whether the reason
        // was passed on wrongly or the effects answered wrongly.
        car.driving->add_Impact(System::Action<Brenvik::Driving::VehicleImpact>::FromLambda(
            [&](Brenvik::Driving::VehicleImpact) { ++impacts; }));
        Destroy(car, c.reason, {});
        EXPECT_EQ(impacts, c.breaks ? 1 : 0);
        EXPECT_EQ(Broken(car), c.breaks);
        QuarnEngine::Object::DestroyImmediate(car.root);
        m_Registry->claimed->Clear();
    }
}

TEST_F(WreckEffectsTest, ACrashSpawnsAFlyingPartAndTheStateBehaviourReArmsTheVehicle)
{
    Car car = MakeCar("truck", 2);
    Destroy(car, 2, {});
    EXPECT_EQ(Count<FlyingDebris>(), 1);
    EXPECT_TRUE(car.effects->triggered);
    Ref<Brenvik::RearmWreckStateBehaviour> rearm = ScriptRuntime::Cast<Brenvik::RearmWreckStateBehaviour>(
        QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<Brenvik::RearmWreckStateBehaviour>()).Get());
    // A claimed name does not break a second time, so the claim from the first crash is dropped
    // before the vehicle is armed again.
    m_Registry->claimed->Clear(); // the level starts again
    // The behaviour is called directly with the car's animator, as the controller made here has no
    // state that carries it. From the animator alone it has to reach the effects and undo both the
    // trigger and the broken parameter.
    rearm->OnStateEnter(car.animator, QuarnEngine::AnimatorStateInfo{}, 0);
    EXPECT_FALSE(car.effects->triggered);
    EXPECT_FALSE(Broken(car));
    // Vehicle::Destroy returns at once while this is set. The field is written directly, which
    // clears it without notifying anyone and without a full reset.
    car.level->isDestroyed = false;
    Destroy(car, 2, {});
    EXPECT_TRUE(Broken(car)) << "breaks again once re-armed";
    // The part of the first crash is still in the scene, so one new part makes two.
    EXPECT_EQ(Count<FlyingDebris>(), 2);
}

TEST_F(WreckEffectsTest, AWreckWithoutAnimatorLogsOneErrorAndSpawnsNothing)
{
    // The capture has to begin before the car is made, because the missing animator is reported
    // while the car starts up and not when it is destroyed.
    LogCapture log;
    Car car = MakeCar("truck", 2, false);
    int errors = 0;
    for (const CapturedLogEntry& entry : log.GetEntries())
        errors += entry.type == LogType::Error && std::string(entry.message.c_str()).find(VehicleWreckEffects::kNoAnimatorText) != std::string::npos;
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(CountOf(log, LogType::Exception), 0);
    Destroy(car, 2, {});
    // There is no animator to ask whether the car broke, so the absence of parts is the evidence.
    EXPECT_EQ(Count<FlyingDebris>(), 0);
}

TEST_F(WreckEffectsTest, AFlyingPartKeepsItsVerticalSpeedWhileItsHorizontalDecays)
{
    Ref<GameObject> go = Make("flying");
    go->SetActive(false);
    AddAnimator(go);
    Ref<FlyingDebris> part = go->AddComponent<FlyingDebris>();
    // Set while the object is inactive, so the part starts with its anchor in place.
    part->anchor = go->get_transform();
    go->SetActive(true);
    part->SetMotion(Vector3{10.0f, 5.0f, -10.0f}, 30.0f);
    RunFrames(10);
    EXPECT_FLOAT_EQ(part->velocity.y, 5.0f);
    // The horizontal speed keeps 99 percent per frame: after ten frames 10 becomes 10 * 0.99^10,
    // about 9.04. The z speed starts at -10 and shows that the decay works toward zero for
    // negative values too.
    EXPECT_NEAR(part->velocity.x, 10.0f * std::pow(0.99f, 10.0f), 1e-4f);
    EXPECT_NEAR(part->velocity.z, -10.0f * std::pow(0.99f, 10.0f), 1e-4f);
    EXPECT_GT(part->get_transform()->get_position().y, 0.0f);
}
} // namespace WreckEffectsTests
} // namespace GameTests
