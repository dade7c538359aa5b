/*
 * Opens a serialized file and later fills caller-created objects from it. Either InitializeRead
 * leads into ReadHeader, which locates the metadata block by format version, has
 * SerializedFileMetadataReader fill the tables and then lets FixUpTypes retarget objects stored
 * under former class IDs. Lookups go through FindEntry into the sorted m_Objects, and from there
 * by typeIndex into m_Types. ReadObject uses the state of that type record to choose between a
 * converting and a direct read. An object read needs a successful open first, since it uses the
 * reader, start offset and swap flag set there.
 */
#include "Runtime/BaseClasses/Serialize/SerializedFile.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/BaseClasses/Serialize/ByteSwap.h"
#include "Runtime/BaseClasses/Serialize/FormerClassIDTable.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/FileCacherRead.h"
#include "Runtime/BaseClasses/Serialize/SerializedFileMetadata.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/BaseClasses/Serialize/TransferUtility.h"
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"
#include "Runtime/Utilities/FormatBytes.h"
#include "Runtime/Utilities/RunFaults.h"

#include <algorithm>
#include <cstring>

namespace SerializedFileCpp
{
constexpr const char* kDefaultResourcesPath = "library/quarn default resources";
constexpr int32_t kLegacyBuiltinScriptLocalID = 12000;
constexpr int32_t kLegacyBuiltinScriptClassID = 218;
constexpr uint32_t kHideEverything = 0x3F;

// Built by shifts, so the result does not depend on the machine's byte order: bytes 00 00 00 14
// (hex) give 20 on any host.
uint32_t ReadBigEndian32(const uint8_t* bytes)
{
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
}

bool EqualsIgnoringAsciiCase(const char* a, const char* b)
{
    for (; *a != 0 && *b != 0; ++a, ++b)
    {
        const char la = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a + 32) : *a;
        const char lb = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b + 32) : *b;
        if (la != lb)
            return false;
    }
    // The loop stops at the first terminator, so this is true only when both strings end together:
    // "ab" against "abc" compares 0 with 'c' and fails.
    return *a == *b;
}
} // namespace SerializedFileCpp

// --- records ---

SerializedTypeRecord::SerializedTypeRecord(SerializedTypeRecord&& other) noexcept
{
    *this = std::move(other);
}

// Frees the tree held here and takes over the other record's. The move constructor also comes
// through here, after the default initializers have set typeTree to null, so nothing is freed
// then.
SerializedTypeRecord& SerializedTypeRecord::operator=(SerializedTypeRecord&& other) noexcept
{
    // A self-move would delete the record's own tree and leave it with none.
    if (this == &other)
        return *this;
    if (typeTree != nullptr)
        QUARN_DELETE(typeTree, kMemTypeTree);
    type = other.type;
    std::memcpy(scriptID, other.scriptID, sizeof(scriptID));
    std::memcpy(typeHash, other.typeHash, sizeof(typeHash));
    isStrippedType = other.isStrippedType;
    allowLayoutCheck = other.allowLayoutCheck;
    scriptTypeIndex = other.scriptTypeIndex;
    typeTree = other.typeTree;
    // The source must let go of the tree, or both destructors would delete it.
    other.typeTree = nullptr;
    needsConversion = other.needsConversion;
    storedClassID = other.storedClassID;
    return *this;
}

SerializedTypeRecord::~SerializedTypeRecord()
{
    if (typeTree != nullptr)
        QUARN_DELETE(typeTree, kMemTypeTree);
}

int32_t SerializedTypeRecord::GetClassID() const
{
    return type != nullptr ? type->classID : -1;
}

// --- lookups shared with the persistent manager ---

const TypeRecord* FindTypeByClassIDWithFallback(int32_t classID)
{
    if (classID == -1)
        return nullptr;
    TypeManager* manager = GetTypeManagerPtr();
    if (manager == nullptr)
        return nullptr;
    if (const TypeRecord* type = manager->FindTypeByClassID(classID))
        return type;
    return manager->GetOrCreatePlaceholderType(classID);
}

