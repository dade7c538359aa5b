// Sources in space over the stepped kit: distance attenuation by rolloff mode, the spatial blend,
// spread and reverb send curves, doppler from a body's or the positions' velocity, the velocity
// update modes, the listener's updates and pause, the ambisonic record, the manager's spatial arrays
// against each source measured alone, a destroyed source's row given back on the main thread, settled
// sources against sources updated every frame, and what
// the mix then holds
// (a quarter of the amplitude at four times the distance, energy moving from the left channel to
// the right as a source passes).
#include "Modules/Audio/Tests/AudioSourceTestSupport.h"
#include "Runtime/BaseClasses/Tests/AbsentPhysicsModule.h"
#include "Runtime/BaseClasses/BatchDeleteObjects.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"

#include <bit>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

namespace AudioTests
{
// Outside the unnamed namespace: the fixture below, which every test derives from, holds one.
class FakePhysics final : public AbsentPhysicsModule
{
public:
    // Counts each call before looking at the body, so even a read that ends in the zero vector is
    // seen. A null body, or a component that is not a Rigidbody, gives zero velocity instead of a
    // failure.
    Vector3f GetRigidbodyVelocity(const Quarn::Component* body) override
    {
        ++m_VelocityReads;
        const Rigidbody* rigidbody = DynamicObjectCast<Rigidbody>(body);
        return rigidbody != nullptr ? rigidbody->m_Velocity : Vector3f(0, 0, 0);
    }
    // Starts at 0 for each test, since googletest builds a new fixture object per test. A count of
    // 0 therefore proves that no velocity was asked for since that test began.
    int m_VelocityReads = 0;
};

namespace
{
// Reads the send back from the kit channel, not from the source's cache, so a test can tell a
// level that was computed from one that was really set. The kit channel must exist: the pointer is
// used unchecked.
int32_t RoomLevel(SoundChannelInstance& channel)
{
    AudioKit::ReverbChannelProperties props;
    EXPECT_EQ(channel.GetFMODChannel()->getReverbProperties(&props), AudioKit::kResultOk);
    return props.room;
}

float RootMeanSquare(const std::vector<float>& samples, size_t begin, size_t end)
{
    double sum = 0;
    for (size_t i = begin; i < end; ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    return end > begin ? static_cast<float>(std::sqrt(sum / static_cast<double>(end - begin))) : 0.0f;
}
} // namespace

// Adds to the source fixture what velocities depend on: a time manager with a reset clock and a
// physics module whose answers the test controls. PlayAt and AddBody build the usual subject, and
// StartHearing prepares the tests that measure the mixed output.
class AudioSpatialTest : public AudioSourceTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, then the clock is reset before it is published in the
        // context, so whoever looks it up there finds a started time manager.
        AudioSourceTest::SetUp();
        m_Time = Object::Produce<TimeManager>();
        m_Time->Reset();
        m_Time->ResetTime(true);
        SetManagerInContext(kTimeManagerSlot, m_Time);
        SetPhysicsModule(&m_Physics);
    }
    void TearDown() override
    {
        // The reverse order matters: what the base fixture tears down can still reach the time
        // manager and physics. The context slot is then cleared before the time manager is
        // destroyed, so the slot never points at a dead object.
        AudioSourceTest::TearDown();
        SetPhysicsModule(nullptr);
        SetManagerInContext(kTimeManagerSlot, nullptr);
        DestroySingleObject(m_Time);
    }
    // A playing 3D source at the position, looping its clip.
    AudioSource& PlayAt(const Vector3f& position, AudioClip* clip = nullptr)
    {
        // Without a clip the source plays one made from bank A. The position is set before
        // activation, and loop and blend before Play, because Play itself runs an update that
        // caches settings. A test that changes a setting afterwards sees it only from a later
        // update.
        AudioSource& source = MakeSource(clip != nullptr ? clip : &MakeClip(BankA()), false, false);
        source.GetGameObject().QueryTransform()->SetPosition(position);
        source.GetGameObject().Activate();
        source.SetLoop(true);
        source.SetSpatialBlend(1);
        source.Play();
        return source;
    }
    Rigidbody& AddBody(GameObject& gameObject)
    {
        // The cast relies on AddComponent returning a component of exactly the type asked for. The
        // velocity is a plain member, so callers write it straight into the returned body.
        return *static_cast<Rigidbody*>(AddComponent(gameObject, Rigidbody::GetTypeStatic()));
    }

    // A listener at the origin, a looping clip of a constant level and the master's capture.
    AudioClip& StartHearing()
    {
        // A constant level makes the loudness independent of which part of the loop a measurement
        // catches. 16384 of 32768 is half of full scale, and the clip spans eight mixer blocks.
        const std::vector<int16_t> level(static_cast<size_t>(m_Block) * 8, 16384);
        AudioClip& clip = MakePCMClip("level.resource", level);
        CaptureMasterInto(m_Capture);
        MakeListener();
        return clip;
    }

    // Made in SetUp and destroyed in TearDown by this fixture, so tests may step it but must not
    // destroy it.
    TimeManager* m_Time = nullptr;
    // Filled in only by the settled sources test, whose change rows are built before the listener
    // they move exists. It stays null in the other tests.
    AudioListener* m_Listener = nullptr;
    FakePhysics m_Physics;
    MasterCapture m_Capture;
};

// ---- rolloff ----

