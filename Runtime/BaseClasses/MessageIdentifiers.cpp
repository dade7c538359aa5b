#include "Runtime/BaseClasses/MessageIdentifiers.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageParameterTypes.h"

#include <iterator>

namespace MessageIdentifiersCpp
{
// Parameter classes whose engine class this build does not have. Their records stay
// "[UNREGISTERED]"; a build with the class must give its message the class's own record
// (Collider::GetTypeStatic()...), or handlers registered with that record would not match.
// Collider2D does so when its class is initialised, before the handlers resolve: the record below
// stands in only while the 2D physics module's classes are not registered.
TypeRecord s_PendingCollider;
TypeRecord s_PendingCollider2D;
TypeRecord s_PendingMesh;
TypeRecord s_PendingAnimationClip;

// Parameter classes this build never registers (character controllers, 2D joints, sprite tiling,
// composite colliders, tilemaps): the records keep the unregistered values for good.
TypeRecord s_UnregisteredControllerColliderHit;
TypeRecord s_UnregisteredJoint2D;
TypeRecord s_UnregisteredSpriteTiling;
TypeRecord s_UnregisteredCompositeCollider;
TypeRecord s_UnregisteredTilemap;
} // namespace MessageIdentifiersCpp

MessageIdentifier kOnDidModifyAnimatorController("OnDidModifyAnimatorController", MessageIdentifier::kNoOptions);
MessageIdentifier kOnDidModifyOverrideClip("OnDidModifyOverrideClip", MessageIdentifier::kNoOptions);
MessageIdentifier kOnGridDimensionsChanged("OnGridDimensionsChanged", MessageIdentifier::kNoOptions);
MessageIdentifier kOnCanvasGroupChanged("OnCanvasGroupChanged", MessageIdentifier::kSendToScripts);
MessageIdentifier kOnCanvasHierarchyChanged("OnCanvasHierarchyChanged", MessageIdentifier::kSendToScripts);
MessageIdentifier kOnLayersChanged("OnLayersChanged", MessageIdentifier::kNoOptions);
MessageIdentifier kOnDidAddComponent("OnDidAddComponent", MessageIdentifier::kNoOptions,
                                     Quarn::Component::GetTypeStatic());
MessageIdentifier kOnDidRemoveComponent("OnDidRemoveComponent", MessageIdentifier::kNoOptions,
                                        Quarn::Component::GetTypeStatic());
MessageIdentifier kOnPreCull("OnPreCull", MessageIdentifier::kSendToScriptsDontSendToDisabled);
MessageIdentifier kOnPostRender("OnPostRender", MessageIdentifier::kSendToScriptsDontSendToDisabled);
MessageIdentifier kOnPreRender("OnPreRender", MessageIdentifier::kSendToScriptsDontSendToDisabled);
MessageIdentifier kOnWillRenderObject("OnWillRenderObject",
                                      MessageIdentifier::kEarlyScriptMessage | MessageIdentifier::kDontSendToDisabled);
MessageIdentifier kOnBecameVisible("OnBecameVisible", MessageIdentifier::kSendToScripts);
MessageIdentifier kOnBecameInvisible("OnBecameInvisible", MessageIdentifier::kSendToScripts);
MessageIdentifier kOnSetPolygon2D("OnSetPolygon2D", MessageIdentifier::kNoOptions,
                                  GetMessageParameterType(MessageParameterTypeID::Polygon2D));
MessageIdentifier kOnSpriteTilingPropertyChange("OnSpriteTilingPropertyChange", MessageIdentifier::kNoOptions,
                                                &MessageIdentifiersCpp::s_UnregisteredSpriteTiling);
MessageIdentifier kOnDidModifyMeshDelete("OnDidModifyMeshDelete", MessageIdentifier::kNoOptions,
                                         &MessageIdentifiersCpp::s_PendingMesh);
