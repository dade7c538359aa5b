/*
 * Turns the device's model name into a generation number and answers most device questions by
 * looking that number up in the constant tables below. The generation, density, vendor identifier,
 * language and font list are worked out on the first ask and held in file-level variables, and
 * later calls return the held value. The answers build on one another: density needs the
 * generation, and the font list needs the preferred language. ResetKeptDeviceInfo puts these
 * variables back to their not-yet-known state, so any new kept value belongs there too.
 */
#include "Classes/Quarn/DeviceInfo.h"

#include "PlatformDependent/iPhonePlayer/ApplicationFolders.h"
#include "PlatformDependent/iPhonePlayer/FileBackupFlags.h"
#include "PlatformDependent/iPhonePlayer/FontFallbackNames.h"
#include "PlatformDependent/iPhonePlayer/PlatformInfo.h"
#include "StandIns/Foundation/UserDefaults.h"
#include "StandIns/UIKit/DeviceProfile.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <uuid/uuid.h>

namespace DeviceInfoShellCpp
{
// None marks a model name that starts with no listed prefix. No table row uses it, so such a name
// can match nothing and ends as generation 0.
enum class Family
{
    None,
    IPhone,
    IPad,
    IPod,
    AppleTV,
};

// The minor range includes both ends: "iPad7,6" falls in the row with minors 5 to 6 and gives 45,
// while "iPad7,9" fits no row and gets the iPad family's unknown code.
struct ModelRow
{
    Family family;
    int32_t major;
    int32_t firstMinor;
    int32_t lastMinor;
    int32_t generation;
};

// Searched in this order: the first row of equal family and major whose minor range holds the minor.
constexpr ModelRow kModels[] = {
    {Family::IPhone, 2, 1, 1, 3},     {Family::IPhone, 3, 1, 3, 8},     {Family::IPhone, 4, 1, 1, 11},
    {Family::IPhone, 5, 3, 4, 17},    {Family::IPhone, 5, 1, 2, 13},    {Family::IPhone, 6, 1, 2, 18},
    {Family::IPhone, 7, 2, 2, 21},    {Family::IPhone, 7, 1, 1, 22},    {Family::IPhone, 8, 1, 1, 25},
    {Family::IPhone, 8, 2, 2, 26},    {Family::IPhone, 8, 4, 4, 29},    {Family::IPhone, 9, 1, 1, 31},
    {Family::IPhone, 9, 3, 3, 31},    {Family::IPhone, 9, 2, 2, 32},    {Family::IPhone, 9, 4, 4, 32},
    {Family::IPhone, 10, 1, 1, 37},   {Family::IPhone, 10, 4, 4, 37},   {Family::IPhone, 10, 2, 2, 38},
    {Family::IPhone, 10, 5, 5, 38},   {Family::IPhone, 10, 3, 3, 39},   {Family::IPhone, 10, 6, 6, 39},
    {Family::IPhone, 11, 8, 8, 42},   {Family::IPhone, 11, 2, 2, 40},   {Family::IPhone, 11, 4, 4, 41},
    {Family::IPhone, 11, 6, 6, 41},   {Family::IPhone, 12, 1, 1, 48},   {Family::IPhone, 12, 3, 3, 49},
    {Family::IPhone, 12, 5, 5, 50},   {Family::IPod, 4, 1, 1, 9},       {Family::IPod, 5, 1, 1, 14},
    {Family::IPod, 7, 1, 1, 33},      {Family::IPad, 2, 5, 7, 15},      {Family::IPad, 4, 4, 6, 20},
    {Family::IPad, 4, 7, 9, 23},      {Family::IPad, 5, 1, 2, 28},      {Family::IPad, 2, 1, 4, 10},
    {Family::IPad, 3, 1, 3, 12},      {Family::IPad, 3, 4, 6, 16},      {Family::IPad, 6, 11, 12, 34},
    {Family::IPad, 7, 5, 6, 45},      {Family::IPad, 4, 1, 3, 19},      {Family::IPad, 5, 3, 4, 24},
    {Family::IPad, 6, 7, 8, 27},      {Family::IPad, 7, 1, 2, 35},      {Family::IPad, 6, 3, 4, 30},
    {Family::IPad, 7, 3, 4, 36},      {Family::IPad, 8, 1, 4, 43},      {Family::IPad, 8, 5, 8, 44},
    {Family::AppleTV, 5, 3, 3, 1001}, {Family::AppleTV, 6, 2, 2, 1002},
};

// None of the four prefixes is the start of another, so their order does not affect which one
// matches.
struct FamilyPrefix
{
    const char* prefix;
    Family family;
};
constexpr FamilyPrefix kFamilies[] = {
    {"iPhone", Family::IPhone}, {"iPad", Family::IPad}, {"iPod", Family::IPod}, {"AppleTV", Family::AppleTV}};

struct DpiRow
{
    int32_t dpi;
    // Unused places are filled with 0. The longest 326 row uses all 18, so one more generation
    // there needs a larger array or a second row, as the unknown iPhone and iPod codes have.
    int32_t generations[18];
};
// Generation 0 ends a row's list (no row names it).
constexpr DpiRow kDensities[] = {
    {163, {3, 15}},
    {132, {10}},
    {264, {12, 16, 19, 24, 27, 30, 34, 35, 36, 43, 44, 45, kDeviceGenerationUnknownIPad}},
    {401, {22, 26, 32, 38}},
    {458, {39, 40, 41, 49, 50}},
    {326, {8, 9, 11, 13, 14, 17, 18, 20, 21, 23, 25, 28, 29, 31, 33, 37, 42, 48}},
    {326, {kDeviceGenerationUnknownIPhone, kDeviceGenerationUnknownIPod}},
};

// The generations whose screens turn to portrait upside down no more.
bool WithoutUpsideDown(int32_t generation)
{
    // Generations 43 to 45 lie between the two ranges and are iPads in the model table, so they
    // keep upside-down portrait.
    return (generation >= 39 && generation <= 42) || (generation >= 48 && generation <= 50);
}

constexpr int32_t kOrientationMaskAll = 30;
// 30 less the upside-down portrait bit, 4, is 26.
constexpr int32_t kOrientationMaskNoUpsideDown = 26;
constexpr int32_t kP3SystemMajorVersion = 10;
constexpr const char* kVendorIdentifierKey = "QuarnVendorIdentifier";

// The kept answers.
int32_t s_Generation = kDeviceGenerationUnknown;
// -1 means not computed yet. 0 cannot serve for that, since it is the real answer for a generation
// of unknown density.
int32_t s_ScreenDpi = -1;
std::string s_VendorIdentifier;
std::string s_PreferredLanguage;
const char* s_FontNames[19] = {};
bool s_FontNamesMade = false;

// A reading of decimal digits at text; false when there are none.
bool ReadNumber(const char*& text, int32_t& value)
{
    // On failure neither text nor value is changed. On success text is left at the first character
    // after the digits, which is where the caller goes on reading.
    if (*text < '0' || *text > '9')
        return false;
    value = 0;
    while (*text >= '0' && *text <= '9')
        value = value * 10 + (*text++ - '0');
    return true;
}
} // namespace DeviceInfoShellCpp

