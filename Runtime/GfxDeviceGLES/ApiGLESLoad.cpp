// ApiGLES's entry points: resolved by name from the program's own symbol namespace, then from the
// GL stand-in's resolver, first the query functions, then every core name and the extension names
// that fill the slots still empty.
#include "Runtime/GfxDeviceGLES/ApiGLES.h"

#include "Runtime/GfxDeviceGLES/GLExtensionsGLES.h"
#include "StandIns/GLES/GLESProcAddress.h"

#include <dlfcn.h>

#include <mutex>

namespace ApiGLESLoadCpp
{
// Looks up GL functions by name and stores the pointers in the slots of ApiGLES. LookupGLSymbol
// does each lookup, and the small templates differ only in what happens to a pointer already in
// the slot. LoadQueryFunctions needs no level, while Load takes one, overwrites the core slots and
// then offers alternative names to what is left. The order of the calls in Load is therefore the
// order of preference among names for the same slot. A slot for which no name resolves ends up
// null.
template <class Slot> void Resolve(Slot& slot, const char* name)
{
    slot = reinterpret_cast<Slot>(LookupGLSymbol(name));
}
// Fills the slot from the name only while it is still null.
template <class Slot> void Fill(Slot& slot, const char* name)
{
    // A failed lookup writes null back, so the next Fill on the same slot still gets its turn,
    // while a successful one shuts out the names after it.
    if (slot == nullptr)
        slot = reinterpret_cast<Slot>(LookupGLSymbol(name));
}
// Replaces a resolved pointer when the name resolves.
template <class Slot> void Override(Slot& slot, const char* name)
{
    // A failed lookup keeps the pointer already there, where Resolve would erase it.
    if (Slot found = reinterpret_cast<Slot>(LookupGLSymbol(name)))
        slot = found;
}

bool Has(GLExtension extension)
{
    return HasGLExtension(extension);
}
} // namespace ApiGLESLoadCpp

void* LookupGLSymbol(const char* name)
{
    // The program's own namespace, opened once for the process.
    static void* s_Program = nullptr;
    // Callers racing on the first lookup wait here until the handle is set, so none of them sees
    // it half initialised.
    static std::once_flag s_Once;
    // A null file name gives a handle to the running program, through which dlsym also searches
    // the libraries loaded with it.
    std::call_once(s_Once, [] { s_Program = dlopen(nullptr, RTLD_LAZY | RTLD_LOCAL); });
    if (name == nullptr)
        return nullptr;
    if (s_Program != nullptr)
    {
        // A symbol linked into the process wins over the one the resolver would give.
        if (void* symbol = dlsym(s_Program, name))
            return symbol;
    }
    // Also the only source when dlopen failed and s_Program stayed null.
    return GetGLESProcAddress(name);
}

void ApiGLES::LoadQueryFunctions()
{
    using namespace ApiGLESLoadCpp;
    // Resolve overwrites, so calling this again refreshes the three pointers.
    Resolve(glGetString, "glGetString");
    Resolve(glGetIntegerv, "glGetIntegerv");
    Resolve(glGetStringi, "glGetStringi");
}

