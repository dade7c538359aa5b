/*
 * Wraps the GL entry points the device uses and keeps a copy of the state it last set, so that a
 * repeated request costs no GL call. ResetState must run with the context current: it marks the
 * copy invalid, drives GL to known defaults through the same setters, and then marks the copy
 * valid. From then on a setter compares, records and calls GL. Capability records given to SetCaps
 * decide which calls are made, and programs, framebuffers and vertex arrays carry extra
 * bookkeeping because draws, deletions or a change of context depend on it.
 */
#include "Runtime/GfxDeviceGLES/ApiGLES.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceGLES/FormatTablesGLES.h"
#include "Runtime/GfxDeviceGLES/GraphicsCapsGLES.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Bootstrap/Argv.h"
#include "StandIns/GLES/GLESContext.h"

#include <GLES3/gl32.h>
#include <GLES2/gl2ext.h>

#include <cstring>

// Not set by the constructor; the destructor clears it only when it points at the object being
// destroyed.
ApiGLES* gApiGLES = nullptr;

namespace ApiGLESCpp
{
// Desktop GL capabilities and modes the ES headers do not name.
constexpr uint32_t kGLLineSmooth = 0x0B20;
constexpr uint32_t kGLTextureCubeMapSeamless = 0x884F;
constexpr uint32_t kGLProgramPointSize = 0x8642;
constexpr uint32_t kGLMultisample = 0x809D;
constexpr uint32_t kGLLine = 0x1B01;
constexpr uint32_t kGLFill = 0x1B02;
// Clip distances any context with them has.
constexpr uint32_t kClipDistanceCount = 8;
// ReportGLError stops after this many errors of one check.
constexpr int kMaxReportedErrors = 11;

} // namespace ApiGLESCpp

// Indexed by CapabilityGLES, so the entries must stand in the order of that enum. The same value
// is the capability's bit number in m_EnableMask, whose one-word shift leaves room for 32
// capabilities.
const uint32_t kCapabilityGLESEnums[static_cast<uint32_t>(CapabilityGLES::Count)] = {
    GL_BLEND,
    GL_CULL_FACE,
    GL_DEBUG_OUTPUT,
    GL_DEBUG_OUTPUT_SYNCHRONOUS,
    GL_DEPTH_TEST,
    GL_DITHER,
    GL_FRAMEBUFFER_SRGB_EXT,
    ApiGLESCpp::kGLLineSmooth,
    ApiGLESCpp::kGLMultisample,
    GL_POLYGON_OFFSET_FILL,
    GL_POLYGON_OFFSET_LINE_NV,
    GL_RASTERIZER_DISCARD,
    GL_SAMPLE_ALPHA_TO_COVERAGE,
    GL_SCISSOR_TEST,
    GL_STENCIL_TEST,
    ApiGLESCpp::kGLTextureCubeMapSeamless,
    ApiGLESCpp::kGLProgramPointSize,
    GL_DEPTH_CLAMP_EXT,
};

namespace ApiGLESCpp
{

// Indexed by ShaderStageGLES in CreateShader, so the order must match that enum.
const uint32_t kShaderTypes[6] = {GL_VERTEX_SHADER,   GL_TESS_CONTROL_SHADER, GL_TESS_EVALUATION_SHADER,
                                  GL_GEOMETRY_SHADER, GL_FRAGMENT_SHADER,     GL_COMPUTE_SHADER};

// Compare kinds 0 to 8: kind 0 (disabled) compares always.
const uint32_t kCompareFunctions[9] = {GL_ALWAYS,  GL_NEVER,   GL_LESS,     GL_EQUAL, GL_LEQUAL,
                                       GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
const uint32_t kStencilOperations[8] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP,
                                        GL_DECR_WRAP};

// A kind outside the table, negative ones included, compares always, so a bad value lets fragments
// through and does not read past the array.
uint32_t CompareFunctionGL(::CompareFunction function)
{
    const int32_t kind = static_cast<int32_t>(function);
    return kind >= 0 && kind < 9 ? kCompareFunctions[kind] : GL_ALWAYS;
}

// An operation of 8 or more leaves the stencil value as it is.
uint32_t StencilOperation(uint8_t operation)
{
    return operation < 8 ? kStencilOperations[operation] : GL_KEEP;
}

const char* ErrorText(uint32_t error)
{
    switch (error)
    {
    case 0x0500:
        return "GL_INVALID_ENUM: enum argument out of range";
    case 0x0501:
        return "GL_INVALID_VALUE: Numeric argument out of range";
    case 0x0502:
        return "GL_INVALID_OPERATION: Operation illegal in current state";
    case 0x0503:
        return "GL_STACK_OVERFLOW_KHR: OpenGL stack overflow";
    case 0x0504:
        return "GL_STACK_UNDERFLOW_KHR: OpenGL stack underflow";
    case 0x0505:
        return "GL_OUT_OF_MEMORY: Not enough memory left to execute command";
    case 0x0506:
        return "GL_INVALID_FRAMEBUFFER_OPERATION: Framebuffer is not complete or incompatible with command";
    default:
        return "Unknown error";
    }
}

void ReportGLError(const char* label, const char* text, const char* file, int line)
{
    QUARN_LOG_RETURN_VOID_IF(label == nullptr, kLogAssert, text, file, line);
    const core::string message = Format("%s: %s", label, text);
    LogWithMode(kLogAssert, message.c_str(), file, line);
}

// Zero means no object and kGLUnknownName marks one already deleted or never known, so neither may
// be passed to a GL delete call.
bool IsLive(uint32_t name)
{
    return name != 0 && name != kGLUnknownName;
}

// Capability records before the probe links real ones: every flag false, every limit 0.
const GraphicsCapsGLES& EmptyCapsGLES()
{
    static const GraphicsCapsGLES caps;
    return caps;
}
const GraphicsCaps& EmptyCaps()
{
    static const GraphicsCaps caps;
    return caps;
}

} // namespace ApiGLESCpp

