#pragma once
// A marker that other code finds by type. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{
class LibraryMarker final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(LibraryMarker, Ostrevan::ExtendedBehaviour)
};
} // namespace Brenvik
