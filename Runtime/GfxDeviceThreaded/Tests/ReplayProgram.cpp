/*
 * Makes a pseudo-random list of graphics operations from a seed and plays that list against a
 * device in two ways, so that a test can compare what reaches the device. The constructor draws
 * every operation with its data up front; MakeTarget then builds the buffers, states, programs and
 * sheets that one run refers to by index. RunDirect calls the device's own methods, while
 * RunRecorded writes the matching commands and payloads into a client's queue by hand. Kinds from
 * ViewProjection on go through RunClientOp in both runs. The two runs agree only while both decode
 * an operation's raw words with the same arithmetic. The program and the target have to outlive
 * the replay, since some commands carry addresses into them.
 */
#include "Runtime/GfxDeviceThreaded/Tests/ReplayProgram.h"

#include "Runtime/GfxDevice/GfxPropertyNameResolver.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParams.h"
#include "Runtime/GfxDevice/ShaderPropertyLookup.h"
#include "Runtime/GfxDeviceThreaded/ClientDeviceStates.h"
#include "Runtime/GfxDeviceThreaded/GfxCommands.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

namespace ReplayProgramCpp
{
// The order matters: IsClientRecorded splits the list at ViewProjection. A kind placed before it
// needs a case in both RunDirect and RunRecorded, and a kind placed after it needs one in
// RunClientOp. Since the constructor draws the kind modulo Count, adding or moving an entry also
// changes the program that a given seed produces.
enum class OpKind
{
    WorldMatrix,
    ViewMatrix,
    ProjectionMatrix,
    StereoMatrix,
    Viewport,
    Scissor,
    DisableScissor,
    StereoScissor,
    Clear,
    Flags,
    DepthBias,
    BlendState,
    DepthState,
    StencilState,
    RasterState,
    Textures,
    UploadTexture2D,
    UploadTextureCube,
    UploadTexture3D,
    DeleteTexture,
    CopyTexture,
    TextureName,
    SetBufferData,
    UpdateBuffer,
    WriteBuffer,
    UpdateBufferRegions,
    BufferName,
    DrawBuffers,
    DrawProcedural,
    DrawCounter,
    Immediate,
    ConstantBuffer,
    ComputeBufferData,
    Frame,
    Stats,
    // The families the client records through its own operations.
    ViewProjection,
    StereoViewport,
    StereoStack,
    SinglePassStereo,
    Invalidate,
    BlendBarrier,
    MaxBufferedFrames,
    StereoConstantBuffers,
    ShaderBuffers,
    TextureParams,
    NativeTexture,
    PropertySheet,
    SharedPropertySheet,
    Shaders,
    ConstantBuffers,
    DrawIndirect,
    DrawBatched,
    DynamicGeometry,
    GeometryJobs,
    DynamicVBOJobs,
    DynamicBatch,
    SharedReleases,
    Skinning,
    RenderTexture,
    TextureData,
    TransientGeometry,
    // Not an operation: it is the bound for the random draw, so it is never drawn itself, and it
    // closes the range of client-recorded kinds. New kinds go above it.
    Count,
};

// The kinds RunRecorded records through the client's own operations, as RunDirect calls them.
constexpr bool IsClientRecorded(OpKind kind)
{
    // A range test instead of a list, so that a kind added between ViewProjection and Count is
    // routed to RunClientOp without a change here.
    return kind >= OpKind::ViewProjection && kind < OpKind::Count;
}

// SetShaders picks the other program as 1 - first, which works only with exactly two.
constexpr int kProgramCount = 2;
// The last sheet is the global one, and the ones before it serve as local sheets. SetShaders picks
// a local sheet with a literal % 2, so that has to change along with this count.
constexpr int kSheetCount = 3;

// Buffer sizes: the two largest pass a 64 KiB ring only streamed.
constexpr uint32_t kBufferSizes[] = {64, 256, 1024, 4096, 40000, 100000};
constexpr size_t kBufferCount = sizeof(kBufferSizes) / sizeof(kBufferSizes[0]);
// Bounds the index given to the four Make functions, which therefore see 0 to 3.
constexpr int kStatesPerKind = 4;
// Blocks above half of the tests' 64 KiB ring are streamed.
constexpr size_t kStreamedAbove = 32 * 1024;

// The direct run creates its state from this description and the recorded run stores the same one
// in its client state, so both creations describe the same thing. Each index gives a different
// description: 0 has source blend 1 without alpha to mask, 1 has source blend 2 with it.
BlendStateDesc MakeBlend(int i)
{
    BlendStateDesc desc;
    desc.renderTargets[0].srcBlend = static_cast<uint8_t>(i + 1);
    desc.alphaToMask = (i & 1) != 0;
    return desc;
}

// Odd indices write depth, and the compare function runs from 1 to 4, so no two of the four
// descriptions are equal.
DepthStateDesc MakeDepth(int i)
{
    DepthStateDesc desc;
    desc.depthWrite = (i & 1) != 0;
    desc.depthFunc = static_cast<CompareFunction>(i + 1);
    return desc;
}

// Index 0 is the disabled state. The others enable the stencil with read masks 0x10, 0x20 and 0x30
// and a matching front pass operation.
StencilStateDesc MakeStencil(int i)
{
    StencilStateDesc desc;
    desc.stencilEnable = i != 0;
    desc.readMask = static_cast<uint8_t>(0x10 * i);
    desc.front.passOp = static_cast<uint8_t>(i);
    return desc;
}

// The cull mode wraps after three, so indices 0 and 3 share it; the depth bias, 0 against 1.5,
// still tells them apart.
RasterStateDesc MakeRaster(int i)
{
    RasterStateDesc desc;
    desc.cullMode = static_cast<CullMode>(i % 3);
    desc.depthBias = 0.5f * static_cast<float>(i);
    return desc;
}
} // namespace ReplayProgramCpp

// One operation with all it needs to be replayed any number of times; the runs take it as const.
// Both runs derive their arguments from the raw words by modulus or mask, so changing a range in
// one run without the other makes them differ.
struct ReplayProgram::Op
{
    ReplayProgramCpp::OpKind kind = ReplayProgramCpp::OpKind::WorldMatrix;
    // Raw random words, given a meaning by the operation's kind. By convention v[0] picks the
    // buffer and the state. In a recorded run bit 0 of v[8] chooses data by address, and bits 1
    // and 2 decide whether to submit after the operation. For WriteBuffer the constructor replaces
    // v[1] with a valid offset.
    uint32_t v[9] = {};
    // Values from -1 to 1 in steps of 0.001.
    float f[4] = {};
    Matrix4x4f matrix;
    RectInt rects[2];
    // When a recorded run passes data by address, the queue refers to these very bytes, so they
    // must stay unchanged in place until the commands have been replayed.
    std::vector<uint8_t> data;
    std::vector<GfxTextureBinding> bindings;
    std::vector<DrawBuffersRange> ranges;
    // For transient geometry it holds one entry, the index count.
    std::vector<uint32_t> sizes; // region sizes, stream buffers, immediate steps
    std::string name;
};

// Everything one run refers to that belongs to a device, kept apart from the operations so that
// the same program can be run against several devices. Commands hold the addresses of the client
// states, programs, sheets and descriptors in here, so a target must neither move nor be deleted
// while such commands are still waiting.
struct ReplayProgram::Target
{
    // In the order of kBufferSizes. The constructor sizes an operation's data by the same index,
    // so index and size must stay paired.
    std::vector<GfxBuffer*> buffers;
    // Direct runs keep the device's objects; recorded runs keep client states, created on first use.
    DeviceBlendState* blend[ReplayProgramCpp::kStatesPerKind] = {};
    DeviceDepthState* depth[ReplayProgramCpp::kStatesPerKind] = {};
    DeviceStencilState* stencil[ReplayProgramCpp::kStatesPerKind] = {};
    DeviceRasterState* raster[ReplayProgramCpp::kStatesPerKind] = {};
    ClientBlendState clientBlend[ReplayProgramCpp::kStatesPerKind];
    ClientDepthState clientDepth[ReplayProgramCpp::kStatesPerKind];
    ClientStencilState clientStencil[ReplayProgramCpp::kStatesPerKind];
    ClientRasterState clientRaster[ReplayProgramCpp::kStatesPerKind];
    // The first index is the kind of state: 0 blend, 1 depth, 2 stencil, 3 raster. The flags live
    // in the target and not in the run, so a second recorded run on the same target does not
    // record the creations again.
    bool recordedCreate[4][ReplayProgramCpp::kStatesPerKind] = {};
    // Region arrays passed by address live as long as the target.
    std::vector<std::unique_ptr<GfxBufferRegion[]>> regionArrays;
    // Programs with parameters, and sheets with their values (the last one global).
    GpuProgram programs[ReplayProgramCpp::kProgramCount];
    GpuProgramParams params[ReplayProgramCpp::kProgramCount];
    // Owned by the target; entries are null until MakeTarget fills them, which is why the
    // destructor checks each one.
    ShaderPropertySheet* sheets[ReplayProgramCpp::kSheetCount] = {};
    // The descriptors of dynamic-buffer geometry jobs, which the device fills.
    DynamicVBOGeometryJobDescriptor descriptors[4];

