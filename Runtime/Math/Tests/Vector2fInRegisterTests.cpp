#include "Runtime/Math/Vector2fInRegister.h"

#include <bit>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>

namespace Vector2fInRegisterTests
{
// Through a call, as the natives get it: the value arrives packed in a register.
[[gnu::noinline]] Vector2f Unpack(Vector2f packed)
{
    return UnpackInRegister(packed);
}

TEST(Vector2fInRegister, GivesBothComponentsBitForBitInTheirPlaces)
{
    const float nan = std::bit_cast<float>(0x7FC01234u);
    const Vector2f cases[] = {
        {1.0f, -0.2f},
        {-0.0f, 0.0f},
        {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()},
        {nan, 3.0f},
        {std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::max()},
    };
    for (const Vector2f& value : cases)
    {
        const Vector2f unpacked = Unpack(value);
        EXPECT_EQ(std::bit_cast<uint32_t>(unpacked.x), std::bit_cast<uint32_t>(value.x)) << value.x << ", " << value.y;
        EXPECT_EQ(std::bit_cast<uint32_t>(unpacked.y), std::bit_cast<uint32_t>(value.y)) << value.x << ", " << value.y;
    }
}
} // namespace Vector2fInRegisterTests