// Strips the family prefix, reads the two numbers and searches the table. "iPhone10,3" leaves
// "10,3", so major 10 and minor 3 find the row that gives 39. "iPhone99,1" reads well but has no
// row and gives 10001.
int32_t ParseDeviceGeneration(const char* model)
{
    using namespace DeviceInfoShellCpp;
    if (model == nullptr)
        return kDeviceGenerationUnknown;
    Family family = Family::None;
    const char* numbers = model;
    for (const FamilyPrefix& prefix : kFamilies)
        if (strncmp(model, prefix.prefix, strlen(prefix.prefix)) == 0)
        {
            family = prefix.family;
            numbers = model + strlen(prefix.prefix);
            break;
        }
    int32_t major = 0;
    int32_t minor = 0;
    const char* at = numbers;
    // The order of these tests matters: the end of the text is ruled out before the step over the
    // separator, so a name that stops after its major number, such as "iPhone10", is not read past
    // its terminator.
    if (ReadNumber(at, major) && *at != '\0' && (++at, ReadNumber(at, minor)) && *at == '\0')
        for (const ModelRow& row : kModels)
            if (row.family == family && row.major == major && minor >= row.firstMinor && minor <= row.lastMinor)
                return row.generation;
    // Reached when the numbers could not be read or no row matched. AppleTV has no unknown code of
    // its own, so an unlisted one gives 0.
    switch (family)
    {
    case Family::IPhone:
        return kDeviceGenerationUnknownIPhone;
    case Family::IPad:
        return kDeviceGenerationUnknownIPad;
    case Family::IPod:
        return kDeviceGenerationUnknownIPod;
    default:
        return kDeviceGenerationUnknown;
    }
}

