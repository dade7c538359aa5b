#pragma once
// How each kind of value is transferred, shared by every backend. A backend's Transfer(value, name,
// metaFlags) opens the field under TransferValueTraits<T>::GetTypeString(), lets the traits describe
// the value's body, and closes it:
// - scalars call transfer.TransferScalar(value);
// - containers call transfer.TransferArrayField(container, arrayMetaFlags) ("vector", "string") or
//   transfer.TransferMapField(map) ("map");
// - structures (classes with `template <class T> void Transfer(T&)` and
//   `static const char* GetTypeString()`) run their own transfer, which transfers their fields.
#include "Runtime/Containers/CommonStringBuffer.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferFlags.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string_view>
#include <utility>

template <class T> struct TransferValueTraits;

// The common-string block's copy of a name, found at compile time (a name missing from the block
// does not compile): type names that are common strings compare by pointer and cost a type tree no
// storage.
consteval const char* CommonTypeName(std::string_view text)
{
    return CommonStringAt(CommonStringOffset(text));
}

namespace TransferValueTraitsDetail
{
template <class T>
concept Structure = requires {
    { T::GetTypeString() } -> std::convertible_to<const char*>;
};

template <class T> constexpr bool StructureMayHoldReferences()
{
    if constexpr (requires { T::kMayHoldReferences; })
        return T::kMayHoldReferences;
    else
        return true;
}

template <class T> constexpr bool StructureIsMemcpyable()
{
    if constexpr (requires { T::kIsMemcpyable; })
        return T::kIsMemcpyable;
    else
        return false;
}
} // namespace TransferValueTraitsDetail

// Trait members: GetTypeString(); kAcceptsOtherType (SafeBinaryRead reads a structure field by its
// children whatever its stored type name, but converts a scalar or a string whose type changed);
// kMayHoldReferences (RemapPPtrTransfer skips the rest); kIsMemcpyable (the memory layout is the
// stored one: arrays of it are copied in one block by the streamed backends); kMinimumStoredSize
// (bytes one element takes at least, for rejecting impossible counts); Address (where GenerateTypeTree
// records the field). Value types of lower areas (math types, curves, streamed resources) get their
// traits in Runtime/BaseClasses/Serialize/Transfer/, so their own headers need nothing from this layer.
template <class T> struct DefaultTransferTraits
{
    static constexpr bool kAcceptsOtherType = true;
    static constexpr bool kMayHoldReferences = true;
    static constexpr bool kIsMemcpyable = false;
    static constexpr size_t kMinimumStoredSize = 0;
    static const void* Address(const T& value) { return &value; }
};

// A structure of the engine: it names its type and transfers its own fields.
template <TransferValueTraitsDetail::Structure T> struct TransferValueTraits<T> : DefaultTransferTraits<T>
{
    static constexpr bool kMayHoldReferences = TransferValueTraitsDetail::StructureMayHoldReferences<T>();
    static constexpr bool kIsMemcpyable = TransferValueTraitsDetail::StructureIsMemcpyable<T>();
    static const char* GetTypeString() { return T::GetTypeString(); }
    template <class TransferFunction> static void Transfer(T& value, TransferFunction& transfer)
    {
        value.Transfer(transfer);
    }
};

template <class T> struct ScalarTransferTraits : DefaultTransferTraits<T>
{
    static constexpr bool kAcceptsOtherType = false;
    static constexpr bool kMayHoldReferences = false;
    // A stored bool byte may hold any value; it is read through a byte, never copied into a bool.
    static constexpr bool kIsMemcpyable = !std::is_same_v<T, bool>;
    static constexpr size_t kMinimumStoredSize = sizeof(T);
    template <class TransferFunction> static void Transfer(T& value, TransferFunction& transfer)
    {
        transfer.TransferScalar(value);
    }
};

#define QUARN_SCALAR_TRANSFER_TRAITS(Type, Name)                                                                   \
    template <> struct TransferValueTraits<Type> : ScalarTransferTraits<Type>                                      \
    {                                                                                                              \
        static const char* GetTypeString() { return CommonTypeName(Name); }                                \
    };
