/*
 * Works out which mip each streamed texture should have and in what order to make the changes. Run
 * recomputes one batch of renderers, merges it with what earlier runs left in the other batches,
 * fits the result to the memory budget and lists the textures to change. Each step reads what the
 * ones before wrote: batch entries, then wantedMip, then budgetedMip, the priority order and the
 * statistics. The shared data is read without being modified, while the results are written in
 * place. A lower mip is finer and takes more memory.
 */
#include "Runtime/Streaming/TextureStreamingJob.h"

#include "Runtime/Camera/SceneCulling.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace TextureStreamingJobCpp
{
// Below this a squared distance counts as the camera touching the bounds, and a density times scale
// as no usable density (the texture is then sized as if one texel covered one unit).
constexpr float kEpsilon = 1e-6f;
// Sort keys hold the distance in their low 24 bits.
constexpr float kLargestKeyDistance = 16777215.0f;
// Sizes reach level 8: a texture at it cannot lose another level.
constexpr uint8_t kLastSizedMip = kStreamingSizeCount - 1;

// The limit is applied last, so it wins over maxReduction and brings negative mips up before the
// cast. With reduction 7 and limit 0, 4.77 becomes 4 and -1.3 becomes 0.
uint8_t ClampMip(float mip, uint8_t maxReduction, uint8_t mipmapLimit)
{
    const float lowered = std::min(std::floor(mip), static_cast<float>(maxReduction));
    const float clamped = std::max(lowered, static_cast<float>(mipmapLimit));
    return static_cast<uint8_t>(clamped);
}

// An axis on which the point lies within the box adds nothing, so a point inside gives 0. From the
// origin to a unit quad centred at z = 100, x and y add nothing and the sum is 10000.
float SquaredDistanceToBounds(const Vector3f& point, const AABB& bounds)
{
    float sum = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float offset = std::fabs(point[axis] - bounds.m_Center[axis]) - bounds.m_Extent[axis];
        if (offset > 0.0f)
            sum += offset * offset;
    }
    return sum;
}

int64_t SizeDifference(const StreamingTexture& texture, int32_t to, int32_t from)
{
    return texture.SizeAt(to) - texture.SizeAt(from);
}
} // namespace TextureStreamingJobCpp

StreamingCamera StreamingCamera::FromLODParameters(const LODParameters& parameters)
{
    // Fields not copied below, such as mipBias and cameraFactor, stay as StreamingCamera declares
    // them.
    StreamingCamera camera;
    camera.isOrthographic = parameters.isOrthographic;
    camera.position = parameters.cameraPosition;
    camera.fieldOfView = parameters.fieldOfView;
    camera.orthoSize = parameters.orthoSize;
    camera.pixelHeight = parameters.cameraPixelHeight;
    return camera;
}

float StreamingJob::CameraFactor(const StreamingCamera& camera)
{
    // Orthographic cameras go by their field of view too: the factor only needs to rank distances.
    const float halfAngle = camera.fieldOfView / 360.0f * 2.0f * 3.14159265358979f * 0.5f;
    // Pixels covered by one unit at distance 1, squared below because the mip formula works with
    // areas and squared distances. 60 degrees and 1080 pixels give 540 / tan 30, about 935, and a
    // factor of about 874800.
    const float root = static_cast<float>(camera.pixelHeight) * 0.5f / std::tan(halfAngle);
    float factor = root * root;
    // Can add detail but not remove it: values of 1 or below are ignored, and 4 lowers mips by one
    // level.
    if (camera.cameraFactor > 1.0f)
        factor *= camera.cameraFactor;
    return factor;
}

float StreamingJob::ComputeStreamingMip(const StreamingCamera& camera, float cameraFactor, const StreamingRenderer& renderer,
                                        float density, int32_t texelCount, float& squaredDistance)
{
    using namespace TextureStreamingJobCpp;
    squaredDistance = SquaredDistanceToBounds(camera.position, renderer.bounds);
    // Returns before taking the logarithm of a value at or near zero; mipBias plays no part here.
    if (squaredDistance < kEpsilon)
        return 0.0f;
    float scale = density * renderer.scale;
    if (scale < kEpsilon)
        scale = 1.0f;
    // The ratio is texels per pixel by area, so half its log2 is the level where one texel meets
    // one pixel. 65536 texels at squared distance 10000 with scale 1 and factor 874800 give a
    // ratio of 749 and a mip of about 4.77; doubling the distance adds 1.
    return 0.5f * std::log2(squaredDistance * static_cast<float>(texelCount) / (scale * cameraFactor)) + camera.mipBias;
}

