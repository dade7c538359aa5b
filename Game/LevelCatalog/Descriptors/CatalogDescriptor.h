#pragma once
// A descriptor of the level list: its id, its source text, the key of its group and the ids of its prerequisites.
// Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class CatalogDescriptor : public System::Object
{
    SCRIPT_CLASS(CatalogDescriptor, System::Object)

public:
    void Ctor(Ref<System::String> id_, Ref<System::String> source_, Ref<System::String> groupKey_,
              Ref<System::Collections::Generic::List<System::String>> prerequisiteIds_);

    Ref<System::String> id;
    Ref<System::String> source;
    Ref<System::String> groupKey;
    // Never null.
    Ref<System::Collections::Generic::List<System::String>> prerequisiteIds;
};
} // namespace Brenvik
