// The script command buffer over its natives: a new buffer holds one native buffer that records what
// the script calls, a camera's add takes a reference and sets the graphics queue, and a released
// buffer (or a missing camera argument) raises ArgumentNullException by name.
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include "Runtime/CommandBuffers/RenderingCommandBuffer.h"
#include "Runtime/CommandBuffers/RenderingCommandPayloads.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/Core/Rendering/CommandBuffer.h"
#include "ScriptAPI/Core/Texture.h"

#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace CommandBufferScriptTestsLocal
{
// Records commands through the script command buffer and its native bindings, then judges them by
// the bytes left in the native buffer; no command is submitted for execution. A test creates its
// own script buffer, takes the native pointer with NativeOf, and decodes what was recorded with
// FirstPayload. That decoder reads the front of the stream, so a test clears the buffer before
// recording another command to decode. Error cases run inside RaisedBy, which gives the
// exception's class and parameter name to compare.
class CommandBufferScriptTest : public ScriptAPIFixtures::ScriptAPIFixture
{
};

// Reads the pointer stored in the script object's native field. It takes no reference, so the
// result is borrowed and stays usable only while the script buffer or another holder keeps the
// native buffer alive. After the script buffer is released it returns null.
RenderingCommandBuffer* NativeOf(ScriptRuntime::Ref<QuarnEngine::Rendering::CommandBuffer> buffer)
{
    return ScriptingObjectWithIntPtrField<RenderingCommandBuffer>(buffer.Get()).GetPtr();
}
} // namespace CommandBufferScriptTestsLocal
using namespace CommandBufferScriptTestsLocal;

// The steps depend on their order: the native pointer is taken while the buffer is live, Clear is
// checked on that same pointer, and Release comes last because the pointer may not be used after
// it.
TEST_F(CommandBufferScriptTest, ScriptCallsRecordIntoTheNativeBufferAndAReleasedBufferRaises)
{
    using QuarnEngine::Rendering::CommandBuffer;
    ScriptRuntime::Ref<CommandBuffer> buffer = ScriptRuntime::New<CommandBuffer>();
    RenderingCommandBuffer* native = NativeOf(buffer);
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->GetName(), core::string("Unnamed command buffer"));
    // The name changes on the native buffer at once; it does not wait for the commands to be run.
    buffer->set_name(System::String::FromUtf8("Glow"));
    // The name IDs 5 and 6 are plain integers here. Recording needs no registered property name,
    // and the release below repeats 5 to refer to the same temporary.
    buffer->GetTemporaryRT(5, 16, 16, 24);
    buffer->SetGlobalFloat(6, 1.0f);
    buffer->ReleaseTemporaryRT(5);
    EXPECT_EQ(native->GetName(), core::string("Glow"));
    // This also gives the later Clear check its meaning, since a buffer that had recorded nothing
    // would pass it anyway.
    EXPECT_FALSE(native->IsEmpty());
    using QuarnEngine::Rendering::CommandBufferExecutionFlags;
    // The flags are not consulted: every pair answers true.
    const CommandBufferExecutionFlags pairs[][2] = {
        {CommandBufferExecutionFlags::None, CommandBufferExecutionFlags::None},
        {CommandBufferExecutionFlags::AsyncCompute, CommandBufferExecutionFlags::None},
        {CommandBufferExecutionFlags::None, CommandBufferExecutionFlags::AsyncCompute},
    };
    for (const auto& pair : pairs)
        EXPECT_TRUE(buffer->ValidateAgainstExecutionFlags(pair[0], pair[1]));
    // Clear drops the commands but keeps the native buffer, so the pointer taken at the start can
    // still be read on the next line.
    buffer->Clear();
    EXPECT_TRUE(native->IsEmpty());

    // The script buffer gives up its native buffer here. From this point the test looks at the
    // script object's field and no longer reads through the old pointer.
    buffer->Release();
    EXPECT_EQ(NativeOf(buffer), nullptr);
    // The script object outlives its native buffer, so self is a valid object with a null native
    // field. Calling the binding directly tests the binding's own check.
    ScriptingObjectPtr self = buffer.Get();
    const ScriptAPIFixtures::Raised raised = ScriptAPIFixtures::RaisedBy([&] { CommandBufferBindings::Clear(self); });
    EXPECT_EQ(raised.className, "ArgumentNullException");
    EXPECT_EQ(raised.paramName, "_quarn_self");
    // A new live buffer is needed here: with the released one, self would be reported before the
    // mesh was looked at.
    const ScriptAPIFixtures::Raised noMesh = ScriptAPIFixtures::RaisedBy([&] {
        ScriptRuntime::Ref<CommandBuffer> live = ScriptRuntime::New<CommandBuffer>();
        const Matrix4x4f identity = Matrix4x4f::Identity;
        // The matrix is real and the mesh is null, so the mesh is what the binding has to name.
        // The null material and property block are not what it reports.
        CommandBufferBindings::Internal_DrawMesh_Injected(live.Get(), nullptr, &identity, nullptr, 0, -1, nullptr);
    });
    EXPECT_EQ(noMesh.className, "ArgumentNullException");
    EXPECT_EQ(noMesh.paramName, "mesh");
}

