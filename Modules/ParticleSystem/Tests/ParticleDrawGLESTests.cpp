// One particle system of 100 billboards (and one of 50 cube meshes) drawn for real: its view's geometry
// job writes the OpenGL ES device's buffers on Mesa's llvmpipe and its render node draws them,
// alpha-blended over the sky; the reference draws the same vertices (written again by the same job code
// into plain memory) straight through GL with the same program and blending. The cubes drawn instanced
// from the instance buffer match the same system's copies drawn from the view's buffers.
#include "Modules/ParticleSystem/ParticleSystemGeometryJob.h"
#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleGeometryJobData.h"
#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleTrailGeometry.h"
#include "Modules/ParticleSystem/ParticleSystemParticles.h"
#include "Modules/ParticleSystem/Public/ParticleSystem.h"
#include "Modules/ParticleSystem/Public/ParticleSystemRenderer.h"
#include "Modules/ParticleSystem/Tests/ParticleInstancingTestSupport.h"
#include "Modules/ParticleSystem/Tests/ParticleMeshTestSupport.h"
#include "Modules/ParticleSystem/Tests/ParticleSystemObjectTestSupport.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderNodeQueuePrepare.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxPropertyNameResolver.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/ShaderPropertyTestSheet.h"
#include "Runtime/GfxDeviceGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESDeviceTestSupport.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProgramTestSupport.h"
#include "Runtime/Renderers/LineRenderer/LineBuilder.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace ParticleDrawGLESTestsCpp
{
// Side in pixels of both the device's target and the reference's target. The frames are compared
// byte by byte, so the two must have the same size.
constexpr int32_t kSize = 256;
// Particles per row. With the spacing in Emit the last column sits at x = -2.7 + 0.6 * 9 = 2.7,
// which the 0.3 scale takes to 0.81 in clip space, so the grid stays inside the frame.
constexpr int32_t kGrid = 10;
constexpr float kSky[4] = {0.2f, 0.4f, 0.6f, 1.0f};
// World x and y into clip space: scale, then offset.
constexpr float kClipFromWorld[4] = {0.3f, 0.3f, 0.0f, 0.0f};
// These two factors give the device the blending that DrawReference sets with GL_ONE and
// GL_ONE_MINUS_SRC_ALPHA. Changing one side alone makes every frame comparison meaningless.
constexpr uint8_t kBlendOne = 1;
constexpr uint8_t kBlendOneMinusSrcAlpha = 10;

// Both programs' fragment stage: a soft disc of the vertex colour, premultiplied, as the sample's particle
// shader draws one.
#define PARTICLE_DISC_FRAGMENT                                                                           \
    "#ifdef FRAGMENT\n"                                                                                  \
    "in mediump vec4 vColor;\n"                                                                          \
    "in highp vec2 vUV;\n"                                                                               \
    "out mediump vec4 fragColor;\n"                                                                      \
    "void main() {\n"                                                                                    \
    "    highp float r = length(vUV * 2.0 - 1.0);\n"                                                     \
    "    mediump float a = vColor.a * (1.0 - smoothstep(0.5, 1.0, r));\n"                                \
    "    fragColor = vec4(vColor.rgb * a, a);\n"                                                         \
    "}\n"                                                                                                \
    "#endif\n"
// The disc for vertices written on the CPU: world x and y into clip space.
constexpr const char* kProgram = "#version 300 es\n"
                                 "#ifdef VERTEX\n"
                                 "uniform highp vec4 _ClipFromWorld;\n"
                                 "in highp vec4 _glesVertex;\n"
                                 "in mediump vec4 _glesColor;\n"
                                 "in highp vec2 _glesMultiTexCoord0;\n"
                                 "out mediump vec4 vColor;\n"
                                 "out highp vec2 vUV;\n"
                                 "void main() {\n"
                                 "    vColor = _glesColor; vUV = _glesMultiTexCoord0;\n"
                                 "    gl_Position = vec4(_glesVertex.xy * _ClipFromWorld.xy + _ClipFromWorld.zw, 0.0, 1.0);\n"
                                 "}\n"
                                 "#endif\n"
                                 PARTICLE_DISC_FRAGMENT;

// The same disc drawn for mesh particles drawn instanced: each instance's world transform (3 x 4, by
// columns) and colour come from its record in the instance buffer, found at the instance index plus
// the base the draw sets; the mesh gives position and texture coordinate.
constexpr const char* kInstancedProgram =
    "#version 310 es\n"
    "#ifdef VERTEX\n"
    "uniform highp vec4 _ClipFromWorld;\n"
    "uniform highp float quarn_BaseInstanceID;\n"
    "struct ParticleInstance { highp float transform[12]; highp uint color; highp float frame; };\n"
    "layout(std430, binding = 0) readonly buffer quarn_ParticleInstanceData { ParticleInstance instances[]; };\n"
    "in highp vec4 _glesVertex;\n"
    "in highp vec2 _glesMultiTexCoord0;\n"
    "out mediump vec4 vColor;\n"
    "out highp vec2 vUV;\n"
    "void main() {\n"
    "    ParticleInstance p = instances[gl_InstanceID + int(quarn_BaseInstanceID)];\n"
    "    highp vec3 world = vec3(p.transform[0], p.transform[1], p.transform[2]) * _glesVertex.x +\n"
    "                       vec3(p.transform[3], p.transform[4], p.transform[5]) * _glesVertex.y +\n"
    "                       vec3(p.transform[6], p.transform[7], p.transform[8]) * _glesVertex.z +\n"
    "                       vec3(p.transform[9], p.transform[10], p.transform[11]);\n"
    "    vColor = unpackUnorm4x8(p.color); vUV = _glesMultiTexCoord0;\n"
    "    gl_Position = vec4(world.xy * _ClipFromWorld.xy + _ClipFromWorld.zw, 0.0, 1.0);\n"
    "}\n"
    "#endif\n"
    PARTICLE_DISC_FRAGMENT;
#undef PARTICLE_DISC_FRAGMENT

// The same vertices and indices drawn straight through GL into a target of the test's own.
std::vector<uint8_t> DrawReference(const std::vector<uint8_t>& vertices, uint32_t stride,
                                   const std::vector<uint16_t>& indices, uint32_t colorOffset, uint32_t uvOffset)
{
    RawTargetGLES target(kSize);
    const std::string vertexText = GlslStageText(kProgram, "VERTEX");
    const std::string fragmentText = GlslStageText(kProgram, "FRAGMENT");
    // Position and colour are named in this order because the pointers below use attributes 0 and
    // 1 for them. The texture coordinate's location is not passed in, so it is asked for after
    // linking.
    const GLuint program = LinkRawProgramGLES(vertexText.c_str(), fragmentText.c_str(), "_glesVertex", "_glesColor");
    EXPECT_NE(program, 0u);
    const GLint uv = glGetAttribLocation(program, "_glesMultiTexCoord0");
    EXPECT_GE(uv, 0);
    GLuint array = 0, vertexBuffer = 0, indexBuffer = 0;
    glGenVertexArrays(1, &array);
    glBindVertexArray(array);
    glGenBuffers(1, &vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size()), vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
    // Only x, y and z are supplied; GL fills the missing w with 1. The program ignores z and puts
    // every vertex at clip depth 0.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride), nullptr);
    // Normalized bytes, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, static_cast<GLsizei>(stride),
                          reinterpret_cast<const void*>(static_cast<uintptr_t>(colorOffset)));
    glVertexAttribPointer(static_cast<GLuint>(uv), 2, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                          reinterpret_cast<const void*>(static_cast<uintptr_t>(uvOffset)));
    for (GLuint attribute : {0u, 1u, static_cast<GLuint>(uv)})
        glEnableVertexAttribArray(attribute);

    target.Clear();
    glClearColor(kSky[0], kSky[1], kSky[2], kSky[3]);
    // Cleared while depth writes are still on: glClear obeys the depth mask, so turning the mask
    // off first would leave the depth buffer as it was.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program);
    glUniform4fv(glGetUniformLocation(program, "_ClipFromWorld"), 1, kClipFromWorld);
    // With an element buffer bound, the null pointer is an offset of zero into that buffer.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_SHORT, nullptr);
    std::vector<uint8_t> pixels = target.Read();

    // The context is shared with the device, so blending, the depth mask, the program and the
    // vertex array go back to GL's defaults before the objects are deleted.
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glUseProgram(0);
    glBindVertexArray(0);
    glDeleteBuffers(1, &vertexBuffer);
    glDeleteBuffers(1, &indexBuffer);
    glDeleteVertexArrays(1, &array);
    glDeleteProgram(program);
    return pixels;
}

