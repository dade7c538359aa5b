// A frame of one every-frame realtime reflection probe of 128 x 128 among 500 small coloured objects
// on the OpenGL ES device (Mesa's llvmpipe): the probe manager's update renders the probe's six faces
// through its hidden camera (a cull and a forward-loop render of the built-in vertex-colour shader per
// face), convolves the cube into its glossy mip chain (the built-in cube blur and copy passes) and
// blends it into the probe's texture, against the same work made by direct GL calls on the same
// context: the six faces drawn straight into the cube's faces (the objects each face of the engine
// drew, one draw each, the same program compiled from the same text with the same matrices), then the
// same blur, copy and blend passes from the same shader texts into the same levels. Both finish the
// frame (glFinish). Goal: at most 1.3 times the peer's CPU time per frame; the two finished cubes'
// top levels must be equal. Interleaved repetitions, medians; `--check-goals` times both by turns and
// answers the goal as the exit status.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/ReflectionProbeHooks.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderNodes/MaterialPassApplication.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Tests/TestRenderer.h"
#include "Runtime/GfxDevice/BuiltinShaderParamIndices.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxPropertyNameResolver.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDeviceGLES/GlslGpuProgramGLES.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/ReflectionProbes/CubemapProcessing.h"
#include "Runtime/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/ReflectionProbes/ReflectionProbes.h"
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

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace ReflectionProbeBench
{
// Four vertices each give 2000 in all, so every index fits in 16 bits.
constexpr int kObjects = 500;
constexpr int32_t kResolution = 128;
constexpr int32_t kLevels = 8; // 128 down to 1
constexpr double kGoal = 1.3;
constexpr float kHalf = 0.4f; // of an object's square
// The quality level that MakeWorld selects. It must allow realtime reflection probes, and
// MakeWorld gives up if it does not.
constexpr int32_t kRealtimeProbesLevel = 3;

// 16 bytes: three floats, then four colour bytes at offset 12. The engine's channel layout and the
// peer's attribute pointers both spell out these offsets, so a change here must reach both.
struct Vertex
{
    float x, y, z;
    uint8_t r, g, b, a;
};

// A square facing the probe, drawn in world space from the shared buffers; both windings, so it shows
// whichever way a face's culling turns.
class ObjectRenderer : public TestRenderer
{
public:
    int32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeRequest& request) override;
    // The object's number, which selects its run of 12 indices in the shared index buffer.
    uint32_t m_Index = 0;
};

GfxDeviceGLES* s_Device = nullptr;
std::vector<Shader*> s_Shaders;
Material* s_Material = nullptr;
QualitySettings* s_Quality = nullptr;
std::vector<GameObject*> s_Objects;
std::vector<std::unique_ptr<ObjectRenderer>> s_Renderers;
ReflectionProbe* s_Probe = nullptr;
GfxBuffer* s_Vertices = nullptr;
GfxBuffer* s_Indices = nullptr;
VertexDeclaration* s_Declaration = nullptr;
// Kept after the engine's buffer is filled, because MakePeerObjects uploads the same bytes for the
// direct GL side.
std::vector<Vertex> s_VertexData;

Vector2f Screen()
{
    return Vector2f(1280.0f, 720.0f);
}

// What the engine's faces drew, recorded in the first frame: each face's view-projection and objects.
struct Capture
{
    // The matrix identifies the face while recording; the objects keep the order in which the
    // engine drew them after its culling.
    struct Face
    {
        Matrix4x4f viewProjection;
        std::vector<uint32_t> objects;
    };
    std::vector<Face> faces;
};
// Set only around the first frame in Setup. In timed frames it is null, so recording costs them
// one pointer test per object.
Capture* s_Capture = nullptr;

// The engine's render loop calls this once per visible object. It records the draw when a capture
// is running and then issues it from the shared buffers.
void DrawObjectNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t, int32_t)
{
    const uint32_t object = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(queue.GetNode(nodeIndex).customData));
    if (s_Capture != nullptr)
    {
        const Matrix4x4f& vp = s_Device->GetBuiltinParamMatrix(kShaderMatViewProj);
        // A changed view-projection matrix marks the start of the next face. Only the last entry
        // is compared, so this relies on a face's objects being drawn together. A face that draws
        // no object leaves no entry, which Setup notices by counting to six.
        if (s_Capture->faces.empty() ||
            std::memcmp(s_Capture->faces.back().viewProjection.m_Data, vp.m_Data, sizeof(vp.m_Data)) != 0)
            s_Capture->faces.push_back({vp, {}});
        s_Capture->faces.back().objects.push_back(object);
    }
    DrawBuffersRange range;
    // Offsets are in bytes: object 3 starts at 3 * 12 * 2 = 72.
    range.firstIndexByte = object * 12 * sizeof(uint16_t);
    range.indexCount = 12;
    // The indices already contain each object's first vertex, so no base is added.
    range.baseVertex = 0;
    range.vertexCount = static_cast<uint32_t>(s_VertexData.size());
    GfxBuffer* streams[1] = {s_Vertices};
    const uint32_t strides[1] = {sizeof(Vertex)};
    // The vertices are in world space already, so any other world matrix would move them a second
    // time.
    s_Device->SetWorldMatrix(Matrix4x4f::Identity);
    s_Device->DrawBuffers(s_Indices, GfxPrimitiveType::Triangles, streams, strides, 1, &range, 1, s_Declaration);
}

