#pragma once
// The converting reader: the transfer backend for data whose stored layout differs from the class's
// current one, or whose byte order differs from the machine's. The object's stored type tree tells
// where each stored field lies; every field the class asks for is looked up by name among the stored
// children of the enclosing field, so fields may be missing (they keep their values), added,
// reordered or renamed (TransferNameConversions); a scalar stored with another type is converted
// through the conversion registry. Stored data is not trusted (how: at the class).
// Threads: one thread at a time, no lock; the conversion registry and the rename table are filled
// before loading starts and only read afterwards.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/BaseClasses/Serialize/ByteSwap.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/CachedReader.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/ReferenceTranslation.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferBackendBase.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferValueTraits.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstring>
#include <type_traits>

class SafeBinaryRead;

// Reads the stored value of the current record (at its start, swapped under kTransferSwapBytes) and
// writes it, converted, to destination as the requested type. True when it wrote.
using ConversionFunction = bool (*)(void* destination, SafeBinaryRead& reader);

// Every scalar is read at an absolute position computed from the stored tree, through a CachedReader
// limited to the object's bytes; arrays of plain fixed-size elements are read at a fixed stride.
// Positions past the object read as zeros (with the corruption message, once), and an element count
// that is negative or larger than the bytes left could hold leaves the container as it was and is
// never stepped over element by element.
//
// Use: construct, InitSafeRead, attach the returned reader to the data, run the object's safe-read
// entry (which opens and closes the root record "Base"), End the reader, destroy.
class SafeBinaryRead : public TransferBackendBase
{
public:
    // Results of BeginTransfer.
    static constexpr int kFieldAbsent = 0;
    static constexpr int kReadByFields = 1; // read it (a structure reads its own children by name)
    static constexpr int kFixedSize = 2;    // as 1; its stored bytes also lie at a fixed size, no padding
    static constexpr int kConvert = -1;     // stored with another type: use the conversion, if any

    // One open field.
    struct PositionRecord
    {
        TypeTreeIterator node;         // the stored node that matched
        const char* typeName;          // what the caller asked for; keys the renames of its children
        size_t start;                  // stream position of the field's first byte
        int32_t expectedVersion;       // the caller's class version (1 until SetVersion)
        size_t cursorPosition;         // where the last child lookup ended
        TypeTreeIterator cursor;
        bool cursorTaken;              // the last lookup took cursor: the next one starts after it
    };
    // One open array.
    struct ArrayRecord
    {
        int32_t index;          // elements begun
        size_t cachedPosition;  // stream position of element cachedIndex
        int32_t cachedIndex;    // 0x7fffffff when none
        size_t positionDepth;   // the position record of the array node this belongs to
    };

    SafeBinaryRead();

    static constexpr bool IsSafeReading() { return true; }
    static constexpr bool IsReadingAny() { return true; }

    // Sets up the read of one object whose stored tree starts at root and whose bytes are
    // [start, start + size); returns the reader to attach to the data (InitRead with that range).
    CachedReader& InitSafeRead(const TypeTreeIterator& root, size_t start, size_t size, InstructionFlags flags,
                               MemLabelId label);
    CachedReader& GetCachedReader() { return m_Reader; }
    MemLabelId GetMemoryLabel() const { return m_Label; }

    // Looks the field up among the stored children of the current field and opens it (results
    // above). The conversion slot, when given, is set to null first, then to the registered
    // conversion for a field stored under another type. typeName must outlive the open field.
    int BeginTransfer(const char* name, const char* typeName, ConversionFunction* conversion, bool acceptOtherType);
    void EndTransfer();
    // 0 when the array field is absent (or its stored count is impossible); otherwise 1, with size
    // set from the stored "size" child (kept as the caller set it when that child is absent).
    int BeginArrayTransfer(const char* name, const char* typeName, int32_t& size);
    void EndArrayTransfer();

    void SetVersion(int16_t version);
    bool IsCurrentVersion() const;
    bool IsVersion(int16_t version) const;
    bool IsVersionAtMost(int16_t version) const;
    bool DidReadLastField() const { return m_DidReadLastField; }
    // The type name under which the renames of the current record's children are looked up.
    void OverrideRootTypeName(const char* typeName);

    template <class T> void Transfer(T& value, const char* name, FieldMetaFlags metaFlags = kNoMetaFlags)
    {
        TransferWithTypeString(value, name, TransferValueTraits<T>::GetTypeString(), metaFlags);
    }
    template <class T>
    void TransferWithTypeString(T& value, const char* name, const char* typeName, FieldMetaFlags metaFlags = 0)
    {
        ConversionFunction conversion = nullptr;
        const int result = BeginTransfer(name, typeName, &conversion, TransferValueTraits<T>::kAcceptsOtherType);
        if (result == kFieldAbsent)
            return;
        if (result > 0)
            TransferValueTraits<T>::Transfer(value, *this);
        else if (conversion != nullptr)
            conversion(&value, *this);
        EndTransfer();
    }

    template <class T> void TransferScalar(T& value)
    {
        if constexpr (std::is_same_v<T, bool>)
            value = ReadStoredValue<uint8_t>() != 0;
        else
            value = ReadStoredValue<T>();
    }

    template <class Container> void TransferArrayField(Container& container, FieldMetaFlags arrayMetaFlags)
    {
        ReadArray(container);
    }

