/*
 * Stores a text key and notifies at each set, even when the key is unchanged.
 */
#include "Game/LevelList/Labels/TextKeyHolder.h"

namespace Brenvik
{
void TextKeyHolder::set_Key(Ref<System::String> value)
{
    key = value;
    NotifyChanged();
}
} // namespace Brenvik