MessageIdentifier kOnDidModifyMeshBounds("OnDidModifyMeshBounds", MessageIdentifier::kNoOptions);
MessageIdentifier kOnDidModifyMesh("OnDidModifyMesh", MessageIdentifier::kNoOptions);
MessageIdentifier kOnMeshFilterChanged("OnMeshFilterChanged", MessageIdentifier::kNoOptions);
MessageIdentifier kOnTriggerEnter("OnTriggerEnter", MessageIdentifier::kSendToScripts,
                                  &MessageIdentifiersCpp::s_PendingCollider);
MessageIdentifier kOnTriggerExit("OnTriggerExit", MessageIdentifier::kSendToScripts,
                                 &MessageIdentifiersCpp::s_PendingCollider);
MessageIdentifier kOnTriggerStay("OnTriggerStay", MessageIdentifier::kEarlyScriptMessage,
                                 &MessageIdentifiersCpp::s_PendingCollider);
MessageIdentifier kOnCollisionEnter("OnCollisionEnter", MessageIdentifier::kEarlyScriptMessage,
                                    GetMessageParameterType(MessageParameterTypeID::Collision));
MessageIdentifier kOnCollisionExit("OnCollisionExit", MessageIdentifier::kEarlyScriptMessage,
                                   GetMessageParameterType(MessageParameterTypeID::Collision));
MessageIdentifier kOnCollisionStay("OnCollisionStay", MessageIdentifier::kEarlyScriptMessage,
                                   GetMessageParameterType(MessageParameterTypeID::Collision));
MessageIdentifier kOnJointBreak("OnJointBreak", MessageIdentifier::kSendToScripts,
                                GetMessageParameterType(MessageParameterTypeID::Float));
MessageIdentifier kOnDidVelocityChange("OnDidVelocityChange",
                                       MessageIdentifier::kEarlyMessage | MessageIdentifier::kDontSendToDisabled,
                                       GetMessageParameterType(MessageParameterTypeID::Vector3f));
MessageIdentifier kOnAnimatorMove("OnAnimatorMove",
                                  MessageIdentifier::kEarlyScriptMessage | MessageIdentifier::kDontSendToDisabled);
MessageIdentifier kOnAnimatorMoveBuiltin("OnAnimatorMoveBuiltin", MessageIdentifier::kNoOptions,
                                         GetMessageParameterType(MessageParameterTypeID::RootMotionData));
MessageIdentifier kOnAnimatorIK("OnAnimatorIK",
                                MessageIdentifier::kEarlyScriptMessage | MessageIdentifier::kDontSendToDisabled,
                                GetMessageParameterType(MessageParameterTypeID::Int));
MessageIdentifier kOnParticleCollision("OnParticleCollision", MessageIdentifier::kSendToScripts,
                                       GameObject::GetTypeStatic());
MessageIdentifier kOnParticleTrigger("OnParticleTrigger", MessageIdentifier::kSendToScripts);
MessageIdentifier kOnParticleSystemStopped("OnParticleSystemStopped", MessageIdentifier::kSendToScripts);
MessageIdentifier kOnApplicationPause("OnApplicationPause", MessageIdentifier::kSendToScripts,
                                      GetMessageParameterType(MessageParameterTypeID::Bool));
MessageIdentifier kOnApplicationFocus("OnApplicationFocus", MessageIdentifier::kSendToScripts,
                                      GetMessageParameterType(MessageParameterTypeID::Bool));
MessageIdentifier kOnApplicationQuit("OnApplicationQuit", MessageIdentifier::kSendToScripts);
MessageIdentifier kOnLevelWasLoaded("OnLevelWasLoaded", MessageIdentifier::kSendToScripts,
                                    GetMessageParameterType(MessageParameterTypeID::Int));
MessageIdentifier kOnRectTransformRemoved("OnRectTransformRemoved", MessageIdentifier::kSendToScripts);
MessageIdentifier kOnRectTransformDimensionsChange("OnRectTransformDimensionsChange",
                                                   MessageIdentifier::kSendToScripts);
MessageIdentifier kOnControllerColliderHit("OnControllerColliderHit", MessageIdentifier::kSendToScripts,
                                           &MessageIdentifiersCpp::s_UnregisteredControllerColliderHit);
