/*
 * Answers device questions mostly by forwarding to the device profile, processor count and folder
 * helpers, keeping just two atomics of its own: the screen-sleep flag and the installable
 * generation source.
 */
#include "PlatformDependent/PlatformServices/DeviceInfo.h"

#include "PlatformDependent/iPhonePlayer/ApplicationFolders.h"
#include "PlatformDependent/iPhonePlayer/FileBackupFlags.h"
#include "Runtime/ThreadPrimitives/ProcessorCount.h"
#include "StandIns/UIKit/DeviceProfile.h"

#include <atomic>
#include <cstring>

namespace DeviceInfoCpp
{
std::atomic<bool> s_ScreenSleepEnabled{true};
std::atomic<int32_t (*)()> s_GenerationSource{nullptr};
} // namespace DeviceInfoCpp

void SetDeviceGenerationSource(int32_t (*source)())
{
    DeviceInfoCpp::s_GenerationSource.store(source);
}

int32_t GetDeviceGenerationCode()
{
    int32_t (*source)() = DeviceInfoCpp::s_GenerationSource.load();
    // The pointer was loaded once into a local, so a concurrent change to null cannot fall between
    // the test and the call.
    return source != nullptr ? source() : 0;
}

const char* GetDeviceModel()
{
    // Hands out the profile string's own buffer, not a copy, so callers must not free it.
    return GetDeviceProfile().model.c_str();
}

const char* GetDeviceName()
{
    return GetDeviceProfile().name.c_str();
}

const char* GetSystemName()
{
    return GetDeviceProfile().systemName.c_str();
}

const char* GetSystemVersion()
{
    return GetDeviceProfile().systemVersion.c_str();
}

bool IsIPhone()
{
    // Compares six characters, case-sensitively: "iPhone12,1" matches, "iPad8,1" does not.
    return strncmp(GetDeviceModel(), "iPhone", 6) == 0;
}

int32_t GetDeviceProcessorCount()
{
    return GetProcessorCount();
}

const char* GetCachesFolder()
{
    return CachesFolderPath();
}

bool IsScreenSleepEnabled()
{
    return DeviceInfoCpp::s_ScreenSleepEnabled.load();
}

void SetScreenSleepEnabled(bool enabled)
{
    DeviceInfoCpp::s_ScreenSleepEnabled.store(enabled);
}

bool SetFileBackupFlags(const char* path, uint32_t mask, uint32_t value)
{
    return iphone::SetFileFlags(path, mask, value);
}