    ~Target()
    {
        for (ShaderPropertySheet* sheet : sheets)
            if (sheet != nullptr)
                sheet->Release();
    }
};

// Draws the whole program at once, so that a run uses no randomness and can be repeated.
// Everything comes from one generator in a fixed order, so inserting, removing or reordering a
// draw changes all that follows for the same seed.
ReplayProgram::ReplayProgram(uint32_t seed, size_t count, bool withLargeBlocks)
{
    using namespace ReplayProgramCpp;
    std::mt19937 random(seed);
    // n must be at least 1, as the remainder by 0 is undefined. The calls with a computed bound
    // keep to that: an offset below the size leaves at least 1 byte.
    auto below = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
    // A remainder of 0 gives -1, 1000 gives 0 and 2000 gives 1.
    auto unit = [&] { return static_cast<float>(random() % 2001) / 1000.0f - 1.0f; };
    // Gives 1 to small bytes, or about once in 60 draws 33000 to 72999 bytes, which lies above
    // kStreamedAbove. It never gives 0. With withLargeBlocks off the short circuit skips one draw,
    // so the same seed gives a different program with the flag on and off.
    auto blockSize = [&](uint32_t small)
    {
        // Now and then a block larger than half the ring, which must stream.
        return withLargeBlocks && below(60) == 0 ? 33000 + below(40000) : 1 + below(small);
    };
    // Each byte takes a draw of its own, so the size of a block also shifts every later operation.
    auto fill = [&](std::vector<uint8_t>& bytes, size_t size)
    {
        bytes.resize(size);
        for (uint8_t& byte : bytes)
            byte = static_cast<uint8_t>(random());
        // Counts by size alone, so data for the 40000 and 100000 byte buffers counts even when
        // withLargeBlocks is off. The bound itself, 32768 bytes, does not count.
        if (size > kStreamedAbove)
            ++m_StreamedBlocks;
    };
    m_Ops.reserve(count);
    while (m_Ops.size() < count)
    {
        // The words, floats, matrix and rectangles are drawn for every kind, used or not. The
        // switch below then adds only what cannot be derived from them at replay time, such as
        // data blocks and lists.
        auto op = std::make_unique<Op>();
        op->kind = static_cast<OpKind>(below(static_cast<uint32_t>(OpKind::Count)));
        for (uint32_t& value : op->v)
            value = random();
        for (float& value : op->f)
            value = unit();
        for (int i = 0; i < 16; ++i)
            op->matrix.m_Data[i] = unit();
        for (RectInt& rect : op->rects)
            rect = RectInt{static_cast<int32_t>(below(640)), static_cast<int32_t>(below(480)),
                           static_cast<int32_t>(below(640)), static_cast<int32_t>(below(480))};
        switch (op->kind)
        {
        case OpKind::Textures:
            // 0 to 4 bindings, so the empty list is covered too. Texture ids run from 1 to 50, the
            // range that the uploads, copies and deletions use as well.
            op->bindings.resize(below(5));
            for (GfxTextureBinding& binding : op->bindings)
                binding = GfxTextureBinding{TextureID(1 + below(50)), static_cast<int32_t>(below(8)),
                                            static_cast<int32_t>(below(4)) - 1, 2};
            break;
        // These uploads carry at least 1 byte. Only the constant buffer can be empty: one draw in
        // four forces it, and its own size draw can also come out as 0.
        case OpKind::UploadTexture2D:
        case OpKind::UploadTextureCube:
        case OpKind::UploadTexture3D:
        case OpKind::ConstantBuffer:
        case OpKind::ComputeBufferData:
        case OpKind::TextureData:
            // A constant buffer of 0 bytes carries no data at all.
            fill(op->data, op->kind == OpKind::ConstantBuffer ? (below(4) == 0 ? 0 : below(3000)) : blockSize(3000));
            break;
        case OpKind::SetBufferData:
        case OpKind::UpdateBuffer:
            // Exactly as many bytes as the buffer that v[0] selects at replay. UpdateBuffer passes
            // no size to the device, so a shorter block would be read past its end.
            fill(op->data, kBufferSizes[op->v[0] % kBufferCount]);
            break;
        case OpKind::WriteBuffer:
        {
            const uint32_t size = kBufferSizes[op->v[0] % kBufferCount];
            // The offset lies inside the buffer and the length takes 1 byte up to what is left, so
            // the write always fits. With a size of 64 and an offset of 60 the length is 1 to 4.
            const uint32_t offset = below(size);
            // Stored over the raw word, since both runs take the offset from v[1] as it stands.
            op->v[1] = offset;
            fill(op->data, 1 + below(size - offset));
            break;
        }
        case OpKind::UpdateBufferRegions:
        {
            // 0 to 129 regions, so a call without regions occurs as well.
            const uint32_t regions = below(130); // across the worker's 124 regions on its stack
            size_t total = 0;
            for (uint32_t i = 0; i < regions; ++i)
            {
                op->sizes.push_back(1 + below(40));
                // The sum becomes the size of the data, so that MakeRegions can lay the regions
                // end to end over it without a gap or an overrun.
                total += op->sizes.back();
            }
            fill(op->data, total);
            break;
        }
        case OpKind::DynamicGeometry:
            // 0 to 2 ranges; a draw without ranges is part of the test.
            op->ranges.resize(below(3));
            for (DrawBuffersRange& range : op->ranges)
                range = DrawBuffersRange{GfxPrimitiveType::Triangles, below(100), below(300), 0, 0, below(300), 1, 0};
            break;
        case OpKind::DrawBuffers:
            // 1 to 3 streams, which must not exceed the three strides that both runs keep in a
            // fixed array. The entries are buffer indices and not pointers, because the buffers
            // differ from target to target.
            op->sizes.resize(1 + below(3));
            for (uint32_t& stream : op->sizes)
                stream = below(kBufferCount);
            op->ranges.resize(1 + below(4));
            for (DrawBuffersRange& range : op->ranges)
                range = DrawBuffersRange{static_cast<GfxPrimitiveType>(below(6)),
                                         below(100),
                                         below(300),
                                         below(10),
                                         below(50),
                                         below(300),
                                         below(3),
                                         0};
            break;
        case OpKind::TransientGeometry:
            // At least one vertex, and an index when indices are asked for: a chunk that records.
            fill(op->data, (1 + below(40)) * 24);
            // Either no indices or 1 to 30 of them. The data above holds 1 to 40 vertices of 24
            // bytes, and the replay gets the vertex count back by dividing by 24.
            op->sizes = {below(2) == 0 ? 0u : 1 + below(30)};
            break;
        case OpKind::Immediate:
            // 0 to 11 steps with values 0 to 4. Zero steps gives a begin directly followed by an
            // end.
            op->sizes.resize(below(12));
            for (uint32_t& step : op->sizes)
                step = below(5);
            break;
        case OpKind::TextureName:
        case OpKind::BufferName:
            op->name = "object" + std::to_string(below(1000)) + std::string(below(9), 'x');
            break;
        default:
            break;
        }
        m_Ops.push_back(std::move(op));
    }
}

// Defined here because destroying the list of operations needs the full definition of Op, which
// only this file has.
ReplayProgram::~ReplayProgram() = default;

// Lets code that sees only the declaration of Target own one: the delete has to be compiled where
// the type is complete, or the destructor with its sheet releases would not be run.
void ReplayProgram::TargetDeleter::operator()(Target* target) const
{
    delete target;
}

// The sheet that MakeTarget marked as global. It still belongs to the target, so the pointer is
// good only as long as the target is.
const ShaderPropertySheet* ReplayProgram::GetGlobalSheet(const Target& target)
{
    return target.sheets[ReplayProgramCpp::kSheetCount - 1];
}

