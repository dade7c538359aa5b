// The conversion registry of SafeBinaryRead and the built-in scalar conversions: a field stored as
// one scalar type and now declared as another is read at its stored width and signedness and
// converted, instead of being left at its default.
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/BaseClasses/TypeRecord.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/SafeBinaryRead.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace SafeBinaryReadConversionsLocal
{
struct Entry
{
    // Both names are kept as pointers and never copied, so the text passed to RegisterConversion
    // must outlive the registry.
    const char* storedType;
    const char* requestedType;
    ConversionFunction function;
};

// Ordered by (stored, requested) as text; filled at start-up, read without a lock afterwards.
dynamic_array<Entry>* s_Registry = nullptr;
// Kept apart from s_Registry because RegisterConversion creates the registry on first use: a
// non-null registry does not prove that the built-in conversions are in it.
bool s_Initialized = false;

// Compares the stored names first and the requested names only on a tie, so ("int", "float") comes
// before ("int", "unsigned int"), and both come before any pair stored as "unsigned int". The
// search and the insertion must agree on this order.
bool EntryLess(const Entry& entry, const char* storedType, const char* requestedType)
{
    const int stored = std::strcmp(entry.storedType, storedType);
    return stored < 0 || (stored == 0 && std::strcmp(entry.requestedType, requestedType) < 0);
}

// Gives the first entry not ordered before the pair, or end(). That is a match or the place to
// insert one, so callers compare both names before they use it. s_Registry must not be null here.
Entry* LowerBound(const char* storedType, const char* requestedType)
{
    return std::lower_bound(s_Registry->begin(), s_Registry->end(), storedType,
                            [requestedType](const Entry& entry, const char* stored)
                            { return EntryLess(entry, stored, requestedType); });
}

// A stored bool is a byte that means true when it is not 0.
template <class From> From ReadStored(SafeBinaryRead& reader)
{
    // Reading the byte as uint8_t keeps a stored 2 from ending up in a bool object, which can
    // validly hold only the representations of true and false.
    if constexpr (std::is_same_v<From, bool>)
        return reader.ReadStoredValue<uint8_t>() != 0;
    else
        return reader.ReadStoredValue<From>();
}

// From decides how the stored bits are read and To how they are kept. Widening preserves the value
// (SInt8 -1 becomes int -1), while narrowing keeps the low bits: int 300 becomes UInt8 44, and int
// -1 becomes UInt8 255.
template <class From, class To> bool ConvertInteger(void* destination, SafeBinaryRead& reader)
{
    const From stored = ReadStored<From>(reader);
    To result;
    // Tests the whole stored value, not its low byte: int 256 gives true, though its low byte is
    // 0.
    if constexpr (std::is_same_v<To, bool>)
        result = stored != 0;
    else
        result = static_cast<To>(stored);
    // Destination has no type here. Copying the bytes asks nothing of its alignment, but it must
    // have room for sizeof(To) bytes.
    std::memcpy(destination, &result, sizeof(To));
    return true;
}

bool FloatToDouble(void* destination, SafeBinaryRead& reader)
{
    // A double represents each float value exactly, so this widening loses nothing.
    const double result = reader.ReadStoredValue<float>();
    std::memcpy(destination, &result, sizeof(result));
    return true;
}

bool DoubleToFloat(void* destination, SafeBinaryRead& reader)
{
    const double stored = reader.ReadStoredValue<double>();
    // Out of float's range the value becomes an infinity, as the hardware rounds; the cast itself
    // would be undefined there.
    float result;
    // 1e39 becomes infinity and -1e39 negative infinity. A stored NaN or infinity fails the
    // isfinite test and takes the plain cast, which is defined for both.
    if (std::isfinite(stored) && std::fabs(stored) > FLT_MAX)
        result = stored > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    else
        result = static_cast<float>(stored);
    std::memcpy(destination, &result, sizeof(result));
    return true;
}

bool IntToFloat(void* destination, SafeBinaryRead& reader)
{
    // Exact up to a magnitude of 2^24. Beyond that the result is rounded to a nearby float:
    // 16777217 becomes 16777216 under the default rounding.
    const float result = static_cast<float>(reader.ReadStoredValue<int32_t>());
    std::memcpy(destination, &result, sizeof(result));
    return true;
}

// A stored class ID becomes the class's type record; the all-ones value of the stored width is none.
template <class From> bool ClassIDToType(void* destination, SafeBinaryRead& reader)
{
    using Unsigned = std::make_unsigned_t<From>;
    const From stored = reader.ReadStoredValue<From>();
    const TypeRecord* type = nullptr;
    // The cast to Unsigned makes one test serve both signs: an int16_t of -1 becomes 65535, the
    // maximum of uint16_t. Without it, -1 would be promoted to int and differ from 65535. With no
    // type manager the result also stays null.
    if (static_cast<Unsigned>(stored) != std::numeric_limits<Unsigned>::max() && GetTypeManagerPtr() != nullptr)
        type = GetTypeManagerPtr()->FindTypeByClassID(static_cast<int32_t>(stored));
    // Copies the pointer itself, also when it is null, so a field stored as "none" overwrites what
    // the destination held.
    std::memcpy(destination, &type, sizeof(type));
    return true;
}

// Ties a type name to a C++ type, so that the target types of a row are deduced from its arguments
// and each name stands beside its type.
template <class T> struct Named
{
    using Type = T;
    const char* name;
};

// The fold over the comma operator makes one registration per target, each with its own instance
// of ConvertInteger. From is given explicitly and must fit fromName, since it sets the width that
// is read.
template <class From, class... To> void RegisterIntegerRow(const char* fromName, const Named<To>&... targets)
{
    (SafeBinaryRead::RegisterConversion(fromName, targets.name, &ConvertInteger<From, To>), ...);
}

template <class... To> void RegisterIntegerRows(const Named<To>&... targets)
{
    RegisterIntegerRow<uint64_t>("UInt64", targets...);
    RegisterIntegerRow<int32_t>("int", targets...);
    RegisterIntegerRow<uint32_t>("unsigned int", targets...);
    RegisterIntegerRow<uint16_t>("UInt16", targets...);
    RegisterIntegerRow<int16_t>("SInt16", targets...);
    RegisterIntegerRow<uint8_t>("UInt8", targets...);
    RegisterIntegerRow<int8_t>("SInt8", targets...);
    RegisterIntegerRow<bool>("bool", targets...);
}
} // namespace SafeBinaryReadConversionsLocal