int32_t LegacyScriptClassID(const SerializedExternalReference& reference, int64_t localID)
{
    using namespace SerializedFileCpp;
    if (localID != kLegacyBuiltinScriptLocalID)
        return -1;
    // Either match is enough, so a reference whose path was written differently is still
    // recognized by its GUID, and the other way round.
    const bool byPath = EqualsIgnoringAsciiCase(reference.pathName.c_str(), kDefaultResourcesPath);
    const bool byGUID = reference.guid[0] == 0 && reference.guid[1] == 0 && reference.guid[2] == 14 &&
                        reference.guid[3] == 0;
    return byPath || byGUID ? kLegacyBuiltinScriptClassID : -1;
}

// A kSerializedFileOK result returns early, so it logs nothing and records no run fault; other
// values do both. kSerializedFileInvalid has no case of its own and takes the default text, which
// may follow a more exact message from ReadHeader or the metadata reader.
void SerializedFile_ReportLoadError(const char* path, uint64_t streamLength, int32_t result)
{
    switch (result)
    {
    case kSerializedFileNewerVersion:
        ErrorString(Format("Failed to load '%s' because it was serialized with a newer version of Quarn. (Has a "
                           "higher SerializedFile version)",
                           path)
                        .c_str());
        break;
    case kSerializedFileTooLarge:
        ErrorString(Format("Serialized file size of %s (%llu bytes) exceeds maximum. File name: '%s'.  Serialized "
                           "files over %s (%llu bytes) cannot be loaded by the player.  Some likely ways to reduce "
                           "this are utilizing asset bundles, re-balancing asset locations, or limiting their "
                           "serialized size e.g. limiting the maximum texture sizes.",
                           FormatBytes(static_cast<int64_t>(streamLength)).c_str(),
                           static_cast<unsigned long long>(streamLength), path,
                           FormatBytes(0xFFFFFFFFll).c_str(), 4294967295ull)
                        .c_str());
        break;
    case kSerializedFileOK:
        return;
    default:
        ErrorString(Format("Unknown error occurred while loading '%s'.", path).c_str());
        break;
    }
    RecordRunFault(RunFaultKind::DataNotLoaded, path);
}

// --- the file ---

SerializedFile::SerializedFile(MemLabelId label)
    : m_Types(label), m_RefTypes(label), m_Label(label), m_Objects(label), m_ScriptTypes(label), m_Externals(label),
      m_EngineVersion(label)
{
}

// Private, so owners end a file through Release. The type trees go with their records; the reader
// is a plain pointer and has to be deleted here.
SerializedFile::~SerializedFile()
{
    if (m_Reader != nullptr)
        QUARN_DELETE(m_Reader, m_Label);
}

// fetch_sub returns the count before the decrement, so 1 means this call dropped the last
// reference. The object is destroyed in place and its memory freed by label, so it must have been
// allocated under the label it was constructed with.
void SerializedFile::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) != 1)
        return;
    // Copied out first, because m_Label ends with the object.
    const MemLabelId label = m_Label;
    this->~SerializedFile();
    FreeWithLabel(this, label);
}

// Ownership changes hands both ways: the caller becomes responsible for the returned reader, and
// the file deletes whichever one it holds when it is destroyed or opened again.
CacheReaderBase* SerializedFile::ExchangeReader(CacheReaderBase* reader)
{
    CacheReaderBase* previous = m_Reader;
    m_Reader = reader;
    return previous;
}

const char* SerializedFile::GetPathName() const
{
    return m_Reader != nullptr ? m_Reader->GetPathName() : "";
}

int32_t SerializedFile::InitializeRead(const core::string& path, size_t cacheBlockSize, bool readAhead,
                                       uint32_t options, size_t startOffset, int64_t streamSize)
{
    // The new reader belongs to the file from the call below on, also when the open fails.
    CacheReaderBase* reader = QUARN_NEW_ARGS(FileCacherRead, m_Label, m_Label, path, cacheBlockSize, readAhead);
    return InitializeRead(reader, options, startOffset, streamSize);
}