// Builds the same set of objects whatever the device, so that an index taken from an operation
// means the same in each run. The buffers are made on the given device right away, while the
// device's state objects wait for their first use in RunDirect.
ReplayProgram::TargetPointer ReplayProgram::MakeTarget(GfxDevice& device) const
{
    using namespace ReplayProgramCpp;
    TargetPointer target(new Target);
    for (uint32_t size : kBufferSizes)
    {
        GfxBufferDesc desc;
        desc.size = size;
        desc.target = kGfxBufferTargetVertex;
        target->buffers.push_back(device.CreateBuffer(desc));
    }
    // The client states get the descriptions that RunDirect passes to the device's create calls.
    // They are filled for every target, though only RunRecorded uses them.
    for (int i = 0; i < kStatesPerKind; ++i)
    {
        target->clientBlend[i].sourceState = MakeBlend(i);
        target->clientDepth[i].sourceState = MakeDepth(i);
        target->clientStencil[i].sourceState = MakeStencil(i);
        target->clientRaster[i].sourceState = MakeRaster(i);
    }
    // The parameters name their properties through the property names, for this set-up only.
    SetGfxPropertyNameResolver(&FastPropertyName::ToID);
    // The programs differ on purpose: only the second has a matrix parameter, and their texture
    // parameters use index 0 and 1, so mixing up the two shows in the prepared values.
    for (int i = 0; i < kProgramCount; ++i)
    {
        GpuProgramParams& params = target->params[i];
        params.AddValueParam("_ReplayFloats", 0, 4, 0, 1, -1, -1, nullptr);
        params.AddValueParam("_ReplayVector", 1, 0, 0, 4, -1, -1, nullptr);
        if (i == 1)
            params.AddMatrixParam("_ReplayMatrix", 2, 0, 0, 4, 4, -1, -1, kGpuParamMatrix, nullptr);
        params.AddTextureParam("_ReplayTexture", i, -1, 2, 0, nullptr);
        params.Finalize();
        target->programs[i].m_ProgramType = 2 + 4 * i; // the second one takes three stages
    }
    // Comes after the last parameter was added and finalized, since the names are resolved through
    // it until then; it is cleared so that nothing set here stays behind for other code.
    SetGfxPropertyNameResolver(nullptr);
    for (int i = 0; i < kSheetCount; ++i)
    {
        ShaderPropertySheet* sheet = QUARN_NEW_ARGS(ShaderPropertySheet, kMemShader, kMemShader);
        // Sheet 0 stores one float, sheet 1 two and sheet 2 all three, so the array length varies
        // along with the values. For sheet 2 they are 3, 2 and 1.
        const float floats[3] = {1.0f + i, 2.0f, 3.0f - i};
        sheet->SetArrayProperty(FastPropertyName::ToID("_ReplayFloats"), ShaderPropertyKind::Float, floats, 1 + i);
        // Sheet 1 goes without the vector, so that a program's lookup meets a name its local sheet
        // does not have.
        if (i != 1)
            sheet->SetVector(FastPropertyName::ToID("_ReplayVector"), Vector4f(0.5f * i, 1.0f, 2.0f, 3.0f), 0);
        sheet->SetMatrix(FastPropertyName::ToID("_ReplayMatrix"), Matrix4x4f(), 0);
        sheet->SetTextureWithDimension(FastPropertyName::ToID("_ReplayTexture"), TextureID(10 + i), 2, 0);
        // Matches GetGlobalSheet and SetShaders, which both treat the last sheet as the global
        // one.
        if (i == kSheetCount - 1)
            sheet->SetLookupSource(ShaderPropertySource::Global);
        target->sheets[i] = sheet;
    }
    return target;
}

namespace ReplayProgramCpp
{
// Gives one of eight distinct non-null addresses, for example 0x1020 for the value 10. Equal
// values give equal addresses in both runs, so logged pointers can be compared. There is no object
// behind them, so a device may pass them on or note them but must not read through them.
VertexDeclaration* FakeDeclaration(uint32_t value)
{
    return reinterpret_cast<VertexDeclaration*>(static_cast<uintptr_t>(0x1000 + (value % 8) * 16));
}

// Like FakeDeclaration, from a separate address range, so that the two kinds of pointer cannot be
// confused in a comparison.
ComputeBufferID* FakeComputeBuffer(uint32_t value)
{
    return reinterpret_cast<ComputeBufferID*>(static_cast<uintptr_t>(0x2000 + (value % 8) * 16));
}

// Cuts the data into consecutive pieces of the given sizes, each with a made-up destination
// offset. Sizes 10 and 20 give offset 0 with the bytes from 0, and offset 30 with the bytes from
// 10. The regions point into data and own nothing, so data must outlive them. Both runs call this,
// so they get the same offsets.
std::vector<GfxBufferRegion> MakeRegions(const std::vector<uint32_t>& sizes, const std::vector<uint8_t>& data)
{
    std::vector<GfxBufferRegion> regions;
    size_t at = 0;
    for (uint32_t size : sizes)
    {
        regions.push_back(GfxBufferRegion{static_cast<uint32_t>(at * 3 % 500), size, data.data() + at});
        at += size;
    }
    return regions;
}

// The immediate-mode steps of an Immediate op, on any device.
void RunImmediateDirect(GfxDevice& device, const std::vector<uint32_t>& steps, const float* f, uint32_t type)
{
    // RunImmediateRecorded has to repeat these reductions and the argument orders below. Each step
    // takes the floats in an order of its own, so a swapped component or a mixed-up command shows
    // up as a difference.
    device.ImmediateBegin(static_cast<GfxPrimitiveType>(type % 6), type & 0xFF);
    for (uint32_t step : steps)
    {
        switch (step)
        {
        case 0:
            device.ImmediateVertex(f[0], f[1], f[2]);
            break;
        case 1:
            device.ImmediateNormal(f[1], f[2], f[3]);
            break;
        case 2:
            device.ImmediateColor(f[0], f[1], f[2], f[3]);
            break;
        case 3:
            device.ImmediateTexCoord(f[3], f[2], f[1]);
            break;
        default:
            device.ImmediateTexCoordIndexed(static_cast<int32_t>(type % 4), f[2], f[0], f[1]);
            break;
        }
    }
    device.ImmediateEnd();
}

// Three of the immediate commands share this payload, so the command id alone tells them apart
// when they are replayed.
void WriteVector(GfxDeviceClient& client, GfxCommand command, float x, float y, float z)
{
    client.WriteCommand(command);
    GfxCmdVector3 payload;
    payload.record = {x, y, z};
    client.WritePayload(payload);
}

// The recorded twin of RunImmediateDirect: the same steps and the same floats in the same order,
// but written as ids and payloads.
void RunImmediateRecorded(GfxDeviceClient& client, const std::vector<uint32_t>& steps, const float* f, uint32_t type)
{
    client.WriteCommand(GfxCommand::ImmediateBegin);
    GfxCmdTwoWords begin;
    begin.record = {type % 6, type & 0xFF};
    client.WritePayload(begin);
    for (uint32_t step : steps)
    {
        switch (step)
        {
        case 0:
            WriteVector(client, GfxCommand::ImmediateVertex, f[0], f[1], f[2]);
            break;
        case 1:
            WriteVector(client, GfxCommand::ImmediateNormal, f[1], f[2], f[3]);
            break;
        case 2:
        {
            client.WriteCommand(GfxCommand::ImmediateColor);
            GfxCmdColor color;
            color.color = ColorRGBAf(f[0], f[1], f[2], f[3]);
            client.WritePayload(color);
            break;
        }
        case 3:
            WriteVector(client, GfxCommand::ImmediateTexCoord, f[3], f[2], f[1]);
            break;
        default:
        {
            client.WriteCommand(GfxCommand::ImmediateTexCoordIndexed);
            GfxCmdTexCoordIndexed coord;
            // The index comes first in the record, then the three floats in the order in which the
            // direct run passes them.
            coord.record = {type % 4, f[2], f[0], f[1]};
            client.WritePayload(coord);
            break;
        }
        }
    }
    client.WriteCommand(GfxCommand::ImmediateEnd);
}

// The id goes in first, since the reader learns from it which payload follows. An id without its
// payload, or a payload of another type, would make the reader take the following bytes for
// something else.
template <class Payload> void Write(GfxDeviceClient& client, GfxCommand command, const Payload& payload)
{
    client.WriteCommand(command);
    client.WritePayload(payload);
}

// Separate from WriteUInt because the forced cull mode can be -1 and needs the signed payload.
void WriteInt(GfxDeviceClient& client, GfxCommand command, int32_t value)
{
    GfxCmdInt payload;
    payload.value = value;
    Write(client, command, payload);
}

void WriteUInt(GfxDeviceClient& client, GfxCommand command, uint32_t value)
{
    GfxCmdUInt payload;
    payload.value = value;
    Write(client, command, payload);
}

// The creation of a client state is recorded the first time the state is used, as the client
// records it once per description.
template <class Payload>
Payload RecordStateOnce(GfxDeviceClient& client, Payload payload, bool& created, GfxCommand create)
{
    // The flag belongs to the target, so each state is created once for each target, just as
    // RunDirect creates its object only while the pointer is null. The payload is returned so that
    // callers whose set command uses the same payload can pass it straight on.
    if (!created)
    {
        created = true;
        Write(client, create, payload);
        client.SubmitCommands();
    }
    return payload;
}
} // namespace ReplayProgramCpp