int32_t ObjectRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeRequest& request)
{
    // The base class fills in the node; the lines below then replace what is special to these
    // objects.
    const int32_t index = TestRenderer::AddAsRenderNode(queue, request);
    RenderNode& node = queue.GetNode(static_cast<size_t>(index));
    node.drawCallback = &DrawObjectNode;
    node.batchedDrawCallback = nullptr;
    // The index itself travels in the pointer-sized field, with nothing allocated. DrawObjectNode
    // casts it back and does not dereference it.
    node.customData = reinterpret_cast<void*>(static_cast<uintptr_t>(m_Index));
    node.localToWorld = Matrix4x4f::Identity;
    // With an identity localToWorld the local and world bounds are the same box.
    node.localAABB = node.worldAABB;
    return index;
}

RenderTexture* ProbeTexture()
{
    // The probe hands out a reference by instance ID; resolving it gives null while no such
    // texture exists, and both callers in this program test for that.
    return PPtr<RenderTexture>(s_Probe->GetRealtimeTexture()).Resolve();
}

// The device forgets the GL state it tracks: the peer's calls changed it behind its back.
void Ours()
{
    s_Device->InvalidateState();
    GetReflectionProbes()->Update();
    // Waits until the GL work is done, so the measured time contains the rendering and not just
    // the queueing of calls.
    glFinish();
}

// --- the peer ---

struct Peer
{
    // Everything the direct GL frame needs. MakePeerObjects fills it once, PeerFrame only reads
    // it, and Teardown deletes the GL objects.
    GLuint objectProgram = 0;
    GLint objectToWorld = -1, objectVP = -1, objectColor = -1;
    GLuint objectArray = 0, objectVertices = 0, objectIndices = 0;
    std::vector<Capture::Face> faces;
    // The cube programs: copy, blur, blend, with their uniforms.
    struct CubeProgram
    {
        // One struct serves all three programs. Uniforms that a program does not have keep
        // location -1, which glUniform calls ignore.
        GLuint program = 0;
        GLint objectToWorld = -1, matrixVP = -1, mainTex = -1, level = -1, texel = -1, scale = -1, radius = -1;
        GLint texA = -1, texB = -1, value = -1;
    };
    CubeProgram copy, blur, blend;
    Matrix4x4f faceVP; // the face quads' orthographic 0..1 view
    GLuint faceArray = 0, faceVertices = 0;
    // A and B are the working pair that the blur swaps between; destination takes the place of the
    // probe's own texture. All three have the same size, format and levels.
    GLuint cubeA = 0, cubeB = 0, destination = 0, depth = 0, framebuffer = 0;
};
Peer s_Peer;

GLuint Compile(GLenum stage, const std::string& text)
{
    const GLuint shader = glCreateShader(stage);
    // No lengths are passed to glShaderSource, so the text must end in a null character, which
    // c_str guarantees.
    const char* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    return ok != 0 ? shader : 0;
}

// A linked program of the two stages of a text whose stages sit under "VERTEX" and "FRAGMENT".
GLuint Link(const std::string& text, const std::vector<std::pair<GLuint, const char*>>& attributes)
{
    // GLSL wants the #version line first, so the define goes in right after the first line break.
    // A text "#version 300 es\n..." becomes "#version 300 es\n#define VERTEX\n...".
    const size_t line = text.find('\n') + 1;
    const GLuint vs = Compile(GL_VERTEX_SHADER, text.substr(0, line) + "#define VERTEX\n" + text.substr(line));
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, text.substr(0, line) + "#define FRAGMENT\n" + text.substr(line));
    if (vs == 0 || fs == 0)
        return 0;
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // Attribute locations take effect at the next link, so they are bound before it. They must
    // agree with the attribute numbers set up in MakePeerObjects.
    for (const auto& [location, name] : attributes)
        glBindAttribLocation(program, location, name);
    glLinkProgram(program);
    // The shaders are still attached, so GL only marks them and frees them together with the
    // program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    return linked != 0 ? program : 0;
}

const BuiltinShaderSource* FindSource(const char* name)
{
    for (const BuiltinShaderSource& s : GetBuiltinShaderSources())
        if (std::strcmp(s.resourceName, name) == 0)
            return &s;
    return nullptr;
}

