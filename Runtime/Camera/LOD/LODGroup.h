#pragma once
// LODGroup (class ID 205): draws its game object's renderers at up to eight levels of detail. Each
// level names the screen-relative height below which it is left for the next and the renderers that
// draw it; beyond the last level the object is culled. While enabled on an active game object the
// group holds a selection record in the LOD group manager and claims its renderers: each renderer's
// scene node carries the group's record index and the bits of the levels that list it.
// Threads: main thread.
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/LOD/LODGroupManager.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class BaseRenderer;

// One renderer of a level: stored as "PPtr<Renderer>".
struct LODRenderer
{
    PPtr<Object> renderer;
    static const char* GetTypeString() { return "LODRenderer"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct LOD
{
    float screenRelativeHeight = 0.0f;
    float fadeTransitionWidth = 0.0f;
    dynamic_array<LODRenderer> renderers;
    static const char* GetTypeString() { return "LOD"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// A level as version 1 and older stored it, with a fade mode of its own.
struct LODStruct50
{
    float screenRelativeHeight = 0.0f;
    int32_t fadeMode = 0;
    float fadeTransitionWidth = 0.0f;
    dynamic_array<LODRenderer> renderers;
    static const char* GetTypeString() { return "LODStruct50"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class LODGroup final : public Component
{
    QUARN_DECLARE_OBJECT(LODGroup, Component)
    // Component's fields, "m_LocalReferencePoint", "m_Size", "m_FadeMode", "m_AnimateCrossFading",
    // "m_LastLODIsBillboard", "m_LODs" and "m_Enabled" (version 2). Version 1 stored the levels as
    // "LODStruct50", whose first level's fade mode becomes the group's (1 and 2 swapped).
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    static constexpr int16_t kStoredVersion = 2;

    LODGroup(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    void Reset() override;
    // Three levels at heights 0.6, 0.3 and 0.1, without renderers.
    void ResetToDefaults();
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Cuts the levels to the first eight.
    void CheckConsistency() override;
    void Deactivate(DeactivateOperation operation) override;
    // Leaves the manager and gives the renderers back while the engine's structures are still live.
    void PreDestroyCleanup() override;

    bool HasEnabledFlag() const override { return true; }
    bool GetEnabled() const override { return m_Enabled; }
    void SetEnabled(bool enabled) override;

    const Vector3f& GetLocalReferencePoint() const { return m_LocalReferencePoint; }
    void SetLocalReferencePoint(const Vector3f& point);
    float GetSize() const { return m_Size; }
    void SetSize(float size);
    LODFadeMode GetFadeMode() const { return static_cast<LODFadeMode>(m_FadeMode); }
    void SetFadeMode(LODFadeMode mode);
    bool GetAnimateCrossFading() const { return m_AnimateCrossFading; }
    void SetAnimateCrossFading(bool animate);
    bool GetLastLODIsBillboard() const { return m_LastLODIsBillboard; }
    void SetLastLODIsBillboard(bool billboard);
    const dynamic_array<LOD>& GetLODs() const { return m_LODs; }
    // The levels (the first eight kept); the record and the renderers' claims follow.
    void SetLODs(const LOD* levels, size_t count);
    int32_t GetLODCount() const { return static_cast<int32_t>(m_LODs.size()); }

    // --- the manager ---
    uint32_t GetLODGroupIndex() const { return m_LODGroupIndex; }
    // When enabled: a record in the manager and the renderers claimed.
    void RegisterWithManager();
    void UnregisterFromManager();
    // The record recomputed and the renderers claimed again, when registered.
    void RefreshRecord();
    // The record alone, from the levels, the world point and the world size (a scaled transform).
    void UpdateManagerRecord();
    // The record's reference point alone (a moved or turned transform).
    void RefreshReferencePoint();
    void RegisterRenderers();
    void ClearRenderers();
    // The record moved: the claimed renderers' nodes take the new index.
    void SetLODGroupIndex(uint32_t index);
    // A renderer that leaves the group (destroyed): the last cached renderer takes its place.
    void RemoveFromCachedRenderers(BaseRenderer& renderer);
    const dynamic_array<BaseRenderer*>& GetCachedRenderers() const { return m_CachedRenderers; }
    // The record index and the OR of the bits of the levels that list the renderer (by instance ID;
    // 0 is compared for none).
    void GetLODGroupIndexAndMask(int32_t rendererInstanceID, uint32_t& index, uint8_t& mask) const;

    // The largest absolute component of the transform's lossy world scale (1 without a transform).
    float GetWorldSpaceScale() const;
    Vector3f GetWorldReferencePoint() const;

private:
    ~LODGroup() override = default;
    // The manager's view of the levels; levels has room for eight.
    LODGroupDescription Describe(LODLevelDescription* levels) const;
    bool LastLevelIsBillboard() const;

    Vector3f m_LocalReferencePoint{0.0f, 0.0f, 0.0f};
    float m_Size = 1.0f;
    int32_t m_FadeMode = static_cast<int32_t>(LODFadeMode::None);
    bool m_AnimateCrossFading = false;
    bool m_LastLODIsBillboard = false;
    dynamic_array<LOD> m_LODs;
    uint32_t m_LODGroupIndex = 0;
    bool m_Enabled = true;
    dynamic_array<BaseRenderer*> m_CachedRenderers;
};
