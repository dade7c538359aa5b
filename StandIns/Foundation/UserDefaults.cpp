#include "StandIns/Foundation/UserDefaults.h"

#include "PlatformDependent/iPhonePlayer/ApplicationFolders.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Logging/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "StandIns/Foundation/AtomicFileWrite.h"
#include "StandIns/Foundation/UserDefaultsFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <sys/stat.h>

namespace UserDefaultsCpp
{
// Preferences are small; a file past this is damaged or not ours, and is not read into memory.
constexpr long kMaxFileSize = 64 * 1024 * 1024;

bool KeyLess(const DefaultsEntry& entry, const char* key)
{
    return strcmp(entry.key.c_str(), key) < 0;
}

// Reads a whole regular file; false with the reason logged, except for a missing file.
bool ReadWholeFile(const char* path, core::string& out, bool& missing)
{
    missing = false;
    FILE* file = fopen(path, "rb");
    if (file == nullptr)
    {
        missing = errno == ENOENT;
        if (!missing)
            ErrorString(Format("Could not open the user defaults file '%s' (%s)", path, strerror(errno)).c_str());
        return false;
    }
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxFileSize)
    {
        ErrorString(Format("The user defaults file '%s' is not a regular file of at most 64 MB", path).c_str());
        fclose(file);
        return false;
    }
    out.resize(static_cast<size_t>(info.st_size));
    const size_t read = out.empty() ? 0 : fread(&out[0], 1, out.size(), file);
    fclose(file);
    if (read != out.size())
    {
        ErrorString(Format("Could not read the user defaults file '%s'", path).c_str());
        return false;
    }
    return true;
}

void MakeFolderFor(const char* path)
{
    const char* slash = strrchr(path, '/');
    if (slash == nullptr || slash == path)
        return;
    core::string folder(path, static_cast<size_t>(slash - path), kMemTempAlloc);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        ErrorString(Format("Could not create the preferences folder '%s' (%s)", folder.c_str(), strerror(errno)).c_str());
}

std::mutex s_StandardMutex;
UserDefaults* s_Standard = nullptr;
} // namespace UserDefaultsCpp

UserDefaults::UserDefaults(const char* filePath) : m_FilePath(filePath, kMemUtility)
{
}

DefaultsEntry* UserDefaults::Find(dynamic_array<DefaultsEntry>& entries, const char* key)
{
    DefaultsEntry* found = std::lower_bound(entries.begin(), entries.end(), key, &UserDefaultsCpp::KeyLess);
    return found != entries.end() && found->key == key ? found : nullptr;
}

void UserDefaults::LoadIfNeeded()
{
    using namespace UserDefaultsCpp;
    if (m_Loaded)
        return;
    m_Loaded = true;
    core::string bytes(kMemTempAlloc);
    bool missing = false;
    if (!ReadWholeFile(m_FilePath.c_str(), bytes, missing))
    {
        // An unreadable file (not a missing one) is kept: the next save would otherwise replace it.
        m_KeepUnreadableCopy = !missing;
        return;
    }
    dynamic_array<DefaultsEntry> read(kMemTempAlloc);
    if (!ReadUserDefaultsText(bytes.c_str(), bytes.size(), m_FilePath.c_str(), read))
    {
        m_KeepUnreadableCopy = true;
        const core::string copy = Format("%s.unreadable", m_FilePath.c_str());
        if (WriteFileAtomically(copy.c_str(), bytes.c_str(), bytes.size()))
        {
            m_KeepUnreadableCopy = false;
            WarningString(Format("The unreadable parts of '%s' are kept in '%s'", m_FilePath.c_str(), copy.c_str()).c_str());
        }
    }
    for (DefaultsEntry& entry : read)
        Store(entry.key.c_str(), std::move(entry.value));
    m_Dirty = false;
}

void UserDefaults::Store(const char* key, DefaultsValue&& value)
{
    DefaultsEntry* found = std::lower_bound(m_Application.begin(), m_Application.end(), key, &UserDefaultsCpp::KeyLess);
    if (found != m_Application.end() && found->key == key)
    {
        found->value = std::move(value);
    }
    else
    {
        const size_t index = static_cast<size_t>(found - m_Application.begin());
        DefaultsEntry entry;
        entry.key.assign(key);
        entry.value = std::move(value);
        m_Application.push_back(std::move(entry));
        std::rotate(m_Application.begin() + index, m_Application.end() - 1, m_Application.end());
    }
    m_Dirty = true;
}

void UserDefaults::SetInteger(const char* key, int64_t value)
{
    Mutex::AutoLock lock(m_Mutex);
    LoadIfNeeded();
    DefaultsValue stored;
    stored.kind = DefaultsValueKind::Integer;
    stored.integer = value;
    Store(key, std::move(stored));
}

