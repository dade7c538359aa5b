#pragma once
// Transfers of object references: PPtr<T> fields, and references a class keeps as a direct object
// pointer (TransferDirectReference). Both are stored as a "PPtr<ClassName>" field with the children
// "m_FileID" (int) and "m_PathID" (SInt64); the backends translate the pair (ReferenceTranslation.h).
// After reading, a direct pointer is resolved at once and reads as null when the object is missing
// or of another class; a PPtr keeps the instance ID and resolves on use.
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/ReferenceTranslation.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferValueTraits.h"

#include <cstddef>
#include <type_traits>

// "PPtr<" + the class's registered name + ">" in buffer (cut to fit), or the common-string copy when
// the name is one. The class must be registered.
const char* BuildPPtrTypeString(const TypeRecord* type, char* buffer, size_t bufferSize);

// The type name of references to T, built once (registration precedes every transfer).
template <class T> const char* PPtrTypeString()
{
    static char s_Buffer[96];
    static const char* const s_Name = BuildPPtrTypeString(T::GetTypeStatic(), s_Buffer, sizeof(s_Buffer));
    return s_Name;
}

template <class T> struct TransferValueTraits<PPtr<T>> : DefaultTransferTraits<PPtr<T>>
{
    static constexpr size_t kMinimumStoredSize = 12;
    static const char* GetTypeString() { return PPtrTypeString<T>(); }
    template <class TransferFunction> static void Transfer(PPtr<T>& value, TransferFunction& transfer)
    {
        int32_t instanceID = value.GetInstanceID();
        transfer.TransferReference(instanceID, false);
        if constexpr (TransferFunction::IsReadingAny() || TransferFunction::IsRemapping())
            value.SetInstanceID(instanceID);
    }
};

// A class's raw pointer to another object, transferred as a reference.
template <class T> struct DirectReference
{
    T*& pointer;
};

template <class T> struct TransferValueTraits<DirectReference<T>> : DefaultTransferTraits<DirectReference<T>>
{
    static constexpr size_t kMinimumStoredSize = 12;
    static const char* GetTypeString() { return PPtrTypeString<T>(); }
    // The field lies where the pointer does, not in the wrapper.
    static const void* Address(const DirectReference<T>& value) { return &value.pointer; }
    template <class TransferFunction> static void Transfer(DirectReference<T>& value, TransferFunction& transfer)
    {
        int32_t instanceID = value.pointer != nullptr ? value.pointer->GetInstanceID() : 0;
        transfer.TransferReference(instanceID, true);
        bool store = TransferFunction::IsReadingAny();
        if constexpr (TransferFunction::IsRemapping())
            store = transfer.StoresReturnedIDs();
        if (store)
            value.pointer = static_cast<T*>(ResolveDirectReference(instanceID, transfer.GetFlags(), T::GetTypeStatic()));
    }
};

// An element of an array of direct pointers (a transform's children): each one a reference field,
// resolved at once on reading like a single direct pointer.
template <class T>
    requires std::is_base_of_v<Object, T>
struct TransferValueTraits<T*> : DefaultTransferTraits<T*>
{
    static constexpr size_t kMinimumStoredSize = 12;
    static const char* GetTypeString() { return PPtrTypeString<T>(); }
    template <class TransferFunction> static void Transfer(T*& value, TransferFunction& transfer)
    {
        DirectReference<T> reference{value};
        TransferValueTraits<DirectReference<T>>::Transfer(reference, transfer);
    }
};

template <class T, class TransferFunction>
void TransferDirectReference(TransferFunction& transfer, T*& pointer, const char* name, FieldMetaFlags metaFlags)
{
    DirectReference<T> reference{pointer};
    transfer.Transfer(reference, name, metaFlags);
}
