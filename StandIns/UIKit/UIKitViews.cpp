/*
 * Models a small view system without drawing: view trees, screens, controller presentation,
 * rotation and an app's property list. Views hold raw links to one another and own no subviews,
 * while external screens belong to a shared list. Changes to size mark views for layout, and the
 * window's layout pass later turns those marks and a pending root change into controller callbacks
 * in a fixed order. Rotation runs through the same pass, taking the orientation and size from the
 * device profile. Callbacks run synchronously and may change the state they were called from, so
 * state is generally updated before they run.
 */
#include "StandIns/UIKit/UIKitViews.h"

#include "StandIns/Foundation/MainBundle.h"
#include "StandIns/UIKit/DeviceProfile.h"
#include "StandIns/UIKit/NotificationCenter.h"

#include <cmath>
#include <utility>

namespace UIKitViewsCpp
{
// Orientations 0, 5 and 6 are neither portrait nor landscape, so Bounds leaves the profile's size
// unswapped for them.
bool IsPortrait(int32_t orientation)
{
    return orientation == 1 || orientation == 2;
}

bool IsLandscape(int32_t orientation)
{
    return orientation == 3 || orientation == 4;
}

// The turn of the interface for an orientation, as the platform's status bar turns it.
double OrientationAngle(int32_t orientation)
{
    switch (orientation)
    {
    case 2:
        return M_PI;
    case 3:
        return M_PI / 2.0;
    case 4:
        return -M_PI / 2.0;
    default:
        return 0.0;
    }
}
} // namespace UIKitViewsCpp

CGAffineTransform CGAffineTransform::Rotation(double radians)
{
    const double cosine = std::cos(radians);
    const double sine = std::sin(radians);
    return CGAffineTransform{cosine, sine, -sine, cosine, 0.0, 0.0};
}

// Applies this transform first, then next. A move by (10, 0) followed by a quarter turn (a 0, b 1,
// c -1, d 0) gives tx = 10 * 0 and ty = 10 * 1, so the origin lands on (0, 10).
CGAffineTransform CGAffineTransform::Concat(const CGAffineTransform& next) const
{
    return CGAffineTransform{a * next.a + b * next.c,          a * next.b + b * next.d,
                             c * next.a + d * next.c,          c * next.b + d * next.d,
                             tx * next.a + ty * next.c + next.tx, tx * next.b + ty * next.d + next.ty};
}

CGAffineTransform CGAffineTransform::Inverted() const
{
    const double determinant = a * d - b * c;
    // A transform that flattens the plane has no inverse; it comes back unchanged instead of
    // dividing by zero.
    if (determinant == 0.0)
        return *this;
    return CGAffineTransform{d / determinant,  -b / determinant, -c / determinant, a / determinant,
                             (c * ty - d * tx) / determinant, (b * tx - a * ty) / determinant};
}

UIScreen& UIScreen::Main()
{
    static UIScreen s_Screen;
    return s_Screen;
}

namespace UIKitViewsCpp
{
// The list owns its screens: Connect allocates them, and Disconnect or DisconnectAll deletes them,
// which ends every pointer handed out earlier.
dynamic_array<UIScreen*>& ExternalScreens()
{
    static dynamic_array<UIScreen*> s_Screens(kMemUtility);
    return s_Screens;
}
} // namespace UIKitViewsCpp

// Returns a fresh list with the main screen first and the external ones in connection order, so a
// caller can loop over it while screens come and go.
dynamic_array<UIScreen*> UIScreen::Screens()
{
    dynamic_array<UIScreen*> screens(kMemUtility);
    screens.push_back(&Main());
    for (UIScreen* screen : UIKitViewsCpp::ExternalScreens())
        screens.push_back(screen);
    return screens;
}

UIScreen* UIScreen::Connect(int32_t width, int32_t height)
{
    UIScreen* screen = new UIScreen();
    screen->m_ExternalWidth = width;
    screen->m_ExternalHeight = height;
    UIKitViewsCpp::ExternalScreens().push_back(screen);
    // Posted once the size is set and the screen is listed, so an observer can read its bounds and
    // find it in Screens.
    NotificationCenter::Default().Post(kUIScreenDidConnectNotification, screen);
    return screen;
}

