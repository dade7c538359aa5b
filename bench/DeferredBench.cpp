// A frame of 2,000 opaque "Diffuse" quads lit by 64 point lights on the deferred shading path, drawn by
// a camera's render on the OpenGL ES device (Mesa's llvmpipe) into a 1280 x 720 render texture: the
// G-buffer pass, the depth copy, one light volume per light with its stencil marking, the final pass.
// The peer issues the same frame's GL work directly on the same context: every clear, blit and draw
// the engine's frame made, recorded once by wrapping those GL entry points in this program, with the
// program, uniforms, textures, vertex arrays, framebuffer and fixed-function state each one ran with,
// replayed as the GL calls that set what changed between two of them and then the draw. Both finish
// the frame (glFinish). Goal: at most 1.3 times the peer's CPU time per frame; both targets' pixels
// are read back once and compared. Interleaved repetitions, medians; `--check-goals` times both by
// turns and answers the goal as the exit status.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/DeferredLighting.h"
#include "Runtime/Camera/RenderLoops/DeferredShadingRenderLoop.h"
#include "Runtime/Camera/RenderLoops/LightVolumeMeshes.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderNodes/MaterialPassApplication.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Tests/TestRenderer.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxPropertyNameResolver.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDeviceGLES/GlslGpuProgramGLES.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/LightData/Light.h"
#include "Runtime/LightData/LightManager.h"
#include "Runtime/LightData/RenderSettings.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Tools/PlayerDataBuilder/BuiltinShaders.h"
#include "bench/CheckResult.h"
#include "bench/GLESPlayerDevice.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"

#include <GLES3/gl32.h>
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace DeferredBench
{
// Builds a scene of quads and point lights, renders it through the engine's render manager, and
// times that frame against a list of closures holding the same GL work. Setup runs Ours twice to
// warm up and once more with s_Recording on. During that run the GL wrappers call RecordState,
// which appends state changes to s_Replay, and then append the call itself; PeerFrame later runs
// the list in order. The closures hold raw GL names, so the objects of the recorded frame must
// outlive s_Replay. Both frames draw into s_Target through one GL context, so the engine side
// invalidates the device's tracked state before it draws.
constexpr int kQuads = 2000;
constexpr int kLights = 64;
constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;
// Upper limit for engine time divided by peer time: if the direct GL frame takes 10 ms, the
// engine's may take up to 13 ms.
constexpr double kGoal = 1.3;
// Texture units and vertex attributes the recorder reads and replays. A binding at unit 16 or an
// attribute at index 16 would go unrecorded, so raise these if a shader comes to use more.
constexpr int kUnits = 16;
constexpr int kAttributes = 16;

// Interleaved layout of the shared vertex buffer, 28 bytes each: position at offset 0, colour at
// 12, normal at 16. MakeQuads repeats these offsets in its vertex declaration and DrawQuadNode
// passes the size as the stride, so a change here must be made there too.
struct Vertex
{
    float x, y, z;
    uint8_t r, g, b, a;
    float nx, ny, nz;
};

// A quad facing the camera, drawn in world space from the shared buffers.
class QuadRenderer : public TestRenderer
{
public:
    int32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeRequest& request) override;
    // Position of this quad in the shared index buffer, counted in quads. It travels to
    // DrawQuadNode inside the node's customData pointer.
    uint32_t m_Index = 0;
};

// Handed to RunOnPlayerDeviceGLES by main and used by nearly every function below.
GfxDeviceGLES* s_Device = nullptr;
std::vector<Shader*> s_Shaders;
// Instance IDs of the light volume meshes. Teardown looks each one up again and skips those that
// no longer exist.
std::vector<int32_t> s_Made;
Material* s_Diffuse = nullptr;
RenderSettings* s_Settings = nullptr;
QualitySettings* s_Quality = nullptr;
GraphicsSettings* s_Graphics = nullptr;
RenderTexture* s_Target = nullptr;
Camera* s_Camera = nullptr;
std::vector<GameObject*> s_Objects;
// Held by pointer so that a renderer keeps its address when the vector grows after AddToScene has
// been called on it.
std::vector<std::unique_ptr<QuadRenderer>> s_Renderers;
GfxBuffer* s_Vertices = nullptr;
GfxBuffer* s_Indices = nullptr;
VertexDeclaration* s_Declaration = nullptr;
// Vertices in the whole buffer, 8,000 for 2,000 quads. Each draw passes it as its vertex range
// because the indices count from the start of the buffer, not from the quad's first vertex.
uint32_t s_VertexCount = 0;

// Installed by Setup as the source of the camera's screen size, so the size matches the render
// target whatever window or surface the device has.
Vector2f Screen()
{
    return Vector2f(static_cast<float>(kWidth), static_cast<float>(kHeight));
}

// Draw callback of one quad node. The quad's number comes back out of customData, and its six
// 16-bit indices start at quad * 12 bytes: quad 3 starts at byte 36, which is index 18. The world
// matrix is identity because the vertices are already in world space.
void DrawQuadNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t, int32_t)
{
    const uint32_t quad = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(queue.GetNode(nodeIndex).customData));
    DrawBuffersRange range;
    range.firstIndexByte = quad * 6 * sizeof(uint16_t);
    range.indexCount = 6;
    range.baseVertex = 0;
    range.vertexCount = s_VertexCount;
    GfxBuffer* streams[1] = {s_Vertices};
    const uint32_t strides[1] = {sizeof(Vertex)};
    s_Device->SetWorldMatrix(Matrix4x4f::Identity);
    s_Device->DrawBuffers(s_Indices, GfxPrimitiveType::Triangles, streams, strides, 1, &range, 1, s_Declaration);
}

// Lets the base class fill the node, then overwrites what this bench needs to differ. The base
// call has to come first, since it supplies both the node's index and the worldAABB copied below.
int32_t QuadRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeRequest& request)
{
    const int32_t index = TestRenderer::AddAsRenderNode(queue, request);
    RenderNode& node = queue.GetNode(static_cast<size_t>(index));
    node.drawCallback = &DrawQuadNode;
    // With no batched callback, each quad goes through DrawQuadNode as a draw of its own. Setup
    // relies on this when it expects at least one recorded draw per quad.
    node.batchedDrawCallback = nullptr;
    node.customData = reinterpret_cast<void*>(static_cast<uintptr_t>(m_Index));
    node.localToWorld = Matrix4x4f::Identity;
    // Under an identity transform the local and world bounds are the same box.
    node.localAABB = node.worldAABB;
    return index;
}

// --- the recording of the engine's GL work ---

