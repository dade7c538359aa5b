#pragma once
// What the application bundle says about itself: its identifier and version from "Info.plist", and the
// install mode (GetInstallMode below) from its embedded provisioning profile
// ("embedded.mobileprovision", a signed file whose property list lies between "<plist" and "</plist>").
// Each answer is read once per process and kept. Any thread (each under a once-only guard).
#include "Runtime/Core/Containers/String.h"

#include <cstddef>
#include <cstdint>

core::string GetBundleIdentifier();
// "CFBundleShortVersionString", else "CFBundleVersion", else the fallback (the player settings'
// bundle version).
core::string GetApplicationVersion(const char* fallback);
// 1 store (no readable profile, or one that provisions no devices), 2 developer build (a device list
// and "get-task-allow" true), 3 ad hoc (a device list otherwise), 4 enterprise ("ProvisionsAllDevices"
// true).
int32_t GetInstallMode();
// "Apple Store" in install mode 1, else empty.
const char* GetInstallerName();

// The install mode of a provisioning profile's bytes (tests; the profile is Latin-1 text around
// the property list).
int32_t InstallModeFromProfile(const char* bytes, size_t size);
// Forgets the cached answers (tests).
void ResetBundleInfo();