int32_t SerializedFile::InitializeRead(CacheReaderBase* reader, uint32_t options, size_t startOffset,
                                       int64_t streamSize)
{
    if (m_Reader != nullptr)
        QUARN_DELETE(m_Reader, m_Label);
    // Stored before anything can fail, since the header reads, GetPathName and the error report
    // all go through m_Reader.
    m_Reader = reader;
    const uint64_t length = m_Reader->GetFileLength();
    int32_t result = kSerializedFileOK;
    // Object positions are kept in 32 bits, so a longer stream is refused before its header is
    // read.
    if (length > kSerializedFileMaxStreamSize)
        result = kSerializedFileTooLarge;
    else
    {
        // A stated stream end past the data would read bytes that are not there.
        m_StreamSize = streamSize < 0 ? static_cast<size_t>(length)
                                      : static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(streamSize), length));
        // m_StreamSize is an absolute end and still counts the bytes before startOffset: a file
        // starting at 100 in a stream ending at 500 has 400 bytes for itself.
        m_StartOffset = startOffset;
        m_Options = options | kSerializedFileAlwaysAdded;
        result = ReadHeader();
    }
    if (result != kSerializedFileOK)
        SerializedFile_ReportLoadError(m_Reader->GetPathName(), length, result);
    return result;
}

int32_t SerializedFile::ReadHeader()
{
    using namespace SerializedFileCpp;
    // A file cut short (a write that ran out of disk) is named as such, before the reader's own error.
    const size_t held = m_StartOffset > m_StreamSize ? 0 : m_StreamSize - m_StartOffset;
    // held is 0 when the start lies past the end; the plain subtraction would wrap to a huge size
    // and pass this test.
    QUARN_FAIL_RETURN_IF(held < kSerializedFileHeaderSize, kSerializedFileInvalid,
                         Format("'%s' is cut short: %zu bytes, fewer than the %zu of its header", GetPathName(), held,
                                kSerializedFileHeaderSize)
                             .c_str());
    uint8_t header[kSerializedFileHeaderSize];
    m_Reader->DirectRead(header, m_StartOffset, sizeof(header));
    const uint32_t metadataSize = ReadBigEndian32(header);
    const uint32_t fileSize = ReadBigEndian32(header + 4);
    const uint32_t version = ReadBigEndian32(header + 8);
    const uint32_t dataOffset = ReadBigEndian32(header + 12);
    if (metadataSize == 0xFFFFFFFFu || version == 1)
        return kSerializedFileInvalid;
    // Compared unsigned and before the cast, so a value with the top bit set counts as too new
    // instead of turning negative.
    if (version > static_cast<uint32_t>(kSerializedFileMaxVersion))
        return kSerializedFileNewerVersion;
    m_Version = static_cast<int32_t>(version);

    const uint64_t fileEnd = static_cast<uint64_t>(m_StartOffset) + fileSize;
    // A file size of 0xFFFFFFFF gets no message here but still fails below: version 9 and later
    // test for it, and for older files fileEnd then lies past any stream InitializeRead accepts.
    QUARN_FAIL_RETURN_IF(fileEnd > m_StreamSize && fileSize != 0xFFFFFFFFu, kSerializedFileInvalid,
                         Format("'%s' is cut short: its header gives %u bytes, it holds %zu", GetPathName(), fileSize,
                                held)
                             .c_str());
    size_t metadataStart = 0; // from the file's first byte
    size_t metadataBytes = 0;
    size_t dataStart = 0;
    size_t dataEnd = 0;
    uint8_t endianness = 0;
    // From version 9 the metadata follows the header and the data starts at dataOffset; older
    // files keep the metadata at the end, after the data.
    if (version >= 9)
    {
        if (dataOffset > fileSize || fileEnd > m_StreamSize || fileSize == 0 || fileSize == 0xFFFFFFFFu)
            return kSerializedFileInvalid;
        // The metadata must lie inside the file: checked before its buffer is allocated.
        if (metadataSize > fileSize - std::min<uint32_t>(fileSize, kSerializedFileHeaderSize) ||
            fileSize < kSerializedFileHeaderSize)
            return kSerializedFileInvalid;
        endianness = header[16];
        metadataStart = kSerializedFileHeaderSize;
        metadataBytes = metadataSize;
        dataStart = dataOffset;
        dataEnd = fileSize;
    }
    else
    {
        if (metadataSize == 0 || metadataSize > fileSize || fileEnd > m_StreamSize)
            return kSerializedFileInvalid;
        // In the older layout the first metadata byte gives the endianness. With a file size of
        // 1000 and a metadata size of 200 it sits at 800, the rest of the metadata is the 199
        // bytes from 801, and the data region ends at 800.
        m_Reader->DirectRead(&endianness, m_StartOffset + fileSize - metadataSize, 1);
        metadataStart = fileSize - metadataSize + 1;
        metadataBytes = metadataSize - 1;
        dataStart = 0;
        dataEnd = fileSize - metadataSize;
    }
    if (endianness > 1)
        return kSerializedFileInvalid;
    m_SwapEndianness = endianness != 0;

    dynamic_array<uint8_t> metadata(metadataBytes, kMemTempAlloc);
    if (metadataBytes > 0)
        m_Reader->DirectRead(metadata.data(), m_StartOffset + metadataStart, metadataBytes);
    SerializedFileMetadataReader reader(*this, m_Version, dataStart, dataEnd);
    if (!reader.Read(metadata.data(), metadataBytes, m_SwapEndianness))
        return kSerializedFileInvalid;
    // Has to wait for the whole metadata: it looks up script and external references, which are
    // stored after the object table.
    FixUpTypes();
    return kSerializedFileOK;
}

