/*
 * Keeps the user's settings in memory and in one JSON file, which Open reads and a setter rewrites
 * when a value differs. Reading goes through ReadBounded, the parser, a depth check and Reader,
 * which fills values_ with the members it accepts. The parsed document is kept beside values_, so
 * that Write can update the known members and leave unknown ones outside the bindings as they
 * were. Write replaces the file through a temporary one and a rename. While no folder is open, the
 * setters change nothing.
 */
#include "core/Settings.h"

#include "core/Trace.h"

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace Tovel {

namespace {

constexpr const char* FileName = "settings.json";
// Temporary files start with this; one left by a kill is swept at the next Open.
constexpr const char* TemporaryPrefix = ".settings.json.";
// Deeper nesting than this is no settings file, and writing it back would recurse.
constexpr int MaxDepth = 32;
constexpr int MaxCoordinate = 1 << 16;
constexpr size_t MaxKeyName = 64;

// Indexed by the sound group, as are steps and muted in Values, so the order here must follow that
// enum.
constexpr const char* GroupKeys[Settings::GroupCount] = {"music", "effects", "narration"};
// The names and volumes share the index of VolumeStep: "low" is step 1 and plays at 0.33.
// Reordering one table alone would change what saved files mean.
constexpr const char* StepNames[] = {"mute", "low", "medium", "high"};
constexpr float StepVolumes[] = {0.0f, 0.33f, 0.66f, 1.0f};

using Value = rapidjson::Value;

// Walks the tree with its own stack, so a deeply nested file cannot exhaust the call stack here.
// The root counts as 1: {"a":{"b":1}} has depth 3. The walk stops at the first value beyond
// MaxDepth, so a larger result is just "too deep", not the full depth.
int Depth(const Value& root)
{
    struct Item {
        const Value* value;
        int depth;
    };
    std::vector<Item> pending{{&root, 1}};
    int deepest = 0;
    while (!pending.empty()) {
        const Item item = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, item.depth);
        if (deepest > MaxDepth)
            return deepest;
        if (item.value->IsObject())
            for (const auto& member : item.value->GetObject())
                pending.push_back({&member.value, item.depth + 1});
        else if (item.value->IsArray())
            for (const Value& element : item.value->GetArray())
                pending.push_back({&element, item.depth + 1});
    }
    return deepest;
}

// Reads the whole of a regular file of bounded size. A FIFO or device would
// block or never end, so only regular files are read.
enum class ReadResult { Ok, Missing, Failed };
// The reason in why is set only for Failed. After a failure text may hold the part read so far, so
// the caller must look at the result first.
ReadResult ReadBounded(const std::filesystem::path& path, std::string& text, std::string& why)
{
    // O_NONBLOCK lets the open of a FIFO without a writer return at once, so that the type check
    // below gets its turn.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // No file, or no folder that could hold one.
        if (errno == ENOENT || errno == ENOTDIR)
            return ReadResult::Missing;
        why = std::strerror(errno);
        return ReadResult::Failed;
    }
    struct stat info {};
    ReadResult result = ReadResult::Ok;
    // The check is made on the open descriptor, not on the path, so it describes the very file
    // that is read.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        why = "not a regular file";
        result = ReadResult::Failed;
    } else if (static_cast<size_t>(info.st_size) > Settings::MaxFileBytes) {
        why = "larger than " + std::to_string(Settings::MaxFileBytes) + " bytes";
        result = ReadResult::Failed;
    } else {
        char buffer[4096];
        for (;;) {
            const ssize_t got = read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                why = std::strerror(errno);
                result = ReadResult::Failed;
                break;
            }
            if (got == 0)
                break;
            text.append(buffer, static_cast<size_t>(got));
            // The file may have grown since fstat.
            if (text.size() > Settings::MaxFileBytes) {
                why = "larger than " + std::to_string(Settings::MaxFileBytes) + " bytes";
                result = ReadResult::Failed;
                break;
            }
        }
    }
    close(fd);
    return result;
}

// A write may take fewer bytes than asked, so the rest is offered again until nothing is left. A
// result of 0 counts as failure; otherwise the loop could turn forever without progress.
bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t put = write(fd, data, size);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        data += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

