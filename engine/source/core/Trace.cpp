/*
 * Filters trace lines by a level threshold and writes them to standard output, flushing after
 * each. Print formats its arguments and hands the text to Write, which folds a repeated line into
 * a count kept in one shared table; Status and SEVERE lines bypass that table. TraceRecord gathers
 * a line piece by piece and passes it to Write when its level changes or it is destroyed.
 */
#include "core/Trace.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace Tovel::Trace {

namespace {
int threshold = MODERATE;
}

void SetThreshold(int level)
{
    threshold = level;
}
int Threshold()
{
    return threshold;
}

const char* Prefix(int level)
{
    switch (level) {
    case EVENTS: return "  ~EVENTS~ ";
    case PEDANTIC: return "~PEDANTIC~ ";
    case DEBUG: return "   ~DEBUG~ ";
    case MODERATE: return "~MODERATE~ ";
    case SEVERE: return "  ~SEVERE~ ";
    default: return "~TRACE_BAD~ ";
    }
}

namespace {

std::string Format(const char* format, va_list args)
{
    // The measuring pass consumes its argument list, so it works on a copy and leaves args intact
    // for the second pass.
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length <= 0)
        return {};
    std::string text(static_cast<size_t>(length), '\0');
    // The extra byte is the terminator, which lands on the string's own closing null.
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}

int64_t SteadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

Clock clockNow = &SteadyNs;

struct Repeats {
    int64_t reportedAt = 0;
    long unreported = 0;
};
// Keyed by level and text. Bounded: lines that differ every time (a changing
// number in them) must not grow it without end. Made on first use: lines are
// written from static initialisers too.
std::unordered_map<std::string, Repeats>& Seen()
{
    static std::unordered_map<std::string, Repeats> seen;
    return seen;
}
constexpr size_t MaxLinesRemembered = 1024;

void WriteLine(int level, std::string_view text, long repeats = 0)
{
    std::fputs(Prefix(level), stdout);
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (repeats > 0)
        std::fprintf(stdout, " \u2026 repeated %ld time%s", repeats, repeats == 1 ? "" : "s");
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

std::string Excerpt(std::string_view text, size_t limit)
{
    std::string quoted;
    for (const char c : text.substr(0, limit))
        quoted += c >= 0x20 && c < 0x7f ? c : '?';
    // The ellipsis comes on top of the limit, which counts bytes of the input.
    if (text.size() > limit)
        quoted += "\u2026";
    return quoted;
}

void SetClock(Clock replacement)
{
    clockNow = replacement ? replacement : &SteadyNs;
}

void FlushRepeats()
{
    auto& seen = Seen();
    for (const auto& [key, repeats] : seen)
        if (repeats.unreported > 0) {
            const std::string_view line(key);
            // For a key of "3", NUL, "text", atoi stops at the NUL and yields 3, and the line
            // resumes one past it. Later NULs belong to the text, since find takes the first.
            const size_t split = line.find('\0');
            WriteLine(std::atoi(key.c_str()), line.substr(split + 1), repeats.unreported);
        }
    seen.clear();
}

void Write(int level, std::string_view text)
{
    if (level < threshold)
        return;
    // "level NUL text": the level survives for FlushRepeats.
    std::string key = std::to_string(level);
    key += '\0';
    key += text;
    const int64_t now = clockNow();
    auto& seen = Seen();
    auto found = seen.find(key);
    if (found == seen.end()) {
        // A full table is reported and emptied before the insert, so it never holds more than 1024
        // lines.
        if (seen.size() >= MaxLinesRemembered)
            FlushRepeats();
        seen.emplace(std::move(key), Repeats{now, 0});
        WriteLine(level, text);
        return;
    }
    Repeats& repeats = found->second;
    ++repeats.unreported;
    // With a line first written at 0 s, repeats at 1 s and 2 s are only counted; one at 5 s is
    // written as "repeated 3 times" and restarts both count and interval.
    if (now - repeats.reportedAt < RepeatReportNs)
        return;
    WriteLine(level, text, repeats.unreported);
    repeats = {now, 0};
}

void Print(int level, const char* format, ...)
{
    // SEVERE passes even below the threshold, because the text is still needed for the exception.
    if (level < threshold && level != SEVERE)
        return;
    va_list args;
    va_start(args, format);
    const std::string text = Format(format, args);
    va_end(args);
    if (level == SEVERE) {
        // A fault of the program is never folded into a count.
        if (level >= threshold)
            WriteLine(level, text);
        throw std::runtime_error(text);
    }
    Write(level, text);
}

void Status(int level, const char* format, ...)
{
    if (level < threshold)
        return;
    va_list args;
    va_start(args, format);
    const std::string text = Format(format, args);
    va_end(args);
    WriteLine(level, text);
}

} // namespace Tovel::Trace

namespace Tovel {

TraceRecord::TraceRecord(std::string_view qualifiedName, int line)
{
    constexpr std::string_view ns = "Tovel::";
    if (qualifiedName.starts_with(ns))
        qualifiedName.remove_prefix(ns.size());
    std::string header = "(";
    header += std::to_string(line);
    header += "): ";
    header += qualifiedName;
    // A header of 30 characters gets 15 spaces; the absolute value keeps the count from going
    // negative before the cast to size_t.
    const long padding = std::labs(45L - static_cast<long>(header.size()));
    header_ = std::string(static_cast<size_t>(padding), ' ') + header;
    text_ = header_;
}

TraceRecord::~TraceRecord()
{
    Trace::Write(level_, text_);
}

void TraceRecord::SetLevel(int level)
{
    // Text gathered so far goes out under the old level before the record starts again; a bare
    // header is dropped here.
    if (level != level_ && text_ != header_)
        Trace::Write(level_, text_);
    level_ = level;
    text_ = header_;
}

void TraceRecord::Append(std::string_view text)
{
    text_ += text;
}

} // namespace Tovel