TEST_F(AudioSpatialTest, RolloffFollowsItsModeDistancesAndScale)
{
    // No clip and no playing are needed, because the rolloff is evaluated directly for a given
    // distance.
    AudioSource& source = MakeSource(nullptr);
    AnimationCurve& custom = source.GetRolloffCustomCurve();
    // The default keys are dropped so that only the three below shape the curve. Their times are
    // distance divided by the maximum: at 150 with a maximum of 100 the curve is read at 1.5,
    // between the last two keys.
    custom.RemoveKeys(0, custom.GetKeyCount());
    custom.AddKey(AnimationCurve::Key(0.0f, 1.0f));
    custom.AddKey(AnimationCurve::Key(1.0f, 0.6f));
    custom.AddKey(AnimationCurve::Key(2.0f, 0.2f));
    struct Row
    {
        AudioRolloffMode mode;
        float minDistance, maxDistance, scale, distance, attenuation;
    };
    // Logarithmic rows follow min / (min + scale * (distance - min)): at distance 4 with scale 2
    // that is 1 / (1 + 2 * 3) = 1/7, and below the minimum it stays 1. Linear rows follow (max -
    // distance) / (max - min): (11 - 6) / 10 = 0.5, and 0 beyond the maximum. Equal distances, a
    // custom curve with a maximum of 0 and an unknown mode all give full level instead of a
    // division by zero.
    const Row rows[] = {
        {AudioRolloffMode::Logarithmic, 1, 500, 1, 0.5f, 1.0f},
        {AudioRolloffMode::Logarithmic, 1, 500, 1, 4, 0.25f},
        {AudioRolloffMode::Logarithmic, 1, 500, 2, 4, 1.0f / 7.0f},
        {AudioRolloffMode::Logarithmic, 1, 500, 2, 0.5f, 1.0f},
        {AudioRolloffMode::Linear, 1, 1, 1, 0, 1.0f},
        {AudioRolloffMode::Linear, 1, 1, 1, 300, 1.0f},
        {AudioRolloffMode::Linear, 1, 11, 1, 6, 0.5f},
        {AudioRolloffMode::Linear, 1, 11, 1, 20, 0.0f},
        {AudioRolloffMode::Custom, 0, 0, 1, 50, 1.0f},
        {AudioRolloffMode::Custom, 1, 100, 1, 150, custom.Evaluate(1.5f)},
        {static_cast<AudioRolloffMode>(7), 1, 100, 1, 150, 1.0f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << static_cast<int>(row.mode) << " min " << row.minDistance << " max "
                                        << row.maxDistance << " scale " << row.scale << " at " << row.distance);
        // The maximum is set on both sides of the minimum, so the row's pair holds even where a
        // setter limits one distance by the other. The rows reuse one source, and the distances of
        // the previous row would otherwise still count.
        source.SetMaxDistance(row.maxDistance);
        source.SetMinDistance(row.minDistance);
        source.SetMaxDistance(row.maxDistance);
        source.SetRolloffMode(static_cast<int32_t>(row.mode));
        // The scale belongs to the manager and not to the source, so each row has to set it, even
        // when it is 1.
        m_Manager->SetRolloffScale(row.scale);
        EXPECT_NEAR(source.EvaluateRolloff(row.distance), row.attenuation, 1e-6f);
    }
    // Guards the custom row: if the curve were held at its last key, 0.2, that row would match
    // without showing any interpolation.
    EXPECT_GT(custom.Evaluate(1.5f), 0.2f) << "the curve is read between its keys";
}

TEST_F(AudioSpatialTest, WithoutAListenerTheDistanceIsZeroAndCurvesAreReadAtZero)
{
    AudioSource& source = PlayAt(Vector3f(0, 0, 40));
    AnimationCurve& blend = source.GetPanLevelCustomCurve();
    // Two keys replace the single default one, because a curve with one key is taken as a constant
    // and would not show where it is read.
    blend.m_Curve.clear();
    blend.AddKey(AnimationCurve::Key(0.0f, 0.3f));
    blend.AddKey(AnimationCurve::Key(1.0f, 0.9f));
    Frame();
    // A reference into the source, so the checks after the second Frame read the new values
    // through the same name.
    const AudioSource::ParameterCache& cache = source.GetParameterCache();
    EXPECT_EQ(cache.distance, 0.0f);
    // Without a listener the source counts as straight ahead at unit length, which gives later
    // steps a usable direction although the distance is 0.
    EXPECT_EQ(cache.relativePosition, Vector3f(0, 0, 1));
    EXPECT_FLOAT_EQ(cache.attenuation, 1.0f) << "logarithmic rolloff at distance 0";
    EXPECT_FLOAT_EQ(cache.panLevel, blend.Evaluate(0.0f));
    // Element 14 is the z translation of the matrix. It equals the source's 40, so the listener's
    // matrix is a copy of the source's and not the identity.
    EXPECT_EQ(cache.listenerMatrix.m_Data[14], cache.sourceMatrix.m_Data[14]) << "the source's own matrix";
    EXPECT_FLOAT_EQ(cache.sourceMatrix.m_Data[14], 40.0f);
    EXPECT_EQ(cache.outputChannels, 2);

    MakeListener();
    Frame();
    EXPECT_FLOAT_EQ(cache.distance, 40.0f);
    // The maximum distance is still its default of 500, so the curve is read at 40 / 500 = 0.08.
    // The attenuation below is 1/40 because the default minimum distance is 1.
    EXPECT_FLOAT_EQ(cache.panLevel, blend.Evaluate(40.0f / 500.0f)) << "a two-key curve is read at distance / max";
    EXPECT_FLOAT_EQ(cache.attenuation, 1.0f / 40.0f);
}

// ---- curves and sends ----

TEST_F(AudioSpatialTest, OneKeyCurvesHoldAndTheReverbSendFollowsTheZoneMix)
{
    MakeListener();
    AudioSource& source = PlayAt(Vector3f(0, 0, 50));
    source.SetMaxDistance(100);
    source.SetSpatialBlend(0.7f);
    // 400 is out of range and is held at 360 by the setter, before any update runs.
    source.SetSpread(400);
    EXPECT_FLOAT_EQ(source.GetSpread(), 360.0f);
    Frame();
    const AudioSource::ParameterCache& cache = source.GetParameterCache();
    EXPECT_FLOAT_EQ(cache.panLevel, 0.7f);
    EXPECT_FLOAT_EQ(cache.spread, 360.0f);
    // The move takes the normalized distance from 50 / 100 = 0.5 to 90 / 100 = 0.9. An evaluated
    // curve could change there, while the constant must stay 0.7.
    source.GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 0, 90));
    Frame();
    EXPECT_FLOAT_EQ(cache.panLevel, 0.7f) << "a one-key curve is not evaluated";

    struct Row
    {
        float mix;
        bool bypass;
        int32_t room;
    };
    // Room levels are in hundredths of a decibel. A mix of 0.5 gives 2000 * log10(0.5) = -602.06,
    // cut to -602, a mix of 1 gives 0, and a mix of 0 is held at the floor of -10000 because its
    // logarithm has no finite value. The top mix of 1.1 gives +1000, and bypassing overrides even
    // that with the floor.
    const Row rows[] = {{1.1f, false, 1000}, {0.5f, false, -602}, {0.0f, false, -10000}, {1.0f, false, 0},
                        {1.1f, true, -10000}};
    SoundChannelInstance* channel = source.GetMainChannel().Get();
    ASSERT_NE(channel, nullptr);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "mix " << row.mix << " bypass " << row.bypass);
        source.SetReverbZoneMix(row.mix);
        source.SetBypassReverbZones(row.bypass);
        // The setters alone are not checked: the update in this frame computes the send and passes
        // it to the kit.
        Frame();
        EXPECT_EQ(cache.reverbRoomLevel, row.room);
        EXPECT_EQ(RoomLevel(*channel), row.room);
        EXPECT_FLOAT_EQ(cache.reverbZoneMix, row.bypass ? 0.0f : row.mix);
    }
    // The first call discards what was recorded so far, so the second one holds only the calls of
    // a single frame in which nothing changed.
    TakeCalls();
    Frame();
    EXPECT_TRUE(CallsStartingWith(TakeCalls(), "setReverbProperties").empty()) << "an unchanged send is not set again";
    EXPECT_EQ(RoomLevel(*channel), -10000);
}

// ---- doppler and velocity ----

