/*
 * Builds a standalone texture from one system's GI data. PrepareRuntimeTexture sizes the job,
 * looks up the atlas source for solved output and creates the target; FillRuntimeTexture then
 * copies texels from the atlas, the system's stored data or the kit's worker. Both work on the
 * same job fields, so the order matters. Terrain albedo and input lighting are pieced together
 * chunk by chunk. RunRuntimeTextureJob runs both steps and destroys the target if filling fails.
 */
#include "Runtime/GI/GIRuntimeTextures.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/GI/EnlightenRuntimeManager.h"
#include "Runtime/GI/GIOutputTextures.h"
#include "Runtime/Graphics/EnlightenSceneMapping.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/HalfFloat.h"
#include "StandIns/LightingKit/UpdateManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr size_t kHalfChannels = 4;

// Goes from the input hash to the system hash and then to the data. Data without a radiosity core
// counts as missing, so callers can use the core without testing it.
const RadiosityData* FindData(EnlightenRuntimeManager& manager, const Hash128& guid)
{
    const Hash128 hash = manager.GetSystemHash(guid);
    if (hash == Hash128())
        return nullptr;
    const RadiosityData* data = manager.GetDataManager().FindSystemData(hash);
    return data == nullptr || data->radiosityCore == nullptr ? nullptr : data;
}

bool KindSize(int32_t kind, const RadiosityData& data, int32_t& width, int32_t& height)
{
    switch (static_cast<GITextureKind>(kind))
    {
    case GITextureKind::Albedo:
        // The size is given only when the texels exist, so no target is created for a system that
        // lacks them.
        return data.albedoTextureData != nullptr && GetSystemOutputSize(data, width, height);
    case GITextureKind::EmissiveFP16:
        return data.emissiveTextureData != nullptr && GetSystemOutputSize(data, width, height);
    case GITextureKind::Charting:
    case GITextureKind::Irradiance:
    case GITextureKind::Directionality:
        return Enlighten::GetOutputSize(data.radiosityCore, 0, width, height);
    case GITextureKind::InputWorkspace:
    {
        const Enlighten::DataBlock& block = data.inputWorkspace == nullptr ? Enlighten::DataBlock() : data.inputWorkspace->m_Blocks[0];
        // The block length is in bytes; dividing by the texel size gives the sample count, with an
        // empty or negative length taken as none.
        const int64_t samples = block.m_Length <= 0 ? 0 : block.m_Length / static_cast<int64_t>(sizeof(Enlighten::InputTexel));
        // Lays the samples out nearly square: 10 samples give width 3 and height 10 / 3 + 1 = 4,
        // leaving 2 spare texels. An exact 9 still gets a fourth row. No samples give 1 x 1, and
        // the minimum width of 1 also keeps the division below valid.
        width = std::max<int32_t>(1, static_cast<int32_t>(std::sqrt(static_cast<double>(samples))));
        height = static_cast<int32_t>(samples / width + 1);
        return true;
    }
    default:
        return false;
    }
}

// One texel per input sample of the system's input lighting, as the kit's worker copies it; the texels
// past the samples stay zero. The copy command runs on the worker, so the flush waits for it before the
// buffer is read. False when the kit holds no such system.
bool FillInputLighting(EnlightenRuntimeManager& manager, const Hash128& guid, std::vector<ColorRGBA32>& out)
{
    Enlighten::BaseUpdateManager* kit = manager.GetExistingUpdateManager();
    if (kit == nullptr)
        return false;
    std::vector<float> colours(out.size() * 4, 0.0f);
    int32_t count = 0;
    Enlighten::CopyInputLightingBufferInfo info;
    info.systemId = Geo::GeoGuid{guid.halves[0], guid.halves[1]};
    // The command carries pointers to this function's locals, which the worker writes through.
    // Returning before the flush would leave it writing to dead memory.
    info.colours = colours.data();
    info.capacity = static_cast<int32_t>(out.size());
    info.count = &count;
    kit->EnqueueCommand(Enlighten::WorkerFunctionParameterCommand<Enlighten::CopyInputLightingBufferInfo>(info));
    kit->FlushCommands();
    // The count stays 0 unless the worker sets it, so a system with no samples is reported the
    // same way as an unknown one.
    if (count <= 0)
        return false;
    for (size_t i = 0; i < std::min(out.size(), static_cast<size_t>(count)); ++i)
        out[i] = ToColorRGBA32(ColorRGBAf(colours[i * 4], colours[i * 4 + 1], colours[i * 4 + 2], colours[i * 4 + 3]));
    return true;
}

