#pragma once
#include "behaviors/BehaviorSystem.h"
#include "entities/Vector2D.h"

#include <cstdint>
#include <unordered_set>

namespace Tovel {

class BehaviorCameraFollowee;

// The view: finds its followee through the camera events, glides towards the
// followee's target, applies the debug pan and zoom keys and writes the
// shared CameraView every turn. The level scene makes it as "zCamera
// Behavior" so that it steps after the hero.
class BehaviorCamera : public BehaviorSystem::Behavior {
public:
    // Bits of `keyFlags`: the debug moves held.
    enum KeyFlag : uint8_t {
        PanLeft = 0x01,
        PanRight = 0x02,
        PanUp = 0x04,
        PanDown = 0x08,
        ZoomOut = 0x10,
        ZoomIn = 0x20,
    };

    static constexpr float ViewZ = 100.0f;
    static constexpr float ViewDepthRange = 30.0f;
    static constexpr float CloneZoom = 8.0f;

    BehaviorCamera(std::string name, float zoom);
    ~BehaviorCamera() override;

    // Whether `camera` still exists; the collectable counter checks the one it holds.
    static bool IsLive(const BehaviorCamera* camera);

    // An unregistered camera named after the owner of this one, zoom 8.
    Component* Clone() const override;
    void Update(EventData data) override;

    void OnRequestCamera(EventData data);
    void OnAnnounceFollowee(EventData followee);
    // The data is the KeyState of I, J, K, L, O or P.
    void OnCameraChange(EventData keyState);

    float Extent() const { return zoom + zoomOffset; }
    // A followee that no longer exists is dropped; the view stays where it was.
    bool HasFollowee();

    uint8_t keyFlags = 0;
    Vector2D pan;
    float zoomOffset = 0.0f;
    Vector2D position;
    float zoom;
    float defaultZoom;
    float panSpeed = 0.00501f; // per turn, per unit of extent
    float zoomSpeed = 0.0835f; // per turn
    BehaviorCameraFollowee* followee = nullptr;
    float smoothing = 0.15f; // share of the remaining distance covered per turn

private:
    void ApplyDebugMoves();
    void WriteView() const;

    static std::unordered_set<const BehaviorCamera*> live_;
};

} // namespace Tovel
