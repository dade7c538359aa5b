// The constraint manager: the dependency order of its groups, the write-back and its change marking,
// the records' values by evaluation mode, and sources that do not resolve.
#include "Modules/Animation/Constraints/AimConstraint.h"
#include "Modules/Animation/Constraints/ConstraintManager.h"
#include "Modules/Animation/Constraints/LookAtConstraint.h"
#include "Modules/Animation/Constraints/ParentConstraint.h"
#include "Modules/Animation/Constraints/PositionConstraint.h"
#include "Modules/Animation/Constraints/RotationConstraint.h"
#include "Modules/Animation/Constraints/ScaleConstraint.h"
#include "Modules/Animation/Tests/ConstraintTestSupport.h"
#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"
#include "Runtime/BaseClasses/Transform/TransformChangeDispatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ConstraintTests
{
// Checks the manager from two sides: what it plans and what it writes. GroupOf and GroupCount
// build the groups without evaluating them, RecordOf shows the values a constraint hands to
// evaluation, and the tests that call Update then read the targets' stored poses. The helpers
// rebuild on each call, so they reflect the scene at that moment. Transforms and constraints
// register with the shared manager as they are created, so the group numbers depend on everything
// alive in the test.
class ConstraintManagerFixture : public ConstraintFixture
{
protected:
    // The group index of each constraint, -1 when it is in none.
    int GroupOf(const ConstraintComponent& constraint)
    {
        dynamic_array<ConstraintGroup> groups(kMemTempAlloc);
        BuildConstraintGroups(GetConstraintManager(), groups);
        for (size_t g = 0; g < groups.size(); ++g)
        {
            for (const ConstraintComponent* member : groups[g].members)
            {
                if (member == &constraint)
                    return static_cast<int>(g);
            }
        }
        // Inactive constraints and those with no source entry end up here.
        return -1;
    }
    size_t GroupCount()
    {
        dynamic_array<ConstraintGroup> groups(kMemTempAlloc);
        BuildConstraintGroups(GetConstraintManager(), groups);
        return groups.size();
    }
    // One source of weight 1 and no offset, so after an Update a root target stands exactly at its
    // source. A null source still adds an entry, which makes the constraint different from one
    // with no sources.
    PositionConstraint& Follow(Transform& target, Transform* source)
    {
        PositionConstraint& c = AddConstraint<PositionConstraint>(target);
        c.AddSource(source, 1.0f);
        return c;
    }
    // The record is a snapshot: setters called later do not show in it, so the tests fetch a new
    // one after each change.
    static ConstraintJobData RecordOf(const ConstraintComponent& c)
    {
        ConstraintJobData record(kMemTempAlloc);
        BuildConstraintJobData(c, record);
        return record;
    }
};

TEST_F(ConstraintManagerFixture, InstallsItsPlayerLoopStep)
{
    // Called for its effect on the step table; the returned manager is not needed here.
    GetConstraintManager();
    EXPECT_EQ(&CallConstraintManagerUpdate, GetPlayerLoopStepTable().callbacks[kPreLateUpdateConstraintManagerUpdate]);
}

TEST_F(ConstraintManagerFixture, OrdersConstraintsAfterThoseThatMoveTheirSources)
{
    Transform& source = MakeTransform("Source");
    Slot(source).position = Vector4f(5, 0, 0, 0);
    // Two constraints of one game object: list order, separate groups.
    Transform& pair = MakeTransform("Pair");
    PositionConstraint& first = Follow(pair, &source);
    RotationConstraint& second = AddConstraint<RotationConstraint>(pair);
    second.AddSource(&source, 1.0f);
    EXPECT_LT(GroupOf(first), GroupOf(second));
    // Removes the pair before the next arrangement, so its constraints cannot shift the group
    // numbers that follow.
    DestroyObjectHighLevel(&pair.GetGameObject());

    // A parent's constraint before its child's.
    Transform& parent = MakeTransform("Parent");
    Transform& child = MakeTransform("Child", &parent);
    // The child's constraint is added first, so plain creation order would put the two the wrong
    // way round. The parent has to come first because its movement changes the space the child's
    // result is converted into.
    PositionConstraint& onChild = Follow(child, &source);
    PositionConstraint& onParent = Follow(parent, &source);
    EXPECT_LT(GroupOf(onParent), GroupOf(onChild));
    DestroyObjectHighLevel(&parent.GetGameObject());

    // B follows the object that A moves: A first, and B reads what A wrote.
    Transform& moved = MakeTransform("Moved");
    Transform& follower = MakeTransform("Follower");
    // Again the dependent constraint is created first, so the order must come from the sources.
    PositionConstraint& b = Follow(follower, &moved);
    PositionConstraint& a = Follow(moved, &source);
    EXPECT_LT(GroupOf(a), GroupOf(b));
    GetConstraintManager().Update();
    // A writes 5 to Moved, and B reads it within the same Update. Evaluated together or in the
    // reverse order, Follower would still be at 0 after this frame.
    EXPECT_EQ(5.0f, Slot(follower).position.x);
}

TEST_F(ConstraintManagerFixture, UnrelatedConstraintsShareOneGroup)
{
    Transform& source = MakeTransform("Source");
    PositionConstraint& a = Follow(MakeTransform("A"), &source);
    PositionConstraint& b = Follow(MakeTransform("B"), &source);
    // Reading the same source creates no dependency; one constraint has to move something that the
    // other reads.
    EXPECT_EQ(1u, GroupCount());
    EXPECT_EQ(0, GroupOf(a));
    EXPECT_EQ(0, GroupOf(b));
}

TEST_F(ConstraintManagerFixture, InactiveAndSourcelessConstraintsAreNeitherEvaluatedNorCounted)
{
    Transform& source = MakeTransform("Source");
    Slot(source).position = Vector4f(5, 0, 0, 0);
    Transform& parent = MakeTransform("Parent");
    Transform& inactive = MakeTransform("Inactive", &parent);
    Transform& sourceless = MakeTransform("Sourceless", &parent);
    PositionConstraint& onParent = Follow(parent, &source);
    PositionConstraint& off = Follow(inactive, &source);
    off.SetConstraintActive(false);
    PositionConstraint& empty = AddConstraint<PositionConstraint>(sourceless);
    // A visible at-rest value: if the constraint were evaluated, the position would become 1
    // instead of staying at 0.
    empty.SetAtRestPosition(Vector3f(1, 1, 1));
    EXPECT_EQ(-1, GroupOf(off));
    EXPECT_EQ(-1, GroupOf(empty));
    // Both skipped constraints sit below a constrained parent, yet they add no further group
    // behind it.
    EXPECT_EQ(1u, GroupCount());
    EXPECT_EQ(0, GroupOf(onParent));
    GetConstraintManager().Update();
    // The parent does move to 5, but these are the children's local positions, which stay at 0 as
    // long as nothing writes to them.
    EXPECT_EQ(0.0f, Slot(inactive).position.x);
    EXPECT_EQ(0.0f, Slot(sourceless).position.x);
}

TEST_F(ConstraintManagerFixture, CyclesEndAndBothConstraintsAreEvaluated)
{
    Transform& x = MakeTransform("X");
    Transform& y = MakeTransform("Y");
    Slot(x).position = Vector4f(1, 0, 0, 0);
    Slot(y).position = Vector4f(2, 0, 0, 0);
    PositionConstraint& a = Follow(x, &y);
    PositionConstraint& b = Follow(y, &x);
    // Each is upstream of the other, so both end with the same order: one group, evaluated together
    // from the values before the frame.
    EXPECT_EQ(0, GroupOf(a));
    EXPECT_EQ(0, GroupOf(b));
    GetConstraintManager().Update();
    // The values swap: x takes the old 2 and y the old 1. Writing the first result before
    // evaluating the second would leave both at 2.
    EXPECT_EQ(2.0f, Slot(x).position.x);
    EXPECT_EQ(1.0f, Slot(y).position.x);
}

TEST_F(ConstraintManagerFixture, AnUnchangedResultMarksAndQueuesNothing)
{
    TransformChangeDispatch& dispatch = *GetTransformChangeDispatch();
    TransformChangeSystemHandle system = dispatch.RegisterSystem("ConstraintWatch", TransformChangeKind::kPositionChanged);
    Transform& source = MakeTransform("Source");
    Slot(source).position = Vector4f(3, 0, 0, 0);
    Transform& target = MakeTransform("Target");
    Follow(target, &source);
    const TransformAccess access = target.GetTransformAccess();
    // Changes are recorded per system and transform, so without this interest the first Update
    // would set no bit and the check after it would fail.
    dispatch.SetSystemInterested(*access.hierarchy, access.index, system, true);
    // The system handle is the position of its bit in the 64-bit change word.
    const uint64_t bit = uint64_t(1) << system;

    GetConstraintManager().Update();
    // Proves that a real move from 0 to 3 does mark the transform, without which the silent second
    // Update would mean nothing.
    EXPECT_NE(0u, access.hierarchy->changedBits[access.index] & bit);

    // Clears by hand what the first Update left: the transform's bits, the hierarchy's summary and
    // its place in the pending queue. Any of these left over would look like a mark made by the
    // second Update.
    access.hierarchy->changedBits[access.index] = 0;
    access.hierarchy->anyChanged = 0;
    dispatch.RemoveHierarchy(*access.hierarchy);
    // A baseline is compared rather than zero, since other hierarchies may be pending for reasons
    // of their own.
    const size_t pending = dispatch.GetPendingHierarchyCount();
    // The source has not moved, so the result is 3 again and equals the stored position; the
    // write-back has to notice this and leave the marks alone.
    GetConstraintManager().Update();
    EXPECT_EQ(0u, access.hierarchy->changedBits[access.index]);
    EXPECT_EQ(0u, access.hierarchy->anyChanged);
    EXPECT_EQ(pending, dispatch.GetPendingHierarchyCount());
    // The dispatch is shared and outlives the test, so the registration has to be given back.
    dispatch.UnregisterSystem(system);
}

TEST_F(ConstraintManagerFixture, AZeroLengthRotationIsWrittenAsTheIdentity)
{
    Transform& target = MakeTransform("Target");
    // Starts from another rotation, so that reading the identity afterwards proves a write took
    // place.
    SetRotation(target, Quaternion(0.3f, 0.1f, 0.2f, 0.9f));
    ConstraintJobData record(kMemTempAlloc);
    record.target = target.GetTransformAccess();
    ConstraintLocalResult result;
    // A zero quaternion cannot be normalised: dividing by its length would store NaN, which would
    // then reach the transform's children.
    result.rotation = {0, 0, 0, 0};
    WriteBackConstraintResult(record, result, ConstraintResultFlag::kRotation);
    const Quaternionf& q = Slot(target).rotation;
    EXPECT_EQ(0.0f, q.x);
    EXPECT_EQ(0.0f, q.y);
    EXPECT_EQ(0.0f, q.z);
    EXPECT_EQ(1.0f, q.w);
}

TEST_F(ConstraintManagerFixture, RecordsFollowTheEvaluationMode)
{
    Transform& source = MakeTransform("Source");
    Transform& target = MakeTransform("Target");
    AimConstraint& aim = AddConstraint<AimConstraint>(target);
    LookAtConstraint& lookAt = AddConstraint<LookAtConstraint>(target);
    PositionConstraint& position = AddConstraint<PositionConstraint>(target);
    ScaleConstraint& scale = AddConstraint<ScaleConstraint>(target);
    ParentConstraint& parent = AddConstraint<ParentConstraint>(target);
    RotationConstraint& rotation = AddConstraint<RotationConstraint>(target);
    ConstraintComponent* all[] = {&aim, &lookAt, &position, &scale, &parent, &rotation};
    for (ConstraintComponent* c : all)
    {
        c->AddSource(&source, 1.0f);
        c->SetWeight(1.5f);
    }
    // 1.5 is clamped to 1 for the aim kind, while the look-at kind passes its weight through.
    EXPECT_EQ(1.0f, RecordOf(aim).weight);
    EXPECT_EQ(1.5f, RecordOf(lookAt).weight);

    // The values set from here on differ from the neutral ones, so a mode that should ignore them
    // cannot pass by accident.
    position.SetAtRestPosition(Vector3f(1, 2, 3));
    position.SetPositionOffset(Vector3f(4, 5, 6));
    position.SetAffectAxes(2);
    scale.SetScaleOffset(Vector3f(2, 2, 2));
    scale.SetAffectAxes(1);
    // 9 is bit 0 plus bit 3: translation x and rotation x.
    parent.SetAffectAxes(9);
    parent.GetSourcePositionOffsets().push_back(Vector3f(1, 0, 0));
    aim.SetRotationOffset(Vector3f(10, 0, 0));
    aim.SetAffectAxes(4);
    rotation.SetAtRestRotation(Vector3f(0, 30, 0));
    lookAt.SetWeight(0.25f);
    for (ConstraintComponent* c : all)
        c->SetEvaluationMode(static_cast<int32_t>(ConstraintEvaluationMode::kFullNeutral));
    for (ConstraintComponent* c : all)
    {
        SCOPED_TRACE(c->GetTypeRecord()->name);
        const ConstraintJobData r = RecordOf(*c);
        EXPECT_EQ(c == &lookAt ? 0.25f : 1.0f, r.weight);
        // The mask sits in a different field for each kind. The parent kind has two, joined here
        // as in its authored form: 7 | (7 << 3) = 63. A look-at record counts as an aim record and
        // so falls through to the rotation mask.
        const int32_t axes = r.kind == ConstraintKind::kPosition   ? r.translationAxes
                             : r.kind == ConstraintKind::kScale    ? r.scaleAxes
                             : r.kind == ConstraintKind::kParent ? (r.translationAxes | (r.rotationAxes << 3))
                                                                 : r.rotationAxes;
        EXPECT_EQ(r.kind == ConstraintKind::kParent ? 63 : 7, axes);
        EXPECT_TRUE(r.translationOffset == Vector3f(0, 0, 0) && r.rotationOffset == Vector3f(0, 0, 0));
        EXPECT_TRUE(r.atRestTranslation == Vector3f(0, 0, 0) && r.atRestRotation == Vector3f(0, 0, 0));
        if (r.kind == ConstraintKind::kScale)
        {
            // Scale values are factors, so neutral is 1, not 0.
            EXPECT_TRUE(r.scaleOffset == Vector3f(1, 1, 1) && r.atRestScale == Vector3f(1, 1, 1));
        }
        // Kinds without per-source offsets still get one zero entry for each source, which keeps
        // the record's arrays parallel. The assertion guards the index on the next line.
        ASSERT_EQ(1u, r.sourceTranslationOffsets.size());
        EXPECT_TRUE(r.sourceTranslationOffsets[0] == Vector3f(0, 0, 0));
    }

    // Authored (mode 0): the values as they are, the parent's masks split into bits 0-2 and 3-5.
    for (ConstraintComponent* c : all)
        c->SetEvaluationMode(static_cast<int32_t>(ConstraintEvaluationMode::kAuthored));
    const ConstraintJobData p = RecordOf(position);
    EXPECT_TRUE(p.atRestTranslation == Vector3f(1, 2, 3) && p.translationOffset == Vector3f(4, 5, 6));
    EXPECT_EQ(2, p.translationAxes);
    // The authored weight of 1.5 is still clamped in this mode.
    EXPECT_EQ(1.0f, p.weight);
    const ConstraintJobData pr = RecordOf(parent);
    // The stored 9 splits into 9 & 7 = 1 for translation and 9 >> 3 = 1 for rotation.
    EXPECT_EQ(1, pr.translationAxes);
    EXPECT_EQ(1, pr.rotationAxes);
    EXPECT_TRUE(pr.sourceTranslationOffsets[0] == Vector3f(1, 0, 0));
    // Authored settings not applied: neutral offsets and all axes, the at-rest values kept.
    position.SetUsesAuthoredSettings(false);
    const ConstraintJobData unapplied = RecordOf(position);
    EXPECT_TRUE(unapplied.atRestTranslation == Vector3f(1, 2, 3) && unapplied.translationOffset == Vector3f(0, 0, 0));
    EXPECT_EQ(7, unapplied.translationAxes);
    // Offsets only (mode 3).
    aim.SetEvaluationMode(static_cast<int32_t>(ConstraintEvaluationMode::kOffsetsOnly));
    const ConstraintJobData offsets = RecordOf(aim);
    EXPECT_TRUE(offsets.rotationOffset == Vector3f(10, 0, 0));
    // The authored mask was 4. This mode keeps the offset of 10 but opens all three axes.
    EXPECT_EQ(7, offsets.rotationAxes);
    const ConstraintJobData look = RecordOf(lookAt);
    // Look-at has no evaluation of its own: it becomes an aim record with the fixed aim vector +z
    // and scene up.
    EXPECT_EQ(ConstraintKind::kAim, look.kind);
    EXPECT_EQ(0.0f, look.aimVector.x);
    EXPECT_EQ(1.0f, look.aimVector.z);
    EXPECT_EQ(static_cast<int32_t>(ConstraintWorldUpMode::kSceneUp), look.worldUpMode);
}

TEST_F(ConstraintManagerFixture, SourcesThatDoNotResolveAreSkipped)
{
    Transform& target = MakeTransform("Target");
    PositionConstraint& c = Follow(target, nullptr);
    c.SetAtRestPosition(Vector3f(1, 2, 3));
    // The entry exists but resolves to nothing, so the record has no sources. The constraint is
    // evaluated all the same and writes its at-rest position, unlike one with an empty source
    // list.
    EXPECT_TRUE(RecordOf(c).sources.empty());
    GetConstraintManager().Update();
    EXPECT_EQ(1.0f, Slot(target).position.x);
    EXPECT_EQ(3.0f, Slot(target).position.z);

    // A source destroyed between frames resolves to nothing.
    Transform& source = MakeTransform("Source");
    Slot(source).position = Vector4f(7, 0, 0, 0);
    // Replaces the entry in place, so the constraint keeps a single source.
    c.GetSources()[0].sourceTransform = PPtr<Transform>(&source);
    GetConstraintManager().Update();
    EXPECT_EQ(7.0f, Slot(target).position.x);
    DestroyObjectHighLevel(&source.GetGameObject());
    GetConstraintManager().Update();
    // With its source gone the target returns to the at-rest 1 instead of holding the last 7.
    EXPECT_EQ(1.0f, Slot(target).position.x);

    // The parent kind keeps each kept source with its own offsets.
    Transform& kept = MakeTransform("Kept");
    ParentConstraint& parent = AddConstraint<ParentConstraint>(MakeTransform("Child"));
    // The null entry comes first on purpose: the kept source has index 1 in the component but
    // index 0 in the record. Offsets matched by record index would wrongly give it (9, 9, 9).
    parent.AddSource(nullptr, 1.0f);
    parent.AddSource(&kept, 1.0f);
    parent.GetSourcePositionOffsets().push_back(Vector3f(9, 9, 9));
    parent.GetSourcePositionOffsets().push_back(Vector3f(1, 0, 0));
    const ConstraintJobData r = RecordOf(parent);
    ASSERT_EQ(1u, r.sources.size());
    EXPECT_TRUE(r.sourceTranslationOffsets[0] == Vector3f(1, 0, 0));
}
// The stored form holds the values the manager reads, under their field names.
TEST_F(ConstraintManagerFixture, TheStoredFormNamesTheValuesTheManagerReads)
{
    // Gives the aim constraint values other than the neutral ones before its stored form is
    // generated.
    Transform& source = MakeTransform("Source");
    Transform& up = MakeTransform("Up");
    AimConstraint& aim = AddConstraint<AimConstraint>(MakeTransform("Target"));
    aim.AddSource(&source, 0.25f);
    aim.SetWeight(0.5f);
    aim.SetConstraintActive(false);
    aim.SetEvaluationMode(3);
    aim.SetAtRestRotation(Vector3f(1, 2, 3));
    aim.SetRotationOffset(Vector3f(4, 5, 6));
    aim.SetAimVector(Vector3f(1, 0, 0));
    aim.SetWorldUpObject(&up);
    aim.SetWorldUpMode(2);
    aim.SetAffectAxes(5);
    TypeTree tree;
    GenerateObjectTree(aim, tree);
    std::vector<std::string> names;
    // Walks the top level only, so the fields nested inside m_Sources or a vector do not appear
    // among the names.
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        names.push_back(child.Name());
    // The order counts as well as the spelling: moving or renaming one of these thirteen stored
    // fields fails the comparison.
    const std::vector<std::string> ours{"m_Weight",         "m_Active",         "m_ApplyAuthoredSettings",
                                        "m_EvaluationMode", "m_Sources",        "m_AtRestRotation",
                                        "m_RotationOffset", "m_AimVector",      "m_UpVector",
                                        "m_WorldUpVector",  "m_WorldUpObject",  "m_WorldUpMode",
                                        "m_AffectAxes"};
    // Guards the subtraction below, which would step before the start of a shorter list.
    ASSERT_GE(names.size(), ours.size());
    // Compares just the tail. Fields stored by the base classes come first, and they may change
    // without affecting this test.
    EXPECT_EQ(ours, std::vector<std::string>(names.end() - ours.size(), names.end()));
}
} // namespace ConstraintTests