// The level before any renderer is looked at: a request first, then the coarsest for a referenced
// texture, else the limit. With reduction 7 and limit 0, kStreamingUnsetMip (127) comes out as 7.
uint8_t StreamingJob::DefaultMip(const StreamingTexture& texture, uint8_t maxReduction, uint8_t mipmapLimit)
{
    uint8_t mip = mipmapLimit;
    if (texture.requestedMip != kStreamingNoRequestedMip)
        mip = texture.requestedMip;
    else if (texture.IsReferenced())
        mip = kStreamingUnsetMip;
    return std::max(std::min(mip, maxReduction), mipmapLimit);
}

void StreamingJob::UpdateBatch(TextureStreamingJobData& job)
{
    using namespace TextureStreamingJobCpp;
    const TextureStreamingData& data = *job.data;
    TextureStreamingResults& results = *job.results;
    if (job.batchIndex < 0 || job.batchIndex >= static_cast<int32_t>(results.m_Batches.size()))
        return;
    dynamic_array<StreamingBatchEntry>& batch = results.m_Batches[job.batchIndex];
    const size_t textureCount = std::min(batch.size(), data.m_Textures.size());
    // Starting over lets mips rise again when cameras move away, since the loop below takes
    // minimums.
    for (size_t t = 0; t < textureCount; ++t)
        batch[t] = StreamingBatchEntry{FLT_MAX, DefaultMip(data.m_Textures[t], job.maxReduction, job.mipmapLimit)};

    const size_t perBatch = static_cast<size_t>(results.m_RenderersPerBatch);
    // At 512 per batch, batch 2 covers renderers 1024 to 1299 of 1300; a batch past the end has an
    // empty range.
    const size_t begin = static_cast<size_t>(job.batchIndex) * perBatch;
    const size_t end = std::min(begin + perBatch, data.m_Renderers.size());
    for (const StreamingCamera& camera : job.cameras)
    {
        const float factor = CameraFactor(camera);
        for (size_t r = begin; r < end; ++r)
        {
            const StreamingRenderer& renderer = data.m_Renderers[r];
            if (!renderer.IsVisible() || renderer.firstLink < 0)
                continue;
            for (int32_t l = 0; l < renderer.GetLinkCount(); ++l)
            {
                const StreamingTextureLink& link = data.m_Links[renderer.firstLink + l];
                // A link may name a freed texture, whose texelCount holds float bits, or one
                // beyond the size of this batch.
                if (!data.IsValidTexture(link.textureIndex) || static_cast<size_t>(link.textureIndex) >= textureCount)
                    continue;
                const StreamingTexture& texture = data.m_Textures[link.textureIndex];
                StreamingBatchEntry& entry = batch[link.textureIndex];
                if (texture.requestedMip != kStreamingNoRequestedMip)
                {
                    entry.mip = DefaultMip(texture, job.maxReduction, job.mipmapLimit);
                    entry.distance = FLT_MAX;
                    continue;
                }
                float squaredDistance = 0.0f;
                const float mip = ComputeStreamingMip(camera, factor, renderer, link.density, texture.texelCount, squaredDistance);
                entry.mip = std::min(entry.mip, ClampMip(mip, job.maxReduction, job.mipmapLimit));
                // The last distance computed, as the sort keys expect.
                entry.distance = squaredDistance;
            }
        }
    }
}

void StreamingJob::MergeBatches(TextureStreamingJobData& job)
{
    const TextureStreamingData& data = *job.data;
    TextureStreamingResults& results = *job.results;
    const size_t textureCount = std::min(results.m_Textures.size(), data.m_Textures.size());
    for (size_t t = 0; t < textureCount; ++t)
    {
        const uint8_t start = DefaultMip(data.m_Textures[t], job.maxReduction, job.mipmapLimit);
        StreamingTextureResult merged{FLT_MAX, start, start, 0};
        for (const dynamic_array<StreamingBatchEntry>& batch : results.m_Batches)
        {
            if (t >= batch.size())
                continue;
            // The finest level and the nearest distance over the batches decide. Batches not
            // refreshed in this run count with their older entries.
            merged.wantedMip = std::min(merged.wantedMip, batch[t].mip);
            merged.distance = std::min(merged.distance, batch[t].distance);
        }
        merged.budgetedMip = merged.wantedMip;
        results.m_Textures[t] = merged;
    }
}

