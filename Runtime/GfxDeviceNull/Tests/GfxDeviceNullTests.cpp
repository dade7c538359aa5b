// The common layer of the graphics device on the null device, and what the null device itself keeps.
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"

#include "Runtime/GfxDevice/BatchGeometry.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceNull/NullDynamicVBO.h"
#include "Runtime/Graphics/Image/ImageRowJob.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace GfxDeviceNullTests
{
// The cast checks nothing, so the buffer must come from a null device.
const GfxDeviceNull::Buffer& BytesOf(const GfxBuffer* buffer)
{
    return *static_cast<const GfxDeviceNull::Buffer*>(buffer);
}

// Counts the buffers it makes: a freed buffer's memory may hold the next one, so an address says
// nothing about whether a buffer was made again.
class CountingNullDevice : public GfxDeviceNull
{
public:
    // Also counts the buffers the device makes for itself, such as the quad index and default
    // vertex buffers, as those reach this override through the virtual call.
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) override
    {
        ++createdBuffers;
        return GfxDeviceNull::CreateBuffer(desc);
    }
    int createdBuffers = 0;
};

// Every test starts from the null capabilities, as a started device leaves them.
class NullDeviceTest : public testing::Test
{
protected:
    // The start also makes the default vertex buffers and the back-buffer surfaces, which several
    // tests take as their starting point.
    void SetUp() override { device.Start(); }
    // The capabilities are global and some tests change them, so they are reset here to keep one
    // test's flags out of the next.
    void TearDown() override { GetGraphicsCaps().Reset(); }
    CountingNullDevice device;
};

