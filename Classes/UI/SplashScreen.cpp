/*
 * Puts up the launch screen and takes it down again. ShowSplashScreen clears any earlier one,
 * records the window and device, then uses either the bundle's compiled storyboard or a
 * SplashScreenController. That controller's Create works out the allowed orientations and whether
 * the screen may rotate, builds the view and has it load a nib or a launch image. Everything lives
 * in one shared record, which must hold the device before Create runs and which HideSplashScreen
 * resets.
 */
#include "Classes/UI/SplashScreen.h"

#include "Classes/UI/OSVersionFlags.h"
#include "Classes/UI/OrientationSupport.h"
#include "Runtime/Graphics/ScreenManagerIPhone.h"
#include "StandIns/UIKit/DeviceProfile.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace SplashScreenCpp
{
constexpr const char* kLaunchStoryboard = "LaunchScreen";
// The autoresizing bits for flexible width (2) and flexible height (16).
constexpr uint32_t kFlexibleWidthAndHeight = 18;

// Owns the controller and the view; the window is borrowed. The view is set only when a
// SplashScreenController is in use, and stays null with a storyboard. The state also holds plain
// pointers to both objects, so it must be reset along with them.
struct Shared
{
    LaunchScreenState state;
    UIWindow* window = nullptr;
    std::unique_ptr<UIViewController> controller;
    std::unique_ptr<SplashScreen> view;
};
Shared s_Shared;

int32_t Idiom()
{
    return GetDeviceProfile().userInterfaceIdiom;
}

bool HasLaunchStoryboard()
{
    return LaunchBundleHasResource(kLaunchStoryboard, "storyboardc");
}

OrientationMask MaskFromInfoDictionary()
{
    OrientationMask mask;
    InfoDictionary& info = InfoDictionary::Main();
    const PropertyListNode* list = info.Find("UISupportedInterfaceOrientations");
    // A missing entry, or one that is not an array, leaves the mask as constructed.
    if (list == nullptr || list->kind != PropertyListKind::Array)
        return mask;
    const PropertyList& plist = info.GetList();
    for (int32_t i = list->firstChild; i != kPropertyListNone;)
    {
        const PropertyListNode* item = plist.GetNode(i);
        if (item == nullptr)
            break;
        const char* text = item->text.c_str();
        // Each item can only add a flag, so duplicates do no harm and unknown strings are ignored.
        mask.portrait |= strcmp(text, "UIInterfaceOrientationPortrait") == 0;
        mask.portraitUpsideDown |= strcmp(text, "UIInterfaceOrientationPortraitUpsideDown") == 0;
        // The names cross over on purpose: the interface orientation with the home side on the
        // right is number 3, which the engine calls landscape left. SupportedInterfaceOrientations
        // relies on this when it maps landscapeLeft to bit 3.
        mask.landscapeLeft |= strcmp(text, "UIInterfaceOrientationLandscapeRight") == 0;
        mask.landscapeRight |= strcmp(text, "UIInterfaceOrientationLandscapeLeft") == 0;
        i = item->nextSibling;
    }
    return mask;
}

bool OneOf(double value, double a, double b)
{
    // Both sides are tested, so a screen length matches whether the bounds are upright or on their
    // side.
    return value == a || value == b;
}
} // namespace SplashScreenCpp

const char* OrientationSuffix(const OrientationMask& mask, int32_t orientation)
{
    // Falls back to a direction the app supports. Orientation 1 with a landscape-only mask gives
    // "-Landscape", and orientation 3 with a portrait-only mask gives "-Portrait". An empty mask
    // counts as having no portrait and gives "-Landscape".
    const bool portrait = mask.portrait || mask.portraitUpsideDown;
    if ((orientation == 1 || orientation == 2) && portrait)
        return "-Portrait";
    if (((orientation == 3 || orientation == 4) && (mask.landscapeLeft || mask.landscapeRight)) || !portrait)
        return "-Landscape";
    return "-Portrait";
}

