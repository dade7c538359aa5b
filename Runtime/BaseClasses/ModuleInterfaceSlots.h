#pragma once
// The process-wide slots of the optional modules this build has no implementation of: wind zones,
// the animation state network provider, the occlusion-culling module and the XR pre-initialisation.
// Each holds the interface its module stores during its own start-up, null until then and null for
// good in a build without the module; a getter never makes anything. The slots of the modules this
// build has live beside their interfaces: GetPhysicsModule (IPhysics.h), GetPhysicsManager2DModule
// (IPhysics2D.h), GetPhysXRaycast (IRaycast.h), GetTextRenderingModule (ITextRendering.h),
// GetAnimationModule (AnimationBinding.h), GetAudioModule (Runtime/Scripting/IAudio.h), GetGUIModule
// (Runtime/Scripting/BehaviourModuleHooks.h), GetParticlesModule (the particle system module) and
// GetXRDeviceModule (Runtime/GfxDevice/XRDeviceModule.h).
//
// Threads: written during start-up on the main thread, read from any thread afterwards.

class IWindManager;
class IAnimationStateNetworkProvider;
class IOcclusionCullingModule;
class IXRPreInit;

IWindManager* GetWindManager();
void SetWindManager(IWindManager* manager);
IAnimationStateNetworkProvider* GetAnimationStateNetworkProvider();
void SetAnimationStateNetworkProvider(IAnimationStateNetworkProvider* provider);
IOcclusionCullingModule* GetUmbraModule();
void SetUmbraModule(IOcclusionCullingModule* module);
IXRPreInit* GetXRPreInit();
void SetXRPreInit(IXRPreInit* preInit);
