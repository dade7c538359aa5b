#pragma once
// IHighlightElement: a connectable level object (a switch, an object switches drive, a portal) as the
// editor's connection display meets it: its highlight state (0 none, 3 the source of the running
// connection, 4 shown normally, 5 dimmed), the editor object it belongs to, its transform and marker
// prefab, the elements it is connected with, and the state it takes when a connection starts from a
// source. IHighlightElementSource: the component of an object's editor interface that gives its element.
// Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
class GameObject;
class Transform;
} // namespace QuarnEngine

namespace Brenvik
{
using ScriptRuntime::Ref;
class LevelEditorObject;
namespace HighlightStates
{
constexpr int32_t kNone = 0;
constexpr int32_t kSource = 3;
constexpr int32_t kShown = 4;
constexpr int32_t kDimmed = 5;
} // namespace HighlightStates

class IHighlightElement
{
    SCRIPT_INTERFACE(IHighlightElement)

public:
    virtual int32_t get_State() = 0;
    virtual void set_State(int32_t value) = 0;
    virtual ScriptRuntime::Ref<LevelEditorObject> get_Owner() = 0;
    virtual ScriptRuntime::Ref<QuarnEngine::Transform> get_Transform() = 0;
    // May be none.
    virtual ScriptRuntime::Ref<QuarnEngine::GameObject> get_MarkerPrefab() = 0;
    virtual bool HasRelations() = 0;
    // A new list each call.
    virtual ScriptRuntime::Ref<System::Collections::Generic::List<IHighlightElement>> CollectRelated() = 0;
    virtual void BindMarker(ScriptRuntime::Ref<QuarnEngine::GameObject> marker) = 0;
    virtual void UpdateState(ScriptRuntime::Ref<IHighlightElement> source) = 0;
};
} // namespace Brenvik
