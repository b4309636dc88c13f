#pragma once
#include "behaviors/BehaviorSystem.h"
#include "entities/Vector2D.h"

#include <string>

namespace Tovel {

class Transform;

// The look of a button or text box: border, banner, text and sparkle child
// entities whose images follow the button's state and which move and scale
// with the widget.
class BehaviorBanner : public BehaviorSystem::Behavior {
public:
    BehaviorBanner(std::string name, std::string transformName, bool archetype, Vector2D margin, Vector2D scale,
                   Vector2D position);
    ~BehaviorBanner() override;

    Component* Clone() const override;
    void Update(EventData data) override;

    // An empty state or text image leaves that part as it is.
    void SetState(const std::string& state, const std::string& textImage);
    void Resize(Vector2D scale);
    void Place(Vector2D position);
    void FollowCamera(EventData data);

    // The children, looked up by name: any of them may already be gone.
    Entity* Border() const;
    Entity* BannerChild() const;
    Entity* Text() const;
    Entity* Sparkle() const;

    Vector2D _margin; // border width in the border image's pixels
    float _sparkleInset = 0.6f;

private:
    void OnScale(EventData data);
    void OnMove(EventData data);
    Transform* OwnerTransform();

    // Names rather than pointers: the entity manager may destroy a child
    // before its banner.
    std::string banner;
    std::string border;
    std::string sparkle;
    std::string text;
    bool archetypeChildren;
    std::string shownState = "normal"; // the children start with the normal images

public:
    std::string _transformName;
    Vector2D _basePosition; // offset of the widget from the camera

private:
    Transform* ownerTransform = nullptr;
};

} // namespace Tovel
