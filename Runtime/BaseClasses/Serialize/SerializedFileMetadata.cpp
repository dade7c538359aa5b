// The metadata block of a serialized file: version text, target platform, type records, object
// table, script and external references, reference types and the user information, each field
// present as the file's format version says. Every read is bounded by the block; every count is
// checked against the bytes left (times the smallest record it could hold) before anything is
// allocated, so a damaged or hostile count fails the file instead of exhausting memory.
#include "Runtime/BaseClasses/Serialize/SerializedFileMetadata.h"

#include "Runtime/BaseClasses/TypeRecord.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/BaseClasses/Serialize/ByteSwap.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/CacheReaderBase.h"
#include "Runtime/BaseClasses/Serialize/SerializedFile.h"
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"
#include "Runtime/Utilities/BuildVersion.h"

#include <algorithm>
#include <cstring>

namespace SerializedFileMetadataCpp
{
// The smallest stored type tree: a blob's node count of 0, or a recursive root of two empty
// strings and five 32-bit fields.
constexpr size_t kMinimumTreeBytes = 4;

// A lower bound for CountFits: it must not exceed what a real record takes, or valid files would
// be refused, so the optional script ID is left out. Version 20 with trees gives 4 + 1 + 2 + 16 +
// 4 = 27, version 12 with trees 4 + 4 = 8.
size_t MinimumTypeRecordBytes(int32_t version, bool treesEnabled)
{
    size_t bytes = 4;
    if (version >= 16)
        bytes += 1;
    if (version >= 17)
        bytes += 2;
    if (version >= 13)
        bytes += 16;
    if (treesEnabled)
        bytes += kMinimumTreeBytes;
    return bytes;
}

// Sums the fields ReadObjects takes for a version, without alignment padding, so the two have to
// change together. Version 20 gives 8 + 12 = 20, version 15 gives 20 + 2 + 2 + 1 = 25.
size_t MinimumObjectEntryBytes(int32_t version)
{
    size_t bytes = (version >= 14 ? 8 : 4) + 4 + 4 + 4;
    if (version <= 15)
        bytes += 2;
    if (version <= 10)
        bytes += 2;
    if (version >= 11 && version <= 16)
        bytes += 2;
    if (version >= 15 && version <= 16)
        bytes += 1;
    return bytes;
}

// Lookups by path ID are binary searches over the table, so it must ascend: a table listed out of
// order is sorted here rather than have its objects missed. Two entries of one path ID would leave
// one of them unreachable, so they fail the file.
bool OrderObjectsByPathID(dynamic_array<SerializedObjectEntry>& objects, const char* path)
{
    const auto byPathID = [](const SerializedObjectEntry& a, const SerializedObjectEntry& b) {
        return a.pathID < b.pathID;
    };
    if (!std::is_sorted(objects.begin(), objects.end(), byPathID))
        std::sort(objects.begin(), objects.end(), byPathID);
    // Comparing neighbours finds repeats only because the table is sorted by now: IDs 3, 1, 3 have
    // become 1, 3, 3.
    const SerializedObjectEntry* repeated = std::adjacent_find(
        objects.begin(), objects.end(),
        [](const SerializedObjectEntry& a, const SerializedObjectEntry& b) { return a.pathID == b.pathID; });
    QUARN_FAIL_RETURN_IF(repeated != objects.end(), false,
                         Format("Invalid serialized file: path ID %lld is listed twice. File: \"%s\"",
                                static_cast<long long>(repeated->pathID), path)
                             .c_str());
    return true;
}

size_t MinimumScriptReferenceBytes(int32_t version)
{
    return 4 + (version >= 14 ? 8 : 4);
}

// Each string counts as its terminator alone, and 20 is the four GUID words plus the type. Version
// 6 and later give 22, version 5 gives 21 and older ones 1.
size_t MinimumExternalBytes(int32_t version)
{
    return (version >= 6 ? 1 : 0) + (version >= 5 ? 20 : 0) + 1;
}
} // namespace SerializedFileMetadataCpp

// --- the cursor ---

bool MetadataCursor::Skip(size_t count)
{
    // Compares with the bytes left instead of moving the cursor first, since forming a pointer
    // past the end of the block is undefined.
    if (static_cast<size_t>(m_End - m_Cursor) < count)
        return Fail();
    m_Cursor += count;
    return true;
}

// Aligns relative to the start of the block, not to the memory address. Offset 5 skips (4 - 1) & 3
// = 3 bytes; offset 8 skips (4 - 0) & 3 = 0, where the outer mask prevents a skip of 4.
bool MetadataCursor::Align4()
{
    const size_t offset = static_cast<size_t>(m_Cursor - m_Begin);
    return Skip((4 - (offset & 3)) & 3);
}