// The result is an index because appending may move the records; a reference into m_Types must not
// be used after this call.
int32_t SerializedFile::RegisterType(const TypeRecord* type, bool stripped, int16_t scriptIndex, int32_t sourceIndex)
{
    const int32_t classID = type != nullptr ? type->classID : -1;
    // A source of another class rules out reuse: a record already present for classID may describe
    // a different stored layout, so the loop finds nothing and a new record is appended.
    const bool sourceMatches = sourceIndex < 0 || m_Types[sourceIndex].GetClassID() == classID;
    for (size_t i = 0; i < m_Types.size(); ++i)
    {
        const SerializedTypeRecord& record = m_Types[i];
        if (record.GetClassID() == classID && record.isStrippedType == stripped &&
            record.scriptTypeIndex == scriptIndex && sourceMatches)
            return static_cast<int32_t>(i);
    }
    SerializedTypeRecord& added = m_Types.emplace_back();
    added.type = type;
    added.isStrippedType = stripped;
    added.scriptTypeIndex = scriptIndex;
    added.storedClassID = classID;
    const int32_t index = static_cast<int32_t>(m_Types.size() - 1);
    if (sourceIndex >= 0)
    {
        // Fetched only after the append, which may have moved the array.
        const SerializedTypeRecord& source = m_Types[sourceIndex];
        if (std::memcmp(source.typeHash, added.typeHash, sizeof(added.typeHash)) != 0)
        {
            if (source.typeTree != nullptr)
            {
                // A copy of the stored layout: the new record owns its tree as every record does.
                added.typeTree = QUARN_NEW_ARGS(TypeTree, kMemTypeTree, kMemTypeTree);
                added.typeTree->GetData().CopyFrom(source.typeTree->GetData());
            }
            std::memcpy(added.typeHash, source.typeHash, sizeof(added.typeHash));
        }
    }
    return index;
}

// Retargets objects whose stored class now goes by another ID. Many objects can share a record, so
// the entry is pointed at another record and the old one is left unchanged.
void SerializedFile::FixUpTypes()
{
    for (SerializedObjectEntry& entry : m_Objects)
    {
        const SerializedTypeRecord& record = m_Types[entry.typeIndex];
        int32_t newClass = -1;
        if (record.type == nullptr || record.type->classID == kScriptBackedClassID)
        {
            // The script table is stored after the objects, so an index can first be checked
            // against its size here.
            if (record.scriptTypeIndex < 0 || static_cast<size_t>(record.scriptTypeIndex) >= m_ScriptTypes.size())
                continue;
            const SerializedScriptReference& script = m_ScriptTypes[record.scriptTypeIndex];
            // File index 0 is this file and external references count from 1, so index 2 means
            // m_Externals[1].
            if (script.fileIndex < 1 || static_cast<size_t>(script.fileIndex) > m_Externals.size())
                continue;
            newClass = LegacyScriptClassID(m_Externals[script.fileIndex - 1], script.localID);
            if (newClass == -1)
                continue;
        }
        else
        {
            newClass = FormerClassIDTable_Lookup(record.type->classID);
            if (newClass == record.type->classID)
                continue;
        }
        const bool stripped = record.isStrippedType;
        // The replacement carries script index -1, so GetObjectInfo then reports no script for the
        // object.
        entry.typeIndex = static_cast<uint32_t>(
            RegisterType(FindTypeByClassIDWithFallback(newClass), stripped, -1, static_cast<int32_t>(entry.typeIndex)));
    }
}

