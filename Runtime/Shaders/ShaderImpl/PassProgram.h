#pragma once
// The choice of a stage program's variant for the keywords enabled at draw time: each variant
// scores one per keyword it has that is requested and loses sixteen per keyword it has that is not;
// variants whose keyword set failed to make a GPU program are passed over.
//
// Threads: any; the caller holds the lock that guards the failed list.
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

// The variant's score for the requested keywords.
int32_t ScoreShaderVariant(const ShaderKeywordSet& variant, const ShaderKeywordSet& requested);

// The index of the first best-scoring variant not in `failed`, or -1 when none is left.
int32_t FindBestShaderVariant(const dynamic_array<ShaderKeywordSet>& variants, const ShaderKeywordSet& requested,
                              const dynamic_array<ShaderKeywordSet>& failed);
