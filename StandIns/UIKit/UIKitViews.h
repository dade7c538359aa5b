#pragma once
// Stands in for the part of UIKit the shell drives: the main screen, windows and views (frame, bounds,
// a rotation transform, subviews, layout, safe-area insets), view controllers (orientations, status-bar
// and home-indicator queries, presentation and dismissal at once, the appearance and layout calls of
// windows and presentations, gesture recognisers the host hands touches, the size transition with its
// rotation), the application object, the information dictionary
// ("Info.plist"), and screens with external ones connected on request. Plain objects hold what the
// platform's would: nothing is drawn, no window, responder chain, animation or traits. The screen's
// facts come from the device profile (DeviceProfile.h). Main thread.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "StandIns/Foundation/PropertyList.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct CGPoint
{
    double x = 0.0;
    double y = 0.0;
};
struct CGSize
{
    double width = 0.0;
    double height = 0.0;
};
struct CGRect
{
    CGPoint origin;
    CGSize size;
};
struct UIEdgeInsets
{
    double top = 0.0;
    double left = 0.0;
    double bottom = 0.0;
    double right = 0.0;
};
// An affine transform (x' = a x + c y + tx, y' = b x + d y + ty); the identity by default.
struct CGAffineTransform
{
    double a = 1.0;
    double b = 0.0;
    double c = 0.0;
    double d = 1.0;
    double tx = 0.0;
    double ty = 0.0;

    static CGAffineTransform Rotation(double radians);
    // This transform followed by next.
    CGAffineTransform Concat(const CGAffineTransform& next) const;
    CGAffineTransform Inverted() const;
};

// Interface-orientation masks: bit 1 << n for orientation n.
constexpr uint32_t kInterfaceOrientationMaskAll = 30;
// What a view controller supports when it does not say (everything but upside down, as on a phone).
constexpr uint32_t kInterfaceOrientationMaskAllButUpsideDown = 26;

// The notifications the screen list posts, with the screen as object.
constexpr const char* kUIScreenDidConnectNotification = "UIScreenDidConnectNotification";
constexpr const char* kUIScreenDidDisconnectNotification = "UIScreenDidDisconnectNotification";

class UIScreen
{
public:
    static UIScreen& Main();
    // The main screen first, then the connected ones in the order they came.
    static dynamic_array<UIScreen*> Screens();
    // An external screen of width x height pixels (scale 1) connects (posted) or goes (posted, then
    // freed). Disconnecting the main screen, or a screen not connected, does nothing.
    static UIScreen* Connect(int32_t width, int32_t height);
    static void Disconnect(UIScreen* screen);
    // Every external screen goes, without notifications (tests, the run's end).
    static void DisconnectAll();
    bool IsMain() const { return this == &Main(); }
    // The screen's brightness, 0 to 1.
    float brightness = 1.0f;
    // Points, in the orientation the interface shows: a portrait and a landscape interface swap the
    // profile's sides when the profile's shape is the other one.
    CGRect Bounds() const;
    double Scale() const;
    double NativeScale() const { return Scale(); }
    int32_t MaximumFramesPerSecond() const { return 60; }
    // The interface orientation the screen's coordinate space follows (the window's root controller).
    int32_t GetInterfaceOrientation() const { return m_InterfaceOrientation; }
    void SetInterfaceOrientation(int32_t orientation) { m_InterfaceOrientation = orientation; }
    // The screen's origin in its fixed (portrait) coordinate space.
    CGPoint OriginInFixedCoordinateSpace() const;

private:
    int32_t m_InterfaceOrientation = 0; // 0: the profile's own shape
    int32_t m_ExternalWidth = 0;        // an external screen's own size; 0 for the main screen
    int32_t m_ExternalHeight = 0;
};

// The platform's recogniser states (their values).
enum class UIGestureRecognizerState : int32_t
{
    kPossible = 0,
    kBegan = 1,
    kChanged = 2,
    kEnded = 3,
    kCancelled = 4,
    kFailed = 5,
};

