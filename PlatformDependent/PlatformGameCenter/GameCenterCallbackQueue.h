#pragma once
// How the game-service layer's results reach script code: static methods of the script class
// GameCenterPlatform, found by name. Some are called at once from the kit's completion
// (InvokeGameCenterPlatformMethod); final notifications are queued and delivered one a frame, oldest first,
// by DeliverNextGameCenterCallback (the step "PostLateUpdate/ExecuteGameCenterCallbacks"). A queued callback
// stays held by a strong handle until delivered; a queued text stays engine text until delivery, so it
// outlives its frame. One recursive mutex guards the queue: any thread may queue, and a delivery that queues
// again does not block. A script method's exception is dropped without a log entry; its entry is removed.
#include "Runtime/Scripting/ScriptingArguments.h"
#include "Runtime/ScriptingTypes/ScriptingGCHandle.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// Calls GameCenterPlatform's static method of that name with the arguments, attached to the script
// runtime's root domain; nothing without a host or a method of that name.
void InvokeGameCenterPlatformMethod(const char* method, const ScriptingArguments& arguments);
// The same on the object's own method of that name (the leaderboard loader's setters).
void InvokeGameCenterObjectMethod(ScriptingObjectPtr target, const char* method, const ScriptingArguments& arguments);

// The queue's four forms; each entry owns the callback handle it is given.
// (int32 result, text or none) without a callback.
void QueueGameCenterCallback(const char* method, int32_t result, std::optional<std::string> text);
// The callback only.
void QueueGameCenterCallback(const char* method, ScriptingGCHandle callback);
// (int32 result) without a callback.
void QueueGameCenterCallback(const char* method, int32_t result);
// The callback and an int32 result.
void QueueGameCenterCallback(const char* method, ScriptingGCHandle callback, int32_t result);

// Delivers the oldest entry, if any, and releases its handle. Once a frame.
void DeliverNextGameCenterCallback();
size_t GetGameCenterCallbackQueueLength();
// Drops every entry, releasing its handle (the module's clean-up).
void ClearGameCenterCallbackQueue();

// A strong handle on a script callback object (none for null).
ScriptingGCHandle HoldGameCenterCallback(ScriptingObjectPtr callback);
