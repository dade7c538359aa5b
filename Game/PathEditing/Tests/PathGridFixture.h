#pragma once
// Path grids for the path tool's tests, built in code: the editor on its own object with tile and marker
// prefabs and parents, three plain objects (a the edited object, b and c the linked ones), and the
// grid's state drawn from and read back into text pictures of a small window of the grid.
//
// Picture characters (top line = highest row):
//   .  unpainted            #  painted               x  blocked, unpainted      X  blocked, painted
//   o  open end, unpainted  @  open end, painted
//   a b c  connector cell of that object with its marker (unpainted)
//   A B C  connector cell of that object, painted, no marker (blocked)
//   1 2 3  connector cell of that object, unpainted, no marker (blocked)
//   *  anything else (a state the rules never make)
#include "Game/PathEditing/PathGridEditor.h"
#include "Game/Tests/SimulationSceneFixture.h"

#include <string>
#include <vector>

namespace GameTests
{
using Brenvik::PathGridEditor;
using Picture = std::vector<std::string>;

class PathGridFixture : public SimulationSceneFixture
{
public:
    // An editor with its prefabs and parents in the scene (under parent when given), set before it wakes.
    static Ref<PathGridEditor> MakeEditorIn(SimulationSceneFixture& scene, Ref<QuarnEngine::GameObject> parent = {})
    {
        Ref<QuarnEngine::GameObject> holder = scene.Make("Path Grid", parent);
        holder->SetActive(false);
        Ref<PathGridEditor> editor = holder->AddComponent<PathGridEditor>();
        editor->tilePrefab = scene.Make("tile prefab");
        editor->markerPrefab = scene.Make("marker prefab");
        editor->tileParent = scene.Make("tiles")->get_transform();
        editor->markerParent = scene.Make("markers")->get_transform();
        holder->SetActive(true);
        return editor;
    }
    // The editor, its settings in place before it wakes (as a scene's are), cleared, with an empty painted
    // list and visuals on.
    void MakeEditor()
    {
        m_Editor = MakeEditorIn(*this);
        m_Editor->Clear();
        m_Editor->paintedCells = ScriptRuntime::New<PathGridEditor::Cells>();
        for (int32_t i = 0; i < 3; ++i)
            m_Objects3[i] = Make(i == 0 ? "object a" : (i == 1 ? "object b" : "object c"));
    }

    // Lays the picture with its lower-left character on (column, row); tiles follow the painted cells.
    void Draw(const Picture& picture, int32_t column = kColumn, int32_t row = kRow)
    {
        const int32_t height = static_cast<int32_t>(picture.size());
        for (int32_t line = 0; line < height; ++line)
            for (int32_t i = 0; i < static_cast<int32_t>(picture[line].size()); ++i)
                Put(picture[line][i], column + i, row + height - 1 - line);
        for (int32_t slot = 0; slot < 3; ++slot)
            if (m_Editor->objectCells->ContainsKey(m_Objects3[slot]))
                *(slot == 0 ? &m_Editor->editedObject : (slot == 1 ? &m_Editor->firstLinked : &m_Editor->secondLinked)) =
                    m_Objects3[slot];
        m_Editor->RefreshTiles(0, 0, PathGridEditor::kWidth - 1, PathGridEditor::kHeight - 1);
    }

    Picture Read(int32_t width, int32_t height, int32_t column = kColumn, int32_t row = kRow)
    {
        Picture picture;
        for (int32_t line = 0; line < height; ++line)
        {
            std::string text;
            for (int32_t i = 0; i < width; ++i)
                text += CharAt(column + i, row + height - 1 - line);
            picture.push_back(text);
        }
        return picture;
    }
    Picture ReadLike(const Picture& shape) { return Read(static_cast<int32_t>(shape[0].size()), static_cast<int32_t>(shape.size())); }

    // World point of the lower-left corner of a window cell (as the snapped pointer gives it).
    static QuarnEngine::Vector2 At(int32_t i, int32_t line, int32_t height)
    {
        const QuarnEngine::Vector3 corner = PathGridEditor::CellCorner(kColumn + i, kRow + height - 1 - line);
        return QuarnEngine::Vector2{corner.x, corner.y};
    }