MessageIdentifier kForceRecreateCollider("ForceRecreateCollider", MessageIdentifier::kNoOptions);
MessageIdentifier kOnTerrainChanged("OnTerrainChanged", MessageIdentifier::kSendToScripts,
                                    GetMessageParameterType(MessageParameterTypeID::Int), "TerrainChangedFlags");
MessageIdentifier kOnCompositeColliderAdded("OnCompositeColliderAdded", MessageIdentifier::kNoOptions,
                                            &MessageIdentifiersCpp::s_UnregisteredCompositeCollider);
MessageIdentifier kOnCompositeColliderRemoved("OnCompositeColliderRemoved", MessageIdentifier::kNoOptions,
                                              &MessageIdentifiersCpp::s_UnregisteredCompositeCollider);
MessageIdentifier kOnCollisionEnter2D("OnCollisionEnter2D", MessageIdentifier::kEarlyScriptMessage,
                                      GetMessageParameterType(MessageParameterTypeID::Collision2D));
MessageIdentifier kOnCollisionExit2D("OnCollisionExit2D", MessageIdentifier::kEarlyScriptMessage,
                                     GetMessageParameterType(MessageParameterTypeID::Collision2D));
MessageIdentifier kOnCollisionStay2D("OnCollisionStay2D", MessageIdentifier::kEarlyScriptMessage,
                                     GetMessageParameterType(MessageParameterTypeID::Collision2D));
MessageIdentifier kOnTriggerEnter2D("OnTriggerEnter2D", MessageIdentifier::kSendToScripts,
                                    &MessageIdentifiersCpp::s_PendingCollider2D);
MessageIdentifier kOnTriggerExit2D("OnTriggerExit2D", MessageIdentifier::kSendToScripts,
                                   &MessageIdentifiersCpp::s_PendingCollider2D);
MessageIdentifier kOnTriggerStay2D("OnTriggerStay2D", MessageIdentifier::kSendToScripts,
                                   &MessageIdentifiersCpp::s_PendingCollider2D);
MessageIdentifier kOnJointBreak2D("OnJointBreak2D", MessageIdentifier::kSendToScripts,
                                  &MessageIdentifiersCpp::s_UnregisteredJoint2D);
MessageIdentifier kOnTilemapChanged("OnTilemapChanged", MessageIdentifier::kNoOptions,
                                    &MessageIdentifiersCpp::s_UnregisteredTilemap);
MessageIdentifier kOnTilemapTilePreChange("kOnTilemapTilePreChange", MessageIdentifier::kNoOptions,
                                          &MessageIdentifiersCpp::s_UnregisteredTilemap);
MessageIdentifier kOnTilemapTileChanged("kOnTilemapTileChanged", MessageIdentifier::kNoOptions,
                                        &MessageIdentifiersCpp::s_UnregisteredTilemap);
MessageIdentifier kOnDidModifyMotion("OnDidModifyMotion", MessageIdentifier::kNoOptions);
MessageIdentifier kOnDidDeleteMotion("OnDidDeleteMotion", MessageIdentifier::kNoOptions,
                                     &MessageIdentifiersCpp::s_PendingAnimationClip);
MessageIdentifier kOnDidChangeMotionEvents("OnDidChangeMotionEvents", MessageIdentifier::kNoOptions,
                                           &MessageIdentifiersCpp::s_PendingAnimationClip);
MessageIdentifier kOnDidModifyAvatar("OnDidModifyAvatar", MessageIdentifier::kNoOptions);
MessageIdentifier kOnBeforeTransformParentChanged("OnBeforeTransformParentChanged", MessageIdentifier::kSendToScripts);
MessageIdentifier kOnTransformParentChanged("OnTransformParentChanged", MessageIdentifier::kSendToScripts);
MessageIdentifier kOnTransformChildrenChanged("OnTransformChildrenChanged", MessageIdentifier::kSendToScripts);
MessageIdentifier kOnMousePressed("OnMousePressed", MessageIdentifier::kSendToScripts);
MessageIdentifier kOnMouseDragged("OnMouseDragged", MessageIdentifier::kSendToScripts);
MessageIdentifier kOnMouseClicked("OnMouseClicked", MessageIdentifier::kSendToScripts);
MessageIdentifier kOnMouseReleased("OnMouseReleased", MessageIdentifier::kSendToScripts);
MessageIdentifier kOnMouseEntered("OnMouseEntered", MessageIdentifier::kSendToScripts);
MessageIdentifier kOnMouseHovering("OnMouseHovering", MessageIdentifier::kSendToScripts);
MessageIdentifier kOnMouseExited("OnMouseExited", MessageIdentifier::kSendToScripts);

