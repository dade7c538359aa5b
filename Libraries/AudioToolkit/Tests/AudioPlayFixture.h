#pragma once
// The play-path tests' fixture: the sound-model fixture with a sound stage (audio manager, listener, a
// controller with one entry per id), the engine's time and delayed-call managers and an installed wall
// clock, and frames of whole output blocks: the wall clock and the engine's frame clock move by the
// block time, the kit mixes the blocks, then the player loop runs (the controller's clock, the audio
// objects' updates, coroutine waits).
#include "Libraries/AudioToolkit/Tests/AudioModelFixture.h"
#include "Libraries/AudioToolkit/Tests/SoundStage.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/Tests/FakeLoopClock.h"
#include "ScriptAPI/Audio/AudioSettings.h"
#include "StandIns/ScriptRuntime/DateTime.h"

#include <string>
#include <vector>

namespace AudioToolkitTests
{
inline int64_t s_PlayWallTicks = 0;
inline int64_t PlayWallClock()
{
    return s_PlayWallTicks;
}

class AudioPlayTest : public AudioModelTest
{
protected:
    void SetUp() override
    {
        AudioModelTest::SetUp();
        m_Time = Object::Produce<TimeManager>();
        m_Time->Reset();
        SetManagerInContext(kTimeManagerSlot, m_Time);
        m_Time->AwakeFromLoad(AwakeFromLoadMode::Default);
        m_Delayed = Object::Produce<DelayedCallManager>();
        m_Delayed->Reset();
        SetManagerInContext(kDelayedCallManagerSlot, m_Delayed);
        m_Delayed->AwakeFromLoad(AwakeFromLoadMode::Default);
        s_PlayWallTicks = System::DateTime::TicksFromParts(2100, 1, 1, 12, 0, 0);
        m_PreviousWallClock = System::SetUtcClockSource(&PlayWallClock);
    }
    void TearDown() override
    {
        m_Stage.Stop();
        ResetControllerStatics();
        m_Delayed->RunAndClearAll();
        System::SetUtcClockSource(m_PreviousWallClock);
        AudioModelTest::TearDown();
        SetManagerInContext(kDelayedCallManagerSlot, nullptr);
        DestroySingleObject(m_Delayed);
        SetManagerInContext(kTimeManagerSlot, nullptr);
        DestroySingleObject(m_Time);
    }
    // A fresh stage (the previous one ended) and two frames, so the controller's clock runs above 0.
    void Stage(const std::vector<std::string>& ids, StageOptions options = {})
    {
        m_Stage.Stop();
        ResetControllerStatics();
        m_Stage.Start(ids, options);
        Frames(2);
        m_Log.Clear();
    }
    void Frame(uint32_t blocks = 1)
    {
        const double seconds = static_cast<double>(blocks * m_Stage.BlockLength()) / kStageRate;
        s_PlayWallTicks += static_cast<int64_t>(seconds * 10000000.0);
        m_Clock.Advance(seconds);
        m_Stage.MixBlocks(blocks);
        PlayerLoop();
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame();
    }
    // Frames until at least that many seconds of blocks went by.
    void Run(double seconds)
    {
        Frames(static_cast<int>(m_Stage.BlocksFor(seconds)));
    }
    Ref<SoundEntry> EntryOf(const char* id) { return AudioController::GetEntry(Str(id)); }
    Ref<OstrevanAudio::AudioObject> Play(const char* id) { return AudioController::Play(Str(id)); }

    SoundStage m_Stage;
    FakeLoopClock m_Clock;
    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Delayed = nullptr;
    System::UtcClockSource m_PreviousWallClock = nullptr;
};
} // namespace AudioToolkitTests
