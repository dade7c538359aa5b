// Shader keywords: the global and local maps, keyword spaces, and 320-bit sets.
#include "Runtime/Shaders/ShaderKeywords.h"

#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <bitset>
#include <random>
#include <string>

// Keyword names, indices and bit sets are checked against each other along the path a keyword
// takes. A map gives a name its index, a keyword space looks in its local map before the global
// one, a set holds one bit per index, and the space turns set bits back into names. Indices 0 to
// 255 are global and 256 to 319 local. Several tests share the one map from
// GetShaderGlobalKeywordMap, so a name added there outlives its test, while local maps start empty
// in each. The last test compares the raw set operations with std::bitset.
TEST(ShaderKeywords, BuiltinsHoldTheirFixedIndicesWhenTheGlobalMapStarts)
{
    ShaderGlobalKeywordMap* map = GetShaderGlobalKeywordMap();
    ASSERT_NE(map, nullptr);
    struct Case
    {
        const char* name;
        int32_t index;
        ShaderKeywordType type;
    };
    const Case cases[] = {
        {"SPOT", 0, ShaderKeywordType::BuiltinDefault},
        {"SHADOWS_DEPTH", 5, ShaderKeywordType::BuiltinDefault},
        {"SHADOWS_SCREEN", 6, ShaderKeywordType::BuiltinDefault},
        {"SHADOWS_CUBE", 7, ShaderKeywordType::BuiltinDefault},
        {"LIGHTMAP_ON", 11, ShaderKeywordType::BuiltinAutoStripped},
        {"INSTANCING_ON", 25, ShaderKeywordType::BuiltinAutoStripped},
        {"EDITOR_VISUALIZATION", 32, ShaderKeywordType::BuiltinDefault},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(map->Find(c.name), c.index);
        EXPECT_STREQ(map->GetName(c.index), c.name);
        EXPECT_EQ(map->GetType(c.index), c.type);
    }
    // A failed lookup has a distinct result in each direction: -1 for a name, null or None for an
    // index. Index 300 lies in the local range, so the global map has nothing for it.
    EXPECT_EQ(map->Find("_NotAKeyword"), -1);
    EXPECT_EQ(map->GetName(300), nullptr);
    EXPECT_EQ(map->GetType(300), ShaderKeywordType::None);
}

TEST(ShaderKeywords, ExtraTypeWinsWhenAKeywordIsCreatedAsUserAndAsExtra)
{
    ShaderLocalKeywordMap local;
    // Local indices start at 256, right after the 256 global ones. Creating X again returns its
    // existing index and uses no slot, which is why Y gets 257.
    EXPECT_EQ(local.Create("X", ShaderKeywordType::UserRequested), 256);
    EXPECT_EQ(local.Create("X", ShaderKeywordType::BuiltinExtra), 256);
    EXPECT_EQ(local.GetType(256), ShaderKeywordType::BuiltinExtra);
    EXPECT_EQ(local.Create("Y", ShaderKeywordType::BuiltinExtra), 257);
    // The same pair in the opposite order: a later user request must not lower a type that is
    // already BuiltinExtra.
    EXPECT_EQ(local.Create("Y", ShaderKeywordType::UserRequested), 257);
    EXPECT_EQ(local.GetType(257), ShaderKeywordType::BuiltinExtra);
    EXPECT_EQ(local.Create("Z"), 258);
    EXPECT_EQ(local.GetType(258), ShaderKeywordType::UserDefined);
}

TEST(ShaderKeywords, ParsingSkipsEmptyPiecesWhenSpacesRepeat)
{
    ShaderKeywordSpace space;
    ShaderKeywordSpace::Initialize(space, GetShaderGlobalKeywordMap());
    ShaderKeywordSet set;
    // Bit 100 is set beforehand to show that parsing replaces the set. If it only added bits, the
    // comparison with 0 and 3 would fail.
    set.Enable(100);
    ShaderKeywordSpace::ParseKeywords(space, "  SPOT  POINT ", set);
    ShaderKeywordSet expected;
    expected.Enable(0);
    expected.Enable(3);
    EXPECT_EQ(set, expected);
    dynamic_array<core::string> names(kMemTempAlloc);
    ShaderKeywordSpace::GetKeywordNames(space, set, names);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "POINT") << "sorted by name, not by index";
    EXPECT_EQ(names[1], "SPOT");
    core::string text;
    ShaderKeywordSpace::GetKeywordString(space, set, text);
    EXPECT_EQ(text, "POINT SPOT");
    // A string longer than the stack buffer parses the same.
    std::string longText(3000, ' ');
    longText += "SHADOWS_CUBE";
    ShaderKeywordSpace::ParseKeywords(space, longText.c_str(), set);
    EXPECT_TRUE(set.IsEnabled(7));
    // A count of 1 shows two things: the 3000 blanks produced no keyword, and the SPOT and POINT
    // bits of the earlier parse were cleared.
    EXPECT_EQ(set.Count(), 1);
}

