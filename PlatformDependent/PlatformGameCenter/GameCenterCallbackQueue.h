#pragma once
// How the game-service layer's results reach script code: every result is a static method of the
// script class GameCenterPlatform, found by name when it is called. Some are called at once from the
// kit's completion (InvokeGameCenterPlatformMethod); the final notifications are queued and delivered
// one a frame, oldest first, by DeliverNextGameCenterCallback, which the game service module installs
// as the player-loop step "PostLateUpdate/ExecuteGameCenterCallbacks". A queued callback object stays
// held by a strong handle until its entry is delivered; it is passed as the first argument. A queued
// text is kept as engine text and made a script string when delivered, so it outlives the frame it was
// queued in. The queue is guarded by one recursive mutex: any thread may queue, and a script method
// that queues again during a delivery does not block. Exceptions of the script methods are dropped
// without a log entry; the entry is still removed.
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