TEST_F(AudioSpatialTest, ASourceWithoutSpatialBlendHasNoDopplerAndLosesItsAttenuationFromTheSecondApplication)
{
    MakeListener();
    AudioSource& source = MakeSource(&MakeClip(BankA()), false, false);
    source.GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 0, 4));
    source.GetGameObject().Activate();
    source.SetSpatialBlend(0);
    // Moving away at 50 would lower the pitch of a source with spatial blend, so the pitch of 1
    // below comes from the blend of 0 and not from a lack of motion.
    AddBody(source.GetGameObject()).m_Velocity = Vector3f(0, 0, 50);
    source.Play();
    SoundChannelInstance* channel = source.GetMainChannel().Get();
    ASSERT_NE(channel, nullptr);
    // At distance 4 the rolloff is 1/4. The play applies it in full because the channel's own
    // spatial level still has its starting value; the blend of 0 takes effect from the next
    // application, which then yields 1.
    EXPECT_FLOAT_EQ(channel->m_AttenuationVolume, 0.25f) << "a new channel's spatial level is 1";
    // This frame finds the body and turns the velocity mode to fixed, so the following FixedUpdate
    // is the one that updates the channel. The fixed clock is stepped first, as the manager
    // measures against it.
    Frame();
    m_Time->StepFixedTime();
    m_Manager->FixedUpdate();
    EXPECT_FLOAT_EQ(channel->m_AttenuationVolume, 1.0f);
    EXPECT_FLOAT_EQ(source.GetParameterCache().dopplerPitch, 1.0f);
    EXPECT_FLOAT_EQ(channel->m_DopplerPitch, 1.0f);
}

TEST_F(AudioSpatialTest, ApproachingAndRecedingSourcesTakeTheDopplerPitchOfTheirRadialSpeed)
{
    MakeListener();
    struct Row
    {
        float speed; // along the line from the listener: positive recedes
        float factor;
        float level;
        float blend;
    };
    // Worked pitches: speed 10 gives 330 / 340 = 0.971 and -10 gives 350 / 340 = 1.029. Factor 2
    // with level 0.5 cancels out, so speed 40 gives 300 / 340 = 0.882 again. Speed -40 at blend
    // 0.5 gives halfway between 1 and 1.118, or 1.059. Speed 400 would go negative and tests the
    // lower limit.
    const Row rows[] = {{10, 1, 1, 1}, {-10, 1, 1, 1}, {40, 1, 1, 1}, {-40, 1, 1, 1},
                        {40, 2, 0.5f, 1}, {-40, 1, 1, 0.5f}, {400, 1, 1, 1}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "speed " << row.speed << " factor " << row.factor << " level "
                                        << row.level << " blend " << row.blend);
        // The factor is shared by the whole manager, so it is set before the row's source is made
        // and its play runs an update.
        m_Manager->SetDopplerFactor(row.factor);
        // The position is 5 units from the listener, which is why dividing the speed by 5 below
        // gives a velocity of that length: for speed 40 the body moves by (0, 24, 32).
        AudioSource& source = PlayAt(Vector3f(0, 3, 4));
        EXPECT_FLOAT_EQ(source.GetParameterCache().dopplerPitch, 1.0f) << "a new source has no doppler level yet";
        source.SetSpatialBlend(row.blend);
        source.SetDopplerLevel(row.level);
        // Along the line from the listener, so the radial speed is the speed.
        AddBody(source.GetGameObject()).m_Velocity = Vector3f(0, 3, 4) * (row.speed / 5.0f);
        const auto fixedStep = [&] {
            m_Time->StepFixedTime();
            m_Manager->FixedUpdate();
        };
        Frame(); // resolves the body's fixed mode and leaves the channels to the fixed step
        EXPECT_EQ(source.GetVelocityUpdateMode(), 1);
        // Mirrors the expected calculation: the shift is scaled by factor and level, limited to a
        // tiny positive pitch so it never reaches zero or below, then mixed with the unshifted
        // pitch 1 by the spatial blend.
        const auto pitch = [&](float level) {
            const float p = std::max((340.0f - row.factor * level * row.speed) / 340.0f, 0.000001f);
            return (1.0f - row.blend) + row.blend * p;
        };
        // The first step still uses the level cached by the play, 1, because the new level is
        // cached only after the pitch is computed. Only the row with level 0.5 can tell the two
        // steps apart: 260 / 340 = 0.765 first, then 300 / 340 = 0.882.
        fixedStep();
        EXPECT_NEAR(source.GetParameterCache().dopplerPitch, pitch(1.0f), 1e-6f)
            << "the doppler level the play's update cached";
        fixedStep();
        const float expected = pitch(row.level);
        EXPECT_NEAR(source.GetParameterCache().dopplerPitch, expected, 1e-6f);
        EXPECT_NEAR(source.GetMainChannel()->m_DopplerPitch, expected, 1e-6f);
        // Compares two truths, so it checks both directions at once: a positive speed must lower
        // the pitch and a negative one must not.
        EXPECT_EQ(row.speed > 0, expected < 1.0f) << "receding lowers the pitch";
        // The source object outlives its row, so it is stopped to leave only the next row's source
        // playing.
        source.Stop(true);
    }
}

TEST_F(AudioSpatialTest, AParentsBodyMakesTheModeFixedButOnlyTheSourcesOwnBodyGivesTheVelocity)
{
    MakeListener();
    GameObject& parent = MakeObject("Parent", nullptr);
    parent.Activate();
    Rigidbody& parentBody = AddBody(parent);
    // The velocity points along x while the source below is moved along z, so reading the wrong
    // body would show up at once.
    parentBody.m_Velocity = Vector3f(7, 0, 0);
    AudioSource& source = MakeSource(&MakeClip(BankA()), false, false);
    Transform& transform = *source.GetGameObject().QueryTransform();
    transform.SetParent(parent.QueryTransform());
    transform.SetPosition(Vector3f(0, 0, 2));
    source.GetGameObject().Activate();
    source.Play();
    // The mode is still automatic after the play and is resolved only by the first frame's update.
    EXPECT_EQ(source.GetVelocityUpdateMode(), 0);
    Frame();
    EXPECT_EQ(source.GetVelocityUpdateMode(), 1) << "an ancestor's body resolves the automatic mode to fixed";

    // With an inverse delta of 0 the expected velocity would be 0 as well, and the check below
    // could pass without any velocity being measured.
    const float invDelta = m_Time->GetInvDeltaTime();
    ASSERT_GT(invDelta, 0.0f);
    // Copied by value, because the cache is overwritten by the update below.
    const Vector3f before = source.GetParameterCache().position;
    // Velocity is the change of position times the inverse delta: with a delta of 0.02, for
    // example, moving 0.5 would give 25 along z.
    transform.SetPosition(before + Vector3f(0, 0, 0.5f));
    m_Manager->FixedUpdate();
    EXPECT_NEAR(source.GetParameterCache().velocity.z, 0.5f * m_Time->GetInvDeltaTime(), 1e-3f)
        << "from the positions, not the parent's body";
    // Zero reads shows more than a correct velocity: the parent's body selects the mode but is
    // never asked for its motion.
    EXPECT_EQ(m_Physics.m_VelocityReads, 0);

    // The source does not move before the next step, so its positions alone would give zero.
    // Getting exactly (0, -3, 0) shows that its own body now takes precedence.
    AddBody(source.GetGameObject()).m_Velocity = Vector3f(0, -3, 0);
    m_Manager->FixedUpdate();
    EXPECT_EQ(source.GetParameterCache().velocity, Vector3f(0, -3, 0));
    EXPECT_GT(m_Physics.m_VelocityReads, 0);

    // A listener under a body updates in the fixed step only.
    GameObject& listenerObject = MakeObject("Listener", "AudioListener");
    listenerObject.QueryTransform()->SetParent(parent.QueryTransform());
    listenerObject.Activate();
    AudioListener& listener = *listenerObject.QueryComponent<AudioListener>();
    // The listener is moved after it was activated, so only a later update can store the new
    // position. That makes the skipped frame update visible as the old origin.
    listenerObject.QueryTransform()->SetPosition(Vector3f(5, 0, 0));
    Frame();
    EXPECT_EQ(listener.GetVelocityUpdateMode(), 1);
    EXPECT_EQ(listener.GetStoredPosition(), Vector3f(0, 0, 0)) << "the frame update skips a fixed listener";
    m_Manager->FixedUpdate();
    EXPECT_EQ(listener.GetStoredPosition(), Vector3f(5, 0, 0));
}