namespace ReplayProgramCpp
{
// For types that are only passed through. The address depends on the value alone and not on T, and
// it lies between 0x3000 and 0x3070, apart from the declarations and compute buffers.
template <class T> T* Fake(uint32_t value)
{
    return reinterpret_cast<T*>(static_cast<uintptr_t>(0x3000 + (value % 8) * 16));
}

// A pass's programs as a shader pass binds them: prepared here for a threadable device, by the
// device itself otherwise (the client).
void SetShaders(GfxDevice& device, ReplayProgram::Target& target, const uint32_t* v)
{
    // Stages without a program keep null in all the arrays. Stage 0 always has a program, and
    // stage 1 gets the other one when bit 0 of v[2] is set.
    GpuProgram* programs[kShaderStageCount] = {};
    const GpuProgramParameters* parameters[kShaderStageCount] = {};
    const int first = static_cast<int>(v[1] % kProgramCount);
    programs[0] = &target.programs[first];
    parameters[0] = &target.params[first];
    if ((v[2] & 1) != 0)
    {
        programs[1] = &target.programs[1 - first];
        parameters[1] = &target.params[1 - first];
    }
    // Three cases in four have a local sheet, taken from the first two. With v[3] at 4 there is
    // none, 5 gives sheet 1 and 6 gives sheet 0.
    const ShaderPropertySheet* local = (v[3] & 3) != 0 ? target.sheets[v[3] % 2] : nullptr;
    const ShaderPropertySheet* global = (v[4] & 1) != 0 ? target.sheets[kSheetCount - 1] : nullptr;
    // A device that is not threadable gets the sheets and prepares the values itself. The cast at
    // the end of the function relies on this return having taken all the others away.
    if (!device.IsThreadable())
        return device.SetShadersMainThread(programs, parameters, local, global);
    // Has to stay alive until SetShadersWorker returns, because the values array only points into
    // these blocks.
    dynamic_array<uint8_t> prepared[kShaderStageCount] = {
        dynamic_array<uint8_t>(kMemTempAlloc), dynamic_array<uint8_t>(kMemTempAlloc),
        dynamic_array<uint8_t>(kMemTempAlloc), dynamic_array<uint8_t>(kMemTempAlloc),
        dynamic_array<uint8_t>(kMemTempAlloc), dynamic_array<uint8_t>(kMemTempAlloc)};
    const uint8_t* values[kShaderStageCount] = {};
    for (int stage = 0; stage < kShaderStageCount; ++stage)
    {
        if (parameters[stage] == nullptr)
            continue;
        bool perDrawValues = false;
        parameters[stage]->PrepareValues(local != nullptr ? GetShaderPropertySheetLookup(*local) : nullptr,
                                         global != nullptr ? GetShaderPropertySheetLookup(*global) : nullptr,
                                         prepared[stage], static_cast<ShaderStage>(stage), nullptr, perDrawValues);
        // Taken after PrepareValues has filled the array, since an array that grows can move its
        // storage.
        values[stage] = prepared[stage].data();
    }
    static_cast<GfxThreadableDevice&>(device).SetShadersWorker(programs, parameters, values);
}

// The three callbacks do nothing. They are there so that scheduling calls get real function
// addresses, the same ones in both runs, while a device that does run them causes no effect.
void NoJob(GeometryJobData*) {}
void NoDescriptorJob(DynamicVBOGeometryJobDescriptor*, uint32_t) {}
void NoCompletion(DynamicVBOGeometryJobDescriptor*) {}

// A render texture's life: its surfaces made, bound, cleared, resolved, grabbed into, mips made,
// named, the back buffer bound again and the surfaces released.
void RunRenderTexture(GfxDevice& device, const ReplayProgram::Op& op)
{
    // The sequence goes through a client too, so the handles come from whatever device is given,
    // and later calls use only those handles and never assume their values.
    const uint32_t* v = op.v;
    const int32_t width = static_cast<int32_t>(1 + v[1] % 512);
    const int32_t height = static_cast<int32_t>(1 + v[2] % 512);
    // Half of the cases use 4 samples, and only those make the single-sample surface to resolve
    // into. Otherwise resolved stays an empty handle.
    const int32_t samples = (v[3] & 1) != 0 ? 4 : 1;
    RenderSurfaceHandle color =
        device.CreateColorRenderSurface(TextureID(100 + v[4] % 50), width, height, samples, 1, -1, kTexDim2D,
                                        (v[5] & 1) != 0 ? uint32_t{kSurfaceMipMapped} : 0u);
    RenderSurfaceHandle depth =
        device.CreateDepthRenderSurface(TextureID(), width, height, samples, 1, kTexDim2D, 92, 0);
    RenderSurfaceHandle resolved;
    if (samples > 1)
        resolved = device.CreateColorRenderSurface(TextureID(200 + v[4] % 50), width, height, 1, 1, -1, kTexDim2D, 0);
    RenderTargetSetup setup;
    setup.color[0] = color.object;
    setup.colorCount = 1;
    setup.depth = depth.object;
    setup.colorLoadAction[0] = static_cast<uint8_t>(v[6] % 3);
    device.SetRenderTargets(setup);
    device.Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(op.f[0], op.f[1], op.f[2], 1.0f), 1.0f, 0);
    if (resolved.IsValid())
        device.ResolveColorSurface(color, resolved);
    // Half of the grabs pass an empty color handle, to cover that argument as well.
    device.GrabIntoRenderTexture((v[7] & 1) != 0 ? color : RenderSurfaceHandle(), depth, 1, 2, 3, 4);
    device.GenerateMips(color.object);
    device.SetRenderSurfaceName(color.object, "replay target");
    // The back buffer is bound again before the releases, so that the surfaces are no longer the
    // current render target when they go.
    RenderTargetSetup back;
    back.color[0] = device.GetBackBufferColorSurface().object;
    back.colorCount = 1;
    back.depth = device.GetBackBufferDepthSurface().object;
    device.SetRenderTargets(back);
    device.ReleaseRenderSurfaceData(color);
    device.ReleaseRenderSurfaceData(depth);
    // Called for the empty handle too when there was nothing to resolve, so the release of a
    // surface that was never made is part of the program.
    device.ReleaseRenderSurfaceData(resolved);
}

// Texture data and copies beyond whole-texture uploads: a region, arrays of slices and of cubes
// (copied or by pointer), element and region copies, a sparse tile (with or without data).
void RunTextureData(GfxDevice& device, const ReplayProgram::Op& op)
{
    const uint32_t* v = op.v;
    const uint8_t* data = op.data.data();
    const uint32_t size = static_cast<uint32_t>(op.data.size());
    const TextureID texture(1 + v[1] % 50);
    // Sent as the flags of the array uploads. With the bit set the data goes by pointer, which
    // works for a delayed replay because op.data belongs to the program and not to this call.
    const uint32_t byPointer = v[8] & 1;
    device.UploadTextureSubData2D(texture, data, size, static_cast<int32_t>(v[2] % 4), static_cast<int32_t>(v[3] % 64),
                                  static_cast<int32_t>(v[4] % 64), 1 + static_cast<int32_t>(v[5] % 64),
                                  1 + static_cast<int32_t>(v[6] % 64), 8 + v[7] % 3, static_cast<int32_t>(v[2] & 1));
    // The size of each slice is rounded down, so that the slices together never exceed the data:
    // 100 bytes in 3 slices gives 33 each, and 1 byte is left unused.
    const int32_t slices = static_cast<int32_t>(1 + v[2] % 3);
    device.UploadTexture2DArray(texture, data, size / static_cast<uint32_t>(slices), 16, 16, slices, 8, 1, byPointer);
    // Each cube has six faces, so 100 bytes over 2 cubes gives 100 / 12 = 8 bytes a face.
    const int32_t cubes = static_cast<int32_t>(1 + v[3] % 2);
    device.UploadTextureCubeArray(texture, data, size / (6u * static_cast<uint32_t>(cubes)), 8, cubes, 8, 1, byPointer);
    device.CopyTextureElement(texture, static_cast<int32_t>(v[4] % 6), static_cast<int32_t>(v[5] % 3),
                              TextureID(1 + v[6] % 50), static_cast<int32_t>(v[7] % 6), 0);
    device.CopyTextureRegion(texture, 0, static_cast<int32_t>(v[4] % 3), 1, 2, 3, 4, TextureID(1 + v[6] % 50),
                             static_cast<int32_t>(v[5] % 6), 1, 5, 6);
    // Pointer and size change together: a tile without data passes null and 0.
    const bool tileData = (v[7] & 2) != 0;
    device.UploadSparseTextureTile(texture, static_cast<int32_t>(v[2] % 8), static_cast<int32_t>(v[3] % 8), 0,
                                   tileData ? data : nullptr, tileData ? static_cast<int32_t>(size) : 0, 64);
}