const SerializedObjectEntry* SerializedFile::FindEntry(int64_t pathID) const
{
    const SerializedObjectEntry* begin = m_Objects.begin();
    const SerializedObjectEntry* end = m_Objects.end();
    if (begin == end)
        return nullptr;
    // Path IDs are usually numbered densely from the first one: try the entry that numbering puts
    // the ID at before searching (the entries are sorted by path ID and unique).
    const uint64_t guess = static_cast<uint64_t>(pathID) - static_cast<uint64_t>(begin->pathID);
    // The unsigned difference also covers IDs below the first: with a first ID of 1, ID 5 gives
    // guess 4, while ID 0 wraps to a huge value and goes to the search. The entry is still
    // compared, because the numbering may have gaps.
    if (guess < m_Objects.size() && begin[guess].pathID == pathID)
        return begin + guess;
    const SerializedObjectEntry* found = std::lower_bound(
        begin, end, pathID, [](const SerializedObjectEntry& entry, int64_t id) { return entry.pathID < id; });
    return found != end && found->pathID == pathID ? found : nullptr;
}

// Null means either that the object is absent or that its record has no engine type; HasObject
// tells the two apart.
const TypeRecord* SerializedFile::GetTypeOfObject(int64_t pathID) const
{
    const SerializedObjectEntry* entry = FindEntry(pathID);
    return entry != nullptr ? m_Types[entry->typeIndex].type : nullptr;
}

bool SerializedFile::GetObjectInfo(int64_t pathID, const TypeRecord*& type, SerializedScriptReference& script,
                                   MemLabelId& label) const
{
    const SerializedObjectEntry* entry = FindEntry(pathID);
    // The output arguments stay untouched on this path.
    if (entry == nullptr)
        return false;
    const SerializedTypeRecord& record = m_Types[entry->typeIndex];
    type = record.type;
    script = SerializedScriptReference{-1, 0};
    if (record.scriptTypeIndex >= 0 && static_cast<size_t>(record.scriptTypeIndex) < m_ScriptTypes.size())
        script = m_ScriptTypes[record.scriptTypeIndex];
    label = m_Label;
    return true;
}

// Appends without clearing, so what the caller's array already holds stays in it.
void SerializedFile::ListCreatableObjects(dynamic_array<int64_t>& pathIDs) const
{
    for (const SerializedObjectEntry& entry : m_Objects)
    {
        const TypeRecord* type = m_Types[entry.typeIndex].type;
        if (type != nullptr && type->createFunction != nullptr)
            pathIDs.push_back(entry.pathID);
    }
}

const SerializedExternalReference& SerializedFile::AddExternalReference(const SerializedExternalReference& reference)
{
    SerializedExternalReference& added = m_Externals.emplace_back();
    added.pathName = reference.pathName;
    added.type = reference.type;
    std::memcpy(added.guid, reference.guid, sizeof(added.guid));
    return added;
}

void SerializedFile::DecideConversion(SerializedTypeRecord& record, const Object& object)
{
    // The current layout is taken from a live object, so the comparison waits for the first
    // ReadObject that needs it; the answer then holds for every object sharing the record.
    TypeTree current(kMemTypeTree);
    GenerateTypeTreeForObject(&object, m_Options | kTransferLayoutComparison, current);
    record.needsConversion =
        record.typeTree != nullptr && TypeTreeEquals(record.typeTree->Root(), current.Root()) ? 0 : 1;
}