// An unknown resource gives program 0, which MakePeerObjects turns into a failed setup.
Peer::CubeProgram MakeCubeProgram(const char* resource)
{
    Peer::CubeProgram p;
    const BuiltinShaderSource* source = FindSource(resource);
    if (source == nullptr)
        return p;
    p.program = Link(source->passes[0].source, {{0, "_glesVertex"}, {1, "_glesMultiTexCoord0"}});
    // Pairs each location field with its uniform name, so that a new uniform needs one field and
    // one entry here.
    for (auto [location, name] :
         {std::pair{&p.objectToWorld, "quarn_ObjectToWorld"}, {&p.matrixVP, "quarn_MatrixVP"}, {&p.mainTex, "_MainTex"},
          {&p.level, "_Level"}, {&p.texel, "_Texel"}, {&p.scale, "_Scale"}, {&p.radius, "_Radius"},
          {&p.texA, "_TexA"}, {&p.texB, "_TexB"}, {&p.value, "_value"}})
        *location = glGetUniformLocation(p.program, name);
    return p;
}

GLuint MakeCube()
{
    GLuint cube = 0;
    glGenTextures(1, &cube);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube);
    // Allocates all eight levels of the six faces at once, from 128 down to 1, so each level can
    // be attached as a render target without being uploaded first.
    glTexStorage2D(GL_TEXTURE_CUBE_MAP, kLevels, GL_RGBA8, kResolution, kResolution);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
    return cube;
}

// Leaves the cube bound to the active texture unit. Trilinear filtering lets a shader sample
// between two levels; nearest filtering takes one texel of one level.
void SetCubeFilter(GLuint cube, bool trilinear)
{
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, trilinear ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER,
                    trilinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST);
}

// Cube directions at the face quad's corners (0,0), (1,0), (1,1), (0,1), per face.
constexpr float kFaceCorners[6][4][3] = {
    {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}},     {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}},
    {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}},     {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}},
    {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}},     {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}},
};

// One face quad of a cube program into level `level` of face `face` of `target`.
void DrawFace(GLuint target, int32_t level, int32_t face)
{
    // The six face targets are consecutive GL constants, so adding the face number selects one.
    // The caller must have bound the framebuffer, the face array and the program.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, target, level);
    // The viewport shrinks with the level: level 3 is 128 >> 3 = 16 texels wide.
    const int32_t size = kResolution >> level;
    glViewport(0, 0, size, size);
    // The face array holds four corners per face in order around the quad, so face 2 draws
    // vertices 8 to 11 as a fan.
    glDrawArrays(GL_TRIANGLE_FAN, face * 4, 4);
}

void UseCubeProgram(const Peer::CubeProgram& p)
{
    glUseProgram(p.program);
    const Matrix4x4f identity = Matrix4x4f::Identity;
    // Uniforms belong to the program in use, so glUseProgram has to come before these calls.
    glUniformMatrix4fv(p.objectToWorld, 1, GL_FALSE, identity.m_Data);
    glUniformMatrix4fv(p.matrixVP, 1, GL_FALSE, s_Peer.faceVP.m_Data);
}

// All six faces of level `level` of `target`, sampling level `sourceLevel` of `source`.
void CopyLevel(GLuint source, float sourceLevel, GLuint target, int32_t level)
{
    const Peer::CubeProgram& p = s_Peer.copy;
    UseCubeProgram(p);
    glBindTexture(GL_TEXTURE_CUBE_MAP, source);
    // The sampler reads texture unit 0, which must therefore be the active unit when the source is
    // bound above.
    glUniform1i(p.mainTex, 0);
    glUniform1f(p.level, sourceLevel);
    for (int32_t face = 0; face < 6; ++face)
        DrawFace(target, level, face);
}

// Reads the level above from one cube and writes `level` of the other. Source and target must be
// different cubes, since sampling a texture that is being rendered to can give undefined results.
void BlurLevel(GLuint source, GLuint target, int32_t level)
{
    const Peer::CubeProgram& p = s_Peer.blur;
    UseCubeProgram(p);
    glBindTexture(GL_TEXTURE_CUBE_MAP, source);
    glUniform1i(p.mainTex, 0);
    glUniform1f(p.level, static_cast<float>(level - 1));
    // The size of one texel in the level being written: for level 1 it is 1 / 64 = 0.015625.
    glUniform1f(p.texel, 1.0f / static_cast<float>(kResolution >> level));
    glUniform1f(p.scale, 1.0f);
    glUniform1f(p.radius, 3.0f);
    for (int32_t face = 0; face < 6; ++face)
        DrawFace(target, level, face);
}

