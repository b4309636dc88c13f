/*
 * Pins down how a Director registers listeners and delivers events, above all when a handler
 * changes the director while it is being called. The cases register Recorder or Actor objects and
 * then either call Send, which runs the handlers before it returns, or Queue events and run them
 * with Dispatch. They compare the calls the listeners logged with an expected list, so both the
 * order and the number of calls count. The closing case needs no director and checks how a frame
 * time travels inside an EventData word.
 */
#include "core/Director.h"

#include "TestSupport.h"

namespace Tovel {
namespace {

using Testing::Recorder;

class DirectorSemantics : public Testing::DirectorTest {
protected:
    Director director; // a private director: these cases never touch the global one
};

// An entry is identified by event, object and handler together. The last argument is no part of
// that: the second call differs only in passing "t2" and is still refused. Had it been accepted,
// first.calls would hold a second "A".
TEST_F(DirectorSemantics, DuplicateRegistrationIsRefusedButDistinctPairsAreNot)
{
    Recorder first, second;
    EXPECT_TRUE(director.AddListener(onMove, &first, &Recorder::OnA, "t"));
    EXPECT_FALSE(director.AddListener(onMove, &first, &Recorder::OnA, "t2"));
    EXPECT_TRUE(director.AddListener(onMove, &first, &Recorder::OnB, "t"));  // other handler
    EXPECT_TRUE(director.AddListener(onMove, &second, &Recorder::OnA, "t")); // other object
    EXPECT_TRUE(director.Send(onMove, &first));
    EXPECT_EQ(first.calls, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(second.calls, (std::vector<std::string>{"A"}));
    EXPECT_EQ(first.data[0], &first);
}

// Send reports whether anybody was listening, while Queue accepts the event without asking.
// Dispatch then takes the unheard event off the queue and still returns true, so an event without
// listeners does not pile up.
TEST_F(DirectorSemantics, SendAndQueueWithoutListeners)
{
    EXPECT_FALSE(director.Send(onHit));
    EXPECT_TRUE(director.Queue(onHit));
    EXPECT_TRUE(director.Dispatch());
    EXPECT_EQ(director.PendingCount(), 0u);
}

// Event, object and handler must all match before an entry goes. The one recorded call proves that
// the refused removals left the real entry in place, and the closing Send finds no listener once
// the matching removal has succeeded.
TEST_F(DirectorSemantics, RemoveUnknownListenerChangesNothing)
{
    Recorder recorder;
    EXPECT_FALSE(director.RemoveListener(onHit, &recorder, &Recorder::OnA)); // no entry for the id
    director.AddListener(onHit, &recorder, &Recorder::OnA, "t");
    EXPECT_FALSE(director.RemoveListener(onHit, &recorder, &Recorder::OnB));
    Recorder other;
    EXPECT_FALSE(director.RemoveListener(onHit, &other, &Recorder::OnA));
    director.Send(onHit);
    EXPECT_EQ(recorder.calls.size(), 1u);
    EXPECT_TRUE(director.RemoveListener(onHit, &recorder, &Recorder::OnA));
    EXPECT_FALSE(director.Send(onHit));
}

// A listener that does something to the director while it is being called.
struct Actor {
    Director* director = nullptr;
    // Borrowed from the test and shared by its actors; it must be set before Handle runs, which
    // writes through it unchecked.
    std::vector<std::string>* log = nullptr;
    std::string tag;
    std::function<void()> action;
    // The tag is logged before the action runs, so whatever the action sets off appears after it
    // in the log. An actor with an empty action only logs.
    void Handle(EventData)
    {
        log->push_back(tag);
        if (action)
            action();
    }
};

TEST_F(DirectorSemantics, EventsQueuedDuringDispatchWaitForTheNextOne)
{
    std::vector<std::string> log;
    Actor queuer{&director, &log, "first", [&] { director.Queue(onRotate); }};
    Actor later{&director, &log, "second", {}};
    director.AddListener(onMove, &queuer, &Actor::Handle, "t");
    director.AddListener(onRotate, &later, &Actor::Handle, "t");
    director.Queue(onMove);
    // Delivers onMove alone. The onRotate queued by its handler is held back for the second
    // Dispatch, so handlers that keep queueing events cannot keep one Dispatch going for ever.
    director.Dispatch();
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
    director.Dispatch();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
}

// Delivery follows the order of the Queue calls, not of registration: onRotate arrives first
// although the onMove listener was added first. The pointers themselves are passed on, not copies
// of the integers, so queued data must outlive the Dispatch that delivers it.
TEST_F(DirectorSemantics, QueuedEventsArriveInOrderWithTheirData)
{
    Recorder recorder;
    director.AddListener(onMove, &recorder, &Recorder::OnA, "t");
    director.AddListener(onRotate, &recorder, &Recorder::OnB, "t");
    int one = 1, two = 2;
    director.Queue(onRotate, &one);
    director.Queue(onMove, &two);
    director.Queue(onRotate, &two);
    director.Dispatch();
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"B", "A", "B"}));
    EXPECT_EQ(recorder.data, (std::vector<EventData>{&one, &two, &two}));
}