QUARN_SCALAR_TRANSFER_TRAITS(bool, "bool")
QUARN_SCALAR_TRANSFER_TRAITS(char, "char")
QUARN_SCALAR_TRANSFER_TRAITS(int8_t, "SInt8")
QUARN_SCALAR_TRANSFER_TRAITS(uint8_t, "UInt8")
QUARN_SCALAR_TRANSFER_TRAITS(int16_t, "SInt16")
QUARN_SCALAR_TRANSFER_TRAITS(uint16_t, "UInt16")
QUARN_SCALAR_TRANSFER_TRAITS(int32_t, "int")
QUARN_SCALAR_TRANSFER_TRAITS(uint32_t, "unsigned int")
QUARN_SCALAR_TRANSFER_TRAITS(int64_t, "SInt64")
QUARN_SCALAR_TRANSFER_TRAITS(uint64_t, "UInt64")
QUARN_SCALAR_TRANSFER_TRAITS(float, "float")
QUARN_SCALAR_TRANSFER_TRAITS(double, "double")
#undef QUARN_SCALAR_TRANSFER_TRAITS

// An array: a 32-bit count, the elements, then padding to 4.
template <class T> struct TransferValueTraits<dynamic_array<T>> : DefaultTransferTraits<dynamic_array<T>>
{
    static constexpr bool kMayHoldReferences = TransferValueTraits<T>::kMayHoldReferences;
    static constexpr size_t kMinimumStoredSize = 4;
    static const char* GetTypeString() { return CommonTypeName("vector"); }
    template <class TransferFunction> static void Transfer(dynamic_array<T>& value, TransferFunction& transfer)
    {
        transfer.TransferArrayField(value, kNoMetaFlags);
    }
};

// A string: a 32-bit length, the bytes without terminator, then padding to 4.
template <> struct TransferValueTraits<core::string> : DefaultTransferTraits<core::string>
{
    static constexpr bool kAcceptsOtherType = false;
    static constexpr bool kMayHoldReferences = false;
    static constexpr size_t kMinimumStoredSize = 4;
    static const char* GetTypeString() { return CommonTypeName("string"); }
    template <class TransferFunction> static void Transfer(core::string& value, TransferFunction& transfer)
    {
        transfer.TransferArrayField(value, kMetaHidden);
    }
};

template <class First, class Second>
struct TransferValueTraits<std::pair<First, Second>> : DefaultTransferTraits<std::pair<First, Second>>
{
    static constexpr bool kMayHoldReferences =
        TransferValueTraits<First>::kMayHoldReferences || TransferValueTraits<Second>::kMayHoldReferences;
    static constexpr size_t kMinimumStoredSize =
        TransferValueTraits<First>::kMinimumStoredSize + TransferValueTraits<Second>::kMinimumStoredSize;
    static const char* GetTypeString() { return CommonTypeName("pair"); }
    template <class TransferFunction> static void Transfer(std::pair<First, Second>& value, TransferFunction& transfer)
    {
        transfer.Transfer(value.first, "first");
        transfer.Transfer(value.second, "second");
    }
};

// An ordered map: stored as an array of "pair" elements {first, second} in key order.
template <class Key, class Value, class Compare, class Allocator>
struct TransferValueTraits<std::map<Key, Value, Compare, Allocator>>
    : DefaultTransferTraits<std::map<Key, Value, Compare, Allocator>>
{
    static constexpr bool kMayHoldReferences =
        TransferValueTraits<Key>::kMayHoldReferences || TransferValueTraits<Value>::kMayHoldReferences;
    static constexpr size_t kMinimumStoredSize = 4;
    static const char* GetTypeString() { return CommonTypeName("map"); }
    template <class TransferFunction>
    static void Transfer(std::map<Key, Value, Compare, Allocator>& value, TransferFunction& transfer)
    {
        transfer.TransferMapField(value);
    }
};

// The element a backend creates while it reads or describes a container.
template <class Container> using ContainerElement = typename Container::value_type;
template <class Map> using MapElement = std::pair<typename Map::key_type, typename Map::mapped_type>;
