#include "core/Trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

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

void Print(int level, const char* format, ...)
{
    if (level < threshold)
        return;
    std::fputs(Prefix(level), stdout);
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    if (level == SEVERE)
        throw std::runtime_error(format);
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
    Trace::Print(level_, "%s", text_.c_str());
}

void TraceRecord::SetLevel(int level)
{
    if (level != level_ && text_ != header_)
        Trace::Print(level_, "%s", text_.c_str());
    level_ = level;
    text_ = header_;
}

void TraceRecord::Append(std::string_view text)
{
    text_ += text;
}

} // namespace Tovel
