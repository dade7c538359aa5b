#pragma once
// ShapeModule: where new particles start and in which direction they leave. One instance in every system's module
// block; its settings are read by the system's update job while no transfer or script writes them, and its generator
// and accumulators are written only by that job (or by the main thread while no job runs). Its mesh, sprite and
// texture caches are built on the main thread outside emission, which only reads them.
#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshSkinning.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/Random/RandLanes.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Renderers/2D/Common/Sprite.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>

class Matrix4x4f;
class ParticleSystem;
struct ParticleSystemParticles;
struct ParticleSystemReadOnlyState;
struct ParticleSystemState;

enum class ShapeType : int32_t
{
    Sphere = 0,
    SphereShell = 1, // stored by old data only
    Hemisphere = 2,
    HemisphereShell = 3, // stored by old data only
    Cone = 4,
    Box = 5,
    Mesh = 6,
    ConeShell = 7, // stored by old data only
    ConeVolume = 8,
    ConeVolumeShell = 9, // stored by old data only
    Circle = 10,
    CircleEdge = 11, // stored by old data only
    Edge = 12,
    MeshRenderer = 13,
    SkinnedMeshRenderer = 14,
    BoxShell = 15,
    BoxEdge = 16,
    Donut = 17,
    Rectangle = 18,
    Sprite = 19,
    SpriteRenderer = 20,
};

inline constexpr int32_t kMaxShapeType = static_cast<int32_t>(ShapeType::SpriteRenderer);

// The types whose particles come from a mesh or sprite source (a bit per type value).
inline constexpr uint32_t kMeshSourcedShapeTypes = 0x186040u;

inline bool IsMeshSourcedShape(ShapeType type)
{
    const auto value = static_cast<uint32_t>(type);
    return value <= static_cast<uint32_t>(kMaxShapeType) && ((kMeshSourcedShapeTypes >> value) & 1u) != 0;
}

// The type that replaces a legacy shell type; other types are returned as they are.
ShapeType UpgradedShapeType(ShapeType type);

inline bool IsBoxShape(ShapeType type)
{
    return type == ShapeType::Box || type == ShapeType::BoxShell || type == ShapeType::BoxEdge;
}

// Where on a mesh source a particle is placed.
enum class ShapePlacementMode : int32_t
{
    Vertex = 0,
    Edge = 1,
    Triangle = 2,
};

enum class TextureClipChannel : int32_t
{
    Red = 0,
    Green = 1,
    Blue = 2,
    Alpha = 3,
};

enum class MultiModeParameterMode : int32_t
{
    Random = 0,
    Loop = 1,
    PingPong = 2,
    EvenSpread = 3,
};

// A range that is chosen at random or advanced over time. The owner fixes at construction whether "value" is stored
// and the range it is kept in.
struct MultiModeParameter
{
    MultiModeParameter(MemLabelId label, bool storesValue, float minValue, float maxValue, float defaultValue);

    // value, mode Random, spread 0, speed constant 1.
    void Reset(float defaultValue);

    static const char* GetTypeString() { return "MultiModeParameter"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    float value = 0.0f;
    MultiModeParameterMode mode = MultiModeParameterMode::Random;
    float spread = 0.0f; // 0..1
    MinMaxCurve speed;
    bool transferValue = true;
    float valueMin = 0.0f;
    float valueMax = 0.0f;
};

// Previous and current accumulated position of a parameter's Loop and PingPong modes.
struct ShapeSpeedAccumulator
{
    float current = 0.0f;
    float previous = 0.0f;
};

// The region new particles can occupy, in the system's local space.
struct ShapeBounds
{
    Vector3f min{0.0f, 0.0f, 0.0f};
    Vector3f max{0.0f, 0.0f, 0.0f};
};

// The shortest and the longest distance a particle moves over its lifetime at its start speed.
struct ShapeTravelRange
{
    float shortest = 0.0f;
    float longest = 0.0f;
};

// When in the emission step each new particle was born: particle i of a call lived the fraction
// clamp(scale x (offset + i), 0, 1) of the step.
struct ShapeEmissionTiming
{
    float scale = 0.0f;
    float offset = 0.0f;
};

// Three columns: the rotation and scale of the emitter (identity when the system simulates in local space), or the
// shape's own transform.
struct ShapeEmitterMatrix
{
    Vector3f columns[3] = {Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f)};
};