// Counts pixels whose blue byte is not the sky's: 0.6 * 255 + 0.5 truncates to 153. A drawn pixel
// that happens to blend to 153 is missed, so the count is a lower bound on what was covered.
// Expects four bytes a pixel with blue third.
size_t CountSkyless(const std::vector<uint8_t>& pixels)
{
    size_t count = 0;
    for (size_t i = 0; i + 4 <= pixels.size(); i += 4)
        count += pixels[i + 2] != static_cast<uint8_t>(kSky[2] * 255.0f + 0.5f) ? 1 : 0;
    return count;
}
} // namespace ParticleDrawGLESTestsCpp

using namespace ParticleDrawGLESTestsCpp;

// Runs a real particle system against a real GL ES device. A test emits particles, schedules the
// renderer's geometry jobs, and calls DrawNode to get the frame; it then builds a second frame
// another way and compares the two. Scheduling must come before DrawNode, because the node draws
// what the job was given to write.
class ParticleDrawGLESTest : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        QUARN_REQUIRE_GLES_CONTEXT();
        StartGlslProgramTests();
        SetShaderPropertySheetLookup(&ShaderPropertyTestSheet::LookUp);
        GLESDeviceTest::SetUp();
        SetGfxDevice(device);
        // Set only once the device is current, so that TearDown, which gtest runs even when SetUp
        // stops early, does not take down particle objects that were never set up.
        m_Installed = true;
        m_Objects.SetUp();
    }
    void TearDown() override
    {
        if (m_Installed)
        {
            // Undone in the reverse order of use: the queue's nodes were prepared from the
            // renderer, so they go before the objects that own it, and the objects go while the
            // device is still the current one.
            m_Queue.reset();
            m_Objects.TearDown();
            SetGfxDevice(nullptr);
        }
        // Destroying the programs takes the device itself, so it has to happen before the base
        // class tears the device down. The pointer is null when SetUp stopped before making one.
        if (device != nullptr)
            m_Programs.DestroyAll(*device);
        GLESDeviceTest::TearDown();
        SetShaderPropertySheetLookup(nullptr);
        EndGlslProgramTests();
    }

    // Makes the program from its text and binds it with the clip transform as its one property.
    // Returns false when the program cannot be made or is not supported, which DrawNode turns into
    // a test failure.
    bool BindProgram(const char* text = kProgram)
    {
        GlslGpuProgramGLES* program = m_Programs.TryMake(text, "ParticleDraw");
        if (program == nullptr || !program->IsSupported())
            return false;
        ShaderPropertyTestSheet sheet;
        sheet.SetValues(ShaderValueKind::Vector, FastPropertyName::ToID("_ClipFromWorld"), kClipFromWorld, 1);
        // The parameters are read from the last record in m_Programs, which has to be the one
        // TryMake has just added.
        BindGlslTestProgram(*device, program, m_Programs.programs.back().record->params, sheet);
        return true;
    }
    // Premultiplied alpha over the sky, depth tested but not written, as transparent particles draw.
    void SetStates()
    {
        DepthStateDesc depth;
        depth.depthWrite = false;
        // Every vertex lands on clip depth 0, in front of the cleared depth of 1. As nothing
        // writes depth, overlapping particles all pass and blend in draw order, as they do in the
        // reference.
        depth.depthFunc = CompareFunction::LessEqual;
        device->SetDepthState(device->CreateDepthState(depth));
        BlendStateDesc blend;
        blend.renderTargets[0].srcBlend = blend.renderTargets[0].srcBlendAlpha = kBlendOne;
        blend.renderTargets[0].dstBlend = blend.renderTargets[0].dstBlendAlpha = kBlendOneMinusSrcAlpha;
        device->SetBlendState(device->CreateBlendState(blend));
        RasterStateDesc raster;
        // The reference never turns culling on, so front and back faces of a cube both blend
        // there; culling here would drop half of them.
        raster.cullMode = CullMode::Off;
        device->SetRasterState(device->CreateRasterState(raster));
    }

    // 100 particles on a 10 x 10 grid in front of the camera, in colours that vary over the grid.
    void Emit(int32_t count = kGrid * kGrid, float particleSize = 0.9f)
    {
        // At the default size of 0.9 the particles are wider than the 0.6 spacing, so neighbours
        // overlap and the frame also depends on the order in which they are blended.
        ParticleSystem& system = *m_Objects.System();
        system.EmitParticlesExternal(count);
        ParticleSystemParticles& particles = system.GetParticles();
        ASSERT_EQ(particles.Count(), static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i)
        {
            // Particle 37 is column 7, row 3: x = -2.7 + 4.2 = 1.5 and y = -2.7 + 1.8 = -0.9.
            // Counts that are not a multiple of ten leave the last row part filled.
            const int32_t column = i % kGrid, row = i / kGrid;
            particles.position[0][i] = -2.7f + 0.6f * static_cast<float>(column);
            particles.position[1][i] = -2.7f + 0.6f * static_cast<float>(row);
            particles.position[2][i] = -10.0f;
            // The channels the system keeps without 3D sizes and rotations.
            for (dynamic_array<float>* size : {&particles.startSize[0], &particles.currentSize[0]})
                if (size->size() == particles.Count())
                    (*size)[i] = particleSize;
            // Like the sizes above, rotation is written only if its array has an entry for each
            // particle; indexing an array the system does not keep would write past its end.
            if (particles.rotation[0].size() == particles.Count())
                particles.rotation[0][i] = 0.1f * static_cast<float>(i);
            // The ranges stay within a byte: red and blue reach 25 * 9 = 225 and alpha 120 + 13 *
            // 9 = 237. Varying alpha makes a wrong blend or a swapped particle show up in the
            // pixels.
            particles.color[i] = ColorRGBA32(static_cast<uint8_t>(25 * column), 200, static_cast<uint8_t>(25 * row),
                                             static_cast<uint8_t>(120 + 13 * (i % 10)));
        }
    }

    // The renderer's node, prepared as a camera prepares its queue, drawn into the device's target.
    void DrawNode(ParticleSystemRenderer& renderer, std::vector<uint8_t>& drawn, const char* program = kProgram)
    {
        // Culling results made by hand: one scene node holding the renderer, and one visible list
        // naming index 0, so the queue gets exactly one node without a camera or a culling pass.
        SceneNode scene;
        scene.renderer = &renderer;
        AABB bounds;
        int32_t visibleIndex = 0;
        CullResults results;
        results.AllocateLists(1);
        results.cullLists[0] = RendererCullList{&bounds, &scene, 1};
        results.AllocateVisibleList(0, 1);
        results.output.visible[0].indices[0] = visibleIndex;
        results.output.visible[0].size = 1;
        results.lodData.push_back(LODDataRecord{nullptr, nullptr, 0});
        // Taken after the push, since growing the array may move its storage.
        results.parameters.lodData = results.lodData.data();
        results.parameters.lodDataCount = 1;
        // Kept in a member rather than a local because the ribbon test draws another slot of the
        // same node after this returns.
        m_Queue = std::make_unique<RenderNodeQueue>(kMemRenderer);
        PrepareRenderNodeQueue(results, kPrepareComputeProbes, *m_Queue);
        // A fatal assertion in a helper leaves only the helper, so callers wrap DrawNode in
        // ASSERT_NO_FATAL_FAILURE to stop before they compare an empty frame.
        ASSERT_EQ(m_Queue->GetNodeCount(), 1u);

        device->InvalidateState();
        ASSERT_TRUE(BindProgram(program));
        Target(MakeColor(kSize, kSize, 8), MakeDepth(kSize, kSize));
        device->SetViewport(RectInt{0, 0, kSize, kSize});
        SetStates();
        device->Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(kSky[0], kSky[1], kSky[2], kSky[3]), 1.0f, 0);
        const RenderNode& node = m_Queue->GetNode(0);
        // The last argument is the material slot: 0 draws the particles, and the ribbon test
        // passes 1 for the trail. The program, target and states have to be set before the call.
        node.drawCallback(*m_Queue, 0, 0, 0);
        drawn = Read(0, 0, kSize, kSize);
    }

    // The test's particle fixture, without being a gtest fixture itself.
    struct Objects : ParticleSystemObjectTest
    {
        // These overrides make the fixture's set-up and tear-down callable from the outer class.
        // TestBody is pure virtual in gtest, so it needs a body before the struct can be a member.
        void SetUp() override { ParticleSystemObjectTest::SetUp(); }
        void TearDown() override { ParticleSystemObjectTest::TearDown(); }
        void TestBody() override {}
        ParticleSystem* System() const { return m_System; }
        GameObject* Object() const { return m_Object; }
    };

    Objects m_Objects;
    bool m_Installed = false;
    GlslTestPrograms m_Programs;
    std::unique_ptr<RenderNodeQueue> m_Queue;
};

