#pragma once
// The synchronised back end's tests: a signed-in account with the cloud folder in the test folder
// (CloudPrefs.Init run first), the device online through the reachability override, UTC time on a test
// clock, and one game object carrying the cloud folder, a recording conflict resolver and the back end
// for the save file "save.dat". The fake plugin plays the second device by writing into the cloud folder.
#include "Libraries/FileSystem/Sync/CloudSyncedFileSystem.h"
#include "Libraries/FileSystem/Tests/FileSystemFixture.h"
#include "Libraries/FileSystem/Tests/FileSystemTestScripts.h"

#include <string>

namespace FileSystemTests
{
class CloudSyncFixture : public FileSystemFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

public:
    static constexpr const char* kSaveName = "save.dat";

    // The object with the three components; the back end left uninitialised.
    void MakeBackend();
    // Initialise, then frames until the result is final (at most 300); whether that was Succeeded.
    bool InitializeBackend();
    Ref<OstrevanFiles::FileOperationResult> StartInitialize();
    bool RunUntilFinal(const Ref<OstrevanFiles::FileOperationResult>& result);
    // Frames until the back end is in the state (at most 300); whether it got there.
    bool RunUntilState(OstrevanFiles::CloudSyncState state);
    void AdvanceUtc(double seconds);
    // A save (payload and trailer) written now by the named device.
    Ref<System::Array<uint8_t>> SaveBytes(const std::string& payload, const char* device);
    // Payload and trailer of the file.
    Ref<OstrevanFiles::SaveContainer> ContainerOfFile(const std::string& path);
    std::string LocalSave() const { return DataFolder() + "/" + kSaveName; }
    std::string CloudSave() const { return CloudFolder() + "/" + kSaveName; }
    void WriteRaw(const std::string& path, const Ref<System::Array<uint8_t>>& bytes);

    Ref<QuarnEngine::GameObject> m_Object;
    Ref<OstrevanFiles::CloudFolder> m_Folder;
    Ref<OstrevanFiles::CloudSyncedFileSystem> m_Backend;
    Ref<RecordingConflictResolver> m_Resolver;
};
} // namespace FileSystemTests