// The operations of the families the client records, called on any device.
void RunClientOp(GfxDevice& device, const ReplayProgram::Op& op, ReplayProgram::Target& target)
{
    const uint32_t* v = op.v;
    GfxBuffer* buffer = target.buffers[v[0] % kBufferCount];
    switch (op.kind)
    {
    case OpKind::ViewProjection:
        device.UpdateViewProjectionMatrix();
        break;
    case OpKind::StereoViewport:
        device.SetStereoViewport(static_cast<int32_t>(v[1] % 2), op.rects[0], v[2] & 1);
        break;
    case OpKind::StereoStack:
        // Pushed and popped within one operation, so that the stack is level again whatever
        // operation comes next.
        device.PushStereoState();
        device.SetStereoMatrix(static_cast<int32_t>(v[1] % 2), 0, op.matrix);
        device.PopStereoState();
        break;
    case OpKind::SinglePassStereo:
        device.SetSinglePassStereo(static_cast<int32_t>(v[1] % 4));
        break;
    case OpKind::Invalidate:
        device.InvalidateState();
        break;
    case OpKind::BlendBarrier:
        device.BlendBarrier();
        break;
    case OpKind::MaxBufferedFrames:
        device.SetMaxBufferedFrames(static_cast<int32_t>(1 + v[1] % 3));
        break;
    case OpKind::StereoConstantBuffers:
        device.SetStereoConstantBuffers(v[1] % 9, v[2] % 9, v[3] % 9, v[4] % 4096);
        break;
    case OpKind::ShaderBuffers:
    {
        // Three bindings are always built, and the count passed along is 0 to 3, so it never goes
        // beyond the array.
        const GfxShaderBufferBinding bindings[3] = {{static_cast<int32_t>(v[2] % 8), v[3]},
                                                    {static_cast<int32_t>(v[4] % 8), v[5]},
                                                    {static_cast<int32_t>(v[6] % 8), v[7]}};
        device.SetShaderBuffers(static_cast<ShaderStage>(v[1] % 3), static_cast<int32_t>(v[8] % 4), bindings);
        break;
    }
    case OpKind::TextureParams:
    {
        GfxTextureParams params;
        params.filterMode = static_cast<int32_t>(v[2] % 3);
        params.wrapU = static_cast<int32_t>(v[3] % 4);
        params.mipBias = op.f[0];
        params.hasMipMap = (v[4] & 1) != 0;
        device.SetTextureParams(TextureID(1 + v[1] % 50), params);
        break;
    }
    case OpKind::NativeTexture:
        device.RegisterNativeTexture(TextureID(1 + v[1] % 50), Fake<void>(v[2]));
        break;
    case OpKind::PropertySheet:
        device.ApplyPropertySheet(*target.sheets[v[1] % kSheetCount]);
        break;
    case OpKind::SharedPropertySheet:
        device.ApplyPropertySheetShared(*target.sheets[v[1] % kSheetCount]);
        break;
    case OpKind::Shaders:
        SetShaders(device, target, v);
        break;
    case OpKind::ConstantBuffers:
    {
        const uint64_t ids[2] = {v[1] % 16, v[2] % 16};
        const uint64_t bindings[2] = {v[3] % 4, v[4] % 4};
        device.SetConstantBuffers(ids, bindings, static_cast<int32_t>(v[5] % 3), static_cast<ShaderStage>(v[6] % 2));
        // CreateConstantBuffers supplies the memory for the two blocks. They have to be filled
        // before UpdateConstantBuffers receives them. The first is 16 to 79 bytes long, the second
        // 16, and memset keeps only the low byte of v[8] + i.
        void* blocks[2] = {};
        const uint32_t sizes[2] = {16 + v[7] % 64, 16};
        device.CreateConstantBuffers(blocks, 2, sizes);
        for (int i = 0; i < 2; ++i)
            std::memset(blocks[i], static_cast<int>(v[8] + i), sizes[i]);
        JobFence none;
        device.UpdateConstantBuffers(none, blocks, ids, sizes, 2);
        break;
    }
    case OpKind::DrawIndirect:
    {
        GfxBuffer* const streams[2] = {buffer, target.buffers[v[1] % kBufferCount]};
        const uint32_t strides[2] = {12, 24};
        device.DrawBuffersIndirect((v[2] & 1) != 0 ? target.buffers[v[3] % kBufferCount] : nullptr,
                                   static_cast<GfxPrimitiveType>(v[4] % 6), streams,
                                   (v[5] & 1) != 0 ? strides : nullptr,
                                   static_cast<int32_t>(1 + v[6] % 2), target.buffers[v[7] % kBufferCount], v[8] % 256,
                                   FakeDeclaration(v[1]));
        break;
    }
    case OpKind::DrawBatched:
    {
        // Ten words come from nine values, so the last one repeats v[0]. The values are widened
        // before the shift, so that bits move past the low 32: 0x80000000 shifted by 1 becomes
        // 0x100000000 instead of 0.
        GfxDrawBuffersBatchDesc batch;
        for (int i = 0; i < 10; ++i)
            batch.words[i] = static_cast<uint64_t>(v[i % 9]) << (i % 3);
        device.DrawBuffersBatched(batch);
        break;
    }
    case OpKind::DynamicGeometry:
    {
        device.BeginDynamicGeometry(v[1] % 3, v[2] % 1000, 4 + v[3] % 8);
        DynamicVBOChunk vertices;
        vertices.buffer = buffer;
        vertices.offset = v[4] % 64;
        vertices.size = v[5] % 256;
        vertices.kind = kDynamicVBOChunkVertices;
        DynamicVBOChunk indices;
        // A reference of the current dynamic index buffer names no buffer; the worker's device
        // resolves it: the program gives concrete ones, or none.
        indices.buffer = (v[6] & 1) != 0 ? target.buffers[v[7] % kBufferCount] : nullptr;
        // The kind follows the buffer, so a chunk without one is marked as holding no indices.
        indices.kind = indices.buffer != nullptr ? kDynamicVBOChunkIndices : kDynamicVBOChunkNone;
        // An odd v[8] names a job slot from 0 to 6, while an even one draws without any job to
        // wait for.
        GeometryJobFence fence = (v[8] & 1) != 0 ? v[8] % 7 : kNoGeometryJob;
        device.DrawDynamicGeometry(vertices, 12 + v[1] % 16, indices, 2, fence, op.ranges.data(), op.ranges.size(),
                                   FakeDeclaration(v[2]));
        break;
    }
    case OpKind::GeometryJobs:
    {
        // Both instructions are filled although only 1 or 2 of them are scheduled, so the count
        // never reaches an unset entry.
        GeometryJobInstruction instructions[2];
        for (int i = 0; i < 2; ++i)
        {
            instructions[i].fence = v[1 + i] % 9;
            instructions[i].data = Fake<GeometryJobData>(v[3 + i]);
            instructions[i].vertexBuffer = target.buffers[v[5 + i] % kBufferCount];
            instructions[i].vertexBytes = v[7] % 64;
        }
        device.ScheduleGeometryJobs(&NoJob, instructions, 1 + v[8] % 2);
        device.ExecuteGeometryJobs(v[1] % 5);
        // A third of the cases wait for no job at all. The others name a slot from 0 to 8, which
        // need not be one of those scheduled above.
        GeometryJobFence fence = v[2] % 3 == 0 ? kNoGeometryJob : v[2] % 9;
        device.WaitGeometryJob(fence);
        device.WaitGeometryJob(fence); // the slot is done with: no second wait
        break;
    }
    case OpKind::DynamicVBOJobs:
    {
        DynamicVBOChunk vertices;
        vertices.buffer = buffer;
        vertices.kind = kDynamicVBOChunkVertices;
        vertices.size = v[2] % 512;
        // Schedules 1 to 4 jobs, as many as the target has descriptors. The descriptors live in
        // the target and not in this function because the device may fill them after the call has
        // returned.
        device.ScheduleDynamicVBOGeometryJobs(v[1] % 9, &NoDescriptorJob, &NoCompletion, target.descriptors,
                                              1 + v[3] % 4, &vertices, (v[4] & 1) != 0 ? &vertices : nullptr);
        break;
    }
    case OpKind::DynamicBatch:
        device.BeginDynamicBatch(v[1] % 64, v[2] % 64, 12 + v[3] % 20, FakeDeclaration(v[4]), v[5] % 1000, v[6] % 3000,
                                 static_cast<GfxPrimitiveType>(v[7] % 6));
        // The 64-bit argument is put together from two words, so that both its halves carry random
        // bits and a cut to 32 bits would show.
        device.DynamicBatchMesh(op.matrix, Fake<void>(v[1]), v[2] % 10, v[3] % 100, Fake<uint16_t>(v[4]), v[5] % 300,
                                (static_cast<uint64_t>(v[6]) << 32) | v[7], v[8] % 8);
        device.EndDynamicBatch(v[8] % 4);
        break;
    case OpKind::SharedReleases:
        device.ReleaseSharedMeshData(Fake<SharedMeshData>(v[1]));
        device.ReleaseSharedData(Fake<SharedGfxData>(v[2]));
        device.ReleaseSharedPropertySheet(Fake<ShaderPropertySheet>(v[3]));
        break;
    case OpKind::RenderTexture:
        RunRenderTexture(device, op);
        break;
    case OpKind::TextureData:
        RunTextureData(device, op);
        break;
    case OpKind::TransientGeometry:
    {
        DynamicVBO& vbo = *device.GetDynamicVBO();
        // At least 1, because the constructor makes the data a non-zero multiple of 24. The
        // remainder by vertices further down depends on that.
        const uint32_t vertices = static_cast<uint32_t>(op.data.size() / 24);
        const uint32_t indices = op.sizes[0];
        // AcquireChunk fills in where to write. The order is fixed: acquire, write the vertices
        // and indices, release with the counts used, then draw. If nothing could be acquired, the
        // rest is left out, since the pointers would not be usable.
        DynamicVBOChunkMemory memory;
        if (!vbo.AcquireChunk(24, vertices, 2, indices, static_cast<GfxPrimitiveType>(v[1] % 6), memory))
            break;
        std::memcpy(memory.vertices, op.data.data(), op.data.size());
        // Takes v[2] to v[7] in turn, each reduced below the vertex count, so every index names a
        // vertex that was written. Without indices the loop does not touch memory.indices.
        for (uint32_t i = 0; i < indices; ++i)
            memory.indices[i] = static_cast<uint16_t>(v[2 + i % 6] % vertices);
        vbo.ReleaseChunk(vertices, indices);
        vbo.DrawChunk(FakeDeclaration(v[8]));
        if ((v[3] & 3) == 0)
            vbo.RecycleBuffers();
        break;
    }
    case OpKind::Skinning:
    {
        // The pose buffer is made, filled, used and deleted in this order within one operation, so
        // no later operation refers to it.
        const SkinMeshInfo* jobs[2] = {Fake<SkinMeshInfo>(v[1]), Fake<SkinMeshInfo>(v[2])};
        GPUSkinPoseBuffer* poses = Fake<GPUSkinPoseBuffer>(v[3]);
        device.InitGPUSkinPoseBuffer(poses);
        device.UpdateGPUSkinPoseBuffer(poses, Fake<void>(v[4]));
        device.SkinMeshesOnGPU(jobs, 1 + v[5] % 2, poses);
        device.UpdateComputeSkinPoseBuffer(Fake<ComputeBufferID>(v[6]), Fake<void>(v[7]));
        device.DeleteGPUSkinPoseBuffer(poses);
        break;
    }
    // Every client-recorded kind has a case above. A new kind without one would end up here and do
    // nothing in either run, so a comparison would still pass without testing it.
    default:
        break;
    }
}
} // namespace ReplayProgramCpp

