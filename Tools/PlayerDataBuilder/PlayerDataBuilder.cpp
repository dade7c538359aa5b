#include "Tools/PlayerDataBuilder/PlayerDataBuilder.h"

#include "Game/LevelData/LevelNames.h"
#include "Game/LevelData/ModelFileCodec.h"
#include "Game/LevelLoading/LevelObjectLoader.h"
#include "Game/Saves/SaveGameStore.h"
#include "Game/SceneRequests/BootSceneLoader.h"
#include "Libraries/StandardScripts/Singletons/PersistentSingleton.h"
#include "Libraries/Tracking/Flurry/FlurryTracker.h"
#include "Libraries/Tracking/QuarnAnalytics/QuarnAnalyticsTracker.h"
#include "Libraries/Tracking/Tracker/GA/GATracker.h"
#include "Libraries/Tracking/Tracker/Tracker.h"
#include "Modules/Animation/Controllers/AnimatorController.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/IMGUI/IMGUIModule.h"
#include "Modules/Physics/Public/PhysicsManager.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/QuarnConnect/QuarnConnectSettings.h"
#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Serialize/PreloadData.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/LightVolumeMeshes.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/LightData/RenderSettings.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Settings/ResourceManager.h"
#include "Runtime/Settings/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"
#include "Tools/AssetBundleWriter/AssetBundleWriter.h"
#include "Tools/PlayerDataBuilder/BuiltinShaders.h"
#include "Tools/PlayerDataBuilder/DataFileBuilder.h"
#include "Tools/PlayerDataBuilder/DefaultSkin.h"
#include "Tools/PlayerDataBuilder/MenuScenes.h"
#include "Tools/PlayerDataBuilder/SampleAnimation.h"
#include "Tools/PlayerDataBuilder/SampleDrawing.h"
#include "Tools/PlayerDataBuilder/SampleFont.h"
#include "Tools/PlayerDataBuilder/SampleGoalLabel.h"
#include "Tools/PlayerDataBuilder/SampleLevel.h"
#include "Tools/PlayerDataBuilder/SampleMenu.h"
#include "Tools/PlayerDataBuilder/SampleMenuFixtures.h"
#include "Tools/PlayerDataBuilder/SampleMenuInputField.h"
#include "Tools/PlayerDataBuilder/SamplePostProcessing.h"
#include "Tools/PlayerDataBuilder/SampleSounds.h"
#include "Tools/PlayerDataBuilder/SampleSprites.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <vector>

