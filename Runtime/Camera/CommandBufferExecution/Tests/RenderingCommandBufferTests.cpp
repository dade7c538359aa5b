// Command buffers on the recording device: the stream and side lists recording writes (byte for
// byte where the alignment rule matters), execution's effects and the device state it puts back,
// the per-execution state's target rules and temporaries, and the camera's event lists.
#include "Runtime/Camera/CommandBufferExecution/RenderingCommandBufferExecute.h"

#include "Runtime/Camera/CommandBufferExecution/RenderingCommandBufferState.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderStateUtility.h"
#include "Runtime/Camera/Tests/CameraRenderTestSupport.h"
#include "Runtime/CommandBuffers/RenderingEvents.h"
#include "Runtime/GfxDevice/BuiltinShaderParamIndices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxExecutionQueue.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
using Kind = RenderingCommandType;

// The stream's commands as (kind, payload offset) pairs, walked by the alignment rule.
struct WalkedCommand
{
    // Raw value from the stream, kept as an integer so that a number outside the enum can still be
    // walked and compared.
    int32_t kind;
    // Byte offset from the start of the stream to the payload, after any alignment padding, so it
    // can be passed straight to PayloadAt.
    size_t payloadOffset;
};
// Repeats the reading side of the stream format: align to 4, read the kind, align to that kind's
// own payload alignment, then skip the payload. Tests compare its offsets with the recorder's
// bytes, so it has to change together with the write rule.
std::vector<WalkedCommand> Walk(const RenderingCommandBuffer& buffer)
{
    std::vector<WalkedCommand> out;
    const uint8_t* data = buffer.GetCommands().GetData();
    size_t position = 0;
    while (position < buffer.GetCommands().GetUsed())
    {
        // Kinds sit on 4-byte boundaries, so a payload ending at 13 puts the next kind at 16. A
        // position that is already aligned stays put.
        position = (position + 3) & ~size_t(3);
        int32_t kind = 0;
        memcpy(&kind, data + position, 4);
        position += 4;
        const size_t alignment = RenderingCommandAlignment(static_cast<Kind>(kind));
        // The mask works only for alignments that are powers of two. With alignment 8, a kind at 0
        // leaves position 4, rounded up to 8, while a kind at 4 leaves position 8, which needs no
        // padding.
        position = (position + alignment - 1) & ~(alignment - 1);
        out.push_back({kind, position});
        // The size function is also given the payload's address, so position must already be
        // aligned here; a wrong offset would throw off the commands that follow.
        position += RenderingCommandPayloadSize(static_cast<Kind>(kind), data + position);
    }
    return out;
}

// Copies the bytes out instead of casting the pointer, so the payload's alignment in memory
// doesn't matter. The offset has to come from Walk, and Payload has to be the struct recorded for
// that kind.
template <class Payload> Payload PayloadAt(const RenderingCommandBuffer& buffer, size_t offset)
{
    Payload payload;
    memcpy(&payload, buffer.GetCommands().GetData() + offset, sizeof(Payload));
    return payload;
}

// Checks that the buffer holds a single command of the given kind and returns its payload. The
// checks are EXPECT because gtest's ASSERT macros need a function returning void; a mismatch is
// recorded and the test goes on.
template <class Payload> Payload OnlyCommand(const RenderingCommandBuffer& buffer, Kind kind)
{
    const std::vector<WalkedCommand> commands = Walk(buffer);
    EXPECT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands.empty() ? -1 : commands[0].kind, static_cast<int32_t>(kind));
    return PayloadAt<Payload>(buffer, commands.empty() ? 0 : commands[0].payloadOffset);
}

// Builds the identifiers the tests record. Type 0 with a name refers to a temporary, type 0 with
// name -1 and an instance ID to a texture object, and types such as 1 (active target) and 2
// (camera target) are built in.
RenderTargetIdentifier Identifier(int32_t type, int32_t nameID = -1, int32_t instanceID = 0)
{
    RenderTargetIdentifier identifier;
    identifier.type = type;
    identifier.nameID = nameID;
    identifier.instanceID = instanceID;
    return identifier;
}

// Scale 1 with offset 0 maps the source onto the whole destination unchanged, for tests where the
// mapping is of no interest.
const float kUnitScale[2] = {1.0f, 1.0f};
const float kNoOffset[2] = {0.0f, 0.0f};

// Fixture that owns every texture and material a test makes, and puts back the process-wide state
// it changes: graphics caps, buffer manager, active texture and built-in target source.
class CommandBufferTest : public CameraRenderTest
{
protected:
    void SetUp() override
    {
        // The base part is set up first and torn down last, so the fixture's own resources live
        // entirely inside its lifetime.
        CameraRenderTest::SetUp();
        // Render textures of every format up to 4096 texels, whatever test ran before.
        RenderTextureCaps& rt = GetGraphicsCaps().m_RenderTextures;
        rt.maxSize = 4096;
        for (uint32_t& usages : GetGraphicsCaps().m_FormatUsages)
            usages = ~0u;
        // A manager may already exist. The flag records that this fixture made one, so TearDown
        // cleans up only its own.
        if (GetRenderBufferManager() == nullptr)
        {
            InitializeRenderBufferManager();
            m_MadeManager = true;
        }
    }
    void TearDown() override
    {
        // Deactivate first, so that no texture destroyed below is still the active one.
        RenderTexture::SetActive(nullptr);
        for (RenderTexture* texture : m_Textures)
            DestroySingleObject(texture);
        m_Textures.clear();
        for (Material* material : m_Materials)
            DestroySingleObject(material);
        m_Materials.clear();
        // Runs after the textures and materials are gone, and only for a manager created in SetUp.
        if (m_MadeManager)
            CleanupRenderBufferManager();
        // The source is a global function pointer; left in place it would let a later test resolve
        // targets through this file's static pointers to destroyed textures.
        SetCommandBufferBuiltinTargetSource(nullptr);
        // Undoes the size limit and format usages forced in SetUp.
        GetGraphicsCaps().Reset();
        CameraRenderTest::TearDown();
    }
    // Returns a texture that is already created on the device. The fixture keeps ownership, so the
    // reference is valid until TearDown and tests must not destroy it themselves.
    RenderTexture& MakeTexture(int32_t width = 32, int32_t height = 16)
    {
        RenderTexture* texture = Object::Produce<RenderTexture>();
        texture->Reset();
        texture->SetWidth(width);
        texture->SetHeight(height);
        EXPECT_TRUE(texture->Create());
        m_Textures.push_back(texture);
        return *texture;
    }
    Material& MakeMaterial()
    {
        Material* material = Material::CreateMaterial("CommandBufferTest");
        m_Materials.push_back(material);
        return *material;
    }
    // Runs the buffer with the fixture's context and queue. By default the state is restored
    // afterwards, the graphics queue is used, and leftover temporaries are returned at the end
    // instead of being handed to the caller.
    void Execute(RenderingCommandBuffer& buffer, bool keepState = false, int32_t queueType = kCommandBufferQueueGraphics,
                 dynamic_array<TempRTPair>* external = nullptr)
    {
        ExecuteCommandBuffer(buffer, m_Context, m_Queue, keepState, external, queueType, nullptr);
    }

