#pragma once
// Fills custom render textures on the GPU once per frame (the player-loop step
// "PostLateUpdate/UpdateCustomRenderTextures"): requested and every-frame initialisations from a
// material, a texture or a colour, then requested and every-frame updates that draw the texture's
// material over its update zones, sixteen zones to a procedural draw of six vertices each, double
// buffers swapped before each update. Textures are kept by instance ID, so one destroyed between
// frames is simply skipped. Main thread.
#include <cstdint>
#include <vector>

class CustomRenderTexture;
class Material;
struct DeviceDepthState;
struct ShaderPassContext;

class CustomRenderTextureManager
{
public:
    CustomRenderTextureManager();
    ~CustomRenderTextureManager();
    CustomRenderTextureManager(const CustomRenderTextureManager&) = delete;
    CustomRenderTextureManager& operator=(const CustomRenderTextureManager&) = delete;

    // Appends the texture count times to this frame's updates, unless it updates every frame.
    void QueueUpdate(CustomRenderTexture& texture, int32_t count);
    // Adds the texture once to this frame's initialisations, unless it initialises every frame.
    void QueueInitialize(CustomRenderTexture& texture);
    // The frame's pass at the time manager's frame and delta time; a second call in the same frame does
    // nothing unless forced.
    void Update(bool force);
    void Update(int32_t frame, float deltaTime, bool force);
    // After the device was recreated: every texture initialises and updates once.
    void ReinitializeAll();
    // The every-frame list is sorted before its next update, so a texture precedes its readers.
    void RequestSort() { m_SortRequested = true; }

    int32_t GetLastUpdatedFrame() const { return m_LastUpdatedFrame; }
    Material* GetCopyMaterial() const;

private:
    void EnsureResources();
    void TickTextures(float deltaTime);
    void InitializeTextures(const std::vector<int32_t>& textures, ShaderPassContext& context);
    void InitializePass(CustomRenderTexture& texture, int32_t pass, ShaderPassContext& context);
    void UpdateTextures(const std::vector<int32_t>& textures, ShaderPassContext& context);
    void UpdatePass(CustomRenderTexture& texture, int32_t pass, ShaderPassContext& context);
    void SortUpdateAlways();

    std::vector<int32_t> m_InitializeOnDemand;
    std::vector<int32_t> m_InitializeAlways;
    std::vector<int32_t> m_UpdateAlways;
    std::vector<int32_t> m_UpdateOnDemand;
    int32_t m_CopyMaterialID = 0; // by ID: the engine's teardown may destroy it first
    const DeviceDepthState* m_DepthState = nullptr;
    bool m_SortRequested = false;
    int32_t m_LastUpdatedFrame = -1;
};

// The process's manager; null outside InitializeCustomRenderTextureManager and its clean-up.
CustomRenderTextureManager* GetCustomRenderTextureManager();
// Makes the manager and fills its player-loop step; the clean-up undoes both.
void InitializeCustomRenderTextureManager();
void CleanupCustomRenderTextureManager();
