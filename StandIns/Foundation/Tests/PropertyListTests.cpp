/*
 * Feeds small XML property lists to PropertyList and checks the tree of nodes or the refusal that
 * comes back. Parse puts a common header before a body and reads it under the name Root.plist,
 * which the refusal test then looks for in the log. Accepted trees are walked from GetRoot, with
 * Find for dictionary keys and GetNode for the firstChild and nextSibling links. A refused
 * document leaves no root and logs its reason, while a missing file fails without a log entry.
 */
#include "StandIns/Foundation/PropertyList.h"

#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace PropertyListTests
{
// Carries a DOCTYPE with no declarations of its own, so the accepted documents also show that a
// DOCTYPE by itself is no reason to refuse.
const char* const kHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                            "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";

// The joined text is gone once this returns, while the tests read the nodes afterwards, so the
// nodes must not point into the text they were parsed from.
bool Parse(PropertyList& plist, const std::string& body)
{
    const std::string text = kHeader + body;
    return plist.ReadText(text.data(), text.size(), "Root.plist");
}
} // namespace PropertyListTests

TEST(PropertyList, ReadsEveryValueKindInDocumentOrder)
{
    using namespace PropertyListTests;
    PropertyList plist;
    ASSERT_TRUE(Parse(plist, "<plist version=\"1.0\"><dict>"
                             "<key>name</key><string> spaced &amp; escaped </string>"
                             "<key>count</key><integer>-42</integer>"
                             "<key>ratio</key><real>2.5e-1</real>"
                             "<key>on</key><true/><key>off</key><false/>"
                             "<key>list</key><array><integer>1</integer><string>b</string></array>"
                             "<key>when</key><date>2024-01-01T00:00:00Z</date>"
                             "<key>blob</key><data>AAEC</data>"
                             "</dict></plist>"));
    const PropertyListNode* root = plist.GetRoot();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->kind, PropertyListKind::Dictionary);
    // Counts the values and not the elements: eight keys with eight values make 8, not 16.
    EXPECT_EQ(root->childCount, 8);
    // Spaces at both ends of a string belong to its value, and &amp; arrives decoded.
    EXPECT_EQ(plist.Find(*root, "name")->text, " spaced & escaped ");
    EXPECT_EQ(plist.Find(*root, "count")->integer, -42);
    // 0.25 has an exact binary form, so a plain equality check is sound here.
    EXPECT_EQ(plist.Find(*root, "ratio")->real, 0.25);
    EXPECT_TRUE(plist.Find(*root, "on")->boolean);
    EXPECT_FALSE(plist.Find(*root, "off")->boolean);
    const PropertyListNode* list = plist.Find(*root, "list");
    ASSERT_EQ(list->childCount, 2);
    // Links between nodes are handles that GetNode turns into pointers; the children of an array
    // follow one another through nextSibling in document order.
    const PropertyListNode* first = plist.GetNode(list->firstChild);
    EXPECT_EQ(first->integer, 1);
    EXPECT_EQ(plist.GetNode(first->nextSibling)->text, "b");
    EXPECT_EQ(plist.Find(*root, "when")->kind, PropertyListKind::Date);
    EXPECT_EQ(plist.Find(*root, "blob")->kind, PropertyListKind::Data);
    // A key that is absent gives null, not an empty node, so the chained lookups above depend on
    // their keys being there.
    EXPECT_EQ(plist.Find(*root, "missing"), nullptr);
}

TEST(PropertyList, ReadsOneLeadingSignOfEitherKindWhenANumberHasOne)
{
    using namespace PropertyListTests;
    struct Case
    {
        const char* integerText;
        int64_t integer;
        const char* realText;
        double real;
    };
    // Numbers may have white space around them, unlike strings, where it is kept: " +7\n" reads as
    // 7.
    const Case cases[] = {{"+5", 5, "+2.5", 2.5}, {"-5", -5, "-2.5", -2.5}, {" +7\n", 7, "\t-0.5 ", -0.5}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.integerText);
        PropertyList plist;
        ASSERT_TRUE(Parse(plist, std::string("<plist><array><integer>") + c.integerText + "</integer><real>" +
                                     c.realText + "</real></array></plist>"));
        const PropertyListNode* integer = plist.GetNode(plist.GetRoot()->firstChild);
        EXPECT_EQ(integer->integer, c.integer);
        EXPECT_EQ(plist.GetNode(integer->nextSibling)->real, c.real);
    }
}

