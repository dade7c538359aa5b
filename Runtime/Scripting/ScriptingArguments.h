#pragma once
// The argument record of one engine-to-script call: up to twelve typed arguments stored inline (no
// heap allocation), with the pointer array the runtime receives. A value argument lives in its own
// 8-byte slot and its pointer points there; a reference argument's pointer is the object itself; a
// struct or by-reference argument's pointer is the caller's address. The record owns nothing: the
// caller keeps referenced objects alive. Adding beyond twelve arguments is not guarded: the limit
// is the caller's to respect. Stack object, one thread.
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

#include <cstdint>
#include <cstring>

class ScriptingArguments
{
public:
    static constexpr int32_t kMaxArguments = 12;

    enum Kind : int32_t
    {
        kBoolean = 0,
        kInt = 1,
        kFloat = 2,
        kValue64 = 3, // an 8-byte value; only made by copying
        kString = 4,
        kObject = 5,
        kStruct = 6,
        kArray = 7,
        kEnum = 8,
        kInt64 = 9,
        kIntPtr = 10,
        kUInt64 = 11,
        kOutArgument = 12,
    };

    ScriptingArguments() = default;
    ScriptingArguments(const ScriptingArguments& other);
    ScriptingArguments& operator=(const ScriptingArguments& other);

    void AddBoolean(bool value);
    void AddInt(int32_t value);
    void AddFloat(float value);
    void AddString(const char* utf8); // makes a new managed string
    void AddStringObject(ScriptingStringPtr string);
    void AddObject(ScriptingObjectPtr object);
    void AddStruct(void* value); // the value is not copied
    void AddArray(ScriptingArrayPtr array);
    void AddEnum(int32_t value);
    void AddInt64(int64_t value);
    void AddIntPtr(intptr_t value);
    void AddUInt64(uint64_t value);
    // An out or by-reference parameter: the callee writes through the address.
    void AddOutArgument(void* address);

    // Count 0. Only the slots below the count are set: a call pads the rest (GetArgumentPointersFor), so
    // a record made for a call without arguments writes nothing more.
    void Clear() { m_Count = 0; }
    int32_t GetCount() const { return m_Count; }
    // True when the first byte of that value slot is 1 (a bool the callee wrote back by reference).
    bool GetBooleanValue(int32_t index) const { return m_Values[index][0] == 1; }
    Kind GetKind(int32_t index) const { return static_cast<Kind>(m_Kinds[index]); }
    // The slots below the count; the rest are unspecified.
    void* const* GetArgumentPointers() const { return m_Arguments; }
    // The pointer array a call with parameterCount parameters hands over: the slots from the count up to
    // parameterCount (at most kMaxArguments) set null, so a parameter no argument was added for reads
    // null, never what the record's memory held before.
    void* const* GetArgumentPointersFor(int32_t parameterCount)
    {
        const int32_t end = parameterCount < kMaxArguments ? parameterCount : kMaxArguments;
        for (int32_t index = m_Count; index < end; ++index)
            m_Arguments[index] = nullptr;
        return m_Arguments;
    }

    // Re-adds every argument of other in order, so value pointers refer to this record's own slots.
    void CopyFrom(const ScriptingArguments& other);

protected:
    void AddValue(const void* value, int32_t size, Kind kind);
    void AddPointer(void* pointer, Kind kind);
    void AddReference(ScriptingObjectPtr object, Kind kind);
    void SetArgumentCount(int32_t count) { m_Count = count; }

private:
    alignas(8) unsigned char m_Values[kMaxArguments][8];
    alignas(16) void* m_Arguments[kMaxArguments];
    int32_t m_Kinds[kMaxArguments];
    int32_t m_Count = 0;
};
