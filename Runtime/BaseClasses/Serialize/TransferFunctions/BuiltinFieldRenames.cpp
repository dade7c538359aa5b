// The renamed fields of the engine's classes. Data written before a rename stores the old name; the
// converting reader finds the field under it. Each row: type name, old name, new name.
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferNameConversions.h"

void RegisterBuiltinFieldRenames(TransferNameConversions& table)
{
    struct Rename
    {
        const char* typeName;
        const char* oldName;
        const char* newName;
    };
    static const Rename kRenames[] = {
        {"Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics"},
        {"Animation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible"},
        {"AvatarMask", "elements", "m_Elements"},
        {"TransformMaskElement", "path", "m_Path"},
        {"TransformMaskElement", "weight", "m_Weight"},
        {"ControllerConstant", "m_HumanLayerCount", "m_LayerCount"},
        {"ControllerConstant", "m_HumanLayerArray", "m_LayerArray"},
        {"LayerConstant", "m_StateMachineMotionSetIndex", "m_StateMachineSynchronizedLayerIndex"},
        {"AvatarConstant", "m_Skeleton", "m_AvatarSkeleton"},
        {"AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose"},
        {"StateConstant", "m_ID", "m_PathID"},
        {"StateConstant", "m_MotionSetCount", "m_SynchronizedLayerCount"},
        {"StateMachineConstant", "m_MotionSetCount", "m_SynchronizedLayerCount"},
        {"AnimationClip", "m_UseCompression", "m_Compressed"},
        {"AnimationClip", "m_MuscleClipInfo", "m_AnimationClipSettings"},
        {"ParticleSystem", "speed", "simulationSpeed"},
        {"Projector", "m_IsOrthoGraphic", "m_Orthographic"},
        {"Projector", "m_OrthoGraphicSize", "m_OrthographicSize"},
        {"Camera", "is ortho graphic", "orthographic"},
        {"Light", "m_IndirectIntensity", "m_BounceIntensity"},
        {"Light", "m_Color", "m_ColorFilter"},
        {"RenderSettings", "m_Ambient", "m_AmbientLight"},
        {"RenderSettings", "m_AmbientSkyboxAmount", "m_AmbientIntensity"},
        {"SkinnedMeshRenderer", "m_LodMesh", "m_Mesh"},
        {"SkinnedMeshRenderer", "m_Animation", "m_DisableAnimationWhenOffscreen"},
        {"MeshFilter", "m_LodMesh", "m_Mesh"},
        {"LineRenderer", "m_WorldSpace", "m_UseWorldSpace"},
        {"RectTransform", "m_Position", "m_AnchoredPosition"},
        {"PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb"},
        {"PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb"},
        {"PlayerSettings", "iPhoneBundleVersion", "bundleVersion"},
        {"PlayerSettings", "enableHWStatistics", "submitAnalytics"},
        {"PlayerSettings", "preloadShaders", "keepLoadedShadersAlive"},
        {"PlayerSettings", "Override IPod Music", "muteOtherAudioSources"},
        {"PlayerSettings", "singlePassStereoRendering", "m_StereoRenderingPath"},
        {"PhysicsManager", "m_BounceTreshold", "m_BounceThreshold"},
        {"PhysicsManager", "m_SolverIterationCount", "m_DefaultSolverIterations"},
        {"PhysicsManager", "m_SolverVelocityIterationCount", "m_DefaultSolverVelocityIterations"},
        {"PhysicsManager", "m_SolverVelocityIterations", "m_DefaultSolverVelocityIterations"},
        {"PhysicMaterial", "bouncyness", "bounciness"},
        {"Physics2DSettings", "m_RaycastsHitTriggers", "m_QueriesHitTriggers"},
        {"Physics2DSettings", "m_RaycastsStartInColliders", "m_QueriesStartInColliders"},
        {"Physics2DSettings", "m_MinPenetrationForPenalty", "m_DefaultContactOffset"},
        {"PolygonCollider2D", "m_Poly", "m_Points"},
        {"GUISkin", "customStyles", "m_CustomStyles"},
        {"MonoBehaviour", "m_EditorClassIdentifier", "m_ScriptingClassIdentifier"},
        {"CharacterInfo", "width", "advance"},
    };
    for (const Rename& rename : kRenames)
        table.Add(rename.typeName, rename.oldName, rename.newName);
}