namespace PlayerDataBuilderCpp
{
constexpr const char* kManagersFile = "globalgamemanagers";
constexpr const char* kAssetsFile = "globalgamemanagers.assets";
constexpr const char* kResourcesFile = "resources.assets";

// The built-in shaders the sample's resources carry a copy of.
constexpr const char* kDrawingShader = "Unlit-VertexColor.shader";
constexpr const char* kLitShader = "Normal-Diffuse.shader";
constexpr const char* kSpriteShader = "Sprites-Default.shader";
// The arrival effect blends over the level: drawn with the transparent objects, after the opaque ones.
constexpr int32_t kParticleRenderQueue = 3000;
// The vehicles come after it (opaque, depth-tested as ever): in front of the effect they hide it.
constexpr int32_t kVehicleRenderQueue = kParticleRenderQueue + 1;
constexpr const char* kSkyShader = "Skybox-6Sided.shader";

const BuiltinShaderSource& BuiltinSource(const char* resourceName)
{
    for (const BuiltinShaderSource& source : GetBuiltinShaderSources())
        if (std::string(source.resourceName) == resourceName)
            return source;
    return GetBuiltinShaderSources().front();
}

// A made copy of the built-in shader, for a file of its own to hold beside its materials.
Shader& MakeBuiltinShaderCopy(MadeObjects& objects, const char* resourceName)
{
    Shader& shader = objects.Make<Shader>();
    FillBuiltinShader(shader, BuiltinSource(resourceName));
    return shader;
}

// The built-in shaders at their table identifiers, each source checked first, and each registered by
// name in the shader registry (the camera's blit finds its copy shader there before anything has
// loaded it).
constexpr const char* kDefaultFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int64_t kDefaultFontMaterialID = 10100;
constexpr int64_t kDefaultFontShaderID = 10101;
constexpr int64_t kDefaultFontID = 10102;
constexpr int64_t kDefaultFontTextureID = 10103;

// The built-in default font "Arial.ttf": a dynamic font of size 16 embedding DejaVu Sans (read from
// fonts-dejavu-core when the data is built), its atlas texture and its material over "Font.shader".
// The file lists its objects by ascending path ID: the material (10100) goes before the shader.
bool PlanDefaultFont(PlannedFile& file, MadeObjects& objects, DataCatalog& catalog, Shader& fontShader,
                     const std::vector<uint8_t>& fontShaderData, std::string* error)
{
    std::ifstream in(kDefaultFontFile, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty())
    {
        if (error != nullptr)
            *error = std::string("cannot read the default font's face ") + kDefaultFontFile +
                     " (Debian's fonts-dejavu-core; scripts/install-deps)";
        return false;
    }
    Texture2D& texture = objects.Make<Texture2D>();
    texture.SetName("Font Texture");
    texture.InitTexture(1, 1, kTexFormatAlpha8, 0, 1, 1);
    Material& material = objects.Make<Material>();
    material.SetName("Font Material");
    material.SetShader(&fontShader);
    QuarnTexEnv mainTexture;
    mainTexture.m_Texture.instanceID = texture.GetInstanceID();
    material.GetSavedPropertiesForWrite().m_TexEnvs[FastPropertyName::ToID("_MainTex")] = mainTexture;
    TextRendering::Font& font = objects.Make<TextRendering::Font>();
    font.SetName("Arial");
    font.m_FontSize = 16;
    font.SetMaterial(&material);
    font.SetTexture(&texture);
    TextRendering::FontImpl& impl = font.GetImpl();
    impl.m_ConvertCase = TextRendering::kFontConvertCaseDynamic;
    impl.m_CharacterPadding = 1;
    impl.m_FontNames.push_back(core::string("Arial", kMemFont));
    for (char byte : bytes)
        impl.m_FontData.push_back(byte);
    file.AddAt(material, kDefaultFontMaterialID, catalog);
    file.writtenData[&fontShader] = fontShaderData;
    file.AddAt(fontShader, kDefaultFontShaderID, catalog);
    file.AddAt(font, kDefaultFontID, catalog);
    file.AddAt(texture, kDefaultFontTextureID, catalog);
    return true;
}

// The built-in spot-light cookie "Soft.psd": a 32 x 32 alpha texture falling off smoothly from its
// centre to nothing at the edge of the inscribed circle.
constexpr int64_t kSpotCookieID = 10001;
constexpr int32_t kSpotCookieSize = 32;

void PlanSpotCookie(PlannedFile& file, MadeObjects& objects, DataCatalog& catalog)
{
    Texture2D& cookie = objects.Make<Texture2D>();
    cookie.SetName("Soft");
    cookie.InitTexture(kSpotCookieSize, kSpotCookieSize, kTexFormatAlpha8, 0, 1, 1);
    SharedTextureData* data = cookie.GetTextureDataForWrite();
    const float half = 0.5f * static_cast<float>(kSpotCookieSize);
    for (int32_t y = 0; y < kSpotCookieSize; ++y)
        for (int32_t x = 0; x < kSpotCookieSize; ++x)
        {
            const float dx = (static_cast<float>(x) + 0.5f - half) / half;
            const float dy = (static_cast<float>(y) + 0.5f - half) / half;
            const float falloff = std::max(0.0f, 1.0f - (dx * dx + dy * dy));
            data->GetData()[y * kSpotCookieSize + x] = static_cast<uint8_t>(falloff * falloff * 255.0f + 0.5f);
        }
    file.AddAt(cookie, kSpotCookieID, catalog);
}

// The built-in meshes the deferred loops draw lights and probes with, at their table identifiers, in
// ascending order.
void PlanBuiltinMeshes(PlannedFile& file, MadeObjects& objects, DataCatalog& catalog)
{
    constexpr int64_t kCubeID = 10202;
    Mesh& cube = objects.Make<Mesh>();
    BuildUnitCubeMesh(cube);
    file.AddAt(cube, kCubeID, catalog);
    const std::pair<LightVolumeMesh, int64_t> volumes[] = {
        {LightVolumeMesh::FineSphere, 10211}, {LightVolumeMesh::CoarseSphere, 10212}, {LightVolumeMesh::Pyramid, 10213}};
    for (const auto& [kind, identifier] : volumes)
    {
        Mesh& mesh = objects.Make<Mesh>();
        BuildLightVolumeMesh(kind, mesh);
        file.AddAt(mesh, identifier, catalog);
    }
}
// The first identifier after the meshes'.
constexpr int64_t kFirstIdentifierAfterMeshes = 10770;

// Every shader of the post-processing stack is named below this folder.
constexpr const char* kPostProcessingShaderFolder = "Hidden/Post FX/";

// The base device's compute shaders, checked, at their table identifiers: their kernels become device
// programs only when the device first skins on the GPU.
bool PlanBuiltinComputeShaders(PlannedFile& file, MadeObjects& objects, DataCatalog& catalog, std::string* error)
{
    for (const BuiltinComputeShaderSource& source : GetBuiltinComputeShaderSources())
    {
        for (const std::string& kernel : source.kernels)
            if (!ValidateGlslComputeSource(kernel, error))
                return false;
        ComputeShader& shader = objects.Make<ComputeShader>();
        const std::string name(source.resourceName);
        shader.SetName(name.substr(0, name.rfind('.')).c_str());
        AddGlslComputeVariant(shader, BuiltinComputeKernels(source));
        file.AddAt(shader, source.identifier, catalog);
    }
    return true;
}
// The compute shaders' identifiers lie between the shaders' below and the font's.
constexpr int64_t kFirstIdentifierAfterComputeShaders = kDefaultFontShaderID;

bool PlanBuiltinShaders(PlannedFile& file, MadeObjects& objects, DataCatalog& catalog, ScriptMapper& registry,
                        bool omitPostProcessing, std::string* error)
{
    bool computePlanned = false;
    for (const BuiltinShaderSource& source : GetBuiltinShaderSources())
    {
        if (!computePlanned && source.identifier >= kFirstIdentifierAfterComputeShaders)
        {
            if (!PlanBuiltinComputeShaders(file, objects, catalog, error))
                return false;
            computePlanned = true;
        }
        if (omitPostProcessing && source.shaderName.starts_with(kPostProcessingShaderFolder))
            continue;
        for (const BuiltinShaderPass& pass : source.passes)
        {
            if (!ValidateGlslSource(pass.source, error) ||
                (!pass.instancedSource.empty() && !ValidateGlslSource(pass.instancedSource, error)))
                return false;
            for (const BuiltinShaderPass::Variant& variant : pass.variants)
                if (!ValidateGlslSource(variant.source, error))
                    return false;
        }
        if (source.identifier == kFirstIdentifierAfterMeshes)
            PlanBuiltinMeshes(file, objects, catalog);
        Shader& shader = objects.Make<Shader>();
        FillBuiltinShader(shader, source);
        registry.AddShader(shader);
        if (source.identifier == kDefaultFontShaderID)
        {
            // The file lists its objects by ascending path ID: the cookie goes between the shaders
            // and the default font.
            PlanSpotCookie(file, objects, catalog);
            if (!PlanDefaultFont(file, objects, catalog, shader, WriteBuiltinShaderData(shader, source), error))
                return false;
            continue;
        }
        file.writtenData[&shader] = WriteBuiltinShaderData(shader, source);
        file.AddAt(shader, source.identifier, catalog);
    }
    return computePlanned || PlanBuiltinComputeShaders(file, objects, catalog, error);
}
// The built-in rendering features whose shaders the graphics settings name, from the default resources:
// a camera on a deferred path or asking for motion vectors finds its material through them.
struct BuiltinFeatureShader
{
    BuiltinShaderType slot;
    const char* shaderName;
};
constexpr BuiltinFeatureShader kBuiltinFeatureShaders[] = {
    {kBuiltinShaderDeferredShading, "Hidden/Internal-DeferredShading"},
    {kBuiltinShaderDeferredReflections, "Hidden/Internal-DeferredReflections"},
    {kBuiltinShaderLegacyDeferredLighting, "Hidden/Internal-PrePassLighting"},
    {kBuiltinShaderMotionVectors, "Hidden/Internal-MotionVectors"},
};

void NameBuiltinFeatureShaders(GraphicsSettings& graphics, const ScriptMapper& registry)
{
    for (const BuiltinFeatureShader& feature : kBuiltinFeatureShaders)
        if (const Shader* shader = registry.FindShader(feature.shaderName))
            graphics.GetBuiltinShaderSettingsForEdit(feature.slot).m_Shader.instanceID = shader->GetInstanceID();
}

constexpr const char* kBootScene = "level0";
constexpr const char* kMenuScene = "level1";
constexpr const char* kLevelScene = "level2";
constexpr const char* kLevelFolder = "/Raw/Levels";
constexpr const char* kLevelFile = "/Raw/Levels/sample.level";

// The script images the game's script classes come from, after the engine's: the UI package, the text mesh package,
// the game maker's libraries, the game's physics and gesture kit, the game, then the sample's own automation.
constexpr const char* kGameImages[] = {"QuarnEngine.UI.dll", "Veldtype.TextMesh.dll", "PostProcessing.Runtime.dll", "Quarn.Timeline.dll", "Ostrevan.StandardScripts.dll", "Ostrevan.Diagnostics.dll",
                                       "KolvaneProtocolBuffersModel.dll", "Ostrevan.AudioToolkit.dll", "Ostrevan.Plugins.dll",
                                       "Ostrevan.FileSystem.dll", "Ostrevan.Tracking.dll", "GamePhysics.dll", "GestureKit.dll",
                                       "Brenvik.dll", "SampleGame.dll"};

// The sample's quality levels: three of the built-in ones, the middle one current, so that a player
// that did not read them would start on other levels.
QualitySettings& SampleQualitySettings(MadeObjects& objects)
{
    QualitySettings& quality = objects.Make<QualitySettings>();
    dynamic_array<QualitySetting> levels;
    for (int32_t builtin : {1, 2, 3})
        levels.push_back(MakeBuiltinQualityLevel(builtin));
    quality.SetLevels(levels);
    quality.SetStoredCurrentIndex(1);
    return quality;
}

// The script manager the player loads into slot 5, started here too, so that the scripts' classes
// resolve while their components are made and written: the engine's main assembly, the engine's
// module assemblies (marked as such), then the game's images.
// The GUI style row of the script data, installed for one build.
struct StyleRowScope
{
    StyleRowScope() { SetIMGUIStyleRowInstalled(true); }
    ~StyleRowScope() { SetIMGUIStyleRowInstalled(false); }
    StyleRowScope(const StyleRowScope&) = delete;
    StyleRowScope& operator=(const StyleRowScope&) = delete;
};

MonoManager& StartScriptManager(MadeObjects& objects, const std::vector<std::string>& extraImages)
{
    MonoManager& manager = objects.Make<MonoManager>();
    dynamic_array<core::string> names(kMemTempAlloc);
    dynamic_array<int32_t> kinds(kMemTempAlloc);
    names.push_back(core::string("QuarnEngine.dll"));
    kinds.push_back(0);
    for (const char* module :
         {"QuarnEngine.CoreModule.dll", "QuarnEngine.Physics2DModule.dll", "QuarnEngine.AnimationModule.dll",
          "QuarnEngine.AssetBundleModule.dll", "QuarnEngine.ParticleSystemModule.dll",
          "QuarnEngine.QuarnWebRequestModule.dll",
          "QuarnEngine.AudioModule.dll", "QuarnEngine.DirectorModule.dll", "QuarnEngine.TextRenderingModule.dll", "QuarnEngine.UIModule.dll",
          "QuarnEngine.PhysicsModule.dll", "QuarnEngine.IMGUIModule.dll", "QuarnEngine.GameCenterModule.dll",
          "QuarnEngine.AndroidJNIModule.dll",
          "QuarnEngine.QuarnAnalyticsModule.dll",
          "QuarnEngine.InputLegacyModule.dll"})
    {
        names.push_back(core::string(module));
        kinds.push_back(kScriptingAssemblyEngineModule);
    }
    for (const char* image : kGameImages)
    {
        names.push_back(core::string(image));
        kinds.push_back(0);
    }
    for (const std::string& image : extraImages)
    {
        names.push_back(core::string(image.c_str()));
        kinds.push_back(0);
    }
    manager.SetAssemblyList(names, kinds);
    SetManagerInContext(kMonoManagerSlot, &manager);
    manager.AwakeFromLoad(AwakeFromLoadMode::Default);
    return manager;
}

// The level's prefabs are in its bundle: nothing loads by resource path.
ResourceManager& SampleResources(MadeObjects& objects)
{
    return objects.Make<ResourceManager>();
}

// The level's prefab bundle in the streaming-assets folder, "Raw/levelobjects-sample": the prefabs (the
// omitted one left out) named by their keys, referring to the scripts and the surface material where the
// catalog placed them.
bool WriteLevelBundle(const std::string& folder, const SampleLevel& level, const PlayerDataOptions& options,
                      const DataCatalog& catalog, const SampleAnimation::Assets& animation, std::string* error)
{
    AssetBundleDescription bundle;
    bundle.name = std::string(Brenvik::LevelObjectLoader::kBundlePrefix) + kSampleBundleName;
    bundle.externals = {kAssetsFile, kResourcesFile};
    bundle.externalReferences = catalog.TableFor(bundle.name, bundle.externals);
    std::vector<GameObject*> prefabs;
    for (const SamplePrefab& prefab : level.prefabs)
        if (options.omittedPrefab != prefab.path)
        {
            prefabs.push_back(prefab.root);
            bundle.assets.emplace_back(prefab.path, prefab.root);
        }
    // The level's animation assets are listed by path too; they stay in the resource file.
    for (const auto& [path, asset] : animation.paths)
        bundle.assets.emplace_back(path, asset);
    bundle.objects = CollectHierarchies(prefabs);
    mkdir((folder + "/Raw").c_str(), 0755);
    return WriteAssetBundle(folder + "/Raw/" + bundle.name, bundle, error);
}

void PlanManagers(PlannedFile& file, MadeObjects& objects, const PlayerDataOptions& options, MonoManager& scripts,
                  ResourceManager& resources, ScriptMapper& shaders, PlayerSettings*& playerSettings,
                  GraphicsSettings*& graphicsSettings, DataCatalog& catalog, bool withAudio)
{
    // Each manager at its slot + 1: the gaps are slots the sample has no manager for.
    struct Slot
    {
        Object* manager;
        int64_t pathID;
    };
    playerSettings = &objects.Make<PlayerSettings>();
    playerSettings->productName = "Quarn";
    playerSettings->GetSplashScreenSettings().m_ShowQuarnSplashScreen = false; // the sample starts on its menu
    BuildSettings& build = objects.Make<BuildSettings>();
    for (const std::string& scene : options.scenes)
        build.m_Scenes.push_back(core::string(scene.c_str()));
    build.m_Version = options.buildSettingsVersion.empty() ? BuildSettings::kOldestCompatibleVersion
                                                           : options.buildSettingsVersion.c_str();
    build.usesOnMouseEvents = options.usesOnMouseEvents;
    for (int32_t api : options.graphicsAPIs)
        build.m_GraphicsAPIs.push_back(api);
    std::vector<Slot> slots = {{playerSettings, kPlayerSettingsSlot + 1}};
    if (!options.omitInputManager)
        slots.push_back({&objects.Make<InputManager>(), kInputManagerSlot + 1});
    // The level's ground blocks carry the game's ground tag, which links may not cross.
    TagManager& tags = objects.Make<TagManager>();
    tags.RegisterTag(kSampleGroundTag, core::string(Brenvik::LevelNames::kGroundTag));
    slots.push_back({&tags, kTagManagerSlot + 1});
    slots.push_back({&shaders, kScriptMapperSlot + 1});
    slots.push_back({&scripts, kMonoManagerSlot + 1});
    // Every tier renders forward with HDR allowed in four 16-bit floats.
    GraphicsSettings& graphics = objects.Make<GraphicsSettings>();
    for (int32_t tier = 0; tier < 3; ++tier)
    {
        TierGraphicsSettings& settings = graphics.GetTierSettingsForEdit(tier);
        settings.renderingPath = 1;
        settings.hdrMode = 1;
        settings.useHDR = true;
    }
    slots.push_back({&graphics, kGraphicsSettingsSlot + 1});
    graphicsSettings = &graphics;
    slots.push_back({&objects.Make<TimeManager>(), kTimeManagerSlot + 1});
    // The sample's sounds play through the audio manager's defaults (the kit's rate, stereo).
    if (withAudio)
        slots.push_back({&objects.Make<AudioManager>(), kAudioManagerSlot + 1});
    slots.push_back({&objects.Make<DelayedCallManager>(), kDelayedCallManagerSlot + 1});
    slots.push_back({&build, kBuildSettingsSlot + 1});
    slots.push_back({&SampleQualitySettings(objects), kQualitySettingsSlot + 1});
    slots.push_back({&resources, kResourceManagerSlot + 1});
    slots.push_back({&objects.Make<PhysicsManager>(), kPhysicsManagerSlot + 1});
    slots.push_back({&objects.Make<Physics2DSettings>(), kPhysics2DSettingsSlot + 1});
    slots.push_back({&objects.Make<RuntimeInitializeOnLoadManager>(), kRuntimeInitializeOnLoadManagerSlot + 1});
    if (options.connectSettingsTestMode || !options.connectUrl.empty())
    {
        const std::string base = options.connectUrl.empty() ? "http://127.0.0.1:9" : options.connectUrl;
        QuarnConnectSettings& connect = objects.Make<QuarnConnectSettings>();
        connect.m_Enabled = true;
        connect.m_TestMode = true;
        connect.m_ConfigUrl = (base + "/config").c_str();
        connect.m_EventUrl = (base + "/events").c_str();
        connect.m_QuarnAnalyticsSettings.ForceEnabled(true);
        if (!options.connectUrl.empty())
            connect.m_PerformanceReportingSettings.ForceEnabled(true);
        slots.push_back({&connect, kQuarnConnectSettingsSlot + 1});
    }
    for (const Slot& slot : slots)
    {
        file.objects.emplace_back(slot.manager, slot.pathID);
        catalog.Place(*slot.manager, file.name, slot.pathID);
    }
}

// A lit kind's material over the copy of the built-in "Diffuse": the table's colour, the white
// default texture.
Material& MakeLitMaterial(MadeObjects& objects, Shader& shader, const SampleDrawing::KindLook& look,
                          std::vector<Object*>& assets)
{
    Material& material = objects.Make<Material>();
    material.SetName("Sample Lit Ground");
    material.SetShader(&shader);
    material.GetSavedPropertiesForWrite().m_Colors[FastPropertyName::ToID("_Color")] =
        ColorRGBAf(look.r / 255.0f, look.g / 255.0f, look.b / 255.0f, 1.0f);
    assets.push_back(&material);
    return material;
}

// The level's sky: six solid faces of the sample's sky colour (4 x 4 RGBA32 each) on a copy of the
// built-in six-sided skybox shader, all in the sample's resources.
struct SampleSky
{
    Shader* shader = nullptr;
    std::vector<Object*> assets; // the faces, then the material
    Material* material = nullptr;
};

SampleSky MakeSampleSky(MadeObjects& objects)
{
    static const char* const kFaces[6] = {"_FrontTex", "_BackTex", "_LeftTex", "_RightTex", "_UpTex", "_DownTex"};
    SampleSky sky;
    sky.shader = &MakeBuiltinShaderCopy(objects, kSkyShader);
    Material& material = objects.Make<Material>();
    material.SetName("Sample Sky");
    material.SetShader(sky.shader);
    for (const char* face : kFaces)
    {
        Texture2D& texture = objects.Make<Texture2D>();
        texture.SetName(face + 1);
        texture.InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 1);
        uint8_t* texels = texture.GetTextureDataForWrite()->GetData();
        for (int32_t i = 0; i < 16; ++i)
        {
            std::copy(std::begin(SampleDrawing::kSky), std::end(SampleDrawing::kSky), texels + i * 4);
            texels[i * 4 + 3] = 255;
        }
        QuarnTexEnv env;
        env.m_Texture.instanceID = texture.GetInstanceID();
        material.GetSavedPropertiesForWrite().m_TexEnvs[FastPropertyName::ToID(face)] = env;
        sky.assets.push_back(&texture);
    }
    sky.assets.push_back(&material);
    sky.material = &material;
    return sky;
}

