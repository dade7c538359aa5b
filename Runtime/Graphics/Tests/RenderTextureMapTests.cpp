#include "Runtime/Graphics/RenderTextureMap.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(RenderTextureMap, SetReplacesIgnoresNullAndRemoveForgets)
{
    RenderSurfaceBase* surface = reinterpret_cast<RenderSurfaceBase*>(uintptr_t{0x1000});
    RenderTexture* first = reinterpret_cast<RenderTexture*>(uintptr_t{0x2000});
    RenderTexture* second = reinterpret_cast<RenderTexture*>(uintptr_t{0x3000});
    const size_t before = RenderTextureMap::Size();
    RenderTextureMap::Set(nullptr, first);
    EXPECT_EQ(RenderTextureMap::Size(), before);
    RenderTextureMap::Set(surface, first);
    RenderTextureMap::Set(surface, second);
    EXPECT_EQ(RenderTextureMap::Size(), before + 1);
    EXPECT_EQ(RenderTextureMap::Query(surface), second);
    RenderTextureMap::Remove(surface);
    EXPECT_EQ(RenderTextureMap::Query(surface), nullptr);
    EXPECT_EQ(RenderTextureMap::Size(), before);
}
