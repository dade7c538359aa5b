/*
 * Checks that the vertex declaration cache hands out one declaration for byte-equal channel
 * layouts, in both threading modes, and that a declaration's stream mask covers the streams its
 * present channels read.
 */
#include "Runtime/GfxDeviceGLES/VertexDeclarationGLES.h"

#include "Runtime/GfxDevice/GfxDeviceSetup.h"

#include <gtest/gtest.h>

TEST(VertexDeclarationGLES, SharesOneDeclarationBetweenByteEqualLayoutsInEitherMode)
{
    for (GfxThreadingMode mode : {GfxThreadingMode::Direct, GfxThreadingMode::Threaded})
    {
        SCOPED_TRACE(static_cast<int>(mode));
        VertexDeclarationCacheGLES cache(mode);
        VertexChannelsInfo a{};
        a.channels[0] = {0, 0, 0, 3};
        a.channels[3] = {0, 12, 2, 4};
        VertexChannelsInfo b{};
        // A byte copy at another address: sharing has to come from the contents, not from where
        // the layout lies.
        std::memcpy(&b, &a, sizeof(a));
        VertexChannelsInfo c = a;
        // Only one offset differs, 16 instead of 12, which must be enough for a separate
        // declaration.
        c.channels[3].offset = 16;
        VertexDeclaration* first = cache.GetVertexDeclaration(a);
        EXPECT_EQ(cache.GetVertexDeclaration(b), first);
        EXPECT_NE(cache.GetVertexDeclaration(c), first);
        const VertexDeclarationGLES* gles = static_cast<const VertexDeclarationGLES*>(first);
        EXPECT_EQ(std::memcmp(&gles->GetChannelsInfo(), &a, sizeof(a)), 0) << "the records are kept as given";
    }
}

TEST(VertexDeclarationGLES, SetsAStreamBitForEveryStreamAPresentChannelUses)
{
    VertexDeclarationCacheGLES cache(GfxThreadingMode::Direct);
    struct Case
    {
        const char* name;
        uint8_t streams[3];
        uint32_t mask;
    };
    // Streams 0 and 2 give 1 | 4 = 0x5. Stream 33 gives bit 33 - 32 = 1, hence 0x2.
    const Case cases[] = {
        {"all in stream 1", {1, 1, 1}, 0x2},
        {"streams 0 and 2", {0, 2, 0}, 0x5},
        {"stream 33 wraps to bit 1", {33, 33, 33}, 0x2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VertexChannelsInfo info{};
        for (int i = 0; i < 3; ++i)
            info.channels[i] = {c.streams[i], static_cast<uint8_t>(i * 12), 0, 3};
        EXPECT_EQ(cache.GetVertexDeclaration(info)->GetStreamMask(), c.mask);
    }
    // All-zero channels name stream 0 but count as absent, so bit 0 stays clear.
    EXPECT_EQ(cache.GetVertexDeclaration(VertexChannelsInfo{})->GetStreamMask(), 0u);
}
