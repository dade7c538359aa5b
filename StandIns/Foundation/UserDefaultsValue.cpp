#include "StandIns/Foundation/UserDefaultsValue.h"

#include <cmath>
#include <cstdint>
#include <cstring>

char DefaultsValue::GetTypeCode() const
{
    switch (kind)
    {
    case DefaultsValueKind::Integer:
        return 'q';
    case DefaultsValueKind::Boolean:
        return 'c';
    case DefaultsValueKind::Float:
        return 'f';
    case DefaultsValueKind::Double:
        return 'd';
    default:
        return 0;
    }
}

bool DefaultsValue::operator==(const DefaultsValue& other) const
{
    if (kind != other.kind)
        return false;
    switch (kind)
    {
    case DefaultsValueKind::Integer:
    case DefaultsValueKind::Boolean:
        return integer == other.integer;
    case DefaultsValueKind::Float:
    case DefaultsValueKind::Double:
        // Bit for bit: a NaN equals itself here, and 0 and -0 differ, as a store must keep them.
        return memcmp(&real, &other.real, sizeof(real)) == 0;
    case DefaultsValueKind::String:
        return text == other.text;
    default:
        return true;
    }
}

namespace UserDefaultsValueCpp
{
// A NaN's fraction moves between the formats by hand: the hardware's conversions set the quiet bit,
// which would turn a stored signalling NaN into another value. The float's 23 fraction bits are the
// top 23 of the double's 52.
constexpr int kFractionShift = 52 - 23;
} // namespace UserDefaultsValueCpp

void DefaultsValue::SetFloat32(float value)
{
    using namespace UserDefaultsValueCpp;
    if (!std::isnan(value))
    {
        real = value;
        return;
    }
    uint32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    const uint64_t sign = static_cast<uint64_t>(bits >> 31) << 63;
    const uint64_t fraction = static_cast<uint64_t>(bits & 0x7FFFFFu) << kFractionShift;
    const uint64_t wide = sign | 0x7FF0000000000000ull | fraction;
    memcpy(&real, &wide, sizeof(real));
}

float DefaultsValue::GetFloat32() const
{
    using namespace UserDefaultsValueCpp;
    if (!std::isnan(real))
        return static_cast<float>(real);
    uint64_t wide;
    memcpy(&wide, &real, sizeof(wide));
    uint32_t fraction = static_cast<uint32_t>((wide >> kFractionShift) & 0x7FFFFFu);
    if (fraction == 0)
        fraction = 0x400000u; // a double's payload below a float's reach: still a NaN, the quiet one
    const uint32_t bits = static_cast<uint32_t>(wide >> 63) << 31 | 0x7F800000u | fraction;
    float value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}