// ---- the sources' spatial arrays ----

namespace
{
// A scene of three playing sources (two roots, one under a parent) around a listener.
struct SpatialScene
{
    AudioListener* listener = nullptr;
    GameObject* parent = nullptr;
    GameObject* otherParent = nullptr;
    // Changes may add or remove entries. The list must hold live sources only, since the frame
    // loop dereferences every entry after the change.
    std::vector<AudioSource*> sources;
};

// The bits of what a frame left in each source's cache and main channel.
void AppendBits(std::vector<uint32_t>& bits, float value)
{
    // Comparing bits is stricter than comparing floats: 0 and -0 differ, and a NaN matches the
    // same NaN. The two ways of measuring must therefore agree exactly, without a tolerance.
    bits.push_back(std::bit_cast<uint32_t>(value));
}

void AppendBits(std::vector<uint32_t>& bits, const Vector3f& value)
{
    AppendBits(bits, value.x);
    AppendBits(bits, value.y);
    AppendBits(bits, value.z);
}
} // namespace

// Each change made between frames, once with the sources measured in the manager's arrays and once
// each alone: every source's cache and channel hold the same bits, and the arrays were what the
// sources read (a row taken for every playing source in the frames after a source's first one).
TEST_F(AudioSpatialTest, TheSpatialArraysFollowEachChangeAndMeasureTheBitsEachSourceAloneMeasures)
{
    struct Row
    {
        const char* change;
        std::function<void(SpatialScene&)> apply;
        size_t playing; // sources playing after the change
    };
    const auto transformOf = [](AudioSource& source) { return source.GetGameObject().QueryTransform(); };
    // Each change runs twice, once per way of measuring and on a newly built scene, so it must do
    // the same thing both times and reach its objects through the scene it is given.
    const Row rows[] = {
        {"nothing changes", [](SpatialScene&) {}, 3},
        {"a source moved",
         [&](SpatialScene& scene) { transformOf(*scene.sources[0])->SetPosition(Vector3f(3, 1, -2)); }, 3},
        {"a source's parent moved",
         [](SpatialScene& scene) { scene.parent->QueryTransform()->SetPosition(Vector3f(-4, 2, 1)); }, 3},
        {"a source's parent turned",
         [](SpatialScene& scene)
         { scene.parent->QueryTransform()->SetRotation(Quaternionf(0.0f, 0.38268343f, 0.0f, 0.92387953f)); },
         3},
        {"a root source became a child",
         [&](SpatialScene& scene)
         {
             // Keeping the local values makes the source jump: its (-2, 0, 6) now counts from the
             // parent at (0, -2, 3), which puts it at (-2, -2, 9). A row that missed the new
             // parent would keep the old position.
             transformOf(*scene.sources[1])
                 ->SetParent(scene.otherParent->QueryTransform(), Transform::SetParentMode::LocalValuesStay);
         },
         3},
        {"a source's distances changed",
         [](SpatialScene& scene)
         {
             // The source is about 5.1 from the listener, beyond the new minimum of 4.5, so its
             // logarithmic attenuation becomes 4.5 / 5.1, about 0.88. The change is therefore
             // visible in the measured bits.
             scene.sources[0]->SetMaxDistance(9.0f);
             scene.sources[0]->SetMinDistance(4.5f);
         },
         3},
        {"a source's rolloff became linear",
         [](SpatialScene& scene) { scene.sources[2]->SetRolloffMode(static_cast<int32_t>(AudioRolloffMode::Linear)); },
         3},
        {"a source's doppler level changed",
         [&](SpatialScene& scene)
         {
             // A doppler level has no effect on a source at rest, so the source is also moved to
             // give it a velocity in the same frame.
             scene.sources[0]->SetDopplerLevel(2.5f);
             transformOf(*scene.sources[0])->SetPosition(Vector3f(0, 3, 9));
         },
         3},
        {"a source was added", [this](SpatialScene& scene) { scene.sources.push_back(&PlayAt(Vector3f(1, -1, 7))); },
         4},
        {"a source was destroyed",
         [](SpatialScene& scene)
         {
             // The object is destroyed through the list first and its entry erased next, before
             // anything else walks the list. The child then moves down to index 1.
             DestroyObjectHighLevel(&scene.sources[1]->GetGameObject());
             scene.sources.erase(scene.sources.begin() + 1);
         },
         2},
        {"a source was disabled", [](SpatialScene& scene) { scene.sources[2]->SetEnabled(false); }, 2},
        {"the listener moved",
         [](SpatialScene& scene) { scene.listener->GetGameObject().QueryTransform()->SetPosition(Vector3f(2, 0, -3)); },
         3},
        {"the doppler factor and the rolloff scale changed",
         [&](SpatialScene& scene)
         {
             // Both settings live in the manager and would carry over into the next pass, which is
             // why each pass begins by setting them back to 1. The move gives the doppler factor a
             // velocity to act on.
             m_Manager->SetDopplerFactor(3.0f);
             m_Manager->SetRolloffScale(2.0f);
             transformOf(*scene.sources[2])->SetPosition(Vector3f(6, 0, 0));
         },
         3},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.change);
        // Indexed by the inArrays flag: 0 holds the run with each source measured alone, 1 the run
        // with the arrays.
        std::vector<uint32_t> bits[2];
        for (const AudioSourceMeasurement measurement :
             {AudioSourceMeasurement::OneByOne, AudioSourceMeasurement::InArrays})
        {
            const bool inArrays = measurement == AudioSourceMeasurement::InArrays;
            // The way of measuring is chosen before the scene exists, so the sources are made,
            // played and updated under one way throughout.
            m_Manager->SetSourceMeasurement(measurement);
            m_Manager->SetDopplerFactor(1.0f);
            m_Manager->SetRolloffScale(1.0f);
            // Marks where this pass's objects begin. Everything made after it, including what a
            // change adds, is destroyed at the end, so the second pass starts without leftovers
            // from the first.
            const size_t objects = m_Objects.size();
            SpatialScene scene;
            scene.listener = &MakeListener(Vector3f(1, 0, 0));
            scene.parent = &MakeObject("Parent", nullptr);
            scene.parent->Activate();
            scene.parent->QueryTransform()->SetPosition(Vector3f(5, 0, 0));
            scene.otherParent = &MakeObject("Other parent", nullptr);
            scene.otherParent->Activate();
            scene.otherParent->QueryTransform()->SetPosition(Vector3f(0, -2, 3));
            scene.sources.push_back(&PlayAt(Vector3f(0, 3, 4)));
            scene.sources.push_back(&PlayAt(Vector3f(-2, 0, 6)));
            scene.sources[1]->SetRolloffMode(static_cast<int32_t>(AudioRolloffMode::Linear));
            scene.sources[1]->SetMaxDistance(20.0f);
            // PlayAt cannot build this one: the child has to be under its parent before it is
            // activated and played. With the parent at (5, 0, 0) its local (0, 1, 2) lies at (5,
            // 1, 2) in the world.
            AudioSource& child = MakeSource(&MakeClip(BankA()), false, false);
            transformOf(child)->SetParent(scene.parent->QueryTransform());
            transformOf(child)->SetLocalPosition(Vector3f(0, 1, 2));
            child.GetGameObject().Activate();
            child.SetLoop(true);
            child.SetSpatialBlend(1);
            child.Play();
            scene.sources.push_back(&child);
            // Two frames pass before the change, which is applied ahead of frame 2. All listed
            // sources are shifted ahead of frame 3, and frame 4 shows whether the change has
            // lasting effects.
            for (int frame = 0; frame < 5; ++frame)
            {
                if (frame == 2)
                {
                    row.apply(scene);
                    // Settings reach the rows when they are set, before any update reads them.
                    const AudioSourceSpatialTable& table = m_Manager->GetSourceSpatialTable();
                    // A source without a row of its own is skipped, as in the run that measures
                    // each source alone or for one that was just added. Checking ownership also
                    // prevents reading a row that now belongs to another source.
                    for (AudioSource* source : scene.sources)
                        if (table.Owns(source->GetSpatialRow(), source))
                        {
                            const AudioSourceSpatialTable::Settings settings =
                                table.GetSettings(source->GetSpatialRow());
                            EXPECT_EQ(settings.minDistance, source->GetMinDistance());
                            EXPECT_EQ(settings.maxDistance, source->GetMaxDistance());
                            EXPECT_EQ(settings.rolloffMode, source->GetRolloffMode());
                        }
                }
                // The sources move on every frame, so each has a velocity and a doppler shift.
                for (AudioSource* source : scene.sources)
                    if (frame == 3)
                        transformOf(*source)->SetPosition(transformOf(*source)->GetPosition() +
                                                          Vector3f(0.25f, 0, -0.5f));
                Frame();
                for (AudioSource* source : scene.sources)
                {
                    const AudioSource::ParameterCache& cache = source->GetParameterCache();
                    for (const Vector3f& value :
                         {cache.position, cache.velocity, cache.relativePosition, cache.relativeVelocity})
                        AppendBits(bits[inArrays], value);
                    for (const float value : {cache.distance, cache.attenuation, cache.dopplerPitch, cache.panLevel,
                                              cache.dopplerLevel, cache.minDistance, cache.maxDistance})
                        AppendBits(bits[inArrays], value);
                    for (const float value : cache.sourceMatrix.m_Data)
                        AppendBits(bits[inArrays], value);
                    // A source without a channel adds nothing here. If only one of the two runs
                    // had a channel, the vectors would differ in length and the comparison would
                    // still fail.
                    if (SoundChannelInstance* channel = source->GetMainChannel().Get())
                        for (const float value : {channel->m_AttenuationVolume, channel->m_DopplerPitch})
                            AppendBits(bits[inArrays], value);
                }
                // Equal bits alone could hide arrays that were never used, so the number of rows
                // taken is checked too. It must be 0 when each source measures itself, and one per
                // playing source in frames 1 and 4. The frames in between are left out, because a
                // source added by the change takes no row in its first frame.
                const size_t taken = m_Manager->GetSourceSpatialTable().GetTakenCount();
                if (!inArrays)
                    EXPECT_EQ(taken, 0u) << "frame " << frame;
                else if (frame == 1 || frame == 4)
                    EXPECT_EQ(taken, frame == 1 ? 3u : row.playing) << "frame " << frame << ": rows the sources took";
            }
            DestroyObjectsMadeSince(objects);
        }
        // Compared once per change over all five frames. The position in the vector tells which
        // frame, source and value went apart.
        EXPECT_EQ(bits[0], bits[1]) << "the arrays' measurement differs from each source's own";
    }
    m_Manager->SetSourceMeasurement(AudioSourceMeasurement::InArrays);
}