std::vector<std::string> LaunchImageNames(int32_t idiom, const OrientationMask& mask, CGSize sizePoints,
                                          int32_t orientation, double scale)
{
    // The order matters, as the caller takes the first name that loads: the most specific come
    // first, the plain "LaunchImage" last. A 414 x 736 screen at scale 3 in portrait gives
    // "LaunchImage-800-Portrait-736h@3x", "LaunchImage~736h", "LaunchImage@2x", "LaunchImage".
    std::vector<std::string> names;
    const std::string suffix = OrientationSuffix(mask, orientation);
    if (idiom == 1)
    {
        names.push_back("LaunchImage-700" + suffix + (scale > 1.0 ? "@2x" : "") + "~ipad");
        names.push_back("LaunchImage");
        return names;
    }
    const double w = sizePoints.width;
    const double h = sizePoints.height;
    double match = 0.0;
    // Either side may be the long one, as the size follows the interface orientation. With no
    // match only the general names at the end remain.
    for (const double side : {568.0, 667.0, 736.0, 812.0})
        if (h == side || w == side)
        {
            match = side;
            break;
        }
    if (match == 568.0)
        names.insert(names.end(), {"LaunchImage-700-568h@2x", "LaunchImage~568h"});
    else if (match == 667.0)
    {
        if (scale < 2.0)
            names.push_back("LaunchImage-800-667h");
        names.insert(names.end(), {"LaunchImage-800-667h@2x", "LaunchImage~667h"});
    }
    else if (match == 736.0)
    {
        if (scale < 3.0)
            names.push_back("LaunchImage-800" + suffix + "-736h");
        names.insert(names.end(), {"LaunchImage-800" + suffix + "-736h@3x", "LaunchImage~736h"});
    }
    else if (match == 812.0)
    {
        // This name carries pixels, 812 * 3 = 2436, where the other sizes carry points.
        if (scale < 3.0)
            names.push_back("LaunchImage-1100" + suffix + "-2436h");
        names.push_back("LaunchImage-1100" + suffix + "-2436h@3x");
    }
    if (scale > 1.0)
        names.push_back("LaunchImage@2x");
    names.push_back("LaunchImage");
    return names;
}

void ApplyOrientationToView(const UIViewController* controller, UIView& view, int32_t orientation)
{
    const CGAffineTransform t =
        RotationBetweenOrientations(ClampOrientation(InterfaceOrientationOfController(controller)), orientation);
    // The turn still to be made from the view's present transform, so it must be computed before
    // the transform is replaced. Applying the same orientation twice makes it the identity, and
    // the sides are not swapped again.
    const CGAffineTransform m = view.transform.Inverted().Concat(t);
    const double w = view.bounds.size.width;
    const double h = view.bounds.size.height;
    view.transform = t;
    // A quarter turn swaps the sides: 375 x 667 with a = 0, b = 1, c = -1, d = 0 gives |-667| x
    // |375|. The absolute values drop the sign that the turn brings in.
    view.SetBounds(CGRect{{0, 0}, {std::fabs(w * m.a + h * m.c), std::fabs(w * m.b + h * m.d)}});
}

const char* GetLaunchStoryboardName()
{
    const PropertyListNode* name = InfoDictionary::Main().Find("UILaunchStoryboardName");
    // The text belongs to the dictionary's node; callers must not free it.
    return name != nullptr && name->kind == PropertyListKind::String ? name->text.c_str() : nullptr;
}

SplashScreen* SplashScreen::Instance()
{
    return SplashScreenCpp::s_Shared.view.get();
}

void SplashScreen::UpdateOrientation(int32_t orientation, const OrientationMask& mask)
{
    using namespace SplashScreenCpp;
    const double s = s_Shared.state.device.screenScaleFactor;
    // Reported before the returns below, so the engine learns the size whatever content is shown.
    ReportResizeView(static_cast<uint32_t>(bounds.size.width * s), static_cast<uint32_t>(bounds.size.height * s),
                     orientation);
    if (HasLaunchStoryboard())
        return;
    const int32_t idiom = Idiom();
    const char* nib = idiom == 1 ? "LaunchScreen-iPad" : idiom == 0 ? "LaunchScreen-iPhone" : nullptr;
    // The nib has to be in the bundle and also be the one the info dictionary names for this
    // idiom, which Create has stored in launchNib.
    if (nib != nullptr && LaunchBundleHasResource(nib, "nib") && s_Shared.state.launchNib)
    {
        // Loaded once and kept for later orientation changes. This path ends here, so no launch
        // image is looked up.
        if (!m_XibView)
        {
            m_XibView = LoadNibFirstView(nib);
            if (m_XibView)
                AddSubview(m_XibView.get());
        }
        return;
    }
    const UIScreen& screen = UIScreen::Main();
    const std::vector<std::string> names =
        LaunchImageNames(idiom, mask, screen.Bounds().size, orientation, screen.Scale());
    std::unique_ptr<UIImage> image;
    for (const std::string& name : names)
        if ((image = UIImage::Named(name.c_str())))
            break;
    // The second pass also takes a plain file of the bundle (the same files in this stand-in).
    for (size_t i = 0; !image && i < names.size(); ++i)
        if (!(image = UIImage::Named(names[i].c_str())))
            image = UIImage::FromResource(names[i].c_str(), "png");
    // With no image found, one shown earlier stays in place.
    if (!image)
        return;
    // Reusing the image view keeps a rotation from stacking a second one on top.
    if (m_ImageView)
        m_ImageView->SetImage(std::move(image));
    else
    {
        m_ImageView = std::make_unique<UIImageView>(std::move(image));
        AddSubview(m_ImageView.get());
    }
}

