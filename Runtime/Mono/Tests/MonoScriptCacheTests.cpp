/*
 * Checks that populating a script cache without a class gives the missing kind and leaves the map
 * empty.
 */
#include "Runtime/Mono/MonoScriptCache.h"

#include <gtest/gtest.h>

TEST(MonoScriptCache, MissingClassGetsKindMissingWhenPopulatedWithNull)
{
    MonoScriptCache* cache = PopulateScriptCache(nullptr, nullptr, 0);
    EXPECT_EQ(cache->kind, kScriptKindMissing);
    cache->Retain();
    cache->Release();
    EXPECT_EQ(GetScriptCacheMapSize(), 0u);
}
