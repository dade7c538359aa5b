/*
 * Works out how visible the registered flares are to a camera and draws the visible ones as
 * textured quads. A flare's handle is its index in m_Entries and also in the fade array of every
 * added camera, so these arrays must grow together. RenderFlares drives a draw: UpdateVisibility
 * tests occlusion in jobs and steps the fades, flares with a positive fade are collected, and
 * their data is copied into one block that geometry jobs turn into vertices and indices. Draws
 * then follow in entry order, with one pass setup per run of flares that share a texture.
 */
#include "Runtime/LensEffects/FlareManager.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/IPhysics.h"
#include "Runtime/BaseClasses/IPhysics2D.h"
#include "Runtime/BaseClasses/IRaycast.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNodes/DrawUtil.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/TransientGeometryBuffers.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureShaderFacts.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/LightData/Light.h"
#include "Runtime/LightData/RenderSettings.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Math/GammaCurves.h"
#include "Runtime/Math/MatrixInverse.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace FlareManagerCpp
{
constexpr int32_t kLinearColorSpace = 1;
constexpr float kMinScreenDirection = 1e-5f;
constexpr float kElementSizeUnit = 0.01f;
constexpr float kOrientedCornerScale = 1.4f;

FlareManager* s_Manager = nullptr;

// One occlusion job's flares.
struct OcclusionRecord
{
    FlareOcclusionQuery queries[kFlaresPerOcclusionJob];
    float targetFades[kFlaresPerOcclusionJob];
    float fadeSpeeds[kFlaresPerOcclusionJob];
    // These point into the camera's fade array, which must not be resized or freed until the jobs
    // are done.
    float* fades[kFlaresPerOcclusionJob];
    uint32_t count = 0;
    float deltaTime = 1.0f;
};

// A flare appears in one record and a record belongs to one job index, so the jobs write to
// separate fades and need no lock.
void OcclusionJob(void* userData, unsigned index)
{
    OcclusionRecord& record = static_cast<OcclusionRecord*>(userData)[index];
    for (uint32_t i = 0; i < record.count; ++i)
    {
        const float target = ComputeFlareTargetVisibility(record.queries[i]);
        *record.fades[i] = StepFlareFade(*record.fades[i], target, record.fadeSpeeds[i], record.deltaTime);
    }
}

// The frame's geometry block: this header, one descriptor and one input per collected flare, then
// the copied elements.
struct alignas(16) FlareJobData
{
    DynamicVBOGeometryJobDescriptor* descriptors = nullptr;
    FlareGeometryInput* inputs = nullptr;
    FlareElement* elements = nullptr;
};

// The geometry callbacks receive just the descriptor array. The header is found from that pointer,
// which relies on AllocateJobData placing the descriptors right after the aligned header.
FlareJobData* DataOf(DynamicVBOGeometryJobDescriptor* descriptors)
{
    return LensJobDataOf<FlareJobData>(descriptors);
}

// One allocation holds all four sections, so one free releases them. The sizes are rounded up so
// that the next section starts aligned; a change in section order must be matched in DataOf.
FlareJobData* AllocateJobData(uint32_t flareCount, uint32_t elementCount)
{
    const size_t header = AlignLensJobBytes(sizeof(FlareJobData));
    const size_t descriptorBytes = AlignLensJobBytes(sizeof(DynamicVBOGeometryJobDescriptor) * flareCount);
    const size_t inputBytes = AlignLensJobBytes(sizeof(FlareGeometryInput) * flareCount);
    void* memory = QUARN_MALLOC_ALIGNED(kMemTempJobAlloc,
                                        header + descriptorBytes + inputBytes + sizeof(FlareElement) * elementCount, 16);
    auto* bytes = static_cast<uint8_t*>(memory);
    auto* data = new (memory) FlareJobData();
    data->descriptors = reinterpret_cast<DynamicVBOGeometryJobDescriptor*>(bytes + header);
    data->inputs = reinterpret_cast<FlareGeometryInput*>(bytes + header + descriptorBytes);
    data->elements = reinterpret_cast<FlareElement*>(bytes + header + descriptorBytes + inputBytes);
    // The elements are left unconstructed here; RenderFlares copies over them before the jobs are
    // scheduled.
    for (uint32_t i = 0; i < flareCount; ++i)
    {
        new (&data->descriptors[i]) DynamicVBOGeometryJobDescriptor();
        new (&data->inputs[i]) FlareGeometryInput();
    }
    return data;
}

// Handed to the device along with the jobs, which makes the device the one to release the block;
// RenderFlares doesn't free it.
void FreeJobData(DynamicVBOGeometryJobDescriptor* descriptors)
{
    FreeLensJobData<FlareJobData>(descriptors);
}

void FlareGeometryJob(DynamicVBOGeometryJobDescriptor* descriptors, uint32_t index)
{
    const DynamicVBOGeometryJobDescriptor& d = descriptors[index];
    if (d.vertexData == nullptr || d.indexData == nullptr)
        return;
    WriteFlareGeometry(DataOf(descriptors)->inputs[index], static_cast<FlareVertex*>(d.vertexData),
                       static_cast<uint16_t*>(d.indexData));
}

// A tinted element is multiplied by the flare colour, and by gamma only if it fades with
// brightness; an untinted one always takes gamma. With a red tint of 1, flare red of 0.5 and gamma
// of 0.8, the result is 0.4 when fading, 0.5 when not, and 0.8 when untinted.
ColorRGBA32 ElementColor(const FlareElement& element, const ColorRGBAf& flareColor, float gamma, bool linear)
{
    ColorRGBAf c = element.tint;
    if (element.tintWithLightColor)
    {
        c = ColorRGBAf(c.r * flareColor.r, c.g * flareColor.g, c.b * flareColor.b, c.a * flareColor.a);
        if (element.fadeWithBrightness)
            c = ColorRGBAf(c.r * gamma, c.g * gamma, c.b * gamma, c.a * gamma);
    }
    else
        c = ColorRGBAf(c.r * gamma, c.g * gamma, c.b * gamma, c.a * gamma);
    ColorRGBA32 bytes = ToColorRGBA32(c);
    // The conversion starts from the colour already rounded to bytes, and it replaces red, green
    // and blue only. Alpha stays as first computed, so the 0 passed below is dropped.
    if (linear)
    {
        const ColorRGBAf back = ToColorRGBAf(bytes);
        const ColorRGBA32 mapped = ToColorRGBA32(
            ColorRGBAf(GammaToLinearSpace(back.r), GammaToLinearSpace(back.g), GammaToLinearSpace(back.b), 0.0f));
        bytes = ColorRGBA32(mapped.r, mapped.g, mapped.b, bytes.a);
    }
    return bytes;
}

// An orthonormal right and up of the frame looking along forward with the up reference, the
// fallback taking over when the two are parallel.
void FrameAxes(const Vector3f& forward, Vector3f up, const Vector3f& fallback, Vector3f& right, Vector3f& trueUp)
{
    const Vector3f f = Normalize(forward);
    // Nearly parallel vectors, within about 0.8 degrees here, have a cross product close to zero,
    // which gives no usable right axis once normalised.
    if (std::fabs(Dot(Normalize(up), f)) > 0.9999f)
        up = fallback;
    right = Normalize(Cross(up, f));
    // Both inputs are unit length and perpendicular, so the result needs no normalising.
    trueUp = Cross(f, right);
}

void SetFlareTexture(ShaderPassContext& context, const Texture& texture)
{
    static const int32_t flareTexture = FastPropertyName::ToID("_FlareTexture");
    const ShaderTextureFacts facts = GetShaderTextureFacts(texture);
    ShaderTextureName name(flareTexture);
    context.properties.SetTexture(name, &facts);
}
} // namespace FlareManagerCpp

