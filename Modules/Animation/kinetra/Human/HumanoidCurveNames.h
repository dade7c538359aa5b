#pragma once
// The 200 attribute names a humanoid clip's curves carry, by humanoid index: motion (0-6) and
// root (7-13) transforms, the four goals (14-41), the body muscles (42-96), the left and right
// hands' finger muscles (97-136) and the translation degrees of freedom (137-199); and the lookup
// of an index by the CRC-32 of a name. The tables are built at the animation module's start-up and
// only read afterwards (any thread).
#include "Runtime/Core/Containers/String.h"

#include <cstdint>

namespace kinetra
{
inline constexpr uint32_t kHumanoidCurveCount = 200;
inline constexpr int32_t kFirstRootCurve = 7;
inline constexpr int32_t kFirstGoalCurve = 14;
inline constexpr int32_t kFirstMuscleCurve = 42;
inline constexpr uint32_t kBodyMuscleCount = 55;
inline constexpr uint32_t kTranslationDoFCount = 21;

// The body bone and muscle names by index (25 bones, 55 muscles); the index must be in range.
const char* GetHumanBoneName(uint32_t bone);
const char* GetMuscleName(uint32_t muscle);

// Builds both tables; a second call does nothing.
void InitializeHumanoidCurveNames();
// Frees the names (the hash table stays: plain data).
void CleanupHumanoidCurveNames();
// Null before start-up or past the last index.
const core::string* GetHumanoidCurveName(uint32_t index);
// The humanoid index of the name with this hash, or -1 (also before start-up).
int32_t GetHumanoidCurveIndex(uint32_t hash);
} // namespace kinetra