// The context object's address serves as its identity. Two handles are equal only for the same
// context object, and no current context gives kInvalidContext.
GLESContextHandle GetCurrentContextHandle()
{
    GLESContext* context = GLESContext::GetCurrentContext();
    return context != nullptr ? static_cast<GLESContextHandle>(reinterpret_cast<uintptr_t>(context)) : kInvalidContext;
}

// The capability pointers start at the shared empty records, so code here can read them without a
// null check before SetCaps has run.
ApiGLES::ApiGLES()
    : m_FormatTables(QUARN_NEW(FormatTablesGLES, kMemGfxDevice)), m_Caps(&ApiGLESCpp::EmptyCaps()),
      m_CapsGLES(&ApiGLESCpp::EmptyCapsGLES()), m_ResetThread(CurrentThread::GetID())
{
}

ApiGLES::~ApiGLES()
{
    QUARN_DELETE(m_FormatTables, kMemGfxDevice);
    if (gApiGLES == this)
        gApiGLES = nullptr;
}

// The records are kept by pointer and must outlive this object or be replaced by another call.
// Null goes back to the empty records but leaves m_Level at its last value.
void ApiGLES::SetCaps(const GraphicsCaps* caps, const GraphicsCapsGLES* capsGLES)
{
    m_Caps = caps != nullptr ? caps : &ApiGLESCpp::EmptyCaps();
    m_CapsGLES = capsGLES != nullptr ? capsGLES : &ApiGLESCpp::EmptyCapsGLES();
    if (capsGLES != nullptr)
        m_Level = capsGLES->level;
}

// --- context identity ---

bool ApiGLES::SetCurrentContext(GLESContextHandle context)
{
    if (context == kInvalidContext)
        return false;
    // Only the identity is recorded: the context is not made current here and the cached state is
    // not reset.
    m_Context = context;
    return true;
}

// Framebuffers and vertex arrays are not shared between GL contexts, so the same number can mean
// another object in another context. A name from a foreign context therefore becomes
// kGLUnknownName, while 0 passes unchanged because it is the default object everywhere.
uint32_t ApiGLES::NameForCurrentContext(uint32_t name, GLESContextHandle context) const
{
    return name != 0 && context != m_Context ? kGLUnknownName : name;
}

// The per-unit arrays have kMaxTextureUnits entries, so a driver that reports more units is cut to
// that size.
int32_t ApiGLES::TextureUnitCount() const
{
    const int32_t units = m_Caps->m_MaxTextureUnits;
    return units < kMaxTextureUnits ? units : kMaxTextureUnits;
}

