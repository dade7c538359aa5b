#pragma once
// Byte counts as sizes for people: "511 B", "0.5 KB", "512.0 MB", "0.50 GB". Free function
// without state: any thread.
#include "Runtime/Core/Containers/String.h"

#include <cstdint>

// A unit is chosen once the count reaches half of it. Negative counts give "Unknown" (label
// kMemString); every other result comes from FormatString and carries kMemTempAlloc.
core::string FormatBytes(int64_t bytes);