// Gives the reference result: each operation becomes a plain call, made at once on the calling
// thread. The arguments are the ones that RunRecorded has to encode, so the two functions must be
// changed together.
void ReplayProgram::RunDirect(GfxDevice& device, Target& target) const
{
    using namespace ReplayProgramCpp;
    // A caller ends only a frame it began: the client drops an EndFrame outside a frame.
    bool frameOpen = false;
    for (const std::unique_ptr<Op>& pointer : m_Ops)
    {
        const Op& op = *pointer;
        const uint32_t* v = op.v;
        const int state = static_cast<int>(v[0] % kStatesPerKind);
        // The same index that the constructor used for the size of the data, so the data fits this
        // buffer.
        GfxBuffer* buffer = target.buffers[v[0] % kBufferCount];
        // Has to come before the switch, whose default case skips the client-recorded kinds
        // without a sign.
        if (IsClientRecorded(op.kind))
        {
            RunClientOp(device, op, target);
            continue;
        }
        switch (op.kind)
        {
        case OpKind::WorldMatrix:
            device.SetWorldMatrix(op.matrix);
            break;
        case OpKind::ViewMatrix:
            device.SetViewMatrix(op.matrix);
            break;
        case OpKind::ProjectionMatrix:
            device.SetProjectionMatrix(op.matrix);
            break;
        case OpKind::StereoMatrix:
            device.SetStereoMatrix(static_cast<int32_t>(v[0] % 2), static_cast<int32_t>(v[1] % 3), op.matrix);
            break;
        case OpKind::Viewport:
            device.SetViewport(op.rects[0]);
            break;
        case OpKind::Scissor:
            device.SetScissorRect(op.rects[1]);
            break;
        case OpKind::DisableScissor:
            device.DisableScissor();
            break;
        case OpKind::StereoScissor:
            device.SetStereoScissorRects(op.rects);
            break;
        case OpKind::Clear:
            // The depth value reuses f[1], which is also the green component, and the flags keep
            // only the low three bits.
            device.Clear(v[0] & 7, ColorRGBAf(op.f[0], op.f[1], op.f[2], op.f[3]), op.f[1], v[1] & 0xFF);
            break;
        case OpKind::Flags:
            // One kind stands for six small setters. v[1] picks the setter and v[2] its value, so
            // the recorded run needs the same numbering.
            switch (v[1] % 6)
            {
            case 0:
                device.SetSRGBWrite((v[2] & 1) != 0);
                break;
            case 1:
                device.SetWireframe((v[2] & 1) != 0);
                break;
            case 2:
                device.SetUserBackfaceMode((v[2] & 1) != 0);
                break;
            case 3:
                // Runs from -1 to 2. The subtraction is done on a signed value, as an unsigned 0 -
                // 1 would wrap around.
                device.SetForceCullMode(static_cast<CullMode>(static_cast<int32_t>(v[2] % 4) - 1));
                break;
            case 4:
                device.SetInvertProjectionMatrix((v[2] & 1) != 0);
                break;
            default:
                device.SetNegativeScaleFlip((v[2] & 1) != 0);
                break;
            }
            break;
        case OpKind::DepthBias:
            device.SetGlobalDepthBias(op.f[0], op.f[1]);
            break;
        // The object is made on first use, so its creation appears in the device's log right
        // before the first set, the same place where RecordStateOnce puts it in a recorded run.
        // Depth, stencil and raster states do likewise.
        case OpKind::BlendState:
            if (target.blend[state] == nullptr)
                target.blend[state] = device.CreateBlendState(MakeBlend(state));
            device.SetBlendState(target.blend[state]);
            break;
        case OpKind::DepthState:
            if (target.depth[state] == nullptr)
                target.depth[state] = device.CreateDepthState(MakeDepth(state));
            device.SetDepthState(target.depth[state]);
            break;
        case OpKind::StencilState:
            if (target.stencil[state] == nullptr)
                target.stencil[state] = device.CreateStencilState(MakeStencil(state));
            device.SetStencilState(target.stencil[state], static_cast<int32_t>(v[1] & 0xFF));
            break;
        case OpKind::RasterState:
            if (target.raster[state] == nullptr)
                target.raster[state] = device.CreateRasterState(MakeRaster(state));
            device.SetRasterState(target.raster[state]);
            break;
        case OpKind::Textures:
            device.SetTextures(static_cast<ShaderStage>(v[1] % 3), static_cast<int32_t>(op.bindings.size()),
                               op.bindings.data());
            break;
        case OpKind::UploadTexture2D:
            device.UploadTexture2D(TextureID(1 + v[1] % 50), 2, op.data.data(), static_cast<uint32_t>(op.data.size()),
                                   static_cast<int32_t>(v[2] % 512), static_cast<int32_t>(v[3] % 512),
                                   static_cast<int32_t>(v[4] % 60), static_cast<int32_t>(v[5] % 10), v[6] & 3,
                                   static_cast<int32_t>(v[7] % 2));
            break;
        case OpKind::UploadTextureCube:
            device.UploadTextureCube(TextureID(1 + v[1] % 50), op.data.data(), static_cast<uint32_t>(op.data.size()),
                                     v[2] % 4096, static_cast<int32_t>(v[3] % 512), static_cast<int32_t>(v[4] % 60),
                                     static_cast<int32_t>(v[5] % 10), v[6] & 3);
            break;
        // The last argument packs two values: the flags in the upper 32 bits and v[7] % 10 in the
        // lower. Flags 3 with 7 give 0x300000007. The recorded form keeps them as two separate
        // words.
        case OpKind::UploadTexture3D:
            device.UploadTexture3D(TextureID(1 + v[1] % 50), op.data.data(), static_cast<uint32_t>(op.data.size()),
                                   static_cast<int32_t>(v[2] % 64), static_cast<int32_t>(v[3] % 64),
                                   static_cast<int32_t>(v[4] % 64), static_cast<int32_t>(v[5] % 60),
                                   (static_cast<uint64_t>(v[6] & 3) << 32) | (v[7] % 10));
            break;
        case OpKind::DeleteTexture:
            device.DeleteTexture(TextureID(1 + v[1] % 50));
            break;
        case OpKind::CopyTexture:
            device.CopyTexture(TextureID(1 + v[1] % 50), TextureID(1 + v[2] % 50));
            break;
        case OpKind::TextureName:
            device.SetTextureName(TextureID(1 + v[1] % 50), op.name.c_str());
            break;
        case OpKind::SetBufferData:
            device.SetBufferData(buffer, op.data.data(), op.data.size());
            break;
        case OpKind::UpdateBuffer:
            device.UpdateBuffer(buffer, op.data.data());
            break;
        // BeginBufferWrite can return null, and then there is no write to end. RunRecorded has a
        // single command for the whole sequence of begin, copy and end.
        case OpKind::WriteBuffer:
            if (void* write = device.BeginBufferWrite(buffer, v[1], op.data.size()))
            {
                memcpy(write, op.data.data(), op.data.size());
                device.EndBufferWrite(buffer, op.data.size());
            }
            break;
        case OpKind::UpdateBufferRegions:
        {
            // Needed only during the call here. The recorded run cannot use a local list like this
            // when it passes the regions by address.
            const std::vector<GfxBufferRegion> regions = MakeRegions(op.sizes, op.data);
            device.UpdateBufferRegions(buffer, regions.data(), static_cast<int32_t>(regions.size()), v[1] % 100,
                                       v[2] % 1000);
            break;
        }
        case OpKind::BufferName:
            device.SetBufferName(buffer, op.name.c_str());
            break;
        case OpKind::DrawBuffers:
        {
            std::vector<GfxBuffer*> streams;
            for (uint32_t stream : op.sizes)
                streams.push_back(target.buffers[stream]);
            const bool strided = (v[1] & 1) != 0;
            // Three entries are enough because the constructor draws at most three streams. Half
            // of the draws pass null instead.
            const uint32_t strides[3] = {12, 24, 36};
            device.DrawBuffers((v[2] & 1) != 0 ? target.buffers[v[3] % kBufferCount] : nullptr,
                               static_cast<GfxPrimitiveType>(v[4] % 6), streams.data(), strided ? strides : nullptr,
                               static_cast<int32_t>(streams.size()), op.ranges.data(),
                               static_cast<int32_t>(op.ranges.size()), FakeDeclaration(v[5]));
            break;
        }
        case OpKind::DrawProcedural:
            device.DrawProceduralNullGeometry(static_cast<GfxPrimitiveType>(v[1] % 6), static_cast<int32_t>(v[2] % 999),
                                              v[3] % 9);
            break;
        case OpKind::DrawCounter:
            device.IncrementDrawCounter();
            break;
        case OpKind::Immediate:
            RunImmediateDirect(device, op.sizes, op.f, v[1]);
            break;
        case OpKind::ConstantBuffer:
            // An empty vector may return any pointer from data(), so null is passed explicitly and
            // the call does not depend on the library.
            device.UpdateConstantBuffer(v[1] % 16, op.data.empty() ? nullptr : op.data.data(), op.data.size());
            break;
        case OpKind::ComputeBufferData:
            device.SetComputeBufferData(FakeComputeBuffer(v[1]), op.data.data(), op.data.size(), v[2] % 4096);
            break;
        case OpKind::Frame:
            switch (v[1] % 4)
            {
            case 0:
                device.BeginFrame();
                frameOpen = true;
                break;
            case 1:
                if (frameOpen)
                    device.EndFrame();
                // Cleared in either case, so of two ends in a row only the first reaches the
                // device.
                frameOpen = false;
                break;
            case 2:
                device.PresentFrame();
                break;
            default:
                device.PresentFrameWithParam(static_cast<int32_t>(v[2] % 5));
                break;
            }
            break;
        case OpKind::Stats:
            if (v[1] % 3 == 0)
                device.BeginStats();
            else if (v[1] % 3 == 1)
                device.SaveStats();
            else
                device.RestoreStats();
            break;
        default:
            break;
        }
    }
}