int32_t GetDeviceGeneration()
{
    using DeviceInfoShellCpp::s_Generation;
    // 0 doubles as the mark for not known yet, so a model that parses to 0 is parsed again on
    // every call. The family unknown codes are non-zero and are kept.
    if (s_Generation == kDeviceGenerationUnknown)
        s_Generation = ParseDeviceGeneration(GetDeviceModel());
    return s_Generation;
}

bool GenerationSupportsPortraitUpsideDown(int32_t generation)
{
    return !DeviceInfoShellCpp::WithoutUpsideDown(generation);
}

int32_t GenerationOrientationMask(int32_t generation)
{
    using namespace DeviceInfoShellCpp;
    return WithoutUpsideDown(generation) ? kOrientationMaskNoUpsideDown : kOrientationMaskAll;
}

bool IsStylusGeneration(int32_t generation)
{
    return generation == 27 || generation == 31 || generation == 35 || generation == 36;
}

int32_t GenerationScreenDPI(int32_t generation)
{
    // Without this test, 0 would match the zero filling of the first row and answer 163.
    if (generation == kDeviceGenerationUnknown)
        return 0;
    // Generations in no row, such as the AppleTV codes 1001 and 1002, fall through to 0.
    for (const DeviceInfoShellCpp::DpiRow& row : DeviceInfoShellCpp::kDensities)
        for (const int32_t listed : row.generations)
            if (listed == generation)
                return row.dpi;
    return 0;
}

bool DeviceSupportsPortraitUpsideDown()
{
    return GenerationSupportsPortraitUpsideDown(GetDeviceGeneration());
}

int32_t GetDeviceOrientationMask()
{
    return GenerationOrientationMask(GetDeviceGeneration());
}

bool IsStylusTouchGeneration()
{
    return IsStylusGeneration(GetDeviceGeneration());
}

int32_t GetScreenDPI()
{
    using DeviceInfoShellCpp::s_ScreenDpi;
    if (s_ScreenDpi < 0)
        s_ScreenDpi = GenerationScreenDPI(GetDeviceGeneration());
    return s_ScreenDpi;
}

bool IsDisplayGamutP3()
{
    // Both conditions must hold: a P3 screen on system version 9 still answers false.
    const DeviceProfile& profile = GetDeviceProfile();
    return profile.systemMajorVersion >= DeviceInfoShellCpp::kP3SystemMajorVersion && profile.screenHasP3Gamut;
}