void UIScreen::Disconnect(UIScreen* screen)
{
    dynamic_array<UIScreen*>& screens = UIKitViewsCpp::ExternalScreens();
    for (size_t i = 0; i < screens.size(); ++i)
        if (screens[i] == screen)
        {
            // Leaves the list before the notification but is deleted after it: observers no longer
            // find the screen in Screens, yet the pointer they receive is still valid. A pointer
            // not in the list does nothing.
            screens.erase(screens.begin() + i);
            if (screens.empty())
                screens.clear_dealloc(); // the list outlives the player's memory
            NotificationCenter::Default().Post(kUIScreenDidDisconnectNotification, screen);
            delete screen;
            return;
        }
}

// Deletes the external screens without posting disconnect notifications.
void UIScreen::DisconnectAll()
{
    for (UIScreen* screen : UIKitViewsCpp::ExternalScreens())
        delete screen;
    UIKitViewsCpp::ExternalScreens().clear_dealloc();
}

CGRect UIScreen::Bounds() const
{
    // A positive external width marks an external screen, whose size is in pixels at scale 1 and
    // never turns with the interface.
    if (m_ExternalWidth > 0)
        return CGRect{{0.0, 0.0}, {static_cast<double>(m_ExternalWidth), static_cast<double>(m_ExternalHeight)}};
    const DeviceProfile& device = GetDeviceProfile();
    double width = device.screenWidthPoints;
    double height = device.screenHeightPoints;
    // The profile may give its size either way round. With 390 x 844 and orientation 3 the sides
    // swap to 844 x 390; in orientation 1 they stay.
    if ((UIKitViewsCpp::IsPortrait(m_InterfaceOrientation) && width > height) ||
        (UIKitViewsCpp::IsLandscape(m_InterfaceOrientation) && height > width))
        std::swap(width, height);
    return CGRect{{0.0, 0.0}, {width, height}};
}

double UIScreen::Scale() const
{
    if (m_ExternalWidth > 0)
        return 1.0;
    return GetDeviceProfile().screenScale;
}

// Gives the corner of the upright screen where the turned interface has its origin. Sorting the
// sides undoes the swap in Bounds: for 390 x 844, orientation 3 gives (390, 0) and orientation 4
// gives (0, 844).
CGPoint UIScreen::OriginInFixedCoordinateSpace() const
{
    const CGRect bounds = Bounds();
    const double shortSide = std::fmin(bounds.size.width, bounds.size.height);
    const double longSide = std::fmax(bounds.size.width, bounds.size.height);
    switch (m_InterfaceOrientation)
    {
    case 2:
        return CGPoint{shortSide, longSide};
    case 3:
        return CGPoint{shortSide, 0.0};
    case 4:
        return CGPoint{0.0, longSide};
    default:
        return CGPoint{};
    }
}

UIView::UIView(const CGRect& frameRect)
{
    SetFrame(frameRect);
}

void UIGestureRecognizer::SetState(UIGestureRecognizerState state)
{
    // Stored before the action runs so the action can read it. Returning to possible is silent,
    // while setting another state again fires again.
    m_State = state;
    if (state != UIGestureRecognizerState::kPossible && m_Action)
        m_Action(*this);
}

void UIView::AddGestureRecognizer(std::shared_ptr<UIGestureRecognizer> recognizer)
{
    if (recognizer != nullptr)
        m_Recognizers.push_back(std::move(recognizer));
}

// Clears the links on both sides, so neither neighbour in a presentation chain keeps a pointer to
// the destroyed controller.
UIViewController::~UIViewController()
{
    if (presentedViewController != nullptr)
        presentedViewController->presentingViewController = nullptr;
    if (presentingViewController != nullptr && presentingViewController->presentedViewController == this)
        presentingViewController->presentedViewController = nullptr;
}

void UIViewController::PresentViewController(UIViewController* controller, bool /*animated*/)
{
    // A controller presents at most one other and is presented by at most one; a request that
    // would break this is ignored without any callback.
    if (controller == nullptr || controller == this || presentedViewController != nullptr ||
        controller->presentingViewController != nullptr)
        return;
    presentedViewController = controller;
    controller->presentingViewController = this;
    controller->ViewWillAppear(false);
    controller->ViewDidAppear(false);
}

void UIViewController::DismissViewController(bool /*animated*/)
{
    // Dismisses what this controller presents, or else itself. If A presents B and B presents C,
    // calling this on B removes C, and calling it again removes B.
    UIViewController* dismissed = presentedViewController != nullptr ? presentedViewController : this;
    UIViewController* presenting = dismissed->presentingViewController;
    if (presenting == nullptr)
        return;
    dismissed->ViewWillDisappear(false);
    presenting->presentedViewController = nullptr;
    dismissed->presentingViewController = nullptr;
    dismissed->ViewDidDisappear(false);
    // Last: the delegate may let go of the dismissed controller.
    if (dismissed->transitioningDelegate != nullptr)
        dismissed->transitioningDelegate->AnimationControllerForDismissedController(dismissed);
}

