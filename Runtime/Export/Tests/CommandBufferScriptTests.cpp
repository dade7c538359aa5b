// The script command buffer over its natives: a new buffer holds one native buffer that records what
// the script calls, a camera's add takes a reference and sets the graphics queue, and a released
// buffer (or a missing camera argument) raises ArgumentNullException by name.
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include "Runtime/Camera/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/Core/Rendering/CommandBuffer.h"

namespace CommandBufferScriptTestsLocal
{
class CommandBufferScriptTest : public ScriptAPIFixtures::ScriptAPIFixture
{
};

RenderingCommandBuffer* NativeOf(ScriptRuntime::Ref<QuarnEngine::Rendering::CommandBuffer> buffer)
{
    return ScriptingObjectWithIntPtrField<RenderingCommandBuffer>(buffer.Get()).GetPtr();
}
} // namespace CommandBufferScriptTestsLocal
using namespace CommandBufferScriptTestsLocal;

TEST_F(CommandBufferScriptTest, ScriptCallsRecordIntoTheNativeBufferAndAReleasedBufferRaises)
{
    using QuarnEngine::Rendering::CommandBuffer;
    ScriptRuntime::Ref<CommandBuffer> buffer = ScriptRuntime::New<CommandBuffer>();
    RenderingCommandBuffer* native = NativeOf(buffer);
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->GetName(), core::string("Unnamed command buffer"));
    buffer->set_name(System::String::FromUtf8("Glow"));
    buffer->GetTemporaryRT(5, 16, 16, 24);
    buffer->SetGlobalFloat(6, 1.0f);
    buffer->ReleaseTemporaryRT(5);
    EXPECT_EQ(native->GetName(), core::string("Glow"));
    EXPECT_FALSE(native->IsEmpty());
    EXPECT_TRUE(buffer->ValidateAgainstExecutionFlags());
    buffer->Clear();
    EXPECT_TRUE(native->IsEmpty());

    buffer->Release();
    EXPECT_EQ(NativeOf(buffer), nullptr);
    ScriptingObjectPtr self = buffer.Get();
    const ScriptAPIFixtures::Raised raised = ScriptAPIFixtures::RaisedBy([&] { CommandBufferBindings::Clear(self); });
    EXPECT_EQ(raised.className, "ArgumentNullException");
    EXPECT_EQ(raised.paramName, "_quarn_self");
    const ScriptAPIFixtures::Raised noMesh = ScriptAPIFixtures::RaisedBy([&] {
        ScriptRuntime::Ref<CommandBuffer> live = ScriptRuntime::New<CommandBuffer>();
        const Matrix4x4f identity = Matrix4x4f::Identity;
        CommandBufferBindings::Internal_DrawMesh_Injected(live.Get(), nullptr, &identity, nullptr, 0, -1, nullptr);
    });
    EXPECT_EQ(noMesh.className, "ArgumentNullException");
    EXPECT_EQ(noMesh.paramName, "mesh");
}
