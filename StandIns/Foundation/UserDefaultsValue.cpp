#include "StandIns/Foundation/UserDefaultsValue.h"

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