// What the finishing step of every shape reads.
struct ShapeFinishSettings
{
    float randomDirectionAmount = 0.0f;
    float sphericalDirectionAmount = 0.0f;
    float randomPositionAmount = 0.0f;
    bool alignToDirection = false;
    bool setAxisOfRotation = false;
};

// A position within [0, range] from one draw in [0, 1]; with a step above 0 rounded down to a multiple of it (a
// draw of 1 can reach the multiple past the range).
float RandomArcAngle(float range, float step, float draw);

// The group of four slots from groupFirst after the shape filled positions and directions: directions normalised
// and blended, then the particles moved by emitter x (shape x p + translation) and given the unit start direction,
// the rotation and axis of rotation the settings ask for. Slots past the particle count only draw.
void FinalizeShapeEmission(const ShapeEmitterMatrix& emitter, const ShapeEmitterMatrix& shape,
                           const Vector3f& translation, ParticleSystemParticles& particles, size_t groupFirst,
                           Vector3f positions[4], Vector3f directions[4], RandLanes& random,
                           const ShapeFinishSettings& settings);

// The three rotation columns of Euler angles in degrees, turned about z, then x, then y.
void ShapeRotationColumns(const Vector3f& degrees, Vector3f columns[3]);

// One place particles can be born on a mesh source: a triangle (weight = area) or an edge (weight =
// length; index2 repeats index1), and the position of its sub-mesh among the used ones.
struct MeshSampleRecord
{
    float weight = 0.0f;
    uint32_t index0 = 0, index1 = 0, index2 = 0;
    int32_t subMeshSlot = 0;
};
// A starting point of the weighted search: the summed weight of the records before recordIndex.
struct AreaLookupEntry
{
    float cumulativeWeight = 0.0f;
    int32_t recordIndex = 0;
};

class ShapeModule;

// The texture step of one emission call: texels by nearest or bilinear lookup, failing the clip
// threshold as alpha 0, and the colour and alpha rules of the settings.
struct ShapeTextureSampler
{
    const dynamic_array<ColorRGBA32>* pixels = nullptr;
    int32_t width = 0, height = 0;
    int32_t clipChannel = 3;
    int32_t threshold = 0; // clip threshold x 256, truncated
    bool colorAffects = true, alphaAffects = true, bilinear = false;

    // Filled when the module holds texture pixels; else left empty, and emission does not sample.
    void Setup(const ShapeModule& module);
    bool IsActive() const { return pixels != nullptr && !pixels->empty() && width > 0 && height > 0; }
    void Sample(const float u[4], const float v[4], ColorRGBA32 out[4]) const;
    // Samples and multiplies the four particles from first by the texels; with a threshold of at least 1,
    // live ones left at alpha 0 are discarded.
    void Apply(ParticleSystemParticles& particles, size_t first, const float u[4], const float v[4]) const;
};

// ((a x b + 128) + ((a x b + 128) >> 8)) >> 8 per channel.
ColorRGBA32 MultiplyColorBytes(ColorRGBA32 a, ColorRGBA32 b);

// The shape module's membership in a mesh's user list, through which the mesh tells the owning system
// of changes. A copy is in no list; destruction leaves it.
struct ShapeMeshLink
{
    ShapeMeshLink() = default;
    ShapeMeshLink(const ShapeMeshLink&) {}
    ShapeMeshLink& operator=(const ShapeMeshLink& other);
    ~ShapeMeshLink() { Unlink(); }
    // Joins the front of mesh's list (leaving any other first).
    void Link(Mesh& mesh, Object& owner);
    void Unlink();
    bool IsLinked() const { return node.IsLinked(); }

    Mesh* mesh = nullptr;
    MeshUserNode node;
};

// One reference on a block held for an emission pass (the shared mesh data, the skin data); a copy holds
// none. Releasing is atomic, so two threads ending the same pass release it once.
template <class T> struct ShapeHeldReference
{
    ShapeHeldReference() = default;
    ShapeHeldReference(const ShapeHeldReference&) {}
    ShapeHeldReference& operator=(const ShapeHeldReference&)
    {
        Release();
        return *this;
    }
    ~ShapeHeldReference() { Release(); }
    // Takes over one reference (releasing any held before).
    void Hold(T* block)
    {
        if (T* old = data.exchange(block, std::memory_order_acq_rel))
            old->Release();
    }
    void Release()
    {
        if (T* old = data.exchange(nullptr, std::memory_order_acq_rel))
            old->Release();
    }
    T* Get() const { return data.load(std::memory_order_acquire); }

    std::atomic<T*> data{nullptr};
};

