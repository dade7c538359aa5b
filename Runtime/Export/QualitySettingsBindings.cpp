// The natives of the script class QuarnEngine.QualitySettings: the current quality level and its
// values, the level names and the colour space. Main thread. Before the settings are loaded the
// readers answer a default level's values and the writers do nothing.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"
#include "StandIns/ScriptRuntime/CorlibClasses.h"

namespace QualitySettingsBindingsCpp
{
// Gives a reference, not a copy, and looks the settings up afresh on each call. The getters below
// read one field from it at once and keep nothing, so they follow a change of level.
const QualityLevel& Current()
{
    // Static because a reference to it is returned: it is built on the first call and outlives
    // every caller.
    static const QualityLevel s_Default;
    const QualitySettings* settings = GetQualitySettingsPtr();
    return settings != nullptr ? settings->GetCurrent() : s_Default;
}
} // namespace QualitySettingsBindingsCpp

namespace QualitySettingsBindings
{
using QualitySettingsBindingsCpp::Current;

int32_t get_shadows()
{
    return Current().shadows;
}
void set_shadows(int32_t value)
{
    // The script's integer is handed on as it came; this layer neither checks its range nor
    // converts it, and the same holds for the other setters.
    if (QualitySettings* settings = GetQualitySettingsPtr())
        settings->SetShadowQuality(value);
}
int32_t get_shadowProjection()
{
    return Current().shadowProjection;
}
void set_shadowProjection(int32_t value)
{
    if (QualitySettings* settings = GetQualitySettingsPtr())
        settings->SetShadowProjection(value);
}
int32_t get_shadowResolution()
{
    return Current().shadowResolution;
}
void set_shadowResolution(int32_t value)
{
    if (QualitySettings* settings = GetQualitySettingsPtr())
        settings->SetShadowResolution(value);
}
int32_t get_vSyncCount()
{
    return Current().vSyncCount;
}
void set_vSyncCount(int32_t value)
{
    if (QualitySettings* settings = GetQualitySettingsPtr())
        settings->SetVSyncCount(value);
}
int32_t get_antiAliasing()
{
    return Current().antiAliasing;
}
void set_antiAliasing(int32_t value)
{
    if (QualitySettings* settings = GetQualitySettingsPtr())
        settings->SetAntiAliasing(value);
}
int32_t GetQualityLevel()
{
    const QualitySettings* settings = GetQualitySettingsPtr();
    // Index 0 is also the answer while no settings exist, so a script can't tell that case from
    // the first level being current.
    return settings != nullptr ? settings->GetCurrentIndex() : 0;
}
void SetQualityLevel(int32_t index, bool applyExpensiveChanges)
{
    if (QualitySettings* settings = GetQualitySettingsPtr())
        settings->SetCurrentIndex(index, applyExpensiveChanges);
}
ScriptingArrayPtr get_names()
{
    // Scratch list in temporary memory, needed only until the names are copied into script strings
    // below.
    dynamic_array<core::string> names(kMemTempAlloc);
    if (const QualitySettings* settings = GetQualitySettingsPtr())
        settings->GetNames(names);
    // Without settings the list stays empty, so count is 0, the loop is skipped and the script
    // gets an empty array, not null.
    const int32_t count = static_cast<int32_t>(names.size());
    // The slots hold references to strings, hence the pointer-sized element.
    ScriptingArrayPtr array = ScriptingArrayNew(ScriptRuntime::GetCorlibClass(ScriptRuntime::CorlibClass::String),
                                                sizeof(ScriptingObjectPtr), count);
    for (int32_t i = 0; i < count; ++i)
        ScriptingArraySetObject(array, i, reinterpret_cast<ScriptingObjectPtr>(ScriptingStringNew(names[i].c_str())));
    return array;
}
int32_t get_activeColorSpace()
{
    // The colour space comes from the player settings, not the quality level, so it needs its own
    // null check.
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->GetColorSpace() : 0;
}
} // namespace QualitySettingsBindings
