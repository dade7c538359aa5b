#pragma once
// What the particle script tests share: the fixture that makes a game object with an engine particle
// system, as script code sees the object, and the log of the arguments script calls hand to the natives
// whose shorter overloads pass defaults (the binary's environment puts recorders in front of those
// natives, each forwarding to the native it stands before). Main thread.
#include "Modules/ParticleSystem/Public/ParticleSystem.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/ParticleSystem/ParticleSystem.h"

#include <string>
#include <vector>

namespace ParticleSystemScriptTests
{
class ParticleSystemScriptTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    ParticleSystemScriptTest() : ScriptAPIFixture({"QuarnEngine.ParticleSystemModule.dll"}) {}

    // A game object carrying an engine particle system, as script code sees the object.
    ScriptRuntime::Ref<QuarnEngine::GameObject> MakeEffect(::ParticleSystem*& system, const char* name = "Sparks")
    {
        GameObject& go = MakeGameObject(name);
        system = static_cast<::ParticleSystem*>(AddComponent(go, ::ParticleSystem::GetTypeStatic()));
        return WrapperOf<QuarnEngine::GameObject>(&go);
    }
};

// One line a recorded native call: its name and arguments ("Stop true 1").
inline std::vector<std::string>& NativeCalls()
{
    static std::vector<std::string> calls;
    return calls;
}

// Puts the recorders in front of the natives; after RegisterAllBindings.
void RecordDefaultedNatives();
} // namespace ParticleSystemScriptTests