void StreamingJob::ApplyBudget(TextureStreamingJobData& job)
{
    using namespace TextureStreamingJobCpp;
    const TextureStreamingData& data = *job.data;
    TextureStreamingResults& results = *job.results;
    const int32_t count = static_cast<int32_t>(std::min(results.m_Textures.size(), data.m_Textures.size()));
    const int64_t nonStreaming = static_cast<int64_t>(job.nonStreamingMemory);
    // Capped so that a huge unsigned budget does not turn negative as int64_t.
    const int64_t budget = static_cast<int64_t>(std::min<uint64_t>(job.budget, INT64_MAX));
    int64_t current = nonStreaming;
    int64_t unbudgeted = nonStreaming;
    int64_t total = nonStreaming;
    int32_t lowestPriority = INT32_MAX;
    for (int32_t t = 0; t < count; ++t)
    {
        StreamingTextureResult& result = results.m_Textures[t];
        const StreamingTexture& texture = data.m_Textures[t];
        const float distance = std::min(result.distance, kLargestKeyDistance);
        // Priority fills the top byte, inverted so that ascending keys put high priorities first:
        // 0 gives 0x7f, 1 gives 0x7e, -1 gives 0x80. The squared distance fills the rest, nearer
        // first; its cap keeps it out of the top byte, so textures beyond about 4096 units tie.
        const int64_t priorityPart = 0x7f000000ll - (static_cast<int64_t>(texture.priority) << 24);
        result.sortKey = static_cast<uint32_t>(priorityPart) | static_cast<uint32_t>(distance);
        if (!data.IsValidTexture(t))
            continue;
        current += texture.SizeAt(texture.GetLoadedMip());
        unbudgeted += texture.SizeAt(result.wantedMip);
        total += texture.SizeAt(0);
        lowestPriority = std::min<int32_t>(lowestPriority, texture.priority);
    }
    dynamic_array<int32_t>& order = results.m_PriorityOrder;
    order.resize(static_cast<size_t>(count));
    for (int32_t t = 0; t < count; ++t)
        order[t] = t;
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        return results.m_Textures[a].sortKey < results.m_Textures[b].sortKey;
    });

    int64_t memory = unbudgeted;
    if (budget < unbudgeted)
    {
        // Lowest priorities first, farthest first within them; each pass lets one more priority in.
        for (int32_t threshold = lowestPriority; memory > budget; ++threshold)
        {
            // A pass coarsens a texture by at most one level, which spreads the loss. Take two 256
            // x 256 RGBA32 textures of 349524 bytes each and a budget of 500000: the farther one
            // goes to level 1, freeing 262144, and the remaining 436904 fits.
            bool changed = false;
            bool morePasses = false;
            for (int32_t i = count - 1; i >= 0 && memory > budget; --i)
            {
                const int32_t t = order[i];
                StreamingTextureResult& result = results.m_Textures[t];
                if (!data.IsValidTexture(t) || result.budgetedMip >= kLastSizedMip)
                    continue;
                const StreamingTexture& texture = data.m_Textures[t];
                if (texture.priority > threshold)
                {
                    morePasses = true;
                    continue;
                }
                if (result.budgetedMip >= job.maxReduction)
                    continue;
                memory += SizeDifference(texture, result.budgetedMip + 1, result.budgetedMip);
                ++result.budgetedMip;
                changed = true;
            }
            // Nothing moved and no higher priority is waiting, so further passes cannot help and
            // memory stays above the budget. With no valid texture this also ends the loop before
            // threshold, then INT32_MAX, is incremented.
            if (!changed && !morePasses)
                break;
        }
    }
    else
    {
        // Room to spare: textures already loaded finer than wanted keep that detail, highest first.
        for (int32_t i = 0; i < count; ++i)
        {
            const int32_t t = order[i];
            if (!data.IsValidTexture(t))
                continue;
            StreamingTextureResult& result = results.m_Textures[t];
            const uint8_t target = data.m_Textures[t].GetTargetMip();
            // A level finer than the mipmap limit is never kept, whatever was loaded before it changed.
            if (target == kStreamingUnsetMip || target >= result.budgetedMip || target < job.mipmapLimit)
                continue;
            const int64_t extra = SizeDifference(data.m_Textures[t], target, result.budgetedMip);
            // Stops at the first texture that does not fit instead of trying smaller ones, so a
            // lower priority does not keep extra detail ahead of it.
            if (memory + extra > budget)
                break;
            memory += extra;
            result.budgetedMip = target;
        }
    }

    StreamingMemoryStatistics& statistics = job.statistics;
    statistics.nonStreamingMemory = job.nonStreamingMemory;
    statistics.budget = job.budget;
    statistics.currentMemory = static_cast<uint64_t>(current);
    statistics.unbudgetedMemory = static_cast<uint64_t>(unbudgeted);
    statistics.totalMemory = static_cast<uint64_t>(total);
    statistics.budgetedMemory = static_cast<uint64_t>(memory);
}