// The rectangle is in 0 to 1 atlas coordinates with y counted from the top of the image;
// WriteFlareGeometry flips it. Half a texel is taken off at cell borders so that filtering doesn't
// pull in the neighbouring image. A negative index gives image 0.
FlareImageRect GetFlareImageRect(FlareAtlasLayout layout, int32_t imageIndex, const Vector2f& halfTexel)
{
    const float hx = halfTexel.x, hy = halfTexel.y;
    const int32_t u = std::max(imageIndex, 0);
    const int32_t value = static_cast<int32_t>(layout);
    if (layout == FlareAtlasLayout::kLargeRestSmall)
    {
        if (u == 0)
            return {hx, 1.0f - hx, hy, 0.5f - hy};
        // Image 0 has the first half of the height, and the small ones fill the other half in two
        // columns and two rows. Image 4 gives k = 3, column 1, row 1: x from 0.5 to 1 and y from
        // 0.75 to 1, before the inset.
        const int32_t k = u - 1, column = k & 1, row = k >> 1;
        return {column * 0.5f + hx, (column + 1) * 0.5f - hx, 0.5f + row * 0.25f + hy, 0.5f + (row + 1) * 0.25f - hy};
    }
    if (layout == FlareAtlasLayout::kMixedSizes)
    {
        if (u == 0)
            return {0.0f, 1.0f - hx, 0.0f, 0.5f - hy};
        if (u == 1)
            return {0.0f, 0.5f - hx, 0.5f, 0.75f - hy};
        if (u == 2)
            return {0.0f, 0.5f - hx, 0.75f, 1.0f - hy};
        // Images from 3 on fill the right part of the second half, in cells 0.25 wide and 0.125
        // high. Image 6 gives k = 3, column 1, row 1: x from 0.75 to 1 and y from 0.625 to 0.75,
        // before the inset.
        const int32_t k = u - 3, column = k & 1, row = k >> 1;
        return {0.5f + column * 0.25f + hx, 0.5f + (column + 1) * 0.25f - hx, 0.5f + row * 0.125f + hy,
                0.5f + (row + 1) * 0.125f - hy};
    }
    // Layout value 4 gives n = 3, where image 5 lies in column 2, row 1. The lower bound keeps n
    // usable as a divisor.
    const int32_t n = std::max(value - 1, 1);
    const int32_t column = u % n, row = u / n;
    const float cell = 1.0f / static_cast<float>(n);
    return {column * cell + hx, (column + 1) * cell - hx, row * cell + hy, (row + 1) * cell - hy};
}

