#pragma once
// The player preferences: the engine's persistent key-value store for integers, floats and strings,
// kept in the standard user defaults (StandIns/Foundation/UserDefaults.h). The three kinds stay
// apart: a value is read back only as the kind it was stored as (a float read as an integer gives
// the caller's default, and so on); settings-bundle booleans read as integers 0 and 1. Keys map to
// the store with every "@" turned into "_", so two keys that differ only there are one key.
// Threads: any thread; ordering is the user defaults' own.
#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Core/Containers/String.h"

#include <cstdint>

namespace PlayerPrefs
{
core::string KeyToPlatform(const char* key);

bool SetInt(const char* key, int32_t value);
bool SetFloat(const char* key, float value);
bool SetString(const char* key, const char* value);

int32_t GetInt(const char* key, int32_t defaultValue = 0);
float GetFloat(const char* key, float defaultValue = 0.0f);
core::string GetString(const char* key, const char* defaultValue = "");

bool HasKey(const char* key);
void DeleteKey(const char* key);
// Removes every key the user defaults list at the time of the call, one by one (keys that only the
// settings bundle defines stay readable: they are registration defaults, not stored values).
void DeleteAll();
// Called by the script API's DeleteAll before (false) and after (true) the deletion, so that keys
// the engine keeps for itself can be written back; the caller saves the store afterwards.
CallbackArray<bool>& GetDeleteAllCallbacks();
// Each call fetches the standard user defaults afresh; nothing is cached here. Setters never fail
// towards the caller. Values reach the disk on Sync (pause, resume, quit, the script API's Save).
//
// Writes the store to disk; false when that failed (logged; the previous file stays intact).
bool Sync();
} // namespace PlayerPrefs
