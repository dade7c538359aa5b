#pragma once
// IndexedComponent: the part of a level object that the editor's third tool works on: a list of points, an
// offset and the current pair of indices into the list (-1 for none). A reset clears the points, zeroes
// the offset and tells the object's listeners. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/Vector2.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class IndexedComponent final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(IndexedComponent, Ostrevan::ExtendedBehaviour)

public:
    static constexpr int32_t kNoIndex = -1;

    void Ctor();
    // Whether either index of the pair names an entry.
    bool HasIndex() const { return firstIndex != kNoIndex || secondIndex != kNoIndex; }
    void ResetEntries();

    Ref<System::Collections::Generic::List<QuarnEngine::Vector2>> points;
    QuarnEngine::Vector2 offset{};
    int32_t firstIndex = kNoIndex;
    int32_t secondIndex = kNoIndex;
};
} // namespace Brenvik
