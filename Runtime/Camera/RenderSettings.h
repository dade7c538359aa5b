#pragma once
// RenderSettings (class ID 104): a scene's lighting and fog settings, held in slot 21 of the manager
// table while its scene is the active one. It holds the ambient intensity, stored and read back; no
// ambient lighting is computed from it, as nothing is lit.
//
// Threads: main thread.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntries.h"

class RenderSettings final : public LevelGameManager
{
    QUARN_DECLARE_OBJECT(RenderSettings, LevelGameManager)
    // "m_AmbientIntensity" ("float").
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    static constexpr float kDefaultAmbientIntensity = 1.0f;

    RenderSettings(MemLabelId label, ObjectCreationMode mode) : LevelGameManager(label, mode) {}

    // Ambient intensity 1.
    void Reset() override;

    float GetAmbientIntensity() const { return m_AmbientIntensity; }
    void SetAmbientIntensity(float intensity) { m_AmbientIntensity = intensity; }

protected:
    ~RenderSettings() override = default;

private:
    float m_AmbientIntensity = kDefaultAmbientIntensity;
};

// The active scene's settings in slot 21, or null when no scene brought any.
RenderSettings* GetRenderSettingsPtr();
