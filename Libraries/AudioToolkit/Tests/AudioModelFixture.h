/*
 * Runs each sound-model test between two resets of the controller's static state, so that no test
 * sees values left by another. SetUp brings up the base fixture and then clears the statics;
 * TearDown destroys the recorded controllers, clears the statics again and lets the base go last.
 * Tests build controllers through Controller(), which records them for that clean-up, and count
 * captured log entries with CountLogged.
 */
#pragma once
// The sound-model tests' fixture: the script faces of the core and audio modules, the controller's
// statics (clock, waiting list, track history, channels) and its singleton registry as a fresh process has them,
// and each controller made through it destroyed after the test.
#include "Libraries/AudioToolkit/Tests/SoundModelBuilder.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include <cstring>
#include <vector>

namespace AudioToolkitTests
{
using namespace AudioToolkitTestSupport;

class AudioModelTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    AudioModelTest()
        : ScriptAPIFixture({"QuarnEngine.AudioModule.dll", "Ostrevan.StandardScripts.dll", "Ostrevan.AudioToolkit.dll"})
    {
    }
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        ResetControllerStatics();
    }
    void TearDown() override
    {
        // The controllers go before the reset, so whatever their destruction writes into the
        // statics is wiped as well.
        for (const Ref<AudioController>& controller : m_Controllers)
            DestroyController(controller);
        m_Controllers.clear();
        ResetControllerStatics();
        ScriptAPIFixture::TearDown();
    }
    // A static added to the controller needs a line here too, or its value carries over from one
    // test to the next.
    static void ResetControllerStatics()
    {
        AudioController::clockTime = 0.0;
        AudioController::lastClockReading = -1.0;
        AudioController::clockDelta = -1.0;
        AudioController::waitingSupplementaries = Ref<AudioController::Controllers>();
        AudioController::trackHistory = Ref<System::Collections::Generic::List<int32_t>>();
        AudioController::trackListActive = false;
        AudioController::musicHandle = Ref<Ostrevan::PoolableReference<OstrevanAudio::AudioObject>>();
        AudioController::ambientHandle = Ref<Ostrevan::PoolableReference<OstrevanAudio::AudioObject>>();
        AudioController::musicAnchor = Ref<QuarnEngine::Transform>();
        AudioController::ambientAnchor = Ref<QuarnEngine::Transform>();
        Ostrevan::SingletonRegistry<AudioController>::instance = Ref<AudioController>();
        Ostrevan::SingletonRegistry<AudioController>::registrations = 0;
        Ostrevan::SingletonRegistry<AudioController>::announced = false;
    }
    Ref<AudioController> Controller(const char* name, std::vector<Ref<SoundCategory>> categories,
                                    ControllerOptions options = {})
    {
        Ref<AudioController> made = MakeController(name, std::move(categories), options);
        m_Controllers.push_back(made);
        return made;
    }
    // Counts entries of one type whose message contains the text anywhere, with case respected.
    // Tests pass an id with its quotes, so a longer word that contains it does not match.
    int CountLogged(LogType type, const char* containing = "") const
    {
        int count = 0;
        for (const CapturedLogEntry& entry : m_Log.GetEntries())
            if (entry.type == type && std::strstr(entry.message.c_str(), containing) != nullptr)
                ++count;
        return count;
    }

    // Holds only what Controller() made. A controller from a direct MakeController call has to be
    // destroyed by its test.
    std::vector<Ref<AudioController>> m_Controllers;
};
} // namespace AudioToolkitTests