    // Shared by every Execute call of one test, so global properties set by one execution are
    // still there for the checks and for the next execution.
    ShaderPassContext m_Context;
    RenderNodeQueue m_Queue{kMemTempAlloc};
    std::vector<RenderTexture*> m_Textures;
    std::vector<Material*> m_Materials;
    // True only when SetUp had to create the render buffer manager.
    bool m_MadeManager = false;
};

// A source of built-in targets for the state tests: the camera target is the test's, slot 3 set
// only when asked, and whether a camera renders at all.
struct BuiltinTargets
{
    // Static because the source is installed as a plain function pointer, which carries no object.
    // The values therefore outlive a test case and have to be set before each use.
    static inline RenderTexture* cameraTarget = nullptr;
    static inline RenderTexture* depth = nullptr;
    static inline bool haveCamera = true;
    // Reports through the out parameter whether a camera renders, and returns the texture for type
    // 2 or 3 and null for any other type. It returns the texture even when haveCamera is false, so
    // ignoring it in that case is up to the caller.
    static RenderTexture* Source(int32_t type, bool& camera)
    {
        camera = haveCamera;
        return type == 2 ? cameraTarget : type == 3 ? depth : nullptr;
    }
};
} // namespace

// --- recording ---

TEST_F(CommandBufferTest, ANewBufferIsNamedAndEmptyAndClearKeepsCapacityAndName)
{
    RenderingCommandBuffer buffer;
    EXPECT_EQ(buffer.GetName(), std::string("Unnamed command buffer"));
    EXPECT_EQ(buffer.GetCommands().GetUsed(), 0u);
    EXPECT_TRUE(buffer.IsEmpty());
    EXPECT_EQ(buffer.GetQueueType(), kCommandBufferQueueGraphics);
    buffer.SetName("Glow");
    // Each float command takes 12 bytes: kind, property ID and value. 200 of them need 2400 bytes,
    // well past the initial capacity, so the stream has to grow.
    for (int i = 0; i < 200; ++i)
        buffer.AddSetGlobalFloat(7, 1.0f);
    const size_t capacity = buffer.GetCommands().GetCapacity();
    EXPECT_GE(capacity, 200u * 12u);
    // The remainder shows growth adds whole steps to the initial size rather than doubling it: one
    // step gives 256 + 8192 = 8448, and 8448 % 8192 = 256.
    EXPECT_EQ(capacity % RenderingCommandBuffer::kGrowthStep, RenderingCommandBuffer::kInitialCapacity)
        << "grown by 8 KB steps from 256 bytes";
    // Clear drops the contents but not the allocation, so a buffer refilled every frame need not
    // grow again.
    buffer.Clear();
    EXPECT_EQ(buffer.GetCommands().GetUsed(), 0u);
    EXPECT_EQ(buffer.GetCommands().GetCapacity(), capacity);
    EXPECT_EQ(buffer.GetName(), std::string("Glow"));
}

// Indices stored in the commands lead to side lists: the command points at a draw node, and the
// node points at a material entry. The lists must grow in step with the stream or these indices go
// astray.
TEST_F(CommandBufferTest, DrawsRecordOneMaterialEntryAndOneNodeEachAndASheetOnlyForABlock)
{
    Material& material = MakeMaterial();
    RenderingCommandBuffer buffer;
    buffer.AddDrawRenderer(41, &material, 1, -1);
    buffer.AddDrawRenderer(41, &material, 2, 0);
    // The same material drawn twice gives two entries; the list isn't deduplicated, and it holds
    // instance IDs rather than pointers.
    EXPECT_EQ(buffer.GetMaterials().size(), 2u);
    EXPECT_EQ(buffer.GetMaterials()[0], material.GetInstanceID());
    EXPECT_EQ(buffer.GetMaterials()[1], material.GetInstanceID());
    ASSERT_EQ(buffer.GetDrawNodes().size(), 2u);
    EXPECT_EQ(buffer.GetDrawNodes()[1].rendererInstanceID, 41);
    EXPECT_EQ(buffer.GetDrawNodes()[1].materialIndex, 1);
    const std::vector<WalkedCommand> commands = Walk(buffer);
    ASSERT_EQ(commands.size(), 2u);
    const auto second = PayloadAt<RenderingCommandPayload::DrawRenderer>(buffer, commands[1].payloadOffset);
    EXPECT_EQ(second.subMeshIndex, 2);
    // Second command, node 1, whose materialIndex is 1 as well: each draw refers to its own
    // entries even though both name the same renderer and material.
    EXPECT_EQ(second.drawNodeIndex, 1);

    struct Case
    {
        const char* what;
        bool withBlock;
        int32_t sheetIndex;
        size_t sheets;
    };
    // Index -1 stands for a draw without a property block. With a block, the first sheet gets
    // index 0.
    for (const Case& c : {Case{"no block", false, -1, 0}, Case{"a block", true, 0, 1}})
    {
        SCOPED_TRACE(c.what);
        RenderingCommandBuffer meshes;
        ShaderPropertySheet block(kMemTempAlloc);
        block.SetFloat(3, 0, 2.0f);
        Matrix4x4f matrix;
        matrix.SetTranslate(Vector3f(1, 2, 3));
        // A null mesh can be recorded, so the test needs no mesh asset; nothing is executed here.
        meshes.AddDrawMesh(nullptr, matrix, &material, 0, 1, c.withBlock ? &block : nullptr);
        const auto command = OnlyCommand<RenderingCommandPayload::DrawMesh>(meshes, Kind::DrawMesh);
        EXPECT_EQ(command.propertySheetIndex, c.sheetIndex);
        EXPECT_EQ(meshes.GetPropertySheets().size(), c.sheets);
        // Row 1 of column 3 holds the y translation, so the 2 of (1, 2, 3) shows that the matrix
        // was stored without being transposed.
        EXPECT_EQ(command.matrix.Get(1, 3), 2.0f);
        EXPECT_EQ(command.shaderPass, 1);
    }
}

