#pragma once
// Binding an animated property to a field of a script object: an attribute such as "speed" or
// "settings.gain" names a stored field of the object's class (or of one of its script base classes,
// the engine's own classes excluded) and then fields of the value types it holds; the last field must
// be a 32-bit float, a 64-bit float or a boolean. Writes go straight into the object's storage at the
// summed byte offset. Any thread that owns the object's storage; the binding reads class metadata only.
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

#include <cstdint>

enum class AnimatedFieldKind : uint8_t
{
    Float,
    Double,
    Bool,
};

struct AnimatedFieldBinding
{
    AnimatedFieldKind kind = AnimatedFieldKind::Float;
    // From the start of the script object, its header included.
    uint32_t offset = 0;
};

// False (binding untouched) when the path names no stored field or ends on a field of another type.
bool ResolveFieldPath(ScriptingClassPtr klass, const char* attribute, AnimatedFieldBinding& binding);
// A float field takes the value, a double its widened value; a boolean is true when the value lies
// outside [-0.001, 0.001].
void WriteAnimatedValue(const AnimatedFieldBinding& binding, void* data, float value);
