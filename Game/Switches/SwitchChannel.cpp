/*
 * Creates both listener lists empty, so the registry can walk a new channel's lists without
 * testing them for null.
 */
#include "Game/Switches/SwitchChannel.h"

#include "Game/Switches/SwitchableObject.h"

namespace Brenvik
{
void SwitchChannel::Ctor(int32_t channelId)
{
    onListeners = ScriptRuntime::New<System::Collections::Generic::List<SwitchableObject>>();
    offListeners = ScriptRuntime::New<System::Collections::Generic::List<SwitchableObject>>();
    Ostrevan::ChangeNotifier::Ctor();
    id = channelId;
}
} // namespace Brenvik
