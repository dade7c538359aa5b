/*
 * Tracks the player's cloud documents folder and moves files through it, asking CloudPluginBinding
 * about the platform and leaving the file work to DocumentStore. RefreshCloudFolder comes first:
 * it sets CloudFolderPath, which IsCloudAvailable needs, and folderResolved, without which the
 * update and pause handlers return at once. The first availability answer is kept, and
 * OnApplicationPause later compares a new one with the last reported before
 * CloudAvailabilityChanged is raised. DownloadFile and OnApplicationPause are coroutines, so other
 * code runs between their steps.
 */
#include "Libraries/FileSystem/Cloud/CloudFolder.h"

#include "Libraries/FileSystem/Backends/LocalFileSystemBackend.h"
#include "Libraries/FileSystem/Cloud/CloudPluginBinding.h"
#include "Libraries/FileSystem/Cloud/CloudPluginReceiver.h"
#include "Libraries/FileSystem/Cloud/DocumentStore.h"
#include "Libraries/StandardScripts/Formats/StringQuote.h"
#include "Libraries/StandardScripts/Text/InvariantFormat.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/YieldInstruction.h"

#include <string>

namespace OstrevanFiles
{
namespace CloudFolderCpp
{
using System::Collections::IEnumerator;

void Log(const std::string& text)
{
    QuarnEngine::Debug::Log(Ref<System::Object>(System::String::FromUtf8("[CloudFolder] " + text)));
}

void LogError(const std::string& text)
{
    QuarnEngine::Debug::LogError(Ref<System::Object>(System::String::FromUtf8("[CloudFolder] " + text)));
}

std::string NowText()
{
    return Ostrevan::InvariantFormat::FormatTimestamp(System::DateTime::get_UtcNow())->ToUtf8();
}

// Gives 0 to 15 for a hex digit of either case and -1 for any other character; 'b' gives 'b' - 'a'
// + 10 = 11.
int HexValue(char c)
{
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

// A URI path's escape sequences decoded; a "%" not followed by two hex digits stays as it is.
std::string Unescape(const std::string& path)
{
    std::string text;
    for (size_t i = 0; i < path.size(); ++i)
    {
        // Both digits must lie inside the text: for "%2" at the end, i + 2 equals the size, so
        // high is -1 and the "%" is copied. "%20" gives 2 * 16 + 0 = 32, a space.
        const int high = path[i] == '%' && i + 2 < path.size() ? HexValue(path[i + 1]) : -1;
        const int low = high >= 0 ? HexValue(path[i + 2]) : -1;
        if (low >= 0)
        {
            // Each escape yields one byte, so a UTF-8 character spread over several escapes, such
            // as "%C3%A9", is rebuilt byte by byte.
            text += static_cast<char>(high * 16 + low);
            i += 2;
        }
        else
            text += path[i];
    }
    return text;
}

} // namespace CloudFolderCpp

std::string CloudFolder::FolderPathOf(const std::string& reported)
{
    const std::string prefix = "file://";
    if (reported.starts_with(prefix))
    {
        const std::string path = reported.substr(prefix.size());
        return path.starts_with("/") ? CloudFolderCpp::Unescape(path) : std::string();
    }
    return reported.starts_with("/") ? reported : "/" + reported;
}

bool CloudFolder::IsCloudAvailable()
{
    if (QuarnEngine::Application::get_internetReachability() == QuarnEngine::NetworkReachability::Unreachable)
        return false;
    if (CloudFolderPath.IsNull() || CloudFolderPath->GetLength() == 0)
        return false;
    if (!hasAvailability)
    {
        // Asked once and then kept. The answer also counts as reported, so the next resume raises
        // an event only if the store's state differs from it.
        SetAvailability(CloudPluginBinding::IsDocumentStoreAvailable());
        lastReportedAvailability = availability;
    }
    return availability;
}

void CloudFolder::SetAvailability(bool value)
{
    availability = value;
    hasAvailability = true;
}

void CloudFolder::RefreshCloudFolder()
{
    // Cleared first and set again only at the end, so a refresh that finds no folder also silences
    // the update and pause handlers.
    folderResolved = false;
    Ref<System::String> reported = CloudPluginBinding::GetCloudDocumentsPath();
    const std::string reportedText = reported.IsNull() ? std::string() : reported->ToUtf8();
    CloudFolderCpp::Log("The platform names the cloud documents folder: " + reportedText);
    // The empty text is caught here because FolderPathOf would turn it into "/", the file system's
    // root.
    std::string path = reportedText.empty() ? std::string() : FolderPathOf(reportedText);
    if (!path.empty() && !path.ends_with("/"))
        path += System::String::New(LocalFileSystemBackend::kSeparator)->ToUtf8();
    CloudFolderPath = System::String::FromUtf8(path);
    if (path.empty())
    {
        CloudFolderCpp::Log("No cloud documents folder: the cloud is not used.");
        return;
    }
    CloudFolderCpp::Log("Cloud documents folder: " + Ostrevan::StringQuote::Quote(CloudFolderPath)->ToUtf8());
    folderResolved = true;
}

void CloudFolder::OnEnable()
{
    CloudPluginReceiver::add_DocumentStoreUpdated(
        DocumentsUpdatedHandler::Bind<&CloudFolder::OnDocumentsUpdated>(this));
}

void CloudFolder::OnDisable()
{
    // Binds the same method and object as OnEnable, which is how the handler to remove is found.
    CloudPluginReceiver::remove_DocumentStoreUpdated(
        DocumentsUpdatedHandler::Bind<&CloudFolder::OnDocumentsUpdated>(this));
}

// The list of documents is not used: subscribers learn only that something changed and have to
// look for themselves.
void CloudFolder::OnDocumentsUpdated(System::Collections::Generic::List<CloudDocumentInfo>*)
{
    if (!folderResolved)
        return;
    CloudFolderCpp::Log(CloudFolderCpp::NowText() + " The cloud documents changed.");
    if (Ref<CloudFilesChangedHandler> handlers = CloudFilesChanged.LoadAtomic(); !handlers.IsNull())
        handlers->Invoke();
}

Ref<System::Collections::IEnumerator> CloudFolder::OnApplicationPause(bool paused)
{
    if (!folderResolved)
        co_return;
    CloudFolderCpp::Log(CloudFolderCpp::NowText() + (paused ? " Paused: True" : " Paused: False"));
    // Runs both on pausing and on resuming, before the availability check that only a resume
    // reaches.
    CloudPluginBinding::SynchronizeKeyValueStore();
    if (paused)
        co_return;
    const bool available = CloudPluginBinding::IsDocumentStoreAvailable();
    // With no change there is nothing to wait for or report. Past this point, an unavailable store
    // means that it was last reported as available.
    if (available == lastReportedAvailability)
        co_return;
    if (available)
        SetAvailability(true);
    else
    {
        CloudFolderCpp::Log("The cloud document store is unavailable; checking again.");
        co_yield nullptr;
        // One check after a frame, then one after each wait: the loop checks before waiting, so
        // the check below it follows the last wait, about 1.6 seconds in all. A store that returns
        // meanwhile ends the coroutine with the kept availability unchanged and no event.
        for (float wait : {0.1f, 0.5f, 1.0f})
        {
            if (CloudPluginBinding::IsDocumentStoreAvailable())
            {
                CloudFolderCpp::Log("The cloud document store is available again.");
                co_return;
            }
            CloudFolderCpp::Log("The cloud document store is still unavailable; waiting.");
            co_yield Ref<System::Object>(ScriptRuntime::New<QuarnEngine::WaitForSeconds>(wait));
        }
        if (CloudPluginBinding::IsDocumentStoreAvailable())
        {
            CloudFolderCpp::Log("The cloud document store is available again.");
            co_return;
        }
        CloudFolderCpp::Log("The cloud document store stays unavailable.");
        SetAvailability(false);
    }
    ReportAvailability();
}

void CloudFolder::ReportAvailability()
{
    // Another pause coroutine may have reported the same loss during the waits; comparing again
    // keeps subscribers from hearing it twice.
    if (availability == lastReportedAvailability)
        return;
    if (Ref<CloudAvailabilityHandler> handlers = CloudAvailabilityChanged.LoadAtomic(); !handlers.IsNull())
        handlers->Invoke(availability);
    lastReportedAvailability = availability;
}

Ref<System::Collections::IEnumerator> CloudFolder::DownloadFile(Ref<System::String> name, Ref<FileReadResult> result)
{
    result->Status = FileOperationStatus::Pending;
    if (!CloudExists(name))
    {
        result->Data = Ref<System::Array<uint8_t>>();
        result->Status = FileOperationStatus::Failed;
        co_return;
    }
    // The limit is a point in UTC ticks, not a count of frames, so time in which no frame runs
    // counts too.
    const int64_t deadline = System::DateTime::get_UtcNow().get_Ticks() + kDownloadLimitSeconds * System::DateTime::kTicksPerSecond;
    const bool wasDownloaded = CloudPluginBinding::IsFileDownloaded(name);
    if (!wasDownloaded)
        CloudFolderCpp::Log("Waiting for the cloud file's content: " + name->ToUtf8());
    for (;;)
    {
        // Checked before the deadline, so content that is present is still read when the time has
        // just run out.
        if (CloudPluginBinding::IsFileDownloaded(name))
        {
            if (!wasDownloaded)
                CloudFolderCpp::Log("The cloud file's content arrived: " + name->ToUtf8());
            // Data is filled before Status changes, so a caller that polls Status finds the bytes
            // in place once it reads Succeeded.
            result->Data = DocumentStore::ReadBytes(name);
            result->Status = FileOperationStatus::Succeeded;
            co_return;
        }
        if (System::DateTime::get_UtcNow().get_Ticks() > deadline)
            break;
        co_yield nullptr;
    }
    CloudFolderCpp::LogError("The cloud file's content did not arrive in time: " + name->ToUtf8());
    result->Status = FileOperationStatus::Failed;
}

bool CloudFolder::CloudWrite(Ref<System::String> name, Ref<System::Array<uint8_t>> bytes)
{
    return DocumentStore::WriteBytes(name, bytes);
}

bool CloudFolder::CloudDelete(Ref<System::String> name)
{
    return DocumentStore::Delete(name);
}

bool CloudFolder::CloudExists(Ref<System::String> name)
{
    if (DocumentStore::Exists(name))
        return true;
    // For "save.dat" the second name tried is ".save.dat.icloud". Counting it as existing lets
    // DownloadFile wait for content still on its way instead of failing at once.
    Ref<System::String> placeholder = System::String::Concat(
        System::String::Concat(System::String::New(kPlaceholderPrefix).Get(), name.Get()).Get(),
        System::String::New(kPlaceholderSuffix).Get());
    return DocumentStore::Exists(placeholder);
}

} // namespace OstrevanFiles
