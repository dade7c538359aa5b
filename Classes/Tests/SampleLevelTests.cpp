// The sample level, end to end, in child processes on a copy of the player and its data: what the data
// builder writes reads back (managers, scripts, prefabs by path, the menu's and the level scene's
// fields, the level file); the README's run builds the bridge, runs four vehicles across and prints one summary line,
// the same on every run and for any number of job workers; a bridge left open lets them fall; bad input
// stops the player with status 1, names the file and gives no outcome; the progress a run made is in
// the save file after SIGTERM stopped the player mid-run.
#include "Classes/PlayerShell.h"
#include "Classes/Tests/PlayerProcessSupport.h"
#include "Game/Bridge/BridgeController.h"
#include "Game/Bridge/BridgeJoint.h"
#include "Game/Bridge/LinkBuilder.h"
#include "Game/BuildingInput/LinkDragInput.h"
#include "Game/BuildingInput/MouseBuildPointerInput.h"
#include "Game/BuildingInput/TouchBuildPointerInput.h"
#include "Game/Camera/GameCamera.h"
#include "Game/Input/PointerInputController.h"
#include "Game/LevelCatalog/LevelCatalog.h"
#include "Game/LevelData/LevelHashTable.h"
#include "Game/LevelData/ModelFileCodec.h"
#include "Game/LevelList/LevelListBuilder.h"
#include "Game/LevelLoading/AssetBundleManager.h"
#include "Game/LevelLoading/LevelObjectLoader.h"
#include "Game/LevelLoading/SceneReturn.h"
#include "Game/LevelLoading/SceneStartSequencer.h"
#include "Game/LevelScene/LevelSceneBuilder.h"
#include "Game/Localization/LocalizationService.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/Saves/SaveDataSerializer.h"
#include "Game/Simulation/WorldHash.h"
#include "Game/Vehicles/ArrivalCandidate.h"
#include "Game/Vehicles/ArrivalZone.h"
#include "Game/Vehicles/Vehicle.h"
#include "Game/Vehicles/VehicleBodySet.h"
#include "Generated/ScriptModuleRegistration.h"
#include "Libraries/LevelModel/Messages/SaveDataMessages.h"
#include "Modules/Animation/Animator/Animator.h"
#include "Modules/Animation/Assets/AnimationClip.h"
#include "Modules/Animation/Bindings/AnimationSetBinding.h"
#include "Modules/Animation/Controllers/AnimatorController.h"
#include "Modules/Animation/kinetra/Controller.h"
#include "Modules/AssetBundle/AssetBundleLoading.h"
#include "Modules/AssetBundle/Public/AssetBundle.h"
#include "Modules/IMGUI/GUIDrawingResources.h"
#include "Modules/IMGUI/GUIStyle.h"
#include "Modules/ImageConversion/ImageConversion.h"
#include "Modules/ImageConversion/Tests/ImageTestFiles.h"
#include "Modules/ParticleSystem/Public/ParticleSystem.h"
#include "Modules/ParticleSystem/Public/ParticleSystemRenderer.h"
#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Modules/TextRendering/TextGenerator.h"
#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasRenderer.h"
#include "Packages/Veldtype/assets/VLD_FontAsset.h"
#include "Packages/Veldtype/assets/VLD_Settings.h"
#include "Packages/Veldtype/util/VLD_ResourcePaths.h"
#include "Packages/Veldtype/util/VLD_ShaderUtilities.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/Blobification/BlobWriter.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Runtime/BaseClasses/Transform/RectTransform.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESRawDrawing.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/LightData/RenderSettings.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Math/CurveWrap.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Renderers/2D/Common/Sprite.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Settings/ResourceManager.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "SampleGame/Scripts/RunDriver.h"
#include "SampleGame/Scripts/SampleCatalogue.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/IMGUI/GUISkin.h"
#include "ScriptAPI/UI/CanvasScaler.h"
#include "ScriptAPI/UI/LayoutElement.h"
#include "ScriptAPI/UI/LayoutGroup.h"
#include "ScriptAPI/UI/MeshEffects.h"
#include "ScriptAPI/UI/RawImage.h"
#include "StandIns/GLES/GLESContext.h"
#include "StandIns/ScriptRuntime/Stopwatch.h"
#include "Startup/EngineStartup.h"
#include "Tests/Support/LoopbackServer.h"
#include "Tools/FontAssetBuilder/FontAtlasBuilder.h"
#include "Tools/PlayerDataBuilder/ArrivalEffect.h"
#include "Tools/PlayerDataBuilder/SampleAnimation.h"
#include "Tools/PlayerDataBuilder/SampleDrawing.h"
#include "Tools/PlayerDataBuilder/SampleFont.h"
#include "Tools/PlayerDataBuilder/SampleLevelControls.h"
#include "Tools/PlayerDataBuilder/SampleMenu.h"
#include "Tools/PlayerDataBuilder/SampleMenuFixtures.h"
#include "Tools/PlayerDataBuilder/SampleSprites.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>
#include <png.h>

#include <arpa/inet.h>
#include <atomic>
#include <cinttypes>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <netinet/in.h>
#include <unistd.h>
#include <vector>

namespace SampleLevelTests
{
using namespace PlayerStartupTests;
using ScriptRuntime::Ref;

[[noreturn]] void Fail(int status, const char* why)
{
    fprintf(stderr, "sample data: %s\n", why);
    std::_Exit(status);
}

template <class T> T* ScriptOf(GameObject* owner)
{
    if (owner == nullptr)
        return nullptr;
    for (size_t i = 0; i < owner->GetComponentCount(); ++i)
        if (MonoBehaviour* behaviour = DynamicObjectCast<MonoBehaviour>(owner->GetComponentPtrAtIndex(i)))
            if (T* instance = ScriptRuntime::As<T>(behaviour->GetInstance()).Get())
                return instance;
    return nullptr;
}

// Child process: exit status 0 when the data the builder wrote reads back on the main thread; each
// failed check has its own status and says why on the error stream.
// The sprite fixture by its resource paths: the sheet's texels as made, each cell's sprite over its cell
// of the sheet, the panel's borders, the material of the sprite shader drawing the sheet.
void CheckSpriteFixture()
{
    ResourceManager* resources = GetResourceManagerFromContext();
    if (resources == nullptr)
        Fail(27, "no resource manager");
    auto load = [resources](const char* path, const TypeRecord* type) { return resources->FindResourceOfType(path, type); };
    Texture2D* sheet = dynamic_cast<Texture2D*>(load(SampleSprites::kSheetPath, Texture2D::GetTypeStatic()));
    if (sheet == nullptr || sheet->GetDataWidth() != SampleSprites::kSheetSize || sheet->GetTextureData() == nullptr)
        Fail(28, "the sprite sheet does not load by its path with its pixels");
    const uint8_t* pixels = sheet->GetTextureData()->GetData();
    for (int32_t y = 0; y < SampleSprites::kSheetSize; y += 7)
        for (int32_t x = 0; x < SampleSprites::kSheetSize; x += 5)
        {
            uint8_t want[4] = {};
            SampleSprites::SheetTexel(x, y, want);
            if (std::memcmp(pixels + (static_cast<size_t>(y) * SampleSprites::kSheetSize + x) * 4, want, 4) != 0)
                Fail(29, "a texel of the sprite sheet reads back otherwise");
        }
    for (const SampleSprites::CellLook& cell : SampleSprites::kCells)
    {
        Sprite* sprite = dynamic_cast<Sprite*>(load(cell.path, Sprite::GetTypeStatic()));
        if (sprite == nullptr || sprite->GetRenderData().GetTexture() != sheet ||
            sprite->GetRect().x != float(cell.column * SampleSprites::kCellSize) ||
            sprite->GetRect().y != float(cell.row * SampleSprites::kCellSize) ||
            sprite->GetRect().width != float(SampleSprites::kCellSize) ||
            sprite->GetPixelsToUnits() != SampleSprites::kPixelsPerUnit || sprite->GetBounds(0).m_Extent.x != 0.5f)
            Fail(30, "a cell's sprite lost its sheet, rectangle or size");
        // A cell is half the sheet each way, its centred pivot makes the flip-proof box the plain one,
        // and a full-rectangle sprite has no margins.
        const float u = float(cell.column) * 0.5f;
        const float v = float(cell.row) * 0.5f;
        const AABB symmetric = sprite->GetBounds(kSpriteBoundsSymmetric);
        if (sprite->GetOuterUVs() != Vector4f(u, v, u + 0.5f, v + 0.5f) ||
            sprite->GetInnerUVs() != sprite->GetOuterUVs() || sprite->GetPadding() != Vector4f(0.0f, 0.0f, 0.0f, 0.0f) ||
            symmetric.m_Center != Vector3f(0.0f, 0.0f, 0.0f) || symmetric.m_Extent != sprite->GetBounds(0).m_Extent)
            Fail(30, "a cell's sprite reads back other texture coordinates or bounds");
    }
    Sprite* panel = dynamic_cast<Sprite*>(load(SampleSprites::kPanelPath, Sprite::GetTypeStatic()));
    if (panel == nullptr || panel->GetBorder() != Vector4f(8.0f, 8.0f, 8.0f, 8.0f))
        Fail(31, "the panel sprite lost its borders");
    // The panel's inner coordinates lie its 8-pixel borders (an eighth of the sheet) inside its outer ones.
    const Vector4f outer = panel->GetOuterUVs();
    const float inset = SampleSprites::kPanelBorder / float(SampleSprites::kSheetSize);
    if (panel->GetInnerUVs() != Vector4f(outer.x + inset, outer.y + inset, outer.z - inset, outer.w - inset))
        Fail(31, "the panel sprite's inner texture coordinates miss its borders");
    Material* material = dynamic_cast<Material*>(load(SampleSprites::kMaterialPath, Material::GetTypeStatic()));
    if (material == nullptr || material->GetShader() == nullptr ||
        std::string(material->GetShader()->GetName()) != "Sprites/Default" ||
        material->GetTexture(FastPropertyName::ToID("_MainTex")) != sheet->GetInstanceID())
        Fail(32, "the sprite material lost its shader or its sheet");
}

// The sample's font asset and the text mesh settings naming it, by their resource paths: every field
// equal to what the font asset builder makes of DejaVu Sans at the sample's size and spread.
void CheckSampleFont()
{
    ResourceManager* resources = GetResourceManagerFromContext();
    auto scriptAt = [resources](const char* path) -> System::Object* {
        MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(resources->FindResourceOfType(path, MonoBehaviour::GetTypeStatic()));
        return behaviour != nullptr ? behaviour->GetInstance() : nullptr;
    };
    Veldtype::VLD_FontAsset* font = ScriptRuntime::As<Veldtype::VLD_FontAsset>(scriptAt(Veldtype::VLD_ResourcePaths::kDefaultFontAsset)).Get();
    Veldtype::VLD_Settings* settings = ScriptRuntime::As<Veldtype::VLD_Settings>(scriptAt(Veldtype::VLD_ResourcePaths::kSettings)).Get();
    if (font == nullptr || settings == nullptr || settings->m_defaultFontAsset.Get() != font)
        Fail(42, "the font asset or the settings naming it did not load");
    FontAssetBuilder::FontAtlasRequest request;
    request.fontPath = SampleFont::kFontFile;
    request.pointSize = SampleFont::kPointSize;
    request.spread = SampleFont::kSpread;
    request.characters = FontAssetBuilder::Latin1Characters();
    FontAssetBuilder::FontAtlas atlas;
    std::string error;
    if (!FontAssetBuilder::BuildFontAtlas(request, atlas, error))
        Fail(43, error.c_str());
    const Veldtype::VLD_FaceInfo& face = *font->get_faceInfo();
    if (face.m_name->ToUtf8() != atlas.familyName || face.m_pointSize != atlas.pointSize || face.m_ascender != atlas.ascender ||
        face.m_descender != atlas.descender || face.m_lineHeight != atlas.lineHeight || face.m_capHeight != atlas.capHeight ||
        face.m_superscriptOffset != atlas.superscriptOffset || face.m_subscriptOffset != atlas.subscriptOffset ||
        face.m_subSize != atlas.subSize || face.m_underlineOffset != atlas.underlineOffset ||
        face.m_strikethroughOffset != atlas.strikethroughOffset || face.m_padding != float(atlas.spread) ||
        face.m_atlasWidth != float(atlas.atlasWidth) || face.m_atlasHeight != float(atlas.atlasHeight) ||
        face.m_characterCount != int32_t(atlas.glyphs.size()))
        Fail(44, "the font asset's face record differs from the builder's");
    const auto& glyphs = *font->get_glyphList();
    bool same = glyphs.Count() == int32_t(atlas.glyphs.size());
    for (int32_t i = 0; same && i < glyphs.Count(); ++i)
    {
        const FontAssetBuilder::AtlasGlyph& built = atlas.glyphs[size_t(i)];
        const Veldtype::VLD_Glyph& glyph = *glyphs[i];
        same = glyph.m_id == int32_t(built.code) && glyph.m_x == built.x && glyph.m_y == built.y && glyph.m_width == built.width &&
               glyph.m_height == built.height && glyph.m_xOffset == built.xOffset && glyph.m_yOffset == built.yOffset &&
               glyph.m_xAdvance == built.xAdvance && glyph.m_scale == 1.0f;
    }
    const auto& pairs = *font->get_kerningTable()->m_kerningPairs;
    same = same && pairs.Count() == int32_t(atlas.kerning.size());
    for (int32_t i = 0; same && i < pairs.Count(); ++i)
        same = pairs[i]->m_firstGlyph == atlas.kerning[size_t(i)].first && pairs[i]->m_secondGlyph == atlas.kerning[size_t(i)].second &&
               pairs[i]->get_firstGlyphAdjustments().xAdvance == atlas.kerning[size_t(i)].xAdvance;
    if (!same)
        Fail(45, "the font asset's glyphs or kerning pairs differ from the builder's");
    Texture2D* texture = static_cast<Texture2D*>(font->get_atlas()->GetCachedPtr());
    const SharedTextureData* texels = texture != nullptr ? texture->GetTextureData() : nullptr;
    if (texels == nullptr || texture->GetDataWidth() != atlas.atlasWidth || texture->GetTextureFormat() != kTexFormatAlpha8)
        Fail(46, "the font atlas lost its size or its alpha format");
    const uint8_t* bytes = texels->GetData();
    for (int32_t row = 0; row < atlas.atlasHeight; ++row)
        if (std::memcmp(bytes + size_t(atlas.atlasHeight - 1 - row) * size_t(atlas.atlasWidth),
                        atlas.atlas.data() + size_t(row) * size_t(atlas.atlasWidth), size_t(atlas.atlasWidth)) != 0)
            Fail(47, "the font atlas's texels differ from the builder's distance fields");
    Veldtype::VLD_ShaderUtilities::GetShaderPropertyIDs();
    if (font->get_material()->GetFloat(Veldtype::VLD_ShaderUtilities::s_propertyIds[Veldtype::VLD_ShaderUtilities::kGradientScale]) !=
        float(atlas.spread + 1))
        Fail(48, "the font material's gradient scale is not the spread plus 1");
}

std::vector<uint8_t> ConstantBytes(const AnimationClip& clip)
{
    dynamic_array<uint8_t> blob(kMemTempAlloc);
    BlobWriter writer(blob, 0, kBlobRunningPlatform);
    writer.TransferRoot(*const_cast<kinetra::ClipMuscleConstant*>(clip.GetRuntimeClip()));
    return std::vector<uint8_t>(blob.begin(), blob.end());
}

// The zone's animator plays its controller on a clone of the prefab, stepped as the player's frames
// step it: the marker at rest in "Idle", the clip's scale at the state's time in "Pulse" once
// "Arrived" is set, and at rest again in "Idle" once the exit-time transition took it back.
void CheckArrivalPulse(GameObject& prefab, const AnimationClip& clip)
{
    using namespace SampleAnimation;
    Ref<QuarnEngine::GameObject> clone = QuarnEngine::Object::Instantiate(
        ScriptRuntime::Cast<QuarnEngine::GameObject>(GetOrCreateScriptingWrapper(&prefab)));
    GameObject* zone = clone ? static_cast<GameObject*>(clone->GetCachedPtr()) : nullptr;
    Animator* animator = zone != nullptr ? zone->QueryComponent<Animator>() : nullptr;
    Transform* marker = nullptr;
    for (size_t i = 0; zone != nullptr && i < zone->QueryTransform()->GetChildrenCount(); ++i)
        if (std::string(zone->QueryTransform()->GetChild(i).GetGameObject().GetName()) == kMarkerName)
            marker = &zone->QueryTransform()->GetChild(i);
    if (animator == nullptr || marker == nullptr)
        Fail(55, "a clone of the arrival zone has no animator or no marker");
    const AnimationCurveTpl<Vector3f>& curve = clip.GetScaleCurves()[0].curve;
    constexpr float kFrameStep = 0.02f;
    constexpr int kArrivalFrame = 10;
    int restingFrames = 0;
    int pulseFrames = 0;
    bool restingAgain = false;
    for (int frame = 0; frame < 200; ++frame)
    {
        if (frame == kArrivalFrame)
            animator->SetTrigger(Animator::StringToHash(kArrivedTrigger));
        animator->Update(kFrameStep);
        AnimatorStateInfo info{};
        if (animator->IsInTransition(0) || !animator->GetAnimatorStateInfo(0, AnimatorStateInfoIndex::Current, info))
            continue;
        const float scale = marker->GetLocalScale().x;
        if (info.nameHash == Animator::StringToHash(kPulseState))
        {
            const float expected = curve.Evaluate(std::fmod(info.normalizedTime, 1.0f) * kClipLength).x;
            if (std::fabs(scale - expected) > 1e-4f)
                Fail(56, "the marker's scale in \"Pulse\" is not the clip's at the state's time");
            ++pulseFrames;
        }
        else if (pulseFrames > 0)
        {
            // The frame the transition ends still shows its last blend; the next ones are at rest.
            if (restingAgain && scale != 1.0f)
                Fail(59, "the marker is not at rest in \"Idle\" after the pulse");
            restingAgain = true;
        }
        else if (scale != 1.0f || frame >= kArrivalFrame)
            Fail(57, "the marker is not at rest in \"Idle\", or the trigger took it nowhere");
        else
            ++restingFrames;
    }
    if (restingFrames != kArrivalFrame || pulseFrames < 20 || !restingAgain)
        Fail(58, "the arrival zone's animator did not rest, pulse and go back to \"Idle\"");
    DestroyObjectHighLevel(zone);
}

// The arrival zone's clip and controller by their resource paths and in the level's bundle, and the
// prefab child the clip animates.
void CheckSampleAnimation(AssetBundle& bundle, GameObject& arrivalZone)
{
    using namespace SampleAnimation;
    ResourceManager* resources = GetResourceManagerFromContext();
    AnimationClip* clip = dynamic_cast<AnimationClip*>(resources->FindResourceOfType(kClipPath, AnimationClip::GetTypeStatic()));
    if (clip == nullptr || clip->GetLength() != kClipLength || clip->GetWrapMode() != static_cast<int32_t>(WrapMode::Loop) ||
        clip->GetScaleCurves().size() != 1 || std::string(clip->GetScaleCurves()[0].path.c_str()) != kMarkerName ||
        clip->GetFloatCurves().size() != 1 || !clip->HasRuntimeClip() || !clip->IsLooping())
        Fail(36, "the arrival clip does not load by its path as a looping 1 s clip of two curves with its constant");
    // The constant read back is the one a clip of the same curves builds in this process.
    AnimationClip* built = Object::Produce<AnimationClip>();
    MakeArrivalClip(*built);
    const bool sameConstant = built->HasRuntimeClip() && ConstantBytes(*built) == ConstantBytes(*clip);
    DestroySingleObject(built);
    if (!sameConstant)
        Fail(51, "the arrival clip's stored constant differs from the one its curves build");
    AnimatorController* controller = dynamic_cast<AnimatorController*>(
        resources->FindResourceOfType(kControllerPath, AnimatorController::GetTypeStatic()));
    const kinetra::ControllerConstant* constant = controller != nullptr ? controller->GetControllerConstant(true) : nullptr;
    if (constant == nullptr || constant->m_LayerCount != 1 || constant->m_StateMachineCount != 1 ||
        controller->GetAnimationClipList().size() != 1 || controller->GetAnimationClipList()[0] != PPtr<AnimationClip>(clip) ||
        controller->GetClipSet() == nullptr || controller->GetClipSet()->m_Clips[0].m_Clip != clip)
        Fail(37, "the arrival controller does not load by its path with one layer playing the clip");
    const kinetra::StateMachineConstant& machine = *constant->m_StateMachineArray[0];
    std::vector<std::string> states;
    for (uint32_t i = 0; i < machine.m_StateConstantCount; ++i)
        states.push_back(controller->GetStringFromID(machine.m_StateConstantArray[i]->m_NameID).c_str());
    if (states != std::vector<std::string>{kIdleState, kPulseState} ||
        controller->GetStringFromID(constant->m_Values->m_ValueArray[0].m_ID) != kArrivedTrigger)
        Fail(38, "the arrival controller's names do not come back from its hashes");
    const kinetra::TransitionConstant& arrived = *machine.m_StateConstantArray[0]->m_TransitionConstantArray[0];
    const kinetra::TransitionConstant& back = *machine.m_StateConstantArray[1]->m_TransitionConstantArray[0];
    if (arrived.m_DestinationState != 1 || arrived.m_ConditionConstantCount != 1 ||
        arrived.m_ConditionConstantArray[0]->m_EventID != constant->m_Values->m_ValueArray[0].m_ID ||
        back.m_DestinationState != 0 || !back.m_HasExitTime || !machine.m_StateConstantArray[1]->m_Loop)
        Fail(39, "the arrival controller's transitions are not the trigger and the exit time");
    if (bundle.FindAsset(kClipPath, AnimationClip::GetTypeStatic()) != clip ||
        bundle.FindAsset(kControllerPath, AnimatorController::GetTypeStatic()) != controller)
        Fail(40, "the level's bundle does not list the arrival clip and controller");
    Transform* zone = arrivalZone.QueryTransform();
    GameObject* marker = nullptr;
    for (size_t i = 0; zone != nullptr && i < zone->GetChildrenCount(); ++i)
        if (std::string(zone->GetChild(i).GetGameObject().GetName()) == kMarkerName)
            marker = &zone->GetChild(i).GetGameObject();
    if (marker == nullptr || marker->QueryComponent<MeshFilter>() == nullptr ||
        !marker->QueryComponent<MeshFilter>()->GetSharedMesh().IsValid() || marker->QueryComponent<MeshRenderer>() == nullptr)
        Fail(41, "the arrival zone prefab lacks the drawn child its clip animates");
    const Animator* animator = arrivalZone.QueryComponent<Animator>();
    if (animator == nullptr || animator->GetRuntimeAnimatorController() != controller ||
        animator->GetCullingMode() != AnimatorCulling::kAnimateAlways || animator->GetAvatar() != nullptr)
        Fail(54, "the arrival zone prefab has no animator playing the arrival controller always, without an avatar");
    CheckArrivalPulse(arrivalZone, *clip);
}

// The built-in default font: dynamic, size 16, DejaVu Sans embedded, its ascent FreeType's at 16 pixels.
void CheckDefaultFont(const std::string& data)
{
    // The player remaps the file beside its program; here it is beside the data.
    GetPersistentManager().SetPathRemap(kDefaultResourcePath, "");
    GetPersistentManager().SetPathRemap(kDefaultResourcePath, (data + "/quarn default resources").c_str());
    TextRendering::Font* font = TextRendering::GetDefaultFont();
    if (font == nullptr || !font->IsDynamic() || font->m_FontSize != 16 || font->GetImpl().m_FontNames.empty())
        Fail(27, "the built-in font Arial.ttf is missing or not a dynamic font of size 16");
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 ||
        FT_New_Face(library, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, &face) != 0)
        Fail(28, "FreeType cannot open DejaVu Sans");
    FT_Set_Pixel_Sizes(face, 16, 0);
    const float ppem = static_cast<float>(face->size->metrics.y_ppem);
    const float ascent = static_cast<float>(face->ascender) * ppem / static_cast<float>(face->units_per_EM);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (font->GetImpl().m_Ascent != ascent)
        Fail(29, "the built-in font's ascent is not FreeType's for DejaVu Sans at 16");
    const uint16_t text[] = {'A'};
    if (!font->GetImpl().CacheFontForText(text, 1, 0, 0, 1.0f) || !font->GetImpl().HasCharacterInTexture('A', 0, 0, nullptr, 1.0f))
        Fail(30, "the built-in font does not cache a glyph");
}

// The built-in GUI skin: a GUISkin at its entry whose font is the default font, whose slots are styles
// named by their keys, and whose box draws over a nine-slice texture of its own with light text.
void CheckDefaultSkin()
{
    ::Object* host = GetBuiltinResource(MonoBehaviour::GetTypeStatic(), core::string(kBuiltinGUISkinResource));
    ScriptRuntime::Ref<QuarnEngine::GUISkin> skin =
        host != nullptr ? ScriptRuntime::As<QuarnEngine::GUISkin>(ScriptRuntime::Ref<System::Object>(GetOrCreateScriptingWrapper(host)))
                        : ScriptRuntime::Ref<QuarnEngine::GUISkin>();
    if (skin.IsNull())
        Fail(62, "the default resources have no GUI skin at GameSkin/GameSkin.guiskin");
    ScriptRuntime::Ref<QuarnEngine::Font> font = skin->get_font();
    if (font.IsNull() || font->GetCachedPtr() != TextRendering::GetDefaultFont())
        Fail(63, "the default GUI skin's font is not the built-in default font");
    for (int32_t slot = 0; slot < QuarnEngine::GUISkin::kBuiltinSlotCount; ++slot)
    {
        const char* key = QuarnEngine::GUISkin::BuiltinKey(slot);
        ScriptRuntime::Ref<QuarnEngine::GUIStyle> style = skin->LookupStyle(System::String::FromUtf8(key));
        if (style.IsNull() || style->get_name()->ToUtf8() != key)
            Fail(64, "a built-in style of the default GUI skin is missing or misnamed");
    }
    const ::GUIStyle& box = *ScriptingObjectWithIntPtrField<::GUIStyle>(skin->get_box().Get()).GetPtr();
    const Texture2D* background = dynamic_cast<const Texture2D*>(box.m_Normal.GetBackground());
    if (background == nullptr || background->GetDataWidth() != 8 || box.m_Border.m_Left != 2 ||
        box.m_Normal.m_TextColor.r < 0.5f)
        Fail(65, "the default GUI skin's box has no nine-slice background or no light text");
}

