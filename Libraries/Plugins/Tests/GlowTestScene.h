#pragma once
// The glow tests' scene: the loop's time under a clock the test moves, the glow shaders present by
// name, a camera drawing into a target of its own size, and a reader of what a command buffer recorded
// (each command's kind and payload, materials and textures by instance ID).
#include "Libraries/Plugins/Highlight/GlowCameraEffect.h"
#include "Libraries/Plugins/Highlight/GlowHighlight.h"
#include "Runtime/CommandBuffers/RenderingCommandBuffer.h"
#include "Runtime/CommandBuffers/RenderingCommandPayloads.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Misc/Tests/FakeLoopClock.h"
#include "Runtime/Misc/Tests/LoopTestManagers.h"

#include <cstring>
#include <vector>

class Shader;

namespace PluginsTests
{
// One recorded command.
struct RecordedCommand
{
    RenderingCommandType kind;
    const uint8_t* payload;

    template <class Payload> Payload As() const
    {
        Payload value;
        memcpy(&value, payload, sizeof(value));
        return value;
    }
};

RenderingCommandBuffer& NativeOf(const ScriptRuntime::Ref<QuarnEngine::Rendering::CommandBuffer>& buffer);
std::vector<RecordedCommand> Recorded(const RenderingCommandBuffer& buffer);
std::vector<RecordedCommand> RecordedOf(const RenderingCommandBuffer& buffer, RenderingCommandType kind);
int32_t PropertyId(const char* name);

class GlowSceneTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    // The 3D physics module's wrappers: the test spawner gives its objects mesh colliders.
    GlowSceneTest() : ScriptAPIFixture({"QuarnEngine.PhysicsModule.dll"}) {}
    void SetUp() override;
    void TearDown() override;
    // One frame of the given real length (time scale as set).
    void Frame(double seconds = 1.0 / 60.0);
    // The camera's target: a render texture of that size.
    void UseTarget(int32_t width, int32_t height);
    ScriptRuntime::Ref<QuarnEngine::GameObject> Make(const char* name,
                                                      const ScriptRuntime::Ref<QuarnEngine::GameObject>& parent = nullptr);
    // A loaded shader of that name, without programs.
    ::Shader& LoadShader(const char* name);
    // The glow shader of that name goes away (it was never loaded).
    void RemoveShader(const char* name);
    // An effect on the camera, set up as an enabled one; detached at the end of the test.
    ScriptRuntime::Ref<OstrevanPlugins::PresetGlowCameraEffect> AddEffect();

    GraphicsCaps m_SavedCaps;
    LoopTestManagers m_Managers;
    FakeLoopClock m_Clock;
    std::vector<::Object*> m_Shaders;
    ScriptRuntime::Ref<QuarnEngine::Camera> m_Camera;
    ScriptRuntime::Ref<QuarnEngine::RenderTexture> m_Target;
    std::vector<ScriptRuntime::Ref<QuarnEngine::GameObject>> m_Objects;
    std::vector<ScriptRuntime::Ref<OstrevanPlugins::PresetGlowCameraEffect>> m_Effects;
};
} // namespace PluginsTests