void UserDefaults::SetBoolean(const char* key, bool value)
{
    Mutex::AutoLock lock(m_Mutex);
    LoadIfNeeded();
    DefaultsValue stored;
    stored.kind = DefaultsValueKind::Boolean;
    stored.integer = value ? 1 : 0;
    Store(key, std::move(stored));
}

void UserDefaults::SetFloat(const char* key, float value)
{
    Mutex::AutoLock lock(m_Mutex);
    LoadIfNeeded();
    DefaultsValue stored;
    stored.kind = DefaultsValueKind::Float;
    stored.real = value;
    Store(key, std::move(stored));
}

void UserDefaults::SetDouble(const char* key, double value)
{
    Mutex::AutoLock lock(m_Mutex);
    LoadIfNeeded();
    DefaultsValue stored;
    stored.kind = DefaultsValueKind::Double;
    stored.real = value;
    Store(key, std::move(stored));
}

void UserDefaults::SetString(const char* key, const char* text, size_t length)
{
    Mutex::AutoLock lock(m_Mutex);
    LoadIfNeeded();
    DefaultsValue stored;
    stored.kind = DefaultsValueKind::String;
    stored.text.assign(text, length);
    Store(key, std::move(stored));
}

bool UserDefaults::GetValue(const char* key, DefaultsValue& out)
{
    Mutex::AutoLock lock(m_Mutex);
    LoadIfNeeded();
    if (const DefaultsEntry* entry = Find(m_Application, key))
    {
        out = entry->value;
        return true;
    }
    for (const DefaultsEntry& entry : m_Registered)
    {
        if (entry.key == key)
        {
            out = entry.value;
            return true;
        }
    }
    return false;
}

void UserDefaults::RemoveValue(const char* key)
{
    Mutex::AutoLock lock(m_Mutex);
    LoadIfNeeded();
    if (DefaultsEntry* entry = Find(m_Application, key))
    {
        const size_t index = static_cast<size_t>(entry - m_Application.begin());
        std::rotate(m_Application.begin() + index, m_Application.begin() + index + 1, m_Application.end());
        m_Application.pop_back();
        m_Dirty = true;
    }
}

void UserDefaults::RegisterDefaults(const dynamic_array<DefaultsEntry>& defaults)
{
    Mutex::AutoLock lock(m_Mutex);
    for (const DefaultsEntry& added : defaults)
    {
        DefaultsEntry* existing = nullptr;
        for (DefaultsEntry& entry : m_Registered)
        {
            if (entry.key == added.key)
                existing = &entry;
        }
        if (existing != nullptr)
            existing->value = added.value;
        else
            m_Registered.push_back(added);
    }
}

void UserDefaults::CopyKeys(dynamic_array<core::string>& out)
{
    Mutex::AutoLock lock(m_Mutex);
    LoadIfNeeded();
    out.clear();
    for (const DefaultsEntry& entry : m_Application)
        out.push_back(entry.key);
    for (const DefaultsEntry& entry : m_Registered)
    {
        if (Find(m_Application, entry.key.c_str()) == nullptr)
            out.push_back(entry.key);
    }
}

bool UserDefaults::Synchronize()
{
    Mutex::AutoLock lock(m_Mutex);
    LoadIfNeeded();
    if (!m_Dirty)
        return true;
    if (m_KeepUnreadableCopy)
    {
        // The file could not be read nor copied aside: replacing it would lose what it holds.
        ErrorString(Format("The user defaults file '%s' could not be read; it is not replaced", m_FilePath.c_str()).c_str());
        return false;
    }
    core::string text(kMemTempAlloc);
    WriteUserDefaultsText(m_Application, text);
    UserDefaultsCpp::MakeFolderFor(m_FilePath.c_str());
    if (!WriteFileAtomically(m_FilePath.c_str(), text.c_str(), text.size()))
        return false;
    m_Dirty = false;
    return true;
}

core::string StandardUserDefaultsPath()
{
    return Format("%s/Preferences/quarn-player.defaults", LibraryFolderPath());
}

UserDefaults& StandardUserDefaults()
{
    using namespace UserDefaultsCpp;
    std::lock_guard<std::mutex> lock(s_StandardMutex);
    if (s_Standard == nullptr)
    {
        const core::string path = StandardUserDefaultsPath();
        s_Standard = QUARN_NEW_ARGS(UserDefaults, kMemUtility, path.c_str());
    }
    return *s_Standard;
}

void ResetStandardUserDefaults()
{
    using namespace UserDefaultsCpp;
    std::lock_guard<std::mutex> lock(s_StandardMutex);
    if (s_Standard != nullptr)
        QUARN_DELETE(s_Standard, kMemUtility);
    s_Standard = nullptr;
}
