// The buffer, indexed-slot, vertex-array and vertex-attribute wrappers of ApiGLES, under the cache
// rule of ApiGLES.h.
#include "Runtime/GfxDeviceGLES/ApiGLES.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceGLES/FormatTablesGLES.h"
#include "Runtime/GfxDeviceGLES/GraphicsCapsGLES.h"

#include <GLES3/gl32.h>

#include <cstring>

namespace ApiGLESBuffersCpp
{
// Position in this table is the binding index: the same number picks the GL enum here and the
// cached name in m_BufferBindings. Reordering the rows without changing the k...Binding constants
// and BufferTargetGLES to match would make the cache describe one target while GL binds another.
const uint32_t kBufferTargetEnums[] = {
    GL_ELEMENT_ARRAY_BUFFER,      GL_ARRAY_BUFFER,   GL_COPY_WRITE_BUFFER,       GL_COPY_READ_BUFFER,
    GL_DISPATCH_INDIRECT_BUFFER,  GL_DRAW_INDIRECT_BUFFER, GL_UNIFORM_BUFFER, GL_TRANSFORM_FEEDBACK_BUFFER,
    GL_SHADER_STORAGE_BUFFER,     GL_ATOMIC_COUNTER_BUFFER,
};

// The value of bufferCopyMode that makes BindBuffer use the copy-write slot instead of the array
// slot.
constexpr int32_t kCopyBufferMode = 2;

// Two values mean that there is no object: 0, which is GL's own null name, and kGLUnknownName,
// which the delete methods write back into the caller's variable. Testing both makes a second
// delete through the same variable do nothing.
bool IsLiveName(uint32_t name)
{
    return name != 0 && name != kGLUnknownName;
}

// The constant an attribute reads when the mesh lacks the channel the program asks for: the
// pointer field holds the channel's offset, which tells the channels apart.
void ConstantAttributeValue(int32_t format, uint64_t pointer, float value[4])
{
    // Rows 0 and 1 serve format 0, rows 2 to 5 serve the other formats at offsets 4, 8, 12 and 16,
    // and row 6 is the fallback. The row numbers chosen below depend on this order.
    static const float kValues[][4] = {
        {0.0f, 0.0f, -1.0f, 0.0f}, {1.0f, 0.0f, 0.0f, -1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 0.0f},
        {1.0f, 0.0f, 0.0f, 1.0f},  {1.0f, 0.0f, 0.0f, 0.0f},  {0.0f, 0.0f, 0.0f, 0.0f},
    };
    // All zeros unless a case below matches: a non-zero format with pointer 0 or 20, for example,
    // stays on row 6.
    int32_t row = 6;
    // Format 0 is decided first and looks only at whether the offset is zero, so format 0 with
    // pointer 8 gives row 1. Any other format with pointer 8 gives row 3, which is (0, 0, 1, 0).
    if (format == 0)
        row = pointer == 0 ? 0 : 1;
    else if (pointer == 4)
        row = 2;
    else if (pointer == 8)
        row = 3;
    else if (pointer == 12)
        row = 4;
    else if (pointer == 16)
        row = 5;
    // The size is spelled out because an array parameter is really a pointer, so sizeof(value)
    // would give the size of a pointer. The caller must supply room for four floats.
    std::memcpy(value, kValues[row], sizeof(float) * 4);
}
} // namespace ApiGLESBuffersCpp

