// What the audio kit calls back into: its memory and file callbacks and the system callback, and the
// output-device and recording operations the system callback leads to.
#include "Modules/Audio/Public/AudioManager.h"

#include "Modules/Audio/Public/AudioKitCheck.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include <cstring>

namespace AudioManagerCallbacksCpp
{
constexpr size_t kKitAlignment = 16;
constexpr int32_t kDriverNameLength = 64;

// The type is matched as a whole value, so anything that is not exactly one of the three named
// types is counted under kMemFMODOther.
MemLabelId LabelOfKitMemory(uint32_t type)
{
    switch (type)
    {
    case AudioKit::kMemoryStreamFile:
        return kMemFMODStreamFile;
    case AudioKit::kMemoryStreamDecode:
        return kMemFMODStreamDecode;
    case AudioKit::kMemorySample:
        return kMemFMODSample;
    default:
        return kMemFMODOther;
    }
}

// KitAlloc, KitRealloc and KitFree derive their label from the type through the same function. A
// block is therefore freed under the label it was allocated with, as long as the kit passes the
// same type again; a change to the mapping must stay shared by all three.
void* KitAlloc(uint32_t size, uint32_t type)
{
    return AllocateWithLabel(size, LabelOfKitMemory(type), kKitAlignment, __FILE__, __LINE__);
}

void* KitRealloc(void* pointer, uint32_t size, uint32_t type)
{
    return ReallocateWithLabel(pointer, size, kKitAlignment, LabelOfKitMemory(type), kAllocateOptionNone, __FILE__, __LINE__);
}

void KitFree(void* pointer, uint32_t type)
{
    FreeWithLabel(pointer, LabelOfKitMemory(type));
}

// On success the accessor belongs to the kit as its opaque handle until FileClose deletes it. On
// failure the accessor is deleted here, and neither the handle nor the size is written.
AudioKit::Result FileOpen(const char* name, int, uint32_t* fileSize, void** handle, void**)
{
    FileAccessor* file = QUARN_NEW(FileAccessor, kMemAudio);
    if (file == nullptr)
        return AudioKit::kResultMemory;
    const core::string path = GetFileSystem().ToAbsolutePath(name);
    if (!file->Open(path.c_str(), FileOpenMode::Read))
    {
        QUARN_DELETE(file, kMemAudio);
        return AudioKit::kResultFileNotFound;
    }
    *fileSize = static_cast<uint32_t>(file->GetSize());
    *handle = file;
    return AudioKit::kResultOk;
}

AudioKit::Result FileClose(void* handle, void*)
{
    if (handle == nullptr)
        return AudioKit::kResultFileBad;
    FileAccessor* file = static_cast<FileAccessor*>(handle);
    const bool closed = file->Close();
    // The accessor is deleted even when closing failed, so the handle is dead after this call
    // whatever the result.
    QUARN_DELETE(file, kMemAudio);
    return closed ? AudioKit::kResultOk : AudioKit::kResultFileBad;
}

AudioKit::Result FileRead(void* handle, void* buffer, uint32_t sizeBytes, uint32_t* bytesRead, void*)
{
    if (handle == nullptr)
        return AudioKit::kResultInvalidHandle;
    uint64_t read = 0;
    if (!static_cast<FileAccessor*>(handle)->Read(sizeBytes, buffer, read))
        return AudioKit::kResultFileBad;
    *bytesRead = static_cast<uint32_t>(read);
    // A short read still reports its bytes: with 4096 asked and 1000 left, bytesRead becomes 1000
    // and the result is end of file. A failed read returns earlier and leaves bytesRead untouched.
    return read < sizeBytes ? AudioKit::kResultFileEOF : AudioKit::kResultOk;
}

AudioKit::Result FileSeek(void* handle, uint32_t position, void*)
{
    if (handle == nullptr)
        return AudioKit::kResultInvalidHandle;
    return static_cast<FileAccessor*>(handle)->Seek(position, FileSeekOrigin::Begin) ? AudioKit::kResultOk
                                                                                     : AudioKit::kResultFileBad;
}

AudioManager::DeviceIdentifier IdentifierOf(const AudioKit::Guid& guid)
{
    AudioManager::DeviceIdentifier identifier;
    // Copying the bytes gives two comparable words without reading the guid through a pointer of
    // another type. The guid must be at least 16 bytes long.
    std::memcpy(identifier.words, &guid, sizeof(identifier.words));
    return identifier;
}
} // namespace AudioManagerCallbacksCpp

void InstallAudioKitMemoryCallbacks()
{
    using namespace AudioManagerCallbacksCpp;
    AudioKit::Memory_Initialize(nullptr, 0, &KitAlloc, &KitRealloc, &KitFree, AudioKit::kMemoryAll);
}

void InstallAudioKitFileCallbacks(AudioKit::System& system)
{
    using namespace AudioManagerCallbacksCpp;
    // This sets the callbacks of one system only, so a newly created system needs the call again,
    // unlike the memory callbacks, which are not tied to a system.
    system.setFileSystem(&FileOpen, &FileClose, &FileRead, &FileSeek, nullptr, nullptr, -1);
}