void ApiGLES::Load(GLContextLevel level)
{
    using namespace ApiGLESLoadCpp;
    // The texture wrappers read the level later, for example to choose between unsized and sized
    // internal formats.
    m_Level = level;
// Expands to one Resolve per listed entry point, using the slot's own name as the lookup string,
// so a slot must be spelled exactly like its GL function.
#define QUARN_GLES_RESOLVE_SLOT(ret, name, params) Resolve(name, #name);
    // This pass overwrites slots even with null, so it has to run before every Fill below, or it
    // would wipe out the fallbacks they found.
    QUARN_GLES_CORE_ENTRY_POINTS(QUARN_GLES_RESOLVE_SLOT)
#undef QUARN_GLES_RESOLVE_SLOT
    if (level == kGfxLevelES32)
        Resolve(glBlendBarrier, "glBlendBarrier");

    if (Has(GLExtension::kGL_ARB_draw_buffers_blend))
    {
        Fill(glBlendFuncSeparatei, "glBlendFuncSeparateiARB");
        Fill(glBlendEquationi, "glBlendEquationiARB");
        Fill(glBlendEquationSeparatei, "glBlendEquationSeparateiARB");
    }
    // The ES extension's multisampled renderbuffers resolve on their own, so they win over the core
    // entry point. glvnd resolves every "gl" name whether the context has it or not, so the
    // replacement waits for the extension itself.
    if (Has(GLExtension::kGL_EXT_multisampled_render_to_texture))
        Override(glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleEXT");
    // No extension check guards these six calls, so the first suffix that resolves wins: EXT
    // before IMG for the texture attachment, IMG before APPLE before NV for renderbuffer storage.
    Fill(glFramebufferTexture2DMultisample, "glFramebufferTexture2DMultisampleEXT");
    Fill(glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleIMG");
    Fill(glFramebufferTexture2DMultisample, "glFramebufferTexture2DMultisampleIMG");
    Fill(glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleAPPLE");
    Fill(glResolveMultisampleFramebuffer, "glResolveMultisampleFramebufferAPPLE");
    Fill(glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleNV");
    // The debug extension gives its functions a KHR suffix on ES, while ES 3.2 and desktop GL have
    // them without one.
    if (level <= kGfxLevelES31AEP)
    {
        Fill(glDebugMessageControl, "glDebugMessageControlKHR");
        Fill(glDebugMessageCallback, "glDebugMessageCallbackKHR");
        Fill(glDebugMessageInsert, "glDebugMessageInsertKHR");
        Fill(glObjectLabel, "glObjectLabelKHR");
        Fill(glGetObjectLabel, "glGetObjectLabelKHR");
        Fill(glPushDebugGroup, "glPushDebugGroupKHR");
        Fill(glPopDebugGroup, "glPopDebugGroupKHR");
    }
    else
    {
        Fill(glDebugMessageControl, "glDebugMessageControl");
        Fill(glDebugMessageCallback, "glDebugMessageCallback");
        Fill(glDebugMessageInsert, "glDebugMessageInsert");
        Fill(glObjectLabel, "glObjectLabel");
        Fill(glGetObjectLabel, "glGetObjectLabel");
        Fill(glPushDebugGroup, "glPushDebugGroup");
        Fill(glPopDebugGroup, "glPopDebugGroup");
    }
    Fill(glPushGroupMarkerEXT, "glPushGroupMarkerEXT");
    Fill(glPopGroupMarkerEXT, "glPopGroupMarkerEXT");
    Fill(glLabelObjectEXT, "glLabelObjectEXT");
    Fill(glGetObjectLabelEXT, "glGetObjectLabelEXT");
    // The EXT query names matter only where the core lookup left the slot null; the 64-bit result
    // getter has an NV name as a second fallback.
    Fill(glGenQueries, "glGenQueriesEXT");
    Fill(glDeleteQueries, "glDeleteQueriesEXT");
    Fill(glBeginQuery, "glBeginQueryEXT");
    Fill(glEndQuery, "glEndQueryEXT");
    Fill(glGetQueryObjectui64v, "glGetQueryObjectui64vEXT");
    Fill(glGetQueryObjectui64v, "glGetQueryObjectui64vNV");
    // Buffer textures are core in ES 3.2 and in these desktop levels, but texture views are core
    // only on desktop, hence the inner test.
    if (level == kGfxLevelES32 || IsLevelBetween(level, kGfxLevelCore43, kGfxLevelCore45))
    {
        Fill(glTexBuffer, "glTexBuffer");
        if (level != kGfxLevelES32)
            Fill(glTextureView, "glTextureView");
    }
    if (level == kGfxLevelES31 || level == kGfxLevelES31AEP)
        Fill(glTexBuffer, "glTexBufferEXT");
    // Elsewhere views come from an extension. The chain goes by which extension is present, and
    // the ARB one uses the unsuffixed name.
    if (!IsLevelBetween(level, kGfxLevelCore43, kGfxLevelCore45))
    {
        if (Has(GLExtension::kGL_ARB_texture_view))
            Fill(glTextureView, "glTextureView");
        else if (Has(GLExtension::kGL_OES_texture_view))
            Fill(glTextureView, "glTextureViewOES");
        else if (Has(GLExtension::kGL_EXT_texture_view))
            Fill(glTextureView, "glTextureViewEXT");
    }
    if (Has(GLExtension::kGL_OES_texture_3D))
    {
        Fill(glTexImage3D, "glTexImage3DOES");
        Fill(glTexSubImage3D, "glTexSubImage3DOES");
    }
    if (Has(GLExtension::kGL_OES_vertex_array_object))
    {
        Fill(glBindVertexArray, "glBindVertexArrayOES");
        Fill(glDeleteVertexArrays, "glDeleteVertexArraysOES");
        Fill(glGenVertexArrays, "glGenVertexArraysOES");
    }
    if (Has(GLExtension::kGL_EXT_draw_buffers))
        Fill(glDrawBuffers, "glDrawBuffersEXT");
    else if (Has(GLExtension::kGL_NV_draw_buffers))
        Fill(glDrawBuffers, "glDrawBuffersNV");
    if (Has(GLExtension::kGL_NV_read_buffer))
        Fill(glReadBuffer, "glReadBufferNV");
    if (Has(GLExtension::kGL_NV_framebuffer_blit))
        Fill(glBlitFramebuffer, "glBlitFramebufferNV");
    // The discard function takes the same target, count and attachment list as
    // glInvalidateFramebuffer, so it can sit in that slot and be called the same way.
    if (Has(GLExtension::kGL_EXT_discard_framebuffer))
        Fill(glInvalidateFramebuffer, "glDiscardFramebufferEXT");
    if (Has(GLExtension::kGL_EXT_map_buffer_range))
    {
        Fill(glMapBufferRange, "glMapBufferRangeEXT");
        Fill(glFlushMappedBufferRange, "glFlushMappedBufferRangeEXT");
        Fill(glUnmapBuffer, "glUnmapBufferOES");
        Fill(glUnmapBuffer, "glUnmapBufferEXT");
    }
    if (Has(GLExtension::kGL_OES_mapbuffer))
    {
        Fill(glMapBuffer, "glMapBufferOES");
        Fill(glUnmapBuffer, "glUnmapBufferOES");
    }
    if (Has(GLExtension::kGL_OES_get_program_binary))
    {
        Fill(glGetProgramBinary, "glGetProgramBinaryOES");
        Fill(glProgramBinary, "glProgramBinaryOES");
    }
    if (Has(GLExtension::kGL_OES_EGL_image))
        Fill(glEGLImageTargetTexture2DOES, "glEGLImageTargetTexture2DOES");
    // With neither extension nor a core pointer the slot stays null, which CopyTexture tests
    // before it copies.
    if (Has(GLExtension::kGL_OES_copy_image))
        Fill(glCopyImageSubData, "glCopyImageSubDataOES");
    else if (Has(GLExtension::kGL_EXT_copy_image))
        Fill(glCopyImageSubData, "glCopyImageSubDataEXT");
    if (Has(GLExtension::kGL_OES_tessellation_shader))
        Fill(glPatchParameteri, "glPatchParameteriOES");
    else if (Has(GLExtension::kGL_EXT_tessellation_shader))
        Fill(glPatchParameteri, "glPatchParameteriEXT");
    if (Has(GLExtension::kGL_OES_draw_elements_base_vertex))
    {
        Fill(glDrawElementsBaseVertex, "glDrawElementsBaseVertexOES");
        Fill(glDrawElementsInstancedBaseVertex, "glDrawElementsInstancedBaseVertexOES");
    }
    else if (Has(GLExtension::kGL_EXT_draw_elements_base_vertex))
    {
        Fill(glDrawElementsBaseVertex, "glDrawElementsBaseVertexEXT");
        Fill(glDrawElementsInstancedBaseVertex, "glDrawElementsInstancedBaseVertexEXT");
    }
    if (Has(GLExtension::kGL_ARB_sparse_texture))
        Fill(glTexPageCommitment, "glTexPageCommitmentARB");
    else if (Has(GLExtension::kGL_EXT_sparse_texture))
        Fill(glTexPageCommitment, "glTexPageCommitmentEXT");
    if (Has(GLExtension::kGL_EXT_texture_storage))
    {
        Fill(glTexStorage2D, "glTexStorage2DEXT");
        Fill(glTexStorage3D, "glTexStorage3DEXT");
    }
    // At ES 3.2 the unsuffixed barrier was resolved above, so these names count there only if that
    // lookup failed.
    if (Has(GLExtension::kGL_KHR_blend_equation_advanced))
        Fill(glBlendBarrier, "glBlendBarrierKHR");
    else if (Has(GLExtension::kGL_NV_blend_equation_advanced))
        Fill(glBlendBarrier, "glBlendBarrierNV");
    // The multisampled variant is nested because it is looked up only where plain multiview is
    // present at an ES 3.0 to 3.2 level.
    if (IsLevelBetween(level, kGfxLevelES3, kGfxLevelES32) && Has(GLExtension::kGL_OVR_multiview))
    {
        Fill(glFramebufferTextureMultiviewOVR, "glFramebufferTextureMultiviewOVR");
        if (Has(GLExtension::kGL_OVR_multiview_multisampled_render_to_texture))
            Fill(glFramebufferTextureMultisampleMultiviewOVR, "glFramebufferTextureMultisampleMultiviewOVR");
    }
    Fill(glTexImage2DMultisample, "glTexImage2DMultisample");
    Fill(glTexStorage2DMultisample, "glTexStorage2DMultisample");
    // The direct query in ApiGLES::RunTargetQuery needs this slot and gives up when it is null.
    if (Has(GLExtension::kGL_ARB_direct_state_access))
        Fill(glGetTextureParameteriv, "glGetTextureParameteriv");
}
