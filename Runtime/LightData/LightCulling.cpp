#include "Runtime/LightData/LightCulling.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Jobs/BlockRange.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/LightData/Light.h"
#include "Runtime/LightData/LightManager.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace LightCullingCpp
{
bool IsFiniteVector(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

ActiveLightKind KindOf(LightType type)
{
    switch (type)
    {
        case LightType::kSpot:
            return kActiveLightSpot;
        case LightType::kPoint:
            return kActiveLightPoint;
        default:
            return kActiveLightArea;
    }
}

// What the jobs know of the view.
struct ViewInfo
{
    Vector4f forwardPlane; // forward direction, -dot(forward, camera position)
    float nearDistance = 0.0f;
    float farDistance = 0.0f;
    Matrix4x4f worldToClip;
    bool oblique = false;
};

// One cull's light-culling work: the gathered lights (one reference each), their spheres and rects,
// the per-block visible and near lists and the joined results. Freed by the follow-up job.
struct CullJobData
{
    explicit CullJobData(MemLabelId label)
        : lights(label), spheres(label), rects(label), visibilityBits(label), visible(label), nearIndices(label),
          nearFades(label)
    {
    }

    ActiveLights* output = nullptr;
    Vector4f planes[LightCulling::kMaxViewPlanes];
    int32_t planeCount = 0;
    ViewInfo view;
    dynamic_array<const SharedLightData*> lights;
    dynamic_array<Vector4f> spheres;
    dynamic_array<Rectf> rects;
    dynamic_array<uint8_t> visibilityBits;
    // Block b writes from blocks[b].m_StartIndex; the combine step packs them in block order.
    dynamic_array<int32_t> visible;
    dynamic_array<int32_t> nearIndices;
    dynamic_array<float> nearFades;
    BlockRange blocks[kMaxBlockRanges];
    int32_t visibleCounts[kMaxBlockRanges] = {};
    int32_t nearCounts[kMaxBlockRanges] = {};
    size_t blockCount = 0;
    int32_t visibleTotal = 0;
    int32_t nearTotal = 0;
};

Vector4f TransformPoint(const Matrix4x4f& m, const Vector3f& p)
{
    return Vector4f(m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3),
                    m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z + m.Get(1, 3),
                    m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3),
                    m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3));
}

