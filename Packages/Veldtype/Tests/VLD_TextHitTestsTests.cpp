// The hit tests on hand-made layout records of a text at the origin, seen without a camera (a screen
// point maps straight onto the text's plane): characters, the caret and its side, words broken over
// lines, links by page, the distances, a ray that misses the plane, empty texts and records past the
// arrays.
#include "Packages/Veldtype/Tests/VeldtypeTestFixture.h"
#include "Packages/Veldtype/core/VLD_TextHitTests.h"
#include "ScriptAPI/Core/Quaternion.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace VeldtypeTests::VLD_TextHitTestsTestsCpp
{
using QuarnEngine::Vector3;
using ScriptRuntime::Ref;
using Veldtype::VLD_CaretSide;
using Veldtype::VLD_CharacterInfo;
using Veldtype::VLD_Text;
namespace Hit = Veldtype::VLD_TextUtilities;

namespace
{
constexpr float kWidth = 10.0f;
constexpr float kLineStep = 20.0f;

// Writes the layout records by hand instead of running a layout, so each box is known exactly and
// records can also be made inconsistent on purpose.
class TextHitTestsTest : public VeldtypeTest
{
public:
    // Characters 10 wide side by side, ascender 8 and descender -2, each line 20 below the one before;
    // `lines` gives the character count of each line.
    Ref<VLD_Text> Text(std::vector<int32_t> lines)
    {
        Ref<VLD_Text> text = Add<VLD_Text>("hits");
        text->m_textInfo = std::make_shared<Veldtype::VLD_TextInfo>();
        Veldtype::VLD_TextInfo& info = *text->m_textInfo;
        // The arrays start with room for a few records: these records are all there is.
        info.characterInfo.clear();
        // Cleared like the characters, so that the sizes of the arrays agree with the counts set
        // afterwards. The out-of-range tests depend on that.
        info.lineInfo.clear();
        info.wordInfo.clear();
        info.linkInfo.clear();
        int32_t index = 0;
        for (size_t l = 0; l < lines.size(); ++l)
        {
            const float baseline = -kLineStep * static_cast<float>(l);
            Veldtype::VLD_LineInfo line;
            line.firstCharacterIndex = index;
            line.characterCount = lines[l];
            // Inclusive: a first line of three characters has the indices 0 to 2.
            line.lastCharacterIndex = index + lines[l] - 1;
            line.ascender = baseline + 8.0f;
            line.descender = baseline - 2.0f;
            info.lineInfo.push_back(line);
            for (int32_t k = 0; k < lines[l]; ++k, ++index)
            {
                VLD_CharacterInfo c;
                // Neighbours share an edge without a gap; character k of a line covers x from 10k
                // to 10k + 10.
                c.bottomLeft = Vector3{kWidth * static_cast<float>(k), baseline - 2.0f, 0.0f};
                c.topRight = Vector3{kWidth * static_cast<float>(k + 1), baseline + 8.0f, 0.0f};
                c.ascender = baseline + 8.0f;
                c.descender = baseline - 2.0f;
                c.lineNumber = static_cast<int32_t>(l);
                c.isVisible = true;
                info.characterInfo.push_back(c);
            }
        }
        // The counts are fields of their own and do not follow the arrays, so each helper that
        // adds records must update them.
        info.characterCount = index;
        info.lineCount = static_cast<int32_t>(lines.size());
        return text;
    }
    // Takes the range as given, without checking it against the characters; a test below uses this
    // for a word that reaches past them.
    static void AddWord(const Ref<VLD_Text>& text, int32_t first, int32_t count)
    {
        Veldtype::VLD_WordInfo word;
        word.firstCharacterIndex = first;
        word.lastCharacterIndex = first + count - 1;
        word.characterCount = count;
        text->m_textInfo->wordInfo.push_back(word);
        text->m_textInfo->wordCount = static_cast<int32_t>(text->m_textInfo->wordInfo.size());
    }
    static void AddLink(const Ref<VLD_Text>& text, int32_t first, int32_t count)
    {
        Veldtype::VLD_LinkInfo link;
        // A link stores its start and length, while a word also stores its last index.
        link.linkTextFirstCharacterIndex = first;
        link.linkTextLength = count;
        text->m_textInfo->linkInfo.push_back(link);
        text->m_textInfo->linkCount = static_cast<int32_t>(text->m_textInfo->linkInfo.size());
    }
    // The screen point over local (x, y) of the text at the origin.
    static Vector3 At(float x, float y) { return Vector3{x, y, 0.0f}; }
};

// The query is a closure that runs when the loop reaches the row, not when the table is built.
struct HitCase
{
    const char* name;
    std::function<int32_t()> query;
    int32_t expected;
};
} // namespace

TEST_F(TextHitTestsTest, QueriesFindWhatLiesUnderThePoint)
{
    Ref<VLD_Text> threeAndOne = Text({3, 1});
    // A word of characters 1 .. 4 broken after the first line's last character, and a link on each.
    Ref<VLD_Text> broken = Text({3, 3});
    // The word has characters 1 and 2 at x 10 to 30 on the first line and 3 and 4 at x 0 to 20 on
    // the second. It must be hit on either part, but not in the gap between the lines.
    AddWord(broken, 1, 4);
    Ref<VLD_Text> paged = Text({2, 2});
    paged->m_overflowMode = Veldtype::VLD_TextOverflowMode::Page;
    // The page to display counts from 1 and the characters' page numbers from 0. Page 1 therefore
    // shows characters 0 and 1, and the two moved to page number 1 are hidden.
    paged->m_pageToDisplay = 1;
    paged->m_textInfo->characterInfo[2].pageNumber = 1;
    paged->m_textInfo->characterInfo[3].pageNumber = 1;
    // The hidden link is added first, so the visible one has index 1 and cannot be confused with a
    // search that just returns the first.
    AddLink(paged, 2, 2);
    AddLink(paged, 0, 2);
    // Written by the two side queries and read by the row after each of them, so those pairs must
    // stay together and in order.
    VLD_CaretSide side = VLD_CaretSide::None;
    const std::vector<HitCase> cases = {
        {"character under the point", [&] { return Hit::FindCharacterAtPoint(threeAndOne, At(15, 3), nullptr, true); }, 1},
        {"no character above the text", [&] { return Hit::FindCharacterAtPoint(threeAndOne, At(15, 30), nullptr, true); }, -1},
        {"nearest character", [&] { return Hit::FindClosestCharacter(threeAndOne, At(45, 3), nullptr, true); }, 2},
        {"caret on a left half", [&] { return Hit::GetCaretIndexAtPoint(threeAndOne, At(12, 3), nullptr); }, 1},
        {"caret on a right half", [&] { return Hit::GetCaretIndexAtPoint(threeAndOne, At(18, 3), nullptr); }, 2},
        {"line under the point", [&] { return Hit::FindLineAtPoint(threeAndOne, At(5, -17), nullptr); }, 1},
        {"no line between lines", [&] { return Hit::FindLineAtPoint(threeAndOne, At(5, -5), nullptr); }, -1},
        {"nearest line", [&] { return Hit::FindClosestLine(threeAndOne, At(5, -5), nullptr); }, 0},
        {"one-character line: index",
         [&] { return Hit::GetCaretIndexAndSideAtPoint(threeAndOne, At(9, -17), nullptr, side); }, 3},
        {"one-character line: always left", [&] { return static_cast<int32_t>(side); },
         static_cast<int32_t>(VLD_CaretSide::Left)},
        {"right half of a line's character",
         [&] { return Hit::GetCaretIndexAndSideAtPoint(threeAndOne, At(17, 3), nullptr, side); }, 1},
        {"right half: right side", [&] { return static_cast<int32_t>(side); }, static_cast<int32_t>(VLD_CaretSide::Right)},
        {"right of a line: among the others",
         [&] { return Hit::FindClosestCharacterOnLine(threeAndOne, At(40, 3), 0, nullptr, false); }, 1},
        {"broken word on its first line", [&] { return Hit::FindWordAtPoint(broken, At(25, 3), nullptr); }, 0},
        {"broken word on its second line", [&] { return Hit::FindWordAtPoint(broken, At(5, -17), nullptr); }, 0},
        {"not between its lines", [&] { return Hit::FindWordAtPoint(broken, At(15, -10), nullptr); }, -1},
        {"not before it", [&] { return Hit::FindWordAtPoint(broken, At(5, 3), nullptr); }, -1},
        {"link on the page shown", [&] { return Hit::FindLinkAtPoint(paged, At(5, 3), nullptr); }, 1},
        {"link on another page", [&] { return Hit::FindLinkAtPoint(paged, At(5, -17), nullptr); }, -1},
    };
    for (const HitCase& row : cases)
        EXPECT_EQ(row.query(), row.expected) << row.name;
}

TEST_F(TextHitTestsTest, DistancesAndThePlanePoint)
{
    // Beyond either end the distance is to that end, 5 * 5 = 25 both times. Beside the segment it
    // is the perpendicular, 3 * 3 = 9.
    EXPECT_FLOAT_EQ(Hit::SquaredDistanceToSegment(Vector3{0, 0, 0}, Vector3{10, 0, 0}, Vector3{15, 0, 0}), 25.0f);
    EXPECT_FLOAT_EQ(Hit::SquaredDistanceToSegment(Vector3{0, 0, 0}, Vector3{10, 0, 0}, Vector3{-5, 0, 0}), 25.0f);
    EXPECT_FLOAT_EQ(Hit::SquaredDistanceToSegment(Vector3{0, 0, 0}, Vector3{10, 0, 0}, Vector3{4, 3, 0}), 9.0f);
    // Starts away from the plane, so the z of 0 checked below must have been written by the call.
    Vector3 hit{1, 1, 1};
    // Runs from z -1 to 3 and so crosses the plane at 0; the segment further down, from 1 to 3,
    // stays on one side and misses.
    EXPECT_TRUE(Hit::IntersectSegmentWithPlane(Vector3{0, 0, -1}, Vector3{0, 0, 3}, Vector3{0, 0, 0}, Vector3{0, 0, 1}, hit));
    EXPECT_FLOAT_EQ(hit.z, 0.0f);
    EXPECT_FALSE(Hit::IntersectSegmentWithPlane(Vector3{0, 0, 1}, Vector3{0, 0, 3}, Vector3{0, 0, 0}, Vector3{0, 0, 1}, hit));

    Ref<VLD_Text> text = Text({2});
    Vector3 point{};
    // Without a camera the screen position becomes the point on the plane unchanged.
    EXPECT_TRUE(Hit::ScreenPointToPlanePoint(text->get_transform(), QuarnEngine::Vector2{3, 4}, nullptr, point));
    EXPECT_FLOAT_EQ(point.x, 3.0f);
    EXPECT_FLOAT_EQ(point.y, 4.0f);
    // Behind the ray's start the plane is missed (a float rotation cannot make it exactly parallel).
    text->get_transform()->set_position(Vector3{0.0f, 0.0f, -200.0f});
    // Filled with sevens to show that a miss also writes the result, setting it to zero.
    point = Vector3{7, 7, 7};
    EXPECT_FALSE(Hit::ScreenPointToPlanePoint(text->get_transform(), QuarnEngine::Vector2{3, 4}, nullptr, point));
    EXPECT_EQ(point.x, 0.0f);
    EXPECT_EQ(point.y, 0.0f);
    EXPECT_EQ(point.z, 0.0f);
}

TEST_F(TextHitTestsTest, EmptyTextsAndRecordsPastTheArrays)
{
    Ref<VLD_Text> empty = Text({});
    // On an empty text the exact searches answer -1, as does the search for the nearest line. The
    // nearest character and the nearest word answer 0, so a caller cannot take that 0 as proof
    // that a record exists.
    EXPECT_EQ(Hit::FindCharacterAtPoint(empty, At(1, 1), nullptr, false), -1);
    EXPECT_EQ(Hit::FindClosestCharacter(empty, At(1, 1), nullptr, false), 0);
    EXPECT_EQ(Hit::FindWordAtPoint(empty, At(1, 1), nullptr), -1);
    EXPECT_EQ(Hit::FindClosestWord(empty, At(1, 1), nullptr), 0);
    EXPECT_EQ(Hit::FindLineAtPoint(empty, At(1, 1), nullptr), -1);
    EXPECT_EQ(Hit::FindClosestLine(empty, At(1, 1), nullptr), -1);
    EXPECT_EQ(Hit::FindLinkAtPoint(empty, At(1, 1), nullptr), -1);

    Ref<VLD_Text> text = Text({2});
    // Claims characters 1 to 5 of a text that has just 0 and 1.
    AddWord(text, 1, 5);
    // The point misses the word, so the search goes on through its characters until it asks for
    // one past the array. A point on character 1 might end the search earlier.
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([&] { Hit::FindWordAtPoint(text, At(50, 50), nullptr); }).className,
              "IndexOutOfRangeException");
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([&] { Hit::FindClosestCharacterOnLine(text, At(1, 1), 4, nullptr, false); }).className,
              "IndexOutOfRangeException");
    // A null text raises the exception and is not treated like an empty one.
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([&] { Hit::FindCharacterAtPoint(nullptr, At(1, 1), nullptr, false); }).className,
              "NullReferenceException");
}
} // namespace VeldtypeTests::VLD_TextHitTestsTestsCpp
