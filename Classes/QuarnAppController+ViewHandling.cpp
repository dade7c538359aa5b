/*
 * Builds the player's window, main view and root controllers, swaps the root controller when the
 * interface must turn, and takes it all down again. The first LayOutMainView makes the window
 * through CreateUI, ShowGameUI puts the game's controller in it once the scene load was asked for,
 * and ReleaseUI undoes both. Controllers are made when first needed and owned by m_Slots: slot 0
 * is the default one used for autorotation, the others are locked to the orientation that is their
 * index. m_RootController and m_RootView borrow from these owners. Engine requests are picked up
 * by CheckOrientationRequest, which PrepareRepaint calls before a frame.
 */
#include "Classes/QuarnAppController.h"

#include "Classes/Quarn/DeviceInfo.h"
#include "Classes/Quarn/DisplayManager.h"
#include "Classes/Quarn/GlesHelper.h"
#include "Classes/UI/ActivityIndicator.h"
#include "Classes/UI/Keyboard.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/SplashScreen.h"
#include "PlatformDependent/PlatformInput/PlatformInput.h"
#include "Runtime/Graphics/ScreenManagerIPhone.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Utilities/TimeSinceStartup.h"
#include "StandIns/UIKit/UIKitViews.h"

#include <cstdio>
#include <utility>

namespace QuarnAppControllerViews
{
// The autoresizing mask of a view that follows its superview's width and height.
constexpr uint32_t kFlexibleWidthAndHeight = 18;

// The window's new root controller: a locked one turns the screen to its orientation, as the platform
// turns the interface to the one orientation the controller supports.
void MakeRootController(UIWindow& window, UIViewController* controller)
{
    window.SetRootViewController(controller);
    // A controller of another type, or one whose locked orientation is 0, leaves the screen turned
    // as it is.
    if (const QuarnViewControllerBase* base = dynamic_cast<const QuarnViewControllerBase*>(controller);
        base != nullptr && base->LockedOrientation() != 0)
        UIScreen::Main().SetInterfaceOrientation(base->LockedOrientation());
}
} // namespace QuarnAppControllerViews

// The keyboard is installed before the view is made. The result is a raw pointer the caller must
// own; CreateUI puts it into m_QuarnView.
QuarnView* QuarnAppController::CreateQuarnView()
{
    KeyboardDelegateHooks keyboardHooks;
    // Looked up at each call, because the main view does not exist yet when the hooks are
    // installed.
    keyboardHooks.mainView = [] { return static_cast<UIView*>(GetMainView()); };
    keyboardHooks.screenDPI = &GetScreenDPI;
    // The engine clock, so the delayed hide follows the frames (stepped runs step it).
    keyboardHooks.now = &GetTimeSinceStartup;
    InstallShellKeyboard(std::move(keyboardHooks));
    return QuarnView::CreateFromMainScreen(MakeViewHooks());
}

// The controller is made on the first request for its orientation and then reused until ReleaseUI.
// The result is null when the clamped orientation is below 1, so CheckOrientationRequest tests the
// range before it comes here through OrientInterface.
QuarnViewControllerBase* QuarnAppController::CreateRootViewControllerForOrientation(int32_t orientation)
{
    QUARN_ASSERT(orientation != 0 && "Bad UIInterfaceOrientation provided");
    orientation = ClampOrientation(orientation);
    if (orientation < 1)
        return nullptr;
    if (!m_Slots[orientation])
        m_Slots[orientation].reset(CreateQuarnViewControllerForOrientation(*this, orientation));
    return m_Slots[orientation].get();
}

// With autorotation off and orientation 3 requested, this gives slot 3; with autorotation on, or a
// request that clamps to 0, it gives slot 0.
QuarnViewControllerBase* QuarnAppController::CreateRootViewController()
{
    // While the engine knows no orientation (none requested, none reported by the view), the default
    // controller keeps the screen as it is.
    const int32_t requested = ClampOrientation(m_Requests.requestedOrientation());
    if (!m_Requests.shouldAutorotate() && requested != 0)
        return CreateRootViewControllerForOrientation(requested);
    if (!m_Slots[0])
        m_Slots[0] = std::make_unique<QuarnDefaultViewController>(*this);
    return m_Slots[0].get();
}

