#pragma once
// One open serialized file: its type records (with their stored type trees), object table, script
// references and external references, read and checked at once when the file is opened (what is
// checked: at InitializeRead); object data is read lazily, one object at a time, into objects the
// caller created. The file format is the 20-byte big-endian header, the metadata block and the data
// region. Threads: the reference count changes atomically; everything else is used by one thread at
// a time, under the persistent manager's stream lock.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferFlags.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/Utilities/dynamic_block_array.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class CacheReaderBase;
class Object;
class TypeTree;
struct TypeRecord;

// Results of SerializedFile::InitializeRead.
enum SerializedFileResult : int32_t
{
    kSerializedFileInvalid = -1,
    kSerializedFileOK = 0,
    kSerializedFileNewerVersion = 1,
    kSerializedFileTooLarge = 2,
};

// Options given at open (the instruction flags of every object read start from them).
constexpr uint32_t kSerializedFileAlwaysAdded = 0x100;
// Built-in resource files: no version check, objects read with hide flags 0x3F.
constexpr uint32_t kSerializedFileBuiltinResources = 0x1000000;

constexpr int32_t kSerializedFileMaxVersion = 20;
constexpr int32_t kSerializedFileTargetPlatform = 9;
constexpr int32_t kScriptBackedClassID = 114;
constexpr int32_t kConversionOnlyClassID = 2089858483;
// The header's fields and the largest stream a file may live in (sizes are stored in 32 bits).
constexpr size_t kSerializedFileHeaderSize = 20;
constexpr uint64_t kSerializedFileMaxStreamSize = 0xFFFFFFFEull;

struct SerializedTypeRecord
{
    SerializedTypeRecord() = default;
    SerializedTypeRecord(SerializedTypeRecord&& other) noexcept;
    SerializedTypeRecord& operator=(SerializedTypeRecord&& other) noexcept;
    SerializedTypeRecord(const SerializedTypeRecord&) = delete;
    SerializedTypeRecord& operator=(const SerializedTypeRecord&) = delete;
    ~SerializedTypeRecord();

    // The class ID the record stands for: the engine type's, or -1 without one.
    int32_t GetClassID() const;

    const TypeRecord* type = nullptr; // null for class -1 and classes this engine does not have
    uint32_t scriptID[4] = {};
    uint32_t typeHash[4] = {};
    bool isStrippedType = false;
    bool allowLayoutCheck = true;
    int16_t scriptTypeIndex = -1;
    TypeTree* typeTree = nullptr; // owned (kMemTypeTree); null when the file stores none
    int32_t needsConversion = -1; // -1 unknown, 0 stored layout equals the current one, 1 differs
    int32_t storedClassID = -1;   // as the file stored it (messages and before-16 object lookups)
};

struct SerializedObjectEntry
{
    int64_t pathID = 0;
    uint32_t byteStart = 0; // from the file's first byte (the stored start plus the data offset)
    uint32_t byteSize = 0;
    uint32_t typeIndex = 0;
};

struct SerializedScriptReference
{
    int32_t fileIndex = -1; // 0 this file, n >= 1 the n-th external reference
    int64_t localID = 0;
    friend bool operator==(const SerializedScriptReference& a, const SerializedScriptReference& b)
    {
        return a.fileIndex == b.fileIndex && a.localID == b.localID;
    }
};

struct SerializedExternalReference
{
    core::string pathName{kMemSerialization};
    int32_t type = 0;
    uint32_t guid[4] = {};
};

class SerializedFile
{
public:
    // Reference count 1. Every allocation of the file uses label.
    explicit SerializedFile(MemLabelId label);
    SerializedFile(const SerializedFile&) = delete;
    SerializedFile& operator=(const SerializedFile&) = delete;

    // Opening never trusts the file: every count is checked against the metadata bytes left before
    // anything is allocated, every read stays inside the metadata block, the metadata block inside the
    // file and every object inside the data region. A file that fails to open is released by its
    // creator at once; nothing of it is used.
    //
    // Opens path (a FileCacherRead with the given block size and read-ahead flag), checks the header
    // and reads the whole metadata. streamSize: the absolute end of the stream the file may use, or
    // -1 for the reader's length. A result other than kSerializedFileOK is also logged, naming path.
    int32_t InitializeRead(const core::string& path, size_t cacheBlockSize, bool readAhead, uint32_t options,
                           size_t startOffset, int64_t streamSize);
    // The same over a block source the caller made (the file owns it from here on).
    int32_t InitializeRead(CacheReaderBase* reader, uint32_t options, size_t startOffset, int64_t streamSize);

