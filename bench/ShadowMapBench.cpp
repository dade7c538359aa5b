// A frame of a two-cascade directional shadow map of 2,000 caster quads on the OpenGL ES device
// (Mesa's llvmpipe): the camera's cull (with the light's shadow-caster culling), the map's
// preparation (caster queue, size, the fitting job) and its drawing (both cascade tiles, the casters
// sorted and drawn with the built-in "Diffuse" shader's caster pass through the render jobs), against
// the same casters drawn by direct GL calls into a depth framebuffer of the same size and format: the
// same caster program compiled from the same text, the same cascade matrices, viewports and bias, one
// draw per caster of each tile, indexed at the caster's base vertex as the engine's caster node draws. Both finish the frame (glFinish). Goal: at most 1.3 times the peer's
// CPU time per frame; the two maps' depths, copied into colour targets, must be equal. Interleaved
// repetitions, medians; `--check-goals` times both by turns and answers the goal as the exit status.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/ShadowMaps.h"
#include "Runtime/Camera/Tests/TestRenderer.h"
#include "Runtime/GfxDevice/BuiltinShaderParamIndices.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxPropertyNameResolver.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDeviceGLES/GlslGpuProgramGLES.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/LightData/Light.h"
#include "Runtime/LightData/LightCulling.h"
#include "Runtime/LightData/LightManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shadows/ShadowMapDrawing.h"
#include "Tools/PlayerDataBuilder/BuiltinShaders.h"
#include "bench/CheckResult.h"
#include "bench/GLESPlayerDevice.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"

#include <GLES3/gl32.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace ShadowMapBench
{
constexpr int kCasters = 2000;
constexpr int32_t kResolution = 1024; // the light's custom size: a 1024 x 512 map of two tiles
constexpr int kCascades = 2;
constexpr double kGoal = 1.3;
constexpr float kHalf = 0.15f; // of a caster quad

// 24 bytes, position at offset 0 and normal at 12. The vertex channels in MakeCasters and the
// attribute pointers in MakePeerObjects repeat these offsets, so a change of layout must reach
// both.
struct Vertex
{
    float x, y, z;
    float nx, ny, nz;
};

// A caster quad facing the camera (which looks along +Z), drawn in world space from the shared buffer.
class CasterRenderer : public TestRenderer
{
public:
    int32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeRequest& request) override;
    // Place of this caster in s_Centres and of its quad in both vertex buffers: its corners are
    // vertices 4 * m_Index to 4 * m_Index + 3.
    uint32_t m_Index = 0;
};

GfxDeviceGLES* s_Device = nullptr;
Shader* s_Shader = nullptr;
Material* s_Material = nullptr;
QualitySettings* s_Quality = nullptr;
GraphicsSettings* s_Graphics = nullptr;
std::vector<GameObject*> s_Objects;
// Owns the renderers that the scene refers to; Teardown clears the list before it destroys the
// material and buffers they draw with.
std::vector<std::unique_ptr<CasterRenderer>> s_Casters;
Camera* s_Camera = nullptr;
Light* s_Light = nullptr;
GfxBuffer* s_Vertices = nullptr;
GfxBuffer* s_Indices = nullptr;
VertexDeclaration* s_Declaration = nullptr;
// Kept so that the peer can compute its corners from the very same floats; centres rounded
// differently could already change the depths that CheckDepths compares byte by byte.
std::vector<Vector3f> s_Centres;
MinMaxAABB s_Receivers;

// A fixed size keeps the camera's aspect, and with it the cascades, the same whatever surface the
// device has. MakeWorld installs it and Teardown takes it out again.
Vector2f Screen()
{
    return Vector2f(1280.0f, 720.0f);
}

// What the peer draws, captured from the engine's first frame.
struct Peer
{
    GLuint program = 0;
    // -1 is GL's answer for a uniform the linked program does not have; setting a uniform at -1 is
    // silently ignored.
    GLint objectToWorld = -1, matrixVP = -1, bias = -1;
    GLuint vertexArray = 0, vertexBuffer = 0, indexBuffer = 0;
    GLuint depth = 0, framebuffer = 0;
    int32_t width = 0, height = 0;
    struct Tile
    {
        int32_t x, y, width, height;
        Matrix4x4f viewProjection;
        Vector4f bias;
        // Indices of the casters to draw in this tile, in the order of the engine's records. A
        // caster seen by both cascades is listed in both tiles.
        std::vector<uint32_t> casters;
    };
    std::vector<Tile> tiles;
    // The depth copy: a full-screen pass writing each texel's 24-bit depth into RGBA8.
    GLuint copyProgram = 0, copyVertexArray = 0, copyBuffer = 0, copyTarget = 0, copyFramebuffer = 0;
    GLint copySource = -1;
};
Peer s_Peer;

