#pragma once
// QualitySettings (class ID 47): the project's quality levels, loaded from the first data file into
// slot 11 of the manager table, and the index of the current level. Each level carries the values
// that script code reads and changes (shadows, their resolution and projection, anti-aliasing and
// vertical synchronisation). The stored form of the levels and applying them to the renderer arrive
// with the renderer: until then the manager starts with one default level and the list is set in code.
//
// Threads: main thread.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct QualityLevel
{
    core::string name;
    int32_t shadows = 2;          // 0 off, 1 hard only, 2 all
    int32_t shadowResolution = 1; // 0 low to 3 very high
    int32_t shadowProjection = 1; // 0 close fit, 1 stable fit
    int32_t antiAliasing = 0;     // samples
    int32_t vSyncCount = 1;       // frames per vertical blank; 0 off
};

// The integer player preference that keeps the last level chosen from script code.
constexpr const char* kQualityLevelPreferenceKey = "QuarnGraphicsQuality";

class QualitySettings final : public GlobalGameManager
{
    QUARN_DECLARE_OBJECT(QualitySettings, GlobalGameManager)
public:
    QualitySettings(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;

    // The levels in order; an empty list is refused (logged) and the levels stay.
    void SetLevels(const dynamic_array<QualityLevel>& levels);
    int32_t GetLevelCount() const { return static_cast<int32_t>(m_Levels.size()); }
    void GetNames(dynamic_array<core::string>& names) const;

    int32_t GetCurrentIndex() const { return m_CurrentIndex; }
    // Clamps the index to the levels, makes it current, remembers it in the player preferences and
    // applies the level (the expensive changes only when asked).
    void SetCurrentIndex(int32_t index, bool applyExpensiveChanges);
    const QualityLevel& GetCurrent() const { return m_Levels[m_CurrentIndex]; }

    // Setters of the current level's values.
    void SetShadowQuality(int32_t value);    // clamped to 0 to 2
    void SetShadowResolution(int32_t value); // clamped to 0 to 3
    void SetShadowProjection(int32_t value); // 1 for any value above 0, else 0
    void SetAntiAliasing(int32_t value);     // stored unchecked
    void SetVSyncCount(int32_t value);       // stored unchecked

protected:
    ~QualitySettings() override = default;

private:
    // Nothing renders yet, so applying a level changes no engine state; kept as the one place
    // where a level reaches the renderer.
    void ApplySettings(bool applyExpensiveChanges, const QualityLevel& previous);

    dynamic_array<QualityLevel> m_Levels;
    int32_t m_CurrentIndex = 0;
};

// The settings in slot 11, or null before they are loaded.
QualitySettings* GetQualitySettingsPtr();