    template <class Map> void TransferMapField(Map& map)
    {
        dynamic_array<MapElement<Map>> elements(kMemTempAlloc);
        if (!ReadArray(elements))
            return;
        map.clear();
        for (MapElement<Map>& element : elements)
            map.insert(std::move(element));
    }

    // "m_FileID" and "m_PathID" by name, each with its own conversion; the reference keeps its value
    // when both are absent.
    void TransferReference(int32_t& instanceID, bool isDirectPointer);

    // Finds the raw-bytes array; size 0 when absent. TransferTypelessData then reads the bytes.
    void TransferTypeless(int32_t* size, const char* name, FieldMetaFlags metaFlags = 0);
    void TransferTypelessData(int32_t size, void* data);
    void Align() {}

    // The current record's stored value as T, swapped under kTransferSwapBytes (conversions use it).
    template <class T> T ReadStoredValue()
    {
        T value{};
        if (m_Positions.empty())
            return value;
        m_Reader.Read(value, m_Positions.back().start);
        if (HasFlag(kTransferSwapBytes))
            ByteSwapValue(value);
        return value;
    }
    const PositionRecord* GetCurrentRecord() const { return m_Positions.empty() ? nullptr : &m_Positions.back(); }

    // The conversion registry: (stored type name, requested type name) -> function; registering a
    // pair again replaces its function. Names are static text.
    static void RegisterConversion(const char* storedType, const char* requestedType, ConversionFunction function);
    static ConversionFunction FindConversion(const char* storedType, const char* requestedType);

private:
    template <class Container> bool ReadArray(Container& container);
    // The position after the stored field at position (arrays read their count there).
    size_t SkipField(const TypeTreeIterator& node, size_t position);
    // The fewest bytes the stored field can take.
    size_t MinimumStoredSize(const TypeTreeIterator& node) const;
    static bool IsFixedSize(const TypeTreeNode& node);
    // Damaged data: logs the corruption message (once per reader), marks the reader out of bounds,
    // and returns the end of the object's bytes.
    size_t MarkDamaged();
    size_t BytesLeftAt(size_t position) const { return position < m_ObjectEnd ? m_ObjectEnd - position : 0; }

    CachedReader m_Reader;
    size_t m_ObjectStart = 0;
    size_t m_ObjectEnd = 0;
    TypeTreeIterator m_Root;
    dynamic_array<PositionRecord> m_Positions;
    dynamic_array<ArrayRecord> m_Arrays;
    MemLabelId m_Label = kMemDefault;
    bool m_DidReadLastField = false;
};

template <class Container> bool SafeBinaryRead::ReadArray(Container& container)
{
    using Element = ContainerElement<Container>;
    using Traits = TransferValueTraits<Element>;
    int32_t size = static_cast<int32_t>(container.size());
    if (BeginArrayTransfer(CommonTypeName("Array"), CommonTypeName("Array"), size) == kFieldAbsent)
        return false;
    container.resize(static_cast<size_t>(size));
    if (size > 0)
    {
        ConversionFunction conversion = nullptr;
        const int first = BeginTransfer(CommonTypeName("data"), Traits::GetTypeString(), &conversion,
                                        Traits::kAcceptsOtherType);
        m_Arrays.back().index = 0;
        if (first == kFixedSize)
        {
            PositionRecord& element = m_Positions.back();
            const size_t start = element.start;
            const size_t stride = static_cast<size_t>(element.node.GetNode().m_ByteSize);
            constexpr bool kPlainScalar = std::is_arithmetic_v<Element> && !std::is_same_v<Element, bool>;
            if (kPlainScalar && stride == sizeof(Element) && (sizeof(Element) == 1 || !HasFlag(kTransferSwapBytes)))
            {
                // Same type name, same width, same byte order: the stored elements are the array.
                m_Reader.SetAbsolutePosition(start);
                m_Reader.ReadDirect(container.data(), static_cast<size_t>(size) * sizeof(Element));
            }
            else
            {
                const TypeTreeIterator firstChild = element.node.Children();
                for (int32_t i = 0; i < size; ++i)
                {
                    PositionRecord& record = m_Positions.back();
                    record.start = record.cursorPosition = start + static_cast<size_t>(i) * stride;
                    record.cursor = firstChild;
                    record.cursorTaken = false;
                    m_Arrays.back().index = i + 1;
                    Traits::Transfer(container[i], *this);
                }
            }
            EndTransfer();
        }
        else
        {
            if (first != kFieldAbsent)
                EndTransfer();
            for (int32_t i = 0; i < size; ++i)
            {
                const int result = BeginTransfer(CommonTypeName("data"), Traits::GetTypeString(), &conversion,
                                                 Traits::kAcceptsOtherType);
                if (result > 0)
                    Traits::Transfer(container[i], *this);
                else if (result == kConvert && conversion != nullptr)
                    conversion(&container[i], *this);
                if (result != kFieldAbsent)
                    EndTransfer();
                if (m_Reader.IsOutOfBounds())
                    break; // the rest would read zeros one lookup at a time
            }
        }
    }
    EndArrayTransfer();
    return true;
}

// Registers the scalar conversions once per process (a flag guards it); the persistent manager
// calls it when it is created. CleanupSafeBinaryReadConversions empties the registry at shutdown.
void InitializeSafeBinaryReadConversions();
void CleanupSafeBinaryReadConversions();