// Repeats the engine's frame in the same order: faces, blur chain, remap, blend. It sets the GL
// state it needs itself, because the engine may have used the context just before.
void PeerFrame()
{
    Peer& p = s_Peer;
    glBindFramebuffer(GL_FRAMEBUFFER, p.framebuffer);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glActiveTexture(GL_TEXTURE0);
    // The six faces, each into level 0 of A's face.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, p.depth);
    glUseProgram(p.objectProgram);
    glBindVertexArray(p.objectArray);
    const Matrix4x4f identity = Matrix4x4f::Identity;
    glUniformMatrix4fv(p.objectToWorld, 1, GL_FALSE, identity.m_Data);
    // White, the same tint as the engine's material has, so the vertex colours come out unchanged
    // on both sides.
    glUniform4f(p.objectColor, 1.0f, 1.0f, 1.0f, 1.0f);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Depth writes must be on before the clear, because the previous PeerFrame ended with them off
    // and glClear obeys the mask.
    glDepthMask(GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearDepthf(1.0f);
    // The index into faces is also the cube face number, so the engine's recorded faces have to be
    // in the order of the GL face constants.
    for (size_t face = 0; face < p.faces.size(); ++face)
    {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                               GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(face), p.cubeA, 0);
        glViewport(0, 0, kResolution, kResolution);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glUniformMatrix4fv(p.objectVP, 1, GL_FALSE, p.faces[face].viewProjection.m_Data);
        // The recorded list already reflects the engine's culling and order. The direct side
        // therefore draws the same objects but spends no time on choosing them.
        for (uint32_t object : p.faces[face].objects)
            glDrawElements(GL_TRIANGLES, 12, GL_UNSIGNED_SHORT,
                           reinterpret_cast<const void*>(static_cast<uintptr_t>(object * 12 * sizeof(uint16_t))));
    }
    // The remaining passes write colour only, into levels down to 1 x 1, so the 128 x 128 depth
    // buffer is taken off.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glBindVertexArray(p.faceArray);
    // The first level's blur into B and its copy back into A.
    SetCubeFilter(p.cubeA, false);
    SetCubeFilter(p.cubeB, false);
    // Afterwards both cubes hold the blurred level 1, and A keeps the sharp level 0.
    BlurLevel(p.cubeA, p.cubeB, 1);
    CopyLevel(p.cubeB, 1.0f, p.cubeA, 1);
    // The rest of the chain: odd levels into B, even levels into A, each from the level above.
    SetCubeFilter(p.cubeA, false);
    SetCubeFilter(p.cubeB, false);
    // Level 2 reads B's level 1 and writes A, level 3 reads A's level 2 and writes B, and so on to
    // level 7. A ends up with levels 0, 1, 2, 4 and 6, B with 1, 3, 5 and 7, and no pass samples
    // the cube it writes.
    for (int32_t level = 2; level < kLevels; ++level)
        BlurLevel(level % 2 == 1 ? p.cubeA : p.cubeB, level % 2 == 1 ? p.cubeB : p.cubeA, level);
    // B takes the whole blurred chain, then A's levels are remapped from it.
    for (int32_t level = 0; level < kLevels; ++level)
        if (level < 2 || level % 2 == 0)
            CopyLevel(p.cubeA, static_cast<float>(level), p.cubeB, level);
    // By now the copies of levels 0, 1, 2, 4 and 6 have completed B. Linear filtering between
    // levels matters here because the source level is a float and need not be a whole number.
    SetCubeFilter(p.cubeB, true);
    // Starts at 1, so A's level 0 remains the unblurred picture of the scene.
    for (int32_t level = 1; level < kLevels; ++level)
        CopyLevel(p.cubeB, CubemapConvolutionSourceLevel(kResolution, level), p.cubeA, level);
    SetCubeFilter(p.cubeA, true);
    // The blend of A with itself into the probe's texture, every level.
    const Peer::CubeProgram& blend = p.blend;
    UseCubeProgram(blend);
    // Unit 1 is set up first so that unit 0 is the active one again afterwards, as the copy and
    // blur helpers of the next frame expect.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_CUBE_MAP, p.cubeA);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_CUBE_MAP, p.cubeA);
    glUniform1i(blend.texA, 0);
    glUniform1i(blend.texB, 1);
    // Both samplers see the same cube, so this pass costs a full blend although its two inputs are
    // equal.
    glUniform1f(blend.value, 1.0f);
    for (int32_t level = 0; level < kLevels; ++level)
    {
        glUniform1f(blend.level, static_cast<float>(level));
        for (int32_t face = 0; face < 6; ++face)
            DrawFace(p.destination, level, face);
    }
    // Leaves neither the face array, the cube on unit 0 nor the framebuffer bound. The engine's
    // device still has to be told to forget its tracked state, which Ours does first.
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glFinish();
}

