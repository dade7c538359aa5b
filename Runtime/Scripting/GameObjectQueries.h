#pragma once
// Small game-object queries of the script API and the engine: tag look-ups, components in parents
// and children, hierarchy paths and object descriptions, and a message to every active game object.
//
// Threads: main thread.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/ScriptingTypes/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class GameObject;
class Object;
class MessageIdentifier;
struct MessageData;
struct TypeRecord;
namespace Quarn
{
class Component;
}

// The first active game object with the tag (tagged list order); null when none.
GameObject* FindGameObjectWithTag(uint32_t tag);
// Appends every active game object with the tag.
void FindGameObjectsWithTag(uint32_t tag, dynamic_array<GameObject*>& out);
// The tag number of a name the tag settings define; -1 with a logged error (the context object's
// instance ID, 0 without one) for an empty name ("Tag: tag name is null or empty.") or an undefined
// one ("Tag: <name> is not defined.").
int32_t TagStringToIDLogged(const char* name, const Object* context);
// The same rules for script callers: -1 with the refusal in `exception` (an ArgumentException for
// an empty name, a QuarnException for an undefined one; null when the script classes are not
// loaded), nothing logged. The exception is cleared on success.
int32_t TagStringToIDWithException(const char* name, ScriptingExceptionPtr* exception);

// From the game object's transform upwards: the first component deriving from `type` on each level.
Quarn::Component* GetComponentInParent(const GameObject& gameObject, const TypeRecord* type);
// Depth first: the game object's matching components (when active in the hierarchy, or when
// inactive ones are included), then each child's subtree in child order.
void GetComponentsInChildren(const GameObject& gameObject, bool includeInactive, const TypeRecord* type,
                             dynamic_array<Quarn::Component*>& out);

// A component's game object's transform, a game object's transform, else null.
Quarn::Component* GetTransformOf(Object* object);
// "Root/Child/Leaf" for a game object or a component; empty otherwise or without a transform.
core::string GetHierarchyPath(Object* object);
// "Scene hierarchy path \"<path>\"", or empty when there is no path.
core::string GetHierarchyPathMessage(Object* object);
// "null", or "<name> (QuarnEngine.<class>)".
core::string GetObjectDescription(const Object* object);

// Every game object alive when its turn comes and active in the hierarchy gets the message.
void SendMessageToAllActiveGameObjects(const MessageIdentifier& message, MessageData& data);