// The GL state a clear, blit or draw runs with, as far as this frame's work reads it.
struct GLState
{
    GLint drawFramebuffer = 0, readFramebuffer = 0;
    std::array<GLint, 4> viewport{}, scissorBox{};
    std::array<GLint, 10> attachments{}; // colour 0..7, depth, stencil: texture or renderbuffer names
    std::array<GLint, 10> attachmentTypes{};
    std::array<GLint, 10> attachmentLevels{};
    std::array<GLint, 8> drawBuffers{};
    GLint program = 0, vertexArray = 0, elementBuffer = 0;
    std::array<std::array<GLint, 4>, kUnits> textures{}; // 2D, cube, 3D, 2D array
    std::array<GLint, kUnits> samplers{};
    GLint activeUnit = 0;
    // Eight ints per attribute, in the order of the names array in ReadState. Slot 0 folds two
    // facts together: 0 means the array is disabled, otherwise it is the byte offset plus 1. An
    // enabled colour array at offset 12 is stored as 13, and one at offset 0 as 1, which keeps it
    // distinct from disabled.
    std::array<GLint, kAttributes * 8> attributes{};
    std::array<GLfloat, kAttributes * 4> constantAttributes{}; // what a disabled attribute reads
    std::array<GLint, 16> enables{};
    std::array<GLint, 8> blend{};
    std::array<GLfloat, 4> blendColor{};
    std::array<GLint, 3> depth{};
    std::array<GLint, 14> stencil{};
    std::array<GLint, 4> colorMask{};
    std::array<GLint, 2> cull{};
    std::array<GLfloat, 2> polygonOffset{};
    std::array<GLfloat, 4> clearColor{};
    GLfloat clearDepth = 1.0f;
    GLint clearStencil = 0;
};

constexpr GLenum kEnables[] = {GL_BLEND, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_CULL_FACE, GL_SCISSOR_TEST,
                               GL_POLYGON_OFFSET_FILL, GL_SAMPLE_ALPHA_TO_COVERAGE, GL_RASTERIZER_DISCARD};
// The two tables run in parallel: index t names a bind target here and the query for its binding
// below. The same t indexes the inner array of GLState::textures, so the order must agree in all
// three.
constexpr GLenum kTextureTargets[] = {GL_TEXTURE_2D, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_3D, GL_TEXTURE_2D_ARRAY};
constexpr GLenum kTextureBindings[] = {GL_TEXTURE_BINDING_2D, GL_TEXTURE_BINDING_CUBE_MAP, GL_TEXTURE_BINDING_3D,
                                       GL_TEXTURE_BINDING_2D_ARRAY};

// Asks GL itself for the state instead of trusting the device's own tracking, so the snapshot is
// what the next call will really run with. The queries are slow, which is acceptable because they
// happen only while a frame is recorded, outside the timed loops.
GLState ReadState()
{
    GLState s;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &s.drawFramebuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &s.readFramebuffer);
    glGetIntegerv(GL_VIEWPORT, s.viewport.data());
    glGetIntegerv(GL_SCISSOR_BOX, s.scissorBox.data());
    // The default framebuffer has no attachment objects to name, so its arrays stay zero.
    // RecordState applies the same test before it replays attachments.
    if (s.drawFramebuffer != 0)
        for (int i = 0; i < 10; ++i)
        {
            const GLenum point = i < 8 ? GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i)
                                       : (i == 8 ? GL_DEPTH_ATTACHMENT : GL_STENCIL_ATTACHMENT);
            glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, point, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                                  &s.attachmentTypes[i]);
            if (s.attachmentTypes[i] != GL_NONE)
            {
                glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, point, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                                      &s.attachments[i]);
                // The mip level is a property of texture attachments; asking a renderbuffer for it
                // is a GL error.
                if (s.attachmentTypes[i] == GL_TEXTURE)
                    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, point,
                                                          GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_LEVEL, &s.attachmentLevels[i]);
            }
            if (i < 8)
                glGetIntegerv(GL_DRAW_BUFFER0 + static_cast<GLenum>(i), &s.drawBuffers[i]);
        }
    glGetIntegerv(GL_CURRENT_PROGRAM, &s.program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &s.vertexArray);
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &s.elementBuffer);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &s.activeUnit);
    for (int unit = 0; unit < kUnits; ++unit)
    {
        // Texture and sampler bindings are reported for the active unit, so the loop has to step
        // the active unit through the range to see them.
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        for (int t = 0; t < 4; ++t)
            glGetIntegerv(kTextureBindings[t], &s.textures[unit][t]);
        glGetIntegerv(GL_SAMPLER_BINDING, &s.samplers[unit]);
    }
    // Puts back the unit the engine had selected. Without this its next glBindTexture would land
    // on unit 15, and the recording would disturb the frame it records.
    glActiveTexture(static_cast<GLenum>(s.activeUnit));
    for (int a = 0; a < kAttributes; ++a)
    {
        GLint* v = &s.attributes[a * 8];
        const GLenum names[] = {GL_VERTEX_ATTRIB_ARRAY_ENABLED,    GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING,
                                GL_VERTEX_ATTRIB_ARRAY_SIZE,       GL_VERTEX_ATTRIB_ARRAY_TYPE,
                                GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, GL_VERTEX_ATTRIB_ARRAY_INTEGER,
                                GL_VERTEX_ATTRIB_ARRAY_STRIDE,     GL_VERTEX_ATTRIB_ARRAY_DIVISOR};
        for (int k = 0; k < 8; ++k)
            glGetVertexAttribiv(static_cast<GLuint>(a), names[k], &v[k]);
        void* pointer = nullptr;
        glGetVertexAttribPointerv(static_cast<GLuint>(a), GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
        // The offset is kept beside the enable flag's slot: offsets in these buffers fit an int.
        v[0] = v[0] != 0 ? 1 + static_cast<GLint>(reinterpret_cast<uintptr_t>(pointer)) : 0;
        // A disabled array makes the shader read the attribute's constant value, so that value is
        // part of the draw's input. For enabled arrays the constant stays zero and does not
        // matter.
        if (v[0] == 0)
            glGetVertexAttribfv(static_cast<GLuint>(a), GL_CURRENT_VERTEX_ATTRIB, &s.constantAttributes[a * 4]);
    }
    for (size_t i = 0; i < std::size(kEnables); ++i)
        s.enables[i] = glIsEnabled(kEnables[i]);
    const GLenum blend[] = {GL_BLEND_SRC_RGB,        GL_BLEND_DST_RGB,       GL_BLEND_SRC_ALPHA,
                            GL_BLEND_DST_ALPHA,      GL_BLEND_EQUATION_RGB, GL_BLEND_EQUATION_ALPHA};
    for (int i = 0; i < 6; ++i)
        glGetIntegerv(blend[i], &s.blend[i]);
    glGetFloatv(GL_BLEND_COLOR, s.blendColor.data());
    glGetIntegerv(GL_DEPTH_FUNC, &s.depth[0]);
    glGetIntegerv(GL_DEPTH_WRITEMASK, &s.depth[1]);
    // Front-face values fill slots 0 to 6 and back-face values slots 7 to 13, in the same order:
    // function, reference, read mask, three operations, write mask. The replay in RecordState
    // indexes them by these positions.
    const GLenum stencil[] = {GL_STENCIL_FUNC,       GL_STENCIL_REF,          GL_STENCIL_VALUE_MASK,
                              GL_STENCIL_FAIL,       GL_STENCIL_PASS_DEPTH_FAIL, GL_STENCIL_PASS_DEPTH_PASS,
                              GL_STENCIL_WRITEMASK,  GL_STENCIL_BACK_FUNC,    GL_STENCIL_BACK_REF,
                              GL_STENCIL_BACK_VALUE_MASK, GL_STENCIL_BACK_FAIL, GL_STENCIL_BACK_PASS_DEPTH_FAIL,
                              GL_STENCIL_BACK_PASS_DEPTH_PASS, GL_STENCIL_BACK_WRITEMASK};
    for (int i = 0; i < 14; ++i)
        glGetIntegerv(stencil[i], &s.stencil[i]);
    // GL writes the mask as GLboolean bytes, so it is read into a local array and widened to the
    // ints of the snapshot.
    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    for (int i = 0; i < 4; ++i)
        s.colorMask[i] = mask[i];
    glGetIntegerv(GL_CULL_FACE_MODE, &s.cull[0]);
    glGetIntegerv(GL_FRONT_FACE, &s.cull[1]);
    glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &s.polygonOffset[0]);
    glGetFloatv(GL_POLYGON_OFFSET_UNITS, &s.polygonOffset[1]);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, s.clearColor.data());
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &s.clearDepth);
    glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &s.clearStencil);
    return s;
}

