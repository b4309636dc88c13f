#pragma once
#include <rapidjson/document.h>

#include <set>
#include <string>
#include <utility>

namespace Tovel {

// Typed reads of optional members of the data files. A missing key keeps its
// default; so does a key of the wrong JSON type, which is noted. Each distinct
// problem is printed once, as one trace line naming the file, when the reader
// goes out of scope.
class JsonFields {
public:
    explicit JsonFields(std::string file) : file_(std::move(file)) {}
    ~JsonFields();
    JsonFields(const JsonFields&) = delete;
    JsonFields& operator=(const JsonFields&) = delete;

    // Reads and parses the whole file; false (noted) when it is missing,
    // broken or its root is not an object.
    [[nodiscard]] bool Parse(rapidjson::Document& document);
    // The same for text already read from the file.
    [[nodiscard]] bool Parse(rapidjson::Document& document, const std::string& text);

    float Number(const rapidjson::Value& object, const char* key, float fallback);
    // A JSON integer; other numbers are the wrong type.
    int Int(const rapidjson::Value& object, const char* key, int fallback);
    std::string String(const rapidjson::Value& object, const char* key, const std::string& fallback);
    bool Bool(const rapidjson::Value& object, const char* key, bool fallback);
    // The member when it is an object / array, else null.
    const rapidjson::Value* Object(const rapidjson::Value& object, const char* key);
    const rapidjson::Value* Array(const rapidjson::Value& object, const char* key);

    void Note(const std::string& problem);
    // Hands the problems noted so far to a caller that reports them its own
    // way; they are not printed then.
    std::set<std::string> TakeProblems() { return std::exchange(problems_, {}); }
    const std::string& File() const { return file_; }
    const std::set<std::string>& Problems() const { return problems_; }

private:
    // The member, or null when missing; noted as `expected` when present but
    // failing `matches`.
    template <class Test>
    const rapidjson::Value* Find(const rapidjson::Value& object, const char* key, const char* expected, Test matches);

    std::string file_;
    std::set<std::string> problems_;
};

} // namespace Tovel