namespace CommandBufferScriptTestsLocal
{
// The payload of a buffer's first command, which the tests below record alone.
template <class Payload> Payload FirstPayload(const RenderingCommandBuffer& buffer, RenderingCommandType kind)
{
    // The stream starts with a 32-bit command kind, followed by the payload at its aligned offset.
    // The buffer must hold at least one command, because the length is not checked here.
    const uint8_t* data = buffer.GetCommands().GetData();
    int32_t recorded = -1;
    // Copying the bytes avoids reading them through a pointer of another type. The variable starts
    // at -1, so it holds a defined value before the copy.
    memcpy(&recorded, data, sizeof(recorded));
    // A fatal ASSERT cannot be used in a function that returns a value, so a wrong kind is
    // reported and decoding still goes on; the payload values after such a failure mean nothing.
    EXPECT_EQ(recorded, static_cast<int32_t>(kind));
    const size_t alignment = RenderingCommandAlignment(kind);
    // Rounds the end of the 4-byte kind up to the payload's alignment. With alignment 8, (4 + 7) /
    // 8 * 8 gives 8; with alignment 4, (4 + 3) / 4 * 4 gives 4.
    const size_t offset = (sizeof(int32_t) + alignment - 1) / alignment * alignment;
    Payload payload;
    // A raw byte copy requires Payload to be trivially copyable and to be the type that was
    // recorded for this kind.
    memcpy(&payload, data + offset, sizeof(payload));
    return payload;
}
} // namespace CommandBufferScriptTestsLocal