// ---- rows given back ----

namespace
{
// What a batch left of its sources in the manager when it was committed: unregistered, their memory still held.
const AudioManager* g_CommittedManager = nullptr;
// The default equality lets whole lists of records be compared, so an extra or a missing commit
// fails as clearly as a wrong value.
struct LeftAtCommit
{
    size_t rows;
    bool sourcesListed;
    bool operator==(const LeftAtCommit&) const = default;
};
// Held at namespace scope because the observer is a plain function and cannot carry state of its
// own.
std::vector<LeftAtCommit> g_LeftAtCommit;
// Runs at the commit, between unregistering and the destructors. The records are taken first and
// the context is cleared last, so a destructor that still looked for the manager would find null.
// The caller must put the manager back.
void RecordLeftAtCommit(uint32_t)
{
    g_LeftAtCommit.push_back({g_CommittedManager->GetSourceSpatialTable().GetRowCount(),
                              !g_CommittedManager->GetMembers(AudioMemberKind::Source).IsEmpty()});
    // The destructors run after this, on the deletion thread when it runs: they find no manager.
    SetManagerInContext(kAudioManagerSlot, nullptr);
}
} // namespace

// A disabled source that was measured holds a row outside the manager's lists; a playing source
// deleted in a batch without being deactivated (as unloads delete) still holds its row and its place in
// the lists. Each gives both back by the time it is unregistered, on the main thread, so its
// destruction (on the deletion thread when it runs) reads and writes nothing of the manager.
TEST_F(AudioSpatialTest, ADestroyedSourceLeavesItsRowAndListsWhileItIsUnregisteredOnTheMainThread)
{
    struct Row
    {
        const char* source;
        bool disabled;
    };
    const Row rows[] = {{"a disabled source measured, destroyed", true},
                        {"a playing source, deleted in a batch", false}};
    MakeListener(Vector3f(1, 0, 0));
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.source);
        AudioSource& source = PlayAt(Vector3f(0, 3, 4));
        // The source has to be measured once to take a row; without this frame there would be
        // nothing to give back.
        Frame();
        if (row.disabled)
        {
            // Disabling takes the source out of the manager's lists, and the awake that follows
            // measures it again. That leaves it with a row although no list names it, so walking
            // the lists could not find that row.
            source.SetEnabled(false);
            source.AwakeFromLoad(AwakeFromLoadMode::Default);
        }
        const AudioSourceSpatialTable& table = m_Manager->GetSourceSpatialTable();
        // Fatal on purpose: if the source owned no row, the expected count of one row fewer would
        // have no meaning.
        ASSERT_TRUE(table.Owns(source.GetSpatialRow(), &source));
        const size_t rowsBefore = table.GetRowCount();

        // The manager pointer and the empty record must be in place before the observer is
        // installed, since the next commit uses both.
        g_CommittedManager = m_Manager;
        g_LeftAtCommit.clear();
        SetBatchDeleteCommitObserver(&RecordLeftAtCommit);
        if (row.disabled)
            DestroyObjectHighLevel(&source.GetGameObject());
        else
        {
            // Only the component goes into the batch, still enabled and playing. Nothing
            // deactivates it first, so unregistering is the only step left that can remove its row
            // and its list entry.
            BatchDelete batch = CreateBatchDelete(1);
            AddToBatchDelete(batch, &source);
            CommitBatchDelete(batch);
        }
        // The observer is removed before the manager is put back, because another commit would
        // clear the context slot again.
        SetBatchDeleteCommitObserver(nullptr);
        SetManagerInContext(kAudioManagerSlot, m_Manager);

        // One commit is expected on both paths, with one row fewer and no source listed. The list
        // can be empty because the previous row's source is already gone and each row makes just
        // one.
        const std::vector<LeftAtCommit> expected = {{rowsBefore - 1, false}};
        EXPECT_EQ(g_LeftAtCommit, expected)
            << "the row and the list place are gone before the memory";
        // Read again after the deletion: the count must not have dropped a second time. The frame
        // below then runs the manager without the source.
        EXPECT_EQ(table.GetRowCount(), rowsBefore - 1);
        Frame();
    }
}

