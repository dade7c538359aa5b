#pragma once
// Transfer of an ordered multimap as a "map" field: an array of "pair" elements {first, second} in key
// order, equal keys in their insertion order. A read inserts the stored elements in stored order, so
// equal keys keep the order they were written in.
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferValueTraits.h"

#include <map>

template <class Key, class Value, class Compare, class Allocator>
struct TransferValueTraits<std::multimap<Key, Value, Compare, Allocator>>
    : DefaultTransferTraits<std::multimap<Key, Value, Compare, Allocator>>
{
    static constexpr bool kMayHoldReferences =
        TransferValueTraits<Key>::kMayHoldReferences || TransferValueTraits<Value>::kMayHoldReferences;
    static constexpr size_t kMinimumStoredSize = 4;
    static const char* GetTypeString() { return CommonTypeName("map"); }
    template <class TransferFunction>
    static void Transfer(std::multimap<Key, Value, Compare, Allocator>& value, TransferFunction& transfer)
    {
        transfer.TransferMapField(value);
    }
};
