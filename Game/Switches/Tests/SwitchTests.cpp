// Switches in the level scene with real bodies: who may press a pressure plate (the others fall through
// it), momentary and toggle drives of the channel's listeners, the toggle's debounce, several bodies on
// one plate, a body destroyed on it, the order in which plates drop lost contacts at the step, the impact
// switch consuming one entity, channel numbers handed out, and fixtures that are no game collider.
#include "Game/Events/GameEvent.h"
#include "Game/Hazards/Projectile.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/Simulation/SimulationStepper.h"
#include "Game/Switches/ImpactSwitch.h"
#include "Game/Switches/ImpactingObject.h"
#include "Game/Switches/Tests/SwitchSceneFixture.h"
#include "Game/Tests/LevelStatePrinting.h"
#include "Game/Vehicles/Vehicle.h"
#include "Game/Vehicles/VehicleBodySet.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "Modules/Animation/Animator/Animator.h"
#include "Modules/Animation/Controllers/AnimatorController.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "ScriptAPI/Animation/Animator.h"
#include "StandIns/GamePhysics2D/Body.h"

#include <functional>
#include <string>
#include <vector>

using Brenvik::LevelState;

namespace GameTests
{
using Brenvik::DestroyInfo;
using Brenvik::ImpactSwitch;
using Brenvik::PressureSwitch;
using Brenvik::Switch;
using Brenvik::SwitchableObject;
using Brenvik::Vehicle;

// Exercises switches through contacts made in two ways: some tests drop a vehicle onto a plate and
// let the physics report the touch, others park it away from the plates and call OnContactBegin
// and OnContactEnd with its fixtures. The order of the setup matters: build the scene, make
// plates, listeners and vehicles, run a few steps so that they initialise and get their channels,
// start simulating, and only then press. Tests that loop over cases tear the scene down after each
// one, so every case starts from channel 1 again.
class SwitchTest : public SwitchSceneFixture
{
protected:
    // The switch's bool lives in its animator's controller: one that has it, with one state.
    void GiveSwitchController(const Ref<QuarnEngine::Animator>& animator)
    {
        // The bool parameter is added before the animator is given the controller, so the animator
        // has it by the time a switch writes to it.
        AnimatorController* controller = Object::Produce<AnimatorController>();
        Keep(controller);
        controller->AddParameter(Switch::kAnimatorParameter, AnimatorParameterType::Bool);
        controller->AddState(controller->AddLayer("Base"), "Idle", {});
        GetNativeOfScriptObject<::Animator>(animator.Get()).SetRuntimeAnimatorController(controller);
    }
};

TEST_F(SwitchTest, OnlyAllowedVehiclesPressWhileSimulatingAndTheOthersFallThrough)
{
    struct Case
    {
        const char* name;
        // An empty list admits every kind. With {2, 3}, a vehicle of kind 3 presses and one of
        // kind 0 falls through.
        std::vector<int32_t> allowed;
        int32_t kind;
        bool excluded;
        Brenvik::LevelState state;
        bool pressed;
    };
    const Case cases[] = {
        {"any kind", {}, 0, false, LevelState::kSimulation, true},
        {"allowed kind", {2, 3}, 3, false, LevelState::kSimulation, true},
        {"secondary state", {}, 0, false, LevelState::kSecondary, true},
        {"kind not allowed", {2, 3}, 0, false, LevelState::kSimulation, false},
        {"excluded", {}, 0, true, LevelState::kSimulation, false},
        {"finished state", {}, 0, false, LevelState::kFinished, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BuildSwitchScene();
        Ref<PressureSwitch> plate = MakePlate<PressureSwitch>(-20.0f);
        for (int32_t kind : c.allowed)
            plate->allowedKinds->Add(kind);
        Ref<SwitchableObject> door = MakeSwitchable(1, true, false);
        Ref<Vehicle> vehicle = DropVehicle(-20.0f, kPlateTop, c.kind);
        vehicle->excluded = c.excluded;
        Steps(3); // initialisations, while building
        // Simulation is started normally for every case. The state is then written straight into
        // the broadcaster's field instead of going through ChangeState, so only what the plate
        // reads differs between the cases.
        Simulate(0);
        // The stepper keeps stepping the world while the state reads otherwise.
        m_Scene.broadcaster->state = c.state;
        Steps(60);
        // The door below listens on channel 1, so the later checks mean something only if the
        // plate was given that number.
        ASSERT_EQ(plate->id, 1);
        ASSERT_TRUE(plate->registry.Get() == m_Registry.Get());
        // Contacts are counted by fixture, not by vehicle: one resting vehicle gives two entries,
        // yet the press sound plays once because only the first contact presses.
        EXPECT_EQ(plate->touching->Count(), c.pressed ? 2 : 0) << "both wheels";
        EXPECT_EQ(Played(Switch::kPressSound), c.pressed ? 1 : 0);
        EXPECT_EQ(m_Registry->IsOn(1), c.pressed);
        EXPECT_EQ(door->get_IsOn(), c.pressed);
        if (c.pressed)
            EXPECT_GT(HeightAbovePlate(vehicle), 0.0f) << "resting on the plate";
        else
            EXPECT_LT(HeightAbovePlate(vehicle), -0.5f) << "fell through the plate";
        TearDownScene();
    }
}

// The contacts are handed over by call, so the order in which the two bodies come and go is exact.
// The channel must stay on from the first arrival to the last departure, with one press sound and
// one release sound in between.
TEST_F(SwitchTest, AMomentaryPlateReleasesWhenTheLastOfTwoBodiesLeaves)
{
    BuildSwitchScene();
    Ref<PressureSwitch> plate = MakePlate<PressureSwitch>(-20.0f);
    Ref<SwitchableObject> door = MakeSwitchable(1, true, false);
    // The flags are the reverse of the door's: the gate ignores a press and is turned off by a
    // release.
    Ref<SwitchableObject> gate = MakeSwitchable(1, false, true);
    const Ref<Vehicle> vehicles[2] = {DropVehicle(-40.0f, 0.0f, 0), DropVehicle(-30.0f, 0.0f, 0)};
    Steps(3);
    Simulate(0);
    // Switched on by hand, because a press does not do it; otherwise the release would have
    // nothing to turn off and the check at the end would prove nothing.
    gate->SetOn(true);
    const Ref<GamePhysics::Fixture> own;
    // Passed to the plate and read back: it stays true for a body that the plate accepts and is
    // cleared for one that is to pass through.
    bool enabled = true;
    plate->OnContactBegin(own, FixtureOf(vehicles[0]), {}, enabled);
    plate->OnContactBegin(own, FixtureOf(vehicles[1]), {}, enabled);
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(m_Registry->IsOn(1));
    EXPECT_TRUE(door->get_IsOn()) << "a press turns the on-listeners on";
    EXPECT_TRUE(gate->get_IsOn());
    EXPECT_EQ(plate->touching->Count(), 2);
    EXPECT_EQ(Played(Switch::kPressSound), 1) << "the second body only joins";

    plate->OnContactEnd(own, FixtureOf(vehicles[0]));
    plate->OnContactEnd(own, FixtureOf(vehicles[0], 1)); // never touched: nothing
    EXPECT_TRUE(m_Registry->IsOn(1));
    // This takes the last entry out of the contacts, so it is the one departure that releases the
    // channel.
    plate->OnContactEnd(own, FixtureOf(vehicles[1]));
    EXPECT_FALSE(m_Registry->IsOn(1));
    EXPECT_FALSE(gate->get_IsOn()) << "a release turns the off-listeners off";
    EXPECT_TRUE(door->get_IsOn());
    EXPECT_EQ(Played(Switch::kReleaseSound), 1);
}

// Presses at step 10, releases in the same step and presses again after the gap. With gaps of 2
// and 3 (steps 12 and 13) the second press is ignored; from a gap of 4 (step 14) on it counts. The
// cases sit on both sides of that limit.
TEST_F(SwitchTest, AToggleCountsAgainOnlyFourStepsAfterTheSameEntityLeft)
{
    struct Case
    {
        int32_t gap;
        bool toggles;
    };
    const Case cases[] = {{2, false}, {3, false}, {4, true}, {5, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.gap);
        BuildSwitchScene();
        Ref<PressureSwitch> plate = MakePlate<PressureSwitch>(-20.0f, false);
        Ref<SwitchableObject> both = MakeSwitchable(1, true, true); // flips at every toggle
        Ref<Vehicle> vehicle = DropVehicle(-40.0f, 0.0f, 0);
        Steps(3);
        Simulate(0);
        bool enabled = true;
        // The step counter is set by hand and no step is run in between, so the gap is exactly the
        // number in the case.
        m_Stepper->stepCount = 10;
        plate->OnContactBegin({}, FixtureOf(vehicle), {}, enabled);
        ASSERT_TRUE(both->get_IsOn());
        plate->OnContactEnd({}, FixtureOf(vehicle));
        EXPECT_FALSE(m_Registry->IsOn(1));
        EXPECT_TRUE(both->get_IsOn()) << "a toggle-mode release leaves the listeners";
        m_Stepper->stepCount = 10 + c.gap;
        plate->OnContactBegin({}, FixtureOf(vehicle), {}, enabled);
        // The first press turned this listener on, so a second one that counts flips it off. After
        // a gap of 3 it is still on, after a gap of 4 it is off.
        EXPECT_EQ(both->get_IsOn(), !c.toggles);
        // A press that comes too early also leaves the channel off, although the body is on the
        // plate again.
        EXPECT_EQ(m_Registry->IsOn(1), c.toggles);
        EXPECT_EQ(Played(Switch::kPressSound), 2) << "the sound plays either way";
        TearDownScene();
    }
}

TEST_F(SwitchTest, ABodyDestroyedOnThePlateReleasesItByTheNextStep)
{
    BuildSwitchScene();
    Ref<PressureSwitch> plate = MakePlate<PressureSwitch>(-20.0f);
    Ref<Vehicle> vehicle = DropVehicle(-20.0f, kPlateTop, 0);
    Steps(3);
    Simulate(60);
    ASSERT_TRUE(m_Registry->IsOn(1));
    // No contact end is reported by hand here. The plate has to lose both wheels of the destroyed
    // vehicle by itself within the next frame, or the channel would stay on for good.
    QuarnEngine::Object::DestroyImmediate(vehicle->get_gameObject());
    RunFrame();
    EXPECT_FALSE(m_Registry->IsOn(1));
    EXPECT_EQ(plate->touching->Count(), 0);
    EXPECT_EQ(Played(Switch::kReleaseSound), 1);
}

// Clearing a fixture's user data stands for its collider going away without a contact end. The
// plate notices this only when it checks its contacts after a step, hence a frame is run after
// each clearing.
TEST_F(SwitchTest, ContactsWhoseColliderWentAwayAreDroppedAfterTheStep)
{
    BuildSwitchScene();
    Ref<PressureSwitch> plate = MakePlate<PressureSwitch>(-20.0f, false);
    Ref<Vehicle> vehicle = DropVehicle(-40.0f, 0.0f, 0);
    Steps(3);
    Simulate(0);
    bool enabled = true;
    Ref<GamePhysics::Fixture> tyre = FixtureOf(vehicle, 1);
    plate->OnContactBegin({}, tyre, {}, enabled);
    plate->OnContactBegin({}, FixtureOf(vehicle, 2), {}, enabled);
    ASSERT_TRUE(m_Registry->IsOn(1));
    tyre->set_UserData({}); // no longer a game collider's fixture
    RunFrame();
    EXPECT_TRUE(m_Registry->IsOn(1)) << "the other tyre still presses";
    EXPECT_EQ(plate->touching->Count(), 1);
    FixtureOf(vehicle, 2)->set_UserData({});
    RunFrame();
    EXPECT_FALSE(m_Registry->IsOn(1));
    EXPECT_EQ(Played(Switch::kReleaseSound), 1);
    // The plate is in toggle mode, where releases matter for the debounce, but a contact dropped
    // in this way leaves no entry behind.
    EXPECT_EQ(plate->releaseSteps->Count(), 0) << "no release step on this road";
}

TEST_F(SwitchTest, PlatesDropLostContactsInTheOrderTheySubscribedAroundTheStepsOtherCallbacks)
{
    // Plates that subscribe one after another are checked in one callback of the step event; a callback
    // subscribed between two keeps its place, a plate enabled again goes to the end (also while the step
    // event runs: it drops its contacts in the same pass), and a plate whose release disables it skips the
    // plate after it for that step, as the event's own raise would.
    BuildSwitchScene();
    const Ref<Brenvik::GameEvent> afterStep = m_Scene.stepper->afterStepPhase1;
    // Taken before the first plate exists, so that callbacks which the scene itself has subscribed
    // do not count.
    const int32_t subscribed = afterStep->callbacks->Count();
    std::vector<std::string> order;
    Ref<PressureSwitch> a = MakePlate<PressureSwitch>(-20.0f);
    Ref<PressureSwitch> b = MakePlate<PressureSwitch>(0.0f);
    Ref<System::Action<>> between = System::Action<>::FromLambda([&order] { order.push_back("callback"); });
    Brenvik::GameEvent::op_Addition(afterStep, between);
    Ref<PressureSwitch> c = MakePlate<PressureSwitch>(20.0f);
    EXPECT_EQ(afterStep->callbacks->Count(), subscribed + 3) << "a and b in one callback, c in another";
    Ref<Vehicle> vehicle = DropVehicle(-40.0f, 0.0f, 0);
    Steps(3);
    Simulate(0);
    // Counted again once everything has initialised. It includes the three callbacks of this test:
    // a with b, the plain one, and c.
    const int32_t running = afterStep->callbacks->Count();
    struct Plate
    {
        const char* name;
        Ref<PressureSwitch> plate;
        Ref<GamePhysics::Fixture> fixture;
    };
    const Plate plates[] = {{"a", a, FixtureOf(vehicle, 0)}, {"b", b, FixtureOf(vehicle, 1)}, {"c", c, FixtureOf(vehicle, 2)}};
    // Put back on all three fixtures before each case, since each case ends with their user data
    // cleared.
    const Ref<System::Object> collider = plates[0].fixture->get_UserData();
    Ref<PressureSwitch> disabledOnRelease;
    Ref<PressureSwitch> enablingOnRelease; // enables b
    for (const Plate& p : plates)
    {
        Ref<PressureSwitch> plate = p.plate;
        const char* name = p.name;
        // The listener notes its plate's name at every change, press or release. On a release it
        // may also disable its own plate or enable b, which happens in the middle of the step
        // event. The two selectors are captured by reference so that a case can set them later.
        m_Registry->AddChangeListener(
            plate->id, Ostrevan::NotifierCallback::FromLambda(
                           [&order, &disabledOnRelease, &enablingOnRelease, b, plate, name](Ostrevan::ChangeNotifier*) {
                               order.push_back(name);
                               if (plate->registry->IsOn(plate->id))
                                   return;
                               if (disabledOnRelease.Get() == plate.Get())
                                   plate->set_enabled(false);
                               if (enablingOnRelease.Get() == plate.Get())
                                   b->set_enabled(true);
                           }));
    }
    // The cases build on each other: a plate disabled or enabled in one stays so in the next. They
    // cannot be reordered or run singly.
    struct Case
    {
        const char* change;
        std::function<void()> apply;
        std::vector<std::string> order;
    };
    // When a's release disables a, b is skipped and keeps its contact. In the next case a is still
    // disabled, and b drops that contact in its usual place, before the callback. Enabled again, a
    // comes after c.
    const Case cases[] = {
        {"none", [] {}, {"a", "b", "callback", "c"}},
        {"a's release disables a", [&] { disabledOnRelease = a; }, {"a", "callback", "c"}},
        {"the next step", [&] { disabledOnRelease = Ref<PressureSwitch>(); }, {"b", "callback", "c"}},
        {"a enabled again", [&] { a->set_enabled(true); }, {"b", "callback", "c", "a"}},
        {"b disabled", [&] { b->set_enabled(false); }, {"callback", "c", "a"}},
        {"c's release enables b, which still holds a contact", [&] {
             // b is disabled at this point and the loop below passes over disabled plates, so its
             // contact is made here. Its fixture needs the collider back first, or the plate would
             // refuse it.
             plates[1].fixture->set_UserData(collider);
             bool enabled = true;
             b->OnContactBegin({}, plates[1].fixture, {}, enabled);
             enablingOnRelease = c;
         }, {"callback", "c", "a", "b"}},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.change);
        k.apply();
        for (const Plate& p : plates)
        {
            p.fixture->set_UserData(collider);
            bool enabled = true;
            if (p.plate->get_enabled())
                p.plate->OnContactBegin({}, p.fixture, {}, enabled);
        }
        // The presses above were noted as well. Clearing here leaves only what the step brings
        // about.
        order.clear();
        for (const Plate& p : plates)
            p.fixture->set_UserData({}); // the collider went away
        m_Scene.stepper->Step();
        EXPECT_EQ(order, k.order);
    }
    for (const Plate& p : plates)
        p.plate->set_enabled(false);
    Brenvik::GameEvent::op_Subtraction(afterStep, between);
    // Two of the three were the plates' callbacks and one the plain callback, so nothing of this
    // test remains subscribed.
    EXPECT_EQ(afterStep->callbacks->Count(), running - 3) << "the plates left the event";
}

TEST_F(SwitchTest, AnImpactSwitchConsumesOneKindOneEntityAndIgnoresTheNextWhileOn)
{
    BuildSwitchScene();
    Ref<ImpactSwitch> target = MakePlate<ImpactSwitch>(-20.0f);
    // It stands under the vehicle of kind 0 and must stay off, which shows that a touch alone is
    // not enough.
    Ref<ImpactSwitch> other = MakePlate<ImpactSwitch>(-30.0f);
    Ref<SwitchableObject> door = MakeSwitchable(1, true, false);
    // The first falls at once, the second lands well after it; kind 0 hits the other switch.
    const Ref<Vehicle> first = DropVehicle(-20.0f, kPlateTop, 1);
    const Ref<Vehicle> second = DropVehicle(-20.0f, kPlateTop, 1, 3.0f);
    const Ref<Vehicle> wrongKind = DropVehicle(-30.0f, kPlateTop, 0);
    std::vector<int32_t> reasons[3];
    int32_t finished = 0;
    int32_t index = 0;
    for (const Ref<Vehicle>& vehicle : {first, second, wrongKind})
    {
        // Every body of the vehicle is marked, so whichever part touches first can set the switch
        // off. Several may touch, yet the vehicle must be destroyed only once.
        for (int32_t i = 0; i < vehicle->get_bodies()->rigidbodies->Count(); ++i)
            (*vehicle->get_bodies()->rigidbodies)[i]->get_gameObject()->AddComponent<Brenvik::ImpactingObject>();
        // Points into the fixed array above, which outlives the handlers' use of it; the index
        // follows the order first, second, wrong kind.
        std::vector<int32_t>* list = &reasons[index++];
        vehicle->add_Destroyed(
            System::Action<DestroyInfo>::FromLambda([list](DestroyInfo info) { list->push_back(info.kind); }));
        vehicle->get_gameObject()->AddComponent<Brenvik::Projectile>()->AddFinishedHandler(
            System::Action<>::FromLambda([&finished] { ++finished; }));
    }
    Steps(3);
    Simulate(90);
    // Exactly one entry: the vehicle is consumed once, with that reason and no other.
    EXPECT_EQ(reasons[0], (std::vector<int32_t>{DestroyInfo::kConsumed}));
    EXPECT_FALSE((*first->get_bodies()->rigidbodies)[0]->get_hasBody()) << "its bodies left the world";
    EXPECT_TRUE(reasons[1].empty());
    EXPECT_GT(HeightAbovePlate(second), 0.0f) << "the second rests on the switch";
    EXPECT_TRUE(reasons[2].empty()) << "kind 0 is not consumed";
    // Only the consumed vehicle's projectile finishes; the one resting on the switch and the one
    // of the wrong kind do not.
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(m_Registry->IsOn(target->id));
    EXPECT_TRUE(door->get_IsOn());
    EXPECT_FALSE(m_Registry->IsOn(other->id));
    EXPECT_EQ(Played(Switch::kImpactSound), 1);

    // The second vehicle is still resting on the switch and no step is run, so the channel goes
    // off through the state change and not through a contact ending.
    m_Scene.broadcaster->ChangeState(LevelState::kSimulation, true);
    EXPECT_FALSE(m_Registry->IsOn(target->id)) << "only the level state resets it";
}

TEST_F(SwitchTest, ZeroIdsAreHandedOutInInitialisationOrderAboveFixedOnes)
{
    BuildSwitchScene();
    Ref<PressureSwitch> a = MakePlate<PressureSwitch>(-20.0f);
    // A frame between the two plates makes a initialise before b, which is what decides who gets 1
    // and who gets 2.
    RunFrame();
    Ref<PressureSwitch> b = MakePlate<PressureSwitch>(-26.0f);
    RunFrame();
    Ref<QuarnEngine::GameObject> fixedObject =
        ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8("Fixed"));
    m_Scene.roots.push_back(fixedObject);
    // The object is inactive while its number is set, so the switch already has 5 when it
    // initialises and is not handed a new one.
    fixedObject->SetActive(false);
    Ref<PressureSwitch> fixed = fixedObject->AddComponent<PressureSwitch>();
    fixed->id = 5;
    fixedObject->SetActive(true);
    Steps(2);
    EXPECT_EQ(a->id, 1);
    EXPECT_EQ(b->id, 2);
    EXPECT_EQ(fixed->id, 5);
    // A fixed number moves the counter past itself: after 5 the next one handed out is at least 6,
    // so it cannot collide with the fixed one.
    EXPECT_GE(Switch::nextId, 6);
    EXPECT_TRUE(m_Registry->GetChannel(2)->get_owner().Get() == b.Get());
}