// Draws one caster as a range of the shared buffers. Caster 5 has base vertex 20, so the indices
// 0, 1, 2, 0, 2, 3 fetch vertices 20, 21, 22, 20, 22, 23.
void DrawCasterNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t, int32_t)
{
    const uint32_t caster = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(queue.GetNode(nodeIndex).customData));
    DrawBuffersRange range;
    range.firstIndexByte = 0;
    range.indexCount = 6;
    range.baseVertex = caster * 4;
    range.vertexCount = 4;
    GfxBuffer* streams[1] = {s_Vertices};
    const uint32_t strides[1] = {sizeof(Vertex)};
    // The corners are stored in world space already, so any other world matrix would move the quad
    // away from where the peer draws it.
    s_Device->SetWorldMatrix(Matrix4x4f::Identity);
    s_Device->DrawBuffers(s_Indices, GfxPrimitiveType::Triangles, streams, strides, 1, &range, 1, s_Declaration);
}

// The base class fills in the node first; the lines after it replace the callback and the
// transform, so they must follow that call.
int32_t CasterRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeRequest& request)
{
    const int32_t index = TestRenderer::AddAsRenderNode(queue, request);
    RenderNode& node = queue.GetNode(static_cast<size_t>(index));
    node.drawCallback = &DrawCasterNode;
    // The index itself travels in the pointer's bits: nothing is allocated and nothing needs
    // freeing. DrawCasterNode and CaptureTiles convert it back the same way, and it must never be
    // dereferenced.
    node.customData = reinterpret_cast<void*>(static_cast<uintptr_t>(m_Index));
    node.localToWorld = Matrix4x4f::Identity;
    // Under an identity transform local and world bounds are the same box, so the two fields have
    // to agree.
    node.localAABB = node.worldAABB;
    return index;
}

// One engine frame: cull, prepare and draw the light's map; the map stays for the caller to release.
ShadowMapJobHeader* EngineFrame(RenderTexture*& map, bool keepHeader)
{
    // PeerFrame and the depth copy change GL state behind the device's back; without this the
    // device could skip a bind it believes is still in force.
    s_Device->InvalidateState();
    CullResults results;
    s_Camera->Cull(results);
    // The list of active lights is read on this thread just below, so the job behind this fence
    // has to be done first.
    SyncFence(results.activeLightsFence);
    ShadowMapJobHeader* header = nullptr;
    // A negative shadowIndex passes a light over. MakeWorld creates a single light, so at most one
    // header is prepared.
    for (const ActiveLight& active : results.activeLights.lights)
        if (active.shadowIndex >= 0)
            header = ShadowMaps::PrepareShadowMap(results, active, s_Receivers);
    // Cleared first, so a caller can tell from null that no map was drawn and that there is
    // nothing to release.
    map = nullptr;
    if (header != nullptr)
    {
        ShadowMapResult result;
        if (ShadowMaps::RenderShadowMap(*header, *GetShaderPassContext(), result))
            map = result.texture;
        glFinish();
        // The fitting job writes into the header, so it has to end before the header is released
        // here or read by CaptureTiles.
        SyncFence(header->m_FitFence);
        // Setup alone keeps the header, and then releases it itself. Otherwise the pointer is set
        // to null after the release, so the caller is never handed a freed header.
        if (!keepHeader)
        {
            ShadowMaps::ReleaseShadowMapHeader(header);
            header = nullptr;
        }
    }
    // The results live on this stack frame, so jobs still working on them must end before the
    // function returns.
    results.SyncAllJobs();
    return header;
}

// Giving the map back is part of the timed frame, so the next frame has to request a map again, as
// a running game would.
void Ours()
{
    RenderTexture* map = nullptr;
    EngineFrame(map, false);
    if (map != nullptr)
        ReleaseTemporaryRenderTexture(map);
}

