#pragma once
// Checks of a module's script class table built over the script runtime, for the tests of the modules
// that read one: a row's slot read at its offset, every row found but the pending ones (which name a
// class or method no script module defines and so stay null), and the failures a build without the
// module's image logs.
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

namespace ClassTableRowChecks
{
template <class Table, class Row> void* SlotOf(const Table& table, const Row& row)
{
    void* slot = nullptr;
    std::memcpy(&slot, reinterpret_cast<const char*>(&table) + row.offset, sizeof(slot));
    return slot;
}

template <class Table, class Row, size_t N> void ExpectEveryRowFound(const Table& table, const Row (&rows)[N])
{
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.slotName);
        EXPECT_EQ(SlotOf(table, row) != nullptr, !row.pending);
    }
}

// Without the image: every slot null, and one failure, in slot order, for each required row that is
// not pending ("Unable to find type [assembly]ns.Class", "Unable to find method M in [assembly]ns.Class").
template <class Table, class Row, size_t N>
void ExpectOneFailurePerRequiredRow(const Table& table, const Row (&rows)[N], const char* assembly, const LogCapture& log)
{
    std::string expected;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.slotName);
        EXPECT_EQ(SlotOf(table, row), nullptr);
        if (row.optional || row.pending)
            continue;
        const std::string type = std::string("[") + assembly + "]" + row.nameSpace + "." + row.classPath;
        expected += row.methodName != nullptr ? std::string("Unable to find method ") + row.methodName + " in " + type
                                              : "Unable to find type " + type;
        expected += "\n";
    }
    std::string logged;
    for (const auto& entry : log.GetEntries())
        logged += std::string(entry.message.c_str()) + "\n";
    EXPECT_EQ(logged, expected);
}
} // namespace ClassTableRowChecks