// Compares the billboards the job wrote into the device's buffers with the same job code's output
// in plain memory, so a difference points to the buffers, the layout or the node's draw rather
// than to the vertex maths.
TEST_F(ParticleDrawGLESTest, HundredBillboardsMatchTheSameVerticesDrawnStraightThroughGL)
{
    Emit();
    ParticleSystem& system = *m_Objects.System();
    ParticleSystemRenderer& renderer = *m_Objects.Object()->QueryComponent<ParticleSystemRenderer>();
    BaseRenderer* const visible[] = {&renderer};
    ParticleSystemGeometryJob::ScheduleGeometryJobs(visible, 1, ParticleTestView());
    // A slot shows that a job was scheduled; without one the node would have no geometry to draw
    // and the comparison below would fail with no clear cause.
    ASSERT_NE(renderer.GetRenderData().jobSlot, kNoGeometryJob);

    std::vector<uint8_t> drawn;
    ASSERT_NO_FATAL_FAILURE(DrawNode(renderer, drawn));

    // The same vertices into plain memory by the same job code.
    ParticleGeometryJobData job;
    FillParticleGeometrySnapshot(job, &system);
    renderer.SetupJobParameters(system, ParticleTestView(), system.GetParticles(), job, false);
    const uint32_t stride = renderer.GetVertexStride();
    // Rounds the particle count up to whole groups of four: 100 stays 100, while 101 would give
    // 104. The extra quads are room for the writer and are cut off before the reference is drawn.
    const uint32_t quads = (kGrid * kGrid + 3) / 4 * 4;
    std::vector<uint8_t> vertices(static_cast<size_t>(quads) * 4 * stride, 0);
    // No index pointer is given, because billboards are drawn with the shared quad indices,
    // written separately below.
    ParticleSystemGeometryJob::GenerateGeometry(job, vertices.data(), nullptr);
    ParticleSystemGeometryJob::ReleaseJobData(job);
    const ParticleVertexChannels& channels = renderer.GetVertexChannels();
    ASSERT_EQ(channels.components[ParticleVertexChannels::kColor], 4);
    ASSERT_NE(channels.components[ParticleVertexChannels::kTexCoord0], 0);
    // Position, normal, colour, then the texture coordinates, as the writers put them.
    const uint32_t colorOffset = 12u + 4u * channels.components[ParticleVertexChannels::kNormal];
    const uint32_t uvOffset = colorOffset + 4u;
    // Six indices a quad, 600 in all, reaching vertex 399, well within 16 bits.
    std::vector<uint16_t> indices(kGrid * kGrid * 6u);
    WriteSharedQuadIndices(indices.data(), kGrid * kGrid);
    const std::vector<uint8_t> reference =
        DrawReference(std::vector<uint8_t>(vertices.begin(), vertices.begin() + kGrid * kGrid * 4 * stride), stride,
                      indices, colorOffset, uvOffset);

    ASSERT_EQ(drawn.size(), reference.size());
    // Two empty frames would agree perfectly, so the reference must first show something: more
    // than 65536 / 4 = 16384 pixels changed from the sky.
    EXPECT_GT(CountSkyless(reference), static_cast<size_t>(kSize * kSize / 4)) << "the billboards cover the frame";
    const size_t far = RawMeshSceneGLES::CountFarPixels(drawn, reference, 4);
    EXPECT_TRUE(RawMeshSceneGLES::FramesAgree(far, drawn.size() / 4)) << far << " pixels differ by more than 2";
}

