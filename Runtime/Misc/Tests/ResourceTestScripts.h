#pragma once
// Script classes of the built-in resource tests, the script side of the native test assets of module
// "Test" (ComponentTestClasses.h): registered into "QuarnEngine.TestModule.dll", where the scripting
// manager looks for that module's classes, from this header (Tests/Generated/ResourceTestScripts.cpp).
#include "ScriptAPI/Core/Object.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace QuarnEngine
{
class TestAsset : public Object
{
    SCRIPT_CLASS(TestAsset, Object)
};

class TestAssetUser : public Object
{
    SCRIPT_CLASS(TestAssetUser, Object)
};
} // namespace QuarnEngine

namespace ResourceTests
{
void RegisterResourceTestScripts();
} // namespace ResourceTests