bool MetadataCursor::ReadString(core::string& out)
{
    // An empty block has no bytes (and may have no address) to search.
    if (m_Cursor == m_End)
        return Fail();
    // The search is limited to the block, so a string without a terminator fails instead of
    // running on, and out is left as it was.
    const void* nul = std::memchr(m_Cursor, 0, static_cast<size_t>(m_End - m_Cursor));
    if (nul == nullptr)
        return Fail();
    const uint8_t* stop = static_cast<const uint8_t*>(nul);
    out.assign(reinterpret_cast<const char*>(m_Cursor), static_cast<size_t>(stop - m_Cursor));
    // Steps over the terminator, so an empty string still takes one byte.
    m_Cursor = stop + 1;
    return true;
}

bool MetadataCursor::ReadWords(uint32_t (&words)[4])
{
    for (uint32_t& word : words)
    {
        if (!Read(word))
            return false;
    }
    return true;
}

// Divides instead of multiplying, so a large count cannot overflow: with 100 bytes left and a
// minimum of 23, 4 records fit and 5 do not. Negative counts fail before the cast, which would
// make them huge.
bool MetadataCursor::CountFits(int32_t count, size_t minimumBytes) const
{
    return count >= 0 && static_cast<size_t>(count) <= GetBytesLeft() / (minimumBytes > 0 ? minimumBytes : 1);
}

// --- the metadata reader ---

SerializedFileMetadataReader::SerializedFileMetadataReader(SerializedFile& file, int32_t version, size_t dataOffset,
                                                           size_t dataEnd)
    : m_File(file), m_Version(version), m_DataOffset(dataOffset), m_DataEnd(dataEnd)
{
}

// Later fields depend on earlier ones: whether a script ID follows is decided by the class ID and
// the script index. On failure the record is left partly filled, and the whole metadata read fails
// with it.
bool SerializedFileMetadataReader::ReadType(SerializedTypeRecord& record, MetadataCursor& cursor,
                                            int32_t* outStoredClassID)
{
    int32_t classID = 0;
    if (!cursor.Read(classID))
        return false;
    // From version 16 a stripped byte follows and the class ID is kept as stored; in older files a
    // negative ID becomes -1.
    if (m_Version >= 16)
    {
        uint8_t stripped = 0;
        if (!cursor.Read(stripped))
            return false;
        record.isStrippedType = stripped != 0;
    }
    else if (classID < 0)
        classID = -1;
    if (outStoredClassID != nullptr)
        *outStoredClassID = classID;
    record.storedClassID = classID;
    record.type = FindTypeByClassIDWithFallback(classID);
    if (m_Version >= 17 && !cursor.Read(record.scriptTypeIndex))
        return false;
    if (m_Version >= 13)
    {
        // Only these records store a script ID; a wrong choice here would shift every later field
        // by 16 bytes. The conversion-only class gets needsConversion 1 at once, so ReadObject
        // does not compare layouts for it.
        if (classID == -1 || classID == kScriptBackedClassID || record.scriptTypeIndex >= 0)
        {
            if (!cursor.ReadWords(record.scriptID))
                return false;
        }
        else if (classID == kConversionOnlyClassID)
            record.needsConversion = 1;
        if (!cursor.ReadWords(record.typeHash))
            return false;
    }
    if (m_File.m_TypeTreeEnabled)
    {
        // The tree stays a local until it is read completely: a failed read deletes it here, and
        // only a good one passes to the record, whose destructor then frees it.
        TypeTree* tree = QUARN_NEW_ARGS(TypeTree, kMemTypeTree, kMemTypeTree);
        const uint8_t* position = cursor.GetCursor();
        if (!TypeTree_Read(*tree, position, cursor.GetEnd(), m_Version, cursor.IsSwapping()))
        {
            QUARN_DELETE(tree, kMemTypeTree);
            return false;
        }
        cursor.SetCursor(position);
        record.typeTree = tree;
    }
    return true;
}

