#pragma once
#include <cstdint>
#include <string_view>

namespace Tovel {

// The shared vocabulary of the engine and the game. Every id keeps the
// number the catalogue gives it; data files name events by the names in
// EventId.cpp. 75 and 82 are the engine's own: no data file can name them
// (EventIdByName does not know them).
// clang-format off: the rows of ten keep the numbers readable
enum EventId : int32_t {
    onEngineInitialize = 0,
    onEngineInitialized,
    onEngineUpdate,
    onEngineUpdated,
    onEngineShutdown,
    onEngineTerminate,
    onEngineTerminated,
    onTimerStart,
    onTimerStop,
    onTimerReset,
    onMenuSysInitialize = 10,
    onMenuSysUpdate,
    onMenuSysTerminate,
    onMenuChange,
    onTrySceneChange,
    onConfirmative,
    onStudioSysInitialize,
    onStudioSysUpdate,
    onStudioSysTerminate,
    onStudioSysInitialized,
    onStudioSysUpdated = 20,
    onStudioSysTerminated,
    onStudioSysPlay,
    onStudioSysStop,
    onStudioSysParam,
    onStudioSysVolume,
    onStudioSysToggleMute,
    onStudioSysVCAVolumeLow,
    onStudioSysVCAVolumeMed,
    onStudioSysVCAVolumeHi,
    onStudioSysVCAVolumeMute = 30,
    onFMODInitialized,
    onFMODUpdate,
    onFMODUpdated,
    onFMODTerminate,
    onFMODTerminated,
    onFMODCall,
    onFMODTimelineMarkerHit,
    onInputWalkRight,
    onInputWalkLeft,
    onInputDuck = 40,
    onInputJump,
    onInputSpell,
    onInputPause,
    onInputSetPause,
    doneInputWalkRight,
    doneInputWalkLeft,
    doneInputDuck,
    doneInputJump,
    doneInputSpell,
    doneInputPause = 50,
    onSimulatedKeyPress,
    onSimulatedKeyRelease,
    onSimulatedMousePress,
    onSimulatedMouseRelease,
    onSimulatedCursorMove,
    onSimulatedProcessKey,
    onButtonPressed,
    onButtonHeld,
    onButtonReleased,
    onCursorMoved = 60,
    onDebugKeyPressed,
    onDebugKeyReleased,
    onBehaviorInitialize,
    onBehaviorUpdate,
    onBehaviorTerminate,
    onBehaviorInitialized,
    onBehaviorAction,
    onNarration,
    onButtonAudioSwitch,
    requestCamera = 70,
    announceCamera,
    requestCameraFollowee,
    announceCameraFollowee,
    requestCameraChange,
    onCameraViewMoved = 75, // unnamed in the data: sent by the camera, heard by screen-fixed widgets
    onSceneChange = 76,
    onSceneLoad,
    onSceneShutdown,
    onSceneUnload,
    onSceneSave = 80,
    onCollide,
    onStudioSysPlace = 82, // unnamed in the data: where the next start of a sound happens (StudioSystem::Placement)
    onSeparate = 83,
    onColliderMov,
    onHit,
    PlayeronGround = 86,
    ObjectonGround,
    PlayerhitTrigger,
    PlayerhitObject,
    ObjecthitObject = 90,
    PlayerhitStationary,
    MouseonButton,
    onMove,
    onRotate,
    onScale,
    removeRigidBody,
    removeTransform,
    onBackgroundChanged,
    onCursorSet,
    onWindowFocusChange = 100,
    deSerializeTrafo,
    deSerializeBody,
    onCollected,
    onLevelCompleted,
    onPlayerIgnoreInput,
    onPlayerResumeInput,
    onAnimationStart,
    onAnimationInterrupt,
    onAnimationEnd,
    onAnimationComplete = 110,
    onAnimationDispose,
    onCreditsPause,
    onCredits,
    onParticleSBegin,
    onParticleSReset = 115,
    EventIdCount = 116 // also the answer of EventIdByName for an unknown name
};
// clang-format on

struct EventName {
    EventId id;
    std::string_view name;
};

// 114 named events in ascending id order, then two unnamed entries {0, ""}.
extern const EventName EventNameTable[EventIdCount];

[[nodiscard]] EventId EventIdByName(std::string_view name);

} // namespace Tovel
