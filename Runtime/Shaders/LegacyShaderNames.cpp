/*
 * Finds the current name of a renamed shader by scanning a constant table from top to bottom.
 * Macro rows put "Legacy Shaders/" before an otherwise unchanged name; the written-out rows cover
 * names that changed in another way. The result points to a string literal, so the caller must not
 * free it and may keep it for the life of the program.
 */
#include "Runtime/Shaders/LegacyShaderNames.h"

#include <cstring>

namespace
{
// One renaming. Both pointers refer to literals, which lets the whole table be constexpr and need
// no set-up at start.
struct LegacyName
{
    const char* oldName;
    const char* newName;
};

// Adjacent literals are joined at compile time, so the argument must itself be a literal:
// QUARN_LEGACY("Decal") becomes {"Decal", "Legacy Shaders/Decal"}.
#define QUARN_LEGACY(name) {name, "Legacy Shaders/" name}
// Searched in order; the first match wins.
constexpr LegacyName kLegacyNames[] = {
    QUARN_LEGACY("Diffuse"),
    QUARN_LEGACY("Bumped Specular"),
    QUARN_LEGACY("Bumped Diffuse"),
    QUARN_LEGACY("VertexLit"),
    QUARN_LEGACY("Parallax Specular"),
    QUARN_LEGACY("Parallax Diffuse"),
    QUARN_LEGACY("Specular"),
    QUARN_LEGACY("Diffuse Detail"),
    QUARN_LEGACY("Decal"),
    QUARN_LEGACY("Reflective/Bumped Diffuse"),
    QUARN_LEGACY("Reflective/VertexLit"),
    QUARN_LEGACY("Reflective/Parallax Specular"),
    QUARN_LEGACY("Reflective/Parallax Diffuse"),
    QUARN_LEGACY("Reflective/Specular"),
    QUARN_LEGACY("Reflective/Diffuse"),
    QUARN_LEGACY("Reflective/Bumped VertexLit"),
    QUARN_LEGACY("Reflective/Bumped Specular"),
    QUARN_LEGACY("Reflective/Bumped Unlit"),
    QUARN_LEGACY("Self-Illumin/Bumped Diffuse"),
    QUARN_LEGACY("Self-Illumin/Parallax Specular"),
    QUARN_LEGACY("Self-Illumin/Parallax Diffuse"),
    QUARN_LEGACY("Self-Illumin/Specular"),
    QUARN_LEGACY("Self-Illumin/Diffuse"),
    QUARN_LEGACY("Self-Illumin/Bumped Specular"),
    QUARN_LEGACY("Self-Illumin/VertexLit"),
    QUARN_LEGACY("Transparent/Bumped Diffuse"),
    QUARN_LEGACY("Transparent/VertexLit"),
    QUARN_LEGACY("Transparent/Parallax Specular"),
    QUARN_LEGACY("Transparent/Parallax Diffuse"),
    QUARN_LEGACY("Transparent/Specular"),
    QUARN_LEGACY("Transparent/Diffuse"),
    QUARN_LEGACY("Transparent/Bumped Specular"),
    QUARN_LEGACY("Transparent/Cutout/VertexLit"),
    QUARN_LEGACY("Transparent/Cutout/Soft Edge Unlit"),
    QUARN_LEGACY("Transparent/Cutout/Specular"),
    QUARN_LEGACY("Transparent/Cutout/Diffuse"),
    QUARN_LEGACY("Transparent/Cutout/Bumped Specular"),
    QUARN_LEGACY("Transparent/Cutout/Bumped Diffuse"),
    QUARN_LEGACY("Lightmapped/VertexLit"),
    QUARN_LEGACY("Lightmapped/Diffuse"),
    QUARN_LEGACY("Lightmapped/Specular"),
    QUARN_LEGACY("Lightmapped/Bumped Diffuse"),
    QUARN_LEGACY("Lightmapped/Bumped Specular"),
    QUARN_LEGACY("Diffuse Fast"),
    {"RenderFX/Skybox Cubed", "Skybox/Cubemap"},
    {"RenderFX/Skybox", "Skybox/6 Sided"},
    {" VertexLit", "Legacy Shaders/VertexLit"},
    {" Diffuse", "Legacy Shaders/Diffuse"},
    {" Glossy", "Legacy Shaders/Specular"},
    {" Bumped", "Legacy Shaders/Bumped Diffuse"},
    {" BumpedSpecular", "Legacy Shaders/Bumped Specular"},
    {"ParallaxBump/Diffuse", "Legacy Shaders/Parallax Diffuse"},
    {"ParallaxBump/Specular", "Legacy Shaders/Parallax Specular"},
    {"Alpha/VertexLit", "Legacy Shaders/Transparent/VertexLit"},
    {"Alpha/Diffuse", "Legacy Shaders/Transparent/Diffuse"},
    {"Alpha/Glossy", "Legacy Shaders/Transparent/Specular"},
    {"Alpha/Bumped", "Legacy Shaders/Transparent/Bumped Diffuse"},
    {"Alpha/BumpedSpecular", "Legacy Shaders/Transparent/Bumped Specular"},
    {"ParallaxBump/AlphaDiffuse", "Legacy Shaders/Transparent/Parallax Diffuse"},
    {"ParallaxBump/AlphaSpecular", "Legacy Shaders/Transparent/Parallax Specular"},
    {"Reflective/Glossy", "Legacy Shaders/Reflective/Specular"},
    {"Reflective/Bumped", "Legacy Shaders/Reflective/Bumped Diffuse"},
    {"Reflective/BumpedSpecular", "Legacy Shaders/Reflective/Bumped Specular"},
    {"ParallaxBump/ReflectDiffuse", "Legacy Shaders/Reflective/Parallax Diffuse"},
    {"ParallaxBump/ReflectSpecular", "Legacy Shaders/Reflective/Parallax Specular"},
    {"Lightmapped/Glossy", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/BumpedSpecular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Self-Illumin/Glossy", "Legacy Shaders/Self-Illumin/Specular"},
    {"Self-Illumin/Bumped", "Legacy Shaders/Self-Illumin/Bumped Diffuse"},
    {"Self-Illumin/BumpedSpecular", "Legacy Shaders/Self-Illumin/Bumped Specular"},
    {"ParallaxBump/IlluminDiffuse", "Legacy Shaders/Self-Illumin/Parallax Diffuse"},
    {"ParallaxBump/IlluminSpecular", "Legacy Shaders/Self-Illumin/Parallax Specular"},
    {" DiffuseDetail", "Legacy Shaders/Diffuse Detail"},
    {" Diffuse (fast)", "Legacy Shaders/Diffuse Fast"},
    {" Decal", "Legacy Shaders/Decal"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "Nature/Terrain/Diffuse"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass"},
};
#undef QUARN_LEGACY
// Stops the build when a row is added or lost without this count being changed too. The 78 rows
// are 44 from the macro and 34 written out.
static_assert(sizeof(kLegacyNames) / sizeof(kLegacyNames[0]) == 78, "the legacy table has 78 rows");
} // namespace

// Translates in a single step: no new name in the table is also an old one, so the result needs no
// second lookup. A row added later should keep that true. For example " Glossy" gives "Legacy
// Shaders/Specular", while "Glossy" without the leading space matches no row and gives null.
const char* LookupLegacyShaderName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    // The whole string has to match, so "Transparent/Diffuse" is not caught by the earlier
    // "Diffuse" row. A name that is not an old one costs 78 comparisons, which matters to a caller
    // that looks up unknown names often.
    for (const LegacyName& row : kLegacyNames)
        if (std::strcmp(row.oldName, name) == 0)
            return row.newName;
    return nullptr;
}
