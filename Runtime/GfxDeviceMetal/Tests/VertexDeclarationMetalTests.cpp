/*
 * Asks the Metal device for declarations of equal and differing channel layouts and checks that
 * equal layouts return the same pointer while a changed stream yields another one.
 */
#include "Runtime/GfxDeviceMetal/Tests/MetalDeviceTestSupport.h"

#include <gtest/gtest.h>

using MetalVertexDeclarationTest = MetalFrameTest;

TEST_F(MetalVertexDeclarationTest, ByteEqualLayoutsShareOneDeclarationWithItsStreamMask)
{
    VertexChannelsInfo positions{};
    positions.channels[0] = {1, 0, 0, 3};  // stream 1, offset 0, float, 3 components
    positions.channels[3] = {1, 12, 0, 2}; // stream 1 too
    VertexChannelsInfo same = positions;
    VertexChannelsInfo twoStreams = positions;
    twoStreams.channels[3].stream = 0;

    VertexDeclaration* first = device->GetVertexDeclaration(positions);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(device->GetVertexDeclaration(same), first);
    // Both channels read stream 1, so the mask is 1 << 1 = 0x2. Moving channel 3 to stream 0 below
    // adds bit 0 and gives 0x3.
    EXPECT_EQ(first->GetStreamMask(), 0x2u);
    const auto* metal = static_cast<const VertexDeclarationMetal*>(first);
    EXPECT_EQ(std::memcmp(&metal->GetChannelsInfo(), &positions, sizeof(positions)), 0);
    VertexDeclaration* other = device->GetVertexDeclaration(twoStreams);
    EXPECT_NE(other, first);
    EXPECT_EQ(other->GetStreamMask(), 0x3u);
}
