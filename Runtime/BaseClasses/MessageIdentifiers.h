#pragma once
// Every engine message of this system, one global identifier each, and the explicit list that
// enters them into the start-up registry. Senders pass these identifiers; the names in quotes are
// what scripts implement. Numbering happens in MessageHandler::Initialize.
#include "Runtime/BaseClasses/MessageIdentifier.h"

#include <cstddef>

// Enters the message list's creation step and every identifier below into the start-up registry,
// in declaration order. The player calls it once before its start-up pass; repeated calls do
// nothing. Main thread.
void RegisterMessageIdentifiers(InitCleanupRegistry& registry = InitCleanupRegistry::GetGlobal());

// The identifiers, in the order the list registers them.
const MessageIdentifier* const* GetDeclaredMessageIdentifiers(size_t& count);

extern MessageIdentifier kOnDidModifyAnimatorController;
extern MessageIdentifier kOnDidModifyOverrideClip;
extern MessageIdentifier kOnGridDimensionsChanged;
extern MessageIdentifier kOnCanvasGroupChanged;
extern MessageIdentifier kOnCanvasHierarchyChanged;
extern MessageIdentifier kOnLayersChanged;
extern MessageIdentifier kOnDidAddComponent;
extern MessageIdentifier kOnDidRemoveComponent;
extern MessageIdentifier kOnPreCull;
extern MessageIdentifier kOnPostRender;
extern MessageIdentifier kOnPreRender;
extern MessageIdentifier kOnWillRenderObject;
extern MessageIdentifier kOnBecameVisible;
extern MessageIdentifier kOnBecameInvisible;
extern MessageIdentifier kOnSetPolygon2D;
extern MessageIdentifier kOnSpriteTilingPropertyChange;
extern MessageIdentifier kOnDidModifyMeshDelete;
extern MessageIdentifier kOnDidModifyMeshBounds;
extern MessageIdentifier kOnDidModifyMesh;
extern MessageIdentifier kOnMeshFilterChanged;
extern MessageIdentifier kOnTriggerEnter;
extern MessageIdentifier kOnTriggerExit;
extern MessageIdentifier kOnTriggerStay;
extern MessageIdentifier kOnCollisionEnter;
extern MessageIdentifier kOnCollisionExit;
extern MessageIdentifier kOnCollisionStay;
extern MessageIdentifier kOnJointBreak;
extern MessageIdentifier kOnDidVelocityChange;
extern MessageIdentifier kOnAnimatorMove;
extern MessageIdentifier kOnAnimatorMoveBuiltin;
extern MessageIdentifier kOnAnimatorIK;
extern MessageIdentifier kOnParticleCollision;
extern MessageIdentifier kOnParticleTrigger;
extern MessageIdentifier kOnParticleSystemStopped;
extern MessageIdentifier kOnApplicationPause;
extern MessageIdentifier kOnApplicationFocus;
extern MessageIdentifier kOnApplicationQuit;
extern MessageIdentifier kOnLevelWasLoaded;
extern MessageIdentifier kOnRectTransformRemoved;
extern MessageIdentifier kOnRectTransformDimensionsChange;
extern MessageIdentifier kOnControllerColliderHit;
extern MessageIdentifier kForceRecreateCollider;
extern MessageIdentifier kOnTerrainChanged;
extern MessageIdentifier kOnCompositeColliderAdded;
extern MessageIdentifier kOnCompositeColliderRemoved;
extern MessageIdentifier kOnCollisionEnter2D;
extern MessageIdentifier kOnCollisionExit2D;
extern MessageIdentifier kOnCollisionStay2D;
extern MessageIdentifier kOnTriggerEnter2D;
extern MessageIdentifier kOnTriggerExit2D;
extern MessageIdentifier kOnTriggerStay2D;
extern MessageIdentifier kOnJointBreak2D;
extern MessageIdentifier kOnTilemapChanged;
extern MessageIdentifier kOnTilemapTilePreChange;
extern MessageIdentifier kOnTilemapTileChanged;
extern MessageIdentifier kOnDidModifyMotion;
extern MessageIdentifier kOnDidDeleteMotion;
extern MessageIdentifier kOnDidChangeMotionEvents;
extern MessageIdentifier kOnDidModifyAvatar;
extern MessageIdentifier kOnBeforeTransformParentChanged;
extern MessageIdentifier kOnTransformParentChanged;
extern MessageIdentifier kOnTransformChildrenChanged;
// The legacy input module's mouse messages (left button), sent by name by its script dispatch: pressed
// over the object, dragged while held after pressing it, clicked (released over the object it was pressed
// on), released (after pressing it, wherever), entered, hovering (every frame it is under the mouse) and
// exited.
extern MessageIdentifier kOnMousePressed;
extern MessageIdentifier kOnMouseDragged;
extern MessageIdentifier kOnMouseClicked;
extern MessageIdentifier kOnMouseReleased;
extern MessageIdentifier kOnMouseEntered;
extern MessageIdentifier kOnMouseHovering;
extern MessageIdentifier kOnMouseExited;
