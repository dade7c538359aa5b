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
// object. Refused, logged and null when `type` is no creatable component class, when the game
// object is being destroyed, or when a second transform is asked for. Also null when a handler of
// "OnDidAddComponent" destroyed the new component.
Quarn::Component* AddComponent(GameObject& gameObject, const TypeRecord* type);