// The base device's skinning and blend-shape compute shaders in the default resources: one GLSL ES 3.10
// variant each (renderer 11, level 3) of every kernel, in kernel order.
void CheckBuiltinComputeShaders()
{
    const struct
    {
        const char* name;
        size_t kernels;
        size_t named;
        const char* kernelName;
    } expected[] = {{"Internal-Skinning.compute", 16, 9, "Skin2Normals"},
                    {"Internal-BlendShape.compute", 3, 2, "BlendShapeNormalsTangents"}};
    for (const auto& e : expected)
    {
        const ComputeShader* shader =
            DynamicObjectCast<ComputeShader>(GetBuiltinResource(ComputeShader::GetTypeStatic(), core::string(e.name)));
        if (shader == nullptr || shader->GetVariants().empty())
            Fail(60, "a built-in compute shader is missing from the default resources");
        const ComputeShaderVariant& variant = shader->GetVariants()[0];
        bool coded = variant.kernels.size() == e.kernels;
        for (const ComputeShaderKernel& kernel : variant.kernels)
            coded = coded && !kernel.code.empty() && kernel.threadGroupSize[0] == 64;
        if (variant.targetRenderer != 11 || variant.targetLevel != 3 || !coded ||
            std::string(FastPropertyName::GetName(variant.kernels[e.named].name)) != e.kernelName)
            Fail(61, "a built-in compute shader lacks its GLSL ES 3.10 kernels");
    }
}

// The arrival zone prefab's effect as the bundle holds it: the child turned z up, the particle system
// with the table's settings and its renderer.
void CheckArrivalEffect(GameObject& zone)
{
    Transform* zoneTransform = zone.QueryTransform();
    GameObject* effect = nullptr;
    for (size_t i = 0; zoneTransform != nullptr && i < zoneTransform->GetChildrenCount(); ++i)
        if (std::string(zoneTransform->GetChild(i).GetGameObject().GetName()) == ArrivalEffect::kObjectName)
            effect = &zoneTransform->GetChild(i).GetGameObject();
    ParticleSystem* system = effect != nullptr ? effect->QueryComponent<ParticleSystem>() : nullptr;
    if (system == nullptr || effect->QueryComponent<ParticleSystemRenderer>() == nullptr || !effect->IsSelfActive())
        Fail(36, "the arrival zone prefab lacks its effect's particle system or renderer");
    const Vector3f up = RotateVectorByQuaternion(effect->QueryTransform()->GetLocalRotation(), Vector3f(0.0f, 0.0f, 1.0f));
    if (std::fabs(up.x) > 1e-6f || std::fabs(up.y - 1.0f) > 1e-6f || std::fabs(up.z) > 1e-6f)
        Fail(37, "the arrival effect's z axis is not turned to the world's up");
    const ArrivalEffect::Settings& table = ArrivalEffect::kSettings;
    const ParticleSystemReadOnlyState& main = system->GetSettings();
    ParticleSystemModules& modules = system->GetModules();
    const InitialModule& initial = modules.initialModule;
    const ParticleSystemEmissionData& emission = system->GetEmission();
    const ShapeModule& shape = modules.shapeModule;
    const bool settingsKept =
        main.lengthInSec == table.cycleSeconds && main.looping && main.playOnAwake && !main.autoRandomSeed &&
        main.randomSeed == table.seed && main.moveWithTransform == static_cast<int32_t>(ParticleSystemSimulationSpace::World) &&
        initial.maxNumParticles == table.maxParticles && initial.startLifetime.GetState() == MinMaxCurveState::TwoConstants &&
        initial.startLifetime.GetMinScalar() == table.lifetime.min && initial.startLifetime.GetScalar() == table.lifetime.max &&
        initial.startSpeed.GetMinScalar() == table.speed.min && initial.startSpeed.GetScalar() == table.speed.max &&
        initial.startSize.GetMinScalar() == table.size.min && initial.startSize.GetScalar() == table.size.max &&
        initial.startColor.GetMode() == MinMaxGradientState::TwoColors &&
        initial.startColor.GetMinColor().g == table.firstGreen[1] / 255.0f &&
        initial.startColor.GetMaxColor().g == table.secondGreen[1] / 255.0f && initial.gravityModifier.GetScalar() == 0.0f &&
        system->GetEmissionEnabled() && emission.rateOverTime.GetScalar() == table.ratePerSecond && emission.burstCount == 1 &&
        emission.bursts[0].time == 0.0f &&
        emission.bursts[0].countCurve.GetScalar() == static_cast<float>(table.burstAtCycleStart) && shape.GetEnabled() &&
        shape.type == ShapeType::Cone && shape.radius.value == table.coneRadius && shape.angle == table.coneAngle &&
        modules.sizeModule.GetEnabled() && modules.colorModule.GetEnabled() && modules.rotationModule.GetEnabled() &&
        modules.forceModule.GetEnabled() && modules.forceModule.inWorldSpace &&
        modules.forceModule.y.GetScalar() == table.forceY && modules.velocityModule.GetEnabled() &&
        modules.velocityModule.orbitalZ.GetScalar() == table.orbitAboutUp;
    if (!settingsKept)
        Fail(38, "the arrival effect's particle system does not read back with the table's settings");
}

// The arrival effect has no depth test: a vehicle passing in front of it hides it only when every
// part of the vehicle is drawn after the effect's particles.
void CheckVehiclesDrawAfterTheArrivalEffect(GameObject& vehicle, GameObject& zone)
{
    const Material* particles = nullptr;
    Transform* zoneTransform = zone.QueryTransform();
    for (size_t i = 0; zoneTransform != nullptr && i < zoneTransform->GetChildrenCount(); ++i)
        if (const auto* renderer = zoneTransform->GetChild(i).GetGameObject().QueryComponent<ParticleSystemRenderer>())
            particles = renderer->GetMaterial(0);
    if (particles == nullptr)
        Fail(66, "the arrival effect's renderer has no material");
    std::vector<Transform*> open = {vehicle.QueryTransform()};
    int parts = 0;
    while (!open.empty())
    {
        Transform* at = open.back();
        open.pop_back();
        for (size_t i = 0; i < at->GetChildrenCount(); ++i)
            open.push_back(&at->GetChild(i));
        const MeshRenderer* renderer = at->GetGameObject().QueryComponent<MeshRenderer>();
        if (renderer == nullptr)
            continue;
        ++parts;
        const Material* material = renderer->GetMaterial(0);
        if (material == nullptr || material->GetActualRenderQueue() <= particles->GetActualRenderQueue())
            Fail(67, "a part of the vehicle is drawn before the arrival effect, which then shows over it");
    }
    if (parts < 3)
        Fail(68, "the vehicle prefab lacks its drawn chassis and wheels");
}

[[noreturn]] void CheckSampleDataAndExit()
{
    std::optional<LogCapture> capture;
    const std::string application = StartEngineOnSampleData(Fail, [&capture] { capture.emplace(); });
    const std::string data = application + "/Data";
    const BuildSettings* build = GetBuildSettingsIfPresent();
    if (build == nullptr || build->GetSceneCount() != 3 || build->FindSceneBuildIndex("level0") != 0 ||
        build->FindSceneBuildIndex("Main") != 1 || build->FindSceneBuildIndex("Level") != 2)
        Fail(5, "the build settings do not list level0, Main and Level");
    const MonoManager* scripts = GetMonoManagerPtr();
    if (scripts == nullptr || scripts->GetScripts().size() < 20)
        Fail(6, "the script manager lists too few script assets");
    for (const PPtr<MonoScript>& reference : scripts->GetScripts())
    {
        const MonoScript* script = reference;
        if (script == nullptr || script->GetScriptClass() == nullptr)
            Fail(7, "a script asset names no class of the registered images");
    }
    // Every blit and the camera stack's copy find the built-in copy shader by name in the data's registry.
    if (GetScriptMapper() == nullptr || FindBlitMaterial(BlitMaterialKind::Copy) == nullptr)
        Fail(50, "the shader registry does not name the built-in blit shader \"Hidden/BlitCopy\"");

    // The prefabs in the level's bundle by their keys, with the references inside them.
    AssetBundle* bundle = OpenAssetBundleFile((data + "/Raw/levelobjects-sample").c_str());
    if (bundle == nullptr)
        Fail(8, "the level's prefab bundle does not open");
    auto prefabOf = [bundle](const char* key) {
        return ScriptRuntime::Cast<QuarnEngine::GameObject>(
            GetOrCreateScriptingWrapper(bundle->FindAsset(key, GameObject::GetTypeStatic())));
    };
    for (const char* key : {"GroundBlock", "AnchoredJoint", "ArrivalZone", "Vehicle"})
        if (!prefabOf(key))
            Fail(8, "a prefab is not in the bundle under its key");
    Ref<QuarnEngine::GameObject> vehicle = prefabOf("Vehicle");
    Ref<Brenvik::VehicleBodySet> bodies = vehicle->GetComponentInChildren<Brenvik::VehicleBodySet>(true);
    if (!bodies || !bodies->rigidbodies || bodies->rigidbodies->Count() != 3 ||
        !QuarnEngine::Object::op_Implicit(Ref<Brenvik::FarseerRigidbody>((*bodies->rigidbodies)[0])))
        Fail(9, "the vehicle prefab's body set does not hold its three bodies");
    Ref<Brenvik::ArrivalCandidate> candidate = vehicle->GetComponent<Brenvik::ArrivalCandidate>();
    if (!candidate || candidate->state.GetObject() != vehicle->GetComponent<Brenvik::Vehicle>().GetObject())
        Fail(10, "the vehicle prefab's arrival candidate does not name its vehicle");
    Ref<QuarnEngine::GameObject> clone = QuarnEngine::Object::Instantiate(vehicle);
    Ref<Brenvik::VehicleBodySet> cloneBodies = clone->GetComponentInChildren<Brenvik::VehicleBodySet>(true);
    if (!cloneBodies || !cloneBodies->rigidbodies || cloneBodies->rigidbodies->Count() != 3)
        Fail(20, "a clone of the vehicle prefab lost its body set's bodies");
    if (!clone->GetComponent<Brenvik::Vehicle>()->IsValid())
        Fail(21, "a clone of the vehicle prefab is no valid vehicle");
    CheckArrivalEffect(*static_cast<GameObject*>(prefabOf("ArrivalZone")->GetCachedPtr()));
    CheckVehiclesDrawAfterTheArrivalEffect(*static_cast<GameObject*>(vehicle->GetCachedPtr()),
                                           *static_cast<GameObject*>(prefabOf("ArrivalZone")->GetCachedPtr()));
    Ref<QuarnEngine::GameObject> anchor = prefabOf("AnchoredJoint");
    if (!anchor->GetComponent<Brenvik::BridgeJoint>() || !anchor->GetComponent<Brenvik::BridgeJoint>()->anchored)
        Fail(11, "the anchor prefab's joint is not anchored");

    // The level scene, read whole on this thread (the current directory is the data folder).
    GetPersistentManagerPtr()->LoadFileCompletely("level2");
    Brenvik::BridgeController* controller = ScriptOf<Brenvik::BridgeController>(FindGameObjectNamed("Bridge"));
    if (controller == nullptr || !controller->jointPrefab || !controller->linkPrefabs ||
        controller->linkPrefabs->Length() == 0 || !controller->linkPrefabs->Data()[0] || !controller->planeReference)
        Fail(12, "the bridge controller lost its prefabs or its plane");
    GameObject* building = FindGameObjectNamed("Building");
    Brenvik::LinkBuilder* builder = ScriptOf<Brenvik::LinkBuilder>(building);
    if (builder == nullptr || !builder->plane || !builder->rayCamera ||
        ScriptOf<Brenvik::LinkDragInput>(building) == nullptr)
        Fail(13, "the link builder lost its plane or its camera rays");
    GameObject* pointerObject = FindGameObjectNamed("Pointer");
    Brenvik::PointerInputController* pointer = ScriptOf<Brenvik::PointerInputController>(pointerObject);
    // Its handler objects are settings of an interface type, which scene data does not hold: the controller
    // takes the two on its object.
    if (pointer == nullptr || !pointer->panSpeedCurve || !pointer->pointerSpeedCurve)
        Fail(14, "the pointer input controller lost its curves");
    if (ScriptOf<Brenvik::TouchBuildPointerInput>(pointerObject) == nullptr ||
        ScriptOf<Brenvik::MouseBuildPointerInput>(pointerObject) == nullptr)
        Fail(26, "the pointer input controller's object lacks the building pointer handlers");
    GameObject* camera = FindGameObjectNamed("Main Camera");
    Brenvik::GameCamera* gameCamera = ScriptOf<Brenvik::GameCamera>(camera);
    if (camera == nullptr || camera->GetTag() != 5 || gameCamera == nullptr || gameCamera->position.x != 6.0f)
        Fail(15, "the main camera lost its tag or its place");
    // The sky: a camera clearing to the sky colour, and the scene's render settings with six solid
    // sky-coloured faces on the six-sided skybox shader.
    dynamic_array<Object*> renderSettings(kMemTempAlloc);
    FindObjectsOfType(RenderSettings::GetTypeStatic(), renderSettings);
    Material* sky = nullptr;
    for (Object* settings : renderSettings)
        if (Material* material = static_cast<RenderSettings*>(settings)->GetSkyboxMaterial())
            sky = material;
    const Camera* lens = camera->QueryComponent<Camera>();
    if (lens == nullptr || lens->GetClearFlags() != kCameraClearSolidColor ||
        lens->GetBackgroundColor().r != SampleDrawing::kSky[0] / 255.0f ||
        lens->GetBackgroundColor().g != SampleDrawing::kSky[1] / 255.0f ||
        lens->GetBackgroundColor().b != SampleDrawing::kSky[2] / 255.0f)
        Fail(33, "the level's main camera does not clear to the sky colour");
    if (sky == nullptr || sky->GetShader() == nullptr || std::string(sky->GetShader()->GetName()) != "Skybox/6 Sided")
        Fail(35, "the level scene's render settings lack the six-sided sky");
    for (const char* face : {"_FrontTex", "_BackTex", "_LeftTex", "_RightTex", "_UpTex", "_DownTex"})
    {
        auto* texture = dynamic_cast<Texture2D*>(InstanceIDToObject(sky->GetTexture(FastPropertyName::ToID(face))));
        const SharedTextureData* texels = texture != nullptr ? texture->GetTextureData() : nullptr;
        if (texels == nullptr || texture->GetDataWidth() != 4 || texture->GetDataHeight() != 4 ||
            texels->GetData()[0] != SampleDrawing::kSky[0] || texels->GetData()[1] != SampleDrawing::kSky[1] ||
            texels->GetData()[2] != SampleDrawing::kSky[2] || texels->GetData()[63] != 255)
            Fail(34, "a face of the level's sky is not a 4 x 4 texture of the sky colour");
    }
    if (ScriptOf<SampleGame::RunDriver>(FindGameObjectNamed("Run Driver")) == nullptr)
        Fail(16, "no run driver");
    Brenvik::LevelObjectLoader* loader = ScriptOf<Brenvik::LevelObjectLoader>(FindGameObjectNamed("Level Object Loader"));
    Brenvik::AssetBundleManager* bundles = ScriptOf<Brenvik::AssetBundleManager>(FindGameObjectNamed("Asset Bundles"));
    if (loader == nullptr || !loader->hashTable || loader->hashTable->entries->Count() != 1 || bundles == nullptr ||
        bundles->bundleNames->Count() != 1 || (*bundles->bundleNames)[0]->ToUtf8() != "levelobjects-sample" ||
        ScriptOf<Brenvik::SceneStartSequencer>(FindGameObjectNamed("Start Sequencer")) == nullptr)
        Fail(22, "the level scene lacks its start sequencer, its bundle manager or the loader's hash table");

    // The level file: nine nodes naming the prefabs, the anchors by name.
    std::ifstream in(data + "/Raw/Levels/sample.level", std::ios::binary);
    const std::vector<char> read((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Ref<System::Array<uint8_t>> bytes = System::Array<uint8_t>::New(static_cast<int32_t>(read.size()));
    std::copy(read.begin(), read.end(), bytes->Data());
    Ref<KolvaneProtocolBuffersModel::LevelDocumentMessage> level;
    Ref<System::Collections::Generic::List<KolvaneProtocolBuffersModel::StringStringPair>> metadata;
    if (Brenvik::ModelFileCodec::Deserialize(bytes, ScriptRuntime::Out(level), ScriptRuntime::Out(metadata)) !=
            Brenvik::ModelFileResult::Ok ||
        level->Nodes->Count() != 9)
        Fail(17, "the level file does not read as nine nodes");
    const char* const expected[][2] = {{"GroundBlock", "left-ground"}, {"GroundBlock", "right-ground"},
                                       {"AnchoredJoint", "left-anchor"}, {"AnchoredJoint", "right-anchor"},
                                       {"ArrivalZone", "arrival-zone"},  {"Vehicle", "vehicle-1"}};
    for (int32_t i = 0; i < 6; ++i)
        if ((*level->Nodes)[i]->Path->ToUtf8() != expected[i][0] || (*level->Nodes)[i]->Name->ToUtf8() != expected[i][1])
            Fail(18, "a level node names another prefab or object");
    if (level->Text->ToUtf8() != "sample" || (*(*level->Nodes)[5]->Components)[0]->Name->ToUtf8() != "/Brenvik.ArrivalCandidate")
        Fail(23, "the level names no bundle or its vehicles keep no arrival number");
    if (loader->hashTable->Check(System::String::FromUtf8("sample"), Brenvik::LevelHashTable::ComputeContentHash(level, nullptr)) !=
        Brenvik::LevelHashTable::kMatches)
        Fail(24, "the hash table does not record the level's content hash");
    // The menu scene: the level list builder with its prefabs, over the sample's catalogue and texts.
    GetPersistentManagerPtr()->LoadFileCompletely("level1");
    Brenvik::LevelListBuilder* list = ScriptOf<Brenvik::LevelListBuilder>(FindGameObjectNamed("Level List"));
    GameObject* catalogue = FindGameObjectNamed("Catalogue");
    SampleGame::SampleCatalogue* sample = ScriptOf<SampleGame::SampleCatalogue>(catalogue);
    Brenvik::LocalizationService* texts = ScriptOf<Brenvik::LocalizationService>(FindGameObjectNamed("Texts"));
    if (list == nullptr || !list->groupHeaderPrefab || !list->groupHeaderParent || !list->groupTabPrefab ||
        !list->groupTabParent || !list->levelItemPrefab || ScriptOf<Brenvik::LevelCatalog>(catalogue) == nullptr ||
        sample == nullptr || !sample->levelId || sample->levelId->ToUtf8() != "sample" || texts == nullptr ||
        texts->keys->Count() != 1 || texts->texts->Count() != 1)
        Fail(25, "the menu scene lacks its list builder's prefabs, its catalogue or its texts");
    GameObject* backdrop = FindGameObjectNamed("Start Backdrop");
    const ::Canvas* menuCanvas = FindGameObjectNamed("Level List")->QueryComponent<::Canvas>();
    if (backdrop == nullptr || ScriptOf<QuarnEngine::UI::RawImage>(backdrop) == nullptr ||
        ScriptOf<QuarnEngine::UI::Shadow>(backdrop) == nullptr || backdrop->QueryComponent<::CanvasRenderer>() == nullptr ||
        backdrop->QueryComponent<RectTransform>() == nullptr || menuCanvas == nullptr ||
        menuCanvas->GetRenderMode() != CanvasRenderMode::ScreenSpaceOverlay)
        Fail(49, "the menu's level list is no overlay canvas or its level item has no raw image with a shadow");
    // The headers and each header's level items are placed by vertical groups that take the height
    // they need, under a canvas scaler on the list's canvas.
    QuarnEngine::UI::CanvasScaler* scaler = ScriptOf<QuarnEngine::UI::CanvasScaler>(FindGameObjectNamed("Level List"));
    ScriptRuntime::Ref<QuarnEngine::Transform> levelsTransform =
        list != nullptr && list->groupHeaderPrefab
            ? list->groupHeaderPrefab->get_transform()->Find(System::String::FromUtf8("Levels"))
            : ScriptRuntime::Ref<QuarnEngine::Transform>();
    GameObject* levels =
        levelsTransform ? static_cast<GameObject*>(levelsTransform->get_gameObject()->GetCachedPtr()) : nullptr;
    for (GameObject* column : {FindGameObjectNamed("Headers"), levels})
        if (column == nullptr || ScriptOf<QuarnEngine::UI::VerticalLayoutGroup>(column) == nullptr ||
            ScriptOf<QuarnEngine::UI::ContentSizeFitter>(column) == nullptr ||
            ScriptOf<QuarnEngine::UI::VerticalLayoutGroup>(column)->get_childControlHeight() ||
            ScriptOf<QuarnEngine::UI::ContentSizeFitter>(column)->get_verticalFit() !=
                QuarnEngine::UI::ContentSizeFitter::FitMode::PreferredSize)
            Fail(52, "the menu's headers or a header's levels are not placed by a vertical group that fits them");
    if (scaler == nullptr || scaler->get_uiScaleMode() != QuarnEngine::UI::CanvasScaler::ScaleMode::ScaleWithScreenSize ||
        scaler->get_referenceResolution() != (QuarnEngine::Vector2{1280.0f, 720.0f}))
        Fail(53, "the menu's canvas has no canvas scaler scaling with the screen size");
    CheckSpriteFixture();
    CheckSampleFont();
    CheckDefaultFont(data);
    CheckDefaultSkin();
    CheckBuiltinComputeShaders();
    CheckSampleAnimation(*bundle, *static_cast<GameObject*>(bundle->FindAsset("ArrivalZone", GameObject::GetTypeStatic())));
    UnloadAssetBundle(*bundle, true);
    if (capture->HasEntryContaining("corrupted") || capture->HasEntryContaining("Unable to find"))
        Fail(19, "the data logged a damaged object or a missing script");
    std::_Exit(0);
}

TEST(SampleData, ReadsBackTheManagersPrefabsMenuAndLevelScenesAndLevelFileTheBuilderWrote)
{
    EXPECT_EXIT(CheckSampleDataAndExit(), testing::ExitedWithCode(0), "");
}
} // namespace SampleLevelTests

namespace SampleRunTests
{
using namespace PlayerStartupTests;

// The sample's build script (ctest names it in QUARN_BUILD_SCRIPT).
std::string SampleBuildScript()
{
    const char* path = getenv("QUARN_BUILD_SCRIPT");
    return path != nullptr ? path : "";
}

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// The player's run of the level for at most the frames given, with the build script and options given.
ProcessResult RunLevelFor(int frames, const InstalledPlayer& player, const std::string& buildScript,
                          const std::string& options, const std::string& environment = "")
{
    return RunCommand(environment + " " + player.Command() + " -frames " +
                      std::to_string(frames) + " -buildscript '" + buildScript + "' " + options);
}

// The same for at most 3000 frames, enough for the whole level.
ProcessResult RunLevel(const InstalledPlayer& player, const std::string& buildScript, const std::string& options = "",
                       const std::string& environment = "")
{
    return RunLevelFor(3000, player, buildScript, options, environment);
}

// The sample's build script without its console lines, written into the folder. The console's one GUI
// pass puts its glyphs into the font's atlas and loads the built-in GUI skin, which a run without drawing
// never does.
std::string SampleScriptWithoutConsole(const std::string& folder)
{
    std::istringstream lines(ReadFileBytes(SampleBuildScript()));
    std::string without;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("console ", 0) != 0)
            without += line + "\n";
    const std::string path = folder + "/no-console.txt";
    WriteText(path, without);
    return path;
}

// The one summary line, or empty.
std::string SummaryLine(const std::string& output)
{
    const size_t start = output.find("Run summary: ");
    if (start == std::string::npos)
        return "";
    return output.substr(start, output.find('\n', start) - start);
}

// The run driver's "arrivals=A broken=B cost=C steps=S hash=H", or empty.
std::string OutcomeOf(const std::string& output)
{
    const std::string line = SummaryLine(output);
    const size_t start = line.find("arrivals=");
    return start == std::string::npos ? "" : line.substr(start);
}

int NumberAfter(const std::string& text, const std::string& key)
{
    const size_t at = text.find(key);
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + key.size());
}

// The frames scripts/run saves, as the README names them.
constexpr int kSavedMenuFrame = 19;
// The level scene's first frame with its objects placed, before building shows the level's controls.
constexpr int kLevelFirstFrame = 34;
constexpr int kStartFrame = 38;
constexpr int kConsoleFrame = 140;
constexpr int kBuiltFrame = 600;
constexpr int kPulseFrame = 890;
constexpr int kEndFrame = 1400;
// A frame of the menu scene, its canvas drawn with its labels, before the run's clicks leave it.
constexpr int kMenuFrame = 5;

// The saved frames by name, as scripts/run saves them.
struct SavedFrame
{
    const char* name;
    int frame;
};
constexpr SavedFrame kSavedFrames[] = {
    {"menu", kSavedMenuFrame}, {"start", kStartFrame}, {"console", kConsoleFrame},
    {"built", kBuiltFrame},    {"pulse", kPulseFrame}, {"end", kEndFrame},
};

// The six frames into the folder, with the font atlas, as player options.
std::string ScreenshotOptions(const std::string& folder)
{
    std::string options;
    for (const SavedFrame& saved : kSavedFrames)
        options += "-screenshot " + std::to_string(saved.frame) + " '" + folder + "/" + saved.name + ".png' ";
    return options + "-save-font-atlas '" + folder + "/font-atlas.png'";
}

// The built frame once more, as JPEG and TGA.
std::string OtherFormatOptions(const std::string& folder)
{
    return "-screenshot " + std::to_string(kBuiltFrame) + " '" + folder + "/built.jpg' -screenshot " +
           std::to_string(kBuiltFrame) + " '" + folder + "/built.tga'";
}

// A PNG file as libpng's reader gives it: 8-bit RGB rows, top first.
struct DecodedImage
{
    bool read = false;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgb;

    // The pixel at (x, y) from the top left as 0xRRGGBB.
    uint32_t At(int32_t x, int32_t y) const
    {
        const uint8_t* p = rgb.data() + (static_cast<size_t>(y) * width + x) * 3;
        return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
    }
};

DecodedImage DecodePng(const std::string& path)
{
    DecodedImage image;
    png_image reader{};
    reader.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&reader, path.c_str()))
        return image;
    // The file must be RGB 8-bit itself, not converted on the way.
    const bool rgb = reader.format == PNG_FORMAT_RGB;
    reader.format = PNG_FORMAT_RGB;
    image.rgb.resize(PNG_IMAGE_SIZE(reader));
    if (!png_image_finish_read(&reader, nullptr, image.rgb.data(), 0, nullptr) || !rgb)
        return image;
    image.read = true;
    image.width = static_cast<int32_t>(reader.width);
    image.height = static_cast<int32_t>(reader.height);
    return image;
}