void QuarnAppController::WillStartWithViewController(UIViewController* controller)
{
    m_QuarnView->contentScaleFactor = UIScreen::Main().Scale();
    m_QuarnView->autoresizingMask = QuarnAppControllerViews::kFlexibleWidthAndHeight;
    // The root view is the main view itself, borrowed from m_QuarnView.
    m_RootView = m_QuarnView.get();
    controller->view = m_RootView;
}

void QuarnAppController::DidTransitionToViewController(UIViewController* to, UIViewController*)
{
    const int32_t toOrientation = InterfaceOrientationOfController(to);
    // The old orientation is what the view shows, not m_CurOrientation: OrientInterface has
    // already set that to the new value by now.
    const int32_t from = ClampOrientation(m_QuarnView->ContentOrientation());
    m_QuarnView->WillRotateToOrientation(toOrientation, from);
    m_QuarnView->DidRotate();
    m_CurOrientation = InterfaceOrientationOfController(to);
}

void QuarnAppController::TransitionToViewController(UIViewController* controller)
{
    // willTransitionToViewController does nothing here.
    m_Window->hidden = true;
    m_Window->hidden = false;
    // A view belongs to one controller at a time, so the old root gives it up before the new one
    // takes it.
    if (m_RootController != nullptr)
        m_RootController->view = nullptr;
    m_Window->SetRootViewController(nullptr);
    QuarnAppControllerViews::MakeRootController(*m_Window, controller);
    m_RootController = controller;
    controller->view = m_RootView;
    // Neither the window nor m_RootController refers to the retired controller any more, so it can
    // be destroyed, unless it is the very one being shown.
    if (m_RetiredRoot.get() != controller)
        m_RetiredRoot.reset();
    // Read after MakeRootController, which may just have turned the screen.
    const CGRect bounds = UIScreen::Main().Bounds();
    m_Window->SetFrame(bounds);
    m_RootView->SetBounds(m_Window->bounds);
    m_Window->MakeKeyAndVisible();
    m_Window->LayoutIfNeeded();
    DidTransitionToViewController(controller, nullptr);
}

void QuarnAppController::UpdateAppOrientation(int32_t orientation)
{
    m_CurOrientation = orientation;
    if (m_QuarnView)
    {
        // There is no earlier orientation to turn from here, hence the 0.
        m_QuarnView->WillRotateToOrientation(orientation, 0);
        m_QuarnView->DidRotate();
    }
}

void QuarnAppController::InterfaceWillChangeOrientationTo(int32_t orientation)
{
    const int32_t old = static_cast<int32_t>(m_CurOrientation);
    m_CurOrientation = orientation;
    if (m_QuarnView)
        m_QuarnView->WillRotateToOrientation(orientation, old);
}

void QuarnAppController::InterfaceDidChangeOrientationFrom(int32_t)
{
    if (m_QuarnView)
        m_QuarnView->DidRotate();
}

// The orientation must clamp to at least 1, since the transition dereferences the controller. The
// view's rotation calls come nested: WillRotate from the first step, a whole WillRotate and
// DidRotate pair inside the transition, then the closing DidRotate.
void QuarnAppController::OrientInterface(int32_t orientation)
{
    // FinishRendering and the keyboard's re-orientation belong to the graphics and keyboard code.
    const int32_t old = static_cast<int32_t>(m_CurOrientation);
    InterfaceWillChangeOrientationTo(orientation);
    TransitionToViewController(CreateRootViewControllerForOrientation(orientation));
    InterfaceDidChangeOrientationFrom(old);
    UIApplication::Shared().statusBarOrientation = orientation;
}

