#pragma once
// The twelve pseudo-types that message identifiers name as their argument type. They sit in the
// type registry beside the classes (each the root of a one-node tree) so that a message's argument
// type is a TypeRecord like any class.
#include "Runtime/BaseClasses/TypeRecord.h"

#include <cstdint>

enum class MessageParameterTypeID : int32_t
{
    Int = 100000,
    Bool = 100001,
    Float = 100002,
    MonoObject = 100003,
    Collision = 100004,
    Vector3f = 100005,
    RootMotionData = 100006,
    Collision2D = 100007,
    AudioMixerLiveUpdateFloat = 100008,
    AudioMixerLiveUpdateBool = 100009,
    Polygon2D = 100010,
    Void = 100011,
};
constexpr int32_t kMessageParameterTypeCount = 12;

class TypeManager;

// The pseudo-type's static record (unregistered values until RegisterMessageParameterTypes ran).
const TypeRecord* GetMessageParameterType(MessageParameterTypeID id);

// Registers the twelve pseudo-types (the engine's built-in non-class types); the class registration
// list calls RegisterBuiltinTypes before any class.
void RegisterMessageParameterTypes(TypeManager& manager);
void RegisterBuiltinTypes();