// The whole line of the output that starts with the prefix, or empty.
std::string LineStartingWith(const std::string& output, const std::string& prefix)
{
    const size_t start = output.find("\n" + prefix);
    if (start == std::string::npos)
        return "";
    return output.substr(start + 1, output.find('\n', start + 1) - start - 1);
}

// The particle report printed before the summary, or empty.
std::string ParticleLine(const std::string& output)
{
    return LineStartingWith(output, "Particles: ");
}

// The atlas file the player named decodes to the size it printed, grey (its three channels carry the
// coverage), with glyphs in it.
void ExpectTheSavedFontAtlas(const std::string& output, const std::string& path)
{
    const std::string line = LineStartingWith(output, "Saved font atlas of Arial.ttf to " + path + " (");
    ASSERT_FALSE(line.empty()) << output;
    int width = 0, height = 0, glyphs = 0;
    ASSERT_EQ(std::sscanf(line.c_str() + line.find(" (") + 2, "%d x %d, %d glyphs", &width, &height, &glyphs), 3) << line;
    EXPECT_GT(glyphs, 20) << line;
    const DecodedImage atlas = DecodePng(path);
    ASSERT_TRUE(atlas.read) << path;
    EXPECT_EQ(atlas.width, width);
    EXPECT_EQ(atlas.height, height);
    size_t covered = 0;
    for (size_t i = 0; i + 2 < atlas.rgb.size(); i += 3)
    {
        ASSERT_TRUE(atlas.rgb[i] == atlas.rgb[i + 1] && atlas.rgb[i] == atlas.rgb[i + 2]) << "pixel " << i / 3;
        covered += atlas.rgb[i] != 0;
    }
    EXPECT_GT(covered, 100u);
}

// The label's font as the data builder makes the built-in one: DejaVu Sans at 16, one texel of padding.
constexpr const char* kLabelFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Child process: the outcome line laid out as the run driver lays out its label (size 16, 400 x 200,
// wrapped, upper left) in a font made as the data builder makes the built-in one; writes the atlas size,
// then each glyph the atlas holds: its code, size, the texel rectangle under its uv (x, top row,
// width, rows) and whether it is stored turned. 0 when written.
[[noreturn]] void WriteTheLabelGlyphsAndExit(const std::string& label, const std::string& path)
{
    if (!RunStartup(StartupStage::ObjectModel))
        std::_Exit(2);
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.m_MaxTextureSize = 16384;
    caps.m_NPOTSupport = 2;
    Texture2D* texture = Object::Produce<Texture2D>();
    texture->Reset();
    texture->InitTexture(1, 1, kTexFormatAlpha8, 0, 1, 1);
    TextRendering::Font* font = Object::Produce<TextRendering::Font>();
    font->Reset();
    font->m_FontSize = 16;
    font->SetTexture(texture);
    TextRendering::FontImpl& impl = font->GetImpl();
    impl.m_ConvertCase = TextRendering::kFontConvertCaseDynamic;
    impl.m_CharacterPadding = 1;
    impl.m_FontNames.push_back(core::string("Arial", kMemFont));
    for (char byte : ReadFileBytes(kLabelFontFile))
        impl.m_FontData.push_back(byte);
    font->AwakeFromLoad(AwakeFromLoadMode::Default);
    TextRendering::TextGenerator generator;
    TextRendering::TextGenerationParameters parameters;
    parameters.font = font;
    parameters.fontSize = 16;
    parameters.extents = Vector2f(400.0f, 200.0f);
    uint32_t errors = 0;
    ImageReference atlas;
    if (!generator.Populate(core::string(label.c_str()), parameters, errors) || !texture->GetImageReference(0, 0, atlas))
        std::_Exit(3);
    std::ofstream out(path);
    out << atlas.width << " " << atlas.height << "\n";
    const float aw = static_cast<float>(atlas.width), ah = static_cast<float>(atlas.height);
    for (const TextRendering::CharacterInfo& info : impl.m_CharacterRects)
        out << info.index + static_cast<uint32_t>(impl.m_AsciiStartOffset) << " " << info.size << " "
            << std::lround(info.uv.x * aw) << " " << std::lround((info.uv.y + info.uv.height) * ah) << " "
            << std::lround(info.uv.width * aw) << " " << std::lround(-info.uv.height * ah) << " " << info.flipped << "\n";
    out.close(); // _Exit flushes no stream
    std::_Exit(out.good() ? 0 : 4);
}

// FreeType's rendering of a glyph of the label's font at 16 pixels, unhinted, as the font renders it:
// its width, rows and tight coverage rows.
std::vector<uint8_t> FreeTypeGlyph(uint32_t code, int32_t& width, int32_t& rows)
{
    std::vector<uint8_t> bytes;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    width = rows = -1;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, kLabelFontFile, 0, &face) != 0)
        return bytes;
    FT_Set_Char_Size(face, 0, 16 * 64, 72, 72);
    if (FT_Load_Glyph(face, FT_Get_Char_Index(face, code), FT_LOAD_NO_HINTING) == 0 &&
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0)
    {
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        width = static_cast<int32_t>(bitmap.width);
        rows = static_cast<int32_t>(bitmap.rows);
        for (uint32_t j = 0; j < bitmap.rows; ++j)
            bytes.insert(bytes.end(), bitmap.buffer + j * bitmap.pitch, bitmap.buffer + j * bitmap.pitch + bitmap.width);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return bytes;
}

// The label and the glyph file of the child below, handed over in the environment: a death test's
// child runs the test again from its start, which goes straight to the child (see the test).
constexpr const char* kLabelVariable = "QUARN_SAMPLE_LABEL_CHILD_TEXT";
constexpr const char* kGlyphsVariable = "QUARN_SAMPLE_LABEL_CHILD_GLYPHS";

void LayOutTheLabelInAChild()
{
    EXPECT_EXIT(WriteTheLabelGlyphsAndExit(std::getenv(kLabelVariable), std::getenv(kGlyphsVariable)),
                testing::ExitedWithCode(0), "");
}

// For every glyph of the run's label, the saved atlas's texels under the glyph's uv are FreeType's
// bitmap of that glyph at 16 inside the blank ring of the font's padding (turned back for a glyph stored
// turned: one wider than tall goes in a quarter turn, its last column first). The file shows the atlas
// as a picture, v up: texture row r is its row (height - 1 - r). The uvs come from the same label laid
// out in a child process with the built-in font's face; its atlas holds the same glyphs in the same
// places as the player's when both asked for them alike.
void ExpectTheLabelGlyphsInTheSavedAtlas(const std::string& output, const std::string& folder, const std::string& atlasPath)
{
    const std::string outcome = LineStartingWith(output, "Run outcome: ");
    ASSERT_FALSE(outcome.empty()) << output;
    const std::string glyphsPath = folder + "/label-glyphs.txt";
    setenv(kLabelVariable, outcome.c_str(), 1);
    setenv(kGlyphsVariable, glyphsPath.c_str(), 1);
    LayOutTheLabelInAChild();
    unsetenv(kLabelVariable);
    unsetenv(kGlyphsVariable);
    std::ifstream in(glyphsPath);
    int32_t width = 0, height = 0;
    ASSERT_TRUE(in >> width >> height) << glyphsPath;
    const DecodedImage atlas = DecodePng(atlasPath);
    ASSERT_TRUE(atlas.read) << atlasPath;
    ASSERT_EQ(atlas.width, width);
    ASSERT_EQ(atlas.height, height);
    const std::string saved = LineStartingWith(output, "Saved font atlas of Arial.ttf to " + atlasPath + " (");
    size_t glyphs = 0, drawn = 0;
    uint32_t code = 0;
    int32_t size = 0, x = 0, top = 0, columns = 0, rows = 0;
    bool turned = false;
    constexpr int32_t kPadding = 1;
    while (in >> code >> size >> x >> top >> columns >> rows >> turned)
    {
        SCOPED_TRACE(testing::Message() << "character " << code);
        ++glyphs;
        EXPECT_EQ(size, 16);
        EXPECT_NE(outcome.find(static_cast<char>(code)), std::string::npos) << "a glyph the label does not use";
        int32_t expectedColumns = 0, expectedRows = 0;
        const std::vector<uint8_t> expected = FreeTypeGlyph(code, expectedColumns, expectedRows);
        ASSERT_TRUE(x >= 0 && top >= 0 && x + columns <= width && top + rows <= height);
        if (expected.empty())
            continue; // a glyph without a bitmap (the space)
        const int32_t innerColumns = columns - 2 * kPadding, innerRows = rows - 2 * kPadding;
        ASSERT_EQ(turned ? innerRows : innerColumns, expectedColumns);
        ASSERT_EQ(turned ? innerColumns : innerRows, expectedRows);
        const auto texel = [&](int32_t i, int32_t j) {
            return static_cast<uint8_t>(atlas.At(x + i, top + j) & 0xFF);
        };
        size_t ring = 0;
        for (int32_t j = 0; j < rows; ++j)
            for (int32_t i = 0; i < columns; ++i)
                if (i < kPadding || j < kPadding || i >= columns - kPadding || j >= rows - kPadding)
                    ring += texel(i, j) != 0;
        EXPECT_EQ(ring, 0u) << "the padding is blank";
        std::vector<uint8_t> region;
        for (int32_t j = 0; j < expectedRows; ++j)
            for (int32_t i = 0; i < expectedColumns; ++i)
                region.push_back(turned ? texel(kPadding + expectedRows - 1 - j, kPadding + expectedColumns - 1 - i)
                                        : texel(kPadding + i, kPadding + j));
        EXPECT_EQ(region, expected);
        ++drawn;
    }
    EXPECT_NE(saved.find(", " + std::to_string(glyphs) + " glyphs)"), std::string::npos) << saved;
    EXPECT_GT(drawn, 20u);
}

// A world point's pixel in a 1280 x 720 frame of the level's camera (perspective, 60 degrees from
// bottom to top, at (6, 1, -20) looking along +z), counted from the top left.
struct ScreenPoint
{
    int32_t x;
    int32_t y;
};

ScreenPoint Project(float x, float y, float z)
{
    const double halfHeight = (static_cast<double>(z) + 20.0) * std::tan(30.0 * 3.14159265358979 / 180.0);
    const double halfWidth = halfHeight * 1280.0 / 720.0;
    const double nx = (x - 6.0) / halfWidth;
    const double ny = (y - 1.0) / halfHeight;
    return {static_cast<int32_t>((nx + 1.0) * 640.0), static_cast<int32_t>((1.0 - ny) * 360.0)};
}

uint32_t ColourOf(SampleDrawing::DrawnKind kind)
{
    const SampleDrawing::KindLook& look = SampleDrawing::LookOf(kind);
    return static_cast<uint32_t>(look.r) << 16 | static_cast<uint32_t>(look.g) << 8 | look.b;
}

// Whether the pixel shows the kind: a lit kind within 2 per channel of its lit colour, any other exactly
// in the table's colour.
bool ShowsKind(uint32_t pixel, SampleDrawing::DrawnKind kind)
{
    if (!SampleDrawing::IsLit(kind))
        return pixel == ColourOf(kind);
    const SampleDrawing::Rgb8 lit = SampleDrawing::LitColourOf(kind);
    const int want[3] = {lit.r, lit.g, lit.b};
    for (int c = 0; c < 3; ++c)
        if (std::abs(static_cast<int>((pixel >> (16 - 8 * c)) & 0xFF) - want[c]) > 2)
            return false;
    return true;
}

// The pixels of the vehicles' chassis colour: how many, the leftmost column and the topmost row.
struct ChassisPixels
{
    int64_t count = 0;
    int32_t left = 1 << 30;
    int32_t top = 1 << 30;
};

ChassisPixels FindChassisPixels(const DecodedImage& image)
{
    ChassisPixels found;
    const uint32_t chassis = ColourOf(SampleDrawing::DrawnKind::Chassis);
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x)
            if (image.At(x, y) == chassis)
            {
                ++found.count;
                found.left = std::min(found.left, x);
                found.top = std::min(found.top, y);
            }
    return found;
}

// The TGA holds the PNG's pixels exactly (bottom row first, B, G, R); the JPEG, read by libjpeg, holds
// them within what its compression changes on the frame's flat areas and edges.
void ExpectTheOtherFormatsShowTheFrame(const std::string& folder, const DecodedImage& png)
{
    const std::string tga = ReadFileBytes(folder + "/built.tga");
    ASSERT_EQ(tga.size(), 18u + png.rgb.size());
    EXPECT_EQ(static_cast<uint8_t>(tga[16]), 24) << "frames have no alpha";
    size_t differing = 0;
    for (int32_t y = 0; y < png.height; ++y)
        for (int32_t x = 0; x < png.width; ++x)
        {
            const uint8_t* p = png.rgb.data() + (static_cast<size_t>(y) * png.width + x) * 3;
            const char* t = tga.data() + 18 + (static_cast<size_t>(png.height - 1 - y) * png.width + x) * 3;
            differing += static_cast<uint8_t>(t[0]) != p[2] || static_cast<uint8_t>(t[1]) != p[1] ||
                                 static_cast<uint8_t>(t[2]) != p[0]
                             ? 1
                             : 0;
        }
    EXPECT_EQ(differing, 0u);

    const std::string jpegBytes = ReadFileBytes(folder + "/built.jpg");
    const ImageTestFiles::DecodedJpeg jpeg =
        ImageTestFiles::ReadJpeg(std::vector<uint8_t>(jpegBytes.begin(), jpegBytes.end()));
    ASSERT_TRUE(jpeg.ok);
    ASSERT_EQ(jpeg.width, png.width);
    ASSERT_EQ(jpeg.height, png.height);
    uint64_t total = 0;
    size_t far = 0;
    for (size_t i = 0; i < png.rgb.size(); ++i)
    {
        const int difference = std::abs(static_cast<int>(jpeg.rgb[i]) - static_cast<int>(png.rgb[i]));
        total += static_cast<uint64_t>(difference);
        far += difference > 24 ? 1 : 0;
    }
    EXPECT_LE(static_cast<double>(total) / static_cast<double>(png.rgb.size()), 2.0);
    EXPECT_LE(far, png.rgb.size() / 100) << "JPEG at quality 90 keeps all but a few edge samples close";
}

// Child process: end.png loaded through LoadImage into a texture, whose pixels (ARGB32, bottom row
// first) must be the frame libpng reads; 0 when they are.
[[noreturn]] void LoadTheFrameIntoATextureAndExit(const std::string& path, const DecodedImage& frame)
{
    RunStartup(StartupStage::ObjectModel);
    const std::string bytes = ReadFileBytes(path);
    Texture2D* texture = Object::Produce<Texture2D>();
    texture->Reset();
    if (!texture->InitTexture(4, 4, kTexFormatRGB24, 0, 1, -1) ||
        !LoadImageIntoTexture2D(*texture, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), false, false))
        std::_Exit(2);
    ImageReference image;
    if (texture->GetTextureFormat() != kTexFormatARGB32 || !texture->GetImageReference(0, 0, image) ||
        image.width != frame.width || image.height != frame.height)
        std::_Exit(3);
    for (int32_t y = 0; y < frame.height; ++y)
        for (int32_t x = 0; x < frame.width; ++x)
        {
            const uint8_t* stored = image.data + static_cast<ptrdiff_t>(frame.height - 1 - y) * image.rowPitch + x * 4;
            const uint32_t rgb = static_cast<uint32_t>(stored[1]) << 16 | static_cast<uint32_t>(stored[2]) << 8 | stored[3];
            if (stored[0] != 255 || rgb != frame.At(x, y))
                std::_Exit(4);
        }
    std::_Exit(0);
}

// Every line a clean run of the sample prints, as a pattern of the whole line (the GL extension list
// aside): the README's summary and what it explains. A warning or error of the engine or the game
// matches none, nor does a line reporting a fault that is not one.
struct AllowedLine
{
    const char* what;
    const char* pattern;
};
const AllowedLine kAllowedRunLines[] = {
    // The start-up report, in its order.
    {"the build", R"(Built from '.*' branch, Version '.*', Build type '\w+', Scripting Backend '\w+')"},
    {"the foundation", R"(Quarn player: engine foundation started\.)"},
    {"the boot configuration", R"(Boot configuration: .*, \d+ keys)"},
    {"a boot configuration key", R"(  "[^"]+"( = "[^"]*"(, "[^"]*")*)?)"},
    {"the command line",
     R"(Command line: batch mode (yes|no), headless (yes|no), no graphics (yes|no), interactive session (yes|no))"},
    {"the stack trace settings", R"(Stack traces:( \w+=\w+( \(forced\))?)+)"},
    {"the allocators", R"(Allocators:( \w+)+)"},
    {"the script modules", R"(-> registered mono modules (0x)?[0-9a-f]+)"},
    {"an application event",
     R"(-> application(DidFinishLaunching|DidBecomeActive|WillResignActive|DidEnterBackground|WillTerminate)\(\))"},
    {"the engine's start",
     R"(Engine started \(graphics follow at the first activation\): \d+ classes registered, \d+ job workers, data folder .+)"},
    {"the 3D physics kit's start", R"(PVD is available in this build of Quarn\.)"},
    {"the graphics API", R"(Rendering API: OpenGL ES \d)"},
    {"the device client", R"(GfxDevice: creating device client; threaded=[01])"},
    {"the GL renderer", R"((Renderer|Vendor|Version|GLES): +.+)"},
    {"the GL device",
     R"(OPENGL LOG: Creating OpenGL ES [0-9.]+ graphics device ; Context level  <OpenGL ES [0-9.]+> ; Context handle -?\d+)"},
    {"the graphics device", R"(Graphics device: OpenGL ES \d, threading mode [012])"},
    {"the graphics capabilities", R"(Graphics capabilities: renderer \d+ .*)"},
    {"the engine version", R"(Initialize engine version: .+)"},
    // Scene loads and the unloads after them.
    {"an unload's time", R"(UnloadTime: [0-9.]+ ms)"},
    {"unloaded files", R"(Unloading \d+ Unused Serialized files \(Serialized files now loaded: \d+\))"},
    {"unloaded assets", R"(Unloading \d+ unused Assets to reduce memory usage\. Loaded Objects now: \d+\.)"},
    {"the unload's steps",
     R"(Total: [0-9.]+ ms \(FindLiveObjects: [0-9.]+ ms CreateObjectMapping: [0-9.]+ ms MarkObjects: [0-9.]+ ms  DeleteObjects: [0-9.]+ ms\))"},
    {"the first scene", R"(First scene loaded: "\w+" \(\w+\), \d+ root game objects)"},
    {"the active scene", R"(Active scene: "\w+" \(\w+\), \d+ root game objects)"},
    // The game's log lines: each is followed by its script's stack, a line of one blank, the source
    // line of the script log call and an empty line.
    {"the save data", R"(Save data: (no save file yet, writing a new one|quitting, saving))"},
    {"the boot scene loader", R"(Loading the main scene "\w+")"},
    {"the build script", R"(Build script: .+, \d+ steps)"},
    {"the fetched level", R"(Run driver: fetched \S+ \(final address \S+\): HTTP \d+, \d+ bytes)"},
    {"an asset bundle taken up", R"(\[[0-9.]+\] Asset bundles: (taking up|loading) [\w-]+)"},
    {"an asset bundle loaded", R"(\[[0-9.]+\] Asset bundles: [\w-]+ (loaded|names no variant))"},
    {"the level layout", R"(Level layout: "\w+" already loaded)"},
    {"a fetched level's layout, waited for", R"(Level layout: [0-9.]+ s, (loading "\w+"|"\w+" loaded))"},
    {"the level objects", R"(Level objects: (loading began|loaded) at [0-9.]+ s)"},
    {"the run driver",
     R"(Run driver: (the level scene started, its start sequence done|attempt \d+ of the level "\w+" recorded in the save data))"},
    {"the tracker's registration of a back end", R"(Tracker: back end "\w+" is active, initialising it)"},
    {"a tracker back end's start", R"(Tracker back end "\w+" initialised)"},
    {"the engine analytics back end without online-services settings",
     R"(Tracker back end "QuarnAnalyticsTracker" could not be initialised)"},
    {"the GameAnalytics back end's start", R"(GATracker: started, error tracking level \w+)"},
    {"the engine analytics back end's session", R"(QuarnAnalyticsTracker: session started as \w+)"},
    {"an inactive tracker back end", R"(Tracker: back end "\w+" is inactive)"},
    {"the developer console's wake", R"(Quality level: .+)"},
    {"a build script's console call", R"(Console: \w+\.\w+\(.*\) = .*)"},
    {"the run's outcome", R"(Run outcome: \d+ of \d+ vehicles arrived after \d+ steps; .+)"},
    {"the run's outcome reported to the engine's analytics", R"(Run driver: reported the outcome \(analytics result \d+\))"},
    {"the outcome's label", R"(Run outcome label: \d+ characters on \d+ lines, \d+ x \d+)"},
    {"a script stack frame", R"([A-Z]\w*(\.\w+)*:\w+\(.*\))"},
    {"the blank line after a stack", " "},
    {"a script log call", R"(\(Filename: \./Runtime/Export/Debug/Debug\.bindings Line: \d+\))"},
    {"an empty line", ""},
    // The saved frames, the summary and the shut-down.
    {"a saved frame", R"(Saved frame \d+ to .+\.(png|jpg|tga) \(\d+ x \d+\))"},
    {"the saved font atlas", R"(Saved font atlas of Arial\.ttf to .+\.png \(\d+ x \d+, \d+ glyphs\))"},
    {"the particle report", R"(Particles: \d+ systems \(\d+ playing\), \d+ alive, hash [0-9a-f]{16})"},
    {"the sound file", R"(Audio: wrote .+\.wav \(\d+ samples, 48000 Hz, 2 channels\))"},
    {"the summary", R"(Run summary: \d+ frames, .+)"},
    {"the quit", R"(Quit flag after frame \d+: shutting the player down)"},
    {"the threaded device's hand-overs", R"(Graphics device client hand-overs: (\w+( \w+)* \d+, )+other \d+)"},
    {"the frames run", R"(Frames run: \d+ \(stepped\))"},
};

// The GL driver's extension names, one line of some thousand characters: read word by word, as a
// pattern would take a recursion level a character.
bool IsExtensionList(const std::string& line)
{
    std::istringstream words(line);
    std::string word;
    size_t count = 0;
    while (words >> word)
    {
        if (word.rfind("GL_", 0) != 0)
            return false;
        ++count;
    }
    return count > 0 && line.find("  ") == std::string::npos;
}

// Each line of the output that no allowed pattern matches fails the test, named with its number.
void ExpectOnlyAllowedLines(const std::string& output)
{
    static const std::vector<std::regex> patterns = []
    {
        std::vector<std::regex> made;
        for (const AllowedLine& allowed : kAllowedRunLines)
            made.emplace_back(allowed.pattern);
        return made;
    }();
    std::istringstream lines(output);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number)
    {
        const bool allowed = IsExtensionList(line) ||
                             std::any_of(patterns.begin(), patterns.end(),
                                         [&](const std::regex& pattern) { return std::regex_match(line, pattern); });
        EXPECT_TRUE(allowed) << "line " << number << " is not a line of a clean run: " << line;
    }
}

// The run's sound as the kit writes it: 48000 Hz, 2 channels, 16-bit PCM, mixed in blocks of 1024
// samples; a stepped frame is 0.02 s, 960 samples.
constexpr uint32_t kAudioRate = 48000;
constexpr uint32_t kAudioBlock = 1024;
constexpr uint32_t kSamplesPerFrame = 960;
// A sound the sample makes peaks far above this (a sixth of full scale and more); a decaying tail
// falls below it.
constexpr int kSoundFloor = 300;

struct WavFile
{
    bool read = false;
    std::string header; // the first 44 bytes
    std::vector<int16_t> samples; // interleaved
    size_t fileSize = 0;
    uint32_t Field(size_t at, int bytes) const
    {
        uint32_t value = 0;
        for (int i = bytes - 1; i >= 0; --i)
            value = (value << 8) | static_cast<uint8_t>(header[at + static_cast<size_t>(i)]);
        return value;
    }
    size_t Frames() const { return samples.size() / 2; }
};

WavFile ReadWav(const std::string& path)
{
    WavFile wav;
    const std::string bytes = ReadFileBytes(path);
    if (bytes.size() < 44)
        return wav;
    wav.fileSize = bytes.size();
    wav.header = bytes.substr(0, 44);
    wav.samples.resize((bytes.size() - 44) / 2);
    std::memcpy(wav.samples.data(), bytes.data() + 44, wav.samples.size() * 2);
    wav.read = true;
    return wav;
}

// The samples a run of that many frames mixes: every frame's, up to whole blocks.
size_t ExpectedAudioFrames(int64_t frames)
{
    const size_t samples = static_cast<size_t>(frames) * kSamplesPerFrame;
    return (samples + kAudioBlock - 1) / kAudioBlock * kAudioBlock;
}