// ---- settled sources ----

namespace
{
// What a frame left in a source's cache, its main channel and the kit's channel, and whether it plays.
void AppendSourceBits(std::vector<uint32_t>& bits, AudioSource& source)
{
    const AudioSource::ParameterCache& cache = source.GetParameterCache();
    for (const Vector3f& value : {cache.position, cache.velocity, cache.relativePosition, cache.relativeVelocity})
        AppendBits(bits, value);
    for (const float value : {cache.distance, cache.attenuation, cache.dopplerPitch, cache.panLevel})
        AppendBits(bits, value);
    bits.push_back(source.IsPlaying() ? 1u : 0u);
    SoundChannelInstance* channel = source.GetMainChannel().Get();
    // Whether a channel exists is recorded before the early return, so a source that lost its
    // channel in only one run still makes the two records differ.
    bits.push_back(channel != nullptr ? 1u : 0u);
    if (channel == nullptr || channel->GetFMODChannel() == nullptr)
        return;
    // The kit's own values are read as well, since a skipped update could leave a correct cache
    // while the kit never received the volume, pitch or mute.
    AudioKit::Channel& kit = *channel->GetFMODChannel();
    float volume = 0, frequency = 0;
    bool mute = false;
    EXPECT_EQ(kit.getVolume(&volume), AudioKit::kResultOk);
    EXPECT_EQ(kit.getFrequency(&frequency), AudioKit::kResultOk);
    EXPECT_EQ(kit.getMute(&mute), AudioKit::kResultOk);
    for (const float value : {channel->m_AttenuationVolume, channel->m_DopplerPitch, volume, frequency})
        AppendBits(bits, value);
    bits.push_back(mute ? 1u : 0u);
}
} // namespace

// Sources at rest settle and skip their updates; each change unsettles what it reaches, and every
// frame leaves the bits the same frames leave with every source updated each frame (each measured
// alone, which never settles). A destroyed source's row goes to the next source made, unsettled.
TEST_F(AudioSpatialTest, ASettledSourceSkipsItsUpdatesUntilItIsMovedMutedStoppedOrDestroyed)
{
    struct Row
    {
        const char* change;
        // Gets the list itself and not a copy, so a change can replace a destroyed source with a
        // new one in the same place.
        std::function<void(std::vector<AudioSource*>&)> apply;
        // After the change's frame: the changed source's row (none: not checked) and the other's.
        std::optional<bool> changedSettled;
        bool otherSettled;
    };
    const auto transformOf = [](AudioSource& source) { return source.GetGameObject().QueryTransform(); };
    // The second source is never touched directly. It must stay settled through changes to the
    // first one and lose that state only when the listener moves, which alters the distance of
    // both.
    const Row rows[] = {
        {"nothing changes", [](std::vector<AudioSource*>&) {}, true, true},
        {"a source moved",
         [&](std::vector<AudioSource*>& sources) { transformOf(*sources[0])->SetPosition(Vector3f(3, 1, -2)); }, false,
         true},
        {"a source was muted", [](std::vector<AudioSource*>& sources) { sources[0]->SetMute(true); }, false, true},
        {"a source was stopped", [](std::vector<AudioSource*>& sources) { sources[0]->Stop(true); }, false, true},
        {"a source was destroyed and another made",
         [this](std::vector<AudioSource*>& sources)
         {
             // The old object is destroyed before the new one is made, so the row it gives back is
             // free for the newcomer. A settled mark left on that row would make the new source
             // skip its first updates.
             DestroyObjectHighLevel(&sources[0]->GetGameObject());
             sources[0] = &PlayAt(Vector3f(-1, 2, 5));
         },
         std::nullopt, true},
        {"the listener moved",
         [this](std::vector<AudioSource*>&)
         { m_Listener->GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 0, 2)); },
         false, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.change);
        std::vector<uint32_t> bits[2];
        for (const AudioSourceMeasurement measurement :
             {AudioSourceMeasurement::OneByOne, AudioSourceMeasurement::InArrays})
        {
            const bool inArrays = measurement == AudioSourceMeasurement::InArrays;
            m_Manager->SetSourceMeasurement(measurement);
            const size_t objects = m_Objects.size();
            // Set again in every pass, because each pass destroys the listener it made and the
            // listener change reads this member.
            m_Listener = &MakeListener(Vector3f(1, 0, 0));
            std::vector<AudioSource*> sources = {&PlayAt(Vector3f(0, 3, 4)), &PlayAt(Vector3f(-2, 0, 6))};
            const AudioSourceSpatialTable& table = m_Manager->GetSourceSpatialTable();
            // Looks the row up on every call instead of keeping an index, as a source may be given
            // another row between frames.
            const auto settled = [&](const AudioSource& source) { return table.IsSettled(source.GetSpatialRow()); };
            // Frames 0 to 3 let the sources come to rest, the change comes ahead of frame 4, and
            // frames 5 and 6 give an update that was wrongly skipped time to show.
            for (int frame = 0; frame < 7; ++frame)
            {
                if (frame == 4)
                {
                    for (AudioSource* source : sources)
                        EXPECT_EQ(settled(*source), inArrays) << "at rest since the first frames";
                    row.apply(sources);
                }
                Frame();
                if (frame == 4 && inArrays)
                {
                    // An empty option leaves the changed source unchecked, while the other source
                    // is still checked below.
                    if (row.changedSettled.has_value())
                    {
                        EXPECT_EQ(settled(*sources[0]), *row.changedSettled) << "the changed source";
                    }
                    EXPECT_EQ(settled(*sources[1]), row.otherSettled) << "the other source";
                }
                // Recorded after every frame and not just the last, so an update that arrives one
                // frame late is also found.
                for (AudioSource* source : sources)
                    AppendSourceBits(bits[inArrays], *source);
            }
            DestroyObjectsMadeSince(objects);
        }
        EXPECT_EQ(bits[0], bits[1]) << "a settled source's skipped updates differ from updates made each frame";
    }
    m_Manager->SetSourceMeasurement(AudioSourceMeasurement::InArrays);
}

