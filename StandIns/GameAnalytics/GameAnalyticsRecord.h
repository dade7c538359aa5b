#pragma once
// The native side of the fake GameAnalytics SDK: the record of every call it took. Each call becomes an
// entry (its kind, its named fields in order, the session it fell in) kept in memory and appended as
// one JSON line to the record file when one is set; the file is only ever appended to. Sessions are
// numbered from 1: initialisation opens the first, ending a session closes it, and the next event opens
// the next one unless manual session handling is on. Main thread, like the scripts that call it.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct GameAnalyticsField
{
    std::string name;
    std::string text; // a text as given, or a number's or flag's JSON form
    bool isText = true;
};

struct GameAnalyticsEntry
{
    std::string kind;
    std::vector<GameAnalyticsField> fields;
    int32_t session = 0; // 0: outside any session

    // The field's text, "" when absent.
    std::string Field(const std::string& name) const;
    bool Has(const std::string& name) const;
};

class GameAnalyticsRecord
{
public:
    static GameAnalyticsRecord& Get();

    // Empty: nothing written. The folders on the way are made when the first line is written.
    void SetFile(std::string path) { m_File = std::move(path); }
    const std::string& File() const { return m_File; }

    // An initialisation: recorded, and the first session opens when none is open.
    void Initialize(std::vector<GameAnalyticsField> fields);
    // An event in the current session, opening the next one first unless manual handling is on.
    void Event(const char* kind, std::vector<GameAnalyticsField> fields);
    void SetManualSessionHandling(bool enabled);
    void EndSession();

    bool IsInitialized() const { return m_Initialized; }
    const std::vector<GameAnalyticsEntry>& Entries() const { return m_Entries; }
    // True the first time after a line could not be written, then never again (the caller warns once).
    bool TakeWriteFailure();
    // True the first time it is asked while no file is set (the caller warns once that the record
    // stays in memory).
    bool TakeMissingFile();

    // For tests: no entries, no session, not initialised, no file.
    void Reset();

private:
    void Append(GameAnalyticsEntry entry);
    void OpenSession();

    std::string m_File;
    std::vector<GameAnalyticsEntry> m_Entries;
    int32_t m_Session = 0;
    bool m_SessionOpen = false;
    bool m_Manual = false;
    bool m_Initialized = false;
    bool m_WriteFailed = false;
    bool m_WriteFailureTaken = false;
    bool m_MissingFileTaken = false;
};

GameAnalyticsField TextField(const char* name, const std::string& text);
GameAnalyticsField NumberField(const char* name, double value);
GameAnalyticsField IntegerField(const char* name, int64_t value);
GameAnalyticsField FlagField(const char* name, bool value);