// The level scene's render settings: fog off, flat ambient at the drawing's level, the sample's sky.
void AddSceneRenderSettings(PlannedFile& scene, MadeObjects& objects, DataCatalog& catalog, Material& sky)
{
    RenderSettings& settings = objects.Make<RenderSettings>();
    settings.SetFogEnabled(false);
    settings.SetAmbientMode(AmbientMode::kFlat);
    const ColorRGBAf ambient(SampleDrawing::kAmbient, SampleDrawing::kAmbient, SampleDrawing::kAmbient, 1.0f);
    settings.SetAmbientColors(ambient, ambient, ambient);
    settings.SetSkyboxMaterial(&sky);
    scene.Add(settings, catalog);
}

// Each scene carries its own lightmap settings, after its objects. Nothing bakes lightmaps here: they
// are empty, with the default lightmaps mode and GI settings.
void AddSceneLightmapSettings(PlannedFile& scene, MadeObjects& objects, DataCatalog& catalog)
{
    scene.Add(objects.Make<LightmapSettings>(), catalog);
}

using SceneObject = ScriptRuntime::Ref<QuarnEngine::GameObject>;

SceneObject MakeSceneObject(const char* name, const SceneObject& holder)
{
    SceneObject made = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8(name));
    made->get_transform()->SetParent(holder->get_transform());
    return made;
}

