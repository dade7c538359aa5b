// The report overlay's sending: the user text saved only on Send and read back at the next start, the
// status after a send the server accepted and after one that failed, a send without the panel, and the
// toggle that forces the overlay on.
#include "Libraries/Diagnostics/Components/ReportOverlay.h"
#include "Libraries/Diagnostics/Components/Tests/OverlayDocuments.h"
#include "Libraries/Diagnostics/Report/Tests/ReportServer.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace ReportOverlayTests
{
using OstrevanDiagnostics::LogFiles;
using OstrevanDiagnostics::ReportOverlay;
using ReportServerSupport::ClosedPort;
using ReportServerSupport::Reply;
using ReportServerSupport::ReportServer;
using ScriptRuntime::New;
using ScriptRuntime::Ref;

// Tests the overlay without a screen, skin or GUI pass: they call its methods directly and read
// its fields. The gesture tests below build on the same fixture.
class ReportOverlayTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    void SetUp() override
    {
        ScriptAPIFixtures::ScriptAPIFixture::SetUp();
        m_Documents.emplace("report-overlay");
        ASSERT_FALSE(m_Documents->Folder().empty());
    }
    void TearDown() override
    {
        // The overlay is destroyed before the log files are reset and the Documents folder is
        // removed.
        Stop();
        m_Documents.reset();
        ScriptAPIFixtures::ScriptAPIFixture::TearDown();
    }
    static Ref<System::String> Text(const std::string& text) { return System::String::FromUtf8(text); }
    // One start of the game: the overlay woken on its object, aimed at the port.
    Ref<ReportOverlay> Start(uint16_t port)
    {
        // Ends the run before. An overlay reference a test kept from it then belongs to a
        // destroyed object, so tests take the returned one.
        Stop();
        // Lets the overlay waking below count as a new start of the game.
        LogFiles::started = false;
        m_Object = New<QuarnEngine::GameObject>(Text("Report Overlay"));
        // Waking reads the saved user text, so a test that checks the text after a restart can do
        // so as soon as Start returns.
        Ref<ReportOverlay> overlay = m_Object->AddComponent<ReportOverlay>();
        overlay->serverHost = Text("127.0.0.1");
        overlay->serverPort = Text(std::to_string(port));
        overlay->reportTag = Text("build 7");
        return overlay;
    }
    // Does nothing when no overlay was started, so Start and TearDown can both call it without
    // checking.
    void Stop()
    {
        if (m_Object)
            QuarnEngine::Object::DestroyImmediate(m_Object);
        m_Object = nullptr;
    }

    std::optional<OverlayDocuments> m_Documents;
    Ref<QuarnEngine::GameObject> m_Object;
};

TEST_F(ReportOverlayTest, TheUserTextIsSavedOnlyOnSendAndShownAfterARestart)
{
    Ref<ReportOverlay> overlay = Start(ClosedPort());
    EXPECT_EQ(overlay->userText->ToUtf8(), "");
    EXPECT_EQ(overlay->status->ToUtf8(), ReportOverlay::kIdleStatus);
    overlay->userText = Text("typed, not sent");
    // A restart without a send in between, so the typed text existed only in the overlay that is
    // now gone.
    overlay = Start(ClosedPort());
    EXPECT_EQ(overlay->userText->ToUtf8(), "") << "typing alone saves nothing";

    overlay->userText = Text("tester 3");
    {
        ReportServer server(Reply::Line, "OK\n");
        overlay->serverPort = Text(std::to_string(server.Port()));
        overlay->OnSendPressed();
        // The report carries the user text and then the tag, each on its own line.
        EXPECT_NE(server.Received().find("\ntester 3\nbuild 7\n"), std::string::npos);
    }
    // The overlay keeps its status after the server is gone, so it can be read outside the block.
    EXPECT_EQ(overlay->status->ToUtf8(), ReportOverlay::kSuccessStatus);
    overlay = Start(ClosedPort());
    EXPECT_EQ(overlay->userText->ToUtf8(), "tester 3");
}