// Sets all the state its draws rely on, because an engine frame or a depth copy may have run just
// before and left other values. It does not tell the device afterwards: EngineFrame and CopyDepth
// invalidate the device's state when they start.
void PeerFrame()
{
    const Peer& p = s_Peer;
    glBindFramebuffer(GL_FRAMEBUFFER, p.framebuffer);
    glUseProgram(p.program);
    glBindVertexArray(p.vertexArray);
    glDisable(GL_BLEND);
    // glClear obeys the scissor test and the depth mask, so both are set before the clear; a
    // leftover scissor box would leave old depths outside it.
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE); // as the built-in passes draw
    glViewport(0, 0, p.width, p.height);
    glClearDepthf(1.0f);
    glClearStencil(0);
    // One clear covers both tiles. With a 16-bit map there is no stencil buffer, and GL ignores
    // that bit.
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    const Matrix4x4f identity = Matrix4x4f::Identity;
    // Set once for all tiles, because the corners are in world space and only the view-projection
    // and the bias change from tile to tile.
    glUniformMatrix4fv(p.objectToWorld, 1, GL_FALSE, identity.m_Data);
    for (const Peer::Tile& tile : p.tiles)
    {
        glViewport(tile.x, tile.y, tile.width, tile.height);
        glUniformMatrix4fv(p.matrixVP, 1, GL_FALSE, tile.viewProjection.m_Data);
        glUniform4f(p.bias, tile.bias.x, tile.bias.y, tile.bias.z, tile.bias.w);
        // The null pointer is offset 0 in the index buffer that the vertex array remembers. The
        // last caster, 1999, has base vertex 7996; the base is added after the 16-bit index is
        // fetched, so it is not bound by that type's range.
        for (uint32_t caster : tile.casters)
            glDrawElementsBaseVertex(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr, static_cast<GLint>(caster * 4));
    }
    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glFinish();
}

// GL never gives a shader the name 0, so 0 stands for a failed compile and Link tests for it.
GLuint Compile(GLenum stage, const std::string& text)
{
    const GLuint shader = glCreateShader(stage);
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
    // The cut falls just after the text's first line, so that #version stays first and the stage's
    // define comes second.
    const size_t line = text.find('\n') + 1;
    const GLuint vs = Compile(GL_VERTEX_SHADER, text.substr(0, line) + "#define VERTEX\n" + text.substr(line));
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, text.substr(0, line) + "#define FRAGMENT\n" + text.substr(line));
    if (vs == 0 || fs == 0)
        return 0;
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // Attribute locations take effect only at the next link, so they are bound before it. They
    // must match the numbers given to glVertexAttribPointer.
    for (const auto& [location, name] : attributes)
        glBindAttribLocation(program, location, name);
    glLinkProgram(program);
    // The shaders are still attached, so this only marks them; GL frees them when the program is
    // deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    return linked != 0 ? program : 0;
}

// Compares the whole resource name, case included, and gives null when nothing matches; both
// callers test for that.
const BuiltinShaderSource* FindSource(const char* name)
{
    for (const BuiltinShaderSource& s : GetBuiltinShaderSources())
        if (std::strcmp(s.resourceName, name) == 0)
            return &s;
    return nullptr;
}

// The caster pass's text as the engine compiles it: the "Diffuse" pass of light mode "ShadowCaster".
std::string CasterPassText()
{
    const BuiltinShaderSource* source = FindSource("Normal-Diffuse.shader");
    if (source != nullptr)
        for (const BuiltinShaderPass& pass : source->passes)
            if (pass.lightMode == "ShadowCaster")
                return pass.source;
    return std::string();
}

