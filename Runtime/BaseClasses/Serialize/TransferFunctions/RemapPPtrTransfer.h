#pragma once
// The transfer backend that visits every object reference of an object: each reference's instance
// ID goes to a GenerateIDFunctor together with the meta flags in force (the OR of the flags of every
// enclosing field and of the reference field itself), and with storeReturnedIDs the functor's answer
// replaces the reference. Fields that cannot hold references are not visited at all.
//
// Threads: one thread at a time.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferBackendBase.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferValueTraits.h"
#include "Runtime/Utilities/dynamic_array.h"

// The visitor of references; the functor may start further transfers for the objects it reaches.
class GenerateIDFunctor
{
public:
    // The instance ID to use instead of oldInstanceID (0 for a null reference).
    virtual int32_t GenerateInstanceID(int32_t oldInstanceID, FieldMetaFlags metaFlags) = 0;
    virtual ~GenerateIDFunctor() = default;
};

class RemapPPtrTransfer : public TransferBackendBase
{
public:
    RemapPPtrTransfer(InstructionFlags flags, bool storeReturnedIDs);

    static constexpr bool IsRemapping() { return true; }

    void SetGenerateIDFunctor(GenerateIDFunctor* functor) { m_Functor = functor; }
    GenerateIDFunctor* GetGenerateIDFunctor() const { return m_Functor; }
    bool StoresReturnedIDs() const { return m_StoreReturnedIDs; }

    // Pushes flags ORed with the current top, which becomes current; PopMetaFlag restores the one below.
    void PushMetaFlag(FieldMetaFlags flags);
    void PopMetaFlag();
    FieldMetaFlags GetMetaFlags() const { return m_CurrentMetaFlags; }

    template <class T> void Transfer(T& value, const char* name, FieldMetaFlags metaFlags = kNoMetaFlags)
    {
        if constexpr (TransferValueTraits<T>::kMayHoldReferences)
        {
            if (metaFlags != 0)
                PushMetaFlag(metaFlags);
            TransferValueTraits<T>::Transfer(value, *this);
            if (metaFlags != 0)
                PopMetaFlag();
        }
    }
    template <class T>
    void TransferWithTypeString(T& value, const char* name, const char* typeName, FieldMetaFlags metaFlags = 0)
    {
        Transfer(value, name, metaFlags);
    }

    template <class T> void TransferScalar(T& value) {}

    template <class Container> void TransferArrayField(Container& container, FieldMetaFlags arrayMetaFlags)
    {
        using Element = ContainerElement<Container>;
        if constexpr (TransferValueTraits<Element>::kMayHoldReferences)
        {
            for (Element& element : container)
                TransferValueTraits<Element>::Transfer(element, *this);
        }
    }

    template <class Map> void TransferMapField(Map& map)
    {
        using Element = MapElement<Map>;
        if constexpr (TransferValueTraits<typename Map::key_type>::kMayHoldReferences)
        {
            // Keys may change, and with them the order: the map is rebuilt from the visited entries.
            dynamic_array<Element> entries(kMemTempAlloc);
            entries.reserve(map.size());
            for (auto& entry : map)
                entries.emplace_back(entry.first, entry.second);
            for (Element& element : entries)
                TransferValueTraits<Element>::Transfer(element, *this);
            if (m_StoreReturnedIDs)
            {
                map.clear();
                for (Element& element : entries)
                    map.insert(std::move(element));
            }
        }
        else if constexpr (TransferValueTraits<typename Map::mapped_type>::kMayHoldReferences)
        {
            for (auto& entry : map)
                Transfer(entry.second, "second");
        }
    }

    // Hands the reference to the functor; stores the answer when asked to.
    void TransferReference(int32_t& instanceID, bool isDirectPointer)
    {
        const int32_t result = m_Functor != nullptr ? m_Functor->GenerateInstanceID(instanceID, m_CurrentMetaFlags)
                                                    : instanceID;
        if (m_StoreReturnedIDs)
            instanceID = result;
    }

    void TransferTypeless(int32_t* size, const char* name, FieldMetaFlags metaFlags = 0) {}
    void TransferTypelessData(int32_t size, void* data) {}
    void Align() {}

private:
    GenerateIDFunctor* m_Functor = nullptr;
    dynamic_array<FieldMetaFlags> m_MetaFlagStack;
    FieldMetaFlags m_CurrentMetaFlags = 0;
    bool m_StoreReturnedIDs;
};