// Flares appear twice as fast as they vanish. With a speed of 3 and a delta of 0.1 the step is
// 0.3, so a fade of 0 rises to 0.3 while a fade of 1 falls to 0.85. The clamps are to 1 and 0 and
// not to the target, which fits the targets of exactly 0 or 1 that ComputeFlareTargetVisibility
// returns.
float StepFlareFade(float value, float target, float fadeSpeed, float deltaTime)
{
    const float step = fadeSpeed * deltaTime;
    if (target > value)
        return std::min(value + step, 1.0f);
    if (target < value)
        return std::max(value - step * 0.5f, 0.0f);
    return value;
}

float ComputeFlareTargetVisibility(const FlareOcclusionQuery& query)
{
    const Vector3f& v = query.viewportPoint;
    // Written as a negated test so that a NaN coordinate also counts as off screen, as do points
    // exactly on the border.
    if (!(v.x > 0.0f && v.x < 1.0f && v.y > 0.0f && v.y < 1.0f))
        return 0.0f;
    Vector3f direction;
    float length;
    if (query.directional)
    {
        // For a directional flare worldPoint holds the light's direction, not a position, so the
        // ray runs against it. Such a flare has no distance, hence the fixed length and no far
        // plane test.
        direction = -query.worldPoint;
        length = kDirectionalFlareRayLength;
    }
    else
    {
        if (!(v.z < query.farClip))
            return 0.0f;
        direction = query.worldPoint - query.cameraPosition;
        // Measured before the direction is normalised, so the ray ends at the flare and colliders
        // behind it don't hide it.
        length = Magnitude(direction);
    }
    const float directionLength = Magnitude(direction);
    // When the flare sits exactly at the camera the direction stays zero instead of being divided
    // by zero.
    if (directionLength > 0.0f)
        direction = direction / directionLength;
    // The query lists the layers to ignore, while the ray tests take the layers to hit. Ignoring
    // 0b100 leaves every bit but the third set.
    const int32_t mask = static_cast<int32_t>(~query.ignoreLayers);
    // Either physics world can hide the flare. 2D is asked only after 3D found nothing, and with
    // neither module present the flare counts as visible.
    if (IRaycast* raycast = GetPhysXRaycast())
    {
        RaycastHit hit{};
        if (raycast->Raycast(query.physicsScene, query.cameraPosition, direction, mask, 0, hit, length))
            return 0.0f;
    }
    if (IPhysics2D* physics2D = GetPhysicsManager2DModule())
        return physics2D->TestRayIntersection(query.physicsScene2D, query.cameraPosition, direction, length, mask)
                   ? 0.0f
                   : 1.0f;
    return 1.0f;
}