// One table drives the bindings with a released buffer, and a second drives the two draw calls
// with a live one. A new binding that takes self can be covered by adding a row.
TEST_F(CommandBufferScriptTest, EveryNativeOfAReleasedBufferRaisesForSelfAndMissingDrawnObjectsByTheirNames)
{
    using QuarnEngine::Rendering::CommandBuffer;
    // Releasing leaves a script object without a native buffer, which is the state the first table
    // needs.
    ScriptRuntime::Ref<CommandBuffer> released = ScriptRuntime::New<CommandBuffer>();
    released->Release();
    ScriptRuntime::Ref<CommandBuffer> live = ScriptRuntime::New<CommandBuffer>();
    const Matrix4x4f identity = Matrix4x4f::Identity;
    // These arguments are captured by reference in the tables below, so they must stay in scope
    // until both loops have run.
    const RenderTargetIdentifier target;
    const Vector2f one(1.0f, 1.0f), zero(0.0f, 0.0f);
    const ColorRGBAf black(0, 0, 0, 1);
    const Vector4f vector(1, 2, 3, 4);
    struct Case
    {
        const char* name;
        const char* paramName;
        // Self is a parameter and not a capture, so the same kind of row can run against the
        // released or the live buffer.
        std::function<void(ScriptingObjectPtr self)> call;
    };
    namespace B = CommandBufferBindings;
    // Several rows also pass null for a mesh, renderer, texture or array. They still expect
    // _quarn_self, which fixes the order: self is checked before the other arguments.
    const std::vector<Case> cases = {
        {"ReleaseBuffer", "_quarn_self", [](ScriptingObjectPtr s) { B::ReleaseBuffer(s); }},
        {"set_name", "_quarn_self", [](ScriptingObjectPtr s) { B::set_name(s, nullptr); }},
        {"Clear", "_quarn_self", [](ScriptingObjectPtr s) { B::Clear(s); }},
        {"ValidateAgainstExecutionFlags", "_quarn_self", [](ScriptingObjectPtr s) { B::ValidateAgainstExecutionFlags(s, 0, 2); }},
        {"Internal_DrawMesh_Injected", "_quarn_self",
         [&](ScriptingObjectPtr s) { B::Internal_DrawMesh_Injected(s, nullptr, &identity, nullptr, 0, -1, nullptr); }},
        {"Internal_DrawRenderer", "_quarn_self",
         [](ScriptingObjectPtr s) { B::Internal_DrawRenderer(s, nullptr, nullptr, 0, -1); }},
        {"Internal_DrawRenderers", "_quarn_self", [](ScriptingObjectPtr s) { B::Internal_DrawRenderers(s, nullptr, 0); }},
        {"Blit_Texture_Injected", "_quarn_self",
         [&](ScriptingObjectPtr s) { B::Blit_Texture_Injected(s, nullptr, &target, nullptr, -1, &one, &zero, 0, 0); }},
        {"Blit_Identifier_Injected", "_quarn_self",
         [&](ScriptingObjectPtr s) { B::Blit_Identifier_Injected(s, &target, &target, nullptr, -1, &one, &zero, 0, 0); }},
        {"ClearRenderTarget_Injected", "_quarn_self",
         [&](ScriptingObjectPtr s) { B::ClearRenderTarget_Injected(s, true, true, &black, 1.0f); }},
        {"GetTemporaryRT", "_quarn_self",
         [](ScriptingObjectPtr s) { B::GetTemporaryRT(s, 1, 8, 8, 0, 0, 8, 1, false, 0, false); }},
        {"ReleaseTemporaryRT", "_quarn_self", [](ScriptingObjectPtr s) { B::ReleaseTemporaryRT(s, 1); }},
        {"SetGlobalFloat", "_quarn_self", [](ScriptingObjectPtr s) { B::SetGlobalFloat(s, 1, 2.0f); }},
        {"SetGlobalVector_Injected", "_quarn_self", [&](ScriptingObjectPtr s) { B::SetGlobalVector_Injected(s, 1, &vector); }},
        {"SetGlobalTexture_Impl", "_quarn_self", [&](ScriptingObjectPtr s) { B::SetGlobalTexture_Impl(s, 1, &target); }},
        {"SetRenderTargetSingle_Internal_Injected", "_quarn_self",
         [&](ScriptingObjectPtr s) { B::SetRenderTargetSingle_Internal_Injected(s, &target, 0, 0, 0, 0); }},
        {"SetRenderTargetMulti_Internal_Injected", "_quarn_self",
         [&](ScriptingObjectPtr s) { B::SetRenderTargetMulti_Internal_Injected(s, nullptr, &target, nullptr, nullptr, 0, 0); }},
    };
    for (const Case& c : cases)
    {
        // The trace adds the binding's name to a failure, as the assertions are the same for all
        // rows.
        SCOPED_TRACE(c.name);
        const ScriptAPIFixtures::Raised raised = ScriptAPIFixtures::RaisedBy([&] { c.call(released.Get()); });
        EXPECT_EQ(raised.className, "ArgumentNullException");
        EXPECT_EQ(raised.paramName, c.paramName);
    }
    // On a live buffer the drawn object is checked after self, and nothing is recorded.
    const std::vector<Case> missing = {
        {"mesh", "mesh",
         [&](ScriptingObjectPtr s) { B::Internal_DrawMesh_Injected(s, nullptr, &identity, nullptr, 0, -1, nullptr); }},
        {"renderer", "renderer", [](ScriptingObjectPtr s) { B::Internal_DrawRenderer(s, nullptr, nullptr, 0, -1); }},
    };
    for (const Case& c : missing)
    {
        SCOPED_TRACE(c.name);
        const ScriptAPIFixtures::Raised raised = ScriptAPIFixtures::RaisedBy([&] { c.call(live.Get()); });
        EXPECT_EQ(raised.className, "ArgumentNullException");
        EXPECT_EQ(raised.paramName, c.paramName);
        // The argument check must come before anything is appended; a draw recorded first would
        // leave a half-valid command behind the exception.
        EXPECT_TRUE(NativeOf(live)->IsEmpty());
    }
}