// Binds the buffer for an upload, map or similar operation and returns the GL target it was really
// bound to. That may differ from the requested one, so callers must pass the returned enum to the
// GL call that follows.
uint32_t ApiGLES::BindBuffer(uint32_t name, BufferTargetGLES target)
{
    using namespace ApiGLESBuffersCpp;
    int32_t index = static_cast<int32_t>(target);
    // Away from Mali the requested target is ignored: a request for the element array slot goes to
    // copy-write when bufferCopyMode is 2, and to the array slot otherwise. Neither of these
    // bindings belongs to vertex array state, so filling an index buffer this way leaves the bound
    // vertex array's index buffer alone. On Mali the requested target is kept.
    if (!m_CapsGLES->isMali)
        index = m_CapsGLES->bufferCopyMode == kCopyBufferMode ? kCopyWriteBinding : kArrayBinding;
    const uint32_t glTarget = kBufferTargetEnums[index];
    // The cached name counts only while m_CacheValid is set. Otherwise the bind is issued even for
    // an equal name, and the cache entry is rewritten with it.
    if (m_CacheValid && m_BufferBindings[index] == name)
        return glTarget;
    m_BufferBindings[index] = name;
    glBindBuffer(glTarget, name);
    return glTarget;
}

// Binds to the real index-buffer target on every GPU, unlike BindBuffer, which may redirect the
// request. Use this one when a draw is to read its indices from the buffer.
void ApiGLES::BindElementArrayBuffer(uint32_t name)
{
    if (!m_CacheValid || m_BufferBindings[kElementArrayBinding] != name)
    {
        m_BufferBindings[kElementArrayBinding] = name;
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name);
    }
    // Raised even when the cache made the bind unnecessary, so whoever watches the flag hears of
    // each request and not just of each GL call. The flag is optional, and a null pointer means
    // that nobody is watching.
    if (m_StateChangeFlag != nullptr)
        *m_StateChangeFlag = 1;
}

// Generates a name, binds it and allocates its storage in that order: a generated name becomes a
// buffer object at its first bind, and glBufferData works on the bound buffer. A null data pointer
// allocates the storage with undefined contents. The new buffer stays bound afterwards, and the
// cache records that.
uint32_t ApiGLES::CreateBuffer(BufferTargetGLES target, size_t size, const void* data, uint32_t usageHint)
{
    uint32_t name = 0;
    glGenBuffers(1, &name);
    const uint32_t glTarget = BindBuffer(name, target);
    glBufferData(glTarget, static_cast<intptr_t>(size), data, usageHint);
    return name;
}

// Replaces the buffer's whole storage, so the size may differ from before. The name does not
// change, which is why cached bindings need no update.
void ApiGLES::BufferData(uint32_t name, BufferTargetGLES target, size_t size, const void* data, uint32_t usageHint)
{
    const uint32_t glTarget = BindBuffer(name, target);
    glBufferData(glTarget, static_cast<intptr_t>(size), data, usageHint);
}

// Overwrites part of the existing storage and never grows it: offset plus size must fit within
// what CreateBuffer or BufferData allocated.
void ApiGLES::BufferSubData(uint32_t name, BufferTargetGLES target, size_t offset, size_t size, const void* data)
{
    const uint32_t glTarget = BindBuffer(name, target);
    glBufferSubData(glTarget, static_cast<intptr_t>(offset), static_cast<intptr_t>(size), data);
}

// The returned pointer addresses the byte at offset, not the start of the buffer, and is valid
// until UnmapBuffer. GL returns null if the mapping fails.
void* ApiGLES::MapBufferRange(uint32_t name, BufferTargetGLES target, size_t offset, size_t length, uint32_t access)
{
    const uint32_t glTarget = BindBuffer(name, target);
    return glMapBufferRange(glTarget, static_cast<intptr_t>(offset), static_cast<intptr_t>(length), access);
}

// False means that GL reports the contents were lost while mapped, so the caller has to write the
// data again.
bool ApiGLES::UnmapBuffer(uint32_t name, BufferTargetGLES target)
{
    const uint32_t glTarget = BindBuffer(name, target);
    return glUnmapBuffer(glTarget) != 0;
}

// Applies to a mapping made with GL_MAP_FLUSH_EXPLICIT_BIT. GL counts the offset from the start of
// the mapped range, not of the buffer: with a mapping that begins at byte 256, flushing from
// buffer byte 320 takes offset 64.
void ApiGLES::FlushMappedBufferRange(uint32_t name, BufferTargetGLES target, size_t offset, size_t length)
{
    const uint32_t glTarget = BindBuffer(name, target);
    glFlushMappedBufferRange(glTarget, static_cast<intptr_t>(offset), static_cast<intptr_t>(length));
}

