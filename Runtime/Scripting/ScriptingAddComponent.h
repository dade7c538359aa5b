#pragma once
// GameObject.AddComponent(type) from script code: a script behaviour class becomes a script
// component bound to it (its runtime script made when it has none), an engine class becomes a
// component of the native type of the same name. Refusals are logged against the game object and
// give null; nothing is raised.
//
// Threads: main thread.
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

class GameObject;

// The added component's wrapper, or null after a logged message.
ScriptingObjectPtr MonoAddComponentWithType(GameObject& gameObject, ScriptingSystemTypePtr type);
