/*
 * Installs a resolver that answers with a name's length, to show that lookups go through it and
 * give -1 when none is installed.
 */
#include "Runtime/GfxDevice/GfxPropertyNameResolver.h"

#include <gtest/gtest.h>

#include <cstring>

namespace GfxPropertyNameResolverTests
{
int32_t LengthAsID(const char* name)
{
    return static_cast<int32_t>(std::strlen(name));
}

TEST(GfxPropertyNameResolver, ResolvesThroughTheInstalledResolverAndGivesNoPropertyWithoutOne)
{
    EXPECT_EQ(ResolveGfxPropertyName("_MainTex"), -1);
    SetGfxPropertyNameResolver(&LengthAsID);
    // "_MainTex" has eight characters.
    EXPECT_EQ(ResolveGfxPropertyName("_MainTex"), 8);
    SetGfxPropertyNameResolver(nullptr);
    EXPECT_EQ(ResolveGfxPropertyName("_MainTex"), -1);
}
} // namespace GfxPropertyNameResolverTests
