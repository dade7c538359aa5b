/*
 * Passes camera images through materials. TwoPassMipEffect makes its shaders, materials and
 * intermediate texture on first use, each getter filling its own member slot. Its OnRenderImage
 * first drops an intermediate of the wrong size, and the getters then supply a new one for the two
 * blits. MaterialBlitEffect does a single blit with the material it was given.
 */
#include "Libraries/Plugins/Rendering/ScreenEffects.h"

#include "Libraries/Plugins/Highlight/GlowShaderNames.h"
#include "ScriptAPI/Core/Graphics.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/RenderTexture.h"
#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/Core/Shader.h"

namespace OstrevanPlugins
{
using QuarnEngine::Material;
using QuarnEngine::Object;
using ScriptRuntime::Ref;

namespace ScreenEffectsCpp
{
// The slot is the caller's member, passed by reference, so a found shader is kept. While it is
// empty, each call searches again.
Ref<QuarnEngine::Shader> FoundShader(Ref<QuarnEngine::Shader>& slot, const char* name)
{
    if (!static_cast<bool>(slot))
        slot = QuarnEngine::Shader::Find(System::String::FromUtf8(name));
    return slot;
}

// The shader matters only when the slot is empty; a material already made is returned as it is.
Ref<Material> MadeMaterial(Ref<Material>& slot, const Ref<QuarnEngine::Shader>& shader)
{
    if (!static_cast<bool>(slot))
        slot = ScriptRuntime::New<Material>(shader);
    return slot;
}

// Wraps the same object under its base type for Blit; no pixels are copied.
Ref<QuarnEngine::Texture> AsTexture(const Ref<QuarnEngine::RenderTexture>& texture)
{
    return Ref<QuarnEngine::Texture>(texture.Get());
}
} // namespace ScreenEffectsCpp
using namespace ScreenEffectsCpp;

Ref<QuarnEngine::Shader> TwoPassMipEffect::get_FirstShader()
{
    return FoundShader(firstShader, GlowShaderNames::kMipFirstPassShader);
}

Ref<Material> TwoPassMipEffect::get_FirstMaterial()
{
    return MadeMaterial(firstMaterial, get_FirstShader());
}

Ref<QuarnEngine::Shader> TwoPassMipEffect::get_SecondShader()
{
    return FoundShader(secondShader, GlowShaderNames::kMipSecondPassShader);
}

Ref<Material> TwoPassMipEffect::get_SecondMaterial()
{
    return MadeMaterial(secondMaterial, get_SecondShader());
}

Ref<QuarnEngine::RenderTexture> TwoPassMipEffect::get_Intermediate()
{
    if (!static_cast<bool>(intermediate))
        CreateIntermediate();
    return intermediate;
}

void TwoPassMipEffect::CreateIntermediate()
{
    // Depth is 0 because the texture only receives full-image blits.
    intermediate = ScriptRuntime::New<QuarnEngine::RenderTexture>(QuarnEngine::Screen::get_width(),
                                                                  QuarnEngine::Screen::get_height(), 0);
    // The mipmap settings come before Create, which allocates the texture with them. Automatic
    // generation refreshes the smaller levels after the first pass has drawn, ready for the
    // second.
    intermediate->set_useMipMap(true);
    intermediate->set_autoGenerateMips(true);
    intermediate->set_wrapMode(QuarnEngine::TextureWrapMode::Clamp);
    intermediate->set_filterMode(QuarnEngine::FilterMode::Point);
    intermediate->Create();
}

// Only releases; get_Intermediate makes the replacement. A 1920 x 1080 texture on a screen turned
// to 1080 x 1920 fails the test and is dropped.
void TwoPassMipEffect::CheckSize()
{
    if (!static_cast<bool>(intermediate))
        return;
    if (intermediate->get_width() == QuarnEngine::Screen::get_width() &&
        intermediate->get_height() == QuarnEngine::Screen::get_height())
        return;
    ReleaseIntermediate();
}

// Needs an existing intermediate, which CheckSize tests for. Emptying the reference is what makes
// get_Intermediate build a new one.
void TwoPassMipEffect::ReleaseIntermediate()
{
    intermediate->Release();
    intermediate = nullptr;
}

void TwoPassMipEffect::OnRenderImage(Ref<QuarnEngine::RenderTexture> source, Ref<QuarnEngine::RenderTexture> destination)
{
    // Has to come before the first blit, so that both passes use the same texture. The -1 below
    // runs every pass of the material.
    CheckSize();
    QuarnEngine::Graphics::Blit(AsTexture(source), get_Intermediate(), get_FirstMaterial(), -1);
    QuarnEngine::Graphics::Blit(AsTexture(get_Intermediate()), destination, get_SecondMaterial(), -1);
}

void MaterialBlitEffect::Start()
{
    // Disabling the component keeps the blit below from running with an empty material.
    if (!static_cast<bool>(material))
        set_enabled(false);
}

void MaterialBlitEffect::OnRenderImage(Ref<QuarnEngine::RenderTexture> source,
                                       Ref<QuarnEngine::RenderTexture> destination)
{
    QuarnEngine::Graphics::Blit(AsTexture(source), destination, material, -1);
}
} // namespace OstrevanPlugins
