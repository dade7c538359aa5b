// The notification lists of motions and controllers, and what a controller's destruction and its
// clip links tell the objects linked to it.
#include "Modules/Animation/Assets/AnimationClip.h"
#include "Modules/Animation/Assets/NotificationList.h"
#include "Modules/Animation/Controllers/AnimatorController.h"
#include "Modules/Animation/Tests/AnimationClipTestSupport.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace MotionNotificationTestsDetail
{
// Ends an owned object through DestroySingleObject, so the closing brace of a test's inner scope
// runs the engine's own destruction path, which is what the destruction tests observe. A plain
// delete would not go through that call.
struct Destroyer
{
    void operator()(Object* object) const { DestroySingleObject(object); }
};
template <class T> using Owned = std::unique_ptr<T, Destroyer>;
template <class T> Owned<T> Produce()
{
    return Owned<T>(Object::Produce<T>());
}

// A subscriber that records its calls and may unregister a registration while called.
struct Listener
{
    // The list holds this member's address (the first test compares list entries with it), so a
    // Listener has to stay where it is while it is registered.
    NotificationRegistration registration;
    std::vector<NotificationReason> heard;
    NotificationRegistration* unregisterWhenCalled = nullptr;

    // Static because the registration takes a plain function; Join passes the listener itself as
    // userData. The reason is recorded before anything is unregistered, so a listener that removes
    // itself still counts the call it is in.
    static void Heard(void* userData, NotificationReason reason)
    {
        Listener& listener = *static_cast<Listener*>(userData);
        listener.heard.push_back(reason);
        if (listener.unregisterWhenCalled != nullptr)
            Unregister(*listener.unregisterWhenCalled);
    }
    void Join(NotificationList& list) { Register(registration, list, this, &Heard); }
};
} // namespace MotionNotificationTestsDetail

using namespace MotionNotificationTestsDetail;
using AnimationClipTests::MotionUserProbe;

TEST(NotificationList, CallsTheOthersWhenARegistrationLeavesDuringTheCalls)
{
    NotificationList list;
    Listener first, leaving, last, removedByFirst;
    first.Join(list);
    leaving.Join(list);
    last.Join(list);
    removedByFirst.Join(list);
    // Removes itself from inside its own call. `last` joined after it, so a walk that lost its
    // place when this entry went would skip `last`.
    leaving.unregisterWhenCalled = &leaving.registration;
    // Calls follow the joining order, so `first` runs before removedByFirst and takes it out while
    // its call is still to come.
    first.unregisterWhenCalled = &removedByFirst.registration;

    Notify(list, NotificationReason::kRuntimeDataCleared);
    EXPECT_EQ(first.heard.size(), 1u);
    EXPECT_EQ(leaving.heard.size(), 1u);
    EXPECT_EQ(last.heard.size(), 1u);
    EXPECT_TRUE(removedByFirst.heard.empty()); // left before its turn
    // Four joined and two left during the calls. The survivors keep their order with no gap
    // between them.
    ASSERT_EQ(list.registrations.size(), 2u);
    EXPECT_EQ(list.registrations[0], &first.registration);
    EXPECT_EQ(list.registrations[1], &last.registration);

    Listener moved;
    // Assign joins the registration to the list its source is in, which takes the count from 2 to
    // 3. The source stays registered.
    Assign(moved.registration, last.registration);
    EXPECT_EQ(moved.registration.list, &list);
    EXPECT_EQ(list.registrations.size(), 3u);
    Assign(moved.registration, last.registration); // already the same: nothing changes
    EXPECT_EQ(list.registrations.size(), 3u);
}

