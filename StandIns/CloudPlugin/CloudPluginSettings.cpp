/*
 * Holds what the fake plugin's functions read and what they record, and gives tests the means to
 * set it, drain it and announce changes. A test normally installs settings first, which also
 * reopens the key-value store, then runs the code under test and takes the recorded calls and
 * download requests. The state is shared by the whole process, so it carries over from one test to
 * the next until it is reset or taken. The Post functions only send messages built from the
 * current state or their arguments.
 */
#include "StandIns/CloudPlugin/CloudPluginSettings.h"

#include "Runtime/GameCode/MessagesByName.h"
#include "StandIns/CloudPlugin/CloudPlugin.h"
#include "StandIns/CloudPlugin/CloudPluginState.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace CloudPluginSettingsCpp
{
std::vector<std::string> s_Calls;
} // namespace CloudPluginSettingsCpp

namespace CloudPluginState
{
// Built at first use, as the store and the request list below are, so a caller in another file
// does not depend on the order of static initialisation.
CloudPluginSettings& Settings()
{
    static CloudPluginSettings s_Settings;
    return s_Settings;
}

CloudKeyValueStore& KeyValueStore()
{
    static CloudKeyValueStore s_Store;
    return s_Store;
}

std::vector<std::string>& DownloadRequests()
{
    static std::vector<std::string> s_Requests;
    return s_Requests;
}

void RecordCall(const char* function)
{
    CloudPluginSettingsCpp::s_Calls.emplace_back(function);
}

std::string_view Argument(const char* text)
{
    // A string_view must not be built from a null pointer. Afterwards null and "" can no longer be
    // told apart.
    return text != nullptr ? std::string_view(text) : std::string_view();
}

char* CopyText(std::string_view text)
{
    // One byte more than the text for the terminator: "abc" takes 4 bytes, and an empty text still
    // gives a one-byte block. Null therefore means only that the allocation failed.
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy == nullptr)
        return nullptr;
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    return copy;
}

bool IsPlaceholder(std::string_view name)
{
    // Compares whole names, letter case included, so an entry must be the bare file name without
    // its folder.
    const std::vector<std::string>& placeholders = Settings().placeholders;
    return std::find(placeholders.begin(), placeholders.end(), name) != placeholders.end();
}

bool HasAccount()
{
    return !Settings().identityToken.empty();
}

std::string AvailableCloudFolder()
{
    const CloudPluginSettings& settings = Settings();
    std::error_code error;
    // The disk is asked last, once the settings allow a store. With the error_code overload a
    // folder that can't be examined counts as unavailable instead of throwing. Nothing is
    // remembered, so a folder removed later is noticed at the next call.
    if (!HasAccount() || !settings.documentStoreEnabled || settings.cloudDocumentsFolder.empty() ||
        !std::filesystem::is_directory(settings.cloudDocumentsFolder, error))
        return std::string();
    return settings.cloudDocumentsFolder;
}
} // namespace CloudPluginState

void SetCloudPluginSettings(const CloudPluginSettings& settings)
{
    CloudPluginState::Settings() = settings;
    // Runs even when the path is unchanged, so setting the same settings again picks up a file
    // edited meanwhile. Recorded calls and download requests are left as they are.
    CloudPluginState::KeyValueStore().Open(settings.keyValueStoreFile);
}

void ResetCloudPluginSettings()
{
    SetCloudPluginSettings(CloudPluginSettings{});
    CloudPluginSettingsCpp::s_Calls.clear();
    CloudPluginState::DownloadRequests().clear();
}

const CloudPluginSettings& GetCloudPluginSettings()
{
    // A reference to the live settings: a later SetCloudPluginSettings changes what it shows, so
    // copy it to compare before and after.
    return CloudPluginState::Settings();
}

std::vector<std::string> TakeCloudPluginCalls()
{
    std::vector<std::string> calls;
    // Swapping with an empty list hands over the record and clears it in one step, so a second
    // take in a row gives nothing.
    calls.swap(CloudPluginSettingsCpp::s_Calls);
    return calls;
}

std::vector<std::string> TakeCloudPluginDownloadRequests()
{
    std::vector<std::string> requests;
    requests.swap(CloudPluginState::DownloadRequests());
    return requests;
}

void PostCloudIdentityChanged()
{
    // The identity token itself is not touched: a test that wants a different account sets it
    // before posting.
    PostMessageToObject(kCloudPluginReceiverObject, "ubiquityIdentityDidChange", "");
}

void PostCloudDocumentStoreUpdated()
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartArray();
    // Without an available folder the listing stays empty and "[]" is still posted.
    const std::string folder = CloudPluginState::AvailableCloudFolder();
    std::error_code error;
    std::vector<std::filesystem::path> files;
    if (!folder.empty())
        for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
            if (it->is_regular_file(error))
                files.push_back(it->path());
    // Directory iteration has no defined order; sorting gives the same listing for the same files.
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& file : files)
    {
        const std::string name = file.filename().string();
        const bool downloaded = !CloudPluginState::IsPlaceholder(name);
        const auto changed = std::filesystem::last_write_time(file, error);
        // The file clock's epoch differs between libraries, so the time is moved to the system
        // clock first: a file written 1.5 seconds after the start of 1970 gives 1.5.
        const double seconds =
            std::chrono::duration<double>(std::chrono::file_clock::to_sys(changed).time_since_epoch()).count();
        writer.StartObject();
        writer.Key("filename");
        writer.String(name.c_str());
        writer.Key("isDownloaded");
        writer.Bool(downloaded);
        writer.Key("contentChangedDate");
        writer.Double(seconds);
        writer.Key("downloadStatus");
        writer.String(downloaded ? "current" : "notDownloaded");
        writer.Key("path");
        writer.String(file.string().c_str());
        writer.EndObject();
    }
    writer.EndArray();
    PostMessageToObject(kCloudPluginReceiverObject, "documentStoreUpdated", buffer.GetString());
}

void PostCloudKeyValueStoreChanged(const std::vector<std::string>& keys, int reason)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartArray();
    // The length is passed along so that a key holding a zero byte is written whole.
    for (const std::string& key : keys)
        writer.String(key.c_str(), static_cast<rapidjson::SizeType>(key.size()));
    writer.EndArray();
    PostMessageToObject(kCloudPluginReceiverObject, "keyValueStoreDidChange", buffer.GetString());
    // The reason goes as a second message after the keys, in decimal text: 2 is sent as "2".
    PostMessageToObject(kCloudPluginReceiverObject, "keyValueStoreChangeReason", std::to_string(reason).c_str());
}