// The limit is the 16-bit index range: 16384 quads have 65536 vertices, so the highest index is
// 65535. One quad more needs index 65539 and therefore 32-bit indices; without them there is no
// buffer to give.
TEST_F(NullDeviceTest, HandsOutQuadIndexBuffersBy16And32BitIndicesAndReusesTheLargerForFewer)
{
    struct Case
    {
        const char* name;
        uint32_t quads;
        bool has32BitIndices;
        bool expectBuffer;
        bool expect16Bit;
        // The 16-bit buffer has one size for every request it serves, so even 1 quad gets all
        // 16384 * 6 * 2 = 196608 bytes.
        uint32_t expectedBytes;
    };
    const Case cases[] = {
        {"16384 quads", 16384, true, true, true, 16384 * 6 * 2},
        {"16384 quads without 32-bit indices", 16384, false, true, true, 16384 * 6 * 2},
        {"16385 quads", 16385, true, true, false, 16385 * 6 * 4},
        {"16385 quads without 32-bit indices", 16385, false, false, false, 0},
        {"1 quad", 1, true, true, true, 16384 * 6 * 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GetGraphicsCaps().m_Has32BitIndexBuffer = c.has32BitIndices;
        GfxBuffer* buffer = device.GetQuadIndexBuffer(c.quads);
        ASSERT_EQ(buffer != nullptr, c.expectBuffer);
        if (buffer == nullptr)
            continue;
        EXPECT_EQ(buffer->GetSize(), c.expectedBytes);
        EXPECT_EQ(buffer->GetDesc().stride, c.expect16Bit ? 2u : 4u);
        // Quad q is 4q, 4q+1, 4q+2, 4q, 4q+2, 4q+3; the last quad of the 16-bit buffer uses index 65535.
        const uint8_t* bytes = BytesOf(buffer).GetBytes().data();
        // The last quad of the buffer, not of the request: for 1 quad the 16-bit buffer still ends
        // at quad 16383, whose indices start at 65532. For 16385 quads the last is 16384, starting
        // at 65536, which 16 bits can't hold.
        const uint32_t last = c.expect16Bit ? 16383u : c.quads - 1;
        uint32_t indices[6];
        for (int i = 0; i < 6; ++i)
        {
            if (c.expect16Bit)
            {
                uint16_t value;
                memcpy(&value, bytes + (static_cast<size_t>(last) * 6 + i) * 2, 2);
                indices[i] = value;
            }
            else
                memcpy(&indices[i], bytes + (static_cast<size_t>(last) * 6 + i) * 4, 4);
        }
        const uint32_t base = last * 4;
        EXPECT_EQ(indices[0], base);
        EXPECT_EQ(indices[2], base + 2);
        EXPECT_EQ(indices[3], base);
        EXPECT_EQ(indices[5], base + 3);
    }
    // Set here so that the checks below don't depend on which table row ran last.
    GetGraphicsCaps().m_Has32BitIndexBuffer = true;
    GfxBuffer* large = device.GetQuadIndexBuffer(20000);
    EXPECT_EQ(device.GetQuadIndexBuffer(16500), large);   // fewer: the larger buffer serves
    EXPECT_EQ(device.GetQuadIndexBuffer(20000), large);
    GfxBuffer* larger = device.GetQuadIndexBuffer(20001); // more: a new one replaces it
    // The 32-bit buffer is sized to the request without rounding up: 20001 * 24 = 480024 bytes.
    EXPECT_EQ(larger->GetSize(), 20001u * 6 * 4);
    // 16385 is the smallest count that goes to the 32-bit buffer, and the larger one serves it
    // too.
    EXPECT_EQ(device.GetQuadIndexBuffer(16385), larger);
}

TEST_F(NullDeviceTest, GrowsTheDefaultVertexBufferToThePowerOfTwoAboveAndNotAgain)
{
    struct Case
    {
        int32_t kind;
        uint32_t vertices;
        // Kind 0 takes 20 bytes a vertex and kind 1 takes 28. Three vertices round up to 4, giving
        // 80 and 112 bytes; five round up to 8, giving 160.
        uint32_t expectedBytes;
        bool recreated;
    };
    // The start made both kinds for one vertex.
    const Case cases[] = {{0, 1, 20, false}, {0, 3, 80, true}, {0, 4, 80, false}, {0, 2, 80, false},
                          {0, 5, 160, true}, {1, 0, 28, false}, {1, 3, 112, true}, {1, 4, 112, false}};
    // Asking for 0 vertices hands out the present buffer without growing it, which gives the
    // pointers that the first rows are compared with.
    GfxBuffer* previous[2] = {device.GetDefaultVertexBuffer(0, 0), device.GetDefaultVertexBuffer(1, 0)};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", " << c.vertices << " vertices");
        const size_t before = device.GetLiveBufferCount();
        const int created = device.createdBuffers;
        GfxBuffer* buffer = device.GetDefaultVertexBuffer(c.kind, c.vertices);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->GetSize(), c.expectedBytes);
        // The creation count tells a new buffer from a kept one; the pointer is compared only for
        // a kept one, as a new buffer may land at the old address.
        EXPECT_EQ(device.createdBuffers - created, c.recreated ? 1 : 0);
        if (!c.recreated)
            EXPECT_EQ(buffer, previous[c.kind]);
        EXPECT_EQ(device.GetLiveBufferCount(), before); // the old one was released
        // Zero channels with an opaque white colour after the position.
        const uint8_t* bytes = BytesOf(buffer).GetBytes().data();
        EXPECT_EQ(bytes[0], 0);
        EXPECT_EQ(bytes[12], 0xFF);
        EXPECT_EQ(bytes[15], 0xFF);
        EXPECT_EQ(bytes[16], 0);
        // The rows build on each other: each request meets the buffer that the earlier rows of its
        // kind left, so their order matters.
        previous[c.kind] = buffer;
    }
    // Fixed default buffers are handed out as they are.
    GetGraphicsCaps().m_HasFixedDefaultVertexBuffers = true;
    // The buffer holds 8 vertices by now, and with the flag set even a request for 1000 doesn't
    // grow it.
    EXPECT_EQ(device.GetDefaultVertexBuffer(0, 1000), previous[0]);
    // A kind past the two known ones gives null.
    EXPECT_EQ(device.GetDefaultVertexBuffer(2, 1), nullptr);
}

// The callbacks receive only the device and the thread flag, so they record their calls in this
// global, which has to be cleared before each check.
std::vector<std::string> s_Calls;
void CallbackA(GfxDevice&, bool onRenderThread)
{
    s_Calls.push_back(onRenderThread ? "A(true)" : "A(false)");
}
void CallbackB(GfxDevice&, bool onRenderThread)
{
    s_Calls.push_back(onRenderThread ? "B(true)" : "B(false)");
}