namespace MessageIdentifiersCpp
{
MessageIdentifier* const kDeclared[] = {&kOnDidModifyAnimatorController,
                                        &kOnDidModifyOverrideClip,
                                        &kOnGridDimensionsChanged,
                                        &kOnCanvasGroupChanged,
                                        &kOnCanvasHierarchyChanged,
                                        &kOnLayersChanged,
                                        &kOnDidAddComponent,
                                        &kOnDidRemoveComponent,
                                        &kOnPreCull,
                                        &kOnPostRender,
                                        &kOnPreRender,
                                        &kOnWillRenderObject,
                                        &kOnBecameVisible,
                                        &kOnBecameInvisible,
                                        &kOnSetPolygon2D,
                                        &kOnSpriteTilingPropertyChange,
                                        &kOnDidModifyMeshDelete,
                                        &kOnDidModifyMeshBounds,
                                        &kOnDidModifyMesh,
                                        &kOnMeshFilterChanged,
                                        &kOnTriggerEnter,
                                        &kOnTriggerExit,
                                        &kOnTriggerStay,
                                        &kOnCollisionEnter,
                                        &kOnCollisionExit,
                                        &kOnCollisionStay,
                                        &kOnJointBreak,
                                        &kOnDidVelocityChange,
                                        &kOnAnimatorMove,
                                        &kOnAnimatorMoveBuiltin,
                                        &kOnAnimatorIK,
                                        &kOnParticleCollision,
                                        &kOnParticleTrigger,
                                        &kOnParticleSystemStopped,
                                        &kOnApplicationPause,
                                        &kOnApplicationFocus,
                                        &kOnApplicationQuit,
                                        &kOnLevelWasLoaded,
                                        &kOnRectTransformRemoved,
                                        &kOnRectTransformDimensionsChange,
                                        &kOnControllerColliderHit,
                                        &kForceRecreateCollider,
                                        &kOnTerrainChanged,
                                        &kOnCompositeColliderAdded,
                                        &kOnCompositeColliderRemoved,
                                        &kOnCollisionEnter2D,
                                        &kOnCollisionExit2D,
                                        &kOnCollisionStay2D,
                                        &kOnTriggerEnter2D,
                                        &kOnTriggerExit2D,
                                        &kOnTriggerStay2D,
                                        &kOnJointBreak2D,
                                        &kOnTilemapChanged,
                                        &kOnTilemapTilePreChange,
                                        &kOnTilemapTileChanged,
                                        &kOnDidModifyMotion,
                                        &kOnDidDeleteMotion,
                                        &kOnDidChangeMotionEvents,
                                        &kOnDidModifyAvatar,
                                        &kOnBeforeTransformParentChanged,
                                        &kOnTransformParentChanged,
                                        &kOnTransformChildrenChanged,
                                        &kOnMousePressed,
                                        &kOnMouseDragged,
                                        &kOnMouseClicked,
                                        &kOnMouseReleased,
                                        &kOnMouseEntered,
                                        &kOnMouseHovering,
                                        &kOnMouseExited};
} // namespace MessageIdentifiersCpp

void RegisterMessageIdentifiers(InitCleanupRegistry& registry)
{
    RegisterMessageListStaticInit(registry);
    for (MessageIdentifier* identifier : MessageIdentifiersCpp::kDeclared)
        identifier->Register(registry);
}

const MessageIdentifier* const* GetDeclaredMessageIdentifiers(size_t& count)
{
    count = std::size(MessageIdentifiersCpp::kDeclared);
    return MessageIdentifiersCpp::kDeclared;
}