// Subviews are detached, not deleted; whoever created them still owns them.
UIView::~UIView()
{
    RemoveFromSuperview();
    for (UIView* view : m_Subviews)
        view->m_Superview = nullptr;
}

void UIView::SetFrame(const CGRect& frameRect)
{
    frame = frameRect;
    // Resets the bounds origin to zero as well, and marks layout even when the size is the same.
    bounds = CGRect{{0.0, 0.0}, frameRect.size};
    m_NeedsLayout = true;
}

void UIView::SetBounds(const CGRect& boundsRect)
{
    // Compared before the assignment below. Moving only the origin, as scrolling does, needs no
    // layout.
    if (boundsRect.size.width != bounds.size.width || boundsRect.size.height != bounds.size.height)
        m_NeedsLayout = true;
    bounds = boundsRect;
}

void UIView::AddSubview(UIView* view)
{
    if (view == nullptr || view == this)
        return;
    // Detaching first keeps a view in one parent's list at most. Adding an existing subview again
    // moves it to the end, which is the front.
    view->RemoveFromSuperview();
    m_Subviews.push_back(view);
    view->m_Superview = this;
}

void UIView::RemoveFromSuperview()
{
    if (m_Superview == nullptr)
        return;
    dynamic_array<UIView*>& siblings = m_Superview->m_Subviews;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i] == this)
        {
            siblings.erase(siblings.begin() + i);
            break;
        }
    m_Superview = nullptr;
}

void UIView::BringSubviewToFront(UIView* view)
{
    for (size_t i = 0; i < m_Subviews.size(); ++i)
        if (m_Subviews[i] == view)
        {
            m_Subviews.erase(m_Subviews.begin() + i);
            m_Subviews.push_back(view);
            return;
        }
}

void UIView::LayoutIfNeeded()
{
    if (m_NeedsLayout)
    {
        // Cleared before the call, so a mark set during LayoutSubviews survives for the next pass.
        m_NeedsLayout = false;
        LayoutSubviews();
    }
    // Copied after LayoutSubviews, so views it added are visited, and a child's layout can change
    // the list without disturbing the loop. Children are visited even when this view needed no
    // layout.
    const dynamic_array<UIView*> subviews = m_Subviews;
    for (UIView* view : subviews)
        view->LayoutIfNeeded();
}

// Every view reports the device's insets, wherever it lies on the screen.
UIEdgeInsets UIView::SafeAreaInsets() const
{
    const DeviceProfile& device = GetDeviceProfile();
    return UIEdgeInsets{device.safeAreaTop, device.safeAreaLeft, device.safeAreaBottom, device.safeAreaRight};
}

// The snapshot is an empty view with the same frame, and the caller owns it.
UIView* UIView::SnapshotViewAfterScreenUpdates()
{
    return new UIView(frame);
}

void UIWindow::SetRootViewController(UIViewController* controller)
{
    if (controller == m_RootViewController)
        return;
    UIViewController* old = m_RootViewController;
    const bool oldAppeared = m_RootAppeared;
    // Switched before the old root's callbacks, so they already see the new root. The cleared flag
    // makes the next LayoutIfNeeded run the new root's appearance.
    m_RootViewController = controller;
    m_RootAppeared = false;
    if (old != nullptr && oldAppeared)
    {
        old->ViewWillDisappear(false);
        old->ViewDidDisappear(false);
    }
}

void UIWindow::MakeKeyAndVisible()
{
    hidden = false;
    keyWindow = true;
}

bool UIWindow::Contains(const UIView* view) const
{
    for (const UIView* v = view; v != nullptr; v = v->Superview())
        if (v == this)
            return true;
    return false;
}