TEST_F(NullDeviceTest, FlushesEachPendingCallbackFirstOffThenOnTheRenderThreadInRegistrationOrder)
{
    s_Calls.clear();
    device.AddPendingCallback(&CallbackA);
    device.AddPendingCallback(&CallbackB);
    device.FlushPendingCallbacks();
    // Both calls of A come before the first of B; the flush doesn't make one pass over all
    // callbacks for each thread flag.
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"A(false)", "A(true)", "B(false)", "B(true)"}));
    // They stay: the next flush runs them again.
    s_Calls.clear();
    device.FlushPendingCallbacks();
    EXPECT_EQ(s_Calls.size(), 4u);
    // RunOnRenderThread on a device without a worker: once, on the render thread.
    s_Calls.clear();
    device.RunOnRenderThread(&CallbackB);
    // The pending A and B stay out of this: only the callback passed in runs, and without the call
    // off the render thread.
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"B(true)"}));
}

// One mesh of vertexCount positions (x = index, y = 1, z = 0) with a 2-float texture coordinate.
struct TestMesh
{
    std::vector<float> vertices; // 5 floats a vertex
    std::vector<uint16_t> indices;
};

TestMesh MakeMesh(uint32_t vertexCount, std::vector<uint16_t> indices)
{
    TestMesh mesh;
    // The index goes into both x and the last texture coordinate, so a vertex that is misplaced or
    // copied from the wrong source shows in the output.
    for (uint32_t v = 0; v < vertexCount; ++v)
        mesh.vertices.insert(mesh.vertices.end(), {static_cast<float>(v), 1.0f, 0.0f, 0.5f, static_cast<float>(v)});
    mesh.indices = std::move(indices);
    return mesh;
}

constexpr uint64_t kLayout = PackBatchSourceLayout(20, 20, 8, 12);
// Five floats: 12 bytes of position and 8 of texture coordinate.
constexpr uint32_t kStride = 20;

