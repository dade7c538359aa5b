#pragma once
// User script classes of the wrapper tests ("Game.dll", Tests/Generated/WrapperTestGameScripts.cpp):
// a script component, a script-defined asset, and a script component named like an engine class.
#include "Runtime/Scripting/Tests/WrapperTestEngineScripts.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Game
{
class Steering : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(Steering, QuarnEngine::MonoBehaviour)
};

class BridgeDesign : public QuarnEngine::ScriptableObject
{
    SCRIPT_CLASS(BridgeDesign, QuarnEngine::ScriptableObject)
};

class Transform : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(Transform, QuarnEngine::MonoBehaviour)
};
} // namespace Game

namespace WrapperTests
{
void RegisterWrapperTestGameScripts();
} // namespace WrapperTests
