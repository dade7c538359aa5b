#pragma once
// The player's operations on game objects that check their input: adding a component by class.
//
// Threads: main thread.
#include <cstdint>

class GameObject;
struct TypeRecord;
namespace Quarn
{
class Component;
}

// Creates a component of `type`, attaches it (a transform goes to index 0), resets it, wakes it
// (AwakeFromLoad with InstantiateOrCreateFromCode) and sends "OnDidAddComponent" to the game
// object. A transform class asked for on a game object that has a transform of another class
// replaces it (GameObject::ReplaceTransform) instead. Refused, logged and null when `type` is no
// creatable component class or when the game object is being destroyed; so is a transform of the class
// it already has. Also null when a handler of
// "OnDidAddComponent" destroyed the new component.
Quarn::Component* AddComponent(GameObject& gameObject, const TypeRecord* type);

class Object;

// The script-facing destroy, at once. A game object is deactivated (as being destroyed), marked as
// being destroyed with its whole hierarchy, then destroyed children first, each with its components.
// A component of an active game object is deactivated first; a component leaves its game object's
// list (with "OnDidRemoveComponent") and is destroyed. Any other object is destroyed alone.
// Refused, with a logged error and 0: an object already being destroyed, a game object (or a
// component's game object) while it or its parent is being activated or deactivated, and a
// game object's transform (destroy the game object instead). Returns 1 when the object is gone.
// `forced` skips nothing yet: no component requirement exists to check.
int DestroyObjectHighLevel(Object* object, bool forced = false);