// The header the kit writes and the length rule.
void ExpectWavHeaderAndLength(const WavFile& wav, int64_t frames)
{
    ASSERT_TRUE(wav.read);
    EXPECT_EQ(wav.header.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.header.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(wav.Field(16, 4), 16u) << "the format chunk's size";
    EXPECT_EQ(wav.Field(20, 2), 1u) << "PCM";
    EXPECT_EQ(wav.Field(22, 2), 2u) << "channels";
    EXPECT_EQ(wav.Field(24, 4), kAudioRate);
    EXPECT_EQ(wav.Field(28, 4), kAudioRate * 4) << "bytes a second";
    EXPECT_EQ(wav.Field(32, 2), 4u) << "bytes a frame";
    EXPECT_EQ(wav.Field(34, 2), 16u) << "bits";
    EXPECT_EQ(wav.header.substr(36, 4), "data");
    EXPECT_EQ(wav.Field(40, 4), wav.fileSize - 44) << "the final data size";
    EXPECT_EQ(wav.Field(4, 4), wav.fileSize - 8) << "the final RIFF size";
    EXPECT_EQ(wav.Frames(), ExpectedAudioFrames(frames)) << frames << " frames";
}

// The loudest left sample of each block.
std::vector<int> BlockPeaks(const WavFile& wav)
{
    std::vector<int> peaks;
    for (size_t start = 0; start < wav.Frames(); start += kAudioBlock)
    {
        int peak = 0;
        for (size_t i = start; i < std::min(wav.Frames(), start + kAudioBlock); ++i)
            peak = std::max(peak, std::abs(static_cast<int>(wav.samples[2 * i])));
        peaks.push_back(peak);
    }
    return peaks;
}

// The blocks where a sound starts: a sound starts at a block's start (a play reaches the mixer with the
// next block) and rises to its peak within 5 ms, so its block is loud and at least twice the one before.
std::vector<size_t> OnsetBlocks(const WavFile& wav)
{
    const std::vector<int> peaks = BlockPeaks(wav);
    std::vector<size_t> onsets;
    for (size_t i = 0; i < peaks.size(); ++i)
        if (peaks[i] > kSoundFloor && peaks[i] > 2 * (i > 0 ? peaks[i - 1] : 0))
            onsets.push_back(i);
    return onsets;
}

// The block in which a stepped frame (counted from 1) ends.
size_t BlockOfFrame(int64_t frame)
{
    return static_cast<size_t>(frame) * kSamplesPerFrame / kAudioBlock;
}

// The README's account of the run's sound, its white space as one space: the times it gives for the first
// and the last link's tone and for each vehicle's chirp, in seconds. Empty times when a sentence is missing.
struct ReadmeSoundTimes
{
    double firstLink = -1.0;
    double lastLink = -1.0;
    std::vector<double> arrivals;
};

ReadmeSoundTimes ReadTheReadmesSoundTimes()
{
    const std::filesystem::path readme = std::filesystem::path(SampleBuildScript()).parent_path() / "../../README.md";
    const std::string text = std::regex_replace(ReadFileBytes(readme.string()), std::regex(R"(\s+)"), " ");
    ReadmeSoundTimes times;
    std::smatch links, arrivals;
    if (std::regex_search(text, links, std::regex(R"(each of the eleven links the drags place \(from ([0-9.]+) s, [^)]*to ([0-9.]+) s\))")))
    {
        times.firstLink = std::stod(links[1].str());
        times.lastLink = std::stod(links[2].str());
    }
    if (std::regex_search(text, arrivals, std::regex(R"(each vehicle reaching the goal \(at ([0-9., and]+) s[:)])")))
    {
        const std::string list = arrivals[1].str();
        const std::regex number(R"([0-9]+\.[0-9]+)");
        for (std::sregex_iterator at(list.begin(), list.end(), number), end; at != end; ++at)
            times.arrivals.push_back(std::stod(at->str()));
    }
    return times;
}

// The README gives the times at which the file's sounds start, to the hundredth of a second: each sound
// starts with the block after the frame that played it, so its onset block's first sample is its time.
void ExpectTheReadmesSoundTimes(const WavFile& wav)
{
    const ReadmeSoundTimes readme = ReadTheReadmesSoundTimes();
    std::vector<double> onsets;
    for (size_t block : OnsetBlocks(wav))
        onsets.push_back(static_cast<double>(block * kAudioBlock) / kAudioRate);
    ASSERT_EQ(onsets.size(), 15u) << "eleven links and four arrivals";
    constexpr double kHalfHundredth = 0.005;
    EXPECT_NEAR(readme.firstLink, onsets[0], kHalfHundredth) << "the first link's tone";
    EXPECT_NEAR(readme.lastLink, onsets[10], kHalfHundredth) << "the last link's tone";
    ASSERT_EQ(readme.arrivals.size(), 4u) << "a time for each vehicle";
    for (size_t i = 0; i < readme.arrivals.size(); ++i)
        EXPECT_NEAR(readme.arrivals[i], onsets[11 + i], kHalfHundredth) << "arrival " << i + 1;
}

// The whole sample run's sound: the header and length rule; nothing while the scenes load and the
// level's objects are placed; the links placed while the bridge is built; then the four vehicles'
// goal sounds, one an arrival; loud enough, never at full scale.
void ExpectTheSampleRunsSound(const std::string& path, int64_t frames)
{
    SCOPED_TRACE(path);
    const WavFile wav = ReadWav(path);
    ExpectWavHeaderAndLength(wav, frames);
    if (!wav.read)
        return;
    const std::vector<size_t> onsets = OnsetBlocks(wav);
    ASSERT_FALSE(onsets.empty());
    size_t firstSound = 0;
    while (firstSound < wav.samples.size() && wav.samples[firstSound] == 0)
        ++firstSound;
    EXPECT_GE(firstSound / 2, static_cast<size_t>(kStartFrame) * kSamplesPerFrame) << "the load frames play nothing";
    EXPECT_EQ(firstSound / 2, onsets.front() * kAudioBlock) << "the first sound starts at its block";
    const size_t building = static_cast<size_t>(std::count_if(onsets.begin(), onsets.end(),
                                                              [](size_t block) { return block < BlockOfFrame(kBuiltFrame); }));
    EXPECT_EQ(building, 11u) << "the links the build script's drags place";
    EXPECT_EQ(onsets.size() - building, 4u) << "a goal sound for each vehicle";
    int loudest = 0;
    for (int16_t sample : wav.samples)
        loudest = std::max(loudest, std::abs(static_cast<int>(sample)));
    EXPECT_GT(loudest, 3000) << "above the floor";
    EXPECT_LT(loudest, 32767) << "no sample at full scale";
    ExpectTheReadmesSoundTimes(wav);
}

// The lines of a record (one JSON object each: the GameAnalytics SDK fake's unless another file is named) a
// run of the player wrote in its Documents folder that contain the text.
std::vector<std::string> AnalyticsRecordLines(const InstalledPlayer& player, const std::string& text,
                                              const char* record = "GameAnalytics/events.jsonl")
{
    std::istringstream lines(ReadFileBytes(PlayerHome(player.program) + "/data/quarn3d/Documents/" + record));
    std::vector<std::string> found;
    for (std::string line; std::getline(lines, line);)
        if (line.find(text) != std::string::npos)
            found.push_back(line);
    return found;
}

class SampleRun : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(SampleBuildScript().empty()) << "QUARN_BUILD_SCRIPT does not name the sample's build script";
        ASSERT_TRUE(m_Player.Install(PlayerData::Built));
    }

    InstalledPlayer m_Player;
};

TEST_F(SampleRun, FromTheMenuBuildsTheBridgeFromTheScriptAndCarriesTheFourVehiclesAcross)
{
    const ProcessResult result = RunLevel(m_Player, SampleBuildScript());

    EXPECT_EQ(result.exitCode, 0) << result.output;
    const std::string outcome = OutcomeOf(result.output);
    ASSERT_FALSE(outcome.empty()) << result.output;
    EXPECT_EQ(NumberAfter(outcome, "arrivals="), 4) << outcome;
    EXPECT_EQ(NumberAfter(outcome, "broken="), 0) << outcome;
    EXPECT_GT(NumberAfter(outcome, "cost="), 0) << outcome;
    EXPECT_EQ(NumberAfter(outcome, "steps="), 1500) << outcome;
    EXPECT_NE(outcome.find(" hash="), std::string::npos) << outcome;
    EXPECT_NE(SummaryLine(result.output).find(", 0 errors, graphics threading mode "), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("Run outcome: 4 of 4 vehicles arrived after 1500 steps"), std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("\nConsole: RunDriver.JointPosition(left-anchor) = (0.0, 0.0)\n"), std::string::npos)
        << "the script's console line\n" << result.output;
    // The road there: the menu first, its clicks load the level scene, whose loader rebuilds the objects.
    const size_t menu = result.output.find("Active scene: \"Main\" (level1)");
    const size_t loaded = result.output.find("Level objects: loaded at");
    const size_t started = result.output.find("Run driver: the level scene started, its start sequence done");
    ASSERT_NE(menu, std::string::npos) << result.output;
    ASSERT_NE(loaded, std::string::npos) << result.output;
    ASSERT_NE(started, std::string::npos) << result.output;
    EXPECT_LT(menu, loaded);
    EXPECT_LT(loaded, started);
    // The 3D physics kit starts once, with the physics manager's class, before any scene loads.
    const char* const kitStart = "PVD is available in this build of Quarn.";
    const size_t kit = result.output.find(kitStart);
    ASSERT_NE(kit, std::string::npos) << result.output;
    EXPECT_EQ(result.output.find(kitStart, kit + 1), std::string::npos) << result.output;
    EXPECT_LT(kit, menu);
    ExpectOnlyAllowedLines(result.output);
    // The tracker started its GameAnalytics back end in the boot scene: the SDK's record holds the start
    // with the sample's game key, the session it opened, and no error.
    const std::vector<std::string> starts = AnalyticsRecordLines(m_Player, "\"kind\":\"initialize\"");
    ASSERT_EQ(starts.size(), 1u) << result.output;
    EXPECT_NE(starts[0].find("\"gameKey\":\"sample-game-key\""), std::string::npos) << starts[0];
    EXPECT_EQ(AnalyticsRecordLines(m_Player, "sample-secret-key").size(), 0u);
    EXPECT_EQ(AnalyticsRecordLines(m_Player, "{\"kind\":\"session_start\",\"session\":1}").size(), 1u);
    EXPECT_EQ(AnalyticsRecordLines(m_Player, "\"kind\":\"error\"").size(), 0u);
    // The sample's data has no online-services settings: the engine's analytics is off, so its tracker back
    // end does not start, the run driver's report goes nowhere and the service stores nothing.
    EXPECT_NE(result.output.find("Tracker back end \"QuarnAnalyticsTracker\" could not be initialised"), std::string::npos)
        << result.output;
    EXPECT_EQ(result.output.find("Run driver: reported the outcome"), std::string::npos) << result.output;
    struct stat archive;
    EXPECT_NE(stat((PlayerHome(m_Player.program) + "/data/quarn3d/Documents/Quarn").c_str(), &archive), 0)
        << "no analytics archive";
    EXPECT_NE(result.output.find("Tracker: back end \"FlurryTracker\" is inactive"), std::string::npos) << result.output;
}

// The event types of the collector's uploads, in order, from a request on ("analytics." and ".v1" cut).
std::vector<std::string> UploadedTypes(const std::vector<LoopbackRequest>& requests, size_t from = 0)
{
    std::vector<std::string> types;
    const std::regex type("\"type\":\"analytics\\.([A-Za-z]+)\\.v1\"");
    for (size_t i = from; i < requests.size(); ++i)
    {
        if (requests[i].path != "/events")
            continue;
        for (std::sregex_iterator at(requests[i].body.begin(), requests[i].body.end(), type), end; at != end; ++at)
            types.push_back((*at)[1].str());
    }
    return types;
}

// The types without the service's own statistics and heartbeats, which follow the dispatcher's timing.
std::vector<std::string> WithoutTimedEvents(std::vector<std::string> types)
{
    std::erase_if(types, [](const std::string& type) { return type == "dispatcherStats" || type == "appRunning"; });
    return types;
}

TEST_F(SampleRun, WithConnectSettingsTheRunsReportReachesTheLoopbackCollector)
{
    const ProcessResult plain = RunLevel(m_Player, SampleBuildScript());
    ASSERT_EQ(plain.exitCode, 0) << plain.output;
    LoopbackServer collector({{"/config", 200, {}, "{}"}, {"/events", 200, {}, ""}});
    InstalledPlayer player;
    ASSERT_TRUE(player.Install(PlayerData::Built, "-connect-url " + collector.Url("")));

    const ProcessResult result = RunLevel(player, SampleBuildScript());
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(SummaryLine(result.output), SummaryLine(plain.output)) << "the run itself is the same";
    EXPECT_NE(result.output.find("Run driver: reported the outcome (analytics result 0)"), std::string::npos)
        << result.output;
    ExpectOnlyAllowedLines(result.output);
    const std::vector<LoopbackRequest> requests = collector.GetRequests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].path, "/config");
    EXPECT_EQ(requests[0].method, "POST");
    for (const char* member : {"\"appid\":", "\"userid\":", "\"sessionid\":", "\"platform\":\"iPhonePlayer\""})
        EXPECT_NE(requests[0].body.find(member), std::string::npos) << member << " in " << requests[0].body;
    EXPECT_EQ(std::count_if(requests.begin(), requests.end(), [](const LoopbackRequest& r) { return r.path == "/config"; }), 1);
    EXPECT_EQ(WithoutTimedEvents(UploadedTypes(requests)),
              (std::vector<std::string>{"appStart", "appInstall", "deviceInfo", "custom", "appStop"}));
    std::string uploads;
    for (const LoopbackRequest& request : requests)
        uploads += request.body;
    const std::string outcome = OutcomeOf(result.output);
    const std::string hash = std::to_string(std::stoull(outcome.substr(outcome.find("hash=") + 5, 16), nullptr, 16));
    EXPECT_NE(uploads.find("\"custom_params\":{\"arrivals\":4,\"broken\":0,\"cost\":" +
                           std::to_string(NumberAfter(outcome, "cost=")) + ",\"hash\":" + hash + "}"),
              std::string::npos)
        << uploads;
    EXPECT_NE(uploads.find("\"name\":\"run_outcome\""), std::string::npos) << uploads;
    // The start-up handed the build settings' version to the device description.
    EXPECT_NE(uploads.find("\"app_build_ver\":\"5.0.0a1\""), std::string::npos) << uploads;

    // The later runs here check only what was sent, which drawing leaves alone: without it a run costs a
    // fifth as much.
    const size_t before = collector.GetRequests().size();
    ASSERT_EQ(RunLevel(player, SampleBuildScript(), "-nographics").exitCode, 0);
    EXPECT_EQ(WithoutTimedEvents(UploadedTypes(collector.GetRequests(), before)),
              (std::vector<std::string>{"appStart", "custom", "appStop"}))
        << "the second launch of the same build";
}

TEST_F(SampleRun, ARunWithTheCollectorDownKeepsItsReportForTheNextRun)
{
    // Without drawing, as above.
    const uint16_t port = LoopbackServer::FindClosedPort();
    InstalledPlayer player;
    ASSERT_TRUE(player.Install(PlayerData::Built, "-connect-url http://127.0.0.1:" + std::to_string(port)));
    ASSERT_EQ(RunLevel(player, SampleBuildScript(), "-nographics").exitCode, 0);
    LoopbackServer collector({{"/config", 200, {}, "{}"}, {"/events", 200, {}, ""}}, nullptr, port);
    const ProcessResult result = RunLevel(player, SampleBuildScript(), "-nographics");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(WithoutTimedEvents(UploadedTypes(collector.GetRequests())),
              (std::vector<std::string>{"appStart", "appInstall", "deviceInfo", "custom", "appStop", "appStart", "custom",
                                        "appStop"}))
        << "the first run's containers first";
}

// Whether a pixel is within 1 per channel of a colour given as 0 to 1 per channel, scaled by a tint.
bool NearColour(uint32_t pixel, const float (&colour)[4], float tint = 1.0f)
{
    for (int c = 0; c < 3; ++c)
    {
        const int want = static_cast<int>(std::lround(colour[c] * tint * 255.0f));
        if (std::abs(static_cast<int>((pixel >> (16 - 8 * c)) & 0xFF) - want) > 1)
            return false;
    }
    return true;
}

// The white (label glyph) pixels of a rectangle given by its centre and size in screen pixels from the
// top left, as a mask row by row.
std::vector<bool> WhitePixels(const DecodedImage& image, int32_t x, int32_t y, int32_t width, int32_t height)
{
    std::vector<bool> mask;
    for (int32_t row = y - height / 2; row < y + height / 2; ++row)
        for (int32_t column = x - width / 2; column < x + width / 2; ++column)
            mask.push_back(image.At(column, row) == 0xFFFFFF);
    return mask;
}

size_t CountSet(const std::vector<bool>& mask)
{
    return static_cast<size_t>(std::count(mask.begin(), mask.end(), true));
}

size_t CountMarkerPixels(const DecodedImage& image)
{
    size_t count = 0;
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x)
            count += ShowsKind(image.At(x, y), SampleDrawing::DrawnKind::Marker);
    return count;
}

// The frame the developer console shows in: its dark panel left of its column of buttons, its inspected
// script's header bar holding dark text, and under the log's bar its open block: a light line of text
// for each entry, from the console's start to the run driver's call and its answer.
void ExpectTheConsoleFrame(const std::string& path)
{
    const DecodedImage console = DecodePng(path);
    ASSERT_TRUE(console.read) << path;
    constexpr uint32_t kConsolePanel = 0x333333, kConsoleBar = 0x808080;
    EXPECT_EQ(console.At(500, 300), kConsolePanel);
    EXPECT_EQ(console.At(600, 20), kConsoleBar);
    EXPECT_EQ(console.At(600, 52), kConsoleBar) << "the log's bar";
    size_t text = 0;
    for (int32_t x = 4; x < 400; ++x)
        for (int32_t y = 12; y < 28; ++y)
            text += (console.At(x, y) & 0xFF) < 0x50;
    EXPECT_GT(text, 100u) << "the header's text \"[+] SampleGame.RunDriver\"";
    // The log's lines: runs of pixel rows below its bar with light text on the panel.
    int lines = 0;
    bool inLine = false;
    for (int32_t y = 62; y < 700; ++y)
    {
        bool lit = false;
        for (int32_t x = 4; x < 1100 && !lit; ++x)
            lit = (console.At(x, y) & 0xFF) > 0x80;
        lines += lit && !inLine;
        inLine = lit;
    }
    EXPECT_GE(lines, 3) << "the open log: the console's start, its quality level, ..., the call";
}

// What the saved files show besides the level's world (its probes are the caller's): the menu with
// its labels, the selected level's check mark and the start button under the finger's pressed tint;
// the level's controls with their labels, start and undo
// while building, pause and back to building once the run goes on; the marker swollen mid-pulse.
void ExpectTheSavedFramesShowTheGame(const std::string& folder)
{
    const DecodedImage menu = DecodePng(folder + "/menu.png");
    const DecodedImage start = DecodePng(folder + "/start.png");
    const DecodedImage built = DecodePng(folder + "/built.png");
    const DecodedImage pulse = DecodePng(folder + "/pulse.png");
    const DecodedImage end = DecodePng(folder + "/end.png");
    ASSERT_TRUE(menu.read && start.read && built.read && pulse.read && end.read);

    // The level item lies at the screen's centre: the toggle 150 pixels left of it with its check mark
    // below, the start button 40 left, the level's label 100 right.
    EXPECT_TRUE(NearColour(menu.At(490, 360 - static_cast<int32_t>(kCheckmarkY)), kCheckmarkColor))
        << "the selected level's check mark: " << std::hex << menu.At(490, 360 - static_cast<int32_t>(kCheckmarkY));
    EXPECT_TRUE(NearColour(menu.At(555, 345), kStartColor, 200.0f / 255.0f))
        << "the start button under the finger, in its pressed tint: " << std::hex << menu.At(555, 345);
    EXPECT_GT(CountSet(WhitePixels(menu, 740, 360, 140, 40)), 100u) << "the level's label \"01 The Gap\"";
    EXPECT_GT(CountSet(WhitePixels(menu, 600, 360, 90, 36)), 50u) << "the start button's label";

    // The controls' row: the right button's and the left one's label glyphs on the buttons' colour.
    using namespace SampleLevelControls;
    const int32_t right = 640 + static_cast<int32_t>(kRightX), left = 640 + static_cast<int32_t>(kLeftX);
    const int32_t row = 360 - static_cast<int32_t>(kRowY);
    const int32_t width = static_cast<int32_t>(kButtonWidth), height = static_cast<int32_t>(kButtonHeight);
    for (const DecodedImage* frame : {&start, &built, &pulse, &end})
        for (int32_t x : {right, left})
        {
            EXPECT_TRUE(NearColour(frame->At(x - width / 2 + 4, row), kButtonColor)) << std::hex << frame->At(x - width / 2 + 4, row);
            EXPECT_GT(CountSet(WhitePixels(*frame, x, row, width, height)), 50u) << "a label on the button at " << x;
        }
    // Start and undo before the run, pause and back to building after: other labels, the same ones on
    // every frame of the run.
    const std::vector<bool> startLabel = WhitePixels(start, right, row, width, height);
    const std::vector<bool> pauseLabel = WhitePixels(built, right, row, width, height);
    EXPECT_NE(startLabel, pauseLabel) << "\"Start\" gave way to \"Pause\"";
    EXPECT_NE(WhitePixels(start, left, row, width, height), WhitePixels(built, left, row, width, height))
        << "\"Undo\" gave way to \"Build\"";
    EXPECT_EQ(WhitePixels(pulse, right, row, width, height), pauseLabel);
    EXPECT_EQ(WhitePixels(end, right, row, width, height), pauseLabel);

    // At the height of its first pulse the marker covers about 1.25 x 1.25 its area at rest.
    const size_t rest = CountMarkerPixels(start), swollen = CountMarkerPixels(pulse);
    EXPECT_GT(rest, 1000u);
    EXPECT_GT(swollen, rest * 14 / 10) << "at rest " << rest;
}

// The player's exit meets its own threads gone: the leak check at the exit stops every thread still
// listed and reads its stack, and a thread caught running, or on its way out, made its tracer fault.
// Under AddressSanitizer the check names each thread it stops; the run draws on llvmpipe's
// threads, mixes its sound on the audio kit's and runs jobs on a worker, as the sample's runs do.
TEST_F(SampleRun, ExitLeavesTheLeakCheckTheMainThreadAlone)
{
#if !defined(QUARN_ADDRESS_SANITIZER)
    GTEST_SKIP() << "the leak check names the threads it stops only under AddressSanitizer";
#else
    const char* inherited = std::getenv("LSAN_OPTIONS");
    const std::string leakOptions = std::string("log_threads=1") + (inherited != nullptr && inherited[0] != 0 ? ":" : "") +
                                    (inherited != nullptr ? inherited : "");
    const std::string sound = m_Player.folder + "/exit-sound.wav";
    const ProcessResult result = RunLevelFor(kStartFrame + 20, m_Player, SampleBuildScript(),
                                             "-job-worker-count 1 -audio-wav '" + sound + "'",
                                             "LP_NUM_THREADS=1 LSAN_OPTIONS='" + leakOptions + "'");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    ASSERT_NE(result.output.find("Audio: wrote " + sound), std::string::npos) << result.output;
    size_t stopped = 0;
    for (size_t at = result.output.find("Processing thread "); at != std::string::npos;
         at = result.output.find("Processing thread ", at + 1))
        ++stopped;
    EXPECT_EQ(stopped, 1u) << result.output.substr(result.output.find("-> applicationWillTerminate()"));
#endif
}

