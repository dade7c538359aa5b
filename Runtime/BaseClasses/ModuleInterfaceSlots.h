#pragma once
// The process-wide slots of the optional modules this build has no implementation of: each holds the
// interface its module stores during its own start-up, null until then and null for good without the
// module; a getter never makes anything. The slots of the modules this build has live beside their
// interfaces (GetPhysicsModule, GetPhysicsManager2DModule, GetPhysXRaycast, GetTextRenderingModule,
// GetAnimationModule, GetAudioModule, GetGUIModule, GetParticlesModule, GetXRDeviceModule); the
// animation module fills the network state provider's slot here, for a networking layer this build has not.
//
// Threads: written during start-up on the main thread, read from any thread afterwards.

class IWindManager;
class IAnimationStateNetworkProvider;
class IOcclusionCullingModule;
class IXRPreInit;
class INetworkingModule;

IWindManager* GetWindManager();
void SetWindManager(IWindManager* manager);
IAnimationStateNetworkProvider* GetAnimationStateNetworkProvider();
void SetAnimationStateNetworkProvider(IAnimationStateNetworkProvider* provider);
IOcclusionCullingModule* GetUmbraModule();
void SetUmbraModule(IOcclusionCullingModule* module);
IXRPreInit* GetXRPreInit();
void SetXRPreInit(IXRPreInit* preInit);
INetworkingModule* GetNetworkingModule();
void SetNetworkingModule(INetworkingModule* module);
