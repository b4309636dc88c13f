/*
 * Guards the numbers of the event ids and the names that lead to them. One case tries single names
 * on EventIdByName; the other reads the handwritten Catalogue pair by pair and holds both the
 * lookup and the rows of EventNameTable against it. Since the list is not derived from the code,
 * an id that is moved, inserted or renamed by accident fails here. Ids 75 and 82 have no name and
 * are missing from the list, so they are checked apart.
 */
#include "core/EventId.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace Tovel {
namespace {

// A name must match to the letter: a different case or a trailing space finds nothing.
// EventIdCount stands for "not found", as it lies one past the highest id.
TEST(EventCatalogue, NamesResolveExactly)
{
    struct Case {
        const char* name;
        EventId expected;
    } cases[] = {
        {"onSceneChange", onSceneChange},
        {"onscenechange", EventIdCount},
        {"", onEngineInitialize}, // the first unnamed entry
        {"onEngineInitialize", onEngineInitialize},
        {"onParticleSReset", onParticleSReset},
        {"MouseonButton", MouseonButton},
        {"onSceneChange ", EventIdCount},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EventIdByName(c.name), c.expected) << '"' << c.name << '"';
    // The table above compares with the enumerators, which would move along if the enumeration
    // shifted. Plain numbers catch that.
    EXPECT_EQ(EventIdByName("onSceneChange"), 76);
    EXPECT_EQ(EventIdCount, 116);
}

// The catalogue as the data files know it, written out by hand: id, name.
constexpr const char* Catalogue = R"(
    0 onEngineInitialize  1 onEngineInitialized  2 onEngineUpdate  3 onEngineUpdated  4 onEngineShutdown
    5 onEngineTerminate  6 onEngineTerminated  7 onTimerStart  8 onTimerStop  9 onTimerReset
    10 onMenuSysInitialize  11 onMenuSysUpdate  12 onMenuSysTerminate  13 onMenuChange  14 onTrySceneChange
    15 onConfirmative  16 onStudioSysInitialize  17 onStudioSysUpdate  18 onStudioSysTerminate  19 onStudioSysInitialized
    20 onStudioSysUpdated  21 onStudioSysTerminated  22 onStudioSysPlay  23 onStudioSysStop  24 onStudioSysParam
    25 onStudioSysVolume  26 onStudioSysToggleMute  27 onStudioSysVCAVolumeLow  28 onStudioSysVCAVolumeMed  29 onStudioSysVCAVolumeHi
    30 onStudioSysVCAVolumeMute  31 onFMODInitialized  32 onFMODUpdate  33 onFMODUpdated  34 onFMODTerminate
    35 onFMODTerminated  36 onFMODCall  37 onFMODTimelineMarkerHit  38 onInputWalkRight  39 onInputWalkLeft
    40 onInputDuck  41 onInputJump  42 onInputSpell  43 onInputPause  44 onInputSetPause
    45 doneInputWalkRight  46 doneInputWalkLeft  47 doneInputDuck  48 doneInputJump  49 doneInputSpell
    50 doneInputPause  51 onSimulatedKeyPress  52 onSimulatedKeyRelease  53 onSimulatedMousePress  54 onSimulatedMouseRelease
    55 onSimulatedCursorMove  56 onSimulatedProcessKey  57 onButtonPressed  58 onButtonHeld  59 onButtonReleased
    60 onCursorMoved  61 onDebugKeyPressed  62 onDebugKeyReleased  63 onBehaviorInitialize  64 onBehaviorUpdate
    65 onBehaviorTerminate  66 onBehaviorInitialized  67 onBehaviorAction  68 onNarration  69 onButtonAudioSwitch
    70 requestCamera  71 announceCamera  72 requestCameraFollowee  73 announceCameraFollowee  74 requestCameraChange
    76 onSceneChange  77 onSceneLoad  78 onSceneShutdown  79 onSceneUnload  80 onSceneSave
    81 onCollide  83 onSeparate  84 onColliderMov  85 onHit  86 PlayeronGround
    87 ObjectonGround  88 PlayerhitTrigger  89 PlayerhitObject  90 ObjecthitObject  91 PlayerhitStationary
    92 MouseonButton  93 onMove  94 onRotate  95 onScale  96 removeRigidBody
    97 removeTransform  98 onBackgroundChanged  99 onCursorSet  100 onWindowFocusChange  101 deSerializeTrafo
    102 deSerializeBody  103 onCollected  104 onLevelCompleted  105 onPlayerIgnoreInput  106 onPlayerResumeInput
    107 onAnimationStart  108 onAnimationInterrupt  109 onAnimationEnd  110 onAnimationComplete  111 onAnimationDispose
    112 onCreditsPause  113 onCredits  114 onParticleSBegin  115 onParticleSReset
)";

TEST(EventCatalogue, EveryNameSitsAtItsCatalogueNumber)
{
    std::istringstream catalogue(Catalogue);
    int id = 0;
    std::string name;
    size_t row = 0;
    // Extraction skips spaces and line breaks alike, so the layout of the list does not matter.
    // The loop ends when no further pair can be read.
    while (catalogue >> id >> name) {
        SCOPED_TRACE(name);
        EXPECT_EQ(EventIdByName(name), id);
        // Stops the test before the index runs past the named rows: 116 ids less the 2 without a
        // name.
        ASSERT_LT(row, 114u);
        // Row and id part at the gaps. Row 74 holds id 74, row 75 holds id 76, and after the gap
        // at 82 row 81 holds id 83, up to row 113 with id 115.
        EXPECT_EQ(EventNameTable[row].id, id); // in ascending id order
        EXPECT_EQ(EventNameTable[row].name, name);
        ++row;
    }
    // Catches a list that ended early, which the loop alone would let pass.
    EXPECT_EQ(row, 114u);
    // The two ids without a name close the table as empty entries.
    for (size_t i = 114; i < 116; ++i) {
        // These rows carry id 0 again, so the ascending order holds only for the 114 rows before
        // them.
        EXPECT_EQ(EventNameTable[i].id, 0);
        EXPECT_TRUE(EventNameTable[i].name.empty());
    }
    EXPECT_EQ(onCameraViewMoved, 75);
    EXPECT_EQ(onStudioSysPlace, 82);
}

} // namespace
} // namespace Tovel