// Needs the capture of a finished engine frame and the filled s_VertexData. The faces are copied,
// because the capture is a local of Setup.
bool MakePeerObjects(const Capture& capture)
{
    Peer& p = s_Peer;
    p.faces = capture.faces;
    const BuiltinShaderSource* unlit = FindSource("Unlit-VertexColor.shader");
    if (unlit == nullptr)
        return false;
    p.objectProgram = Link(unlit->passes[0].source, {{0, "_glesVertex"}, {1, "_glesColor"}});
    p.objectToWorld = glGetUniformLocation(p.objectProgram, "quarn_ObjectToWorld");
    p.objectVP = glGetUniformLocation(p.objectProgram, "quarn_MatrixVP");
    p.objectColor = glGetUniformLocation(p.objectProgram, "_Color");
    // The same indices as in MakeObjects: two triangles, then the same two with reversed winding.
    // The largest value is 499 * 4 + 3 = 1999.
    std::vector<uint16_t> indices;
    for (int i = 0; i < kObjects; ++i)
        for (uint16_t corner : {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2})
            indices.push_back(static_cast<uint16_t>(i * 4 + corner));
    glGenVertexArrays(1, &p.objectArray);
    glBindVertexArray(p.objectArray);
    glGenBuffers(1, &p.objectVertices);
    glBindBuffer(GL_ARRAY_BUFFER, p.objectVertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(s_VertexData.size() * sizeof(Vertex)), s_VertexData.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(12));
    glGenBuffers(1, &p.objectIndices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, p.objectIndices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)), indices.data(),
                 GL_STATIC_DRAW);
    // The vertex array is released before the element buffer; in the other order the zero binding
    // would be recorded in the array and its draws would lose their indices.
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

    p.copy = MakeCubeProgram("Internal-CubeCopy.shader");
    p.blur = MakeCubeProgram("Internal-CubeBlur.shader");
    p.blend = MakeCubeProgram("Internal-CubeBlend.shader");
    // The face quads: corners (0,0), (1,0), (1,1), (0,1) at the depth just below 1, with their directions.
    std::vector<float> faces;
    // Writes 24 vertices of six floats: the corner in the 0 to 1 square, the fixed depth and the
    // cube direction that the shader samples along.
    for (const auto& corners : kFaceCorners)
    {
        const float positions[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
        for (int corner = 0; corner < 4; ++corner)
            faces.insert(faces.end(), {positions[corner][0], positions[corner][1], 0.99f, corners[corner][0],
                                       corners[corner][1], corners[corner][2]});
    }
    glGenVertexArrays(1, &p.faceArray);
    glBindVertexArray(p.faceArray);
    glGenBuffers(1, &p.faceVertices);
    glBindBuffer(GL_ARRAY_BUFFER, p.faceVertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(faces.size() * sizeof(float)), faces.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    // The direction follows the 12 bytes of the position, within a stride of 24.
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(12));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    p.cubeA = MakeCube();
    p.cubeB = MakeCube();
    p.destination = MakeCube();
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    glGenRenderbuffers(1, &p.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, p.depth);
    // The same size as level 0 of the cubes. The combined format matches the depth-stencil
    // attachment point that PeerFrame uses.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kResolution, kResolution);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &p.framebuffer);
    // Link failures are gathered here, after everything else has been created, so one false return
    // covers all four programs.
    return p.objectProgram != 0 && p.copy.program != 0 && p.blur.program != 0 && p.blend.program != 0;
}

// Level 0 of every face of a cube texture, RGBA8, face after face.
std::vector<uint8_t> ReadCube(GLuint cube)
{
    // The reading uses raw GL calls, so the device's tracked state is dropped before it and again
    // after it.
    s_Device->InvalidateState();
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // 128 * 128 * 4 * 6 = 393,216 bytes; face 1 starts at byte 65,536.
    std::vector<uint8_t> pixels(static_cast<size_t>(kResolution) * kResolution * 4 * 6);
    for (int32_t face = 0; face < 6; ++face)
    {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, cube, 0);
        glReadPixels(0, 0, kResolution, kResolution, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels.data() + static_cast<size_t>(face) * kResolution * kResolution * 4);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    s_Device->InvalidateState();
    return pixels;
}

// Renders one new frame on each side and compares the top levels byte for byte. It runs in Setup,
// before the goal timing and after each benchmark's loop, outside the measured time.
void CheckCubes()
{
    Ours();
    RenderTexture* texture = ProbeTexture();
    CheckResult(texture != nullptr && s_Probe->IsRealtimeTextureValid(), "the probe has no finished texture");
    if (texture == nullptr)
        return;
    // For this device the native pointer is not an address but the GL texture name, so it is cast
    // back to an integer.
    const GLuint name =
        static_cast<GLuint>(reinterpret_cast<uintptr_t>(s_Device->GetNativeTexturePointer(texture->GetTextureID())));
    const std::vector<uint8_t> ours = ReadCube(name);
    PeerFrame();
    const std::vector<uint8_t> peer = ReadCube(s_Peer.destination);
    size_t lit = 0, differing = 0;
    for (size_t i = 0; i < ours.size(); i += 4)
    {
        // Alpha is left out because the black background has alpha 1 and would count every texel
        // as covered.
        lit += ours[i] != 0 || ours[i + 1] != 0 || ours[i + 2] != 0 ? 1 : 0;
        differing += std::memcmp(&ours[i], &peer[i], 4) != 0 ? 1 : 0;
    }
    // Of 98,304 texels more than 4,915, one in twenty, must show an object. Without this, two
    // empty cubes would pass the comparison.
    CheckResult(lit > ours.size() / 4 / 20, "the objects cover too little of the probe's faces");
    if (differing != 0)
        std::fprintf(stderr, "ReflectionProbeBench: %zu of %zu texels differ\n", differing, ours.size() / 4);
    CheckResult(differing == 0, "the probe's faces differ from the direct GL cube's");
}

// --- the scene ---

