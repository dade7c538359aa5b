#pragma once
// What the fake cloud plugin (CloudPlugin.h) answers on this host, set by the shell or a test as the
// device profile is. The default is nothing configured: no account, no document store, no key-value
// store, so every cloud path of the scripts is skipped. The plugin records the name of each call it
// takes, so tests can see that guarded callers left it alone. Tests post the platform's notices
// (identity, document and key-value changes) through the Post functions below.
//
// Threads: main thread.
#include <string>
#include <vector>

struct CloudPluginSettings
{
    // The account's identity token as the platform shows it (e.g. "<0a1b 2c3d>"); empty: no account.
    std::string identityToken;
    bool cloudEnabledLastLaunch = false;
    // The cloud documents folder; it must exist for the store to be available. Empty: none.
    std::string cloudDocumentsFolder;
    bool documentStoreEnabled = true;
    // Names of cloud files whose content is still to reach this device.
    std::vector<std::string> placeholders;
    // The key-value store's JSON file; empty: no store.
    std::string keyValueStoreFile;
};

// Replaces the settings and (re)loads the key-value store from its file: a file that is missing gives
// an empty store, one that does not read as a JSON object an empty store and one error.
void SetCloudPluginSettings(const CloudPluginSettings& settings);
void ResetCloudPluginSettings();
const CloudPluginSettings& GetCloudPluginSettings();

// The plugin functions called since the last take ("GetIdentityToken", "AddFileToCloud", ...).
std::vector<std::string> TakeCloudPluginCalls();
// Names whose download an IsFileDownloaded call started, since the last take.
std::vector<std::string> TakeCloudPluginDownloadRequests();

// The platform's notices, posted to the receiver object.
void PostCloudIdentityChanged();
// "documentStoreUpdated" with the cloud folder's listing (JSON array of records).
void PostCloudDocumentStoreUpdated();
void PostCloudKeyValueStoreChanged(const std::vector<std::string>& keys, int reason);