TEST_F(SampleRun, PrintsTheSameSummaryLineOnEveryRunAndForOneOrSevenJobWorkers)
{
    if (std::getenv(kLabelVariable) != nullptr)
        return LayOutTheLabelInAChild(); // the death test's child of the label check below
    struct Case
    {
        const char* what;
        const char* first;
        const char* second;
        const char* firstEnvironment;
        const char* secondEnvironment;
        bool framesBoth; // both runs save the three frames; else only the first
    };
    const Case cases[] = {
        // Drawing and saving frames leave the simulation alone: a run saving frames, one on the null device.
        {"a run saving frames and one under -nographics", "", "-nographics", "LP_NUM_THREADS=4", "", false},
        // A guard: nothing on the simulation path, nor in the frames, may depend on how the job queue
        // or llvmpipe's threads are sized.
        {"one and seven job workers, llvmpipe on one and four threads", "-job-worker-count 1", "-job-worker-count 7",
         "LP_NUM_THREADS=1", "LP_NUM_THREADS=4", true},
    };
    // The runs leave the console closed: one under -nographics has no GUI pass, and the label's glyphs
    // are then the atlas's only ones.
    const std::string script = SampleScriptWithoutConsole(m_Player.folder);
    std::vector<std::string> frameFolders;
    std::vector<std::string> soundFiles;
    int64_t runFrames = 0;
    std::string particles;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string firstFrames = m_Player.folder + "/frames-" + std::to_string(frameFolders.size());
        frameFolders.push_back(firstFrames);
        ASSERT_EQ(mkdir(firstFrames.c_str(), 0755), 0);
        std::string secondFrames;
        if (c.framesBoth)
        {
            secondFrames = m_Player.folder + "/frames-" + std::to_string(frameFolders.size());
            frameFolders.push_back(secondFrames);
            ASSERT_EQ(mkdir(secondFrames.c_str(), 0755), 0);
        }
        // The first run also writes the built frame as JPEG and TGA beside its PNG. Every run but the one
        // under -nographics writes its sound too.
        const std::string otherFormats = frameFolders.size() == 1 ? " " + OtherFormatOptions(firstFrames) : "";
        const std::string firstSound = firstFrames + "/sound.wav";
        const std::string secondSound = c.framesBoth ? secondFrames + "/sound.wav" : "";
        soundFiles.push_back(firstSound);
        if (!secondSound.empty())
            soundFiles.push_back(secondSound);
        const ProcessResult first =
            RunLevel(m_Player, script,
                     std::string(c.first) + " " + ScreenshotOptions(firstFrames) + otherFormats + " -audio-wav '" + firstSound + "'",
                     c.firstEnvironment);
        const ProcessResult second =
            RunLevel(m_Player, script,
                     std::string(c.second) + (c.framesBoth ? " " + ScreenshotOptions(secondFrames) + " -audio-wav '" + secondSound + "'" : ""),
                     c.secondEnvironment);
        ASSERT_EQ(first.exitCode, 0) << first.output;
        ASSERT_EQ(second.exitCode, 0) << second.output;
        ASSERT_FALSE(OutcomeOf(first.output).empty()) << first.output;
        // With or without the sound file, drawing or not: the same summary.
        EXPECT_EQ(SummaryLine(first.output), SummaryLine(second.output));
        runFrames = NumberAfter(SummaryLine(first.output), "Run summary: ");
        const std::string wrote = "Audio: wrote " + firstSound + " (" + std::to_string(ExpectedAudioFrames(runFrames)) +
                                  " samples, 48000 Hz, 2 channels)\n";
        const size_t wroteAt = first.output.find(wrote);
        EXPECT_NE(wroteAt, std::string::npos) << first.output;
        EXPECT_EQ(first.output.find("\n", wroteAt) + 1, first.output.find("Run summary: ")) << "the line before the summary";
        EXPECT_EQ(second.output.find("Audio: wrote ") == std::string::npos, secondSound.empty()) << second.output;
        // The arrival effect's particles do not depend on drawing, the job workers or the run.
        EXPECT_NE(ParticleLine(first.output).find("Particles: 1 systems (1 playing), "), std::string::npos) << first.output;
        EXPECT_EQ(ParticleLine(first.output), ParticleLine(second.output));
        if (particles.empty())
            particles = ParticleLine(first.output);
        EXPECT_EQ(ParticleLine(first.output), particles);
        for (const SavedFrame& saved : kSavedFrames)
        {
            const std::string path = firstFrames + "/" + saved.name + ".png";
            EXPECT_NE(first.output.find(" to " + path + " (1280 x 720)\n"), std::string::npos) << first.output;
            const DecodedImage image = DecodePng(path);
            EXPECT_TRUE(image.read) << path;
            EXPECT_EQ(image.width, 1280);
            EXPECT_EQ(image.height, 720);
        }
        // The outcome's label is laid out alike on every run, and the font atlas saved beside the frames.
        EXPECT_EQ(LineStartingWith(first.output, "Run outcome label: "), LineStartingWith(second.output, "Run outcome label: "));
        EXPECT_NE(LineStartingWith(first.output, "Run outcome label: "), "") << first.output;
        ExpectTheSavedFontAtlas(first.output, firstFrames + "/font-atlas.png");
        if (frameFolders.size() <= 2)
            ExpectTheLabelGlyphsInTheSavedAtlas(first.output, m_Player.folder, firstFrames + "/font-atlas.png");
        if (std::string(c.first).empty())
            continue;
        EXPECT_NE(first.output.find(", 1 job workers,"), std::string::npos) << first.output;
        EXPECT_NE(second.output.find(", 7 job workers,"), std::string::npos) << second.output;
    }
    // The same frames, byte for byte, from every run that saved them.
    std::vector<std::string> savedFiles = {"font-atlas.png"};
    for (const SavedFrame& saved : kSavedFrames)
        savedFiles.push_back(std::string(saved.name) + ".png");
    for (const std::string& name : savedFiles)
        for (size_t i = 1; i < frameFolders.size(); ++i)
        {
            const std::string a = ReadFileBytes(frameFolders[0] + "/" + name);
            EXPECT_FALSE(a.empty()) << name;
            EXPECT_TRUE(a == ReadFileBytes(frameFolders[i] + "/" + name)) << name << " differs in " << frameFolders[i];
        }
    ExpectTheSavedFramesShowTheGame(frameFolders[0]);

    // The same sound, byte for byte, from every run that wrote it, whatever the job workers.
    const std::string sound = ReadFileBytes(soundFiles[0]);
    for (size_t i = 1; i < soundFiles.size(); ++i)
        EXPECT_TRUE(sound == ReadFileBytes(soundFiles[i])) << soundFiles[i] << " differs from " << soundFiles[0];
    ExpectTheSampleRunsSound(soundFiles[0], runFrames);

    // What the frames show, at points of the world through the camera's projection.
    using SampleDrawing::DrawnKind;
    const DecodedImage start = DecodePng(frameFolders[0] + "/start.png");
    const DecodedImage built = DecodePng(frameFolders[0] + "/built.png");
    const DecodedImage end = DecodePng(frameFolders[0] + "/end.png");
    ASSERT_TRUE(start.read && built.read && end.read);
    ExpectTheOtherFormatsShowTheFrame(frameFolders[0], built);
    EXPECT_EXIT(LoadTheFrameIntoATextureAndExit(frameFolders[0] + "/end.png", end), testing::ExitedWithCode(0), "");
    struct Probe
    {
        const char* what;
        const DecodedImage* image;
        float x, y, z;
        DrawnKind kind;
    };
    const float road = SampleDrawing::LookOf(DrawnKind::RoadLink).depth;
    const float ground = SampleDrawing::LookOf(DrawnKind::Ground).depth;
    const float zone = SampleDrawing::LookOf(DrawnKind::ArrivalZone).depth;
    const float marker = SampleDrawing::LookOf(DrawnKind::Marker).depth;
    const Probe probes[] = {
        {"the left ground at the start", &start, -10.0f, -2.0f, ground, DrawnKind::Ground},
        {"the right ground at the start", &start, 30.0f, -2.0f, ground, DrawnKind::Ground},
        {"the arrival zone at the start", &start, 19.0f, 1.0f, zone, DrawnKind::ArrivalZone},
        {"the zone's marker at rest at the start", &start, 21.0f, 3.0f, marker, DrawnKind::Marker},
        {"the first road link's middle", &built, 2.0f, 0.0f, road, DrawnKind::RoadLink},
        {"the second road link's middle", &built, 6.0f, 0.0f, road, DrawnKind::RoadLink},
        {"the third road link's middle", &built, 10.0f, 0.0f, road, DrawnKind::RoadLink},
    };
    for (const Probe& probe : probes)
    {
        const ScreenPoint point = Project(probe.x, probe.y, probe.z);
        EXPECT_TRUE(ShowsKind(probe.image->At(point.x, point.y), probe.kind))
            << probe.what << " at " << point.x << ", " << point.y << ": " << std::hex << probe.image->At(point.x, point.y);
    }
    EXPECT_EQ(start.At(640, 100), (uint32_t{SampleDrawing::kSky[0]} << 16) | (uint32_t{SampleDrawing::kSky[1]} << 8) |
                                       SampleDrawing::kSky[2]);
    // Late in the run every vehicle is past the arrival zone's left edge (x 18).
    const ChassisPixels late = FindChassisPixels(end);
    EXPECT_GT(late.count, 0);
    EXPECT_GT(late.left, Project(18.0f, 0.0f, zone).x);
    const ChassisPixels waiting = FindChassisPixels(start);
    EXPECT_GT(waiting.count, 0);
    EXPECT_LT(waiting.left, Project(0.0f, 0.0f, zone).x) << "the vehicles wait left of the gap";
}

// One frame of the run driver's pulse trace.
struct PulseFrame
{
    int frame = 0;
    int arrivals = 0;
    float scale[3] = {};
};

std::vector<PulseFrame> PulseTrace(const std::string& output)
{
    std::vector<PulseFrame> frames;
    const std::string prefix = "Run driver: pulse trace: frame ";
    for (size_t at = output.find(prefix); at != std::string::npos; at = output.find(prefix, at + 1))
    {
        PulseFrame frame;
        if (std::sscanf(output.c_str() + at + prefix.size(), "%d, arrivals %d, marker scale %g %g %g", &frame.frame,
                        &frame.arrivals, &frame.scale[0], &frame.scale[1], &frame.scale[2]) == 5)
            frames.push_back(frame);
    }
    return frames;
}

// The marker in the run, traced frame by frame (-trace-pulse), against the controller worked out from
// the frames whose count rose: each frame advances the machine one fixed step of 0.02 s. The trigger
// starts the transition to "Pulse" at its time 0 in that frame; "Pulse" (which weighs alone, "Idle"
// having no motion) plays the clip at its own time through the 0.25 s transition in, its second and
// the exit-time transition back, which ends after 0.25 s more; a frame after it the marker is at rest.
// Frames next to a state change are left out (a float sum may land them a frame either way). The
// trace covers every frame the pulse hash folds, and the trace leaves the summary's hash alone.
// The level's report overlay keeps the run log in the Documents folder; the next run in the same home
// copies it aside as the previous run's before its first message replaces it.
TEST_F(SampleRun, LeavesItsRunLogInTheDocumentsFolderAndTheNextRunKeepsItAsThePreviousRuns)
{
    const std::string logs = PlayerHome(m_Player.program) + "/data/quarn3d/Documents/RunLogs/";
    // Without drawing: the log holds the run's messages, the same lines whether it draws or not.
    const ProcessResult first = RunLevel(m_Player, SampleBuildScript(), "-nographics");
    ASSERT_EQ(first.exitCode, 0) << first.output;
    const std::string firstLog = ReadFileBytes(logs + "current-run.log");
    ASSERT_EQ(firstLog.rfind("\xEF\xBB\xBF", 0), 0u) << "UTF-8 with its byte-order mark";
    EXPECT_NE(firstLog.find("\nRun driver: the level scene started, its start sequence done\n"), std::string::npos)
        << firstLog;
    EXPECT_EQ(ReadFileBytes(logs + "previous-run.log"), "");

    const ProcessResult second = RunLevel(m_Player, SampleBuildScript(), "-nographics");
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_EQ(ReadFileBytes(logs + "previous-run.log"), firstLog);
    EXPECT_EQ(OutcomeOf(second.output), OutcomeOf(first.output));
}

TEST_F(SampleRun, PulsesTheMarkerAtEachArrivalAsTheClipAtTheControllersTimes)
{
    constexpr float kStep = 0.02f;
    constexpr int kTransitionFrames = 13; // 0.25 s of a 1 s state, a frame more for the sum's rounding
    constexpr int kExitFrame = 50;         // the clip's second
    constexpr int kRestFrame = kExitFrame + kTransitionFrames + 2;
    const ProcessResult result = RunLevel(m_Player, SampleBuildScript(), "-nographics -trace-pulse");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const std::vector<PulseFrame> trace = PulseTrace(result.output);
    ASSERT_FALSE(trace.empty()) << result.output;

    uint64_t pulse = Brenvik::kRunHashStart;
    std::vector<size_t> arrivals; // trace indices of the frames whose count rose
    for (size_t i = 0; i < trace.size(); ++i)
    {
        for (float value : trace[i].scale)
            Brenvik::MixRunHash(pulse, value);
        if (i > 0)
        {
            EXPECT_EQ(trace[i].frame, trace[i - 1].frame + 1) << "one line a frame";
        }
        if (i > 0 && trace[i].arrivals > trace[i - 1].arrivals)
            arrivals.push_back(i);
    }
    char hash[32];
    std::snprintf(hash, sizeof(hash), "pulse=%016" PRIx64, pulse);
    EXPECT_NE(OutcomeOf(result.output).find(hash), std::string::npos) << OutcomeOf(result.output);
    ASSERT_EQ(arrivals.size(), 4u);
    EXPECT_EQ(trace.back().arrivals, 4);

    const AnimationCurveTpl<Vector3f> curve = SampleAnimation::MarkerScaleCurve();
    auto expectScale = [&](size_t index, float expected, const char* what) {
        for (float value : trace[index].scale)
            EXPECT_NEAR(value, expected, 1e-4f) << what << " at frame " << trace[index].frame;
    };
    auto expectAtRest = [&](size_t index, const char* what) {
        for (float value : trace[index].scale)
            EXPECT_EQ(value, 1.0f) << what << " at frame " << trace[index].frame;
    };
    for (size_t i = 0; i < arrivals.front(); ++i)
        expectAtRest(i, "Idle before the first arrival");
    int pulsesChecked = 0;
    for (size_t a = 0; a < arrivals.size(); ++a)
    {
        const size_t start = arrivals[a];
        const size_t end = a + 1 < arrivals.size() ? arrivals[a + 1] : trace.size();
        // A pulse whose next arrival comes before its rest is the machine's second trigger, not checked here.
        if (end - start <= static_cast<size_t>(kRestFrame))
            continue;
        ++pulsesChecked;
        float time = 0.0f; // "Pulse"'s time, summed as the machine sums it
        for (size_t i = start; i < end; ++i, time += kStep)
        {
            const int frame = static_cast<int>(i - start);
            const float expected = curve.Evaluate(std::fmod(time, SampleAnimation::kClipLength)).x;
            if (frame < kTransitionFrames - 1)
                expectScale(i, expected, "the transition into \"Pulse\"");
            else if (frame > kTransitionFrames && frame < kExitFrame - 1)
                expectScale(i, expected, "\"Pulse\"");
            else if (frame > kExitFrame && frame < kExitFrame + kTransitionFrames - 1)
                expectScale(i, expected, "the exit-time transition back to \"Idle\"");
            else if (frame >= kRestFrame)
                expectAtRest(i, "\"Idle\" after the pulse");
        }
        // Half-way through "Pulse" the marker is a quarter larger; early in the transition back it swells again.
        expectScale(start + kExitFrame / 2, 1.25f, "the pulse's peak");
        EXPECT_GT(trace[start + kExitFrame + 5].scale[0], 1.0f) << "the clip's loop during the transition back";
    }
    EXPECT_GE(pulsesChecked, 1) << "no pulse ran to its rest before the next arrival";
}

// The sound follows what the run does: without a build script nothing is built or played, and every
// sample is 0 over the same length rule; a script without one of its drags places a link fewer, and
// writes a different file with a sound fewer.
TEST_F(SampleRun, WritesSilenceWithoutABuildScriptAndASoundFewerForADragFewer)
{
    constexpr int kFrames = 200; // the bridge is built by then
    const std::string silent = m_Player.folder + "/silent.wav";
    const ProcessResult unbuilt = RunCommand(m_Player.Command() + " -nographics -frames " + std::to_string(kFrames) +
                                             " -audio-wav '" + silent + "'");
    ASSERT_EQ(unbuilt.exitCode, 0) << unbuilt.output;
    const WavFile quiet = ReadWav(silent);
    ExpectWavHeaderAndLength(quiet, kFrames);
    EXPECT_TRUE(std::all_of(quiet.samples.begin(), quiet.samples.end(), [](int16_t sample) { return sample == 0; }));

    std::string script = ReadFileBytes(SampleBuildScript());
    const std::string removed = "drag 5,1.5 right-anchor\n";
    const size_t at = script.find(removed);
    ASSERT_NE(at, std::string::npos) << script;
    script.erase(at, removed.size());
    const std::string fewer = m_Player.folder + "/fewer.txt";
    WriteText(fewer, script);
    const std::string wholeSound = m_Player.folder + "/whole.wav";
    const std::string fewerSound = m_Player.folder + "/fewer.wav";
    const ProcessResult whole =
        RunLevelFor(kFrames, m_Player, SampleBuildScript(), "-nographics -audio-wav '" + wholeSound + "'");
    const ProcessResult partial = RunLevelFor(kFrames, m_Player, fewer, "-nographics -audio-wav '" + fewerSound + "'");
    ASSERT_EQ(whole.exitCode, 0) << whole.output;
    ASSERT_EQ(partial.exitCode, 0) << partial.output;
    const WavFile wholeWav = ReadWav(wholeSound);
    const WavFile fewerWav = ReadWav(fewerSound);
    ExpectWavHeaderAndLength(wholeWav, kFrames);
    ExpectWavHeaderAndLength(fewerWav, kFrames);
    EXPECT_NE(wholeWav.samples, fewerWav.samples);
    EXPECT_EQ(OnsetBlocks(fewerWav).size() + 1, OnsetBlocks(wholeWav).size());
}

TEST(PlayerAudioFile, RefusesABadAudioFileBeforeAnyFrameWithStatusOneNamingOptionAndValue)
{
    InstalledPlayer player;
    ASSERT_TRUE(player.Install(PlayerData::Built));
    const std::string plainFile = player.folder + "/plain";
    WriteText(plainFile, "not a folder");
    const std::string readOnly = player.folder + "/read-only";
    ASSERT_EQ(mkdir(readOnly.c_str(), 0555), 0);
    // Folders named as the file, an empty one and one that holds a file: both stay as they are.
    const std::string emptyFolder = player.folder + "/empty.wav";
    ASSERT_EQ(mkdir(emptyFolder.c_str(), 0755), 0);
    const std::string fullFolder = player.folder + "/full.wav";
    ASSERT_EQ(mkdir(fullFolder.c_str(), 0755), 0);
    WriteText(fullFolder + "/keep", "kept");
    struct Case
    {
        std::string options;
        std::string message;
    };
    std::vector<Case> cases = {
        {"-frames 5 -audio-wav", "Command line option -audio-wav: no file (-audio-wav <file>)"},
        {"-frames 5 -audio-wav '" + emptyFolder + "'",
         "Command line option -audio-wav: \"" + emptyFolder + "\" is a folder, not a file"},
        {"-frames 5 -audio-wav '" + fullFolder + "'",
         "Command line option -audio-wav: \"" + fullFolder + "\" is a folder, not a file"},
        {"-frames 5 -audio-wav '" + player.folder + "/missing/sound.wav'",
         "Command line option -audio-wav: \"" + player.folder +
             "/missing/sound.wav\" cannot be written (its folder does not exist or is not writable)"},
        {"-frames 5 -audio-wav '" + plainFile + "/sound.wav'",
         "Command line option -audio-wav: \"" + plainFile + "/sound.wav\" cannot be written"},
        {"-frames 5 -audio-wav '" + player.folder + "/" + std::string(600, 'a') + ".wav'",
         "Command line option -audio-wav: \"" + player.folder + "/" + std::string(600, 'a') +
             ".wav\" is longer than the audio kit's 511 bytes of a file name"},
    };
    // The superuser writes into any folder.
    if (geteuid() != 0)
        cases.push_back({"-frames 5 -audio-wav '" + readOnly + "/sound.wav'",
                         "Command line option -audio-wav: \"" + readOnly + "/sound.wav\" cannot be written"});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.options);
        const ProcessResult result = RunCommand(player.Command() + " " + c.options);
        EXPECT_EQ(result.exitCode, 1) << result.output;
        EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
        EXPECT_EQ(result.output.find("Frames run:"), std::string::npos) << result.output;
        EXPECT_EQ(result.output.find("Audio: wrote"), std::string::npos) << result.output;
        EXPECT_NE(result.output.find("-> applicationWillTerminate()\n"), std::string::npos) << result.output;
    }
    struct stat status{};
    EXPECT_TRUE(stat(emptyFolder.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) << emptyFolder;
    EXPECT_EQ(ReadFileBytes(fullFolder + "/keep"), "kept");
}

// Nothing of a run refused before its first frame reaches the folder: no file where there was none, the
// file that was there as it was, and no temporary file beside them.
TEST(PlayerAudioFile, ARunRefusedBeforeItsFirstFrameLeavesTheFolderAsItWas)
{
    InstalledPlayer player;
    ASSERT_TRUE(player.Install(PlayerData::Built));
    const std::string sounds = player.folder + "/sounds";
    ASSERT_EQ(mkdir(sounds.c_str(), 0755), 0);
    const std::string earlier = sounds + "/earlier.wav";
    WriteText(earlier, "an earlier run's sound");
    const char* const refusals[] = {"-frames ten", "-frames 5 -touchscript '/nowhere/touches.txt'"};
    for (const std::string& file : {sounds + "/new.wav", earlier})
        for (const char* refusal : refusals)
        {
            SCOPED_TRACE(file + " " + refusal);
            const ProcessResult result = RunCommand(player.Command() + " -nographics " + refusal + " -audio-wav '" + file + "'");
            EXPECT_EQ(result.exitCode, 1) << result.output;
            std::vector<std::string> left;
            for (const auto& entry : std::filesystem::directory_iterator(sounds))
                left.push_back(entry.path().filename().string());
            EXPECT_EQ(left, std::vector<std::string>{"earlier.wav"});
            EXPECT_EQ(ReadFileBytes(earlier), "an earlier run's sound");
        }
}

// The file is written under a temporary name and renamed at the end: a write that fails (here past the
// file size limit the run is given) loses the file, with one error naming it before the summary, which
// the run still prints, and leaves an earlier file at the path as it was; then status 1.
TEST(PlayerAudioFile, AFileThatCannotBeWrittenIsOneErrorNamingItThenTheSummaryAndStatusOne)
{
    InstalledPlayer player;
    ASSERT_TRUE(player.Install(PlayerData::Built));
    const std::string blocked = player.folder + "/sound.wav";
    WriteText(blocked, "an earlier run's sound");

    // 64 blocks of 512 bytes hold the header and about a tenth of the 30 frames' samples; past the limit
    // a write fails with EFBIG once the signal it would raise is ignored.
    const ProcessResult result = RunCommand("trap '' XFSZ; ulimit -f 64; " + player.Command() +
                                            " -nographics -frames 30 -audio-wav '" + blocked + "'");

    EXPECT_EQ(result.exitCode, 1) << result.output;
    const std::string error = "The audio output file \"" + blocked;
    const size_t failure = result.output.find(error);
    const size_t summary = result.output.find("Run summary: 30 frames");
    ASSERT_NE(failure, std::string::npos) << result.output;
    ASSERT_NE(summary, std::string::npos) << result.output;
    EXPECT_LT(failure, summary);
    EXPECT_NE(result.output.find("could not be written: File too large", failure), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find(error, failure + 1), std::string::npos) << "one error\n" << result.output;
    EXPECT_EQ(result.output.find("Audio: wrote"), std::string::npos) << result.output;
    EXPECT_EQ(ReadFileBytes(blocked), "an earlier run's sound");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(player.folder))
        if (entry.path().filename().string().starts_with("sound.wav"))
            left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"sound.wav"}) << "no partial file is left";
}

// FNV-1a's basis: the particle hash of no particles.
constexpr const char* kNoParticlesLine = "Particles: 0 systems (0 playing), 0 alive, hash cbf29ce484222325";

TEST_F(SampleRun, ReportsOtherParticlesAfterOtherFrameCountsAndTheSameOnesOnEveryRun)
{
    // Without drawing: "-nographics" changes nothing the particles do (the test above), and runs faster.
    const ProcessResult whole = RunLevel(m_Player, SampleBuildScript(), "-nographics");
    ASSERT_EQ(whole.exitCode, 0) << whole.output;
    const std::string wholeLine = ParticleLine(whole.output);
    ASSERT_NE(wholeLine.find("Particles: 1 systems (1 playing), "), std::string::npos) << whole.output;
    EXPECT_LT(whole.output.find(wholeLine), whole.output.find("Run summary: ")) << "the report comes before the summary";
    EXPECT_LE(NumberAfter(wholeLine, "playing), "), ArrivalEffect::kSettings.maxParticles) << wholeLine;
    EXPECT_GT(NumberAfter(wholeLine, "playing), "), 0) << wholeLine;
    std::vector<std::string> lines = {wholeLine};
    for (int frames : {1, 600})
    {
        SCOPED_TRACE(std::to_string(frames) + " frames");
        const ProcessResult first = RunLevelFor(frames, m_Player, SampleBuildScript(), "-nographics");
        const ProcessResult second = RunLevelFor(frames, m_Player, SampleBuildScript(), "-nographics");
        ASSERT_EQ(first.exitCode, 0) << first.output;
        ASSERT_EQ(second.exitCode, 0) << second.output;
        EXPECT_NE(ParticleLine(first.output), "") << first.output;
        EXPECT_EQ(ParticleLine(first.output), ParticleLine(second.output));
        lines.push_back(ParticleLine(first.output));
    }
    // One frame ends before the level scene loads: no system exists then.
    EXPECT_EQ(lines[1], kNoParticlesLine);
    EXPECT_NE(lines[2].find("Particles: 1 systems (1 playing), "), std::string::npos) << lines[2];
    EXPECT_NE(lines[0], lines[1]);
    EXPECT_NE(lines[0], lines[2]);
}