// Runs inside a geometry job and touches nothing but its input and the output ranges of its own
// flare. The buffers must hold 4 vertices and 6 indices per element.
void WriteFlareGeometry(const FlareGeometryInput& input, FlareVertex* vertices, uint16_t* indices)
{
    using namespace FlareManagerCpp;
    for (uint32_t k = 0; k < input.elementCount; ++k)
    {
        const uint16_t first = static_cast<uint16_t>(4 * k);
        // Indices count from the flare's own first vertex; the draw range's baseVertex moves them
        // to the right place in the chunk. Element 1 gives 4, 5, 6, 4, 6, 7.
        const uint16_t quad[6] = {first, static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 2),
                                  first, static_cast<uint16_t>(first + 2), static_cast<uint16_t>(first + 3)};
        std::copy(quad, quad + 6, indices + 6 * k);
    }
    // The flare's place in view space. A directional one is put nearDistance away against its
    // direction; it is transformed as a vector, so the camera's position has no influence.
    const Vector3f c = input.directional ? input.worldToCamera.MultiplyVector3(input.worldPoint * -input.nearDistance)
                                         : input.worldToCamera.MultiplyPoint3(input.worldPoint);
    // A flare at the screen centre has no direction to it, so the x axis stands in and the
    // division by a length near zero is avoided.
    const float screenLength = std::sqrt(c.x * c.x + c.y * c.y);
    const Vector2f d = screenLength > kMinScreenDirection ? Vector2f(c.x / screenLength, c.y / screenLength)
                                                          : Vector2f(1.0f, 0.0f);
    float b = input.brightness;
    if (input.applyFog)
    {
        // Squared exponential fog: a density of 0.1 at depth 10 gives e^-1, which leaves about 37%
        // of the brightness. Squaring makes the sign of the depth irrelevant.
        const float fz = input.fogDensity * c.z;
        b *= std::exp(-(fz * fz));
    }
    if (input.elementCount == 0)
        return;
    const float g = LinearToGammaSpace(b);
    const Vector3f cameraPosition = input.cameraToWorld.GetPosition();
    for (uint32_t k = 0; k < input.elementCount; ++k)
    {
        const FlareElement& element = input.elements[k];
        const FlareImageRect r = GetFlareImageRect(input.layout, element.imageIndex, input.halfTexel);
        // Scaling by depth keeps the quad's size on screen independent of distance. At c.z = 10, a
        // scale of 10 and a brightness of 0.5 give 0.5, or 1 when the element doesn't scale with
        // brightness.
        const float h = c.z * element.scale * (element.scaleWithBrightness ? kElementSizeUnit * b : kElementSizeUnit);
        // The vector e runs from the quad's centre to a corner. For an oriented element it lies
        // along the flare line, so a diagonal follows that line; its length of 1.4 h is close to
        // the 1.414 h of the upright (h, h).
        const Vector2f e = element.orientToCentre ? Vector2f(kOrientedCornerScale * h * d.x, kOrientedCornerScale * h * d.y)
                                                  : Vector2f(h, h);
        const ColorRGBA32 color = ElementColor(element, input.color, g, input.linearColor);
        // An offset of 0 leaves the element at the flare, 1 puts it at the screen centre, and 2
        // mirrors it to the opposite side. The depth stays that of the flare.
        const float along = 1.0f - element.offset;
        Vector3f p(along * c.x, along * c.y, c.z);
        Vector3f corner[4];
        if (!input.stereo)
        {
            // Corners 0 and 2 are the centre minus and plus e; corners 1 and 3 use e turned by a
            // right angle, so the shape is always a square.
            corner[0] = p + Vector3f(-e.x, -e.y, 0.0f);
            corner[1] = p + Vector3f(e.y, -e.x, 0.0f);
            corner[2] = p + Vector3f(e.x, e.y, 0.0f);
            corner[3] = p + Vector3f(-e.y, e.x, 0.0f);
        }
        else
        {
            // In stereo the vertices are in world space and the quads face the camera position,
            // while the other branch writes view space. The draw matrices are built with the same
            // stereo flag and have to agree with this choice.
            p = input.cameraToWorld.MultiplyPoint3(p);
            Vector3f right, up;
            if (element.orientToCentre)
                FrameAxes(cameraPosition - p, Vector3f(0.0f, 1.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f), right, up);
            else
                FrameAxes(cameraPosition - p, input.cameraToWorld.GetAxis(1), Vector3f(1.0f, 0.0f, 0.0f), right, up);
            corner[0] = p - right * e.x - up * e.y;
            corner[1] = p + right * e.y - up * e.x;
            corner[2] = p + right * e.x + up * e.y;
            corner[3] = p - right * e.y + up * e.x;
        }
        // The order matches corner 0 to 3. The 1 - y turns the rectangle's top-down y into a
        // bottom-up texture coordinate.
        const float uv[4][2] = {{r.x1, 1.0f - r.y0}, {r.x0, 1.0f - r.y0}, {r.x0, 1.0f - r.y1}, {r.x1, 1.0f - r.y1}};
        for (int i = 0; i < 4; ++i)
        {
            FlareVertex& vertex = vertices[4 * k + i];
            vertex.position = corner[i];
            vertex.color = color;
            vertex.u = uv[i][0];
            vertex.v = uv[i][1];
        }
    }
}

