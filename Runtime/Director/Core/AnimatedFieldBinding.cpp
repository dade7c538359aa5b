/*
 * Turns a dotted field path into one byte offset and a value kind, then writes floats through that
 * pair. ResolveFieldPath looks up one name per round, moving from the object's class into the
 * value types it holds and adding up offsets. WriteAnimatedValue needs only the finished binding
 * and the object's address, with no further lookup.
 */
#include "Runtime/Director/Core/AnimatedFieldBinding.h"

#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingField.h"
#include "Runtime/Scripting/Backend/ScriptingType.h"

#include <cstring>
#include <string>

namespace AnimatedFieldBindingCpp
{
// Element kinds of the runtime's type encoding.
constexpr uint8_t kKindBoolean = 2;
constexpr uint8_t kKindSingle = 12;
constexpr uint8_t kKindDouble = 13;
constexpr uint8_t kKindValueType = 17;
constexpr float kBoolThreshold = 0.001f;

// Compares only the first 11 characters, so an assembly name that continues after "QuarnEngine"
// matches too. A class without an assembly name counts as not the engine's.
bool IsEngineClass(ScriptingClassPtr klass)
{
    const char* assembly = ScriptingClassGetAssemblyName(klass);
    return assembly != nullptr && std::strncmp(assembly, "QuarnEngine", 11) == 0;
}

bool IsStored(ScriptingFieldPtr field)
{
    return (ScriptingFieldGetFlags(field) & kScriptingFieldStatic) == 0;
}

// The instance field of that name in klass or its script bases (top level), or in the value type.
ScriptingFieldPtr FindField(ScriptingClassPtr klass, const std::string& name, bool topLevel)
{
    for (ScriptingClassPtr at = klass; at != nullptr; at = ScriptingClassGetParent(at))
    {
        // Tested before the lookup, so the walk ends at the first engine class without offering
        // its fields.
        if (topLevel && IsEngineClass(at))
            return nullptr;
        ScriptingFieldPtr field = ScriptingClassGetFieldByName(at, name.c_str());
        // The field must be declared by the class at hand; otherwise the walk goes on to the base
        // class. Static fields are passed over because they have no place in the object.
        if (field != nullptr && IsStored(field) && ScriptingFieldGetParent(field) == at)
            return field;
        if (!topLevel)
            return nullptr;
    }
    return nullptr;
}
} // namespace AnimatedFieldBindingCpp

bool ResolveFieldPath(ScriptingClassPtr klass, const char* attribute, AnimatedFieldBinding& binding)
{
    using namespace AnimatedFieldBindingCpp;
    if (klass == nullptr || attribute == nullptr)
        return false;
    // With a 16-byte header, for example, "settings" at 24 and "gain" at 20 in its boxed form add
    // up to 24 + (20 - 16) = 28.
    uint32_t offset = 0;
    uint8_t kind = 0;
    ScriptingClassPtr at = klass;
    const char* part = attribute;
    for (bool topLevel = true;; topLevel = false)
    {
        const char* dot = std::strchr(part, '.');
        const std::string name = dot != nullptr ? std::string(part, dot) : std::string(part);
        ScriptingFieldPtr field = at != nullptr ? FindField(at, name, topLevel) : nullptr;
        if (field == nullptr)
            return false;
        const ScriptingTypePtr type = ScriptingFieldGetType(field);
        const int32_t fieldOffset = ScriptingFieldGetOffset(field);
        // Also keeps the subtraction below from going negative.
        if (type == nullptr || fieldOffset < kScriptingObjectHeaderSize)
            return false;
        // A field inside a value type counts its offset as in a boxed copy: the header comes off.
        offset += static_cast<uint32_t>(topLevel ? fieldOffset : fieldOffset - kScriptingObjectHeaderSize);
        kind = ScriptingTypeGetKind(type);
        if (dot == nullptr)
            break;
        // Only a value type lies inside its owner. A reference leads to another object, which one
        // summed offset cannot reach.
        if (kind != kKindValueType)
            return false;
        at = ScriptingTypeGetClass(type);
        part = dot + 1;
    }
    if (kind == kKindSingle)
        binding.kind = AnimatedFieldKind::Float;
    else if (kind == kKindDouble)
        binding.kind = AnimatedFieldKind::Double;
    else if (kind == kKindBoolean)
        binding.kind = AnimatedFieldKind::Bool;
    else
        return false;
    binding.offset = offset;
    return true;
}

void WriteAnimatedValue(const AnimatedFieldBinding& binding, void* data, float value)
{
    using namespace AnimatedFieldBindingCpp;
    // The offset counts the object header, so data must point at the start of the object.
    uint8_t* field = static_cast<uint8_t*>(data) + binding.offset;
    switch (binding.kind)
    {
    case AnimatedFieldKind::Float:
        // Copying bytes puts no demand on the field's alignment.
        std::memcpy(field, &value, sizeof(value));
        break;
    case AnimatedFieldKind::Double:
    {
        const double wide = value;
        std::memcpy(field, &wide, sizeof(wide));
        break;
    }
    // 0.0005 gives false and -0.5 gives true; NaN fails both comparisons and gives false.
    case AnimatedFieldKind::Bool:
        *reinterpret_cast<bool*>(field) = value > kBoolThreshold || value < -kBoolThreshold;
        break;
    }
}
