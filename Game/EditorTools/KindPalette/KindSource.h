#pragma once
// The value sources of the level editor's object kind palette: KindSource answers a kind, VariantSource
// one of its variants, and HoldsValue says whether one is ready to be read. Main thread.
#include "Game/LevelEditor/EditorObjectKind.h"
#include "Libraries/StandardScripts/Behaviours/DependencyReadiness.h"
#include "Libraries/StandardScripts/Values/ValueNode.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

using KindSource = Ostrevan::ValueNode<EditorObjectKind>;
using VariantSource = Ostrevan::ValueNode<EditorObjectVariant>;

namespace KindSourceReadiness
{
// Whether the source finished its initialisation and holds a value (a null value counts as none, so
// that readers never dereference it).
template <class T> bool HoldsValue(const Ref<Ostrevan::ValueNode<T>>& source)
{
    return source && Ostrevan::DependencyReadiness::IsInitializationComplete(Ref<System::Object>(source.Get())) &&
           source->get_Value();
}
} // namespace KindSourceReadiness
} // namespace Brenvik