void ApiGLES::CopyBufferSubData(uint32_t source, uint32_t destination, size_t sourceOffset, size_t destinationOffset,
                                size_t size)
{
    BindBuffer(destination, BufferTargetGLES::CopyWrite);
    // The source is bound directly rather than through BindBuffer, which may redirect a request to
    // the copy-write slot and would there replace the destination. The copy needs both buffers
    // bound at once, on two different targets.
    if (!m_CacheValid || m_BufferBindings[kCopyReadBinding] != source)
    {
        m_BufferBindings[kCopyReadBinding] = source;
        glBindBuffer(GL_COPY_READ_BUFFER, source);
    }
    glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, static_cast<intptr_t>(sourceOffset),
                        static_cast<intptr_t>(destinationOffset), static_cast<intptr_t>(size));
}

void ApiGLES::ClearBuffer(uint32_t name, BufferTargetGLES target, size_t offset, size_t length)
{
    // Invalidating the range lets the driver drop the old bytes instead of waiting for them or
    // copying them back. That is valid because the memset writes the full length; a partial write
    // would leave the rest undefined.
    void* bytes = MapBufferRange(name, target, offset, length, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    std::memset(bytes, 0, length);
    UnmapBuffer(name, target);
}

// Takes the name by reference so that it can mark the caller's variable as dead. Copies of the
// name held elsewhere are not changed.
void ApiGLES::DeleteBuffer(uint32_t& name)
{
    using namespace ApiGLESBuffersCpp;
    if (!IsLiveName(name))
        return;
    // Must come before the delete. GL may hand out the same name again, and a cache entry still
    // holding it would make a later bind of the new buffer look redundant and be skipped.
    UnbindBuffer(name);
    glDeleteBuffers(1, &name);
    name = kGLUnknownName;
}

// Removes the name from each place where the cache records it: the plain targets, the indexed
// slots and the vertex attributes. Slots that hold another buffer are left as they are.
void ApiGLES::UnbindBuffer(uint32_t name)
{
    using namespace ApiGLESBuffersCpp;
    auto unbind = [&](int32_t index) {
        if (m_BufferBindings[index] != name)
            return;
        m_BufferBindings[index] = 0;
        glBindBuffer(kBufferTargetEnums[index], 0);
        // Losing the index buffer is a change of index binding too, so it is reported through the
        // same flag that BindElementArrayBuffer raises.
        if (index == kElementArrayBinding && m_StateChangeFlag != nullptr)
            *m_StateChangeFlag = 1;
    };
    unbind(kArrayBinding);
    unbind(kElementArrayBinding);
    // The targets from here to the indirect-draw one are touched only when the matching capability
    // is present, since a context without the feature does not know the enum.
    if (m_CapsGLES->hasCopyBuffer)
    {
        unbind(kCopyReadBinding);
        unbind(kCopyWriteBinding);
    }
    if ((m_Caps->m_ShaderCaps & kShaderCapsCompute) != 0)
        unbind(kDispatchIndirectBinding);
    if (m_CapsGLES->hasIndirectDraw)
        unbind(kDrawIndirectBinding);
    // Going through BindUniformBuffer clears the slot's offset and size along with the name, so a
    // slot bound as a range ends up fully empty.
    for (uint32_t slot = 0; slot < kMaxUniformBufferBindings; ++slot)
    {
        if (m_UniformBuffers[slot].buffer == name)
            BindUniformBuffer(slot, 0);
    }
    // Serves the slot arrays that cache a bare name with no offset or size. GL is called just for
    // the slots that match, so a buffer used in none of them costs only the scan.
    auto unbindSlots = [&](uint32_t* slots, uint32_t count, uint32_t glTarget) {
        for (uint32_t slot = 0; slot < count; ++slot)
        {
            if (slots[slot] != name)
                continue;
            slots[slot] = 0;
            glBindBufferBase(glTarget, slot, 0);
        }
    };
    unbindSlots(m_TransformFeedbackBuffers, kMaxTransformFeedbackBuffers, GL_TRANSFORM_FEEDBACK_BUFFER);
    unbindSlots(m_StorageBuffers, kMaxStorageBufferBindings, GL_SHADER_STORAGE_BUFFER);
    unbindSlots(m_AtomicCounterBuffers, kMaxAtomicCounterBufferBindings, GL_ATOMIC_COUNTER_BUFFER);
    // A deleted buffer leaves the bound vertex array's attributes, and a later buffer may take the
    // same name: the attributes that named it are set up again, whoever asks next.
    for (VertexAttribute& slot : m_VertexAttributes)
    {
        // The unknown name sits in the stride field, as a value no real request is expected to
        // carry. Zeroing the buffer field alone could let a later request with buffer 0 compare
        // equal and skip its setup.
        if (slot.buffer == name)
            slot = {0, 0, 0, kGLUnknownName, 0};
    }
    // Raised once per call, whether or not an attribute named the buffer, so a remembered
    // generation from before the call no longer matches.
    ++m_AttributeGeneration;
}

// Binds the whole buffer to an indexed slot. Offset 0 with size 0 is the cache's mark for a
// whole-buffer binding: if the slot holds the same buffer at offset 256 with size 64, the
// comparison fails and the buffer is bound again in full.
void ApiGLES::BindUniformBuffer(uint32_t index, uint32_t buffer)
{
    UniformBufferSlot& slot = m_UniformBuffers[index];
    if (m_CacheValid && slot.buffer == buffer && slot.offset == 0 && slot.size == 0)
        return;
    slot = {buffer, 0, 0};
    glBindBufferBase(GL_UNIFORM_BUFFER, index, buffer);
}

// All three values take part in the comparison, so moving through one large buffer, say from
// offset 0 to offset 256, rebinds each time. The offset goes to GL unchanged and must already meet
// the context's uniform buffer offset alignment.
void ApiGLES::BindUniformBufferRange(uint32_t index, uint32_t buffer, size_t offset, size_t size)
{
    UniformBufferSlot& slot = m_UniformBuffers[index];
    if (m_CacheValid && slot.buffer == buffer && slot.offset == offset && slot.size == size)
        return;
    slot = {buffer, offset, size};
    glBindBufferRange(GL_UNIFORM_BUFFER, index, buffer, static_cast<intptr_t>(offset), static_cast<intptr_t>(size));
}

// The index is used unchecked for both the cache array and GL, so the caller keeps it below
// kMaxStorageBufferBindings, the bound UnbindBuffer scans to.
void ApiGLES::BindShaderStorageBuffer(uint32_t index, uint32_t buffer)
{
    if (m_CacheValid && m_StorageBuffers[index] == buffer)
        return;
    m_StorageBuffers[index] = buffer;
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, index, buffer);
}

