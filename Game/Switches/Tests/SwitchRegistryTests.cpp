// The switch registry's channels: created on first lookup, notifying once per change, the toggle flipping
// objects in both roles, a switch leaving with all its listeners, the level state switching every channel
// off, switch-driven objects leaving their channels when disabled or destroyed, and a press driving the
// objects as the channel's change listeners left them.
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/Switches/PressureSwitch.h"
#include "Game/Switches/Tests/SwitchSceneFixture.h"

#include <string>
#include <vector>

namespace GameTests
{
using Brenvik::SwitchableObject;
using Brenvik::SwitchChannel;

namespace
{
// Adds counters for channel notifications, so that tests can check how often a channel reports and
// not only its final state.
class SwitchRegistryTest : public SwitchSceneFixture
{
public:
    // Counts the notifications of the channel.
    int32_t* Watch(int32_t channel)
    {
        // Each counter has its own allocation, because the listener keeps a raw pointer to it and
        // m_Counts may move its elements when it grows.
        m_Counts.push_back(std::make_unique<int32_t>(0));
        int32_t* count = m_Counts.back().get();
        m_Registry->AddChangeListener(
            channel, Ostrevan::NotifierCallback::FromLambda([count](Ostrevan::ChangeNotifier*) { ++*count; }));
        return count;
    }

