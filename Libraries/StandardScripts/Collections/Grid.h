#pragma once
// A rectangular table of cells of any type, stored row after row in one flat list: cell (row, column) is
// element row * ColumnCount + column. Nothing checks ranges beyond the list's own index check, so a column
// at or beyond ColumnCount reads a following row; the properties may be set apart and then break the shape
// until the owner restores it. A Vector2Int addresses row y, column x. Plain object, main thread.
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <algorithm>
#include <cstdint>

namespace Ostrevan
{
template <class T> class Grid : public System::Object
{
    SCRIPT_CLASS(Grid, System::Object)

public:
    using Cell = ScriptRuntime::StorageOf<T>;
    using Cells = System::Collections::Generic::List<T>;
    template <class U> using Ref = ScriptRuntime::Ref<U>;

    // rows x columns default cells; without arguments an empty grid. A negative total size raises
    // ArgumentOutOfRangeException.
    void Ctor(int32_t rows = 0, int32_t columns = 0)
    {
        Object::Ctor();
        set_RowCount(rows);
        set_ColumnCount(columns);
        const bool empty = rows == 0 && columns == 0;
        m_Cells = ScriptRuntime::New<Cells>(empty ? kEmptyCapacity : CellCount(rows, columns));
        for (int32_t i = 0; i < CellCount(rows, columns); ++i)
            m_Cells->Add(Cell());
    }

    int32_t get_RowCount() const { return m_RowCount; }
    void set_RowCount(int32_t value) { m_RowCount = value; }
    int32_t get_ColumnCount() const { return m_ColumnCount; }
    void set_ColumnCount(int32_t value) { m_ColumnCount = value; }
    Ref<Cells> get_Cells() const { return m_Cells; }
    void set_Cells(Ref<Cells> value) { m_Cells = value; }

    int32_t CellIndex(int32_t row, int32_t column) const
    {
        return static_cast<int32_t>(static_cast<uint32_t>(m_ColumnCount) * static_cast<uint32_t>(row) +
                                    static_cast<uint32_t>(column)); // wraps as 32-bit arithmetic does
    }
    Cell get_Item(int32_t row, int32_t column) const { return (*m_Cells)[CellIndex(row, column)]; }
    void set_Item(int32_t row, int32_t column, Cell value) { m_Cells->Set(CellIndex(row, column), value); }
    // The cell at row position.y, column position.x.
    Cell GetCell(QuarnEngine::Vector2Int position) const { return get_Item(position.m_Y, position.m_X); }

    // Keeps the cells inside both shapes at their row and column; the others go to collector when given:
    // the dropped columns first (column by column, every old row), then the dropped rows' kept columns.
    // The collector is emptied first; without one, the same shape changes nothing.
    void Resize(int32_t newRows, int32_t newColumns, Ref<Cells> collector)
    {
        const int32_t oldRows = m_RowCount;
        const int32_t oldColumns = m_ColumnCount;
        if (!collector.IsNull())
            collector->Clear();
        else if (newRows == oldRows && newColumns == oldColumns)
            return;
        const int32_t keptRows = std::min(newRows, oldRows);
        const int32_t keptColumns = std::min(newColumns, oldColumns);
        if (!collector.IsNull())
        {
            for (int32_t c = newColumns; c < oldColumns; ++c)
                for (int32_t r = 0; r < oldRows; ++r)
                    collector->Add(get_Item(r, c));
            for (int32_t r = newRows; r < oldRows; ++r)
                for (int32_t c = 0; c < keptColumns; ++c)
                    collector->Add(get_Item(r, c));
        }
        Ref<Cells> resized = ScriptRuntime::New<Cells>(CellCount(newRows, newColumns));
        for (int32_t r = 0; r < newRows; ++r)
            for (int32_t c = 0; c < newColumns; ++c)
                resized->Add(r < keptRows && c < keptColumns ? get_Item(r, c) : Cell());
        set_Cells(resized);
        set_RowCount(newRows);
        set_ColumnCount(newColumns);
    }
    void Clear()
    {
        const int32_t count = CellCount(m_RowCount, m_ColumnCount);
        Ref<Cells> cleared = ScriptRuntime::New<Cells>(count);
        for (int32_t i = 0; i < count; ++i)
            cleared->Add(Cell());
        m_Cells = cleared;
    }
    // Every cell set to value in one pass over the list's storage; the first set through the list
    // counts the fill as a change for enumerations in progress.
    void Fill(Cell value)
    {
        if (m_Cells.IsNull() || m_Cells->Count() == 0)
            return;
        Cell* cells = &(*m_Cells)[0];
        std::fill(cells, cells + m_Cells->Count(), value);
        m_Cells->Set(0, value);
    }

private:
    SCRIPT_HIDDEN static constexpr int32_t kEmptyCapacity = 4;

    // rows * columns as 32-bit arithmetic gives it (wrapping, never undefined).
    SCRIPT_HIDDEN static int32_t CellCount(int32_t rows, int32_t columns)
    {
        return static_cast<int32_t>(static_cast<uint32_t>(rows) * static_cast<uint32_t>(columns));
    }

    int32_t m_RowCount = 0;
    int32_t m_ColumnCount = 0;
    Ref<Cells> m_Cells;
};
} // namespace Ostrevan

#include "Libraries/StandardScripts/Generated/Collections/Grid.h"
