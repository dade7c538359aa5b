#pragma once
// CustomRenderTexture (class ID 86): a render texture whose content a material draws. This is its
// texture side, which the manager of custom render textures calls each frame: the update zones
// turned into the shader's zone arrays and batches of at most 16, the second buffer kept in step
// with the texture when double buffered, material changes noticed, update and initialise requests
// queued, and the set of custom render textures it reads. The manager schedules and draws. Its
// stored form follows RenderTexture's (see Transfer). Main thread.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <set>
#include <vector>

struct CustomRenderTextureUpdateZone
{
    Vector3f m_Center{0.5f, 0.5f, 0.5f};
    Vector3f m_Size{1.0f, 1.0f, 1.0f};
    float m_Rotation = 0.0f;
    int32_t m_PassIndex = -1; // -1: the texture's update pass
    bool m_SwapBuffersBefore = false;

    static const char* GetTypeString() { return "CustomRenderTextureUpdateZone"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Center, "updateZoneCenter");
        transfer.Transfer(m_Size, "updateZoneSize");
        transfer.Transfer(m_Rotation, "rotation");
        transfer.Transfer(m_PassIndex, "passIndex");
        transfer.Transfer(m_SwapBuffersBefore, "needSwap");
        transfer.Align();
    }
};

struct UpdateZoneBatch
{
    int32_t passIndex = -1;
    int32_t zoneCount = 0;
    bool swapBuffersBefore = false;
};

enum class CustomRenderTextureZoneSpace : int32_t
{
    Normalized = 0,
    Pixel = 1,
};

// When the manager initialises or updates a texture: once, every frame (an update within its period),
// or when asked.
enum class CustomRenderTextureUpdateMode : int32_t
{
    OnLoad = 0,
    Realtime = 1,
    OnDemand = 2,
};

class CustomRenderTexture : public RenderTexture
{
    QUARN_DECLARE_OBJECT(CustomRenderTexture, RenderTexture)
    // Stored after RenderTexture's fields: "m_Material", "m_InitMaterial", "m_InitTexture",
    // "m_InitSource", "m_ShaderPass", "m_UpdateZoneSpace", "m_UpdateZones", "m_WrapUpdateZones",
    // "m_DoubleBuffered"; an unknown zone space is refused (logged with the instance ID, normalised
    // kept).
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    static constexpr int32_t kMaxZonesPerBatch = 16;
    static constexpr int32_t kInitializeFromMaterial = 1;
    static constexpr uint32_t kSecondBufferHideFlags = 61;

    CustomRenderTexture(MemLabelId label, ObjectCreationMode mode);
    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void PreDestroyCleanup() override;

    // Every live custom render texture, in the order they were reset or loaded: the manager ticks
    // them each frame. Main thread.
    static const std::vector<CustomRenderTexture*>& GetLiveTextures();

    // The per-frame entry: elapsed time, surfaces, zones, second buffer, material changes.
    void Update(float deltaTime);
    void BuildUpdateZones();
    void EnsureSecondBuffer();
    bool HaveMaterialsChanged();
    void RecordMaterialHashes();
    // The second buffer when double buffered, else this texture.
    RenderTexture* GetRenderTarget();
    void CopySecondBufferBack();
    bool UsesInitializationMaterial() const;
    void RequestUpdate(int32_t count) { m_PendingUpdates += count; }
    void RequestInitialize() { m_PendingInitialize = true; }
    // Every custom render texture this one reads, directly or through others, never itself.
    std::set<int32_t> CollectDependencies() const;