TEST(ShaderKeywords, LocalIndexWinsWhenANameIsBothLocalAndGlobal)
{
    ShaderKeywordSpace space;
    ShaderKeywordSpace::Initialize(space, GetShaderGlobalKeywordMap());
    // SPOT now has two indices, built-in 0 and local 256. Enabling, testing and disabling by name
    // must all settle on 256, or a keyword could be switched on and never off.
    space.localMap.Create("SPOT", ShaderKeywordType::UserRequested);
    ShaderKeywordSet set;
    EXPECT_TRUE(ShaderKeywordSpace::EnableKeyword(space, set, "SPOT"));
    EXPECT_TRUE(set.IsEnabled(256));
    EXPECT_FALSE(set.IsEnabled(0));
    // The result says whether the set changed, not whether the name is known.
    EXPECT_FALSE(ShaderKeywordSpace::EnableKeyword(space, set, "SPOT")) << "no change";
    EXPECT_TRUE(ShaderKeywordSpace::IsKeywordEnabled(space, set, "SPOT"));
    EXPECT_TRUE(ShaderKeywordSpace::DisableKeyword(space, set, "SPOT"));
    EXPECT_TRUE(set.IsEmpty());
    dynamic_array<core::string> globals(kMemTempAlloc), locals(kMemTempAlloc);
    // Bits are set by index here, so the split can go only by range: 256 lands in the local list
    // and 1 in the global one.
    set.Enable(256);
    set.Enable(1);
    ShaderKeywordSpace::SplitKeywordNames(space, set, globals, locals);
    ASSERT_EQ(globals.size(), 1u);
    ASSERT_EQ(locals.size(), 1u);
    EXPECT_EQ(globals[0], "DIRECTIONAL");
    EXPECT_EQ(locals[0], "SPOT");
}

TEST(ShaderKeywords, UnknownIndexIsReportedAndSkippedWhenNamesAreListed)
{
    ShaderKeywordSpace space;
    ShaderKeywordSpace::Initialize(space, GetShaderGlobalKeywordMap());
    ShaderKeywordSet set;
    set.Enable(0);
    // The local map is empty, so index 300 is a valid bit with no name behind it. It is logged and
    // left out, and SPOT is still listed.
    set.Enable(300);
    // The capture has to exist before the call that logs.
    LogCapture capture;
    dynamic_array<core::string> names(kMemTempAlloc);
    ShaderKeywordSpace::GetKeywordNames(space, set, names);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], "SPOT");
    EXPECT_TRUE(capture.HasEntryContaining("Requesting non existent keyword at index 300."));
}

// A private map of the global kind: the 257th keyword reports once and maps to 255.
TEST(ShaderKeywords, FullGlobalMapReportsOnceAndGivesTheLastIndexWhen257KeywordsAreAsked)
{
    // A fresh map holds no built-ins, so the first name gets 0 and _K255 gets 255. Filling the
    // shared map instead would leave no room for names that other tests add.
    ShaderGlobalKeywordMap map;
    for (int32_t i = 0; i < 256; ++i)
        ASSERT_EQ(map.Create(("_K" + std::to_string(i)).c_str()), i);
    LogCapture capture;
    // 255 is also the index of _K255, so the returned index alone does not reveal the overflow.
    // The log entry and the failed Find below do.
    EXPECT_EQ(map.Create("_Overflow"), 255);
    EXPECT_EQ(map.Create("_Overflow"), 255);
    const auto entries = capture.GetEntries();
    ASSERT_EQ(entries.size(), 1u) << "reported once per distinct text";
    // The project's keywords are listed in text order, so _K10 follows _K1 ahead of _K2.
    EXPECT_NE(entries[0].message.find("Maximum number (256) of shader global keywords exceeded, keyword _Overflow "
                                      "will be ignored.\nYou will have to delete some shaders or make them use less "
                                      "keywords.\nKeywords used in project now: _K0 _K1 _K10"),
              core::string::npos)
        << entries[0].message.c_str();
    EXPECT_EQ(map.Find("_Overflow"), -1) << "never stored";
    ShaderLocalKeywordMap local;
    // 64 names fill 256 to 319, and the overflow again yields the last index, 256 + 64 - 1 = 319.
    for (int32_t i = 0; i < 64; ++i)
        local.Create(("_L" + std::to_string(i)).c_str());
    EXPECT_EQ(local.Create("_LocalOverflow"), 319);
    EXPECT_TRUE(capture.HasEntryContaining("Maximum number (64) of shader local keywords exceeded, keyword _LocalOverflow"));
}

