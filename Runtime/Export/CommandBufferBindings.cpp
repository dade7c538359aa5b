// The natives of the script class QuarnEngine.Rendering.CommandBuffer: creating and releasing the
// native buffer the script object keeps in its first field, naming and clearing it, and the
// recorders. A released buffer (a null native pointer) raises ArgumentNullException for
// "_quarn_self"; a missing required object raises it by the argument's name. Main thread.
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/CommandBuffers/RenderingCommandBuffer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace CommandBufferBindingsCpp
{
// Script arguments are turned into native values and appended to the command buffer through its
// Add methods; the recorders themselves draw nothing. The script object's pointer field is the
// shared state: InitBuffer makes the buffer it holds, ReleaseBuffer empties it, and the other
// natives go through one check that raises once it is empty. Object arguments follow one of two
// paths: a required one raises when it is missing, an optional one is recorded as null. Missing
// render target identifiers become a default-constructed one.
RenderingCommandBuffer& BufferOf(ScriptingObjectPtr self)
{
    RenderingCommandBuffer* buffer = ScriptingObjectWithIntPtrField<RenderingCommandBuffer>(self).GetPtr();
    if (buffer == nullptr)
        ScriptingRaiseException(ScriptingCreateArgumentNullException("_quarn_self"));
    return *buffer;
}

template <class T> T* NativeOrNull(ScriptingObjectPtr object)
{
    // A null script object and one whose native object is gone give the same null, so a destroyed
    // material is recorded just like no material at all.
    return object != nullptr ? ScriptingObjectWithIntPtrField<T>(object).GetPtr() : nullptr;
}

template <class T> T& RequiredNative(ScriptingObjectPtr object, const char* argument)
{
    // The lookup is shared with the optional arguments; only the reaction to null differs. The
    // argument name ends up in the exception, so it should match the script method's parameter.
    T* native = NativeOrNull<T>(object);
    if (native == nullptr)
        ScriptingRaiseException(ScriptingCreateArgumentNullException(argument));
    return *native;
}

const RenderTargetIdentifier& Identifier(const RenderTargetIdentifier* identifier)
{
    // Static because a reference to it is returned, and Blit_Identifier_Injected even takes its
    // address: a plain local would be gone by then.
    static const RenderTargetIdentifier none;
    return identifier != nullptr ? *identifier : none;
}

// The action of entry i of a script int array, 0 past its end or without an array.
int32_t ActionAt(ScriptingArrayPtr actions, int32_t index)
{
    // Lets an action array be shorter than the colour array: with 3 colours and 1 action, entries
    // 1 and 2 get 0. A negative index is not tested for, so callers must count up from 0.
    if (actions == nullptr || index >= ScriptingArrayLength(actions))
        return 0;
    return *static_cast<const int32_t*>(ScriptingArrayGetElementAddress(actions, sizeof(int32_t), index));
}
} // namespace CommandBufferBindingsCpp

