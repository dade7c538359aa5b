// Shader tags: case-folded interning with fixed well-known ids and the light-mode pass types.
#include "Runtime/Shaders/ShaderTags.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

// Runs before any other test of this binary registers a new text: the first one takes 28.
TEST(ShaderTag, FirstNewTextTakesTwentyEightWhenNoneWasRegisteredBefore)
{
    // Registered texts stay for the life of the process, so id 28 reads as unknown only until some
    // test interns a new text. In another run order this test skips instead of failing.
    if (ShaderTag::GetName(28) != "<unknown tag>")
        GTEST_SKIP() << "another test registered a text first";
    EXPECT_EQ(ShaderTag::GetName(28), "<unknown tag>");
    // The fixed ids end at 27, so the first text outside the well-known ones gets 28.
    EXPECT_EQ(ShaderTag("_FirstNewTag").id, 28);
    EXPECT_EQ(ShaderTag::GetName(28), "_FirstNewTag");
}

TEST(ShaderTag, TextsGiveTheirFixedIdsWhenWellKnownInAnyLetterCase)
{
    struct Case
    {
        const char* text;
        int32_t id;
        const char* nameBack;
    };
    // The name read back is the spelling held in the table, not the one asked for: "lightmode"
    // gives id 1 and reads back "LIGHTMODE", while "VERTEX" gives 4 and reads back "Vertex". The
    // empty text and "<invalid>" share id 0.
    const Case cases[] = {
        {"", 0, ""},
        {"<invalid>", 0, ""},
        {"lightmode", 1, "LIGHTMODE"},
        {"LightMode", 1, "LIGHTMODE"},
        {"LIGHTMODE", 1, "LIGHTMODE"},
        {"Vertex", 4, "Vertex"},
        {"VERTEX", 4, "Vertex"},
        {"Queue", 8, "QUEUE"},
        {"RenderPipeline", 17, "RenderPipeline"},
        {"ForwardBase", 19, "FORWARDBASE"},
        {"SRPDefaultUnlit", 27, "SRPDEFAULTUNLIT"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ShaderTag(c.text).id, c.id);
        EXPECT_EQ(ShaderTag::GetName(c.id), c.nameBack);
    }
    EXPECT_EQ(shadertag::LightMode.id, 1);
    EXPECT_EQ(shadertag::Queue.id, 8);
    EXPECT_EQ(shadertag::RenderPipeline.id, 17);
}

TEST(ShaderTag, PassTypeTableSharesIdsWhenATypeNamesAWellKnownTag)
{
    // Types 1, 2, 3, 8 and 9 reuse the earlier ids 4, 5, 6, 2 and 3. The other types take 18 to 27
    // in table order, so inserting a type would shift the ids after it.
    const int32_t expected[kShaderPassTypeCount] = {18, 4, 5, 6, 19, 20, 21, 22, 2, 3, 23, 24, 25, 26, 27};
    for (int32_t i = 0; i < kShaderPassTypeCount; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(GetPassTypeTag(i).id, expected[i]);
    }
    EXPECT_EQ(GetPassTypeTag(8), shadertag::ShadowCaster);
    EXPECT_EQ(GetPassTypeTag(9), shadertag::ShadowCollector);
    // One past the last type gives the invalid tag, id 0.
    EXPECT_EQ(GetPassTypeTag(15).id, 0);
    // The reverse lookup gives the table index, not the id: "forwardadd" has id 20, which stands
    // at index 5. An unlisted tag gives 13, which is itself a valid index.
    EXPECT_EQ(FindPassTypeOfLightMode(ShaderTag("forwardadd")), 5);
    EXPECT_EQ(FindPassTypeOfLightMode(ShaderTag("_NoSuchLightMode")), 13);
}

TEST(ShaderTag, OnlyASCIILettersFoldWhenTextsAreCompared)
{
    EXPECT_EQ(ShaderTag("Custom_Tag").id, ShaderTag("CUSTOM_TAG").id);
    EXPECT_NE(ShaderTag("Custom_Tag").id, ShaderTag("Custom-Tag").id);
    // The last bytes, 0xA9 and 0x89, differ by 0x20 just as ASCII cases do, so a fold that flipped
    // this bit without checking for a letter would merge the two texts.
    EXPECT_NE(ShaderTag("caf\xc3\xa9").id, ShaderTag("CAF\xc3\x89").id) << "accented letters do not fold";
}

TEST(ShaderTag, PassFlagsComeFromTagValuesWhenTheyHoldTheWordsInAnyCase)
{
    struct Case
    {
        const char* requireOptions;
        const char* passFlags;
        uint32_t flags;
    };
    // The words are searched for inside the value, so "x softvegetation y" sets bit 1, but "Soft
    // Vegetation" with a space does not. A null value adds no bit.
    const Case cases[] = {
        {"SoftVegetation", "OnlyDirectional", 3},
        {"x softvegetation y", nullptr, 1},
        {nullptr, "onlydirectional", 2},
        {"Soft Vegetation", "OnlyDirectionaL", 2},
        {nullptr, nullptr, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(ComputeShaderPassFlags(c.requireOptions, c.passFlags), c.flags);
    }
}

// Threads registering different new texts at once get different ids; the same text gets one id.
TEST(ShaderTag, ThreadsGetOneIdPerTextWhenTheyRegisterAtOnce)
{
    constexpr int kThreads = 4;
    constexpr int kTexts = 300;
    std::vector<std::vector<int32_t>> seen(kThreads, std::vector<int32_t>(kTexts));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [t, &seen]
            {
                for (int i = 0; i < kTexts; ++i)
                {
                    // Each thread covers all 300 texts once but starts 71 further on: thread 1 at
                    // 71, thread 3 at 213. New texts thus race with each other and with repeats.
                    const int n = (i + t * 71) % kTexts;
                    // Half the threads write the text in upper case: it is the same tag.
                    std::string text = "_RacedTag" + std::to_string(n);
                    if (t % 2 == 1)
                        for (char& c : text)
                            c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
                    // Each thread writes only its own row, sized before the threads start, so the
                    // rows need no lock.
                    seen[t][n] = ShaderTag(text.c_str()).id;
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 1; t < kThreads; ++t)
        EXPECT_EQ(seen[t], seen[0]) << "thread " << t;
    // Equal rows would also result if the texts shared one id; the set shows that the 300 ids
    // differ.
    std::set<int32_t> distinct(seen[0].begin(), seen[0].end());
    EXPECT_EQ(distinct.size(), size_t(kTexts));
}
