/*
 * Keeps typed preferences in memory over one text file, and answers reads from the saved values
 * first, then from the registered fallbacks. The typed setters wrap their argument in a
 * DefaultsValue and hand it to Set; the first call that needs the saved values loads the file
 * under m_Mutex. Changes only mark the object dirty, and Synchronize later turns the entries into
 * text and writes them. The process-wide instance sits behind a separate mutex, which covers its
 * creation and deletion but not its use.
 */
#include "StandIns/Foundation/UserDefaults.h"

#include "PlatformDependent/iPhonePlayer/ApplicationFolders.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "StandIns/Foundation/AtomicFileWrite.h"
#include "StandIns/Foundation/UserDefaultsFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <utility>

namespace UserDefaultsCpp
{
// Preferences are small; a file past this is damaged or not ours, and is not read into memory.
constexpr long kMaxFileSize = 64 * 1024 * 1024;

// Reads a whole regular file; false with the reason logged, except for a missing file.
bool ReadWholeFile(const char* path, core::string& out, bool& missing)
{
    missing = false;
    FILE* file = fopen(path, "rb");
    if (file == nullptr)
    {
        // errno is taken before another call can change it. ENOENT is the ordinary state before a
        // first save, so it stays silent; through this flag the caller can tell it from a real
        // failure.
        missing = errno == ENOENT;
        QUARN_FAIL_RETURN_IF(!missing, false,
                             Format("Could not open the user defaults file '%s' (%s)", path, strerror(errno)).c_str());
        return false;
    }
    struct stat info;
    // Asks the opened file rather than the path, so the size belongs to what is read next. Exactly
    // 67,108,864 bytes still passes; one more is refused.
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxFileSize)
    {
        ErrorString(Format("The user defaults file '%s' is not a regular file of at most 64 MB", path).c_str());
        fclose(file);
        return false;
    }
    out.resize(static_cast<size_t>(info.st_size));
    // An empty file skips fread, as out[0] would have no element to point to.
    const size_t read = out.empty() ? 0 : fread(&out[0], 1, out.size(), file);
    fclose(file);
    QUARN_FAIL_RETURN_IF(read != out.size(), false, Format("Could not read the user defaults file '%s'", path).c_str());
    return true;
}

// Creates only the last folder of the path: for "/a/b/c" it makes "/a/b", and "/a" must already
// exist. A failure is logged but not returned; the caller goes on to the write, whose result
// decides.
void MakeFolderFor(const char* path)
{
    const char* slash = strrchr(path, '/');
    if (slash == nullptr || slash == path)
        return;
    core::string folder(path, static_cast<size_t>(slash - path), kMemTempAlloc);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        ErrorString(Format("Could not create the preferences folder '%s' (%s)", folder.c_str(), strerror(errno)).c_str());
}

// Guards the s_Standard pointer alone; the object behind it locks its own m_Mutex.
std::mutex s_StandardMutex;
UserDefaults* s_Standard = nullptr;
} // namespace UserDefaultsCpp

UserDefaults::UserDefaults(const char* filePath) : m_FilePath(filePath, kMemUtility)
{
}

void UserDefaults::LoadIfNeeded()
{
    using namespace UserDefaultsCpp;
    if (m_Loaded)
        return;
    // Set before the read, so a load that fails is not repeated by later calls.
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
    // False can still leave good entries in `read`: one bad line among ten gives nine, which are
    // stored below. A refused header gives none.
    if (!ReadUserDefaultsText(bytes.c_str(), bytes.size(), m_FilePath.c_str(), read))
    {
        // Raised first and dropped only once the copy is written, so a failed copy leaves
        // Synchronize refusing to replace the file.
        m_KeepUnreadableCopy = true;
        const core::string copy = Format("%s.unreadable", m_FilePath.c_str());
        if (WriteFileAtomically(copy.c_str(), bytes.c_str(), bytes.size()))
        {
            m_KeepUnreadableCopy = false;
            WarningString(Format("The unreadable parts of '%s' are kept in '%s'", m_FilePath.c_str(), copy.c_str()).c_str());
        }
    }
    // Storing in file order makes the later line win for a repeated key. m_Dirty is left alone,
    // since loading is not a change to save.
    for (DefaultsEntry& entry : read)
        m_Application.Store(entry.key, std::move(entry.value));
}