// One uniform of a program: its location, type and value as the draw saw it.
struct UniformValue
{
    GLint location = -1;
    GLenum type = 0;
    std::array<GLfloat, 16> floats{};
    std::array<GLint, 4> ints{};
    bool operator==(const UniformValue& o) const
    {
        return location == o.location && floats == o.floats && ints == o.ints;
    }
};

// Chooses between the float and the int getter. Samplers and bools fall to the default: a
// sampler's value is the number of its texture unit.
bool IsIntegerType(GLenum type)
{
    switch (type)
    {
    case GL_FLOAT:
    case GL_FLOAT_VEC2:
    case GL_FLOAT_VEC3:
    case GL_FLOAT_VEC4:
    case GL_FLOAT_MAT2:
    case GL_FLOAT_MAT3:
    case GL_FLOAT_MAT4:
        return false;
    default:
        return true;
    }
}

// Reads the current values of a program's active uniforms, one entry per array element. GL lists
// the uniforms of a linked program in a fixed order, so two reads of one program line up by index,
// and RecordState compares them that way.
std::vector<UniformValue> ReadUniforms(GLuint program)
{
    std::vector<UniformValue> values;
    if (program == 0)
        return values;
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i)
    {
        char name[256];
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), sizeof(name), nullptr, &size, &type, name);
        std::string base(name);
        // GL reports an array under the name of its first element. For "v[0]" with size 3 the
        // suffix is cut, and the loop below asks for "v[0]", "v[1]" and "v[2]". Elements get
        // separate entries because each has its own location to set.
        if (base.size() > 3 && base.compare(base.size() - 3, 3, "[0]") == 0)
            base.resize(base.size() - 3);
        for (GLint element = 0; element < size; ++element)
        {
            const std::string elementName = size > 1 ? base + "[" + std::to_string(element) + "]" : base;
            UniformValue v;
            v.location = glGetUniformLocation(program, elementName.c_str());
            v.type = type;
            if (v.location < 0)
                continue; // in a uniform block
            if (IsIntegerType(type))
                glGetUniformiv(program, v.location, v.ints.data());
            else
                glGetUniformfv(program, v.location, v.floats.data());
            values.push_back(v);
        }
    }
    return values;
}

// Writes one value into the current program, so the replay must have called glUseProgram first.
// The default case serves int, bool and sampler types; GL accepts a sampler's unit through the
// one-component int call.
void SetUniform(const UniformValue& v)
{
    switch (v.type)
    {
    case GL_FLOAT: glUniform1fv(v.location, 1, v.floats.data()); break;
    case GL_FLOAT_VEC2: glUniform2fv(v.location, 1, v.floats.data()); break;
    case GL_FLOAT_VEC3: glUniform3fv(v.location, 1, v.floats.data()); break;
    case GL_FLOAT_VEC4: glUniform4fv(v.location, 1, v.floats.data()); break;
    // Matrices are passed untransposed because glGetUniformfv returned them in the same
    // column-major order.
    case GL_FLOAT_MAT2: glUniformMatrix2fv(v.location, 1, GL_FALSE, v.floats.data()); break;
    case GL_FLOAT_MAT3: glUniformMatrix3fv(v.location, 1, GL_FALSE, v.floats.data()); break;
    case GL_FLOAT_MAT4: glUniformMatrix4fv(v.location, 1, GL_FALSE, v.floats.data()); break;
    case GL_INT_VEC2: case GL_BOOL_VEC2: glUniform2iv(v.location, 1, v.ints.data()); break;
    case GL_INT_VEC3: case GL_BOOL_VEC3: glUniform3iv(v.location, 1, v.ints.data()); break;
    case GL_INT_VEC4: case GL_BOOL_VEC4: glUniform4iv(v.location, 1, v.ints.data()); break;
    default: glUniform1iv(v.location, 1, v.ints.data()); break;
    }
}

// The peer's frame: GL calls in the order the engine's frame needed them.
std::vector<std::function<void()>> s_Replay;
// True during exactly one frame, in Setup. While it is false the wrappers just forward their
// calls, so timed engine frames add nothing to s_Replay.
bool s_Recording = false;
// The state the replay will have reached after its last appended step. It means nothing until
// s_HaveLast is true.
GLState s_Last;
bool s_HaveLast = false;
// Uniform values per program name, as of that program's last recorded use. Uniforms belong to the
// program and survive a switch to another one, so they are kept apart from s_Last, which describes
// just the previous call.
std::vector<std::pair<GLuint, std::vector<UniformValue>>> s_LastUniforms;
// A single vertex array for the whole peer frame. The engine's own vertex arrays are not bound in
// the replay; their attributes and element buffer are written into this one instead.
GLuint s_ReplayArray = 0;
int s_RecordedDraws = 0;

// Counts everything as changed until a first state exists. The first recorded call therefore sets
// each group outright, and a replay does not depend on what the previous frame left behind.
template <typename T> bool Changed(const T& now, const T& before)
{
    return !s_HaveLast || !(now == before);
}

