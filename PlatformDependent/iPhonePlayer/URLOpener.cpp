#include "PlatformDependent/iPhonePlayer/URLOpener.h"

#include "Runtime/Logging/ConsolePrint.h"

#include <mutex>

namespace URLOpenerCpp
{
// Plain std types: the platform layer sits below the engine's allocators.
std::mutex s_Mutex;
size_t s_Count = 0;
std::string s_Last;
OpenURLListener s_Listener = nullptr;
void* s_ListenerData = nullptr;
} // namespace URLOpenerCpp

std::string EscapeURLForConsole(const char* url, size_t length)
{
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(length);
    for (size_t i = 0; i < length; ++i)
    {
        const unsigned char byte = static_cast<unsigned char>(url[i]);
        if (byte >= 0x20 && byte < 0x7f && byte != '\\')
        {
            text.push_back(static_cast<char>(byte));
            continue;
        }
        text += "\\x";
        text.push_back(kHex[byte >> 4]);
        text.push_back(kHex[byte & 15]);
    }
    return text;
}

void OpenURL(const char* url, size_t length)
{
    namespace state = URLOpenerCpp;
    if (url == nullptr)
        length = 0;
    OpenURLListener listener;
    void* userData;
    {
        std::lock_guard<std::mutex> lock(state::s_Mutex);
        ++state::s_Count;
        state::s_Last.assign(url != nullptr ? url : "", length);
        listener = state::s_Listener;
        userData = state::s_ListenerData;
    }
    if (listener != nullptr)
    {
        listener(url != nullptr ? url : "", length, userData);
        return;
    }
    const std::string shown = EscapeURLForConsole(url != nullptr ? url : "", length);
    PrintConsoleMessage("OpenURL (no URL handler on this host): %s\n", shown.c_str());
}

void SetOpenURLListener(OpenURLListener listener, void* userData)
{
    std::lock_guard<std::mutex> lock(URLOpenerCpp::s_Mutex);
    URLOpenerCpp::s_Listener = listener;
    URLOpenerCpp::s_ListenerData = userData;
}

size_t GetOpenURLRequestCount()
{
    std::lock_guard<std::mutex> lock(URLOpenerCpp::s_Mutex);
    return URLOpenerCpp::s_Count;
}

std::string GetLastOpenURLRequest()
{
    std::lock_guard<std::mutex> lock(URLOpenerCpp::s_Mutex);
    return URLOpenerCpp::s_Last;
}

void ResetOpenURLRequests()
{
    std::lock_guard<std::mutex> lock(URLOpenerCpp::s_Mutex);
    URLOpenerCpp::s_Count = 0;
    URLOpenerCpp::s_Last.clear();
    URLOpenerCpp::s_Listener = nullptr;
    URLOpenerCpp::s_ListenerData = nullptr;
}