TEST_F(NullDeviceTest, CountsADynamicBatchsPrimitivesByItsTopology)
{
    struct Case
    {
        const char* name;
        GfxPrimitiveType topology;
        uint32_t vertices;
        std::vector<uint16_t> indices;
        uint32_t meshes;
        // Worked counts: 3 meshes of one quad give 3 * 2 = 6 triangles, a line strip of 3 indices
        // gives 2 lines, and a triangle strip of 4 gives 2 triangles. A line strip of one index
        // gives 0 and must not wrap below zero.
        uint32_t primitives;
    };
    const Case cases[] = {
        {"triangles", GfxPrimitiveType::Triangles, 3, {0, 1, 2}, 2, 2},
        {"quads", GfxPrimitiveType::Quads, 4, {0, 1, 2, 3}, 3, 6},
        {"lines", GfxPrimitiveType::Lines, 2, {0, 1}, 2, 2},
        {"line strip of one index", GfxPrimitiveType::LineStrip, 1, {0}, 1, 0},
        {"line strip of three", GfxPrimitiveType::LineStrip, 3, {0, 1, 2}, 1, 2},
        {"points", GfxPrimitiveType::Points, 2, {0, 1}, 2, 4},
        {"strip of four", GfxPrimitiveType::TriangleStrip, 4, {0, 1, 2, 3}, 1, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const TestMesh mesh = MakeMesh(c.vertices, c.indices);
        // The counts expected are those of one row, so the statistics start afresh for each.
        device.BeginStats();
        // The room is asked for once, for all meshes together, since the whole batch goes into a
        // single chunk.
        device.BeginDynamicBatch(0, 0, kStride, nullptr, c.vertices * c.meshes, c.indices.size() * c.meshes,
                                 c.topology);
        for (uint32_t m = 0; m < c.meshes; ++m)
            device.DynamicBatchMesh(Matrix4x4f(), mesh.vertices.data(), 0, c.vertices, mesh.indices.data(),
                                    static_cast<uint32_t>(mesh.indices.size()), kLayout, 0);
        device.EndDynamicBatch(0);
        const GfxDeviceStats& stats = device.GetStats();
        EXPECT_EQ(stats.batches, 1u);
        EXPECT_EQ(stats.batchedDrawCalls, c.meshes);
        EXPECT_EQ(stats.vertices, c.vertices * c.meshes);
        EXPECT_EQ(stats.primitives, c.primitives);
        // However many meshes went in, the chunk is drawn once; batchedDrawCalls keeps the number
        // of meshes.
        EXPECT_EQ(stats.drawCalls, 1u);
    }
}

TEST_F(NullDeviceTest, WritesABatchsMeshesTransformedAndRebasedIntoTheDynamicBuffer)
{
    const TestMesh quad = MakeMesh(4, {0, 1, 2, 3});
    Matrix4x4f move;
    move.SetTranslate(Vector3f(10.0f, 0.0f, 0.0f));
    // Room is asked for in source indices, 4 for each quad, although each quad is written as 6.
    device.BeginDynamicBatch(0, 0, kStride, nullptr, 8, 8, GfxPrimitiveType::Quads);
    device.DynamicBatchMesh(Matrix4x4f(), quad.vertices.data(), 0, 4, quad.indices.data(), 4, kLayout, 0);
    device.DynamicBatchMesh(move, quad.vertices.data(), 0, 4, quad.indices.data(), 4, kLayout, 0);
    device.EndDynamicBatch(0);
    // The chunk's bytes can still be read after the draw, because the null buffer keeps its arrays
    // until a later chunk overwrites them.
    const NullDynamicVBO& vbo = *static_cast<NullDynamicVBO*>(device.GetDynamicVBO());
    EXPECT_EQ(vbo.GetLastChunk().indexCount, 12u); // quads drawn as triangles
    EXPECT_EQ(vbo.GetLastChunk().vertexCount, 8u);
    // Quad 0, 1, 2, 3 becomes triangles 0, 1, 2 and 0, 2, 3. The second mesh is shifted by the 4
    // vertices before it, giving 4, 5, 6 and 4, 6, 7.
    const uint16_t expected[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    EXPECT_EQ(memcmp(vbo.GetIndices(), expected, sizeof(expected)), 0);
    float second[5];
    memcpy(second, vbo.GetVertexBytes() + 5 * kStride, sizeof(second)); // mesh 2, vertex 1
    // Vertex 1 has x = 1, and the matrix moves it by 10.
    EXPECT_EQ(second[0], 11.0f);
    EXPECT_EQ(second[1], 1.0f);
    EXPECT_EQ(second[3], 0.5f); // texture coordinates copied
    EXPECT_EQ(second[4], 1.0f);
    // Without a granted chunk the meshes are ignored and nothing draws.
    device.BeginStats();
    // NullDynamicVBO refuses a chunk of 0 vertices, so this batch has no memory to write to; the
    // calls that follow must cope with that.
    device.BeginDynamicBatch(0, 0, kStride, nullptr, 0, 0, GfxPrimitiveType::Triangles);
    device.DynamicBatchMesh(Matrix4x4f(), quad.vertices.data(), 0, 4, quad.indices.data(), 3, kLayout, 0);
    device.EndDynamicBatch(0);
    EXPECT_EQ(device.GetStats().batches, 0u);
    EXPECT_EQ(device.GetStats().drawCalls, 0u);
}

TEST_F(NullDeviceTest, WritesEachMeshInItsOwnLayoutWhenLayoutOrFlagsChangeMidBatch)
{
    using namespace BatchTransformFlags;
    const TestMesh triangle = MakeMesh(3, {0, 1, 2});
    // The same positions without texture coordinates: a filled first set makes them the batch's 20 bytes.
    const float positions[9] = {0, 1, 0, 1, 1, 0, 2, 1, 0};
    // Twelve bytes a vertex, position only. With kFillTexCoord0 the 8 missing bytes are written as
    // zeros, which brings the vertex to the batch's stride of 20.
    const uint64_t positionsLayout = PackBatchSourceLayout(12, 0, 0, 0);
    struct Mesh
    {
        const void* vertices;
        uint64_t layout;
        uint32_t flags;
        float x; // the matrix's translation
    };
    // Each row has its own translation, so the x values in the output tell which mesh wrote them.
    // The refused row's 30 must not turn up. Its normal would add 12 bytes to the 20, and such
    // vertices don't fit a batch whose stride was fixed at the start.
    const Mesh meshes[] = {
        {triangle.vertices.data(), kLayout, 0, 10.0f},
        {positions, positionsLayout, kFillTexCoord0, 20.0f},
        {triangle.vertices.data(), kLayout, kOutputNormal, 30.0f}, // 32 bytes a vertex: refused
        {triangle.vertices.data(), kLayout, 0, 40.0f},             // back to the first layout
    };
    device.BeginStats();
    // Room for all four meshes, 4 * 3 = 12; the chunk is released with the 9 that were written.
    device.BeginDynamicBatch(0, 0, kStride, nullptr, 12, 12, GfxPrimitiveType::Triangles);
    for (const Mesh& mesh : meshes)
    {
        Matrix4x4f move;
        move.SetTranslate(Vector3f(mesh.x, 0.0f, 0.0f));
        device.DynamicBatchMesh(move, mesh.vertices, 0, 3, triangle.indices.data(), 3, mesh.layout, mesh.flags);
    }
    device.EndDynamicBatch(0);
    const NullDynamicVBO& vbo = *static_cast<NullDynamicVBO*>(device.GetDynamicVBO());
    ASSERT_EQ(vbo.GetLastChunk().vertexCount, 9u);
    ASSERT_EQ(vbo.GetLastChunk().indexCount, 9u);
    EXPECT_EQ(device.GetStats().batchedDrawCalls, 3u);
    // The refused mesh takes up no vertices, so the last mesh's indices start at 6 and not at 9.
    const uint16_t expectedIndices[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(memcmp(vbo.GetIndices(), expectedIndices, sizeof(expectedIndices)), 0);
    const float expected[45] = {
        10, 1, 0, 0.5f, 0, 11, 1, 0, 0.5f, 1, 12, 1, 0, 0.5f, 2, // copied texture coordinates
        20, 1, 0, 0,    0, 21, 1, 0, 0,    0, 22, 1, 0, 0,    0, // the filled first set
        40, 1, 0, 0.5f, 0, 41, 1, 0, 0.5f, 1, 42, 1, 0, 0.5f, 2,
    };
    float written[45];
    memcpy(written, vbo.GetVertexBytes(), sizeof(written));
    // Exact comparison works because small whole numbers and 0.5 have exact float values and the
    // matrices only translate.
    for (int32_t i = 0; i < 45; ++i)
        EXPECT_EQ(written[i], expected[i]) << "float " << i;
}

// Registrations minus unregistrations: a surface that is unregistered without having been
// registered would bring it to -1.
int s_Registered = 0;
void CountRegistration(RenderSurfaceBase*)
{
    ++s_Registered;
}
void CountUnregistration(RenderSurfaceBase*)
{
    --s_Registered;
}

// A null device whose surface creation fails, as a device whose API refuses the surface.
class FailingSurfaceDevice : public GfxDeviceNull
{
public:
    bool CreateRenderColorSurface(RenderSurfaceBase*, uint32_t) override { return false; }
    bool CreateRenderDepthSurface(RenderSurfaceBase*, int32_t) override { return false; }
};

// A surface is registered only if it is scalable, was created, and, for depth, isn't marked to
// scale only as colour. Its release must undo just that, so the count has to be back at 0 after
// every row.
TEST_F(NullDeviceTest, RegistersOnlyScalableSurfacesThatWereCreatedAndReleasesNoneButItsOwn)
{
    GfxDeviceServiceHooks& hooks = GetGfxDeviceServiceHooks();
    hooks.registerScalableSurface = &CountRegistration;
    hooks.unregisterScalableSurface = &CountUnregistration;
    s_Registered = 0;
    struct Case
    {
        const char* name;
        bool failing;
        bool color;
        uint32_t flags;
        int registered;
    };
    const Case cases[] = {
        {"scalable colour", false, true, kSurfaceDynamicallyScalable, 1},
        {"plain colour", false, true, 0, 0},
        {"scalable colour that failed", true, true, kSurfaceDynamicallyScalable, 0},
        {"scalable depth", false, false, kSurfaceDynamicallyScalable, 1},
        {"depth scaled only as colour", false, false, kSurfaceDynamicallyScalable | kSurfaceScaleOnlyAsColor, 0},
        {"scalable depth that failed", true, false, kSurfaceDynamicallyScalable, 0},
    };
    FailingSurfaceDevice failing;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The two devices are unrelated classes, so the conditional needs the cast to their common
        // base to have one type.
        GfxDevice& target = c.failing ? static_cast<GfxDevice&>(failing) : device;
        RenderSurfaceHandle surface =
            c.color ? target.CreateColorRenderSurface(TextureID(7), 64, 32, 1, 1, -1, kTexDim2D, c.flags)
                    : target.CreateDepthRenderSurface(TextureID(7), 64, 32, 1, 1, kTexDim2D, 0, c.flags);
        // A refused surface still comes back as a valid handle. Failure shows only in
        // kSurfaceCreationFailed, so a caller has to test the flag and not the handle.
        ASSERT_TRUE(surface.IsValid());
        EXPECT_EQ((surface.object->flags & kSurfaceCreationFailed) != 0, c.failing);
        EXPECT_EQ(surface.object->width, 64);
        EXPECT_EQ(surface.object->scaledHeight, 32);
        EXPECT_EQ(surface.object->loadAction, kLoadActionDontCare);
        EXPECT_EQ(s_Registered, c.registered);
        // Takes the handle by reference and clears it, for failed surfaces as well.
        target.ReleaseRenderSurfaceData(surface);
        EXPECT_FALSE(surface.IsValid());
        EXPECT_EQ(s_Registered, 0);
    }
    // The back buffer and a null handle are left alone.
    RenderSurfaceHandle backBuffer = device.GetBackBufferColorSurface();
    ASSERT_TRUE(backBuffer.IsValid());
    device.ReleaseRenderSurfaceData(backBuffer);
    // The handle is neither cleared nor redirected: it still names the device's own back-buffer
    // record.
    EXPECT_EQ(backBuffer.object, device.GetBackBufferColorSurface().object);
    EXPECT_EQ(backBuffer.object->backBuffer, 1);
    RenderSurfaceHandle none;
    device.ReleaseRenderSurfaceData(none);
    EXPECT_FALSE(none.IsValid());
    // The hooks are shared by all devices, so they are cleared to keep the surfaces of later tests
    // out of this count.
    hooks.registerScalableSurface = nullptr;
    hooks.unregisterScalableSurface = nullptr;
}

TEST_F(NullDeviceTest, CountsMipsOfMipMappedSurfacesAndFlipsRectanglesOfBackBuffers)
{
    RenderSurfaceHandle mipped =
        device.CreateColorRenderSurface(TextureID(3), 64, 16, 1, 1, -1, kTexDim2D, kSurfaceMipMapped);
    // The larger side sets the count; 16 alone would give 5.
    EXPECT_EQ(mipped.object->mipCount, 7); // 64, 32, ..., 1
    device.ReleaseRenderSurfaceData(mipped);
    RenderSurfaceHandle memoryless =
        device.CreateColorRenderSurface(TextureID(3), 8, 8, 1, 1, -1, kTexDim2D, kSurfaceMemoryless);
    EXPECT_EQ(memoryless.object->storeAction, kStoreActionMemoryless);
    RectInt rect{0, 10, 20, 30};
    device.FlipRectForSurface(rect, memoryless.object); // not a back buffer: unchanged
    EXPECT_EQ(rect, (RectInt{0, 10, 20, 30}));
    device.ReleaseRenderSurfaceData(memoryless);
    // A copy, so that setting the height to 100 leaves the device's own record as it was.
    RenderSurfaceBase back = *device.GetBackBufferColorSurface().object;
    back.height = 100;
    device.FlipRectForSurface(rect, &back);
    // The new y is the height less the rectangle's far edge: 100 - (10 + 30) = 60.
    EXPECT_EQ(rect, (RectInt{0, 60, 20, 30}));
    RectInt tall{0, 90, 5, 30}; // passes the top: clipped at 0
    // 100 - (90 + 30) = -20, so y becomes 0 and the height loses the 20 rows outside: 30 - 20 =
    // 10.
    device.FlipRectForSurface(tall, &back);
    EXPECT_EQ(tall, (RectInt{0, 0, 5, 10}));
}

TEST_F(NullDeviceTest, KeepsBufferBytesRegistersWrittenBuffersAndRefusesWritesPastTheEnd)
{
    const size_t registeredAtStart = device.GetRegisteredBufferCount(); // the default vertex buffers
    GfxBufferDesc desc{16, kGfxBufferTargetVertex, kGfxBufferModeDynamic, 4};
    GfxBuffer* buffer = device.CreateBuffer(desc);
    // Creating a buffer doesn't register it; the first finished write does.
    EXPECT_FALSE(buffer->IsRegistered());
    // The pointer returned stands for offset 4, so the 8 bytes written land at 4 to 11.
    uint8_t* write = static_cast<uint8_t*>(device.BeginBufferWrite(buffer, 4, 8));
    ASSERT_NE(write, nullptr);
    memset(write, 0xAB, 8);
    device.EndBufferWrite(buffer, 8);
    EXPECT_TRUE(buffer->IsRegistered());
    EXPECT_EQ(device.GetRegisteredBufferCount(), registeredAtStart + 1);
    EXPECT_EQ(BytesOf(buffer).GetBytes()[4], 0xAB);
    EXPECT_EQ(BytesOf(buffer).GetBytes()[11], 0xAB);
    const GfxBufferRegion regions[2] = {{0, 2, "xy"}, {6, 2, "zw"}};
    // The regions' offsets count from the base of 8: "xy" goes to bytes 8 and 9, "zw" at offset 6
    // to bytes 14 and 15.
    device.UpdateBufferRegions(buffer, regions, 2, 8, 16);
    EXPECT_EQ(BytesOf(buffer).GetBytes()[8], 'x');
    EXPECT_EQ(BytesOf(buffer).GetBytes()[15], 'w');
    {
        LogCapture capture;
        // 12 + 8 = 20 passes the buffer's 16 bytes, so there is no pointer to write through and
        // the refusal is logged.
        EXPECT_EQ(device.BeginBufferWrite(buffer, 12, 8), nullptr);
        EXPECT_TRUE(capture.HasEntryContaining("Illegal offset/size in BeginBufferWrite()"));
    }
    device.ReleaseBuffer(buffer);
    EXPECT_EQ(device.GetRegisteredBufferCount(), registeredAtStart);
}

TEST_F(NullDeviceTest, MakesOneStateObjectPerDistinctDescription)
{
    BlendStateDesc blend;
    DeviceBlendState* first = device.CreateBlendState(blend);
    EXPECT_EQ(device.CreateBlendState(blend), first);
    // A change in one field of one render target is enough to make another object.
    blend.renderTargets[0].writeMask = 0x7;
    EXPECT_NE(device.CreateBlendState(blend), first);
    RasterStateDesc raster;
    DeviceRasterState* raster1 = device.CreateRasterState(raster);
    raster.depthBias = 1.0f;
    EXPECT_NE(device.CreateRasterState(raster), raster1);
    EXPECT_EQ(device.CreateDepthState(DepthStateDesc()), device.CreateDepthState(DepthStateDesc()));
    EXPECT_EQ(device.CreateStencilState(StencilStateDesc()), device.CreateStencilState(StencilStateDesc()));
    // Two blend, two raster, one depth and one stencil state; the repeated descriptions added
    // none.
    EXPECT_EQ(device.GetStateObjectCount(), 6u);
}

TEST_F(NullDeviceTest, ReadsBackOpaqueBlackInTheImagesFormat)
{
    struct Case
    {
        int32_t format;
        // The bytes in memory order. ARGB4444 is the 16-bit value 0xF000, stored low byte first as
        // 0x00, 0xF0. RGB24 has no alpha, so all its bytes are 0, while Alpha8 holds only the
        // opaque alpha.
        std::vector<uint8_t> pixel;
    };
    const Case cases[] = {{kTexFormatRGBA32, {0, 0, 0, 0xFF}}, {kTexFormatARGB32, {0xFF, 0, 0, 0}},
                          {kTexFormatRGB24, {0, 0, 0}},        {kTexFormatAlpha8, {0xFF}},
                          {kTexFormatARGB4444, {0x00, 0xF0}},  {kTexFormatBGRA32, {0, 0, 0, 0xFF}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        const int bytes = static_cast<int>(c.pixel.size());
        // Filled with a byte that no expected pixel contains, so pixels left unwritten stand out.
        std::vector<uint8_t> pixels(4 * 2 * bytes, 0x5A);
        ImageReference image{c.format, 4, 2, 4 * bytes, pixels.data()};
        EXPECT_TRUE(device.ReadbackImage(0, 0, 4, 2, image));
        for (int p = 0; p < 8; ++p)
            EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + p * bytes, pixels.begin() + (p + 1) * bytes), c.pixel);
        std::fill(pixels.begin(), pixels.end(), 0x5A);
        EXPECT_TRUE(device.ReadPixels(image, 0, 0, 1, 1, 3, 1)); // one pixel at (3, 1)
        // In a 4 by 2 image without row padding, (3, 1) is pixel 1 * 4 + 3 = 7, the last one, so
        // its bytes end the array.
        EXPECT_EQ(std::vector<uint8_t>(pixels.end() - bytes, pixels.end()), c.pixel);
        EXPECT_EQ(pixels[0], 0x5A);
    }
    ImageReference none{kTexFormatRGBA32, 4, 4, 16, nullptr};
    // An image without pixel memory is refused.
    EXPECT_FALSE(device.ReadbackImage(0, 0, 4, 4, none));
}

TEST_F(NullDeviceTest, CountsDrawsAndReportsTheOperationsItDoesNotSupport)
{
    device.BeginStats();
    const DrawBuffersRange ranges[2] = {{GfxPrimitiveType::Triangles, 0, 6, 0, 0, 4, 1, 0},
                                        {GfxPrimitiveType::Lines, 0, 0, 0, 0, 8, 2, 0}};
    device.DrawBuffers(nullptr, GfxPrimitiveType::Triangles, nullptr, nullptr, 0, ranges, 2, nullptr);
    EXPECT_EQ(device.GetStats().drawCalls, 2u);
    // Six indices make 2 triangles. The second range has no indices, so its 8 vertices count: 4
    // lines in each of 2 instances, 8 in all. Instances multiply primitives but not draws.
    EXPECT_EQ(device.GetStats().primitives, 2u + 8u);
    device.SaveStats();
    // Raises the count to 3, so the 2 read below can only come from the restore.
    device.IncrementDrawCounter();
    device.RestoreStats();
    EXPECT_EQ(device.GetStats().drawCalls, 2u);
    const char* const unsupported[] = {"CopyBuffer is not supported by this GfxDevice",
                                       "IssuePluginCustomTextureUpdate is not supported by this GfxDevice",
                                       "GetPreparedThreadedDeviceClient is not supported by this GfxDevice",
                                       "Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead"};
    // Has to exist before the calls below, whose messages it collects.
    LogCapture capture;
    device.CopyBuffer(nullptr, nullptr);
    device.IssuePluginCustomTextureUpdate(nullptr, nullptr);
    EXPECT_EQ(device.GetPreparedThreadedDeviceClient(), nullptr);
    GpuProgram* programs[kShaderStageCount] = {};
    const GpuProgramParameters* parameters[kShaderStageCount] = {};
    device.SetShadersMainThread(programs, parameters, nullptr, nullptr);
    for (const char* text : unsupported)
        EXPECT_TRUE(capture.HasEntryContaining(text)) << text;
    EXPECT_EQ(device.MapBufferRangeDirect(nullptr, 0, 0), nullptr);
}

TEST_F(NullDeviceTest, ForgetsCachedStateOnInvalidateAndKeepsTheBuiltinMatricesThroughSaveAndRestore)
{
    device.SetUserBackfaceMode(true);
    // Cleared first, so that the changed flag seen below comes from InvalidateState and not from
    // the line above.
    device.ClearStateChanged();
    device.InvalidateState();
    EXPECT_FALSE(device.GetUserBackfaceFlag());
    EXPECT_EQ(device.GetForcedCullMode(), CullMode::Unknown);
    EXPECT_TRUE(device.IsStateChanged());
    Matrix4x4f view;
    view.SetTranslate(Vector3f(0.0f, 0.0f, -5.0f));
    Matrix4x4f world;
    world.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    // The view has to come before the world matrix, because setting it resets the world matrix.
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
    // The world's z of 3 and the view's -5 add up to -2.
    EXPECT_EQ(device.GetWorldViewMatrix().GetPosition().z, -2.0f);
    GfxDeviceNull other;
    other.CopyBuiltinParamStateFrom(device);
    // The combined matrix must match byte for byte, so the copy carries over the derived matrix as
    // well as its sources.
    EXPECT_EQ(memcmp(&other.GetWorldViewMatrix(), &device.GetWorldViewMatrix(), sizeof(Matrix4x4f)), 0);
    device.SetViewMatrix(Matrix4x4f());
    EXPECT_EQ(device.GetWorldMatrix().GetPosition().x, 0.0f); // a new view resets the world matrix
}
} // namespace GfxDeviceNullTests
