// The sound model: the weight line each entry makes of its variants, the category hierarchy with its
// inherited volume and prefab, parent look-up through the controller, duplicate ids, category levels by
// name across controllers, and the entry and variant copies.
#include "Libraries/AudioToolkit/Tests/AudioModelFixture.h"

#include <string>

namespace AudioToolkitTests
{
namespace
{
// Makes a variant that carries a weight and a solo flag but nothing to play, so a test can show
// that neither one counts while the variant is unusable.
Ref<AudioVariant> ClipVariant(float weight, bool solo = false)
{
    Ref<AudioVariant> variant = ScriptRuntime::New<AudioVariant>();
    variant->weight = weight; // kind 0 without a clip: not usable
    variant->solo = solo;
    return variant;
}

// Changes the variant it is given and hands back the same reference, so a call can wrap
// ReferenceVariant inside a table row.
Ref<AudioVariant> Solo(Ref<AudioVariant> variant)
{
    variant->solo = true;
    return variant;
}
} // namespace

TEST_F(AudioModelTest, NormalisingWeightsMakesACumulativeLineOverTheUsableVariants)
{
    struct Case
    {
        const char* name;
        std::vector<Ref<AudioVariant>> variants;
        // One value per variant, in order. The check loop runs over this vector, so a row shorter
        // than its variants would leave the rest unchecked.
        std::vector<float> line; // -1: left as it was
    };
    // Each value is the running sum of usable weights over their total: 1, 1, 2 give 1/4, 2/4 and
    // 4/4. A solo variant takes the whole line, which leaves its neighbour at 0. In the third row
    // the 5 is skipped, so the total is 1 + 3 = 4. A total of 0 writes nothing, and the -1 stays.
    const Case cases[] = {
        {"1, 1, 2", {ReferenceVariant("a"), ReferenceVariant("b"), ReferenceVariant("c", 2.0f)}, {0.25f, 0.5f, 1.0f}},
        {"a solo second variant", {ReferenceVariant("a"), Solo(ReferenceVariant("b"))}, {0.0f, 1.0f}},
        {"a clipless clip variant has no share and its solo does not count",
         {ReferenceVariant("a"), ClipVariant(5.0f, true), ReferenceVariant("c", 3.0f)},
         {0.25f, -1.0f, 1.0f}},
        {"all weights 0", {ReferenceVariant("a", 0.0f), ReferenceVariant("b", 0.0f)}, {-1.0f, -1.0f}},
        {"no usable variant", {ClipVariant(1.0f), ClipVariant(2.0f)}, {-1.0f, -1.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<SoundEntry> entry = Entry("e", c.variants);
        entry->NormalizeWeights();
        for (size_t i = 0; i < c.line.size(); ++i)
        {
            Ref<AudioVariant> variant = (*entry->variants)[static_cast<int32_t>(i)];
            EXPECT_FLOAT_EQ(variant->get_cumulativeWeight(), c.line[i]) << "variant " << i;
            // Index and owner are expected on unusable variants too, even in the rows where no
            // weight is written.
            EXPECT_EQ(variant->index, static_cast<int32_t>(i));
            EXPECT_EQ(variant->get_entry().Get(), entry.Get());
        }
    }
}

TEST_F(AudioModelTest, ACategoryVolumeIsItsFadeAndVolumeTimesItsParentsThroughTheController)
{
    Ref<SoundCategory> parent = Category("effects", 0.5f);
    Ref<SoundCategory> child = Category("clicks", 0.5f, {}, "effects");
    Ref<SoundCategory> orphan = Category("lost", 1.0f, {}, "nowhere");
    Controller("audio", {parent, child, orphan});
    // The clock is set by hand so that the fade stands at an exact point. It must be set before
    // FadeOut, which takes its start from it; one second into a two second fade leaves a factor of
    // 0.5.
    AudioController::clockTime = 10.0;
    parent->FadeOut(2.0f, 0.0f);
    AudioController::clockTime = 11.0;
    m_Log.Clear();
    EXPECT_EQ(child->get_Parent().Get(), parent.Get()) << "found by name through the controller";
    // The parent gives 0.5 volume times 0.5 fade, which is 0.25, and the child's own 0.5 makes
    // that 0.125.
    EXPECT_FLOAT_EQ(child->EffectiveVolume(), 0.125f);
    EXPECT_TRUE(parent->IsFadingOut());
    // The first argument is the category asked about and the second the possible ancestor, so
    // swapping them turns the answer round.
    EXPECT_TRUE(SoundCategory::IsWithin(child, parent));
    EXPECT_FALSE(SoundCategory::IsWithin(parent, child));
    EXPECT_FALSE(orphan->get_Parent()) << "an unknown name gives none";
    EXPECT_FLOAT_EQ(orphan->EffectiveVolume(), 1.0f);
    EXPECT_TRUE(m_Log.GetEntries().empty()) << "and no warning";

    // Never handed to a controller, so its parent name cannot be resolved although a category
    // "effects" exists. Unlike an unknown name, this case is warned of.
    Ref<SoundCategory> loose = Category("loose", 1.0f, {}, "effects");
    EXPECT_FALSE(loose->get_Parent());
    EXPECT_EQ(CountLogged(LogType::Warning, "\"loose\" has no controller"), 1);

    // The prefab comes from the nearest category that has one, else the top category's controller.
    EXPECT_EQ(child->EffectiveObjectPrefab().Get(), m_Controllers[0]->defaultObjectPrefab.Get());
    // Setting the parent also rewrites the stored name, and the prefab search now climbs from the
    // child to "lost".
    child->set_Parent(orphan);
    EXPECT_EQ(child->parentName->ToUtf8(), "lost");
    Ref<QuarnEngine::GameObject> own = ScriptRuntime::New<QuarnEngine::GameObject>(Str("own prefab"));
    orphan->objectPrefab = own;
    EXPECT_EQ(child->EffectiveObjectPrefab().Get(), own.Get());
    EXPECT_FALSE(child->EffectiveMixerGroup());
    QuarnEngine::Object::DestroyImmediate(own);
}

TEST_F(AudioModelTest, ParentNamesInALoopAreCutWithAWarningInsteadOfRecursingForever)
{
    // Both categories must sit in the same controller, or the names would not resolve and there
    // would be no loop to cut.
    Ref<SoundCategory> first = Category("first", 0.5f, {}, "second");
    Ref<SoundCategory> second = Category("second", 1.0f, {}, "first");
    Controller("audio", {first, second});
    m_Log.Clear();
    // Only the sign is checked, because the exact product depends on where the loop is cut.
    EXPECT_GT(first->EffectiveVolume(), 0.0f);
    EXPECT_GE(CountLogged(LogType::Warning, "form a loop"), 1);
    // The category sought is not part of the loop, so the climb can never end on a match. That the
    // call returns at all is half of the check.
    EXPECT_FALSE(SoundCategory::IsWithin(first, Category("elsewhere")));
}

TEST_F(AudioModelTest, ADuplicateIdKeepsTheFirstEntryWithOneWarning)
{
    Ref<SoundEntry> first = Entry("boom", {ReferenceVariant("x")});
    Ref<SoundEntry> second = Entry("boom", {ReferenceVariant("y")});
    Ref<AudioController> controller = Controller("audio", {Category("a", 1.0f, {first}), Category("b", 1.0f, {second})});
    EXPECT_EQ(CountLogged(LogType::Warning, "\"boom\" is taken"), 1);
    Ref<SoundEntry> found;
    ASSERT_TRUE(controller->get_entryMap()->TryGetValue(Str("boom"), ScriptRuntime::Out(found)));
    // Compared by pointer, since both entries carry the same id.
    EXPECT_EQ(found.Get(), first.Get());
    EXPECT_EQ(second->get_category().Get(), (*controller->soundCategories)[1].Get()) << "registered all the same";
    EXPECT_EQ((*controller->soundCategories)[1]->IndexOfEntry(second), 0);
    // The look-up goes by identity, not id: category "a" holds a "boom" as well, yet the second
    // entry is not found there.
    EXPECT_EQ((*controller->soundCategories)[0]->IndexOfEntry(second), -1);
    EXPECT_EQ(AudioController::GetEntry(Str("boom"))->entryID->ToUtf8(), "boom");
    EXPECT_FALSE(AudioController::GetEntry(Str("nothing")));
}

TEST_F(AudioModelTest, CategoryLevelsAreSetByNameInEveryControllerAndUnknownNamesAreWarnedOf)
{
    Ref<SoundCategory> mainMusic = Category("music", 0.8f);
    Ref<SoundCategory> otherMusic = Category("music", 0.3f);
    Controller("audio", {mainMusic, Category("effects", 0.6f)});
    // Must come after the main controller, whose 0.8 replaces this category's own 0.3 on
    // registering.
    Controller("more audio", {otherMusic}, {.supplementary = true});
    EXPECT_FLOAT_EQ(otherMusic->volume, 0.8f) << "takes the main category's volume when it registers";
    m_Log.Clear();
    AudioController::SetCategoryLevel(Str("music"), 0.25f);
    EXPECT_FLOAT_EQ(mainMusic->volume, 0.25f);
    EXPECT_FLOAT_EQ(otherMusic->volume, 0.25f);
    EXPECT_FLOAT_EQ(AudioController::GetCategoryLevel(Str("effects")), 0.6f);
    EXPECT_TRUE(m_Log.GetEntries().empty());

    AudioController::SetCategoryLevel(Str("voices"), 0.5f);
    // An unknown name reads as 0, which is also a valid level, so only the warning tells them
    // apart. The set and the get warn once each, hence the two counted next.
    EXPECT_EQ(AudioController::GetCategoryLevel(Str("voices")), 0.0f);
    EXPECT_EQ(CountLogged(LogType::Warning, "no category named \"voices\""), 2);
    ASSERT_EQ(AudioController::FindCategoriesEverywhere(Str("music"))->Count(), 2);
    EXPECT_EQ(AudioController::FindCategory(Str("music")).Get(), mainMusic.Get());
}

TEST_F(AudioModelTest, CopiesTakeEveryDefinitionFieldAndOwnTheirVariants)
{
    Ref<AudioVariant> reference = ReferenceVariant("target", 3.0f);
    reference->pan = -0.5f;
    reference->fadeOutLength = 2.0f;
    Ref<AudioVariant> clip = ScriptRuntime::New<AudioVariant>();
    // A clip variant has no use for a reference, so this one is there to be dropped by the copy.
    clip->referencedEntryID = Str("left behind");
    Ref<SoundEntry> original = Entry("step", {reference, clip});
    original->repeatMode = 4;
    original->spatialBlend = 0.75f;
    // The last variant and play time are playing state, not definition. The copy must start at -1
    // for both, as if never played.
    original->lastVariantIndex = 1;
    original->lastPlayTime = 5.0;
    Ref<SoundEntry> copy = ScriptRuntime::New<SoundEntry>(original);
    EXPECT_EQ(copy->entryID->ToUtf8(), "step");
    EXPECT_EQ(copy->repeatMode, 4);
    EXPECT_EQ(copy->spatialBlend, 0.75f);
    EXPECT_EQ(copy->lastVariantIndex, -1);
    EXPECT_EQ(copy->lastPlayTime, -1.0);
    EXPECT_FALSE(copy->get_category());
    ASSERT_EQ(copy->variants->Length(), 2);
    Ref<AudioVariant> copied = (*copy->variants)[0];
    // The variants must be new objects, because each one points back to a single entry; sharing
    // them would leave one of the two entries with variants that name the other as owner.
    EXPECT_NE(copied.Get(), reference.Get());
    EXPECT_EQ(copied->get_entry().Get(), copy.Get());
    EXPECT_EQ(copied->referencedEntryID->ToUtf8(), "target");
    EXPECT_EQ(copied->weight, 3.0f);
    EXPECT_EQ(copied->pan, -0.5f);
    EXPECT_EQ(copied->fadeOutLength, 2.0f);
    EXPECT_FALSE((*copy->variants)[1]->referencedEntryID) << "a clip variant's reference is not copied";
    EXPECT_EQ(copied->ToString()->ToUtf8(), "Entry: target");
    EXPECT_EQ((*copy->variants)[1]->ToString()->ToUtf8(), "Clip: none");
}
} // namespace AudioToolkitTests
