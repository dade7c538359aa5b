// The natives of the script class QuarnEngine.PlayerPrefs over the player preferences store: script
// strings in and out (a null key or value is the empty text), nothing cached. They raise nothing; the
// store never refuses a value. Any thread.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "PlatformDependent/PlatformServices/PlayerPrefs.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"

namespace PlayerPrefsBindingsCpp
{
core::string TextOf(ScriptingStringPtr text)
{
    return text != nullptr ? ScriptingStringToCoreString(text) : core::string();
}
} // namespace PlayerPrefsBindingsCpp

namespace PlayerPrefsBindings
{
using PlayerPrefsBindingsCpp::TextOf;

bool TrySetInt(ScriptingStringPtr key, int32_t value)
{
    return PlayerPrefs::SetInt(TextOf(key).c_str(), value);
}

bool TrySetFloat(ScriptingStringPtr key, float value)
{
    return PlayerPrefs::SetFloat(TextOf(key).c_str(), value);
}

bool TrySetSetString(ScriptingStringPtr key, ScriptingStringPtr value)
{
    return PlayerPrefs::SetString(TextOf(key).c_str(), TextOf(value).c_str());
}

int32_t GetInt(ScriptingStringPtr key, int32_t defaultValue)
{
    return PlayerPrefs::GetInt(TextOf(key).c_str(), defaultValue);
}

float GetFloat(ScriptingStringPtr key, float defaultValue)
{
    return PlayerPrefs::GetFloat(TextOf(key).c_str(), defaultValue);
}

// A null default gives the empty string, never null.
ScriptingStringPtr GetString(ScriptingStringPtr key, ScriptingStringPtr defaultValue)
{
    return ScriptingStringNew(PlayerPrefs::GetString(TextOf(key).c_str(), TextOf(defaultValue).c_str()).c_str());
}

bool HasKey(ScriptingStringPtr key)
{
    return PlayerPrefs::HasKey(TextOf(key).c_str());
}

void DeleteKey(ScriptingStringPtr key)
{
    PlayerPrefs::DeleteKey(TextOf(key).c_str());
}

// Every key of the application's defaults goes, also keys other code wrote, except those the
// delete-all hooks write back; then the store is written.
void DeleteAll()
{
    PlayerPrefs::GetDeleteAllCallbacks().Invoke(false);
    PlayerPrefs::DeleteAll();
    PlayerPrefs::GetDeleteAllCallbacks().Invoke(true);
    PlayerPrefs::Sync();
}

void Save()
{
    PlayerPrefs::Sync();
}
} // namespace PlayerPrefsBindings
