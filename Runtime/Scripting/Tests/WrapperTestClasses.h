#pragma once
// Native classes of the wrapper tests: a stand-in for the engine's script behaviour type (named
// "MonoBehaviour", as the native type lookups ask for it; its script object is its own, so it never
// gets a generic wrapper) and a plain behaviour without a script class of its own. Both belong to
// module "Core", so the scripting manager looks their classes up in "QuarnEngine.CoreModule.dll".
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Scripting/Tests/ScriptingTestEnvironment.h"

namespace WrapperTests
{
class MonoBehaviour : public Behaviour
{
    QUARN_DECLARE_OBJECT(MonoBehaviour, Behaviour)
public:
    MonoBehaviour(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    bool CreatesOwnScriptObject() const override { return true; }
    void AddToManager() override {}
    void RemoveFromManager() override {}

protected:
    ~MonoBehaviour() override = default;
};

class PlainBehaviour : public Behaviour
{
    QUARN_DECLARE_OBJECT(PlainBehaviour, Behaviour)
public:
    PlainBehaviour(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    void AddToManager() override {}
    void RemoveFromManager() override {}

protected:
    ~PlainBehaviour() override = default;
};

// The classes above (the test environment, before the numbering).
void RegisterWrapperTestClasses();
} // namespace WrapperTests