    // Owns the counters that the listeners write to, so entries must stay as long as a watched
    // channel can still notify.
    std::vector<std::unique_ptr<int32_t>> m_Counts;
};
} // namespace

TEST_F(SwitchRegistryTest, ALookupCreatesTheChannelOnceAndAChangeNotifiesOnce)
{
    BuildSwitchScene();
    // Asking about an unknown channel is enough to create it, in the off state; the lookup after
    // it must find that same one.
    EXPECT_FALSE(m_Registry->IsOn(7));
    ASSERT_EQ(m_Registry->channels->Count(), 1);
    EXPECT_EQ(m_Registry->GetChannel(7)->id, 7);
    EXPECT_EQ(m_Registry->channels->Count(), 1);

    int32_t* changes = Watch(3);
    m_Registry->SetOn(3, true);
    m_Registry->SetOn(3, true);
    EXPECT_EQ(*changes, 1);
    // The first Reset turns the channel off and is the second change; the next finds it off
    // already and stays silent.
    m_Registry->GetChannel(3)->Reset();
    m_Registry->GetChannel(3)->Reset();
    EXPECT_EQ(*changes, 2);
}

TEST_F(SwitchRegistryTest, ToggleFlipsAnObjectInBothRolesAndTurnsOnOnlyListenersOn)
{
    BuildSwitchScene();
    Ref<SwitchableObject> both = MakeSwitchable(2, true, true);
    Ref<SwitchableObject> onOnly = MakeSwitchable(2, true, false);
    Ref<SwitchableObject> offOnly = MakeSwitchable(2, false, true);
    // Starts on, as an object that only listens for off could show no change otherwise.
    offOnly->SetOn(true);
    struct Expect
    {
        bool both, onOnly, offOnly;
    };
    // The object in both roles goes on, off, on. The one listening for on stays on after the first
    // toggle, and the one listening for off stays off.
    const Expect after[] = {{true, true, false}, {false, true, false}, {true, true, false}};
    for (const Expect& e : after)
    {
        m_Registry->ToggleListeners(2);
        EXPECT_EQ(both->get_IsOn(), e.both);
        EXPECT_EQ(onOnly->get_IsOn(), e.onOnly);
        EXPECT_EQ(offOnly->get_IsOn(), e.offOnly);
    }
}

TEST_F(SwitchRegistryTest, UnregisteringASwitchRemovesEveryListenerOfItsChannel)
{
    BuildSwitchScene();
    Ref<Brenvik::PressureSwitch> plate = MakePlate<Brenvik::PressureSwitch>(-20.0f);
    Steps(2);
    ASSERT_EQ(plate->id, 1);
    std::vector<Ref<SwitchableObject>> listeners;
    // The first object takes both roles and the others only the on role, giving five entries in
    // one list and one in the other. A removal that skipped entries of a shrinking list would
    // leave some behind.
    for (int32_t i = 0; i < 5; ++i)
        listeners.push_back(MakeSwitchable(1, true, i == 0));
    int32_t notified = 0;
    listeners[0]->AddChangeListener(
        Ostrevan::ChangeCallback::FromLambda([&notified](Ostrevan::IChangeSource*) { ++notified; }));
    m_Registry->UnregisterSwitch(plate);
    Ref<SwitchChannel> channel = m_Registry->GetChannel(1);
    EXPECT_EQ(channel->onListeners->Count(), 0);
    EXPECT_EQ(channel->offListeners->Count(), 0);
    for (const Ref<SwitchableObject>& listener : listeners)
    {
        // -1 stands for no channel, so the objects must forget the channel as well as the channel
        // them.
        EXPECT_EQ(listener->onChannel, -1);
        EXPECT_EQ(listener->offChannel, -1);
    }
    // The watched object held both roles and is told of the loss of each.
    EXPECT_EQ(notified, 2) << "once per role";
    EXPECT_TRUE(channel->get_owner().Get() == plate.Get()) << "the owner stays";
}

TEST_F(SwitchRegistryTest, TheFirstStateEventSwitchesEveryChannelOffNotifyingThoseThatWereOn)
{
    BuildSwitchScene();
    int32_t* first = Watch(1);
    int32_t* second = Watch(2);
    Ref<SwitchableObject> door = MakeSwitchable(1, true, false);
    m_Registry->SetOn(1, true);
    // Turns the door on, so that the last check sees it really being switched off.
    m_Registry->ActivateOnListeners(1);
    m_Registry->IsOn(2);
    m_Scene.broadcaster->ChangeState(Brenvik::LevelState::kSimulation, true);
    EXPECT_FALSE(m_Registry->IsOn(1));
    // Once for turning on above and once for the state event. Channel 2 was off all along and
    // reports nothing.
    EXPECT_EQ(*first, 2);
    EXPECT_EQ(*second, 0);
    EXPECT_FALSE(door->get_IsOn()) << "objects start off too";
}

TEST_F(SwitchRegistryTest, ADestroyedObjectHasLeftItsChannelAndAPressReachesOnlyLiveOnes)
{
    BuildSwitchScene();
    Ref<SwitchableObject> gone = MakeSwitchable(4, true, false);
    Ref<SwitchableObject> live = MakeSwitchable(4, true, false);
    Ref<SwitchableObject> disabled = MakeSwitchable(4, true, false);
    // Destroyed at once and not at the end of a frame, since no frame runs before the checks.
    QuarnEngine::Object::DestroyImmediate(gone->get_gameObject());
    disabled->set_enabled(false);
    EXPECT_EQ(m_Registry->GetChannel(4)->onListeners->Count(), 1);
    EXPECT_EQ(disabled->onChannel, -1) << "a disabled object forgets its channel";
    m_Registry->ActivateOnListeners(4);
    EXPECT_TRUE(live->get_IsOn());
    EXPECT_FALSE(disabled->get_IsOn());
}
TEST_F(SwitchRegistryTest, APressDrivesTheListenersAsTheChannelsChangeListenersLeftThem)
{
    // The channel's change listeners run before its objects are driven, and may change both.
    struct Case
    {
        const char* change;
        bool momentary;
        bool earlyOn, lateOn;
    };
    // With no change only early is driven, as late listens to channel 2. An object subscribed
    // during the notification is driven by the same press. A fresh channel 1 put first in the list
    // is the one found by number, and it has no listeners, so not even early turns on. The toggle
    // rows end alike because both objects start off.
    const Case cases[] = {
        {"none", true, true, false},
        {"none, toggle", false, true, false},
        {"an object subscribed", true, true, true},
        {"an object subscribed, toggle", false, true, true},
        {"a fresh channel of the number listed first", true, false, false},
        {"a fresh channel of the number listed first, toggle", false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.change);
        BuildSwitchScene();
        Ref<Brenvik::PressureSwitch> plate = MakePlate<Brenvik::PressureSwitch>(-20.0f, c.momentary);
        Steps(3);
        ASSERT_EQ(plate->id, 1);
        Ref<SwitchableObject> early = MakeSwitchable(1, true, false);
        Ref<SwitchableObject> late = MakeSwitchable(2, true, false);
        const std::string change = c.change;
        // Captured by value together with late, so the listener holds references of its own.
        Ref<Brenvik::SwitchRegistry> registry = m_Registry;
        m_Registry->AddChangeListener(1, Ostrevan::NotifierCallback::FromLambda([change, registry, late](Ostrevan::ChangeNotifier*) {
                                          if (change.starts_with("an object"))
                                              late->Subscribe(1, true, false);
                                          else if (change.starts_with("a fresh"))
                                              registry->channels->Insert(0, ScriptRuntime::New<SwitchChannel>(1));
                                      }));
        // Pressed by call, without a vehicle, so the notification and the driving of the objects
        // are both done before the checks.
        plate->SetSwitch(true);
        EXPECT_EQ(early->get_IsOn(), c.earlyOn);
        EXPECT_EQ(late->get_IsOn(), c.lateOn);
        TearDownScene();
    }
}
} // namespace GameTests
