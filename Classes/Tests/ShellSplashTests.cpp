// The launch screen and its activity indicator: the launch images tried for a screen, and what the
// window shows for a bundle with a storyboard, a launch nib or launch images (recorded, not drawn).
#include "Classes/UI/ActivityIndicator.h"
#include "Classes/UI/SplashScreen.h"
#include "StandIns/UIKit/DeviceProfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ShellSplashTestsLocal
{
// Answers the splash controller's callbacks without acting on them. It allows rotation and returns
// the wide mask 30, so a narrower answer from the controller, such as the 2 checked below, cannot
// have been copied from this host.
struct QuietHost : ViewControllerHost
{
    void InterfaceWillChangeOrientationTo(int32_t) override {}
    void InterfaceDidChangeOrientationFrom(int32_t) override {}
    void UpdateAppOrientation(int32_t) override {}
    void PostViewControllerNotification(const char*) override {}
    bool ShouldAutorotate() const override { return true; }
    uint32_t EnabledOrientations() const override { return 30; }
};

// A bundle folder with an information dictionary of the entries given and the files named, on a
// phone of 375 x 667 points at scale 2.
class LaunchBundle : public testing::Test
{
protected:
    // The folder is emptied before use as well as after, because a run that stopped early could
    // leave a storyboard or image behind and change what the launch screen picks. The profile
    // starts as a copy of the current one, so only the screen's size and scale differ from it.
    void SetUp() override
    {
        m_Folder = ::testing::TempDir() + "shell-launch-bundle";
        std::filesystem::remove_all(m_Folder);
        std::filesystem::create_directories(m_Folder);
        DeviceProfile profile = GetDeviceProfile();
        profile.screenWidthPoints = 375;
        profile.screenHeightPoints = 667;
        profile.screenScale = 2.0f;
        SetDeviceProfile(profile);
    }
    // The indicator goes before the splash because it can be a subview of it, and both go while
    // m_Window and m_Host still exist. The dictionary is pointed away from the folder before the
    // folder is deleted.
    void TearDown() override
    {
        HideActivityIndicator();
        HideSplashScreen();
        InfoDictionary::Main().SetFolder(nullptr);
        ResetDeviceProfile();
        std::filesystem::remove_all(m_Folder);
    }
    // Each stream is a temporary that closes at the end of its statement, so everything is on disk
    // before SetFolder runs. The files hold a single "x": their names matter, not their contents.
    // A second call in one test rewrites Info.plist but leaves earlier files in place.
    void Bundle(const std::string& entries, const std::vector<std::string>& files)
    {
        std::ofstream(m_Folder + "/Info.plist")
            << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" << entries << "</dict></plist>";
        for (const std::string& file : files)
            std::ofstream(m_Folder + "/" + file) << "x";
        InfoDictionary::Main().SetFolder(m_Folder.c_str());
    }
    // An empty string means no splash, no image view or no image, without telling which, so tests
    // check Instance() separately. Use the pointer before the splash is hidden or shown again.
    const char* ShownImage() const
    {
        const SplashScreen* splash = SplashScreen::Instance();
        return splash != nullptr && splash->GetImageView() != nullptr && splash->GetImageView()->GetImage() != nullptr
                   ? splash->GetImageView()->GetImage()->GetName().c_str()
                   : "";
    }

    std::string m_Folder;
    QuietHost m_Host;
    // The same size in points as the profile set in SetUp; the two must change together.
    UIWindow m_Window{CGRect{{0, 0}, {375, 667}}};
};

const char* kPortraitOnly =
    "<key>UISupportedInterfaceOrientations</key><array><string>UIInterfaceOrientationPortrait</string></array>";
} // namespace ShellSplashTestsLocal

using namespace ShellSplashTestsLocal;

