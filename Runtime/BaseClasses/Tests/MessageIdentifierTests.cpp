/*
 * Checks how messages receive their IDs and what their declarations carry, on the engine's list
 * and on small lists built in place. NumberMessages sorts a list with early messages first and by
 * byte order of the name within each group, sets each messageID to its position and returns the
 * number of early ones. Tests that use the engine's list or its type records call
 * EnsureObjectModelForTests first. Expected names and counts are written out here, so declaring
 * another message or making one early means updating them.
 */
#include "Runtime/BaseClasses/MessageIdentifier.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/MessageParameterTypes.h"
#include "Runtime/BaseClasses/Tests/ObjectModelTestSupport.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace MessageIdentifierTestsCpp
{
// Counts log entries rather than occurrences: an entry that holds the text twice still adds one. A
// plain "was it logged" would not do, since one case below expects exactly two entries.
int CountEntriesContaining(const LogCapture& log, const char* text)
{
    int count = 0;
    for (const CapturedLogEntry& entry : log.GetEntries())
    {
        if (std::strstr(entry.message.c_str(), text) != nullptr)
            ++count;
    }
    return count;
}
} // namespace MessageIdentifierTestsCpp

TEST(MessageIdentifier, EarlyMessagesTakeTheFirstIDsInNameOrderWhenTheEngineListIsNumbered)
{
    EnsureObjectModelForTests();
    // In byte order a name comes before any longer name that starts with it, so "OnCollisionEnter"
    // precedes "OnCollisionEnter2D".
    const char* const expected[] = {"OnAnimatorIK",       "OnAnimatorMove",    "OnCollisionEnter",
                                    "OnCollisionEnter2D", "OnCollisionExit",   "OnCollisionExit2D",
                                    "OnCollisionStay",    "OnCollisionStay2D", "OnDidVelocityChange",
                                    "OnTriggerStay",      "OnWillRenderObject"};
    // Stops the test on any other count, because the loop takes IDs 0 to 10 to be exactly the
    // early messages.
    ASSERT_EQ(GetEarlyMessageCount(), 11);
    for (int32_t id = 0; id < 11; ++id)
    {
        SCOPED_TRACE(testing::Message() << "id=" << id);
        EXPECT_STREQ(GetMessageIdentifier(id).messageName, expected[id]);
        EXPECT_EQ(GetMessageIdentifier(id).messageID, id);
    }
    EXPECT_EQ(kOnAnimatorIK.messageID, 0);
    EXPECT_EQ(kOnWillRenderObject.messageID, 10);
}

// Early messages hold IDs 0 to 10, so the order check starts by comparing 11 with 12; the pair 10
// and 11 crosses from one group to the other and need not be in name order.
TEST(MessageIdentifier, EveryDeclaredMessageIsNumberedOnceAfterTheEarlyOnesWhenTheEngineListIsNumbered)
{
    EnsureObjectModelForTests();
    size_t declaredCount = 0;
    const MessageIdentifier* const* declared = GetDeclaredMessageIdentifiers(declaredCount);
    ASSERT_EQ(declaredCount, 69u);
    ASSERT_EQ(GetMessageList().size(), 69u);
    for (size_t i = 0; i < declaredCount; ++i)
    {
        SCOPED_TRACE(declared[i]->messageName);
        // An assertion rather than an expectation, since the ID is used for a lookup on the next
        // line.
        ASSERT_GE(declared[i]->messageID, 0);
        // Compares addresses, not names. Two declarations sharing an ID could not both be the
        // object found under it, so this also proves the IDs unique.
        EXPECT_EQ(&GetMessageIdentifier(declared[i]->messageID), declared[i]);
    }
    // The later messages follow in byte order of their names ('k' after every upper-case letter).
    for (int32_t id = 12; id < 69; ++id)
        EXPECT_LT(std::strcmp(GetMessageIdentifier(id - 1).messageName, GetMessageIdentifier(id).messageName), 0);
    EXPECT_STREQ(GetMessageIdentifier(68).messageName, "kOnTilemapTilePreChange");
}

