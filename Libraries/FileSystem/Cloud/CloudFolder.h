#pragma once
// The scene component that stands for the player's cloud documents folder: it finds the folder,
// answers whether the cloud can be used now (network reachable, folder found, document store
// available when first asked), raises CloudFilesChanged when the plugin reports the folder updated and
// CloudAvailabilityChanged when, on resume, the store came back (at once) or stayed away through three
// re-checks (0.1 s, 0.5 s and 1 s of game time, against flicker). It also does the cloud side of the
// synchronised back end's file operations, and downloads a file by waiting, frame by frame, until its
// content is on the device or 30 seconds of UTC time passed. Main thread.
#include "Libraries/FileSystem/Backends/FileOperationResult.h"
#include "Libraries/FileSystem/Cloud/CloudDocumentInfo.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

#include <cstdint>
#include <string>

namespace OstrevanFiles
{
using CloudFilesChangedHandler = System::Action<>;
using CloudAvailabilityHandler = System::Action<bool>;

class CloudFolder : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(CloudFolder, QuarnEngine::MonoBehaviour)

public:
    // How the platform lists a cloud document whose content is still to reach the device.
    SCRIPT_HIDDEN static constexpr char16_t kPlaceholderPrefix[] = u".";
    SCRIPT_HIDDEN static constexpr char16_t kPlaceholderSuffix[] = u".icloud";
    SCRIPT_HIDDEN static constexpr int64_t kDownloadLimitSeconds = 30;

    bool IsCloudAvailable();
    void RefreshCloudFolder();
    // The folder the platform names, as a path: a "file://" URI gives its path with escapes decoded
    // (empty when it has no absolute path), any other text is taken from the file system's root.
    SCRIPT_HIDDEN static std::string FolderPathOf(const std::string& reported);
    // Status Pending while it runs; Succeeded with Data, or Failed (absent at once, or not downloaded
    // within the limit, with an error log).
    Ref<System::Collections::IEnumerator> DownloadFile(Ref<System::String> name, Ref<FileReadResult> result);

    void OnEnable();
    void OnDisable();
    // Run by the engine as a coroutine.
    Ref<System::Collections::IEnumerator> OnApplicationPause(bool paused);
    SCRIPT_HIDDEN void OnDocumentsUpdated(System::Collections::Generic::List<CloudDocumentInfo>* documents);

    // The document store's operations on the cloud folder; file errors reach the caller.
    static bool CloudWrite(Ref<System::String> name, Ref<System::Array<uint8_t>> bytes);
    static bool CloudDelete(Ref<System::String> name);
    // The file itself, or its placeholder.
    static bool CloudExists(Ref<System::String> name);

    Ref<System::String> get_CloudFolderPath() { return CloudFolderPath; }
    void set_CloudFolderPath(Ref<System::String> value) { CloudFolderPath = value; }

    SCRIPT_EVENT(CloudFilesChanged, CloudFilesChangedHandler)
    SCRIPT_EVENT(CloudAvailabilityChanged, CloudAvailabilityHandler)
    // Unknown (false in hasAvailability) until first asked.
    bool hasAvailability = false;
    bool availability = false;
    bool lastReportedAvailability = false;
    bool folderResolved = false;
    Ref<System::String> CloudFolderPath;

private:
    void SetAvailability(bool value);
    void ReportAvailability();
};
} // namespace OstrevanFiles
