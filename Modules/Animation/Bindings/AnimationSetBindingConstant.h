#pragma once
// Builds an animator's animation-set bindings record (AvatarBindings.h holds the record and what
// uses it): every transform value of the set bound to the live transform it drives, every float,
// discrete and reference value to its property (through the caller's binder), the value storage with
// the targets' current values as defaults, and the root transform's value indices; the whole record
// in one block from the caller's allocator at alignment 64, carved in place. One builder for an
// animator that keeps its hierarchy (values matched to transforms by path hash), one for an animator
// whose hierarchy is optimized away (values matched through the avatar's skeleton nodes). The record
// is released with ReleaseAnimationSetBindings. Main thread.
#include "Modules/Animation/Bindings/AvatarBindings.h"

class Transform;

// With trimTransforms, the set's constant transform bindings from the last one that differs from its
// default on are left out (all of them, flagged, when none differs). A null binder binds no property.
AnimationSetBindingConstant* CreateBindingConstantForHierarchy(const AnimationSetBindings& set, Transform& root,
                                                               const kinetra::AvatarConstant* avatar,
                                                               bool trimTransforms,
                                                               const IAnimationPropertyBinder* binder,
                                                               kinetra::RuntimeBaseAllocator& allocator);
// No transform array: transform values go through the avatar's skeleton pose. exposed gives the
// exposed transforms whose bytes say whether a scale is animated above them.
AnimationSetBindingConstant* CreateBindingConstantForSkeleton(const AnimationSetBindings& set, Transform& root,
                                                              const kinetra::AvatarConstant* avatar,
                                                              const AvatarTransformBindings* exposed,
                                                              bool trimTransforms,
                                                              const IAnimationPropertyBinder* binder,
                                                              kinetra::RuntimeBaseAllocator& allocator);