FlareManager::FlareManager()
    : LensEffectManager("s_HierarchySystemFlareTransformReplacement%d", &OnTransformsReplaced)
{
}

FlareManager::~FlareManager()
{
    // Detaches the entries from their transforms while the entries still exist.
    for (FlareEntry& entry : m_Entries)
        SetFlareTransform(entry, nullptr);
}

void FlareManager::OnTransformsReplaced(const TransformAccess* transforms, size_t count)
{
    // The callback is static and gets no manager argument, so it goes through the global, which is
    // null outside the manager's lifetime.
    FlareManager* manager = FlareManagerCpp::s_Manager;
    if (manager == nullptr)
        return;
    ForEachReplacedLight(transforms, count, [manager](Light& light, Transform& transform) {
        const int32_t handle = light.GetFlareHandle();
        // Skips lights whose handle isn't an index into the table, negative values included.
        if (handle >= 0 && static_cast<size_t>(handle) < manager->m_Entries.size())
        {
            FlareEntry& entry = manager->m_Entries[handle];
            manager->ReplaceEntryTransform(entry.transform, entry.systemIndex, transform);
        }
    });
}

void FlareManager::SetFlareTransform(FlareEntry& entry, Transform* transform)
{
    SetEntryTransform(entry.transform, entry.systemIndex, transform);
}

// Returns the first unused slot, or a new one at the end. Entries are never erased or moved to
// another index, so handles already given out keep their meaning.
int32_t FlareManager::AddFlare(int32_t systemIndex)
{
    RegisterSystems();
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        if (m_Entries[i].used)
            continue;
        m_Entries[i].used = true;
        // Clears the fades left by the slot's previous flare, so that the new one fades in from
        // nothing. The indexing relies on every camera's array being as long as m_Entries.
        for (auto& camera : m_Fades)
            camera.second[i] = 0.0f;
        return static_cast<int32_t>(i);
    }
    FlareEntry entry;
    entry.systemIndex = systemIndex;
    m_Entries.push_back(entry);
    // Keeps the cameras' arrays in step with the entry just added.
    for (auto& camera : m_Fades)
        camera.second.push_back(0.0f);
    return static_cast<int32_t>(m_Entries.size() - 1);
}

// Stores what the light passes in, ignoring a handle outside the table. The world point isn't set
// here; UpdateVisibility reads it from the transform.
void FlareManager::UpdateFlare(int32_t handle, Flare* flare, Transform* transform, bool directional,
                               const ColorRGBAf& color, uint32_t layerBit, uint32_t ignoreLayers, float brightness,
                               float fadeSpeed)
{
    if (handle < 0 || static_cast<size_t>(handle) >= m_Entries.size())
        return;
    FlareEntry& entry = m_Entries[handle];
    entry.used = true;
    SetFlareTransform(entry, transform);
    // Kept as an instance ID and resolved again at draw time, so the entry holds no pointer to an
    // asset that may be destroyed meanwhile.
    entry.flare = flare != nullptr ? flare->GetInstanceID() : 0;
    entry.directional = directional;
    entry.color = color;
    entry.layerBit = layerBit;
    entry.ignoreLayers = ignoreLayers;
    entry.brightness = brightness;
    entry.fadeSpeed = fadeSpeed;
}

void FlareManager::RemoveFlare(int32_t handle)
{
    if (handle < 0 || static_cast<size_t>(handle) >= m_Entries.size())
        return;
    SetFlareTransform(m_Entries[handle], nullptr);
    // The slot stays in place and is only marked free, because erasing it would shift the handles
    // after it. Its fades stay as they are until AddFlare reuses the slot.
    m_Entries[handle].used = false;
}

void FlareManager::AddCamera(Camera& camera)
{
    dynamic_array<float>& fades = m_Fades.try_emplace(&camera, kMemRenderer).first->second;
    // Adding a camera again also resets its fades, so all its flares start dark.
    fades.assign(m_Entries.size(), 0.0f);
}

