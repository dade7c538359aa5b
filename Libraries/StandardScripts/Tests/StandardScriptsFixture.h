#pragma once
// The library's tests build scenes in code over the script API fixture, with the library's image and the
// test behaviours' ("StandardScriptsTests.dll") among the script manager's assemblies, and step whole
// player-loop frames under a clock the test moves. What a test made (and the initialisation runner) is
// destroyed after it.
#include "Libraries/StandardScripts/Tests/StandardScriptsTestScripts.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Misc/Tests/FakeLoopClock.h"
#include "Runtime/Misc/Tests/LoopTestManagers.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"

#include <string>
#include <vector>

namespace StandardScriptsTests
{
class StandardScriptsFixture : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    StandardScriptsFixture();
    // With these feature-module images listed too ("QuarnEngine.<Module>Module.dll").
    explicit StandardScriptsFixture(std::vector<const char*> featureModules);
    void SetUp() override;
    void TearDown() override;

public:
    // A game object made by script code (under parent when given), active unless asked.
    Ref<QuarnEngine::GameObject> Make(const char* name, Ref<QuarnEngine::GameObject> parent = {}, bool active = true);
    // A recorder with that initialisation on a new active object (its field set before its first enable).
    template <class T = LifeRecorder> Ref<T> MakeRecorder(const char* name, int32_t kind = LifeRecorder::kNothing)
    {
        Ref<QuarnEngine::GameObject> go = Make(name, {}, false);
        Ref<T> recorder = go->AddComponent<T>();
        recorder->m_Kind = kind;
        recorder->m_Gate = ScriptRuntime::New<Ostrevan::Signal>();
        go->SetActive(true);
        return recorder;
    }
    // One player-loop frame, one frame period later.
    void RunFrame();
    // The events recorded since the last call, then forgotten.
    std::vector<std::string> TakeEvents();
    int CountLogged(const char* text) const;

    FakeLoopClock m_Clock;
    LoopTestManagers m_LoopManagers;
    std::vector<Ref<QuarnEngine::GameObject>> m_Objects;
};
} // namespace StandardScriptsTests