// One real voice: a settled source made virtual, then real again by another's priority (the other's
// setter alone unsettles the other), follows its voice as a source updated every frame does.
TEST_F(AudioSpatialTest, ASettledSourceFollowsItsVoiceMadeVirtualOrRealByAnother)
{
    // The voice count is set before the audio system is reset, so the system starts again with a
    // single real voice.
    m_Manager->SetRealVoiceCount(1);
    m_Manager->ResetAudioSystem();
    // The checks below use inactive effects as the sign of a virtual voice, and that holds only
    // while effects are virtualized.
    ASSERT_TRUE(m_Manager->GetVirtualizeEffects());
    std::vector<uint32_t> inactive[2];
    for (const AudioSourceMeasurement measurement :
         {AudioSourceMeasurement::OneByOne, AudioSourceMeasurement::InArrays})
    {
        const bool inArrays = measurement == AudioSourceMeasurement::InArrays;
        m_Manager->SetSourceMeasurement(measurement);
        const size_t objects = m_Objects.size();
        MakeListener(Vector3f(1, 0, 0));
        AudioSource& loud = PlayAt(Vector3f(0, 3, 4));
        // A lower number means a higher priority: 0 against 200 gives this source the only real
        // voice. Raising it to 250 later leaves the other's 200 as the better one, and the voices
        // swap.
        loud.SetPriority(0);
        AudioSource& quiet = PlayAt(Vector3f(-2, 0, 6));
        quiet.SetPriority(200);
        // The swap may take some frames to arrive, so ten are run and each is recorded. Both runs
        // have to swap in the same frame, not just end alike.
        for (int frame = 0; frame < 10; ++frame)
        {
            if (frame == 4)
            {
                // The source is settled while virtual, so its effects can wake later only if the
                // change of its voice unsettles it.
                EXPECT_EQ(m_Manager->GetSourceSpatialTable().IsSettled(quiet.GetSpatialRow()), inArrays);
                EXPECT_TRUE(quiet.GetEffectsInactive()) << "its voice is virtual";
                loud.SetPriority(250);
            }
            Frame();
            inactive[inArrays].push_back(quiet.GetEffectsInactive() ? 1u : 0u);
            inactive[inArrays].push_back(loud.GetEffectsInactive() ? 1u : 0u);
        }
        EXPECT_FALSE(quiet.GetEffectsInactive()) << "its voice is real again";
        EXPECT_TRUE(loud.GetEffectsInactive());
        DestroyObjectsMadeSince(objects);
    }
    EXPECT_EQ(inactive[0], inactive[1]);
    m_Manager->SetSourceMeasurement(AudioSourceMeasurement::InArrays);
}

// A settled looping source whose kit channel is stopped from outside the source (as the sound
// manager's calls do): the next update sees it stopped, as the kit's voice state revision moved.
TEST_F(AudioSpatialTest, ASettledSourceSeesItsChannelEndedByTheKit)
{
    MakeListener(Vector3f(1, 0, 0));
    AudioSource& source = PlayAt(Vector3f(0, 3, 4));
    // Four frames at rest are enough for the source to settle. The assertion below makes sure of
    // it, since an unsettled source would notice the stop anyway.
    for (int frame = 0; frame < 4; ++frame)
        Frame();
    ASSERT_TRUE(m_Manager->GetSourceSpatialTable().IsSettled(source.GetSpatialRow()));
    SoundChannelInstance* channel = source.GetMainChannel().Get();
    ASSERT_NE(channel, nullptr);
    // Goes straight to the kit channel and around the source's own Stop, so the source gets no
    // notice of it.
    ASSERT_EQ(channel->GetFMODChannel()->stop(), AudioKit::kResultOk);
    Frame();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_FALSE(m_Manager->GetSourceSpatialTable().IsSettled(source.GetSpatialRow()));
}

// ---- the ambisonic record ----

TEST_F(AudioSpatialTest, AnAmbisonicPlayMakesTheRecordWarnsWithoutADecoderAndTakesTheSendFromTheKit)
{
    MakeListener(Vector3f(1, 0, 0));
    // The flag must be on the clip before the play, because it is the play that creates the
    // ambisonic record.
    AudioClip& clip = MakeClip(BankA());
    clip.SetAmbisonic(true);
    AudioSource& source = MakeSource(&clip, false, false);
    source.GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 0, 6));
    source.GetGameObject().Activate();
    source.SetReverbZoneMix(0.5f);
    source.SetSpatialBlend(1);
    // Cleared just before the play, so the warning found below can only come from it.
    m_Log.Clear();
    source.Play();
    EXPECT_TRUE(m_Log.HasEntryContaining("an ambisonic decoder could not be created successfully"));
    // The pointer is kept over the next frame to show that updates write into the same record. It
    // must not be used after the deactivation below, which releases the record.
    const AudioSource::AmbisonicData* data = source.GetAmbisonicData();
    ASSERT_NE(data, nullptr);
    Frame();
    // Elements 12 to 14 hold the translation, so 14 is the source's z of 6, and 12 in the next
    // check is the x of the listener's matrix.
    EXPECT_FLOAT_EQ(data->placement.sourceMatrix[14], 6.0f);
    EXPECT_FLOAT_EQ(data->placement.listenerMatrix[12], source.GetParameterCache().listenerMatrix.m_Data[12]);
    EXPECT_EQ(data->outputChannels, 2);
    EXPECT_FLOAT_EQ(data->placement.reverbZoneMix, 0.5f);
    EXPECT_FLOAT_EQ(data->placement.spatialBlend, source.GetParameterCache().panLevel);
    // A mix of 0.5 would normally send -602. The channel is at the floor because the mix is handed
    // over in the record, and sending it in both places would count it twice.
    EXPECT_EQ(RoomLevel(*source.GetMainChannel().Get()), -10000) << "the record takes the send";
    // From (1, 0, 0) to (0, 0, 6) the distance is sqrt(1 + 36), about 6.08, so the logarithmic
    // attenuation is about 0.164.
    EXPECT_FLOAT_EQ(source.GetMainChannel()->m_AttenuationVolume, 1.0f / std::sqrt(37.0f))
        << "without a decoder unit the engine attenuates";
    source.GetGameObject().Deactivate(DeactivateOperation::Normal);
    EXPECT_EQ(source.GetAmbisonicData(), nullptr) << "released with the source's resources";
}