// How a mesh source stores vertex colours: four floats, or four bytes.
enum class MeshColorFormat
{
    FloatColors,
    ByteColors,
};

class ShapeModule final : public ParticleSystemModule
{
public:
    static constexpr float kMinRadius = 0.0001f;
    static constexpr float kMaxAngle = 90.0f;
    static constexpr float kMaxArc = 360.0f;
    static constexpr int32_t kMaxPlacementMode = static_cast<int32_t>(ShapePlacementMode::Triangle);
    static constexpr int32_t kMaxClipChannel = static_cast<int32_t>(TextureClipChannel::Alpha);
    static constexpr int32_t kMaxUVChannel = 7;

    static constexpr const char* kLogSource = "Modules/ParticleSystem/Modules/ShapeModule";
    static constexpr size_t kMaxAreaLookupEntries = 50;

    explicit ShapeModule(MemLabelId label);

    // Every setting but the six object references to its default; the source caches cleared. The generator is kept.
    void Reset() override;

    // Version 6. Up to version 4 the box and mesh scales were separate fields and five shell types existed; up to
    // version 3 radius and arc were plain floats; up to version 5 spheres kept their arc (now always whole); up to
    // version 2 the random direction was a switch.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "ShapeModule"; }

    // One update step of dt seconds, before its emission: previous = current, current += dt x speed at the
    // system's normalised time (random factor 1), for radius, arc and mesh spawn.
    void UpdateSpeedAccumulators(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state,
                                 float deltaTime);
    // Lane k from the system's seed + 367 k; accumulators and emitted-particle counter back to 0.
    void Reseed(const ParticleSystemReadOnlyState& settings);
    // Places the new particles [first, count of particles): adds the start offset to each position and sets the
    // velocity to the unit start direction. `count` is the number of particles this call emits.
    void Emit(const ParticleSystemState& state, ParticleSystemParticles& particles, ShapeEmissionTiming timing,
              const ShapeEmitterMatrix& emitter, size_t first, bool setAxisOfRotation, uint32_t count);
    // The bracket around one update's emission: the source's shared mesh data is held from the main-thread
    // preparation (with the system's world-to-local matrix) to the end of the update, so that a source
    // changed or destroyed meanwhile stays whole for the pass; the caches are rebuilt when the source or
    // the material settings changed, and the texture pixels when the texture did. Releasing twice (a
    // parent's update ends its sub-emitters' passes too) is harmless, also from two threads at once.
    void PrepareSources(const ParticleSystem& system, const Matrix4x4f& worldToLocal);
    void ReleaseSources();

    // --- sources (main thread, outside emission) ---
    // Awake from load: leaves any mesh user list, remembers the system, resolves the sources and reseeds.
    void Initialize(ParticleSystem& system);
    // Resolves the current type's reference, checks the mesh is readable and builds the caches.
    void ResolveSources();
    // Sampling records, lookup table and sub-mesh colours from the resolved mesh or sprite; also what a
    // modified mesh ("OnDidModifyMesh") makes the module do.
    void BuildMeshCaches();
    // A mesh the module uses is being deleted ("OnDidModifyMeshDelete").
    void ClearMeshSource();
    void UpdateMaterialColors();
    void ClampMeshMaterialIndex();
    void UnlinkMeshUser();