// The usage tracker for the whole run, registering its back ends as it wakes: GameAnalytics, with the
// sample's own keys (the SDK's fake sends nothing anywhere), not the placeholders the back end refuses;
// the engine's analytics, whose session event is named after the sample's version text (its sink keeps
// events locally); and Flurry, which has no implementation and stays inactive.
GameObject* AddTracker(const SceneObject& holder)
{
    SceneObject tracker = MakeSceneObject("Tracker", holder);
    tracker->AddComponent<Ostrevan::PersistentSingleton>();
    tracker->AddComponent<Ostrevan::Tracker::Tracker>()->initializeOnAwake = true;
    ScriptRuntime::Ref<Ostrevan::Tracker::GA::GATracker> analytics = tracker->AddComponent<Ostrevan::Tracker::GA::GATracker>();
    analytics->gameKey = System::String::FromUtf8("sample-game-key");
    analytics->secretKey = System::String::FromUtf8("sample-secret-key");
    analytics->errorTrackingLevel = Ostrevan::Tracker::ErrorTrackingLevel::Errors;
    ScriptRuntime::Ref<Ostrevan::Tracker::QuarnAnalytics::QuarnAnalyticsTracker> engineAnalytics =
        tracker->AddComponent<Ostrevan::Tracker::QuarnAnalytics::QuarnAnalyticsTracker>();
    engineAnalytics->versionInfo = System::String::FromUtf8("SampleGame");
    engineAnalytics->versionNumber = System::String::FromUtf8("1.0");
    tracker->AddComponent<Ostrevan::Tracker::Flurry::FlurryTracker>()->apiKey = System::String::FromUtf8("sample-flurry-key");
    return static_cast<GameObject*>(tracker->GetCachedPtr());
}