Shader* MakeShader(const char* resource)
{
    const BuiltinShaderSource* found = FindSource(resource);
    if (found == nullptr)
        return nullptr;
    // Works on a copy, so the depth test set below does not reach the shared source list that the
    // direct GL programs are built from.
    BuiltinShaderSource source = *found;
    // The std::string makes this a comparison of text and not of pointers. Only the object
    // shader's depth test is replaced; the others keep their own.
    source.passes[0].depthTest = resource == std::string("Unlit-VertexColor.shader") ? 4.0f : source.passes[0].depthTest;
    Shader* shader = Object::Produce<Shader>();
    shader->Reset();
    FillBuiltinShader(*shader, source);
    const std::vector<uint8_t> blob = MakeBuiltinShaderBlob(source);
    shader->GetDecompressedBlob().assign(blob.begin(), blob.end());
    shader->PrepareLoadedData();
    shader->AwakeFromLoad(AwakeFromLoadMode::Default);
    // Listed before the result is checked, so Teardown also destroys a shader that turned out
    // unusable.
    s_Shaders.push_back(shader);
    return shader->GetShaderLabShader() != nullptr ? shader : nullptr;
}

// Places the squares around the origin, fills the shared buffers and registers one renderer per
// square. s_Material must exist by then.
void MakeObjects()
{
    // The fixed seed repeats the same scene in every run, which keeps timings comparable.
    std::mt19937 random(11u);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f), distance(3.0f, 12.0f);
    std::uniform_int_distribution<int> channel(40, 255);
    std::vector<uint16_t> indices;
    for (int i = 0; i < kObjects; ++i)
    {
        Vector3f d(unit(random), unit(random), unit(random));
        // Draws again while the direction is shorter than 0.1, because normalising a vector close
        // to zero is unreliable.
        while (SqrMagnitude(d) < 0.01f)
            d = Vector3f(unit(random), unit(random), unit(random));
        const Vector3f c = Normalize(d) * distance(random);
        // A square across the direction to the probe, its sides along two axes other than the largest.
        const Vector3f a(std::fabs(c.x), std::fabs(c.y), std::fabs(c.z));
        // Picks the axis with the largest part, x winning ties, then y. For c = (2, -5, 1) the
        // axis is y (1), u runs along z and v along x, so the square lies flat across the line to
        // the probe.
        const int axis = a.x >= a.y && a.x >= a.z ? 0 : (a.y >= a.z ? 1 : 2);
        Vector3f u(0, 0, 0), v(0, 0, 0);
        (&u.x)[(axis + 1) % 3] = kHalf;
        (&v.x)[(axis + 2) % 3] = kHalf;
        // Channels start at 40, so no object is black and CheckCubes can tell it from the
        // background.
        const uint8_t r = static_cast<uint8_t>(channel(random)), g = static_cast<uint8_t>(channel(random)),
                      b = static_cast<uint8_t>(channel(random));
        // The corners go around the square, which the index pattern below relies on: 0, 1, 2 and
        // 0, 2, 3 share its diagonal.
        for (const Vector3f& corner : {c - u - v, c + u - v, c + u + v, c - u + v})
            s_VertexData.push_back({corner.x, corner.y, corner.z, r, g, b, 255});
        for (uint16_t k : {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2})
            indices.push_back(static_cast<uint16_t>(i * 4 + k));
        auto renderer = std::make_unique<ObjectRenderer>();
        renderer->m_Index = static_cast<uint32_t>(i);
        renderer->m_Materials.push_back(s_Material->GetInstanceID());
        // The box has the square's half size on two axes and is 0.01 thick on the third, so
        // culling sees a tight box that is not completely flat.
        Vector3f extent(kHalf, kHalf, kHalf);
        (&extent.x)[axis] = 0.01f;
        const AABB bounds(c, extent);
        renderer->SetWorldBounds(bounds);
        renderer->GetDataBlock().localAABB = bounds;
        renderer->GetDataBlock().localToWorld = Matrix4x4f::Identity;
        // The scene takes the renderer up when MakeWorld calls ApplyPendingAddRemove.
        renderer->AddToScene();
        // Moving the unique_ptr does not move the renderer, so its address stays the same while
        // the vector grows.
        s_Renderers.push_back(std::move(renderer));
    }
    GfxBufferDesc vertexDesc;
    // 2000 vertices of 16 bytes make 32,000 bytes; the index buffer below has 6000 indices of 2
    // bytes, 12,000 in all.
    vertexDesc.size = static_cast<uint32_t>(s_VertexData.size() * sizeof(Vertex));
    vertexDesc.target = kGfxBufferTargetVertex;
    vertexDesc.stride = sizeof(Vertex);
    s_Vertices = s_Device->CreateBuffer(vertexDesc);
    s_Device->SetBufferData(s_Vertices, s_VertexData.data(), vertexDesc.size);
    GfxBufferDesc indexDesc;
    indexDesc.size = static_cast<uint32_t>(indices.size() * sizeof(uint16_t));
    indexDesc.target = kGfxBufferTargetIndex;
    indexDesc.stride = 2;
    s_Indices = s_Device->CreateBuffer(indexDesc);
    s_Device->SetBufferData(s_Indices, indices.data(), indexDesc.size);
    VertexChannelsInfo channels{};
    channels.channels[0] = ChannelInfo{0, 0, static_cast<uint8_t>(VertexFormat::Float32), 3};
    // The colour is read from offset 12 of the same stream as four normalised bytes, matching
    // Vertex.
    channels.channels[3] = ChannelInfo{0, 12, static_cast<uint8_t>(VertexFormat::UNorm8), 4};
    s_Declaration = s_Device->GetVertexDeclaration(channels);
}