namespace CommandBufferBindings
{
using CommandBufferBindingsCpp::NativeOrNull;
using CommandBufferBindingsCpp::RequiredNative;
using CommandBufferBindingsCpp::BufferOf;

void* InitBuffer()
{
    // Ownership passes to the script side as a bare pointer. It comes back through ReleaseBuffer,
    // which is where the buffer is let go.
    return RenderingCommandBuffer::Create(kMemRenderer);
}

void ReleaseBuffer(ScriptingObjectPtr self)
{
    // The reference is taken before the field is emptied, since afterwards it could no longer be
    // found. A second release finds the field null and raises here, so the buffer is not released
    // twice.
    RenderingCommandBuffer& buffer = BufferOf(self);
    // Emptied before the release, so the script object does not point at a buffer that is already
    // gone.
    ScriptingObjectWithIntPtrField<RenderingCommandBuffer>(self).SetPtr(nullptr);
    buffer.Release();
}

void set_name(ScriptingObjectPtr self, ScriptingStringPtr value)
{
    RenderingCommandBuffer& buffer = BufferOf(self);
    // The converted string is a temporary that lives until the end of this statement, long enough
    // for SetName to read it. Storing the c_str() pointer in a variable first would leave it
    // dangling. A null name is set as an empty one.
    buffer.SetName(value != nullptr ? ScriptingStringToCoreString(value).c_str() : "");
}

void Clear(ScriptingObjectPtr self)
{
    BufferOf(self).Clear();
}

// Every buffer runs wherever it is asked to: the flags are not consulted.
bool ValidateAgainstExecutionFlags(ScriptingObjectPtr self, int32_t /*requiredFlags*/, int32_t /*invalidFlags*/)
{
    // Called for its check alone: a released buffer raises, although the answer does not depend on
    // the buffer.
    BufferOf(self);
    return true;
}

void Internal_DrawRenderer(ScriptingObjectPtr self, ScriptingObjectPtr renderer, ScriptingObjectPtr material,
                           int32_t submeshIndex, int32_t shaderPass)
{
    RenderingCommandBuffer& buffer = BufferOf(self);
    Renderer& drawn = RequiredNative<Renderer>(renderer, "renderer");
    // The renderer is passed on by instance ID, whereas a mesh in Internal_DrawMesh_Injected is
    // passed by pointer. It must still exist now, because the ID is read from the native object.
    buffer.AddDrawRenderer(drawn.GetInstanceID(), NativeOrNull<Material>(material), submeshIndex, shaderPass);
}

void Internal_DrawRenderers(ScriptingObjectPtr self, const ScriptBindingRecords::RendererDraw* draws, int32_t count)
{
    RenderingCommandBuffer& buffer = BufferOf(self);
    // Tested before the cast, because a negative count turned into size_t would become an enormous
    // one. A count of 0 or less records nothing, but a released buffer has already raised by then.
    if (count > 0)
        buffer.AddDrawRenderers(draws, static_cast<size_t>(count));
}

void Internal_DrawMesh_Injected(ScriptingObjectPtr self, ScriptingObjectPtr mesh, const Matrix4x4f* matrix,
                                ScriptingObjectPtr material, int32_t submeshIndex, int32_t shaderPass,
                                ScriptingObjectPtr properties)
{
    RenderingCommandBuffer& buffer = BufferOf(self);
    // The mesh is the only required object of this draw; material and properties may be null. It
    // is checked before anything is recorded, so a failed call leaves no half-made command.
    Mesh& drawn = RequiredNative<Mesh>(mesh, "mesh");
    buffer.AddDrawMesh(&drawn, *matrix, NativeOrNull<Material>(material), submeshIndex, shaderPass,
                       NativeOrNull<ShaderPropertySheet>(properties));
}

void SetRenderTargetSingle_Internal_Injected(ScriptingObjectPtr self, const RenderTargetIdentifier* rt,
                                             int32_t colorLoadAction, int32_t colorStoreAction, int32_t depthLoadAction,
                                             int32_t depthStoreAction)
{
    BufferOf(self).AddSetRenderTarget(CommandBufferBindingsCpp::Identifier(rt), colorLoadAction, colorStoreAction,
                                  depthLoadAction, depthStoreAction);
}

void SetRenderTargetMulti_Internal_Injected(ScriptingObjectPtr self, ScriptingArrayPtr colors,
                                            const RenderTargetIdentifier* depth, ScriptingArrayPtr colorLoadActions,
                                            ScriptingArrayPtr colorStoreActions, int32_t depthLoadAction,
                                            int32_t depthStoreAction)
{
    using RenderingCommandPayload::kMaxColorTargets;
    RenderingCommandBuffer& buffer = BufferOf(self);
    // Colours past kMaxColorTargets are dropped without an exception. The cap also keeps the loop
    // inside the fixed arrays below.
    const int32_t count = std::min(ScriptingArrayLength(colors), kMaxColorTargets);
    RenderTargetIdentifier targets[kMaxColorTargets];
    int32_t loads[kMaxColorTargets] = {};
    int32_t stores[kMaxColorTargets] = {};
    for (int32_t i = 0; i < count; ++i)
    {
        // The script array's elements are read in place as native identifiers, so the script
        // structure and RenderTargetIdentifier must keep the same size and layout.
        targets[i] = *static_cast<const RenderTargetIdentifier*>(
            ScriptingArrayGetElementAddress(colors, sizeof(RenderTargetIdentifier), i));
        loads[i] = CommandBufferBindingsCpp::ActionAt(colorLoadActions, i);
        stores[i] = CommandBufferBindingsCpp::ActionAt(colorStoreActions, i);
    }
    // A missing action array is passed as null, which the buffer can tell apart from an array of
    // zeros; an empty script array arrives as zeros. The local arrays last only until this method
    // returns, so their contents have to be taken during the call.
    buffer.AddSetRenderTargetMulti(targets, count, CommandBufferBindingsCpp::Identifier(depth),
                                   colorLoadActions != nullptr ? loads : nullptr,
                                   colorStoreActions != nullptr ? stores : nullptr, depthLoadAction, depthStoreAction);
}

void Blit_Texture_Injected(ScriptingObjectPtr self, ScriptingObjectPtr source, const RenderTargetIdentifier* dest,
                           ScriptingObjectPtr mat, int32_t pass, const Vector2f* scale, const Vector2f* offset,
                           int32_t sourceDepthSlice, int32_t destDepthSlice)
{
    RenderingCommandBuffer& buffer = BufferOf(self);
    const float scales[2] = {scale->x, scale->y};
    const float offsets[2] = {offset->x, offset->y};
    // The source is given as a texture, so the identifier argument is null;
    // Blit_Identifier_Injected fills the same two arguments the other way round.
    buffer.AddBlit(NativeOrNull<Texture>(source), nullptr, CommandBufferBindingsCpp::Identifier(dest),
                   NativeOrNull<Material>(mat), pass, scales, offsets, sourceDepthSlice, destDepthSlice);
}

void Blit_Identifier_Injected(ScriptingObjectPtr self, const RenderTargetIdentifier* source,
                              const RenderTargetIdentifier* dest, ScriptingObjectPtr mat, int32_t pass,
                              const Vector2f* scale, const Vector2f* offset, int32_t sourceDepthSlice,
                              int32_t destDepthSlice)
{
    RenderingCommandBuffer& buffer = BufferOf(self);
    const float scales[2] = {scale->x, scale->y};
    const float offsets[2] = {offset->x, offset->y};
    // The address is never null: it is the caller's identifier or the shared default one. A
    // missing source is therefore still recorded as an identifier.
    buffer.AddBlit(nullptr, &CommandBufferBindingsCpp::Identifier(source), CommandBufferBindingsCpp::Identifier(dest),
                   NativeOrNull<Material>(mat), pass, scales, offsets, sourceDepthSlice, destDepthSlice);
}

void ClearRenderTarget_Injected(ScriptingObjectPtr self, bool clearDepth, bool clearColor,
                                const ColorRGBAf* backgroundColor, float depth)
{
    // The colour is read even when clearColor is false, so the pointer must be valid in either
    // case. The components go in the order r, g, b, a.
    const float color[4] = {backgroundColor->r, backgroundColor->g, backgroundColor->b, backgroundColor->a};
    BufferOf(self).AddClearRenderTarget(clearDepth, clearColor, color, depth);
}

void GetTemporaryRT(ScriptingObjectPtr self, int32_t nameID, int32_t width, int32_t height, int32_t depthBuffer,
                    int32_t filter, int32_t format, int32_t antiAliasing, bool enableRandomWrite, int32_t memorylessMode,
                    bool useDynamicScale)
{
    // The name ID is the only handle to the temporary target: ReleaseTemporaryRT has to be given
    // the same one.
    BufferOf(self).AddGetTemporaryRT(nameID, width, height, depthBuffer, filter, format, antiAliasing, enableRandomWrite,
                                 memorylessMode, useDynamicScale);
}

void ReleaseTemporaryRT(ScriptingObjectPtr self, int32_t nameID)
{
    BufferOf(self).AddReleaseTemporaryRT(nameID);
}

void SetGlobalFloat(ScriptingObjectPtr self, int32_t nameID, float value)
{
    BufferOf(self).AddSetGlobalFloat(nameID, value);
}

void SetGlobalVector_Injected(ScriptingObjectPtr self, int32_t nameID, const Vector4f* value)
{
    const float values[4] = {value->x, value->y, value->z, value->w};
    BufferOf(self).AddSetGlobalVector(nameID, values);
}

void SetGlobalTexture_Impl(ScriptingObjectPtr self, int32_t nameID, const RenderTargetIdentifier* rt)
{
    // A null identifier does not leave the texture as it was: the default identifier is recorded
    // for the name.
    BufferOf(self).AddSetGlobalTexture(nameID, CommandBufferBindingsCpp::Identifier(rt));
}
} // namespace CommandBufferBindings
