#include "Runtime/Shaders/ShaderImpl/PassProgram.h"

#include <algorithm>
#include <bit>
#include <climits>

namespace
{
constexpr int32_t kUnrequestedKeywordCost = 16;
}

int32_t ScoreShaderVariant(const ShaderKeywordSet& variant, const ShaderKeywordSet& requested)
{
    int32_t matched = 0;
    int32_t unrequested = 0;
    for (int32_t w = 0; w < kShaderKeywordWordCount; ++w)
    {
        matched += std::popcount(variant.words[w] & requested.words[w]);
        unrequested += std::popcount(variant.words[w] & ~requested.words[w]);
    }
    return matched - kUnrequestedKeywordCost * unrequested;
}

int32_t FindBestShaderVariant(const dynamic_array<ShaderKeywordSet>& variants, const ShaderKeywordSet& requested,
                              const dynamic_array<ShaderKeywordSet>& failed)
{
    int32_t best = -1;
    int32_t bestScore = INT32_MIN;
    for (size_t i = 0; i < variants.size(); ++i)
    {
        if (std::find(failed.begin(), failed.end(), variants[i]) != failed.end())
            continue;
        const int32_t score = ScoreShaderVariant(variants[i], requested);
        if (best < 0 || score > bestScore)
        {
            best = static_cast<int32_t>(i);
            bestScore = score;
        }
    }
    return best;
}
