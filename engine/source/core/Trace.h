#pragma once
#include <string>

namespace Tovel::Trace {

enum Level : int { EVENTS = 0, PEDANTIC = 1, DEBUG = 2, MODERATE = 3, SEVERE = 4 };

void SetThreshold(int level);
int Threshold();
const char* Prefix(int level);

// Writes prefix + message + newline to standard output when level reaches the
// threshold. SEVERE ends the process with a runtime error after writing.
void Print(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

} // namespace Tovel::Trace

namespace Tovel {

// Builds one trace line headed by the calling function and source line,
// right-aligned to column 45; printed when the record goes out of scope.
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