    const dynamic_array<MeshSampleRecord>& GetSampleRecords() const { return m_SampleRecords; }
    const dynamic_array<AreaLookupEntry>& GetAreaLookup() const { return m_AreaLookup; }
    const dynamic_array<ColorRGBA32>& GetSubMeshColors() const { return m_SubMeshColors; }
    const dynamic_array<ColorRGBA32>& GetTexturePixels() const { return m_TexturePixels; }
    float GetTotalWeight() const { return m_TotalWeight; }
    int32_t GetRecordKind() const { return m_RecordKind; }
    Mesh* GetResolvedMesh() const { return m_ResolvedMesh; }
    int32_t GetResolvedSpriteID() const { return m_ResolvedSprite; }
    int32_t GetResolvedTextureID() const { return m_ResolvedTexture; }
    const SharedMeshData* GetHeldMeshData() const { return m_HeldMeshData.Get(); }
    bool IsMeshUserLinked() const { return m_MeshLink.IsLinked(); }
    const SkinJobData* GetHeldSkinData() const { return m_HeldSkinData.Get(); }
    bool HoldsSources() const { return m_SourcesHeld.load(std::memory_order_relaxed); }
    // Replaces bounds with the region new particles can reach.
    void CalculateBounds(ShapeBounds& bounds, const Vector3f& emitterScale, ShapeTravelRange travel) const;

    const RandLanes& GetRandom() const { return m_Random; }
    RandLanes& EditRandom() { return m_Random; }
    const ShapeSpeedAccumulator& GetRadiusAccumulator() const { return m_RadiusSpeed; }
    const ShapeSpeedAccumulator& GetArcAccumulator() const { return m_ArcSpeed; }
    const ShapeSpeedAccumulator& GetMeshSpawnAccumulator() const { return m_MeshSpawnSpeed; }
    uint32_t GetEmittedParticleCount() const { return m_EmittedParticleCount; }
    void AddEmittedParticles(uint32_t count) { m_EmittedParticleCount += count; }
    // The resolved mesh or sprite source's box (centre and extents); zero without a source.
    void SetSourceBounds(const Vector3f& center, const Vector3f& extents)
    {
        m_SourceCenter = center;
        m_SourceExtents = extents;
    }

    ShapeType type = ShapeType::Cone;
    MultiModeParameter radius;
    float angle = 25.0f; // degrees
    float length = 5.0f;
    float radiusThickness = 1.0f;
    float donutRadius = 0.2f;
    Vector3f boxThickness{0.0f, 0.0f, 0.0f};
    MultiModeParameter arc; // degrees
    Vector3f m_Position{0.0f, 0.0f, 0.0f};
    Vector3f m_Rotation{0.0f, 0.0f, 0.0f}; // degrees
    Vector3f m_Scale{1.0f, 1.0f, 1.0f};
    ShapePlacementMode placementMode = ShapePlacementMode::Vertex;
    int32_t m_MeshMaterialIndex = 0;
    float m_MeshNormalOffset = 0.0f;
    bool m_UseMeshMaterialIndex = false;
    bool m_UseMeshColors = true;
    MultiModeParameter m_MeshSpawn; // no value
    PPtr<Mesh> m_Mesh;
    PPtr<MeshRenderer> m_MeshRenderer;
    PPtr<SkinnedMeshRenderer> m_SkinnedMeshRenderer;
    PPtr<Sprite> m_Sprite;
    PPtr<SpriteRenderer> m_SpriteRenderer;
    PPtr<Texture2D> m_Texture;
    TextureClipChannel m_TextureClipChannel = TextureClipChannel::Alpha;
    float m_TextureClipThreshold = 0.0f;
    bool m_TextureColorAffectsParticles = true;
    bool m_TextureAlphaAffectsParticles = true;
    bool m_TextureBilinearFiltering = false;
    int32_t m_TextureUVChannel = 0;
    float randomDirectionAmount = 0.0f;
    float sphericalDirectionAmount = 0.0f;
    float randomPositionAmount = 0.0f;
    bool alignToDirection = false;

private:
    template <class TransferFunction> void UpgradeStoredForm(TransferFunction& transfer, float oldRadius, float oldArc);

    RandLanes m_Random;
    ShapeSpeedAccumulator m_RadiusSpeed;
    ShapeSpeedAccumulator m_ArcSpeed;
    ShapeSpeedAccumulator m_MeshSpawnSpeed;
    uint32_t m_EmittedParticleCount = 0;
    Vector3f m_SourceCenter{0.0f, 0.0f, 0.0f};
    Vector3f m_SourceExtents{0.0f, 0.0f, 0.0f};
    // Atomic: the jobs of two parents, or of a parent and the sub-emitter, may end the sub-emitter's pass at once.
    // A copy takes the value.
    struct SourcesHeldFlag : std::atomic<bool>
    {
        SourcesHeldFlag() : std::atomic<bool>(false) {}
        SourcesHeldFlag(const SourcesHeldFlag& other) : std::atomic<bool>(other.load(std::memory_order_relaxed)) {}
        SourcesHeldFlag& operator=(const SourcesHeldFlag& other)
        {
            store(other.load(std::memory_order_relaxed), std::memory_order_relaxed);
            return *this;
        }
    };
    SourcesHeldFlag m_SourcesHeld;

