/*
 * Wraps two engine calls for the restart code: one logs a UTF-8 text, the other finds the game
 * objects.
 */
#pragma once
// The restarts' shared steps, for LevelRestarter and the reset triggers. Main thread.
#include "Libraries/Diagnostics/DebugGui/DebugGuiScale.h"
#include "Libraries/Diagnostics/DebugGui/DebugGuiStyles.h"
#include "Libraries/StandardScripts/Routines/RoutineHandle.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/SceneManager.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/IMGUI/GUI.h"

#include <string>

namespace Brenvik::RestartDetail
{
using ScriptRuntime::Ref;
using QuarnEngine::GameObject;
using QuarnEngine::Object;

// Debug::Log takes an object, so the text first becomes a managed string.
inline void LogInfo(const std::string& text)
{
    QuarnEngine::Debug::Log(Ref<System::Object>(System::String::FromUtf8(text)));
}

// The search is for GameObject, but the elements are typed Object, so a caller that needs
// GameObject members has to cast.
inline Ref<System::Array<Object>> AllGameObjects()
{
    return Object::FindObjectsOfType(ScriptRuntime::TypeOf<GameObject>());
}
} // namespace Brenvik::RestartDetail