// Finds m_Script in an object's data by adding up the stored sizes of the root's children before
// it, which works only while those have a fixed size. From offset 4, a 1-byte child with
// kMetaAlignAfter leads to 5 and then up to 8.
bool SerializedFileMetadataReader::ExtractScriptReference(const SerializedTypeRecord& record, size_t objectPosition,
                                                          size_t objectSize, SerializedScriptReference& out)
{
    if (record.typeTree == nullptr)
        return false;
    size_t offset = 0;
    for (TypeTreeIterator child = record.typeTree->Root().Children(); !child.IsNull(); child = child.Next())
    {
        const TypeTreeNode& node = child.GetNode();
        if (node.m_ByteSize == -1)
            return false;
        if (std::strcmp(child.Name(), "m_Script") == 0)
        {
            // Only bytes of the object itself: a reference outside it is a damaged file.
            if (offset > objectSize || objectSize - offset < 8)
                return false;
            uint8_t bytes[8];
            // The object's bytes lie outside the metadata buffer, so they come through the file's
            // reader and are swapped by hand below.
            m_File.m_Reader->DirectRead(bytes, objectPosition + offset, sizeof(bytes));
            int32_t fileIndex, pathID;
            std::memcpy(&fileIndex, bytes, 4);
            std::memcpy(&pathID, bytes + 4, 4);
            if (m_File.m_SwapEndianness)
            {
                ByteSwapValue(fileIndex);
                ByteSwapValue(pathID);
            }
            out.fileIndex = fileIndex;
            out.localID = pathID;
            return true;
        }
        offset += static_cast<size_t>(node.m_ByteSize);
        if ((node.m_MetaFlag & kMetaAlignAfter) != 0)
            offset = (offset + 3) & ~size_t(3);
    }
    return false;
}

// Versions up to 10 store no script table, so it is built from the objects: the first mention of a
// reference adds it, and later ones get the same index.
int16_t SerializedFileMetadataReader::FindOrAddScriptType(const SerializedScriptReference& reference)
{
    dynamic_array<SerializedScriptReference>& scripts = m_File.m_ScriptTypes;
    for (size_t i = 0; i < scripts.size(); ++i)
    {
        if (scripts[i] == reference)
            return static_cast<int16_t>(i);
    }
    scripts.push_back(reference);
    return static_cast<int16_t>(scripts.size() - 1);
}