// A system's own 8-bit texels of the kind; false without data.
bool FillSystem8(int32_t kind, EnlightenRuntimeManager& manager, const Hash128& guid, int32_t width, int32_t height,
                 std::vector<ColorRGBA32>& out)
{
    // Resizes and resets the buffer, so one reused from chunk to chunk carries nothing over.
    out.assign(static_cast<size_t>(width) * height, ColorRGBA32());
    if (kind == static_cast<int32_t>(GITextureKind::InputWorkspace))
        return FillInputLighting(manager, guid, out);
    const RadiosityData* data = FindData(manager, guid);
    if (data == nullptr || kind != static_cast<int32_t>(GITextureKind::Albedo) || data->albedoTextureData == nullptr)
        return false;
    // The stored albedo must hold width x height texels. For terrain the size comes from the job's
    // own system, so all its chunks have to be equally large.
    std::memcpy(out.data(), data->albedoTextureData, out.size() * sizeof(ColorRGBA32));
    return true;
}
} // namespace

bool PrepareRuntimeTexture(RuntimeTextureJob& job, EnlightenRuntimeManager& manager, const EnlightenSceneMapping& mapping)
{
    if (mapping.FindSystemByInputHash(job.systemGuid) == nullptr)
        return false;
    const RadiosityData* data = FindData(manager, job.systemGuid);
    int32_t width = 0;
    int32_t height = 0;
    if (data == nullptr || !KindSize(job.kind, *data, width, height) || width <= 0 || height <= 0)
        return false;
    const bool output = job.kind == static_cast<int32_t>(GITextureKind::Irradiance) ||
                        job.kind == static_cast<int32_t>(GITextureKind::Directionality);
    // Solved output lives in a shared atlas, index 0 for irradiance and 1 for directionality. A
    // null source does not stop the preparation; FillRuntimeTexture reports it.
    if (output)
        job.source = manager.GetSystemAtlasTexture(manager.GetSystemHash(job.systemGuid),
                                                   job.kind == static_cast<int32_t>(GITextureKind::Irradiance) ? 0 : 1);
    int32_t columns = 1;
    int32_t rows = 1;
    // For 3 x 2 chunks of 32 x 32, solved output becomes 3 * 31 + 1 = 94 by 2 * 31 + 1 = 63
    // texels, while the other kinds become 96 x 64. Systems that are not terrain keep their own
    // size.
    if (mapping.FindTerrainChunksByInputHash(job.systemGuid, columns, rows) && columns > 0 && rows > 0)
    {
        // Neighbouring chunks share their border texels in the solved output.
        width = output ? columns * (width - 1) + 1 : columns * width;
        height = output ? rows * (height - 1) + 1 : rows * height;
    }
    job.width = width;
    job.height = height;
    // From here the job holds a new texture that must be destroyed if a later step fails.
    job.target = BuildSystemTexture(width, height, job.kind, nullptr);
    return job.target != nullptr;
}

