#pragma once
// The level list the catalogue is built from: descriptors in list order. Every descriptor has an id, its
// source text, the key of its group and the ids of its prerequisites; a level descriptor also has a kind
// (0 or 1 make sense), a side descriptor nothing more (a presented one is shown by the menus instead of
// a level). A plain descriptor of neither class is kept in the
// list and becomes a null entry of the catalogue. Main thread.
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

class LevelDescriptor final : public CatalogDescriptor
{
    SCRIPT_CLASS(LevelDescriptor, CatalogDescriptor)

public:
    void Ctor(Ref<System::String> id_, Ref<System::String> source_, Ref<System::String> groupKey_,
              Ref<System::Collections::Generic::List<System::String>> prerequisiteIds_, int32_t kind_);

    int32_t kind = 0;
};

class SideDescriptor : public CatalogDescriptor
{
    SCRIPT_CLASS(SideDescriptor, CatalogDescriptor)
};

// A side entry the menus present (a story page, a tutorial screen) in place of starting a level.
class PresentedDescriptor final : public SideDescriptor
{
    SCRIPT_CLASS(PresentedDescriptor, SideDescriptor)
};

class LevelList final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(LevelList, Ostrevan::ExtendedBehaviour)

public:
    // Made on first use.
    Ref<System::Collections::Generic::List<CatalogDescriptor>> get_Descriptors();
    void Add(Ref<CatalogDescriptor> descriptor) { get_Descriptors()->Add(descriptor); }

    Ref<System::Collections::Generic::List<CatalogDescriptor>> descriptors;
};
} // namespace Brenvik