void SplashScreen::LayoutSubviews()
{
    // Null until UpdateOrientation has loaded something; a nib's view takes precedence over an
    // image.
    UIView* content = m_XibView ? static_cast<UIView*>(m_XibView.get()) : m_ImageView.get();
    if (content != nullptr)
        content->SetFrame(bounds);
}

void SplashScreen::FreeSubviews()
{
    m_ImageView.reset();
    m_XibView.reset();
}

SplashScreenController* SplashScreenController::Instance()
{
    // The cast holds because the view exists only after Create has run on a
    // SplashScreenController; a storyboard's controller is answered as null.
    return SplashScreen::Instance() != nullptr
               ? static_cast<SplashScreenController*>(SplashScreenCpp::s_Shared.controller.get())
               : nullptr;
}

void SplashScreenController::Create(UIWindow& window)
{
    using namespace SplashScreenCpp;
    LaunchScreenState& state = s_Shared.state;
    OrientationMask& mask = m_SupportedOrientations;
    mask = MaskFromInfoDictionary();
    const int32_t idiom = Idiom();
    if (!state.device.supportsPortraitUpsideDown)
    {
        // An app that allows only upside down would be left with no orientation here, so portrait
        // takes its place.
        mask.portraitUpsideDown = false;
        if (!mask.portrait && !mask.landscapeLeft && !mask.landscapeRight)
        {
            mask.portrait = true;
            printf("This device does not support UpsideDown orientation, so we switched to Portrait.\n");
        }
    }
    const UIScreen& screen = UIScreen::Main();
    const CGRect screenBounds = screen.Bounds();
    // The launch screen may turn on a 736-point screen, on an idiom other than 0, or from system
    // version 11.0 on; otherwise it is held at staticOrientation.
    state.rotatable = OneOf(736.0, screenBounds.size.width, screenBounds.size.height) || idiom != 0 ||
                      IsOSVersionAtLeast_11_0();
    const char* storyboard = GetLaunchStoryboardName();
    state.launchNib = storyboard != nullptr && ((idiom == 0 && strcmp(storyboard, "LaunchScreen-iPhone") == 0) ||
                                                (idiom != 0 && strcmp(storyboard, "LaunchScreen-iPad") == 0));
    // Landscape (3) only for a nib without any portrait orientation. The launch nib flag must
    // therefore be settled first, and upside down already removed from the mask.
    state.staticOrientation = state.launchNib && !mask.portrait && !mask.portraitUpsideDown ? 3 : 1;

    s_Shared.view = std::make_unique<SplashScreen>(screenBounds);
    SplashScreen& splash = *s_Shared.view;
    splash.contentScaleFactor = screen.Scale();
    if (state.rotatable)
        splash.autoresizingMask = kFlexibleWidthAndHeight;
    else if (mask.portrait || mask.portraitUpsideDown)
        mask.landscapeLeft = mask.landscapeRight = false;
    // landscapeRight is still set here only if there is no portrait, since the branch above
    // cleared it otherwise. With both landscapes the left one wins and staticOrientation stays 3;
    // with the right one alone it becomes 4.
    if (!state.rotatable && state.launchNib && mask.landscapeRight)
    {
        if (mask.landscapeLeft)
            mask.landscapeRight = false;
        else
            state.staticOrientation = 4;
    }
    window.SetRootViewController(this);
    view = &splash;
    window.AddSubview(&splash);
    window.BringSubviewToFront(&splash);
    // A plain pointer to the view s_Shared owns.
    state.view = &splash;

    const int32_t o = ClampOrientation(InterfaceOrientationOfController(this));
    splash.UpdateOrientation(o, mask);
    // The names for 568- and 667-point screens carry no direction, so without a nib the view is
    // laid out as portrait on these phones. With the interface at 3, a 667 x 375 view gets bounds
    // of 375 x 667 and a turn of -90 degrees.
    int32_t j = state.rotatable ? o : state.staticOrientation;
    if (idiom == 0 && state.rotatable && !state.launchNib &&
        (OneOf(568.0, screenBounds.size.width, screenBounds.size.height) ||
         OneOf(667.0, screenBounds.size.width, screenBounds.size.height)))
        j = 1;
    ApplyOrientationToView(this, splash, j);
}