    // Fills an already created object from the file; nothing when the path ID is absent. mode 1 reads
    // as the loading thread does (direct pointers through the objects being loaded).
    void ReadObject(int64_t pathID, int32_t mode, bool persistent, const TypeTree** outTypeTree, bool* outConverted,
                    Object& object);

    bool HasObject(int64_t pathID) const { return FindEntry(pathID) != nullptr; }
    const TypeRecord* GetTypeOfObject(int64_t pathID) const;
    // False when absent; else the type record's engine type, its script reference (file index -1
    // when it has none) and the file's label.
    bool GetObjectInfo(int64_t pathID, const TypeRecord*& type, SerializedScriptReference& script,
                       MemLabelId& label) const;
    // Appends the path IDs of every object whose engine type can be instantiated, in table order.
    void ListCreatableObjects(dynamic_array<int64_t>& pathIDs) const;
    int64_t GetHighestPathID() const { return m_Objects.empty() ? 0 : m_Objects.back().pathID; }
    const SerializedExternalReference& AddExternalReference(const SerializedExternalReference& reference);

    // -1 and destruction at 0.
    void Retain() { m_RefCount.fetch_add(1, std::memory_order_seq_cst); }
    void Release();

    // The block source; the persistent manager swaps in a larger one while it loads a whole file.
    CacheReaderBase* GetReader() const { return m_Reader; }
    CacheReaderBase* ExchangeReader(CacheReaderBase* reader);

    const dynamic_array<SerializedTypeRecord>& GetTypes() const { return m_Types; }
    const dynamic_array<SerializedTypeRecord>& GetRefTypes() const { return m_RefTypes; }
    const dynamic_array<SerializedObjectEntry>& GetObjects() const { return m_Objects; }
    const dynamic_array<SerializedScriptReference>& GetScriptTypes() const { return m_ScriptTypes; }
    size_t GetExternalCount() const { return m_Externals.size(); }
    const SerializedExternalReference& GetExternal(size_t index) const { return m_Externals[index]; }
    bool IsSwappingEndianness() const { return m_SwapEndianness; }
    bool IsTypeTreeEnabled() const { return m_TypeTreeEnabled; }
    int32_t GetTargetPlatform() const { return m_TargetPlatform; }
    int32_t GetVersion() const { return m_Version; }
    uint32_t GetOptions() const { return m_Options; }
    const core::string& GetEngineVersion() const { return m_EngineVersion; }
    const char* GetPathName() const;
    MemLabelId GetMemoryLabel() const { return m_Label; }

    // Marks kept by the persistent manager.
    bool m_KeepLoaded = false;
    bool m_LoadedFromStream = false;

    // The record index of (type, stripped, script index), appending a record when none matches;
    // with a source record, a new record takes over its stored tree and hash.
    int32_t RegisterType(const TypeRecord* type, bool stripped, int16_t scriptIndex, int32_t sourceIndex);

private:
    friend class SerializedFileMetadataReader;
    ~SerializedFile();

    int32_t ReadHeader();
    void FixUpTypes();
    const SerializedObjectEntry* FindEntry(int64_t pathID) const;
    void ReportLayoutMismatch(const TypeRecord* type, size_t expected, size_t read, bool readPastEnd,
                              const Object& object) const;
    // Whether the record's stored layout differs from object's current one (decided once per record).
    void DecideConversion(SerializedTypeRecord& record, const Object& object);

    dynamic_array<SerializedTypeRecord> m_Types;
    dynamic_array<SerializedTypeRecord> m_RefTypes;
    MemLabelId m_Label;
    size_t m_StartOffset = 0;
    size_t m_StreamSize = 0;
    dynamic_array<SerializedObjectEntry> m_Objects;
    bool m_SwapEndianness = false;
    uint32_t m_Options = 0;
    bool m_TypeTreeEnabled = true;
    int32_t m_TargetPlatform = -2;
    int32_t m_Version = 0;
    dynamic_array<SerializedScriptReference> m_ScriptTypes;
    // Entries never move once added: callers keep references to them.
    dynamic_block_array<SerializedExternalReference, 64> m_Externals;
    core::string m_EngineVersion;
    CacheReaderBase* m_Reader = nullptr; // owned
    std::atomic<int32_t> m_RefCount{1};
};

// The engine type of a stored class ID: null for -1; the registered class; otherwise the
// placeholder record of an ID this engine has no class for.
const TypeRecord* FindTypeByClassIDWithFallback(int32_t classID);
// 218 for the old built-in script at local ID 12000 of the default resources file; -1 otherwise.
int32_t LegacyScriptClassID(const SerializedExternalReference& reference, int64_t localID);
// Logs the opening failure of a result other than kSerializedFileOK.
void SerializedFile_ReportLoadError(const char* path, uint64_t streamLength, int32_t result);
