#pragma once
// One value of the user defaults stand-in, with the platform's number type codes: integers are
// stored as 64-bit ('q'), booleans as char ('c'), floats as 'f' and doubles as 'd', so a reader can
// tell them apart exactly as it would on the device. Dates, data, arrays and dictionaries (from a
// registered property list) are kept only as "some other object".
#include "Runtime/Core/Containers/String.h"

#include <cstdint>

enum class DefaultsValueKind : uint8_t
{
    Integer, // 'q'
    Boolean, // 'c'
    Float,   // 'f'
    Double,  // 'd'
    String,
    Other,
};

struct DefaultsValue
{
    DefaultsValueKind kind = DefaultsValueKind::Other;
    int64_t integer = 0; // Integer, Boolean (0 or 1)
    double real = 0.0;   // Float (holding a float32 exactly), Double
    core::string text{kMemUtility};

    // A Float's value in `real`, bit for bit: a NaN keeps its sign and payload, and a signalling
    // NaN stays signalling (a float/double conversion would quiet it). GetFloat32 of a Double gives
    // its nearest float, a NaN keeping the top of its payload.
    void SetFloat32(float value);
    float GetFloat32() const;
    // The number's type code as a one-character string's first character; 0 for non-numbers.
    char GetTypeCode() const;
    bool IsNumber() const { return kind <= DefaultsValueKind::Double; }
    bool operator==(const DefaultsValue& other) const;
};

struct DefaultsEntry
{
    core::string key{kMemUtility};
    DefaultsValue value;
};
