#pragma once
// The shell's view controllers: the base with the status-bar, home-indicator, edge-gesture and
// rotation behaviour, the default controller that follows the engine's enabled orientations, and four
// controllers locked to one orientation each. The application controller side they call is
// ViewControllerHost (QuarnAppController is one).
//
// Threads: main thread.
#include "StandIns/UIKit/UIKitViews.h"

#include <cstdint>

// The notifications the controllers post after the platform's own appearance and layout behaviour,
// with the application controller's root view controller as object.
constexpr const char* kQuarnViewWillLayoutSubviews = "kQuarnViewWillLayoutSubviews";
constexpr const char* kQuarnViewDidLayoutSubviews = "kQuarnViewDidLayoutSubviews";
constexpr const char* kQuarnViewWillAppear = "kQuarnViewWillAppear";
constexpr const char* kQuarnViewDidAppear = "kQuarnViewDidAppear";
constexpr const char* kQuarnViewWillDisappear = "kQuarnViewWillDisappear";
constexpr const char* kQuarnViewDidDisappear = "kQuarnViewDidDisappear";

class ViewControllerHost
{
public:
    virtual ~ViewControllerHost() = default;
    // Posts on the default centre with the host's root view controller as object.
    virtual void PostViewControllerNotification(const char* name) = 0;
    virtual void InterfaceWillChangeOrientationTo(int32_t orientation) = 0;
    virtual void InterfaceDidChangeOrientationFrom(int32_t orientation) = 0;
    virtual void UpdateAppOrientation(int32_t orientation) = 0;
    // The engine's side: whether the game rotates automatically, and the orientations it enables.
    virtual bool ShouldAutorotate() const = 0;
    virtual uint32_t EnabledOrientations() const = 0;
};

class QuarnViewControllerBase : public UIViewController
{
public:
    explicit QuarnViewControllerBase(ViewControllerHost& host) : m_Host(host) {}
    bool ShouldAutorotate() const override { return true; }
    // "UIStatusBarHidden" of the information dictionary (yes when absent), read once per process.
    bool PrefersStatusBarHidden() const override;
    // 1 (light content) for "UIStatusBarStyleLightContent" under "UIStatusBarStyle", else 0; read once.
    int32_t PreferredStatusBarStyle() const override;
    uint32_t PreferredScreenEdgesDeferringSystemGestures() const override;
    bool PrefersHomeIndicatorAutoHidden() const override;
    // Tells the host of a rotation this controller supports, and of its end through the coordinator.
    void ViewWillTransitionToSize(CGSize size, UIViewControllerTransitionCoordinator* coordinator) override;
    // The orientation a locked controller shows; 0 for the default one.
    virtual int32_t LockedOrientation() const { return 0; }
    // The platform's appearance and layout calls: each runs the platform's behaviour, then posts
    // its notification (kQuarnView...). On will-appear a locked controller first tells the host its
    // orientation.
    void ViewWillAppear(bool animated) override;
    void ViewDidAppear(bool animated) override;
    void ViewWillDisappear(bool animated) override;
    void ViewDidDisappear(bool animated) override;
    void ViewWillLayoutSubviews() override;
    void ViewDidLayoutSubviews() override;

    // Forgets the information dictionary's cached values (tests).
    static void ResetStatusBarCache();

protected:
    ViewControllerHost& m_Host;
};

class QuarnDefaultViewController : public QuarnViewControllerBase
{
public:
    using QuarnViewControllerBase::QuarnViewControllerBase;
    uint32_t SupportedInterfaceOrientations() const override;
};

// Locked to orientation (1 to 4): supports that one only and reports it when it appears.
class QuarnLockedViewController : public QuarnViewControllerBase
{
public:
    QuarnLockedViewController(ViewControllerHost& host, int32_t orientation)
        : QuarnViewControllerBase(host), m_Orientation(orientation)
    {
    }
    uint32_t SupportedInterfaceOrientations() const override { return 1u << m_Orientation; }
    int32_t LockedOrientation() const override { return m_Orientation; }

private:
    int32_t m_Orientation;
};

// The four locked controllers, by the platform's names.
class QuarnPortraitOnlyViewController : public QuarnLockedViewController
{
public:
    explicit QuarnPortraitOnlyViewController(ViewControllerHost& host) : QuarnLockedViewController(host, 1) {}
};
class QuarnPortraitUpsideDownOnlyViewController : public QuarnLockedViewController
{
public:
    explicit QuarnPortraitUpsideDownOnlyViewController(ViewControllerHost& host) : QuarnLockedViewController(host, 2) {}
};
class QuarnLandscapeRightOnlyViewController : public QuarnLockedViewController
{
public:
    explicit QuarnLandscapeRightOnlyViewController(ViewControllerHost& host) : QuarnLockedViewController(host, 3) {}
};
class QuarnLandscapeLeftOnlyViewController : public QuarnLockedViewController
{
public:
    explicit QuarnLandscapeLeftOnlyViewController(ViewControllerHost& host) : QuarnLockedViewController(host, 4) {}
};

// A new locked controller for orientation 1 to 4; null (with an assertion) for any other number.
QuarnViewControllerBase* CreateQuarnViewControllerForOrientation(ViewControllerHost& host, int32_t orientation);