// Call this with the context current and the capabilities set, since both decide what is sent.
// While m_CacheValid is false, the setters that test it call GL even when the recorded value
// already matches. A new setter called from here must follow the same pattern, or it could skip
// its call on the strength of a stale record.
void ApiGLES::ResetState(const ContextBoundName& defaultFramebuffer, const ContextBoundName& defaultVertexArray)
{
    const GraphicsCapsGLES& caps = *m_CapsGLES;
    m_Context = GetCurrentContextHandle();
    m_ResetThread = CurrentThread::GetID();
    m_CacheValid = false;
    // Attribute state recorded before the reset no longer describes GL, so the generation moves
    // on.
    ++m_AttributeGeneration;
    m_EnableMask = 0;

    Disable(CapabilityGLES::DepthTest);
    Disable(CapabilityGLES::Blend);
    Disable(CapabilityGLES::SampleAlphaToCoverage);
    Disable(CapabilityGLES::StencilTest);
    Disable(CapabilityGLES::PolygonOffsetFill);
    Disable(CapabilityGLES::ScissorTest);
    if (caps.hasSRGBWriteControl)
        Disable(CapabilityGLES::FramebufferSRGB);
    // Nothing else switches these; the cache takes them as off. A context that held either would
    // draw nothing (rasterizer discard drops clears too) or never clip depth.
    if (m_Level > kGfxLevelES2)
        Disable(CapabilityGLES::RasterizerDiscard);
    if (caps.hasDepthClamp)
        Disable(CapabilityGLES::DepthClamp);
    Enable(CapabilityGLES::Dither);
    if (caps.isDesktopLevel && caps.hasMultiSample)
        Enable(CapabilityGLES::Multisample);
    if (caps.hasSeamlessCubeMap)
        Enable(CapabilityGLES::TextureCubeMapSeamless);
    if (caps.hasProgramPointSize)
        Enable(CapabilityGLES::ProgramPointSize);

    // The depth test stays enabled with a compare that always passes and writes off, which has the
    // effect of no depth test. GL does not write depth while the test is disabled, so a later
    // state that wants writes needs only the mask and the function.
    glDepthMask(GL_FALSE);
    Enable(CapabilityGLES::DepthTest);
    glDepthFunc(GL_ALWAYS);
    glColorMask(1, 1, 1, 1);
    glBlendFuncSeparate(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
    glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);

    for (uint32_t face : {static_cast<uint32_t>(GL_FRONT), static_cast<uint32_t>(GL_BACK)})
    {
        glStencilFuncSeparate(face, GL_ALWAYS, 0, 0xFF);
        glStencilOpSeparate(face, GL_KEEP, GL_KEEP, GL_KEEP);
    }
    glStencilMask(0xFF);
    // GL now has the default stencil state: a description applied before the reset must go to GL
    // again, so the pointer check of SetStencilState may not keep it.
    m_StencilState = nullptr;
    m_StencilReference = 0;

    SetCullMode(CullModeGLES::Back);
    // GL's own default is counter-clockwise, so leaving this out would make back-face culling drop
    // the opposite faces.
    glFrontFace(GL_CW);
    if (caps.hasPolygonMode)
        SetWireframe(false);
    SetClipDistances(0);

    // Units past the usable count keep the unknown name. Those inside it are set to 0 below,
    // because a bound sampler object would override the filtering and wrapping of the texture on
    // that unit.
    for (uint32_t& sampler : m_Samplers)
        sampler = kGLUnknownName;
    if (caps.hasSamplerObjects)
    {
        for (int32_t unit = 0; unit < TextureUnitCount(); ++unit)
        {
            m_Samplers[unit] = 0;
            glBindSampler(unit, 0);
        }
    }

    if (IsBindBufferWorkaroundInstalled())
        ResetBindBufferWorkaroundBinding();
    // The records say unknown although GL gets 0 below. The first cached bind of a target, even of
    // buffer 0, therefore still reaches GL.
    for (uint32_t& binding : m_BufferBindings)
        binding = kGLUnknownName;
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    if (caps.hasIndirectDraw)
        glBindBuffer(GL_DRAW_INDIRECT_BUFFER, 0);
    if (caps.hasCopyBuffer)
    {
        glBindBuffer(GL_COPY_READ_BUFFER, 0);
        glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    }
    ResetIndexedBufferSlots();

    // The tessellation flag goes with the program: left set, it would make the next direct draw
    // use patches.
    m_Program = 0;
    m_ProgramUsesTessellation = 0;
    glUseProgram(0);

    // The units are walked downward so that unit 0 is the last one bound and is left as the active
    // unit.
    m_ActiveTextureUnit = kGLUnknownName;
    for (int32_t unit = TextureUnitCount() - 1; unit >= 0; --unit)
    {
        m_TextureUnits[unit].texture = 0;
        BindTexture(unit, 0, GL_TEXTURE_2D);
    }

    // ES2 has no row length setting without an extension, and passing it there would raise an
    // error.
    if (m_Level > kGfxLevelES2)
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // With alignment 1 rows are taken as tightly packed. A row of five three-byte pixels is 15
    // bytes; GL's default alignment of 4 would step 16 bytes and shear the image.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    // BindFramebuffer does not look at m_CacheValid, so the record itself must be made to differ
    // from the request. An unknown name in an invalid context matches neither the zero test nor an
    // equal request.
    m_Framebuffers[0] = {kGLUnknownName, kInvalidContext};
    BindFramebuffer(0, defaultFramebuffer.name, defaultFramebuffer.context);
    m_Framebuffers[1] = {kGLUnknownName, kInvalidContext};
    BindFramebuffer(1, 0, m_Context);

    m_DefaultVertexArray = defaultVertexArray;
    if (caps.hasVertexArrayObject)
    {
        m_VertexArray = {kGLUnknownName, kInvalidContext};
        BindVertexArray(defaultVertexArray.name, defaultVertexArray.context);
    }
    // Bounded by both the driver's limit and the size of m_VertexAttributes. It runs after the
    // vertex array is bound, because GL keeps the enabled attributes in the vertex array object.
    const int32_t attributes = caps.maxVertexAttribs < kMaxVertexAttributes ? caps.maxVertexAttribs : kMaxVertexAttributes;
    for (int32_t i = 0; i < attributes; ++i)
        DisableVertexAttribArray(i);

    // This must stay last: set any earlier, it would let the setters above skip calls for values
    // that GL does not hold yet.
    m_CacheValid = true;
}

