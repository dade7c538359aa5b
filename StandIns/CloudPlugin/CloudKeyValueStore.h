#pragma once
// The fake cloud plugin's key-value store: a JSON object of texts, numbers, bools and dictionaries kept
// in memory and written whole to its file (atomically) after every change. Reading a file is reading
// outside input (another device may have written it): anything that is not a JSON object, nests deeper
// than 256 levels or holds a zero byte reads as an empty store with one error naming the file, which
// is left as it is until the store changes.
//
// Threads: main thread (one store at a time, owned by the plugin).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CloudKeyValueStore
{
public:
    CloudKeyValueStore();
    ~CloudKeyValueStore();
    CloudKeyValueStore(const CloudKeyValueStore&) = delete;
    CloudKeyValueStore& operator=(const CloudKeyValueStore&) = delete;

    // Empty path: no store (reads find nothing, writes are dropped). A missing file is an empty store.
    void Open(const std::string& path);
    // Re-reads the file; false when there is no store.
    bool Reload();
    // The store from JSON text; sourceName names it in the error. False (and empty) when it is not an
    // object.
    bool ReadText(std::string_view text, const char* sourceName);
    std::string WriteText() const;

    bool HasKey(std::string_view key) const;
    std::vector<std::string> Keys() const;
    void Remove(std::string_view key);
    void RemoveAll();
    std::optional<std::string> GetString(std::string_view key) const;
    // JSON object text of a dictionary value.
    std::optional<std::string> GetDictionary(std::string_view key) const;
    double GetDouble(std::string_view key) const;
    int32_t GetInt(std::string_view key) const;
    bool GetBool(std::string_view key) const;
    void SetString(std::string_view key, std::string_view value);
    // False (nothing stored) when the text is not a JSON object or nests deeper than 256 levels.
    bool SetDictionary(std::string_view key, std::string_view json);
    void SetDouble(std::string_view key, double value);
    void SetInt(std::string_view key, int32_t value);
    void SetBool(std::string_view key, bool value);

private:
    struct Values;
    void Save() const;
    // Replaces the key's value (a rapidjson value, moved from; kept out of this header) and saves.
    void Put(std::string_view key, void* value);

    std::string m_Path;
    std::unique_ptr<Values> m_Values;
};
