#pragma once
// The analytics service's recording sink, in the service's place on this host: every event the
// natives accept becomes an entry (its kind, its name, its named values in order) kept in memory and
// appended as one JSON line to the record file, Analytics/events.jsonl in the player's Documents
// folder unless a file was chosen; nothing is sent anywhere and the file is never read back. The
// service's answers (initialised, enabled, the player's opt-out) are the record's switches: on, on and
// off unless a test or the start-up sets them. Main thread, like the scripts that call the natives.
#include <cstdint>
#include <string>
#include <vector>

// The service's answer to a send, as the script side's result enumeration numbers it.
enum class AnalyticsResultCode : int32_t
{
    Ok = 0,
    NotInitialized = 1,
    AnalyticsDisabled = 2,
    TooManyItems = 3,
    SizeLimitReached = 4,
    TooManyRequests = 5,
    InvalidData = 6,
    UnsupportedPlatform = 7,
};

struct AnalyticsValue
{
    std::string key;
    std::string text; // a text as given, or a number's or flag's JSON form
    bool isText = true;
};

struct AnalyticsEntry
{
    std::string kind; // "custom" or "transaction"
    std::string name; // the custom event's name; empty for a transaction
    std::vector<AnalyticsValue> values;

    // The value's text, "" when absent.
    std::string Value(const std::string& key) const;
    bool Has(const std::string& key) const;
};

class AnalyticsRecord
{
public:
    static AnalyticsRecord& Get();

    // Chooses the record file; empty keeps the record in memory only. The folders on the way are made
    // when the first line is written.
    void SetFile(std::string path);

    bool IsInitialized() const { return m_Initialized; }
    bool IsEnabled() const { return m_Enabled; }
    bool HasPlayerOptedOut() const { return m_OptedOut; }
    void SetInitialized(bool value) { m_Initialized = value; }
    void SetEnabled(bool value) { m_Enabled = value; }
    void SetPlayerOptedOut(bool value) { m_OptedOut = value; }

    // The service's answer for a send now; Ok when it would go out.
    AnalyticsResultCode Admit() const;
    // Records the entry after Admit said Ok.
    void Append(AnalyticsEntry entry);

    const std::vector<AnalyticsEntry>& Entries() const { return m_Entries; }
    // The record file, once chosen (empty before the first entry when none was set).
    const std::string& File() const { return m_File; }
    // True the first time after a line could not be written, then never again (the caller warns once).
    bool TakeWriteFailure();

    // For tests: no entries, the switches at their start, memory only.
    void Reset();

private:
    void ChooseDefaultFile();

    std::vector<AnalyticsEntry> m_Entries;
    std::string m_File;
    bool m_FileChosen = false;
    bool m_Initialized = true;
    bool m_Enabled = true;
    bool m_OptedOut = false;
    bool m_WriteFailed = false;
    bool m_WriteFailureTaken = false;
};

AnalyticsValue AnalyticsText(std::string key, std::string text);
// Not-a-number and the infinities, which JSON lacks, are written as null.
AnalyticsValue AnalyticsNumber(std::string key, double value);
AnalyticsValue AnalyticsInteger(std::string key, int64_t value);
AnalyticsValue AnalyticsUnsigned(std::string key, uint64_t value);
AnalyticsValue AnalyticsFlag(std::string key, bool value);
