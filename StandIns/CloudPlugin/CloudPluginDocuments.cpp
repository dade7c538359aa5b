// The plugin's document calls over the configured cloud folder and the application's Documents folder.
#include "StandIns/CloudPlugin/CloudPlugin.h"

#include "PlatformDependent/iPhonePlayer/ApplicationFolders.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "StandIns/CloudPlugin/CloudPluginState.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace CloudPluginDocumentsCpp
{
// The file's path in the cloud folder; empty when the store is unavailable or the name is no plain
// file name (a folder part would leave the cloud folder).
std::string CloudFileOf(const char* fileName)
{
    const std::string folder = CloudPluginState::AvailableCloudFolder();
    const std::string_view name = CloudPluginState::Argument(fileName);
    // "notes.txt" passes, while "a/notes.txt" and ".." give an empty path. Callers take empty as a
    // refusal; a path that is returned says nothing about whether the file exists.
    if (folder.empty() || name.empty() || name.find('/') != std::string_view::npos || name == "." || name == "..")
        return std::string();
    return folder + "/" + std::string(name);
}
} // namespace CloudPluginDocumentsCpp

bool CloudPluginIsDocumentStoreAvailable()
{
    CloudPluginState::RecordCall("IsDocumentStoreAvailable");
    // Asked afresh on each call, so the answer follows changes to the settings or the folder.
    return !CloudPluginState::AvailableCloudFolder().empty();
}

char* CloudPluginGetCloudDocumentsPath()
{
    CloudPluginState::RecordCall("GetCloudDocumentsPath");
    return CloudPluginState::CopyText(CloudPluginState::AvailableCloudFolder());
}

char* CloudPluginGetContainerPath(const char* containerIdentifier)
{
    CloudPluginState::RecordCall("GetContainerPath");
    const std::string folder = CloudPluginState::AvailableCloudFolder();
    // Worked out from the path text alone: "/data/cloud/Documents" gives "/data/cloud". The
    // container identifier plays no part.
    return CloudPluginState::CopyText(folder.empty() ? std::string()
                                                     : std::filesystem::path(folder).parent_path().string());
}

bool CloudPluginIsFileInCloud(const char* fileName)
{
    CloudPluginState::RecordCall("IsFileInCloud");
    const std::string file = CloudPluginDocumentsCpp::CloudFileOf(fileName);
    std::error_code error;
    // A placeholder counts as being in the cloud even with no file on disk. An error from the disk
    // test reads as no file.
    return !file.empty() && (std::filesystem::is_regular_file(file, error) ||
                             CloudPluginState::IsPlaceholder(CloudPluginState::Argument(fileName)));
}

bool CloudPluginIsFileDownloaded(const char* fileName)
{
    CloudPluginState::RecordCall("IsFileDownloaded");
    const std::string file = CloudPluginDocumentsCpp::CloudFileOf(fileName);
    if (file.empty())
        return false;
    const std::string name(CloudPluginState::Argument(fileName));
    // Must come before the disk test: EvictFile only marks the name, so an evicted file can still
    // be on disk and would pass as downloaded.
    if (CloudPluginState::IsPlaceholder(name))
    {
        // Only records the request; the name stays a placeholder here, so asking again adds it
        // again and still answers false.
        CloudPluginState::DownloadRequests().push_back(name);
        return false;
    }
    std::error_code error;
    return std::filesystem::is_regular_file(file, error);
}

bool CloudPluginAddFileToCloud(const char* fileName)
{
    CloudPluginState::RecordCall("AddFileToCloud");
    const std::string target = CloudPluginDocumentsCpp::CloudFileOf(fileName);
    if (target.empty())
        return false;
    // The name has already passed CloudFileOf, so it cannot lead out of the Documents folder
    // through a folder part.
    const std::string source = std::string(DocumentsFolderPath()) + "/" + std::string(CloudPluginState::Argument(fileName));
    std::error_code error;
    // The target is tested first because a rename may replace an existing file without an error.
    if (!std::filesystem::is_regular_file(source, error) || std::filesystem::exists(target, error))
        return false;
    // A rename cannot cross file systems; such a failure ends in the error below, with the source
    // left in place.
    std::filesystem::rename(source, target, error);
    QUARN_FAIL_RETURN_IF(
        error, false,
        Format("Could not move '%s' into the cloud folder (%s)", source.c_str(), error.message().c_str()).c_str());
    return true;
}

// Deletes nothing on disk. The name joins the placeholder list, which makes IsFileDownloaded
// answer false from then on while IsFileInCloud still answers true.
void CloudPluginEvictFile(const char* fileName)
{
    CloudPluginState::RecordCall("EvictFile");
    const std::string name(CloudPluginState::Argument(fileName));
    std::vector<std::string>& placeholders = CloudPluginState::Settings().placeholders;
    // The second test keeps a name from being listed twice when it is evicted again.
    if (!CloudPluginDocumentsCpp::CloudFileOf(fileName).empty() && !CloudPluginState::IsPlaceholder(name))
        placeholders.push_back(name);
}

char* CloudPluginGetLocalDocumentsPath()
{
    CloudPluginState::RecordCall("GetLocalDocumentsPath");
    // Needs no account or cloud folder, unlike the cloud paths above.
    return CloudPluginState::CopyText(DocumentsFolderPath());
}