// Takes the map's size and depth format from the header, so it has to run before Setup releases
// it. On failure it returns false and leaves what it has made in s_Peer, from where Teardown
// deletes it.
bool MakePeerObjects(const ShadowMapJobHeader& header)
{
    Peer& p = s_Peer;
    p.program = Link(CasterPassText(), {{0, "_glesVertex"}, {1, "_glesNormal"}});
    if (p.program == 0)
        return false;
    p.objectToWorld = glGetUniformLocation(p.program, "quarn_ObjectToWorld");
    p.matrixVP = glGetUniformLocation(p.program, "quarn_MatrixVP");
    p.bias = glGetUniformLocation(p.program, "quarn_LightShadowBias");
    // Four corners a caster and one quad's six indices, as the engine's caster node draws them (an
    // indexed draw fetches its indices: unindexed draws of six vertices cost llvmpipe less).
    std::vector<Vertex> vertices;
    // Corner order and arithmetic must stay the same as in MakeCasters, or the two maps would no
    // longer match bit for bit. A centre at (1, 2, 10) gives (0.85, 1.85), (1.15, 1.85), (1.15,
    // 2.15) and (0.85, 2.15), all at z = 10.
    for (const Vector3f& c : s_Centres)
    {
        vertices.push_back({c.x - kHalf, c.y - kHalf, c.z, 0, 0, -1});
        vertices.push_back({c.x + kHalf, c.y - kHalf, c.z, 0, 0, -1});
        vertices.push_back({c.x + kHalf, c.y + kHalf, c.z, 0, 0, -1});
        vertices.push_back({c.x - kHalf, c.y + kHalf, c.z, 0, 0, -1});
    }
    // Two triangles that share the diagonal from corner 0 to corner 2; one set of indices serves
    // all the quads through the base vertex.
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    glGenVertexArrays(1, &p.vertexArray);
    glGenBuffers(1, &p.vertexBuffer);
    glGenBuffers(1, &p.indexBuffer);
    glBindVertexArray(p.vertexArray);
    // The vertex array records the index buffer's binding, so the array must be bound first.
    // PeerFrame then needs to bind nothing but the array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, p.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(indices), indices, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, p.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glEnableVertexAttribArray(1);
    // 12 is the byte offset of nx, after three 4-byte floats.
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(12));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // The engine's map on this device: a depth texture of the header's depth kind (16 bits unless the
    // tier prefers 32-bit maps, which this device makes 24-bit depth with stencil).
    p.width = header.m_Width;
    p.height = header.m_Height;
    // The format decides the attachment point as well: packed depth and stencil goes to the
    // combined attachment, plain 16-bit depth to the depth one. Both choices below hang on this
    // one flag.
    const bool sixteen = header.m_DepthKind == kRTDepth16;
    glGenTextures(1, &p.depth);
    glBindTexture(GL_TEXTURE_2D, p.depth);
    glTexStorage2D(GL_TEXTURE_2D, 1, sixteen ? GL_DEPTH_COMPONENT16 : GL_DEPTH24_STENCIL8, p.width, p.height);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenFramebuffers(1, &p.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, p.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, sixteen ? GL_DEPTH_ATTACHMENT : GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D,
                           p.depth, 0);
    // There is no colour image, so drawing and reading colour are switched off. GL keeps this with
    // the framebuffer object, so PeerFrame need not repeat it.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

    // OpenGL ES has no core way to read depth back with glReadPixels, so the copy splits a 24-bit
    // whole number over three colour bytes. For n = 4194819, high is 64, which leaves 515; middle
    // is 2 and the lowest byte 3, so the texel reads (64, 2, 3, 255).
    const std::string copy =
        "#version 300 es\n#ifdef VERTEX\nin highp vec2 aPosition;\nout highp vec2 vUV;\n"
        "void main() { vUV = aPosition; gl_Position = vec4(aPosition * 2.0 - 1.0, 0.0, 1.0); }\n#endif\n"
        "#ifdef FRAGMENT\nuniform highp sampler2D _Depth;\nin highp vec2 vUV;\nout highp vec4 fragColor;\n"
        "void main() {\nhighp float n = floor(texture(_Depth, vUV).r * 16777215.0 + 0.5);\n"
        "highp float high = floor(n / 65536.0);\nhighp float middle = floor((n - high * 65536.0) / 256.0);\n"
        "fragColor = vec4(high, middle, n - high * 65536.0 - middle * 256.0, 255.0) / 255.0;\n}\n#endif\n";
    p.copyProgram = Link(copy, {{0, "aPosition"}});
    if (p.copyProgram == 0)
        return false;
    p.copySource = glGetUniformLocation(p.copyProgram, "_Depth");
    // The corners of the unit square serve as texture coordinates too, while the vertex shader
    // stretches them to -1..1. As the target is as large as the map, each pixel samples the centre
    // of its own texel.
    const float quad[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    glGenVertexArrays(1, &p.copyVertexArray);
    glGenBuffers(1, &p.copyBuffer);
    glBindVertexArray(p.copyVertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, p.copyBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glGenTextures(1, &p.copyTarget);
    glBindTexture(GL_TEXTURE_2D, p.copyTarget);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, p.width, p.height);
    glGenFramebuffers(1, &p.copyFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, p.copyFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, p.copyTarget, 0);
    // Both completeness answers are held until the bindings are reset, so a failure does not leave
    // the peer's framebuffer bound.
    const bool copyComplete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    return complete && copyComplete;
}

