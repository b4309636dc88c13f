#pragma once
#include "particles/ParticleSystem.h"
#include "particles/ParticleUpdater.h"

namespace Tovel {

class Entity;

// Moves the one credits particle: once the roll has started it sets off at
// the start velocity, and it rises until it reaches its stop height. A paused
// particle system freezes it in place.
class CreditsRollMotion {
public:
    CreditsRollMotion(const ParticleSystem& system, Float4 startVelocity, float stopHeight)
        : system_(system), startVelocity_(startVelocity), stopHeight_(stopHeight)
    {
    }
    void Move(ParticleData& block, bool started) const;

private:
    const ParticleSystem& system_;
    Float4 startVelocity_;
    float stopHeight_;
};

// The credits at the end of the level: once the hero passes x 135 it opens
// the credits page, fades the level music out and the credits music in.
class ParticleSystem::CreditsUpdater : public ParticleUpdater {
public:
    static constexpr float StartX = 135.0f;
    // Where the level's roll stands: its centre x and its width.
    static constexpr float RollX = 139.4f;
    static constexpr float RollWidth = 7.9f;
    static constexpr float StopHeight = 27.02f;

    CreditsUpdater(ParticleSystem& system, Float4 startVelocity, Entity* hero)
        : system_(system), motion_(system, startVelocity, StopHeight), hero_(hero)
    {
    }
    void Update(ParticleData& block) override;

    bool Started() const { return started_; }
    bool Fading() const { return fading_; }
    bool CreditsMusic() const { return creditsMusic_; }

private:
    ParticleSystem& system_;
    CreditsRollMotion motion_;
    Entity* hero_;
    bool started_ = false;
    bool armed_ = true;
    bool creditsMusic_ = false;
    bool fading_ = false;
};

// The credits of the main menu: they start rolling at once and open the
// credits page on the first frame.
class ParticleSystem::MenuCreditsUpdater : public ParticleUpdater {
public:
    static constexpr float StopHeight = 18.02f;

    MenuCreditsUpdater(const ParticleSystem& system, Float4 startVelocity) : motion_(system, startVelocity, StopHeight)
    {
    }
    void Update(ParticleData& block) override;

    bool Done() const { return done_; }

private:
    CreditsRollMotion motion_;
    bool armed_ = true;
    bool done_ = false;
};

} // namespace Tovel