TEST(NotificationList, DetachesEveryRegistrationWhenTheMotionIsDestroyed)
{
    // Declared outside the inner scope so both outlive the clip and can be examined once it is
    // gone.
    Listener listener, other;
    {
        Owned<AnimationClip> clip = Produce<AnimationClip>();
        listener.Join(clip->GetNotificationList());
        other.Join(clip->GetNotificationList());
        // Leaves during the destruction's own calls, so detaching has to cope with a list that
        // shrinks while it is being told. The Unregister at the end of the test is then a second
        // one for this registration.
        other.unregisterWhenCalled = &other.registration;
    }
    ASSERT_EQ(listener.heard.size(), 1u);
    EXPECT_EQ(listener.heard[0], NotificationReason::kDestroyed);
    EXPECT_EQ(other.heard.size(), 1u);
    EXPECT_EQ(listener.registration.list, nullptr);
    // The clip's memory is gone: leaving must not touch it (AddressSanitizer watches).
    Unregister(listener.registration);
    Unregister(other.registration);
}

TEST(RuntimeAnimatorController, TellsBothUsersBeforeAnyLinkDropsWhenDestroyed)
{
    // Declared before the controller's scope so that the clip and the probes outlive it; the last
    // check reads the clip's user count after the controller has gone.
    Owned<AnimationClip> clip = Produce<AnimationClip>();
    Owned<MotionUserProbe> first = Produce<MotionUserProbe>();
    Owned<MotionUserProbe> second = Produce<MotionUserProbe>();
    Listener listener;
    {
        Owned<AnimatorController> controller = Produce<AnimatorController>();
        const int32_t layer = controller->AddLayer("Base");
        AnimatorStateSettings settings;
        settings.clip = clip.get();
        controller->AddState(layer, "Walk", settings);
        controller->AddUser(*first);
        controller->AddUser(*second);
        // Each probe reads the watched controller's counts at the moment it is told, so the
        // pointer has to be set before the scope closes.
        first->watched = second->watched = controller.get();
        listener.Join(controller->GetChangeCallbacks());
        EXPECT_EQ(clip->GetUserCount(), 1u);
    }
    for (MotionUserProbe* probe : {first.get(), second.get()})
    {
        EXPECT_EQ(probe->controllerModified, 1);
        // Both probes must see 2 users and 1 clip link. If links were dropped between the calls,
        // the second probe would see fewer than the first.
        EXPECT_EQ(probe->usersAtDelivery, 2u);
        EXPECT_EQ(probe->clipLinksAtDelivery, 1u);
    }
    // The controller asset clears its runtime data first (code 0); the destruction (kind 2) comes once.
    ASSERT_EQ(listener.heard.size(), 2u);
    EXPECT_EQ(listener.heard[0], NotificationReason::kRuntimeDataCleared);
    EXPECT_EQ(listener.heard[1], NotificationReason::kDestroyed);
    EXPECT_EQ(listener.registration.list, nullptr);
    EXPECT_EQ(clip->GetUserCount(), 0u); // the clip link went with the controller
}

TEST(RuntimeAnimatorController, KeepsOneLinkPerLiveClipWhenRegisteringTwice)
{
    Owned<AnimationClip> walk = Produce<AnimationClip>();
    Owned<AnimationClip> run = Produce<AnimationClip>();
    Owned<AnimationClip> gone = Produce<AnimationClip>();
    Owned<AnimatorController> controller = Produce<AnimatorController>();
    const int32_t layer = controller->AddLayer("Base");
    const char* names[] = {"Walk", "Run", "Gone", "WalkAgain"};
    AnimationClip* clips[] = {walk.get(), run.get(), gone.get(), walk.get()};
    for (int i = 0; i < 4; ++i)
    {
        AnimatorStateSettings settings;
        settings.clip = clips[i];
        controller->AddState(layer, names[i], settings);
    }
    // The third state still refers to this clip, so the registrations below walk over a state
    // whose clip no longer exists.
    gone.reset();
    // Called twice because the links must come out the same each time: 2 links and one use per
    // clip, not 4 links after the second call.
    controller->RegisterClipDependencies();
    controller->RegisterClipDependencies();
    EXPECT_EQ(controller->GetClipLinkCount(), 2u); // walk (two states) once, run; none for the destroyed clip
    EXPECT_EQ(walk->GetUserCount(), 1u);
    EXPECT_EQ(run->GetUserCount(), 1u);
}