// The peer's tiles: each valid cascade's viewport, the device's view-projection and bias for it (as
// the engine computes them), and the casters the engine's masks put in it.
void CaptureTiles(const ShadowMapJobHeader& header)
{
    // EngineFrame has already waited for the fitting job, so the fit, the masks and the nodes can
    // be read here without another fence.
    const DirectionalShadowFit& fit = header.m_Fit;
    for (int32_t k = 0; k < header.m_Splits.count; ++k)
    {
        const ShadowCascadeRecord& cascade = fit.cascades[k];
        // A skipped cascade leaves fewer tiles than cascades, which Setup notices and turns into a
        // failure.
        if (!cascade.valid)
            continue;
        Peer::Tile tile;
        // Tiles fill the map row by row. With two columns of 512-texel tiles, cascade 1 goes to x
        // = 1 * 512 and y = 0 * tileHeight.
        tile.x = (k % fit.layout.columns) * fit.tileWidth;
        tile.y = (k / fit.layout.columns) * fit.tileHeight;
        tile.width = fit.tileWidth;
        tile.height = fit.tileHeight;
        // The device itself combines the matrices, so the peer gets the same floats that the
        // engine uploads. The update has to follow both setters and come before the result is
        // read.
        s_Device->SetViewMatrix(cascade.view);
        s_Device->SetProjectionMatrix(cascade.projection);
        s_Device->UpdateViewProjectionMatrix();
        tile.viewProjection = s_Device->GetBuiltinParamMatrix(kShaderMatViewProj);
        // Reads the device's projection, so it depends on the matrices set just above for this
        // cascade; moved ahead of them it would use the previous tile's.
        tile.bias = ShadowMapDrawing::DirectionalShadowBias(s_Light->GetShadows().m_Bias,
                                                           s_Device->GetDeviceProjectionMatrix().Get(2, 2),
                                                           s_Light->GetShadows().m_NormalBias, cascade.texelSize, 1.0f);
        // Bit k of a caster's mask puts it in cascade k. Mask 3 has bits 0 and 1 set, so that
        // caster is drawn in both tiles; mask 2 puts it in the second alone. Eight cascades are
        // the most a mask byte can hold.
        const uint8_t bit = static_cast<uint8_t>(1u << k);
        for (size_t r = 0; r < header.m_Records.size(); ++r)
            if ((header.m_Masks[r] & bit) != 0)
            {
                // The masks run parallel to the records, not to the nodes, so the node is reached
                // through the record's nodeIndex and the caster's index is then taken from its
                // customData.
                const RenderNode& node = header.m_Nodes.GetNode(static_cast<uint32_t>(header.m_Records[r].nodeIndex));
                tile.casters.push_back(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(node.customData)));
            }
        s_Peer.tiles.push_back(tile);
    }
}