// The mesh path differs from the billboards in that the job writes indices as well as vertices, so
// both buffers are checked through the picture.
TEST_F(ParticleDrawGLESTest, FiftyCubeParticlesMatchTheSameVerticesDrawnStraightThroughGL)
{
    using namespace ParticleMeshTestSupport;
    const MeshSource cube = CubeSource();
    Mesh* mesh = Object::Produce<Mesh>();
    mesh->Reset();
    mesh->SetVertices(cube.positions.data(), cube.positions.size());
    mesh->SetNormals(cube.normals.data(), cube.normals.size());
    // The coordinates are passed as a plain float pointer with two components each, so the array
    // is read as tightly packed x, y pairs.
    mesh->SetUv(0, &cube.uv0[0].x, 2, cube.uv0.size());
    mesh->SetSubMeshCount(1);
    mesh->SetIndices(cube.indices.data(), cube.indices.size(), 0, MeshTopology::Triangles);
    ParticleSystem& system = *m_Objects.System();
    ParticleSystemRenderer& renderer = *m_Objects.Object()->QueryComponent<ParticleSystemRenderer>();
    renderer.SetRenderMode(ParticleRenderMode::Mesh);
    renderer.SetMeshReference(0, PPtr<Mesh>(mesh));
    constexpr int32_t kCubes = 50;
    Emit(kCubes, 0.5f);
    BaseRenderer* const visible[] = {&renderer};
    ParticleSystemGeometryJob::ScheduleGeometryJobs(visible, 1, ParticleTestView());
    ASSERT_NE(renderer.GetRenderData().jobSlot, kNoGeometryJob);
    // A cube has 6 faces of 2 triangles, so 36 indices, and 50 cubes give 1800.
    ASSERT_EQ(renderer.GetRenderData().meshIndexCount, kCubes * 36);
    std::vector<uint8_t> drawn;
    ASSERT_NO_FATAL_FAILURE(DrawNode(renderer, drawn));

    // The same copies into plain memory by the same job code.
    ParticleGeometryJobData job;
    FillParticleGeometrySnapshot(job, &system);
    renderer.SetupJobParameters(system, ParticleTestView(), system.GetParticles(), job, false);
    // Has to follow SetupJobParameters and come before the buffers are sized, since the vertex and
    // index totals below are read from the mesh table.
    ASSERT_TRUE(renderer.PrepareMeshJobData(job));
    const uint32_t stride = renderer.GetVertexStride();
    std::vector<uint8_t> vertices(static_cast<size_t>(job.meshTable.vertexTotal) * stride, 0);
    std::vector<uint16_t> indices(job.meshTable.indexTotal, 0);
    // The reference is drawn with 16-bit indices from a uint16_t array, so the table must have
    // chosen format 0 before the job writes through the untyped pointer.
    ASSERT_EQ(job.meshTable.indexFormat, 0);
    ParticleSystemGeometryJob::GenerateGeometry(job, vertices.data(), indices.data());
    ParticleSystemGeometryJob::ReleaseJobData(job);
    const ParticleVertexChannels& channels = renderer.GetVertexChannels();
    ASSERT_EQ(channels.components[ParticleVertexChannels::kColor], 4);
    ASSERT_NE(channels.components[ParticleVertexChannels::kTexCoord0], 0);
    const uint32_t colorOffset = 12u + 4u * channels.components[ParticleVertexChannels::kNormal];
    const std::vector<uint8_t> reference = DrawReference(vertices, stride, indices, colorOffset, colorOffset + 4u);
    // The test owns the mesh and destroys it only when both the node's draw and the copies in
    // plain memory are done with it.
    DestroySingleObject(mesh);

    ASSERT_EQ(drawn.size(), reference.size());
    EXPECT_GT(CountSkyless(reference), static_cast<size_t>(kSize * kSize / 20)) << "the cubes show";
    const size_t far = RawMeshSceneGLES::CountFarPixels(drawn, reference, 4);
    EXPECT_TRUE(RawMeshSceneGLES::FramesAgree(far, drawn.size() / 4)) << far << " pixels differ by more than 2";
}

