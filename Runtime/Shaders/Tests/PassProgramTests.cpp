// Variant choice: scores, ties, and variants passed over after their GPU program failed.
#include "Runtime/Shaders/ShaderImpl/PassProgram.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace
{
// Keywords by letter: A is keyword 40, B 41, and so on, plus one past the first word (200).
ShaderKeywordSet Set(std::initializer_list<int32_t> keywords)
{
    ShaderKeywordSet set;
    for (int32_t k : keywords)
        set.Enable(k);
    return set;
}
constexpr int32_t A = 40, B = 41, C = 42, Far = 200;

dynamic_array<ShaderKeywordSet> List(std::initializer_list<ShaderKeywordSet> sets)
{
    dynamic_array<ShaderKeywordSet> list{kMemShader};
    for (const ShaderKeywordSet& s : sets)
        list.push_back(s);
    return list;
}
} // namespace

TEST(PassProgram, TheBestScoringVariantWinsAndTiesKeepTheEarlier)
{
    struct Case
    {
        const char* name;
        std::vector<std::vector<int32_t>> variants;
        std::vector<int32_t> requested;
        int32_t expected;
    };
    // A shared keyword adds one point and an unrequested one costs sixteen. For {A, C} the scores
    // are 0 for {}, 1 for {A} and 1 - 16 = -15 for {A, B}, so index 1 wins. A negative score
    // doesn't rule a variant out: {A, B} scores -32 for an empty request and is still chosen when
    // it stands alone.
    const Case cases[] = {
        {"{A} for {A, C} over {} and {A, B}", {{}, {A}, {A, B}}, {A, C}, 1},
        {"{A} over {A, B, C} for {A, B}", {{A}, {A, B, C}, {}}, {A, B}, 0},
        {"{} over {A} for nothing", {{A}, {}}, {}, 1},
        {"equal scores: the first", {{A}, {B}}, {A, B}, 0},
        {"every variant can win", {{A, B}}, {}, 0},
        {"keywords past the first word", {{Far}, {A}}, {Far}, 0},
        {"no variants", {}, {A}, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        dynamic_array<ShaderKeywordSet> variants{kMemShader};
        for (const std::vector<int32_t>& v : c.variants)
        {
            ShaderKeywordSet set;
            for (int32_t k : v)
                set.Enable(k);
            variants.push_back(set);
        }
        ShaderKeywordSet requested;
        for (int32_t k : c.requested)
            requested.Enable(k);
        EXPECT_EQ(FindBestShaderVariant(variants, requested, List({})), c.expected);
    }
    // A and B are shared and C is not requested, hence two points less sixteen.
    EXPECT_EQ(ScoreShaderVariant(Set({A, B, C}), Set({A, B})), 2 - 16);
}

TEST(PassProgram, FailedVariantsArePassedOverUntilNoneIsLeft)
{
    const dynamic_array<ShaderKeywordSet> variants = List({Set({}), Set({A}), Set({A, B})});
    const ShaderKeywordSet requested = Set({A, C});
    // The failed list names keyword sets, not indices. With {A} out, {} at 0 beats {A, B} at -15.
    // With {} out too, {A, B} wins despite its negative score, and -1 comes back once no candidate
    // is left.
    dynamic_array<ShaderKeywordSet> failed = List({Set({A})});
    EXPECT_EQ(FindBestShaderVariant(variants, requested, failed), 0);
    failed.push_back(Set({}));
    EXPECT_EQ(FindBestShaderVariant(variants, requested, failed), 2);
    failed.push_back(Set({A, B}));
    EXPECT_EQ(FindBestShaderVariant(variants, requested, failed), -1);
}
