#pragma once
// DecorationGroup: a named group of sprite prefabs in the scene's DecorationCatalogue. Main thread.
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
using PrefabList = System::Collections::Generic::List<QuarnEngine::GameObject>;

class SCRIPT_ATTR(Serializable) DecorationGroup final : public System::Object
{
    SCRIPT_CLASS(DecorationGroup, System::Object)

public:
    void Ctor();

    Ref<System::String> name;
    // With end pieces the first is the start piece and the last the end piece.
    Ref<PrefabList> prefabs;
};
} // namespace Brenvik
