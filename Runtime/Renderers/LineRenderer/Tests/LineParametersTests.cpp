// Line parameters: defaults, clamping, the copy a writer takes while a job holds the block, and the
// stored form with the upgrades of older versions.
#include "Runtime/Renderers/LineRenderer/LineParameters.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/BaseClasses/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace LineParametersTests
{
// Releases the caller's reference at the end of the test.
struct Held
{
    // The one reference this holder gives back. The constructor adds none of its own, so it must
    // be handed a block whose reference the caller gives up, such as one straight from Create.
    LineParameters* block;
    explicit Held(LineParameters* b) : block(b) {}
    // The destructor also runs when an ASSERT returns from the test early, so a failed check does
    // not leak the block.
    ~Held() { block->Release(); }
    LineParameters* operator->() const { return block; }
};

// Takes the values alone, in key order, so that a whole curve can be compared with a list in one
// EXPECT_EQ. The key times are dropped, and a test that cares about them has to read the keys
// itself.
std::vector<float> KeyValues(const AnimationCurve& curve)
{
    std::vector<float> values;
    for (const auto& key : curve.GetKeys())
        values.push_back(key.value);
    return values;
}

// The stored layouts of older versions, under the same type name.
struct LineParametersVersion1
{
    float startWidth = 1.0f;
    float endWidth = 1.0f;
    ColorRGBA32 m_StartColor{255, 255, 255, 255};
    ColorRGBA32 m_EndColor{255, 255, 255, 255};
    // The same name as the current block, so that a reader sees an older LineParameters and not a
    // different type.
    static const char* GetTypeString() { return "LineParameters"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The number goes into the stored layout, where it tells the reader that these four fields
        // need the upgrade to a multiplier, a curve and a gradient.
        transfer.SetVersion(1);
        transfer.Transfer(startWidth, "startWidth");
        transfer.Transfer(endWidth, "endWidth");
        transfer.Transfer(m_StartColor, "m_StartColor");
        transfer.Transfer(m_EndColor, "m_EndColor");
    }
};

struct LineParametersVersion2
{
    float widthMultiplier = 3.0f;
    // Differs both from the 0.5 of a new block and from the 0 that the upgrade gives, so the value
    // read back shows which of the three was used.
    float shadowBias = 0.7f;
    static const char* GetTypeString() { return "LineParameters"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Taken from a member rather than a constant, so one struct can store the same two fields
        // as version 2 or as version 3.
        transfer.SetVersion(static_cast<int16_t>(versionToWrite));
        transfer.Transfer(widthMultiplier, "widthMultiplier");
        transfer.Transfer(shadowBias, "shadowBias");
    }
    int versionToWrite = 2;
};

TEST(LineParametersTest, NewBlockHasOneHolderAndTheDefaults)
{
    Held p(LineParameters::Create(kMemTest));
    EXPECT_EQ(p->GetRefCount(), 1);
    EXPECT_EQ(p->widthMultiplier, 1.0f);
    // An ASSERT, because the next two lines read key 0 and need it to exist.
    ASSERT_EQ(p->widthCurve.GetKeyCount(), 1);
    EXPECT_EQ(p->widthCurve.GetKey(0).time, 0.0f);
    EXPECT_EQ(p->widthCurve.GetKey(0).value, 1.0f);
    EXPECT_EQ(p->colorGradient.m_NumColorKeys, 2);
    EXPECT_EQ(p->colorGradient.m_NumAlphaKeys, 2);
    EXPECT_EQ(p->colorGradient.m_Keys[0], ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(p->colorGradient.m_Keys[1], ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(p->numCornerVertices, 0);
    EXPECT_EQ(p->numCapVertices, 0);
    EXPECT_EQ(p->alignment, 0);
    EXPECT_EQ(p->textureMode, 0);
    EXPECT_EQ(p->shadowBias, 0.5f);
    EXPECT_FALSE(p->generateLightingData);
}

// Sets the four limited fields directly, past any setter, and lets ClampValues bring them into
// range. Floats below 0 or NaN become 0, and the two vertex counts end within 0..90.
TEST(LineParametersTest, ClampValuesKeepsEveryFieldWithinItsRange)
{
    struct Case
    {
        const char* name;
        float width;
        float bias;
        int32_t corners;
        int32_t caps;
        float expectedWidth;
        float expectedBias;
        int32_t expectedCorners;
        int32_t expectedCaps;
    };
    // NaN compares false with everything, so a clamp written as a plain "less than 0" test would
    // let it through. The two NaN rows hold ClampValues to turning it into 0.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each row leads with the four inputs, followed by the four results in the same order. For
    // example 1000 corners and 10000 caps both come out as 90, while the 90 in the first row is
    // already the limit and stays.
    const Case cases[] = {
        {"in range", 2.5f, 0.25f, 4, 90, 2.5f, 0.25f, 4, 90},
        {"negative counts", 1.0f, 0.5f, -5, -1, 1.0f, 0.5f, 0, 0},
        {"large counts", 1.0f, 0.5f, 1000, 10000, 1.0f, 0.5f, 90, 90},
        {"NaN width", nan, 0.5f, 0, 0, 0.0f, 0.5f, 0, 0},
        {"negative width and bias", -3.0f, -0.1f, 0, 0, 0.0f, 0.0f, 0, 0},
        {"NaN bias", 1.0f, nan, 0, 0, 1.0f, 0.0f, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Held p(LineParameters::Create(kMemTest));
        p->widthMultiplier = c.width;
        p->shadowBias = c.bias;
        p->numCornerVertices = c.corners;
        p->numCapVertices = c.caps;
        p->ClampValues();
        // Plain equality works here because no expected value is NaN; a NaN left in the field
        // would fail the comparison.
        EXPECT_EQ(p->widthMultiplier, c.expectedWidth);
        EXPECT_EQ(p->shadowBias, c.expectedBias);
        EXPECT_EQ(p->numCornerVertices, c.expectedCorners);
        EXPECT_EQ(p->numCapVertices, c.expectedCaps);
    }
}

TEST(LineParametersTest, UnshareCopiesEveryFieldOnlyWhileAnotherHolderReads)
{
    // Raw pointers instead of Held, because Unshare may hand back a different block and take the
    // caller's reference off the old one. A Held on the first block would then release a reference
    // that is no longer its own.
    LineParameters* owner = LineParameters::Create(kMemTest);
    EXPECT_EQ(owner->Unshare(), owner) << "a sole holder writes in place";

    // From here each field gets a value other than its default, so a field left out of the copy
    // would show up with the default in the checks below.
    owner->widthMultiplier = 2.0f;
    owner->widthCurve.AddKey(AnimationCurve::Key(1.0f, 0.25f));
    const GradientColorKey colors[3] = {{ColorRGBAf(1, 0, 0, 1), 0.0f}, {ColorRGBAf(0, 1, 0, 1), 0.5f},
                                        {ColorRGBAf(0, 0, 1, 1), 1.0f}};
    owner->colorGradient.SetColorKeys(colors, 3);
    owner->numCornerVertices = 3;
    owner->numCapVertices = 2;
    owner->alignment = 1;
    owner->textureMode = 3;
    owner->shadowBias = 0.125f;
    owner->generateLightingData = true;

    const LineParameters* job = owner;
    // The job's reference raises the count to 2, which is what makes the next Unshare copy instead
    // of returning the same block.
    job->AddRef();
    // Moves the owner's reference: the old block goes from 2 holders to 1 and the copy starts with
    // 1. After this call the old block belongs to the job alone, and writes must go through the
    // returned pointer.
    LineParameters* copy = owner->Unshare();
    // The test stops here if no copy was made, since the Reset and the two releases below assume
    // two separate blocks.
    ASSERT_NE(copy, job);
    EXPECT_EQ(job->GetRefCount(), 1) << "the job keeps the old block alone";
    EXPECT_EQ(copy->GetRefCount(), 1);
    EXPECT_EQ(copy->widthMultiplier, 2.0f);
    EXPECT_EQ(KeyValues(copy->widthCurve), (std::vector<float>{1.0f, 0.25f}));
    EXPECT_TRUE(copy->colorGradient == job->colorGradient);
    EXPECT_EQ(copy->numCornerVertices, 3);
    EXPECT_EQ(copy->numCapVertices, 2);
    EXPECT_EQ(copy->alignment, 1);
    EXPECT_EQ(copy->textureMode, 3);
    EXPECT_EQ(copy->shadowBias, 0.125f);
    EXPECT_TRUE(copy->generateLightingData);

    // Resetting the copy shows that the curve was copied in depth: with shared key storage the
    // job's two keys would change along with it.
    copy->Reset();
    EXPECT_EQ(job->widthMultiplier, 2.0f) << "the job's view stays as it was scheduled";
    EXPECT_EQ(KeyValues(job->widthCurve), (std::vector<float>{1.0f, 0.25f}));
    // Each call drops the last reference to its own block, so neither pointer may be used
    // afterwards.
    job->Release();
    copy->Release();
}

TEST(LineParametersTest, StoredFieldsReadBackThroughBothReaders)
{
    Held source(LineParameters::Create(kMemTest));
    source->widthMultiplier = 0.75f;
    // Added to the key at time 0 with value 1 that a new block already has, which is why 1 and 3
    // are read back.
    source->widthCurve.AddKey(AnimationCurve::Key(1.0f, 3.0f));
    const GradientAlphaKey alphas[2] = {{0.25f, 0.0f}, {1.0f, 1.0f}};
    source->colorGradient.SetAlphaKeys(alphas, 2);
    source->numCornerVertices = 5;
    source->numCapVertices = 6;
    source->alignment = 1;
    source->textureMode = 2;
    source->shadowBias = 0.9f;
    source->generateLightingData = true;

    TypeTree tree;
    // The tree describes the layout and the buffer holds the values. The first reader below needs
    // only the bytes, the second one needs both.
    GenerateValueTree(*source.block, tree);
    ByteBuffer bytes(kMemTest);
    WriteValue(*source.block, bytes);
    // The last stored field is a bool, so without padding at the end the size would not be a
    // multiple of 4 and whatever is stored next would start unaligned.
    EXPECT_EQ(bytes.size() % 4, 0u) << "the block ends aligned";

    Held streamed(LineParameters::Create(kMemTest));
    // The return value is the number of bytes consumed. Equal to the whole size, it shows that
    // reading and writing agree on each field's length and on the padding.
    EXPECT_EQ(ReadValue(*streamed.block, bytes), bytes.size());
    Held converted(LineParameters::Create(kMemTest));
    // Finds the values by way of the tree, the path that data with another layout has to take.
    // With an unchanged layout it must give the same block as the direct read.
    SafeReadValue(*converted.block, tree, bytes);
    for (LineParameters* read : {streamed.block, converted.block})
    {
        EXPECT_EQ(read->widthMultiplier, 0.75f);
        EXPECT_EQ(KeyValues(read->widthCurve), (std::vector<float>{1.0f, 3.0f}));
        EXPECT_TRUE(read->colorGradient == source->colorGradient);
        EXPECT_EQ(read->numCornerVertices, 5);
        EXPECT_EQ(read->numCapVertices, 6);
        EXPECT_EQ(read->alignment, 1);
        EXPECT_EQ(read->textureMode, 2);
        EXPECT_EQ(read->shadowBias, 0.9f) << "a version-3 block keeps its bias";
        EXPECT_TRUE(read->generateLightingData);
    }

    TypeTreeIterator root = tree.Root();
    EXPECT_STREQ(root.Type(), "LineParameters");
    EXPECT_EQ(root.GetNode().m_Version, 3);
    std::vector<std::string> names;
    // Walks the direct children only, from sibling to sibling until the iterator is null, so the
    // inner fields of the curve and the gradient are not listed.
    for (TypeTreeIterator child = root.Children(); !child.IsNull(); child = child.Next())
        names.push_back(std::string(child.Name()) + ":" + child.Type());
    // The order counts as much as the names and types. A direct read has no names to go by, so
    // moving a field changes the stored form even when nothing is renamed.
    EXPECT_EQ(names, (std::vector<std::string>{"widthMultiplier:float", "widthCurve:AnimationCurve",
                                               "colorGradient:Gradient", "numCornerVertices:int",
                                               "numCapVertices:int", "alignment:int", "textureMode:int",
                                               "shadowBias:float", "generateLightingData:bool"}));
}

TEST(LineParametersTest, VersionOneWidthsAndColoursBecomeAMultiplierCurveAndGradient)
{
    struct Case
    {
        float startWidth;
        float endWidth;
        float multiplier;
        float startKey;
        float endKey;
    };
    // In these rows the multiplier is the largest of the start width, the end width and 1, and
    // each key is its width divided by that. 4 to 2 gives multiplier 4 with keys 1 and 0.5; 0.2 to
    // 0.5 keeps multiplier 1 and the widths themselves as keys.
    const Case cases[] = {{0.2f, 0.5f, 1.0f, 0.2f, 0.5f}, {4.0f, 2.0f, 4.0f, 1.0f, 0.5f}, {1.0f, 6.0f, 6.0f, 1.0f / 6.0f, 1.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.startWidth << " to " << c.endWidth);
        LineParametersVersion1 old;
        old.startWidth = c.startWidth;
        old.endWidth = c.endWidth;
        // Bytes become floats by division by 255: blue 51 reads as 0.2 and alpha 102 as 0.4, the
        // values checked below.
        old.m_StartColor = ColorRGBA32(255, 0, 51, 102);
        old.m_EndColor = ColorRGBA32(0, 255, 0, 255);
        Held read(LineParameters::Create(kMemTest));
        ConvertThroughStoredLayout(old, *read.block);
        // Compared with a small tolerance, as the multiplier and the keys pass through a float
        // division such as 1 / 6.
        EXPECT_FLOAT_EQ(read->widthMultiplier, c.multiplier);
        ASSERT_EQ(read->widthCurve.GetKeyCount(), 2);
        EXPECT_EQ(read->widthCurve.GetKey(0).time, 0.0f);
        EXPECT_FLOAT_EQ(read->widthCurve.GetKey(0).value, c.startKey);
        EXPECT_EQ(read->widthCurve.GetKey(1).time, 1.0f);
        EXPECT_FLOAT_EQ(read->widthCurve.GetKey(1).value, c.endKey);
        const Gradient& g = read->colorGradient;
        ASSERT_EQ(g.m_NumColorKeys, 2);
        ASSERT_EQ(g.m_NumAlphaKeys, 2);
        EXPECT_FLOAT_EQ(g.m_Keys[0].r, 1.0f);
        EXPECT_FLOAT_EQ(g.m_Keys[0].b, 0.2f);
        EXPECT_FLOAT_EQ(g.m_Keys[0].a, 0.4f);
        EXPECT_FLOAT_EQ(g.m_Keys[1].g, 1.0f);
        EXPECT_FLOAT_EQ(g.m_Keys[1].a, 1.0f);
        // A new block starts with a bias of 0.5, so 0 has to be set by the upgrade; it does not
        // come from leaving the field alone.
        EXPECT_EQ(read->shadowBias, 0.0f) << "older blocks had no bias";
    }
}

TEST(LineParametersTest, VersionTwoReadsWithNoShadowBias)
{
    LineParametersVersion2 old;
    Held read(LineParameters::Create(kMemTest));
    ConvertThroughStoredLayout(old, *read.block);
    // Shows that the stored fields did arrive, so the 0 in the next check is not the result of a
    // read that failed.
    EXPECT_EQ(read->widthMultiplier, 3.0f);
    // Neither the stored 0.7 nor the default 0.5 survives: for version 2 the upgrade overrides
    // even a bias that is present in the data.
    EXPECT_EQ(read->shadowBias, 0.0f);

    // Only the version number changes, the fields and their values stay the same, so the different
    // result below is due to the version alone.
    old.versionToWrite = 3;
    Held current(LineParameters::Create(kMemTest));
    ConvertThroughStoredLayout(old, *current.block);
    EXPECT_FLOAT_EQ(current->shadowBias, 0.7f) << "a version-3 block keeps its stored value";
}
} // namespace LineParametersTests