// The arrival zone's square as drawn: the box of the pixels of its colour, (120, 200, 120).
struct PixelBox
{
    int32_t left = 0, top = 0, right = -1, bottom = -1; // inclusive
    bool Contains(int32_t x, int32_t y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// The level's camera as the test computes it: perspective, 60 degrees from bottom to top, the
// camera's near and far planes, at (6, 1, -20) looking along +z; column-major clip-from-world.
struct ReferenceCamera
{
    static constexpr float kNear = 0.3f;
    static constexpr float kFar = 1000.0f;

    // Clip from an object moved by (x, y, z) in the world.
    static void ClipFromTranslation(float x, float y, float z, float clip[16])
    {
        const float f = 1.0f / std::tan(30.0f * 3.14159265f / 180.0f);
        const float aspect = 1280.0f / 720.0f;
        const float depthScale = (kFar + kNear) / (kNear - kFar);
        const float depthOffset = 2.0f * kFar * kNear / (kNear - kFar);
        // The view flips z so that the camera looks along its -z, as GL's clip space wants: a point's eye
        // z is -(z + 20), its clip w z + 20.
        std::fill(clip, clip + 16, 0.0f);
        clip[0] = f / aspect;
        clip[5] = f;
        clip[10] = -depthScale;
        clip[11] = 1.0f;
        clip[12] = clip[0] * (x - 6.0f);
        clip[13] = clip[5] * (y - 1.0f);
        clip[14] = -depthScale * (z + 20.0f) + depthOffset;
        clip[15] = z + 20.0f;
    }
    // The pixel a world point is drawn at: x from the left, y from the top row (the file's order).
    static void Pixel(float x, float y, float z, float& px, float& py)
    {
        const float focal = 360.0f / std::tan(30.0f * 3.14159265f / 180.0f);
        px = 640.0f + focal * (x - 6.0f) / (z + 20.0f);
        py = 360.0f - focal * (y - 1.0f) / (z + 20.0f);
    }
    // The world point at depth z drawn at the pixel (its centre).
    static void Unproject(float px, float py, float z, float& x, float& y)
    {
        const float focal = 360.0f / std::tan(30.0f * 3.14159265f / 180.0f);
        x = 6.0f + (px - 640.0f) * (z + 20.0f) / focal;
        y = 1.0f + (360.0f - py) * (z + 20.0f) / focal;
    }
};


PixelBox ZoneBox(const DecodedImage& image)
{
    constexpr uint32_t kZoneColour = 0x78C878;
    PixelBox box{image.width, image.height, -1, -1};
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x)
            if (image.At(x, y) == kZoneColour)
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
    return box;
}

// Where the arrival effect's particles can be drawn: the world box no particle leaves, from the effect's
// table (its cone, speeds, lifetimes, sizes and the downward pull), around the zone at (x, y) and the
// level's depth, projected through the level's camera and clipped to the frame.
PixelBox EffectRegion(float zoneX, float zoneY, const DecodedImage& frame)
{
    const ArrivalEffect::Settings& table = ArrivalEffect::kSettings;
    const float cone = table.coneAngle * 3.14159265f / 180.0f;
    const float age = table.lifetime.max;
    const float pull = -table.forceY;
    // Highest: the fastest particle straight up, at the top of its arc; lowest: the slowest at the cone's
    // edge at the oldest age.
    const float highest = table.speed.max * table.speed.max / (2.0f * pull);
    const float slowestUp = table.speed.min * std::cos(cone);
    const float lowest = std::min(0.0f, slowestUp * age - 0.5f * pull * age * age);
    // Circling about the up axis keeps a particle's distance from it, which grows at the cone's sideways
    // speed; a tenth more for the frame steps' outward drift.
    const float radius = 1.1f * (table.coneRadius + table.speed.max * std::sin(cone) * age);
    const float half = 0.5f * table.size.max;
    const float z = SampleDrawing::kLevelRootDepth;
    PixelBox box{frame.width, frame.height, -1, -1};
    for (const float x : {zoneX - radius - half, zoneX + radius + half})
        for (const float y : {zoneY + lowest - half, zoneY + highest + half})
            for (const float depth : {z - radius, z + radius})
            {
                float px = 0.0f, py = 0.0f;
                ReferenceCamera::Pixel(x, y, depth, px, py);
                box.left = std::min(box.left, static_cast<int32_t>(std::floor(px)) - 1);
                box.right = std::max(box.right, static_cast<int32_t>(std::ceil(px)) + 1);
                box.top = std::min(box.top, static_cast<int32_t>(std::floor(py)) - 1);
                box.bottom = std::max(box.bottom, static_cast<int32_t>(std::ceil(py)) + 1);
            }
    box.left = std::max(box.left, 0);
    box.top = std::max(box.top, 0);
    box.right = std::min(box.right, frame.width - 1);
    box.bottom = std::min(box.bottom, frame.height - 1);
    return box;
}

// Whether the pixel is a blend of colours between the effect's two greens over what lay there: each
// channel between the lay's and the greens' (within two levels of rounding).
bool IsEffectBlend(uint32_t blended, uint32_t under)
{
    const ArrivalEffect::Settings& table = ArrivalEffect::kSettings;
    constexpr int kRounding = 2;
    for (int c = 0; c < 3; ++c)
    {
        const int value = static_cast<int>((blended >> (16 - 8 * c)) & 0xFF);
        const int lay = static_cast<int>((under >> (16 - 8 * c)) & 0xFF);
        const int low = std::min({lay, static_cast<int>(table.firstGreen[c]), static_cast<int>(table.secondGreen[c])});
        const int high = std::max({lay, static_cast<int>(table.firstGreen[c]), static_cast<int>(table.secondGreen[c])});
        if (value < low - kRounding || value > high + kRounding)
            return false;
    }
    return true;
}

// Frames with and without the arrival effect: every pixel that differs lies within the region the
// effect's table allows, and is a blend of the effect's greens over what lay there. With shows: some of
// them are the effect's greens blended over the sky, and some over the zone's square. The zone's place
// comes from its drawn square, whose size also checks the camera the region is projected through.
void ExpectOnlyTheEffectDiffers(const DecodedImage& with, const DecodedImage& without, const char* name, bool shows)
{
    ASSERT_TRUE(with.read && without.read) << name;
    ASSERT_EQ(with.width, without.width) << name;
    ASSERT_EQ(with.height, without.height) << name;
    const PixelBox zone = ZoneBox(without);
    ASSERT_GT(zone.right, zone.left) << name << ": no arrival zone drawn";
    const float squareDepth = SampleDrawing::LookOf(SampleDrawing::DrawnKind::ArrivalZone).depth;
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    ReferenceCamera::Pixel(-0.5f * SampleDrawing::kZoneSide, 0.5f * SampleDrawing::kZoneSide, squareDepth, left, top);
    ReferenceCamera::Pixel(0.5f * SampleDrawing::kZoneSide, -0.5f * SampleDrawing::kZoneSide, squareDepth, right, bottom);
    ASSERT_NEAR(static_cast<float>(zone.right - zone.left + 1), right - left, 2.0f) << name << ": not the level's camera";
    ASSERT_NEAR(static_cast<float>(zone.bottom - zone.top + 1), bottom - top, 2.0f) << name << ": not the level's camera";
    float zoneX = 0.0f, zoneY = 0.0f;
    ReferenceCamera::Unproject(0.5f * static_cast<float>(zone.left + zone.right + 1),
                               0.5f * static_cast<float>(zone.top + zone.bottom + 1), squareDepth, zoneX, zoneY);
    const PixelBox region = EffectRegion(zoneX, zoneY, without);
    const uint32_t sky = (uint32_t{SampleDrawing::kSky[0]} << 16) | (uint32_t{SampleDrawing::kSky[1]} << 8) |
                         SampleDrawing::kSky[2];
    size_t differing = 0, outside = 0, notBlends = 0, overSky = 0, overSquare = 0;
    std::string firstOutside;
    for (int32_t y = 0; y < with.height; ++y)
        for (int32_t x = 0; x < with.width; ++x)
        {
            const uint32_t a = with.At(x, y);
            const uint32_t b = without.At(x, y);
            if (a == b)
                continue;
            ++differing;
            if (!region.Contains(x, y) && outside++ == 0)
                firstOutside = " (first at " + std::to_string(x) + ", " + std::to_string(y) + ")";
            if (!IsEffectBlend(a, b))
                ++notBlends;
            if (b == sky && region.Contains(x, y))
                ++overSky;
            if (zone.Contains(x, y))
                ++overSquare;
        }
    EXPECT_EQ(outside, 0u) << name << ": pixels changed outside the effect's region" << firstOutside << ", region "
                           << region.left << " " << region.top << " " << region.right << " " << region.bottom;
    EXPECT_EQ(notBlends, 0u) << name << ": pixels changed to colours no blend of the effect's greens gives";
    if (shows)
    {
        EXPECT_GT(overSky, 0u) << name << " does not show the effect over the sky (" << differing
                               << " pixels differ)";
        // The effect rises behind the zone's square; its shader draws it over the square all the same.
        EXPECT_GT(overSquare, 0u) << name << " does not show the effect over the zone's square";
    }
}

TEST(SampleRunData, DataWithoutTheParticleEffectDrivesTheSameRunAndDrawsTheSameFramesButAtTheZone)
{
    ASSERT_FALSE(SampleBuildScript().empty());
    InstalledPlayer with;
    InstalledPlayer without;
    ASSERT_TRUE(with.Install(PlayerData::Built));
    ASSERT_TRUE(without.Install(PlayerData::Built, "-omit-particles"));
    const std::string withFrames = with.folder + "/frames";
    const std::string withoutFrames = without.folder + "/frames";
    ASSERT_EQ(mkdir(withFrames.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(withoutFrames.c_str(), 0755), 0);

    const ProcessResult withRun = RunLevel(with, SampleBuildScript(), ScreenshotOptions(withFrames), "LP_NUM_THREADS=4");
    const ProcessResult withoutRun =
        RunLevel(without, SampleBuildScript(), ScreenshotOptions(withoutFrames), "LP_NUM_THREADS=4");

    ASSERT_EQ(withRun.exitCode, 0) << withRun.output;
    ASSERT_EQ(withoutRun.exitCode, 0) << withoutRun.output;
    EXPECT_EQ(ParticleLine(withoutRun.output), kNoParticlesLine) << withoutRun.output;
    EXPECT_NE(ParticleLine(withRun.output), ParticleLine(withoutRun.output));
    // Particles never touch the bridge's simulation: the run driver's outcome, hash included, is the same.
    const std::string outcome = OutcomeOf(withRun.output);
    ASSERT_FALSE(outcome.empty()) << withRun.output;
    EXPECT_EQ(outcome, OutcomeOf(withoutRun.output));
    EXPECT_EQ(NumberAfter(outcome, "arrivals="), 4) << outcome;
    // The summary differs only by the effect's objects, counted twice (the bundle's prefab and the
    // placed zone): a game object with its transform, particle system and renderer each.
    const std::string withSummary = SummaryLine(withRun.output);
    const std::string withoutSummary = SummaryLine(withoutRun.output);
    struct Count
    {
        const char* key; // the number after it
        int added;
    };
    const Count counts[] = {{"frames, ", 8}, {"objects (", 2}, {"game objects, ", 6}, {"components, ", 0}};
    for (const Count& count : counts)
        EXPECT_EQ(NumberAfter(withSummary, count.key) - NumberAfter(withoutSummary, count.key), count.added)
            << count.key << " in " << withSummary;
    EXPECT_EQ(withSummary.substr(withSummary.find(", 0 errors")), withoutSummary.substr(withoutSummary.find(", 0 errors")));
    // The glyph atlas is the same byte for byte; the level's frames differ only where the effect's greens
    // blend over what lies beside and above the arrival zone.
    const std::string atlas = ReadFileBytes(withFrames + "/font-atlas.png");
    EXPECT_FALSE(atlas.empty());
    EXPECT_TRUE(atlas == ReadFileBytes(withoutFrames + "/font-atlas.png")) << "the glyph atlas differs";
    for (const char* name : {"start.png", "built.png", "end.png"})
        ExpectOnlyTheEffectDiffers(DecodePng(withFrames + "/" + name), DecodePng(withoutFrames + "/" + name), name,
                                   std::string(name) != "start.png");
}

// Sound never touches the bridge's simulation or the drawing: data without the audio manager, the
// sounds and the controller draws the same frames and drives the same run, hash included; the summary
// counts the controller's object and the pooled audio objects more with them. A sound file asked of
// data that starts no audio system is one error naming it, and status 1.
TEST(SampleRunData, DataWithoutTheSoundsDrawsTheSameFramesAndDrivesTheSameRun)
{
    ASSERT_FALSE(SampleBuildScript().empty());
    InstalledPlayer with;
    InstalledPlayer without;
    ASSERT_TRUE(with.Install(PlayerData::Built));
    ASSERT_TRUE(without.Install(PlayerData::Built, "-omit-sounds"));
    const std::string withFrames = with.folder + "/frames";
    const std::string withoutFrames = without.folder + "/frames";
    ASSERT_EQ(mkdir(withFrames.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(withoutFrames.c_str(), 0755), 0);

    const ProcessResult withRun = RunLevel(with, SampleBuildScript(), ScreenshotOptions(withFrames) + " -audio-wav '" +
                                                                         withFrames + "/sound.wav'", "LP_NUM_THREADS=4");
    const ProcessResult withoutRun = RunLevel(without, SampleBuildScript(), ScreenshotOptions(withoutFrames) +
                                                                               " -audio-wav '" + withoutFrames + "/sound.wav'",
                                              "LP_NUM_THREADS=4");

    ASSERT_EQ(withRun.exitCode, 0) << withRun.output;
    EXPECT_EQ(withoutRun.exitCode, 1) << withoutRun.output;
    EXPECT_NE(withoutRun.output.find("The audio output file \"" + withoutFrames + "/sound.wav\" was not written"),
              std::string::npos)
        << withoutRun.output;
    const std::string outcome = OutcomeOf(withRun.output);
    ASSERT_FALSE(outcome.empty()) << withRun.output;
    EXPECT_EQ(outcome, OutcomeOf(withoutRun.output));
    EXPECT_EQ(NumberAfter(outcome, "arrivals="), 4) << outcome;
    const std::string withSummary = SummaryLine(withRun.output);
    const std::string withoutSummary = SummaryLine(withoutRun.output);
    EXPECT_EQ(NumberAfter(withSummary, "Run summary: "), NumberAfter(withoutSummary, "Run summary: "));
    EXPECT_GT(NumberAfter(withSummary, "game objects, "), NumberAfter(withoutSummary, "game objects, ")) << withSummary;
    EXPECT_EQ(ParticleLine(withRun.output), ParticleLine(withoutRun.output));
    for (const char* name : {"start.png", "built.png", "end.png", "font-atlas.png"})
    {
        const std::string drawn = ReadFileBytes(withFrames + "/" + name);
        EXPECT_FALSE(drawn.empty()) << name;
        EXPECT_TRUE(drawn == ReadFileBytes(withoutFrames + "/" + name)) << name << " differs without the sounds";
    }
}

// Child process: the check run with the script runtime (to read the game's files with the game's
// readers) on a player installed for it, its status the exit status.
[[noreturn]] void RunWithTheScriptRuntimeAndExit(int (*check)(InstalledPlayer& player))
{
    const char* const scriptArguments[] = {""};
    RunStartup(StartupStage::Static);
    InstallScriptingRuntimeLists();
    if (!InitializeScriptingRuntime("", "", 1, scriptArguments))
    {
        fprintf(stderr, "no script runtime\n");
        std::_Exit(1);
    }
    int status = 0;
    {
        InstalledPlayer player; // removed before the exit
        status = check(player);
    }
    std::_Exit(status);
}

using ScriptRuntime::Ref;

// One kind's shape placed at (x, y) of the level (its mesh brings the table's depth) into the scene.
void AddPlaced(RawMeshSceneGLES::Scene& scene, SampleDrawing::DrawnKind kind, float x, float y, float rootZ)
{
    const SampleDrawing::Shape shape = SampleDrawing::ShapeOf(kind);
    // Lit kinds face the camera: one colour over the whole shape.
    const SampleDrawing::Rgb8 drawn = SampleDrawing::DrawnColourOf(kind);
    std::vector<RawMeshSceneGLES::Vertex> vertices;
    for (const SampleDrawing::Vertex& v : shape.vertices)
        vertices.push_back({v.x, v.y, v.z, drawn.r, drawn.g, drawn.b, v.a});
    float clip[16];
    ReferenceCamera::ClipFromTranslation(x, y, rootZ, clip);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    scene.Add(vertices, shape.indices, clip, white, rootZ + 20.0f);
}

// Child process: 0 when the player's start.png agrees with the frame drawn straight through GL from the
// level file's placements, the shared table and the camera computed here; each failed check has its
// own status and says why on the error stream.
int CompareTheStartFrameWithTheRawReference(InstalledPlayer& player)
{
    using SampleDrawing::DrawnKind;
    if (!player.Install(PlayerData::Built))
        return fprintf(stderr, "the player could not be installed\n"), 2;
    const std::string startFrame = player.folder + "/start.png";
    const ProcessResult run =
        RunCommand("LP_NUM_THREADS=4" + player.Command() + " -frames " +
                   std::to_string(kLevelFirstFrame) + " -buildscript '" + SampleBuildScript() + "' -screenshot " +
                   std::to_string(kLevelFirstFrame) + " '" + startFrame + "'");
    const DecodedImage start = DecodePng(startFrame);
    if (!start.read || start.width != 1280 || start.height != 720)
        return fprintf(stderr, "no 1280 x 720 start.png:\n%s\n", run.output.c_str()), 3;

    // The level file's placements.
    const std::string raw = ReadFileBytes(player.folder + "/Data/Raw/Levels/sample.level");
    Ref<System::Array<uint8_t>> bytes = System::Array<uint8_t>::New(static_cast<int32_t>(raw.size()));
    std::copy(raw.begin(), raw.end(), bytes->Data());
    Ref<KolvaneProtocolBuffersModel::LevelDocumentMessage> level;
    Ref<System::Collections::Generic::List<KolvaneProtocolBuffersModel::StringStringPair>> metadata;
    if (Brenvik::ModelFileCodec::Deserialize(bytes, ScriptRuntime::Out(level), ScriptRuntime::Out(metadata)) !=
        Brenvik::ModelFileResult::Ok)
        return fprintf(stderr, "the level file does not read\n"), 4;

    if (!GLESContext::IsPlatformAvailable())
        return fprintf(stderr, "no EGL surfaceless display\n"), 5;
    GLESContext* context = GLESContext::Create(3);
    if (context == nullptr || !GLESContext::SetCurrentContext(context))
        return fprintf(stderr, "no OpenGL ES 3 context\n"), 6;
    std::vector<uint8_t> reference;
    size_t objects = 0;
    {
        RawTargetGLES target(1280, 720);
        RawMeshSceneGLES::Scene scene;
        if (!target.IsComplete() || !scene.Link())
            return fprintf(stderr, "the raw target or program could not be made\n"), 7;
        scene.SetSky(SampleDrawing::kSky[0] / 255.0f, SampleDrawing::kSky[1] / 255.0f, SampleDrawing::kSky[2] / 255.0f, 1.0f);
        const float rootZ = Brenvik::LevelObjectLoader::kRootZ;
        for (int32_t i = 0; i < level->Nodes->Count(); ++i)
        {
            const Ref<KolvaneProtocolBuffersModel::SceneNodeMessage> node = (*level->Nodes)[i];
            const std::string path = node->Path->ToUtf8();
            const float x = node->Position->X;
            const float y = node->Position->Y;
            if (path == "GroundBlock")
                AddPlaced(scene, DrawnKind::Ground, x, y, rootZ);
            else if (path == "AnchoredJoint")
                AddPlaced(scene, DrawnKind::AnchoredJoint, x, y, rootZ);
            else if (path == "ArrivalZone")
            {
                AddPlaced(scene, DrawnKind::ArrivalZone, x, y, rootZ);
                AddPlaced(scene, DrawnKind::Marker, x, y, rootZ); // at rest before the first arrival
            }
            else if (path == "Vehicle")
            {
                AddPlaced(scene, DrawnKind::Chassis, x, y, rootZ);
                for (const float side : {-1.0f, 1.0f})
                    AddPlaced(scene, DrawnKind::Wheel, x + side * Brenvik::LevelSceneBuilder::kWheelOffsetX,
                              y - Brenvik::LevelSceneBuilder::kWheelDrop, rootZ);
            }
            else
                return fprintf(stderr, "the level places an unknown prefab %s\n", path.c_str()), 8;
        }
        objects = scene.ObjectCount();
        scene.Draw(target.Framebuffer(), 1280, 720);
        reference = RawMeshSceneGLES::ReadFrame(target.Framebuffer(), 1280, 720);
    }
    GLESContext::SetCurrentContext(nullptr);
    GLESContext::Release(context);

    // GL's rows bottom first, RGBA; the file's top first, RGB.
    std::vector<uint8_t> referenceRgb(start.rgb.size());
    for (int32_t y = 0; y < 720; ++y)
        for (int32_t x = 0; x < 1280; ++x)
            for (int32_t c = 0; c < 3; ++c)
                referenceRgb[(static_cast<size_t>(y) * 1280 + x) * 3 + c] =
                    reference[(static_cast<size_t>(719 - y) * 1280 + x) * 4 + c];
    const size_t far = RawMeshSceneGLES::CountFarPixels(start.rgb, referenceRgb, 3);
    fprintf(stderr, "start.png: %zu objects drawn raw, %zu of %d pixels beyond %d of the reference\n", objects, far,
            1280 * 720, RawMeshSceneGLES::kChannelTolerance);
    if (objects != 2 + 2 + 2 + 4 * 3)
        return fprintf(stderr, "the reference holds %zu objects\n", objects), 9;
    if (!RawMeshSceneGLES::FramesAgree(far, static_cast<size_t>(1280) * 720))
        return fprintf(stderr, "start.png differs from the raw reference\n"), 10;
    return 0;
}

// The level scene's first drawn frame, as scripts/run saves it, against the same frame drawn straight
// through GL: every channel within 2, but for at most 0.2% of the pixels.
TEST(SampleRunFrames, TheStartFrameMatchesTheRawGlesReferenceDrawnFromTheLevelFile)
{
    ASSERT_FALSE(SampleBuildScript().empty()) << "QUARN_BUILD_SCRIPT does not name the sample's build script";
    EXPECT_EXIT(RunWithTheScriptRuntimeAndExit(&CompareTheStartFrameWithTheRawReference), testing::ExitedWithCode(0), "");
}

// The Metal device over its recording layer: the whole level runs through it to the same outcome as a run
// that draws nothing, with no error. The layer rasterises nothing but clears, so each of scripts/run's
// saved frames is one colour, the camera's clear colour.
TEST_F(SampleRun, RunsTheWholeLevelThroughTheMetalStandInToTheSameOutcomeWithoutAnError)
{
    const std::string frames = m_Player.folder + "/frames-metal";
    ASSERT_EQ(mkdir(frames.c_str(), 0755), 0);
    const ProcessResult metal = RunLevel(m_Player, SampleBuildScript(), "-metal-standin " + ScreenshotOptions(frames));
    ASSERT_EQ(metal.exitCode, 0) << metal.output;
    for (const SavedFrame& saved : kSavedFrames)
    {
        SCOPED_TRACE(saved.name);
        EXPECT_NE(metal.output.find("Saved frame " + std::to_string(saved.frame) + " to "), std::string::npos);
        const DecodedImage image = DecodePng(frames + "/" + saved.name + ".png");
        ASSERT_TRUE(image.read);
        EXPECT_EQ(image.width, 1280);
        EXPECT_EQ(image.height, 720);
        size_t other = 0;
        for (int32_t y = 0; y < image.height; ++y)
            for (int32_t x = 0; x < image.width; ++x)
                other += image.At(x, y) != image.At(0, 0) ? 1 : 0;
        EXPECT_EQ(other, 0u) << "pixels beside the clear colour";
    }
    EXPECT_NE(metal.output.find("\nRendering API: Metal\n"), std::string::npos) << metal.output;
    const std::string summary = SummaryLine(metal.output);
    EXPECT_NE(summary.find(" frames, "), std::string::npos) << summary;
    EXPECT_NE(summary.find(", 0 errors, "), std::string::npos) << summary;
    const ProcessResult plain = RunLevel(m_Player, SampleBuildScript(), "-nographics");
    ASSERT_EQ(plain.exitCode, 0) << plain.output;
    ASSERT_FALSE(OutcomeOf(plain.output).empty()) << plain.output;
    EXPECT_EQ(OutcomeOf(metal.output), OutcomeOf(plain.output));
}

// A frame's neutral call list as the player wrote it, one entry a line, with what the Metal stand-in's
// back buffer lacks left out: it has no depth or stencil texture, so in passes on the screen the
// draws' depth and stencil states and the depth and stencil parts of clears are not compared.
std::vector<std::string> CallListWithoutScreenDepth(const std::string& path)
{
    std::vector<std::string> lines;
    std::istringstream in(ReadFileBytes(path));
    bool screen = false;
    for (std::string line; std::getline(in, line);)
    {
        if (line.rfind("begin ", 0) == 0)
            screen = line.rfind("begin screen:", 0) == 0;
        if (screen && line.rfind("state ", 0) == 0)
            line = line.substr(0, line.find(" depth:"));
        if (screen && line.rfind("clear", 0) == 0 && line.find("(") == std::string::npos)
            line = line.find("color") != std::string::npos ? "clear color" : "clear";
        lines.push_back(line);
    }
    return lines;
}

// Each of scripts/run's saved frames through the Metal device over its recording layer and through
// the OpenGL ES device: the same passes with their load and store actions and clear values, the same
// viewports, draws (topology, index type and count, instances) and blend, depth and stencil states,
// and the same device statistics.
TEST_F(SampleRun, EachSavedFrameGivesTheSameNeutralCallListOnTheMetalStandInAndTheOpenGLESDevice)
{
    const std::string folder = m_Player.folder + "/device-calls";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    auto options = [&folder](const std::string& device)
    {
        std::string recorded = "-force-gfx-direct";
        for (const SavedFrame& saved : kSavedFrames)
            recorded += " -record-device-calls " + std::to_string(saved.frame) + " '" + folder + "/" + device + "-" +
                        saved.name + ".txt'";
        return recorded;
    };
    const ProcessResult gles = RunLevelFor(kEndFrame, m_Player, SampleBuildScript(), options("gles"));
    ASSERT_EQ(gles.exitCode, 0) << gles.output;
    const ProcessResult metal = RunLevelFor(kEndFrame, m_Player, SampleBuildScript(), "-metal-standin " + options("metal"));
    ASSERT_EQ(metal.exitCode, 0) << metal.output;
    EXPECT_NE(metal.output.find("\nRendering API: Metal\n"), std::string::npos) << metal.output;
    for (const SavedFrame& saved : kSavedFrames)
    {
        SCOPED_TRACE(saved.name);
        const std::string line = "Saved device calls of frame " + std::to_string(saved.frame) + " to ";
        EXPECT_NE(gles.output.find(line), std::string::npos);
        EXPECT_NE(metal.output.find(line), std::string::npos);
        const std::vector<std::string> expected = CallListWithoutScreenDepth(folder + "/gles-" + saved.name + ".txt");
        const std::vector<std::string> drawn = CallListWithoutScreenDepth(folder + "/metal-" + saved.name + ".txt");
        const size_t draws = static_cast<size_t>(std::count_if(
            expected.begin(), expected.end(), [](const std::string& entry) { return entry.rfind("draw ", 0) == 0; }));
        EXPECT_GT(draws, 0u) << "the frame draws";
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(expected.back().rfind("stats draws=", 0), 0u) << expected.back();
        EXPECT_EQ(drawn, expected);
    }
}

// Every frame of a run over the Metal stand-in presents a drawable of its own, in every threading mode:
// each frame's call list ends with one present before its statistics.
TEST_F(SampleRun, EveryFrameThroughTheMetalStandInPresentsItsDrawable)
{
    constexpr int kFrames = 24;
    for (const char* mode : {"-force-gfx-direct", "-force-gfx-mt"})
    {
        SCOPED_TRACE(mode);
        const std::string folder = m_Player.folder + "/presents" + std::string(mode);
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        std::string options = std::string("-metal-standin ") + mode;
        for (int frame = 1; frame <= kFrames; ++frame)
            options += " -record-device-calls " + std::to_string(frame) + " '" + folder + "/" + std::to_string(frame) +
                       ".txt'";
        const ProcessResult result = RunLevelFor(kFrames, m_Player, SampleBuildScript(), options);
        ASSERT_EQ(result.exitCode, 0) << result.output;
        for (int frame = 1; frame <= kFrames; ++frame)
        {
            SCOPED_TRACE(frame);
            std::vector<std::string> lines;
            std::istringstream in(ReadFileBytes(folder + "/" + std::to_string(frame) + ".txt"));
            for (std::string line; std::getline(in, line);)
                lines.push_back(line);
            ASSERT_GE(lines.size(), 2u);
            EXPECT_EQ(std::count(lines.begin(), lines.end(), "present"), 1);
            EXPECT_EQ(lines[lines.size() - 2], "present");
        }
    }
}

TEST_F(SampleRun, DrawsTheSameFramesAndPrintsTheSameSummaryInEveryGraphicsThreadingModeButForTheMode)
{
    // The run up to the built frame: the menu's canvas with its labels, the level's first frame and the
    // bridge with the vehicles on it are drawn through each mode's road to the device, and the rest of
    // the level adds no new kind of drawing.
    struct Case
    {
        const char* option;
        const char* mode; // as the summary names it
    };
    const Case cases[] = {
        {"-force-gfx-direct", ", graphics threading mode 0"},
        {"-force-gfx-st", ", graphics threading mode 1"},
        {"-force-gfx-mt", ", graphics threading mode 2"},
    };
    std::string first;
    std::string firstParticles;
    std::vector<std::string> frameFolders;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.option);
        const std::string frames = m_Player.folder + "/frames-mode-" + std::to_string(frameFolders.size());
        frameFolders.push_back(frames);
        ASSERT_EQ(mkdir(frames.c_str(), 0755), 0);
        const std::string shots = "-screenshot " + std::to_string(kMenuFrame) + " '" + frames + "/menu.png' -screenshot " +
                                  std::to_string(kStartFrame) + " '" + frames + "/start.png' -screenshot " +
                                  std::to_string(kConsoleFrame) + " '" + frames + "/console.png' -screenshot " +
                                  std::to_string(kBuiltFrame) + " '" + frames + "/built.png'";
        const ProcessResult result =
            RunLevelFor(kBuiltFrame, m_Player, SampleBuildScript(), std::string(c.option) + " " + shots);
        ASSERT_EQ(result.exitCode, 0) << result.output;
        std::string summary = SummaryLine(result.output);
        EXPECT_NE(summary.find("Run summary: " + std::to_string(kBuiltFrame) + " frames"), std::string::npos) << summary;
        const size_t mode = summary.find(c.mode);
        ASSERT_NE(mode, std::string::npos) << summary;
        summary.erase(mode, std::string(c.mode).size());
        if (first.empty())
        {
            first = summary;
            firstParticles = ParticleLine(result.output);
        }
        EXPECT_EQ(summary, first) << "the worker thread changes nothing the run does";
        EXPECT_EQ(ParticleLine(result.output), firstParticles);
        EXPECT_NE(result.output.find("-> applicationWillTerminate()"), std::string::npos) << result.output;
        ExpectOnlyAllowedLines(result.output);
        // The console's frame is saved after the call, so that it shows the call's line.
        const size_t call = result.output.find("\nConsole: RunDriver.JointPosition(left-anchor) = (0.0, 0.0)\n");
        ASSERT_NE(call, std::string::npos) << result.output;
        EXPECT_LT(call, result.output.find("Saved frame " + std::to_string(kConsoleFrame) + " to " + frames + "/console.png"))
            << result.output;
        // Over the whole run the threaded device handed no call over to the main thread: every family
        // the sample uses records, the frame capture's read-back among them.
        const size_t handOvers = result.output.find("Graphics device client hand-overs:");
        if (std::string(c.option) != "-force-gfx-mt")
        {
            EXPECT_EQ(handOvers, std::string::npos) << "only a threaded client counts hand-overs";
            continue;
        }
        ASSERT_NE(handOvers, std::string::npos) << result.output;
        const std::string line = result.output.substr(handOvers, result.output.find('\n', handOvers) - handOvers);
        for (const char* family : {" render state 0,", " transforms 0,", " textures and sheets 0,", " programs 0,",
                                   " buffers 0,", " draws 0,"})
            EXPECT_NE(line.find(family), std::string::npos) << family << " in " << line;
        const std::string other = " other 0"; // the line's last
        EXPECT_TRUE(line.size() > other.size() && line.compare(line.size() - other.size(), other.size(), other) == 0)
            << line;
    }
    ExpectTheConsoleFrame(frameFolders[0] + "/console.png");
    for (const char* name : {"menu.png", "start.png", "console.png", "built.png"})
    {
        const std::string drawn = ReadFileBytes(frameFolders[0] + "/" + name);
        ASSERT_FALSE(drawn.empty()) << name;
        for (size_t i = 1; i < frameFolders.size(); ++i)
            EXPECT_TRUE(drawn == ReadFileBytes(frameFolders[i] + "/" + name)) << name << " differs in " << cases[i].option;
    }
}

TEST_F(SampleRun, LeavesAGapWhenOneRoadDragIsLeftOutAndTheVehiclesFallBelowTheRoad)
{
    // The road's last link, from (4, 0) to the right anchor, left out: the truss still reaches the
    // anchor, but nothing drivable spans the last third of the gap.
    std::string script = ReadFileBytes(SampleBuildScript());
    const std::string lastRoad = "drag 4,0 right-anchor\n";
    ASSERT_NE(script.find(lastRoad), std::string::npos);
    script.erase(script.find(lastRoad), lastRoad.size());
    const std::string gapScript = m_Player.folder + "/gap.txt";
    WriteText(gapScript, script);

    const std::string endFrame = m_Player.folder + "/gap-end.png";
    const ProcessResult result =
        RunLevel(m_Player, gapScript, "-screenshot " + std::to_string(kEndFrame) + " '" + endFrame + "'");

    EXPECT_EQ(result.exitCode, 0) << result.output;
    const std::string outcome = OutcomeOf(result.output);
    EXPECT_EQ(NumberAfter(outcome, "arrivals="), 0) << result.output;
    // In the late frame no vehicle is at or above the road.
    const DecodedImage image = DecodePng(endFrame);
    ASSERT_TRUE(image.read) << result.output;
    EXPECT_GT(FindChassisPixels(image).top,
              Project(0.0f, 0.0f, SampleDrawing::LookOf(SampleDrawing::DrawnKind::RoadLink).depth).y);
    const size_t heights = result.output.find("the vehicles' heights (the road at 0):");
    ASSERT_NE(heights, std::string::npos) << result.output;
    std::istringstream read(result.output.substr(heights + 38, result.output.find('\n', heights) - heights - 38));
    int vehicles = 0;
    for (float height; read >> height; ++vehicles)
        EXPECT_LT(height, -1.0f) << "a vehicle did not fall into the gap";
    EXPECT_EQ(vehicles, 4);
}

TEST_F(SampleRun, TapsOnThePauseAndResumeButtonsBetweenTheDragsLeaveTheOutcomeAsItIs)
{
    // After every other drag a tap on the level's pause button, then one on its resume button.
    const std::string script = ReadFileBytes(SampleBuildScript());
    std::istringstream lines(script);
    std::string paused;
    int drags = 0;
    for (std::string line; std::getline(lines, line);)
    {
        paused += line + "\n";
        if (line.rfind("drag ", 0) == 0 && ++drags % 2 == 1)
            paused += std::string("tap ") + SampleLevelControls::kBuildingPausePath + "\ntap " +
                      SampleLevelControls::kResumePath + "\n";
    }
    ASSERT_GT(drags, 2);
    const std::string pausedScript = m_Player.folder + "/paused.txt";
    WriteText(pausedScript, paused);

    // Without drawing: the taps reach the buttons through the canvases' raycasts, which drawing leaves
    // alone (a run drawing its frames spends the same frames paused), and a run costs a fifth as much.
    const ProcessResult plain = RunLevel(m_Player, SampleBuildScript(), "-nographics");
    const ProcessResult withClicks = RunLevel(m_Player, pausedScript, "-nographics");
    EXPECT_EQ(withClicks.exitCode, 0) << withClicks.output;
    ASSERT_FALSE(OutcomeOf(plain.output).empty()) << plain.output;
    // The taps' frames come before the start: the simulation's outcome is the same, while the pulse
    // hash, folded in every frame from the level's objects on, holds more frames at rest.
    const auto withoutPulse = [](const std::string& outcome) { return outcome.substr(0, outcome.find(" pulse=")); };
    EXPECT_EQ(withoutPulse(OutcomeOf(withClicks.output)), withoutPulse(OutcomeOf(plain.output))) << withClicks.output;
    EXPECT_NE(SummaryLine(withClicks.output).find(", 0 errors, "), std::string::npos) << withClicks.output;
}

// The console opens in the frame of its line, its call prints in the next one, beside the steps after
// it (a drag's touch among them), so neither the frames nor the run change: without the sample's console
// line, and with it and two more among the drags (one for a joint the level lacks), the run prints the
// same frame count and outcome and saves the same three frames.
TEST_F(SampleRun, ConsoleLinesCallTheDriversMarkedMethodAndLeaveTheFramesAndTheRunAsTheyAre)
{
    std::istringstream lines(ReadFileBytes(SampleBuildScript()));
    std::string with;
    int drags = 0;
    for (std::string line; std::getline(lines, line);)
    {
        with += line + "\n";
        if (line.rfind("drag ", 0) != 0)
            continue;
        ++drags;
        if (drags == 2)
            with += "console JointPosition right-anchor\n";
        else if (drags == 4)
            with += "console JointPosition nowhere\n";
    }
    ASSERT_GT(drags, 2);
    const std::string withoutScript = SampleScriptWithoutConsole(m_Player.folder);
    const std::string withScript = m_Player.folder + "/more-console.txt";
    WriteText(withScript, with);

    // The three saved frames of each run.
    const auto framesOf = [&](const std::string& name)
    {
        std::string options;
        for (int frame : {kStartFrame, kBuiltFrame, kEndFrame})
            options += " -screenshot " + std::to_string(frame) + " '" + m_Player.folder + "/" + name + "-" +
                       std::to_string(frame) + ".png'";
        return options;
    };
    const ProcessResult plain = RunLevel(m_Player, withoutScript, framesOf("plain"));
    const ProcessResult called = RunLevel(m_Player, withScript, framesOf("called"));
    for (int frame : {kStartFrame, kBuiltFrame, kEndFrame})
    {
        const std::string plainFrame = ReadFileBytes(m_Player.folder + "/plain-" + std::to_string(frame) + ".png");
        EXPECT_FALSE(plainFrame.empty()) << frame;
        EXPECT_EQ(ReadFileBytes(m_Player.folder + "/called-" + std::to_string(frame) + ".png"), plainFrame)
            << "no console in frame " << frame;
    }
    EXPECT_EQ(plain.exitCode, 0) << plain.output;
    EXPECT_EQ(called.exitCode, 0) << called.output;
    ASSERT_FALSE(OutcomeOf(plain.output).empty()) << plain.output;
    EXPECT_EQ(plain.output.find("Console: "), std::string::npos) << plain.output;
    const size_t anchor = called.output.find("\nConsole: RunDriver.JointPosition(right-anchor) = (6.0, 0.0)\n");
    const size_t lacking = called.output.find("\nConsole: RunDriver.JointPosition(nowhere) = no such joint\n");
    EXPECT_NE(called.output.find("\nConsole: RunDriver.JointPosition(left-anchor) = (0.0, 0.0)\n"), std::string::npos)
        << called.output;
    EXPECT_NE(anchor, std::string::npos) << called.output;
    EXPECT_NE(lacking, std::string::npos) << called.output;
    EXPECT_LT(anchor, lacking) << "in the script's order";
    const std::string summary = SummaryLine(plain.output);
    EXPECT_EQ(NumberAfter(SummaryLine(called.output), "Run summary: "), NumberAfter(summary, "Run summary: "))
        << "the same frames";
    EXPECT_EQ(OutcomeOf(called.output), OutcomeOf(plain.output));
    EXPECT_NE(SummaryLine(called.output).find(", 0 errors, "), std::string::npos) << called.output;
    ExpectOnlyAllowedLines(called.output);
}

// One error line naming the file and the reason, status 1 and no outcome: the run's output for a
// level the player refuses (the summary repeats the error after "no outcome: ", not at a line's start).
// That error is the run's only one: the level hash table's own and none from the level object loader,
// which waits for a level that never comes.
bool RefusedWithOneErrorNamingTheFile(const ProcessResult& run, const std::string& error)
{
    const size_t at = run.output.find("\n" + error);
    return run.exitCode == 1 && at != std::string::npos && run.output.find("\n" + error, at + 1) == std::string::npos &&
           run.output.find("arrivals=") == std::string::npos && SummaryLine(run.output).find(", 1 errors, ") != std::string::npos &&
           run.output.find("NullReferenceException") == std::string::npos;
}

// Bad input: an error naming the file (and line), status 1 and no outcome.
TEST_F(SampleRun, FetchesTheLevelFromAnHttpsAddressAndPlaysItAsTheFileRunDoes)
{
    const std::string level = ReadFileBytes(m_Player.folder + "/Data/Raw/Levels/sample.level");
    ASSERT_GT(level.size(), 16u);
    const TestCertificateAuthority authority;
    const TestServerIdentity trusted = authority.Issue("localhost");
    const TestServerIdentity selfSigned = TestCertificateAuthority::SelfSigned("localhost");
    const std::vector<LoopbackRoute> routes = {
        {"/r/sample.level", 302, {{"Location", "/levels/sample.level"}}, "moved"},
        {"/levels/sample.level", 200, {{"Content-Type", "application/octet-stream"}}, level},
        {"/levels/good.level", 200, {{"Content-Type", "application/octet-stream"}}, level},
    };
    LoopbackServer server(routes, &trusted);
    LoopbackServer untrusted(routes, &selfSigned);
    const std::string bundle = m_Player.folder + "/test-authority.pem";
    WriteText(bundle, authority.GetCertificatePem());
    const std::string trust = "SSL_CERT_FILE='" + bundle + "'";

    // The file run gives the outcome only, which drawing leaves alone: it runs without. The fetched run's
    // lines are a drawing run's.
    const ProcessResult file = RunLevel(m_Player, SampleBuildScript(), "-nographics");
    const std::string url = server.Url("/r/sample.level");
    const ProcessResult fetched = RunLevel(m_Player, SampleBuildScript(), "-level '" + url + "'", trust);
    ASSERT_EQ(fetched.exitCode, 0) << fetched.output;
    const std::string expectedLine = "Run driver: fetched " + url + " (final address " +
                                     server.Url("/levels/sample.level") + "): HTTP 200, " +
                                     std::to_string(level.size()) + " bytes";
    EXPECT_NE(fetched.output.find(expectedLine), std::string::npos) << fetched.output;
    ASSERT_FALSE(OutcomeOf(file.output).empty()) << file.output;
    EXPECT_EQ(OutcomeOf(fetched.output), OutcomeOf(file.output)) << fetched.output;
    ExpectOnlyAllowedLines(fetched.output);

    struct Case
    {
        const char* what;
        std::string url;
        std::string error; // after "Run driver: could not fetch <url>: ", or the whole error when refused
        bool refused;      // fetched, then refused
    };
    const std::string renamed = server.Url("/levels/good.level");
    const Case cases[] = {
        {"a 404", server.Url("/levels/none.level"), "HTTP/1.1 404 Not Found", false},
        {"an untrusted server", untrusted.Url("/r/sample.level"), "Destination host has an erroneous SSL certificate",
         false},
        {"a closed port", "https://localhost:" + std::to_string(LoopbackServer::FindClosedPort()) + "/sample.level",
         "Cannot connect to destination host", false},
        {"the sample's level under another name", renamed,
         "Level file " + renamed + ": the level hash table has no entry for the level \"good\"", true},
    };
    // A failed fetch's lines and status, which drawing leaves alone: these runs draw nothing.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const ProcessResult failed =
            RunLevel(m_Player, SampleBuildScript(), "-nographics -level '" + c.url + "'", trust);
        EXPECT_EQ(failed.exitCode, 1) << failed.output;
        if (c.refused)
            EXPECT_TRUE(RefusedWithOneErrorNamingTheFile(failed, c.error)) << failed.output;
        else
            EXPECT_NE(failed.output.find("Run driver: could not fetch " + c.url + ": " + c.error), std::string::npos)
                << failed.output;
        EXPECT_EQ(failed.output.find("arrivals="), std::string::npos) << failed.output;
    }
}