    void SetUpdateZones(const dynamic_array<CustomRenderTextureUpdateZone>& zones);
    void SetUpdateZoneSpace(CustomRenderTextureZoneSpace space);
    CustomRenderTextureZoneSpace GetUpdateZoneSpace() const { return m_UpdateZoneSpace; }
    const dynamic_array<CustomRenderTextureUpdateZone>& GetUpdateZones() const { return m_UpdateZones; }
    bool IsDoubleBuffered() const { return m_DoubleBuffered; }
    void SetWrapUpdateZones(bool wrap);
    void SetDoubleBuffered(bool doubleBuffered) { m_DoubleBuffered = doubleBuffered; }
    void SetUpdateShaderPass(int32_t pass);
    void SetUpdateMaterial(Material* material) { m_UpdateMaterial = material; }
    void SetInitializationMaterial(Material* material) { m_InitializationMaterial = material; }
    void SetInitializationSource(int32_t source) { m_InitializationSource = source; }
    void SetInitializationTexture(Texture* texture) { m_InitializationTexture = texture; }
    Material* GetUpdateMaterial() const { return m_UpdateMaterial; }
    int32_t GetUpdateShaderPass() const { return m_UpdateShaderPass; }
    Material* GetInitializationMaterial() const { return m_InitializationMaterial; }
    Texture* GetInitializationTexture() const { return m_InitializationTexture; }
    int32_t GetInitializationSource() const { return m_InitializationSource; }
    const ColorRGBAf& GetInitializationColor() const { return m_InitializationColor; }
    void SetInitializationColor(const ColorRGBAf& color) { m_InitializationColor = color; }
    CustomRenderTextureUpdateMode GetInitializationMode() const { return m_InitializationMode; }
    void SetInitializationMode(CustomRenderTextureUpdateMode mode) { m_InitializationMode = mode; }
    CustomRenderTextureUpdateMode GetUpdateMode() const { return m_UpdateMode; }
    void SetUpdateMode(CustomRenderTextureUpdateMode mode) { m_UpdateMode = mode; }
    // Seconds between two every-frame updates (0: every frame).
    float GetUpdatePeriod() const { return m_UpdatePeriod; }
    void SetUpdatePeriod(float seconds) { m_UpdatePeriod = seconds; }
    // Bit i: cube face i is updated.
    uint32_t GetCubemapFaceMask() const { return m_CubemapFaceMask; }
    void SetCubemapFaceMask(uint32_t mask) { m_CubemapFaceMask = mask; }
    // Before an update of a double-buffered texture: the texture takes what the last pass wrote into
    // the second buffer, so the pass reads the latest contents through the texture.
    void SwapBuffers() { CopySecondBufferBack(); }
    // Takes the requests made through RequestUpdate and RequestInitialize (the manager queues them).
    int32_t TakePendingUpdates();
    bool TakePendingInitialize();

    const dynamic_array<Vector4f>& GetZoneCenters() const { return m_ZoneCenters; }
    const dynamic_array<Vector4f>& GetZoneSizesAndRotations() const { return m_ZoneSizesAndRotations; }
    const dynamic_array<float>& GetZonePrimitiveIDs() const { return m_ZonePrimitiveIDs; }
    const dynamic_array<UpdateZoneBatch>& GetZoneBatches() const { return m_ZoneBatches; }
    RenderTexture* GetSecondBuffer() const { return m_SecondBuffer; }
    float GetElapsedTime() const { return m_ElapsedTime; }
    void ResetElapsedTime() { m_ElapsedTime = 0.0f; }
    int32_t GetPendingUpdates() const { return m_PendingUpdates; }
    bool IsInitializePending() const { return m_PendingInitialize; }
    const std::set<int32_t>& GetDependencies() const { return m_Dependencies; }
    const std::set<int32_t>& GetDependents() const { return m_Dependents; }

protected:
    ~CustomRenderTexture() override;

private:
    void AddZone(const Vector3f& center, const Vector3f& size, float rotation, int32_t primitive, int32_t pass,
                 bool swap);
    void AddWrappedCopies(const CustomRenderTextureUpdateZone& zone, int32_t primitive);
    bool PassesMatch(int32_t a, int32_t b) const;
    void ReleaseSecondBuffer();
    void AddDependency(int32_t instanceID);
    void AddMaterialDependencies(Material& material);

    PPtr<Material> m_UpdateMaterial;
    int32_t m_UpdateShaderPass = 0;
    int32_t m_UpdateMaterialHash = 0;
    int32_t m_InitializationSource = 0;
    PPtr<Material> m_InitializationMaterial;
    int32_t m_InitializationMaterialHash = 0;
    PPtr<Texture> m_InitializationTexture;
    CustomRenderTextureZoneSpace m_UpdateZoneSpace = CustomRenderTextureZoneSpace::Normalized;
    dynamic_array<CustomRenderTextureUpdateZone> m_UpdateZones{kMemTexture};
    bool m_WrapUpdateZones = false;
    bool m_DoubleBuffered = false;
    RenderTexture* m_SecondBuffer = nullptr;
    float m_ElapsedTime = 0.0f;
    bool m_ZonesDirty = true;
    dynamic_array<Vector4f> m_ZoneCenters{kMemTexture};
    dynamic_array<Vector4f> m_ZoneSizesAndRotations{kMemTexture};
    dynamic_array<float> m_ZonePrimitiveIDs{kMemTexture};
    dynamic_array<UpdateZoneBatch> m_ZoneBatches{kMemTexture};
    std::set<int32_t> m_Dependencies;
    std::set<int32_t> m_Dependents;
    int32_t m_PendingUpdates = 0;
    bool m_PendingInitialize = false;
    CustomRenderTextureUpdateMode m_InitializationMode = CustomRenderTextureUpdateMode::OnLoad;
    CustomRenderTextureUpdateMode m_UpdateMode = CustomRenderTextureUpdateMode::OnLoad;
    float m_UpdatePeriod = 0.0f;
    uint32_t m_CubemapFaceMask = 0x3F;
    ColorRGBAf m_InitializationColor{1.0f, 1.0f, 1.0f, 1.0f};
};