void FlareManager::RemoveCamera(Camera& camera)
{
    m_Fades.erase(&camera);
}

// Null for a camera that isn't added at the moment.
const dynamic_array<float>* FlareManager::GetFades(const Camera& camera) const
{
    auto found = m_Fades.find(&camera);
    return found != m_Fades.end() ? &found->second : nullptr;
}

// Steps the camera's fades by one frame and returns the number of occlusion records, one per job,
// not the number of visible flares. Everything the jobs need is gathered on the calling thread
// first.
uint32_t FlareManager::UpdateVisibility(Camera& camera)
{
    using namespace FlareManagerCpp;
    auto found = m_Fades.find(&camera);
    if (found == m_Fades.end())
        return 0;
    dynamic_array<float>& fades = found->second;
    const Vector3f cameraPosition = camera.GetCameraToWorldMatrix().GetPosition();
    const float farClip = camera.GetFar();
    IPhysics* physics = GetPhysicsModule();
    IPhysics2D* physics2D = GetPhysicsManager2DModule();
    GameObject* object = camera.GetGameObjectPtr();
    const int32_t scene = physics != nullptr && object != nullptr ? physics->GetPhysicsSceneHandle(*object) : -1;
    const int32_t scene2D = physics2D != nullptr && object != nullptr ? physics2D->GetPhysicsSceneHandle(*object) : 0;
    const TimeManager* time = GetTimeManagerIfExists();
    // Outside play mode a call counts as one whole second, so a fade speed of 1 or more brings a
    // flare to full at once.
    const float deltaTime = IsPlaying() && time != nullptr ? time->GetDeltaTime() : 1.0f;

    dynamic_array<OcclusionRecord> records(kMemTempJobAlloc);
    for (size_t i = 0; i < m_Entries.size() && i < fades.size(); ++i)
    {
        FlareEntry& entry = m_Entries[i];
        if (!entry.used)
            continue;
        // Transforms are read here and not in the jobs. An entry without a transform keeps its
        // last world point.
        if (entry.transform != nullptr)
            entry.worldPoint = entry.directional ? entry.transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f))
                                                 : entry.transform->GetPosition();
        // Opens a new record when the last one is full. Growing the array may move the records, so
        // the reference below is fetched anew for each flare; the stored fade pointers lead into
        // the camera's array and aren't affected.
        if (records.empty() || records.back().count == kFlaresPerOcclusionJob)
        {
            records.emplace_back();
            records.back().deltaTime = deltaTime;
        }
        OcclusionRecord& record = records.back();
        FlareOcclusionQuery& query = record.queries[record.count];
        // A directional flare sits where its ray goes and its quads are drawn: against its direction.
        query.viewportPoint =
            camera.WorldToViewportPoint(entry.directional ? cameraPosition - entry.worldPoint : entry.worldPoint);
        query.cameraPosition = cameraPosition;
        query.worldPoint = entry.worldPoint;
        query.farClip = farClip;
        query.ignoreLayers = entry.ignoreLayers;
        query.physicsScene = scene;
        query.physicsScene2D = scene2D;
        query.directional = entry.directional;
        record.fadeSpeeds[record.count] = entry.fadeSpeed;
        record.fades[record.count] = &fades[i];
        ++record.count;
    }
    if (records.empty())
        return 0;
    // Pending transform changes are pushed to physics once, before any ray. Automatic syncing is
    // then off while the jobs run, so that their queries don't set off a sync from several
    // threads; the saved settings return after the fence.
    if (physics != nullptr)
        physics->SyncTransformsIfAuto();
    if (physics2D != nullptr)
        physics2D->AutoSyncTransforms();
    const bool autoSync = physics != nullptr && physics->GetAutoSyncTransforms();
    const bool autoSync2D = physics2D != nullptr && physics2D->GetAutoSyncTransforms();
    if (physics != nullptr)
        physics->SetAutoSyncTransforms(false);
    if (physics2D != nullptr)
        physics2D->SetAutoSyncTransforms(false);
    JobFence fence;
    ScheduleJobForEach(fence, &OcclusionJob, records.data(), static_cast<uint32_t>(records.size()));
    // The jobs use the local records and write the fades, so both must stay untouched until this
    // returns.
    SyncFence(fence);
    if (physics != nullptr)
        physics->SetAutoSyncTransforms(autoSync);
    if (physics2D != nullptr)
        physics2D->SetAutoSyncTransforms(autoSync2D);
    return static_cast<uint32_t>(records.size());
}