TEST_F(CommandBufferScriptTest, TemporaryDepthBitsBecomeDepthModesAndClearsCombineTheirFlags)
{
    using QuarnEngine::Rendering::CommandBuffer;
    ScriptRuntime::Ref<CommandBuffer> buffer = ScriptRuntime::New<CommandBuffer>();
    // The reference stays good across the Clear calls below, since they empty the buffer without
    // replacing it.
    RenderingCommandBuffer& native = *NativeOf(buffer);
    // Pairs of requested bits and recorded mode: zero or a negative count gives 0, 16 gives 1, and
    // both 24 and 32 give 2.
    const std::pair<int32_t, int32_t> depths[] = {{0, 0}, {-3, 0}, {16, 1}, {24, 2}, {32, 2}};
    for (const auto& [bits, mode] : depths)
    {
        SCOPED_TRACE(bits);
        // Without this the second pass would decode the first pass's command again and compare it
        // with the wrong mode.
        buffer->Clear();
        // Name 7 and filter 1 are the same in all passes, so a change in depth bits must not
        // disturb the fields next to it.
        CommandBufferBindings::GetTemporaryRT(buffer.Get(), 7, 16, 8, bits, 1, 8, 1, false, 0, false);
        const auto command = FirstPayload<RenderingCommandPayload::GetTemporaryRT>(native, RenderingCommandType::GetTemporaryRT);
        EXPECT_EQ(command.desc.depthFormat, mode);
        EXPECT_EQ(command.nameID, 7);
        EXPECT_EQ(command.filterMode, 1);
    }
    struct ClearCase
    {
        bool depth, color;
        int32_t flags;
    };
    const ColorRGBAf color(0.25f, 0.5f, 0.75f, 1.0f);
    // Depth contributes 6 and colour contributes 1, so both give 7 and neither gives 0. A clear
    // with no flags is still recorded, otherwise there would be no payload to decode.
    for (const ClearCase& c : {ClearCase{true, true, 7}, ClearCase{true, false, 6}, ClearCase{false, true, 1},
                               ClearCase{false, false, 0}})
    {
        SCOPED_TRACE(c.flags);
        buffer->Clear();
        // Depth comes before colour in the argument list. The rows with just one of them set would
        // fail if the two were swapped.
        CommandBufferBindings::ClearRenderTarget_Injected(buffer.Get(), c.depth, c.color, &color, 0.5f);
        const auto command =
            FirstPayload<RenderingCommandPayload::ClearRenderTarget>(native, RenderingCommandType::ClearRenderTarget);
        EXPECT_EQ(command.clearFlags, c.flags);
        // The four channels have different values, so reading index 2 as 0.75 also shows that the
        // channel order is kept.
        EXPECT_EQ(command.color[2], 0.75f);
        EXPECT_EQ(command.depth, 0.5f);
        EXPECT_EQ(command.stencil, 0);
    }
}