TEST(MessageIdentifier, DeclarationsCarryTheirOptionsAndParameterTypesWhenListed)
{
    EnsureObjectModelForTests();
    struct Case
    {
        const MessageIdentifier& message;
        int32_t options;
        const char* parameterTypeName; // null: no parameter
        const char* scriptParameterClassName;
    };
    // "[UNREGISTERED]" is the name of a type record that does exist, which differs from a null
    // name, where the message has no parameter type at all.
    const Case cases[] = {
        {kOnWillRenderObject, 13, nullptr, nullptr},
        {kOnAnimatorIK, 13, "int", nullptr},
        {kOnDidVelocityChange, 12, "Vector3f", nullptr},
        {kOnCollisionEnter2D, 9, "Collision2D", nullptr},
        {kOnPreCull, 5, nullptr, nullptr},
        {kOnApplicationPause, 1, "bool", nullptr},
        {kOnJointBreak, 1, "float", nullptr},
        {kOnTerrainChanged, 1, "int", "TerrainChangedFlags"},
        {kOnParticleCollision, 1, "GameObject", nullptr},
        {kOnJointBreak2D, 1, "[UNREGISTERED]", nullptr},
        {kOnDidAddComponent, 0, "Component", nullptr},
        {kOnLayersChanged, 0, nullptr, nullptr},
        {kOnAnimatorMoveBuiltin, 0, "RootMotionData", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message.messageName);
        // Compares the whole value, so an additional option fails as well as a missing one.
        EXPECT_EQ(c.message.options, c.options);
        // The null case needs its own branch, because the other one reads the name through
        // parameterType.
        if (c.parameterTypeName == nullptr)
            EXPECT_EQ(c.message.parameterType, nullptr);
        else
            EXPECT_STREQ(c.message.parameterType->name, c.parameterTypeName);
        if (c.scriptParameterClassName == nullptr)
            EXPECT_EQ(c.message.scriptParameterClassName, nullptr);
        else
            EXPECT_STREQ(c.message.scriptParameterClassName, c.scriptParameterClassName);
    }
}

// A conflict is reported but not resolved: both declarations stay in the list.
TEST(MessageIdentifier, ConflictingDeclarationsAreLoggedAndKeptWhenNumbered)
{
    EnsureObjectModelForTests();
    const TypeRecord* intType = GetMessageParameterType(MessageParameterTypeID::Int);
    const TypeRecord* floatType = GetMessageParameterType(MessageParameterTypeID::Float);
    struct Case
    {
        const char* name;
        int32_t options;
        const TypeRecord* parameterType;
        const char* scriptClass;
        int definitionErrors;
        int optionErrors;
    };
    // Each row is compared with a first declaration of options 1, an int parameter and no script
    // class. Parameter type and script class are reported separately, so the last row gives two
    // definition errors plus one for the options.
    const Case cases[] = {
        {"same", 1, intType, nullptr, 0, 0},
        {"other parameter", 1, floatType, nullptr, 1, 0},
        {"other script class", 1, intType, "Flags", 1, 0},
        {"other options", 5, intType, nullptr, 0, 1},
        {"everything differs", 0, floatType, "Flags", 2, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MessageIdentifier first("OnTestConflict", 1, intType);
        MessageIdentifier later("OnTestConflict", c.options, c.parameterType, c.scriptClass);
        // Built anew for each case, since it points to identifiers that live only for one pass of
        // the loop.
        MessageList list(kMemTempAlloc);
        list.push_back(&first);
        list.push_back(&later);
        LogCapture log;
        NumberMessages(list);
        EXPECT_EQ(MessageIdentifierTestsCpp::CountEntriesContaining(
                      log, "There are conflicting definitions of the message: OnTestConflict. The parameter of one "
                           "message has to be the same across all definitions of that message."),
                  c.definitionErrors);
        EXPECT_EQ(MessageIdentifierTestsCpp::CountEntriesContaining(
                      log, "There are conflicting options of the message: OnTestConflict"),
                  c.optionErrors);
        ASSERT_EQ(list.size(), 2u);
        // Sharing a name does not mean sharing an ID; each declaration gets its own position.
        EXPECT_NE(first.messageID, later.messageID);
    }
}

TEST(MessageIdentifier, ListIsSortedEarlyFirstThenByByteOrderWhenNumbered)
{
    MessageIdentifier lowerB("b");
    MessageIdentifier earlyA("a", MessageIdentifier::kEarlyMessage);
    MessageIdentifier upperB("B");
    MessageIdentifier earlyC("c", MessageIdentifier::kEarlyScriptMessage);
    MessageList list(kMemTempAlloc);
    for (MessageIdentifier* m : {&lowerB, &earlyA, &upperB, &earlyC})
        list.push_back(m);

    // Two of the four are early: kEarlyScriptMessage counts as early just like kEarlyMessage.
    EXPECT_EQ(NumberMessages(list), 2);
    // Added as b, a, B, c. The early "a" and "c" move to the front, then "B" precedes "b" because
    // upper-case letters have the smaller byte values.
    const char* const expected[] = {"a", "c", "B", "b"};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_STREQ(list[i]->messageName, expected[i]);
        EXPECT_EQ(list[i]->messageID, static_cast<int32_t>(i));
    }
}