TEST(PropertyList, RefusesBadDocumentsWithTheFileAndTheProblem)
{
    using namespace PropertyListTests;
    // 70 nested arrays go past the limit of 64, and they are closed properly so that the depth is
    // the only thing wrong.
    std::string deep = "<plist>";
    for (int i = 0; i < 70; ++i)
        deep += "<array>";
    for (int i = 0; i < 70; ++i)
        deep += "</array>";
    deep += "</plist>";
    struct Case
    {
        std::string body;
        const char* problem;
    };
    // Each problem is a fragment of the expected message. 99999999999999999999 consists of digits
    // only but exceeds the int64_t maximum of 9223372036854775807, so it is refused like 12x
    // instead of being wrapped or clamped.
    const Case cases[] = {
        {"<plist><dict><key>a</key></dict></plist>", "a dictionary ends with a <key> that has no value"},
        {"<plist><dict><string>x</string></dict></plist>", "without a <key>"},
        {"<plist><dict><key>a</key><key>b</key></dict></plist>", "two keys in a row"},
        {"<plist><array><key>a</key></array></plist>", "<key> outside a dictionary"},
        {"<plist><integer>12x</integer></plist>", "is not a whole number"},
        {"<plist><integer>99999999999999999999</integer></plist>", "is not a whole number"},
        {"<plist><real>one</real></plist>", "is not a number"},
        // One sign at most: a plus sign before a minus sign must not make the number negative.
        {"<plist><integer>+-5</integer></plist>", "is not a whole number"},
        {"<plist><integer>-+5</integer></plist>", "is not a whole number"},
        {"<plist><integer>--5</integer></plist>", "is not a whole number"},
        {"<plist><integer>++5</integer></plist>", "is not a whole number"},
        {"<plist><integer>+</integer></plist>", "is not a whole number"},
        {"<plist><real>+-2.5</real></plist>", "is not a number"},
        {"<plist><real>-+2.5</real></plist>", "is not a number"},
        {"<plist><real>--2.5</real></plist>", "is not a number"},
        {"<plist><real>++2.5</real></plist>", "is not a number"},
        {"<plist><real>+-inf</real></plist>", "is not a number"},
        {"<plist><widget/></plist>", "unknown element <widget>"},
        {"<plist><string>a</string><string>b</string></plist>", "more than one root value"},
        {"<plist><string>a<string>b</string></string></plist>", "inside a value that is not a container"},
        {"<plist><array>stray</array></plist>", "text outside a value"},
        {"<plist><array></plist>", "malformed XML"},
        {"<plist></plist>", "holds no value"},
        {deep, "deeper than 64 levels"},
    };
    for (const Case& c : cases)
    {
        // Cut to 60 characters because the deep document runs to over a thousand: 70 times 7 for
        // the opening tags and 70 times 8 for the closing ones.
        SCOPED_TRACE(c.body.substr(0, 60));
        // A new capture for each case, so that a message logged by an earlier one cannot satisfy
        // the checks.
        LogCapture log;
        PropertyList plist;
        EXPECT_FALSE(Parse(plist, c.body));
        // Also holds for faults found late, such as a second root value: the part already read is
        // not offered as a result.
        EXPECT_EQ(plist.GetRoot(), nullptr);
        EXPECT_TRUE(log.HasEntryContaining("Root.plist"));
        EXPECT_TRUE(log.HasEntryContaining(c.problem));
    }
}

TEST(PropertyList, RefusesEntityDeclarationsWithoutExpandingThem)
{
    // Built without Parse because it needs a DOCTYPE of its own. Expanded, a is 10 characters, b
    // is 10 times that, and the string would hold 300; the same nesting with more levels grows by
    // a factor of ten per level.
    const std::string text = "<?xml version=\"1.0\"?>\n<!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaa\">"
                             "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>\n"
                             "<plist><string>&b;&b;&b;</string></plist>";
    LogCapture log;
    PropertyList plist;
    EXPECT_FALSE(plist.ReadText(text.data(), text.size(), "bomb.plist"));
    EXPECT_TRUE(log.HasEntryContaining("entity declarations are not accepted"));
}

TEST(PropertyList, ReadsNothingSilentlyWhenTheFileIsMissing)
{
    LogCapture log;
    PropertyList plist;
    EXPECT_FALSE(plist.ReadFile("/tmp/quarn-no-such-folder/Root.plist"));
    // A file that does not exist is told apart from a bad one by the log alone, as ReadFile
    // returns false for it too.
    EXPECT_TRUE(log.GetEntries().empty());
}