// Appends the calls that take the replay from the last recorded state to this one.
void RecordState()
{
    const GLState s = ReadState();
    // Refers to s_Last itself, so s_Last must not be assigned until the comparisons below are
    // done.
    const GLState& b = s_Last;
    std::vector<std::function<void()>>& r = s_Replay;
    if (Changed(s.drawFramebuffer, b.drawFramebuffer) || Changed(s.readFramebuffer, b.readFramebuffer))
        r.push_back([d = s.drawFramebuffer, rd = s.readFramebuffer] {
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(d));
            glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(rd));
        });
    // Attachments belong to the framebuffer object, and one object can be given new targets
    // between draws, so a change in them counts even when the bound name stays the same. A switch
    // to another framebuffer also sets them again, because the previous snapshot described a
    // different object. Empty points are detached explicitly, otherwise a target from an earlier
    // pass would remain attached.
    if (s.drawFramebuffer != 0 && (Changed(s.attachments, b.attachments) || Changed(s.attachmentLevels, b.attachmentLevels) ||
                                   Changed(s.drawBuffers, b.drawBuffers) || Changed(s.drawFramebuffer, b.drawFramebuffer)))
        r.push_back([s] {
            for (int i = 0; i < 10; ++i)
            {
                const GLenum point = i < 8 ? GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i)
                                           : (i == 8 ? GL_DEPTH_ATTACHMENT : GL_STENCIL_ATTACHMENT);
                if (s.attachmentTypes[i] == GL_RENDERBUFFER)
                    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, point, GL_RENDERBUFFER,
                                              static_cast<GLuint>(s.attachments[i]));
                else if (s.attachmentTypes[i] == GL_TEXTURE)
                    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, point, GL_TEXTURE_2D, static_cast<GLuint>(s.attachments[i]),
                                           s.attachmentLevels[i]);
                else
                    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, point, GL_TEXTURE_2D, 0, 0);
            }
            GLenum buffers[8];
            for (int i = 0; i < 8; ++i)
                buffers[i] = static_cast<GLenum>(s.drawBuffers[i]);
            glDrawBuffers(8, buffers);
        });
    if (Changed(s.viewport, b.viewport))
        r.push_back([v = s.viewport] { glViewport(v[0], v[1], v[2], v[3]); });
    if (Changed(s.scissorBox, b.scissorBox))
        r.push_back([v = s.scissorBox] { glScissor(v[0], v[1], v[2], v[3]); });
    // Each capability gets its own step, so toggling one of them costs the peer one GL call
    // instead of eight.
    for (size_t i = 0; i < std::size(kEnables); ++i)
        if (Changed(s.enables[i], b.enables[i]))
            r.push_back([cap = kEnables[i], on = s.enables[i]] { on != 0 ? glEnable(cap) : glDisable(cap); });
    if (Changed(s.blend, b.blend))
        r.push_back([v = s.blend] {
            glBlendFuncSeparate(static_cast<GLenum>(v[0]), static_cast<GLenum>(v[1]), static_cast<GLenum>(v[2]),
                                static_cast<GLenum>(v[3]));
            glBlendEquationSeparate(static_cast<GLenum>(v[4]), static_cast<GLenum>(v[5]));
        });
    if (Changed(s.blendColor, b.blendColor))
        r.push_back([v = s.blendColor] { glBlendColor(v[0], v[1], v[2], v[3]); });
    if (Changed(s.depth, b.depth))
        r.push_back([v = s.depth] {
            glDepthFunc(static_cast<GLenum>(v[0]));
            glDepthMask(static_cast<GLboolean>(v[1]));
        });
    if (Changed(s.stencil, b.stencil))
        r.push_back([v = s.stencil] {
            glStencilFuncSeparate(GL_FRONT, static_cast<GLenum>(v[0]), v[1], static_cast<GLuint>(v[2]));
            glStencilOpSeparate(GL_FRONT, static_cast<GLenum>(v[3]), static_cast<GLenum>(v[4]), static_cast<GLenum>(v[5]));
            glStencilMaskSeparate(GL_FRONT, static_cast<GLuint>(v[6]));
            glStencilFuncSeparate(GL_BACK, static_cast<GLenum>(v[7]), v[8], static_cast<GLuint>(v[9]));
            glStencilOpSeparate(GL_BACK, static_cast<GLenum>(v[10]), static_cast<GLenum>(v[11]),
                                static_cast<GLenum>(v[12]));
            glStencilMaskSeparate(GL_BACK, static_cast<GLuint>(v[13]));
        });
    if (Changed(s.colorMask, b.colorMask))
        r.push_back([v = s.colorMask] {
            glColorMask(static_cast<GLboolean>(v[0]), static_cast<GLboolean>(v[1]), static_cast<GLboolean>(v[2]),
                        static_cast<GLboolean>(v[3]));
        });
    if (Changed(s.cull, b.cull))
        r.push_back([v = s.cull] {
            glCullFace(static_cast<GLenum>(v[0]));
            glFrontFace(static_cast<GLenum>(v[1]));
        });
    if (Changed(s.polygonOffset, b.polygonOffset))
        r.push_back([v = s.polygonOffset] { glPolygonOffset(v[0], v[1]); });
    if (Changed(s.clearColor, b.clearColor))
        r.push_back([v = s.clearColor] { glClearColor(v[0], v[1], v[2], v[3]); });
    if (Changed(s.clearDepth, b.clearDepth))
        r.push_back([v = s.clearDepth] { glClearDepthf(v); });
    if (Changed(s.clearStencil, b.clearStencil))
        r.push_back([v = s.clearStencil] { glClearStencil(v); });
    // Compared per unit and per target, so a draw that swaps one texture replays one bind. These
    // steps move the active unit, which the last step of this function sets again.
    for (int unit = 0; unit < kUnits; ++unit)
        for (int t = 0; t < 4; ++t)
            if (Changed(s.textures[unit][t], b.textures[unit][t]))
                r.push_back([unit, t, name = s.textures[unit][t]] {
                    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
                    glBindTexture(kTextureTargets[t], static_cast<GLuint>(name));
                });
    for (int unit = 0; unit < kUnits; ++unit)
        if (Changed(s.samplers[unit], b.samplers[unit]))
            r.push_back([unit, name = s.samplers[unit]] { glBindSampler(static_cast<GLuint>(unit), static_cast<GLuint>(name)); });
    // The element buffer binding is stored in the vertex array, not in the context. The replay
    // array is therefore bound first, so that the buffer attaches to it and not to some other
    // array.
    if (Changed(s.elementBuffer, b.elementBuffer) || !s_HaveLast)
        r.push_back([name = s.elementBuffer] {
            glBindVertexArray(s_ReplayArray);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLuint>(name));
        });
    for (int a = 0; a < kAttributes; ++a)
    {
        std::array<GLint, 8> now, before;
        std::copy_n(&s.attributes[a * 8], 8, now.begin());
        std::copy_n(&b.attributes[a * 8], 8, before.begin());
        std::array<GLfloat, 4> constant, constantBefore;
        std::copy_n(&s.constantAttributes[a * 4], 4, constant.begin());
        std::copy_n(&b.constantAttributes[a * 4], 4, constantBefore.begin());
        // Neighbouring quads share buffers and layout, so for most of their draws this skips all
        // sixteen attributes.
        if (!Changed(now, before) && !Changed(constant, constantBefore))
            continue;
        r.push_back([a, v = now, constant] {
            const GLuint index = static_cast<GLuint>(a);
            // For a disabled array the constant is set in its place. The buffer, stride and
            // divisor do not affect such a draw and are left as they are.
            if (v[0] == 0)
            {
                glDisableVertexAttribArray(index);
                glVertexAttrib4fv(index, constant.data());
                return;
            }
            // The pointer call captures whichever buffer is bound to GL_ARRAY_BUFFER at that
            // moment, so the bind must come before it. Subtracting 1 undoes the encoding of slot
            // 0: a stored 13 becomes byte offset 12.
            glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(v[1]));
            const void* offset = reinterpret_cast<const void*>(static_cast<uintptr_t>(v[0] - 1));
            if (v[5] != 0)
                glVertexAttribIPointer(index, v[2], static_cast<GLenum>(v[3]), v[6], offset);
            else
                glVertexAttribPointer(index, v[2], static_cast<GLenum>(v[3]), static_cast<GLboolean>(v[4]), v[6], offset);
            glVertexAttribDivisor(index, static_cast<GLuint>(v[7]));
            glEnableVertexAttribArray(index);
        });
    }
    // Must precede the uniform steps below, since glUniform calls write to the current program.
    if (Changed(s.program, b.program))
        r.push_back([p = s.program] { glUseProgram(static_cast<GLuint>(p)); });
    // The uniforms the program holds that differ from what it held at its last recorded use.
    const GLuint program = static_cast<GLuint>(s.program);
    std::vector<UniformValue> uniforms = ReadUniforms(program);
    // Stays null at a program's first recorded use, and then all its uniforms are replayed. That
    // also restores, at the start of each later replay, values which the end of the previous one
    // had changed.
    std::vector<UniformValue>* last = nullptr;
    for (auto& [name, values] : s_LastUniforms)
        if (name == program)
            last = &values;
    for (size_t i = 0; i < uniforms.size(); ++i)
        if (last == nullptr || i >= last->size() || !((*last)[i] == uniforms[i]))
            r.push_back([v = uniforms[i]] { SetUniform(v); });
    // The pointer into s_LastUniforms is used before anything is added to the vector; emplace_back
    // could move the entries, and it runs only when there was no entry to point at.
    if (last != nullptr)
        *last = std::move(uniforms);
    else
        s_LastUniforms.emplace_back(program, std::move(uniforms));
    // Appended without a comparison because the texture steps above may have moved the active
    // unit.
    r.push_back([u = s.activeUnit] { glActiveTexture(static_cast<GLenum>(u)); });
    s_Last = s;
    s_HaveLast = true;
}

