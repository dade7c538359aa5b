/*
 * Makes a complete font asset in memory from a built atlas: face metrics, glyph table, kerning,
 * texture, material and creation settings. MakeFontAsset fills the asset piece by piece and calls
 * MakeAtlasTexture for the pixels; the resulting texture is shared by the asset and its material.
 * The atlas is only read, and its size and spread go into several of these pieces, which have to
 * agree with each other.
 */
#include "Tools/FontAssetBuilder/FontAssetMaker.h"

#include "Packages/Veldtype/util/VLD_ShaderUtilities.h"
#include "ScriptAPI/Core/GraphicsFormat.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "ScriptAPI/Core/Shader.h"
#include "ScriptAPI/Core/Texture2D.h"

namespace FontAssetBuilder
{
using ScriptRuntime::Ref;

namespace FontAssetMakerDetail
{
Ref<QuarnEngine::Texture2D> MakeAtlasTexture(const FontAtlas& atlas, const std::string& name)
{
    // An Alpha8 texture keeps only the alpha channel, so the atlas value travels in alpha and the
    // white of the pixels below carries no information.
    Ref<QuarnEngine::Texture2D> texture = ScriptRuntime::New<QuarnEngine::Texture2D>(
        atlas.atlasWidth, atlas.atlasHeight, QuarnEngine::TextureFormat::Alpha8, false);
    texture->set_name(System::String::FromUtf8(name + " Atlas"));
    Ref<System::Array<QuarnEngine::Color32>> pixels =
        System::Array<QuarnEngine::Color32>::New(atlas.atlasWidth * atlas.atlasHeight);
    // Texture rows run from the bottom; the atlas's from the top.
    for (int32_t row = 0; row < atlas.atlasHeight; ++row)
        for (int32_t column = 0; column < atlas.atlasWidth; ++column)
        {
            // Each row is mirrored: in an atlas 8 wide and 4 high, row 0, column 2 is read at
            // index 2 and stored at (4 - 1 - 0) * 8 + 2 = 26. The atlas must hold at least width
            // times height bytes.
            const uint8_t value = atlas.atlas[static_cast<size_t>(row) * atlas.atlasWidth + column];
            (*pixels)[(atlas.atlasHeight - 1 - row) * atlas.atlasWidth + column] = QuarnEngine::Color32{255, 255, 255, value};
        }
    texture->SetPixels32(pixels);
    texture->Apply(false);
    return texture;
}
} // namespace FontAssetMakerDetail

Ref<Veldtype::VLD_FontAsset> MakeFontAsset(const FontAtlas& atlas, const std::string& name)
{
    using Veldtype::VLD_ShaderUtilities;
    // CreateInstance is typed for the base class, so its result is cast to the font asset type
    // that was asked for.
    Ref<Veldtype::VLD_FontAsset> asset = ScriptRuntime::Cast<Veldtype::VLD_FontAsset>(
        QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<Veldtype::VLD_FontAsset>()).Get());
    asset->set_name(System::String::FromUtf8(name));

    Ref<Veldtype::VLD_FaceInfo> face = ScriptRuntime::New<Veldtype::VLD_FaceInfo>();
    face->m_name = System::String::FromUtf8(atlas.familyName);
    face->m_pointSize = atlas.pointSize;
    face->m_scale = 1.0f;
    face->m_lineHeight = atlas.lineHeight;
    face->m_ascender = atlas.ascender;
    face->m_descender = atlas.descender;
    face->m_capHeight = atlas.capHeight;
    // Half the capital height above the baseline: a cap height of 36 gives 18.
    face->m_centerLine = atlas.capHeight / 2.0f;
    face->m_superscriptOffset = atlas.superscriptOffset;
    face->m_subscriptOffset = atlas.subscriptOffset;
    face->m_subSize = atlas.subSize;
    face->m_underlineOffset = atlas.underlineOffset;
    face->m_underlineThickness = atlas.underlineThickness;
    face->m_strikethroughOffset = atlas.strikethroughOffset;
    face->m_strikethroughThickness = atlas.strikethroughThickness;
    // The padding is the spread itself, while the material's gradient scale further down is the
    // spread plus one: a spread of 9 gives 9 here and 10 there. Change the two together.
    face->m_padding = static_cast<float>(atlas.spread);
    face->m_atlasWidth = static_cast<float>(atlas.atlasWidth);
    face->m_atlasHeight = static_cast<float>(atlas.atlasHeight);
    asset->SetFaceInfo(face);

