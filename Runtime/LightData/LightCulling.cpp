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
#include <new>
#include <type_traits>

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

// Where a positional light's record goes: among the on-screen records, or among the off-screen ones
// (near the view, or seen but projecting outside it).
enum class Placement : uint8_t
{
    kOnScreen,
    kNear,
    kSeenOffScreen,
};

// The record groups in output order: on-screen spot, point and area lights, then per kind the near
// lights before the seen off-screen ones; within a group the lights keep their gathered order.
constexpr int32_t kGroupCount = 3 * kActiveLightKindCount;

int32_t GroupOf(Placement placement, LightType type)
{
    const int32_t kind = KindOf(type);
    if (placement == Placement::kOnScreen)
        return kind;
    return kActiveLightKindCount + 2 * kind + (placement == Placement::kSeenOffScreen ? 1 : 0);
}

// Room for one record, made by the block that places the light.
static_assert(std::is_trivially_copyable_v<ActiveLight> && std::is_trivially_destructible_v<ActiveLight>,
              "records are made in raw room and copied out");
struct RecordSpace
{
    alignas(ActiveLight) unsigned char bytes[sizeof(ActiveLight)];

    ActiveLight& Record() { return *std::launder(reinterpret_cast<ActiveLight*>(bytes)); }
};

// One cull's light-culling work: the gathered lights that reach the view or lie within twice their
// radius of it (one reference each, which the light's record takes over), their spheres and distances
// outside the view, and per light its record and placement, written by the block jobs. Freed by the
// job that places the records.
struct CullJobData
{
    explicit CullJobData(MemLabelId label)
        : lights(label), spheres(label), outside(label), records(label), placements(label)
    {
    }

    ActiveLights* output = nullptr;
    ViewInfo view;
    dynamic_array<const SharedLightData*> lights;
    dynamic_array<Vector4f> spheres;
    dynamic_array<float> outside;
    dynamic_array<RecordSpace> records;
    dynamic_array<Placement> placements;
    BlockRange blocks[kMaxBlockRanges];
    size_t blockCount = 0;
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

// A positional record's depth range, bounds and rects: on screen with the rect it projects to, or
// off screen without one.
ActiveLight SetupPositional(const CullJobData& data, size_t index, const Rectf* screenRect, float fade)
{
    const SharedLightData& light = *data.lights[index];
    const Vector4f& sphere = data.spheres[index];
    const ViewInfo& view = data.view;
    const bool onScreen = screenRect != nullptr;
    ActiveLight record = MakeRecord(light);
    record.isOnScreen = onScreen;
    record.isOffScreen = !onScreen;
    record.visibilityFade = fade;
    record.boundingSphere = sphere;
    record.screenRects[0] = onScreen ? *screenRect : Rectf(0.0f, 0.0f, 0.0f, 0.0f);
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

// A block of lights: one whose sphere meets the view projects to its rect (or to nothing, seen from
// outside), one within twice its radius of it fades with the distance.
void CullBlockJob(void* userData, unsigned block)
{
    CullJobData& data = *static_cast<CullJobData*>(userData);
    const BlockRange& range = data.blocks[block];
    for (size_t j = range.m_StartIndex; j < range.m_StartIndex + range.m_RangeSize; ++j)
    {
        const Vector4f& sphere = data.spheres[j];
        const float outside = data.outside[j];
        const float radius = sphere.w;
        Placement placement = Placement::kNear;
        if (outside < radius)
        {
            Rectf rect(0.0f, 0.0f, 1.0f, 1.0f);
            const bool projects = data.view.oblique || ScreenRect(*data.lights[j], sphere, data.view.worldToClip, rect);
            const ActiveLight& record =
                *new (data.records[j].bytes) ActiveLight(SetupPositional(data, j, projects ? &rect : nullptr, 1.0f));
            placement = record.isOnScreen ? Placement::kOnScreen : Placement::kSeenOffScreen;
        }
        else
            new (data.records[j].bytes) ActiveLight(SetupPositional(data, j, nullptr, 1.0f - (outside - radius) / radius));
        data.placements[j] = placement;
    }
}

// After the blocks: the records in group order, each taking over its light's reference.
void PlaceRecordsJob(void* userData)
{
    CullJobData* data = static_cast<CullJobData*>(userData);
    ActiveLights& out = *data->output;
    const size_t count = data->lights.size();
    int32_t starts[kGroupCount + 1] = {};
    for (size_t j = 0; j < count; ++j)
        ++starts[GroupOf(data->placements[j], data->records[j].Record().type) + 1];
    for (int32_t kind = 0; kind < kActiveLightKindCount; ++kind)
    {
        out.onScreenCounts[kind] = starts[kind + 1];
        out.offScreenCounts[kind] =
            starts[kActiveLightKindCount + 2 * kind + 1] + starts[kActiveLightKindCount + 2 * kind + 2];
    }
    for (int32_t group = 0; group < kGroupCount; ++group)
        starts[group + 1] += starts[group];
    dynamic_array<int32_t> order(kMemTempJobAlloc);
    order.resize_uninitialized(count);
    for (size_t j = 0; j < count; ++j)
    {
        const ActiveLight& record = data->records[j].Record();
        order[static_cast<size_t>(starts[GroupOf(data->placements[j], record.type)]++)] = static_cast<int32_t>(j);
        if (data->placements[j] == Placement::kOnScreen)
            out.onScreenUsesShadowmask |= UsesShadowmask(*record.light);
    }
    for (int32_t j : order)
        out.AppendHeld(data->records[static_cast<size_t>(j)].Record());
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

// How far the sphere's centre lies outside the farthest of the planes it is outside of; 0 inside all.
float OutsideDistance(const Vector4f* planes, int32_t planeCount, const Vector4f& sphere)
{
    float outside = 0.0f;
    for (int32_t p = 0; p < planeCount; ++p)
    {
        const Vector4f& plane = planes[p];
        const float d = plane.x * sphere.x + plane.y * sphere.y + plane.z * sphere.z + plane.w;
        if (d < 0.0f)
            outside = std::max(outside, -d);
    }
    return outside;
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
    data->outside.reserve(lightCount);
    dynamic_array<const SharedLightData*> directional(kMemTempAlloc);
    // Takes a record into the cull (one more reference) when it is cullable and, for a positional light,
    // when its sphere reaches the view or lies within twice its radius of it: a light beyond that
    // makes no record, so the cull takes no reference on it.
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
            {
                const Vector4f sphere = CullingSphere(record);
                const float outside = OutsideDistance(view.planes, view.planeCount, sphere);
                if (!(outside < sphere.w) && !(outside < 2.0f * sphere.w))
                    break;
                record.AddRef();
                data->lights.push_back(&record);
                data->spheres.push_back(sphere);
                data->outside.push_back(outside);
                break;
            }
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
    data->records.resize_uninitialized(count);
    data->placements.resize_uninitialized(count);
    data->blockCount = SplitIntoBlockRangesForWorkers(data->blocks, count, kMinimumLightsPerBlock);
    ScheduleJobForEach(*view.recordsFence, &CullBlockJob, data, static_cast<uint32_t>(data->blockCount),
                       &PlaceRecordsJob);
}
