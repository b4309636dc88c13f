/*
 * Rolls the credits image and, in the level, hands the music over in one-way stages. Passing the
 * start line opens the menu page and begins the fade; the fade's end swaps the tracks. Each stage
 * is held in a flag, so it fires once, and the motion runs last in every call.
 */
#include "particles/CreditsUpdaters.h"

#include "core/Director.h"
#include "entities/Entity.h"
#include "entities/Transform.h"

namespace Tovel {

namespace {

constexpr float h = ParticleSystem::Step;
// The menu page that shows the credits.
constexpr int creditsPage = 5;
constexpr const char* levelMusic = "Level01";
constexpr const char* creditsMusic = "Credits";

void OpenCreditsPage()
{
    Director::Get().Send(onMenuChange, ConstData(&creditsPage));
}

} // namespace

void CreditsRollMotion::Move(ParticleData& block, bool started) const
{
    for (uint32_t i = 0; i < block.aliveCount; ++i) {
        Float4& v = block.velocity[i];
        const Float4& a = block.acceleration[i];
        // A particle at rest gets the start velocity once the roll has started; on later frames it
        // is nonzero, so acceleration adds to it instead.
        if (!started || v.x != 0.0f || v.y != 0.0f)
            v = {v.x + a.x * h, v.y + a.y * h, v.z + a.z * h, v.w + a.w * h};
        else
            v = startVelocity_;
        Float4& p = block.position[i];
        // Only the position is held here; the velocity above still changes. The last step may
        // carry the particle slightly past the stop height.
        if (!system_.IsPaused() && p.y < stopHeight_)
            p = {p.x + v.x * h, p.y + v.y * h, p.z + v.z * h, p.w + v.w * h};
    }
}

void ParticleSystem::CreditsUpdater::Update(ParticleData& block)
{
    // Without a hero or its transform the roll can't start, but once started_ is set it stays set,
    // even if the hero walks back.
    const Transform* place = hero_ ? hero_->Get<Transform>(TransformType) : nullptr;
    if (place && place->_translation._x > StartX)
        started_ = true;
    if (armed_ && started_) {
        // From now on the level's music choice is the credits music.
        system_.SetLevelRunning(false);
        armed_ = false;
        OpenCreditsPage();
        fading_ = true;
    }
    float volume = 0.0f;
    if (fading_) {
        volume = system_.MusicVolume(levelMusic) - 0.002f;
        system_.SetMusicVolume(levelMusic, volume);
    }
    // The fading_ test is needed because volume is 0 whenever no fade runs, which would pass the
    // limit at once. From 1.0, the fade takes about 350 frames.
    if (fading_ && volume <= 0.3f) {
        creditsMusic_ = true;
        fading_ = false;
        Director& director = Director::Get();
        director.Queue(onStudioSysStop, ConstData(levelMusic));
        director.Queue(onStudioSysPlay, ConstData(creditsMusic));
        system_.SetMusicVolume(creditsMusic, 0.0f);
    }
    if (creditsMusic_)
        system_.SetMusicVolume(creditsMusic, 1.0f);
    motion_.Move(block, started_);
}

void ParticleSystem::MenuCreditsUpdater::Update(ParticleData& block)
{
    if (armed_) {
        armed_ = false;
        OpenCreditsPage();
        done_ = true;
    }
    motion_.Move(block, true);
}

} // namespace Tovel