// Writes ids, payloads and trailing data itself, without the client's methods, so that the reading
// side is checked against a writer independent of them. What follows a payload depends on its
// fields, so size, count and flag have to match what is written next.
void ReplayProgram::RunRecorded(GfxDeviceClient& client, Target& target) const
{
    using namespace ReplayProgramCpp;
    // Follows the same rule as in RunDirect, and must, because here the EndFrame command is
    // written directly and the client has no chance to drop it.
    bool frameOpen = false;
    for (const std::unique_ptr<Op>& pointer : m_Ops)
    {
        const Op& op = *pointer;
        const uint32_t* v = op.v;
        const int state = static_cast<int>(v[0] % kStatesPerKind);
        GfxBuffer* buffer = target.buffers[v[0] % kBufferCount];
        // Applies to SetBufferData, UpdateBuffer and UpdateBufferRegions. Texture uploads take the
        // choice from their own flags, as the direct call passes those too.
        const bool byAddress = (v[8] & 1) != 0;
        if (IsClientRecorded(op.kind))
        {
            RunClientOp(client, op, target);
            continue;
        }
        switch (op.kind)
        {
        case OpKind::WorldMatrix:
        case OpKind::ViewMatrix:
        case OpKind::ProjectionMatrix:
        {
            GfxCmdMatrix matrix;
            matrix.matrix = op.matrix;
            Write(client,
                  op.kind == OpKind::WorldMatrix  ? GfxCommand::SetWorldMatrix
                  : op.kind == OpKind::ViewMatrix ? GfxCommand::SetViewMatrix
                                                  : GfxCommand::SetProjectionMatrix,
                  matrix);
            break;
        }
        case OpKind::StereoMatrix:
        {
            GfxCmdSetStereoMatrix stereo;
            // The payload's fields are filled from the same remainders as the direct call: v[0]
            // for the eye and v[1] for the matrix type.
            stereo.eye = v[0] % 2;
            stereo.matrixType = v[1] % 3;
            stereo.matrix = op.matrix;
            Write(client, GfxCommand::SetStereoMatrix, stereo);
            break;
        }
        case OpKind::Viewport:
        case OpKind::Scissor:
        {
            GfxCmdRect rect;
            rect.rect = op.kind == OpKind::Viewport ? op.rects[0] : op.rects[1];
            Write(client, op.kind == OpKind::Viewport ? GfxCommand::SetViewport : GfxCommand::SetScissorRect, rect);
            break;
        }
        case OpKind::DisableScissor:
            client.WriteCommand(GfxCommand::DisableScissor);
            break;
        case OpKind::StereoScissor:
        {
            GfxCmdSetStereoScissorRects rects;
            rects.rects[0] = op.rects[0];
            rects.rects[1] = op.rects[1];
            Write(client, GfxCommand::SetStereoScissorRects, rects);
            break;
        }
        case OpKind::Clear:
        {
            GfxCmdClear clear;
            clear.record = {v[0] & 7, ColorRGBAf(op.f[0], op.f[1], op.f[2], op.f[3]), op.f[1], v[1] & 0xFF};
            Write(client, GfxCommand::Clear, clear);
            client.SubmitCommands();
            break;
        }
        case OpKind::Flags:
            switch (v[1] % 6)
            {
            case 0:
                WriteUInt(client, GfxCommand::SetSRGBWrite, v[2] & 1);
                break;
            case 1:
                WriteUInt(client, GfxCommand::SetWireframe, v[2] & 1);
                break;
            case 2:
                WriteUInt(client, GfxCommand::SetUserBackfaceMode, v[2] & 1);
                break;
            case 3:
                WriteInt(client, GfxCommand::SetForceCullMode, static_cast<int32_t>(v[2] % 4) - 1);
                break;
            case 4:
                WriteUInt(client, GfxCommand::SetInvertProjectionMatrix, v[2] & 1);
                break;
            default:
            {
                GfxCmdByte flip;
                flip.value = static_cast<uint8_t>(v[2] & 1);
                Write(client, GfxCommand::SetNegativeScaleFlip, flip);
                break;
            }
            }
            break;
        case OpKind::DepthBias:
        {
            GfxCmdSetGlobalDepthBias bias;
            bias.bias = op.f[0];
            bias.slopeBias = op.f[1];
            Write(client, GfxCommand::SetGlobalDepthBias, bias);
            break;
        }
        case OpKind::BlendState:
            // The argument is evaluated before Write starts, so a creation recorded by
            // RecordStateOnce stands ahead of the set command in the queue. Recording it after the
            // set's id would put a command in the middle of another one.
            Write(client, GfxCommand::SetBlendState,
                  RecordStateOnce(client, GfxCmdBlendState{&target.clientBlend[state]}, target.recordedCreate[0][state],
                                  GfxCommand::CreateBlendState));
            break;
        case OpKind::DepthState:
            Write(client, GfxCommand::SetDepthState,
                  RecordStateOnce(client, GfxCmdDepthState{&target.clientDepth[state]}, target.recordedCreate[1][state],
                                  GfxCommand::CreateDepthState));
            break;
        case OpKind::StencilState:
        {
            // The returned payload is not used here, because setting a stencil state takes a
            // different payload with the reference value in it. The creation still has to be
            // recorded first.
            RecordStateOnce(client, GfxCmdStencilStateObject{&target.clientStencil[state]},
                            target.recordedCreate[2][state], GfxCommand::CreateStencilState);
            GfxCmdSetStencilState set;
            // The address of the target's client state, so the target must stay alive until the
            // command has been replayed.
            set.state = &target.clientStencil[state];
            set.reference = v[1] & 0xFF;
            Write(client, GfxCommand::SetStencilState, set);
            break;
        }
        case OpKind::RasterState:
            Write(client, GfxCommand::SetRasterState,
                  RecordStateOnce(client, GfxCmdRasterState{&target.clientRaster[state]},
                                  target.recordedCreate[3][state], GfxCommand::CreateRasterState));
            break;
        case OpKind::Textures:
        {
            GfxCmdBindings head;
            // The count written here must equal the number of bindings in the array that follows;
            // with 0 only the head carries anything.
            head.record = {static_cast<int32_t>(v[1] % 3), static_cast<uint32_t>(op.bindings.size())};
            Write(client, GfxCommand::SetTextures, head);
            client.WriteArray(op.bindings.data(), op.bindings.size(), sizeof(GfxTextureBinding));
            break;
        }
        case OpKind::UploadTexture2D:
        {
            // w7 carries the upload flags: bit 0 passes the data by address.
            GfxCmdUploadTexture2D upload;
            upload.record = {{1 + v[1] % 50, 2, static_cast<uint32_t>(op.data.size()), v[2] % 512, v[3] % 512,
                              v[4] % 60, v[5] % 10, v[6] & 3, v[7] % 2}};
            Write(client, GfxCommand::UploadTexture2D, upload);
            client.WriteBufferData(op.data.data(), op.data.size(), (upload.record.w[7] & kGfxDataByAddress) != 0);
            break;
        }
        case OpKind::UploadTextureCube:
        {
            // The flags sit in word 6 here, but in word 7 for the 2D and 3D uploads. Payload and
            // data must agree on bit 0, as it tells the reader whether bytes or an address come
            // next.
            GfxCmdUploadTextureCube upload;
            upload.record = {{1 + v[1] % 50, static_cast<uint32_t>(op.data.size()), v[2] % 4096, v[3] % 512, v[4] % 60,
                              v[5] % 10, v[6] & 3}};
            Write(client, GfxCommand::UploadTextureCube, upload);
            client.WriteBufferData(op.data.data(), op.data.size(), (upload.record.w[6] & kGfxDataByAddress) != 0);
            break;
        }
        case OpKind::UploadTexture3D:
        {
            GfxCmdUploadTexture3D upload;
            upload.record = {{1 + v[1] % 50, static_cast<uint32_t>(op.data.size()), v[2] % 64, v[3] % 64, v[4] % 64,
                              v[5] % 60, v[7] % 10, v[6] & 3}};
            Write(client, GfxCommand::UploadTexture3D, upload);
            client.WriteBufferData(op.data.data(), op.data.size(), (upload.record.w[7] & kGfxDataByAddress) != 0);
            break;
        }
        case OpKind::DeleteTexture:
            WriteUInt(client, GfxCommand::DeleteTexture, 1 + v[1] % 50);
            client.SubmitCommands();
            break;
        case OpKind::CopyTexture:
        {
            GfxCmdCopyTexture copy;
            copy.record = {{1 + v[1] % 50, 1 + v[2] % 50}};
            Write(client, GfxCommand::CopyTexture, copy);
            break;
        }
        case OpKind::TextureName:
        {
            GfxCmdSetTextureName name;
            // The length includes the terminating zero, which is written along with the text, so
            // the name can be read in place as a C string.
            name.record = {1 + v[1] % 50, static_cast<uint32_t>(op.name.size() + 1)};
            Write(client, GfxCommand::SetTextureName, name);
            client.WriteArray(op.name.c_str(), op.name.size() + 1, 1);
            break;
        }
        case OpKind::SetBufferData:
        {
            // The payload has no size field that is set here; the size goes with WriteBufferData.
            // The flag in the payload and the last argument there must say the same.
            GfxCmdSetBufferData set;
            set.buffer = buffer;
            set.hasData = 1;
            set.flags = byAddress ? kGfxDataByAddress : 0;
            Write(client, GfxCommand::SetBufferData, set);
            client.WriteBufferData(op.data.data(), op.data.size(), byAddress);
            break;
        }
        case OpKind::UpdateBuffer:
        {
            GfxCmdUpdateBuffer update;
            update.record = {buffer, byAddress ? kGfxDataByAddress : 0, 1};
            Write(client, GfxCommand::UpdateBuffer, update);
            client.WriteBufferData(op.data.data(), op.data.size(), byAddress);
            break;
        }
        case OpKind::WriteBuffer:
        {
            GfxCmdEndBufferWrite write;
            // Offset and length come from the constructor, which keeps them within the buffer. The
            // bytes follow as a copy and never by address.
            write.record = {buffer, v[1], op.data.size()};
            Write(client, GfxCommand::EndBufferWrite, write);
            client.WriteBufferData(op.data.data(), op.data.size(), false);
            break;
        }
        case OpKind::UpdateBufferRegions:
        {
            const uint32_t count = static_cast<uint32_t>(op.sizes.size());
            GfxCmdUpdateBufferRegions regions;
            regions.record = {reinterpret_cast<uintptr_t>(buffer), byAddress ? kGfxDataByAddress : 0, count, v[1] % 100,
                              v[2] % 1000};
            Write(client, GfxCommand::UpdateBufferRegions, regions);
            // Without regions nothing follows the payload, neither an address nor a block size, so
            // only the submission is left to do.
            if (count == 0)
            {
                client.SubmitCommands();
            }
            else if (byAddress)
            {
                const std::vector<GfxBufferRegion> made = MakeRegions(op.sizes, op.data);
                // A heap array of its own, kept by the target, because the command holds its
                // address after this case has ended. Later additions to regionArrays may move the
                // owning pointers but not the arrays. The regions inside point on into op.data, so
                // the program has to live as long.
                target.regionArrays.emplace_back(new GfxBufferRegion[count]);
                std::copy(made.begin(), made.end(), target.regionArrays.back().get());
                client.WriteBufferData(target.regionArrays.back().get(), count * sizeof(GfxBufferRegion), true);
            }
            else
            {
                // By value, the block holds an offset and size pair for each region and then all
                // the bytes in region order. Pointers are left out, as a reader can add up the
                // sizes. Regions of 10 and 20 bytes give 2 * 8 + 30 = 46 bytes, and that total is
                // written ahead of the block.
                std::vector<uint8_t> block;
                for (const GfxBufferRegion& region : MakeRegions(op.sizes, op.data))
                {
                    const uint32_t pair[2] = {region.offset, region.size};
                    block.insert(block.end(), reinterpret_cast<const uint8_t*>(pair),
                                 reinterpret_cast<const uint8_t*>(pair) + sizeof(pair));
                }
                block.insert(block.end(), op.data.begin(), op.data.end());
                GfxCmdUInt64 total;
                total.value = block.size();
                client.WritePayload(total);
                client.WriteBufferData(block.data(), block.size(), false);
            }
            break;
        }
        case OpKind::BufferName:
        {
            GfxCmdSetObjectName name;
            name.record = {reinterpret_cast<uintptr_t>(buffer), static_cast<uint32_t>(op.name.size() + 1)};
            Write(client, GfxCommand::SetBufferName, name);
            client.WriteArray(op.name.c_str(), op.name.size() + 1, 1);
            break;
        }
        case OpKind::DrawBuffers:
        {
            std::vector<GfxBuffer*> streams;
            for (uint32_t stream : op.sizes)
                streams.push_back(target.buffers[stream]);
            const bool strided = (v[1] & 1) != 0;
            const uint32_t strides[3] = {12, 24, 36};
            // The record announces what follows: the stream count, whether strides are present,
            // and the range count. The arrays then come in the order streams, strides, ranges, and
            // the strides are left out entirely when their flag is 0.
            GfxCmdDrawBuffers draw;
            draw.record = {(v[2] & 1) != 0 ? target.buffers[v[3] % kBufferCount] : nullptr,
                           static_cast<uint8_t>(v[4] % 6),
                           static_cast<uint8_t>(strided ? 1 : 0),
                           static_cast<uint16_t>(streams.size()),
                           static_cast<uint32_t>(op.ranges.size()),
                           FakeDeclaration(v[5])};
            Write(client, GfxCommand::DrawBuffers, draw);
            // The last argument asks for 8-byte alignment, since this array holds pointers while
            // the data before it can end on any smaller boundary.
            client.WriteArray(streams.data(), streams.size(), sizeof(GfxBuffer*), 8);
            if (strided)
                client.WriteArray(strides, streams.size(), sizeof(uint32_t));
            client.WriteArray(op.ranges.data(), op.ranges.size(), sizeof(DrawBuffersRange));
            client.SubmitCommands();
            break;
        }
        case OpKind::DrawProcedural:
        {
            GfxCmdDrawProceduralNullGeometry draw;
            draw.topology = static_cast<int32_t>(v[1] % 6);
            draw.vertexCount = static_cast<int32_t>(v[2] % 999);
            draw.instanceCount = v[3] % 9;
            Write(client, GfxCommand::DrawProceduralNullGeometry, draw);
            break;
        }
        case OpKind::DrawCounter:
            client.WriteCommand(GfxCommand::IncrementDrawCounter);
            break;
        case OpKind::Immediate:
            RunImmediateRecorded(client, op.sizes, op.f, v[1]);
            break;
        case OpKind::ConstantBuffer:
        {
            GfxCmdUpdateConstantBuffer update;
            // A size of 0 in the record means that no data block follows, so the write below must
            // be skipped in just that case.
            update.record = {v[1] % 16, op.data.size()};
            Write(client, GfxCommand::UpdateConstantBuffer, update);
            if (!op.data.empty())
                client.WriteBufferData(op.data.data(), op.data.size(), false);
            client.SubmitCommands();
            break;
        }
        case OpKind::ComputeBufferData:
        {
            GfxCmdComputeBufferData set;
            set.buffer = FakeComputeBuffer(v[1]);
            set.size = op.data.size();
            set.offset = v[2] % 4096;
            Write(client, GfxCommand::SetComputeBufferData, set);
            client.WriteBufferData(op.data.data(), op.data.size(), false);
            break;
        }
        case OpKind::Frame:
            switch (v[1] % 4)
            {
            case 0:
                client.WriteCommand(GfxCommand::BeginFrame);
                frameOpen = true;
                break;
            case 1:
                if (frameOpen)
                    client.WriteCommand(GfxCommand::EndFrame);
                frameOpen = false;
                break;
            default:
            {
                GfxCmdPresentFrame present;
                // One command serves both ways to present: -1 stands for the plain PresentFrame,
                // and 0 to 4 are the parameters of PresentFrameWithParam. The two ranges do not
                // overlap, so the replay can tell which call to make.
                present.record.argument = v[1] % 4 == 2 ? -1 : static_cast<int32_t>(v[2] % 5);
                Write(client, GfxCommand::PresentFrame, present);
                client.SubmitCommands();
                break;
            }
            }
            break;
        case OpKind::Stats:
            // The same three-way choice as in RunDirect; none of these commands has a payload.
            client.WriteCommand(v[1] % 3 == 0   ? GfxCommand::BeginStats
                                : v[1] % 3 == 1 ? GfxCommand::SaveStats
                                                : GfxCommand::RestoreStats);
            break;
        default:
            break;
        }
        // The setters do not submit: some of them reach the worker only with a later submission.
        if ((v[8] & 6) == 0)
            client.SubmitCommands();
    }
    // Hands over whatever was written since the last submission. Without it the last operations
    // could stay in the queue unseen, and the device's log would end early.
    client.SubmitCommands();
}
