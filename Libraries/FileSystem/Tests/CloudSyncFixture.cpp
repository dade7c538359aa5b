/*
 * Prepares a signed-in, online world with a fixed UTC clock and drives the synchronised back end
 * through it frame by frame. A test calls MakeBackend first, since the initialise and run helpers
 * use the component it creates; those then run player-loop frames until a result or state arrives
 * or the frame limit is reached. UTC time stands still between calls of AdvanceUtc and is separate
 * from the loop's clock. SaveBytes and WriteRaw together place a save in a folder without the back
 * end taking part.
 */
#include "Libraries/FileSystem/Tests/CloudSyncFixture.h"

#include "Libraries/FileSystem/Cloud/CloudPrefs.h"
#include "PlatformDependent/iPhonePlayer/SystemInfo.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Object.h"
#include "StandIns/ScriptRuntime/DateTime.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

namespace FileSystemTests
{
namespace
{
// The clock hook takes a function without arguments, so the time it returns lives here and not in
// the fixture.
int64_t g_UtcTicks = 0; // main thread

int64_t TestUtcTicks()
{
    return g_UtcTicks;
}
} // namespace

void CloudSyncFixture::SetUp()
{
    // The base goes first: it resets the plugin settings and CloudPrefs, which would undo the
    // sign-in below.
    FileSystemFixture::SetUp();
    g_UtcTicks = System::DateTime::TicksFromParts(2024, 6, 1, 12, 0, 0);
    System::SetUtcClockSource(&TestUtcTicks);
    SetInternetReachabilityOverride(2);
    SetCloudPluginSettings(SignedIn());
    OstrevanFiles::CloudPrefs::Init(); // answers whether the account is missing
    ASSERT_TRUE(OstrevanFiles::CloudPrefs::DocumentStoreAvailable);
}

void CloudSyncFixture::TearDown()
{
    // Null in a test that did not call MakeBackend. The object goes before the base removes the
    // loop managers and the folder.
    if (m_Object)
        QuarnEngine::Object::DestroyImmediate(Ref<QuarnEngine::Object>(m_Object));
    m_Object = Ref<QuarnEngine::GameObject>();
    m_Folder = Ref<OstrevanFiles::CloudFolder>();
    m_Backend = Ref<OstrevanFiles::CloudSyncedFileSystem>();
    m_Resolver = Ref<RecordingConflictResolver>();
    ClearInternetReachabilityOverride();
    // The clock hook outlives the fixture, so the test's function is taken out again.
    System::SetUtcClockSource(nullptr);
    FileSystemFixture::TearDown();
}

void CloudSyncFixture::MakeBackend()
{
    m_Object = ScriptRuntime::New<QuarnEngine::GameObject>(Text("Files"));
    // The cloud folder has to be on the object by the time Initialize runs; without it the
    // initialisation fails.
    m_Folder = m_Object->AddComponent<OstrevanFiles::CloudFolder>();
    m_Resolver = m_Object->AddComponent<RecordingConflictResolver>();
    m_Backend = m_Object->AddComponent<OstrevanFiles::CloudSyncedFileSystem>();
    m_Backend->syncFileName = Text(kSaveName);
}

bool CloudSyncFixture::InitializeBackend()
{
    return RunUntilFinal(StartInitialize());
}

Ref<OstrevanFiles::FileOperationResult> CloudSyncFixture::StartInitialize()
{
    Ref<OstrevanFiles::FileOperationResult> result = ScriptRuntime::New<OstrevanFiles::FileOperationResult>();
    m_Backend->Initialize(result);
    return result;
}

bool CloudSyncFixture::RunUntilFinal(const Ref<OstrevanFiles::FileOperationResult>& result)
{
    // The limit, 300 frames of 1/30 s or ten seconds of loop time, keeps a stuck operation from
    // hanging the test. A result that is already final takes no frame.
    for (int frame = 0; frame < 300 && result->Status == OstrevanFiles::FileOperationStatus::Pending; ++frame)
        RunFrame();
    // False covers both a failure and a result still pending at the limit.
    return result->Status == OstrevanFiles::FileOperationStatus::Succeeded;
}

bool CloudSyncFixture::RunUntilState(OstrevanFiles::CloudSyncState state)
{
    // The state is tested before the first frame, so waiting for a state the back end is already
    // in returns at once.
    for (int frame = 0; frame < 300 && m_Backend->get_State() != state; ++frame)
        RunFrame();
    return m_Backend->get_State() == state;
}

void CloudSyncFixture::AdvanceUtc(double seconds)
{
    // The cast drops fractions of a tick.
    g_UtcTicks += static_cast<int64_t>(seconds * System::DateTime::kTicksPerSecond);
}

Ref<System::Array<uint8_t>> CloudSyncFixture::SaveBytes(const std::string& payload, const char* device)
{
    Ref<OstrevanFiles::SaveContainer> container = ScriptRuntime::New<OstrevanFiles::SaveContainer>();
    container->Data = Bytes(payload);
    container->CreateTrailer();
    // The trailer must have been created before the device name can be put into it.
    container->Trailer->SetDeviceName(Text(device));
    return container->Serialize();
}

Ref<OstrevanFiles::SaveContainer> CloudSyncFixture::ContainerOfFile(const std::string& path)
{
    // A missing file reaches Create as an empty array, because ReadFileText gives an empty string
    // for it.
    return OstrevanFiles::SaveContainer::Create(Bytes(ReadFileText(path)));
}

void CloudSyncFixture::WriteRaw(const std::string& path, const Ref<System::Array<uint8_t>>& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes->Data()), bytes->Length());
}
} // namespace FileSystemTests
