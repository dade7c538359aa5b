#pragma once
// Why Object::AwakeFromLoad runs. The values are fixed: loading code and script bindings pass them
// as plain integers.
#include <cstdint>

enum class AwakeFromLoadMode : int32_t
{
    Default = 0,                // plain, e.g. a component added to an inactive game object
    DidLoadFromDisk = 3,        // after the object's data was read from a file
    InstantiateOrCreateFromCode = 4, // created by code (AddComponent, clones, built-in objects)
    Activate = 8,               // its game object became active
    AnimatedValuesWritten = 16, // the animation write-back changed some of its properties
};
