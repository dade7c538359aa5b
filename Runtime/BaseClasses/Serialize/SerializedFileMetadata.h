#pragma once
// The metadata parser of SerializedFile (opening only): a bounded cursor over the metadata block
// in the file's byte order, and the reader of the block's tables.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/BaseClasses/Serialize/ByteSwap.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

class SerializedFile;
struct SerializedTypeRecord;
struct SerializedScriptReference;

// Reads typed values from [begin, begin + size), swapping them when the file is big-endian. A
// read past the end fails and changes nothing; alignment counts from the block's first byte.
class MetadataCursor
{
public:
    MetadataCursor(const uint8_t* begin, size_t size, bool swap)
        : m_Begin(begin), m_Cursor(begin), m_End(begin + size), m_Swap(swap)
    {
    }

    template <class T> bool Read(T& value)
    {
        if (static_cast<size_t>(m_End - m_Cursor) < sizeof(T))
            return Fail();
        std::memcpy(&value, m_Cursor, sizeof(T));
        m_Cursor += sizeof(T);
        if (m_Swap)
            ByteSwapValue(value);
        return true;
    }
    bool ReadWords(uint32_t (&words)[4]);
    // Up to the next NUL, which must lie inside the block.
    bool ReadString(core::string& out);
    bool Skip(size_t count);
    bool Align4();
    // The count is not negative and count records of at least minimumBytes fit in what is left.
    bool CountFits(int32_t count, size_t minimumBytes) const;

    size_t GetBytesLeft() const { return static_cast<size_t>(m_End - m_Cursor); }
    bool IsAtEnd() const { return m_Cursor == m_End; }
    bool HasFailed() const { return m_Failed; }
    bool IsSwapping() const { return m_Swap; }
    const uint8_t* GetCursor() const { return m_Cursor; }
    const uint8_t* GetEnd() const { return m_End; }
    // Only to a position a bounded reader (the type-tree reader) left inside the block.
    void SetCursor(const uint8_t* cursor) { m_Cursor = cursor; }

private:
    bool Fail()
    {
        m_Failed = true;
        return false;
    }

    const uint8_t* m_Begin;
    const uint8_t* m_Cursor;
    const uint8_t* m_End;
    bool m_Swap;
    bool m_Failed = false;
};

class SerializedFileMetadataReader
{
public:
    // dataOffset and dataEnd are relative to the file's first byte.
    SerializedFileMetadataReader(SerializedFile& file, int32_t version, size_t dataOffset, size_t dataEnd);
    // False for a damaged block (the failures with a message of their own have logged it).
    bool Read(const uint8_t* metadata, size_t size, bool swap);

private:
    using TypeIndexByClassID = core::hash_map<int32_t, int32_t>;

    bool ReadType(SerializedTypeRecord& record, MetadataCursor& cursor, int32_t* outStoredClassID);
    bool ReadObjects(MetadataCursor& cursor, const TypeIndexByClassID& byClassID);
    // Old files: the "m_Script" reference of a script-backed object, read from the object's bytes.
    bool ExtractScriptReference(const SerializedTypeRecord& record, size_t objectPosition, size_t objectSize,
                                SerializedScriptReference& out);
    int16_t FindOrAddScriptType(const SerializedScriptReference& reference);

    SerializedFile& m_File;
    int32_t m_Version;
    size_t m_DataOffset;
    size_t m_DataEnd;
};
