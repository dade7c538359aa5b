#pragma once
// The launch screen the window shows from its first showing until the first scene is ready: the
// bundle's launch storyboard when it has one, else the idiom's launch nib or the launch image that
// matches the screen, following the device's rotation or held in one orientation. Nothing is drawn
// here: the splash view holds the nib's view or the image view with the image found (by name), and
// while it shows it reports its size and orientation to the screen manager.
//
// Threads: main thread.
#include "Classes/UI/ViewController.h"
#include "StandIns/UIKit/LaunchResources.h"

#include <memory>
#include <string>
#include <vector>

// In the engine's naming: landscapeLeft is the platform's landscape right (orientation 3).
struct OrientationMask
{
    bool portrait = false;
    bool portraitUpsideDown = false;
    bool landscapeLeft = false;
    bool landscapeRight = false;
};

// "-Portrait" or "-Landscape" for a launch image of the orientation o.
const char* OrientationSuffix(const OrientationMask& mask, int32_t orientation);
// The launch images to try, in order, for a screen of sizePoints at scale in orientation o.
std::vector<std::string> LaunchImageNames(int32_t idiom, const OrientationMask& mask, CGSize sizePoints,
                                          int32_t orientation, double scale);
// Turns the view from the controller's interface orientation to orientation, its bounds following.
void ApplyOrientationToView(const UIViewController* controller, UIView& view, int32_t orientation);
// "UILaunchStoryboardName" of the information dictionary, or null.
const char* GetLaunchStoryboardName();

class SplashScreen : public UIImageView
{
public:
    using UIImageView::UIImageView;
    // Null unless the launch screen is a splash view and shows.
    static SplashScreen* Instance();

    // Reports the size and orientation, then takes the nib's view or the matching image (not with a
    // launch storyboard).
    void UpdateOrientation(int32_t orientation, const OrientationMask& mask);
    void LayoutSubviews() override;
    void FreeSubviews();

    const NibView* GetXibView() const { return m_XibView.get(); }
    const UIImageView* GetImageView() const { return m_ImageView.get(); }

private:
    std::unique_ptr<UIImageView> m_ImageView;
    std::unique_ptr<NibView> m_XibView;
};

class SplashScreenController : public QuarnViewControllerBase
{
public:
    using QuarnViewControllerBase::QuarnViewControllerBase;
    // The shared controller when it is one of these (not the storyboard's), else null.
    static SplashScreenController* Instance();

    void Create(UIWindow& window);
    bool ShouldAutorotate() const override { return true; }
    uint32_t SupportedInterfaceOrientations() const override;
    void ViewWillTransitionToSize(CGSize size, UIViewControllerTransitionCoordinator* coordinator) override;
    const OrientationMask& GetSupportedOrientations() const { return m_SupportedOrientations; }

private:
    OrientationMask m_SupportedOrientations;
};

// The device's answers the launch screen follows.
struct LaunchScreenDevice
{
    bool supportsPortraitUpsideDown = true;
    double screenScaleFactor = 1.0; // the main screen's, for the size reported to the screen manager
};

// What the launch screen is while it shows (tests, the shell).
struct LaunchScreenState
{
    UIViewController* controller = nullptr; // the storyboard's or the splash controller
    SplashScreen* view = nullptr;           // none with a storyboard
    bool rotatable = false;
    bool launchNib = false;
    int32_t staticOrientation = 1;
    LaunchScreenDevice device;
};
const LaunchScreenState& GetLaunchScreenState();

// Shows the launch screen on the window (the host is told of the splash controller's rotations).
void ShowSplashScreen(UIWindow& window, ViewControllerHost& host, const LaunchScreenDevice& device);
void HideSplashScreen();
