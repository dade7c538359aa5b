#pragma once
// Equality comparers for dictionaries keyed by integers (or enumerations over them), in place of the
// runtime's default comparer: a 32-bit key hashes to itself, a 64-bit key to its low 32 bits. Stateless:
// one shared instance each (Default), which any thread may use.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Ostrevan
{
class Int32KeyComparer final : public System::Object, public System::Collections::Generic::IEqualityComparer<int32_t>
{
    SCRIPT_CLASS(Int32KeyComparer, System::Object)

public:
    static ScriptRuntime::Ref<Int32KeyComparer> get_Default();

    using Object::Equals;
    using Object::GetHashCode;
    bool Equals(const int32_t& x, const int32_t& y) override { return x == y; }
    int32_t GetHashCode(const int32_t& value) override { return value; }

private:
    static inline ScriptRuntime::Ref<Int32KeyComparer> s_Default;
};

class Int64KeyComparer final : public System::Object, public System::Collections::Generic::IEqualityComparer<int64_t>
{
    SCRIPT_CLASS(Int64KeyComparer, System::Object)

public:
    static ScriptRuntime::Ref<Int64KeyComparer> get_Default();

    using Object::Equals;
    using Object::GetHashCode;
    bool Equals(const int64_t& x, const int64_t& y) override { return x == y; }
    int32_t GetHashCode(const int64_t& value) override { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

private:
    static inline ScriptRuntime::Ref<Int64KeyComparer> s_Default;
};
} // namespace Ostrevan