AudioKit::Result AudioManager::OnDeviceEvent(AudioKit::System* system, int32_t type, void*, void* data2)
{
    constexpr int32_t kLastKnownType = 15;
    constexpr int32_t kTypeBadParameterCheck = 7;
    if (type > kLastKnownType)
        return AudioKit::kResultOk;
    if (type == kTypeBadParameterCheck)
        return data2 != nullptr ? AudioKit::kResultInvalidParam : AudioKit::kResultOk;
    if (type != AudioKit::kSystemCallbackDeviceListChanged)
        return AudioKit::kResultOk;
    int32_t drivers = 0;
    AudioManager* manager = GetAudioManager();
    if (system == nullptr || system->getNumDrivers(&drivers) != AudioKit::kResultOk || drivers == 0 || manager == nullptr)
        return AudioKit::kResultOk;
    // A copy, because SetOutputDevice may overwrite m_CurrentOutputDevice while it still holds the
    // pointer it was given.
    const DeviceIdentifier current = manager->m_CurrentOutputDevice;
    if (manager->SetOutputDevice(&current))
    {
        manager->m_ConfigChangedPending = true;
        manager->m_ConfigChangedByDevice = true;
    }
    else
    {
        LogWithMode(kModeWarning,
                    "Default audio device was changed, but the audio system failed to initialize it. Attempting to "
                    "reset sound system.",
                    kCallbacksSourceFile, 65);
        // Only a flag is set: a reset shuts down the very system that is making this callback.
        manager->m_ResetRequested = true;
    }
    return AudioKit::kResultOk;
}

int32_t AudioManager::GetNumOutputDrivers()
{
    if (m_FMODSystem == nullptr)
        return 0;
    int32_t count = 0;
    QUARN_AUDIO_KIT_CHECK(m_FMODSystem->getNumDrivers(&count), kSourceFile, 1056);
    return count;
}

// Finds the driver by its identifier, since the kit selects drivers by index. True means the
// request was accepted, which includes a device already in use and one put off during a recording.
bool AudioManager::SetOutputDevice(const DeviceIdentifier* device)
{
    using namespace AudioManagerCallbacksCpp;
    if (m_FMODSystem == nullptr)
        return false;
    if (m_IsRecording)
    {
        // One request is kept, so a later one replaces an earlier one. Null is stored as the
        // all-zero identifier and so selects the default driver when applied.
        m_DeviceChangeDeferred = true;
        m_DeferredDevice = device != nullptr ? *device : DeviceIdentifier{};
        return true;
    }
    if (device == nullptr || device->IsZero())
    {
        // The default is remembered as zero, not as the identifier of driver 0, so a later
        // device-list event selects whatever driver is then at index 0. This path does not set the
        // configuration-changed flags; OnDeviceEvent and ApplyDeferredDeviceChange set them after
        // a true result.
        m_CurrentOutputDevice = DeviceIdentifier{};
        return m_FMODSystem->setDriver(0) == AudioKit::kResultOk;
    }
    int32_t count = 0, previous = 0;
    if (m_FMODSystem->getNumDrivers(&count) != AudioKit::kResultOk || m_FMODSystem->getDriver(&previous) != AudioKit::kResultOk)
        return false;
    char name[kDriverNameLength] = {};
    AudioKit::Guid guid;
    // When the driver in use already matches, no setDriver call is made and the running output is
    // left alone.
    if (m_FMODSystem->getDriverInfo(previous, name, kDriverNameLength, &guid) == AudioKit::kResultOk &&
        IdentifierOf(guid) == *device)
        return true;
    for (int32_t i = 0; i < count; ++i)
    {
        if (m_FMODSystem->getDriverInfo(i, name, kDriverNameLength, &guid) != AudioKit::kResultOk || !(IdentifierOf(guid) == *device))
            continue;
        const AudioKit::Result result = m_FMODSystem->setDriver(i);
        if (result == AudioKit::kResultOk)
        {
            m_ConfigChangedPending = true;
            m_ConfigChangedByDevice = true;
            m_CurrentOutputDevice = *device;
            return true;
        }
        // The output could not start on the new driver, so the old one is selected again: with
        // previous 0 and the device at index 2, setDriver(2) fails, setDriver(0) follows and the
        // caller gets false. After other errors the search goes on through the remaining drivers.
        if (result == AudioKit::kResultOutputInit)
        {
            m_FMODSystem->setDriver(previous);
            return false;
        }
    }
    return false;
}

void AudioManager::SetPreferredOutputDevice(const DeviceIdentifier* device)
{
    // Only stores the choice; the output in use does not change here.
    m_PreferredOutputDevice = device != nullptr ? *device : DeviceIdentifier{};
}

void AudioManager::BeginRecording()
{
    // A second call while recording does nothing, which keeps the output type saved by the first.
    if (m_FMODSystem == nullptr || m_IsRecording)
        return;
    m_FMODSystem->getOutput(&m_RecorderSavedOutput);
    m_IsRecording = true;
}

bool AudioManager::StopRecording()
{
    QUARN_FAIL_RETURN_IF(!m_IsRecording, false, "Error: AudioRender.Stop() called while system was not recording.");
    // The kit keeps rendering into the output it was started on: the normal output is the one in use.
    int32_t output = m_RecorderSavedOutput;
    CheckKitResult(m_FMODSystem->getOutput(&output), "FMOD failed to switch back to normal output ... ", kSourceFile, 590);
    // Must be cleared before the deferred change is applied; otherwise SetOutputDevice would see a
    // recording and defer the same request again. A failed getOutput above is recorded but does
    // not keep the recording open.
    m_IsRecording = false;
    ApplyDeferredDeviceChange();
    return true;
}

void AudioManager::ApplyDeferredDeviceChange()
{
    if (!m_DeviceChangeDeferred)
        return;
    // Cleared before the attempt, so a request is tried once; if it fails, a system reset is
    // requested instead of another try.
    m_DeviceChangeDeferred = false;
    const DeviceIdentifier device = m_DeferredDevice;
    if (SetOutputDevice(&device))
    {
        m_ConfigChangedPending = true;
        m_ConfigChangedByDevice = true;
    }
    else
    {
        LogWithMode(kModeWarning,
                    "Default audio device was changed while the system was recording, but the audio system failed to "
                    "initialize it. Attempting to reset sound system.",
                    kSourceFile, 0);
        m_ResetRequested = true;
    }
}