// A gesture recogniser on a view: the host hands it the touches that begin on its view; a subclass
// decides the state, and every state but possible sends the action (the target's selector).
class UIGestureRecognizer
{
public:
    explicit UIGestureRecognizer(std::function<void(UIGestureRecognizer&)> action) : m_Action(std::move(action)) {}
    virtual ~UIGestureRecognizer() = default;
    UIGestureRecognizerState State() const { return m_State; }
    void SetState(UIGestureRecognizerState state);
    virtual void TouchesBegan(uint32_t count) {}
    void* delegate = nullptr; // not retained

private:
    std::function<void(UIGestureRecognizer&)> m_Action;
    UIGestureRecognizerState m_State = UIGestureRecognizerState::kPossible;
};

class UIView
{
public:
    UIView() = default;
    explicit UIView(const CGRect& frame);
    virtual ~UIView();
    UIView(const UIView&) = delete;
    UIView& operator=(const UIView&) = delete;

    CGRect frame;
    CGRect bounds;
    CGAffineTransform transform;
    double contentScaleFactor = 1.0;
    uint32_t autoresizingMask = 0;
    bool multipleTouchEnabled = false;
    bool exclusiveTouch = false;
    bool isAccessibilityElement = false;

    void SetFrame(const CGRect& frameRect);
    void SetBounds(const CGRect& boundsRect);
    void AddSubview(UIView* view);
    void RemoveFromSuperview();
    void BringSubviewToFront(UIView* view);
    const dynamic_array<UIView*>& Subviews() const { return m_Subviews; }
    UIView* Superview() const { return m_Superview; }
    void SetNeedsLayout() { m_NeedsLayout = true; }
    bool NeedsLayout() const { return m_NeedsLayout; }
    // Runs LayoutSubviews when the view is marked, then its subviews' passes.
    virtual void LayoutIfNeeded();
    virtual void LayoutSubviews() {}
    // The main screen's insets from the device profile, for a view that fills the screen.
    virtual UIEdgeInsets SafeAreaInsets() const;
    // The shell's layout hook, sent by the main view to its subviews; nothing by default.
    virtual void OnQuarnUpdateViewLayout() {}
    // A copy of the view's frame, as the platform's snapshot (nothing is drawn here).
    UIView* SnapshotViewAfterScreenUpdates();
    void AddGestureRecognizer(std::shared_ptr<UIGestureRecognizer> recognizer);
    const std::vector<std::shared_ptr<UIGestureRecognizer>>& GestureRecognizers() const { return m_Recognizers; }

private:
    std::vector<std::shared_ptr<UIGestureRecognizer>> m_Recognizers;
    dynamic_array<UIView*> m_Subviews{kMemUtility}; // not owned
    UIView* m_Superview = nullptr;
    bool m_NeedsLayout = true;
};

class UIViewController;

// A window shows its root controller's view. Replacing the root makes the old root's view
// disappear (will, then did) when it had appeared; the new root appears at the window's next layout
// pass while the window shows: will-appear, its view laid out (when in the window) between
// will-layout and did-layout, as the platform lays out a view it puts on screen, then did-appear.
// Later passes send the layout pair whenever the root's view is marked. Hiding and showing through
// the field sends nothing.
class UIWindow : public UIView
{
public:
    using UIView::UIView;
    bool hidden = true;
    bool keyWindow = false;
    UIViewController* RootViewController() const { return m_RootViewController; }
    void SetRootViewController(UIViewController* controller);
    void MakeKeyAndVisible();
    void LayoutIfNeeded() override;

private:
    bool Contains(const UIView* view) const;
    UIViewController* m_RootViewController = nullptr; // not owned
    bool m_RootAppeared = false;                      // the root heard will-appear
};

// Runs the completions once the transition is over (Finish).
class UIViewControllerTransitionCoordinator
{
public:
    explicit UIViewControllerTransitionCoordinator(const CGAffineTransform& target) : m_Target(target) {}
    CGAffineTransform TargetTransform() const { return m_Target; }
    void AnimateAlongsideTransition(std::function<void()> completion);
    void Finish();

private:
    CGAffineTransform m_Target;
    dynamic_array<std::function<void()>> m_Completions{kMemUtility};
};

