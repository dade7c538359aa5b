#pragma once
// The shell's answers about the device and its folders: the generation from the model name and what
// it supports (upside-down portrait, stylus touches, screen density), the vendor and advertising
// identifiers, the preferred language and fallback fonts, the standard folders, the backup attribute
// of files and the feature defaults at process start. Model, names and versions come from the device
// profile (PlatformDependent/PlatformServices/DeviceInfo.h); every text answered is kept for the
// process's life.
// Threads: main thread or start-up; kept values are written once without locking.
#include "PlatformDependent/PlatformServices/DeviceInfo.h"

#include <cstdint>

// Generation codes besides the model table's: 0 unknown, then one per unlisted model of a family.
constexpr int32_t kDeviceGenerationUnknown = 0;
constexpr int32_t kDeviceGenerationUnknownIPhone = 10001;
constexpr int32_t kDeviceGenerationUnknownIPad = 10002;
constexpr int32_t kDeviceGenerationUnknownIPod = 10003;

// The generation of a model name such as "iPhone10,3": its row of the model table, else the family's
// unknown code (iPhone, iPad, iPod), else 0. Text after the minor number matches no row.
int32_t ParseDeviceGeneration(const char* model);
// ParseDeviceGeneration of the device's model, kept once non-zero.
int32_t GetDeviceGeneration();

// What a generation supports.
bool GenerationSupportsPortraitUpsideDown(int32_t generation);
// The platform's orientation mask: 26 (portrait and both landscapes) or 30 (all four).
int32_t GenerationOrientationMask(int32_t generation);
bool IsStylusGeneration(int32_t generation);
// 0 for a generation without a known density.
int32_t GenerationScreenDPI(int32_t generation);

// The same of the device's generation (the DPI kept once computed).
bool DeviceSupportsPortraitUpsideDown();
int32_t GetDeviceOrientationMask();
bool IsStylusTouchGeneration();
int32_t GetScreenDPI();
// On system version 10 and later, whether the main screen shows the P3 gamut.
bool IsDisplayGamutP3();

// A UUID text made on the first ask and kept in the standard user defaults, so it stays the same for
// the application from run to run.
const char* GetVendorIdentifier();
// No ad-support framework on this host: no identifier (null) and tracking off.
const char* GetAdvertisingIdentifier();
bool IsAdvertisingTrackingEnabled();
struct AdvertisingInfo
{
    const char* identifier = "";
    bool trackingEnabled = false;
};
// The identifier (empty text when none) and the tracking flag; answers true.
bool FillAdvertisingInfo(AdvertisingInfo& info);

int32_t QueryProcessorCount();
uint32_t QueryPhysicalMemoryMB();
// The first of the device profile's preferred languages; kept.
const char* GetPreferredLanguage();
// The fallback font families for the preferred language, ending with a null entry; built once.
const char* const* GetFallbackFontNames();

const char* GetBundlePath();
const char* GetDocumentsPath();
const char* GetLibraryPath();
const char* GetCachesPath();
// on: the file's "com.apple.MobileBackup" attribute set to the single byte 1; off: removed. True when
// the system call succeeded (so off on a file without the attribute is false).
bool SetFileNoBackup(const char* path, bool on);
bool SetNoBackupFlag(const char* path);

// At process start: gyroscope sampling off and stylus-touch handling off (defined with the sensors,
// Classes/iPhone_Sensors.cpp, whose switch it sets).
void SetPlatformFeatureDefaults();
// An unhandled script exception does not stop the process.
bool IsAbortOnScriptExceptionEnabled();

// Tests: forget every kept answer (generation, DPI, identifiers, language, font list).
void ResetKeptDeviceInfo();