// Each loop runs to the smaller of the driver's limit and the cache array's size. A limit of 0
// makes no call, so a context without the feature is not touched. The records are left unknown and
// not 0, so that the first real bind of each slot is sent.
void ApiGLES::ResetIndexedBufferSlots()
{
    const GraphicsCapsGLES& caps = *m_CapsGLES;
    if (caps.hasUniformBuffers)
    {
        const int32_t count = caps.maxUniformBufferBindings < kMaxUniformBufferBindings ? caps.maxUniformBufferBindings
                                                                                           : kMaxUniformBufferBindings;
        for (int32_t i = 0; i < count; ++i)
        {
            m_UniformBuffers[i] = {kGLUnknownName, 0, 0};
            glBindBufferBase(GL_UNIFORM_BUFFER, i, 0);
        }
    }
    // GL's patch size is left alone here; the unknown value makes the next SetPatchVertices send
    // its count whatever it is.
    m_PatchVertices = kGLUnknownName;
    const int32_t feedback = caps.maxTransformFeedbackBuffers < kMaxTransformFeedbackBuffers
                                 ? caps.maxTransformFeedbackBuffers
                                 : kMaxTransformFeedbackBuffers;
    for (int32_t i = 0; i < feedback; ++i)
    {
        m_TransformFeedbackBuffers[i] = kGLUnknownName;
        glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, i, 0);
    }
    // Storage, atomic counter and dispatch-indirect targets arrive with compute support, and
    // binding to them without it would raise GL errors.
    if ((m_Caps->m_ShaderCaps & kShaderCapsCompute) != 0)
    {
        const int32_t storage = caps.maxStorageBufferBindings < kMaxStorageBufferBindings
                                    ? caps.maxStorageBufferBindings
                                    : kMaxStorageBufferBindings;
        for (int32_t i = 0; i < storage; ++i)
        {
            m_StorageBuffers[i] = kGLUnknownName;
            glBindBufferBase(GL_SHADER_STORAGE_BUFFER, i, 0);
        }
        const int32_t atomics = caps.maxAtomicCounterBufferBindings < kMaxAtomicCounterBufferBindings
                                    ? caps.maxAtomicCounterBufferBindings
                                    : kMaxAtomicCounterBufferBindings;
        for (int32_t i = 0; i < atomics; ++i)
        {
            m_AtomicCounterBuffers[i] = kGLUnknownName;
            glBindBufferBase(GL_ATOMIC_COUNTER_BUFFER, i, 0);
        }
        glBindBuffer(GL_DISPATCH_INDIRECT_BUFFER, 0);
    }
}

// --- errors, debug output, extensions ---

bool ApiGLES::CheckErrors(const char* label, const char* file, int line) const
{
    using namespace ApiGLESCpp;
    // Without the entry point nothing can be asked, and the check reports success.
    if (glGetError == nullptr)
        return true;
    int reported = 0;
    // GL can hold several error flags and returns one per call, so the queue is drained until it
    // is empty. The limit ends the loop if errors never stop coming: the 11th is still reported,
    // then the message says the count exceeds 10.
    for (;;)
    {
        const uint32_t error = glGetError();
        if (error == GL_NO_ERROR)
            return reported == 0;
        ReportGLError(label, ErrorText(error), file, line);
        if (++reported == kMaxReportedErrors)
        {
            PrintConsoleMessage("GLES: error count exceeds %i, stop reporting errors\n", kMaxReportedErrors - 1);
            return false;
        }
    }
}

void ApiGLES::LogDebugMessage(const char* text) const
{
    if (!m_CapsGLES->hasKHRDebug || glDebugMessageInsert == nullptr)
        return;
    // A length of -1 tells GL that the text ends with a null character.
    glDebugMessageInsert(GL_DEBUG_SOURCE_APPLICATION, GL_DEBUG_TYPE_OTHER, 0, GL_DEBUG_SEVERITY_NOTIFICATION, -1, text);
}

bool ApiGLES::QueryExtension(const char* name) const
{
    if (HasARGV("no-extensions") || name == nullptr || name[0] == '\0')
        return false;
    // ES2 gives one string with all names separated by blanks. Later levels list them by index,
    // which is what the loop at the end reads.
    if (m_Level == kGfxLevelES2)
    {
        const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        if (extensions == nullptr)
            return false;
        const size_t length = std::strlen(name);
        // A hit may be only the front part of a longer name, so the search goes on from the next
        // character. Looking for GL_EXT_foo in "GL_EXT_foo_bar GL_EXT_foo", the first hit is
        // followed by an underscore and is passed over; the second is followed by the end of the
        // string and counts.
        for (const char* found = std::strstr(extensions, name); found != nullptr;
             found = std::strstr(found + 1, name))
        {
            // A whole name ends at the end of the string or at a blank (bit 5 cleared gives 0).
            if ((static_cast<unsigned char>(found[length]) & ~0x20u) == 0)
                return true;
        }
        return false;
    }
    int32_t count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (int32_t i = 0; i < count; ++i)
    {
        const char* extension = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, i));
        if (extension != nullptr && std::strcmp(name, extension) == 0)
            return true;
    }
    return false;
}

