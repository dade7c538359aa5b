/*
 * Builds the sample's text assets from a font file and two shader sources, and lists them for a
 * data file. One call runs straight down: the glyph atlas is baked, the distance-field sources are
 * checked, the font asset is made over the atlas, and its material is moved to the new shader and
 * has its values stored. The settings come next, and the sprite shader last. The order of
 * made.assets is a contract: the container entries here and the goal label's code both pick
 * objects out of it by index.
 */
#include "Tools/PlayerDataBuilder/SampleFont.h"

#include "Packages/Veldtype/assets/VLD_Settings.h"
#include "Packages/Veldtype/util/VLD_ResourcePaths.h"
#include "Packages/Veldtype/util/VLD_ShaderUtilities.h"
#include "Runtime/Settings/ResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/QuarnPropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "ScriptAPI/Core/Shader.h"
#include "Tools/FontAssetBuilder/FontAssetMaker.h"
#include "Tools/PlayerDataBuilder/BuiltinShaders.h"
#include "Tools/PlayerDataBuilder/DataFileBuilder.h"

#include <map>

namespace SampleFont
{
namespace SampleFontCpp
{
// The native half of a script object. The pointer is dereferenced without a check, so the object
// must still have its native half.
Object& NativeOf(const ScriptRuntime::Ref<QuarnEngine::Object>& object)
{
    return *static_cast<Object*>(object->GetCachedPtr());
}
} // namespace SampleFontCpp

// Expects made.assets to be empty on entry, since the container entries below count from its
// start.
bool MakeAssets(MadeObjects& objects, ResourceManager& resources, Assets& made, std::string& error)
{
    FontAssetBuilder::FontAtlasRequest request;
    request.fontPath = kFontFile;
    request.pointSize = kPointSize;
    request.spread = kSpread;
    request.characters = FontAssetBuilder::Latin1Characters();
    // Built once a process: the distance fields take FreeType most of a second, and tests write many folders.
    static FontAssetBuilder::FontAtlas s_atlas;
    // An empty glyph list means the atlas is not built yet. After a successful build later calls
    // skip the work, and their request is not looked at; it holds the same constants each time.
    if (s_atlas.glyphs.empty() && !FontAssetBuilder::BuildFontAtlas(request, s_atlas, error))
        return false;
    const FontAssetBuilder::FontAtlas& atlas = s_atlas;
    const BuiltinShaderSource source = DistanceFieldShaderSource();
    // Checks the first pass's base source and its first variant, so the pass needs at least one
    // variant. No object is made before this point: a failure leaves objects and made as they
    // were.
    for (const std::string& text : {source.passes[0].source, source.passes[0].variants[0].source})
        if (!ValidateGlslSource(text, &error))
            return false;
    Shader& shader = objects.Make<Shader>();
    FillBuiltinShader(shader, source);
    made.shader = &shader;
    made.assets.push_back(&shader);
    ScriptRuntime::Ref<Veldtype::VLD_FontAsset> font = FontAssetBuilder::MakeFontAsset(atlas, kAssetName);
    // The material's values are written into its saved sheet, which is what its stored form holds:
    // every value the shader declares (the builder's, else the shader's default), so the material
    // answers them also where the shader cannot load (a run without graphics), then the ratios.
    {
        using Veldtype::VLD_ShaderUtilities;
        const ScriptRuntime::Ref<QuarnEngine::Material> script = font->get_material();
        // The builder's own values by property id, read before the material changes shader and
        // before the loop below writes every declared float. A texture width found here wins over
        // the shader's default for it.
        std::map<int32_t, float> built;
        for (int32_t property : {VLD_ShaderUtilities::kGradientScale, VLD_ShaderUtilities::kTextureWidth,
                                 VLD_ShaderUtilities::kTextureHeight})
        {
            // The constants are positions in s_propertyIds, not ids: the id has to be looked up
            // before the material is asked.
            const int32_t id = VLD_ShaderUtilities::s_propertyIds[static_cast<size_t>(property)];
            built[id] = script->GetFloat(id);
        }
        // The same material seen from its native side: script and material change one object, and
        // only the native side is used to reach the saved sheet.
        Material& material = static_cast<Material&>(SampleFontCpp::NativeOf(script));
        material.SetShader(&shader);
        const auto idOf = [](const std::string& name) { return QuarnEngine::Shader::PropertyToID(System::String::FromUtf8(name)); };
        for (const auto& [name, value] : source.floatProperties)
            script->SetFloat(idOf(name), built.contains(idOf(name)) ? built[idOf(name)] : value);
        for (const std::string& name : source.colorProperties)
            script->SetColor(idOf(name), QuarnEngine::Color{1.0f, 1.0f, 1.0f, 1.0f});
        script->SetTexture(VLD_ShaderUtilities::s_propertyIds[VLD_ShaderUtilities::kMainTex], font->get_atlas());
        // Runs after the floats are set and before they are copied, so the saved sheet holds the
        // updated ratios for the floats the shader declares.
        VLD_ShaderUtilities::UpdateShaderRatios(script);
        QuarnPropertySheet& saved = material.GetSavedPropertiesForWrite();
        // Reads each value back from the material instead of repeating the source's default, so
        // the sheet agrees with what the material answers now.
        for (const auto& [name, value] : source.floatProperties)
            saved.m_Floats[idOf(name)] = script->GetFloat(idOf(name));
        for (const std::string& name : source.colorProperties)
        {
            const QuarnEngine::Color c = script->GetColor(idOf(name));
            saved.m_Colors[idOf(name)] = ColorRGBAf(c.r, c.g, c.b, c.a);
        }
        QuarnTexEnv atlasTexture;
        // The sheet refers to the atlas by instance id, not by pointer.
        atlasTexture.m_Texture.instanceID = font->get_atlas()->GetInstanceID();
        saved.m_TexEnvs[VLD_ShaderUtilities::s_propertyIds[VLD_ShaderUtilities::kMainTex]] = atlasTexture;
    }
    ScriptRuntime::Ref<Veldtype::VLD_Settings> settings = ScriptRuntime::Cast<Veldtype::VLD_Settings>(
        QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<Veldtype::VLD_Settings>()).Get());
    settings->set_name(System::String::FromUtf8("Veldtype Settings"));
    settings->m_defaultFontAsset = font;
    settings->m_defaultFontSize = 36.0f;
    settings->m_autoSizeMinRatio = 0.5f;
    settings->m_autoSizeMaxRatio = 2.0f;
    settings->m_wordWrappingDefault = true;
    settings->m_parseControlCharactersDefault = true;
    settings->m_defaultContainerSizeUI = QuarnEngine::Vector2{200.0f, 50.0f};
    settings->m_defaultContainerSize3D = QuarnEngine::Vector2{20.0f, 5.0f};