// Draws the given depth texture into the copy target and returns its pixels, four bytes a texel,
// row by row. The texture must be as large as the peer's map, since both viewport and read-back
// use that size. The device's state is dropped on both sides of the raw GL calls.
std::vector<uint8_t> CopyDepth(GLuint depthTexture)
{
    const Peer& p = s_Peer;
    s_Device->InvalidateState();
    glBindFramebuffer(GL_FRAMEBUFFER, p.copyFramebuffer);
    glViewport(0, 0, p.width, p.height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(p.copyProgram);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, depthTexture);
    // Depth textures read without comparison are not filterable in OpenGL ES 3, so with a linear
    // filter the texture would count as incomplete. The engine's map may arrive with other
    // filters.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glUniform1i(p.copySource, 0);
    glBindVertexArray(p.copyVertexArray);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glBindVertexArray(0);
    std::vector<uint8_t> pixels(static_cast<size_t>(p.width) * p.height * 4);
    // Four bytes a pixel always meet GL's default row alignment of 4, so the rows come without
    // padding and the buffer's size is exact.
    glReadPixels(0, 0, p.width, p.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    s_Device->InvalidateState();
    return pixels;
}

// Draws one frame on each side and compares the maps texel by texel. It runs in Setup, before the
// goal is timed and after each benchmark's loop, so its cost is never measured.
void CheckDepths()
{
    RenderTexture* map = nullptr;
    EngineFrame(map, false);
    CheckResult(map != nullptr, "the engine made no shadow map");
    if (map == nullptr)
        return;
    // On this device the native pointer carries the GL texture name as its value; it points to
    // nothing.
    const GLuint name = static_cast<GLuint>(reinterpret_cast<uintptr_t>(s_Device->GetNativeTexturePointer(map->GetTextureID())));
    // Copied before the map is released, because a released temporary texture may be handed out
    // again and overwritten.
    const std::vector<uint8_t> ours = CopyDepth(name);
    ReleaseTemporaryRenderTexture(map);
    PeerFrame();
    const std::vector<uint8_t> peer = CopyDepth(s_Peer.depth);
    size_t covered = 0, differing = 0;
    for (size_t i = 0; i < ours.size(); i += 4)
    {
        const bool far = ours[i] == 255 && ours[i + 1] == 255 && ours[i + 2] == 255;
        covered += far ? 0 : 1;
        // Compares the three depth bytes and leaves out alpha, which the copy shader sets to a
        // constant. There is no tolerance: one step in the lowest byte counts as a difference.
        differing += std::memcmp(&ours[i], &peer[i], 3) != 0 ? 1 : 0;
    }
    CheckResult(covered > ours.size() / 4 / 20, "the casters cover too little of the map");
    if (differing != 0)
        std::fprintf(stderr, "ShadowMapBench: %zu of %zu texels differ\n", differing, ours.size() / 4);
    CheckResult(differing == 0, "the map's depths differ from the direct draws'");
}

// Builds the shader straight from its source, without the stored bytes that a player would read.
// Returns false when the source is not found or no runtime form comes out.
bool MakeShader()
{
    const BuiltinShaderSource* source = FindSource("Normal-Diffuse.shader");
    if (source == nullptr)
        return false;
    s_Shader = Object::Produce<Shader>();
    s_Shader->Reset();
    FillBuiltinShader(*s_Shader, *source);
    const std::vector<uint8_t> blob = MakeBuiltinShaderBlob(*source);
    // The program blob has to be in place before PrepareLoadedData, since no read fills it here.
    s_Shader->GetDecompressedBlob().assign(blob.begin(), blob.end());
    s_Shader->PrepareLoadedData();
    s_Shader->AwakeFromLoad(AwakeFromLoadMode::Default);
    return s_Shader->GetShaderLabShader() != nullptr;
}

void MakeCasters()
{
    // A fixed seed gives the same casters in each run, so timings from different runs measure the
    // same scene.
    std::mt19937 random(7u);
    std::uniform_real_distribution<float> x(-6.0f, 6.0f), y(-3.0f, 3.0f), z(3.0f, 30.0f);
    std::vector<Vertex> vertices;
    for (int i = 0; i < kCasters; ++i)
    {
        const Vector3f c(x(random), y(random), z(random));
        // Pushed in step with the vertices and with m_Index, so entry i of each belongs to the
        // same caster.
        s_Centres.push_back(c);
        vertices.push_back({c.x - kHalf, c.y - kHalf, c.z, 0, 0, -1});
        vertices.push_back({c.x + kHalf, c.y - kHalf, c.z, 0, 0, -1});
        vertices.push_back({c.x + kHalf, c.y + kHalf, c.z, 0, 0, -1});
        vertices.push_back({c.x - kHalf, c.y + kHalf, c.z, 0, 0, -1});
        auto caster = std::make_unique<CasterRenderer>();
        caster->m_Index = static_cast<uint32_t>(i);
        caster->m_Materials.push_back(s_Material->GetInstanceID());
        // The quad is flat, so its box gets a small half depth of 0.01 rather than none.
        const AABB bounds(c, Vector3f(kHalf, kHalf, 0.01f));
        caster->SetWorldBounds(bounds);
        caster->GetDataBlock().localAABB = bounds;
        caster->GetDataBlock().localToWorld = Matrix4x4f::Identity;
        // The scene takes the renderer in only when MakeWorld applies the pending additions.
        caster->AddToScene();
        s_Casters.push_back(std::move(caster));
    }
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    GfxBufferDesc vertexDesc;
    // 2,000 casters of four 24-byte corners make 192,000 bytes.
    vertexDesc.size = static_cast<uint32_t>(vertices.size() * sizeof(Vertex));
    vertexDesc.target = kGfxBufferTargetVertex;
    vertexDesc.stride = sizeof(Vertex);
    s_Vertices = s_Device->CreateBuffer(vertexDesc);
    s_Device->SetBufferData(s_Vertices, vertices.data(), vertexDesc.size);
    GfxBufferDesc indexDesc;
    indexDesc.size = sizeof(indices);
    indexDesc.target = kGfxBufferTargetIndex;
    indexDesc.stride = 2;
    s_Indices = s_Device->CreateBuffer(indexDesc);
    s_Device->SetBufferData(s_Indices, indices, sizeof(indices));
    VertexChannelsInfo channels{};
    // Both channels come from the single stream that DrawCasterNode binds; 0 and 12 are the
    // offsets of x and nx in Vertex, and 3 is the number of floats.
    channels.channels[0] = ChannelInfo{0, 0, static_cast<uint8_t>(VertexFormat::Float32), 3};
    channels.channels[1] = ChannelInfo{0, 12, static_cast<uint8_t>(VertexFormat::Float32), 3};
    s_Declaration = s_Device->GetVertexDeclaration(channels);
    // Encloses all the quads with some room: they reach 6.15 in x and 3.15 in y, and z runs from 3
    // to 30. Widening the random ranges above means widening this box too.
    s_Receivers.m_Min = Vector3f(-8.0f, -4.0f, 3.0f);
    s_Receivers.m_Max = Vector3f(8.0f, 4.0f, 32.0f);
}

bool MakeWorld()
{
    SetCameraScreenSizeSource(&Screen);
    s_Quality = Object::Produce<QualitySettings>();
    s_Quality->Reset();
    SetManagerInContext(kQualitySettingsSlot, s_Quality);
    s_Quality->SetShadowDistance(40.0f);
    s_Quality->SetShadowCascades(kCascades);
    s_Graphics = Object::Produce<GraphicsSettings>();
    s_Graphics->Reset();
    // Set on all three tiers, so cascades are on whichever tier the device is given.
    for (int32_t tier = 0; tier < 3; ++tier)
        s_Graphics->GetTierSettingsForEdit(tier).useCascadedShadowMaps = true;
    SetManagerInContext(kGraphicsSettingsSlot, s_Graphics);

    const char* const cameraComponents[] = {"Transform", "Camera", nullptr};
    GameObject& cameraObject = CreateActiveGameObjectWithComponents("camera", cameraComponents);
    s_Objects.push_back(&cameraObject);
    s_Camera = cameraObject.QueryComponent<Camera>();
    s_Camera->SetFieldOfView(60.0f);
    s_Camera->SetFar(60.0f);

    const char* const lightComponents[] = {"Transform", "Light", nullptr};
    GameObject& lightObject = CreateActiveGameObjectWithComponents("light", lightComponents);
    s_Objects.push_back(&lightObject);
    // Facing along (0.35, -0.25, 1): turned from +Z about the axis +Z x that direction.
    const Vector3f direction = Normalize(Vector3f(0.35f, -0.25f, 1.0f));
    // The cross product's length is the sine of the turn and direction.z its cosine, so (axis, 1 +
    // cosine) normalised is the half-angle quaternion. Here the axis is about (0.23, 0.32, 0) and
    // w about 1.92 before normalising. A direction of exactly -Z would make all four zero and
    // could not be normalised.
    const Vector3f axis = Cross(Vector3f(0, 0, 1), direction);
    lightObject.QueryTransform()->SetPositionAndRotation(
        Vector3f(0, 5, 0), Normalize(Quaternionf(axis.x, axis.y, axis.z, 1.0f + direction.z)));
    s_Light = lightObject.QueryComponent<Light>();
    s_Light->SetType(LightType::kDirectional);
    s_Light->SetShadowType(kLightShadowsHard);
    // CaptureTiles reads both biases back from the light, so values changed here reach the peer as
    // well.
    s_Light->SetShadowBias(0.0f);
    s_Light->SetShadowNormalBias(0.0f);
    s_Light->GetWritableLightData().m_Shadows.m_CustomResolution = kResolution;
    // Comes after all the edits to the light, so that the manager works from the final type,
    // shadow settings and resolution.
    GetLightManagerPtr()->EnsureLightUpToDate(*s_Light);
    MakeCasters();
    // Without this the first cull would find none of the new casters.
    GetRendererScene().ApplyPendingAddRemove();
    return true;
}

// Registers names, resolver and program creator before a shader is built, then makes the world,
// draws one engine frame, copies its tiles for the peer and compares the two maps. Each step uses
// what the one before it left in the statics.
bool Setup()
{
    if (!ShaderTags::IsInitialized())
        ShaderTags::Initialize();
    InitializeBuiltinShaderParamNames();
    SetGfxPropertyNameResolver(&FastPropertyName::ToID);
    RegisterGpuProgramCreator(GpuProgramFamily::OpenGLES, &CreateGlslGpuProgramGLES);
    if (GetShaderPassContext() == nullptr)
        CreateShaderPassContext();
    if (!MakeShader())
    {
        std::fprintf(stderr, "ShadowMapBench: the caster shader has no runtime form\n");
        return false;
    }
    // MakeCasters takes this material's instance ID, so the material must exist before the world
    // is made.
    s_Material = Material::CreateMaterial("Bench Caster", s_Shader);
    if (!MakeWorld())
        return false;
    RenderTexture* map = nullptr;
    ShadowMapJobHeader* header = EngineFrame(map, true);
    if (header == nullptr || map == nullptr)
    {
        std::fprintf(stderr, "ShadowMapBench: the light made no shadow map\n");
        ShadowMaps::ReleaseShadowMapHeader(header);
        return false;
    }
    // The map is the active target while the tiles are captured, so the device computes its
    // matrices for drawing into a texture, as in the engine's own frame.
    RenderTexture::SetActive(map);
    CaptureTiles(*header);
    RenderTexture::SetActive(nullptr);
    // The texture can go back now, as the peer makes its own; the header stays until
    // MakePeerObjects has read its size and depth kind.
    ReleaseTemporaryRenderTexture(map);
    const bool made = MakePeerObjects(*header);
    const int32_t cascades = header->m_Splits.count;
    ShadowMaps::ReleaseShadowMapHeader(header);
    s_Device->InvalidateState();
    // Both counts must be exact: with a cascade missing the peer would draw less than the
    // benchmark's name promises and the ratio would mean something else.
    if (!made || cascades != kCascades || s_Peer.tiles.size() != static_cast<size_t>(kCascades))
    {
        std::fprintf(stderr, "ShadowMapBench: the direct GL map could not be set up (%d cascades)\n", cascades);
        return false;
    }
    CheckDepths();
    return true;
}

// Undoes Setup, users before what they use. GL ignores the name 0 in its delete calls and the
// engine's objects are tested for null, so things that were never made are passed over.
void Teardown()
{
    Peer& p = s_Peer;
    glDeleteFramebuffers(1, &p.framebuffer);
    glDeleteFramebuffers(1, &p.copyFramebuffer);
    glDeleteTextures(1, &p.depth);
    glDeleteTextures(1, &p.copyTarget);
    glDeleteBuffers(1, &p.vertexBuffer);
    glDeleteBuffers(1, &p.indexBuffer);
    glDeleteBuffers(1, &p.copyBuffer);
    glDeleteVertexArrays(1, &p.vertexArray);
    glDeleteVertexArrays(1, &p.copyVertexArray);
    glDeleteProgram(p.program);
    glDeleteProgram(p.copyProgram);
    s_Device->InvalidateState();
    s_Casters.clear();
    // Lets the scene drop the renderers just destroyed before the objects and managers around them
    // go.
    GetRendererScene().ApplyPendingAddRemove();
    for (GameObject* object : s_Objects)
        DestroyObjectHighLevel(object);
    s_Objects.clear();
    // The context's slots are emptied before the managers are destroyed, so no slot is left
    // pointing at a freed object.
    SetManagerInContext(kQualitySettingsSlot, nullptr);
    SetManagerInContext(kGraphicsSettingsSlot, nullptr);
    SetCameraScreenSizeSource(nullptr);
    if (s_Quality != nullptr)
        DestroySingleObject(s_Quality);
    if (s_Graphics != nullptr)
        DestroySingleObject(s_Graphics);
    if (s_Material != nullptr)
        DestroySingleObject(s_Material);
    // No pooled texture may still be the active target when the buffer manager frees its textures
    // on the next lines.
    RenderTexture::SetActive(nullptr);
    if (RenderBufferManager* manager = GetRenderBufferManager())
        manager->Cleanup();
    if (s_Vertices != nullptr)
        s_Device->ReleaseBuffer(s_Vertices);
    if (s_Indices != nullptr)
        s_Device->ReleaseBuffer(s_Indices);
    // Goes after the material that refers to it, and before the program creator and the parameter
    // names it was built with are taken away.
    if (s_Shader != nullptr)
        DestroySingleObject(s_Shader);
    RegisterGpuProgramCreator(GpuProgramFamily::OpenGLES, nullptr);
    SetGfxPropertyNameResolver(nullptr);
    CleanupBuiltinShaderParamNames();
}

void BM_ShadowMapFrame(benchmark::State& state)
{
    for (auto _ : state)
        Ours();
    // Counts each caster once a frame, even when it is drawn in both tiles; the direct benchmark
    // counts the same way, so the rates can be compared.
    state.SetItemsProcessed(state.iterations() * kCasters);
    CheckDepths();
}
BENCHMARK(BM_ShadowMapFrame)->Unit(benchmark::kMicrosecond);

void BM_DirectGLDepthDraws(benchmark::State& state)
{
    for (auto _ : state)
        PeerFrame();
    state.SetItemsProcessed(state.iterations() * kCasters);
    CheckDepths();
}
BENCHMARK(BM_DirectGLDepthDraws)->Unit(benchmark::kMicrosecond);

int CheckGoals()
{
    // The maps are compared before the timing starts, so a ratio is measured only after both sides
    // have drawn the same frame.
    CheckDepths();
    const bool met = MeetsRatioGoals({{"ShadowMapBench: " + std::to_string(kCasters) +
                                           " casters into a two-cascade map a frame / the direct GL draws",
                                       kGoal, [] { Ours(); }, [] { PeerFrame(); }}},
                                     3, kMinimumPairs);
    return met ? 0 : kGoalMissedStatus;
}
} // namespace ShadowMapBench

int main(int argc, char** argv)
{
    using namespace ShadowMapBench;
    // Setup already draws through s_Device, so the runner has to have made the device by the time
    // it calls Setup; Teardown still needs it to release the buffers.
    return RunOnPlayerDeviceGLES(argc, argv, "ShadowMapBench", s_Device, Setup, CheckGoals, Teardown);
}