// Draws one system twice, as copied vertices and as instances, and compares the two device frames.
// Neither side goes through DrawReference, so this checks that the two paths agree with each
// other; the test above ties the copies to plain GL.
TEST_F(ParticleDrawGLESTest, FiftyInstancedCubeParticlesMatchTheSameSystemDrawnWithoutInstancing)
{
    using namespace ParticleMeshTestSupport;
    using namespace ParticleInstancingTestSupport;
    // Storage buffers in vertex shaders need the ES 3.1 level: the device made again at the context's
    // highest.
    SetGfxDevice(nullptr);
    ASSERT_NE(Remake(6), nullptr);
    // The remade device has to be made current again, as the previous one was withdrawn before it
    // was replaced.
    SetGfxDevice(device);
    const GraphicsCaps& caps = GetGraphicsCaps();
    ASSERT_NE(caps.m_ShaderCaps & kShaderCapsInstancing, 0u);
    ASSERT_TRUE(caps.m_HasComputeShaders);
    // Two cubes of the same shape: with both, each particle's seed picks one, and the second mesh's
    // instances start after the first's in the instance buffer.
    const MeshSource cube = CubeSource();
    Mesh* meshes[2] = {};
    // Iterates by reference to the pointer, so each new mesh is stored in the array for the loops
    // below and for the clean-up.
    for (Mesh*& mesh : meshes)
    {
        mesh = Object::Produce<Mesh>();
        mesh->Reset();
        mesh->SetVertices(cube.positions.data(), cube.positions.size());
        mesh->SetNormals(cube.normals.data(), cube.normals.size());
        mesh->SetUv(0, &cube.uv0[0].x, 2, cube.uv0.size());
        mesh->SetSubMeshCount(1);
        mesh->SetIndices(cube.indices.data(), cube.indices.size(), 0, MeshTopology::Triangles);
    }
    Shader* shader = MakeProceduralInstancingShader();
    ASSERT_TRUE(OffersProceduralInstancing(*shader));
    Material* material = Material::CreateMaterial("Instanced particles", shader);
    ParticleSystemRenderer& renderer = *m_Objects.Object()->QueryComponent<ParticleSystemRenderer>();
    renderer.SetMaterial(PPtr<Material>(material), 0);
    renderer.SetRenderMode(ParticleRenderMode::Mesh);
    constexpr int32_t kCubes = 50;
    Emit(kCubes, 0.5f);
    BaseRenderer* const visible[] = {&renderer};

    // The particles are emitted once, before the loop, so both passes draw the same system. The
    // second pass keeps the first mesh in slot 0 and adds another in slot 1.
    for (int32_t meshCount : {1, 2})
    {
        SCOPED_TRACE(meshCount);
        for (int32_t k = 0; k < meshCount; ++k)
            renderer.SetMeshReference(k, PPtr<Mesh>(meshes[k]));
        renderer.UpdateCachedMeshes();
        // The same system and frame: first its copies written into the view's buffers, then instanced.
        renderer.SetEnableGPUInstancing(false);
        ParticleSystemGeometryJob::ScheduleGeometryJobs(visible, 1, ParticleTestView());
        ASSERT_FALSE(renderer.GetRenderData().instanced);
        // The total does not depend on how the particles are shared out, because both meshes have
        // 36 indices: 1800 either way.
        ASSERT_EQ(renderer.GetRenderData().meshIndexCount, kCubes * 36);
        std::vector<uint8_t> copies;
        ASSERT_NO_FATAL_FAILURE(DrawNode(renderer, copies));

        renderer.SetEnableGPUInstancing(true);
        // Scheduled again after the switch, since the render data still describes the copies until
        // new jobs are set up.
        ParticleSystemGeometryJob::ScheduleGeometryJobs(visible, 1, ParticleTestView());
        const ParticleRenderData& data = renderer.GetRenderData();
        ASSERT_TRUE(data.instanced);
        ASSERT_NE(data.instanceJobSlot, kNoGeometryJob);
        // If the seeds gave one mesh no particles, the second pass would not test the base
        // instance offset at all.
        for (int32_t k = 0; k < meshCount; ++k)
            ASSERT_GT(data.meshDraws[k].instanceCount, 0) << "every mesh draws some cubes";
        // Read just before DrawNode so that the difference is that frame's draws alone: 1 in the
        // first pass and 2 in the second, however many cubes there are.
        const uint32_t drawsBefore = device->GetStats().drawCalls;
        std::vector<uint8_t> instanced;
        ASSERT_NO_FATAL_FAILURE(DrawNode(renderer, instanced, kInstancedProgram));
        EXPECT_EQ(device->GetStats().drawCalls - drawsBefore, static_cast<uint32_t>(meshCount))
            << "one instanced draw per mesh";
        // Drops the node prepared for this pass before the next one changes the renderer's meshes.
        m_Queue.reset();

        ASSERT_EQ(instanced.size(), copies.size());
        EXPECT_GT(CountSkyless(copies), static_cast<size_t>(kSize * kSize / 20)) << "the cubes show";
        const size_t far = RawMeshSceneGLES::CountFarPixels(instanced, copies, 4);
        EXPECT_TRUE(RawMeshSceneGLES::FramesAgree(far, instanced.size() / 4)) << far << " pixels differ by more than 2";
    }
    // The renderer lets go of the meshes before they are destroyed, as it lives on until TearDown.
    for (int32_t k = 0; k < 2; ++k)
        renderer.SetMeshReference(k, PPtr<Mesh>());
    DestroySingleObject(material);
    DestroySingleObject(shader);
    for (Mesh* mesh : meshes)
        DestroySingleObject(mesh);
}