// Looks in memory first, then in the user defaults, and makes a new UUID when neither has one. The
// pointer returned is into s_VendorIdentifier, so it holds until ResetKeptDeviceInfo clears that
// string.
const char* GetVendorIdentifier()
{
    using namespace DeviceInfoShellCpp;
    std::string& kept = s_VendorIdentifier;
    if (!kept.empty())
        return kept.c_str();
    UserDefaults& defaults = StandardUserDefaults();
    DefaultsValue stored;
    // A stored value of another kind, or an empty text, counts as absent and is replaced by a new
    // identifier under the same key.
    if (defaults.GetValue(kVendorIdentifierKey, stored) && stored.kind == DefaultsValueKind::String &&
        !stored.text.empty())
    {
        kept.assign(stored.text.c_str(), stored.text.size());
        return kept.c_str();
    }
    uuid_t uuid;
    uuid_generate(uuid);
    // A UUID text has 36 characters, and the last place is for the terminator.
    char text[37] = {};
    uuid_unparse_upper(uuid, text);
    defaults.SetString(kVendorIdentifierKey, text, strlen(text));
    defaults.Synchronize();
    kept = text;
    return kept.c_str();
}

const char* GetAdvertisingIdentifier()
{
    return nullptr;
}

bool IsAdvertisingTrackingEnabled()
{
    return false;
}

bool FillAdvertisingInfo(AdvertisingInfo& info)
{
    const char* identifier = GetAdvertisingIdentifier();
    // A null identifier becomes an empty text, so a reader of the struct gets a valid C string.
    info.identifier = identifier != nullptr ? identifier : "";
    info.trackingEnabled = IsAdvertisingTrackingEnabled();
    return true;
}

int32_t QueryProcessorCount()
{
    static int32_t s_Count = 0;
    // A count of 0 or less is not kept and is asked for again next time. This value is local to
    // the function, so ResetKeptDeviceInfo does not touch it.
    if (s_Count <= 0)
        s_Count = GetDeviceProcessorCount();
    return s_Count;
}

uint32_t QueryPhysicalMemoryMB()
{
    return GetPhysicalMemoryMB();
}

const char* GetPreferredLanguage()
{
    using namespace DeviceInfoShellCpp;
    std::string& kept = s_PreferredLanguage;
    if (kept.empty())
    {
        const core::string& languages = GetDeviceProfile().preferredLanguages;
        const char* text = languages.c_str();
        const char* comma = strchr(text, ',');
        // Keeps the text before the first comma: "en-US,fr-FR" gives "en-US", and a list without a
        // comma is taken whole. An empty result is not remembered as done, so the profile is read
        // again on the next call.
        kept.assign(text, comma != nullptr ? static_cast<size_t>(comma - text) : languages.size());
    }
    return kept.c_str();
}

const char* const* GetFallbackFontNames()
{
    using namespace DeviceInfoShellCpp;
    if (!s_FontNamesMade)
    {
        // The list depends on the language at the time of this first call. The array is static, so
        // the same address is returned each time, even after a reset and a refill.
        FillPlatformFallbackFontNames(GetPreferredLanguage(), s_FontNames);
        s_FontNamesMade = true;
    }
    return s_FontNames;
}

const char* GetBundlePath()
{
    return ApplicationBundlePath();
}

const char* GetDocumentsPath()
{
    return DocumentsFolderPath();
}

const char* GetLibraryPath()
{
    return LibraryFolderPath();
}

const char* GetCachesPath()
{
    return CachesFolderPath();
}

bool SetFileNoBackup(const char* path, bool on)
{
    return iphone::SetBackupExclusionAttribute(path, on);
}

bool SetNoBackupFlag(const char* path)
{
    return SetFileNoBackup(path, true);
}

bool IsAbortOnScriptExceptionEnabled()
{
    return false;
}

// Pointers got earlier from GetVendorIdentifier and GetPreferredLanguage must not be used after
// this. The identifier in the user defaults is not removed, and GetVendorIdentifier looks there
// before it makes a new one.
void ResetKeptDeviceInfo()
{
    using namespace DeviceInfoShellCpp;
    s_Generation = kDeviceGenerationUnknown;
    s_ScreenDpi = -1;
    s_VendorIdentifier.clear();
    s_PreferredLanguage.clear();
    s_FontNamesMade = false;
}
