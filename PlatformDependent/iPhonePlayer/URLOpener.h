#pragma once
// Opening a URL the way the device hands one to the system. This host is headless: there is no
// browser or URL handler to hand it to, and the text comes from outside (game code, web pages, deep
// links), so it is never run as or passed to a command. Each request is counted and kept (the last
// one), then given to the installed listener, or else printed as one console line with every byte
// outside printable ASCII written as "\xNN" (so a URL cannot forge console lines or terminal
// controls). An empty or malformed URL is passed on as it is, as the device does; nothing fails.
//
// Threads: any thread; the listener runs on the calling thread.
#include <cstddef>
#include <string>

// url may hold any bytes, NULs included; length is its size in bytes.
void OpenURL(const char* url, size_t length);

// The shell or a test takes the requests instead of the console; null restores the console line.
using OpenURLListener = void (*)(const char* url, size_t length, void* userData);
void SetOpenURLListener(OpenURLListener listener, void* userData);

// The number of requests since start (or the last reset) and the last request's text.
size_t GetOpenURLRequestCount();
std::string GetLastOpenURLRequest();
// Forgets the requests and the listener (tests).
void ResetOpenURLRequests();

// The console form of a URL: printable ASCII kept, other bytes and the backslash as "\xNN".
std::string EscapeURLForConsole(const char* url, size_t length);
