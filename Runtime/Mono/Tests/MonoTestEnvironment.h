#pragma once
// Shared set-up of the script-component tests: the object model and the script runtime start once per
// test binary, with the core script module and the test scripts ("MonoTests.dll"). Each test gets a
// time manager on a clock it steps, a delayed-call manager and a script manager that loads the test
// assemblies, and runs whole player-loop frames; it ends by destroying what it made and the managers.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/Tests/MonoTestScripts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class DelayedCallManager;
class MonoManager;
class TimeManager;

namespace MonoTests
{
class MonoFixture : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A game object with a transform, activated when asked.
    GameObject* MakeGameObject(const char* name, bool active = true);
    // Adds a script component of the class; fails the test when refused.
    ::MonoBehaviour* AddScript(GameObject& gameObject, ScriptingClassPtr klass);
    template <class T> ::MonoBehaviour* AddScript(GameObject& gameObject)
    {
        return AddScript(gameObject, T::StaticClass());
    }
    template <class T> T* InstanceOf(::MonoBehaviour* behaviour)
    {
        return static_cast<T*>(behaviour->GetInstance());
    }
    // One player-loop frame, one frame period (1/30 s) later on the engine clock; Record's frame counts up.
    void RunFrame();
    void RunFrames(int count);
    // Every read of the engine clock moves it on by `seconds` (0 again after the test).
    void SetClockAdvancePerRead(double seconds);
    // Events recorded in that frame, in order, without their frame prefix.
    std::vector<std::string> EventsOfFrame(int frame) const;
    std::vector<std::string> EventsWithout(const std::vector<std::string>& events, const char* filter) const;

    LogCapture m_Log;
    std::vector<int32_t> m_Made;
    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Delayed = nullptr;
    MonoManager* m_ScriptManager = nullptr;
};
} // namespace MonoTests
