// The notification centre's observers and the stand-in's rotation to the device orientation.
#include "StandIns/UIKit/NotificationCenter.h"
#include "StandIns/UIKit/DeviceProfile.h"
#include "StandIns/UIKit/UIKitViews.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

TEST(NotificationCenter, ObserversHearTheirNameInOrderUntilRemoved)
{
    NotificationCenter center;
    std::vector<std::string> heard;
    const int32_t a = center.AddObserver("one", [&](const Notification& n) { heard.push_back(std::string("a:") + n.name.c_str()); });
    center.AddObserver(nullptr, [&](const Notification& n) { heard.push_back(std::string("all:") + n.name.c_str()); });
    center.Post("one", nullptr);
    center.Post("two", nullptr);
    center.RemoveObserver(a);
    center.Post("one", nullptr);
    EXPECT_EQ(heard, (std::vector<std::string>{"a:one", "all:one", "all:two", "all:one"}));
}

TEST(UIKitStandIn, RotationToTheDeviceOrientationTurnsAControllerThatSupportsIt)
{
    struct Recording : UIViewController
    {
        std::vector<double> turns;
        uint32_t mask = 30;
        uint32_t SupportedInterfaceOrientations() const override { return mask; }
        void ViewWillTransitionToSize(CGSize, UIViewControllerTransitionCoordinator* coordinator) override
        {
            turns.push_back(std::atan2(coordinator->TargetTransform().b, coordinator->TargetTransform().a));
        }
    };
    DeviceProfile profile;
    profile.screenWidthPoints = 320;
    profile.screenHeightPoints = 480;
    SetDeviceProfile(profile);
    UIScreen::Main().SetInterfaceOrientation(1);
    UIWindow window(UIScreen::Main().Bounds());
    Recording root;
    window.rootViewController = &root;
    SetProfileDeviceOrientation(3);
    EXPECT_TRUE(UIApplication::Shared().AttemptRotationToDeviceOrientation(window));
    EXPECT_EQ(window.bounds.size.width, 480.0);
    EXPECT_EQ(UIApplication::Shared().statusBarOrientation, 3);
    EXPECT_FALSE(UIApplication::Shared().AttemptRotationToDeviceOrientation(window)); // already there
    root.mask = 1u << 3;
    SetProfileDeviceOrientation(1);
    EXPECT_FALSE(UIApplication::Shared().AttemptRotationToDeviceOrientation(window)); // landscape only
    SetProfileDeviceOrientation(5);
    root.mask = 30;
    EXPECT_FALSE(UIApplication::Shared().AttemptRotationToDeviceOrientation(window)); // face up turns nothing
    ASSERT_EQ(root.turns.size(), 1u);
    EXPECT_NEAR(root.turns[0], M_PI / 2, 1e-9);
    UIScreen::Main().SetInterfaceOrientation(0);
    ResetDeviceProfile();
}
