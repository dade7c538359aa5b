/*
 * Records log output by two routes, the console print hook for printed text and the log-entry
 * callback for delivered entries. Both consult one process-wide pointer to the newest capture: the
 * hook to find its target, the callback to stay quiet when its own capture is not the newest.
 * Construction saves the previous hook and pointer and destruction puts them back, so nested
 * captures must be destroyed in reverse order.
 */
#include "Runtime/LogSink/LogCapture.h"

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogEntry.h"

#include <atomic>
#include <cstring>

namespace LogCaptureFile
{
// The console print hook has no user data, so the recording capture is found here.
std::atomic<LogCapture*> s_Current{nullptr};

// Null becomes an empty string, so a captured entry does not tell the two apart.
core::string CopyText(const char* text)
{
    if (text == nullptr)
        return core::string(kMemString);
    return core::string(text, strlen(text), kMemString);
}
} // namespace LogCaptureFile

LogCapture::LogCapture() : m_ConsoleText(kMemString), m_ConsoleTypes(kMemDynamicArray), m_Entries(kMemDynamicArray)
{
    m_PreviousHook = GetConsolePrintHook();
    // Published before the hook is set, so the first print to reach the hook already finds this
    // capture.
    m_PreviousCapture = LogCaptureFile::s_Current.exchange(this, std::memory_order_acq_rel);
    SetConsolePrintHook(&LogCapture::ConsoleHook);
    GetGlobalCallbacks().logEntry.Register(&LogCapture::OnLogEntry, this);
}

LogCapture::~LogCapture()
{
    GetGlobalCallbacks().logEntry.Unregister(&LogCapture::OnLogEntry, this);
    LogCaptureFile::s_Current.store(m_PreviousCapture, std::memory_order_release);
    SetConsolePrintHook(m_PreviousHook);
}

// Returning false keeps a recorded print from the console; true lets it through when no capture is
// current.
bool LogCapture::ConsoleHook(LogType type, const char* format, va_list args)
{
    LogCapture* capture = LogCaptureFile::s_Current.load(std::memory_order_acquire);
    if (capture == nullptr)
        return true;
    // Formatted before the lock is taken, which keeps the locked part short. FormatV cuts the text
    // at 10239 characters, so a longer print is recorded cut.
    core::string text = FormatV(format, args);
    Mutex::AutoLock lock(capture->m_Mutex);
    capture->m_ConsoleText.append(text.c_str(), text.size());
    capture->m_ConsoleTypes.push_back(type);
    return false;
}

void LogCapture::OnLogEntry(void* userData, const LogEntry& entry, LogType type, bool isMainThread)
{
    using LogCaptureFile::CopyText;
    LogCapture* capture = static_cast<LogCapture*>(userData);
    // Only the newest capture records, so a nested capture sees its entries alone.
    if (capture != LogCaptureFile::s_Current.load(std::memory_order_acquire))
        return;
    // The texts are copied because an entry's pointers may end with the call, as those into the
    // sink's local strings do.
    CapturedLogEntry captured;
    captured.message = CopyText(entry.message);
    captured.condition = CopyText(entry.condition);
    captured.strippedStackTrace = CopyText(entry.strippedStackTrace);
    captured.stackTrace = CopyText(entry.stackTrace);
    captured.file = CopyText(entry.file);
    captured.line = entry.line;
    captured.column = entry.column;
    captured.mode = entry.mode;
    captured.instanceID = entry.instanceID;
    captured.type = type;
    captured.isMainThread = isMainThread;
    Mutex::AutoLock lock(capture->m_Mutex);
    capture->m_Entries.push_back(captured);
}

// Returns a copy made under the lock, so the caller can read it while other threads go on logging.
core::string LogCapture::GetConsoleText() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_ConsoleText;
}

dynamic_array<LogType> LogCapture::GetConsoleTypes() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_ConsoleTypes;
}

dynamic_array<CapturedLogEntry> LogCapture::GetEntries() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Entries;
}

// The text must not be null; an empty one matches as soon as there is an entry.
bool LogCapture::HasEntryContaining(const char* text) const
{
    Mutex::AutoLock lock(m_Mutex);
    for (const CapturedLogEntry& entry : m_Entries)
    {
        if (strstr(entry.message.c_str(), text) != nullptr)
            return true;
    }
    return false;
}

void LogCapture::Clear()
{
    Mutex::AutoLock lock(m_Mutex);
    m_ConsoleText = core::string(kMemString);
    m_ConsoleTypes.clear();
    m_Entries.clear();
}
