#pragma once
// A component keeping (object, object) entries for whoever reads them, such as the level list's group headers, which
// note the builder that made them. Main thread.
#include "Game/Menus/PlacedObjects/ObjectPair.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class ObjectPairList final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(ObjectPairList, QuarnEngine::MonoBehaviour)

public:
    void Ctor();
    void Add(Ref<System::Object> first, Ref<System::Object> second);

    Ref<System::Collections::Generic::List<ObjectPair>> entries;
};
} // namespace Brenvik
