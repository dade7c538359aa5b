#pragma once
// Light (class ID 108): the scene component that lights the world, a spot, directional, point or area
// light. Its settings live in one counted SharedLightData record that culling and render jobs may
// hold while the main thread goes on editing the light: every change first makes the record the
// light's own (copy on write), so a job's view never changes. An enabled light on an active game
// object sits in the LightManager's list.
//
// Threads: main thread (jobs read only the records they hold).
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntries.h"
#include "Runtime/LightData/SharedLightData.h"
#include "Runtime/Utilities/LinkedList.h"

#include <cstdint>

class Texture;

class Light final : public Behaviour
{
    QUARN_DECLARE_OBJECT(Light, Behaviour)
    // Version 9: "m_Type", "m_Color", "m_Intensity", "m_Range", "m_SpotAngle", "m_InnerSpotAngle",
    // "m_CookieSize", "m_Shadows" (ShadowSettings), "m_Cookie", "m_DrawHalo" (aligned), "m_BakingOutput"
    // (LightBakingOutput, version 2), "m_Flare", "m_RenderMode", "m_CullingMask" (BitField),
    // "m_RenderingLayerMask", "m_Lightmapping", "m_LightShadowCasterMode", "m_AreaSize",
    // "m_BounceIntensity", "m_ColorTemperature", "m_UseColorTemperature" (aligned),
    // "m_BoundingSphereOverride", "m_UseBoundingSphereOverride" (aligned). The converting reader takes
    // versions 1 to 8.
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    static constexpr int16_t kStoredVersion = 9;

    Light(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    void Reset() override;
    // Cookie kinds and sizes first (a non-square spot cookie is dropped with an error), then the
    // record's clamps.
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // The record the light reads and jobs may hold (one more reference taken by whoever keeps it).
    const SharedLightData& GetLightData() const { return *m_Data; }
    // The record made private first.
    SharedLightData& GetWritableLightData();

    // The buffer runs at the light event (`LightEvent`) for the shadow passes of `mask`
    // (`ShadowMapPass`), on the graphics queue; false for an event out of range or no buffer.
    bool AddCommandBuffer(int32_t event, RenderingCommandBuffer* buffer, uint32_t mask = ShadowMapPass::kAll);
    // Every entry of the buffer at the event.
    void RemoveCommandBuffer(int32_t event, RenderingCommandBuffer* buffer);
    void RemoveCommandBuffers(int32_t event);
    void RemoveAllCommandBuffers();
    const RenderingEvents& GetCommandBuffers() const { return m_Data->GetCommandBuffers(); }

    LightType GetType() const { return m_Data->GetType(); }
    void SetType(LightType type);
    ColorRGBAf GetColor() const { return m_Data->m_Color; }
    void SetColor(const ColorRGBAf& color);
    float GetIntensity() const { return m_Data->m_Intensity; }
    // Negative values become 0.
    void SetIntensity(float intensity);
    // The area range for area lights.
    float GetRange() const { return m_Data->GetRange(); }
    // Values not above 0 become 0.
    void SetRange(float range);
    float GetSpotAngle() const { return m_Data->m_SpotAngle; }
    void SetSpotAngle(float angle);
    float GetInnerSpotAngle() const { return m_Data->m_InnerSpotAngle; }
    void SetInnerSpotAngle(float angle);
    float GetCookieSize() const { return m_Data->m_CookieSize; }
    void SetCookieSize(float size);
    bool GetDrawHalo() const { return m_Data->m_DrawHalo; }
    void SetDrawHalo(bool draw);
    float GetBounceIntensity() const { return m_Data->m_BounceIntensity; }
    void SetBounceIntensity(float intensity);
    int32_t GetShadowType() const { return m_Data->m_Shadows.m_Type; }
    void SetShadowType(int32_t type);
    // Stored unclamped: the consistency check clamps them.
    void SetShadowStrength(float strength);
    void SetShadowBias(float bias);
    void SetShadowNormalBias(float bias);
    void SetShadowNearPlane(float nearPlane);
    const ShadowSettings& GetShadows() const { return m_Data->m_Shadows; }
    uint32_t GetCullingMask() const { return m_Data->m_CullingMask; }
    void SetCullingMask(uint32_t mask);
    int32_t GetRenderMode() const { return m_Data->m_RenderMode; }
    void SetRenderMode(LightRenderMode mode);
    Vector2f GetAreaSize() const { return m_Data->m_AreaSize; }
    void SetAreaSize(const Vector2f& size);
    void SetColorTemperature(float kelvin, bool use);
    int32_t GetLightmapping() const { return m_Data->m_Lightmapping; }
    void SetLightmapping(int32_t bakeType);
    const LightBakingOutput& GetBakingOutput() const { return m_Data->m_BakingOutput; }
    void SetBakingOutput(const LightBakingOutput& output);
    void SetBoundingSphereOverride(const Vector4f& sphere, bool use);

    Texture* GetCookie() const;
    void SetCookie(Texture* cookie);
    PPtr<Object> GetFlare() const { return m_Flare; }
    // A flare asset (or null); the light's flare entry follows at once.
    void SetFlare(Object* flare);
    // The final colour worked out again with the given linear-intensity setting.
    ColorRGBAf GetFinalColor(bool linearIntensity);
    // Whether the lights take their intensity in linear space, which the graphics settings say: the
    // camera class installs their answer from its start to its clean-up (LightHooks.h); with none
    // installed the lights take it in gamma space.
    using LinearIntensitySource = bool (*)();
    static void SetLinearIntensitySource(LinearIntensitySource source);

    // Makes the record private, sets its cookie flag, recomputes the derived values.
    void Precalc();
    // The record's matrices from the transform (rotation and position only).
    void UpdateMatrices();

    // The halo entry follows the light: made, refreshed or removed as m_DrawHalo, the light's
    // enabled state and its game object's activity say (the lens effects' hooks, LensEffectHooks.h).
    void UpdateHalo();
    // Likewise the lens-flare entry, while the flare asset resolves.
    void UpdateFlare();
    // 0 while the light has no halo entry.
    int32_t GetHaloHandle() const { return m_HaloHandle; }
    // -1 while the light has no flare entry.
    int32_t GetFlareHandle() const { return m_FlareHandle; }
    // The lens effects keep the handles of the entries they made for the light here.
    void SetHaloHandle(int32_t handle) { m_HaloHandle = handle; }
    void SetFlareHandle(int32_t handle) { m_FlareHandle = handle; }
    // The display colour, its rgb in gamma space: what halos and flares draw with.
    ColorRGBAf DisplayColorInGamma() const;
    // The bit of the game object's layer.
    uint32_t LayerBit() const;

    // The manager's link (in no list while the light is not listed).
    ListNode<Light>& GetManagerNode() { return m_ManagerNode; }
    bool IsInManager() const { return m_ManagerNode.IsInList(); }

protected:
    ~Light() override;
    void PreDestroyCleanup() override;
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    template <class TransferFunction> void TransferOlderForms(TransferFunction& transfer);
    // Copy on write: a record anyone else holds is copied first.
    void UnshareLightData();
    void Changed();
    void RemoveHaloAndFlare();

    ListNode<Light> m_ManagerNode;
    SharedLightData* m_Data = nullptr;
    PPtr<Object> m_Flare; // a flare asset
    int32_t m_HaloHandle = 0;
    int32_t m_FlareHandle = -1;
};