// Follows the reference count: 1 after creation, 2 with the extra hold, 1 after the script's
// Release, and the last one is given back at the end.
TEST_F(CommandBufferScriptTest, ReleasingTheScriptBufferLeavesAnotherHoldersReferenceAlive)
{
    using QuarnEngine::Rendering::CommandBuffer;
    ScriptRuntime::Ref<CommandBuffer> buffer = ScriptRuntime::New<CommandBuffer>();
    RenderingCommandBuffer* native = NativeOf(buffer);
    buffer->set_name(System::String::FromUtf8("Held"));
    // The reads after the script's Release depend on this reference; without it the native buffer
    // would have no holder left.
    native->AddRef(); // a camera's hold
    EXPECT_TRUE(buffer->ValidateAgainstExecutionFlags(QuarnEngine::Rendering::CommandBufferExecutionFlags::None,
                                                      QuarnEngine::Rendering::CommandBufferExecutionFlags::None));
    buffer->Release();
    EXPECT_EQ(native->GetRefCount(), 1);
    EXPECT_EQ(native->GetName(), core::string("Held")) << "still usable by its other holder";
    // The native buffer is still alive, yet the script call raises, because the check looks at the
    // script object's cleared field and not at the native buffer's lifetime.
    const ScriptAPIFixtures::Raised raised =
        ScriptAPIFixtures::RaisedBy([&] { CommandBufferBindings::ValidateAgainstExecutionFlags(buffer.Get(), 0, 0); });
    EXPECT_EQ(raised.paramName, "_quarn_self");
    // Gives back the test's own reference, the last one, so the native pointer must not be used
    // after this.
    native->Release();
}

TEST_F(CommandBufferScriptTest, MultiTargetArraysAreReadInPlaceAndATextureBlitSourceBecomesTypeTwenty)
{
    using QuarnEngine::Rendering::CommandBuffer;
    using ScriptIdentifier = QuarnEngine::Rendering::RenderTargetIdentifier;
    ScriptRuntime::Ref<CommandBuffer> buffer = ScriptRuntime::New<CommandBuffer>();
    RenderingCommandBuffer& native = *NativeOf(buffer);
    // The first target is given by type 7 and name 11. The second has type 0, no name (-1) and the
    // value 4242, which takes another route into the command.
    auto colors = System::Array<ScriptIdentifier>::New(2);
    (*colors)[0] = ScriptIdentifier{7, 11, 0, 0, -1, 0};
    (*colors)[1] = ScriptIdentifier{0, -1, 4242, 0, -1, 0};
    auto loads = System::Array<int32_t>::New(1); // shorter than the colours: the rest record 0
    (*loads)[0] = 2;
    RenderTargetIdentifier depth;
    depth.type = 3;
    struct Case
    {
        const char* name;
        bool withLoads;
        uint8_t firstLoad;
    };
    // The second row passes null for the loads as well as the stores, so a missing array is
    // compared with a short one.
    for (const Case& c : {Case{"loads", true, 2}, Case{"no arrays", false, 0}})
    {
        SCOPED_TRACE(c.name);
        buffer->Clear();
        // The final 2 and 3 are the load and store actions of the depth target, separate from the
        // colour arrays.
        CommandBufferBindings::SetRenderTargetMulti_Internal_Injected(
            buffer.Get(), colors->Object(), &depth, c.withLoads ? loads->Object() : nullptr, nullptr, 2, 3);
        const auto command = FirstPayload<RenderingCommandPayload::SetRTBuffers>(native, RenderingCommandType::SetRTBuffers);
        EXPECT_EQ(command.colorCount, 2);
        EXPECT_EQ(command.colorTypes[0], 7);
        EXPECT_EQ(command.colorNameIDs[0], 11);
        // The payload keeps an index for this target, and the value itself is in the buffer's
        // render target list, so both must be read together.
        EXPECT_EQ(native.GetRenderTargets()[command.colorIndices[1]], 4242);
        EXPECT_EQ(command.colorTypes[2], -1) << "entries past the count";
        EXPECT_EQ(command.colorLoads[0], c.firstLoad);
        // There are two colours but one load entry, so the second load must come out as 0 and not
        // be read past the array's end.
        EXPECT_EQ(command.colorLoads[1], 0);
        EXPECT_EQ(command.colorStores[0], 0);
        EXPECT_EQ(command.depth.type, 3);
        EXPECT_EQ(command.depthLoad, 2);
        EXPECT_EQ(command.depthStore, 3);
    }

    buffer->Clear();
    const Vector2f scale(2.0f, 3.0f), offset(0.5f, 0.25f);
    // The source texture is null, and unlike a null mesh this does not raise: the blit is recorded
    // with source type 20 and no name.
    CommandBufferBindings::Blit_Texture_Injected(buffer.Get(), nullptr, &depth, nullptr, -1, &scale, &offset, 1, 2);
    const auto blit = FirstPayload<RenderingCommandPayload::Blit>(native, RenderingCommandType::Blit);
    EXPECT_EQ(blit.source.type, 20);
    EXPECT_EQ(blit.source.nameID, -1);
    EXPECT_EQ(blit.scale[1], 3.0f);
    EXPECT_EQ(blit.offset[0], 0.5f);
    // The last two arguments are the source slice, then the destination slice; the values 1 and 2
    // differ so a swap would show.
    EXPECT_EQ(blit.sourceDepthSlice, 1);
    EXPECT_EQ(blit.destinationDepthSlice, 2);
}

