#pragma once
// The transfer backend that reads fields in the order the transfer function lists them; the stored
// layout must equal the current one (the converting reader, SafeBinaryRead, handles any other).
// Values are read at the cursor with no lookup and no swapping. Damaged data never corrupts memory
// (how: at the class). Threads: one thread at a time; the main thread and the loading thread use
// their own.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/CachedReader.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/ReferenceTranslation.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferBackendBase.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferValueTraits.h"

#include <type_traits>

// A read outside the data yields zeros (the reader logs the corruption message once), and an element
// count that is negative or larger than the bytes left could hold leaves its container untouched and
// marks the reader out of bounds. Use: create it, attach its reader (GetCachedReader().InitRead), run
// the object's read entry, then End the reader.
class StreamedBinaryRead : public TransferBackendBase
{
public:
    // label: the label of the object being read, for what its transfer allocates.
    explicit StreamedBinaryRead(InstructionFlags flags = 0, MemLabelId label = kMemDefault)
        : TransferBackendBase(flags), m_Label(label)
    {
    }

    static constexpr bool IsReading() { return true; }
    static constexpr bool IsReadingAny() { return true; }

    CachedReader& GetCachedReader() { return m_Reader; }
    MemLabelId GetMemoryLabel() const { return m_Label; }

    template <class T> void Transfer(T& value, const char* name, FieldMetaFlags metaFlags = kNoMetaFlags)
    {
        TransferValueTraits<T>::Transfer(value, *this);
    }
    template <class T>
    void TransferWithTypeString(T& value, const char* name, const char* typeName, FieldMetaFlags metaFlags = 0)
    {
        TransferValueTraits<T>::Transfer(value, *this);
    }

    template <class T> void TransferScalar(T& value)
    {
        if constexpr (std::is_same_v<T, bool>)
        {
            uint8_t byte;
            m_Reader.Read(byte);
            value = byte != 0;
        }
        else
            m_Reader.Read(value);
    }

    template <class Container> void TransferArrayField(Container& container, FieldMetaFlags arrayMetaFlags)
    {
        using Element = ContainerElement<Container>;
        using Traits = TransferValueTraits<Element>;
        int32_t count;
        m_Reader.Read(count);
        if (!AcceptCount(count, Traits::kMinimumStoredSize))
            return;
        if constexpr (Traits::kIsMemcpyable)
        {
            // ReadDirect writes every byte (zeros for what the data lacks): no fill before it.
            if constexpr (requires { container.resize_uninitialized(size_t(0)); })
                container.resize_uninitialized(static_cast<size_t>(count));
            else
                container.resize(static_cast<size_t>(count));
            m_Reader.ReadDirect(container.data(), static_cast<size_t>(count) * sizeof(Element));
        }
        else
        {
            container.resize(static_cast<size_t>(count));
            for (Element& element : container)
                Traits::Transfer(element, *this);
        }
        Align();
    }

    template <class Map> void TransferMapField(Map& map)
    {
        using Element = MapElement<Map>;
        int32_t count;
        m_Reader.Read(count);
        if (!AcceptCount(count, TransferValueTraits<Element>::kMinimumStoredSize))
            return;
        map.clear();
        for (int32_t i = 0; i < count; ++i)
        {
            Element element;
            TransferValueTraits<Element>::Transfer(element, *this);
            map.insert(std::move(element));
        }
        Align();
    }

    void TransferReference(int32_t& instanceID, bool isDirectPointer)
    {
        int32_t fileID;
        int64_t pathID;
        m_Reader.Read(fileID);
        m_Reader.Read(pathID);
        instanceID = StoredReferenceToInstanceID(fileID, pathID, m_Flags);
    }

    // Reads the count (0 when it cannot fit in the bytes left); TransferTypelessData then copies the
    // bytes, or steps over them when data is null, and aligns.
    void TransferTypeless(int32_t* size, const char* name, FieldMetaFlags metaFlags = 0)
    {
        m_Reader.Read(*size);
        if (!AcceptCount(*size, 1))
            *size = 0;
    }
    void TransferTypelessData(int32_t size, void* data)
    {
        if (size > 0)
        {
            if (data != nullptr)
                m_Reader.ReadDirect(data, static_cast<size_t>(size));
            else
                m_Reader.Skip(static_cast<size_t>(size));
        }
        Align();
    }

    void Align() { m_Reader.Align(); }
    void ReadDirect(void* destination, size_t size) { m_Reader.ReadDirect(destination, size); }

private:
    // A count is possible when it is not negative and count elements of at least minimumSize bytes
    // (1 for elements of unknown size) fit in the bytes left. Otherwise the reader is marked out
    // of bounds (the corruption message, once) and the caller leaves its container as it was.
    bool AcceptCount(int32_t count, size_t minimumSize)
    {
        if (count < 0)
        {
            m_Reader.CheckBounds(m_Reader.GetAbsolutePosition(), ~size_t(0));
            return false;
        }
        const size_t elementSize = minimumSize > 0 ? minimumSize : 1;
        if (static_cast<size_t>(count) > m_Reader.GetBytesLeft() / elementSize)
        {
            m_Reader.CheckBounds(m_Reader.GetAbsolutePosition(), static_cast<size_t>(count) * elementSize);
            return false;
        }
        return !m_Reader.IsOutOfBounds() || count == 0;
    }

    MemLabelId m_Label;
    CachedReader m_Reader;
};
