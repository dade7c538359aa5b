// Stored path cells from outside: a level object's path store (its grid size and cell indices, decoded
// from the input) loaded by the path tool against a fixed pair of linked objects, checked, and stored
// back. Checks that nothing crashes or writes outside the grid; that after loading the store reports the
// tool's grid size, its list is the painted list, every index lies in the grid and is painted, and no
// index repeats; and that loading warns at most once.
//
// Input, front to back (FuzzInput: zeros past the end): the stored width and height (two raw floats), the
// cell count (a byte, taken times 4, so up to 1,020), then each cell: a flag byte (bit 0: a raw 32-bit
// index; else a cell near the objects: a column byte and a row byte added to (96, 56) and turned into an
// index with the stored width's integer part when it is positive, else with the tool's width).
#include "Game/LevelObjectLinks/LevelObjectIdentity.h"
#include "Game/LevelObjectLinks/LevelObjectLink.h"
#include "Game/LevelObjectLinks/LevelObjectRoot.h"
#include "Game/LevelObjectLinks/LevelRegistry.h"
#include "Game/PathEditing/PathCellStore.h"
#include "Game/PathEditing/PathGridEditor.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "ScriptAPI/Core/GameObject.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/GameFuzzSupport.h"

#include <cmath>
#include <cstdint>

namespace PathCellStoreFuzz
{
using Brenvik::PathGridEditor;
using ScriptRuntime::Ref;

struct Fixed
{
    Ref<PathGridEditor> editor;
    Ref<Brenvik::PathCellStore> store;
};

Ref<QuarnEngine::GameObject> MakeObject(const char* name, float x, float y)
{
    Ref<QuarnEngine::GameObject> made = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8(name));
    made->get_transform()->set_position(QuarnEngine::Vector3{x, y, 0.0f});
    return made;
}

// The edited object at anchor cell (100, 60) linked to two objects to its right and above, registered
// with the level registry; the editor on an inactive object, made once.
Fixed& StartOnce()
{
    static Fixed s_Fixed;
    if (s_Fixed.editor)
        return s_Fixed;
    GameFuzzSupport::StartGameScripts();
    Ref<QuarnEngine::GameObject> holder = MakeObject("path tool", 0.0f, 0.0f);
    holder->SetActive(false);
    s_Fixed.editor = holder->AddComponent<PathGridEditor>();
    Ref<Brenvik::LevelRegistry> registry = holder->AddComponent<Brenvik::LevelRegistry>();
    s_Fixed.editor->levelRegistry = registry;

    Ref<QuarnEngine::GameObject> edited = MakeObject("edited", -62.4f, -32.9f);
    s_Fixed.store = edited->AddComponent<Brenvik::PathCellStore>();
    Ref<Brenvik::LevelObjectLink> link = edited->AddComponent<Brenvik::LevelObjectLink>();
    link->childrenRoot = MakeObject("children", 0.0f, 0.0f)->get_transform();
    link->childrenRoot->SetParent(edited->get_transform());
    edited->AddComponent<Brenvik::LevelObjectRoot>()->childrenRoot = link->childrenRoot;
    link->firstLinkedId = 7;
    link->secondLinkedId = 8;
    const float positions[2][2] = {{-56.8f, -32.8f}, {-59.325f, -27.925f}};
    for (int32_t i = 0; i < 2; ++i)
    {
        Ref<QuarnEngine::GameObject> linked = MakeObject(i == 0 ? "first" : "second", positions[i][0], positions[i][1]);
        Ref<Brenvik::LevelObjectIdentity> identity = linked->AddComponent<Brenvik::LevelObjectIdentity>();
        identity->id = 7 + i;
        registry->Register(identity);
    }
    return s_Fixed;
}

int CountOf(const LogCapture& log, LogType type)
{
    int count = 0;
    for (const CapturedLogEntry& entry : log.GetEntries())
        count += entry.type == type ? 1 : 0;
    return count;
}

void CheckLoaded(Fixed& fixed)
{
    const Ref<PathGridEditor>& editor = fixed.editor;
    FUZZ_CHECK(fixed.store->gridSize.x == static_cast<float>(PathGridEditor::kWidth));
    FUZZ_CHECK(fixed.store->gridSize.y == static_cast<float>(PathGridEditor::kHeight));
    FUZZ_CHECK(editor->paintedCells.Get() == fixed.store->cells.Get());
    int32_t paintedInGrid = 0;
    for (const bool painted : *editor->grid->get_Cells())
        paintedInGrid += painted ? 1 : 0;
    FUZZ_CHECK(paintedInGrid == editor->paintedCells->Count());
    Ref<PathGridEditor::CellSet> seen = ScriptRuntime::New<PathGridEditor::CellSet>();
    for (int32_t i = 0; i < editor->paintedCells->Count(); ++i)
    {
        const int32_t index = (*editor->paintedCells)[i];
        FUZZ_CHECK(index >= 0 && index < PathGridEditor::kCellCount);
        FUZZ_CHECK(editor->IsPainted(index));
        FUZZ_CHECK(seen->Add(index));
    }
}
} // namespace PathCellStoreFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace PathCellStoreFuzz;
    Fixed& fixed = StartOnce();
    {
        FuzzInput input(data, size);
        const float width = input.Float();
        const float height = input.Float();
        const int32_t count = input.Byte() * 4;
        const bool widthUsable = width >= 1.0f && width < 65536.0f;
        const int32_t stride = widthUsable ? static_cast<int32_t>(width) : PathGridEditor::kWidth;
        fixed.store->gridSize = QuarnEngine::Vector2{width, height};
        fixed.store->cells->Clear();
        for (int32_t i = 0; i < count && !input.IsEmpty(); ++i)
        {
            if ((input.Byte() & 1) != 0)
                fixed.store->cells->Add(static_cast<int32_t>(input.U32()));
            else
            {
                const int32_t column = 96 + input.Byte() % 24;
                const int32_t row = 56 + input.Byte() % 16;
                fixed.store->cells->Add(column + row * stride);
            }
        }
        LogCapture log;
        fixed.editor->CheckPath(fixed.store);
        FUZZ_CHECK(CountOf(log, LogType::Warning) <= 1);
        CheckLoaded(fixed);
        fixed.editor->Store(fixed.store);
        fixed.editor->RebuildPath(fixed.store);
        CheckLoaded(fixed);
        fixed.editor->Clear();
    }
    ScriptingReachSafePoint();
    return 0;
}
