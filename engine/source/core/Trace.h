#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// How the engine fails, in three tiers:
// - Bad input carries on. A missing or broken file, an unknown name, a value
//   out of range: one trace line (MODERATE), then the documented fallback
//   (the default texture, an inert skeleton or effect, a silent sound, an
//   ignored event name). Nothing crashes, hangs or keeps half-read data.
// - A caller that must choose what comes next gets a result code instead:
//   a bool, an empty string or id (ReadFileText, EventIdByName), the audio
//   layer's Result. Such calls trace at most one line themselves.
// - A run that could not be played ends the process: no data folder, an
//   essential file missing or unparsable (shaders, level maps, the hero, the
//   menu buttons: checked before the window opens, scenes/EssentialFiles),
//   a shader that does not build, or a window system that cannot start (no
//   display, no window, no GL entry points). One line headed "Mirewick:" on
//   stderr names the cause, and the exit status is 1.
// - A broken invariant of our own (a null the code never passes, an index it
//   computed itself out of range) is not input: assert it with a message,
//   `assert(page < MenuPageCount && "ShowPage: no such page")`, then take the
//   same soft fallback as for bad input, so a release build carries on.
// SEVERE marks a fault of the program itself, not of its input: Print writes
// the line and throws std::runtime_error carrying the formatted text.
// A line that comes again (a sound asked for every frame from a bank that did
// not load) is written once; its repeats are counted and reported as
// "… repeated N times" at most once per RepeatReportNs, and at FlushRepeats.
// Lines about the game's own progress go through Status and always print.
namespace Tovel::Trace {

enum Level : int { EVENTS = 0, PEDANTIC = 1, DEBUG = 2, MODERATE = 3, SEVERE = 4 };

void SetThreshold(int level);
int Threshold();
const char* Prefix(int level);

// Writes prefix + message + newline to standard output when level reaches the
// threshold. SEVERE then throws the formatted message, whatever the threshold.
void Print(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Writes an already formatted line under the same threshold; never throws.
void Write(int level, std::string_view text);

// Like Print, for lines that repeat by design (a scene loaded, a page shown):
// never counted as repeats.
void Status(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Nanoseconds on any monotonic scale; the steady clock unless a test sets one
// (null puts the steady clock back).
using Clock = int64_t (*)();
void SetClock(Clock clock);
inline constexpr int64_t RepeatReportNs = 5'000'000'000;

// A short printable quote of text from a file, for a trace line: at most
// limit characters, each byte outside printable ASCII shown as '?', and "…"
// when cut. A garbage file never puts its raw bytes into the trace.
std::string Excerpt(std::string_view text, size_t limit = 40);

// Reports the repeats not yet reported and forgets every line seen, so each
// prints afresh next time. The engine calls it when the run ends.
void FlushRepeats();

} // namespace Tovel::Trace

namespace Tovel {

// Builds one trace line headed by the calling function and source line,
// right-aligned to column 45; printed when the record goes out of scope.
// A record only writes: it prints from its destructor, so it never throws,
// even at SEVERE.
class TraceRecord {
public:
    TraceRecord(std::string_view qualifiedName, int line);
    ~TraceRecord();
    TraceRecord(const TraceRecord&) = delete;
    TraceRecord& operator=(const TraceRecord&) = delete;

    void SetLevel(int level);
    void Append(std::string_view text);

    const std::string& Header() const { return header_; }
    const std::string& Text() const { return text_; }
    int Level() const { return level_; }

private:
    int level_ = Trace::DEBUG;
    std::string text_;
    std::string header_;
};

} // namespace Tovel