// AddDrawRenderers is a bulk form of AddDrawRenderer and must leave an identical stream and
// identical side lists. A change to the payload or node layout has to be made in both paths.
TEST_F(CommandBufferTest, ABatchOfRendererDrawsRecordsWhatOneDrawEachRecords)
{
    // After commands of other kinds (a float, a mesh with its sheet), across the stream's first growth,
    // with gone materials (0) and every pass or one.
    Material& material = MakeMaterial();
    std::vector<ScriptBindingRecords::RendererDraw> draws;
    // The moduli mix the cases: draw 3 is renderer 103 with material 0, submesh 3 and pass 1,
    // while draw 4 is renderer 104 with a real material, submesh 0 and pass -1.
    for (int32_t i = 0; i < 40; ++i)
        draws.push_back({100 + i, i % 3 == 0 ? 0 : material.GetInstanceID(), i % 4, i % 2 == 0 ? -1 : 1});
    // Both buffers get this same prefix, so the batch has to continue from a stream and lists
    // already in use instead of starting at offset and index 0.
    const auto record = [&](RenderingCommandBuffer& buffer)
    {
        buffer.AddSetGlobalFloat(5, 1.5f);
        ShaderPropertySheet block(kMemTempAlloc);
        block.SetFloat(3, 0, 2.0f);
        Matrix4x4f matrix;
        matrix.SetTranslate(Vector3f(1, 2, 3));
        buffer.AddDrawMesh(nullptr, matrix, &material, 0, 0, &block);
    };
    RenderingCommandBuffer batched;
    record(batched);
    batched.AddDrawRenderers(draws.data(), draws.size());
    RenderingCommandBuffer single;
    record(single);
    // An ID of 0 has no Material behind it, so the single call gets null, which must record the
    // same entry as the batch's 0.
    for (const ScriptBindingRecords::RendererDraw& draw : draws)
        single.AddDrawRenderer(draw.rendererInstanceID, draw.materialInstanceID != 0 ? &material : nullptr,
                               draw.subMeshIndex, draw.shaderPass);
    // Guards the test itself: if the commands fitted in the initial capacity, growth in the middle
    // of a batch would no longer be covered.
    ASSERT_GT(single.GetCommands().GetUsed(), RenderingCommandBuffer::kInitialCapacity);
    ASSERT_EQ(batched.GetCommands().GetUsed(), single.GetCommands().GetUsed());
    // The whole used range is compared, so any padding bytes must match as well as the payloads.
    EXPECT_EQ(std::memcmp(batched.GetCommands().GetData(), single.GetCommands().GetData(), single.GetCommands().GetUsed()), 0);
    EXPECT_EQ(std::vector<int32_t>(batched.GetMaterials().begin(), batched.GetMaterials().end()),
              std::vector<int32_t>(single.GetMaterials().begin(), single.GetMaterials().end()));
    ASSERT_EQ(batched.GetDrawNodes().size(), single.GetDrawNodes().size());
    EXPECT_EQ(std::memcmp(batched.GetDrawNodes().data(), single.GetDrawNodes().data(),
                          single.GetDrawNodes().size() * sizeof(CommandBufferDrawNode)), 0);
    // 40 draws plus the float and the mesh of the prefix make 42 commands.
    EXPECT_EQ(Walk(batched).size(), draws.size() + 2);
}

