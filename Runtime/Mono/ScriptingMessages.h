#pragma once
// GameObject.SendMessage and BroadcastMessage from script code: a method by name, with one argument
// (or none), on the script components of one game object or of a whole hierarchy. No receiver is
// required and none missing is reported; the options argument of the script API has no effect.
//
// Threads: main thread.
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

#include <cstdint>

class GameObject;
namespace LazyScriptCache
{
class NameLookup;
}

namespace Scripting
{
// False at once (and silently) for a game object that is not active in the hierarchy. Warns while
// messages are disallowed (during Awake of loaded objects) but sends anyway. Walks the component list
// by index, re-read at every step, so components a receiver adds are visited too; a receiver that
// destroys the game object ends the walk. Whether any method was called.
bool SendScriptingMessage(GameObject& gameObject, const char* methodName, ScriptingObjectPtr value, int32_t options);
// The same through a look-up the caller keeps: a message sent every frame to many objects hashes its
// name once, not at every send.
bool SendScriptingMessage(GameObject& gameObject, LazyScriptCache::NameLookup& lookup, ScriptingObjectPtr value);
// Sends to the game object, then to the game objects of its direct children, recursively; the
// children are taken after the object's own delivery, and a child destroyed on the way is skipped.
bool BroadcastScriptingMessage(GameObject& gameObject, const char* methodName, ScriptingObjectPtr value,
                               int32_t options);
} // namespace Scripting
