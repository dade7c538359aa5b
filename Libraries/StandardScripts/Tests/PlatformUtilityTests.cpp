// The library's platform numbering over Application.platform, the screen density estimate built on it,
// and the platform list that keeps prefabs off platforms.
#include "Libraries/StandardScripts/Tests/HeadlessScreen.h"
#include "Libraries/StandardScripts/Tests/StandardScriptsFixture.h"
#include "Libraries/StandardScripts/Utilities/PlatformList.h"
#include "Libraries/StandardScripts/Utilities/PlatformUtility.h"
#include "Libraries/StandardScripts/Utilities/ScreenUtility.h"

namespace StandardScriptsTests
{
using Ostrevan::Platform;
using Ostrevan::PlatformUtility;
using Ostrevan::ScreenUtility;
using QuarnEngine::RuntimePlatform;

namespace PlatformUtilityTestsCpp
{
// Pretends to run on a chosen engine platform and checks what the library makes of its number. The
// tests are mostly tables: a case sets the number with SetScriptPlatformForTesting, sets m_Screen
// where the density matters, and then reads PlatformUtility, ScreenUtility or PlatformList. The
// engine and the library number platforms differently (engine 11 is library 2), so the two must
// not be mixed up. Platform lists hold engine numbers, which Engine() makes from plain integers.
RuntimePlatform Engine(int32_t number)
{
    return static_cast<RuntimePlatform>(number);
}
} // namespace PlatformUtilityTestsCpp
using namespace PlatformUtilityTestsCpp;

class PlatformTest : public StandardScriptsFixture
{
protected:
    // As a member it is in place before SetUp and lasts until after TearDown.
    HeadlessScreen m_Screen;
};

TEST_F(PlatformTest, AnswersTheRunningPlatformsKindWhenTheEngineReportsIt)
{
    // Pairs an engine number with the library number and the answers expected for it.
    struct Case
    {
        int32_t engine;
        int32_t library;
        bool desktop, mobile, editor;
    };
    // Engine 0 and 7 both become library 0, and an editor counts as desktop too. Engine 27 and 32
    // are neither desktop, mobile nor editor.
    const Case cases[] = {
        {8, 1, false, true, false},  {11, 2, false, true, false}, {0, 0, true, false, true},
        {7, 0, true, false, true},   {17, 7, true, false, false}, {13, 6, true, false, false},
        {27, 8, false, false, false}, {32, 11, false, false, false}, {20, 12, true, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "engine platform " << c.engine);
        SetScriptPlatformForTesting(c.engine);
        EXPECT_EQ(static_cast<int32_t>(PlatformUtility::CurrentPlatform()), c.library);
        EXPECT_EQ(PlatformUtility::IsDesktopPlatform(), c.desktop);
        EXPECT_EQ(PlatformUtility::IsMobilePlatform(), c.mobile);
        // Handheld means the same as mobile here: engine 32, a handheld console in the density
        // table below, answers false to both.
        EXPECT_EQ(PlatformUtility::IsHandheldPlatform(), c.mobile);
        EXPECT_EQ(PlatformUtility::IsEditorPlatform(), c.editor);
        EXPECT_FALSE(PlatformUtility::IsExcludedPlatform());
        EXPECT_TRUE(PlatformUtility::IsSupportedPlatform());
    }
    // Without the override the platform comes from the player itself again.
    ClearScriptPlatformForTesting();
    EXPECT_EQ(PlatformUtility::CurrentPlatform(), Platform::Ios) << "the player is the handheld player";
    // Known platforms are answered without a log entry, unlike the unknown numbers of the next
    // test.
    EXPECT_TRUE(m_Log.GetEntries().empty());
}

// The editor question can be answered without a library platform: 16 has none and is still an
// editor, though not a desktop as 0 and 7 are. CurrentPlatform has nothing to return for such a
// number, so it logs and raises.
TEST_F(PlatformTest, LogsOneErrorAndRaisesNotImplementedWhenTheNumberHasNoLibraryPlatform)
{
    struct Case
    {
        int32_t engine;
        bool editor;
    };
    const Case cases[] = {{16, true}, {99, false}, {-1, false}, {3, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "engine platform " << c.engine);
        // Cleared for each case, so that the single entry counted below belongs to this number.
        m_Log.Clear();
        SetScriptPlatformForTesting(c.engine);
        EXPECT_EQ(PlatformUtility::IsEditorPlatform(), c.editor);
        EXPECT_FALSE(PlatformUtility::IsDesktopPlatform());
        bool raised = false;
        // Managed exceptions arrive as one C++ type, so the kind is asked of the caught object
        // with Is, which EXPECT_THROW cannot do.
        try
        {
            PlatformUtility::CurrentPlatform();
        }
        catch (const ScriptRuntime::ManagedException& e)
        {
            raised = e.Is<System::NotImplementedException>();
        }
        EXPECT_TRUE(raised);
        // One entry after all three calls: asking for editor and desktop adds nothing to the error
        // from CurrentPlatform.
        ASSERT_EQ(m_Log.GetEntries().size(), 1u);
        EXPECT_EQ(m_Log.GetEntries()[0].type, LogType::Error);
        EXPECT_EQ(CountLogged(("platform " + std::to_string(c.engine)).c_str()), 1);
    }
}

// The thirteen library platforms are numbered 0 to 12 without a gap, so an entry's position equals
// its number.
TEST_F(PlatformTest, ListsEveryLibraryPlatformInOrder)
{
    auto all = PlatformUtility::AllPlatforms();
    ASSERT_EQ(all->Count(), 13);
    for (int32_t i = 0; i < all->Count(); ++i)
        EXPECT_EQ(static_cast<int32_t>((*all)[i]), i);
    // A caller may change the list it received without affecting the next caller.
    EXPECT_NE(all.GetObject(), PlatformUtility::AllPlatforms().GetObject()) << "a new list each time";
}

TEST_F(PlatformTest, DensityComesFromTheMobileScreenOrFromTheWidthEstimate)
{
    struct Case
    {
        const char* what;
        int32_t engine;
        int32_t width;
        float dpi;
        float dotsPerCentimeter;
    };
    // Densities per inch are divided by 2.54. A phone 960 wide that reports zero is taken as 960 /
    // 6 = 160 per inch, or 62.99 per centimetre; 326 gives 128.35 and the fixed 320 gives 125.98.
    // Only zero stands for no report, so -50 goes through as -19.69. Desktop and editor estimates
    // grow with the width: 1024 gives 36.75 and 2048 gives 73.49.
    const Case cases[] = {
        {"phone reporting no density: a sixth of the width per inch", 8, 960, 0.0f, 62.99f},
        {"phone reporting its density", 8, 960, 326.0f, 128.35f},
        {"phone reporting a negative density: used as it is", 8, 960, -50.0f, -19.69f},
        {"web: fixed 320 per inch, the width and density unused", 17, 2000, 150.0f, 125.98f},
        {"editor: the density never asked", 0, 1024, 500.0f, 36.75f},
        {"desktop", 2, 2048, 0.0f, 73.49f},
        {"handheld console: fixed", 32, 1280, 0.0f, 125.98f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetScriptPlatformForTesting(c.engine);
        m_Screen.Set(c.width, c.dpi);
        EXPECT_NEAR(ScreenUtility::DotsPerCentimeter(), c.dotsPerCentimeter, 0.01f);
        // The wider tolerance absorbs the rounding in the table: 960 / -19.69 is about -48.756,
        // while the unrounded density gives -48.768.
        EXPECT_NEAR(ScreenUtility::ScreenWidthInCentimeters(), static_cast<float>(c.width) / c.dotsPerCentimeter, 0.05f);
    }
}

// An estimate proportional to the width cancels out when the width is divided by it. A phone is
// then 6 inches wide, 6 * 2.54 = 15.24 centimetres, at 640 as at 2732 pixels.
TEST_F(PlatformTest, ScreenWidthInCentimetersIsFixedWhenTheEstimateScalesWithTheWidth)
{
    struct Case
    {
        int32_t engine;
        float centimeters;
    };
    const Case cases[] = {{8, 15.24f}, {11, 15.24f}, {0, 27.87f}, {1, 27.87f}, {18, 27.87f}};
    for (const Case& c : cases)
        for (int32_t width : {640, 1024, 2732})
        {
            SCOPED_TRACE(testing::Message() << "engine platform " << c.engine << ", width " << width);
            SetScriptPlatformForTesting(c.engine);
            // The zero density makes phones use the estimate; a reported density would make the
            // result depend on the width.
            m_Screen.Set(width, 0.0f);
            EXPECT_NEAR(ScreenUtility::ScreenWidthInCentimeters(), c.centimeters, 0.01f);
        }
}

// The list names the platforms to keep out, so a platform is allowed as long as no entry matches
// it.
TEST_F(PlatformTest, PlatformListExcludesTheRunningPlatformWhenListedEvenTwice)
{
    SetScriptPlatformForTesting(11);
    Ref<Ostrevan::PlatformList> list = ScriptRuntime::New<Ostrevan::PlatformList>();
    EXPECT_TRUE(list->IsCurrentPlatformAllowed()) << "an empty list allows every platform";
    list->Add(Engine(8));
    list->Add(Engine(8));
    EXPECT_EQ(list->platforms->Count(), 1) << "Add keeps one of each";
    EXPECT_TRUE(list->IsCurrentPlatformAllowed());
    // Saved data may hold the running platform twice.
    list->platforms->Add(Engine(11));
    // Added to the inner list directly, because the list's own Add would drop the duplicate.
    list->platforms->Add(Engine(11));
    EXPECT_FALSE(list->IsCurrentPlatformAllowed());
    // The entries go from 8, 11, 11 to 8, 11 and then to 8. The platform stays excluded until its
    // last entry is gone, and a further Remove finds nothing and returns false.
    EXPECT_TRUE(list->Remove(Engine(11)));
    EXPECT_FALSE(list->IsCurrentPlatformAllowed()) << "Remove takes out only the first";
    EXPECT_TRUE(list->Remove(Engine(11)));
    EXPECT_TRUE(list->IsCurrentPlatformAllowed());
    EXPECT_FALSE(list->Remove(Engine(11)));
}
} // namespace StandardScriptsTests
