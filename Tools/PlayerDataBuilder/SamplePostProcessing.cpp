/*
 * Makes the post-processing objects that go into the sample's data: a camera behaviour with its
 * grading profile, the noise textures and the histogram shader. The three functions are
 * independent of each other. Each makes its native objects through the shared MadeObjects, or has
 * it adopt them, and returns plain pointers to them. The textures and the shader are also listed
 * in the resource manager under the paths by which they are loaded, while the profile is reached
 * through the behaviour's reference.
 */
#include "Tools/PlayerDataBuilder/SamplePostProcessing.h"

#include "Packages/PostProcessing/PostProcessingBehaviour.h"
#include "Packages/PostProcessing/PostProcessingProfile.h"
#include "Packages/PostProcessing/PostProcessingShaderNames.h"
#include "Packages/PostProcessing/Shaders/PostProcessingShaders.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Settings/ResourceManager.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "ScriptAPI/Core/GameObject.h"
#include "Tools/PlayerDataBuilder/BuiltinShaders.h"
#include "Tools/PlayerDataBuilder/ComputeShaderAsset.h"

#include <cctype>
#include <string>

namespace SamplePostProcessingProfiles
{
// The kind is tested in stages, each adding to the last: nothing, the behaviour alone, then a
// profile too. A null result therefore doesn't tell whether the behaviour was added.
Object* AddTo(GameObject& camera, SamplePostProcessing kind, MadeObjects& objects)
{
    using namespace PostProcessing;
    if (kind == SamplePostProcessing::None)
        return nullptr;
    Ref<PostProcessingBehaviour> behaviour =
        ScriptRuntime::Cast<QuarnEngine::GameObject>(GetOrCreateScriptingWrapper(&camera))->AddComponent<PostProcessingBehaviour>();
    if (kind == SamplePostProcessing::WithoutProfile)
        return nullptr;
    Ref<PostProcessingProfile> profile = ScriptRuntime::Cast<PostProcessingProfile>(
        QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<PostProcessingProfile>()).Get());
    profile->set_name(System::String::FromUtf8(kProfileName));
    // This is a local copy, so the changes below reach the profile only through set_settings.
    ColorGradingModel::Settings settings = ColorGradingModel::Settings::get_defaultSettings();
    settings.tonemapping.tonemapper = ColorGradingModel::Tonemapper::None;
    if (kind == SamplePostProcessing::Grey)
        settings.basic.saturation = 0.0f;
    profile->colorGrading->set_settings(settings);
    profile->colorGrading->set_enabled(true);
    // The caller gets the native object behind the script profile; adoption has to come first so
    // that MadeObjects knows of it.
    Object* native = static_cast<Object*>(profile->GetCachedPtr());
    objects.Adopt(*native);
    behaviour->profile = profile;
    return native;
}

std::vector<Object*> AddDitheringNoise(MadeObjects& objects, ResourceManager& resources)
{
    constexpr int32_t kSize = 32;
    std::vector<Object*> textures;
    // The seed's multiplier is odd, so its products modulo 2^32 differ for every index and no two
    // textures share a seed. Index 0 starts from 0x9E3779B9 ^ 0x85EBCA6B = 0x1BDCB3D2.
    for (int32_t index = 0; index < PostProcessing::DitheringComponent::kTextureCount; ++index)
    {
        std::string path = PostProcessing::DitheringComponent::kTexturePathPrefix + std::to_string(index);
        Texture2D& texture = objects.Make<Texture2D>();
        // The name is what follows the last slash. Without a slash, rfind gives npos, adding 1
        // wraps it to 0, and the whole path becomes the name.
        texture.SetName(path.substr(path.rfind('/') + 1).c_str());
        // Alpha8 takes one byte per texel, so the loop below fills 32 x 32 = 1024 bytes.
        texture.InitTexture(kSize, kSize, kTexFormatAlpha8, 0, 1, 1);
        texture.SetFilterMode(kTexFilterNearest);
        // xorshift32 from a non-zero seed per texture.
        uint32_t state = 0x9E3779B9u ^ static_cast<uint32_t>(index + 1) * 0x85EBCA6Bu;
        uint8_t* texels = texture.GetTextureDataForWrite()->GetData();
        for (int32_t i = 0; i < kSize * kSize; ++i)
        {
            // Each of these steps can be undone, so a non-zero state never turns into zero, where
            // the generator would stay stuck.
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            texels[i] = static_cast<uint8_t>(state >> 24);
        }
        // Only the container path is lower-cased; the texture's name was taken before and keeps
        // its case. The cast to unsigned char matters because tolower is undefined for negative
        // values.
        for (char& c : path)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        resources.AddContainerEntry(path.c_str(), PPtr<Object>(&texture));
        textures.push_back(&texture);
    }
    return textures;
}

Object* AddEyeHistogram(MadeObjects& objects, ResourceManager& resources, std::string* error)
{
    // The kernel is checked before anything is made, so a refusal leaves both the objects and the
    // resources untouched.
    const std::string kernel = PostProcessing::Shaders::EyeHistogramKernelText();
    if (!ValidateGlslComputeSource(kernel, error))
        return nullptr;
    ComputeShader& shader = objects.Make<ComputeShader>();
    shader.SetName("EyeHistogram");
    AddGlslComputeVariant(shader, {{PostProcessing::ShaderNames::kEyeHistogramKernel, kernel}});
    resources.AddContainerEntry(PostProcessing::ShaderNames::kEyeHistogramResource, PPtr<Object>(&shader));
    return &shader;
}
} // namespace SamplePostProcessingProfiles