// Two things can start work here: a requested orientation, and a change of the allowed set while
// autorotation is on. A changed set without autorotation and without a request turns nothing.
void QuarnAppController::CheckOrientationRequest()
{
    const bool request = m_Requests.hasRequest();
    const bool autorotate = m_Requests.shouldAutorotate();
    const bool allowedChanged = m_Requests.allowedChanged();
    if (!request && !allowedChanged)
        return;
    bool apply = request;
    if (allowedChanged && autorotate)
    {
        const int32_t current = InterfaceOrientationOfController(m_Window ? m_Window->RootViewController() : nullptr);
        // The mask has one bit per orientation: for current 3 the bit is 1 << 3 = 8, so a mask of
        // 24 keeps the controller and a mask of 2 replaces it. A locked root is replaced whatever
        // the mask.
        if (m_Slots[0] && m_RootController == m_Slots[0].get() && (m_Requests.enabledMask() & (1u << current)) != 0)
        {
            if (m_Window)
                UIApplication::Shared().AttemptRotationToDeviceOrientation(*m_Window);
        }
        else
        {
            // The current controller no longer fits the enabled set: a fresh default one. The old one
            // stays alive while it is still the window's root, until the transition away from it.
            m_RetiredRoot = std::move(m_Slots[0]);
            // The retired controller is still alive, so the new one has another address and the
            // comparison with m_RootController below leads to a transition.
            m_Slots[0] = std::make_unique<QuarnDefaultViewController>(*this);
            apply = true;
        }
    }
    if (apply && m_QuarnView)
    {
        m_QuarnView->SetNeedsLayout();
        if (autorotate)
        {
            if (!m_Slots[0])
                m_Slots[0] = std::make_unique<QuarnDefaultViewController>(*this);
            if (m_RootController != m_Slots[0].get())
                TransitionToViewController(m_Slots[0].get());
            UIApplication::Shared().AttemptRotationToDeviceOrientation(*m_Window);
        }
        else
        {
            const int32_t orientation = ClampOrientation(m_Requests.requestedOrientation());
            // A slot not made yet is null and so differs from the root; OrientInterface then makes
            // it. If the root is already the wanted controller, nothing moves.
            if (orientation >= 1 && m_RootController != m_Slots[orientation].get())
                OrientInterface(orientation);
        }
    }
    // Reached by each path past the early return, also when the root already fitted.
    m_Requests.committed();
}

void QuarnAppController::CreateUI()
{
    m_Window = std::make_unique<UIWindow>(UIScreen::Main().Bounds());
    m_QuarnView.reset(CreateQuarnView());
    // The display table is made here, once per window; the main screen's connection shows the
    // application window and the main view.
    DisplayManager::Initialize();
    // The connection gets plain pointers, so ReleaseUI destroys the display table before the view
    // and the window.
    DisplayManager::Instance().MainDisplay()->CreateWithWindowAndView(m_Window.get(), m_QuarnView.get());
    // The OpenGL ES device draws into the main connection's surface.
    InstallMainDisplayProviderGLES();
    QUARN_ASSERT(m_QuarnView && "_quarnView should be inited at this point");
    QUARN_ASSERT(m_Window && "_window should be inited at this point");
    m_RootController = CreateRootViewController();
    WillStartWithViewController(m_RootController);
    QUARN_ASSERT(m_RootView != nullptr && "_rootView  should be inited at this point");
    QUARN_ASSERT(m_RootController != nullptr && "_rootController should be inited at this point");
    m_Window->MakeKeyAndVisible();
    LaunchScreenDevice device;
    device.supportsPortraitUpsideDown = DeviceSupportsPortraitUpsideDown();
    device.screenScaleFactor = GetScreenScaleFactor(UIScreen::Main());
    ShowSplashScreen(*m_Window, *this, device);
    // Asks the window's own root, because m_RootController is not installed there until
    // ShowGameUI.
    UpdateAppOrientation(ClampOrientation(InterfaceOrientationOfController(m_Window->RootViewController())));
    ShowActivityIndicator(SplashScreen::Instance(), LoadingActivityIndicatorStyle());
    const PropertyListNode* basedAppearance = InfoDictionary::Main().Find("UIViewControllerBasedStatusBarAppearance");
    // A missing key, a value of another kind or a true one prints nothing.
    if (basedAppearance != nullptr && basedAppearance->kind == PropertyListKind::Boolean && !basedAppearance->boolean)
        printf("\nSetting UIViewControllerBasedStatusBarAppearance to NO is no longer supported.\nApple actively "
               "discourages that, and all application-wide methods of changing status bar appearance are deprecated\n\n");
}

// The first call, made by DidFinishLaunching through the layOutView hook, builds the whole UI;
// later calls just lay the view out again.
void QuarnAppController::LayOutMainView()
{
    if (!m_Window)
        CreateUI();
    m_QuarnView->SetNeedsLayout();
    m_QuarnView->LayoutIfNeeded();
}