// Unlike Queue, a Send from inside a handler runs its listeners at once: "inner" lands between the
// outer handler's two entries.
TEST_F(DirectorSemantics, NestedSendCompletesBeforeTheOuterHandlerGoesOn)
{
    std::vector<std::string> log;
    Actor inner{&director, &log, "inner", {}};
    Actor outer{&director, &log, "outer", [&] {
                    director.Send(onRotate);
                    log.push_back("outer-after");
                }};
    director.AddListener(onMove, &outer, &Actor::Handle, "t");
    director.AddListener(onRotate, &inner, &Actor::Handle, "t");
    director.Send(onMove);
    EXPECT_EQ(log, (std::vector<std::string>{"outer", "inner", "outer-after"}));
}

// Delivery must not work from a list fixed at its start, or "added" would be missing from the log.
TEST_F(DirectorSemantics, ListenersAddedDuringDeliveryRunInTheSamePass)
{
    std::vector<std::string> log;
    Actor added{&director, &log, "added", {}};
    Actor adder{&director, &log, "adder", [&] { director.AddListener(onMove, &added, &Actor::Handle, "t"); }};
    director.AddListener(onMove, &adder, &Actor::Handle, "t");
    director.Send(onMove);
    EXPECT_EQ(log, (std::vector<std::string>{"adder", "added"}));
}

TEST_F(DirectorSemantics, ListenersRemovedDuringDeliveryAreSkipped)
{
    std::vector<std::string> log;
    Actor third{&director, &log, "third", {}};
    Actor second{&director, &log, "second", {}};
    // Runs while onMove is being delivered: it takes out a listener whose turn is still to come
    // and the one now running. Neither may make the pass lose its place, so third is still called.
    Actor first{&director, &log, "first", [&] {
                    director.RemoveListener(onMove, &second, &Actor::Handle);
                    director.RemoveListener(onMove, &first, &Actor::Handle); // itself
                }};
    director.AddListener(onMove, &first, &Actor::Handle, "t");
    director.AddListener(onMove, &second, &Actor::Handle, "t");
    director.AddListener(onMove, &third, &Actor::Handle, "t");
    director.Send(onMove);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "third"}));
    log.clear();
    director.Send(onMove);
    EXPECT_EQ(log, (std::vector<std::string>{"third"}));
    // The removed entries are really gone, not merely passed over during delivery.
    EXPECT_EQ(director.ListenersOf(onMove).size(), 1u);
}

TEST_F(DirectorSemantics, RemovedThenReaddedDuringDeliveryIsOneListener)
{
    std::vector<std::string> log;
    Actor target{&director, &log, "target", {}};
    Actor juggler{&director, &log, "juggler", [&] {
                      director.RemoveListener(onMove, &target, &Actor::Handle);
                      // Succeeds only if the removal just above already counts during delivery;
                      // otherwise the pair would be refused as a duplicate. The old and new
                      // entries together must still give one call.
                      EXPECT_TRUE(director.AddListener(onMove, &target, &Actor::Handle, "t"));
                  }};
    director.AddListener(onMove, &juggler, &Actor::Handle, "t");
    director.AddListener(onMove, &target, &Actor::Handle, "t");
    director.Send(onMove);
    EXPECT_EQ(log, (std::vector<std::string>{"juggler", "target"}));
    EXPECT_EQ(director.ListenersOf(onMove).size(), 2u);
}

// Clearing drops the queued onEngineUpdate but does not cut short the event in hand, so the second
// listener of onEngineTerminate still runs. The second Dispatch shows that the dropped event was
// not merely postponed.
TEST_F(DirectorSemantics, ClearQueuesInsideAHandlerEndsTheDispatchAfterTheCurrentEvent)
{
    std::vector<std::string> log;
    Actor clearer{&director, &log, "clearer", [&] { director.ClearQueues(); }};
    Actor sameEvent{&director, &log, "same-event", {}};
    Actor laterEvent{&director, &log, "later-event", {}};
    director.AddListener(onEngineTerminate, &clearer, &Actor::Handle, "t");
    director.AddListener(onEngineTerminate, &sameEvent, &Actor::Handle, "t");
    director.AddListener(onEngineUpdate, &laterEvent, &Actor::Handle, "t");
    director.Queue(onEngineTerminate);
    director.Queue(onEngineUpdate);
    director.Dispatch();
    EXPECT_EQ(log, (std::vector<std::string>{"clearer", "same-event"}));
    director.Dispatch();
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(DirectorSemantics, FunctionHandlersAreMatchedByObjectAndFunction)
{
    int hits = 0;
    // A function handler gets the registered object back as an untyped pointer and has to cast it
    // to the type that was registered, here the int counter.
    EventFunction count = [](void* object, EventData) { ++*static_cast<int*>(object); };
    EXPECT_TRUE(director.AddListener(onHit, &hits, count, "t"));
    EXPECT_FALSE(director.AddListener(onHit, &hits, count, "t"));
    director.Send(onHit);
    EXPECT_EQ(hits, 1);
    EXPECT_TRUE(director.RemoveListener(onHit, &hits, count));
    EXPECT_FALSE(director.Send(onHit));
}

TEST(FrameTimeWord, RoundTripsThroughTheLow32Bits)
{
    for (float seconds : {0.0f, 0.001f, 1.0f / 60.0f, 2.5f}) {
        EventData word = PackFrameTime(seconds);
        // Only the low half of the word may be used. The shift by 32 needs a uintptr_t wider than
        // 32 bits.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(word) >> 32, 0u);
        // Compared exactly, because the float must come back without any rounding, even for a
        // value such as 1/60 that has no exact binary form.
        EXPECT_EQ(UnpackFrameTime(word), seconds);
    }
}

} // namespace
} // namespace Tovel