    // Places the new particles [first, count) on the held mesh data's vertices, edges or triangles, by
    // the variant of its colour format; nothing without held data or sampling records.
    void EmitFromMeshSource(ParticleSystemParticles& particles, ShapeEmissionTiming timing, const ShapeEmitterMatrix& emitter,
                            const ShapeEmitterMatrix& shape, const Vector3f& translation, size_t first,
                            const ShapeFinishSettings& finish);
    template <MeshColorFormat Colors>
    void EmitFromMesh(ParticleSystemParticles& particles, ShapeEmissionTiming timing, const ShapeEmitterMatrix& emitter,
                      const ShapeEmitterMatrix& shape, const Vector3f& translation, size_t first,
                      const ShapeFinishSettings& finish);

    // Source caches.
    bool SourceUnchanged() const;
    void AcquireSourceData();
    void RefreshTexturePixels();
    void BuildLookupTable();
    void ResetCaches();
    Renderer* SourceRenderer() const;
    ParticleSystem* m_System = nullptr;
    Mesh* m_ResolvedMesh = nullptr;       // cleared by the mesh's delete message
    int32_t m_ResolvedSprite = 0;         // instance IDs: compared, resolved again before use
    int32_t m_ResolvedTexture = 0;
    bool m_TextureResolved = false;
    int32_t m_RememberedMaterialIndex = 0;
    bool m_RememberedUseMaterialIndex = false;
    bool m_RememberedUseMeshColors = false;
    ShapeHeldReference<SharedMeshData> m_HeldMeshData;
    ShapeHeldReference<SkinJobData> m_HeldSkinData; // a skinned renderer's bone matrices and weights
    dynamic_array<MeshSampleRecord> m_SampleRecords;
    dynamic_array<AreaLookupEntry> m_AreaLookup;
    dynamic_array<ColorRGBA32> m_SubMeshColors;
    dynamic_array<ColorRGBA32> m_TexturePixels;
    float m_TotalWeight = 0.0f;
    int32_t m_RecordKind = 3;
    ShapeMeshLink m_MeshLink;
};

template <class TransferFunction> void MultiModeParameter::Transfer(TransferFunction& transfer)
{
    if (transferValue)
    {
        transfer.Transfer(value, "value");
        value = std::clamp(value, valueMin, valueMax);
    }
    auto storedMode = static_cast<int32_t>(mode);
    transfer.Transfer(storedMode, "mode");
    mode = static_cast<MultiModeParameterMode>(
        std::clamp(storedMode, 0, static_cast<int32_t>(MultiModeParameterMode::EvenSpread)));
    TransferUnitInterval(transfer, spread, "spread");
    transfer.Transfer(speed, "speed");
    speed.SetPolynomialValid(speed.RebuildOptimizedCurves());
}

