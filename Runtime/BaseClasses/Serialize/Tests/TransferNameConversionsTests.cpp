// The field rename table: old names per (type, field), scoped by type, and the built-in rows.
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferNameConversions.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(TransferNameConversions, FindsEveryOldNameRegisteredForOneField)
{
    const TransferNameConversions* table = TransferNameConversions::Get();
    ASSERT_NE(table, nullptr) << "the start-up pass creates the table";
    // The look-up goes from the current field name to the set of its old names, not the other way
    // round.
    const TransferNameConversions::OldNameSet* names =
        TransferNameConversions::Find(table, "PhysicsManager", "m_DefaultSolverVelocityIterations");
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->size(), 2u);
    EXPECT_TRUE(TransferNameConversions::Contains(names, "m_SolverVelocityIterationCount"));
    EXPECT_TRUE(TransferNameConversions::Contains(names, "m_SolverVelocityIterations"));
    // A similar name that was not registered for this field must be refused, so a match needs the
    // whole text.
    EXPECT_FALSE(TransferNameConversions::Contains(names, "m_SolverIterationCount"));
}

TEST(TransferNameConversions, FindsNothingWhenTypeOrFieldHasNoRename)
{
    const TransferNameConversions* table = TransferNameConversions::Get();
    EXPECT_EQ(TransferNameConversions::Find(table, "AvatarMask", "m_Path"), nullptr) << "m_Path is renamed in "
                                                                                       "TransformMaskElement only";
    EXPECT_NE(TransferNameConversions::Find(table, "TransformMaskElement", "m_Path"), nullptr);
    EXPECT_EQ(TransferNameConversions::Find(table, "Camera", "m_Unrelated"), nullptr);
    // Find accepts a null table and Contains a null set, so a caller can pass the result of one to
    // the other without checking in between.
    EXPECT_EQ(TransferNameConversions::Find(nullptr, "Camera", "orthographic"), nullptr);
    EXPECT_FALSE(TransferNameConversions::Contains(nullptr, "anything"));
}

TEST(TransferNameConversions, ChangesNothingWhenTheSameRenameIsAddedTwice)
{
    for (bool ownsStrings : {false, true})
    {
        SCOPED_TRACE(ownsStrings ? "owning" : "static text");
        TransferNameConversions table(kMemTest, ownsStrings);
        // A writable array and not a literal, so that its text can be changed after Add has seen
        // it.
        char typeName[] = "Widget";
        table.Add(typeName, "m_Old", "m_New");
        // The same text from another address must find the existing key, so keys are compared by
        // characters and not by pointer.
        table.Add("Widget", "m_Old", "m_New");
        table.Add("Widget", "m_Older", "m_New");
        // Both words have six letters, so the new text fits. The table of static text kept the
        // pointer, so its key now reads "Gadget" and the search for "Widget" fails.
        std::strcpy(typeName, "Gadget"); // an owning table keeps its own copy
        EXPECT_EQ(table.GetKeyCount(), 1u);
        const TransferNameConversions::OldNameSet* names = TransferNameConversions::Find(&table, "Widget", "m_New");
        // The search must succeed for the owning table and fail for the other, which makes the
        // lifetime rule visible: a table that owns nothing needs names that outlive it.
        ASSERT_EQ(ownsStrings, names != nullptr);
        if (names != nullptr)
        {
            // Three calls leave two old names, because the repeated m_Old is stored once.
            EXPECT_EQ(names->size(), 2u);
        }
    }
}

// Script field renames are read from script metadata into texts that do not outlive the start-up.
TEST(TransferNameConversions, KeepsItsOwnCopiesWhenNamesMadeAtRunTimeEnterATableOfStaticText)
{
    // The table is told not to own its strings, so the copies checked below must come from
    // AddCopied itself.
    TransferNameConversions table(kMemTest, false);
    char typeName[] = "Spawner";
    char oldName[] = "m_Lives";
    char newName[] = "m_Health";
    table.AddCopied(typeName, oldName, newName);
    table.AddCopied(typeName, oldName, newName); // present already: nothing more is copied
    // The second old name joins the key that is already there, so the table ends with one key and
    // two names.
    table.AddCopied(typeName, "m_Hearts", newName);
    // All three buffers are overwritten with texts of equal length. If the table still pointed
    // into any of them, the searches below would fail.
    std::strcpy(typeName, "Xxxxxxx");
    std::strcpy(oldName, "Xxxxxxx");
    std::strcpy(newName, "Xxxxxxxx");
    EXPECT_EQ(table.GetKeyCount(), 1u);
    const TransferNameConversions::OldNameSet* names = TransferNameConversions::Find(&table, "Spawner", "m_Health");
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->size(), 2u);
    EXPECT_TRUE(TransferNameConversions::Contains(names, "m_Lives"));
    EXPECT_TRUE(TransferNameConversions::Contains(names, "m_Hearts"));
}
