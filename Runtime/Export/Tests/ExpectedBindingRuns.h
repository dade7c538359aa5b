#pragma once
// The binding list as script code expects it, written out independently of the table the list is
// generated from: each script class's run of bindings, in registration order, with its size.
#include <cstddef>

namespace ScriptBindingListTests
{
struct ExpectedRun
{
    const char* className;
    size_t count;
};

inline constexpr ExpectedRun kExpectedRuns[] = {
    {"Quarn.Collections.LowLevel.Unsafe.UnsafeUtility", 3}, {"Quarn.Jobs.JobHandle", 1},
    {"Quarn.Jobs.LowLevel.Unsafe.JobsUtility", 1}, {"QuarnEngine.Analytics.Analytics", 6},
    {"QuarnEngine.Analytics.CustomEventData", 9}, {"QuarnEngine.AndroidJNI", 60}, {"QuarnEngine.Animation", 2},
    {"QuarnEngine.AnimationClip", 11}, {"QuarnEngine.AnimationCurve", 13},
    {"QuarnEngine.Animations.AnimationClipPlayable", 5}, {"QuarnEngine.Animations.AnimationLayerMixerPlayable", 2},
    {"QuarnEngine.Animations.AnimationMixerPlayable", 1},
    {"QuarnEngine.Animations.AnimationMotionXToDeltaPlayable", 3},
    {"QuarnEngine.Animations.AnimationOffsetPlayable", 1}, {"QuarnEngine.Animations.AnimationPlayableExtensions", 1},
    {"QuarnEngine.Animations.AnimationPlayableGraphExtensions", 1},
    {"QuarnEngine.Animations.AnimationPlayableOutput", 2},
    {"QuarnEngine.Animations.AnimationRemoveScalePlayable", 1}, {"QuarnEngine.AnimationState", 1},
    {"QuarnEngine.Animator", 17}, {"QuarnEngine.Application", 17}, {"QuarnEngine.AssetBundle", 4},
    {"QuarnEngine.AssetBundleCreateRequest", 1}, {"QuarnEngine.AssetBundleRequest", 1},
    {"QuarnEngine.AsyncOperation", 3}, {"QuarnEngine.Audio.AudioPlayableOutput", 1}, {"QuarnEngine.AudioClip", 3},
    {"QuarnEngine.AudioListener", 2}, {"QuarnEngine.AudioSettings", 1}, {"QuarnEngine.AudioSource", 54},
    {"QuarnEngine.Behaviour", 3}, {"QuarnEngine.BoxCollider", 4}, {"QuarnEngine.Camera", 55},
    {"QuarnEngine.CameraRaycastHelper", 2}, {"QuarnEngine.Canvas", 24}, {"QuarnEngine.CanvasGroup", 7},
    {"QuarnEngine.CanvasRenderer", 22}, {"QuarnEngine.CapsuleCollider", 4}, {"QuarnEngine.Collider", 2},
    {"QuarnEngine.Collider2D", 1}, {"QuarnEngine.Component", 6}, {"QuarnEngine.ComputeBuffer", 3},
    {"QuarnEngine.ComputeShader", 5}, {"QuarnEngine.Coroutine", 1}, {"QuarnEngine.Cubemap", 2},
    {"QuarnEngine.CubemapArray", 2}, {"QuarnEngine.CullingGroup", 1}, {"QuarnEngine.Cursor", 3},
    {"QuarnEngine.Debug", 2}, {"QuarnEngine.DebugLogHandler", 2}, {"QuarnEngine.Display", 3},
    {"QuarnEngine.EdgeCollider2D", 1}, {"QuarnEngine.Event", 20},
    {"QuarnEngine.Experimental.Audio.AudioSampleProvider", 2},
    {"QuarnEngine.Experimental.Rendering.BuiltinRuntimeReflectionSystem", 1},
    {"QuarnEngine.Experimental.Rendering.GraphicsFormatUtility", 5},
    {"QuarnEngine.Experimental.Rendering.ScriptableRuntimeReflectionSystemSettings", 1}, {"QuarnEngine.Font", 5},
    {"QuarnEngine.GameObject", 20}, {"QuarnEngine.Gizmos", 7}, {"QuarnEngine.GL", 8}, {"QuarnEngine.Gradient", 4},
    {"QuarnEngine.Graphics", 6}, {"QuarnEngine.GUI", 16}, {"QuarnEngine.GUIClip", 5}, {"QuarnEngine.GUILayer", 1},
    {"QuarnEngine.GUILayoutUtility", 2}, {"QuarnEngine.GUISettings", 1}, {"QuarnEngine.GUIStyle", 41},
    {"QuarnEngine.GUIStyleState", 4}, {"QuarnEngine.GUIUtility", 16}, {"QuarnEngine.Hash128", 1},
    {"QuarnEngine.ImageConversion", 2}, {"QuarnEngine.Input", 27}, {"QuarnEngine.iOS.Device", 3},
    {"QuarnEngine.iOS.NotificationHelper", 2}, {"QuarnEngine.LayerMask", 1}, {"QuarnEngine.Light", 10},
    {"QuarnEngine.LineRenderer", 5}, {"QuarnEngine.Material", 29}, {"QuarnEngine.MaterialPropertyBlock", 3},
    {"QuarnEngine.Mathf", 3}, {"QuarnEngine.Matrix4x4", 4}, {"QuarnEngine.Mesh", 22},
    {"QuarnEngine.MeshCollider", 2}, {"QuarnEngine.MeshFilter", 4}, {"QuarnEngine.MeshRenderer", 2},
    {"QuarnEngine.MonoBehaviour", 15}, {"QuarnEngine.Motion", 1}, {"QuarnEngine.Networking.CertificateHandler", 1},
    {"QuarnEngine.Networking.DownloadHandler", 3}, {"QuarnEngine.Networking.DownloadHandlerAssetBundle", 2},
    {"QuarnEngine.Networking.DownloadHandlerBuffer", 1}, {"QuarnEngine.Networking.QuarnWebRequest", 21},
    {"QuarnEngine.Networking.UploadHandler", 1}, {"QuarnEngine.Networking.UploadHandlerRaw", 2},
    {"QuarnEngine.NoAllocHelpers", 2}, {"QuarnEngine.Object", 14}, {"QuarnEngine.ParticleSystem", 34},
    {"QuarnEngine.ParticleSystem/EmissionModule", 6}, {"QuarnEngine.ParticleSystem/ForceOverLifetimeModule", 4},
    {"QuarnEngine.ParticleSystem/MainModule", 35}, {"QuarnEngine.ParticleSystemRenderer", 2},
    {"QuarnEngine.Physics", 7}, {"QuarnEngine.Physics2D", 5}, {"QuarnEngine.PhysicsMaterial2D", 2},
    {"QuarnEngine.PhysicsScene", 3}, {"QuarnEngine.PhysicsScene2D", 4},
    {"QuarnEngine.Playables.PlayableDirector", 4}, {"QuarnEngine.Playables.PlayableGraph", 5},
    {"QuarnEngine.Playables.PlayableHandle", 23}, {"QuarnEngine.Playables.PlayableOutputHandle", 11},
    {"QuarnEngine.PlayerConnectionInternal", 8}, {"QuarnEngine.PlayerPrefs", 10},
    {"QuarnEngine.PolygonCollider2D", 3}, {"QuarnEngine.Profiling.CustomSampler", 3}, {"QuarnEngine.Projector", 1},
    {"QuarnEngine.PropertyNameUtils", 1}, {"QuarnEngine.QualitySettings", 14}, {"QuarnEngine.Quaternion", 7},
    {"QuarnEngine.Random", 9}, {"QuarnEngine.RectOffset", 13}, {"QuarnEngine.RectTransform", 11},
    {"QuarnEngine.RectTransformUtility", 3}, {"QuarnEngine.RemoteConfigSettings", 1}, {"QuarnEngine.Renderer", 27},
    {"QuarnEngine.Rendering.CommandBuffer", 17}, {"QuarnEngine.Rendering.GraphicsSettings", 1},
    {"QuarnEngine.RenderSettings", 7}, {"QuarnEngine.RenderTexture", 25}, {"QuarnEngine.Resources", 5},
    {"QuarnEngine.Rigidbody", 15}, {"QuarnEngine.Rigidbody2D", 8}, {"QuarnEngine.RuntimeAnimatorController", 1},
    {"QuarnEngine.SceneManagement.Scene", 1}, {"QuarnEngine.SceneManagement.SceneManager", 5},
    {"QuarnEngine.Screen", 14}, {"QuarnEngine.ScriptableObject", 2}, {"QuarnEngine.Shader", 8},
    {"QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform", 18},
    {"QuarnEngine.SocialPlatforms.GameCenter.GcLeaderboard", 3}, {"QuarnEngine.SortingLayer", 4},
    {"QuarnEngine.SphereCollider", 2}, {"QuarnEngine.Sprite", 17}, {"QuarnEngine.SpriteRenderer", 1},
    {"QuarnEngine.StaticBatchingHelper", 2}, {"QuarnEngine.SystemInfo", 15}, {"QuarnEngine.TextAsset", 2},
    {"QuarnEngine.TextGenerator", 9}, {"QuarnEngine.Texture", 9}, {"QuarnEngine.Texture2D", 14},
    {"QuarnEngine.Texture2DArray", 3}, {"QuarnEngine.Texture3D", 2}, {"QuarnEngine.Time", 13},
    {"QuarnEngine.TouchScreenKeyboard", 11}, {"QuarnEngine.TrailRenderer", 1}, {"QuarnEngine.Transform", 33},
    {"QuarnEngine.Q2D.SpriteAtlas", 1}, {"QuarnEngine.Q2D.SpriteAtlasManager", 1},
    {"QuarnEngine.UISystemProfilerApi", 3}, {"QuarnEngine.UnhandledExceptionHandler", 1},
    {"QuarnEngine.QuarnLogWriter", 1}, {"QuarnEngine.Vector3", 2}, {"QuarnEngine.Yoga.Native", 5}
};
} // namespace ScriptBindingListTests