template <class TransferFunction> void ShapeModule::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(6);
    TransferEnabled(transfer);
    TransferClampedEnum(transfer, type, "type", kMaxShapeType);
    transfer.Transfer(angle, "angle");
    angle = std::clamp(angle, 0.0f, kMaxAngle);
    transfer.Transfer(length, "length");
    length = std::max(length, 0.0f);
    transfer.Transfer(boxThickness, "boxThickness");
    boxThickness = Vector3f(std::clamp(boxThickness.x, 0.0f, 1.0f), std::clamp(boxThickness.y, 0.0f, 1.0f),
                            std::clamp(boxThickness.z, 0.0f, 1.0f));
    TransferUnitInterval(transfer, radiusThickness, "radiusThickness");
    TransferPositive(transfer, donutRadius, "donutRadius");
    transfer.Transfer(m_Position, "m_Position");
    transfer.Transfer(m_Rotation, "m_Rotation");
    transfer.Transfer(m_Scale, "m_Scale");
    TransferClampedEnum(transfer, placementMode, "placementMode", kMaxPlacementMode);
    TransferNonNegative(transfer, m_MeshMaterialIndex, "m_MeshMaterialIndex");
    transfer.Transfer(m_MeshNormalOffset, "m_MeshNormalOffset");
    transfer.Transfer(m_MeshSpawn, "m_MeshSpawn");
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_MeshRenderer, "m_MeshRenderer");
    transfer.Transfer(m_SkinnedMeshRenderer, "m_SkinnedMeshRenderer");
    transfer.Transfer(m_Sprite, "m_Sprite");
    transfer.Transfer(m_SpriteRenderer, "m_SpriteRenderer");
    transfer.Transfer(m_UseMeshMaterialIndex, "m_UseMeshMaterialIndex");
    transfer.Transfer(m_UseMeshColors, "m_UseMeshColors");
    transfer.Transfer(alignToDirection, "alignToDirection");
    transfer.Align();
    transfer.Transfer(m_Texture, "m_Texture");
    TransferClampedEnum(transfer, m_TextureClipChannel, "m_TextureClipChannel", kMaxClipChannel);
    TransferUnitInterval(transfer, m_TextureClipThreshold, "m_TextureClipThreshold");
    transfer.Transfer(m_TextureUVChannel, "m_TextureUVChannel");
    m_TextureUVChannel = std::clamp(m_TextureUVChannel, 0, kMaxUVChannel);
    transfer.Transfer(m_TextureColorAffectsParticles, "m_TextureColorAffectsParticles");
    transfer.Transfer(m_TextureAlphaAffectsParticles, "m_TextureAlphaAffectsParticles");
    transfer.Transfer(m_TextureBilinearFiltering, "m_TextureBilinearFiltering");
    transfer.Align();
    TransferUnitInterval(transfer, randomDirectionAmount, "randomDirectionAmount");
    TransferUnitInterval(transfer, sphericalDirectionAmount, "sphericalDirectionAmount");
    transfer.Transfer(randomPositionAmount, "randomPositionAmount");
    randomPositionAmount = std::max(randomPositionAmount, 0.0f);

    float oldRadius = 1.0f;
    float oldArc = kMaxArc;
    bool plainRadiusAndArc = false;
    if constexpr (TransferFunction::IsSafeReading())
    {
        plainRadiusAndArc = transfer.IsVersionAtMost(3);
        if (plainRadiusAndArc)
        {
            transfer.Transfer(oldRadius, "radius");
            transfer.Transfer(oldArc, "arc");
        }
    }
    if (!plainRadiusAndArc)
    {
        transfer.Transfer(radius, "radius");
        transfer.Transfer(arc, "arc");
    }
    if constexpr (TransferFunction::IsSafeReading())
        UpgradeStoredForm(transfer, oldRadius, oldArc);
}

template <class TransferFunction>
void ShapeModule::UpgradeStoredForm(TransferFunction& transfer, float oldRadius, float oldArc)
{
    // Absent old fields keep the value they start with.
    auto readOld = [&transfer](const char* name, float initial) {
        float value = initial;
        transfer.Transfer(value, name);
        return value;
    };
    if (transfer.IsVersionAtMost(4))
    {
        if (type == ShapeType::Mesh || type == ShapeType::MeshRenderer || type == ShapeType::SkinnedMeshRenderer)
        {
            const float scale = readOld("m_MeshScale", 1.0f);
            m_Scale = Vector3f(scale, scale, scale);
        }
        else if (IsBoxShape(type))
        {
            const float x = readOld("boxX", 1.0f);
            const float y = readOld("boxY", 1.0f);
            const float z = readOld("boxZ", 1.0f);
            m_Scale = Vector3f(x, y, z);
        }
        const ShapeType stored = type;
        type = UpgradedShapeType(type);
        if (type != stored)
            radiusThickness = 0.0f;
    }
    if (transfer.IsVersionAtMost(3))
    {
        radius.Reset(std::max(oldRadius, kMinRadius));
        arc.Reset(std::clamp(oldArc, 0.0f, kMaxArc));
    }
    if (transfer.IsVersionAtMost(5) && (type == ShapeType::Sphere || type == ShapeType::Hemisphere))
        arc.Reset(kMaxArc);
    if (transfer.IsVersionAtMost(2))
    {
        bool randomDirection = false;
        transfer.Transfer(randomDirection, "randomDirection");
        randomDirectionAmount = randomDirection ? 1.0f : 0.0f;
    }
}