// The boot scene's roots: "Boot", whose boot scene loader loads the menu scene once the services it
// lists finished their initialisation, and those services, kept across scene loads: the save game
// store (the player's progress and settings, loaded before the menu scene starts to load and saved on
// the pause and the quit), the usage tracker and, with the sample's sounds, the audio controller. The
// boot scene without its loader has no services either.
std::vector<GameObject*> MakeBootScene(MadeObjects& objects, const PlayerDataOptions& options, bool withLoader,
                                       const SampleSounds::Assets* sounds)
{
    SceneObject holder = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8(kBootScene));
    holder->SetActive(false);
    objects.Adopt(*static_cast<GameObject*>(holder->GetCachedPtr()));
    SceneObject boot = MakeSceneObject(options.corruptSceneObject ? kCorruptionMarker : "Boot", holder);
    std::vector<GameObject*> roots = {static_cast<GameObject*>(boot->GetCachedPtr())};
    if (options.fillBootObject != nullptr)
        options.fillBootObject(*boot);
    if (!withLoader)
        return roots;
    ScriptRuntime::Ref<Brenvik::BootSceneLoader> loader = boot->AddComponent<Brenvik::BootSceneLoader>();
    SceneObject saves = MakeSceneObject("Save Game Store", holder);
    saves->AddComponent<Ostrevan::PersistentSingleton>();
    ScriptRuntime::Ref<Brenvik::SaveGameStore> store = saves->AddComponent<Brenvik::SaveGameStore>();
    loader->services->Add(ScriptRuntime::Ref<Ostrevan::ExtendedBehaviour>(store.Get()));
    roots.push_back(static_cast<GameObject*>(saves->GetCachedPtr()));
    roots.push_back(AddTracker(holder));
    if (sounds != nullptr)
        roots.push_back(SampleSounds::AddController(*holder, *sounds));
    return roots;
}