uint32_t SplashScreenController::SupportedInterfaceOrientations() const
{
    const OrientationMask& m = m_SupportedOrientations;
    // Bit n stands for orientation n: portrait and landscape left together give 2 + 8 = 10.
    return (m.portrait ? 2u : 0u) | (m.portraitUpsideDown ? 4u : 0u) | (m.landscapeLeft ? 8u : 0u) |
           (m.landscapeRight ? 16u : 0u);
}

void SplashScreenController::ViewWillTransitionToSize(CGSize size, UIViewControllerTransitionCoordinator* coordinator)
{
    using namespace SplashScreenCpp;
    // Without a coordinator the all-zero transform reads as no turn, so the orientation stays the
    // same.
    const CGAffineTransform target =
        coordinator != nullptr ? coordinator->TargetTransform() : CGAffineTransform{0, 0, 0, 0, 0, 0};
    const int32_t t = OrientationAfterTransform(ClampOrientation(InterfaceOrientationOfController(this)), target);
    // A rotatable splash picks its content for the new orientation at once. One that is not is
    // turned back alongside the transition instead, so that it keeps its fixed orientation while
    // the interface moves.
    if (s_Shared.state.rotatable && SplashScreen::Instance() != nullptr)
        SplashScreen::Instance()->UpdateOrientation(t, m_SupportedOrientations);
    if (coordinator != nullptr)
        coordinator->AnimateAlongsideTransition([this] {
            // The splash may be gone by the transition's end.
            if (!s_Shared.state.rotatable && SplashScreen::Instance() != nullptr)
                ApplyOrientationToView(this, *SplashScreen::Instance(), s_Shared.state.staticOrientation);
        });
    QuarnViewControllerBase::ViewWillTransitionToSize(size, coordinator);
}

const LaunchScreenState& GetLaunchScreenState()
{
    // The reference stays usable after HideSplashScreen, which resets the record in place.
    return SplashScreenCpp::s_Shared.state;
}

void ShowSplashScreen(UIWindow& window, ViewControllerHost& host, const LaunchScreenDevice& device)
{
    using namespace SplashScreenCpp;
    // Must come first, as it clears the window and device stored below. It also makes a second
    // call replace the first launch screen.
    HideSplashScreen();
    s_Shared.window = &window;
    s_Shared.state.device = device;
    if (HasLaunchStoryboard())
    {
        std::unique_ptr<StoryboardViewController> initial = InstantiateInitialViewController(kLaunchStoryboard);
        window.SetRootViewController(initial.get());
        s_Shared.controller = std::move(initial);
    }
    else
    {
        auto controller = std::make_unique<SplashScreenController>(host);
        // The reference is taken before the pointer is moved away. The shared record owns the
        // controller by the time Create runs, so Instance() can find it once the view exists.
        SplashScreenController& splash = *controller;
        s_Shared.controller = std::move(controller);
        splash.Create(window);
    }
    s_Shared.state.controller = s_Shared.controller.get();
    window.MakeKeyAndVisible();
}

void HideSplashScreen()
{
    using namespace SplashScreenCpp;
    // Does nothing when no splash view exists, so hiding twice or before showing is harmless. The
    // view leaves its parent before it is destroyed, so the window keeps no pointer to it.
    if (s_Shared.view)
    {
        s_Shared.view->RemoveFromSuperview();
        s_Shared.view->FreeSubviews();
    }
    // The window no longer shows the launch screen's controller.
    if (s_Shared.window != nullptr && s_Shared.controller && s_Shared.window->RootViewController() == s_Shared.controller.get())
        s_Shared.window->SetRootViewController(nullptr);
    // Destroyed only after the window has let go of both. A root controller that someone else set
    // in the meantime stays in place.
    s_Shared.view.reset();
    s_Shared.controller.reset();
    s_Shared.window = nullptr;
    s_Shared.state = LaunchScreenState();
}