TEST(ShaderKeywords, UnknownNameBecomesAUserGlobalKeywordWhenEnabled)
{
    ShaderKeywordSpace space;
    ShaderKeywordSpace::Initialize(space, GetShaderGlobalKeywordMap());
    ShaderKeywordSet set;
    // A name found in neither map is created in the global one, as the lookup below confirms. It
    // stays there for the rest of the run.
    EXPECT_TRUE(ShaderKeywordSpace::EnableKeyword(space, set, "_KeywordsTestUser"));
    const int32_t index = GetShaderGlobalKeywordMap()->Find("_KeywordsTestUser");
    EXPECT_GE(index, kBuiltinShaderKeywordCount);
    EXPECT_LT(index, 256);
    EXPECT_EQ(GetShaderGlobalKeywordMap()->GetType(index), ShaderKeywordType::UserDefined);
}

// Set operations, iteration and hashes against std::bitset<320> over random sets.
TEST(ShaderKeywordSet, OperationsMatchABitsetWhenSetsAreRandom)
{
    // The fixed seed repeats the same sets on each run, so a failing round can be reproduced.
    std::mt19937 random(97);
    // Mirrors each bit into both containers. A round draws 0 to 39 indices and may draw one twice,
    // so empty sets occur and Count can be lower than the number of draws.
    auto make = [&random](ShaderKeywordSet& set, std::bitset<320>& bits)
    {
        const int32_t count = static_cast<int32_t>(random() % 40);
        for (int32_t i = 0; i < count; ++i)
        {
            const int32_t index = static_cast<int32_t>(random() % 320);
            set.Enable(index);
            bits.set(static_cast<size_t>(index));
        }
    };
    for (int round = 0; round < 500; ++round)
    {
        SCOPED_TRACE(round);
        ShaderKeywordSet a, b;
        std::bitset<320> x, y;
        make(a, x);
        make(b, y);
        EXPECT_EQ(a.Count(), static_cast<int32_t>(x.count()));
        EXPECT_EQ(a.IsEmpty(), x.none());
        ShaderKeywordSetIterator it(a);
        std::bitset<320> walked;
        // Starting at -1 lets index 0 pass the first comparison. Requiring each index to exceed
        // the last proves ascending order without repeats, which comparing the walked bits alone
        // would not.
        int32_t last = -1;
        for (int32_t index = it.Next(); index >= 0; index = it.Next())
        {
            EXPECT_GT(index, last);
            last = index;
            walked.set(static_cast<size_t>(index));
        }
        EXPECT_EQ(walked, x);
        // The operations change the set they are called on, so they run on copies; a is still
        // needed unchanged below.
        ShaderKeywordSet orSet = a, andSet = a, removed = a;
        orSet.OrWith(b);
        andSet.AndWith(b);
        removed.RemoveAll(b);
        const std::bitset<320> expectations[] = {x | y, x & y, x & ~y};
        const ShaderKeywordSet* results[] = {&orSet, &andSet, &removed};
        for (int k = 0; k < 3; ++k)
            for (size_t i = 0; i < 320; ++i)
                ASSERT_EQ(results[k]->IsEnabled(static_cast<int32_t>(i)), expectations[k].test(i)) << k << " " << i;
        EXPECT_EQ(a == b, x == y);
        // Filled in ascending order, while a was filled in random order, so equal hashes show that
        // insertion order has no influence.
        ShaderKeywordSet copy;
        for (size_t i = 0; i < 320; ++i)
            if (x.test(i))
                copy.Enable(static_cast<int32_t>(i));
        EXPECT_EQ(copy.Hash(), a.Hash()) << "equal sets hash equal";
        // Different sets may collide in principle. This holds for the pairs the fixed seed
        // produces, so a new seed or hash function could trip it.
        if (x != y)
        {
            EXPECT_NE(a.Hash(), b.Hash());
        }
        if (x.any())
        {
            // _Find_first is a libstdc++ extension that returns the bitset's size when no bit is
            // set, hence the any() guard.
            const int32_t first = static_cast<int32_t>(x._Find_first());
            copy.Disable(first);
            EXPECT_FALSE(copy.IsEnabled(first));
            EXPECT_EQ(copy.Count(), a.Count() - 1);
        }
    }
}
