#pragma once
#include "core/BaseSystem.h"
#include "core/Stopwatch.h"
#include "particles/ParticleData.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Tovel {

class Entity;
class ParticleComponent;

// Runs every particle effect once per frame and builds the game's effects.
// Particle motion uses a fixed step, not the measured frame time.
class ParticleSystem : public BaseSystem {
public:
    static constexpr float Step = 0.016666668f;

    // Generators (see their headers).
    class PositionGenerator;
    class BoxPositionGenerator;
    class PlayerTrailPositionGenerator;
    class BoxPositionGeneratorRain;
    class BoxPositionGeneratorRainNoEntity;
    class CrystalGenerator;
    class SparkleGenerator;
    class CirclePositionGenerator;
    class CollectGenerator;
    class RespawnPositionGenerator;
    class MushroomPositionGenerator;
    class DiscoPositionGenerator;
    class SparkleRaveGenerator;
    class MenuLeavesGenerator;
    class MenuSparkleGenerator;
    class BoxRotationGenerator;
    class ScaleGenerator;
    class DynamicScaleGenerator;
    class CollectableScaleGenerator;
    class MushroomScaleGenerator;
    class CrystalScaleGenerator;
    class ColorGenerator;
    class BlueColorGenerator;
    class DynamicColorGenerator;
    class CrystalColorGenerator;
    class CaveSparkleColorGenerator;
    class CaveSparkleRaveColorGenerator;
    class PlayerTrailColorGenerator;
    class MushroomColorGenerator;
    class CollectableColorGenerator;
    class BasicColorGenerator;
    class BasicTimeGenerator;
    using StaticTimeGenerator = BasicTimeGenerator;
    using RangeTimeGenerator = BasicTimeGenerator;
    class CollectableTimeGenerator;

    // Updaters (see their headers).
    class BasicTimeUpdater;
    class SparkleRaveUpdater;
    class RespawnUpdater;
    class MushroomUpdater;
    class BasicBoxUpdater;
    class GoopBubbleUpdater;
    class BasicRainUpdater;
    class DiscoUpdater;
    class PlayerTrailUpdater;
    class CircleUpdater;
    class CollectUpdater;
    class MushroomTwoUpdater;
    class BasicColorUpdater;
    class FadeColorUpdater;
    class PlayerTrailColorUpdater;
    class CreditsColorUpdater;
    class CrystalColorUpdater;
    class SwayUpdater;
    class MenuSparkleUpdater;
    class MenuLeavesUpdater;
    class FireworksUpdater;
    class CreditsUpdater;
    class MenuCreditsUpdater;

    // The end-of-level credits roll fades the level music and clears the
    // level-running flag, both owned by other systems. The music goes to the
    // studio system unless replaced; the flag's owner installs its setter.
    struct CreditsHooks {
        std::function<float(const char* event)> musicVolume;
        std::function<void(const char* event, float volume)> setMusicVolume;
        std::function<void(bool running)> setLevelRunning;
    };

    // Where the presets get their images; the graphics system's texture cache
    // unless replaced (tools and benchmarks without a window).
    using TextureSource = std::function<const Texture*(const char* image)>;

    static ParticleSystem& Get();
    ParticleSystem();
    ~ParticleSystem() override;

    // Hands the collision manager the mushroom bounce effects.
    void Init(EventData data) override;
    void Update(EventData data) override;
    void Shutdown(EventData data) override;
    // Queues onCreditsPause with the flag, then flips it.
    bool TogglePause(EventData data) override;
    void OnCredits(EventData data);
    void OnSceneUnload(EventData data);

    void AddComponent(std::shared_ptr<ParticleComponent> component);
    const std::vector<std::shared_ptr<ParticleComponent>>& Components() const { return components_; }

    void SetCreditsHooks(CreditsHooks hooks) { creditsHooks_ = std::move(hooks); }
    // The clock of the presets' stopwatches (their deadlines and periods).
    void SetClock(Stopwatch::Clock clock) { clock_ = clock; }
    void SetTextureSource(TextureSource source) { textureSource_ = std::move(source); }
    const Texture* EffectTexture(const char* image) const;
    float MusicVolume(const char* event) const;
    void SetMusicVolume(const char* event, float volume) const;
    void SetLevelRunning(bool running) const;

    // The effect presets.
    void StartMenuLeaves();
    void StartMenuSparkles();
    void StartGoopBlobs(Entity* entity);
    void StartGoopBubbles(Entity* entity);
    void StartCreditsRoll(Entity* hero);
    void StartMenuCreditsRoll();
    void StartCrystalGlints(float peakAlpha);
    void StartCaveSparkles();
    void StartRaveSparkles(Entity* hero);
    void StartHeroSparkles(Entity* hero);
    void StartPlayerTrail(Entity* hero);
    void StartBounceGlow(Entity* mushroom);
    void StartBounceBurst(Entity* mushroom);
    void StartPickupSparkle(float x, float y);
    // A checkpoint's lantern lighting up: a warm burst at (x, y), then
    // fireflies circling `above` the checkpoint's origin for as long as it lives.
    void StartLanternSparkle(float x, float y);
    void StartLanternFireflies(Entity* checkpoint, Float2 above);
    void StartFireworks(float x, float y);
    void StartFireworkBurst(float x, float y);
    void StartDeathEffect(Entity* hero);
    void StartRespawnEffect(Entity* hero);
    void StartDisco(Entity* hero);
    void StartRain(Entity* hero);
    void StartCollectableGlow(Entity* entity, float size);

    // Unseeded, so every run repeats the same sequence.
    static uint32_t RandomU32();
    static float Uniform01();
    static float Uniform(float a, float b);
    // One raw value of the 15-bit source, 0 to 32767.
    static int Random15();
    // An angle from two 32-bit draws joined into one 64-bit fraction.
    static double Angle64();
    // Back to the state the program starts in.
    static void ResetRandom();

private:
    // Listened to for the system's whole life.
    static const ListenerEntry<ParticleSystem> sceneListeners_[];

    std::vector<std::shared_ptr<ParticleComponent>> components_;
    void WithdrawBounceEffects();

    CreditsHooks creditsHooks_;
    TextureSource textureSource_;
    Stopwatch::Clock clock_ = &Stopwatch::NowNs;
    bool bounceEffectsInstalled_ = false;
};

} // namespace Tovel
