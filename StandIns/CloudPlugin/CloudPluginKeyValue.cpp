// The plugin's account and key-value calls over the settings and the store.
#include "StandIns/CloudPlugin/CloudPlugin.h"

#include "StandIns/CloudPlugin/CloudPluginState.h"

#include <cstdlib>
#include <optional>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace CloudPluginKeyValueCpp
{
using CloudPluginState::Argument;

// Keeps a stored empty text apart from a missing one: the first becomes an empty copy, the second
// null.
char* CopyOptional(const std::optional<std::string>& text)
{
    return text.has_value() ? CloudPluginState::CopyText(*text) : nullptr;
}
} // namespace CloudPluginKeyValueCpp

void CloudPluginFreeText(char* text)
{
    // Takes null as well, since free does nothing with it, so callers can pass on each getter's
    // result unchecked.
    std::free(text);
}

char* CloudPluginGetIdentityToken()
{
    CloudPluginState::RecordCall("GetIdentityToken");
    if (!CloudPluginState::HasAccount())
        return nullptr;
    return CloudPluginState::CopyText(CloudPluginState::Settings().identityToken);
}

bool CloudPluginWasCloudEnabledLastLaunch()
{
    CloudPluginState::RecordCall("WasCloudEnabledLastLaunch");
    return CloudPluginState::Settings().cloudEnabledLastLaunch;
}

bool CloudPluginSynchronizeKeyValueStore()
{
    CloudPluginState::RecordCall("SynchronizeKeyValueStore");
    // True does not mean the file was readable: an unreadable one leaves the store empty and still
    // gives true.
    return CloudPluginState::KeyValueStore().Reload();
}

void CloudPluginRemoveKey(const char* key)
{
    CloudPluginState::RecordCall("RemoveKey");
    CloudPluginState::KeyValueStore().Remove(CloudPluginKeyValueCpp::Argument(key));
}

bool CloudPluginHasKey(const char* key)
{
    CloudPluginState::RecordCall("HasKey");
    // True for a value of whatever type, so GetString can still give null for a key that is found
    // here.
    return CloudPluginState::KeyValueStore().HasKey(CloudPluginKeyValueCpp::Argument(key));
}

char* CloudPluginGetString(const char* key)
{
    CloudPluginState::RecordCall("GetString");
    return CloudPluginKeyValueCpp::CopyOptional(
        CloudPluginState::KeyValueStore().GetString(CloudPluginKeyValueCpp::Argument(key)));
}

char* CloudPluginGetAllKeys()
{
    CloudPluginState::RecordCall("GetAllKeys");
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartArray();
    // The writer escapes the keys, so one holding a quote still gives valid JSON. With no keys the
    // result is [].
    for (const std::string& key : CloudPluginState::KeyValueStore().Keys())
        writer.String(key.c_str(), static_cast<rapidjson::SizeType>(key.size()));
    writer.EndArray();
    // Copied because the text belongs to buffer, which is gone at the return.
    return CloudPluginState::CopyText(std::string_view(buffer.GetString(), buffer.GetSize()));
}

void CloudPluginRemoveAllKeys()
{
    CloudPluginState::RecordCall("RemoveAllKeys");
    CloudPluginState::KeyValueStore().RemoveAll();
    // Reads back what is now on disk. If the write in RemoveAll failed, the previous file is still
    // there and its keys return to memory.
    CloudPluginState::KeyValueStore().Reload();
}

// The value comes before the key here, the reverse of the store's own order. A null value is
// stored as an empty text; it does not remove the key.
void CloudPluginSetString(const char* value, const char* key)
{
    CloudPluginState::RecordCall("SetString");
    CloudPluginState::KeyValueStore().SetString(CloudPluginKeyValueCpp::Argument(key),
                                                CloudPluginKeyValueCpp::Argument(value));
}

char* CloudPluginGetDictionary(const char* key)
{
    CloudPluginState::RecordCall("GetDictionary");
    return CloudPluginKeyValueCpp::CopyOptional(
        CloudPluginState::KeyValueStore().GetDictionary(CloudPluginKeyValueCpp::Argument(key)));
}

void CloudPluginSetDictionary(const char* json, const char* key)
{
    CloudPluginState::RecordCall("SetDictionary");
    // The store's answer is dropped, so the caller is not told of refused text; the key then keeps
    // its former value.
    CloudPluginState::KeyValueStore().SetDictionary(CloudPluginKeyValueCpp::Argument(key),
                                                    CloudPluginKeyValueCpp::Argument(json));
}

double CloudPluginGetDouble(const char* key)
{
    CloudPluginState::RecordCall("GetDouble");
    // 0 may also mean a missing key or a value that is no number; HasKey tells a missing key
    // apart.
    return CloudPluginState::KeyValueStore().GetDouble(CloudPluginKeyValueCpp::Argument(key));
}

// The key comes first here, unlike in SetInt, SetBool and SetString.
void CloudPluginSetDouble(const char* key, double value)
{
    CloudPluginState::RecordCall("SetDouble");
    CloudPluginState::KeyValueStore().SetDouble(CloudPluginKeyValueCpp::Argument(key), value);
}

int32_t CloudPluginGetInt(const char* key)
{
    CloudPluginState::RecordCall("GetInt");
    // A stored 2.9 gives 2, and a number beyond the int32_t range gives the nearest limit.
    return CloudPluginState::KeyValueStore().GetInt(CloudPluginKeyValueCpp::Argument(key));
}

void CloudPluginSetInt(int32_t value, const char* key)
{
    CloudPluginState::RecordCall("SetInt");
    CloudPluginState::KeyValueStore().SetInt(CloudPluginKeyValueCpp::Argument(key), value);
}

bool CloudPluginGetBool(const char* key)
{
    CloudPluginState::RecordCall("GetBool");
    // Follows the number rule, so a stored 0.5 is true and the text "true" is false.
    return CloudPluginState::KeyValueStore().GetBool(CloudPluginKeyValueCpp::Argument(key));
}

void CloudPluginSetBool(bool value, const char* key)
{
    CloudPluginState::RecordCall("SetBool");
    // Stored as a JSON bool, which GetInt and GetDouble read as 1 or 0 and GetString answers with
    // null.
    CloudPluginState::KeyValueStore().SetBool(CloudPluginKeyValueCpp::Argument(key), value);
}
