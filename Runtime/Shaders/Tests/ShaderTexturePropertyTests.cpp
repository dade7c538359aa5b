// The sampler check's outcomes besides a mismatch: an unbound texture takes the default texture of
// its dimension and kind, and without a default-texture lookup nothing binds.
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Shaders/ShaderImpl/ShaderTextureProperty.h"

#include <gtest/gtest.h>

namespace
{
// The ID encodes both arguments, so a lookup called with the wrong ones shows in the result:
// dimension 2 gives 20 for an ordinary texture and 21 for a multisampled one.
TextureID DefaultOf(int32_t dimension, bool multisampled)
{
    return TextureID(static_cast<uint32_t>(dimension * 10 + (multisampled ? 1 : 0)));
}
} // namespace

TEST(ShaderTexturePropertyTest, AnUnboundTextureTakesTheDefaultOfItsDimensionAndAMatchKeepsItsOwn)
{
    struct Case
    {
        const char* name;
        uint32_t texture;
        bool multisampled;
        bool lookup;
        uint32_t expected;
    };
    const Case cases[] = {
        {"bound, ordinary", 7, false, true, 7},
        {"bound, multisampled", 7, true, true, 7},
        {"unbound, ordinary", 0, false, true, 20},
        {"unbound, multisampled", 0, true, true, 21},
        {"mismatch without a lookup", 7, true, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetDefaultTextureForDimensionLookup(c.lookup ? &DefaultOf : nullptr);
        LogCapture capture;
        ShaderTextureSamplerBinding out;
        // The sampler agrees with the texture in the four cases with a lookup and is inverted in
        // the last, which makes that one the mismatch. It expects texture 0 though 7 was bound,
        // and the one log entry counted below.
        const bool samplerMultisampled = c.lookup ? c.multisampled : !c.multisampled;
        CheckTextureSamplerMatch(TextureID(c.texture), c.multisampled, 3, 2, samplerMultisampled, out);
        EXPECT_EQ(out.texture.m_ID, c.expected);
        EXPECT_EQ(out.samplerIndex, 3);
        EXPECT_EQ(out.dimension, 2);
        EXPECT_EQ(out.multisampled, c.multisampled) << "the texture's kind";
        EXPECT_EQ(capture.GetEntries().size(), c.lookup ? 0u : 1u);
    }
    // The lookup outlives the test, so it is cleared to keep DefaultOf from answering for textures
    // in later tests.
    SetDefaultTextureForDimensionLookup(nullptr);
}
