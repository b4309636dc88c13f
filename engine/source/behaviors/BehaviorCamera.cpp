/*
 * Eases the view towards a followee and publishes the result in CameraView once per Update. While
 * it has no followee, each Update queues a request, and the followee's queued announcement arrives
 * in OnAnnounceFollowee. Debug keys only set or clear bits in keyFlags; the moves themselves
 * happen in Update. live_ holds the address of each existing camera, so that others can test a
 * pointer they kept.
 */
#include "behaviors/BehaviorCamera.h"

#include "behaviors/BehaviorCameraFollowee.h"
#include "entities/Entity.h"
#include "graphics/CameraView.h"
#include "input/KeyState.h"

#include <GLFW/glfw3.h>

namespace Tovel {

namespace {

struct DebugKey {
    int code;
    BehaviorCamera::KeyFlag flag;
};

constexpr DebugKey DebugKeys[] = {
    {GLFW_KEY_I, BehaviorCamera::PanUp},   {GLFW_KEY_J, BehaviorCamera::PanLeft},
    {GLFW_KEY_K, BehaviorCamera::PanDown}, {GLFW_KEY_L, BehaviorCamera::PanRight},
    {GLFW_KEY_O, BehaviorCamera::ZoomOut}, {GLFW_KEY_P, BehaviorCamera::ZoomIn},
};

} // namespace

std::unordered_set<const BehaviorCamera*> BehaviorCamera::live_;

BehaviorCamera::BehaviorCamera(std::string name, float zoom) : Behavior(std::move(name)), zoom(zoom), defaultZoom(zoom)
{
    live_.insert(this);
    Subscribe<&BehaviorCamera::OnRequestCamera>(requestCamera, this);
    Subscribe<&BehaviorCamera::OnAnnounceFollowee>(announceCameraFollowee, this);
    Subscribe<&BehaviorCamera::OnCameraChange>(requestCameraChange, this);
    AddListeners();
}

BehaviorCamera::~BehaviorCamera()
{
    live_.erase(this);
}

// Compares the address only and never reads through the pointer, so a dangling one may be passed.
bool BehaviorCamera::IsLive(const BehaviorCamera* camera)
{
    return camera && live_.contains(camera);
}

Component* BehaviorCamera::Clone() const
{
    return new BehaviorCamera(_owner ? _owner->_name : _name, CloneZoom);
}

void BehaviorCamera::OnRequestCamera(EventData)
{
    Director::Get().Queue(announceCamera, this);
}

void BehaviorCamera::OnAnnounceFollowee(EventData data)
{
    // The announcement was queued: its followee may have gone since.
    followee = static_cast<BehaviorCameraFollowee*>(data);
    // Jumps straight to the target, leaving pan out; the next Update eases towards the target plus
    // pan.
    if (HasFollowee())
        position = followee->target;
}

// Call this before each use of followee, since it also clears a pointer whose object is gone.
bool BehaviorCamera::HasFollowee()
{
    if (followee && !BehaviorCameraFollowee::IsLive(followee))
        followee = nullptr;
    return followee != nullptr;
}

void BehaviorCamera::OnCameraChange(EventData data)
{
    const auto* key = static_cast<const KeyState*>(data);
    if (!key)
        return;
    for (const DebugKey& debug : DebugKeys)
        if (debug.code == key->code) {
            // A bit stays set from press to release, so a held key moves the view on every turn
            // without further events.
            if (key->pressed)
                keyFlags |= debug.flag;
            else
                keyFlags &= static_cast<uint8_t>(~debug.flag);
        }
}

void BehaviorCamera::Update(EventData)
{
    if (HasFollowee()) {
        const Vector2D goal = followee->target + pan;
        // Covers 15% of the gap per turn: a gap of 10 shrinks to 8.5, then 7.225. The speed
        // therefore follows the turn rate.
        position += (goal - position) * smoothing;
        const float requested = followee->zoomRequest != 0.0f ? followee->zoomRequest : defaultZoom;
        zoom += (requested - zoom) * smoothing;
    } else {
        Director::Get().Queue(requestCameraFollowee);
    }
    // Runs after the easing, so a new pan is first followed next turn, while a new zoomOffset
    // shows in this turn's view.
    ApplyDebugMoves();
    WriteView();
    // Sent after WriteView so that listeners find the new view in CameraView.
    Director::Get().Send(onCameraViewMoved);
}

void BehaviorCamera::ApplyDebugMoves()
{
    // Scales with the extent to keep the apparent speed alike at any zoom: an extent of 8 gives
    // about 0.04 per turn.
    const float step = Extent() * panSpeed;
    if (keyFlags & PanUp)
        pan._y += step;
    if (keyFlags & PanDown)
        pan._y -= step;
    if (keyFlags & PanLeft)
        pan._x -= step;
    if (keyFlags & PanRight)
        pan._x += step;
    // Changes zoomOffset rather than zoom, which the easing would pull back to the requested
    // value.
    if (keyFlags & ZoomOut)
        zoomOffset += zoomSpeed;
    if (keyFlags & ZoomIn)
        zoomOffset -= zoomSpeed;
}

void BehaviorCamera::WriteView() const
{
    CameraView.x = position._x;
    CameraView.y = position._y;
    CameraView.z = ViewZ;
    CameraView.extentX = Extent();
    CameraView.extentY = Extent();
    CameraView.depthRange = ViewDepthRange;
    CameraView.spare[0] = CameraView.spare[1] = CameraView.spare[2] = 0.0f;
}

} // namespace Tovel