// The run driver's wait for a fetched level, seen from the player in a death test's child: the driver's
// phase after each frame's rendering, the frames it spent fetching, and the wait's clock when the test
// drives it (Stopwatch's timestamp source: the clock advances a second each fetching frame).
struct FetchWatch
{
    LoopbackServer* lateServer = nullptr; // released once the fetch has waited kLateFrames
    bool drivesTheClock = false;
    int fetchingFrames = 0;
    bool releasedWhileFetching = false;
    bool done = false;
    std::string failure; // the driver's summary once it failed
};
FetchWatch g_Fetch;
// More frames than 30 s of stepped frames (1500 of 0.02 s), far less than 30 s of a stepped run's time.
constexpr int kLateFrames = 1600;
std::atomic<int64_t> g_FetchClock{0}; // nanoseconds, the test's own

int64_t ReadTheFetchClock()
{
    return g_FetchClock.load();
}

void WatchTheFetch()
{
    const Ref<SampleGame::RunDriver> driver = ScriptOn<SampleGame::RunDriver>("Run Driver");
    if (!driver)
        return;
    const SampleGame::RunPhase phase = driver->get_Phase();
    if (phase == SampleGame::RunPhase::Fetching)
    {
        ++g_Fetch.fetchingFrames;
        if (g_Fetch.drivesTheClock)
            g_FetchClock += System::Diagnostics::Stopwatch::Frequency;
        if (g_Fetch.lateServer != nullptr && g_Fetch.fetchingFrames == kLateFrames)
        {
            g_Fetch.releasedWhileFetching = true;
            g_Fetch.lateServer->ReleaseBlock();
        }
    }
    else if (phase == SampleGame::RunPhase::Done)
        g_Fetch.done = true;
    else if (phase == SampleGame::RunPhase::Failed && g_Fetch.failure.empty())
        g_Fetch.failure = driver->RunSummary()->ToUtf8();
}

void LoadTheFirstSceneAndWatchTheFetch()
{
    LoadFirstScene();
    CallAfterEachRendering(&WatchTheFetch);
}

// The sample's run of the level at the URL in this process: the player's status.
int RunTheFetchedLevel(const std::string& url)
{
    return RunPlayer({.options = {"-nographics", "-frames", "6000", "-buildscript", SampleBuildScript(), "-level", url},
                      .loadFirstScene = &LoadTheFirstSceneAndWatchTheFetch});
}

// A server that answers the level's headers and first half at once and the rest only once the driver
// has waited more frames than 30 s of stepped frames would count: the level comes in and plays.
[[noreturn]] void FetchFromALateServerAndExit()
{
    NameRun("late server");
    const std::string level = ReadFileBytes(MakeRunFolder() + "/Data/Raw/Levels/sample.level");
    if (level.size() < 16)
        FinishRun(2, "no level file");
    LoopbackServer server({{.path = "/sample.level", .body = level, .blocks = 2, .gated = true}});
    g_Fetch.lateServer = &server;
    const int status = RunTheFetchedLevel(server.Url("/sample.level"));
    if (!g_Fetch.releasedWhileFetching)
        FinishRun(3, ("the driver stopped waiting before " + std::to_string(kLateFrames) + " frames: " + g_Fetch.failure)
                         .c_str());
    if (status != 0 || !g_Fetch.done || !g_Fetch.failure.empty())
        FinishRun(4, ("the level did not play (status " + std::to_string(status) + "): " + g_Fetch.failure).c_str());
    FinishRun(0);
}

// A server that never answers (it listens, and never accepts), with the wait's clock a second a frame:
// the driver refuses the level after 30 s of that clock, whatever the frames.
[[noreturn]] void FetchFromASilentServerAndExit()
{
    NameRun("silent server");
    MakeRunFolder();
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(listener, 4) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        FinishRun(2, "no listening socket");
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/sample.level";
    g_Fetch.drivesTheClock = true;
    System::Diagnostics::Stopwatch::SetTimestampSource(&ReadTheFetchClock);
    const int status = RunTheFetchedLevel(url);
    System::Diagnostics::Stopwatch::SetTimestampSource(nullptr);
    close(listener);
    const std::string expected = "Run driver: could not fetch " + url + ": no answer within 30 s";
    if (status != 1 || g_Fetch.failure.find(expected) == std::string::npos)
        FinishRun(3, ("not refused with status 1 and \"" + expected + "\" (status " + std::to_string(status) +
                      "): " + g_Fetch.failure).c_str());
    // The frame that starts the clock's 30th second polls once more and refuses.
    if (g_Fetch.fetchingFrames < 30 || g_Fetch.fetchingFrames > 31)
        FinishRun(4, ("refused after " + std::to_string(g_Fetch.fetchingFrames) + " fetching frames, not after 30 s of "
                      "the wait's clock").c_str());
    FinishRun(0);
}

// The wait for a fetched level is one of wall time: a server that answers after more stepped frames than
// 30 s would count, but far within 30 s, brings the level in; one that never answers is refused after 30 s
// of the wait's clock (driven here), whatever the frames.
TEST(SampleRunFetch, WaitsThirtySecondsOfWallTimeForTheLevelWhateverTheFrames)
{
    ASSERT_FALSE(SampleBuildScript().empty());
    EXPECT_EXIT(FetchFromALateServerAndExit(), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(FetchFromASilentServerAndExit(), testing::ExitedWithCode(0), "");
}

// The level object loader's way back from a refused level (SceneReturn), taken from the sample's level
// scene, whose scene loader went with the menu scene: the menu scene loads again, nothing logged.
LogCapture* g_ReturnLog = nullptr;
bool g_Returned = false;

void ReturnToTheMenuOnceTheLevelStarted()
{
    if (!g_Returned)
    {
        const Ref<SampleGame::RunDriver> driver = ScriptOn<SampleGame::RunDriver>("Run Driver");
        if (!driver || driver->get_Phase() != SampleGame::RunPhase::Playing)
            return;
        g_Returned = true;
        try
        {
            Brenvik::SceneReturn::Load(System::String::FromUtf8(Brenvik::LevelObjectLoader::kMenuScene));
        }
        catch (const ScriptRuntime::ManagedException&)
        {
            FinishRunOnLoggedErrors(*g_ReturnLog, 2);
            FinishRun(3, "the way back raised");
        }
        return;
    }
    // The menu's catalogue again, the level's driver gone.
    if (FindGameObjectNamed("Catalogue") == nullptr)
        return;
    FinishRunOnLoggedErrors(*g_ReturnLog, 4);
    FinishRun(0);
}

void LoadTheFirstSceneAndReturnFromTheLevel()
{
    static LogCapture log;
    g_ReturnLog = &log;
    LoadFirstScene();
    CallAfterEachRendering(&ReturnToTheMenuOnceTheLevelStarted);
}

TEST(SampleRunReturn, TheWayBackFromTheLevelSceneLoadsTheMenuAgainWithoutAnError)
{
    ASSERT_FALSE(SampleBuildScript().empty());
    EXPECT_EXIT(
        {
            NameRun("back to the menu");
            MakeRunFolder();
            RunPlayerUntilTheTestEnds({.options = {"-nographics", "-frames", "600", "-buildscript", SampleBuildScript()},
                                       .loadFirstScene = &LoadTheFirstSceneAndReturnFromTheLevel});
        },
        testing::ExitedWithCode(0), "");
}

// A tapped control's centre in screen pixels from the bottom left, as the run driver names it: the
// headless screen's canvas is at scale 1, its centre the screen's.
std::string TapPixel(const SampleMenuFixtures::Box& box)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%g,%g", 640.0 + box.x, 360.0 + box.y);
    return text;
}

