#pragma once
// The device's asynchronous-upload operations (GfxDevice::ProcessAsyncUploads and
// WaitForAsyncUpload) and the threaded worker's wake-up callback reach the upload manager through
// this record, which the manager's library installs at start-up: the device libraries come before
// it and cannot include it. Without a record the operations do nothing.
//
// Threads: installed and removed on the main thread while no device runs uploads.
#include <cstdint>

class GfxDevice;

// The ring's size and whether it stays allocated when empty, from the active quality level.
struct AsyncUploadSettings
{
    int32_t bufferSizeMegabytes = 16;
    bool persistentBuffer = true;
};

using AsyncUploadWakeUpCallback = void (*)(void* userData);

struct AsyncUploadHooks
{
    // Runs upload callbacks for up to the time slice, on the thread that owns the device.
    void (*timeSlicedUpdate)(GfxDevice& device, int32_t timeSliceMilliseconds, const AsyncUploadSettings& settings);
    // Returns once the request (a handle's two words) is done.
    void (*waitForUpload)(GfxDevice& device, uint64_t requestFirst, uint64_t requestSecond,
                          const AsyncUploadSettings& settings);
    // Run before a device-owning thread sleeps on the manager's wake-up event.
    void (*addWakeUpCallback)(AsyncUploadWakeUpCallback callback, void* userData);
    void (*removeWakeUpCallback)(AsyncUploadWakeUpCallback callback, void* userData);
    void (*signalWakeUp)();
};

void SetAsyncUploadHooks(const AsyncUploadHooks* hooks);
// Null when none is installed.
const AsyncUploadHooks* GetAsyncUploadHooks();