void SafeBinaryRead::RegisterConversion(const char* storedType, const char* requestedType, ConversionFunction function)
{
    using namespace SafeBinaryReadConversionsLocal;
    if (s_Registry == nullptr)
        s_Registry = QUARN_NEW_ARGS(dynamic_array<Entry>, kMemSerialization, kMemSerialization);
    Entry* at = LowerBound(storedType, requestedType);
    if (at != s_Registry->end() && std::strcmp(at->storedType, storedType) == 0 &&
        std::strcmp(at->requestedType, requestedType) == 0)
    {
        // A pair registered again replaces the function and adds no entry, so the last
        // registration wins. One made before InitializeSafeBinaryReadConversions for a built-in
        // pair is therefore overwritten by it.
        at->function = function;
        return;
    }
    // Inserting at the lower bound keeps the array ordered, which the binary search relies on.
    s_Registry->insert(at, Entry{storedType, requestedType, function});
}

// Null means that no conversion is registered for the pair, or that there is no registry yet.
ConversionFunction SafeBinaryRead::FindConversion(const char* storedType, const char* requestedType)
{
    using namespace SafeBinaryReadConversionsLocal;
    if (s_Registry == nullptr)
        return nullptr;
    const Entry* at = LowerBound(storedType, requestedType);
    if (at != s_Registry->end() && std::strcmp(at->storedType, storedType) == 0 &&
        std::strcmp(at->requestedType, requestedType) == 0)
        return at->function;
    return nullptr;
}

void InitializeSafeBinaryReadConversions()
{
    using namespace SafeBinaryReadConversionsLocal;
    if (s_Initialized)
        return;
    s_Initialized = true;
    SafeBinaryRead::RegisterConversion("float", "double", &FloatToDouble);
    SafeBinaryRead::RegisterConversion("double", "float", &DoubleToFloat);
    SafeBinaryRead::RegisterConversion("int", "float", &IntToFloat);
    RegisterIntegerRows(Named<uint64_t>{"UInt64"}, Named<int64_t>{"SInt64"}, Named<int32_t>{"int"},
                        Named<uint32_t>{"unsigned int"}, Named<uint16_t>{"UInt16"}, Named<int16_t>{"SInt16"},
                        Named<uint8_t>{"UInt8"}, Named<int8_t>{"SInt8"}, Named<bool>{"bool"});
    SafeBinaryRead::RegisterConversion("SInt16", "Type*", &ClassIDToType<int16_t>);
    SafeBinaryRead::RegisterConversion("UInt16", "Type*", &ClassIDToType<uint16_t>);
    SafeBinaryRead::RegisterConversion("int", "Type*", &ClassIDToType<int32_t>);
    SafeBinaryRead::RegisterConversion("unsigned int", "Type*", &ClassIDToType<uint32_t>);
}

void CleanupSafeBinaryReadConversions()
{
    using namespace SafeBinaryReadConversionsLocal;
    QUARN_DELETE(s_Registry, kMemSerialization);
    s_Registry = nullptr;
    // Cleared together with the registry: if it stayed true, a later initialization would return
    // at once and leave lookups without any built-in conversion.
    s_Initialized = false;
}