TEST_F(SampleRun, StopsWithStatusOneAndNamesTheFileWithoutAnOutcomeOnBadInput)
{
    // The menu with the test controls, among them a button under another image and one off the screen.
    ASSERT_TRUE(WriteDataFolder(m_Player.folder + "/Data", "-menu-fixtures"));
    const std::string level = m_Player.folder + "/Data/Raw/Levels/sample.level";
    const std::string good = ReadFileBytes(level);
    ASSERT_GT(good.size(), 16u);
    const std::string script = m_Player.folder + "/bad.txt";
    struct Case
    {
        const char* what;
        std::function<void()> damage; // of the level file or the script
        std::string options;          // besides -frames; the script given by damage, else the sample's
        std::string expected;
    };
    const std::string missingLevel = m_Player.folder + "/missing.level";
    // The sample's menu lines, so that a script reaches the level scene.
    const std::string menu = "click Level List/Headers/Crossings/Levels/sample/Toggle\n"
                             "click Level List/Headers/Crossings/Levels/sample/Start\n";
    const std::string levelName = "Level file " + level + ": ";
    const Case cases[] = {
        {"level file missing", [] {}, "-level '" + missingLevel + "'",
         "Level file " + missingLevel + ": it cannot be read ("},
        {"level file truncated", [&] { WriteText(level, good.substr(0, good.size() / 2)); }, "",
         levelName + "its body is not the length its header gives (bad length"},
        {"one body byte flipped",
         [&] {
             std::string flipped = good;
             flipped[flipped.size() - 3] = static_cast<char>(flipped[flipped.size() - 3] ^ 0x10);
             WriteText(level, flipped);
         },
         "", levelName + "its body does not match its header's checksum (checksum mismatch"},
        {"header version 2",
         [&] {
             // The header [count][fields] gains field 1 = 2 first (version 1 is stored as no field).
             std::string versioned = good;
             versioned.insert(4, "\x08\x02", 2);
             versioned[0] = static_cast<char>(versioned[0] + 2);
             WriteText(level, versioned);
         },
         "", levelName + "it is not a level file, or its body does not read (malformed)"},
        {"build script missing", [] {}, "-buildscript '" + m_Player.folder + "/none.txt'",
         "Could not open the build script '" + m_Player.folder + "/none.txt'"},
        {"a line that does not parse", [&] { WriteText(script, "# jumps\njump a b\n"); },
         "-buildscript '" + script + "'", script + ":2: unknown command \"jump\""},
        {"a click line without a path", [&] { WriteText(script, menu + "click\n"); }, "-buildscript '" + script + "'",
         script + ":3: click takes an object's path"},
        {"a click naming no object", [&] { WriteText(script, "click Level List/Nowhere\n" + menu); },
         "-buildscript '" + script + "'", script + ":1: no active object is at \"Level List/Nowhere\" to click"},
        {"a click on an object without a button or toggle",
         [&] { WriteText(script, "click Level List/Headers/Crossings/Levels/sample/Label\n" + menu); },
         "-buildscript '" + script + "'",
         script + ":1: the object at \"Level List/Headers/Crossings/Levels/sample/Label\" has no button or toggle"},
        {"a click on a control under another image",
         [&] { WriteText(script, menu.substr(0, menu.find('\n') + 1) + "click " + SampleMenuFixtures::kCoveredPath + "\n" + menu); },
         "-buildscript '" + script + "'",
         script + ":2: the tap at " + TapPixel(SampleMenuFixtures::kCovered) + " for \"" + SampleMenuFixtures::kCoveredPath +
             "\" reaches \"" + SampleMenuFixtures::kCoverPath + "\""},
        {"a click on a control off the screen",
         [&] { WriteText(script, std::string("click ") + SampleMenuFixtures::kOffScreenPath + "\n" + menu); },
         "-buildscript '" + script + "'",
         script + ":1: \"" + SampleMenuFixtures::kOffScreenPath + "\" lies off the screen, its centre at " +
             TapPixel(SampleMenuFixtures::kOffScreen)},
        {"a tap naming no object", [&] { WriteText(script, "tap Level List/Nowhere\n" + menu); },
         "-buildscript '" + script + "'", script + ":1: no active object is at \"Level List/Nowhere\" to tap"},
        {"a tap on a button its panel hides",
         [&] { WriteText(script, menu + "tap " + std::string(SampleLevelControls::kPausePath) + "\n"); },
         "-buildscript '" + script + "'",
         script + ":3: \"" + SampleLevelControls::kPausePath + "\" is hidden (it or an object above it is inactive)"},
        {"a tap on a disabled button",
         [&] { WriteText(script, std::string("tap ") + SampleMenuFixtures::kDisabledPath + "\n" + menu); },
         "-buildscript '" + script + "'",
         script + ":1: \"" + SampleMenuFixtures::kDisabledPath + "\" is disabled (not interactable)"},
        {"a menu the script does not leave", [&] { WriteText(script, "drag left-anchor 2,0\n"); },
         "-buildscript '" + script + "'", "Build script " + script + ": the run starts in the menu, and the script has no click"},
        {"a joint the level lacks", [&] { WriteText(script, menu + "drag left-anchor nowhere\nstart\n"); },
         "-buildscript '" + script + "'", script + ":3: the level has no joint named \"nowhere\""},
        {"a joint the bridge lacks", [&] { WriteText(script, menu + "drag 2,0 4,0\n"); }, "-buildscript '" + script + "'",
         script + ":3: the bridge has no joint at 2,0 to drag from"},
        // Refused when the script is read, in the menu's first frame.
        {"a console line naming a method the driver does not mark",
         [&] { WriteText(script, menu + "console Update\n"); }, "-buildscript '" + script + "'",
         script + ":3: \"Update\" is no method the run driver marks for the console (its methods: JointPosition)"},
        {"a console line with a wrong argument count",
         [&] { WriteText(script, menu + "console JointPosition left-anchor right-anchor\n"); }, "-buildscript '" + script + "'",
         script + ":3: console JointPosition takes 1 argument (name), not 2"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WriteText(level, good);
        c.damage();
        // The first -buildscript on the command line wins over the sample's after it. Nothing here is
        // drawn: taps and clicks are hit-tested on the canvases' rectangles, with or without a device.
        const ProcessResult result = RunCommand(m_Player.Command() + " -nographics " + c.options +
                                                " -frames 3000 -buildscript '" + SampleBuildScript() + "'");
        EXPECT_EQ(result.exitCode, 1) << result.output;
        EXPECT_NE(result.output.find(c.expected), std::string::npos) << result.output;
        EXPECT_EQ(result.output.find("arrivals="), std::string::npos) << "no outcome\n" << result.output;
    }
}

// The build script's start taps the level's start button through the event system: without the
// controls' ray caster no tap reaches it, and the run stops naming the button, never started by call.
TEST(SampleRunData, StartsTheRunOnlyThroughATapOnTheLevelsStartButton)
{
    InstalledPlayer player;
    ASSERT_TRUE(player.Install(PlayerData::Built, "-omit-control-raycaster"));

    const ProcessResult result = RunLevel(player, SampleBuildScript(), "-nographics");

    std::istringstream lines(ReadFileBytes(SampleBuildScript()));
    std::string line;
    int startLine = 0;
    for (int number = 1; std::getline(lines, line); ++number)
        if (line.rfind("start", 0) == 0)
            startLine = number;
    ASSERT_GT(startLine, 0);
    char pixel[64];
    std::snprintf(pixel, sizeof(pixel), "%g,%g", 640.0 + SampleLevelControls::kRightX, 360.0 + SampleLevelControls::kRowY);
    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_NE(result.output.find(SampleBuildScript() + ":" + std::to_string(startLine) + ": the tap at " + pixel + " for \"" +
                                 SampleLevelControls::kStartPath + "\" reaches nothing"),
              std::string::npos)
        << result.output;
    EXPECT_EQ(result.output.find("Run driver: attempt"), std::string::npos) << "start was pressed by call\n" << result.output;
    EXPECT_EQ(result.output.find("arrivals="), std::string::npos) << result.output;
}

TEST(SampleRunData, StopsWithStatusOneNamingThePathWhenTheDataLacksAPrefabTheLevelNames)
{
    InstalledPlayer player;
    ASSERT_TRUE(player.Install(PlayerData::Built, "-omit-prefab Vehicle"));

    // The refusal's lines, status and report, which drawing leaves alone: the run draws nothing.
    const ProcessResult result = RunLevel(player, SampleBuildScript(), "-nographics");

    const std::string level = player.folder + "/Data/Raw/Levels/sample.level";
    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_NE(result.output.find("Asset bundles: no bundle holds a prefab named \"Vehicle\" (looked in: levelobjects-sample)"),
              std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("Level file " + level + ": 4 of its objects name a prefab the data lacks"),
              std::string::npos)
        << result.output;
    EXPECT_EQ(result.output.find("arrivals="), std::string::npos) << result.output;
    // The tracker reported the error to the SDK once, with its stack, however often the engine logged it.
    const std::vector<std::string> errors =
        AnalyticsRecordLines(player, "\"message\":\"Asset bundles: no bundle holds a prefab named \\\"Vehicle\\\"");
    ASSERT_EQ(errors.size(), 1u) << result.output;
    EXPECT_NE(errors[0].find("\"kind\":\"error\",\"session\":1,\"severity\":4"), std::string::npos) << errors[0];
}

// Child process: 0 when each level file whose content the level hash table does not record stops the
// run, as RefusedWithOneErrorNamingTheFile says: the sample's level under another name, and another
// content under the sample's name (written by the game's own codec, so its length and checksum hold).
// The runs draw nothing: a refusal's lines and status do not depend on drawing.
int RunLevelsTheHashTableRefuses(InstalledPlayer& player)
{
    if (!player.Install(PlayerData::Built))
        return fprintf(stderr, "the player could not be installed\n"), 2;
    const std::string sample = player.folder + "/Data/Raw/Levels/sample.level";
    const std::string raw = ReadFileBytes(sample);
    Ref<System::Array<uint8_t>> bytes = System::Array<uint8_t>::New(static_cast<int32_t>(raw.size()));
    std::copy(raw.begin(), raw.end(), bytes->Data());
    Ref<KolvaneProtocolBuffersModel::LevelDocumentMessage> level;
    Ref<System::Collections::Generic::List<KolvaneProtocolBuffersModel::StringStringPair>> metadata;
    if (Brenvik::ModelFileCodec::Deserialize(bytes, ScriptRuntime::Out(level), ScriptRuntime::Out(metadata)) !=
            Brenvik::ModelFileResult::Ok ||
        level->Nodes->Count() == 0)
        return fprintf(stderr, "the level file does not read\n"), 3;
    // The last vehicle a unit to the left.
    (*level->Nodes)[level->Nodes->Count() - 1]->Position->X -= 1.0f;
    Ref<System::Array<uint8_t>> moved;
    if (Brenvik::ModelFileCodec::Serialize(Ref<System::Object>(level.Get()), metadata, ScriptRuntime::Out(moved)) !=
        Brenvik::ModelFileResult::Ok)
        return fprintf(stderr, "the moved level could not be written\n"), 4;
    struct Case
    {
        const char* what;
        std::string file;
        std::string content;
        std::string reason;
    };
    const Case cases[] = {
        {"the sample's level under another name", player.folder + "/good.level", raw,
         "the level hash table has no entry for the level \"good\""},
        {"another content under the sample's name", sample,
         std::string(reinterpret_cast<const char*>(moved->Data()), static_cast<size_t>(moved->Length())),
         "its content is not the one the level hash table records for the level \"sample\""},
    };
    int status = 0;
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        WriteText(c.file, c.content);
        const ProcessResult run = RunLevel(player, SampleBuildScript(), "-nographics -level '" + c.file + "'");
        if (!RefusedWithOneErrorNamingTheFile(run, "Level file " + c.file + ": " + c.reason))
        {
            fprintf(stderr, "%s: not refused with status 1, one error naming the file and no outcome (status %d):\n%s\n",
                    c.what, run.exitCode, run.output.c_str());
            status = 10 + static_cast<int>(i);
        }
    }
    return status;
}

// The level object loader refuses such a level and goes back to the menu; the player's run
// of it stops there and then.
TEST(SampleRunData, StopsWithStatusOneNamingTheFileWhenTheLevelHashTableDoesNotRecordItsContent)
{
    ASSERT_FALSE(SampleBuildScript().empty());
    EXPECT_EXIT(RunWithTheScriptRuntimeAndExit(&RunLevelsTheHashTableRefuses), testing::ExitedWithCode(0), "");
}

// The save image in the file as the game reads it; Ok only for a whole image.
Brenvik::ModelFileResult ReadSaveFile(const std::string& path, Ref<KolvaneProtocolBuffersModel::ModelRootMessage>& image)
{
    const std::string raw = ReadFileBytes(path);
    Ref<System::Array<uint8_t>> bytes = System::Array<uint8_t>::New(static_cast<int32_t>(raw.size()));
    std::copy(raw.begin(), raw.end(), bytes->Data());
    return Brenvik::SaveDataSerializer::Deserialize(bytes, ScriptRuntime::Out(image));
}

// The attempts the image holds for the sample level: its record's counter (0 without a record), -1 when
// the record is not what one press of start makes (another record beside it, a status, a score, a
// design).
int AttemptsOfTheSampleLevel(const Ref<KolvaneProtocolBuffersModel::ModelRootMessage>& image)
{
    if (image->Levels->Count() == 0)
        return 0;
    const Ref<KolvaneProtocolBuffersModel::LevelProgressMessage> record = (*image->Levels)[0];
    if (image->Levels->Count() != 1 || !record->Name || record->Name->ToUtf8() != "sample" ||
        record->State != KolvaneProtocolBuffersModel::LevelProgressState::State0 || record->FirstNumber != -1 ||
        record->SavedBridges->Count() != 0)
        return -1;
    return record->SecondNumber;
}

// The README's run whose start asks for a million steps, stopped by SIGTERM once the run driver has
// recorded the attempt: 0 when the save file did not hold it then and holds it after the exit (status 0);
// each failed check has its own status and says why on the error stream.
int StopTheRunBySigtermAndCheckTheSaveFile(InstalledPlayer& player)
{
    if (!player.Install(PlayerData::Built))
        return fprintf(stderr, "the player could not be installed\n"), 2;
    const std::string home = player.folder + "/home";
    const std::string saveFile = home + "/data/quarn3d/Documents/progress.sav";
    std::string script = ReadFileBytes(SampleBuildScript());
    const std::string start = "start 1500\n";
    if (script.find(start) == std::string::npos)
        return fprintf(stderr, "the sample's build script does not end with \"%s\"\n", "start 1500"), 3;
    script.replace(script.find(start), start.size(), "start 1000000\n");
    const std::string longRun = player.folder + "/long-run.txt";
    WriteText(longRun, script);

    ChildProcess child;
    if (!child.Start(player.program, {"-frames", "100000000", "-buildscript", longRun},
                     {"XDG_DATA_HOME=" + home + "/data", "XDG_CACHE_HOME=" + home + "/cache"}))
        return fprintf(stderr, "the player did not start\n"), 4;
    if (!child.WaitForOutput("Run driver: attempt 1 of the level \"sample\" recorded in the save data", 300))
        return fprintf(stderr, "no attempt was recorded:\n%s\n", child.Output().c_str()), 5;
    // The store wrote the file when it loaded (there was none); the attempt is in memory only.
    Ref<KolvaneProtocolBuffersModel::ModelRootMessage> image;
    if (ReadSaveFile(saveFile, image) != Brenvik::ModelFileResult::Ok)
        return fprintf(stderr, "%s does not read as a whole image before the quit\n", saveFile.c_str()), 6;
    if (AttemptsOfTheSampleLevel(image) != 0)
        return fprintf(stderr, "the attempt was saved at once, not by the quit\n"), 7;

    if (!child.Signal(SIGTERM))
        return fprintf(stderr, "SIGTERM could not be sent\n"), 8;
    const int status = child.Wait(300);
    if (status != 0)
        return fprintf(stderr, "the player ended with %d after SIGTERM:\n%s\n", status, child.Output().c_str()), 9;
    const std::string& output = child.Output();
    if (output.find("Save data: quitting, saving") == std::string::npos ||
        output.find("Run Driver: no outcome yet: the run stopped after ") == std::string::npos)
        return fprintf(stderr, "the run was not stopped mid-way by the quit:\n%s\n", output.c_str()), 10;
    if (ReadSaveFile(saveFile, image) != Brenvik::ModelFileResult::Ok)
        return fprintf(stderr, "%s does not read as a whole image after the quit\n", saveFile.c_str()), 11;
    if (AttemptsOfTheSampleLevel(image) != 1)
        return fprintf(stderr, "the file does not hold the one attempt (%d)\n", AttemptsOfTheSampleLevel(image)), 12;
    struct stat aside{};
    if (stat((saveFile + ".unreadable").c_str(), &aside) == 0)
        return fprintf(stderr, "a save file was moved aside\n"), 13;
    return 0;
}

// SIGTERM only raises the quit flag; the shut-down that follows sends the quit, whose save writes the
// change the run made in memory.
TEST(SampleRunSaves, HoldsTheRunsAttemptInTheSaveFileWhenSigtermStopsThePlayerMidRun)
{
    ASSERT_FALSE(SampleBuildScript().empty()) << "QUARN_BUILD_SCRIPT does not name the sample's build script";
    EXPECT_EXIT(RunWithTheScriptRuntimeAndExit(&StopTheRunBySigtermAndCheckTheSaveFile), testing::ExitedWithCode(0), "");
}

TEST(SampleRunData, NamesADamagedBootSceneGoesOnWithWhatWasReadAndCountsTheErrorsInTheSummary)
{
    struct Case
    {
        const char* name;
        const char* builderOptions;
        bool cutFile;         // the end of the file cut away, so that the reader refuses it whole
        std::string expected; // the reader's error, naming the file (under the program's folder)
        const char* loaded;   // what the load went on with
    };
    const Case cases[] = {
        {"one object's data damaged", "-corrupt-scene-object", false, "/Data/level0' is corrupted!",
         "First scene loaded: \"level0\" (level0), 1 root game objects"},
        {"the file cut short", "", true, "/Data/level0' is cut short: its header gives ",
         "First scene loaded: \"level0\" (level0), 0 root game objects"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        InstalledPlayer player;
        ASSERT_TRUE(player.Install(PlayerData::Built, c.builderOptions));
        const std::string level = player.folder + "/Data/level0";
        if (c.cutFile)
        {
            struct stat status{};
            ASSERT_EQ(stat(level.c_str(), &status), 0);
            ASSERT_TRUE(TruncateFile(level, static_cast<long>(status.st_size) - 40));
        }

        const ProcessResult result = RunCommand(player.Command() + " -frames 3");

        // A run of fixed frames whose data did not load ends with status 1, after its frames and summary.
        EXPECT_EQ(result.exitCode, 1) << result.output;
        EXPECT_NE(result.output.find(c.expected), std::string::npos) << result.output;
        EXPECT_NE(result.output.find(level), std::string::npos) << "the error names the file\n" << result.output;
        EXPECT_NE(result.output.find(c.loaded), std::string::npos) << result.output;
        const size_t summary = result.output.find("Run summary: 3 frames");
        ASSERT_NE(summary, std::string::npos) << result.output;
        EXPECT_EQ(result.output.find(", 0 errors", summary), std::string::npos) << result.output;
        EXPECT_NE(result.output.find("-> applicationWillTerminate()"), std::string::npos) << result.output;
        EXPECT_NE(result.output.find("Run failed: the data did not load (", summary), std::string::npos)
            << result.output;
    }
}

TEST(PlayerScreenshots, RefusesABadScreenshotBeforeAnyFrameWithStatusOneNamingOptionAndValue)
{
    InstalledPlayer player;
    ASSERT_TRUE(player.Install(PlayerData::Built));
    const std::string file = player.folder + "/shot.png";
    struct Case
    {
        std::string options;
        const char* message;
    };
    const Case cases[] = {
        {"-frames 5 -screenshot", "-screenshot: \"\" is not a frame and a file"},
        {"-frames 5 -screenshot 3", "-screenshot: \"3\" is not a frame and a file"},
        {"-frames 5 -screenshot x '" + file + "'", "-screenshot: \"x\" is not a frame number (a whole number from 1 to 5)"},
        {"-frames 5 -screenshot 0 '" + file + "'", "-screenshot: \"0\" is not a frame number"},
        {"-frames 5 -screenshot 6 '" + file + "'", "-screenshot: \"6\" is not a frame number (a whole number from 1 to 5)"},
        {"-frames 5 -screenshot 2 '" + player.folder + "/missing/shot.png'",
         "cannot be written (its folder does not exist or is not writable)"},
        {"-nographics -frames 5 -screenshot 2 '" + file + "'", "-screenshot needs the OpenGL ES device"},
        {"-frames 5 -save-font-atlas", "-save-font-atlas: no file"},
        {"-frames 5 -save-font-atlas '" + player.folder + "/missing/atlas.png'",
         "/missing/atlas.png\" cannot be written (its folder does not exist or is not writable)"},
        {"-frames 5 -screenshot 2 '" + player.folder + "/shot.bmp'", "/shot.bmp\" is not a PNG, JPEG or TGA file name"},
        {"-frames 5 -screenshot 2 '" + player.folder + "/shot.exr'", "EXR is for HDR images"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.options);
        const ProcessResult result = RunCommand(player.Command() + " " + c.options);
        EXPECT_EQ(result.exitCode, 1) << result.output;
        EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
        EXPECT_EQ(result.output.find("Frames run:"), std::string::npos) << result.output;
        EXPECT_NE(result.output.find("-> applicationWillTerminate()\n"), std::string::npos) << result.output;
    }
}

TEST(PlayerScreenshots, SavesARequestedFrameAsRgbPngAndNamesAFileItCannotWriteAfterTheSummary)
{
    InstalledPlayer player;
    ASSERT_TRUE(player.Install(PlayerData::Built));
    const std::string saved = player.folder + "/two.png";
    // A folder where the file should go: the folder check passes, the write's rename fails.
    const std::string blocked = player.folder + "/three.png";
    ASSERT_EQ(mkdir(blocked.c_str(), 0755), 0);

    const ProcessResult result = RunCommand(player.Command() +
                                            " -frames 3 -screenshot 3 '" + blocked + "' -screenshot 2 '" + saved + "'");

    EXPECT_EQ(result.exitCode, 1) << result.output;
    const size_t line = result.output.find("Saved frame 2 to " + saved + " (1280 x 720)\n");
    const size_t failure = result.output.find("Could not save '" + blocked + "'");
    const size_t summary = result.output.find("Run summary: 3 frames");
    ASSERT_NE(line, std::string::npos) << result.output;
    ASSERT_NE(failure, std::string::npos) << result.output;
    ASSERT_NE(summary, std::string::npos) << result.output;
    EXPECT_LT(line, failure);
    EXPECT_LT(failure, summary);
    const DecodedImage image = DecodePng(saved);
    ASSERT_TRUE(image.read);
    EXPECT_EQ(image.width, 1280);
    EXPECT_EQ(image.height, 720);
}
// The shell command's prefix that runs the player with a full file system of the size on the folder, in a
// mount namespace of its own (gone with the player); empty where this process may not make one.
std::string FullFolderPrefix(const std::string& folder, const char* size)
{
    const std::string mount = "mount -t tmpfs -o size=" + std::string(size) + " tmpfs '" + folder + "'";
    if (RunCommand("unshare -m sh -c \"" + mount + "\" 2>/dev/null").exitCode != 0)
        return "";
    return "unshare -m sh -c \"" + mount + " && { dd if=/dev/zero of='" + folder +
           "/fill' bs=4k 2>/dev/null; exec \\\"\\$@\\\"; }\" sh env";
}

// Mesa's shader cache maps its index file in the cache folder: on a full disk its first write there
// ended the player with SIGBUS and no message. The player checks the folder before the first display,
// runs with the cache off and says so once; drawing and the run are the same as with the cache.
TEST(SampleRunCache, DrawsTheSameFramesAndLinesWithOneWarningWhenTheCacheFolderCannotHoldTheCache)
{
    ASSERT_FALSE(SampleBuildScript().empty());
    InstalledPlayer usual;
    ASSERT_TRUE(usual.Install(PlayerData::Built));
    const std::string usualFrames = usual.folder + "/frames";
    ASSERT_EQ(mkdir(usualFrames.c_str(), 0755), 0);
    const ProcessResult usualRun =
        RunLevel(usual, SampleBuildScript(), ScreenshotOptions(usualFrames), "LP_NUM_THREADS=4");
    ASSERT_EQ(usualRun.exitCode, 0) << usualRun.output;
    ASSERT_FALSE(OutcomeOf(usualRun.output).empty()) << usualRun.output;

    struct Case
    {
        const char* name;
        bool fullDisk; // else the cache folder's path is a file, so the folder cannot be made
        const char* reason;
    };
    const Case cases[] = {
        {"a full file system", true, "' has 0 bytes free, fewer than the 8388608 its cache needs; Mesa's shader cache stays off"},
        {"a folder that cannot be made", false, "' cannot be made or written; Mesa's shader cache stays off"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        InstalledPlayer player;
        ASSERT_TRUE(player.Install(PlayerData::Built));
        const std::string cache = PlayerHome(player.program) + "/cache";
        RunCommand("mkdir -p '" + PlayerHome(player.program) + "'");
        std::string prefix;
        if (c.fullDisk)
        {
            ASSERT_EQ(mkdir(cache.c_str(), 0755), 0);
            prefix = FullFolderPrefix(cache, "256k");
            if (prefix.empty())
            {
                std::printf("[  NOTE    ] %s: no mount namespace here, the row is left out\n", c.name);
                continue;
            }
        }
        else
            WriteText(cache, "a file where the cache folder would be");
        const std::string frames = player.folder + "/frames";
        ASSERT_EQ(mkdir(frames.c_str(), 0755), 0);

        // Without the tests' shared cache folder (MESA_SHADER_CACHE_DIR), so the player checks the one in
        // its cache home.
        const ProcessResult run = RunLevel(player, SampleBuildScript(), ScreenshotOptions(frames),
                                           prefix + " LP_NUM_THREADS=4 env -u MESA_SHADER_CACHE_DIR");

        ASSERT_EQ(run.exitCode, 0) << run.output;
        const std::string warning = "OpenGL ES: the shader cache folder '" + cache + "/mesa_shader_cache" + c.reason;
        const size_t at = run.output.find(warning);
        EXPECT_NE(at, std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("shader cache stays off", at + warning.size()), std::string::npos) << "one warning\n"
                                                                                          << run.output;
        EXPECT_EQ(SummaryLine(run.output), SummaryLine(usualRun.output));
        EXPECT_EQ(ParticleLine(run.output), ParticleLine(usualRun.output));
        for (const SavedFrame& saved : kSavedFrames)
        {
            const std::string name = std::string(saved.name) + ".png";
            const std::string drawn = ReadFileBytes(frames + "/" + name);
            EXPECT_FALSE(drawn.empty()) << name;
            EXPECT_TRUE(drawn == ReadFileBytes(usualFrames + "/" + name)) << name << " differs";
        }
    }
}
// Damaged data and a save folder that takes nothing: the player logs each, runs its frames to the end
// and its summary, then ends with status 1 and one line saying why, so a script running it sees the fault.
TEST(SampleRunData, EndsARunWithStatusOneAndItsReasonAfterTheSummaryWhenDataDidNotLoadOrSavesFailed)
{
    ASSERT_FALSE(SampleBuildScript().empty());
    // Past the start's tap (frame 139), so the run records an attempt its save must keep.
    constexpr int kFrames = 200;
    struct Case
    {
        const char* name;
        std::function<bool(const std::string& data)> damage; // on the player's Data folder
        bool fullSaveFolder;
        const char* logged; // the fault as its reader logs it
        const char* reason; // the line's reason, then the file it names (under the player's folder)
        std::string file;
    };
    const auto cut = [](const char* name) {
        return [name](const std::string& data) {
            struct stat status{};
            return stat((data + "/" + name).c_str(), &status) == 0 &&
                   TruncateFile(data + "/" + name, static_cast<long>(status.st_size / 2));
        };
    };
    // A folder where the file should be: no read of it succeeds, whoever runs the player.
    const auto unreadable = [](const char* name) {
        return [name](const std::string& data) {
            const std::string path = data + "/" + name;
            return unlink(path.c_str()) == 0 && mkdir(path.c_str(), 0755) == 0;
        };
    };
    const auto none = [](const std::string&) { return true; };
    const Case cases[] = {
        {"level1 cut", cut("level1"), false, "/Data/level1' is cut short", "the data did not load", "/Data/level1"},
        {"level2 cut", cut("level2"), false, "/Data/level2' is cut short", "the data did not load", "/Data/level2"},
        {"level1 unreadable", unreadable("level1"), false, "Level file 'level1' could not be opened",
         "the data did not load", "level1"},
        {"level2 unreadable", unreadable("level2"), false, "Level file 'level2' could not be opened",
         "the data did not load", "level2"},
        {"resources.assets cut", cut("resources.assets"), false, "/Data/resources.assets' is cut short",
         "the data did not load", "/Data/resources.assets"},
        {"sharedassets0.resource empty",
         [](const std::string& data) { return TruncateFile(data + "/sharedassets0.resource", 0); }, false,
         "Cannot create FMOD::Sound instance for resource sharedassets0.resource", "the data did not load",
         "sharedassets0.resource"},
        {"the save folder full", none, true, "/Documents/progress.sav': writing failed (No space left on device)",
         "the saves were not written", "/home/data/quarn3d/Documents/progress.sav"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        InstalledPlayer player;
        ASSERT_TRUE(player.Install(PlayerData::Built));
        ASSERT_TRUE(c.damage(player.folder + "/Data"));
        std::string prefix;
        if (c.fullSaveFolder)
        {
            const std::string data = PlayerHome(player.program) + "/data";
            RunCommand("mkdir -p '" + data + "'");
            prefix = FullFolderPrefix(data, "64k");
            if (prefix.empty())
            {
                std::printf("[  NOTE    ] %s: no mount namespace here, the row is left out\n", c.name);
                continue;
            }
        }

        // Without drawing: the data's readers and the saves report alike whether the run draws or not.
        const ProcessResult run = RunLevelFor(kFrames, player, SampleBuildScript(), "-nographics", prefix);

        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_NE(run.output.find(c.logged), std::string::npos) << run.output;
        const size_t summary = run.output.find("Run summary: " + std::to_string(kFrames) + " frames");
        ASSERT_NE(summary, std::string::npos) << "the frames all ran\n" << run.output;
        const std::string file = c.file[0] == '/' ? player.folder + c.file : c.file;
        const std::string reason = LineStartingWith(run.output, "Run failed: ");
        EXPECT_NE(reason.find(std::string(c.reason) + " ("), std::string::npos) << reason;
        EXPECT_NE(reason.find(", the first for '" + file + "')"), std::string::npos) << reason;
        EXPECT_GT(run.output.find(reason), summary) << "the reason follows the summary";
        EXPECT_EQ(run.output.find("Run failed: ", run.output.find(reason) + 1), std::string::npos) << "one line";
        std::printf("[  ROW     ] %s: status %d, %s\n", c.name, run.exitCode, reason.c_str());
    }
    // The same run on undamaged data ends as it always did.
    InstalledPlayer player;
    ASSERT_TRUE(player.Install(PlayerData::Built));
    const ProcessResult clean = RunLevelFor(kFrames, player, SampleBuildScript(), "-nographics");
    EXPECT_EQ(clean.exitCode, 0) << clean.output;
    EXPECT_EQ(clean.output.find("Run failed: "), std::string::npos) << clean.output;
}
} // namespace SampleRunTests
