#include "scenes/ZizireScene.h"

#include "behaviors/BehaviorLevelStats.h"
#include "core/SceneIndex.h"
#include "graphics/CameraView.h"
#include "graphics/GlyphText.h"
#include "graphics/GraphicsSystem.h"
#include "particles/ParticleComponent.h"
#include "particles/ParticleSystem.h"
#include "scenes/SceneCommon.h"

namespace Tovel {

namespace {

// The roll is 2 units wide in a view 2 units tall: the figures go in the
// margin on its left, small, as the level shows them large.
constexpr float FiguresHeight = 0.09f;
constexpr float FiguresSpacing = 0.13f;
constexpr float FiguresInset = 0.08f;
constexpr float FiguresTop = 0.25f;
constexpr float FiguresDepth = 2.0f;

} // namespace

ZizireScene::ZizireScene() : Scene(SceneIndex::Credits)
{
}

ZizireScene::~ZizireScene() = default;

void ZizireScene::ShowLastRun()
{
    const auto& lines = BehaviorLevelStats::LastRun();
    if (!lines)
        return;
    const auto [width, height] = GraphicsSystem::Get().FramebufferSize();
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    const float left = CameraView.x - aspect * CameraView.extentY / 2.0f + FiguresInset;
    for (size_t i = 0; i < figures.size(); ++i) {
        figures[i] = std::make_unique<GlyphText>(FiguresDepth, FiguresHeight, GlyphText::Align::Left);
        figures[i]->SetText((*lines)[i]);
        figures[i]->SetAnchor({left, CameraView.y + FiguresTop - static_cast<float>(i) * FiguresSpacing});
    }
}

void ZizireScene::Init()
{
    Director& director = Director::Get();
    // The roll is a particle effect: a paused game would hold it still.
    if (ParticleSystem::Get().IsPaused())
        director.Send(onInputPause);
    SceneCommon::ResetCamera(10.0f);
    SceneCommon::SetClearColor(0.87f, 1.0f, 1.0f, 1.0f);
    ShowLastRun();
    director.Queue(onCredits);
    SceneCommon::PlaySound("Credits");
    loaded = true;
}

void ZizireScene::Unload()
{
    SceneCommon::SetClearColor(0.15f, 0.1f, 0.2f, 1.0f);
    for (const auto& component : ParticleSystem::Get().Components())
        component->Stop();
    SceneCommon::StopSound("Credits");
    for (auto& line : figures)
        line.reset();
    loaded = false;
}

} // namespace Tovel