// Reads the object table and binds each entry to a type record, so the stored records must be in
// m_Types already. RegisterType may append more during the loop, which is why records are
// addressed by index and fetched again after such a call.
bool SerializedFileMetadataReader::ReadObjects(MetadataCursor& cursor, const TypeIndexByClassID& byClassID)
{
    using namespace SerializedFileMetadataCpp;
    SerializedFile& file = m_File;
    int32_t objectCount = 0;
    if (!cursor.Read(objectCount) || !cursor.CountFits(objectCount, MinimumObjectEntryBytes(m_Version)))
        return false;
    file.m_Objects.reserve(static_cast<size_t>(objectCount));
    // A private copy, because IDs without a record are added to it as they turn up.
    TypeIndexByClassID remembered(byClassID, kMemTempAlloc);
    const size_t fileTypeCount = file.m_Types.size();
    dynamic_array<bool> seen(fileTypeCount, false, kMemTempAlloc);

    for (int32_t i = 0; i < objectCount; ++i)
    {
        int64_t pathID = 0;
        if (m_Version >= 14)
        {
            // Padding comes before the path ID, which therefore starts at a multiple of 4 from the
            // start of the block.
            if (!cursor.Align4() || !cursor.Read(pathID))
                return false;
        }
        else
        {
            int32_t narrow = 0;
            if (!cursor.Read(narrow))
                return false;
            pathID = narrow;
        }
        uint32_t byteStart = 0, byteSize = 0, typeID = 0;
        if (!cursor.Read(byteStart) || !cursor.Read(byteSize) || !cursor.Read(typeID))
            return false;
        int16_t entryClassID = -1;
        if (m_Version <= 15 && !cursor.Read(entryClassID))
            return false;
        if (m_Version <= 10 && !cursor.Skip(2))
            return false;
        int16_t scriptIndex = -1;
        if (m_Version >= 11 && m_Version <= 16 && !cursor.Read(scriptIndex))
            return false;
        bool stripped = false;
        if (m_Version >= 15 && m_Version <= 16)
        {
            uint8_t byte = 0;
            if (!cursor.Read(byte))
                return false;
            stripped = byte != 0;
        }

        int32_t typeIndex = 0;
        if (m_Version >= 16)
        {
            // An index past the records would name memory that is no record.
            if (typeID >= file.m_Types.size())
                return false;
            typeIndex = static_cast<int32_t>(typeID);
        }
        else
        {
            if (const int32_t* found = remembered.find_value(static_cast<int32_t>(typeID)))
                typeIndex = *found;
            else
            {
                // Falls back to the first record, which exists because Read refuses these versions
                // without at least one.
                typeIndex = 0;
                remembered[static_cast<int32_t>(typeID)] = 0;
            }
            SerializedTypeRecord& record = file.m_Types[typeIndex];
            // A record without an engine type takes the class this object states. If the record
            // already has another class, the next branch finds or adds a separate record. Both
            // turn the layout check off, so ReadObject makes no comparison and uses the converting
            // read where a tree is stored.
            if (record.type == nullptr || record.type->classID == -1)
            {
                record.allowLayoutCheck = false;
                record.type = FindTypeByClassIDWithFallback(entryClassID);
            }
            else if (record.type->classID != entryClassID)
            {
                typeIndex = file.RegisterType(FindTypeByClassIDWithFallback(entryClassID), stripped, scriptIndex,
                                              typeIndex);
                file.m_Types[typeIndex].allowLayoutCheck = false;
            }
        }

        // The sums are made in 64 bits: a start of 0xFFFFFFF0 with a size of 0x20 ends at
        // 0x100000010 and is refused, where 32 bits would wrap to 0x10. The limit also makes the
        // later narrowing of absoluteStart lossless.
        const uint64_t absoluteStart = static_cast<uint64_t>(byteStart) + m_DataOffset;
        const uint64_t end = absoluteStart + byteSize;
        if (end > 0xFFFFFFFFull || end > m_DataEnd)
            return false;

        // Must follow the range check, as it reads the object's own bytes. Entries up to version
        // 10 carry no script index, so it is derived from the object.
        if (m_Version <= 10 && file.m_Types[typeIndex].GetClassID() == kScriptBackedClassID)
        {
            SerializedScriptReference reference;
            QUARN_FAIL_RETURN_IF(!ExtractScriptReference(file.m_Types[typeIndex], file.m_StartOffset + absoluteStart,
                                                         byteSize, reference),
                                 false, "Script extraction failure");
            scriptIndex = FindOrAddScriptType(reference);
        }

        if (static_cast<size_t>(typeIndex) < fileTypeCount && !seen[typeIndex])
        {
            seen[typeIndex] = true;
            file.m_Types[typeIndex].isStrippedType = stripped;
            file.m_Types[typeIndex].scriptTypeIndex = scriptIndex;
        }
        const SerializedTypeRecord& record = file.m_Types[typeIndex];
        QUARN_FAIL_RETURN_IF(record.isStrippedType != stripped, false,
                             Format("Invalid serialized file. File: \"%s\"", file.GetPathName()).c_str());
        if (record.scriptTypeIndex != scriptIndex)
            typeIndex = file.RegisterType(record.type, stripped, scriptIndex, typeIndex);

        file.m_Objects.push_back(SerializedObjectEntry{pathID, static_cast<uint32_t>(absoluteStart), byteSize,
                                                       static_cast<uint32_t>(typeIndex)});
    }
    return OrderObjectsByPathID(file.m_Objects, file.GetPathName());
}

