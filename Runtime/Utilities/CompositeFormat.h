#pragma once
// Composite formatting: fills placeholders "{index[,alignment][:format]}" of a format text from a
// typed argument list and appends the result to a core string. Each argument carries the value
// formatter of its own kind, chosen when the list is built, so no format text can misread an
// argument's type (the kinds and formats: at FormatValueFunction). An argument may carry a name,
// which a placeholder may use in place of the index ("{name}"). The job system names its worker
// threads with it ("{0}.{1} {2}"). Free functions without state: any thread.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringRef.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <string_view>
#include <type_traits>

// Argument kinds: signed integers up to 32 bits, unsigned integers up to 64 bits, C strings,
// string references (and std views) and core strings. Numeric formats are a code letter and a
// precision ("D5", "X8", "F2", "E3", "G4"); text arguments ignore the format. A placeholder that
// cannot be filled (index out of range, unknown name, malformed alignment) is copied literally.
//
// Appends one value to output as the format says.
using FormatValueFunction = void (*)(core::string& output, core::string_ref format, const void* value);

// The value formatters, usable on their own.
void FormatInt32To(core::string& output, core::string_ref format, int32_t value);
void FormatUInt64To(core::string& output, core::string_ref format, uint64_t value);
void FormatCStringTo(core::string& output, core::string_ref format, const char* value); // null appends nothing
void FormatStringRefTo(core::string& output, core::string_ref format, core::string_ref value);
void FormatCoreStringTo(core::string& output, core::string_ref format, const core::string& value);

// What a list holds: per argument its formatter, and which arguments are named (bit i: the value
// record of argument i starts with its name, a C string).
struct FormatArgDescriptor
{
    int32_t count;
    uint32_t namedMask;
    const FormatValueFunction* formatters;
};

struct FormatArgList
{
    const FormatArgDescriptor* descriptor;
    const void* const* values;
};

// Appends format, with its placeholders filled from arguments, to output.
void FormatTo(core::string& output, core::string_ref format, const FormatArgList& arguments);
// The same into a new string under TempAlloc.
core::string FormatToString(core::string_ref format, const FormatArgList& arguments);

// An argument that placeholders may also name: FormatArgNamed("count", 3) fills "{count}".
template <class T> struct NamedFormatArg
{
    const char* name;
    const T& value;
};
template <class T> NamedFormatArg<T> FormatArgNamed(const char* name, const T& value)
{
    return NamedFormatArg<T>{name, value};
}

namespace CompositeFormatDetail
{
template <class T, class = void> struct Kind
{
    static_assert(sizeof(T) == 0, "no formatter for this argument kind (signed 64-bit values have none)");
};

template <class T>
struct Kind<
    T, std::enable_if_t<std::is_integral_v<T> && std::is_signed_v<T> && sizeof(T) <= 4 && !std::is_same_v<T, char>>>
{
    using Stored = int32_t;
    static Stored Convert(T value) { return static_cast<int32_t>(value); }
    static void Format(core::string& output, core::string_ref format, const void* value)
    {
        FormatInt32To(output, format, *static_cast<const int32_t*>(value));
    }
};

template <class T>
struct Kind<T, std::enable_if_t<std::is_integral_v<T> && std::is_unsigned_v<T> && !std::is_same_v<T, bool>>>
{
    using Stored = uint64_t;
    static Stored Convert(T value) { return static_cast<uint64_t>(value); }
    static void Format(core::string& output, core::string_ref format, const void* value)
    {
        FormatUInt64To(output, format, *static_cast<const uint64_t*>(value));
    }
};

template <class T> struct Kind<T, std::enable_if_t<std::is_same_v<T, const char*> || std::is_same_v<T, char*>>>
{
    using Stored = const char*;
    static Stored Convert(const char* value) { return value; }
    static void Format(core::string& output, core::string_ref format, const void* value)
    {
        FormatCStringTo(output, format, *static_cast<const char* const*>(value));
    }
};

template <class T>
struct Kind<T, std::enable_if_t<std::is_same_v<T, core::string_ref> || std::is_same_v<T, std::string_view>>>
{
    using Stored = core::string_ref;
    static Stored Convert(const T& value) { return core::string_ref(value.data(), value.size()); }
    static void Format(core::string& output, core::string_ref format, const void* value)
    {
        FormatStringRefTo(output, format, *static_cast<const core::string_ref*>(value));
    }
};

template <> struct Kind<core::string>
{
    // The caller's string outlives the call that formats it.
    using Stored = const core::string*;
    static Stored Convert(const core::string& value) { return &value; }
    static void Format(core::string& output, core::string_ref format, const void* value)
    {
        FormatCoreStringTo(output, format, **static_cast<const core::string* const*>(value));
    }
};

template <class T> struct Kind<NamedFormatArg<T>>
{
    using Inner = Kind<std::decay_t<T>>;
    struct Stored
    {
        const char* name; // first, where FormatTo reads it
        typename Inner::Stored value;
    };
    static Stored Convert(const NamedFormatArg<T>& argument)
    {
        return Stored{argument.name, Inner::Convert(argument.value)};
    }
    static void Format(core::string& output, core::string_ref format, const void* value)
    {
        Inner::Format(output, format, &static_cast<const Stored*>(value)->value);
    }
};

template <class T> struct IsNamed : std::false_type
{
};
template <class T> struct IsNamed<NamedFormatArg<T>> : std::true_type
{
};
} // namespace CompositeFormatDetail

// An argument list built on the stack from typed values; it refers to core strings it was given,
// so it must not outlive them.
template <class... Args> class FormatArgStore
{
public:
    static_assert(sizeof...(Args) <= 32, "the named-argument mask has 32 bits");

    explicit FormatArgStore(const Args&... args)
    {
        int index = 0;
        (Place(args, index++), ...);
        m_Descriptor.count = static_cast<int32_t>(sizeof...(Args));
        m_Descriptor.formatters = m_Formatters;
    }
    FormatArgStore(const FormatArgStore&) = delete;
    FormatArgStore& operator=(const FormatArgStore&) = delete;

    FormatArgList GetList() const { return FormatArgList{&m_Descriptor, m_Values}; }

private:
    static constexpr size_t kCount = sizeof...(Args) > 0 ? sizeof...(Args) : 1;
    struct alignas(8) Slot
    {
        unsigned char bytes[32];
    };

    template <class T> void Place(const T& argument, int index)
    {
        using Kind = CompositeFormatDetail::Kind<std::decay_t<T>>;
        static_assert(sizeof(typename Kind::Stored) <= sizeof(Slot), "stored argument too large");
        const void* value = new (m_Slots[index].bytes) typename Kind::Stored(Kind::Convert(argument));
        m_Values[index] = value;
        m_Formatters[index] = &Kind::Format;
        if (CompositeFormatDetail::IsNamed<std::decay_t<T>>::value)
            m_Descriptor.namedMask |= 1u << index;
    }

    FormatArgDescriptor m_Descriptor{0, 0, nullptr};
    FormatValueFunction m_Formatters[kCount] = {};
    const void* m_Values[kCount] = {};
    Slot m_Slots[kCount];
};

// Conveniences over a store built for the call; C-string arrays ("text") decay to pointers.
template <class... Args> void FormatTo(core::string& output, core::string_ref format, const Args&... args)
{
    const FormatArgStore<std::decay_t<const Args>...> store(args...);
    FormatTo(output, format, store.GetList());
}

template <class... Args> core::string FormatToString(core::string_ref format, const Args&... args)
{
    const FormatArgStore<std::decay_t<const Args>...> store(args...);
    return FormatToString(format, store.GetList());
}
