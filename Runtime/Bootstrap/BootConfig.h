#pragma once
// The boot configuration: the first settings the engine reads, before anything else is up. A list
// of keys in order of first appearance, each with zero or more text values, filled at process start
// from the data folder's "boot.config" file and then from the command-line arguments, which
// override the file. Modules read it through BootParameter objects.
//
// Filled on the main thread before any other thread starts; read from any thread afterwards, with
// no lock. Keys and values live on the C heap: the configuration is read before the memory manager
// is active and stays until process exit, after the allocators are gone.
#include <cstddef>

class BootConfig
{
public:
    constexpr BootConfig() = default;
    ~BootConfig() { Clear(); }
    BootConfig(const BootConfig&) = delete;
    BootConfig& operator=(const BootConfig&) = delete;

    // Frees every key and value; the list is empty afterwards.
    void Clear();

    // Key names compare ASCII case-insensitively over the whole name; the empty name is a valid key.
    bool HasKey(const char* key) const;
    // The index-th value of the key (0 is the first); null when the key is absent or has fewer values.
    const char* GetValue(const char* key, size_t index = 0) const;
    size_t GetValueCount(const char* key) const;
    size_t GetKeyCount() const;
    // Name of the index-th key in order of first appearance; null past the end.
    const char* GetKeyName(size_t index) const;

    // Adds the key at the end when new; adds a copy of value after the key's values when value is
    // not null. Nothing happens when key is null.
    void Append(const char* key, const char* value);
    // Adds the key when new and drops its values; then gives it value as its only one when value is
    // not null. Nothing happens when key is null.
    void Set(const char* key, const char* value);

    // Merges command-line arguments: "-name" starts the option "name" (replacing any values it had),
    // every other argument is a value of the current option. Arguments before the first option are
    // values of the empty-named key. Tolerates a null array.
    void AddArguments(const char* const* arguments, size_t count);
    // Replaces the whole configuration by the "key=value" lines of text, then merges the arguments
    // after them so the command line overrides the file.
    void InitFromText(const char* const* arguments, size_t count, const char* text);

    // Global configuration: cleared, then filled from the arguments alone.
    static void InitFromCommandLine(const char* const* arguments, size_t count);
    // Global configuration: reads the file at the printf-style path and merges the arguments after it.
    // False when the file cannot be opened or read, and then the configuration is left unchanged.
    static bool InitFromFile(const char* const* arguments, size_t count, const char* pathFormat, ...)
        __attribute__((format(printf, 3, 4)));
    // HasKey on the global configuration.
    static bool HasGlobalKey(const char* key);

private:
    struct Value;
    struct Key;

    Key* FindKey(const char* name, size_t length) const;
    Key* FindOrAddKey(const char* name, size_t length);
    static void AddValue(Key& key, const char* text, size_t length);
    static void FreeValues(Key& key);

    Key* m_First = nullptr;
    Key* m_Last = nullptr; // appends are at the end, keeping the order of first appearance
    size_t m_Count = 0;
};

// The process-wide configuration; empty until start-up fills it.
BootConfig& GetBootConfig();
