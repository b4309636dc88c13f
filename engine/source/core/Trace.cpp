#include "core/Trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace Tovel::Trace {

namespace {
int threshold = MODERATE;
}

void SetThreshold(int level) { threshold = level; }
int Threshold() { return threshold; }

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
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length <= 0)
        return {};
    std::string text(static_cast<size_t>(length), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}

} // namespace

void Write(int level, std::string_view text)
{
    if (level < threshold)
        return;
    std::fputs(Prefix(level), stdout);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void Print(int level, const char* format, ...)
{
    if (level < threshold && level != SEVERE)
        return;
    va_list args;
    va_start(args, format);
    const std::string text = Format(format, args);
    va_end(args);
    Write(level, text);
    if (level == SEVERE)
        throw std::runtime_error(text);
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
