/*
 * Builds and removes the small scene the glow tests run in, and decodes what a command buffer
 * recorded. SetUp prepares the managers, the graphics caps, the shaders and a camera with a
 * target, in that order, and TearDown undoes them with the scene objects first. Time moves only
 * through Frame, which runs no component updates or delayed calls. The readers walk the native
 * bytes behind the script buffer and return pointers into them, so their results are good only
 * until that buffer changes.
 */
#include "Libraries/Plugins/Tests/GlowTestScene.h"

#include "Libraries/Plugins/Highlight/GlowShaderNames.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/RenderTexture.h"
#include "ScriptAPI/Core/Shader.h"
#include "ScriptAPI/Core/Transform.h"

#include <string>

namespace PluginsTests
{
using ScriptRuntime::Ref;
namespace Names = OstrevanPlugins::GlowShaderNames;

RenderingCommandBuffer& NativeOf(const Ref<QuarnEngine::Rendering::CommandBuffer>& buffer)
{
    return *ScriptingObjectWithIntPtrField<RenderingCommandBuffer>(buffer.Get()).GetPtr();
}

// Walks the stream from command to command: a 4-byte kind, then a payload whose size and alignment
// depend on the kind. The payloads are not copied.
std::vector<RecordedCommand> Recorded(const RenderingCommandBuffer& buffer)
{
    std::vector<RecordedCommand> out;
    const uint8_t* data = buffer.GetCommands().GetData();
    size_t position = 0;
    while (position < buffer.GetCommands().GetUsed())
    {
        // Kinds start on a multiple of 4: a payload ending at 29 puts the next kind at 32. The
        // payload start is rounded up in the same way below, which works because alignments are
        // powers of two.
        position = (position + 3) & ~size_t(3);
        int32_t kind = 0;
        memcpy(&kind, data + position, sizeof(kind));
        position += sizeof(kind);
        const size_t alignment = RenderingCommandAlignment(static_cast<RenderingCommandType>(kind));
        position = (position + alignment - 1) & ~(alignment - 1);
        out.push_back({static_cast<RenderingCommandType>(kind), data + position});
        position += RenderingCommandPayloadSize(static_cast<RenderingCommandType>(kind), data + position);
    }
    return out;
}

std::vector<RecordedCommand> RecordedOf(const RenderingCommandBuffer& buffer, RenderingCommandType kind)
{
    std::vector<RecordedCommand> out;
    for (const RecordedCommand& command : Recorded(buffer))
        if (command.kind == kind)
            out.push_back(command);
    return out;
}

int32_t PropertyId(const char* name)
{
    return QuarnEngine::Shader::PropertyToID(System::String::FromUtf8(name));
}

::Shader& GlowSceneTest::LoadShader(const char* name)
{
    ::Shader* shader = Object::Produce<::Shader>();
    shader->SetName(name);
    // Entering the shader in the script mapper is what lets Shader::Find return it by name.
    if (ScriptMapper* registry = GetScriptMapper())
        registry->AddShader(*shader);
    Keep(shader);
    return *shader;
}

void GlowSceneTest::SetUp()
{
    ScriptAPIFixture::SetUp();
    m_Managers.Create(1.0 / 60.0);
    // The headless device draws into RGBA8 targets.
    m_SavedCaps = GetGraphicsCaps();
    // The caps are global, so the bit is added to the live ones after the copy was taken, and
    // TearDown puts the copy back.
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.m_FormatUsages[caps.GetRenderTextureGraphicsFormat(0, false)] |= 1u << kFormatUsageRender;
    for (const char* name : {Names::kBlurShader, Names::kCutShader, Names::kCompositeShader, Names::kOpaqueShader,
                             Names::kTransparentShader, Names::kMipFirstPassShader, Names::kMipSecondPassShader})
    {
        ::Shader* shader = &LoadShader(name);
        // Kept by position so that RemoveShader can destroy one and clear its entry.
        m_Shaders.push_back(shader);
    }
    Ref<QuarnEngine::GameObject> holder = Make("Camera");
    m_Camera = holder->AddComponent<QuarnEngine::Camera>();
    UseTarget(64, 32);
    Frame();
}

void GlowSceneTest::TearDown()
{
    // AddEffect attaches effects that never got enabled, so they are detached by hand, and before
    // their camera object is destroyed with the rest.
    for (const Ref<OstrevanPlugins::PresetGlowCameraEffect>& effect : m_Effects)
        if (static_cast<bool>(effect))
            effect->OnDisable();
    m_Effects.clear();
    for (const Ref<QuarnEngine::GameObject>& object : m_Objects)
        if (static_cast<bool>(object))
            QuarnEngine::Object::DestroyImmediate(object);
    m_Objects.clear();
    m_Camera = nullptr;
    // The target goes after the camera that draws into it.
    if (m_Target)
        QuarnEngine::Object::DestroyImmediate(m_Target);
    m_Target = nullptr;
    m_Managers.Destroy();
    GetGraphicsCaps() = m_SavedCaps;
    ScriptAPIFixture::TearDown();
}

void GlowSceneTest::Frame(double seconds)
{
    // The clock moves first because the time manager reads it in Update.
    m_Clock.Advance(seconds);
    m_Managers.Time().Update();
}

void GlowSceneTest::UseTarget(int32_t width, int32_t height)
{
    // The camera lets go of the old target before that is destroyed. In SetUp there is none yet.
    m_Camera->set_targetTexture(nullptr);
    if (m_Target)
        QuarnEngine::Object::DestroyImmediate(m_Target);
    m_Target = ScriptRuntime::New<QuarnEngine::RenderTexture>(width, height, 0);
    m_Camera->set_targetTexture(m_Target);
}

Ref<QuarnEngine::GameObject> GlowSceneTest::Make(const char* name, const Ref<QuarnEngine::GameObject>& parent)
{
    Ref<QuarnEngine::GameObject> object = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8(name));
    if (parent)
        object->get_transform()->SetParent(parent->get_transform(), false);
    // Parents come before children here, which is why TearDown tests each object before destroying
    // it.
    m_Objects.push_back(object);
    return object;
}

void GlowSceneTest::RemoveShader(const char* name)
{
    // The loop variable is a reference, so the null is written into the list and a later call
    // skips that entry.
    for (::Object*& shader : m_Shaders)
        if (shader != nullptr && std::string(shader->GetName()) == name)
        {
            DestroySingleObject(shader);
            shader = nullptr;
        }
}

Ref<OstrevanPlugins::PresetGlowCameraEffect> GlowSceneTest::AddEffect()
{
    // The headless device runs none of the glow shaders: the effect refuses to enable, and is set up as
    // an enabled one would be.
    LogCapture refusal;
    const Ref<OstrevanPlugins::PresetGlowCameraEffect> effect =
        m_Camera->get_gameObject()->AddComponent<OstrevanPlugins::PresetGlowCameraEffect>();
    effect->Attach();
    m_Effects.push_back(effect);
    return effect;
}
} // namespace PluginsTests
