/*
 * Answers the platform's questions about status bar, edge gestures, home indicator and
 * orientation, and passes its rotation, appearance and layout calls on to the host. Answers come
 * from the information dictionary, the player settings or the host. The status-bar values sit in
 * one process-wide cache shared by all controllers, so a later change to the dictionary is not
 * seen until the cache is reset. Rotation reaches the host in two steps, the coming orientation
 * first and the old one from the coordinator's animation.
 */
#include "Classes/UI/ViewController.h"

#include "Classes/UI/OrientationSupport.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Settings/PlayerSettings.h"

#include <cstring>

namespace ViewControllerCpp
{
// The information dictionary's status-bar values, read on the first query of each.
struct StatusBarCache
{
    // A separate flag for each value, so that an absent key, which yields a default, also counts
    // as read and is not looked up again.
    bool hiddenRead = false;
    bool hidden = true;
    bool styleRead = false;
    int32_t style = 0;
};
StatusBarCache s_StatusBar;

// The screen-edge bits the platform knows (top, left, bottom, right).
constexpr uint32_t kScreenEdgeBits = 0xF;
} // namespace ViewControllerCpp

bool QuarnViewControllerBase::PrefersStatusBarHidden() const
{
    ViewControllerCpp::StatusBarCache& cache = ViewControllerCpp::s_StatusBar;
    if (!cache.hiddenRead)
    {
        cache.hiddenRead = true;
        const PropertyListNode* value = InfoDictionary::Main().Find("UIStatusBarHidden");
        // Only a Boolean false shows the bar: a missing key or a value of another kind, such as
        // the string "NO", leaves it hidden.
        cache.hidden = value == nullptr || value->kind != PropertyListKind::Boolean || value->boolean;
    }
    return cache.hidden;
}

int32_t QuarnViewControllerBase::PreferredStatusBarStyle() const
{
    ViewControllerCpp::StatusBarCache& cache = ViewControllerCpp::s_StatusBar;
    if (!cache.styleRead)
    {
        cache.styleRead = true;
        const PropertyListNode* value = InfoDictionary::Main().Find("UIStatusBarStyle");
        cache.style = value != nullptr && value->kind == PropertyListKind::String &&
                              value->text == "UIStatusBarStyleLightContent"
                          ? 1
                          : 0;
    }
    return cache.style;
}

uint32_t QuarnViewControllerBase::PreferredScreenEdgesDeferringSystemGestures() const
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    // The mask drops bits above the four edges: a mode of 0x13 would give 0x3. Without settings no
    // edge defers its gestures.
    return settings != nullptr ? static_cast<uint32_t>(settings->deferSystemGesturesMode) & ViewControllerCpp::kScreenEdgeBits
                               : 0;
}

bool QuarnViewControllerBase::PrefersHomeIndicatorAutoHidden() const
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->hideHomeButton;
}

void QuarnViewControllerBase::ViewWillTransitionToSize(CGSize size, UIViewControllerTransitionCoordinator* coordinator)
{
    // Taken before the turn and captured by value below, so the end-of-rotation call can still
    // name the orientation that was left.
    const int32_t current = ClampOrientation(InterfaceOrientationOfController(this));
    // Without a coordinator the transform is all zero, which reads as no turn.
    const CGAffineTransform turn =
        coordinator != nullptr ? coordinator->TargetTransform() : CGAffineTransform{0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    const int32_t target = ClampOrientation(OrientationAfterTransform(current, turn));
    // Orientations are bit positions in the mask: target 3 tests bit 8. A target outside the mask
    // is not announced to the host, but the platform's own behaviour at the end still runs.
    if ((SupportedInterfaceOrientations() & (1u << target)) != 0)
    {
        m_Host.InterfaceWillChangeOrientationTo(target);
        if (coordinator != nullptr)
            coordinator->AnimateAlongsideTransition([this, current] {
                if (view != nullptr)
                    view->SetNeedsLayout();
                m_Host.InterfaceDidChangeOrientationFrom(ClampOrientation(current));
            });
    }
    UIViewController::ViewWillTransitionToSize(size, coordinator);
}

void QuarnViewControllerBase::ViewWillAppear(bool animated)
{
    // Comes before the platform's behaviour and the notification, so observers of will-appear run
    // after the host has been given the locked orientation. Zero means not locked and tells the
    // host nothing.
    if (LockedOrientation() != 0)
        m_Host.UpdateAppOrientation(LockedOrientation());
    UIViewController::ViewWillAppear(animated);
    m_Host.PostViewControllerNotification(kQuarnViewWillAppear);
}

void QuarnViewControllerBase::ViewDidAppear(bool animated)
{
    UIViewController::ViewDidAppear(animated);
    m_Host.PostViewControllerNotification(kQuarnViewDidAppear);
}

void QuarnViewControllerBase::ViewWillDisappear(bool animated)
{
    UIViewController::ViewWillDisappear(animated);
    m_Host.PostViewControllerNotification(kQuarnViewWillDisappear);
}

void QuarnViewControllerBase::ViewDidDisappear(bool animated)
{
    UIViewController::ViewDidDisappear(animated);
    m_Host.PostViewControllerNotification(kQuarnViewDidDisappear);
}

void QuarnViewControllerBase::ViewWillLayoutSubviews()
{
    UIViewController::ViewWillLayoutSubviews();
    m_Host.PostViewControllerNotification(kQuarnViewWillLayoutSubviews);
}

void QuarnViewControllerBase::ViewDidLayoutSubviews()
{
    UIViewController::ViewDidLayoutSubviews();
    m_Host.PostViewControllerNotification(kQuarnViewDidLayoutSubviews);
}

void QuarnViewControllerBase::ResetStatusBarCache()
{
    // A fresh struct clears both read flags, so the next query of each value goes back to the
    // dictionary.
    ViewControllerCpp::s_StatusBar = ViewControllerCpp::StatusBarCache();
}

uint32_t QuarnDefaultViewController::SupportedInterfaceOrientations() const
{
    QUARN_ASSERT(m_Host.ShouldAutorotate() && "QuarnDefaultViewController should be used only if quarn is set to autorotate");
    return m_Host.EnabledOrientations();
}

// The controller is made with new and no pointer to it is kept here, so it belongs to the caller.
// It holds a reference to the host, which must outlive it.
QuarnViewControllerBase* CreateQuarnViewControllerForOrientation(ViewControllerHost& host, int32_t orientation)
{
    switch (orientation)
    {
    case 1:
        return new QuarnPortraitOnlyViewController(host);
    case 2:
        return new QuarnPortraitUpsideDownOnlyViewController(host);
    case 3:
        return new QuarnLandscapeRightOnlyViewController(host);
    case 4:
        return new QuarnLandscapeLeftOnlyViewController(host);
    default:
        QUARN_ASSERT(false && "bad UIInterfaceOrientation provided");
        return nullptr;
    }
}