// The load must come before the store: a load afterwards would put the file's older value over the
// new one. The object becomes dirty even when the new value equals the old.
void UserDefaults::Set(std::string_view key, DefaultsValue&& value)
{
    Mutex::AutoLock lock(m_Mutex);
    LoadIfNeeded();
    m_Application.Store(key, std::move(value));
    m_Dirty = true;
}

void UserDefaults::SetInteger(std::string_view key, int64_t value)
{
    DefaultsValue stored;
    stored.kind = DefaultsValueKind::Integer;
    stored.integer = value;
    Set(key, std::move(stored));
}

void UserDefaults::SetBoolean(std::string_view key, bool value)
{
    DefaultsValue stored;
    stored.kind = DefaultsValueKind::Boolean;
    stored.integer = value ? 1 : 0;
    Set(key, std::move(stored));
}

void UserDefaults::SetFloat(std::string_view key, float value)
{
    DefaultsValue stored;
    stored.kind = DefaultsValueKind::Float;
    stored.SetFloat32(value);
    Set(key, std::move(stored));
}

void UserDefaults::SetDouble(std::string_view key, double value)
{
    DefaultsValue stored;
    stored.kind = DefaultsValueKind::Double;
    stored.real = value;
    Set(key, std::move(stored));
}

void UserDefaults::SetString(std::string_view key, const char* text, size_t length)
{
    DefaultsValue stored;
    stored.kind = DefaultsValueKind::String;
    stored.text.assign(text, length);
    Set(key, std::move(stored));
}

// Hands out a copy made under the lock, since a pointer into a domain may not survive a later
// Store or Remove. When neither domain has the key, `out` is left untouched.
bool UserDefaults::GetValue(std::string_view key, DefaultsValue& out)
{
    Mutex::AutoLock lock(m_Mutex);
    LoadIfNeeded();
    const DefaultsValue* found = m_Application.Find(key);
    if (found == nullptr)
        found = m_Registered.Find(key);
    if (found == nullptr)
        return false;
    out = *found;
    return true;
}

// Touches the application domain only, so a registered value of the same key shows through again
// afterwards. Removing an absent key leaves m_Dirty as it was and causes no write.
void UserDefaults::RemoveValue(std::string_view key)
{
    Mutex::AutoLock lock(m_Mutex);
    LoadIfNeeded();
    if (m_Application.Remove(key))
        m_Dirty = true;
}

// Needs no load, as this domain does not come from the file, and sets no dirty flag, as it is not
// saved.
void UserDefaults::RegisterDefaults(const dynamic_array<DefaultsEntry>& defaults)
{
    Mutex::AutoLock lock(m_Mutex);
    for (const DefaultsEntry& added : defaults)
        m_Registered.Store(added.key, added.value);
}

void UserDefaults::CopyKeys(dynamic_array<core::string>& out)
{
    Mutex::AutoLock lock(m_Mutex);
    LoadIfNeeded();
    out.clear();
    for (const DefaultsEntry& entry : m_Application.GetEntries())
        out.push_back(entry.key);
    for (const DefaultsEntry& entry : m_Registered.GetEntries())
    {
        if (m_Application.Find(entry.key) == nullptr)
            out.push_back(entry.key);
    }
}

bool UserDefaults::Synchronize()
{
    Mutex::AutoLock lock(m_Mutex);
    LoadIfNeeded();
    // With nothing changed the call succeeds without writing, even if the file could not be read.
    if (!m_Dirty)
        return true;
    // The file could not be read nor copied aside: replacing it would lose what it holds.
    QUARN_FAIL_RETURN_IF(
        m_KeepUnreadableCopy, false,
        Format("The user defaults file '%s' could not be read; it is not replaced", m_FilePath.c_str()).c_str());
    core::string text(kMemTempAlloc);
    WriteUserDefaultsText(m_Application.GetEntries(), text);
    UserDefaultsCpp::MakeFolderFor(m_FilePath.c_str());
    if (!WriteFileAtomically(m_FilePath.c_str(), text.c_str(), text.size()))
        return false;
    // Reached only after a successful write; the return above leaves the flag set for the next
    // attempt.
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

// References handed out earlier by StandardUserDefaults dangle after this, so nothing may still be
// using the object.
void ResetStandardUserDefaults()
{
    using namespace UserDefaultsCpp;
    std::lock_guard<std::mutex> lock(s_StandardMutex);
    if (s_Standard != nullptr)
        QUARN_DELETE(s_Standard, kMemUtility);
    s_Standard = nullptr;
}
