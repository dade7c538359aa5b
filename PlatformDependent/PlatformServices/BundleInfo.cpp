/*
 * Answers questions about the application bundle from two files inside it and keeps the answers in
 * file-level state behind one mutex. The first identifier or version query loads all the
 * Info.plist strings together. The install mode is worked out separately, on its own first query,
 * by cutting the property list text out of the profile's bytes and testing its keys in a fixed
 * order. The mutex is not recursive, so code that already holds it must not call one of the
 * locking getters.
 */
#include "PlatformDependent/PlatformServices/BundleInfo.h"

#include "StandIns/Foundation/MainBundle.h"
#include "StandIns/Foundation/PropertyList.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <sys/stat.h>

namespace BundleInfoCpp
{
std::mutex s_Mutex;
// Kept apart from the strings because an empty string is a valid outcome: it cannot show whether
// the read has happened.
bool s_InfoRead = false;
core::string s_Identifier{kMemUtility};
core::string s_ShortVersion{kMemUtility};
core::string s_Version{kMemUtility};
// 0 means not worked out yet; the modes themselves run from 1 to 4.
int32_t s_InstallMode = 0;

// A property list node's text when it is a string under key; empty otherwise.
core::string StringUnder(const PropertyList& plist, const char* key)
{
    const PropertyListNode* root = plist.GetRoot();
    const PropertyListNode* value = root != nullptr ? plist.Find(*root, key) : nullptr;
    if (value == nullptr || value->kind != PropertyListKind::String)
        return core::string(kMemUtility);
    return value->text;
}

// The caller must hold s_Mutex, since this tests and writes the shared state without locking.
void ReadInfoOnce()
{
    if (s_InfoRead)
        return;
    // Set before the read, so a missing or unparsable Info.plist is not tried again on each query;
    // the strings then stay empty until ResetBundleInfo.
    s_InfoRead = true;
    core::string path(kMemTempAlloc);
    PropertyList plist;
    if (!PathForResource("Info", "plist", nullptr, path) || !plist.ReadFile(path.c_str()))
        return;
    s_Identifier = StringUnder(plist, "CFBundleIdentifier");
    s_ShortVersion = StringUnder(plist, "CFBundleShortVersionString");
    s_Version = StringUnder(plist, "CFBundleVersion");
}

// Succeeds only when the whole of a regular file was read. After a short read, out has already
// been resized and must not be used.
bool ReadFile(const char* path, core::string& out)
{
    FILE* file = fopen(path, "rb");
    if (file == nullptr)
        return false;
    struct stat info;
    // A profile is a few kilobytes; anything past 4 MB is not one.
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > 4 * 1024 * 1024)
    {
        fclose(file);
        return false;
    }
    out.resize(static_cast<size_t>(info.st_size));
    // An empty file skips fread and succeeds with 0 == 0 bytes; the profile parser then finds no
    // "<plist" in it and answers 1.
    const size_t read = out.empty() ? 0 : fread(&out[0], 1, out.size(), file);
    fclose(file);
    return read == out.size();
}

// Searches by length rather than with strstr, because the signed bytes around the property list
// may contain zeros that would end a string search early.
const void* Find(const char* haystack, size_t size, const char* needle)
{
    return memmem(haystack, size, needle, strlen(needle));
}
} // namespace BundleInfoCpp

int32_t InstallModeFromProfile(const char* bytes, size_t size)
{
    using namespace BundleInfoCpp;
    // The tag is matched without its closing bracket because it normally carries attributes, such
    // as a version.
    const char* start = static_cast<const char*>(Find(bytes, size, "<plist"));
    if (start == nullptr)
        return 1;
    // The closing tag is looked for from the opening one onwards, so end cannot lie before start
    // and the length below cannot wrap.
    const size_t rest = size - static_cast<size_t>(start - bytes);
    const char* end = static_cast<const char*>(Find(start, rest, "</plist>"));
    if (end == nullptr)
        return 1;
    const size_t length = static_cast<size_t>(end - start) + strlen("</plist>");
    PropertyList plist;
    if (!plist.ReadText(start, length, "embedded.mobileprovision"))
        return 1;
    const PropertyListNode* root = plist.GetRoot();
    if (root->kind != PropertyListKind::Dictionary)
        return 1;
    const PropertyListNode* allDevices = plist.Find(*root, "ProvisionsAllDevices");
    // Tested before the device list, so a profile that has both answers 4.
    if (allDevices != nullptr && allDevices->kind == PropertyListKind::Boolean && allDevices->boolean)
        return 4;
    const PropertyListNode* devices = plist.Find(*root, "ProvisionedDevices");
    if (devices == nullptr || devices->kind != PropertyListKind::Array || devices->childCount == 0)
        return 1;
    const PropertyListNode* entitlements = plist.Find(*root, "Entitlements");
    const PropertyListNode* taskAllow =
        entitlements != nullptr ? plist.Find(*entitlements, "get-task-allow") : nullptr;
    // Reached only with a non-empty device list. A missing or non-boolean "get-task-allow" counts
    // as false and gives 3.
    return taskAllow != nullptr && taskAllow->kind == PropertyListKind::Boolean && taskAllow->boolean ? 2 : 3;
}

core::string GetBundleIdentifier()
{
    std::lock_guard<std::mutex> lock(BundleInfoCpp::s_Mutex);
    BundleInfoCpp::ReadInfoOnce();
    // The returned copy is made before the lock is released, so a concurrent reset cannot change
    // it midway.
    return BundleInfoCpp::s_Identifier;
}

core::string GetApplicationVersion(const char* fallback)
{
    using namespace BundleInfoCpp;
    std::lock_guard<std::mutex> lock(s_Mutex);
    ReadInfoOnce();
    // An empty value counts as missing: with "2.1" and "57" the answer is "2.1", with an empty
    // short version it is "57".
    if (!s_ShortVersion.empty())
        return s_ShortVersion;
    if (!s_Version.empty())
        return s_Version;
    return core::string(fallback != nullptr ? fallback : "", kMemUtility);
}

int32_t GetInstallMode()
{
    using namespace BundleInfoCpp;
    std::lock_guard<std::mutex> lock(s_Mutex);
    if (s_InstallMode != 0)
        return s_InstallMode;
    core::string path(kMemTempAlloc);
    core::string profile(kMemTempAlloc);
    if (PathForResource("embedded", "mobileprovision", nullptr, path) && ReadFile(path.c_str(), profile))
        s_InstallMode = InstallModeFromProfile(profile.c_str(), profile.size());
    else
        s_InstallMode = 1;
    return s_InstallMode;
}

const char* GetInstallerName()
{
    // Takes no lock here, as GetInstallMode locks s_Mutex itself and a second lock on the same
    // thread would deadlock.
    return GetInstallMode() == 1 ? "Apple Store" : "";
}

void ResetBundleInfo()
{
    using namespace BundleInfoCpp;
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_InfoRead = false;
    s_Identifier.clear();
    s_ShortVersion.clear();
    s_Version.clear();
    s_InstallMode = 0;
}