// The viewport-relative rect of the hull's points; a point at or behind the eye makes the hull
// reach the whole view. False when the projected bounds lie outside the view.
bool ProjectPointsToRect(const Matrix4x4f& worldToClip, const Vector3f* points, int count, Rectf& rect)
{
    float minX = std::numeric_limits<float>::max(), minY = minX;
    float maxX = -minX, maxY = -minX;
    for (int i = 0; i < count; ++i)
    {
        const Vector4f clip = TransformPoint(worldToClip, points[i]);
        if (clip.w <= 1e-5f)
        {
            rect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
            return true;
        }
        const float x = clip.x / clip.w, y = clip.y / clip.w;
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    minX = std::max(minX, -1.0f), minY = std::max(minY, -1.0f);
    maxX = std::min(maxX, 1.0f), maxY = std::min(maxY, 1.0f);
    if (minX >= maxX || minY >= maxY)
    {
        rect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
        return false;
    }
    rect = Rectf((minX + 1.0f) * 0.5f, (minY + 1.0f) * 0.5f, (maxX - minX) * 0.5f, (maxY - minY) * 0.5f);
    return true;
}

// The apex and the four far corners of a spot light's pyramid.
void SpotPyramid(const SharedLightData& light, Vector3f (&points)[5])
{
    const Matrix4x4f& m = light.m_LightToWorld;
    const Vector3f position = m.GetPosition();
    const Vector3f forward = m.GetAxis(2), right = m.GetAxis(0), up = m.GetAxis(1);
    const float range = light.m_Range;
    const float h = range / light.m_CotanHalfSpotAngle;
    const Vector3f far = position + forward * range;
    points[0] = position;
    points[1] = far + right * h + up * h;
    points[2] = far - right * h + up * h;
    points[3] = far + right * h - up * h;
    points[4] = far - right * h - up * h;
}

bool ScreenRect(const SharedLightData& light, const Vector4f& sphere, const Matrix4x4f& worldToClip, Rectf& rect)
{
    if (light.GetType() == LightType::kSpot && !light.m_UseBoundingSphereOverride)
    {
        Vector3f pyramid[5];
        SpotPyramid(light, pyramid);
        return ProjectPointsToRect(worldToClip, pyramid, 5, rect);
    }
    const Vector3f c(sphere.x, sphere.y, sphere.z);
    const float r = sphere.w;
    Vector3f box[8];
    for (int i = 0; i < 8; ++i)
        box[i] = Vector3f(c.x + ((i & 1) ? r : -r), c.y + ((i & 2) ? r : -r), c.z + ((i & 4) ? r : -r));
    return ProjectPointsToRect(worldToClip, box, 8, rect);
}

void CullBlockJob(void* userData, unsigned block)
{
    CullJobData& data = *static_cast<CullJobData*>(userData);
    const BlockRange& range = data.blocks[block];
    int32_t* visible = data.visible.data() + range.m_StartIndex;
    int32_t* nearIndices = data.nearIndices.data() + range.m_StartIndex;
    float* nearFades = data.nearFades.data() + range.m_StartIndex;
    int32_t visibleCount = 0, nearCount = 0;
    for (size_t j = range.m_StartIndex; j < range.m_StartIndex + range.m_RangeSize; ++j)
    {
        const Vector4f& sphere = data.spheres[j];
        float outside = 0.0f;
        for (int32_t p = 0; p < data.planeCount; ++p)
        {
            const Vector4f& plane = data.planes[p];
            const float d = plane.x * sphere.x + plane.y * sphere.y + plane.z * sphere.z + plane.w;
            if (d < 0.0f)
                outside = std::max(outside, -d);
        }
        const float radius = sphere.w;
        if (outside < radius)
        {
            visible[visibleCount++] = static_cast<int32_t>(j);
            const SharedLightData& light = *data.lights[j];
            if (data.view.oblique)
            {
                data.rects[j] = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
                data.visibilityBits[j] = 1;
            }
            else
                data.visibilityBits[j] = ScreenRect(light, sphere, data.view.worldToClip, data.rects[j]) ? 1 : 0;
        }
        else if (outside < 2.0f * radius)
        {
            nearIndices[nearCount] = static_cast<int32_t>(j);
            nearFades[nearCount] = 1.0f - (outside - radius) / radius;
            ++nearCount;
        }
    }
    data.visibleCounts[block] = visibleCount;
    data.nearCounts[block] = nearCount;
}

void CombineBlocksJob(void* userData)
{
    CullJobData& data = *static_cast<CullJobData*>(userData);
    int32_t visibleTotal = 0, nearTotal = 0;
    for (size_t block = 0; block < data.blockCount; ++block)
    {
        const size_t start = data.blocks[block].m_StartIndex;
        for (int32_t i = 0; i < data.visibleCounts[block]; ++i)
            data.visible[visibleTotal++] = data.visible[start + i];
        for (int32_t i = 0; i < data.nearCounts[block]; ++i)
        {
            data.nearIndices[nearTotal] = data.nearIndices[start + i];
            data.nearFades[nearTotal] = data.nearFades[start + i];
            ++nearTotal;
        }
    }
    data.visibleTotal = visibleTotal;
    data.nearTotal = nearTotal;
}

ActiveLight MakeRecord(const SharedLightData& light)
{
    ActiveLight record;
    record.light = &light;
    record.bakingOutput = light.m_BakingOutput;
    record.bakeClass = LightCulling::GetBakeClass(light);
    record.cullingMask = light.m_CullingMask;
    record.hasCookie = light.m_HasCookie;
    record.cookie = light.m_CookieRecord;
    record.renderMode = light.m_RenderMode;
    record.type = light.GetType();
    record.position = light.GetPosition();
    record.range = light.GetRange();
    record.luminanceIntensity = LightCulling::LuminanceIntensity(light);
    return record;
}

bool UsesShadowmask(const SharedLightData& light)
{
    const LightmapBakeMode& mode = light.m_BakingOutput.lightmapBakeMode;
    return mode.lightmapBakeType == LightBakeType::kMixed && mode.mixedLightingMode == MixedLightingMode::kShadowmask;
}

// A positional record's depth range, bounds and rects.
ActiveLight SetupPositional(const CullJobData& data, int32_t index, bool onScreen, float fade)
{
    const SharedLightData& light = *data.lights[index];
    const Vector4f& sphere = data.spheres[index];
    const ViewInfo& view = data.view;
    ActiveLight record = MakeRecord(light);
    record.isOnScreen = onScreen;
    record.isOffScreen = !onScreen;
    record.visibilityFade = fade;
    record.boundingSphere = sphere;
    record.screenRects[0] = onScreen ? data.rects[index] : Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    const Vector3f c(sphere.x, sphere.y, sphere.z);
    const float r = sphere.w;
    const Vector3f forward(view.forwardPlane.x, view.forwardPlane.y, view.forwardPlane.z);
    const float z = Dot(forward, c) + view.forwardPlane.w;
    if (record.type == LightType::kSpot && !light.m_UseBoundingSphereOverride)
    {
        Vector3f pyramid[5];
        SpotPyramid(light, pyramid);
        float nearest = std::numeric_limits<float>::max(), farthest = -nearest;
        Vector3f low = pyramid[0], high = pyramid[0];
        for (const Vector3f& point : pyramid)
        {
            const float depth = Dot(forward, point) + view.forwardPlane.w;
            nearest = std::min(nearest, depth), farthest = std::max(farthest, depth);
            low = Vector3f(std::min(low.x, point.x), std::min(low.y, point.y), std::min(low.z, point.z));
            high = Vector3f(std::max(high.x, point.x), std::max(high.y, point.y), std::max(high.z, point.z));
        }
        record.crossesNearPlane = view.nearDistance * 1.001f >= nearest;
        record.crossesFarPlane = view.farDistance * 0.999f <= farthest;
        if (view.farDistance < std::max(nearest, z - r))
        {
            record.isOnScreen = false;
            record.isOffScreen = true;
            record.screenRects[0] = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
        }
        record.bounds = AABB((low + high) * 0.5f, (high - low) * 0.5f);
        record.shadowDepth = std::max(nearest, z - r);
    }
    else
    {
        record.crossesNearPlane = view.nearDistance * 1.001f >= z - 1.27f * r;
        record.crossesFarPlane = view.farDistance * 0.999f <= z + 1.27f * r;
        record.bounds = AABB(c, Vector3f(r, r, r));
        record.shadowDepth = z - r;
    }
    return record;
}

// After the culling jobs: the positional records in kind order, on screen then near.
void CreateActiveLightsJob(void* userData)
{
    CullJobData* data = static_cast<CullJobData*>(userData);
    ActiveLights& out = *data->output;
    dynamic_array<int32_t> extraNear(kMemTempJobAlloc);
    dynamic_array<float> extraNearFades(kMemTempJobAlloc);
    for (int kind = 0; kind < kActiveLightKindCount; ++kind)
    {
        int32_t count = 0;
        for (int32_t i = 0; i < data->visibleTotal; ++i)
        {
            const int32_t index = data->visible[i];
            const SharedLightData& light = *data->lights[index];
            if (KindOf(light.GetType()) != kind)
                continue;
            if (data->visibilityBits[index] == 0)
            {
                // Seen, but its bounds project to nothing: it lights the view from outside.
                extraNear.push_back(index);
                extraNearFades.push_back(1.0f);
                continue;
            }
            const ActiveLight record = SetupPositional(*data, index, true, 1.0f);
            if (!record.isOnScreen)
            {
                extraNear.push_back(index);
                extraNearFades.push_back(1.0f);
                continue;
            }
            out.Append(record);
            out.onScreenUsesShadowmask |= UsesShadowmask(light);
            ++count;
        }
        out.onScreenCounts[kind] = count;
    }
    for (int kind = 0; kind < kActiveLightKindCount; ++kind)
    {
        int32_t count = 0;
        auto appendNear = [&](int32_t index, float fade) {
            if (KindOf(data->lights[index]->GetType()) != kind)
                return;
            out.Append(SetupPositional(*data, index, false, fade));
            ++count;
        };
        for (int32_t i = 0; i < data->nearTotal; ++i)
            appendNear(data->nearIndices[i], data->nearFades[i]);
        for (size_t i = 0; i < extraNear.size(); ++i)
            appendNear(extraNear[i], extraNearFades[i]);
        out.offScreenCounts[kind] = count;
    }
    for (const SharedLightData* light : data->lights)
        light->Release();
    QUARN_DELETE(data, kMemTempJobAlloc);
}

// The sphere culling tests: the override sphere in light space, or the light's reach.
Vector4f CullingSphere(const SharedLightData& light)
{
    if (light.m_UseBoundingSphereOverride)
    {
        const Vector4f& s = light.m_BoundingSphereOverride;
        const Vector3f centre = light.m_LightToWorld.MultiplyPoint3(Vector3f(s.x, s.y, s.z));
        return Vector4f(centre.x, centre.y, centre.z, s.w);
    }
    const Vector3f position = light.GetPosition();
    float radius = light.GetRange();
    if (light.GetType() == LightType::kSpot)
        radius *= light.m_InvCosHalfSpotAngle;
    return Vector4f(position.x, position.y, position.z, radius);
}

// Values no stored or scripted light should carry; such a light lights nothing.
bool HasNonFiniteValues(const SharedLightData& light)
{
    return !std::isfinite(light.m_Intensity) || !std::isfinite(light.m_Range) ||
           !IsFiniteVector(light.GetPosition()) || !IsFiniteVector(light.GetForward());
}

LightCulling::ExtraLightSource g_ExtraLightSources[LightCulling::kMaxExtraLightSources] = {};
} // namespace LightCullingCpp