// Finds the GL library's function behind a wrapper of the same name. RTLD_NEXT searches the
// objects loaded after this one; a plain lookup could return the wrapper itself and recurse
// without end.
template <typename Function> Function RealEntry(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}
} // namespace DeferredBench

// The GL entry points that do a frame's work, wrapped: while the engine's frame is recorded, each
// appends the state it runs with and itself to the peer's frame.
extern "C"
{
GL_APICALL void GL_APIENTRY glClear(GLbitfield mask)
{
    using namespace DeferredBench;
    // Resolved once, at the first call. Being static, it can be used in the recorded closures
    // without capture, and they call it directly, so a replay does not pass through the wrapper
    // again.
    static const auto real = RealEntry<void (*)(GLbitfield)>("glClear");
    if (s_Recording)
    {
        // The state steps have to stand before the clear in s_Replay. A clear reads the clear
        // values, the write masks, the scissor and the bound framebuffer, so it needs the same
        // snapshot as a draw.
        RecordState();
        s_Replay.push_back([mask] { real(mask); });
    }
    // The call is also carried out during recording, so the engine's frame completes normally and
    // later passes read real results.
    real(mask);
}

GL_APICALL void GL_APIENTRY glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    using namespace DeferredBench;
    static const auto real = RealEntry<void (*)(GLenum, GLint, GLsizei)>("glDrawArrays");
    if (s_Recording)
    {
        RecordState();
        // Counts draws alone, not clears, blits or copies; Setup compares the total with the
        // number of quads and lights.
        ++s_RecordedDraws;
        s_Replay.push_back([mode, first, count] { real(mode, first, count); });
    }
    real(mode, first, count);
}

GL_APICALL void GL_APIENTRY glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    using namespace DeferredBench;
    static const auto real = RealEntry<void (*)(GLenum, GLsizei, GLenum, const void*)>("glDrawElements");
    if (s_Recording)
    {
        RecordState();
        ++s_RecordedDraws;
        // With an element buffer bound, indices is a byte offset and not an address, so storing
        // the pointer's value is enough to repeat the draw.
        s_Replay.push_back([mode, count, type, indices] { real(mode, count, type, indices); });
    }
    real(mode, count, type, indices);
}

GL_APICALL void GL_APIENTRY glDrawElementsBaseVertex(GLenum mode, GLsizei count, GLenum type, const void* indices,
                                                     GLint baseVertex)
{
    using namespace DeferredBench;
    static const auto real =
        RealEntry<void (*)(GLenum, GLsizei, GLenum, const void*, GLint)>("glDrawElementsBaseVertex");
    if (s_Recording)
    {
        RecordState();
        ++s_RecordedDraws;
        s_Replay.push_back([mode, count, type, indices, baseVertex] { real(mode, count, type, indices, baseVertex); });
    }
    real(mode, count, type, indices, baseVertex);
}

GL_APICALL void GL_APIENTRY glBlitFramebuffer(GLint sx0, GLint sy0, GLint sx1, GLint sy1, GLint dx0, GLint dy0,
                                              GLint dx1, GLint dy1, GLbitfield mask, GLenum filter)
{
    using namespace DeferredBench;
    static const auto real = RealEntry<void (*)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield,
                                                GLenum)>("glBlitFramebuffer");
    if (s_Recording)
    {
        // A blit reads its source from the read framebuffer, which is why the snapshot carries
        // that binding beside the draw one.
        RecordState();
        s_Replay.push_back([=] { real(sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, mask, filter); });
    }
    real(sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, mask, filter);
}

GL_APICALL void GL_APIENTRY glCopyImageSubData(GLuint src, GLenum srcTarget, GLint srcLevel, GLint srcX, GLint srcY,
                                               GLint srcZ, GLuint dst, GLenum dstTarget, GLint dstLevel, GLint dstX,
                                               GLint dstY, GLint dstZ, GLsizei w, GLsizei h, GLsizei d)
{
    using namespace DeferredBench;
    static const auto real = RealEntry<void (*)(GLuint, GLenum, GLint, GLint, GLint, GLint, GLuint, GLenum, GLint, GLint,
                                                GLint, GLint, GLsizei, GLsizei, GLsizei)>("glCopyImageSubData");
    // No RecordState here: the copy names its images, levels and boxes in its arguments and reads
    // no bound state. It is still appended in sequence, since later draws may sample the copied
    // image.
    if (s_Recording)
        s_Replay.push_back(
            [=] { real(src, srcTarget, srcLevel, srcX, srcY, srcZ, dst, dstTarget, dstLevel, dstX, dstY, dstZ, w, h, d); });
    real(src, srcTarget, srcLevel, srcX, srcY, srcZ, dst, dstTarget, dstLevel, dstX, dstY, dstZ, w, h, d);
}
}

