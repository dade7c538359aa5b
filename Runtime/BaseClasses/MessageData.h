#pragma once
// The argument of every message handler: the parameter's type record (a class or a message
// parameter pseudo-type; null for messages without a parameter), an 8-byte value and, for
// parameters of script type, the script object. Built on the sender's stack for one send.
#include "Runtime/BaseClasses/TypeRecord.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

class Object;

struct MessageData
{
    const TypeRecord* type = nullptr;
    // An int32, a float, a bool or an object pointer, as `type` says.
    uint64_t value = 0;
    void* extra = nullptr;

    MessageData() = default;

    template <class T> void SetData(T data, const TypeRecord* dataType)
    {
        static_assert(sizeof(T) <= sizeof(value) && std::is_trivially_copyable_v<T>,
                      "a message carries at most 8 bytes of plain data");
        value = 0;
        std::memcpy(&value, &data, sizeof(T));
        type = dataType;
    }
    template <class T> T GetData() const
    {
        static_assert(sizeof(T) <= sizeof(value) && std::is_trivially_copyable_v<T>,
                      "a message carries at most 8 bytes of plain data");
        T data;
        std::memcpy(&data, &value, sizeof(T));
        return data;
    }
    Object* GetObject() const { return GetData<Object*>(); }
};
