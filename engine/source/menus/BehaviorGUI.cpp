/*
 * Holds an entity at a fixed offset from the camera by rewriting its translation on each
 * onCameraViewMoved event, through a transform pointer that is cached until the owner changes.
 */
#include "menus/BehaviorGUI.h"

#include "entities/Entity.h"
#include "entities/Transform.h"
#include "graphics/CameraView.h"

namespace Tovel {

BehaviorGUI::BehaviorGUI(std::string name, Vector2D basePosition)
    : Behavior(std::move(name)), _basePosition(basePosition)
{
    Subscribe<&BehaviorGUI::FollowCamera>(onCameraViewMoved, this);
    AddListeners();
}

Component* BehaviorGUI::Clone() const
{
    return BehaviorSystem::Get().Create<BehaviorGUI>("BehaviorGUI" + std::to_string(cloneCount_++), false, Vector2D{});
}

void BehaviorGUI::SetOwner(Entity* entity)
{
    Behavior::SetOwner(entity);
    // The cached pointer belongs to the previous owner; clearing it makes the next FollowCamera
    // look the transform up again.
    ownerTransform_ = nullptr;
}

void BehaviorGUI::FollowCamera(EventData)
{
    if (!ownerTransform_ && _owner)
        ownerTransform_ = _owner->Get<Transform>(TransformType);
    if (!ownerTransform_)
        return;
    const Vector2D place = Vector2D{CameraView.x, CameraView.y} + _basePosition;
    // The setter marks the matrix stale and sends onMove only on a change.
    ownerTransform_->SetTranslation(place);
}

} // namespace Tovel
