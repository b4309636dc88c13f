/*
 * Parses a data file into a document and reads optional members from it by type. The typed reads
 * go through Find, which returns a member that passes the reader's test and otherwise null, so the
 * caller's fallback stands. Problems gather in one set that the destructor prints, so the problems
 * of a file are reported together.
 */
#include "core/JsonFields.h"

#include "core/Trace.h"
#include "core/FileRead.h"

#include <rapidjson/error/en.h>

#include <cmath>

namespace Tovel {

JsonFields::~JsonFields()
{
    // The set gives the problems in sorted order, not in the order they were found.
    for (const std::string& problem : problems_)
        Trace::Print(Trace::MODERATE, "%s: %s", file_.c_str(), problem.c_str());
}

bool JsonFields::Parse(rapidjson::Document& document)
{
    return Parse(document, ReadFileText(file_));
}

bool JsonFields::Parse(rapidjson::Document& document, const std::string& text)
{
    // ReadFileText gives an empty text for a failed read too, so the two cases share one note.
    if (text.empty()) {
        Note("cannot be read, or is empty");
        return false;
    }
    document.Parse(text.c_str(), text.size());
    if (document.HasParseError()) {
        Note(std::string("is not valid JSON (") + rapidjson::GetParseError_En(document.GetParseError()) + " at byte " +
             std::to_string(document.GetErrorOffset()) + ")");
        return false;
    }
    if (!document.IsObject()) {
        Note("its root is not a JSON object");
        return false;
    }
    return true;
}

template <class Test>
const rapidjson::Value* JsonFields::Find(const rapidjson::Value& object, const char* key, const char* expected,
                                         Test matches)
{
    // FindMember needs an object; other values count as having no members, without a note.
    if (!object.IsObject())
        return nullptr;
    const auto member = object.FindMember(key);
    if (member == object.MemberEnd())
        return nullptr;
    if (!matches(member->value)) {
        Note(std::string("\"") + key + "\" is not " + expected + "; treated as missing");
        return nullptr;
    }
    return &member->value;
}

float JsonFields::Number(const rapidjson::Value& object, const char* key, float fallback)
{
    // Values beyond float's range would turn into infinities in every later sum.
    const auto* value = Find(object, key, "a number", [](const rapidjson::Value& v) {
        // For example, 1e39 is a valid double but infinite as a float, so it is noted and the
        // fallback is used.
        return v.IsNumber() && std::isfinite(static_cast<float>(v.GetDouble()));
    });
    return value ? static_cast<float>(value->GetDouble()) : fallback;
}

int JsonFields::Int(const rapidjson::Value& object, const char* key, int fallback)
{
    // A number written as 3.0 parses as a double and is refused here.
    const auto* value = Find(object, key, "an integer", [](const rapidjson::Value& v) { return v.IsInt(); });
    return value ? value->GetInt() : fallback;
}

std::string JsonFields::String(const rapidjson::Value& object, const char* key, const std::string& fallback)
{
    const auto* value = Find(object, key, "a string", [](const rapidjson::Value& v) { return v.IsString(); });
    // The explicit length keeps a string that contains a zero character whole.
    return value ? std::string(value->GetString(), value->GetStringLength()) : fallback;
}

bool JsonFields::Bool(const rapidjson::Value& object, const char* key, bool fallback)
{
    const auto* value = Find(object, key, "true or false", [](const rapidjson::Value& v) { return v.IsBool(); });
    return value ? value->GetBool() : fallback;
}

const rapidjson::Value* JsonFields::Object(const rapidjson::Value& object, const char* key)
{
    return Find(object, key, "an object", [](const rapidjson::Value& v) { return v.IsObject(); });
}

const rapidjson::Value* JsonFields::Array(const rapidjson::Value& object, const char* key)
{
    return Find(object, key, "an array", [](const rapidjson::Value& v) { return v.IsArray(); });
}

void JsonFields::Note(const std::string& problem)
{
    problems_.insert(problem);
}

} // namespace Tovel