int32_t FillRuntimeTexture(RuntimeTextureJob& job, EnlightenRuntimeManager& manager, const EnlightenSceneMapping& mapping)
{
    const EnlightenSystemInformation* info = mapping.FindSystemByInputHash(job.systemGuid);
    if (info == nullptr)
        return kRuntimeTextureNoData;
    const bool irradiance = job.kind == static_cast<int32_t>(GITextureKind::Irradiance);
    const size_t texels = static_cast<size_t>(job.width) * static_cast<size_t>(job.height);
    // Shared-exponent irradiance and half-float emission go through float colours. Irradiance in
    // the 8-bit format takes the path below instead, so its encoded bytes are copied without being
    // decoded.
    if ((irradiance && IsHDROutput()) || job.kind == static_cast<int32_t>(GITextureKind::EmissiveFP16))
    {
        std::vector<ColorRGBAf> colours(texels);
        if (irradiance)
        {
            if (job.source == nullptr)
                return kRuntimeTextureNoSource;
            // The atlas holds many systems, so the read starts at this system's offset and covers
            // the job's size.
            if (!job.source->GetPixels(info->atlasOffsetX, info->atlasOffsetY, job.width, job.height, 0, colours.data(), 0))
                return kRuntimeTextureNoSource;
        }
        else
        {
            const RadiosityData* data = FindData(manager, job.systemGuid);
            if (data == nullptr || data->emissiveTextureData == nullptr)
                return kRuntimeTextureNoData;
            const uint16_t* halves = static_cast<const uint16_t*>(data->emissiveTextureData);
            // Each texel is four consecutive halves: texel 5 comes from halves 20 to 23.
            for (size_t i = 0; i < texels; ++i)
                colours[i] = ColorRGBAf(HalfToFloat(halves[i * kHalfChannels]), HalfToFloat(halves[i * kHalfChannels + 1]),
                                        HalfToFloat(halves[i * kHalfChannels + 2]), HalfToFloat(halves[i * kHalfChannels + 3]));
        }
        // Tested only after the source was read, so missing data or a missing source is reported
        // ahead of a missing target.
        if (job.target == nullptr)
            return kRuntimeTextureNoTarget;
        job.target->SetPixels(0, 0, job.width, job.height, colours.data(), static_cast<int32_t>(texels), 0, 0);
        return kRuntimeTextureFilled;
    }
    std::vector<ColorRGBA32> colours(texels);
    if (irradiance || job.kind == static_cast<int32_t>(GITextureKind::Directionality))
    {
        if (job.source == nullptr ||
            !job.source->GetPixels(info->atlasOffsetX, info->atlasOffsetY, job.width, job.height, 0, colours.data(), 0))
            return kRuntimeTextureNoSource;
    }
    else
    {
        int32_t columns = 1;
        int32_t rows = 1;
        // A terrain's chunks must sit next to each other in m_Systems, starting at this index, in
        // the order of the grid.
        const int32_t first = mapping.FindSystemIndexByInputHash(job.systemGuid);
        if (mapping.FindTerrainChunksByInputHash(job.systemGuid, columns, rows) && columns > 0 && rows > 0)
        {
            // Each chunk's own texels at its place: chunk j in column j mod columns, row j div columns.
            const int32_t chunkWidth = job.width / columns;
            // The division is exact, because preparation multiplied the chunk size of these kinds
            // by the grid: 64 / 2 = 32.
            const int32_t chunkHeight = job.height / rows;
            std::vector<ColorRGBA32> chunk;
            for (int32_t j = 0; j < columns * rows; ++j)
            {
                // The chunk run must fit inside the system list; otherwise the whole fill is given
                // up.
                if (first < 0 || static_cast<size_t>(first + j) >= mapping.m_Systems.size())
                    return kRuntimeTextureNoData;
                const Hash128 guid = mapping.m_Systems[first + j].inputSystemHash;
                // One chunk without data fails the whole job, so a partly filled terrain is never
                // handed out.
                if (!FillSystem8(job.kind, manager, guid, chunkWidth, chunkHeight, chunk))
                    return kRuntimeTextureNoData;
                // Comes down to j mod columns, with the added half absorbing float error. In a 3 x
                // 2 grid, chunk 4 gives 1 / 3 * 3 + 0.5 = 1.5, so column 1; its row is 1 / 2 * 2 +
                // 0.5 = 1.5, so row 1.
                const int32_t column = static_cast<int32_t>(std::floor((static_cast<float>(j % columns) / columns) * columns + 0.5f));
                const int32_t row = static_cast<int32_t>(std::floor((static_cast<float>(j / columns) / rows) * rows + 0.5f));
                // Rows are copied one at a time because a chunk's rows are not adjacent in the
                // wider target. Chunk 4 of 32 x 32 in a 96-wide target starts at texel 32 * 96 +
                // 32 = 3104.
                for (int32_t y = 0; y < chunkHeight; ++y)
                    std::copy_n(&chunk[static_cast<size_t>(y) * chunkWidth], chunkWidth,
                                &colours[static_cast<size_t>(row * chunkHeight + y) * job.width + column * chunkWidth]);
            }
        }
        else if (!FillSystem8(job.kind, manager, job.systemGuid, job.width, job.height, colours))
            return kRuntimeTextureNoData;
    }
    if (job.target == nullptr)
        return kRuntimeTextureNoTarget;
    // Replaces all texels of mip 0; the caller still has to apply them.
    job.target->SetPixels32(0, colours.data(), static_cast<int32_t>(texels));
    return kRuntimeTextureFilled;
}

Texture2D* RunRuntimeTextureJob(RuntimeTextureJob& job, EnlightenRuntimeManager& manager,
                                const EnlightenSceneMapping& mapping)
{
    if (!PrepareRuntimeTexture(job, manager, mapping))
        return nullptr;
    // Any result but filled discards the texture. The pointer is cleared too, so the job does not
    // keep a destroyed object.
    if (FillRuntimeTexture(job, manager, mapping) != kRuntimeTextureFilled)
    {
        DestroySingleObject(job.target);
        job.target = nullptr;
        return nullptr;
    }
    // Applied once, after every texel is in place; until then the texture shows the zeros it was
    // created with. The caller gets the same texture that job.target still points to.
    job.target->Apply(false, false);
    return job.target;
}
