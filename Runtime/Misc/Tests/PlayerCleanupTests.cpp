// The player's shut-down: paused, the quit announced to its listeners while the engine still runs,
// then the engine's stages cleaned up. In a child process: it tears the engine down.
#include "Modules/Audio/AudioModule.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Startup/PlayerCleanup.h"
#include "Runtime/Misc/PlayerPause.h"
#include "Runtime/Misc/Tests/SettingsTestSupport.h"
#include "Runtime/Settings/PlayerSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace PlayerCleanupTestsLocal
{
// The quit listener captures nothing and reports through these globals. They are set and read in
// the child process of the death test, so the parent's copies keep their initial values.
int g_Quitting = 0;
bool g_PausedWhileQuitting = false;
bool g_ClassesUpWhileQuitting = false;

// A video player that records the quit calls it hears.
class QuitRecorder : public AudioVideoPlayer
{
public:
    void QuitStopAudio() override { calls.push_back("stop"); }
    bool QuitReleaseAudioTracks() override
    {
        calls.push_back("release");
        return true;
    }
    // The text keeps the flag, so the expected "finish released" shows that the true returned by
    // QuitReleaseAudioTracks was passed on.
    void QuitFinish(bool released) override { calls.push_back(released ? "finish released" : "finish"); }
    void OnSceneLoad() override {}
    void UpdateVideoTexture() override {}
    void OnReservedNotice1() override {}
    void OnReservedNotice2() override {}
    std::vector<std::string> calls;
};
} // namespace PlayerCleanupTestsLocal

using namespace PlayerCleanupTestsLocal;

TEST(PlayerCleanupDeathTest, AnnouncesTheQuitWhilePausedAndBeforeTheEngineGoes)
{
    // The child's exit code carries the result: 2 when the cleanup reports failure, 3 when the
    // listener did not run exactly once or saw the wrong state, 0 when all holds.
    EXPECT_EXIT(
        {
            GetGlobalCallbacks().playerQuitting.Register([] {
                ++g_Quitting;
                g_PausedWhileQuitting = GetPlayerPauseState() == 2;
                g_ClassesUpWhileQuitting = GetTypeManager().AreTypesInitialized();
            });
            if (!PlayerCleanup(true))
                std::_Exit(2);
            std::_Exit(g_Quitting == 1 && g_PausedWhileQuitting && g_ClassesUpWhileQuitting ? 0 : 3);
        },
        testing::ExitedWithCode(0), "");
}

TEST(PlayerCleanup, QuitTellsTheVideoPlayersAndPausesAudioWhenTheAudioModuleIsLoaded)
{
    ScopedSettings<PlayerSettings> player(kPlayerSettingsSlot);
    // Whether the module is registered depends on what ran before, so the state is noted here and
    // an unregistered module is unregistered again at the end.
    const bool wasRegistered = GetAudioModule() != nullptr;
    UnregisterAudioModule();
    EXPECT_TRUE(PlayerSendQuitAndStop(true)) << "no audio module: the player still quits";

    RegisterAudioModule();
    QuitRecorder video;
    GetVideoPlayers().push_back(&video);
    {
        ScopedSettings<AudioManager> audio(kAudioManagerSlot);
        EXPECT_TRUE(PlayerSendQuitAndStop(true));
        EXPECT_TRUE(audio->GetApplicationPause());
    }
    // The list holds a plain pointer to the recorder on this stack frame, so it must be emptied
    // before the test returns.
    GetVideoPlayers().clear();
    EXPECT_EQ(video.calls, (std::vector<std::string>{"stop", "release", "finish released"}));
    if (!wasRegistered)
        UnregisterAudioModule();
}
