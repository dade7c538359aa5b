/*
 * Flattens a set's entries and their repeats into one new list per call, which replaces the kept
 * schedule.
 */
#include "Game/SceneStates/SoundEvents/SoundEventSet.h"

#include "Game/SceneStates/SoundEvents/TimedSound.h"

namespace Brenvik
{
Ref<System::Collections::Generic::List<TimedSound>> SoundEventSet::BuildSchedule()
{
    auto built = ScriptRuntime::New<System::Collections::Generic::List<TimedSound>>();
    const int32_t count = entries ? entries->Length() : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<TimedSound> entry = (*entries)[i];
        if (!entry)
            continue;
        // The entry itself is added, not a copy, and keeps its repeatCount, though its repeats
        // follow as items of their own.
        built->Add(entry);
        if (entry->repeatCount <= 1 || !(entry->repeatInterval > 0.0f))
            continue;
        for (int32_t k = 1; k < entry->repeatCount; ++k)
        {
            Ref<TimedSound> copy = ScriptRuntime::New<TimedSound>();
            // Time 1, interval 0.5 and count 3 give 1, 1.5 and 2; the list isn't sorted by time
            // across entries.
            copy->time = entry->time + entry->repeatInterval * static_cast<float>(k);
            copy->audioId = entry->audioId;
            copy->playOverlapping = entry->playOverlapping;
            copy->asMusic = entry->asMusic;
            copy->repeatCount = 1;
            built->Add(copy);
        }
    }
    schedule = built;
    return built;
}
} // namespace Brenvik