TEST_F(ReportOverlayTest, AFailedOrRejectedSendShowsTheFailurePrefixAndTheReply)
{
    Ref<ReportOverlay> overlay = Start(ClosedPort());
    {
        // A reply other than OK counts as a failure even though the server was reached. Its text
        // is shown after the prefix, without the line end.
        ReportServer server(Reply::Line, "Too large\n");
        overlay->serverPort = Text(std::to_string(server.Port()));
        // The user text is empty here; a send without the panel puts this default in its place.
        overlay->defaultUserText = Text("automatic");
        overlay->SendWithoutUi();
        EXPECT_NE(server.Received().find("\nautomatic\nbuild 7\n"), std::string::npos);
    }
    EXPECT_EQ(overlay->status->ToUtf8(), std::string(ReportOverlay::kFailurePrefix) + "Too large");
    // Has to come before the send below, because a send from the panel writes this key.
    EXPECT_FALSE(QuarnEngine::PlayerPrefs::HasKey(Text(ReportOverlay::kUserTextKey)))
        << "a send without the panel saves no text";
    overlay->serverPort = Text(std::to_string(ClosedPort()));
    // No server answers this time, so the overlay's own message stands where the reply was.
    overlay->OnSendPressed();
    EXPECT_EQ(overlay->status->ToUtf8(), std::string(ReportOverlay::kFailurePrefix) + "Send failed");
}

TEST_F(ReportOverlayTest, ToggleForcesTheOverlayOnAndOffWhenThereIsOne)
{
    ReportOverlay::Toggle(); // without an overlay: a warning only
    Ref<ReportOverlay> overlay = Start(ClosedPort());
    ReportOverlay::Toggle();
    EXPECT_TRUE(overlay->forceEnabled);
    ReportOverlay::Toggle();
    EXPECT_FALSE(overlay->forceEnabled);
}
} // namespace ReportOverlayTests