// --- fixed-function state ---

bool ApiGLES::IsEnabledCached(CapabilityGLES capability) const
{
    // Reads only the recorded mask and never asks GL, so a capability switched by a direct GL call
    // does not show here.
    return (m_EnableMask & (1u << static_cast<uint32_t>(capability))) != 0;
}

void ApiGLES::SetCullMode(CullModeGLES mode)
{
    const uint32_t value = static_cast<uint32_t>(mode);
    if (m_CacheValid && m_CullMode == value)
        return;
    // The mode is recorded before the switch. Off leaves GL's cull face as it was, which does no
    // harm because both other modes set the face again before enabling culling.
    m_CullMode = value;
    switch (mode)
    {
    case CullModeGLES::Back:
        glCullFace(GL_BACK);
        Enable(CapabilityGLES::CullFace);
        break;
    case CullModeGLES::Front:
        glCullFace(GL_FRONT);
        Enable(CapabilityGLES::CullFace);
        break;
    case CullModeGLES::Off:
        Disable(CapabilityGLES::CullFace);
        break;
    }
}

void ApiGLES::SetStencilState(const StencilStateDesc* desc, uint32_t reference)
{
    using namespace ApiGLESCpp;
    // The description is compared by address, not by content, so one that is changed in place
    // would not be sent again. A new reference value alone does resend everything, because GL
    // takes it together with the compare function and read mask.
    if (desc == m_StencilState && reference == m_StencilReference)
        return;
    m_StencilState = desc;
    m_StencilReference = reference;
    // Null is only recorded and GL keeps its former stencil state. The next real description then
    // differs from the record and is sent in full.
    if (desc == nullptr)
        return;
    if (desc->stencilEnable)
        Enable(CapabilityGLES::StencilTest);
    else
        Disable(CapabilityGLES::StencilTest);
    glStencilFuncSeparate(GL_FRONT, CompareFunctionGL(desc->front.func), static_cast<int32_t>(reference), desc->readMask);
    // GL takes the operations in the order stencil fail, depth fail, pass, which is not the order
    // of the description's fields.
    glStencilOpSeparate(GL_FRONT, StencilOperation(desc->front.failOp), StencilOperation(desc->front.depthFailOp),
                        StencilOperation(desc->front.passOp));
    glStencilFuncSeparate(GL_BACK, CompareFunctionGL(desc->back.func), static_cast<int32_t>(reference), desc->readMask);
    glStencilOpSeparate(GL_BACK, StencilOperation(desc->back.failOp), StencilOperation(desc->back.depthFailOp),
                        StencilOperation(desc->back.passOp));
    glStencilMask(desc->writeMask);
}

void ApiGLES::SetWireframe(bool wireframe)
{
    using namespace ApiGLESCpp;
    if (!m_CapsGLES->hasPolygonMode)
        return;
    // Line offset is switched together with the polygon mode, since GL's fill offset does not
    // apply to polygons drawn as lines.
    const uint8_t value = wireframe ? 1 : 0;
    if (m_CacheValid && m_Wireframe == value)
        return;
    m_Wireframe = value;
    if (wireframe)
    {
        Enable(CapabilityGLES::PolygonOffsetLine);
        glPolygonMode(GL_FRONT_AND_BACK, kGLLine);
    }
    else
    {
        Disable(CapabilityGLES::PolygonOffsetLine);
        glPolygonMode(GL_FRONT_AND_BACK, kGLFill);
    }
}

void ApiGLES::SetClipDistances(uint32_t mask)
{
    using namespace ApiGLESCpp;
    if (!m_CapsGLES->hasClipDistance)
        return;
    if (m_CacheValid && m_ClipDistances == mask)
        return;
    // An unknown state puts every distance through to GL.
    const uint32_t cached = m_CacheValid ? m_ClipDistances : (1u << kClipDistanceCount) - 1;
    // Only bits that differ are switched. Going from 0b0011 to 0b0110, the union is 0b0111:
    // distance 0 is disabled, 1 is left alone and 2 is enabled, and the loop ends at bit 3. From
    // ResetState, mask 0 against the assumed 0xFF disables distances 0 to 7.
    const uint32_t both = mask | cached;
    for (uint32_t i = 0; i < 32 && (both >> i) != 0; ++i)
    {
        const uint32_t bit = 1u << i;
        if ((mask & bit) == (cached & bit))
            continue;
        if ((mask & bit) != 0)
            glEnable(GL_CLIP_DISTANCE0_EXT + i);
        else
            glDisable(GL_CLIP_DISTANCE0_EXT + i);
    }
    m_ClipDistances = mask;
}