// The script overloads over the natives: several colour targets with one depth, a temporary of a
// given filter and format, and a textured blit with a material pass; a null target list raises.
TEST_F(CommandBufferScriptTest, MultipleTargetFormatAndMaterialOverloadsRecordWhatTheyAreGiven)
{
    using QuarnEngine::Rendering::BuiltinRenderTextureType;
    using QuarnEngine::Rendering::CommandBuffer;
    using ScriptIdentifier = QuarnEngine::Rendering::RenderTargetIdentifier;
    ScriptRuntime::Ref<CommandBuffer> buffer = ScriptRuntime::New<CommandBuffer>();
    RenderingCommandBuffer& native = *NativeOf(buffer);
    auto colors = System::Array<ScriptIdentifier>::New(2);
    (*colors)[0].Ctor(BuiltinRenderTextureType::GBuffer0);
    (*colors)[1].Ctor(BuiltinRenderTextureType::CameraTarget);
    ScriptIdentifier depth;
    depth.Ctor(BuiltinRenderTextureType::CameraTarget);
    // This overload takes no load or store actions; the targets alone decide what is checked
    // below.
    buffer->SetRenderTarget(colors, depth);
    const auto targets = FirstPayload<RenderingCommandPayload::SetRTBuffers>(native, RenderingCommandType::SetRTBuffers);
    EXPECT_EQ(targets.colorCount, 2);
    // The built-in types reach the payload as numbers: GBuffer0 as 10 and CameraTarget as 2, for
    // colour and depth alike.
    EXPECT_EQ(targets.colorTypes[0], 10);
    EXPECT_EQ(targets.colorTypes[1], 2);
    EXPECT_EQ(targets.depth.type, 2);

    buffer->Clear();
    buffer->GetTemporaryRT(9, 32, 16, 0, QuarnEngine::FilterMode::Point,
                           QuarnEngine::Experimental::Rendering::GraphicsFormat::R16G16B16A16_SFloat);
    const auto temporary =
        FirstPayload<RenderingCommandPayload::GetTemporaryRT>(native, RenderingCommandType::GetTemporaryRT);
    EXPECT_EQ(temporary.nameID, 9);
    // Point is recorded as 0, and the format below as 48, so the enum values must keep matching
    // the native numbers.
    EXPECT_EQ(temporary.filterMode, 0);
    EXPECT_EQ(temporary.desc.colorFormat, 48);
    EXPECT_EQ(temporary.desc.width, 32);

    buffer->Clear();
    // Both the texture and the material are null here, and the pass number 3 must still be
    // recorded unchanged.
    buffer->Blit(ScriptRuntime::Ref<QuarnEngine::Texture>(), depth, nullptr, 3);
    EXPECT_EQ(FirstPayload<RenderingCommandPayload::Blit>(native, RenderingCommandType::Blit).shaderPass, 3);

    // Starts from an empty buffer, so the final IsEmpty check proves that the refused call
    // recorded nothing.
    buffer->Clear();
    const ScriptAPIFixtures::Raised raised = ScriptAPIFixtures::RaisedBy([&] { buffer->SetRenderTarget(nullptr, depth); });
    EXPECT_EQ(raised.className, "ArgumentNullException");
    EXPECT_EQ(raised.paramName, "colors");
    EXPECT_TRUE(native.IsEmpty());
}
