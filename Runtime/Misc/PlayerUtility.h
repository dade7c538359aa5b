#pragma once
// Small answers of the player other systems ask for: the language code of a system-language
// number, the platform identification, and vertex welding for mesh preparation.
//
// Threads: any thread (no state).
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

// "af" for 0 up to "zh-hant" for 41; empty for any other number.
core::string SystemLanguageToCode(int32_t systemLanguage);

// This player's platform: number 8, name "iPhonePlayer", no specific operating-system family (0).
int32_t GetRuntimePlatform();
const char* GetRuntimePlatformName();
int32_t GetOperatingSystemFamily();
// The two capability queries of the analytics statistics: both hold here.
bool IsAnalyticsDeviceStatsSupported();
bool IsAnalyticsPlatformSupported();

// Merges vertices of equal position (and, with attributes, 8 floats per vertex: the first four
// within 1e-6, the last four bit for bit), keeping the first of each; shrinks the arrays, rewrites
// `indices` through `remap` (old vertex -> kept vertex). False, arrays unchanged in effect, when
// nothing merged. Attributes may be null; when given they must hold 8 floats per position.
bool WeldVertices(dynamic_array<Vector3f>& positions, dynamic_array<float>* attributes,
                  dynamic_array<uint32_t>& indices, dynamic_array<int32_t>& remap);
bool WeldVertices(dynamic_array<Vector3f>& positions, dynamic_array<uint32_t>& indices, dynamic_array<int32_t>& remap);