void ApiGLES::SetPatchVertices(uint32_t count)
{
    if (m_CacheValid && m_PatchVertices == count)
        return;
    m_PatchVertices = count;
    glPatchParameteri(GL_PATCH_VERTICES, static_cast<int32_t>(count));
}

// Flush starts the queued work without waiting, while Finish blocks until GL has completed it. Any
// other kind does nothing.
void ApiGLES::Submit(SubmitKindGLES kind)
{
    if (kind == SubmitKindGLES::Flush)
        glFlush();
    else if (kind == SubmitKindGLES::Finish)
        glFinish();
}

int32_t ApiGLES::GetInteger(uint32_t pname) const
{
    // GL leaves the output untouched when a query fails, so an unsupported name gives 0.
    int32_t value = 0;
    glGetIntegerv(pname, &value);
    return value;
}

// --- bindings ---

void ApiGLES::ActiveTexture(uint32_t unit)
{
    if (m_CacheValid && m_ActiveTextureUnit == unit)
        return;
    m_ActiveTextureUnit = unit;
    glActiveTexture(GL_TEXTURE0 + unit);
}

void ApiGLES::BindTexture(uint32_t unit, uint32_t name, uint32_t target)
{
    // The unit is selected before the cache test, so it is the active one on return even when the
    // bind itself is skipped.
    ActiveTexture(unit);
    if (m_CacheValid && m_TextureUnits[unit].texture == name)
        return;
    glBindTexture(target, name);
    m_TextureUnits[unit] = {name, target};
}

void ApiGLES::BindSampler(uint32_t unit, uint32_t name)
{
    if (m_CacheValid && m_Samplers[unit] == name)
        return;
    m_Samplers[unit] = name;
    glBindSampler(unit, name);
}

void ApiGLES::BindFramebuffer(int32_t index, uint32_t name, GLESContextHandle context)
{
    const ContextBoundName requested{name, context};
    // Name 0 is the default framebuffer whichever context is named, so two zeros count as equal
    // without comparing contexts. Other names must match in both parts.
    if ((name == 0 && m_Framebuffers[index].name == 0) || m_Framebuffers[index] == requested)
        return;
    const uint32_t target = GetFramebufferTarget(*m_FormatTables, index);
    // Binding GL_FRAMEBUFFER changes the draw and the read binding at once, so both records must
    // follow; otherwise a later bind of the other index could be wrongly skipped.
    if (target == GL_FRAMEBUFFER)
    {
        m_Framebuffers[0] = requested;
        m_Framebuffers[1] = requested;
    }
    else
    {
        m_Framebuffers[index] = requested;
    }
    glBindFramebuffer(target != 0 ? target : static_cast<uint32_t>(GL_FRAMEBUFFER), NameForCurrentContext(name, context));
}

void ApiGLES::BindVertexArray(uint32_t name, GLESContextHandle context)
{
    const ContextBoundName requested{name, context};
    if (m_CacheValid && ((name == 0 && m_VertexArray.name == 0) || m_VertexArray == requested))
        return;
    m_VertexArray = requested;
    // GL stores attribute setup in the vertex array object, so a switch makes the attribute state
    // a different one and the generation must change.
    ++m_AttributeGeneration;
    glBindVertexArray(NameForCurrentContext(name, context));
}

void ApiGLES::DisableVertexAttribArray(uint32_t index)
{
    // The index is used as a bit number and as an array position, so it must be below both 32 and
    // the size of m_VertexAttributes.
    const uint32_t bit = 1u << index;
    if (m_CacheValid && (m_EnabledAttributes & bit) == 0)
        return;
    m_EnabledAttributes &= ~bit;
    ++m_AttributeGeneration;
    m_VertexAttributes[index] = {0, 0, 0, kGLUnknownName, 0};
    glDisableVertexAttribArray(index);
}

void ApiGLES::BindDrawIndirectBuffer(uint32_t buffer)
{
    if (m_CacheValid && m_BufferBindings[kDrawIndirectBinding] == buffer)
        return;
    m_BufferBindings[kDrawIndirectBinding] = buffer;
    glBindBuffer(GL_DRAW_INDIRECT_BUFFER, buffer);
}

void ApiGLES::DispatchComputeIndirect(uint32_t buffer, uint32_t offset)
{
    // The buffer has to be bound first, because GL reads the group counts from it at the given
    // byte offset.
    if (!m_CacheValid || m_BufferBindings[kDispatchIndirectBinding] != buffer)
    {
        m_BufferBindings[kDispatchIndirectBinding] = buffer;
        glBindBuffer(GL_DISPATCH_INDIRECT_BUFFER, buffer);
    }
    glDispatchComputeIndirect(static_cast<intptr_t>(offset));
}

// --- programs and shaders ---

