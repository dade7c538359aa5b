/*
 * Answers the system language, the loaded images and the network reachability from Linux. The
 * language goes from the first usable locale variable, through a trimmed tag, to a code found by
 * prefix, and that code is cached for the process. Language and reachability each have an atomic
 * override that is checked first; -1 means none is set, so the setters turn negative values into
 * something else.
 */
#include "PlatformDependent/iPhonePlayer/SystemInfo.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ifaddrs.h>
#include <link.h>
#include <mutex>
#include <net/if.h>
#include <sys/socket.h>

namespace SystemInfoCpp
{
struct Prefix
{
    const char* text;
    int32_t code;
};

// Searched before the two-letter table, whose "zh" would otherwise take these tags too:
// "zh-Hant-TW" gives 41 here, while plain "zh" falls through to 6.
const Prefix kLongPrefixes[] = {{"zh-Hans", 40}, {"zh-Hant", 41}, {"zh-HK", 41}, {"zh-TW", 41}};
const Prefix kTwoLetters[] = {
    {"af", 0},  {"ar", 1},  {"eu", 2},  {"be", 3},  {"bg", 4},  {"ca", 5},  {"zh", 6},  {"hr", 31}, {"cs", 7},
    {"da", 8},  {"nl", 9},  {"en", 10}, {"et", 11}, {"fo", 12}, {"fi", 13}, {"fr", 14}, {"de", 15}, {"el", 16},
    {"he", 17}, {"iw", 17}, {"hu", 18}, {"is", 19}, {"id", 20}, {"in", 20}, {"it", 21}, {"ja", 22}, {"ko", 23},
    {"lv", 24}, {"lt", 25}, {"no", 26}, {"nb", 26}, {"pl", 27}, {"pt", 28}, {"ro", 29}, {"ru", 30}, {"sr", 31},
    {"sk", 32}, {"sl", 33}, {"es", 34}, {"sv", 35}, {"th", 36}, {"tr", 37}, {"uk", 38}, {"vi", 39}};

const char* FirstSetVariable()
{
    // LANGUAGE is a colon-separated priority list; the others hold one locale name.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const char* value = getenv(name);
        // A leading colon means the first list entry is empty, so the search moves on to the next
        // variable.
        if (value != nullptr && value[0] != '\0' && value[0] != ':')
            return value;
    }
    return nullptr;
}

int VisitImage(dl_phdr_info* info, size_t, void* data)
{
    auto* visit = static_cast<std::pair<void (*)(const char*, void*), void*>*>(data);
    const char* name = info->dlpi_name;
    if (name == nullptr || name[0] == '\0' || strstr(name, "linux-vdso") != nullptr ||
        strstr(name, "linux-gate") != nullptr)
        return 0;
    visit->first(name, visit->second);
    // Zero lets dl_iterate_phdr go on to the next image; any other value would end the walk.
    return 0;
}
} // namespace SystemInfoCpp

int32_t LanguageCodeFromTag(const char* tag)
{
    using namespace SystemInfoCpp;
    if (tag == nullptr || tag[0] == '\0')
        return kSystemLanguageUnknown;
    for (const Prefix& prefix : kLongPrefixes)
    {
        if (strncmp(tag, prefix.text, strlen(prefix.text)) == 0)
            return prefix.code;
    }
    for (const Prefix& prefix : kTwoLetters)
    {
        // A one-letter tag such as "x" already differs at its terminator, so the comparison does
        // not read past its end.
        if (strncmp(tag, prefix.text, 2) == 0)
            return prefix.code;
    }
    return kSystemLanguageUnknown;
}

