#pragma once
// The 3D physics script tests' view of what reaches the engine: before any script call resolves its
// native, Install puts a recording pass-through in front of the default-scene, query and force natives,
// so a test reads which natives a script call made, in order, with the arguments they got.
#include "Runtime/Math/Vector3f.h"

#include <cstdint>
#include <string>
#include <vector>

namespace PhysicsScriptTests
{
struct NativeCall
{
    std::string method; // the binding's method, "Internal_Raycast_Injected"
    Vector3f origin{};  // the ray's or sweep's origin (the first capsule point)
    Vector3f direction{};
    float maxDistance = 0.0f;
    float radius = 0.0f;
    int32_t layerMask = 0;
    int32_t interaction = 0; // the query's trigger rule, or a force's mode
};

namespace NativeCallLog
{
// Once, after the natives are registered and before script code first calls one of them.
void Install();
// Whether Install found every native it records.
bool IsInstalled();
void Clear();
const std::vector<NativeCall>& Calls();
// The methods of Calls() in order.
std::vector<std::string> Methods();
} // namespace NativeCallLog
} // namespace PhysicsScriptTests
