#pragma once
// The core library's built-in classes (image "mscorlib") and the class records of C++ primitives.
#include "StandIns/ScriptRuntime/ScriptClassMacros.h"

#include <cstdint>

namespace ScriptRuntime
{
enum class CorlibClass : int32_t
{
    Object,
    ValueType,
    Enum,
    Void,
    Boolean,
    Char,
    SByte,
    Byte,
    Int16,
    UInt16,
    Int32,
    UInt32,
    Int64,
    UInt64,
    Single,
    Double,
    IntPtr,
    String,
    Array,
    Count
};

// Null before Initialize.
Class* GetCorlibClass(CorlibClass which);

template <CorlibClass Which> struct CorlibClassTraits
{
    static Class* Get() { return GetCorlibClass(Which); }
};

template <> struct ClassTraits<System::Object> : CorlibClassTraits<CorlibClass::Object>
{
};
template <> struct ClassTraits<void> : CorlibClassTraits<CorlibClass::Void>
{
};
template <> struct ClassTraits<bool> : CorlibClassTraits<CorlibClass::Boolean>
{
};
template <> struct ClassTraits<char16_t> : CorlibClassTraits<CorlibClass::Char>
{
};
template <> struct ClassTraits<int8_t> : CorlibClassTraits<CorlibClass::SByte>
{
};
template <> struct ClassTraits<uint8_t> : CorlibClassTraits<CorlibClass::Byte>
{
};
template <> struct ClassTraits<int16_t> : CorlibClassTraits<CorlibClass::Int16>
{
};
template <> struct ClassTraits<uint16_t> : CorlibClassTraits<CorlibClass::UInt16>
{
};
template <> struct ClassTraits<int32_t> : CorlibClassTraits<CorlibClass::Int32>
{
};
template <> struct ClassTraits<uint32_t> : CorlibClassTraits<CorlibClass::UInt32>
{
};
template <> struct ClassTraits<long> : CorlibClassTraits<CorlibClass::Int64>
{
};
template <> struct ClassTraits<long long> : CorlibClassTraits<CorlibClass::Int64>
{
};
template <> struct ClassTraits<unsigned long> : CorlibClassTraits<CorlibClass::UInt64>
{
};
template <> struct ClassTraits<unsigned long long> : CorlibClassTraits<CorlibClass::UInt64>
{
};
template <> struct ClassTraits<float> : CorlibClassTraits<CorlibClass::Single>
{
};
template <> struct ClassTraits<double> : CorlibClassTraits<CorlibClass::Double>
{
};
template <> struct ClassTraits<void*> : CorlibClassTraits<CorlibClass::IntPtr>
{
};
} // namespace ScriptRuntime
