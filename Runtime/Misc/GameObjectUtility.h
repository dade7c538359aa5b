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