// Calls the root in the order will appear, will layout, did layout, did appear. A hidden window
// still lays out its views but calls no controller.
void UIWindow::LayoutIfNeeded()
{
    UIViewController* root = hidden ? nullptr : m_RootViewController;
    const bool appearing = root != nullptr && !m_RootAppeared;
    if (appearing)
    {
        // Set before the callback, so a nested layout pass does not announce the appearance twice.
        m_RootAppeared = true;
        root->ViewWillAppear(false);
    }
    // The appearance call may have replaced the root: the rest is the current one's.
    if (root != m_RootViewController)
        root = nullptr;
    // A root whose view is not inside this window gets no layout callbacks.
    UIView* rootView = root != nullptr && Contains(root->view) ? root->view : nullptr;
    // Forces one layout at first appearance, so the layout callbacks come even if the view was
    // already clean.
    if (rootView != nullptr && appearing)
        rootView->SetNeedsLayout();
    // Read before the pass, which clears the mark.
    const bool layOutRoot = rootView != nullptr && rootView->NeedsLayout();
    if (layOutRoot)
        root->ViewWillLayoutSubviews();
    UIView::LayoutIfNeeded();
    if (layOutRoot)
        root->ViewDidLayoutSubviews();
    // Checked again because the layout callbacks may have replaced the root.
    if (appearing && root != nullptr && root == m_RootViewController)
        root->ViewDidAppear(false);
}

void UIViewControllerTransitionCoordinator::AnimateAlongsideTransition(std::function<void()> completion)
{
    m_Completions.push_back(std::move(completion));
}

void UIViewControllerTransitionCoordinator::Finish()
{
    // Moved out first, so each completion runs once and one added by a running completion waits
    // for a later Finish.
    dynamic_array<std::function<void()>> completions = std::move(m_Completions);
    m_Completions.clear();
    for (const std::function<void()>& completion : completions)
        completion();
}

void UIViewController::ViewWillTransitionToSize(CGSize, UIViewControllerTransitionCoordinator*)
{
    if (view != nullptr)
        view->SetNeedsLayout();
}

UIApplication& UIApplication::Shared()
{
    static UIApplication s_Application;
    return s_Application;
}

// Returns true only if the interface turned. The range test comes before the shift, and
// orientation 3 needs bit 8 in the root's mask.
bool UIApplication::AttemptRotationToDeviceOrientation(UIWindow& window)
{
    UIViewController* root = window.RootViewController();
    UIScreen& screen = UIScreen::Main();
    const int32_t from = screen.GetInterfaceOrientation();
    const int32_t to = GetDeviceProfile().deviceOrientation;
    // Face up and face down (5 and 6) turn nothing.
    if (root == nullptr || to < 1 || to > 4 || to == from || (root->SupportedInterfaceOrientations() & (1u << to)) == 0)
        return false;
    // The turn is relative: from 4 to 3 it is 90 - (-90) = 180 degrees. The coordinator lives on
    // the stack, so callbacks must not keep its pointer.
    UIViewControllerTransitionCoordinator coordinator(
        CGAffineTransform::Rotation(UIKitViewsCpp::OrientationAngle(to) - UIKitViewsCpp::OrientationAngle(from)));
    const int32_t previous = screen.GetInterfaceOrientation();
    // Switched only to measure the bounds, then restored, so ViewWillTransitionToSize receives the
    // new size while the screen still reports the old orientation.
    screen.SetInterfaceOrientation(to);
    const CGRect bounds = screen.Bounds();
    screen.SetInterfaceOrientation(previous);
    root->ViewWillTransitionToSize(bounds.size, &coordinator);
    screen.SetInterfaceOrientation(to);
    statusBarOrientation = to;
    window.SetFrame(bounds);
    if (root->view != nullptr)
        root->view->SetFrame(bounds);
    window.LayoutIfNeeded();
    coordinator.Finish();
    // Completions may have marked views again; this second pass settles them before returning.
    window.LayoutIfNeeded();
    return true;
}

InfoDictionary& InfoDictionary::Main()
{
    static InfoDictionary s_Dictionary;
    return s_Dictionary;
}

// Drops what was read, so the next Find reads from the new folder; null or empty means the main
// bundle.
void InfoDictionary::SetFolder(const char* folder)
{
    m_Folder = folder != nullptr ? folder : "";
    m_List = PropertyList();
    m_Read = false;
}

const PropertyListNode* InfoDictionary::Find(const char* key)
{
    if (!m_Read)
    {
        // Set before reading, so a missing file is tried once and not on every lookup until
        // SetFolder is called.
        m_Read = true;
        ++m_Reads;
        core::string path;
        if (!m_Folder.empty())
            path = m_Folder + "/Info.plist";
        else if (!PathForResource("Info", "plist", nullptr, path))
            path.clear();
        if (!path.empty())
            m_List.ReadFile(path.c_str());
    }
    const PropertyListNode* root = m_List.GetRoot();
    return root != nullptr && root->kind == PropertyListKind::Dictionary ? m_List.Find(*root, key) : nullptr;
}