void StreamingJob::BuildChangeList(TextureStreamingJobData& job)
{
    using namespace TextureStreamingJobCpp;
    const TextureStreamingData& data = *job.data;
    TextureStreamingResults& results = *job.results;
    const int32_t count = static_cast<int32_t>(std::min(results.m_PriorityOrder.size(), data.m_Textures.size()));
    // Bytes that changes already under way will still add, or free if negative. currentMemory
    // counts those textures at their loaded level, so the difference is set aside here;
    // ApplyBudget must have filled the statistics first.
    int64_t inProgress = 0;
    for (int32_t t = 0; t < count; ++t)
    {
        const StreamingTexture& texture = data.m_Textures[t];
        if (data.IsValidTexture(t) && texture.GetTargetMip() != texture.GetLoadedMip())
            inProgress += SizeDifference(texture, texture.GetTargetMip(), texture.GetLoadedMip());
    }
    int64_t freeMemory = static_cast<int64_t>(std::min<uint64_t>(job.budget, INT64_MAX)) -
                         static_cast<int64_t>(job.statistics.currentMemory) - inProgress;

    const dynamic_array<int32_t>& order = results.m_PriorityOrder;
    auto isIdle = [&](int32_t t) {
        return data.IsValidTexture(t) && data.m_Textures[t].GetTargetMip() == data.m_Textures[t].GetLoadedMip();
    };
    auto isRaise = [&](int32_t t) { return isIdle(t) && results.m_Textures[t].budgetedMip < data.m_Textures[t].GetLoadedMip(); };
    auto isDrop = [&](int32_t t) { return isIdle(t) && data.m_Textures[t].GetLoadedMip() < results.m_Textures[t].budgetedMip; };

    results.m_ChangeList.resize(static_cast<size_t>(count));
    int32_t changes = 0;
    int32_t raise = 0;
    int32_t drop = count - 1;
    // Raises are taken from the front of the order, drops from the back. A raise that does not fit
    // waits while drops free memory: with 0 bytes free, a raise of 262144 and a drop of 262144
    // come out as drop, then raise.
    while (changes < count)
    {
        while (raise < count && !isRaise(order[raise]))
            ++raise;
        while (drop >= 0 && !isDrop(order[drop]))
            --drop;
        const bool hasRaise = raise < count;
        const bool hasDrop = drop >= 0;
        if (!hasRaise && !hasDrop)
            break;
        if (hasRaise)
        {
            const int32_t t = order[raise];
            const int64_t extra = SizeDifference(data.m_Textures[t], results.m_Textures[t].budgetedMip, data.m_Textures[t].GetLoadedMip());
            // With no drop left to free memory, a raise is listed even if it exceeds freeMemory.
            if (extra <= freeMemory || !hasDrop)
            {
                results.m_ChangeList[changes++] = t;
                freeMemory -= extra;
                ++raise;
                continue;
            }
        }
        const int32_t t = order[drop];
        results.m_ChangeList[changes++] = t;
        freeMemory += SizeDifference(data.m_Textures[t], data.m_Textures[t].GetLoadedMip(), results.m_Textures[t].budgetedMip);
        --drop;
    }
    results.m_ChangeCount = changes;
}

void StreamingJob::Run(TextureStreamingJobData* job)
{
    UpdateBatch(*job);
    MergeBatches(*job);
    ApplyBudget(*job);
    BuildChangeList(*job);
    // The job's references go last, once the steps are done with the objects; a Release here frees
    // the object if the job is its last holder. The statistics stay in the job.
    job->data->Release();
    job->data = nullptr;
    job->results->Release();
    job->results = nullptr;
}