// Draws the flares of the render manager's current camera and fills m_LastDraw. It returns early
// without a material, a camera, a fade array, a visible flare or buffer space.
void FlareManager::RenderFlares(const Matrix4x4f& worldToCamera)
{
    using namespace FlareManagerCpp;
    // Reset first, so that an early return leaves zeros and not the previous draw's counts.
    m_LastDraw = FlareDrawRecord();
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    Material* material = settings != nullptr ? UpdateMaterial(settings->GetBuiltinShaderSettings(kBuiltinShaderLensFlare),
                                                              kBuiltinShaderMinimumPasses[kBuiltinShaderLensFlare])
                                             : GetMaterial();
    RenderManager* renderManager = GetRenderManagerPtr();
    Camera* camera = renderManager != nullptr ? renderManager->GetCurrentCamera() : nullptr;
    if (material == nullptr || camera == nullptr)
        return;
    Matrix4x4f cameraToWorld;
    InvertMatrix4x4Full(worldToCamera, &cameraToWorld);
    const RenderSettings* renderSettings = GetRenderSettingsPtr();
    const float fogDensity =
        renderSettings != nullptr && renderSettings->GetFogEnabled() ? renderSettings->GetFogDensity() : 0.0f;
    // Directional flares are placed at this depth, beyond the near plane so that it doesn't clip
    // them: a near plane of 0.3 gives 0.6.
    const float nearDistance = 2.0f * camera->GetNear();
    // Must run before the fades are read below. It also means that every draw for a camera moves
    // its fades one step on.
    UpdateVisibility(*camera);
    auto found = m_Fades.find(camera);
    if (m_Entries.empty() || found == m_Fades.end())
        return;
    const dynamic_array<float>& fades = found->second;

    struct Collected
    {
        uint32_t entry;
        Flare* flare;
        Texture* texture;
    };
    dynamic_array<Collected> collected(kMemTempAlloc);
    uint32_t elementTotal = 0;
    for (size_t i = 0; i < m_Entries.size() && i < fades.size(); ++i)
    {
        const FlareEntry& entry = m_Entries[i];
        if (!entry.used || !(fades[i] > 0.0f))
            continue;
        Flare* flare = PPtr<Flare>(entry.flare).Resolve();
        Texture* texture = flare != nullptr ? flare->GetTexture() : nullptr;
        // A flare whose asset or texture no longer resolves is left out; its entry and fade
        // remain.
        if (texture == nullptr)
            continue;
        collected.push_back(Collected{static_cast<uint32_t>(i), flare, texture});
        elementTotal += static_cast<uint32_t>(flare->GetElements().size());
    }
    if (collected.empty())
        return;
    Shader* shader = material->GetShader();
    GfxDevice& device = GetGfxDevice();
    DynamicVBOChunk vertices;
    DynamicVBOChunk indices;
    // The last early return: the job block is allocated after it, so no path leaves with a block
    // that nobody frees.
    if (shader == nullptr || elementTotal == 0 ||
        !BeginDynamicGeometryChunks(device, 4 * elementTotal, sizeof(FlareVertex), 6 * elementTotal, vertices, indices))
        return;

    const uint32_t flareCount = static_cast<uint32_t>(collected.size());
    FlareJobData* data = AllocateJobData(flareCount, elementTotal);
    dynamic_array<DrawBuffersRange> ranges(flareCount, kMemTempAlloc);
    const bool stereo = camera->GetStereoEnabled();
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    uint32_t elementStart = 0;
    for (uint32_t f = 0; f < flareCount; ++f)
    {
        const FlareEntry& entry = m_Entries[collected[f].entry];
        const Flare& flare = *collected[f].flare;
        const uint32_t count = static_cast<uint32_t>(flare.GetElements().size());
        // The jobs read this copy, so the asset's own list can be edited while they run.
        std::copy(flare.GetElements().begin(), flare.GetElements().end(), data->elements + elementStart);
        FlareGeometryInput& input = data->inputs[f];
        input.worldToCamera = worldToCamera;
        input.cameraToWorld = cameraToWorld;
        // The fade acts as a factor on brightness, so a half-faded flare of 0.8 is drawn at 0.4.
        // Elements that scale with brightness shrink along with it.
        input.brightness = entry.brightness * fades[collected[f].entry];
        input.color = entry.color;
        input.layout = flare.GetAtlasLayout();
        input.fogDensity = fogDensity;
        input.nearDistance = nearDistance;
        input.directional = entry.directional;
        input.applyFog = flare.GetApplyFog();
        input.worldPoint = entry.worldPoint;
        input.stereo = stereo;
        input.linearColor = linear;
        const Vector2f texel = collected[f].texture->GetTexelSize();
        input.halfTexel = Vector2f(texel.x * 0.5f, texel.y * 0.5f);
        input.elements = data->elements + elementStart;
        input.elementCount = count;
        DynamicVBOGeometryJobDescriptor& d = data->descriptors[f];
        d.vertexCount = 4 * count;
        d.indexCount = 6 * count;
        d.vertexStride = sizeof(FlareVertex);
        d.indexStride = 2;
        DrawBuffersRange& range = ranges[f];
        range.topology = GfxPrimitiveType::Triangles;
        // The first index is given in bytes, at 2 bytes per index, and the base vertex in whole
        // vertices. After a first flare of 3 elements, the second starts 36 bytes and 12 vertices
        // further on.
        range.firstIndexByte = indices.offset + 6 * elementStart * 2;
        range.indexCount = 6 * count;
        range.baseVertex = vertices.offset / sizeof(FlareVertex) + 4 * elementStart;
        range.vertexCount = 4 * count;
        // The same running start places the copied elements, the indices and the vertices, so the
        // three stay matched.
        elementStart += count;
    }
    m_LastDraw.flareCount = flareCount;
    m_LastDraw.elementCount = elementTotal;
    GeometryJobFence fence = GetGeometryJobTasks().ReserveJobSlot();
    // Passes the block on together with its release function; data isn't used after this call.
    device.ScheduleDynamicVBOGeometryJobs(fence, &FlareGeometryJob, &FreeJobData, data->descriptors, flareCount,
                                          &vertices, &indices);

    const LensEffectDrawMatrices matrices(device, stereo);
    ShaderPassContext& passContext = GetShaderPassContextOrFallback();
    VertexDeclaration* declaration = DrawUtil::GetLineVertexDeclaration(device, false);
    uint32_t pendingFirst = 0;
    bool passApplied = false;
    // Draws the ranges from pendingFirst up to end with the pass that is applied now, then moves
    // the start on even if nothing was drawn.
    auto drawPending = [&](uint32_t end) {
        // Flares whose pass could not be applied are skipped, not drawn with another's state.
        if (end > pendingFirst && passApplied)
        {
            device.DrawDynamicGeometry(vertices, sizeof(FlareVertex), indices, 2, fence, ranges.data() + pendingFirst,
                                       end - pendingFirst, declaration);
            m_LastDraw.draws += end - pendingFirst;
        }
        pendingFirst = end;
    };
    const Texture* previous = nullptr;
    for (uint32_t f = 0; f < flareCount; ++f)
    {
        // Only neighbours in entry order are merged: textures A, A, B take two pass setups, but A,
        // B, A take three.
        if (collected[f].texture == previous)
            continue;
        // The waiting flares must be drawn before the texture is replaced, since they belong to
        // the pass applied earlier.
        drawPending(f);
        previous = collected[f].texture;
        SetFlareTexture(passContext, *collected[f].texture);
        passApplied = material->ApplyPass(device, shader->GetActiveSubShaderIndex(), 0, passContext);
        ++m_LastDraw.passSetups;
    }
    // No texture change follows the last run, so it is drawn here.
    drawPending(flareCount);
    device.WaitGeometryJob(fence);
}

FlareManager* GetFlareManagerPtr()
{
    return FlareManagerCpp::s_Manager;
}

// Dereferences without a check, so it may be called only between InitializeFlareManager and
// CleanupFlareManager; GetFlareManagerPtr serves callers that can't be sure.
FlareManager& GetFlareManager()
{
    return *FlareManagerCpp::s_Manager;
}

// A repeated call keeps the existing manager, along with the handles and cameras it holds.
void InitializeFlareManager()
{
    if (FlareManagerCpp::s_Manager == nullptr)
        FlareManagerCpp::s_Manager = QUARN_NEW(FlareManager, kMemRenderer);
}

void CleanupFlareManager()
{
    QUARN_DELETE(FlareManagerCpp::s_Manager, kMemRenderer);
    // With the pointer cleared, OnTransformsReplaced returns early and a later
    // InitializeFlareManager creates a new manager.
    FlareManagerCpp::s_Manager = nullptr;
}
