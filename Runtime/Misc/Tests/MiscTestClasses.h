#pragma once
// Every test class of this binary. Each test environment starts the object model with this list:
// only the first start registers classes, and the order in which environments run is not fixed.
#include "Runtime/Misc/Tests/ComponentTestClasses.h"
#include "Runtime/Misc/Tests/MiscScriptingManager.h"
#include "Runtime/Misc/Tests/PlayerLoopTestSupport.h"
#include "Runtime/Misc/PreloadManager/Tests/SceneLoadTestSupport.h"

inline void RegisterMiscTestClasses()
{
    RegisterComponentTestClasses();
    RegisterPlayerLoopTestClasses();
    RegisterSceneLoadTestClasses();
    RegisterMiscScriptingTestClasses();
}