// Runs before the player's shut-down, from WillTerminate or QuitFromFrame; m_PlayerQuit keeps the
// first from repeating the second's work.
void QuarnAppController::ReleaseUI()
{
    HideActivityIndicator();
    HideSplashScreen();
    // LayOutMainView builds a new UI whenever there is no window, so layout requests are cut off
    // before the window goes.
    SetViewLayoutOnRequest(nullptr);
    // External screens go as the application does; the connections refer to the window and the views.
    for (UIScreen* screen : UIScreen::Screens())
        if (!screen->IsMain())
            UIScreen::Disconnect(screen);
    DisplayManager::Destroy();
    if (m_Window)
        m_Window->SetRootViewController(nullptr);
    // The snapshot is a subview of the root view and goes before it. The borrowed pointers are
    // cleared next, ahead of the slots and the view that own their targets.
    m_SnapshotView.reset();
    m_RootView = nullptr;
    m_RootController = nullptr;
    m_RetiredRoot.reset();
    for (std::unique_ptr<QuarnViewControllerBase>& slot : m_Slots)
        slot.reset();
    m_QuarnView.reset();
    m_Window.reset();
}

void QuarnAppController::DeviceOrientationChanged(int32_t orientation)
{
    // The input's device orientation follows the device whether or not the interface turns.
    SetDeviceOrientation(orientation);
    if (m_Window && m_Requests.shouldAutorotate())
        UIApplication::Shared().AttemptRotationToDeviceOrientation(*m_Window);
}

void QuarnAppController::ShowGameUI()
{
    HideActivityIndicator();
    HideSplashScreen();
    // This may replace m_RootController, so it comes before that controller is installed in the
    // window.
    CheckOrientationRequest();
    m_QuarnView->RecreateRenderingSurface();
    m_Window->AddSubview(m_RootView);
    QuarnAppControllerViews::MakeRootController(*m_Window, m_RootController);
    m_Window->BringSubviewToFront(m_RootView);
    // The platform's layout pass over the window that now shows the root view, which completes the
    // root controller's appearance (nothing else lays the window out on this host).
    m_Window->LayoutIfNeeded();
    UpdateAppOrientation(ClampOrientation(InterfaceOrientationOfController(m_RootController)));
    // From here on, activation and resignation act on the player instead of scheduling its start.
    m_AppReady = true;
    ShellRenderFlags& flags = GetShellRenderFlags();
    flags.appReady = true;
    // CallbackPresent sees this flag, applies the surface rebuild asked for above and shows
    // nothing. It must be cleared again before any frame meant for the screen.
    flags.skipPresent = true;
    if (!m_Calls.isPaused() && m_RunOneFrame)
        m_RunOneFrame();
    flags.skipPresent = false;
    // With the default calls this ends in RepaintOnce, which does nothing while no frame driver is
    // set, as during start-up.
    if (m_Calls.repaint != nullptr)
        m_Calls.repaint();
}

// The caller owns the result: RunScheduledCalls keeps it in m_SnapshotView. It is null without a
// root view.
UIView* QuarnAppController::CreateSnapshotView()
{
    return m_RootView != nullptr ? m_RootView->SnapshotViewAfterScreenUpdates() : nullptr;
}

// Only marks the removal. RunScheduledCalls does it, ahead of any pending creation, so a new
// snapshot is not dropped by an older request.
void QuarnAppController::RemoveSnapshotView()
{
    m_SnapshotRemovalPending = true;
}

// Visits the controllers made so far, shown or not; one held in m_RetiredRoot is left out.
void QuarnAppController::ExecuteForEveryViewController(const std::function<void(UIViewController&)>& call)
{
    for (const std::unique_ptr<QuarnViewControllerBase>& slot : m_Slots)
        if (slot)
            call(*slot);
}

void QuarnAppController::NotifyHideHomeButtonChange()
{
    // UIKit has this call, and the one for system gestures below, from iOS 11 on.
    if (IsOSVersionAtLeast_11_0())
        ExecuteForEveryViewController([](UIViewController& c) { c.SetNeedsUpdateOfHomeIndicatorAutoHidden(); });
}

void QuarnAppController::NotifyDeferSystemGesturesChange()
{
    if (IsOSVersionAtLeast_11_0())
        ExecuteForEveryViewController([](UIViewController& c) { c.SetNeedsUpdateOfScreenEdgesDeferringSystemGestures(); });
}

UIViewController* GetRootViewController()
{
    const QuarnAppController* controller = GetAppController();
    return controller != nullptr ? controller->GetRootController() : nullptr;
}

QuarnView* GetMainView()
{
    const QuarnAppController* controller = GetAppController();
    return controller != nullptr ? controller->GetQuarnView() : nullptr;
}

// Gives 0, the value used here for no orientation, when there is no controller or no main view.
int32_t GetContentOrientation()
{
    const QuarnView* view = GetMainView();
    return view != nullptr ? view->ContentOrientation() : 0;
}
