// The player's pause state: changes only to another state, never to 1 while paused, never before
// the build settings exist; listeners hear of the changes to 0 and 2 they are told of.
#include "Modules/Audio/AudioModule.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Misc/PlayerPause.h"
#include "Runtime/Misc/Tests/SettingsTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace PlayerPauseTestsLocal
{
std::vector<bool> g_Changes;

void RecordChange(bool paused)
{
    g_Changes.push_back(paused);
}
} // namespace PlayerPauseTestsLocal

using namespace PlayerPauseTestsLocal;

TEST(PlayerPause, ChangesAndNotifiesOnlyWhenTheRulesAllow)
{
    GetGlobalCallbacks().playerPauseChanged.Register(&RecordChange);
    g_Changes.clear();
    ForcePlayerPauseState(0);
    SetPlayerPause(2, true);
    EXPECT_EQ(GetPlayerPauseState(), 0) << "no build settings yet";
    {
        ScopedSettings<BuildSettings> build(kBuildSettingsSlot);
        const struct
        {
            int32_t request;
            bool notify;
            int32_t state;
        } steps[] = {
            {2, true, 2},  // paused, told
            {2, true, 2},  // already paused: nothing
            {1, true, 2},  // 1 is refused while paused
            {0, false, 0}, // resumed, not told
            {1, true, 1},  // 1 from running is taken, but nobody is told of it
            {0, true, 0},  // told
        };
        for (const auto& step : steps)
        {
            SCOPED_TRACE(testing::Message() << "request " << step.request);
            SetPlayerPause(step.request, step.notify);
            EXPECT_EQ(GetPlayerPauseState(), step.state);
        }
    }
    EXPECT_EQ(g_Changes, (std::vector<bool>{true, false}));
    GetGlobalCallbacks().playerPauseChanged.Unregister(&RecordChange);
    ForcePlayerPauseState(0);
}

TEST(PlayerPause, PausesTheAudioManagerThroughTheAudioModuleWhenOneIsLoaded)
{
    ForcePlayerPauseState(0);
    ScopedSettings<BuildSettings> build(kBuildSettingsSlot);
    const bool wasRegistered = GetAudioModule() != nullptr;
    UnregisterAudioModule();
    SetPlayerPause(2, false);
    EXPECT_EQ(GetPlayerPauseState(), 2) << "no audio module: the player still pauses";
    SetPlayerPause(0, false);

    RegisterAudioModule();
    AudioManager* audio = Object::Produce<AudioManager>();
    audio->Reset();
    SetManagerInContext(kAudioManagerSlot, audio);
    SetPlayerPause(2, true);
    EXPECT_TRUE(audio->GetApplicationPause());
    SetPlayerPause(0, false);
    EXPECT_FALSE(audio->GetApplicationPause());
    SetManagerInContext(kAudioManagerSlot, nullptr);
    DestroySingleObject(audio);
    if (!wasRegistered)
        UnregisterAudioModule();
    ForcePlayerPauseState(0);
}
