/*
 * Keeps a run's time and leaf count, and turns them into text once the hero passes the credits
 * line. Until then Update only adds frame time and checks the hero's x; Finish then takes the
 * death count, creates the texts and switches Update over to placing them beside the roll on every
 * call. The finished lines are also copied to a static, so they outlive this object.
 */
#include "behaviors/BehaviorLevelStats.h"

#include "behaviors/BehaviorCamera.h"
#include "behaviors/BehaviorCameraFollowee.h"
#include "behaviors/BehaviorCollectableCounter.h"
#include "behaviors/Progress.h"
#include "entities/EntityManager.h"
#include "entities/Transform.h"
#include "graphics/GlyphText.h"
#include "graphics/GraphicsSystem.h"
#include "particles/CreditsUpdaters.h"

#include <cmath>
#include <cstdio>

namespace Tovel {

namespace {

// In front of the level and the rolling credits, behind the menus.
constexpr float LinesDepth = 2.0f;

} // namespace

BehaviorLevelStats::BehaviorLevelStats(std::string name) : Behavior(std::move(name))
{
    Subscribe<&BehaviorLevelStats::OnAnnounceCamera>(announceCamera, this);
    Subscribe<&BehaviorLevelStats::OnCollected>(onCollected, this);
    AddListeners();
    Director::Get().Queue(requestCamera);
}

BehaviorLevelStats::~BehaviorLevelStats()
{
    RemoveListeners();
}

Component* BehaviorLevelStats::Clone() const
{
    return new BehaviorLevelStats(_owner ? _owner->_name : _name);
}

void BehaviorLevelStats::OnAnnounceCamera(EventData data)
{
    camera = static_cast<BehaviorCamera*>(data);
}

void BehaviorLevelStats::OnCollected(EventData)
{
    ++leaves_;
    // The texts exist only after Finish, so an earlier pick-up must stop at the count. A later one
    // refreshes both the stored run and the first line.
    if (!finished_)
        return;
    lastRun_ = Lines();
    lines_[0]->SetText((*lastRun_)[0]);
}

std::string BehaviorLevelStats::FormatTime(float seconds)
{
    // Negative, infinite and NaN times become 0 before the cast, which is undefined for the last
    // two. 754.9 gives "12:34" and 3725 gives "1:02:05".
    const long whole = std::isfinite(seconds) && seconds > 0.0f ? static_cast<long>(seconds) : 0;
    char text[32];
    if (whole >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

std::array<std::string, 3> BehaviorLevelStats::Lines() const
{
    if (!finished_)
        return {};
    return {"Leaves " + std::to_string(leaves_), "Deaths " + std::to_string(deaths_), "Time " + FormatTime(seconds_)};
}

void BehaviorLevelStats::Update(EventData frameTime)
{
    if (!finished_) {
        // Time is added before the position check, so the finishing step counts too. Without a
        // hero or its transform the clock simply runs on.
        seconds_ += UnpackFrameTime(frameTime);
        const Entity* hero = EntityManager::Get().Find("Slime");
        const Transform* place = hero ? hero->Get<Transform>(TransformType) : nullptr;
        if (place && place->_translation._x > ParticleSystem::CreditsUpdater::StartX)
            Finish();
        return;
    }
    PlaceLines();
}

void BehaviorLevelStats::Finish()
{
    // Must be set before Lines() is called, which returns empty strings until then.
    finished_ = true;
    deaths_ = Progress.deaths;
    const std::array<std::string, 3> texts = Lines();
    lastRun_ = texts;
    for (size_t i = 0; i < lines_.size(); ++i) {
        lines_[i] = std::make_unique<GlyphText>(LinesDepth, lineHeight, GlyphText::Align::Left);
        lines_[i]->SetText(texts[i]);
    }
    PlaceLines();
}

void BehaviorLevelStats::HoldViewOnTheRoll()
{
    if (camera->HasFollowee())
        camera->followee->heldX = ParticleSystem::CreditsUpdater::RollX;
    if (!_owner)
        return;
    for (const auto& [type, component] : _owner->Components())
        if (auto* counter = dynamic_cast<BehaviorCollectableCounter*>(component.get()))
            counter->hidden = true;
}

void BehaviorLevelStats::PlaceLines()
{
    // A queued announcement may name a camera that has gone since.
    if (!BehaviorCamera::IsLive(camera)) {
        camera = nullptr;
        Director::Get().Queue(requestCamera);
        return;
    }
    HoldViewOnTheRoll();
    const auto [width, height] = GraphicsSystem::Get().FramebufferSize();
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    const float viewLeft = camera->position._x - aspect * camera->zoom * 0.5f;
    const float viewRight = camera->position._x + aspect * camera->zoom * 0.5f;
    using Roll = ParticleSystem::CreditsUpdater;
    const float rollLeft = Roll::RollX - Roll::RollWidth / 2.0f;
    const float rollRight = Roll::RollX + Roll::RollWidth / 2.0f;
    // The wider gap beside the roll wins, and a tie goes left. With a view from 0 to 16 and a roll
    // from 3 to 9, the gaps are 3 and 7, so the lines start from 9.
    const float left = rollLeft - viewLeft >= viewRight - rollRight ? viewLeft : rollRight;
    // With the default anchor and spacing the lines sit 0.9, 0.35 and -0.2 from the view's centre
    // height.
    for (size_t i = 0; i < lines_.size(); ++i)
        lines_[i]->SetAnchor({left + anchor._x, camera->position._y + anchor._y - static_cast<float>(i) * lineSpacing});
}

} // namespace Tovel