bool LightCulling::AddExtraLightSource(ExtraLightSource source)
{
    using namespace LightCullingCpp;
    if (source == nullptr || HasExtraLightSource(source))
        return false;
    for (ExtraLightSource& slot : g_ExtraLightSources)
        if (slot == nullptr)
        {
            slot = source;
            return true;
        }
    return false;
}

void LightCulling::RemoveExtraLightSource(ExtraLightSource source)
{
    for (ExtraLightSource& slot : LightCullingCpp::g_ExtraLightSources)
        if (slot == source)
            slot = nullptr;
}

bool LightCulling::HasExtraLightSource(ExtraLightSource source)
{
    for (ExtraLightSource slot : LightCullingCpp::g_ExtraLightSources)
        if (slot != nullptr && slot == source)
            return true;
    return false;
}

void LightCulling::CullLights(const CullView& view)
{
    using namespace LightCullingCpp;
    ActiveLights& out = *view.records;
    SyncFence(*view.recordsFence);
    out.Clear();
    QUARN_FAIL_RETURN_VOID_IF(view.planeCount < 0 || view.planeCount > kMaxViewPlanes,
                              "Light culling: the view has more culling planes than a cull holds; no light is culled in");
    LightManager* manager = GetLightManagerPtr();
    // The extra sources' records, each holding the reference its source took.
    dynamic_array<const SharedLightData*> extra(kMemTempAlloc);
    for (ExtraLightSource source : g_ExtraLightSources)
        if (source != nullptr)
            source(view, extra);
    const size_t lightCount = (manager != nullptr ? manager->CountLights() : 0) + extra.size();
    if (lightCount == 0 || (kLightSceneCullingMask & view.sceneCullingMask) == 0)
    {
        for (const SharedLightData* record : extra)
            record->Release();
        return;
    }

    CullJobData* data = QUARN_NEW_ARGS(CullJobData, kMemTempJobAlloc, kMemTempJobAlloc);
    data->output = &out;
    data->lights.reserve(lightCount);
    data->spheres.reserve(lightCount);
    dynamic_array<const SharedLightData*> directional(kMemTempAlloc);
    // Takes a record into the cull (one more reference) when it is cullable; false for a light nothing culls.
    auto take = [&](const SharedLightData& record, int32_t instanceID) {
        QUARN_FAIL_RETURN_VOID_IF(HasNonFiniteValues(record),
                                  "Light: its intensity, range or transform is not a finite number; the light is not "
                                  "culled in",
                                  instanceID);
        if (!IsLightCullable(record, view.cullingMask))
            return;
        switch (record.GetType())
        {
            case LightType::kDirectional:
                record.AddRef();
                directional.push_back(&record);
                break;
            case LightType::kSpot:
            case LightType::kPoint:
            case LightType::kRectangle:
                record.AddRef();
                data->lights.push_back(&record);
                data->spheres.push_back(CullingSphere(record));
                break;
            default:
                ErrorStringObject("Unsupported light type", instanceID);
                break;
        }
    };
    if (manager != nullptr)
    {
        // Every listed light's matrices before any is read.
        manager->EnsureAllLightsUpToDate();
        const List<Light>& lights = manager->GetLights();
        for (ListNode<Light>* node = lights.Front(); node != nullptr; node = lights.Next(*node))
            take(node->GetData()->GetLightData(), node->GetData()->GetInstanceID());
    }
    for (const SharedLightData* record : extra)
    {
        take(*record, record->m_OwnerID);
        record->Release();
    }

    // The directional lights: the main light first, then the rest in list order.
    out.lights.reserve(directional.size() + data->lights.size());
    int32_t mainIndex = -1;
    float best = 0.0f;
    for (size_t i = 0; i < directional.size(); ++i)
    {
        if (directional[i]->m_RenderMode == static_cast<int32_t>(LightRenderMode::kNotImportant))
            continue;
        const float weight = MainLightWeight(*directional[i]);
        if (mainIndex < 0 || weight > best)
            mainIndex = static_cast<int32_t>(i), best = weight;
    }
    auto appendDirectional = [&](const SharedLightData& light) {
        ActiveLight record = MakeRecord(light);
        record.isOnScreen = true;
        record.screenRects[0] = record.screenRects[1] = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
        const float infinity = std::numeric_limits<float>::infinity();
        record.bounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(infinity, infinity, infinity));
        out.Append(record);
        out.directionalUsesShadowmask |= UsesShadowmask(light);
    };
    if (mainIndex >= 0)
        appendDirectional(*directional[mainIndex]);
    for (size_t i = 0; i < directional.size(); ++i)
        if (static_cast<int32_t>(i) != mainIndex)
            appendDirectional(*directional[i]);
    out.hasMainLight = mainIndex >= 0;
    out.directionalCount = static_cast<int32_t>(out.lights.size());
    // The records hold their own references now.
    for (const SharedLightData* record : directional)
        record->Release();

    const size_t count = data->lights.size();
    if (count == 0)
    {
        QUARN_DELETE(data, kMemTempJobAlloc);
        return;
    }
    for (int32_t p = 0; p < view.planeCount; ++p)
        data->planes[p] = view.planes[p];
    data->planeCount = view.planeCount;
    ViewInfo& info = data->view;
    info.worldToClip = view.worldToClip;
    info.oblique = view.worldToClip.Get(2, 0) != 0.0f || view.worldToClip.Get(2, 1) != 0.0f;
    if (view.planeCount > kFarViewPlane)
    {
        const Vector4f& nearPlane = view.planes[kNearViewPlane];
        const Vector4f& farPlane = view.planes[kFarViewPlane];
        const Vector3f forward(nearPlane.x, nearPlane.y, nearPlane.z);
        const float cameraDepth = Dot(forward, view.position);
        info.forwardPlane = Vector4f(forward.x, forward.y, forward.z, -cameraDepth);
        info.nearDistance = -nearPlane.w - cameraDepth;
        info.farDistance = farPlane.w - cameraDepth;
    }
    data->rects.resize_initialized(count, Rectf());
    data->visibilityBits.resize_initialized(count, 0);
    data->visible.resize_uninitialized(count);
    data->nearIndices.resize_uninitialized(count);
    data->nearFades.resize_uninitialized(count);
    data->blockCount = SplitIntoBlockRangesForWorkers(data->blocks, count, kMinimumLightsPerBlock);
    ScheduleJobForEach(*view.cullingFence, &CullBlockJob, data, static_cast<uint32_t>(data->blockCount),
                       &CombineBlocksJob);
    ScheduleJobDepends(*view.recordsFence, &CreateActiveLightsJob, data, *view.cullingFence);
}