// Reads the block front to back; each version test has to consume exactly what that version
// stores, or every later field is misread. A failure leaves the tables partly filled, and the file
// must then be given up.
bool SerializedFileMetadataReader::Read(const uint8_t* metadata, size_t size, bool swap)
{
    using namespace SerializedFileMetadataCpp;
    SerializedFile& file = m_File;
    MetadataCursor cursor(metadata, size, swap);

    if (m_Version >= 7 && !cursor.ReadString(file.m_EngineVersion))
        return false;
    if (m_Version >= 8)
    {
        if (!cursor.Read(file.m_TargetPlatform))
            return false;
        QUARN_FAIL_RETURN_IF(
            file.m_TargetPlatform != kSerializedFileTargetPlatform, false,
            Format("The file can not be loaded because it was created for another build target that is "
                   "not compatible with this platform.\nPlease make sure to build AssetBundles using the "
                   "build target platform that it is used by.\nFile's Build target is: %d\n",
                   file.m_TargetPlatform)
                .c_str());
    }
    // Settled before the type records, because ReadType and the minimum sizes depend on it.
    // Versions below 13 have no such byte and count as having trees.
    file.m_TypeTreeEnabled = true;
    if (m_Version >= 13)
    {
        uint8_t enabled = 0;
        if (!cursor.Read(enabled))
            return false;
        file.m_TypeTreeEnabled = enabled != 0;
    }

    int32_t typeCount = 0;
    if (!cursor.Read(typeCount))
        return false;
    // Objects of these versions may fall back to record 0, so an empty table is refused. From
    // version 16 objects name their record by index, and a count of 0 can pass.
    QUARN_FAIL_RETURN_IF(m_Version <= 15 && typeCount <= 0, false, "Unable to load type information from this file.");
    if (!cursor.CountFits(typeCount, MinimumTypeRecordBytes(m_Version, file.m_TypeTreeEnabled)))
        return false;
    file.m_Types.resize(static_cast<size_t>(typeCount));
    TypeIndexByClassID byClassID(kMemTempAlloc);
    for (int32_t i = 0; i < typeCount; ++i)
    {
        int32_t storedClassID = -1;
        if (!ReadType(file.m_Types[i], cursor, &storedClassID))
            return false;
        // When two records share a class ID, the later one wins. From version 16 the map stays
        // empty, as objects give the record index.
        if (m_Version < 16)
            byClassID[storedClassID] = i;
    }
    if (m_Version >= 7 && m_Version <= 13 && !cursor.Skip(4))
        return false;

    if (!ReadObjects(cursor, byClassID))
        return false;

    // Objects without stored trees are read in the current layout, so the engine version has to
    // match. A file without objects has nothing to misread and skips the test.
    if (!file.m_Objects.empty() && !file.m_TypeTreeEnabled && (file.m_Options & kSerializedFileBuiltinResources) == 0)
    {
        const char* stored = file.m_EngineVersion.c_str();
        const char* newline = std::strchr(stored, '\n');
        // With a newline in the version text, only the part after it counts and must be exactly 2;
        // otherwise the whole text must equal the engine's version.
        const bool matches = newline != nullptr ? std::strcmp(newline + 1, "2") == 0
                                                : std::strcmp(stored, ::GetEngineVersion()) == 0;
        QUARN_FAIL_RETURN_IF(
            !matches, false,
            Format("Invalid serialized file version. File: \"%s\". Expected version: %s. Actual version: %s.",
                   file.GetPathName(), ::GetEngineVersion(), stored)
                .c_str());
    }

    if (m_Version >= 11)
    {
        int32_t scriptCount = 0;
        if (!cursor.Read(scriptCount) || !cursor.CountFits(scriptCount, MinimumScriptReferenceBytes(m_Version)))
            return false;
        file.m_ScriptTypes.reserve(file.m_ScriptTypes.size() + static_cast<size_t>(scriptCount));
        for (int32_t i = 0; i < scriptCount; ++i)
        {
            SerializedScriptReference reference;
            if (!cursor.Read(reference.fileIndex))
                return false;
            if (m_Version >= 14)
            {
                if (!cursor.Align4() || !cursor.Read(reference.localID))
                    return false;
            }
            else
            {
                int32_t narrow = 0;
                if (!cursor.Read(narrow))
                    return false;
                reference.localID = narrow;
            }
            file.m_ScriptTypes.push_back(reference);
        }
    }

    int32_t externalCount = 0;
    if (!cursor.Read(externalCount) || !cursor.CountFits(externalCount, MinimumExternalBytes(m_Version)))
        return false;
    core::string assetPath(kMemTempAlloc);
    for (int32_t i = 0; i < externalCount; ++i)
    {
        SerializedExternalReference& reference = file.m_Externals.emplace_back();
        // Read only to move past it; the text is not kept, and the next entry reuses the string.
        if (m_Version >= 6 && !cursor.ReadString(assetPath))
            return false;
        if (m_Version >= 5 && (!cursor.ReadWords(reference.guid) || !cursor.Read(reference.type)))
            return false;
        if (!cursor.ReadString(reference.pathName))
            return false;
    }

    if (m_Version >= 20)
    {
        int32_t refTypeCount = 0;
        QUARN_FAIL_RETURN_IF(
            !cursor.Read(refTypeCount) ||
                !cursor.CountFits(refTypeCount, MinimumTypeRecordBytes(m_Version, file.m_TypeTreeEnabled)),
            false, "Unable to load reference type information from this file.");
        // Reference types share the record format but get an array of their own, because object
        // entries index m_Types.
        file.m_RefTypes.resize(static_cast<size_t>(refTypeCount));
        for (int32_t i = 0; i < refTypeCount; ++i)
        {
            QUARN_FAIL_RETURN_IF(!ReadType(file.m_RefTypes[i], cursor, nullptr), false,
                                 "Unable to load reference type information from this file.");
        }
    }

    if (m_Version >= 5)
    {
        // Dropped after reading, but it has to be consumed for the end test below to hold.
        core::string userInformation(kMemTempAlloc);
        if (!cursor.ReadString(userInformation))
            return false;
    }
    // Bytes left over fail the file as well: they show that the block does not have the shape its
    // version calls for.
    return cursor.IsAtEnd() && !cursor.HasFailed();
}