namespace ReportOverlayTests
{
namespace
{
// Sets only the position and the phase; the other fields stay zero.
QuarnEngine::Touch Finger(float x, float y, QuarnEngine::TouchPhase phase)
{
    QuarnEngine::Touch touch{};
    touch.m_Position = QuarnEngine::Vector2{x, y};
    touch.m_Phase = phase;
    return touch;
}
} // namespace

// Drives the gesture one step at a time with invented times and fingers, so holding for seconds
// needs no waiting and no touch input.
class ReportGestureTest : public ReportOverlayTest
{
protected:
    // A frame of the gesture with two fingers (none when count is not 2) at the time given.
    void Frame(float now, int32_t count, float drift = 0.0f, QuarnEngine::TouchPhase phase = QuarnEngine::TouchPhase::Moved)
    {
        // The drift moves only the left finger, sideways, and is measured from its resting place,
        // not added up from frame to frame. Two touches are passed even when the count is 0 or 3,
        // so for those frames the count is what matters.
        m_Overlay->StepGesture(now, count, Finger(m_Left.x + drift, m_Left.y, phase), Finger(m_Right.x, m_Right.y, phase));
    }
    // Makes a new overlay, so a second call within a test starts with no gesture under way and the
    // panel closed. It leaves the finger positions as they are.
    void Begin()
    {
        m_Overlay = Start(ClosedPort());
        m_Overlay->sceneName = ReportOverlay::ActiveSceneName();
    }
    Ref<ReportOverlay> m_Overlay;
    // The resting places of the two fingers, which the test with targets also uses as its target
    // points.
    QuarnEngine::Vector2 m_Left{50.0f, 200.0f};
    QuarnEngine::Vector2 m_Right{700.0f, 200.0f};
};

TEST_F(ReportGestureTest, TwoFingersHeldForThreeSecondsOpenTheReportPanel)
{
    Begin();
    // The first frame with two fingers starts the timing, at 1.0. At 3.9 only 2.9 seconds have
    // passed; at 4.0 it is exactly 3, which is enough.
    Frame(1.0f, 2);
    Frame(3.9f, 2);
    EXPECT_FALSE(m_Overlay->visible) << "2.9 s";
    Frame(4.0f, 2);
    EXPECT_TRUE(m_Overlay->visible);
    EXPECT_TRUE(m_Overlay->showReport);
}

TEST_F(ReportGestureTest, ADriftCancelsUntilLiftedAndAThirdFingerRestartsTheTiming)
{
    Begin();
    Frame(1.0f, 2);
    // One unit over the limit of 200. The fingers return to their places in the next frame and
    // stay for 7 more seconds, yet the gesture remains cancelled.
    Frame(1.5f, 2, 201.0f);
    Frame(2.0f, 2);
    Frame(9.0f, 2);
    EXPECT_FALSE(m_Overlay->visible) << "cancelled by 201 pixels while the fingers stay down";
    // Lifting the fingers ends the cancelled state and allows a new gesture.
    Frame(9.5f, 0);
    // The new gesture begins with the left finger at x 250. In the next frame it is back at 50, a
    // movement of exactly 200, which is still allowed, and 13.0 - 10.0 gives the 3 seconds.
    Frame(10.0f, 2, 200.0f);
    Frame(13.0f, 2);
    EXPECT_TRUE(m_Overlay->visible) << "200 pixels is still still";

    Begin();
    Frame(1.0f, 2);
    // Unlike a drift, a third finger does not require lifting: the timing starts again at 2.5. At
    // 4.1 that makes 1.6 seconds, although 3.1 have passed since the first frame; at 5.5 it is 3.
    Frame(2.0f, 3);
    Frame(2.5f, 2);
    Frame(4.1f, 2);
    EXPECT_FALSE(m_Overlay->visible) << "the third finger restarted the timing";
    Frame(5.5f, 2);
    EXPECT_TRUE(m_Overlay->visible);
}

TEST_F(ReportGestureTest, AnotherSceneOpensNothingUnlessForced)
{
    Begin();
    m_Overlay->sceneName = Text("Elsewhere");
    Frame(1.0f, 2);
    // Held for 4 seconds, long enough to open in the right scene, so only the scene name prevents
    // it.
    Frame(5.0f, 2);
    EXPECT_FALSE(m_Overlay->visible);
    m_Overlay->ToggleForce();
    // No finger is down in this frame: forcing shows the overlay without the gesture.
    Frame(5.1f, 0);
    EXPECT_TRUE(m_Overlay->visible);
}

TEST_F(ReportGestureTest, WithTargetsOnlyFingersStartingOnBothTargetsInEitherOrderOpen)
{
    struct Case
    {
        const char* name;
        QuarnEngine::Vector2 left;
        QuarnEngine::Vector2 right;
        bool opens;
    };
    // In the third case the second finger is 300 away from its target. In the last one the fingers
    // are 10, 10 and 20, 30 away from theirs, exactly the two tolerances set below, so the limits
    // themselves still count as inside.
    const Case cases[] = {
        {"on both", {50.0f, 200.0f}, {700.0f, 200.0f}, true},
        {"swapped", {700.0f, 200.0f}, {50.0f, 200.0f}, true},
        {"one off", {50.0f, 200.0f}, {400.0f, 200.0f}, false},
        {"edge of the box", {40.0f, 190.0f}, {720.0f, 230.0f}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new overlay for each case, as one opened by the case before would stay visible.
        Begin();
        m_Overlay->requireTargets = true;
        m_Overlay->target0 = QuarnEngine::Vector2{50.0f, 200.0f};
        m_Overlay->target1 = QuarnEngine::Vector2{700.0f, 200.0f};
        (*m_Overlay->targetTolerance)[0] = QuarnEngine::Vector2{20.0f, 30.0f};
        (*m_Overlay->targetTolerance)[1] = QuarnEngine::Vector2{10.0f, 10.0f};
        // Set before the first frame, because what counts is where the fingers start.
        m_Left = c.left;
        m_Right = c.right;
        Frame(1.0f, 2);
        // Exactly 3 seconds after the first frame, so the time is always enough and only the
        // targets decide.
        Frame(4.0f, 2);
        EXPECT_EQ(m_Overlay->visible, c.opens);
    }
}
} // namespace ReportOverlayTests
