/*
 * Passes script calls on to the cloud plugin's C functions in two layers. A guarded call asks
 * IsCloudPlatform and, on a matching platform, goes on to its Raw twin, which converts the
 * arguments with Text, calls the plugin and takes returned texts over with Taken. JSON texts also
 * pass through CloudPluginKit on their way back. Nothing is cached here, so each guarded call
 * checks the platform again and each Raw call reaches the plugin.
 */
#include "Libraries/FileSystem/Cloud/CloudPluginBinding.h"

#include "ScriptAPI/Core/Application.h"
#include "StandIns/CloudPlugin/CloudPlugin.h"

#include <string>

namespace OstrevanFiles
{
namespace CloudPluginBindingCpp
{
// Compared with the engine's platform value as a plain integer in IsCloudPlatform, the single test
// behind the guarded calls.
constexpr int32_t kHandheldPlayer = 8;
constexpr int32_t kTvPlayer = 31;

// A text argument's UTF-8 copy for the length of one plugin call (null stays null).
class Text
{
public:
    // Null is remembered apart from the text, so that an empty string reaches the plugin as a
    // pointer to "" and a null one as a null pointer.
    explicit Text(const Ref<System::String>& text) : m_IsNull(text.IsNull())
    {
        if (!m_IsNull)
            m_Utf8 = text->ToUtf8();
    }
    // The pointer belongs to this object. A temporary Text in an argument list lives until the
    // whole call expression ends, so the pointer holds during the plugin call but not after it.
    operator const char*() const { return m_IsNull ? nullptr : m_Utf8.c_str(); }

private:
    std::string m_Utf8;
    bool m_IsNull;
};

// A text the plugin handed back, copied; the plugin's copy is released.
Ref<System::String> Taken(char* text)
{
    // No text stays null and does not become an empty string, so callers can tell the two apart.
    if (text == nullptr)
        return Ref<System::String>();
    // The copy has to be made before the release, since the plugin's buffer may not be read
    // afterwards. Taken owns the pointer it is given, so a returned text must pass through it
    // exactly once.
    Ref<System::String> copy = System::String::FromUtf8(text);
    CloudPluginFreeText(text);
    return copy;
}
} // namespace CloudPluginBindingCpp

using CloudPluginBindingCpp::Taken;
using CloudPluginBindingCpp::Text;

bool CloudPluginBinding::IsCloudPlatform()
{
    const int32_t platform = static_cast<int32_t>(QuarnEngine::Application::get_platform());
    return platform == CloudPluginBindingCpp::kHandheldPlayer || platform == CloudPluginBindingCpp::kTvPlayer;
}

Ref<System::String> CloudPluginBinding::RawGetIdentityToken()
{
    Ref<System::String> token = Taken(CloudPluginGetIdentityToken());
    // Without a token there are no characters to view, so null is handed on before the loop.
    if (token.IsNull())
        return token;
    std::u16string kept;
    // "<ab12 cd34>" becomes "ab12cd34"; the other characters keep their order and case.
    for (char16_t c : token->View())
        if (c != u'<' && c != u'>' && c != u' ')
            kept += c;
    return System::String::New(kept);
}

bool CloudPluginBinding::RawWasCloudEnabledLastLaunch()
{
    return CloudPluginWasCloudEnabledLastLaunch();
}

bool CloudPluginBinding::RawSynchronizeKeyValueStore()
{
    return CloudPluginSynchronizeKeyValueStore();
}

void CloudPluginBinding::RawRemoveKey(Ref<System::String> key)
{
    CloudPluginRemoveKey(Text(key));
}

bool CloudPluginBinding::RawHasKey(Ref<System::String> key)
{
    return CloudPluginHasKey(Text(key));
}

Ref<System::String> CloudPluginBinding::RawGetString(Ref<System::String> key)
{
    return Taken(CloudPluginGetString(Text(key)));
}

Ref<JsonList> CloudPluginBinding::RawGetAllKeys()
{
    // Taken releases the plugin's text before the decoding starts, so the list does not depend on
    // plugin memory. A text whose root is not a list gives null.
    return CloudPluginKit::DecodeList(Taken(CloudPluginGetAllKeys()));
}

void CloudPluginBinding::RawRemoveAllKeys()
{
    CloudPluginRemoveAllKeys();
}

void CloudPluginBinding::RawSetString(Ref<System::String> value, Ref<System::String> key)
{
    // Value comes before key here and in the other setters, except RawSetFloat. Both arguments are
    // texts, so swapping them would still compile.
    CloudPluginSetString(Text(value), Text(key));
}

Ref<JsonDictionary> CloudPluginBinding::RawGetDictionary(Ref<System::String> key)
{
    // Decoded like the key list: null when the root of the JSON is not a dictionary.
    return CloudPluginKit::DecodeDictionary(Taken(CloudPluginGetDictionary(Text(key))));
}

void CloudPluginBinding::RawSetDictionary(Ref<System::String> json, Ref<System::String> key)
{
    CloudPluginSetDictionary(Text(json), Text(key));
}

float CloudPluginBinding::RawGetFloat(Ref<System::String> key)
{
    // The plugin works in double. A float widened by RawSetFloat narrows back to the same float,
    // while a double with more digits is rounded here.
    return static_cast<float>(CloudPluginGetDouble(Text(key)));
}

void CloudPluginBinding::RawSetFloat(Ref<System::String> key, float value)
{
    // Key comes before value, unlike in the other setters; the value widens to double without
    // loss.
    CloudPluginSetDouble(Text(key), value);
}

int32_t CloudPluginBinding::RawGetInt(Ref<System::String> key)
{
    return CloudPluginGetInt(Text(key));
}

void CloudPluginBinding::RawSetInt(int32_t value, Ref<System::String> key)
{
    CloudPluginSetInt(value, Text(key));
}

bool CloudPluginBinding::RawGetBool(Ref<System::String> key)
{
    return CloudPluginGetBool(Text(key));
}

void CloudPluginBinding::RawSetBool(bool value, Ref<System::String> key)
{
    CloudPluginSetBool(value, Text(key));
}

bool CloudPluginBinding::RawIsDocumentStoreAvailable()
{
    return CloudPluginIsDocumentStoreAvailable();
}

Ref<System::String> CloudPluginBinding::RawGetCloudDocumentsPath()
{
    return Taken(CloudPluginGetCloudDocumentsPath());
}

Ref<System::String> CloudPluginBinding::RawGetContainerPath(Ref<System::String> containerIdentifier)
{
    return Taken(CloudPluginGetContainerPath(Text(containerIdentifier)));
}

bool CloudPluginBinding::RawIsFileInCloud(Ref<System::String> fileName)
{
    return CloudPluginIsFileInCloud(Text(fileName));
}

bool CloudPluginBinding::RawIsFileDownloaded(Ref<System::String> fileName)
{
    return CloudPluginIsFileDownloaded(Text(fileName));
}

bool CloudPluginBinding::RawAddFileToCloud(Ref<System::String> fileName)
{
    return CloudPluginAddFileToCloud(Text(fileName));
}

void CloudPluginBinding::RawEvictFile(Ref<System::String> fileName)
{
    CloudPluginEvictFile(Text(fileName));
}

Ref<System::String> CloudPluginBinding::RawGetLocalDocumentsPath()
{
    return Taken(CloudPluginGetLocalDocumentsPath());
}

bool CloudPluginBinding::RawAreCloudCredentialsValid()
{
    return CloudPluginAreCloudCredentialsValid();
}

bool CloudPluginBinding::RawSelectDatabase(Ref<System::String> containerIdentifier, bool usePrivateDatabase)
{
    return CloudPluginSelectDatabase(Text(containerIdentifier), usePrivateDatabase);
}

void CloudPluginBinding::RawSaveRecord(Ref<System::String> recordType, Ref<System::String> recordId, Ref<System::String> title, Ref<System::String> filePath)
{
    // The four Text temporaries stay alive together until the plugin returns. Nothing comes back,
    // so the caller cannot tell from this call whether the record was saved.
    CloudPluginSaveRecord(Text(recordType), Text(recordId), Text(title), Text(filePath));
}

void CloudPluginBinding::RawFetchRecord(Ref<System::String> recordType, Ref<System::String> recordId)
{
    // Only starts the request as far as the caller sees: no record is returned from here.
    CloudPluginFetchRecord(Text(recordType), Text(recordId));
}

void CloudPluginBinding::RawUpdateRecord(Ref<System::String> recordType, Ref<System::String> recordId, Ref<System::String> title, Ref<System::String> filePath)
{
    CloudPluginUpdateRecord(Text(recordType), Text(recordId), Text(title), Text(filePath));
}

void CloudPluginBinding::RawDeleteRecord(Ref<System::String> recordId)
{
    CloudPluginDeleteRecord(Text(recordId));
}

Ref<System::String> CloudPluginBinding::GetIdentityToken()
{
    if (!IsCloudPlatform())
        return System::String::Empty();
    // Null can still come back on a cloud platform, whereas other platforms give an empty text, so
    // callers have to allow for both.
    return RawGetIdentityToken();
}

bool CloudPluginBinding::WasCloudEnabledLastLaunch()
{
    if (!IsCloudPlatform())
        return false;
    return RawWasCloudEnabledLastLaunch();
}

bool CloudPluginBinding::SynchronizeKeyValueStore()
{
    if (!IsCloudPlatform())
        return false;
    // CloudFolder calls this on every pause and resume once its folder is found, and ignores the
    // result.
    return RawSynchronizeKeyValueStore();
}

void CloudPluginBinding::RemoveKey(Ref<System::String> key)
{
    if (IsCloudPlatform())
        RawRemoveKey(key);
}

bool CloudPluginBinding::HasKey(Ref<System::String> key)
{
    if (!IsCloudPlatform())
        return false;
    return RawHasKey(key);
}

Ref<System::String> CloudPluginBinding::GetString(Ref<System::String> key)
{
    // Empty here means that there is no cloud platform; on one, a null from the plugin is passed
    // on as null.
    if (!IsCloudPlatform())
        return System::String::Empty();
    return RawGetString(key);
}

Ref<JsonList> CloudPluginBinding::GetAllKeys()
{
    // A new list for each call, so a caller may change it without affecting another. The Raw call
    // can give null instead, which callers need to check.
    if (!IsCloudPlatform())
        return ScriptRuntime::New<JsonList>();
    return RawGetAllKeys();
}

void CloudPluginBinding::RemoveAllKeys()
{
    if (IsCloudPlatform())
        RawRemoveAllKeys();
}

void CloudPluginBinding::SetString(Ref<System::String> value, Ref<System::String> key)
{
    if (IsCloudPlatform())
        RawSetString(value, key);
}

Ref<JsonDictionary> CloudPluginBinding::GetDictionary(Ref<System::String> key)
{
    // As with GetAllKeys, a fresh empty dictionary here, but possibly null from the Raw call.
    if (!IsCloudPlatform())
        return ScriptRuntime::New<JsonDictionary>();
    return RawGetDictionary(key);
}

void CloudPluginBinding::SetDictionary(Ref<System::String> json, Ref<System::String> key)
{
    if (IsCloudPlatform())
        RawSetDictionary(json, key);
}

float CloudPluginBinding::GetFloat(Ref<System::String> key)
{
    if (!IsCloudPlatform())
        return 0.0f;
    return RawGetFloat(key);
}

void CloudPluginBinding::SetFloat(Ref<System::String> key, float value)
{
    if (IsCloudPlatform())
        RawSetFloat(key, value);
}

int32_t CloudPluginBinding::GetInt(Ref<System::String> key)
{
    // This 0 looks the same as a stored 0; HasKey, which is false off the cloud platforms, tells
    // whether a value exists.
    if (!IsCloudPlatform())
        return 0;
    return RawGetInt(key);
}

void CloudPluginBinding::SetInt(int32_t value, Ref<System::String> key)
{
    if (IsCloudPlatform())
        RawSetInt(value, key);
}

bool CloudPluginBinding::GetBool(Ref<System::String> key)
{
    if (!IsCloudPlatform())
        return false;
    return RawGetBool(key);
}

void CloudPluginBinding::SetBool(bool value, Ref<System::String> key)
{
    if (IsCloudPlatform())
        RawSetBool(value, key);
}

bool CloudPluginBinding::IsDocumentStoreAvailable()
{
    // This false is what makes CloudFolder report the cloud as unavailable on other platforms,
    // even if a folder path was set.
    if (!IsCloudPlatform())
        return false;
    return RawIsDocumentStoreAvailable();
}

Ref<System::String> CloudPluginBinding::GetCloudDocumentsPath()
{
    // CloudFolder reads the empty text as having no cloud folder and leaves its folder unresolved.
    if (!IsCloudPlatform())
        return System::String::Empty();
    return RawGetCloudDocumentsPath();
}

Ref<System::String> CloudPluginBinding::GetContainerPath(Ref<System::String> containerIdentifier)
{
    if (!IsCloudPlatform())
        return System::String::Empty();
    return RawGetContainerPath(containerIdentifier);
}

bool CloudPluginBinding::IsFileInCloud(Ref<System::String> fileName)
{
    if (!IsCloudPlatform())
        return false;
    return RawIsFileInCloud(fileName);
}

bool CloudPluginBinding::IsFileDownloaded(Ref<System::String> fileName)
{
    // CloudFolder's DownloadFile polls this once per frame, so on a cloud platform each waiting
    // frame costs a plugin call.
    if (!IsCloudPlatform())
        return false;
    return RawIsFileDownloaded(fileName);
}

bool CloudPluginBinding::AddFileToCloud(Ref<System::String> fileName)
{
    if (!IsCloudPlatform())
        return false;
    return RawAddFileToCloud(fileName);
}

void CloudPluginBinding::EvictFile(Ref<System::String> fileName)
{
    if (IsCloudPlatform())
        RawEvictFile(fileName);
}

Ref<System::String> CloudPluginBinding::GetLocalDocumentsPath()
{
    if (!IsCloudPlatform())
        return System::String::Empty();
    return RawGetLocalDocumentsPath();
}

bool CloudPluginBinding::AreCloudCredentialsValid()
{
    if (!IsCloudPlatform())
        return false;
    return RawAreCloudCredentialsValid();
}

bool CloudPluginBinding::SelectDatabase(Ref<System::String> containerIdentifier, bool usePrivateDatabase)
{
    // False covers both a platform without the plugin and a selection that the plugin answers with
    // false.
    if (!IsCloudPlatform())
        return false;
    return RawSelectDatabase(containerIdentifier, usePrivateDatabase);
}

void CloudPluginBinding::SaveRecord(Ref<System::String> recordType, Ref<System::String> recordId, Ref<System::String> title, Ref<System::String> filePath)
{
    // Off the cloud platforms the record calls do nothing and give no sign of it, so a caller that
    // waits for an outcome should check IsCloudPlatform first.
    if (IsCloudPlatform())
        RawSaveRecord(recordType, recordId, title, filePath);
}

void CloudPluginBinding::FetchRecord(Ref<System::String> recordType, Ref<System::String> recordId)
{
    if (IsCloudPlatform())
        RawFetchRecord(recordType, recordId);
}

void CloudPluginBinding::UpdateRecord(Ref<System::String> recordType, Ref<System::String> recordId, Ref<System::String> title, Ref<System::String> filePath)
{
    if (IsCloudPlatform())
        RawUpdateRecord(recordType, recordId, title, filePath);
}

void CloudPluginBinding::DeleteRecord(Ref<System::String> recordId)
{
    if (IsCloudPlatform())
        RawDeleteRecord(recordId);
}
} // namespace OstrevanFiles