TEST_F(CommandBufferTest, TemporaryTargetsRecordTheirDepthFieldAndClearsTheirFlags)
{
    struct DepthCase
    {
        int32_t bits;
        int32_t field;
    };
    // The requested depth bits are stored as a small field: 16 becomes 1, 24 becomes 2, and both 0
    // and -1 become 0.
    for (const DepthCase& c : {DepthCase{0, 0}, DepthCase{16, 1}, DepthCase{24, 2}, DepthCase{-1, 0}})
    {
        SCOPED_TRACE(c.bits);
        RenderingCommandBuffer buffer;
        buffer.AddGetTemporaryRT(9, 64, 32, c.bits, 1, kRTFormatRGBA8UNorm, 1, false, 0, false);
        const auto command = OnlyCommand<RenderingCommandPayload::GetTemporaryRT>(buffer, Kind::GetTemporaryRT);
        EXPECT_EQ(command.desc.depthFormat, c.field);
        EXPECT_EQ(command.desc.width, 64);
        EXPECT_EQ(command.desc.mipCount, -1);
        // The flags stored when both boolean arguments are false; the flagged buffer below adds
        // bits to this same base.
        EXPECT_EQ(command.desc.flags, 0xA2u);
        EXPECT_EQ(command.applyStereoUsage, 1);
    }
    RenderingCommandBuffer flagged;
    flagged.AddGetTemporaryRT(9, 8, 8, 0, 0, kRTFormatRGBA8UNorm, 1, true, 0, true);
    // Setting both boolean arguments adds 0x10 and 0x400 without disturbing the base: 0xA2 | 0x10
    // | 0x400 = 0x4B2.
    EXPECT_EQ(OnlyCommand<RenderingCommandPayload::GetTemporaryRT>(flagged, Kind::GetTemporaryRT).desc.flags,
              0xA2u | 0x10u | 0x400u);

    struct ClearCase
    {
        bool depth, color;
        int32_t flags;
    };
    const float color[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    // Color contributes 1 and depth contributes 6, and the two combine by OR: 6 | 1 = 7.
    for (const ClearCase& c : {ClearCase{true, false, 6}, ClearCase{true, true, 7}, ClearCase{false, true, 1}})
    {
        RenderingCommandBuffer buffer;
        buffer.AddClearRenderTarget(c.depth, c.color, color, 0.5f);
        const auto command = OnlyCommand<RenderingCommandPayload::ClearRenderTarget>(buffer, Kind::ClearRenderTarget);
        EXPECT_EQ(command.clearFlags, c.flags);
        EXPECT_EQ(command.stencil, 0);
        EXPECT_EQ(command.color[2], 0.75f);
    }
}

// The mark tells whether a buffer reads the camera target as a texture. Only reads count: as a
// source the camera target sets it, as a destination it does not.
TEST_F(CommandBufferTest, BlitsFromATextureAndCameraTargetReadsAreMarkedAndTheMarkOutlivesClearButNotACopy)
{
    RenderTexture& source = MakeTexture();
    RenderingCommandBuffer buffer;
    buffer.AddBlit(&source, nullptr, Identifier(2), nullptr, -1, kUnitScale, kNoOffset, 0, 0);
    const auto blit = OnlyCommand<RenderingCommandPayload::Blit>(buffer, Kind::Blit);
    EXPECT_EQ(blit.source.type, CommandTargetType::kTextureObject);
    EXPECT_EQ(blit.source.nameID, -1);
    // The payload holds an index into the buffer's texture list, and the list holds the instance
    // ID, so the stream contains no texture pointer.
    EXPECT_EQ(buffer.GetTextures()[blit.source.index], source.GetInstanceID());
    EXPECT_FALSE(buffer.GetUsesCameraTargetAsTexture()) << "the camera target as destination reads nothing";

    struct Case
    {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*record)(RenderingCommandBuffer&);
        bool marks;
    };
    const Case cases[] = {
        {"blit from the active target",
         [](RenderingCommandBuffer& b) {
             // Type 1, the active target, may be the camera target when the buffer runs, so
             // blitting from it marks the buffer just as type 2 does.
             const RenderTargetIdentifier active = Identifier(1);
             b.AddBlit(nullptr, &active, Identifier(0, 5), nullptr, -1, kUnitScale, kNoOffset, 0, 0);
         },
         true},
        {"global texture of the camera target", [](RenderingCommandBuffer& b) { b.AddSetGlobalTexture(4, Identifier(2)); },
         true},
        {"global texture of a temporary", [](RenderingCommandBuffer& b) { b.AddSetGlobalTexture(4, Identifier(0, 5)); },
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RenderingCommandBuffer marked;
        c.record(marked);
        EXPECT_EQ(marked.GetUsesCameraTargetAsTexture(), c.marks);
        // After Clear the stream is empty but the mark stays, so a buffer that is cleared and
        // refilled still counts as reading the camera target.
        marked.Clear();
        EXPECT_EQ(marked.GetUsesCameraTargetAsTexture(), c.marks) << "Clear keeps the mark";
        // The copy is made from a buffer whose mark may be set, yet it starts without one: the
        // copy constructor doesn't carry the mark over.
        RenderingCommandBuffer copy(marked);
        EXPECT_FALSE(copy.GetUsesCameraTargetAsTexture());
    }
}

// A copy takes the name, the stream and the side lists, but has its own reference count and the
// default queue type. The recorded indices stay valid in the copy because its lists keep the same
// order.
TEST_F(CommandBufferTest, CopiesShareSheetsAndCopyTheStreamByteForByte)
{
    RenderingCommandBuffer buffer;
    ShaderPropertySheet block(kMemTempAlloc);
    // The block has no properties, but a sheet is recorded all the same: what counts is that a
    // block was passed, not what it contains.
    buffer.AddDrawMesh(nullptr, Matrix4x4f::Identity, nullptr, 0, -1, &block);
    buffer.AddReleaseTemporaryRT(3);
    buffer.SetName("Original");
    buffer.SetQueueType(1);
    RenderingCommandBuffer copy(buffer);
    EXPECT_EQ(copy.GetName(), std::string("Original"));
    // The original was set to queue type 1, so this shows that the type is not copied.
    EXPECT_EQ(copy.GetQueueType(), kCommandBufferQueueGraphics);
    // The original's references say nothing about the copy, which starts with a single one of its
    // own.
    EXPECT_EQ(copy.GetRefCount(), 1);
    ASSERT_EQ(copy.GetCommands().GetUsed(), buffer.GetCommands().GetUsed());
    EXPECT_EQ(memcmp(copy.GetCommands().GetData(), buffer.GetCommands().GetData(), buffer.GetCommands().GetUsed()), 0);
    ASSERT_EQ(copy.GetPropertySheets().size(), 1u);
    // Equal pointers: the sheet itself is shared between both buffers, not cloned, so a change to
    // its contents would show in both.
    EXPECT_EQ(copy.GetPropertySheets()[0], buffer.GetPropertySheets()[0]);
}

// The payload lands at offset 8 in both cases. With the kind at 0, bytes 4 to 7 are a gap; with
// the kind at 4, the payload follows directly.
TEST_F(CommandBufferTest, PayloadsOfEightByteAlignmentFollowTheKindOrLeaveAFourByteGap)
{
    struct Sample
    {
        void* sampler;
    };
    // The offsets in the cases assume 8-byte pointers, so a 32-bit build should stop here rather
    // than fail on the numbers.
    static_assert(sizeof(Sample) == 8);
    // Only the address matters: it is a recognizable pointer value to find again in the stream.
    int marker = 0;
    const Sample sample{&marker};
    struct Case
    {
        const char* what;
        bool kindAtFourPastEight;
        size_t kindOffset;
        size_t payloadOffset;
    };
    for (const Case& c : {Case{"kind at a multiple of 8", false, 0, 8}, Case{"kind 4 past a multiple of 8", true, 4, 8}})
    {
        SCOPED_TRACE(c.what);
        RenderingCommandBuffer buffer;
        // A command with no payload takes just its 4-byte kind, which moves the next kind to
        // offset 4.
        if (c.kindAtFourPastEight)
            buffer.WriteCommand(static_cast<int32_t>(Kind::DisableScissor), nullptr, 0, 4);
        buffer.WriteCommand(Kind::BeginSample, sample);
        const uint8_t* bytes = buffer.GetCommands().GetData();
        int32_t kind = -1;
        memcpy(&kind, bytes + c.kindOffset, 4);
        EXPECT_EQ(kind, static_cast<int32_t>(Kind::BeginSample));
        void* pointer = nullptr;
        memcpy(&pointer, bytes + c.payloadOffset, 8);
        EXPECT_EQ(pointer, &marker);
        // 8 + 8 = 16 bytes in either case, so the gap costs nothing extra compared with the stream
        // that holds one more command.
        EXPECT_EQ(buffer.GetCommands().GetUsed(), c.payloadOffset + 8);
        const std::vector<WalkedCommand> walked = Walk(buffer);
        ASSERT_FALSE(walked.empty());
        EXPECT_EQ(walked.back().payloadOffset, c.payloadOffset);
    }
}

// --- execution ---

TEST_F(CommandBufferTest, AnEmptyBufferChangesNothing)
{
    const RectInt viewport{3, 4, 50, 60};
    m_Device.SetViewport(viewport);
    // Counted after the viewport is set, so a difference at the end can come only from what
    // follows.
    const size_t calls = m_Device.calls.size();
    Matrix4x4f world;
    world.SetTranslate(Vector3f(5, 6, 7));
    m_Device.SetWorldMatrix(world);
    RenderingCommandBuffer buffer;
    Execute(buffer);
    EXPECT_EQ(m_Device.calls.size(), calls);
    EXPECT_EQ(m_Device.GetWorldMatrix().Get(0, 3), 5.0f) << "nothing saved, nothing restored";
    EXPECT_EQ(m_Device.GetViewport(), viewport);
    // An empty buffer still counts as executed, even though it touches no device state.
    EXPECT_EQ(buffer.GetExecutionCount(), 1u);
}

TEST_F(CommandBufferTest, ARenderTargetChangeStaysWithKeepStateAndIsUndoneWithout)
{
    RenderTexture& target = MakeTexture();
    RenderTexture& before = MakeTexture();
    for (bool keep : {true, false})
    {
        SCOPED_TRACE(keep);
        RenderTexture::SetActive(&before);
        RenderingCommandBuffer buffer;
        // Type 0 with name -1 selects the texture by its instance ID.
        buffer.AddSetRenderTarget(Identifier(0, -1, target.GetInstanceID()), 0, 0, 0, 0);
        buffer.WriteCommand(Kind::SetGlobalDepthBias, RenderingCommandPayload::SetGlobalDepthBias{1.0f, 2.0f});
        Matrix4x4f view;
        view.SetTranslate(Vector3f(0, 0, -4));
        m_Device.SetViewMatrix(view);
        Execute(buffer, keep);
        EXPECT_EQ(RenderTexture::GetActive(), keep ? &target : &before);
        // Holds in both passes: neither changing the target nor restoring it may disturb the view
        // matrix the caller had set.
        EXPECT_EQ(m_Device.GetViewMatrix().Get(2, 3), -4.0f);
        float bias = -1.0f, slope = -1.0f;
        m_Device.GetGlobalDepthBias(bias, slope);
        EXPECT_EQ(bias, keep ? 1.0f : 0.0f) << "depth bias is put back unless the state is kept";
        // With the state kept, the bias of 1 stays on the device, so it is cleared by hand to give
        // the next pass and later checks a zero start.
        m_Device.SetGlobalDepthBias(0.0f, 0.0f);
    }
}

TEST_F(CommandBufferTest, OnlyLoadActionTwoAndStoreActionThreeReplaceTheDefaults)
{
    RenderTexture& target = MakeTexture();
    struct Case
    {
        uint8_t load, store;
        uint8_t expectedLoad, expectedStore;
    };
    // Load 2 and store 3 reach the device as they are. The pair 1 and 0 shows other values falling
    // back to load and store, which keep the target's contents.
    for (const Case& c : {Case{2, 3, 2, 3}, Case{1, 0, kLoadActionLoad, kStoreActionStore}})
    {
        SCOPED_TRACE(int(c.load));
        RenderingCommandBuffer buffer;
        buffer.AddSetRenderTarget(Identifier(0, -1, target.GetInstanceID()), c.load, c.store, c.load, c.store);
        // Cleared so that calls[0] is the target set by the buffer, not something left by the
        // previous case.
        m_Device.calls.clear();
        Execute(buffer);
        ASSERT_GE(m_Device.calls.size(), 2u) << "the target, then the restore";
        const RenderTargetSetup& set = m_Device.calls[0].targets;
        EXPECT_EQ(set.color[0], target.GetColorSurface().object);
        EXPECT_EQ(set.colorLoadAction[0], c.expectedLoad);
        EXPECT_EQ(set.colorStoreAction[0], c.expectedStore);
        EXPECT_EQ(set.depthLoadAction, c.expectedLoad);
        EXPECT_EQ(set.depthStoreAction, c.expectedStore);
    }
}

TEST_F(CommandBufferTest, BuiltinVectorIDsWriteTheDevicesTableAndOtherIDsTheGlobalSheet)
{
    RenderingCommandBuffer buffer;
    const float value[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    // An ID made of the tag plus 3 addresses slot 3 of the device's vector table directly, with no
    // name lookup.
    buffer.AddSetGlobalVector(static_cast<int32_t>(FastPropertyName::kBuiltinVectorTag + 3), value);
    const int32_t plain = FastPropertyName::ToID("_CommandBufferTestVector");
    buffer.AddSetGlobalVector(plain, value);
    buffer.AddSetGlobalFloat(FastPropertyName::ToID("_CommandBufferTestFloat"), 0.5f);
    Execute(buffer);
    EXPECT_EQ(m_Device.GetBuiltinParamVector(3).z, 3.0f);
    // The two properties are the plain vector and the float; a count of 3 would mean the built-in
    // vector had gone into the sheet as well.
    EXPECT_EQ(m_Context.properties.GetPropertyCount(), 2) << "the built-in vector stays out of the sheet";
    EXPECT_TRUE(m_Context.properties.HasProperty(plain));
}

// An unknown kind has no known payload size, so the commands behind it can't be located and
// execution has to stop there. The restore must still run.
TEST_F(CommandBufferTest, AnUnknownKindStopsWithItsMessageAndTheStateIsStillRestored)
{
    RenderTexture& target = MakeTexture();
    RenderTexture::SetActive(nullptr);
    RenderingCommandBuffer buffer;
    buffer.SetName("Broken");
    buffer.AddSetRenderTarget(Identifier(0, -1, target.GetInstanceID()), 0, 0, 0, 0);
    // Writes the raw number with an empty payload, since no typed call would record such a kind.
    buffer.WriteCommand(60, nullptr, 0, 4);
    buffer.AddSetGlobalFloat(FastPropertyName::ToID("_AfterTheStop"), 1.0f);
    m_Log.Clear();
    Execute(buffer);
    // The second run meets the same kind again but must not repeat the message.
    Execute(buffer);
    EXPECT_EQ(CountLogEntriesContaining(
                  m_Log, "Unknown RenderingCommandBuffer command: 60 (previous command: SetRenderTarget) in Broken"),
              1u)
        << "reported once";
    EXPECT_FALSE(m_Context.properties.HasProperty(FastPropertyName::ToID("_AfterTheStop")));
    // The target was changed before the stop, so getting null back shows that leaving early
    // doesn't skip the restore.
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
}

TEST_F(CommandBufferTest, OffTheGraphicsQueueDrawsAreReportedAndGlobalValuesAreNot)
{
    RenderingCommandBuffer buffer;
    buffer.SetName("Async");
    // With this flag set, the separate complaint about a missing execution flag is ruled out,
    // leaving just the message about the draw.
    buffer.SetExecutionFlags(kCommandBufferExecutionAsyncCompute);
    buffer.AddSetGlobalFloat(5, 1.0f);
    buffer.AddDrawMesh(nullptr, Matrix4x4f::Identity, nullptr, 0, -1, nullptr);
    m_Log.Clear();
    Execute(buffer, false, 1);
    // The buffer also holds a global float; exactly one message means that the float was accepted
    // and only the draw was reported.
    EXPECT_EQ(CountLogEntriesContaining(m_Log, "not suitable to be executed in async compute"), 1u);
    EXPECT_EQ(CountLogEntriesContaining(m_Log, "(command type: DrawMesh)"), 1u);
    EXPECT_EQ(CountLogEntriesContaining(m_Log, "does not have the CommandBufferExecutionFlag"), 0u);
}

namespace
{
// What a plug-in event sees of the execution it runs in.
struct ExecutionProbe
{
    // Set by the test before execution. The probe lives on the test's stack, so the event has to
    // run before Execute returns.
    const ShaderPassContext* context = nullptr;
    // Starts at 0, so the expected 1 also proves that the event ran.
    uint8_t executing = 0;
    int32_t queue = 0;
    // Receives the probe through the event's data pointer and copies what it sees, since the mark
    // and the queue may have changed again by the time Execute returns.
    static void Record(int32_t, void* data)
    {
        auto* probe = static_cast<ExecutionProbe*>(data);
        probe->executing = probe->context->commandBufferExecuting;
        probe->queue = GetExecutionQueue(GetGfxDevice());
    }
};
} // namespace

TEST_F(CommandBufferTest, TheContextIsMarkedExecutingAndTheQueueSwitchedForTheLengthOfTheBuffer)
{
    struct Case
    {
        bool keepState;
        int32_t queueType;
        uint8_t executingAfter;
    };
    // Keeping the state keeps the executing mark too; the queue goes back to graphics either way.
    for (const Case& c : {Case{false, kCommandBufferQueueGraphics, 0}, Case{false, 1, 0}, Case{true, 1, 1}})
    {
        SCOPED_TRACE(testing::Message() << c.keepState << " " << c.queueType);
        // A run that keeps the state leaves the mark set, so each case starts from a known 0.
        m_Context.commandBufferExecuting = 0;
        ExecutionProbe probe;
        probe.context = &m_Context;
        RenderingCommandBuffer buffer;
        buffer.SetExecutionFlags(kCommandBufferExecutionAsyncCompute);
        buffer.AddIssuePluginEventAndData(&ExecutionProbe::Record, 0, &probe);
        Execute(buffer, c.keepState, c.queueType);
        EXPECT_EQ(probe.executing, 1);
        EXPECT_EQ(probe.queue, c.queueType);
        EXPECT_EQ(m_Context.commandBufferExecuting, c.executingAfter);
        EXPECT_EQ(GetExecutionQueue(GetGfxDevice()), kGfxExecutionQueueGraphics);
    }
}

// The view matrix goes from world to camera, so the camera's position is the negated translation
// here: (-1, -2, -3) means a camera at (1, 2, 3). The derived built-ins have to follow both the
// buffer's view and the restored one.
TEST_F(CommandBufferTest, CameraBuiltinsFollowTheViewABufferSetAndTheViewPutBack)
{
    Matrix4x4f before;
    before.SetTranslate(Vector3f(-1, -2, -3)); // a camera at (1, 2, 3)
    Matrix4x4f moved;
    moved.SetTranslate(Vector3f(-10, 0, 0)); // a camera at (10, 0, 0)
    for (bool keep : {false, true})
    {
        SCOPED_TRACE(keep);
        m_Device.SetViewMatrix(before);
        // Brings the derived values in line with the starting view, so that they are correct
        // before the buffer changes them.
        UpdateCameraDerivedBuiltins(m_Device);
        RenderingCommandBuffer buffer;
        buffer.AddSetViewProjectionMatrices(&moved, nullptr);
        Execute(buffer, keep);
        const Vector4f position = m_Device.GetBuiltinParamVector(kShaderVecWorldSpaceCameraPos);
        const Vector3f expected = keep ? Vector3f(10, 0, 0) : Vector3f(1, 2, 3);
        EXPECT_FLOAT_EQ(position.x, expected.x);
        EXPECT_FLOAT_EQ(position.y, expected.y);
        EXPECT_FLOAT_EQ(position.z, expected.z);
        // Column 3 holds the camera's position, and the third diagonal element its z direction.
        // The view set here has no rotation, so the -1 comes from the flip of the z axis and not
        // from the view.
        const Matrix4x4f& cameraToWorld = m_Device.GetBuiltinParamMatrix(kShaderMatCameraToWorld);
        EXPECT_FLOAT_EQ(cameraToWorld.Get(0, 3), expected.x);
        EXPECT_FLOAT_EQ(cameraToWorld.Get(2, 2), -1.0f) << "camera space looks down -z";
    }
}

// --- state ---

TEST_F(CommandBufferTest, BuiltinTargetTypesResolveFromTheRenderingCamera)
{
    RenderTexture& target = MakeTexture();
    RenderTexture& depth = MakeTexture();
    SetCommandBufferBuiltinTargetSource(&BuiltinTargets::Source);
    struct Case
    {
        const char* what;
        bool haveCamera;
        RenderTexture* cameraTarget;
        RenderTexture* depth;
        int32_t type;
        bool usable;
        RenderTexture* expected;
    };
    // Type 2 always resolves, with null standing for the back buffer, while a missing depth
    // texture is a failure. The rows without a camera still set both textures, which shows that
    // the camera flag decides and not the returned pointer.
    const Case cases[] = {
        {"camera target on the back buffer", true, nullptr, nullptr, 2, true, nullptr},
        {"camera target texture", true, &target, nullptr, 2, true, &target},
        {"depth texture", true, nullptr, &depth, 3, true, &depth},
        {"no depth texture", true, nullptr, nullptr, 3, false, nullptr},
        {"no camera, type 2", false, &target, &depth, 2, true, nullptr},
        {"no camera, type 3", false, &target, &depth, 3, false, nullptr},
        {"no camera, type 19", false, &target, &depth, 19, false, nullptr},
    };
    RenderingCommandBuffer buffer;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A name per case: each message is reported once per text.
        buffer.SetName(c.what);
        BuiltinTargets::haveCamera = c.haveCamera;
        BuiltinTargets::cameraTarget = c.cameraTarget;
        BuiltinTargets::depth = c.depth;
        RenderingCommandBufferState state;
        state.SetupForExecution(buffer, m_Queue, nullptr, nullptr);
        // Starts as a non-null pointer, so a null result for the back buffer must have been
        // written by the call.
        RenderTexture* resolved = &target;
        m_Log.Clear();
        EXPECT_EQ(state.GetAndCheckRT(c.type, -1, "Test", resolved), c.usable);
        // The resolved pointer has a meaning only on success; on failure the message is checked
        // instead.
        if (c.usable)
            EXPECT_EQ(resolved, c.expected);
        else
            EXPECT_EQ(CountLogEntriesContaining(
                          m_Log, ("built-in render texture type " + std::to_string(c.type) + " not found while executing " +
                                  c.what + " (Test)").c_str()),
                      1u);
    }
    // The flag is static, so it has to be set back after the last case. The source still offers
    // target as the camera target, which the override passed below has to beat.
    BuiltinTargets::haveCamera = true;
    RenderingCommandBufferState state;
    state.SetupForExecution(buffer, m_Queue, nullptr, &depth);
    RenderTexture* resolved = nullptr;
    EXPECT_TRUE(state.GetAndCheckRT(2, -1, "Test", resolved));
    EXPECT_EQ(resolved, &depth) << "the caller's override of the camera target";
    // The last argument is both input and output: the caller fills in the object found through the
    // texture list, and a type 0 identifier without a name leaves it alone.
    RenderTexture* listObject = &target;
    EXPECT_TRUE(state.GetAndCheckRT(0, -1, "Test", listObject));
    EXPECT_EQ(listObject, &target) << "type 0 with name -1 keeps the list's object";
}

// A name may be requested again before it is released. Each request adds its own entry, and a
// release removes one entry rather than all entries of that name.
TEST_F(CommandBufferTest, TemporariesOfOneNameReleaseTheFirstAndTheRestGoBackAtTheEnd)
{
    const int32_t name = FastPropertyName::ToID("_CommandBufferTemp");
    RenderingCommandBuffer buffer;
    buffer.AddGetTemporaryRT(name, 16, 16, 0, 0, kRTFormatRGBA8UNorm, 1, false, 0, false);
    buffer.AddGetTemporaryRT(name, 16, 16, 0, 0, kRTFormatRGBA8UNorm, 1, false, 0, false);
    buffer.AddReleaseTemporaryRT(name);
    // An external list keeps what is left for its owner: the second texture.
    dynamic_array<TempRTPair> kept(kMemTempAlloc);
    Execute(buffer, false, kCommandBufferQueueGraphics, &kept);
    ASSERT_EQ(kept.size(), 1u);
    RenderTexture* second = kept[0].texture;
    ASSERT_NE(second, nullptr);
    RenderBufferManager& manager = *GetRenderBufferManager();
    // Read after the execution, so the texture released inside the buffer is already counted and
    // the next step can add only the kept one.
    const size_t freeBefore = manager.GetFreeTextureCount();
    // Returns each texture to the manager and empties the list, so the same textures can't be
    // returned twice.
    ReleaseTempRTPairs(kept);
    EXPECT_EQ(manager.GetFreeTextureCount(), freeBefore + 1);
    EXPECT_TRUE(kept.empty());

    // Without an external list the execution returns what was never released.
    RenderingCommandBuffer unreleased;
    unreleased.AddGetTemporaryRT(name, 16, 16, 0, 0, kRTFormatRGBA8UNorm, 1, false, 0, false);
    // The textures returned above are free by now and match this request. One is taken and given
    // back, for a net change of 0; a newly created one would raise the count by 1.
    const size_t freeBeforeRun = manager.GetFreeTextureCount();
    Execute(unreleased);
    EXPECT_EQ(manager.GetFreeTextureCount(), freeBeforeRun) << "taken from the pool and given back";
    EXPECT_TRUE(m_Context.properties.HasProperty(name)) << "bound as a global texture under its name";
}

TEST_F(CommandBufferTest, AMissingTemporaryIsReportedOncePerMessageAndItsCommandDoesNothing)
{
    RenderingCommandBuffer buffer;
    buffer.SetName("Missing");
    // The name is valid but no command requests a temporary under it, so the lookup fails when the
    // buffer runs, not when it is recorded.
    buffer.AddSetRenderTarget(Identifier(0, FastPropertyName::ToID("_NeverMade")), 0, 0, 0, 0);
    const size_t calls = m_Device.calls.size();
    m_Log.Clear();
    Execute(buffer);
    Execute(buffer);
    EXPECT_EQ(CountLogEntriesContaining(
                  m_Log, "temporary render texture _NeverMade not found while executing Missing (SetRenderTarget)"),
              1u);
    // Unchanged after two runs: the failed command sets no target, and with nothing changed there
    // is nothing to restore on the device either.
    EXPECT_EQ(m_Device.calls.size(), calls);
}

// --- events ---

TEST_F(CommandBufferTest, EventListsHoldAReferencePerEntryAndRemoveEveryEntryOfABuffer)
{
    // Create hands out one reference, held by the test until the Release calls at the end. The
    // counts below are therefore 1 plus the entries in the lists.
    RenderingCommandBuffer* buffer = RenderingCommandBuffer::Create(kMemTempAlloc);
    RenderingCommandBuffer* other = RenderingCommandBuffer::Create(kMemTempAlloc);
    {
        // The inner scope destroys both event lists before the final count is checked.
        RenderingEvents events(kMemTempAlloc, kLightEventCount);
        EXPECT_TRUE(events.AddCommandBuffer(kLightEventAfterShadowMap, buffer, 1));
        EXPECT_TRUE(events.AddCommandBuffer(kLightEventAfterShadowMap, other, 2));
        EXPECT_TRUE(events.AddCommandBuffer(kLightEventAfterShadowMap, buffer, 4));
        // The count is one past the last valid event, so the call is refused and takes no
        // reference: buffer stays at 3, its own reference plus two entries.
        EXPECT_FALSE(events.AddCommandBuffer(kLightEventCount, buffer, 1));
        EXPECT_EQ(buffer->GetRefCount(), 3);
        EXPECT_EQ(events.GetCommandBufferCount(), 3u);
        // Removes both entries, recorded with masks 1 and 4, and drops a reference for each: 3
        // goes to 1.
        events.RemoveCommandBuffer(kLightEventAfterShadowMap, buffer);
        EXPECT_EQ(buffer->GetRefCount(), 1);
        EXPECT_EQ(events.GetCommandBufferCount(), 1u) << "the kept total follows a removal";
        ASSERT_EQ(events.GetCommandBuffers(kLightEventAfterShadowMap).size(), 1u);
        EXPECT_EQ(events.GetCommandBuffers(kLightEventAfterShadowMap)[0], other);

        // Masks choose which buffers run.
        other->AddSetGlobalFloat(8, 1.0f);
        // The buffer was added with mask 2, and 2 & 1 is 0, so it is skipped; the call with mask 2
        // below matches.
        ExecuteEventCommandBuffers(events, kLightEventAfterShadowMap, 1, m_Context, m_Queue, GetLightEventMarkers());
        EXPECT_EQ(other->GetExecutionCount(), 0u);
        ExecuteEventCommandBuffers(events, kLightEventAfterShadowMap, 2, m_Context, m_Queue, GetLightEventMarkers());
        EXPECT_EQ(other->GetExecutionCount(), 1u);

        // Copying moves ownership in an unusual direction: the new list gets the original buffers,
        // and the source is left with copies of them. Code holding a buffer pointer finds it in
        // the new list afterwards.
        RenderingEvents copy(events);
        EXPECT_EQ(copy.GetCommandBuffers(kLightEventAfterShadowMap)[0], other) << "the copy takes the buffers over";
        EXPECT_NE(events.GetCommandBuffers(kLightEventAfterShadowMap)[0], other) << "the source holds a copy";
        // One reference is the test's and one belongs to copy. The source's entry is now a
        // different buffer, so it no longer counts here.
        EXPECT_EQ(other->GetRefCount(), 2);
        EXPECT_EQ(copy.GetCommandBufferCount(), 1u);

        // The kept total after every other change of the lists.
        copy.AddCommandBuffer(kLightEventBeforeShadowMap, buffer, 1);
        // Sharing appends to what is already there: events keeps its own copied entry and gains
        // the two of copy, which makes 3.
        events.ShareCommandBuffers(copy);
        EXPECT_EQ(events.GetCommandBufferCount(), 3u);
        // Drops the copied buffer and other, both in this event, and leaves only buffer under the
        // event before the shadow map.
        events.RemoveCommandBuffers(kLightEventAfterShadowMap);
        EXPECT_EQ(events.GetCommandBufferCount(), 1u);
        copy.RemoveAllCommandBuffers();
        EXPECT_EQ(copy.GetCommandBufferCount(), 0u);
        events.RemoveCommandBuffer(kLightEventBeforeShadowMap, buffer);
        EXPECT_EQ(events.GetCommandBufferCount(), 0u);
    }
    EXPECT_EQ(other->GetRefCount(), 1) << "both lists dropped their references";
    // Gives back the references from Create; the lists no longer hold any.
    buffer->Release();
    other->Release();
}

TEST_F(CommandBufferTest, ACameraSetsTheGraphicsQueueAndRunsItsBuffersWithTheirRecordedWork)
{
    Camera& camera = MakeCamera("A");
    // This buffer is on the stack and not from Create, so the camera must have dropped its
    // reference before the test returns.
    RenderingCommandBuffer buffer;
    buffer.SetQueueType(1);
    buffer.AddSetGlobalFloat(FastPropertyName::ToID("_RanAfterEverything"), 1.0f);
    camera.AddCommandBuffer(kCameraEventAfterEverything, &buffer);
    // Adding the buffer to a camera overwrites the queue type set above, since a camera runs its
    // buffers on the graphics queue.
    EXPECT_EQ(buffer.GetQueueType(), kCommandBufferQueueGraphics);
    EXPECT_TRUE(camera.HasAnyCommandBuffers());
    EXPECT_FALSE(camera.UsesCommandBufferCameraTarget());
    ScopedPassContext passContext;
    RenderFrame();
    EXPECT_EQ(buffer.GetExecutionCount(), 1u);
    EXPECT_TRUE(GetShaderPassContext()->properties.HasProperty(FastPropertyName::ToID("_RanAfterEverything")));
    // Has to come before the buffer goes out of scope; the count of 1 shows that the camera no
    // longer refers to it.
    camera.RemoveAllCommandBuffers();
    EXPECT_EQ(buffer.GetRefCount(), 1);
}
