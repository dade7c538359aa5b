#pragma once
// The transfer backend that writes fields in the order the transfer function lists them, at their
// natural width and in the machine's byte order, with no names, versions or swapping. Padding is
// written only where the transfer aligns (after containers, strings and where a class asks).
//
// Create it with the operation's instruction flags, attach its writer to a sink
// (GetCachedWriter().InitWrite), run the object's write entry, then complete the writer.
// Threads: one thread at a time.
#include "Runtime/BaseClasses/Serialize/SerializationCaching/CachedWriter.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/ReferenceTranslation.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferBackendBase.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferValueTraits.h"

class StreamedBinaryWrite : public TransferBackendBase
{
public:
    explicit StreamedBinaryWrite(InstructionFlags flags = 0) : TransferBackendBase(flags) {}

    static constexpr bool IsWriting() { return true; }

    CachedWriter& GetCachedWriter() { return m_Writer; }

    template <class T> void Transfer(T& value, const char* name, FieldMetaFlags metaFlags = kNoMetaFlags)
    {
        TransferValueTraits<T>::Transfer(value, *this);
    }
    // The form used for a value whose type name is given by the caller (the name is not stored).
    template <class T>
    void TransferWithTypeString(T& value, const char* name, const char* typeName, FieldMetaFlags metaFlags = 0)
    {
        TransferValueTraits<T>::Transfer(value, *this);
    }

    template <class T> void TransferScalar(T& value) { m_Writer.Write(value); }

    template <class Container> void TransferArrayField(Container& container, FieldMetaFlags arrayMetaFlags)
    {
        using Element = ContainerElement<Container>;
        const int32_t count = static_cast<int32_t>(container.size());
        m_Writer.Write(count);
        if constexpr (TransferValueTraits<Element>::kIsMemcpyable)
            m_Writer.Write(static_cast<const Container&>(container).data(), container.size() * sizeof(Element));
        else
        {
            for (Element& element : container)
                TransferValueTraits<Element>::Transfer(element, *this);
        }
        Align();
    }

    template <class Map> void TransferMapField(Map& map)
    {
        m_Writer.Write(static_cast<int32_t>(map.size()));
        for (auto& entry : map)
        {
            // Keys are written from a copy: map keys are const.
            MapElement<Map> element(entry.first, entry.second);
            TransferValueTraits<MapElement<Map>>::Transfer(element, *this);
        }
        Align();
    }

    // The body of a reference field: the 32-bit file index and the 64-bit path ID.
    void TransferReference(int32_t& instanceID, bool isDirectPointer)
    {
        int32_t fileID = 0;
        int64_t pathID = 0;
        InstanceIDToStoredReference(instanceID, m_Flags, fileID, pathID);
        m_Writer.Write(fileID);
        m_Writer.Write(pathID);
    }

    // Raw bytes without declared structure: the count, then (TransferTypelessData) the bytes and padding.
    void TransferTypeless(int32_t* size, const char* name, FieldMetaFlags metaFlags = 0) { m_Writer.Write(*size); }
    void TransferTypelessData(int32_t size, const void* data)
    {
        if (size > 0)
            m_Writer.Write(data, static_cast<size_t>(size));
        Align();
    }

    void Align() { m_Writer.Align(); }

private:
    CachedWriter m_Writer;
};