bool WriteLevelFile(const std::string& folder, const SampleLevel& level, std::string* error)
{
    ScriptRuntime::Ref<System::Array<uint8_t>> bytes;
    if (Brenvik::ModelFileCodec::Serialize(ScriptRuntime::Ref<System::Object>(level.document.Get()),
                                           ScriptRuntime::Ref<System::Collections::Generic::List<
                                               KolvaneProtocolBuffersModel::StringStringPair>>(),
                                           ScriptRuntime::Out(bytes)) != Brenvik::ModelFileResult::Ok)
    {
        if (error != nullptr)
            *error = "the sample level could not be packaged";
        return false;
    }
    mkdir((folder + "/Raw").c_str(), 0755);
    mkdir((folder + kLevelFolder).c_str(), 0755);
    const std::vector<uint8_t> data(bytes->Data(), bytes->Data() + bytes->Length());
    return WriteBytesToFile(folder + kLevelFile, data, error);
}
// Held for the whole build, so a build that stops before its script assets are listed still gives
// those made on first use to the made objects, destroyed with them; and on every way out the script
// manager leaves its slot before it is destroyed.
class ScriptManagerScope
{
public:
    ScriptManagerScope(MonoManager& scripts, MadeObjects& objects) : m_Scripts(scripts), m_Objects(objects) {}
    ScriptManagerScope(const ScriptManagerScope&) = delete;
    ScriptManagerScope& operator=(const ScriptManagerScope&) = delete;
    ~ScriptManagerScope()
    {
        if (!m_Adopted)
            AdoptScriptAssets();
        SetManagerInContext(kMonoManagerSlot, nullptr);
    }

    // Once, when every script class a component was made of has its asset.
    std::vector<Object*> AdoptScriptAssets()
    {
        m_Adopted = true;
        std::vector<Object*> assets;
        for (const PPtr<MonoScript>& script : m_Scripts.GetScripts())
        {
            MonoScript* asset = script;
            m_Objects.Adopt(*asset);
            assets.push_back(asset);
        }
        return assets;
    }

private:
    MonoManager& m_Scripts;
    MadeObjects& m_Objects;
    bool m_Adopted = false;
};
} // namespace PlayerDataBuilderCpp