// Like mkdir -p; folders made here are private to the user, as the XDG
// base directory rules ask.
bool MakeFolders(const std::filesystem::path& folder)
{
    std::filesystem::path built;
    for (const auto& part : folder) {
        built /= part;
        // The path grows part by part: /a/b tries "/", "/a" and "/a/b". Folders that exist already
        // answer EEXIST, which is no failure.
        if (mkdir(built.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    // EEXIST also comes back for a plain file of that name, so the end result must still be
    // checked to be a folder.
    struct stat info {};
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void SweepTemporaries(const std::filesystem::path& folder)
{
    // With an error code, a folder that does not exist yet gives an empty range instead of an
    // exception, as on a first run.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(TemporaryPrefix, 0) == 0 && entry.is_regular_file(error))
            std::filesystem::remove(entry.path(), error);
    }
}

// The member `key` of `parent` as an object, replacing whatever else stood there.
Value& ObjectMember(Value& parent, const char* key, rapidjson::Document::AllocatorType& allocator)
{
    // The returned reference points into the parent's member storage, which adding another member
    // to that parent may move. Write therefore finishes with one group before it asks for the
    // next, and with "audio" before it asks for "window".
    if (!parent.HasMember(key))
        parent.AddMember(Value(key, allocator), Value(rapidjson::kObjectType), allocator);
    Value& member = parent[key];
    if (!member.IsObject())
        member.SetObject();
    return member;
}

// An existing member is overwritten in place and keeps its position in the file; a new one goes to
// the end with its key copied into the document's allocator.
void SetMember(Value& parent, const char* key, Value value, rapidjson::Document::AllocatorType& allocator)
{
    if (parent.HasMember(key))
        parent[key] = value;
    else
        parent.AddMember(Value(key, allocator), value, allocator);
}

// Reads the known members of a parsed file into `values`; every member that
// is present but wrong is named in `problems` and keeps its default.
class Reader {
public:
    Reader(Settings::Values& values, std::vector<std::string>& problems) : values_(values), problems_(problems) {}

    void Root(const Value& root)
    {
        if (const Value* audio = Object(root, "audio", "audio"))
            Audio(*audio);
        if (const Value* window = Object(root, "window", "window"))
            Window(*window);
        if (const Value* bindings = Object(root, "bindings", "bindings"))
            Bindings(*bindings);
    }

private:
    // The parent must be an object, which the callers have checked before they get here.
    const Value* Member(const Value& parent, const char* key)
    {
        const auto found = parent.FindMember(key);
        return found == parent.MemberEnd() ? nullptr : &found->value;
    }
    // Null stands for both a missing member, which is no problem, and one of the wrong type, which
    // is noted under its full path.
    const Value* Object(const Value& parent, const char* key, const std::string& path)
    {
        const Value* value = Member(parent, key);
        if (value && !value->IsObject()) {
            problems_.push_back(path + " is not an object");
            return nullptr;
        }
        return value;
    }
    void Bool(const Value& parent, const char* key, const std::string& path, bool& out)
    {
        if (const Value* value = Member(parent, key)) {
            if (value->IsBool())
                out = value->GetBool();
            else
                problems_.push_back(path + " is not true or false");
        }
    }
    void Audio(const Value& audio)
    {
        for (int group = 0; group < Settings::GroupCount; ++group) {
            const std::string path = std::string("audio.") + GroupKeys[group];
            const Value* entry = Object(audio, GroupKeys[group], path);
            if (!entry)
                continue;
            if (const Value* step = Member(*entry, "volume")) {
                bool known = false;
                // The type test in the loop condition keeps GetString away from other types. A
                // volume such as 0.5 skips the loop, leaves known false and is noted like an
                // unknown name.
                for (int i = 0; i < 4 && step->IsString(); ++i)
                    if (std::strcmp(step->GetString(), StepNames[i]) == 0) {
                        values_.steps[group] = static_cast<Settings::VolumeStep>(i);
                        known = true;
                    }
                if (!known)
                    problems_.push_back(path + ".volume is not one of mute, low, medium, high");
            }
            // A group entry whose "muted" is missing or wrong leaves the group unmuted.
            bool muted = false;
            Bool(*entry, "muted", path + ".muted", muted);
            values_.muted[group] = muted;
        }
        Bool(audio, "allMuted", "audio.allMuted", values_.allMuted);
    }
    void Window(const Value& window)
    {
        Bool(window, "fullscreen", "window.fullscreen", values_.fullscreen);
        struct Field {
            const char* key;
            int Settings::WindowRect::*member;
            int low;
        };
        // Positions may be negative, as on a screen left of the main one, but a size must be at
        // least 1. The upper limit is the same for the four.
        static constexpr Field fields[] = {{"x", &Settings::WindowRect::x, -MaxCoordinate},
                                           {"y", &Settings::WindowRect::y, -MaxCoordinate},
                                           {"width", &Settings::WindowRect::width, 1},
                                           {"height", &Settings::WindowRect::height, 1}};
        // Filled apart from values_, so a half-read place does not reach the settings.
        Settings::WindowRect rect;
        int present = 0;
        bool sound = true;
        for (const Field& field : fields) {
            const Value* value = Member(window, field.key);
            if (!value)
                continue;
            ++present;
            if (!value->IsInt() || value->GetInt() < field.low || value->GetInt() > MaxCoordinate) {
                problems_.push_back(std::string("window.") + field.key + " is not a whole number in range");
                sound = false;
                continue;
            }
            rect.*field.member = value->GetInt();
        }
        // The place is taken whole or not at all. With x and y alone, present is 2 and the last
        // message is added; with none of the four, nothing is said. A value out of range has its
        // own message already, so no second one follows.
        if (present == 4 && sound)
            values_.window = rect;
        else if (present != 0 && sound)
            problems_.push_back("window needs x, y, width and height together");
    }
    void Bindings(const Value& bindings)
    {
        for (const auto& member : bindings.GetObject()) {
            const std::string action = member.name.GetString();
            std::vector<std::string> keys;
            // One bad key discards the action's whole list, while the other actions still load. An
            // empty list is accepted and stored as an action without keys. A key name of 64 bytes
            // passes, one of 65 does not.
            bool sound = member.value.IsArray();
            if (sound)
                for (const Value& key : member.value.GetArray()) {
                    if (!key.IsString() || key.GetStringLength() == 0 || key.GetStringLength() > MaxKeyName) {
                        sound = false;
                        break;
                    }
                    keys.emplace_back(key.GetString(), key.GetStringLength());
                }
            if (sound)
                values_.bindings[action] = std::move(keys);
            else
                problems_.push_back("bindings." + action + " is not a list of key names");
        }
    }

    Settings::Values& values_;
    std::vector<std::string>& problems_;
};

} // namespace

// The JSON tree behind the file, including members that Reader does not know. It starts as an
// object rather than null because Write adds members to it even when no file was read.
struct Settings::Document {
    rapidjson::Document json;
    Document() { json.SetObject(); }
};

Settings& Settings::Get()
{
    static Settings settings;
    return settings;
}

Settings::Settings() : document_(std::make_unique<Document>())
{
}

// Defined here because destroying document_ needs the complete Document type.
Settings::~Settings() = default;

// XDG_CONFIG_HOME wins; otherwise ".config" under HOME is the base. The result is empty when
// neither is an absolute path, and Open then stays closed.
std::filesystem::path Settings::DefaultFolder()
{
    // Relative or empty values are to be ignored, as the XDG rules say.
    auto absolute = [](const char* name) -> std::filesystem::path {
        const char* value = std::getenv(name);
        return value && value[0] == '/' ? std::filesystem::path(value) : std::filesystem::path();
    };
    std::filesystem::path base = absolute("XDG_CONFIG_HOME");
    if (base.empty()) {
        const std::filesystem::path home = absolute("HOME");
        if (home.empty())
            return {};
        base = home / ".config";
    }
    return base / "mirewick";
}

float Settings::StepVolume(VolumeStep step)
{
    return StepVolumes[static_cast<int>(step)];
}

std::optional<Settings::VolumeStep> Settings::StepOf(float volume)
{
    // The comparison is exact, so it recognises only values taken from the same table: 0.33f gives
    // low, while 0.5f gives nothing.
    for (int i = 0; i < 4; ++i)
        if (volume == StepVolumes[i])
            return static_cast<VolumeStep>(i);
    return std::nullopt;
}

std::filesystem::path Settings::File() const
{
    return folder_.empty() ? std::filesystem::path() : folder_ / FileName;
}

void Settings::Open(const std::filesystem::path& folder)
{
    // Closing first puts the defaults back, so values from an earlier folder cannot mix with those
    // read below, even when this call returns early.
    Close();
    if (folder.empty()) {
        Trace::Print(Trace::MODERATE, "Settings: no home folder (neither XDG_CONFIG_HOME nor HOME is an absolute "
                                      "path); settings are not kept this run");
        return;
    }
    folder_ = folder;
    SweepTemporaries(folder_);
    Read();
}

// Writes nothing, since Change has already tried to save each change as it was made. The document
// goes too; otherwise members of the old file would be written into the next folder.
void Settings::Close()
{
    folder_.clear();
    values_ = Values{};
    document_ = std::make_unique<Document>();
    writeFailed_ = false;
    readCleanly_ = true;
}

void Settings::Read()
{
    const std::filesystem::path file = File();
    std::string text;
    std::string why;
    const ReadResult read = ReadBounded(file, text, why);
    // No file yet is a normal start: the defaults hold, nothing is traced and readCleanly_ stays
    // true.
    if (read == ReadResult::Missing)
        return;
    // Used before values_ and document_ are touched, so both still hold their fresh state and the
    // next Write starts from an empty object.
    auto broken = [this, &file](const std::string& reason) {
        readCleanly_ = false;
        Trace::Print(Trace::MODERATE,
                     "Settings: \"%s\" cannot be used (%s); the defaults hold until the next change "
                     "replaces it",
                     file.c_str(), reason.c_str());
    };
    if (read == ReadResult::Failed) {
        broken(why);
        return;
    }
    rapidjson::Document parsed;
    // The iterative parser does not recurse, so even extreme nesting gets as far as the depth
    // check below.
    parsed.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (parsed.HasParseError()) {
        broken("not JSON, or cut short, at byte " + std::to_string(parsed.GetErrorOffset()));
        return;
    }
    if (!parsed.IsObject()) {
        broken("not a JSON object");
        return;
    }
    // Must come before the swap: a tree kept in document_ is later walked recursively by Accept in
    // Write.
    if (Depth(parsed) > MaxDepth) {
        broken("nested deeper than " + std::to_string(MaxDepth) + " levels");
        return;
    }
    std::vector<std::string> problems;
    Reader(values_, problems).Root(parsed);
    // The tree is kept even when some members were wrong. Reader has left those at their defaults,
    // and the next Write puts proper values in their place.
    document_->json.Swap(parsed);
    if (!problems.empty()) {
        readCleanly_ = false;
        std::string list;
        for (const std::string& problem : problems)
            list += (list.empty() ? "" : "; ") + problem;
        Trace::Print(Trace::MODERATE, "Settings: \"%s\": %s; defaults are used for those", file.c_str(), list.c_str());
    }
}

// Like the other setters, edits a copy and hands it to Change, which can then compare it with the
// current values and decide whether a write is needed.
void Settings::SetVolumeStep(SoundGroup group, VolumeStep step)
{
    Values next = values_;
    next.steps[group] = step;
    Change(std::move(next));
}

void Settings::SetMuted(SoundGroup group, bool muted)
{
    Values next = values_;
    next.muted[group] = muted;
    Change(std::move(next));
}

void Settings::SetAllMuted(bool muted)
{
    Values next = values_;
    next.allMuted = muted;
    Change(std::move(next));
}

void Settings::SetFullscreen(bool fullscreen)
{
    Values next = values_;
    next.fullscreen = fullscreen;
    Change(std::move(next));
}

void Settings::SetWindow(const WindowRect& window)
{
    Values next = values_;
    next.window = window;
    Change(std::move(next));
}

void Settings::SetBindings(const std::map<std::string, std::vector<std::string>>& bindings)
{
    Values next = values_;
    next.bindings = bindings;
    Change(std::move(next));
}

void Settings::Change(Values next)
{
    // A setter called with the value already held costs no disk access. While closed, the change
    // is dropped from memory as well.
    if (!IsOpen() || next == values_)
        return;
    // Stored before the write, so the change holds for this run even if saving fails. The next
    // change writes the complete values again and so makes up for it.
    values_ = std::move(next);
    Write();
}

bool Settings::Write()
{
    rapidjson::Document& json = document_->json;
    auto& allocator = json.GetAllocator();
    Value& audio = ObjectMember(json, "audio", allocator);
    for (int group = 0; group < GroupCount; ++group) {
        Value& entry = ObjectMember(audio, GroupKeys[group], allocator);
        // StringRef stores the pointer without a copy, which is sound because the step names live
        // as long as the program.
        SetMember(entry, "volume", Value(rapidjson::StringRef(StepNames[static_cast<int>(values_.steps[group])])),
                  allocator);
        SetMember(entry, "muted", Value(values_.muted[group]), allocator);
    }
    SetMember(audio, "allMuted", Value(values_.allMuted), allocator);
    Value& window = ObjectMember(json, "window", allocator);
    SetMember(window, "fullscreen", Value(values_.fullscreen), allocator);
    const std::pair<const char*, int> place[] = {{"x", values_.window ? values_.window->x : 0},
                                                 {"y", values_.window ? values_.window->y : 0},
                                                 {"width", values_.window ? values_.window->width : 0},
                                                 {"height", values_.window ? values_.window->height : 0}};
    for (const auto& [key, value] : place) {
        if (values_.window)
            SetMember(window, key, Value(value), allocator);
        else
            window.RemoveMember(key); // a broken place read from the file goes
    }
    Value& bindings = ObjectMember(json, "bindings", allocator);
    // Cleared first so that actions gone from values_ also leave the file, along with entries that
    // Reader refused.
    bindings.RemoveAllMembers();
    for (const auto& [action, keys] : values_.bindings) {
        Value list(rapidjson::kArrayType);
        // Key names are copied into the allocator because the document outlives the current
        // strings of values_.
        for (const std::string& key : keys)
            list.PushBack(Value(key.c_str(), static_cast<rapidjson::SizeType>(key.size()), allocator), allocator);
        bindings.AddMember(Value(action.c_str(), static_cast<rapidjson::SizeType>(action.size()), allocator), list,
                           allocator);
    }

    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.SetIndent(' ', 2);
    json.Accept(writer);
    std::string text(buffer.GetString(), buffer.GetSize());
    text += '\n';

    const std::filesystem::path file = File();
    // The temporary file lies in the same folder so that the rename stays within one file system.
    // mkostemp replaces the six X in this buffer, which then holds the real name for the rename or
    // the unlink.
    std::string temporary = (folder_ / TemporaryPrefix).string() + "XXXXXX";
    int fd = -1;
    const char* failed = nullptr;
    int error = 0;
    // Saves errno at once, before the close or unlink further down can overwrite it.
    auto fail = [&failed, &error](const char* what) {
        failed = what;
        error = errno;
    };
    // The first step that fails ends the chain. The sync must precede the rename: without it, a
    // power cut could leave the final name on a file whose contents had not reached the disk.
    if (!MakeFolders(folder_))
        fail("cannot make the folder");
    else if ((fd = mkostemp(temporary.data(), O_CLOEXEC)) < 0)
        fail("cannot create a file there");
    else if (!WriteAll(fd, text.data(), text.size()) || fsync(fd) != 0)
        fail("cannot write");
    // Closing can still report a write error. An earlier failure keeps its own message, but the
    // descriptor is closed either way.
    if (fd >= 0 && close(fd) != 0 && !failed)
        fail("cannot write");
    // The rename swaps the files in one step, so a reader finds either the old contents or the
    // new, both whole.
    if (!failed && rename(temporary.c_str(), file.c_str()) != 0)
        fail("cannot replace the old file");
    if (failed) {
        // The descriptor is closed by now; its number just tells that a temporary file was created
        // and has to go.
        if (fd >= 0)
            unlink(temporary.c_str());
        // Repeated failures are traced once, until a write succeeds or the settings are closed.
        if (!writeFailed_)
            Trace::Print(Trace::MODERATE, "Settings: \"%s\": %s (%s); settings are not kept", file.c_str(), failed,
                         std::strerror(error));
        writeFailed_ = true;
        return false;
    }
    // The folder is not synced: after a power cut the rename may be lost,
    // which leaves the old file, whole. That is allowed, and it halves the
    // cost of a change made in the middle of a frame.
    writeFailed_ = false;
    ++writes_;
    return true;
}

} // namespace Tovel
