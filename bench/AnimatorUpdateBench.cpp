// One frame of animators playing a controller through the director's animation stages: 100 animators
// of 10 animated transforms each (a position and a rotation curve each, one looping clip), every one
// playing a two-state controller whose states take turns at their exit time, against a plain C++
// loop that evaluates the same keys (their cubic Hermite segments, from the keys copied once as plain
// numbers) and writes the same local positions and rotations (made unit length, as the clip's sampler
// gives them) into a plain array of poses, checked against the engine's curves after its timing. The
// loop keeps the two states' clocks as the controller does: while one state hands over to the other it
// evaluates the keys at both states' times and blends them by the hand-over's progress, as the
// controller's mixer samples and blends both states' clips then. Both
// with one job worker. Goal: at most 3x the plain loop. Also reported: the same frame on 7 workers,
// and 1,000 animators of one transform each (the cost an animator adds); and the first row again once
// the 1,000-animator row has been bound, stepped and deactivated (the same goal: that row must leave
// nothing behind that slows the next). `--check-goals` times
// subject and peer by turns and exits 1 when the goal is missed or a frame wrote other values than
// the curves give.
#include "Generated/ScriptBindingRegistration.h"
#include "Modules/Animation/AnimationModule.h"
#include "Modules/Animation/Animator/Animator.h"
#include "Modules/Animation/Assets/AnimationClip.h"
#include "Modules/Animation/Bindings/ClipConstantBuild.h"
#include "Modules/Animation/Controllers/AnimatorController.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Utilities/ModuleRegistry.h"
#include "ScriptAPI/Animation/AnimationModuleScripts.h"
#include "ScriptAPI/Core/CoreModuleScripts.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"
#include "Startup/EngineStartup.h"
#include "bench/CheckResult.h"
#include "bench/MedianTime.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace AnimatorUpdateBench
{
constexpr float kDelta = 1.0f / 60.0f;
constexpr float kClipLength = 1.0f;
// Each state leaves for the other at this normalised time, blending for kBlendSeconds.
constexpr float kExitTime = 0.9f;
constexpr float kBlendSeconds = 0.25f;
// How close the written values must come to the curves (the clip's sampler and AnimationCurve).
constexpr float kTolerance = 1e-3f;

// Transform k of an animator rises, sways and turns by its own amounts.
AnimationCurveTpl<Vector3f> PositionCurve(int k)
{
    AnimationCurveTpl<Vector3f> curve(kMemDefault);
    const float reach = 0.5f + 0.1f * static_cast<float>(k);
    curve.m_Curve.push_back(KeyframeTpl<Vector3f>(0.0f, Vector3f(0, 0, 0)));
    curve.m_Curve.push_back(KeyframeTpl<Vector3f>(0.5f * kClipLength, Vector3f(reach, 2 * reach, 0)));
    curve.m_Curve.push_back(KeyframeTpl<Vector3f>(kClipLength, Vector3f(0, 0, 0)));
    return curve;
}

AnimationCurveTpl<Quaternionf> RotationCurve(int k)
{
    const float angle = 0.2f + 0.05f * static_cast<float>(k);
    AnimationCurveTpl<Quaternionf> curve(kMemDefault);
    curve.m_Curve.push_back(KeyframeTpl<Quaternionf>(0.0f, Quaternionf(0, 0, 0, 1)));
    curve.m_Curve.push_back(KeyframeTpl<Quaternionf>(0.5f * kClipLength, Quaternionf(0, 0, std::sin(angle), std::cos(angle))));
    curve.m_Curve.push_back(KeyframeTpl<Quaternionf>(kClipLength, Quaternionf(0, 0, 0, 1)));
    return curve;
}

// The curve's rotation at the time made unit length, as the clip's sampler keeps its rotations.
Quaternionf UnitRotation(const AnimationCurveTpl<Quaternionf>& curve, float time)
{
    const Quaternionf q = curve.Evaluate(time);
    const float inverse = 1.0f / std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return Quaternionf(q.x * inverse, q.y * inverse, q.z * inverse, q.w * inverse);
}

// The plain loop's curves: each key's time, value and slopes as plain numbers, evaluated by the cubic
// Hermite segment any curve evaluation computes, with a walk to the key pair around the time.
struct PlainKey
{
    float time;
    float value[4];
    float inSlope[4];
    float outSlope[4];
};

struct PlainCurve
{
    std::vector<PlainKey> keys;
    int components = 0;

    template <class T> static PlainCurve Of(const AnimationCurveTpl<T>& curve, int components)
    {
        PlainCurve plain;
        plain.components = components;
        for (const KeyframeTpl<T>& key : curve.m_Curve)
        {
            PlainKey k{key.time, {}, {}, {}};
            std::memcpy(k.value, &key.value, sizeof(float) * components);
            std::memcpy(k.inSlope, &key.inSlope, sizeof(float) * components);
            std::memcpy(k.outSlope, &key.outSlope, sizeof(float) * components);
            plain.keys.push_back(k);
        }
        return plain;
    }

    void Evaluate(float time, float* out) const
    {
        size_t rhs = 1;
        while (rhs + 1 < keys.size() && keys[rhs].time < time)
            ++rhs;
        const PlainKey& a = keys[rhs - 1];
        const PlainKey& b = keys[rhs];
        const float d = b.time - a.time;
        const float u = (time - a.time) / d;
        const float u2 = u * u;
        const float u3 = u2 * u;
        for (int c = 0; c < components; ++c)
            out[c] = a.value[c] * (2.0f * u3 - 3.0f * u2 + 1.0f) + a.outSlope[c] * d * (u3 - 2.0f * u2 + u) +
                     b.inSlope[c] * d * (u3 - u2) + b.value[c] * (3.0f * u2 - 2.0f * u3);
    }
};

// A transform's local pose as the plain loop writes it.
struct PlainPose
{
    float position[3];
    float rotation[4];
};

// The plain loop's two states: the current one's clock and, while it hands over to the other at its
// exit time, the other's clock and the hand-over's progress (0 to 1).
struct PlainStates
{
    double current = 0.0;
    double next = 0.0;
    double blended = -1.0; // seconds into the hand-over; negative while none runs

    void Advance(double delta)
    {
        current += delta;
        if (blended >= 0.0)
        {
            next += delta;
            blended += delta;
            if (blended >= kBlendSeconds)
            {
                current = next;
                blended = -1.0;
            }
        }
        else if (current / kClipLength >= kExitTime)
        {
            next = 0.0;
            blended = 0.0;
        }
    }
    bool Blending() const { return blended >= 0.0; }
    float Weight() const { return static_cast<float>(blended / kBlendSeconds); }
    static float ClipTime(double clock) { return static_cast<float>(std::fmod(clock, static_cast<double>(kClipLength))); }
};

// a and b blended by w into out: positions along the line, rotations along the shorter arc, unit length.
void BlendPose(const float* positionA, const float* rotationA, const float* positionB, const float* rotationB, float w,
               PlainPose& out)
{
    for (int c = 0; c < 3; ++c)
        out.position[c] = positionA[c] + (positionB[c] - positionA[c]) * w;
    const float dot = rotationA[0] * rotationB[0] + rotationA[1] * rotationB[1] + rotationA[2] * rotationB[2] +
                      rotationA[3] * rotationB[3];
    const float wb = dot < 0.0f ? -w : w;
    float* q = out.rotation;
    for (int c = 0; c < 4; ++c)
        q[c] = rotationA[c] * (1.0f - w) + rotationB[c] * wb;
    const float inverse = 1.0f / std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    for (int c = 0; c < 4; ++c)
        q[c] *= inverse;
}

std::string NodeName(int k)
{
    return "Node" + std::to_string(k);
}

void StartEngine()
{
    static const bool s_Started = [] {
        RunStartup(StartupStage::ObjectModel, StartupOptions());
        GetMessageHandler().ResolveCallbacks();
        ScriptRuntime::Initialize();
        QuarnEngine::RegisterCoreModuleScripts();
        QuarnEngine::RegisterAnimationModuleScripts();
        RegisterAllBindings();
        RegisterModule_Animation();
        InitializeModules();
        // The director plays the animators' graphs only in play mode.
        SetIsPlaying(true);
        SetWasPlayingAtFrameStart(true);
        return true;
    }();
    (void)s_Started;
}

int g_Workers = 0;

void UseWorkers(int workers)
{
    if (g_Workers == workers)
        return;
    if (g_Workers != 0)
        DestroyJobQueue();
    CreateJobQueue("AnimatorUpdate", "Worker", workers);
    g_Workers = workers;
}

// Animators of the same clip and controller, each a root with its transforms below it; the plain
// loop's curves and clock.
struct Scene
{
    int transformsPerAnimator = 0;
    std::vector<GameObject*> roots;
    std::vector<Animator*> animators;
    std::vector<Transform*> nodes; // animator after animator
    std::vector<AnimationCurveTpl<Vector3f>> positions;
    std::vector<AnimationCurveTpl<Quaternionf>> rotations;
    std::vector<PlainCurve> plainPositions;
    std::vector<PlainCurve> plainRotations;
    std::vector<PlainPose> poses; // node after node
    PlainStates peerStates;

    void Create(int animatorCount, int transforms)
    {
        transformsPerAnimator = transforms;
        AnimationClip* clip = Object::Produce<AnimationClip>();
        clip->SetName("Sway");
        for (int k = 0; k < transforms; ++k)
        {
            positions.push_back(PositionCurve(k));
            rotations.push_back(RotationCurve(k));
            clip->AddPositionCurve(positions.back(), NodeName(k).c_str());
            clip->AddRotationCurve(rotations.back(), NodeName(k).c_str());
            plainPositions.push_back(PlainCurve::Of(positions.back(), 3));
            plainRotations.push_back(PlainCurve::Of(rotations.back(), 4));
        }
        poses.resize(static_cast<size_t>(animatorCount) * transforms);
        clip->SetLooping(true);
        EnsureClipBuilt(*clip);
        AnimatorController* controller = Object::Produce<AnimatorController>();
        const int32_t layer = controller->AddLayer("Base");
        AnimatorStateSettings settings;
        settings.clip = clip;
        const int32_t first = controller->AddState(layer, "First", settings);
        const int32_t second = controller->AddState(layer, "Second", settings);
        controller->AddTransition(layer, first, second, {true, kExitTime, kBlendSeconds});
        controller->AddTransition(layer, second, first, {true, kExitTime, kBlendSeconds});
        const char* const transformOnly[] = {"Transform", nullptr};
        for (int a = 0; a < animatorCount; ++a)
        {
            GameObject& root = CreateGameObjectWithComponents("Animated", true, 0, transformOnly);
            for (int k = 0; k < transforms; ++k)
            {
                Transform* node =
                    CreateGameObjectWithComponents(NodeName(k).c_str(), true, 0, transformOnly).QueryTransform();
                node->SetParent(root.QueryTransform(), Transform::SetParentMode::LocalValuesStay);
                nodes.push_back(node);
            }
            AddComponentByName(root, "Animator");
            Animator* animator = root.QueryComponent<Animator>();
            animator->SetRuntimeAnimatorController(controller);
            roots.push_back(&root);
            animators.push_back(animator);
        }
    }

    void SetActive(bool active)
    {
        for (GameObject* root : roots)
            root->SetActive(active);
    }

    // The first animator's transforms hold what the curves give at its current state's time, once
    // no blend runs (frames are stepped until then).
    void CheckWritten()
    {
        for (int frame = 0; frame < 60 && animators.front()->IsInTransition(0); ++frame)
            StepFrame();
        AnimatorStateInfo info{};
        CheckResult(!animators.front()->IsInTransition(0) &&
                        animators.front()->GetAnimatorStateInfo(0, AnimatorStateInfoIndex::Current, info),
                    "the first animator has no current state");
        const float time = std::fmod(info.normalizedTime, 1.0f) * kClipLength;
        for (int k = 0; k < transformsPerAnimator; ++k)
        {
            const Vector3f p = nodes[static_cast<size_t>(k)]->GetLocalPosition();
            const Quaternionf q = nodes[static_cast<size_t>(k)]->GetLocalRotation();
            const Vector3f wantP = positions[static_cast<size_t>(k)].Evaluate(time);
            const Quaternionf wantQ = UnitRotation(rotations[static_cast<size_t>(k)], time);
            CheckResult(std::fabs(p.x - wantP.x) < kTolerance && std::fabs(p.y - wantP.y) < kTolerance &&
                            std::fabs(std::fabs(q.z) - std::fabs(wantQ.z)) < kTolerance,
                        "an animated transform does not hold its curves' values");
        }
    }

    static void StepFrame()
    {
        DirectorManager& director = GetDirectorManager();
        DirectorFrameTimes times;
        times.m_ScaledDelta = kDelta;
        times.m_UnscaledDelta = kDelta;
        times.m_FixedDelta = kDelta;
        director.SampleTime(times);
        director.RunPhase(DirectorPhase::kUpdateAnimationBegin);
        director.RunPhase(DirectorPhase::kUpdateAnimationEnd);
    }

    // The plain loop's frame: every transform's curves at the current state's time (and, while a
    // hand-over runs, at the next state's time, blended), the rotation made unit length, written into
    // its pose.
    void PeerFrame()
    {
        peerStates.Advance(kDelta);
        const float time = PlainStates::ClipTime(peerStates.current);
        const size_t per = static_cast<size_t>(transformsPerAnimator);
        if (peerStates.Blending())
        {
            const float nextTime = PlainStates::ClipTime(peerStates.next);
            const float w = peerStates.Weight();
            for (size_t i = 0; i < poses.size(); ++i)
            {
                float positionA[3], rotationA[4], positionB[3], rotationB[4];
                plainPositions[i % per].Evaluate(time, positionA);
                plainRotations[i % per].Evaluate(time, rotationA);
                plainPositions[i % per].Evaluate(nextTime, positionB);
                plainRotations[i % per].Evaluate(nextTime, rotationB);
                BlendPose(positionA, rotationA, positionB, rotationB, w, poses[i]);
            }
            return;
        }
        for (size_t i = 0; i < poses.size(); ++i)
        {
            PlainPose& pose = poses[i];
            plainPositions[i % per].Evaluate(time, pose.position);
            float* q = pose.rotation;
            plainRotations[i % per].Evaluate(time, q);
            const float inverse = 1.0f / std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
            for (int c = 0; c < 4; ++c)
                q[c] *= inverse;
        }
    }

    // The last pose against the engine's curves at the states' times, blended alike.
    void CheckPeer() const
    {
        const float time = PlainStates::ClipTime(peerStates.current);
        const Vector3f a = positions.back().Evaluate(time);
        const Quaternionf qa = rotations.back().Evaluate(time);
        const float positionA[3] = {a.x, a.y, a.z};
        const float rotationA[4] = {qa.x, qa.y, qa.z, qa.w};
        PlainPose want{};
        if (peerStates.Blending())
        {
            const float nextTime = PlainStates::ClipTime(peerStates.next);
            const Vector3f b = positions.back().Evaluate(nextTime);
            const Quaternionf qb = rotations.back().Evaluate(nextTime);
            const float positionB[3] = {b.x, b.y, b.z};
            const float rotationB[4] = {qb.x, qb.y, qb.z, qb.w};
            BlendPose(positionA, rotationA, positionB, rotationB, peerStates.Weight(), want);
        }
        else
            BlendPose(positionA, rotationA, positionA, rotationA, 0.0f, want);
        const PlainPose& pose = poses.back();
        bool same = true;
        for (int c = 0; c < 3; ++c)
            same = same && std::fabs(pose.position[c] - want.position[c]) < kTolerance;
        for (int c = 0; c < 4; ++c)
            same = same && std::fabs(pose.rotation[c] - want.rotation[c]) < kTolerance;
        CheckResult(same, "the plain loop's pose differs from its curves' values");
    }
};

// One scene per shape, made once; only the scene a benchmark times is active, so the director's
// stages step its animators alone.
Scene& UseScene(int animators, int transforms)
{
    static std::map<std::pair<int, int>, std::unique_ptr<Scene>> s_Scenes;
    static Scene* s_Active = nullptr;
    std::unique_ptr<Scene>& scene = s_Scenes[{animators, transforms}];
    if (!scene)
    {
        scene = std::make_unique<Scene>();
        scene->Create(animators, transforms);
        scene->SetActive(false);
    }
    if (s_Active != scene.get())
    {
        if (s_Active != nullptr)
            s_Active->SetActive(false);
        scene->SetActive(true);
        s_Active = scene.get();
        // The first frame binds the animators again after their activation.
        Scene::StepFrame();
    }
    return *scene;
}

// Args: animators, transforms per animator, job workers.
void BM_AnimatorFrame(benchmark::State& state)
{
    StartEngine();
    UseWorkers(static_cast<int>(state.range(2)));
    Scene& scene = UseScene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state)
        Scene::StepFrame();
    scene.CheckWritten();
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}
BENCHMARK(BM_AnimatorFrame)->Args({100, 10, 1})->Args({100, 10, 7})->Args({1000, 1, 1})->Unit(benchmark::kMicrosecond)->UseRealTime();