uint32_t ApiGLES::CreateShader(ShaderStageGLES stage, const char* source)
{
    // Compilation is started but its result is not read; CheckShader does that. The source must
    // end with a null character, since no length is passed.
    const uint32_t name = glCreateShader(ApiGLESCpp::kShaderTypes[static_cast<int32_t>(stage)]);
    glShaderSource(name, 1, &source, nullptr);
    glCompileShader(name);
    return name;
}

bool ApiGLES::CheckShader(uint32_t& name)
{
    int32_t status = 0;
    glGetShaderiv(name, GL_COMPILE_STATUS, &status);
    if (status == 1)
        return true;
    int32_t length = 0;
    glGetShaderiv(name, GL_INFO_LOG_LENGTH, &length);
    // The length reported by GL counts the terminating null, so 1 means an empty log and the fixed
    // message is used instead.
    if (length > 1)
    {
        char* log = static_cast<char*>(QUARN_MALLOC(kMemGfxDevice, static_cast<size_t>(length)));
        glGetShaderInfoLog(name, length, nullptr, log);
        PrintConsoleMessage("%s\n", log);
        QUARN_FREE(kMemGfxDevice, log);
    }
    else
    {
        ErrorString("GLSL compilation failed, no infolog provided");
    }
    DeleteShader(name);
    // DeleteShader returns early for name 0 and leaves it as it is, so this line makes a failed
    // creation end with the unknown name as well.
    name = kGLUnknownName;
    return false;
}

void ApiGLES::DeleteShader(uint32_t& name)
{
    if (!ApiGLESCpp::IsLive(name))
        return;
    glDeleteShader(name);
    name = kGLUnknownName;
}

// Pass 0 for a stage that is not used. The program is not linked here, which leaves room for
// settings that GL applies only at link time; call LinkProgram and then CheckProgram.
// CreateComputeProgram, by contrast, links at once.
uint32_t ApiGLES::CreateProgram(uint32_t vertex, uint32_t tessControl, uint32_t tessEvaluation, uint32_t geometry,
                                uint32_t fragment)
{
    const uint32_t program = glCreateProgram();
    for (uint32_t shader : {vertex, tessControl, tessEvaluation, geometry, fragment})
    {
        if (shader != 0)
            glAttachShader(program, shader);
    }
    return program;
}

uint32_t ApiGLES::CreateComputeProgram(uint32_t compute)
{
    const uint32_t program = glCreateProgram();
    glAttachShader(program, compute);
    glLinkProgram(program);
    return program;
}

void ApiGLES::LinkProgram(uint32_t name)
{
    glLinkProgram(name);
}

bool ApiGLES::CheckProgram(uint32_t& name)
{
    int32_t status = 0;
    glGetProgramiv(name, GL_LINK_STATUS, &status);
    if (status == 1)
        return true;
    int32_t length = 0;
    glGetProgramiv(name, GL_INFO_LOG_LENGTH, &length);
    if (length > 1)
    {
        char* log = static_cast<char*>(QUARN_MALLOC(kMemGfxDevice, static_cast<size_t>(length)));
        glGetProgramInfoLog(name, length, nullptr, log);
        ErrorString(Format("-------- GLSL link error: %s\n\n", log).c_str());
        QUARN_FREE(kMemGfxDevice, log);
    }
    else
    {
        ErrorString("-------- GLSL link failed, no info log provided.");
    }
    // A program that failed to link is deleted here, so the caller must not use or delete the old
    // name again.
    DeleteProgram(name);
    return false;
}

void ApiGLES::DeleteProgram(uint32_t& name)
{
    if (!ApiGLESCpp::IsLive(name))
        return;
    // GL keeps a deleted program alive while it is in use, so it is uninstalled first. Clearing
    // the record matters too: GL may give the same number to a new program, and UseProgram would
    // then take it for the installed one and skip the call.
    if (name == m_Program)
    {
        m_Program = 0;
        m_ProgramUsesTessellation = 0;
        glUseProgram(0);
    }
    glDeleteProgram(name);
    name = kGLUnknownName;
}

void ApiGLES::DetachShaders(uint32_t program, uint32_t s1, uint32_t s2, uint32_t s3, uint32_t s4, uint32_t s5)
{
    for (uint32_t shader : {s1, s2, s3, s4, s5})
    {
        if (shader != 0)
            glDetachShader(program, shader);
    }
}

void ApiGLES::UseProgram(uint32_t name, bool usesTessellation)
{
    // The tessellation flag is taken over only when the name changes, so a given program must
    // always be passed with the same flag.
    if (m_CacheValid && m_Program == name)
        return;
    m_Program = name;
    m_ProgramUsesTessellation = usesTessellation ? 1 : 0;
    glUseProgram(name);
}

// --- drawing and clearing ---

