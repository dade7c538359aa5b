// The old-name table that shader lookups fall back on.
#include "Runtime/Shaders/LegacyShaderNames.h"

#include <gtest/gtest.h>

// Feeds a table of names to LookupLegacyShaderName and expects either the current name or null.
// The match is exact: lower case, a trailing space and an already current name all miss, while
// some old names do begin with a space.
TEST(LegacyShaderNames, OldNamesMapExactlyToTheirCurrentNames)
{
    struct Case
    {
        const char* name;
        const char* current; // null: not an old name
    };
    const Case cases[] = {
        {"Diffuse", "Legacy Shaders/Diffuse"},
        {" Diffuse", "Legacy Shaders/Diffuse"},
        {"Diffuse Fast", "Legacy Shaders/Diffuse Fast"},
        {" Diffuse (fast)", "Legacy Shaders/Diffuse Fast"},
        {"Transparent/Cutout/Soft Edge Unlit", "Legacy Shaders/Transparent/Cutout/Soft Edge Unlit"},
        {"RenderFX/Skybox Cubed", "Skybox/Cubemap"},
        {"RenderFX/Skybox", "Skybox/6 Sided"},
        {"Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass"},
        {"diffuse", nullptr},
        {"Diffuse ", nullptr},
        {"Legacy Shaders/Diffuse", nullptr},
        {"", nullptr},
        {nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        const char* found = LookupLegacyShaderName(c.name);
        // Hits are compared by text, so the lookup may return any pointer to an equal string.
        if (c.current == nullptr)
            EXPECT_EQ(found, nullptr);
        else
            EXPECT_STREQ(found, c.current);
    }
}