    for (const ScriptRuntime::Ref<QuarnEngine::Object>& each :
         {ScriptRuntime::Ref<QuarnEngine::Object>(font->get_atlas()), ScriptRuntime::Ref<QuarnEngine::Object>(font->get_material()),
          ScriptRuntime::Ref<QuarnEngine::Object>(font), ScriptRuntime::Ref<QuarnEngine::Object>(settings)})
    {
        // These four were made on the script side, not by objects.Make, so each is adopted here.
        // After the shader at index 0 they take 1 for the atlas, 2 for the material, 3 for the
        // font asset and 4 for the settings; a new entry among them shifts every index used
        // elsewhere.
        Object& native = SampleFontCpp::NativeOf(each);
        objects.Adopt(native);
        made.assets.push_back(&native);
    }
    resources.AddContainerEntry(Veldtype::VLD_ResourcePaths::kDefaultFontAsset, PPtr<Object>(made.assets[3]));
    resources.AddContainerEntry(Veldtype::VLD_ResourcePaths::kSettings, PPtr<Object>(made.assets[4]));

    const BuiltinShaderSource sprites = SpriteShaderSource();
    // A failure here comes after the font's objects are made and listed, so false can come back
    // with made.assets already filled and the sprite shader not set.
    for (const std::string& text : {sprites.passes[0].source, sprites.passes[0].variants[0].source})
        if (!ValidateGlslSource(text, &error))
            return false;
    made.spriteShader = &objects.Make<Shader>();
    FillBuiltinShader(*made.spriteShader, sprites);
    return true;
}
} // namespace SampleFont
