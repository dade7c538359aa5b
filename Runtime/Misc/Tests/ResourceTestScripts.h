#pragma once
// Script classes of the built-in resource tests, standing for the script side of the native test
// assets (ComponentTestClasses.h): registered into "QuarnEngine.CoreModule.dll" from this header
// (Tests/Generated/ResourceTestScripts.cpp), beside the script API's QuarnEngine.Object.
#include "ScriptAPI/Object.h"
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