// Args: animators, transforms per animator, job workers. The row again after the 1,000-animator row has
// been bound, stepped and deactivated in the same process: anything that row leaves behind (a list or a
// cache grown, blocks spread over the heap) shows as the difference from BM_AnimatorFrame's row.
void BM_AnimatorFrameAfterLargeRow(benchmark::State& state)
{
    constexpr int kLargeRowFrames = 10;
    StartEngine();
    UseWorkers(static_cast<int>(state.range(2)));
    // The row's scene is made first, as when its own row ran before.
    UseScene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    UseScene(1000, 1);
    for (int frame = 0; frame < kLargeRowFrames; ++frame)
        Scene::StepFrame();
    Scene& scene = UseScene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state)
        Scene::StepFrame();
    scene.CheckWritten();
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}
BENCHMARK(BM_AnimatorFrameAfterLargeRow)->Args({100, 10, 1})->Unit(benchmark::kMicrosecond)->UseRealTime();

// Args: animators, transforms per animator (the plain loop runs on the main thread alone).
void BM_PlainCurveFrame(benchmark::State& state)
{
    StartEngine();
    UseWorkers(1);
    Scene& scene = UseScene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state)
        scene.PeerFrame();
    scene.CheckPeer();
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}
BENCHMARK(BM_PlainCurveFrame)->Args({100, 10})->Args({1000, 1})->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace AnimatorUpdateBench

int main(int argc, char** argv)
{
    return RunBenchmarksOrGoals(
        argc, argv,
        {{"BM_AnimatorFrame/100/10/1/real_time", "BM_PlainCurveFrame/100/10/real_time", 3.0},
         {"BM_AnimatorFrame/100/10/7/real_time", "BM_PlainCurveFrame/100/10/real_time"},
         {"BM_AnimatorFrame/1000/1/1/real_time", "BM_PlainCurveFrame/1000/1/real_time"},
         {"BM_AnimatorFrameAfterLargeRow/100/10/1/real_time", "BM_PlainCurveFrame/100/10/real_time", 3.0}},
        5);
}