bool MakeWorld()
{
    SetCameraScreenSizeSource(&Screen);
    // No HDR and a sample count of 1 keep the engine's targets comparable with the peer's plain
    // RGBA8 cubes.
    SetTierHDRSource([] { return false; });
    SetQualityAntiAliasingSource([] { return 1; });
    InstallRenderLoopFunctions();
    InstallMaterialPassApplication(true);
    s_Quality = Object::Produce<QualitySettings>();
    s_Quality->Reset();
    SetManagerInContext(kQualitySettingsSlot, s_Quality);
    s_Quality->SetCurrentIndex(kRealtimeProbesLevel, false);
    // Without realtime probes in this quality level there would be no probe frame to measure.
    if (!s_Quality->GetCurrent().realtimeReflectionProbes)
        return false;
    MakeObjects();
    const char* const probeComponents[] = {"Transform", "ReflectionProbe", nullptr};
    GameObject& probeObject = CreateActiveGameObjectWithComponents("probe", probeComponents);
    s_Objects.push_back(&probeObject);
    s_Probe = probeObject.QueryComponent<ReflectionProbe>();
    s_Probe->SetMode(static_cast<int32_t>(ReflectionProbeMode::kRealtime));
    s_Probe->SetRefreshMode(ReflectionProbeRefreshMode::kEveryFrame);
    // Without time slicing the probe is done in a single update, so each call of Ours is one whole
    // frame.
    s_Probe->SetTimeSlicingMode(static_cast<int32_t>(ReflectionProbeTimeSlicingMode::kNoTimeSlicing));
    s_Probe->SetResolution(kResolution);
    s_Probe->SetHDR(false);
    s_Probe->SetClearFlags(kCameraClearSolidColor);
    // The same black with alpha 1 that PeerFrame clears to; another colour would make the cubes
    // differ.
    s_Probe->SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    s_Probe->SetNearClip(0.1f);
    // The squares' centres lie 3 to 12 units away, well between the clip planes, so neither plane
    // cuts one.
    s_Probe->SetFarClip(30.0f);
    // Takes in the renderers added above before the first frame is drawn.
    GetRendererScene().ApplyPendingAddRemove();
    return true;
}

