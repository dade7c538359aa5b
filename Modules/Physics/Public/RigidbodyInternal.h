#pragma once
// RigidbodyInternal: what the rigid body's own sources share: where its messages are logged from, and
// the helper that zeroes a vector's frozen axes. No other code includes it.
#include "Modules/Physics/Public/Rigidbody.h"

#include <cstdint>

namespace RigidbodyCpp
{
inline constexpr const char* kSourceFile = "Modules/Physics/Public/Rigidbody.cpp";
inline constexpr int kWarningLine = 300;
inline constexpr int kErrorLine = 301;

void Log(const Rigidbody& body, int32_t mode, const char* message, int line);
physx::PxVec3 ZeroFrozen(physx::PxVec3 v, int32_t constraints, int32_t xBit, int32_t yBit, int32_t zBit);
} // namespace RigidbodyCpp
