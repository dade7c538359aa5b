#pragma once
// Cloning: a deep copy of an engine object. Cloning a game object, or any component of one, copies
// the whole transform subtree under that game object with every component; cloning any other
// object (a material, a mesh) copies that object alone. References between copied objects are
// redirected to the copies; references to anything outside the copied set stay as they were. The
// copies are named with "(Clone)" appended, optionally placed and parented, and then woken like
// freshly created objects (behaviours join their managers, scripts get Awake and OnEnable).
// Threads: main thread. Producing the empty copies runs under the object registry lock.
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"

class Object;
class Transform;

// Copying runs each object through the engine's serialization (written into a block memory stream,
// read back into the copy, references remapped); game objects and plain transforms are copied field
// by field and slot by slot instead.
//
// Each returns the copy of `source` (for a component: the matching component of the copied game
// object), or null when the source is null or the copy destroyed itself while waking up.
Object* CloneObject(Object& source);
// The copy's root transform is placed at the world position and rotation.
Object* CloneObjectAt(Object& source, const Vector3f& position, const Quaternionf& rotation);
// The copy's root becomes the parent's last child, then is placed. A parent whose game object is
// being destroyed, or a persistent parent, is refused with a logged error and the copy is made
// without a parent. The parent then hears of its new child ("OnTransformChildrenChanged").
Object* CloneObjectUnder(Object& source, Transform& parent, const Vector3f& position, const Quaternionf& rotation);