    // Sized to the glyph count up front, then filled by index, so each slot holds a glyph before
    // SetGlyphs receives the array. An empty atlas gives an empty array.
    Ref<System::Array<Veldtype::VLD_Glyph>> glyphs = System::Array<Veldtype::VLD_Glyph>::New(static_cast<int32_t>(atlas.glyphs.size()));
    for (size_t i = 0; i < atlas.glyphs.size(); ++i)
    {
        const AtlasGlyph& built = atlas.glyphs[i];
        Ref<Veldtype::VLD_Glyph> glyph = ScriptRuntime::New<Veldtype::VLD_Glyph>();
        glyph->m_id = static_cast<int32_t>(built.code);
        // Position and size are copied as the atlas has them, counted from its top. Only the
        // pixels are mirrored, so y must not be flipped here.
        glyph->m_x = built.x;
        glyph->m_y = built.y;
        glyph->m_width = built.width;
        glyph->m_height = built.height;
        glyph->m_xOffset = built.xOffset;
        glyph->m_yOffset = built.yOffset;
        glyph->m_xAdvance = built.xAdvance;
        (*glyphs)[static_cast<int32_t>(i)] = glyph;
    }
    asset->SetGlyphs(glyphs);
    // Only the first glyph's advance is adjusted; its offsets and the whole second record stay
    // zero. A pair with xAdvance -1.5 thus draws the second glyph 1.5 units closer without moving
    // the first.
    for (const AtlasKerningPair& pair : atlas.kerning)
        asset->get_kerningTable()->AddGlyphPairAdjustmentRecord(pair.first, Veldtype::VLD_GlyphAdjustment{0.0f, 0.0f, pair.xAdvance, 0.0f},
                                                                pair.second, Veldtype::VLD_GlyphAdjustment{});

    Ref<QuarnEngine::Texture2D> texture = FontAssetMakerDetail::MakeAtlasTexture(atlas, name);
    asset->set_atlas(texture);
    // No shader: the package's distance-field shader is not part of the data; the material carries the
    // atlas and the values the layout reads.
    Ref<QuarnEngine::Material> material = ScriptRuntime::New<QuarnEngine::Material>(Ref<QuarnEngine::Shader>());
    material->set_name(System::String::FromUtf8(name + " Material"));
    // Must run before the lines below, which index s_propertyIds for the IDs they set.
    VLD_ShaderUtilities::GetShaderPropertyIDs();
    material->SetTexture(VLD_ShaderUtilities::s_propertyIds[VLD_ShaderUtilities::kMainTex], texture);
    // The width and height set after this have to be those of the texture made above, since
    // distances in the atlas are counted in its pixels.
    material->SetFloat(VLD_ShaderUtilities::s_propertyIds[VLD_ShaderUtilities::kGradientScale],
                       static_cast<float>(atlas.spread + 1));
    material->SetFloat(VLD_ShaderUtilities::s_propertyIds[VLD_ShaderUtilities::kTextureWidth],
                       static_cast<float>(atlas.atlasWidth));
    material->SetFloat(VLD_ShaderUtilities::s_propertyIds[VLD_ShaderUtilities::kTextureHeight],
                       static_cast<float>(atlas.atlasHeight));
    asset->set_material(material);

    // Repeats the values the atlas was built with, so that the asset itself records its point
    // size, spread and dimensions.
    Ref<Veldtype::VLD_FontAssetCreationSettings> settings = ScriptRuntime::New<Veldtype::VLD_FontAssetCreationSettings>();
    settings->pointSize = atlas.pointSize;
    settings->spread = atlas.spread;
    settings->atlasWidth = atlas.atlasWidth;
    settings->atlasHeight = atlas.atlasHeight;
    asset->set_creationSettings(settings);
    return asset;
}
} // namespace FontAssetBuilder