class UIViewController;

// Asked when a controller it is set on is dismissed; null: the platform's own animation.
class UIViewControllerTransitioningDelegate
{
public:
    virtual ~UIViewControllerTransitioningDelegate() = default;
    virtual const void* AnimationControllerForDismissedController(UIViewController* dismissed) = 0;
};

class UIViewController
{
public:
    virtual ~UIViewController();
    UIView* view = nullptr; // not owned
    UIViewController* presentedViewController = nullptr;
    UIViewController* presentingViewController = nullptr;
    UIViewControllerTransitioningDelegate* transitioningDelegate = nullptr; // not retained

    // Transitions take no time here: a controller is presented (over this one) or dismissed at once,
    // so none is ever being presented or dismissed when asked. Dismiss acts on the controller this
    // one presents, else on this one when it is presented; its transitioning delegate hears of it.
    // The presented controller's view appears (will, did) and, when dismissed, disappears; the
    // presenting one's view stays, as under a presentation over the current context.
    void PresentViewController(UIViewController* controller, bool animated);
    void DismissViewController(bool animated);
    bool IsBeingPresented() const { return false; }
    bool IsBeingDismissed() const { return false; }

    virtual uint32_t SupportedInterfaceOrientations() const { return kInterfaceOrientationMaskAllButUpsideDown; }
    virtual bool ShouldAutorotate() const { return true; }
    virtual bool PrefersStatusBarHidden() const { return false; }
    virtual int32_t PreferredStatusBarStyle() const { return 0; }
    virtual uint32_t PreferredScreenEdgesDeferringSystemGestures() const { return 0; }
    virtual bool PrefersHomeIndicatorAutoHidden() const { return false; }
    virtual void ViewWillTransitionToSize(CGSize size, UIViewControllerTransitionCoordinator* coordinator);
    // The appearance and layout calls windows and presentations make; the platform's own behaviour
    // in them does nothing here.
    virtual void ViewWillAppear(bool /*animated*/) {}
    virtual void ViewDidAppear(bool /*animated*/) {}
    virtual void ViewWillDisappear(bool /*animated*/) {}
    virtual void ViewDidDisappear(bool /*animated*/) {}
    virtual void ViewWillLayoutSubviews() {}
    virtual void ViewDidLayoutSubviews() {}
    // The platform asks the controller again after these; counted so callers can see it.
    void SetNeedsUpdateOfHomeIndicatorAutoHidden() { ++homeIndicatorUpdates; }
    void SetNeedsUpdateOfScreenEdgesDeferringSystemGestures() { ++edgeGestureUpdates; }
    int32_t homeIndicatorUpdates = 0;
    int32_t edgeGestureUpdates = 0;
};

class UIApplication
{
public:
    static UIApplication& Shared();
    int32_t statusBarOrientation = 1;
    bool ignoringInteractionEvents = false;
    // The URLs asked to open, in order (nothing opens on this host).
    dynamic_array<core::string> openedURLs{kMemUtility};
    void OpenURL(const char* url) { openedURLs.push_back(core::string(url)); }
    // Attempts to bring the interface to the device's orientation: the root controller of window is
    // sent the size transition when it supports the device orientation. Answers whether it turned.
    bool AttemptRotationToDeviceOrientation(UIWindow& window);
};

// The information dictionary: "Info.plist" in the folder given (the program's), read on first use.
class InfoDictionary
{
public:
    static InfoDictionary& Main();
    void SetFolder(const char* folder);
    // The bundle folder given, or null for the main bundle.
    const char* GetFolder() const { return m_Folder.empty() ? nullptr : m_Folder.c_str(); }
    // The list Find's nodes belong to (an array's entries are its nodes).
    const PropertyList& GetList() const { return m_List; }
    // Null when absent.
    const PropertyListNode* Find(const char* key);
    int32_t ReadCount() const { return m_Reads; }

private:
    core::string m_Folder;
    PropertyList m_List;
    bool m_Read = false;
    int32_t m_Reads = 0;
};