// ---- heard ----

TEST_F(AudioSpatialTest, TheMixHoldsAQuarterOfTheAmplitudeAtFourTimesTheDistanceAndNoChangeWithoutSpatialBlend)
{
    AudioClip& clip = StartHearing();
    MasterCapture& capture = m_Capture;
    // The first frame lets the blend and position reach the mix and is left out: the measured
    // range begins after it and covers two frames. The source is then stopped and one more frame
    // run, so nothing of it is left in the next measurement.
    const auto heardAt = [&](const Vector3f& position, float blend) {
        AudioSource& source = PlayAt(position, &clip);
        source.SetSpatialBlend(blend);
        Frame();
        const size_t begin = capture.left.size();
        Frame(2);
        const float left = RootMeanSquare(capture.left, begin, capture.left.size());
        const float right = RootMeanSquare(capture.right, begin, capture.right.size());
        source.Stop(true);
        Frame();
        return left + right;
    };
    // Distance 1 is the default minimum, where the attenuation is 1. The assertion keeps the
    // division below away from a silent mix, and at distance 4 the ratio is 1/4.
    const float near = heardAt(Vector3f(0, 0, 1), 1.0f);
    ASSERT_GT(near, 0.1f);
    EXPECT_NEAR(heardAt(Vector3f(0, 0, 4), 1.0f) / near, 0.25f, 1e-4f);
    const float flat = heardAt(Vector3f(0, 0, 1), 0.0f);
    EXPECT_NEAR(heardAt(Vector3f(0, 0, 4), 0.0f), flat, 1e-5f) << "spatial blend 0 ignores the position";
    // A source fully to the left would be panned and quieter with spatial blend. Without it, the
    // sum of both channels must match the one straight ahead.
    EXPECT_NEAR(heardAt(Vector3f(-3, 0, 0), 0.0f), flat, 1e-5f);
}

TEST_F(AudioSpatialTest, ASourcePassingFromLeftToRightMovesItsEnergyFromTheLeftChannelToTheRight)
{
    AudioClip& clip = StartHearing();
    MasterCapture& capture = m_Capture;
    AudioSource& source = PlayAt(Vector3f(-8, 0, 2), &clip);
    Frame();
    std::vector<float> ratios;
    for (int step = 0; step <= 8; ++step)
    {
        // x runs from -8 to 8 in steps of 2, so step 4 is exactly in front. z stays at 2, which
        // keeps the source off the listener's own position.
        source.GetGameObject().QueryTransform()->SetPosition(Vector3f(-8.0f + 2.0f * static_cast<float>(step), 0, 2));
        // The new position is mixed in during this frame, and only the next one is measured, so no
        // sample from the previous position enters the ratio.
        Frame();
        const size_t begin = capture.left.size();
        Frame();
        // The distance changes along the way, from about 8.2 at the ends to 2 in the middle.
        // Dividing right by left cancels that common attenuation and leaves only the panning.
        ratios.push_back(RootMeanSquare(capture.right, begin, capture.right.size()) /
                         RootMeanSquare(capture.left, begin, capture.left.size()));
    }
    EXPECT_LT(ratios.front(), 1.0f) << "left of the listener, the left channel is louder";
    EXPECT_NEAR(ratios[4], 1.0f, 1e-3f) << "straight ahead, both channels alike";
    EXPECT_GT(ratios.back(), 1.0f);
    for (size_t i = 1; i < ratios.size(); ++i)
        EXPECT_GT(ratios[i], ratios[i - 1]) << "the energy moves right at every step, step " << i;
}

// ---- the listener's pause ----

TEST_F(AudioSpatialTest, TheListenerPausePausesSourcesButThoseThatIgnoreItAndShiftsScheduledStarts)
{
    MakeListener();
    AudioSource& held = PlayAt(Vector3f(0, 0, 1));
    AudioSource& ignoring = PlayAt(Vector3f(0, 0, 1));
    ignoring.SetIgnoreListenerPause(true);
    AudioSource& scheduled = MakeSource(&MakeClip(BankA()));
    Frame();
    // The start lies 20 blocks ahead and only five more frames of one block each are run, so it is
    // still pending whenever the delay is read.
    const uint64_t startTick = m_Manager->GetDSPClock() + 20ull * m_Block;
    // The play takes seconds on a clock that stands still during a pause. The ticks already spent
    // paused are therefore taken off before dividing by the sample rate.
    scheduled.Play(static_cast<double>(startTick - m_Manager->GetPausedTicks()) / m_Manager->GetOutputSampleRate());
    Frame();
    SoundChannelInstance* scheduledChannel = scheduled.GetMainChannel().Get();
    ASSERT_NE(scheduledChannel, nullptr);
    uint32_t hi = 0, lo = 0;
    scheduledChannel->getDelay(FMOD_DELAYTYPE_DSPCLOCK_START, &hi, &lo);
    // The kit splits the 64-bit clock into two halves: a high part of 1 and a low part of 5 stand
    // for 4294967301. Widening before the shift keeps the high part from being lost.
    const uint64_t before = (static_cast<uint64_t>(hi) << 32) | lo;

    // The pause is static and applies to all listening, not to one listener, so it has to be
    // lifted again before the test ends.
    AudioListener::SetPause(true);
    Frame(3);
    EXPECT_TRUE(KitPaused(*held.GetMainChannel().Get()));
    EXPECT_FALSE(KitPaused(*ignoring.GetMainChannel().Get()));
    AudioListener::SetPause(false);
    // The frame after the pause resumes the held sources and also moves the pending start, so both
    // are checked only after it.
    Frame();
    EXPECT_FALSE(KitPaused(*held.GetMainChannel().Get()));
    scheduledChannel->getDelay(FMOD_DELAYTYPE_DSPCLOCK_START, &hi, &lo);
    const uint64_t after = (static_cast<uint64_t>(hi) << 32) | lo;
    // Three paused frames of one block each give the shift. The subtraction is unsigned, so a
    // start moved backwards would wrap to a huge value and fail too.
    EXPECT_EQ(after - before, 3ull * m_Block) << "the start moves by the paused time";
}
} // namespace AudioTests
