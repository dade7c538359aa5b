#pragma once
// The script side of the platform's cloud plugin: plain calls into it, each twice. The Raw call always
// calls the plugin; the guarded call (the plain name, which the rest of the library uses) calls it only
// on the handheld platforms (Application.platform 8 or 31) and otherwise returns its default without
// calling anything: an empty text, false, 0, an empty list or dictionary, or nothing. Texts go to the
// plugin as UTF-8 copies (null passes as null, which the plugin reads as empty); texts coming back are
// copied and the plugin's copy released (none gives null). The account's identity token is never
// logged. Main thread.
#include "Libraries/FileSystem/Cloud/CloudPluginKit.h"

#include <cstdint>

namespace OstrevanFiles
{
class CloudPluginBinding : public System::Object
{
    SCRIPT_CLASS(CloudPluginBinding, System::Object)

public:
    static bool IsCloudPlatform();

    // The token with every "<", ">" and space removed; null without an account.
    static Ref<System::String> GetIdentityToken();
    static bool WasCloudEnabledLastLaunch();
    static bool SynchronizeKeyValueStore();
    static void RemoveKey(Ref<System::String> key);
    static bool HasKey(Ref<System::String> key);
    static Ref<System::String> GetString(Ref<System::String> key);
    static Ref<JsonList> GetAllKeys();
    static void RemoveAllKeys();
    static void SetString(Ref<System::String> value, Ref<System::String> key);
    static Ref<JsonDictionary> GetDictionary(Ref<System::String> key);
    static void SetDictionary(Ref<System::String> json, Ref<System::String> key);
    static float GetFloat(Ref<System::String> key);
    static void SetFloat(Ref<System::String> key, float value);
    static int32_t GetInt(Ref<System::String> key);
    static void SetInt(int32_t value, Ref<System::String> key);
    static bool GetBool(Ref<System::String> key);
    static void SetBool(bool value, Ref<System::String> key);
    static bool IsDocumentStoreAvailable();
    static Ref<System::String> GetCloudDocumentsPath();
    static Ref<System::String> GetContainerPath(Ref<System::String> containerIdentifier);
    static bool IsFileInCloud(Ref<System::String> fileName);
    static bool IsFileDownloaded(Ref<System::String> fileName);
    static bool AddFileToCloud(Ref<System::String> fileName);
    static void EvictFile(Ref<System::String> fileName);
    static Ref<System::String> GetLocalDocumentsPath();
    static bool AreCloudCredentialsValid();
    static bool SelectDatabase(Ref<System::String> containerIdentifier, bool usePrivateDatabase);
    static void SaveRecord(Ref<System::String> recordType, Ref<System::String> recordId, Ref<System::String> title,
                           Ref<System::String> filePath);
    static void FetchRecord(Ref<System::String> recordType, Ref<System::String> recordId);
    static void UpdateRecord(Ref<System::String> recordType, Ref<System::String> recordId, Ref<System::String> title,
                             Ref<System::String> filePath);
    static void DeleteRecord(Ref<System::String> recordId);

    static Ref<System::String> RawGetIdentityToken();
    static bool RawWasCloudEnabledLastLaunch();
    static bool RawSynchronizeKeyValueStore();
    static void RawRemoveKey(Ref<System::String> key);
    static bool RawHasKey(Ref<System::String> key);
    static Ref<System::String> RawGetString(Ref<System::String> key);
    static Ref<JsonList> RawGetAllKeys();
    static void RawRemoveAllKeys();
    static void RawSetString(Ref<System::String> value, Ref<System::String> key);
    static Ref<JsonDictionary> RawGetDictionary(Ref<System::String> key);
    static void RawSetDictionary(Ref<System::String> json, Ref<System::String> key);
    static float RawGetFloat(Ref<System::String> key);
    static void RawSetFloat(Ref<System::String> key, float value);
    static int32_t RawGetInt(Ref<System::String> key);
    static void RawSetInt(int32_t value, Ref<System::String> key);
    static bool RawGetBool(Ref<System::String> key);
    static void RawSetBool(bool value, Ref<System::String> key);
    static bool RawIsDocumentStoreAvailable();
    static Ref<System::String> RawGetCloudDocumentsPath();
    static Ref<System::String> RawGetContainerPath(Ref<System::String> containerIdentifier);
    static bool RawIsFileInCloud(Ref<System::String> fileName);
    static bool RawIsFileDownloaded(Ref<System::String> fileName);
    static bool RawAddFileToCloud(Ref<System::String> fileName);
    static void RawEvictFile(Ref<System::String> fileName);
    static Ref<System::String> RawGetLocalDocumentsPath();
    static bool RawAreCloudCredentialsValid();
    static bool RawSelectDatabase(Ref<System::String> containerIdentifier, bool usePrivateDatabase);
    static void RawSaveRecord(Ref<System::String> recordType, Ref<System::String> recordId, Ref<System::String> title,
                              Ref<System::String> filePath);
    static void RawFetchRecord(Ref<System::String> recordType, Ref<System::String> recordId);
    static void RawUpdateRecord(Ref<System::String> recordType, Ref<System::String> recordId, Ref<System::String> title,
                                Ref<System::String> filePath);
    static void RawDeleteRecord(Ref<System::String> recordId);
};
} // namespace OstrevanFiles