// The order matters: name tables and the program creator come before the shaders, the material
// before the objects that use it, and one recorded engine frame before the peer that copies it.
bool Setup()
{
    if (!ShaderTags::IsInitialized())
        ShaderTags::Initialize();
    InitializeBuiltinShaderParamNames();
    SetGfxPropertyNameResolver(&FastPropertyName::ToID);
    RegisterGpuProgramCreator(GpuProgramFamily::OpenGLES, &CreateGlslGpuProgramGLES);
    if (GetShaderPassContext() == nullptr)
        CreateShaderPassContext();
    Shader* unlit = MakeShader("Unlit-VertexColor.shader");
    for (const char* name :
         {"Internal-Blit.shader", "Internal-CubeCopy.shader", "Internal-CubeBlur.shader", "Internal-CubeBlend.shader"})
        if (MakeShader(name) == nullptr)
            unlit = nullptr;
    // unlit doubles as the failure flag: the loop above clears it when any of the other shaders
    // cannot be made.
    if (unlit == nullptr)
    {
        std::fprintf(stderr, "ReflectionProbeBench: a built-in shader has no runtime form\n");
        return false;
    }
    s_Material = Material::CreateMaterial("Bench Object", unlit);
    s_Material->SetColor(FastPropertyName::ToID("_Color"), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    if (!MakeWorld())
        return false;
    Capture capture;
    // The capture is a local, so the pointer is cleared right after the one frame it records and
    // nothing can write to it later.
    s_Capture = &capture;
    Ours();
    s_Capture = nullptr;
    // The peer needs one matrix and object list for each cube face, so any other count ends the
    // setup.
    if (capture.faces.size() != 6 || ProbeTexture() == nullptr)
    {
        std::fprintf(stderr, "ReflectionProbeBench: the probe drew %zu faces\n", capture.faces.size());
        return false;
    }
    // The face quads' view as the device has it while a render texture is the target.
    RenderTexture::SetActive(ProbeTexture());
    Matrix4x4f ortho;
    // Maps the 0 to 1 square of the face quads to the whole viewport. Their depth of 0.99 lies
    // inside the range -1 to 100.
    ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
    s_Device->SetProjectionMatrix(ortho);
    s_Device->SetViewMatrix(Matrix4x4f::Identity);
    s_Device->UpdateViewProjectionMatrix();
    // Read back from the device, not taken from ortho, so it includes whatever the device does to
    // a projection for a render texture. The combined matrix has to be updated first.
    s_Peer.faceVP = s_Device->GetBuiltinParamMatrix(kShaderMatViewProj);
    RenderTexture::SetActive(nullptr);
    const bool made = MakePeerObjects(capture);
    // MakePeerObjects changed bindings by raw GL calls, so the device must not rely on what it
    // remembers.
    s_Device->InvalidateState();
    if (!made)
    {
        std::fprintf(stderr, "ReflectionProbeBench: the direct GL cube could not be set up\n");
        return false;
    }
    CheckCubes();
    return true;
}

// Releases the peer's GL objects first, then the scene, then the managers and shared resources
// that the scene used.
void Teardown()
{
    Peer& p = s_Peer;
    glDeleteFramebuffers(1, &p.framebuffer);
    glDeleteRenderbuffers(1, &p.depth);
    for (GLuint cube : {p.cubeA, p.cubeB, p.destination})
        glDeleteTextures(1, &cube);
    for (GLuint buffer : {p.objectVertices, p.objectIndices, p.faceVertices})
        glDeleteBuffers(1, &buffer);
    glDeleteVertexArrays(1, &p.objectArray);
    glDeleteVertexArrays(1, &p.faceArray);
    for (GLuint program : {p.objectProgram, p.copy.program, p.blur.program, p.blend.program})
        glDeleteProgram(program);
    s_Device->InvalidateState();
    s_Renderers.clear();
    GetRendererScene().ApplyPendingAddRemove();
    for (GameObject* object : s_Objects)
        DestroyObjectHighLevel(object);
    s_Objects.clear();
    // The hidden probe camera was made by the probe system and is not in s_Objects, so it is
    // looked up and destroyed separately.
    if (Camera* camera = ReflectionProbeHooks::GetProbeCamera())
        DestroyObjectHighLevel(&camera->GetGameObject());
    CleanupCubemapProcessing();
    // The slot is emptied before s_Quality is destroyed below, so the context does not keep a
    // pointer to a dead object.
    SetManagerInContext(kQualitySettingsSlot, nullptr);
    SetCameraScreenSizeSource(nullptr);
    SetTierHDRSource(nullptr);
    SetQualityAntiAliasingSource(nullptr);
    InstallMaterialPassApplication(false);
    SetRenderLoopFunctions(RenderLoopFunctions());
    if (s_Quality != nullptr)
        DestroySingleObject(s_Quality);
    // The material refers to its shader, so it goes before the shaders in s_Shaders.
    if (s_Material != nullptr)
        DestroySingleObject(s_Material);
    // Unset the active target before the buffer manager cleans up, so that no render texture is
    // still in use as the target.
    RenderTexture::SetActive(nullptr);
    if (RenderBufferManager* manager = GetRenderBufferManager())
        manager->Cleanup();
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

void BM_RealtimeProbeFrame(benchmark::State& state)
{
    for (auto _ : state)
        Ours();
    // Counts objects, not frames, so the reported rate is objects per second. The direct GL
    // benchmark uses the same count.
    state.SetItemsProcessed(state.iterations() * kObjects);
    CheckCubes();
}
BENCHMARK(BM_RealtimeProbeFrame)->Unit(benchmark::kMicrosecond);

void BM_DirectGLProbeFrame(benchmark::State& state)
{
    for (auto _ : state)
        PeerFrame();
    state.SetItemsProcessed(state.iterations() * kObjects);
    // Runs the engine's frame as well as the peer's, so this benchmark also fails if the two sides
    // have drifted apart.
    CheckCubes();
}
BENCHMARK(BM_DirectGLProbeFrame)->Unit(benchmark::kMicrosecond);

int CheckGoals()
{
    // Equality is checked before timing, because a ratio between two different pictures would mean
    // nothing.
    CheckCubes();
    // The engine's frame comes first and the direct GL frame second, so the ratio is engine time
    // over peer time and must not exceed kGoal.
    const bool met = MeetsRatioGoals({{"ReflectionProbeBench: an every-frame probe of " + std::to_string(kResolution) +
                                           " over " + std::to_string(kObjects) + " objects a frame / the direct GL cube",
                                       kGoal, [] { Ours(); }, [] { PeerFrame(); }}},
                                     3, kMinimumPairs);
    return met ? 0 : kGoalMissedStatus;
}
} // namespace ReflectionProbeBench

int main(int argc, char** argv)
{
    using namespace ReflectionProbeBench;
    // Hands over the device pointer and the three steps as callbacks. Setup, CheckGoals and
    // Teardown all use s_Device or its GL context, so none of them may run without the device.
    return RunOnPlayerDeviceGLES(argc, argv, "ReflectionProbeBench", s_Device, Setup, CheckGoals, Teardown);
}