    // The tool's invariants; empty when all hold.
    std::string BrokenInvariant()
    {
        int32_t paintedInGrid = 0;
        for (const bool painted : *m_Editor->grid->get_Cells())
            paintedInGrid += painted ? 1 : 0;
        if (paintedInGrid != m_Editor->paintedCells->Count())
            return "painted list size " + std::to_string(m_Editor->paintedCells->Count()) + " grid " + std::to_string(paintedInGrid);
        Ref<PathGridEditor::CellSet> seen = ScriptRuntime::New<PathGridEditor::CellSet>();
        for (int32_t i = 0; i < m_Editor->paintedCells->Count(); ++i)
        {
            const int32_t index = (*m_Editor->paintedCells)[i];
            if (!m_Editor->IsPainted(index) || !seen->Add(index))
                return "painted list entry " + std::to_string(index);
            if (!m_Editor->tiles->ContainsKey(index))
                return "no tile on " + std::to_string(index);
        }
        if (m_Editor->tiles->Count() != m_Editor->paintedCells->Count())
            return "tiles " + std::to_string(m_Editor->tiles->Count());
        for (int32_t i = 0; i < m_Editor->openEnds->Count(); ++i)
        {
            Ref<Brenvik::PathGridMarker>* marker = m_Editor->markers->Find((*m_Editor->openEnds)[i]);
            if (marker == nullptr || (*marker)->owner)
                return "open end without ownerless marker " + std::to_string((*m_Editor->openEnds)[i]);
        }
        return {};
    }

    static constexpr int32_t kColumn = 100;
    static constexpr int32_t kRow = 60;
    Ref<PathGridEditor> m_Editor;
    Ref<QuarnEngine::GameObject> m_Objects3[3];

private:
    void Put(char symbol, int32_t column, int32_t row)
    {
        const int32_t index = m_Editor->CellIndex(column, row);
        const auto connector = [&](int32_t slot) {
            Ref<PathGridEditor::Cells>* cells = m_Editor->objectCells->Find(m_Objects3[slot]);
            if (cells == nullptr)
            {
                m_Editor->objectCells->set_Item(m_Objects3[slot], ScriptRuntime::New<PathGridEditor::Cells>());
                cells = m_Editor->objectCells->Find(m_Objects3[slot]);
            }
            (*cells)->Add(index);
        };
        switch (symbol)
        {
        case '#': m_Editor->PaintCell(index); break;
        case 'x': m_Editor->blockedCells->Add(index); break;
        case 'X': m_Editor->blockedCells->Add(index); m_Editor->PaintCell(index); break;
        case 'o': m_Editor->CreateMarker(column, row, index, {}, true); break;
        case '@': m_Editor->PaintCell(index); m_Editor->CreateMarker(column, row, index, {}, true); break;
        case 'a': case 'b': case 'c':
            connector(symbol - 'a');
            m_Editor->CreateMarker(column, row, index, m_Objects3[symbol - 'a'], false);
            break;
        case 'A': case 'B': case 'C':
            connector(symbol - 'A');
            m_Editor->PaintCell(index);
            m_Editor->blockedCells->Add(index);
            break;
        case '1': case '2': case '3':
            connector(symbol - '1');
            m_Editor->blockedCells->Add(index);
            break;
        default: break;
        }
    }

    char CharAt(int32_t column, int32_t row)
    {
        const int32_t index = m_Editor->CellIndex(column, row);
        const bool painted = m_Editor->IsPainted(index);
        const bool blocked = m_Editor->blockedCells->Contains(index);
        Ref<Brenvik::PathGridMarker>* marker = m_Editor->markers->Find(index);
        for (int32_t slot = 0; slot < 3; ++slot)
            if (m_Editor->ObjectOwnsCell(index, m_Objects3[slot]))
            {
                const bool own = marker != nullptr && (*marker)->owner.Get() == m_Objects3[slot].Get();
                if (own && !painted)
                    return static_cast<char>('a' + slot);
                if (marker == nullptr && painted)
                    return static_cast<char>('A' + slot);
                if (marker == nullptr && !painted)
                    return static_cast<char>('1' + slot);
                return '*';
            }
        if (marker != nullptr)
            return (*marker)->owner ? '*' : (painted ? '@' : 'o');
        if (blocked)
            return painted ? 'X' : 'x';
        return painted ? '#' : '.';
    }
};
} // namespace GameTests