uint32_t ApiGLES::TopologyMode(GfxPrimitiveType topology) const
{
    switch (topology)
    {
    case GfxPrimitiveType::Triangles:
        return GL_TRIANGLES;
    case GfxPrimitiveType::TriangleStrip:
        return GL_TRIANGLE_STRIP;
    case GfxPrimitiveType::Lines:
        return GL_LINES;
    case GfxPrimitiveType::LineStrip:
        return GL_LINE_STRIP;
    case GfxPrimitiveType::Quads: // quads reach GL as indexed triangles; a stray one draws points
    case GfxPrimitiveType::Points:
        return GL_POINTS;
    }
    return GL_POINTS;
}

void ApiGLES::DrawElements(GfxPrimitiveType topology, size_t indexOffset, int32_t indexCount, int32_t baseVertex,
                           int32_t instanceCount, uint32_t indexFormat)
{
    const bool wide = indexFormat == kIndexFormat32Bit;
    QUARN_WARN_RETURN_VOID_IF(wide && !m_CapsGLES->has32BitIndexBuffer,
                              "OpenGL: GPU does not support 32 bit mesh index buffers; skipped draw call");
    // With tessellation GL accepts only patches, so the installed program overrides the topology
    // asked for. UseProgram must therefore come before the draw.
    const uint32_t mode = m_ProgramUsesTessellation != 0 ? static_cast<uint32_t>(GL_PATCHES) : TopologyMode(topology);
    const uint32_t type = wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    // With an index buffer bound, GL reads this pointer as a byte offset into it, not as an
    // address or an index number. Starting at the sixth 16-bit index means passing 10.
    const void* offset = reinterpret_cast<const void*>(indexOffset);
    if (baseVertex != 0 && m_CapsGLES->hasDrawBaseVertex)
    {
        if (instanceCount > 1)
            glDrawElementsInstancedBaseVertex(mode, indexCount, type, offset, instanceCount, baseVertex);
        else
            glDrawElementsBaseVertex(mode, indexCount, type, offset, baseVertex);
        return;
    }
    // Without base-vertex draws a nonzero base vertex is dropped.
    if (instanceCount > 1)
        glDrawElementsInstanced(mode, indexCount, type, offset, instanceCount);
    else
        glDrawElements(mode, indexCount, type, offset);
}

void ApiGLES::DrawArrays(GfxPrimitiveType topology, int32_t firstVertex, int32_t vertexCount, int32_t instanceCount)
{
    const uint32_t mode = m_ProgramUsesTessellation != 0 ? static_cast<uint32_t>(GL_PATCHES) : TopologyMode(topology);
    // A count of 0 or 1 takes the plain call, so 0 still draws once; a caller that wants nothing
    // drawn must not call. DrawElements treats its count the same way.
    if (instanceCount > 1)
        glDrawArraysInstanced(mode, firstVertex, vertexCount, instanceCount);
    else
        glDrawArrays(mode, firstVertex, vertexCount);
}

void ApiGLES::DrawArraysIndirect(GfxPrimitiveType topology, uint32_t argsBuffer, uint32_t argsOffset)
{
    BindDrawIndirectBuffer(argsBuffer);
    // The vertex and instance counts come from the bound arguments buffer, and the offset into it
    // is in bytes.
    glDrawArraysIndirect(TopologyMode(topology), reinterpret_cast<const void*>(static_cast<uintptr_t>(argsOffset)));
}

void ApiGLES::DrawElementsIndirect(GfxPrimitiveType topology, uint32_t argsBuffer, uint32_t argsOffset,
                                   uint32_t indexFormat)
{
    BindDrawIndirectBuffer(argsBuffer);
    const uint32_t type = indexFormat == kIndexFormat32Bit ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    glDrawElementsIndirect(TopologyMode(topology), type,
                           reinterpret_cast<const void*>(static_cast<uintptr_t>(argsOffset)));
}

void ApiGLES::Clear(uint32_t mask, const float colour[4], bool alphaOnly, int32_t stencil, float depth)
{
    if (mask == 0)
        return;
    // GL applies the colour mask to clears, so closing the other three channels keeps their
    // contents. Afterwards all four channels are open, whatever the mask was before. Depth and
    // stencil clears obey their write masks too: after ResetState, which turns depth writes off, a
    // depth clear has no effect until they are turned on.
    if (alphaOnly)
        glColorMask(0, 0, 0, 1);
    if ((mask & GL_COLOR_BUFFER_BIT) != 0)
        glClearColor(colour[0], colour[1], colour[2], colour[3]);
    if ((mask & GL_DEPTH_BUFFER_BIT) != 0)
    {
        if (m_CapsGLES->hasFixedPointES2Compat)
            glClearDepthf(depth);
        else
            glClearDepth(static_cast<double>(depth));
    }
    if ((mask & GL_STENCIL_BUFFER_BIT) != 0)
        glClearStencil(stencil);
    glClear(mask);
    if (alphaOnly)
        glColorMask(1, 1, 1, 1);
}

// Gives code outside this source the same mapping that SetStencilState uses, with the same
// fallback to an always-passing compare.
uint32_t GetCompareFunctionGLES(CompareFunction function)
{
    return ApiGLESCpp::CompareFunctionGL(function);
}