void SerializedFile::ReadObject(int64_t pathID, int32_t mode, bool persistent, const TypeTree** outTypeTree,
                                bool* outConverted, Object& object)
{
    if (outConverted != nullptr)
        *outConverted = false;
    const SerializedObjectEntry* entry = FindEntry(pathID);
    if (entry == nullptr)
        return;
    SerializedTypeRecord& record = m_Types[entry->typeIndex];
    // A record with allowLayoutCheck off can keep the unknown state -1. The test below treats that
    // like a difference, so with a stored tree its objects take the converting read.
    if (m_TypeTreeEnabled && record.allowLayoutCheck && record.needsConversion == -1)
        DecideConversion(record, object);

    InstructionFlags flags = m_Options | kTransferFileRelativeReferences;
    if (m_SwapEndianness)
        flags |= kTransferSwapBytes;
    if (mode == 1)
        flags |= kTransferLoadingThread;
    object.SetIsPersistent(persistent);

    if (entry->byteSize == 0)
        object.Reset();
    else
    {
        const size_t position = m_StartOffset + entry->byteStart;
        // The converting read follows the stored tree and so copes with another layout or byte
        // order. The direct read further down expects the bytes in the current layout and in
        // native order.
        if (record.typeTree != nullptr && (record.needsConversion != 0 || m_SwapEndianness))
        {
            SafeBinaryRead read;
            CachedReader& reader =
                read.InitSafeRead(record.typeTree->Root(), position, entry->byteSize, flags, object.GetMemoryLabel());
            reader.InitRead(*m_Reader, position, entry->byteSize);
            object.Reset();
            object.TransferSafeRead(read);
            // Only an overrun is reported on this path. Consuming fewer bytes than stored is
            // accepted, unlike in the direct read, where the count must match exactly.
            const size_t end = reader.End();
            if (end > position + entry->byteSize)
                ReportLayoutMismatch(record.type, entry->byteSize, end - position, false, object);
            if (outConverted != nullptr)
                *outConverted = true;
        }
        else if (record.typeTree == nullptr && m_SwapEndianness)
        {
            // Without a stored layout big-endian bytes cannot be converted: the object stays as created.
        }
        else
        {
            StreamedBinaryRead read(flags, object.GetMemoryLabel());
            read.GetCachedReader().InitRead(*m_Reader, position, entry->byteSize);
            object.TransferRead(read);
            const size_t end = read.GetCachedReader().End();
            // An end before the start counts as 0 bytes, since the unsigned difference would wrap.
            const size_t consumed = end >= position ? end - position : 0;
            const bool readPastEnd = read.GetCachedReader().IsOutOfBounds();
            if (consumed != entry->byteSize || readPastEnd)
                ReportLayoutMismatch(record.type, entry->byteSize, consumed, readPastEnd, object);
        }
    }
    // The tree still belongs to the type record, so the caller must not delete it. For an absent
    // object this line is not reached and the caller's pointer keeps its old value.
    if (outTypeTree != nullptr)
        *outTypeTree = record.typeTree;
    if ((m_Options & kSerializedFileBuiltinResources) != 0)
        object.SetHideFlags(SerializedFileCpp::kHideEverything);
}

void SerializedFile::ReportLayoutMismatch(const TypeRecord* type, size_t expected, size_t read, bool readPastEnd,
                                          const Object& object) const
{
    // A read that ran past the object's bytes stops at their end, so its count equals the expected
    // one; saying "read N but expected N" would hide what went wrong.
    const int expectedBytes = static_cast<int>(expected);
    const core::string detail =
        readPastEnd ? Format("(Tried to read past the end of its %d bytes)", expectedBytes)
                    : Format("(Read %d bytes but expected %d bytes)", static_cast<int>(read), expectedBytes);
    core::string message(kMemTempAlloc);
    // The null test has to come first, because the later branches read the type. A type without a
    // createFunction is reported by its ID instead of its name.
    if (type == nullptr)
        message = Format("Mismatched serialization in an unknown class. %s", detail.c_str());
    else if (type->classID == kScriptBackedClassID)
        message = Format("A scripted object (%s) has a different serialization layout when loading. %s\nDid you "
                         "#ifdef QUARN_EDITOR a section of your serialized properties in any of your scripts?",
                         "script unknown or not yet loaded", detail.c_str());
    else if (type->createFunction != nullptr)
        message = Format("Mismatched serialization in the builtin class '%s'. %s", type->name, detail.c_str());
    else
        message = Format("Mismatched serialization in the unknown class with type id '%d'. %s", type->classID,
                         detail.c_str());
    ErrorStringObject(message.c_str(), object.GetInstanceID());
}
