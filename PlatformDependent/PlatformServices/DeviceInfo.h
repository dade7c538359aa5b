#pragma once
// The device questions of the application and device-information script APIs, answered from the
// device profile (StandIns/UIKit/DeviceProfile.h), the machine and the application folders.
//
// Threads: any thread, except the screen-sleep setting (main thread).
#include <cstdint>

const char* GetDeviceModel();
const char* GetDeviceName();
const char* GetSystemName();
const char* GetSystemVersion();
// The model identifier starts with "iPhone".
bool IsIPhone();
int32_t GetDeviceProcessorCount();
const char* GetCachesFolder();
// The idle timer: when sleep is disabled the screen never dims (no effect on this host).
bool IsScreenSleepEnabled();
void SetScreenSleepEnabled(bool enabled);
// The device generation code from the model (0 unknown), as the shell's device information answers
// it once installed (the shell lies above); 0 without it.
void SetDeviceGenerationSource(int32_t (*source)());
int32_t GetDeviceGenerationCode();
// The local file system's set-flags operation: bits 0 and 3 exclude the file from the backup.
bool SetFileBackupFlags(const char* path, uint32_t mask, uint32_t value);