TEST(LaunchImages, NamesFollowTheIdiomSizeScaleAndOrientation)
{
    OrientationMask portrait;
    portrait.portrait = true;
    OrientationMask landscape;
    landscape.landscapeLeft = true;
    using Names = std::vector<std::string>;
    struct Case
    {
        const char* what;
        int32_t idiom;
        OrientationMask mask;
        // In points and as currently turned, so a landscape case puts the longer side first.
        CGSize size;
        int32_t orientation;
        double scale;
        // In the order they are tried, most specific first.
        Names names;
    };
    // The number before "h" follows the longer side: {736, 414} gives 736h. It is in points except
    // for the 812-point screen, where it is in pixels: 812 x 3 = 2436. The pad names carry no
    // size, and a phone size without an entry of its own leaves just the plain name at scale 1.
    const Case cases[] = {
        {"375 x 667 at 2", 0, portrait, {375, 667}, 1, 2.0,
         {"LaunchImage-800-667h@2x", "LaunchImage~667h", "LaunchImage@2x", "LaunchImage"}},
        {"375 x 667 at 1", 0, portrait, {375, 667}, 1, 1.0,
         {"LaunchImage-800-667h", "LaunchImage-800-667h@2x", "LaunchImage~667h", "LaunchImage"}},
        {"414 x 736 at 3, landscape only", 0, landscape, {736, 414}, 3, 3.0,
         {"LaunchImage-800-Landscape-736h@3x", "LaunchImage~736h", "LaunchImage@2x", "LaunchImage"}},
        {"320 x 568 at 2", 0, portrait, {320, 568}, 1, 2.0,
         {"LaunchImage-700-568h@2x", "LaunchImage~568h", "LaunchImage@2x", "LaunchImage"}},
        {"375 x 812 at 3", 0, portrait, {375, 812}, 1, 3.0,
         {"LaunchImage-1100-Portrait-2436h@3x", "LaunchImage@2x", "LaunchImage"}},
        {"pad at 2", 1, portrait, {768, 1024}, 1, 2.0, {"LaunchImage-700-Portrait@2x~ipad", "LaunchImage"}},
        {"pad at 1 in landscape", 1, landscape, {1024, 768}, 3, 1.0, {"LaunchImage-700-Landscape~ipad", "LaunchImage"}},
        {"another size at 1", 0, portrait, {1280, 720}, 1, 1.0, {"LaunchImage"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LaunchImageNames(c.idiom, c.mask, c.size, c.orientation, c.scale), c.names) << c.what;
}

// The current orientation decides only when both kinds are supported; otherwise the supported kind
// wins, so portrait-only with orientation 3 still gives "-Portrait". Orientation 2 counts as
// portrait although only the upright flag is set, and an empty mask falls to "-Landscape" even for
// orientation 1.
TEST(LaunchImages, TheSuffixFollowsTheOrientationAndWhatIsSupported)
{
    OrientationMask portrait;
    portrait.portrait = true;
    OrientationMask landscape;
    landscape.landscapeRight = true;
    OrientationMask both = portrait;
    both.landscapeLeft = true;
    const OrientationMask none;
    EXPECT_STREQ(OrientationSuffix(portrait, 1), "-Portrait");
    EXPECT_STREQ(OrientationSuffix(portrait, 3), "-Portrait") << "no landscape supported";
    EXPECT_STREQ(OrientationSuffix(landscape, 1), "-Landscape") << "no portrait supported";
    EXPECT_STREQ(OrientationSuffix(both, 4), "-Landscape");
    EXPECT_STREQ(OrientationSuffix(both, 2), "-Portrait");
    EXPECT_STREQ(OrientationSuffix(none, 1), "-Landscape");
}

TEST_F(LaunchBundle, TheFirstLaunchImageFoundShowsWithoutAStoryboard)
{
    // For this phone the names tried are LaunchImage-800-667h@2x, LaunchImage~667h, LaunchImage@2x
    // and LaunchImage. The first is absent, so the second is the first hit although the last
    // exists too.
    Bundle(kPortraitOnly, {"LaunchImage~667h.png", "LaunchImage.png"});
    ShowSplashScreen(m_Window, m_Host, LaunchScreenDevice());
    ASSERT_NE(SplashScreen::Instance(), nullptr);
    EXPECT_EQ(m_Window.RootViewController(), SplashScreenController::Instance());
    EXPECT_STREQ(ShownImage(), "LaunchImage~667h") << "an earlier name wins over a later one";
    // The mask comes from the bundle's portrait-only entry, not from the 30 the host returns.
    EXPECT_EQ(SplashScreenController::Instance()->SupportedInterfaceOrientations(), 2u);
    EXPECT_FALSE(GetLaunchScreenState().launchNib);
    EXPECT_TRUE(m_Window.keyWindow);
    // Hiding must also release the window's root controller and subviews, or the launch screen
    // would stay in front of what follows.
    HideSplashScreen();
    EXPECT_EQ(SplashScreen::Instance(), nullptr);
    EXPECT_EQ(m_Window.RootViewController(), nullptr);
    EXPECT_TRUE(m_Window.Subviews().empty());
}

TEST_F(LaunchBundle, AStoryboardShowsAloneAndOrientationUpdatesOnlyReportTheSize)
{
    // No key names the storyboard, so it is found under its default name, and it wins over the
    // image beside it.
    Bundle(kPortraitOnly, {"LaunchScreen.storyboardc", "LaunchImage.png"});
    ShowSplashScreen(m_Window, m_Host, LaunchScreenDevice());
    const auto* storyboard = dynamic_cast<const StoryboardViewController*>(m_Window.RootViewController());
    ASSERT_NE(storyboard, nullptr);
    EXPECT_STREQ(storyboard->GetStoryboardName().c_str(), "LaunchScreen");
    EXPECT_EQ(SplashScreen::Instance(), nullptr);
    EXPECT_EQ(SplashScreenController::Instance(), nullptr);
    // Built by hand because the storyboard path creates no instance. LaunchImage.png is in the
    // bundle, so a missing image view shows that the update did not search for images.
    SplashScreen splash(CGRect{{0, 0}, {375, 667}});
    OrientationMask portrait;
    portrait.portrait = true;
    splash.UpdateOrientation(1, portrait);
    EXPECT_EQ(splash.GetImageView(), nullptr);
    EXPECT_TRUE(splash.Subviews().empty());
}

TEST_F(LaunchBundle, TheIdiomsLaunchNibShowsWhenTheStoryboardNameIsIt)
{
    // The storyboard key names the nib and no storyboard file exists, so the nib is used ahead of
    // LaunchImage.png.
    Bundle(std::string(kPortraitOnly) + "<key>UILaunchStoryboardName</key><string>LaunchScreen-iPhone</string>",
           {"LaunchScreen-iPhone.nib", "LaunchImage.png"});
    ShowSplashScreen(m_Window, m_Host, LaunchScreenDevice());
    ASSERT_NE(SplashScreen::Instance(), nullptr);
    EXPECT_TRUE(GetLaunchScreenState().launchNib);
    ASSERT_NE(SplashScreen::Instance()->GetXibView(), nullptr);
    EXPECT_STREQ(SplashScreen::Instance()->GetXibView()->GetNibName().c_str(), "LaunchScreen-iPhone");
    EXPECT_STREQ(ShownImage(), "");
    // Without the nib file the images are searched.
    HideSplashScreen();
    // The dictionary still names the nib; only the file is gone. The choice therefore depends on
    // the file's presence, and the search reaches the last name, LaunchImage.
    std::filesystem::remove(m_Folder + "/LaunchScreen-iPhone.nib");
    ShowSplashScreen(m_Window, m_Host, LaunchScreenDevice());
    EXPECT_EQ(SplashScreen::Instance()->GetXibView(), nullptr);
    EXPECT_STREQ(ShownImage(), "LaunchImage");
}

TEST_F(LaunchBundle, TheIndicatorShowsForAStyleAndNotForNone)
{
    // With no launch files at all a splash still exists, which gives the indicator its parent.
    Bundle("<key>Quarn_LoadingActivityIndicatorStyle</key><integer>2</integer>", {});
    ShowSplashScreen(m_Window, m_Host, LaunchScreenDevice());
    ShowActivityIndicator(SplashScreen::Instance(), LoadingActivityIndicatorStyle());
    ActivityIndicator* indicator = GetActivityIndicator();
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(indicator->GetStyle(), 2);
    EXPECT_TRUE(indicator->IsAnimating());
    EXPECT_EQ(indicator->Superview(), SplashScreen::Instance());
    indicator->SetBounds(CGRect{{0, 0}, {20, 20}});
    // LayoutIfNeeded acts only on a view marked as needing layout, so the mark comes first.
    indicator->SetNeedsLayout();
    indicator->LayoutIfNeeded();
    const CGRect parent = SplashScreen::Instance()->bounds;
    // Half of the 20-point side is added to the origin to get the centre. In a 375 x 667 parent
    // the origin would be (177.5, 323.5).
    EXPECT_DOUBLE_EQ(indicator->frame.origin.x + 10.0, parent.size.width * 0.5);
    EXPECT_DOUBLE_EQ(indicator->frame.origin.y + 10.0, parent.size.height * 0.5);
    HideActivityIndicator();
    EXPECT_EQ(GetActivityIndicator(), nullptr);
    // The key absent: style -1, nothing shows.
    Bundle("", {});
    // The splash is still up, so a parent is available and the style alone keeps the indicator
    // away.
    EXPECT_EQ(LoadingActivityIndicatorStyle(), -1);
    ShowActivityIndicator(SplashScreen::Instance(), LoadingActivityIndicatorStyle());
    EXPECT_EQ(GetActivityIndicator(), nullptr);
}

TEST_F(LaunchBundle, AFixedSplashKeepsItsOrientationThroughARotation)
{
    Bundle(kPortraitOnly, {"LaunchImage.png"});
    ShowSplashScreen(m_Window, m_Host, LaunchScreenDevice());
    ASSERT_FALSE(GetLaunchScreenState().rotatable) << "a 667-point phone before version 11";
    SplashScreen& splash = *SplashScreen::Instance();
    EXPECT_DOUBLE_EQ(splash.transform.b, 0.0);
    EXPECT_DOUBLE_EQ(splash.bounds.size.width, 375.0);
    // The interface turns to landscape; at the transition's end the splash is turned back to portrait.
    UIScreen::Main().SetInterfaceOrientation(3);
    UIViewControllerTransitionCoordinator coordinator(CGAffineTransform::Rotation(M_PI / 2.0));
    SplashScreenController::Instance()->ViewWillTransitionToSize(CGSize{667, 375}, &coordinator);
    coordinator.Finish();
    UIScreen::Main().SetInterfaceOrientation(0);
    // The b term of a rotation is the sine of its angle, 0 when upright and 1 or -1 after 90
    // degrees. The absolute value accepts either direction, and the tolerance covers rounding in
    // M_PI.
    EXPECT_NEAR(std::fabs(splash.transform.b), 1.0, 1e-9) << "a quarter turn";
    EXPECT_NEAR(splash.bounds.size.width, 667.0, 1e-9);
    EXPECT_NEAR(splash.bounds.size.height, 375.0, 1e-9);
}