bool WritePlayerDataFolder(const std::string& folder, const PlayerDataOptions& given, std::string* error)
{
    using namespace PlayerDataBuilderCpp;
    PlayerDataOptions options = given;
    if (options.bootSceneOnly)
        options.scenes.resize(1);
    if (options.menuScenes)
        options.scenes = MenuSceneList();
    const bool sample = !options.bootSceneOnly && !options.menuScenes;
    MadeObjects objects;
    // Script fields of type GUIStyle are written as the player, whose GUI module installs the row, reads them.
    const StyleRowScope styleRow;
    MonoManager& scripts = StartScriptManager(objects, options.extraImages);
    ScriptManagerScope scriptScope(scripts, objects);
    const SampleLevel level = sample ? MakeSampleLevel(objects, !options.omitControlRaycaster) : SampleLevel();
    // The sample's materials use the built-in unlit vertex-colour shader and, for the lit ground, the
    // built-in "Diffuse": copies of them go to the sample's resources with the materials and the
    // meshes, so that everything the level draws with comes from the one file its scene and bundle
    // list; the sprite fixture's material likewise takes a copy of the built-in sprite shader.
    const MenuScenes menu = options.menuScenes ? MakeMenuScenes(objects) : MenuScenes();
    const std::vector<GameObject*> menuRoots = sample ? MakeSampleMenu(objects) : std::vector<GameObject*>();
    SampleSounds::Assets sounds;
    const bool withSounds = sample && !options.omitSounds;
    if (withSounds && !SampleSounds::MakeAssets(objects, sounds, error))
        return false;
    const std::vector<GameObject*> bootRoots =
        options.menuScenes ? menu.menuRoots : MakeBootScene(objects, options, sample, withSounds ? &sounds : nullptr);
    ResourceManager& resources = SampleResources(objects);
    std::vector<Object*> drawingAssets;
    Shader* drawingShader = nullptr;
    Shader* litShader = nullptr;
    std::vector<Object*> litAssets;
    Shader* spriteShader = nullptr;
    SampleSprites::Fixture sprites;
    SampleSky sky;
    SampleAnimation::Assets animation;
    SampleFont::Assets font;
    SampleGoalLabel::Assets goalLabel;
    // The arrival effect's shader, then its material.
    Shader* particleShader = nullptr;
    std::vector<Object*> particleAssets;
    Object* postProcessingProfile = nullptr;
    // The effects' resources: the dithering's noise textures and the eye adaptation's compute shader.
    std::vector<Object*> effectResources;
    if (sample)
    {
        drawingShader = &MakeBuiltinShaderCopy(objects, kDrawingShader);
        Material& material = objects.Make<Material>();
        material.SetName("Sample Vertex Colours");
        material.SetShader(drawingShader);
        litShader = &MakeBuiltinShaderCopy(objects, kLitShader);
        Material& vehicleMaterial = objects.Make<Material>();
        vehicleMaterial.SetName("Sample Vehicle Colours");
        vehicleMaterial.SetShader(drawingShader);
        vehicleMaterial.SetCustomRenderQueue(kVehicleRenderQueue);
        SampleDrawing::Materials materials;
        materials.unlit = &material;
        materials.vehicle = &vehicleMaterial;
        for (const SampleDrawing::KindLook& look : SampleDrawing::kLooks)
            if (SampleDrawing::IsLit(look.kind))
                materials.lit[static_cast<size_t>(look.kind)] = &MakeLitMaterial(objects, *litShader, look, litAssets);
        animation = SampleAnimation::MakeAssets(objects, resources);
        AddSampleArrivalAnimator(level, SampleAnimation::kMarkerName, *animation.controller);
        AddSampleLevelDrawing(level, materials, objects, drawingAssets);
        if (!options.omitParticles)
        {
            std::string shaderError;
            const BuiltinShaderSource particleSource = ParticleShaderSource();
            if (!ValidateGlslSource(particleSource.passes[0].source, &shaderError))
            {
                if (error != nullptr)
                    *error = shaderError;
                return false;
            }
            particleShader = &objects.Make<Shader>();
            FillBuiltinShader(*particleShader, particleSource);
            Material& particleMaterial = objects.Make<Material>();
            particleMaterial.SetName("Arrival Effect Particles");
            particleMaterial.SetShader(particleShader);
            particleMaterial.SetCustomRenderQueue(kParticleRenderQueue);
            particleAssets = {particleShader, &particleMaterial};
            AddSampleLevelParticles(level, &particleMaterial);
        }
        postProcessingProfile = SamplePostProcessingProfiles::AddTo(*level.mainCamera, options.postProcessing, objects);
        if (options.postProcessing != SamplePostProcessing::None)
        {
            effectResources = SamplePostProcessingProfiles::AddDitheringNoise(objects, resources);
            Object* histogram = SamplePostProcessingProfiles::AddEyeHistogram(objects, resources, error);
            if (histogram == nullptr)
                return false;
            effectResources.push_back(histogram);
        }
        drawingAssets.push_back(&material);
        drawingAssets.push_back(&vehicleMaterial);
        spriteShader = &MakeBuiltinShaderCopy(objects, kSpriteShader);
        sprites = SampleSprites::MakeFixture(objects, *spriteShader, resources);
        if (options.menuFixtures)
            for (GameObject* root : menuRoots)
                if (std::string(root->GetName()) == "Level List")
                    SampleMenuFixtures::AddTo(*root, sprites.paths);
        std::string fontError;
        if (!SampleFont::MakeAssets(objects, resources, font, fontError))
        {
            if (error != nullptr)
                *error = fontError;
            return false;
        }
        if (options.menuInputField)
            for (GameObject* root : menuRoots)
                if (std::string(root->GetName()) == "Level List")
                    SampleMenuInputField::AddTo(*root, font);
        sky = MakeSampleSky(objects);
        if (options.goalLabel && !SampleGoalLabel::AddTo(level, font, objects, goalLabel, fontError))
        {
            if (error != nullptr)
                *error = fontError;
            return false;
        }
    }
    // Every script class a component was made of has its asset now (made on first use).
    const std::vector<Object*> scriptAssets = scriptScope.AdoptScriptAssets();

    DataCatalog catalog;
    PlannedFile managers(kManagersFile, {kAssetsFile, kResourcesFile, kBuiltinResourcesFile});
    PlayerSettings* playerSettings = nullptr;
    GraphicsSettings* graphicsSettings = nullptr;
    ScriptMapper& shaders = objects.Make<ScriptMapper>();
    PlanManagers(managers, objects, options, scripts, resources, shaders, playerSettings, graphicsSettings, catalog,
                 withSounds);
    if (options.corruptPlayerSettings)
    {
        playerSettings->companyName = kCorruptionMarker;
        managers.corrupted = playerSettings;
    }
    PlannedFile assets(kAssetsFile);
    assets.Add(objects.Make<PreloadData>(), catalog);
    assets.Add(scriptAssets, catalog);
    PlannedFile bootScene(kBootScene, withSounds ? std::vector<std::string>{kAssetsFile, kResourcesFile}
                                                 : std::vector<std::string>{kAssetsFile});
    bootScene.Add(CollectHierarchies(bootRoots), catalog);
    if (options.bootSceneAssets != nullptr)
        bootScene.Add(*options.bootSceneAssets, catalog);
    AddSceneLightmapSettings(bootScene, objects, catalog);
    if (options.corruptSceneObject)
        bootScene.corrupted = bootRoots.front();
    PlannedFile bootShared("sharedassets0.assets");
    bootShared.Add(objects.Make<PreloadData>(), catalog);
    std::vector<const PlannedFile*> files = {&assets, &bootScene, &bootShared};

    PlannedFile resourceFile(kResourcesFile, {kAssetsFile});
    PlannedFile levelScene(options.menuScenes ? kMenuScene : kLevelScene, {kAssetsFile, kResourcesFile});
    PlannedFile levelShared(options.menuScenes ? "sharedassets1.assets" : "sharedassets2.assets");
    PlannedFile menuScene(kMenuScene, {kAssetsFile, kResourcesFile});
    PlannedFile menuShared("sharedassets1.assets");
    if (options.menuScenes)
    {
        // Listed last made first, as the level scene below: the sequencer wakes before its steps look it up.
        std::vector<Object*> levelObjects = CollectHierarchies(menu.levelRoots);
        std::reverse(levelObjects.begin(), levelObjects.end());
        levelScene.Add(levelObjects, catalog);
        AddSceneLightmapSettings(levelScene, objects, catalog);
        levelShared.Add(objects.Make<PreloadData>(), catalog);
        files.insert(files.end(), {&levelScene, &levelShared});
    }
    else if (!options.bootSceneOnly)
    {
        resourceFile.Add(*level.surface, catalog);
        resourceFile.Add(*level.hashTable, catalog);
        if (postProcessingProfile != nullptr)
            resourceFile.Add(*postProcessingProfile, catalog);
        resourceFile.Add(effectResources, catalog);
        // Each shader before its material, which takes its shader's form when it wakes.
        resourceFile.Add(*drawingShader, catalog);
        resourceFile.Add(drawingAssets, catalog);
        for (const auto& [path, asset] : animation.paths)
            resourceFile.Add(*asset, catalog);
        resourceFile.writtenData[drawingShader] = WriteBuiltinShaderData(*drawingShader, BuiltinSource(kDrawingShader));
        resourceFile.Add(*litShader, catalog);
        resourceFile.Add(litAssets, catalog);
        resourceFile.writtenData[litShader] = WriteBuiltinShaderData(*litShader, BuiltinSource(kLitShader));
        resourceFile.Add(*spriteShader, catalog);
        resourceFile.Add(sprites.assets, catalog);
        resourceFile.writtenData[spriteShader] = WriteBuiltinShaderData(*spriteShader, BuiltinSource(kSpriteShader));
        resourceFile.Add(*sky.shader, catalog);
        resourceFile.Add(sky.assets, catalog);
        resourceFile.Add(font.assets, catalog);
        resourceFile.writtenData[font.shader] = WriteBuiltinShaderData(*font.shader, DistanceFieldShaderSource());
        if (withSounds)
        {
            resourceFile.Add(sounds.clips, catalog);
            resourceFile.Add(CollectHierarchies({sounds.prefab}), catalog);
        }
        resourceFile.writtenData[sky.shader] = WriteBuiltinShaderData(*sky.shader, BuiltinSource(kSkyShader));
        // Last of the file, so that no other object's path ID moves; found by name through the registry.
        resourceFile.Add(*font.spriteShader, catalog);
        resourceFile.writtenData[font.spriteShader] = WriteBuiltinShaderData(*font.spriteShader, SpriteShaderSource());
        shaders.AddShader(*font.spriteShader);
        if (goalLabel.shader != nullptr)
        {
            resourceFile.Add(goalLabel.assets, catalog);
            resourceFile.writtenData[goalLabel.shader] = WriteBuiltinShaderData(*goalLabel.shader, DistanceField3DShaderSource());
        }
        if (particleShader != nullptr)
        {
            resourceFile.Add(particleAssets, catalog);
            resourceFile.writtenData[particleShader] = WriteBuiltinShaderData(*particleShader, ParticleShaderSource());
        }
        // A loaded scene's script components wake by descending instance ID, and the IDs follow the
        // path IDs: the scene lists its objects last made first, so that they wake in the order the
        // level scene builder makes them, as the scenes it makes in code do.
        std::vector<Object*> levelObjects = CollectHierarchies(level.sceneRoots);
        std::reverse(levelObjects.begin(), levelObjects.end());
        levelScene.Add(levelObjects, catalog);
        AddSceneRenderSettings(levelScene, objects, catalog, *sky.material);
        AddSceneLightmapSettings(levelScene, objects, catalog);
        levelShared.Add(objects.Make<PreloadData>(), catalog);
        // The menu's objects wake in the order made too: the sequencer before the builder registers.
        std::vector<Object*> menuObjects = CollectHierarchies(menuRoots);
        std::reverse(menuObjects.begin(), menuObjects.end());
        menuScene.Add(menuObjects, catalog);
        AddSceneLightmapSettings(menuScene, objects, catalog);
        menuShared.Add(objects.Make<PreloadData>(), catalog);
        files.insert(files.end(), {&resourceFile, &menuScene, &menuShared, &levelScene, &levelShared});
    }

    PlannedFile defaultResources(kBuiltinResourcesFile);
    if (!PlanBuiltinShaders(defaultResources, objects, catalog, shaders, options.omitPostProcessingShaders, error))
        return false;
    NameBuiltinFeatureShaders(*graphicsSettings, shaders);
    Object* defaultFont = nullptr;
    for (const auto& [object, pathID] : defaultResources.objects)
        if (pathID == kDefaultFontID)
            defaultFont = object;
    if (defaultFont == nullptr || !PlanDefaultSkin(defaultResources, objects, catalog, *defaultFont, error))
    {
        if (defaultFont == nullptr && error != nullptr)
            *error = "the default resources have no default font for the GUI skin";
        return false;
    }
    files.push_back(&defaultResources);

    bool written = true;
    for (const PlannedFile* file : files)
        written = written && WritePlannedFile(folder, *file, catalog, error);
    written = written && WritePlannedFile(folder, managers, catalog, error);
    if (sample)
        written = written && WriteLevelFile(folder, level, error) && WriteLevelBundle(folder, level, options, catalog, animation, error);
    if (withSounds && written)
        written = WriteBytesToFile(folder + "/" + SampleSounds::kBankFile, sounds.bank, error);
    return written;
}
