/*
 * Sends each write to both the cloud store and the player preferences and picks one of them for a
 * read by CloudAccountPresent. The two stores are not merged, so after a sign-in a read gives the
 * cloud's value even where the local one differs. Refresh sets the flag that steers this and, once
 * Init has run, is repeated when the receiver reports a changed identity.
 */
#include "Libraries/FileSystem/Cloud/CloudPrefs.h"

#include "Libraries/FileSystem/Cloud/CloudPluginBinding.h"
#include "Libraries/FileSystem/Cloud/CloudPluginReceiver.h"
#include "ScriptAPI/Core/PlayerPrefs.h"

namespace OstrevanFiles
{
using QuarnEngine::PlayerPrefs;

namespace CloudPrefsCpp
{
// Wraps Refresh because the notice handler takes a function without a result.
void OnIdentityChanged()
{
    CloudPrefs::Refresh();
}
} // namespace CloudPrefsCpp

bool CloudPrefs::Init()
{
    // Subscribes before the first read, so an identity change that follows the read is not missed.
    CloudPluginReceiver::add_IdentityChanged(CloudNoticeHandler::Static<&CloudPrefsCpp::OnIdentityChanged>());
    return Refresh();
}

bool CloudPrefs::Refresh()
{
    DocumentStoreAvailable = CloudPluginBinding::IsDocumentStoreAvailable();
    Ref<System::String> token = CloudPluginBinding::GetIdentityToken();
    // A null or an empty token means no account. The result is the flag inverted: with a token the
    // flag is true and Refresh returns false.
    CloudAccountPresent = !token.IsNull() && token->GetLength() > 0;
    return !CloudAccountPresent;
}

bool CloudPrefs::Synchronize()
{
    return CloudPluginBinding::SynchronizeKeyValueStore();
}

bool CloudPrefs::HasKey(Ref<System::String> key)
{
    return CloudAccountPresent ? CloudPluginBinding::HasKey(key) : PlayerPrefs::HasKey(key);
}

Ref<JsonList> CloudPrefs::GetAllKeys()
{
    return CloudAccountPresent ? CloudPluginBinding::GetAllKeys() : ScriptRuntime::New<JsonList>();
}

void CloudPrefs::DeleteKey(Ref<System::String> key)
{
    // Removed from both stores whatever the flag says; otherwise the key could come back once
    // reads switch stores.
    CloudPluginBinding::RemoveKey(key);
    PlayerPrefs::DeleteKey(key);
}

void CloudPrefs::DeleteAll()
{
    CloudPluginBinding::RemoveAllKeys();
    PlayerPrefs::DeleteAll();
}

void CloudPrefs::SetInt(Ref<System::String> key, int32_t value)
{
    CloudPluginBinding::SetInt(value, key);
    PlayerPrefs::SetInt(key, value);
}

int32_t CloudPrefs::GetInt(Ref<System::String> key)
{
    return CloudAccountPresent ? CloudPluginBinding::GetInt(key) : PlayerPrefs::GetInt(key, 0);
}

void CloudPrefs::SetFloat(Ref<System::String> key, float value)
{
    CloudPluginBinding::SetFloat(key, value);
    PlayerPrefs::SetFloat(key, value);
}

float CloudPrefs::GetFloat(Ref<System::String> key)
{
    return CloudAccountPresent ? CloudPluginBinding::GetFloat(key) : PlayerPrefs::GetFloat(key, 0.0f);
}

void CloudPrefs::SetString(Ref<System::String> key, Ref<System::String> value)
{
    // The binding takes the value first and the key second, as in SetInt, SetBool and
    // SetDictionary but not in SetFloat; both are strings here, so swapping them would still
    // compile.
    CloudPluginBinding::SetString(value, key);
    PlayerPrefs::SetString(key, value);
}

Ref<System::String> CloudPrefs::GetString(Ref<System::String> key)
{
    return CloudAccountPresent ? CloudPluginBinding::GetString(key) : PlayerPrefs::GetString(key, System::String::Empty());
}

void CloudPrefs::SetBool(Ref<System::String> key, bool value)
{
    CloudPluginBinding::SetBool(value, key);
    PlayerPrefs::SetInt(key, value ? 1 : 0);
}

bool CloudPrefs::GetBool(Ref<System::String> key)
{
    // Locally only a stored 1 reads as true; 0, a missing key or another number such as 2 gives
    // false.
    return CloudAccountPresent ? CloudPluginBinding::GetBool(key) : PlayerPrefs::GetInt(key, 0) == 1;
}

void CloudPrefs::SetDictionary(Ref<System::String> key, Ref<JsonDictionary> value)
{
    Ref<System::String> json = CloudPluginKit::Encode(value);
    CloudPluginBinding::SetDictionary(json, key);
    PlayerPrefs::SetString(key, json);
}

Ref<JsonDictionary> CloudPrefs::GetDictionary(Ref<System::String> key)
{
    if (CloudAccountPresent)
        return CloudPluginBinding::GetDictionary(key);
    return CloudPluginKit::DecodeDictionary(PlayerPrefs::GetString(key, System::String::Empty()));
}

void CloudPrefs::ResetForTests()
{
    DocumentStoreAvailable = false;
    CloudAccountPresent = false;
}
} // namespace OstrevanFiles