// Follows the same scheme as the storage buffers, with kMaxAtomicCounterBufferBindings as the
// limit on the index.
void ApiGLES::BindAtomicCounterBuffer(uint32_t index, uint32_t buffer)
{
    if (m_CacheValid && m_AtomicCounterBuffers[index] == buffer)
        return;
    m_AtomicCounterBuffers[index] = buffer;
    glBindBufferBase(GL_ATOMIC_COUNTER_BUFFER, index, buffer);
}

// Vertex arrays are not shared between GL contexts, even those that share buffers and textures.
// The name is therefore returned together with the context that made it, and is meaningless
// without it.
ContextBoundName ApiGLES::GenVertexArray()
{
    ContextBoundName result;
    glGenVertexArrays(1, &result.name);
    result.context = m_Context;
    return result;
}

// The name is first resolved against the current context, because the same number may denote a
// different vertex array there. GL also answers false for 0 and for a name that was generated but
// never bound.
bool ApiGLES::IsVertexArray(uint32_t name, GLESContextHandle context)
{
    return glIsVertexArray(NameForCurrentContext(name, context)) != 0;
}

// Sets up one attribute in the bound vertex array. A non-zero stride makes it read from the
// buffer; stride 0 turns the array off and supplies a constant instead. The enable state and the
// pointer state are cached separately, so either can change without the other. Moving a disabled
// attribute from stride 0 to 16 raises m_AttributeGeneration twice, once for each.
void ApiGLES::SetVertexAttrib(uint32_t index, uint32_t buffer, int32_t format, uint32_t dimension, uint32_t stride,
                              uint64_t pointer)
{
    // One bit per attribute in m_EnabledAttributes, so the index must be below 32.
    const uint32_t bit = 1u << index;
    if (stride != 0)
    {
        if (!m_CacheValid || (m_EnabledAttributes & bit) == 0)
        {
            m_EnabledAttributes |= bit;
            ++m_AttributeGeneration;
            glEnableVertexAttribArray(index);
        }
    }
    else
    {
        // With the array disabled, GL reads the attribute's constant value, which is set at the
        // end of this method.
        DisableVertexAttribArray(index);
    }
    VertexAttribute& slot = m_VertexAttributes[index];
    // The request is narrowed to the cached field types before the comparison, so both sides have
    // the same width.
    const VertexAttribute requested{buffer, static_cast<int16_t>(format), static_cast<uint16_t>(dimension), stride,
                                    pointer};
    // Each field takes part, because the pointer call below depends on all of them. For a
    // constant, format and pointer also choose the value.
    if (m_CacheValid && slot.buffer == requested.buffer && slot.format == requested.format &&
        slot.dimension == requested.dimension && slot.stride == requested.stride && slot.pointer == requested.pointer)
        return;
    slot = requested;
    ++m_AttributeGeneration;
    // glVertexAttribPointer and glVertexAttribIPointer record whichever buffer is on
    // GL_ARRAY_BUFFER at the time of the call, so the bind has to come first. It is made directly
    // because BindBuffer might choose another target.
    if (!m_CacheValid || m_BufferBindings[kArrayBinding] != buffer)
    {
        m_BufferBindings[kArrayBinding] = buffer;
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
    }
    if (stride != 0)
    {
        const VertexFormatGLES& vertexFormat = m_FormatTables->vertexFormats[format];
        // With a buffer bound, GL takes this pointer argument as a byte offset into the buffer, so
        // the number is only dressed up as a pointer and never dereferenced.
        const void* offset = reinterpret_cast<const void*>(static_cast<uintptr_t>(pointer));
        if ((vertexFormat.flags & kVertexFormatInteger) != 0)
            glVertexAttribIPointer(index, static_cast<int32_t>(dimension), vertexFormat.componentType,
                                   static_cast<int32_t>(stride), offset);
        else
            glVertexAttribPointer(index, static_cast<int32_t>(dimension), vertexFormat.componentType,
                                  (vertexFormat.flags & kVertexFormatNormalized) != 0 ? 1 : 0,
                                  static_cast<int32_t>(stride), offset);
        return;
    }
    float value[4];
    ApiGLESBuffersCpp::ConstantAttributeValue(format, pointer, value);
    // The constant is context state in GL, not part of the vertex array or of any buffer.
    glVertexAttrib4fv(index, value);
}

// Only reserves a name. The texture gets its type at its first bind, so the target is not needed
// here.
uint32_t ApiGLES::GenTexture()
{
    uint32_t name = 0;
    glGenTextures(1, &name);
    return name;
}

void ApiGLES::DeleteSampler(uint32_t& name)
{
    if (!ApiGLESBuffersCpp::IsLiveName(name))
        return;
    // One sampler may be bound to several units, so the scan does not stop at the first match.
    // Only the cache needs clearing, because GL itself returns those units to sampler 0 when the
    // sampler is deleted.
    for (uint32_t& bound : m_Samplers)
    {
        if (bound == name)
            bound = 0;
    }
    glDeleteSamplers(1, &name);
    name = kGLUnknownName;
}
