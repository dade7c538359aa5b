#pragma once
// The scripting manager of this binary's tests that need script classes (the script manager
// object's place in slot 5): started over the engine's main assembly, its core module and the test
// module "QuarnEngine.TestModule.dll", whose classes stand for the native test classes of module "Test".
#include "Runtime/Scripting/ScriptingManager.h"

class MiscTestScriptingManager : public ScriptingManager
{
    QUARN_DECLARE_OBJECT(MiscTestScriptingManager, ScriptingManager)
public:
    MiscTestScriptingManager(MemLabelId label, ObjectCreationMode mode) : ScriptingManager(label, mode) {}

protected:
    ~MiscTestScriptingManager() override = default;
};

// Registers the class above (the test environment, before the numbering).
void RegisterMiscScriptingTestClasses();
// Starts the script runtime and registers the script modules once, then a manager in slot 5 over
// them. Destroy it with DestroySingleObject.
MiscTestScriptingManager* StartMiscScriptingManager();
