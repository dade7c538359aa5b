/*
 * Maps typed preference calls onto the standard user defaults. Each access by key first passes the
 * key through KeyToPlatform, so reads, writes and deletions agree on the stored name. The getters
 * fetch a tagged value and check its type before converting it, falling back to the caller's
 * default on a missing key or a mismatch.
 */
#include "PlatformDependent/PlatformServices/PlayerPrefs.h"

#include "Runtime/Utilities/dynamic_array.h"
#include "StandIns/Foundation/UserDefaults.h"

#include <cstring>

namespace PlayerPrefsCpp
{
// The number type codes an integer read accepts: the signed and unsigned char, short, int, long
// and long long codes (a settings-bundle boolean is a char).
bool IsIntegerTypeCode(char code)
{
    // strchr also finds the string's terminator, so without the zero test a value with no type
    // code would pass as an integer.
    return code != 0 && strchr("cCiIsSlLqQ", code) != nullptr;
}

bool IsRealTypeCode(char code)
{
    return code == 'f' || code == 'd';
}
} // namespace PlayerPrefsCpp

// A null key becomes the empty key. "a@b" and "a_b" both give "a_b", so writing one overwrites the
// other.
core::string PlayerPrefs::KeyToPlatform(const char* key)
{
    core::string platformKey(key != nullptr ? key : "", kMemUtility);
    for (size_t i = 0; i < platformKey.size(); ++i)
    {
        if (platformKey[i] == '@')
            platformKey[i] = '_';
    }
    return platformKey;
}

bool PlayerPrefs::SetInt(const char* key, int32_t value)
{
    StandardUserDefaults().SetInteger(KeyToPlatform(key).c_str(), static_cast<int64_t>(value));
    return true;
}

bool PlayerPrefs::SetFloat(const char* key, float value)
{
    StandardUserDefaults().SetFloat(KeyToPlatform(key).c_str(), value);
    return true;
}

// A null value is stored as an empty string; it does not remove the key.
bool PlayerPrefs::SetString(const char* key, const char* value)
{
    const char* text = value != nullptr ? value : "";
    StandardUserDefaults().SetString(KeyToPlatform(key).c_str(), text, strlen(text));
    return true;
}

// Wider stored integers are cut down, not clamped: 4294967301 (2^32 + 5) reads as 5.
int32_t PlayerPrefs::GetInt(const char* key, int32_t defaultValue)
{
    DefaultsValue value;
    if (!StandardUserDefaults().GetValue(KeyToPlatform(key).c_str(), value) ||
        !PlayerPrefsCpp::IsIntegerTypeCode(value.GetTypeCode()))
        return defaultValue;
    // The number's 32-bit int value: the low 32 bits, as the platform's intValue gives.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value.integer)));
}

// Accepts doubles as well as floats, because real numbers from the settings bundle are registered
// as doubles.
float PlayerPrefs::GetFloat(const char* key, float defaultValue)
{
    DefaultsValue value;
    if (!StandardUserDefaults().GetValue(KeyToPlatform(key).c_str(), value) ||
        !PlayerPrefsCpp::IsRealTypeCode(value.GetTypeCode()))
        return defaultValue;
    return value.GetFloat32();
}

core::string PlayerPrefs::GetString(const char* key, const char* defaultValue)
{
    DefaultsValue value;
    if (!StandardUserDefaults().GetValue(KeyToPlatform(key).c_str(), value) || value.kind != DefaultsValueKind::String)
        return core::string(defaultValue != nullptr ? defaultValue : "", kMemUtility);
    return core::string(value.text.c_str(), value.text.size(), kMemUtility);
}

// Any kind of value counts, so this can be true for a key whose typed getters all return their
// defaults, such as one registered from an array.
bool PlayerPrefs::HasKey(const char* key)
{
    DefaultsValue value;
    return StandardUserDefaults().GetValue(KeyToPlatform(key).c_str(), value);
}

void PlayerPrefs::DeleteKey(const char* key)
{
    StandardUserDefaults().RemoveValue(KeyToPlatform(key).c_str());
}

void PlayerPrefs::DeleteAll()
{
    UserDefaults& defaults = StandardUserDefaults();
    dynamic_array<core::string> keys(kMemTempAlloc);
    // The keys are copied out first, so removing values does not disturb the list being walked.
    // They are already in stored form and skip KeyToPlatform.
    defaults.CopyKeys(keys);
    for (const core::string& key : keys)
        defaults.RemoveValue(key);
}

bool PlayerPrefs::Sync()
{
    return StandardUserDefaults().Synchronize();
}

CallbackArray<bool>& PlayerPrefs::GetDeleteAllCallbacks()
{
    // DeleteAll itself does not run these callbacks; that is left to its caller.
    static CallbackArray<bool> s_Callbacks;
    return s_Callbacks;
}
