#pragma once
// Stands in for the platform's standard user defaults (Foundation's application domain plus its
// registration domain) on this host: a typed key-value store kept in one file of the application's
// Library folder. Left out: other domains, key-value observation, change notifications, and
// values of kinds other than integers, booleans, floats, doubles and strings in the saved domain.
// The application domain loads from its file on first use and is written back by Synchronize
// (how a failed save or a damaged file is handled: there); the registration domain lives in memory
// only. Threads: any thread; one mutex orders every call, as the platform's object does.
#include "StandIns/Foundation/UserDefaultsDomain.h"
#include "StandIns/Foundation/UserDefaultsValue.h"

#include "Runtime/ThreadPrimitives/Mutex.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <string_view>

class UserDefaults
{
public:
    // The file is read on first use, not here.
    explicit UserDefaults(const char* filePath);

    // Keys are counted bytes: a key may hold NUL bytes (a C string converts without one).
    void SetInteger(std::string_view key, int64_t value);
    void SetBoolean(std::string_view key, bool value);
    void SetFloat(std::string_view key, float value);
    void SetDouble(std::string_view key, double value);
    void SetString(std::string_view key, const char* text, size_t length);
    // The application domain's value, else the registration domain's; false when neither has one.
    bool GetValue(std::string_view key, DefaultsValue& out);
    void RemoveValue(std::string_view key);
    // Adds to the registration domain (an entry replaces one of the same key).
    void RegisterDefaults(const dynamic_array<DefaultsEntry>& defaults);
    // Every key either domain holds, application domain first, each once.
    void CopyKeys(dynamic_array<core::string>& out);
    // Written through WriteFileAtomically: a failed or interrupted save leaves the previous file as it
    // was. A file that cannot be read whole is copied aside to "<file>.unreadable" before the first save
    // replaces it, so a damaged store is never silently thrown away.
    //
    // Writes the application domain when it changed since it was read or last written. False
    // (logged) when the write failed; the values stay in memory and the next call tries again.
    bool Synchronize();

    const char* GetFilePath() const { return m_FilePath.c_str(); }

private:
    void LoadIfNeeded(); // m_Mutex held
    void Set(std::string_view key, DefaultsValue&& value);

    core::string m_FilePath{kMemUtility};
    Mutex m_Mutex;
    DefaultsDomain m_Application{kMemUtility}; // guarded by m_Mutex
    DefaultsDomain m_Registered{kMemUtility};  // guarded by m_Mutex
    bool m_Loaded = false;                     // guarded by m_Mutex
    bool m_Dirty = false;                      // guarded by m_Mutex
    bool m_KeepUnreadableCopy = false;         // guarded by m_Mutex
};

// The file of the standard user defaults: "Preferences/quarn-player.defaults" in the Library
// folder (ApplicationFolders).
core::string StandardUserDefaultsPath();
// The process's standard user defaults, made on first use over StandardUserDefaultsPath().
UserDefaults& StandardUserDefaults();
// Forgets the standard object without saving (tests: a fresh one reads the file as a new process
// would, after the Library folder changed).
void ResetStandardUserDefaults();
