#pragma once
// The light-probe proxy volumes of a frame as the render loops and renderers find them: one record per active volume
// (its probe textures, scale, bounds, world-to-volume matrix and two flags), the manager's per-frame table with its
// enabled switch, the snapshot a cull copies, and the look-ups of a renderer's or a volume's index. Volumes register
// with the manager; every scene render (the camera's preparation of the scene) updates each of them and rebuilds the
// table, and every cull's renderer-scene snapshot copies it. No volume component exists in this engine's data, so no
// volume registers in a player run.
//
// Threads: main thread; a copied snapshot is read-only for the render jobs.
#include "Runtime/Camera/LightProbeProxyVolumeRecord.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

// Both textures the given empty 3D texture, scale 1, an empty box (minimum at +infinity, maximum
// at -infinity), the identity matrix and both flags set.
void InitEmptyProbeVolumeRecord(LightProbeProxyVolumeRecord& record, TextureID emptyTexture3D = TextureID());

// What decides whether proxy volumes are used this frame.
struct ProbeVolumeSupport
{
    bool sceneHasLightProbes = false; // the lightmap settings' probe set holds probes
    int32_t rendererType = 0;         // the graphics device's
    bool has3DTextures = false;
    bool hasFormat52 = false;         // graphics format 52 (R32G32B32A32_SFloat) samples
    bool tierEnablesProxyVolumes = false;
};
// The running engine's answers: the loaded lightmap settings' light probes, the graphics
// capabilities and the graphics settings' active tier.
ProbeVolumeSupport GetCurrentProbeVolumeSupport();

// A volume as the manager drives it; the component that carries a volume's settings registers one.
class LightProbeProxyVolumeSource
{
public:
    virtual ~LightProbeProxyVolumeSource() = default;
    // The volume's update of this scene render as the volume at `index` (its bounds, resolution,
    // and, when the table is enabled, its textures).
    virtual void UpdateVolume(int32_t index, bool tableEnabled) = 0;
    virtual void FillShaderRecord(LightProbeProxyVolumeRecord& record) const = 0;
    virtual int32_t GetVolumeInstanceID() const = 0;
    virtual int32_t GetGameObjectInstanceID() const = 0;
    // The scene's light probes changed ("lightProbesChanged"); `playing` whether the player runs.
    virtual void OnLightProbesChanged(bool playing) {}
};

class LightProbeProxyVolumeManager
{
public:
    // Not owned; a volume unregisters before it goes. Registering twice changes nothing.
    void RegisterVolume(LightProbeProxyVolumeSource& volume);
    void UnregisterVolume(LightProbeProxyVolumeSource& volume);
    size_t GetRegisteredVolumeCount() const { return m_Volumes.size(); }
    // Once per scene render: nothing without volumes (after the last one left, the table is emptied
    // once); else the table is reset, then each volume in registration order is updated with its
    // index and appends its record.
    void Update(const ProbeVolumeSupport& support);
    // Passes a change of the scene's light probes to every volume.
    void NotifyLightProbesChanged(bool playing);

    // The start of the manager's per-frame update: no records; enabled when the scene has probes,
    // the device type is one of 2, 11, 13, 14, 16, 17, 18, 21, 22 and 23 with 3D textures and
    // format 52, and the tier turns proxy volumes on.
    void ResetProbeVolumes(const ProbeVolumeSupport& support);
    // An active volume's record for this frame (the volume's and its game object's instance IDs);
    // its index.
    int32_t AddVolume(const LightProbeProxyVolumeRecord& record, int32_t volumeInstanceID, int32_t gameObjectInstanceID);
    bool IsEnabled() const { return m_Enabled; }
    // A cull's copy of this frame's records.
    void CopyProbeVolumes(dynamic_array<LightProbeProxyVolumeRecord>& snapshot) const;
    // -1 unless enabled and the renderer's light-probe usage (flag bits 15-17) is 2 (a proxy
    // volume); then the index of the volume on the renderer's game object, else of the one on its
    // override's game object; -1 when neither has one.
    int32_t GetRendererProbeVolumeIndex(uint32_t rendererFlags, int32_t gameObjectInstanceID,
                                        int32_t overrideGameObjectInstanceID) const;
    // The volume's index when enabled and the ID names a live object with a record; else -1.
    int32_t GetProbeVolumeIndex(int32_t volumeInstanceID) const;

private:
    struct Entry
    {
        int32_t volume = 0;
        int32_t gameObject = 0;
    };
    int32_t FindByGameObject(int32_t gameObjectInstanceID) const;

    dynamic_array<LightProbeProxyVolumeSource*> m_Volumes{kMemRenderer};
    dynamic_array<LightProbeProxyVolumeRecord> m_Records{kMemRenderer};
    dynamic_array<Entry> m_Entries{kMemRenderer};
    bool m_Enabled = false;
};

// The engine's manager, made on first use, when it starts following "lightProbesChanged". Main thread.
LightProbeProxyVolumeManager& GetLightProbeProxyVolumeManager();
// The manager when made (null before): what preparation jobs read, which must not make it.
LightProbeProxyVolumeManager* GetLightProbeProxyVolumeManagerPtr();
// The camera's per-render update of the engine's manager with the running engine's support
// answers, and the copy of its table into a cull's snapshot (the render-loop functions' hooks).
void UpdateLightProbeProxyVolumes();
void CopyLightProbeProxyVolumes(dynamic_array<LightProbeProxyVolumeRecord>& snapshot);
