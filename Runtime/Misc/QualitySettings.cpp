/*
 * Holds an ordered list of quality levels and the index of the current one. The list keeps at
 * least one entry and the index stays inside it, which GetCurrent and the setters rely on, as they
 * index without a check.
 */
#include "Runtime/Misc/QualitySettings.h"

#include "PlatformDependent/iPhonePlayer/Services/PlayerPrefs.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Logging/LogAssert.h"

#include <algorithm>

QUARN_IMPLEMENT_OBJECT(QualitySettings, 47, "", TypeFlags::None)

QualitySettings::QualitySettings(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    Reset();
}

void QualitySettings::Reset()
{
    GlobalGameManager::Reset();
    m_Levels.clear();
    QualityLevel level;
    level.name = "Default";
    m_Levels.push_back(level);
    m_CurrentIndex = 0;
}

// Replaces the list and pulls the index into it: index 5 with three new levels becomes 2. The
// empty check must come first, since the clamp needs an upper bound of at least 0. The preference
// is not written and no level is applied.
void QualitySettings::SetLevels(const dynamic_array<QualityLevel>& levels)
{
    if (levels.empty())
    {
        ErrorString("QualitySettings: a project needs at least one quality level; the levels are unchanged");
        return;
    }
    m_Levels = levels;
    m_CurrentIndex = std::clamp(m_CurrentIndex, 0, GetLevelCount() - 1);
}

void QualitySettings::GetNames(dynamic_array<core::string>& names) const
{
    names.clear();
    for (const QualityLevel& level : m_Levels)
        names.push_back(level.name);
}

void QualitySettings::SetCurrentIndex(int32_t index, bool applyExpensiveChanges)
{
    const int32_t clamped = std::clamp(index, 0, GetLevelCount() - 1);
    const QualityLevel previous = GetCurrent();
    m_CurrentIndex = clamped;
    // The clamped index is stored, so asking for 9 of three levels saves 2.
    PlayerPrefs::SetInt(kQualityLevelPreferenceKey, clamped);
    ApplySettings(applyExpensiveChanges, previous);
}

void QualitySettings::SetShadowQuality(int32_t value)
{
    m_Levels[m_CurrentIndex].shadows = std::clamp(value, 0, 2);
}

void QualitySettings::SetShadowResolution(int32_t value)
{
    m_Levels[m_CurrentIndex].shadowResolution = std::clamp(value, 0, 3);
}

void QualitySettings::SetShadowProjection(int32_t value)
{
    m_Levels[m_CurrentIndex].shadowProjection = value > 0 ? 1 : 0;
}

void QualitySettings::SetAntiAliasing(int32_t value)
{
    QualityLevel& level = m_Levels[m_CurrentIndex];
    if (level.antiAliasing == value)
        return;
    // A copy is needed because `level` refers to the entry that the next line overwrites.
    const QualityLevel previous = level;
    level.antiAliasing = value;
    ApplySettings(false, previous);
}

void QualitySettings::SetVSyncCount(int32_t value)
{
    QualityLevel& level = m_Levels[m_CurrentIndex];
    if (level.vSyncCount == value)
        return;
    const QualityLevel previous = level;
    level.vSyncCount = value;
    // Unlike anti-aliasing, this asks for the expensive changes too.
    ApplySettings(true, previous);
}

void QualitySettings::ApplySettings(bool, const QualityLevel&)
{
}

QualitySettings* GetQualitySettingsPtr()
{
    return static_cast<QualitySettings*>(GetManagerPtrFromContext(kQualitySettingsSlot));
}