TEST_F(SwitchTest, AFixtureOfNoGameColliderPressesNothing)
{
    BuildSwitchScene();
    Ref<PressureSwitch> plate = MakePlate<PressureSwitch>(-20.0f);
    Ref<Vehicle> vehicle = DropVehicle(-40.0f, 0.0f, 0);
    Steps(3);
    Simulate(0);
    Ref<GamePhysics::Fixture> foreign = FixtureOf(vehicle);
    foreign->set_UserData(System::String::FromUtf8("not a collider"));
    // One fixture carries user data of another type, the other is null. The plate must cope with
    // both, at the begin and at the end of a contact.
    const Ref<GamePhysics::Fixture> fixtures[2] = {foreign, Ref<GamePhysics::Fixture>()};
    for (const Ref<GamePhysics::Fixture>& fixture : fixtures)
    {
        bool enabled = true;
        plate->OnContactBegin({}, fixture, {}, enabled);
        EXPECT_FALSE(enabled) << "passes through";
        // Ends a contact that was never taken in; it must neither release the channel nor disturb
        // the count.
        plate->OnContactEnd({}, fixture);
    }
    EXPECT_FALSE(m_Registry->IsOn(1));
    EXPECT_EQ(plate->touching->Count(), 0);
    EXPECT_EQ(Played(Switch::kPressSound), 0);
}
TEST_F(SwitchTest, ItsAnimatorShowsTheChannelStateWhileEnabled)
{
    BuildSwitchScene();
    Ref<PressureSwitch> plate = MakePlate<PressureSwitch>(-20.0f);
    Ref<QuarnEngine::Animator> animator = plate->get_gameObject()->AddComponent<QuarnEngine::Animator>();
    GiveSwitchController(animator);
    plate->animator = animator;
    Ref<Vehicle> vehicle = DropVehicle(-40.0f, 0.0f, 0);
    Steps(3);
    Simulate(0);
    const ::Animator& native = GetNativeOfScriptObject<::Animator>(animator.Get());
    const int32_t on = QuarnEngine::Animator::StringToHash(System::String::FromUtf8(Switch::kAnimatorParameter));
    bool enabled = true;
    plate->OnContactBegin({}, FixtureOf(vehicle), {}, enabled);
    EXPECT_TRUE(native.GetBool(on));
    plate->OnContactEnd({}, FixtureOf(vehicle));
    EXPECT_FALSE(native.GetBool(on));
    ASSERT_EQ(native.GetCalls().size(), 2u) << "one call a change";

    plate->set_enabled(false);
    // The channel is changed through the registry, without a contact, so only the switch's own
    // listening could reach the animator.
    m_Registry->SetOn(plate->id, true);
    EXPECT_EQ(native.GetCalls().size(), 2u) << "a disabled switch leaves its animator";
    plate->set_enabled(true);
    m_Registry->SetOn(plate->id, false);
    EXPECT_FALSE(native.GetBool(on));
    // The bool was already false before this change, so the third call is what shows that the
    // switch follows again. Enabling adds no call of its own.
    EXPECT_EQ(native.GetCalls().size(), 3u);
}
TEST_F(SwitchTest, APressTellsTheChannelsOtherListenersAndAnAnimatorGivenLater)
{
    // Without an animator the switch's own listener does nothing, but the channel's others are told.
    BuildSwitchScene();
    Ref<PressureSwitch> plate = MakePlate<PressureSwitch>(-20.0f);
    Steps(3);
    Simulate(0);
    int32_t told = 0;
    Ref<Ostrevan::NotifierCallback> listener =
        Ostrevan::NotifierCallback::FromLambda([&told](Ostrevan::ChangeNotifier*) { ++told; });
    // Done before the listener is added, so this change is not counted and only the one to false
    // is.
    plate->SetSwitch(true);
    m_Registry->AddChangeListener(plate->id, listener);
    plate->SetSwitch(false);
    EXPECT_EQ(told, 1);
    m_Registry->RemoveChangeListener(plate->id, listener);
    plate->SetSwitch(true);
    EXPECT_EQ(told, 1) << "a removed listener stays untold";

    Ref<QuarnEngine::Animator> animator = plate->get_gameObject()->AddComponent<QuarnEngine::Animator>();
    GiveSwitchController(animator);
    plate->animator = animator;
    const ::Animator& native = GetNativeOfScriptObject<::Animator>(animator.Get());
    const int32_t on = QuarnEngine::Animator::StringToHash(System::String::FromUtf8(Switch::kAnimatorParameter));
    // The channel is on at this point. It is taken off first so that switching it on is a change
    // again, which gives the two calls counted below.
    plate->SetSwitch(false);
    plate->SetSwitch(true);
    EXPECT_TRUE(native.GetBool(on)) << "the animator given after the switch started follows the channel";
    EXPECT_EQ(native.GetCalls().size(), 2u);
    EXPECT_EQ(told, 1);
}
} // namespace GameTests
