/*
 * Expects the active color space query to answer -1 with no settings set up.
 */
#include "Runtime/Math/ColorSpace.h"

#include <gtest/gtest.h>

namespace ColorSpaceTests
{
TEST(ColorSpace, ReportsNoColorSpaceWhenPlayerSettingsDoNotExist)
{
    EXPECT_EQ(GetActiveColorSpace(), -1);
}
} // namespace ColorSpaceTests
