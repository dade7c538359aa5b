#pragma once
// Stands in for the platform's cloud plugin (its native calls over the cloud key-value store, the
// cloud document folder and the record database) and for the messages it sends back into the scene.
// On this host there is no cloud service shared between devices: the cloud documents folder is a
// folder the settings name (a test plays a second device by writing into it), the key-value store is
// one JSON file written by the atomic file write, and the account, the store's availability and the
// downloaded state of cloud files are the settings record of CloudPluginSettings.h. There is no
// record database: its calls answer "none", and those that would answer by message send their failure
// messages. Threads: main thread, like the scripts that call it.
#include <cstdint>

// Texts returned are copies the caller releases with CloudPluginFreeText (null stays null); text
// arguments may be null (read as empty). Messages go to the receiver object by name through the
// plugins' entry PostMessageToObject, so they arrive on the main thread between frames.
//
// The object the plugin's messages address.
constexpr const char* kCloudPluginReceiverObject = "iCloudManager";

void CloudPluginFreeText(char* text);

// The account's identity token as the platform shows it ("<0a1b 2c3d>"); null without an account.
char* CloudPluginGetIdentityToken();
bool CloudPluginWasCloudEnabledLastLaunch();

// The key-value store. Unconfigured, it holds nothing and keeps nothing. Synchronising re-reads the
// file, which another device may have changed; false when there is no store.
bool CloudPluginSynchronizeKeyValueStore();
void CloudPluginRemoveKey(const char* key);
bool CloudPluginHasKey(const char* key);
// Null when missing or not a text.
char* CloudPluginGetString(const char* key);
// A JSON array of the keys.
char* CloudPluginGetAllKeys();
void CloudPluginRemoveAllKeys();
void CloudPluginSetString(const char* value, const char* key);
// The dictionary as JSON object text; null when missing or not a dictionary.
char* CloudPluginGetDictionary(const char* key);
// Stored only when the text is a JSON object.
void CloudPluginSetDictionary(const char* json, const char* key);
double CloudPluginGetDouble(const char* key);
void CloudPluginSetDouble(const char* key, double value);
// A number's integer part (saturated), a bool as 1 or 0, anything else 0.
int32_t CloudPluginGetInt(const char* key);
void CloudPluginSetInt(int32_t value, const char* key);
// A bool, a number other than 0; anything else false.
bool CloudPluginGetBool(const char* key);
void CloudPluginSetBool(bool value, const char* key);

// The document store: available with an account when the store is switched on and the configured
// cloud documents folder exists.
bool CloudPluginIsDocumentStoreAvailable();
// Empty when the store is unavailable.
char* CloudPluginGetCloudDocumentsPath();
// The folder above the documents folder (this host has one container); empty when unavailable.
char* CloudPluginGetContainerPath(const char* containerIdentifier);
bool CloudPluginIsFileInCloud(const char* fileName);
// False for a file whose content has not arrived (a placeholder); asking starts its download.
bool CloudPluginIsFileDownloaded(const char* fileName);
// Moves the file of that name from the local documents folder into the cloud folder; false when the
// store is unavailable, the file is missing or the cloud already holds one of that name.
bool CloudPluginAddFileToCloud(const char* fileName);
// The cloud file's content leaves the device: it becomes a placeholder again.
void CloudPluginEvictFile(const char* fileName);
// The application's Documents folder (ApplicationFolders.h).
char* CloudPluginGetLocalDocumentsPath();

// The record database, absent on this host.
bool CloudPluginAreCloudCredentialsValid();
bool CloudPluginSelectDatabase(const char* containerIdentifier, bool usePrivateDatabase);
void CloudPluginSaveRecord(const char* recordType, const char* recordId, const char* title, const char* filePath);
void CloudPluginFetchRecord(const char* recordType, const char* recordId);
void CloudPluginUpdateRecord(const char* recordType, const char* recordId, const char* title, const char* filePath);
void CloudPluginDeleteRecord(const char* recordId);