namespace DeferredBench
{
// The device forgets the GL state it tracks: the peer's calls changed it behind its back.
void Ours()
{
    s_Device->InvalidateState();
    RenderManager* manager = GetRenderManagerPtr();
    // The camera draws into a render texture, and the manager's offscreen and ordinary camera
    // passes are both run to make up the frame.
    manager->RenderOffscreenCameras();
    manager->RenderCameras(0);
    GetRendererScene().NotifyInvisible();
    // Waits until GL has finished the work, so the measured time covers execution as well as
    // submission. PeerFrame ends the same way, which keeps the two comparable.
    glFinish();
}

void PeerFrame()
{
    // The recorded attribute calls write into the bound vertex array. This must be the replay's
    // own, or they would alter one that belongs to the engine.
    glBindVertexArray(s_ReplayArray);
    for (const std::function<void()>& call : s_Replay)
        call();
    // Leaves the replay array unbound so that later engine calls, such as an element buffer bind,
    // cannot change it between frames.
    glBindVertexArray(0);
    glFinish();
}

// Reads s_Target back as RGBA8, four bytes per pixel. The state is invalidated before the read
// because a peer frame may have just run, and again afterwards so the next user starts without
// assumptions.
std::vector<uint8_t> ReadTarget()
{
    s_Device->InvalidateState();
    std::vector<uint8_t> pixels = ReadRenderTextureRGBA8(*s_Device, s_Target, kWidth, kHeight);
    RenderTexture::SetActive(nullptr);
    s_Device->InvalidateState();
    return pixels;
}

// Renders the frame both ways and compares the results exactly, with no tolerance. It runs from
// Setup, after each benchmark and before the goal is judged, so a replay that has drifted from the
// engine's frame is caught at each of these points.
void CheckPixels()
{
    Ours();
    const std::vector<uint8_t> ours = ReadTarget();
    // The target is cleared first, so the peer's frame has to draw every pixel again.
    s_Device->InvalidateState();
    RenderTexture::SetActive(s_Target);
    // The clear colour is magenta, so a pixel the peer fails to draw shows up as a difference
    // instead of keeping the engine's correct colour.
    s_Device->Clear(kGfxClearColor, ColorRGBAf(1.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
    RenderTexture::SetActive(nullptr);
    PeerFrame();
    const std::vector<uint8_t> peer = ReadTarget();
    size_t lit = 0, differing = 0;
    for (size_t i = 0; i < ours.size(); i += 4)
    {
        // A pixel counts as lit when any colour channel exceeds 8 of 255. Only the engine's image
        // is tested, as the equality check extends the result to the peer's.
        lit += ours[i] > 8 || ours[i + 1] > 8 || ours[i + 2] > 8 ? 1 : 0;
        // Three bytes are compared, so a difference in alpha alone does not count.
        differing += std::memcmp(&ours[i], &peer[i], 3) != 0 ? 1 : 0;
    }
    // Guards against two frames that agree because both are black. Dividing by 4 gives pixels and
    // again by 4 a quarter of them: of 921,600 pixels, more than 230,400 must be lit.
    CheckResult(lit > ours.size() / 4 / 4, "the lit quads cover too little of the target");
    if (differing != 0)
        std::fprintf(stderr, "DeferredBench: %zu of %zu pixels differ\n", differing, ours.size() / 4);
    CheckResult(differing == 0, "the deferred frame differs from the direct GL frame");
}

// --- the scene ---

const BuiltinShaderSource* FindSource(const char* name)
{
    for (const BuiltinShaderSource& s : GetBuiltinShaderSources())
        if (std::strcmp(s.resourceName, name) == 0)
            return &s;
    return nullptr;
}

// Fills a shader object from the built-in source and takes it through the load steps. The
// decompressed blob has to be in place before PrepareLoadedData. Returns null when the source is
// missing or the shader ends up without a runtime form.
Shader* MakeShader(const char* resource)
{
    const BuiltinShaderSource* found = FindSource(resource);
    if (found == nullptr)
        return nullptr;
    Shader* shader = Object::Produce<Shader>();
    shader->Reset();
    FillBuiltinShader(*shader, *found);
    const std::vector<uint8_t> blob = MakeBuiltinShaderBlob(*found);
    shader->GetDecompressedBlob().assign(blob.begin(), blob.end());
    shader->PrepareLoadedData();
    shader->AwakeFromLoad(AwakeFromLoadMode::Default);
    // Stored before the result is tested, so Teardown destroys the shader even when this function
    // reports failure.
    s_Shaders.push_back(shader);
    return shader->GetShaderLabShader() != nullptr ? shader : nullptr;
}

// The rotation that turns +z onto the given direction by the shortest way. The cross product and 1
// plus the dot product give a quaternion for half the angle once normalised: for (1, 0, 0) that is
// (0, 1, 0, 1), normalised to 90 degrees about y. The direction must have unit length and must not
// be -z, where all four terms are zero.
Quaternionf FacingAlong(const Vector3f& direction)
{
    const Vector3f z(0.0f, 0.0f, 1.0f);
    const Vector3f axis = Cross(z, direction);
    const float w = 1.0f + Dot(z, direction);
    return Normalize(Quaternionf(axis.x, axis.y, axis.z, w));
}

// 2,000 small quads in a slab in front of the camera, and a back plane behind them all.
void MakeQuads()
{
    // A fixed seed gives the same quads on each run of a build, so timings from separate runs
    // describe the same scene.
    std::mt19937 random(7u);
    std::uniform_real_distribution<float> x(-9.0f, 9.0f), y(-5.0f, 5.0f), z(8.0f, 14.0f), size(0.2f, 0.6f);
    // The distribution yields ints because the standard does not define it for 8-bit types; the
    // values are narrowed afterwards.
    std::uniform_int_distribution<int> channel(120, 255);
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    for (int i = 0; i < kQuads; ++i)
    {
        // The first quad is the back plane and takes no random position or size. Its half extents
        // are 21.6 by 12 at z = 16, where a 60 degree view from the origin at 16:9 reaches about
        // 16.4 by 9.2, so it fills the frame.
        const bool back = i == 0;
        const float cx = back ? 0.0f : x(random), cy = back ? 0.0f : y(random), cz = back ? 16.0f : z(random);
        // Half the edge length, so the small quads are between 0.4 and 1.2 units across.
        const float h = back ? 12.0f : size(random);
        const uint8_t r = static_cast<uint8_t>(channel(random)), g = static_cast<uint8_t>(channel(random)),
                      b = static_cast<uint8_t>(channel(random));
        // Indices are absolute and 16 bits wide. The last quad ends at vertex 7,999; beyond 16,384
        // quads this value would wrap.
        const uint16_t first = static_cast<uint16_t>(vertices.size());
        for (const auto& [dx, dy] : {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}})
            vertices.push_back({cx + dx * h * (back ? 1.8f : 1.0f), cy + dy * h, cz, r, g, b, 255, 0.0f, 0.0f, -1.0f});
        // Two triangles, clockwise when seen from the -z side, towards which the normals point.
        // For quad 3 first is 12 and the indices are 12, 14, 13, 12, 15, 14. DrawQuadNode depends
        // on there being six per quad, in quad order.
        for (uint16_t k : {0, 2, 1, 0, 3, 2})
            indices.push_back(static_cast<uint16_t>(first + k));
        auto renderer = std::make_unique<QuadRenderer>();
        renderer->m_Index = static_cast<uint32_t>(i);
        renderer->m_Materials.push_back(s_Diffuse->GetInstanceID());
        // The bounds repeat the vertices' centre and half extents, widened for the back plane in
        // the same way. The small depth keeps the box of a flat quad from having zero thickness.
        const AABB bounds(Vector3f(cx, cy, cz), Vector3f(h * (back ? 1.8f : 1.0f), h, 0.05f));
        renderer->SetWorldBounds(bounds);
        renderer->GetDataBlock().localAABB = bounds;
        renderer->GetDataBlock().localToWorld = Matrix4x4f::Identity;
        renderer->AddToScene();
        s_Renderers.push_back(std::move(renderer));
    }
    s_VertexCount = static_cast<uint32_t>(vertices.size());
    GfxBufferDesc vertexDesc;
    vertexDesc.size = static_cast<uint32_t>(vertices.size() * sizeof(Vertex));
    vertexDesc.target = kGfxBufferTargetVertex;
    vertexDesc.stride = sizeof(Vertex);
    s_Vertices = s_Device->CreateBuffer(vertexDesc);
    s_Device->SetBufferData(s_Vertices, vertices.data(), vertexDesc.size);
    GfxBufferDesc indexDesc;
    indexDesc.size = static_cast<uint32_t>(indices.size() * sizeof(uint16_t));
    indexDesc.target = kGfxBufferTargetIndex;
    indexDesc.stride = 2;
    s_Indices = s_Device->CreateBuffer(indexDesc);
    s_Device->SetBufferData(s_Indices, indices.data(), indexDesc.size);
    // Offsets are those of Vertex: three floats at 0, three floats at 16 for the normal, and four
    // normalised bytes at 12 for the colour. All three come from stream 0, the one stream
    // DrawQuadNode binds.
    VertexChannelsInfo channels{};
    channels.channels[0] = ChannelInfo{0, 0, static_cast<uint8_t>(VertexFormat::Float32), 3};
    channels.channels[1] = ChannelInfo{0, 16, static_cast<uint8_t>(VertexFormat::Float32), 3};
    channels.channels[3] = ChannelInfo{0, 12, static_cast<uint8_t>(VertexFormat::UNorm8), 4};
    s_Declaration = s_Device->GetVertexDeclaration(channels);
}

// Places the lights between z = 6 and 12 with ranges of 2 to 4, so that they overlap the slab of
// quads from 8 to 14. The seed is fixed for the same reason as in MakeQuads.
void MakeLights()
{
    std::mt19937 random(5u);
    std::uniform_real_distribution<float> x(-8.0f, 8.0f), y(-4.5f, 4.5f), z(6.0f, 12.0f), range(2.0f, 4.0f);
    std::uniform_real_distribution<float> channel(0.3f, 1.0f);
    for (int i = 0; i < kLights; ++i)
    {
        const char* const components[] = {"Transform", "Light", nullptr};
        GameObject& object = CreateActiveGameObjectWithComponents("light", components);
        s_Objects.push_back(&object);
        object.QueryTransform()->SetPositionAndRotation(Vector3f(x(random), y(random), z(random)),
                                                        FacingAlong(Vector3f(0.0f, 0.0f, 1.0f)));
        Light& light = *object.QueryComponent<Light>();
        light.SetType(LightType::kPoint);
        light.SetColor(ColorRGBAf(channel(random), channel(random), channel(random), 1.0f));
        light.SetIntensity(1.0f);
        light.SetRange(range(random));
        light.SetRenderMode(LightRenderMode::kImportant);
        // Called after the setters, so the light manager sees the final type, colour and range.
        GetLightManagerPtr()->EnsureLightUpToDate(light);
    }
}

// Creates the settings, shaders, meshes, material and target first, then the quads, lights and
// camera that use them. It returns false at the first thing it cannot make, leaving the later
// pointers null, which is why Teardown tests for null.
bool MakeWorld()
{
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.UpdateRenderPathSupport(0);
    if (!caps.m_SupportsDeferredShading)
    {
        std::fprintf(stderr, "DeferredBench: the device cannot draw the deferred shading path\n");
        return false;
    }
    s_Settings = Object::Produce<RenderSettings>();
    s_Settings->Reset();
    SetManagerInContext(kRenderSettingsSlot, s_Settings);
    const ColorRGBAf ambient(0.2f, 0.2f, 0.2f, 1.0f);
    s_Settings->SetAmbientMode(AmbientMode::kFlat);
    s_Settings->SetAmbientColors(ambient, ambient, ambient);
    s_Settings->UpdateAmbientProbe();
    s_Quality = Object::Produce<QualitySettings>();
    s_Quality->Reset();
    SetManagerInContext(kQualitySettingsSlot, s_Quality);
    CreateBuiltinTextures();
    s_Settings->ApplySettings();
    s_Graphics = Object::Produce<GraphicsSettings>();
    s_Graphics->Reset();
    SetManagerInContext(kGraphicsSettingsSlot, s_Graphics);
    Shader* deferred = MakeShader("Internal-DeferredShading.shader");
    Shader* diffuse = MakeShader("Normal-Diffuse.shader");
    // The blit shader's pointer is not kept here, but the shader must load for the bench to go on.
    // MakeShader has already put it in s_Shaders for Teardown.
    if (deferred == nullptr || diffuse == nullptr || MakeShader("Internal-Blit.shader") == nullptr)
    {
        std::fprintf(stderr, "DeferredBench: a built-in shader has no runtime form\n");
        return false;
    }
    s_Graphics->GetBuiltinShaderSettingsForEdit(kBuiltinShaderDeferredShading).m_Shader.instanceID =
        deferred->GetInstanceID();
    s_Graphics->GetBuiltinShaderSettingsForEdit(kBuiltinShaderDeferredReflections).m_Mode = 0;
    for (int32_t kind = 0; kind < static_cast<int32_t>(LightVolumeMesh::Count); ++kind)
    {
        Mesh* mesh = Object::Produce<Mesh>();
        mesh->Reset();
        BuildLightVolumeMesh(static_cast<LightVolumeMesh>(kind), *mesh);
        s_Made.push_back(mesh->GetInstanceID());
        // LightVolumeMeshID returns a reference, so this assignment registers the mesh under its
        // kind.
        LightVolumeMeshID(static_cast<LightVolumeMesh>(kind)) = mesh->GetInstanceID();
    }
    s_Diffuse = Material::CreateMaterial("Bench Quad", diffuse);
    s_Diffuse->SetColor(FastPropertyName::ToID("_Color"), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    s_Diffuse->SetTexture(FastPropertyName::ToID("_MainTex"), GetWhiteTexture()->GetInstanceID());
    s_Target = Object::Produce<RenderTexture>();
    s_Target->Reset();
    s_Target->SetWidth(kWidth);
    s_Target->SetHeight(kHeight);
    if (!s_Target->Create())
        return false;
    // Needs s_Diffuse, whose instance ID each renderer stores.
    MakeQuads();
    MakeLights();
    const char* const cameraComponents[] = {"Transform", "Camera", nullptr};
    GameObject& cameraObject = CreateActiveGameObjectWithComponents("camera", cameraComponents);
    s_Objects.push_back(&cameraObject);
    s_Camera = cameraObject.QueryComponent<Camera>();
    s_Camera->SetClearFlags(kCameraClearSolidColor);
    s_Camera->SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    s_Camera->SetAllowHDR(false);
    s_Camera->SetAllowMSAA(false);
    s_Camera->SetOrthographic(false);
    s_Camera->SetFieldOfView(60.0f);
    // Lies well beyond the back plane at z = 16, so nothing in the scene is cut off by the far
    // plane.
    s_Camera->SetFar(40.0f);
    s_Camera->SetRenderingPath(kRenderingPathDeferredShading);
    s_Camera->SetTargetTexture(s_Target);
    // Applies the additions queued by AddToScene in MakeQuads before the first frame is drawn.
    GetRendererScene().ApplyPendingAddRemove();
    return true;
}

// The hooks are installed before MakeWorld, since shaders, materials and the camera made there may
// call on them. Recording comes after the warm-up frames, so the replay holds the GL names of the
// steady frame and not the work of creating things.
bool Setup()
{
    if (!ShaderTags::IsInitialized())
        ShaderTags::Initialize();
    InitializeBuiltinShaderParamNames();
    SetGfxPropertyNameResolver(&FastPropertyName::ToID);
    RegisterGpuProgramCreator(GpuProgramFamily::OpenGLES, &CreateGlslGpuProgramGLES);
    if (GetShaderPassContext() == nullptr)
        CreateShaderPassContext();
    SetCameraScreenSizeSource(&Screen);
    // These fixed answers keep HDR and multisampling off, in line with the camera's own settings.
    SetTierHDRSource([] { return false; });
    SetQualityAntiAliasingSource([] { return 1; });
    InstallRenderLoopFunctions();
    InstallMaterialPassApplication(true);
    if (!MakeWorld())
        return false;
    // Two frames first: the temporaries, programs and caches the steady frame reuses are made.
    Ours();
    Ours();
    glGenVertexArrays(1, &s_ReplayArray);
    // The array was generated through GL directly, so the device drops what it tracks before the
    // recorded frame starts.
    s_Device->InvalidateState();
    s_Recording = true;
    Ours();
    s_Recording = false;
    // At least one draw per quad and per light is expected, 2,064 in total. A smaller count means
    // that quads or lights were culled, merged or drawn through an entry point that is not
    // wrapped, and the peer's frame would not be the intended workload.
    if (s_RecordedDraws < kQuads + kLights)
    {
        std::fprintf(stderr, "DeferredBench: the deferred frame made %d draws\n", s_RecordedDraws);
        return false;
    }
    CheckPixels();
    return true;
}

// Undoes Setup, with users released before what they use: renderers before the material, the
// material before its shader, and the manager slots emptied before the settings objects in them
// are destroyed.
void Teardown()
{
    s_Replay.clear();
    // GL ignores the name 0, so this is harmless when Setup ended before the array was generated.
    glDeleteVertexArrays(1, &s_ReplayArray);
    s_Device->InvalidateState();
    ReleaseDeferredShadingMaterials();
    s_Renderers.clear();
    // Clearing the renderers leaves removals pending in the scene; they are applied now, before
    // the objects they relate to go.
    GetRendererScene().ApplyPendingAddRemove();
    for (GameObject* object : s_Objects)
        DestroyObjectHighLevel(object);
    s_Objects.clear();
    SetManagerInContext(kRenderSettingsSlot, nullptr);
    SetManagerInContext(kQualitySettingsSlot, nullptr);
    SetManagerInContext(kGraphicsSettingsSlot, nullptr);
    ResetBuiltinTextures();
    SetCameraScreenSizeSource(nullptr);
    SetTierHDRSource(nullptr);
    SetQualityAntiAliasingSource(nullptr);
    InstallMaterialPassApplication(false);
    SetRenderLoopFunctions(RenderLoopFunctions());
    RenderTexture::SetActive(nullptr);
    if (RenderBufferManager* manager = GetRenderBufferManager())
        manager->Cleanup();
    for (Object* object : {static_cast<Object*>(s_Target), static_cast<Object*>(s_Diffuse),
                           static_cast<Object*>(s_Graphics), static_cast<Object*>(s_Quality),
                           static_cast<Object*>(s_Settings)})
        if (object != nullptr)
            DestroySingleObject(object);
    for (int32_t id : s_Made)
        if (Object* object = InstanceIDToObject(id))
            DestroySingleObject(object);
    if (s_Vertices != nullptr)
        s_Device->ReleaseBuffer(s_Vertices);
    if (s_Indices != nullptr)
        s_Device->ReleaseBuffer(s_Indices);
    for (Shader* shader : s_Shaders)
        DestroySingleObject(shader);
    s_Shaders.clear();
    RegisterGpuProgramCreator(GpuProgramFamily::OpenGLES, nullptr);
    SetGfxPropertyNameResolver(nullptr);
    CleanupBuiltinShaderParamNames();
}

void BM_DeferredShadingFrame(benchmark::State& state)
{
    for (auto _ : state)
        Ours();
    state.SetItemsProcessed(state.iterations() * kQuads);
    // Runs after the timing loop, so the readback and the comparison are not measured.
    CheckPixels();
}
BENCHMARK(BM_DeferredShadingFrame)->Unit(benchmark::kMicrosecond);

void BM_DirectGLDeferredFrame(benchmark::State& state)
{
    for (auto _ : state)
        PeerFrame();
    // Items are quads in both benchmarks, so their rates can be compared directly.
    state.SetItemsProcessed(state.iterations() * kQuads);
    CheckPixels();
}
BENCHMARK(BM_DirectGLDeferredFrame)->Unit(benchmark::kMicrosecond);

// Checks the pixels first, because a time ratio means something only if both sides draw the same
// image. The engine's frame is passed first and the peer's second, in the order of the ratio. The
// result becomes the exit status, 0 when the goal is met.
int CheckGoals()
{
    CheckPixels();
    const bool met = MeetsRatioGoals({{"DeferredBench: " + std::to_string(kQuads) + " quads and " +
                                           std::to_string(kLights) + " point lights deferred a frame / the direct GL frame",
                                       kGoal, [] { Ours(); }, [] { PeerFrame(); }}},
                                     3, kMinimumPairs);
    return met ? 0 : kGoalMissedStatus;
}
} // namespace DeferredBench

// Hands the bench's steps over as callbacks: the runner supplies the device in s_Device, and Setup
// can stop the run by returning false.
int main(int argc, char** argv)
{
    using namespace DeferredBench;
    return RunOnPlayerDeviceGLES(argc, argv, "DeferredBench", s_Device, Setup, CheckGoals, Teardown);
}