// Checks the trail geometry, which has its own job, vertex layout and material slot, apart from
// the particles it runs through.
TEST_F(ParticleDrawGLESTest, ARibbonStripMatchesTheSameVerticesDrawnStraightThroughGL)
{
    ParticleSystem& system = *m_Objects.System();
    TrailModule& trails = system.GetModules().trailModule;
    trails.SetEnabled(true);
    trails.mode = static_cast<int32_t>(TrailMode::Ribbon);
    trails.widthOverTrail.Reset(MinMaxCurveState::Constant, 0.6f);
    constexpr int32_t kPoints = 12;
    Emit(kPoints);
    // A wave across the frame, oldest on the left: the ribbon joins the particles in age order.
    ParticleSystemParticles& particles = system.GetParticles();
    // Replaces the grid positions from Emit. x runs from -2.75 to 2.75 and age falls from 90 to
    // 35, so age order and left-to-right order are the same and the strip never doubles back.
    for (int32_t i = 0; i < kPoints; ++i)
    {
        particles.position[0][i] = -2.75f + 0.5f * static_cast<float>(i);
        particles.position[1][i] = 1.2f * std::sin(0.7f * static_cast<float>(i));
        particles.age[i] = 90.0f - 5.0f * static_cast<float>(i);
        particles.color[i].a = 255;
    }
    ParticleSystemRenderer& renderer = *m_Objects.Object()->QueryComponent<ParticleSystemRenderer>();
    BaseRenderer* const visible[] = {&renderer};
    ParticleSystemGeometryJob::ScheduleGeometryJobs(visible, 1, ParticleTestView());
    const ParticleRenderData& data = renderer.GetRenderData();
    ASSERT_NE(data.trailJobSlot, kNoGeometryJob);
    // 26 vertices: a pair for each of the 12 points and one further pair for the single ribbon.
    ASSERT_EQ(data.trailVertexCount, 2 * 1 + 2 * kPoints);
    // Without normals the colour follows the 12-byte position directly, which is what the fixed
    // offsets 12 and 16 passed to DrawReference rely on.
    EXPECT_FALSE(data.trailHasNormals);

    // The node prepared and its particle slot drawn, then the frame cleared and the trail slot (material
    // slot 1) drawn alone.
    std::vector<uint8_t> drawn;
    ASSERT_NO_FATAL_FAILURE(DrawNode(renderer, drawn));
    // DrawNode leaves its target, program and states bound, so clearing is enough to remove the
    // billboards before the trail is drawn alone.
    device->Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(kSky[0], kSky[1], kSky[2], kSky[3]), 1.0f, 0);
    m_Queue->GetNode(0).drawCallback(*m_Queue, 0, 0, 1);
    drawn = Read(0, 0, kSize, kSize);

    // The same strip into plain memory, drawn as its triangles.
    ParticleGeometryJobData job;
    FillParticleGeometrySnapshot(job, &system);
    renderer.SetupJobParameters(system, ParticleTestView(), system.GetParticles(), job, false);
    ParticleTrailJobData trail;
    ParticleSystemGeometryJob::SetupTrailJob(trail, &system, &renderer, job, false);
    // The particle job can be released here because the trail carries a snapshot of its own, which
    // must last until GenerateTrailGeometry has run and is released after it.
    ParticleSystemGeometryJob::ReleaseJobData(job);
    std::vector<uint8_t> vertices(static_cast<size_t>(trail.vertexCount) * kLineVertexStride, 0);
    ASSERT_EQ(ParticleSystemGeometryJob::GenerateTrailGeometry(trail, vertices.data()), trail.vertexCount);
    trail.snapshot.Release();
    std::vector<uint16_t> indices;
    // Turns the strip into a triangle list: 0 1 2, then 1 2 3, and so on, giving 24 triangles for
    // 26 vertices. Every second triangle has the opposite winding, which does not matter as
    // nothing is culled. Fewer than three vertices give no triangle.
    for (uint16_t k = 0; k + 2u < trail.vertexCount; ++k)
        for (uint16_t corner : {k, static_cast<uint16_t>(k + 1), static_cast<uint16_t>(k + 2)})
            indices.push_back(corner);
    const std::vector<uint8_t> reference = DrawReference(vertices, kLineVertexStride, indices, 12u, 16u);

    ASSERT_EQ(drawn.size(), reference.size());
    EXPECT_GT(CountSkyless(reference), static_cast<size_t>(kSize * kSize / 50)) << "the ribbon shows";
    const size_t far = RawMeshSceneGLES::CountFarPixels(drawn, reference, 4);
    EXPECT_TRUE(RawMeshSceneGLES::FramesAgree(far, drawn.size() / 4)) << far << " pixels differ by more than 2";
}
