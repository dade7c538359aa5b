#pragma once
// Facts about the system the application runs on, as the platform answers them, read from Linux:
// the system language (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), the loaded executable images
// (dl_iterate_phdr), and internet reachability (getifaddrs).
//
// Threads: any thread.
#include <cstddef>
#include <cstdint>

// The engine's language numbering: 0 Afrikaans .. 41 Chinese (Traditional); 42 no known language.
constexpr int32_t kSystemLanguageUnknown = 42;

// The language code of a language tag such as "zh-Hant-TW" or "pt-BR" (prefixes "zh-Hans",
// "zh-Hant", "zh-HK", "zh-TW" first, then the first two letters); 42 for none.
int32_t LanguageCodeFromTag(const char* tag);
// The preferred language tag from the environment: the first of LANGUAGE's list, else LC_ALL,
// LC_MESSAGES, LANG, whichever is set first and not empty; the encoding (".UTF-8") and modifier
// ("@euro") cut off and "_" turned into "-". "C" and "POSIX" name no language: the tag is empty.
// Returns the tag's length (cut to size - 1).
size_t GetPreferredLanguageTag(char* tag, size_t size);
// LanguageCodeFromTag of the preferred tag, computed once per process; an override, while one is set,
// is answered instead.
int32_t GetSystemLanguage();
// Tests and the device profile: answer this language code from now on (out of 0..42 counts as 42);
// Clear returns to the host's language.
void SetSystemLanguageOverride(int32_t code);
void ClearSystemLanguageOverride();

// Calls visit for every loaded executable image in load order, except the main program (empty
// name) and the kernel's virtual shared object.
void EnumerateLoadedImages(void (*visit)(const char* name, void* userData), void* userData);

// 0 not reachable, 1 through a carrier's data network (none on this host), 2 through a local
// network: an interface that is up and running, not the loopback, with an IPv4 or IPv6 address.
// An override, while one is set, is answered instead.
int32_t GetInternetReachability();
// Tests: answer value from now on (as the device profile is set), so a test can take the device
// offline or online; Clear returns to the host's interfaces.
void SetInternetReachabilityOverride(int32_t value);
void ClearInternetReachabilityOverride();
