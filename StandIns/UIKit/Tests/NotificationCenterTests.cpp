// The notification centre's observers and the stand-in's windows and controllers: rotation to the device
// orientation, appearance and layout calls.
#include "StandIns/UIKit/NotificationCenter.h"
#include "StandIns/UIKit/DeviceProfile.h"
#include "StandIns/UIKit/UIKitViews.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

TEST(NotificationCenter, ObserversHearTheirNameInOrderUntilRemoved)
{
    // A centre of the test's own, so nothing registered with Default hears these posts and the
    // second observer can stay registered.
    NotificationCenter center;
    std::vector<std::string> heard;
    const int32_t a = center.AddObserver("one", [&](const Notification& n) { heard.push_back(std::string("a:") + n.name.c_str()); });
    center.AddObserver(nullptr, [&](const Notification& n) { heard.push_back(std::string("all:") + n.name.c_str()); });
    center.Post("one", nullptr);
    center.Post("two", nullptr);
    center.RemoveObserver(a);
    center.Post("one", nullptr);
    // The first "one" reaches both observers in the order they were added, "two" reaches only the
    // one without a name, and the last "one" comes after a was removed.
    EXPECT_EQ(heard, (std::vector<std::string>{"a:one", "all:one", "all:two", "all:one"}));
}

TEST(UIKitStandIn, RotationToTheDeviceOrientationTurnsAControllerThatSupportsIt)
{
    struct Recording : UIViewController
    {
        std::vector<double> turns;
        // Bit n allows orientation n: 30 is 2 + 4 + 8 + 16, so orientations 1 to 4 are allowed.
        uint32_t mask = 30;
        uint32_t SupportedInterfaceOrientations() const override { return mask; }
        void ViewWillTransitionToSize(CGSize, UIViewControllerTransitionCoordinator* coordinator) override
        {
            // For a rotation, a is the cosine and b the sine, so atan2(b, a) gives the angle: a
            // quarter turn has a = 0 and b = 1, which is pi / 2.
            turns.push_back(std::atan2(coordinator->TargetTransform().b, coordinator->TargetTransform().a));
        }
    };
    DeviceProfile profile;
    profile.screenWidthPoints = 320;
    profile.screenHeightPoints = 480;
    // Must come before the window is made, because the window takes its size from the screen's
    // bounds. The profile is upright, 320 by 480, so a width of 480 later shows that the window
    // has turned.
    SetDeviceProfile(profile);
    UIScreen::Main().SetInterfaceOrientation(1);
    UIWindow window(UIScreen::Main().Bounds());
    Recording root;
    window.SetRootViewController(&root);
    SetProfileDeviceOrientation(3);
    EXPECT_TRUE(UIApplication::Shared().AttemptRotationToDeviceOrientation(window));
    EXPECT_EQ(window.bounds.size.width, 480.0);
    EXPECT_EQ(UIApplication::Shared().statusBarOrientation, 3);
    EXPECT_FALSE(UIApplication::Shared().AttemptRotationToDeviceOrientation(window)); // already there
    // Narrows the mask to orientation 3, the one the window already has, so that turning the
    // device to 1 asks for something the controller does not support.
    root.mask = 1u << 3;
    SetProfileDeviceOrientation(1);
    EXPECT_FALSE(UIApplication::Shared().AttemptRotationToDeviceOrientation(window)); // landscape only
    SetProfileDeviceOrientation(5);
    // Widened again, so that the landscape-only mask is not what holds back the next attempt.
    root.mask = 30;
    EXPECT_FALSE(UIApplication::Shared().AttemptRotationToDeviceOrientation(window)); // face up turns nothing
    // Four attempts were made and only the first turned the window, so the controller heard of one
    // transition.
    ASSERT_EQ(root.turns.size(), 1u);
    EXPECT_NEAR(root.turns[0], M_PI / 2, 1e-9);
    // The screen's orientation and the device profile are shared by the whole process, so both are
    // put back for the tests that follow.
    UIScreen::Main().SetInterfaceOrientation(0);
    ResetDeviceProfile();
}

// Appearance calls: a root appears at the window's first layout pass while the window shows, a
// replaced root that had appeared disappears, a presented controller appears and disappears at once.
TEST(UIKitStandIn, ControllersAppearAtTheWindowsLayoutAndDisappearWhenReplacedOrDismissed)
{
    // The three controllers write to one list, so the test checks the order of calls between
    // controllers as well as within each.
    struct Recording : UIViewController
    {
        const char* name = "";
        std::vector<std::string>* calls = nullptr;
        void Add(const char* what) { calls->push_back(std::string(name) + " " + what); }
        void ViewWillAppear(bool) override { Add("will-appear"); }
        void ViewDidAppear(bool) override { Add("did-appear"); }
        void ViewWillDisappear(bool) override { Add("will-disappear"); }
        void ViewDidDisappear(bool) override { Add("did-disappear"); }
        void ViewWillLayoutSubviews() override { Add("will-layout"); }
        void ViewDidLayoutSubviews() override { Add("did-layout"); }
    };
    std::vector<std::string> calls;
    Recording first, second, presented;
    first.name = "first";
    second.name = "second";
    presented.name = "presented";
    // Add writes through this pointer, so it must be set before the window or a presentation can
    // call a controller.
    first.calls = second.calls = presented.calls = &calls;
    UIWindow window(CGRect{{0, 0}, {320, 480}});
    UIView view(window.bounds);
    window.AddSubview(&view);
    // This view is inside the window, which is what gives the first controller its layout calls;
    // the other two are given no view.
    first.view = &view;
    window.SetRootViewController(&first);
    window.LayoutIfNeeded(); // hidden: nothing
    window.SetRootViewController(&second);
    window.SetRootViewController(&first); // the second never appeared: nothing
    EXPECT_TRUE(calls.empty());
    window.MakeKeyAndVisible();
    window.LayoutIfNeeded();
    window.LayoutIfNeeded(); // appeared, nothing marked
    // Marks the view again, so the next pass repeats the layout pair without a second appearance.
    view.SetNeedsLayout();
    window.LayoutIfNeeded();
    first.view = nullptr;
    window.SetRootViewController(&second);
    window.LayoutIfNeeded(); // its view is not in the window: no layout pair
    second.PresentViewController(&presented, false);
    presented.DismissViewController(false);
    // The first shown pass gives four entries, with the layout pair between will-appear and
    // did-appear. The marked pass adds only the pair, and the replacement adds two disappearances
    // and the second's two appearances. Presenting and dismissing add the last four, with no
    // layout pass in between.
    EXPECT_EQ(calls, (std::vector<std::string>{"first will-appear", "first will-layout", "first did-layout",
                                               "first did-appear", "first will-layout", "first did-layout",
                                               "first will-disappear", "first did-disappear", "second will-appear",
                                               "second did-appear", "presented will-appear",
                                               "presented did-appear", "presented will-disappear",
                                               "presented did-disappear"}));
}