size_t GetPreferredLanguageTag(char* tag, size_t size)
{
    // With size 0 there is no room even for the terminator, so the buffer is left untouched.
    if (size == 0)
        return 0;
    tag[0] = '\0';
    const char* value = SystemInfoCpp::FirstSetVariable();
    if (value == nullptr)
        return 0;
    size_t length = 0;
    // The length test keeps one byte for the terminator. "pt_BR:en" stops at the colon and becomes
    // "pt-BR".
    for (const char* c = value; *c != '\0' && *c != ':' && *c != '.' && *c != '@' && length + 1 < size; ++c)
        tag[length++] = *c == '_' ? '-' : *c;
    tag[length] = '\0';
    // Compared after the cut, so that "C.UTF-8", by now just "C", also counts as no language.
    if (strcmp(tag, "C") == 0 || strcmp(tag, "POSIX") == 0)
    {
        tag[0] = '\0';
        return 0;
    }
    return length;
}

namespace SystemInfoCpp
{
constexpr int32_t kNoLanguageOverride = -1;
std::atomic<int32_t> s_LanguageOverride{kNoLanguageOverride};
} // namespace SystemInfoCpp

void SetSystemLanguageOverride(int32_t code)
{
    SystemInfoCpp::s_LanguageOverride.store(code < 0 || code > kSystemLanguageUnknown ? kSystemLanguageUnknown : code,
                                            std::memory_order_release);
}

void ClearSystemLanguageOverride()
{
    SystemInfoCpp::s_LanguageOverride.store(SystemInfoCpp::kNoLanguageOverride, std::memory_order_release);
}

int32_t GetSystemLanguage()
{
    if (const int32_t code = SystemInfoCpp::s_LanguageOverride.load(std::memory_order_acquire);
        code != SystemInfoCpp::kNoLanguageOverride)
        return code;
    // The locale variables are read on the first call that gets here, and later changes to them
    // have no effect. The override is checked before this, so it can still be set or cleared after
    // the code is cached.
    static std::once_flag s_Once;
    static int32_t s_Code = -1;
    std::call_once(s_Once, [] {
        char tag[64];
        GetPreferredLanguageTag(tag, sizeof(tag));
        s_Code = LanguageCodeFromTag(tag);
    });
    return s_Code;
}

void EnumerateLoadedImages(void (*visit)(const char* name, void* userData), void* userData)
{
    // The loader passes on a single data pointer, so the callback and its user data travel as a
    // pair. It can live on the stack because the walk ends before this function returns.
    std::pair<void (*)(const char*, void*), void*> data(visit, userData);
    dl_iterate_phdr(&SystemInfoCpp::VisitImage, &data);
}

namespace SystemInfoCpp
{
constexpr int32_t kNoOverride = -1;
std::atomic<int32_t> s_ReachabilityOverride{kNoOverride};
} // namespace SystemInfoCpp

void SetInternetReachabilityOverride(int32_t value)
{
    SystemInfoCpp::s_ReachabilityOverride.store(value < 0 ? 0 : value, std::memory_order_release);
}

void ClearInternetReachabilityOverride()
{
    SystemInfoCpp::s_ReachabilityOverride.store(SystemInfoCpp::kNoOverride, std::memory_order_release);
}

int32_t GetInternetReachability()
{
    if (const int32_t value = SystemInfoCpp::s_ReachabilityOverride.load(std::memory_order_acquire);
        value != SystemInfoCpp::kNoOverride)
        return value;
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0)
        return 0;
    int32_t reachability = 0;
    // One matching interface is enough, so the walk stops at the first.
    for (const ifaddrs* item = interfaces; item != nullptr && reachability == 0; item = item->ifa_next)
    {
        // getifaddrs lists interfaces without an address too, with a null ifa_addr.
        if (item->ifa_addr == nullptr)
            continue;
        const int family = item->ifa_addr->sa_family;
        const unsigned flags = item->ifa_flags;
        if ((family == AF_INET || family == AF_INET6) && (flags & IFF_UP) && (flags & IFF_RUNNING) &&
            !(flags & IFF_LOOPBACK))
            reachability = 2;
    }
    freeifaddrs(interfaces);
    return reachability;
}
