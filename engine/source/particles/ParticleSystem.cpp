#include "particles/ParticleSystem.h"

#include "audio/StudioSystem.h"
#include "particles/ParticleComponent.h"
#include "physics/CollisionManager.h"

#include <algorithm>

namespace Tovel {

namespace {

// The sample generator of the C standard: 15-bit values from a 32-bit state.
constexpr uint32_t RandomStart = 1;
uint32_t randomState = RandomStart;

uint32_t NextRandom()
{
    randomState = randomState * 1103515245u + 12345u;
    return (randomState / 65536u) % 32768u;
}

} // namespace

ParticleSystem& ParticleSystem::Get()
{
    static ParticleSystem system;
    return system;
}

const ListenerEntry<ParticleSystem> ParticleSystem::sceneListeners_[] = {
    {onCredits, &ParticleSystem::OnCredits},
    {onSceneUnload, &ParticleSystem::OnSceneUnload},
};

ParticleSystem::ParticleSystem() : BaseSystem("Particle System")
{
    constexpr const char* registrant = "Tovel::ParticleSystem::ParticleSystem";
    RegisterLifecycle(this, registrant);
    Director::Get().AddListeners(this, sceneListeners_, registrant);
}

ParticleSystem::~ParticleSystem()
{
    Director& director = Director::Get();
    director.RemoveListener(onEngineTerminate, this, &ParticleSystem::Shutdown);
    director.RemoveListeners(this, sceneListeners_);
    RemoveStartListeners(this);
    WithdrawBounceEffects();
    // Each component stops itself as it goes.
    components_.clear();
}

void ParticleSystem::Init(EventData)
{
    CollisionManager::Get().bounceEffects = [this](Entity* mushroom) {
        StartBounceGlow(mushroom);
        StartBounceBurst(mushroom);
    };
    bounceEffectsInstalled_ = true;
}

void ParticleSystem::WithdrawBounceEffects()
{
    if (bounceEffectsInstalled_)
        CollisionManager::Get().bounceEffects = nullptr;
    bounceEffectsInstalled_ = false;
}

void ParticleSystem::AddComponent(std::shared_ptr<ParticleComponent> component)
{
    components_.push_back(std::move(component));
}

void ParticleSystem::Update(EventData data)
{
    const float dt = UnpackFrameTime(data);
    // Effects started during the walk (fireworks start bursts) begin next frame.
    const size_t count = components_.size();
    for (size_t i = 0; i < count; ++i) {
        std::shared_ptr<ParticleComponent> component = components_[i];
        if (component)
            component->Update(dt);
    }
    // A stopped effect never runs again; keeping it would let the list grow
    // without bound (the fireworks start a burst every twentieth of a second).
    std::erase_if(components_, [](const auto& component) { return !component || !component->IsActive(); });
}

void ParticleSystem::Shutdown(EventData)
{
    RemoveStartListeners(this);
    WithdrawBounceEffects();
}

bool ParticleSystem::TogglePause(EventData)
{
    // Listeners read the flag when the event is delivered, after the flip.
    Director::Get().Queue(onCreditsPause, &paused_);
    paused_ = !paused_;
    return paused_;
}

void ParticleSystem::OnCredits(EventData)
{
    StartMenuCreditsRoll();
}

void ParticleSystem::OnSceneUnload(EventData)
{
    // Stopped effects leave the list at the next update, not here: an unload
    // can arrive while an updater is running.
    for (const auto& component : components_) {
        if (component)
            component->Stop();
    }
}

float ParticleSystem::MusicVolume(const char* event) const
{
    return creditsHooks_.musicVolume ? creditsHooks_.musicVolume(event) : StudioSystem::Get().VolumeGet(event);
}

void ParticleSystem::SetMusicVolume(const char* event, float volume) const
{
    if (creditsHooks_.setMusicVolume)
        creditsHooks_.setMusicVolume(event, volume);
    else
        StudioSystem::Get().QuivVolumeSet(event, volume);
}

void ParticleSystem::SetLevelRunning(bool running) const
{
    if (creditsHooks_.setLevelRunning)
        creditsHooks_.setLevelRunning(running);
}

uint32_t ParticleSystem::RandomU32()
{
    uint32_t value = 0;
    for (int byte = 0; byte < 4; ++byte)
        value += (NextRandom() % 255u) << (8 * byte);
    return value;
}

float ParticleSystem::Uniform01()
{
    return static_cast<float>(RandomU32()) * 0x1p-32f;
}

float ParticleSystem::Uniform(float a, float b)
{
    return a + (b - a) * Uniform01();
}

int ParticleSystem::Random15()
{
    return static_cast<int>(NextRandom());
}

double ParticleSystem::Angle64()
{
    const uint64_t a = RandomU32();
    const uint64_t b = RandomU32();
    const uint64_t joined = (b << 32) + a;
    return static_cast<double>(joined) / static_cast<double>(UINT64_MAX) * 6.2831854820251465;
}

void ParticleSystem::ResetRandom()
{
    randomState = RandomStart;
}

} // namespace Tovel
