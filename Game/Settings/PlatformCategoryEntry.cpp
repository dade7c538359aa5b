/*
 * Creates the platform list empty, so platforms can be added to a new entry at once and it names
 * none until then.
 */
#include "Game/Settings/PlatformCategoryEntry.h"

#include "Libraries/AudioToolkit/AudioController.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
using OstrevanAudio::AudioController;
using System::Collections::Generic::List;

void PlatformCategoryEntry::Ctor()
{
    Object::Ctor();
    platforms = ScriptRuntime::New<List<Ostrevan::Platform>>();
}
} // namespace Brenvik
