/*
 * Turns skeleton JSON into a SkeletonData: the text is parsed, the whole document is checked for
 * depth and number range, and a one-shot Reader then builds the data section by section. The
 * sections are read in dependency order, because names are resolved to indices or pointers as they
 * are met: bones, slots, skins, linked meshes, events, animations. The first failure stores its
 * reason in the shared error string and travels up as false or null, and the half-built data is
 * dropped. Regions absent from the atlas are no failure; they are gathered and traced in one line
 * once the rest has been read.
 */
#include "graphics/skeleton/SkeletonJson.h"

#include "core/Trace.h"
#include "graphics/skeleton/Atlas.h"
#include "graphics/skeleton/RuntimeHooks.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <optional>

namespace Tovel::Skeletal {

namespace {

using Json = rapidjson::Value;

// Exports nest about ten deep; anything far deeper is not a skeleton.
constexpr int kMaxDepth = 64;
// Triangle indices are 16 bits wide.
constexpr size_t kMaxMeshVertices = 65536;
// Every drawn triangle is clipped against every part of the polygon, so its
// size bounds the work; exports use a handful of vertices.
constexpr int kMaxClipVertices = 256;

// Every lookup checks the type of what it reads: a file may hold a number
// where an object belongs, and rapidjson's accessors trust their caller.
const Json* Member(const Json& object, const char* key)
{
    // FindMember may only be called on an object, so this test has to come first. It also lets
    // callers pass on a value of unknown type: a number or a list just has no members.
    if (!object.IsObject())
        return nullptr;
    auto found = object.FindMember(key);
    return found == object.MemberEnd() ? nullptr : &found->value;
}

// Numbers were checked to fit a float when the document was validated.
float Float(const Json& object, const char* key, float fallback)
{
    const Json* value = Member(object, key);
    // A member of the wrong type is treated like a missing one, so the caller can't tell the two
    // apart. Code that must refuse bad input has to look at the value itself, as ReadFloats does.
    return value && value->IsNumber() ? value->GetFloat() : fallback;
}

int Int(const Json& object, const char* key, int fallback)
{
    const Json* value = Member(object, key);
    // IsInt holds only for numbers written as integers that fit an int. A value such as 2.0 is
    // parsed as a double and gives the fallback.
    return value && value->IsInt() ? value->GetInt() : fallback;
}

bool Bool(const Json& object, const char* key, bool fallback)
{
    const Json* value = Member(object, key);
    return value && value->IsBool() ? value->GetBool() : fallback;
}

std::string String(const Json& object, const char* key, const std::string& fallback = {})
{
    const Json* value = Member(object, key);
    // The length is passed along, so a zero character inside the text doesn't end it early.
    return value && value->IsString() ? std::string(value->GetString(), value->GetStringLength()) : fallback;
}

// Walks the whole document without recursion: false, with the reason, when
// it nests deeper than kMaxDepth or holds a number no float can carry.
bool ValidateDocument(const Json& root, std::string& error)
{
    // Values still to check, each with its depth; the root is at 0. The list lives on the heap, so
    // the nesting of the file doesn't use up the call stack. The order of visits doesn't matter,
    // since one bad value fails the whole document.
    std::vector<std::pair<const Json*, int>> pending{{&root, 0}};
    while (!pending.empty()) {
        auto [value, depth] = pending.back();
        pending.pop_back();
        if (depth > kMaxDepth) {
            error = "the document nests deeper than " + std::to_string(kMaxDepth) + " levels";
            return false;
        }
        // The test is done as a double, before anything narrows the value to a float. 1e39 is a
        // valid double but lies above the largest float, about 3.4e38, so it is refused here.
        if (value->IsNumber() && std::abs(value->GetDouble()) > std::numeric_limits<float>::max()) {
            error = "a number is out of range";
            return false;
        }
        if (value->IsArray())
            for (const Json& item : value->GetArray())
                pending.push_back({&item, depth + 1});
        else if (value->IsObject())
            for (const auto& member : value->GetObject())
                pending.push_back({&member.value, depth + 1});
    }
    return true;
}

// The integer a float from a vertex list stands for, when it is one in [0, limit).
std::optional<int> IndexIn(float value, size_t limit)
{
    // Written as a negated >= so that NaN, for which each comparison is false, is refused as well.
    // The limit itself is out: with a limit of 5, 4 passes and 5 does not. Only after both tests
    // is the cast to int well defined.
    if (!(value >= 0.0f) || value >= static_cast<float>(limit))
        return std::nullopt;
    return static_cast<int>(value);
}

// Null covers both a missing member and one that is not a list. Callers decide what that means:
// ReadSlots takes it as no slots, ReadBones as an error.
const Json* Array(const Json& object, const char* key)
{
    const Json* member = Member(object, key);
    return member && member->IsArray() ? member : nullptr;
}

const Json* Object(const Json& object, const char* key)
{
    const Json* member = Member(object, key);
    return member && member->IsObject() ? member : nullptr;
}

// Names are matched exactly, including case. An unknown name falls through to Normal and raises no
// error.
Inherit InheritByName(const std::string& name)
{
    if (name == "onlyTranslation")
        return Inherit::OnlyTranslation;
    if (name == "noRotationOrReflection")
        return Inherit::NoRotationOrReflection;
    if (name == "noScale")
        return Inherit::NoScale;
    if (name == "noScaleOrReflection")
        return Inherit::NoScaleOrReflection;
    return Inherit::Normal;
}

// As with InheritByName, a name that is not listed gives Normal.
BlendMode BlendByName(const std::string& name)
{
    if (name == "additive")
        return BlendMode::Additive;
    if (name == "multiply")
        return BlendMode::Multiply;
    if (name == "screen")
        return BlendMode::Screen;
    return BlendMode::Normal;
}

// Reads one document and is then used up, since Read hands data_ over to the caller. The methods
// share data_, linked_ and missingRegions_, and they rely on the sections before theirs being
// complete.
class Reader {
public:
    Reader(const Atlas* atlas, float scale, std::string& error, std::string label)
        : atlas_(atlas), scale_(scale), error_(error), label_(std::move(label))
    {
    }

    // Returns null with error_ set when a section is refused. A missing header is accepted and
    // leaves the version empty, which counts as an old file.
    std::unique_ptr<SkeletonData> Read(const Json& root)
    {
        data_ = std::make_unique<SkeletonData>();
        if (!root.IsObject())
            return Fail("the document is not an object");
        if (const Json* header = Object(root, "skeleton")) {
            data_->version = String(*header, "spine");
            data_->x = Float(*header, "x", 0);
            data_->y = Float(*header, "y", 0);
            data_->width = Float(*header, "width", 0);
            data_->height = Float(*header, "height", 0);
        }
        // atoi stops at the first character that is no digit, so "4.1.23" gives 4 and "3.8.99"
        // gives 3. An empty version gives 0. This has to be set before the skins and animations,
        // whose keys differ between the formats.
        modern_ = std::atoi(data_->version.c_str()) >= 4;

        // The order matters: slots look up bones, skins look up slots, and weighted vertices check
        // their bone indices against the full bone list. Linked meshes wait until all skins are
        // in, because the parent may sit in a later skin.
        if (!ReadBones(root) || !ReadSlots(root) || !ReadSkins(root) || !ResolveLinkedMeshes())
            return nullptr;
        // Events come before the animations, as event keys point at these entries and take their
        // defaults from them.
        ReadEvents(root);
        if (const Json* animations = Object(root, "animations"))
            for (auto& member : animations->GetObject())
                if (!ReadAnimation(member.name.GetString(), member.value))
                    return nullptr;
        // Reached only when the whole file was accepted, so a refused file yields its error and no
        // list of regions.
        ReportMissingRegions();
        return std::move(data_);
    }

private:
    // One line for the whole file: an atlas cut short misses many regions.
    void ReportMissingRegions() const
    {
        // FindRegion adds names only when there is an atlas, so atlas_ can't be null below this
        // point.
        if (missingRegions_.empty())
            return;
        std::string names;
        for (const std::string& name : missingRegions_)
            names += (names.empty() ? "" : ", ") + Trace::Excerpt(name);
        const std::string atlas = atlas_->File().empty() ? "the atlas" : "atlas \"" + atlas_->File() + "\"";
        Trace::Print(Trace::MODERATE, "%s: %zu attachment region%s not in %s, left undrawn: %s", label_.c_str(),
                     missingRegions_.size(), missingRegions_.size() == 1 ? " is" : "s are", atlas.c_str(),
                     names.c_str());
    }

    // A mesh that borrows its geometry, noted in ReadAttachment and filled in by
    // ResolveLinkedMeshes. The mesh pointer does not own: the skin does, so the entry must go when
    // the skin drops the mesh.
    struct LinkedMesh {
        MeshAttachment* mesh;
        int slot;
        std::string parent;
        std::string skin;
        bool inheritDeform;
    };

    // Two forms of the same step: Fail suits functions that return a pointer, Failed those that
    // return bool. Both let the caller store the reason and leave in one statement.
    std::nullptr_t Fail(const std::string& why)
    {
        error_ = why;
        return nullptr;
    }
    bool Failed(const std::string& why)
    {
        error_ = why;
        return false;
    }

    // Returns -1 for an unknown name. The index equals the bone's position in data_->bones, as
    // ReadBones numbers bones in the order it appends them.
    int BoneIndex(const std::string& name) const
    {
        const BoneData* bone = data_->FindBone(name);
        return bone ? bone->index : -1;
    }
    // Returns -1 for an unknown name. Callers test for a negative result before using it as an
    // index, except ReadDrawOrder, where the order check catches it.
    int SlotIndex(const std::string& name) const
    {
        const SlotData* slot = data_->FindSlot(name);
        return slot ? slot->index : -1;
    }

    // Builds the list so that a parent has a lower index than its children, which lets a single
    // forward pass see parents first.
    bool ReadBones(const Json& root)
    {
        const Json* bones = Array(root, "bones");
        if (!bones || bones->Empty())
            return Failed("the skeleton has no bones");
        for (const Json& entry : bones->GetArray()) {
            BoneData bone;
            bone.index = static_cast<int>(data_->bones.size());
            bone.name = String(entry, "name");
            if (bone.name.empty())
                return Failed("a bone has no name");
            std::string parent = String(entry, "parent");
            if (!parent.empty()) {
                // Only bones already appended can be found, and the current one is not among them
                // yet. A bone that names itself or a later bone as its parent is therefore
                // refused, which also rules out cycles.
                bone.parent = BoneIndex(parent);
                if (bone.parent < 0)
                    return Failed("parent bone \"" + parent + "\" of \"" + bone.name + "\" not found");
            } else if (bone.index > 0) {
                // Only index 0 may go without a parent, so the skeleton has exactly one root and
                // it is the first bone.
                return Failed("bone \"" + bone.name + "\" has no parent; only the first bone may be the root");
            }
            // Lengths and positions take the import scale; angles, shears and scale factors don't.
            // With a scale of 0.5, an x of 40 becomes 20 while a rotation of 90 stays 90.
            bone.length = Float(entry, "length", 0) * scale_;
            bone.x = Float(entry, "x", 0) * scale_;
            bone.y = Float(entry, "y", 0) * scale_;
            bone.rotation = Float(entry, "rotation", 0);
            bone.scaleX = Float(entry, "scaleX", 1);
            bone.scaleY = Float(entry, "scaleY", 1);
            bone.shearX = Float(entry, "shearX", 0);
            bone.shearY = Float(entry, "shearY", 0);
            // Two spellings of the same setting: "inherit" wins, "transform" is used when it is
            // missing, and "normal" when both are.
            bone.inherit = InheritByName(String(entry, "inherit", String(entry, "transform", "normal")));
            data_->bones.push_back(std::move(bone));
        }
        return true;
    }

    // A skeleton without a slot list is accepted; one without bones is not.
    bool ReadSlots(const Json& root)
    {
        const Json* slots = Array(root, "slots");
        if (!slots)
            return true;
        for (const Json& entry : slots->GetArray()) {
            SlotData slot;
            slot.index = static_cast<int>(data_->slots.size());
            slot.name = String(entry, "name");
            std::string bone = String(entry, "bone");
            slot.bone = BoneIndex(bone);
            // An empty slot name and an unknown bone end in the same message. After this test
            // slot.bone is a valid index into the bone list.
            if (slot.name.empty() || slot.bone < 0)
                return Failed("slot \"" + slot.name + "\": bone \"" + bone + "\" not found");
            slot.color.Parse(String(entry, "color", "ffffffff"));
            slot.attachmentName = String(entry, "attachment");
            slot.blend = BlendByName(String(entry, "blend", "normal"));
            data_->slots.push_back(std::move(slot));
        }
        return true;
    }

    // The shape of "skins" decides how it is read, not the version, so either form is accepted in
    // a file of either age.
    bool ReadSkins(const Json& root)
    {
        const Json* skins = Member(root, "skins");
        if (!skins)
            return true;
        if (skins->IsArray()) { // 3.8 and later: a list of named skins
            // The condition calls ReadSkin for each entry, also when attachments is null. Such a
            // skin is still added, with nothing in it, so that animations and linked meshes can
            // find it by name.
            for (const Json& entry : skins->GetArray())
                if (const Json* attachments = Object(entry, "attachments");
                    !ReadSkin(String(entry, "name"), attachments))
                    return false;
        } else if (skins->IsObject()) { // older files: skins keyed by name
            // Here the attachments sit directly under the skin's name. A value that is not an
            // object gives an empty skin.
            for (auto& member : skins->GetObject())
                if (!ReadSkin(member.name.GetString(), member.value.IsObject() ? &member.value : nullptr))
                    return false;
        }
        return true;
    }

    // Fills one skin and hands it to the data at the very end, so a failure halfway leaves no
    // partial skin in the list.
    bool ReadSkin(const std::string& name, const Json* attachments)
    {
        if (name.empty())
            return Failed("a skin has no name");
        auto skin = std::make_unique<Skin>(name);
        if (attachments) {
            for (auto& slotEntry : attachments->GetObject()) {
                int slot = SlotIndex(slotEntry.name.GetString());
                if (slot < 0)
                    return Failed(std::string("skin slot \"") + slotEntry.name.GetString() + "\" not found");
                // The slot name has already been checked, so an unknown slot fails even when its
                // value holds nothing usable.
                if (!slotEntry.value.IsObject())
                    continue;
                for (auto& attachmentEntry : slotEntry.value.GetObject()) {
                    std::unique_ptr<Attachment> attachment =
                        ReadAttachment(attachmentEntry.value, slot, attachmentEntry.name.GetString());
                    // ReadAttachment has set error_ by now, so only the failure is passed on.
                    if (!attachment)
                        return false;
                    std::string key = attachment->name;
                    // A later entry of the same name wins, as in any JSON
                    // object; a linked mesh it replaces must not be resolved.
                    if (const Attachment* replaced = skin->Find(slot, key)) {
                        Trace::Print(
                            Trace::MODERATE,
                            "%s: skin \"%s\" gives slot \"%s\" the attachment \"%s\" twice; the later one is used",
                            label_.c_str(), Trace::Excerpt(name).c_str(),
                            Trace::Excerpt(slotEntry.name.GetString()).c_str(), Trace::Excerpt(key).c_str());
                        // This must happen before Add, which destroys the replaced mesh:
                        // ResolveLinkedMeshes would otherwise write through a dead pointer.
                        // Entries are matched by address, so the link of the new attachment,
                        // already in the list, stays.
                        std::erase_if(linked_, [replaced](const LinkedMesh& link) { return link.mesh == replaced; });
                    }
                    // Moving the unique_ptr doesn't move the attachment itself, so the raw pointer
                    // stored in linked_ remains valid.
                    skin->Add(slot, key, std::move(attachment));
                }
            }
        }
        // The pointer is taken before the skin moves into the list. It stays good because the list
        // holds unique_ptrs and the skin object keeps its address.
        if (name == "default")
            data_->defaultSkin = skin.get();
        data_->skins.push_back(std::move(skin));
        return true;
    }

    // Null means that the region can't be drawn, not that the file is bad. Without an atlas
    // nothing is recorded, since then every region would count as missing.
    const AtlasRegion* FindRegion(const std::string& path)
    {
        if (!atlas_)
            return nullptr;
        const AtlasRegion* region = atlas_->FindRegion(path);
        // Several attachments often share one path; the search keeps each missing name in the list
        // once, so the count in the trace is of distinct regions.
        if (!region && std::find(missingRegions_.begin(), missingRegions_.end(), path) == missingRegions_.end())
            missingRegions_.push_back(path);
        return region;
    }

    // Creates the attachment stored under `key` in its skin. Null always comes with error_ set,
    // and it makes the whole file fail.
    std::unique_ptr<Attachment> ReadAttachment(const Json& entry, int slot, const std::string& key)
    {
        if (!entry.IsObject()) {
            error_ = "attachment \"" + key + "\" is not an object";
            return nullptr;
        }
        std::string type = String(entry, "type", "region");
        // The region's path is taken from "path", else "name", else the key. An entry "head" with
        // the name "head2" and no path looks for the region "head2", while animations still refer
        // to it as "head".
        std::string path = String(entry, "path", String(entry, "name", key));

        if (type == "region") {
            auto region = std::make_unique<RegionAttachment>(key);
            region->path = path;
            region->x = Float(entry, "x", 0) * scale_;
            region->y = Float(entry, "y", 0) * scale_;
            region->scaleX = Float(entry, "scaleX", 1);
            region->scaleY = Float(entry, "scaleY", 1);
            region->rotation = Float(entry, "rotation", 0);
            // The default of 32 is in the file's units and is scaled too: at a scale of 0.5 a
            // region without a width becomes 16 wide.
            region->width = Float(entry, "width", 32) * scale_;
            region->height = Float(entry, "height", 32) * scale_;
            region->color.Parse(String(entry, "color", "ffffffff"));
            region->region = FindRegion(path);
            // Called after the placement, size and region are set, and also when no region was
            // found.
            region->UpdateGeometry();
            return region;
        }
        if (type == "mesh" || type == "linkedmesh") {
            auto mesh = std::make_unique<MeshAttachment>(key);
            mesh->path = path;
            mesh->color.Parse(String(entry, "color", "ffffffff"));
            mesh->width = Float(entry, "width", 0) * scale_;
            mesh->height = Float(entry, "height", 0) * scale_;
            mesh->region = FindRegion(path);
            if (type == "linkedmesh") {
                // The same flag under two names: files from version 4 on say "timelines", older
                // ones "deform". When it is missing the mesh follows its parent's deform keys.
                bool inherit = modern_ ? Bool(entry, "timelines", true) : Bool(entry, "deform", true);
                // Only the link is noted here and the mesh is returned without geometry, because
                // the parent may not have been read yet. The address stays the same when the
                // caller takes ownership.
                linked_.push_back(
                    {mesh.get(), slot, String(entry, "parent"), String(entry, "skin", "default"), inherit});
                return mesh;
            }
            if (!ReadMeshGeometry(entry, *mesh))
                return nullptr;
            // The uvs must be read first. For linked meshes ResolveLinkedMeshes makes this call
            // instead.
            mesh->UpdateUVs();
            return mesh;
        }
        if (type == "clipping")
            return ReadClipping(entry, key);
        // Region serves as the mark for an unknown type in this chain: real regions have already
        // returned above, so it can't be mistaken for one.
        AttachmentKind kind = type == "boundingbox" ? AttachmentKind::BoundingBox
                              : type == "point"     ? AttachmentKind::Point
                              : type == "path"      ? AttachmentKind::Path
                                                    : AttachmentKind::Region;
        if (kind == AttachmentKind::Region) {
            error_ = "attachment \"" + key + "\" has unknown type \"" + type + "\"";
            return nullptr;
        }
        // Known types that carry nothing to draw here still get an entry with their name and kind.
        // Their names stay resolvable, and the kind lets mesh lookups turn them down.
        return std::make_unique<SkippedAttachment>(key, kind);
    }

    // Reads a polygon in the same vertex format as meshes, plain or weighted, so a clip can follow
    // several bones.
    std::unique_ptr<Attachment> ReadClipping(const Json& entry, const std::string& key)
    {
        const std::string what = "clipping \"" + key + "\"";
        auto clip = std::make_unique<ClippingAttachment>(key);
        const int count = Int(entry, "vertexCount", 0);
        // A missing count reads as 0 and fails here. Fewer than three corners enclose no area, and
        // the upper limit keeps the clipping work per triangle bounded.
        if (count < 3 || count > kMaxClipVertices) {
            error_ = what + " needs 3 to " + std::to_string(kMaxClipVertices) + " vertices";
            return nullptr;
        }
        if (!ReadVertices(entry, static_cast<size_t>(count), *clip, what))
            return nullptr;
        const std::string end = String(entry, "end");
        // Without an end the value is -1. It equals no slot's index, so the clip is never ended by
        // a slot and lasts until the end of the draw order.
        clip->endSlot = end.empty() ? -1 : SlotIndex(end);
        if (!end.empty() && clip->endSlot < 0) {
            error_ = what + ": end slot \"" + end + "\" not found";
            return nullptr;
        }
        return clip;
    }

    // Unlike Float, which falls back, this refuses the whole list at the first entry that is no
    // number, as a skipped entry would shift all those after it. A null array counts as missing
    // and fails.
    bool ReadFloats(const Json* array, std::vector<float>& out, const std::string& what)
    {
        out.clear();
        if (!array)
            return Failed(what + " is missing");
        for (const Json& value : array->GetArray()) {
            if (!value.IsNumber())
                return Failed(what + " holds a non-number");
            out.push_back(value.GetFloat());
        }
        return true;
    }

    // The "vertices" list of `vertexCount` vertices, plain (x, y each) or
    // weighted to bones.
    bool ReadVertices(const Json& entry, size_t vertexCount, VertexAttachment& attachment, const std::string& what)
    {
        // The raw list is read into a local first, because its length is what tells the two
        // layouts apart.
        std::vector<float> vertices;
        if (!ReadFloats(Array(entry, "vertices"), vertices, what + " vertices"))
            return false;
        if (vertexCount > kMaxMeshVertices)
            return Failed(what + " has more than " + std::to_string(kMaxMeshVertices) + " vertices");
        // Counts floats, not vertices: 4 vertices give 8. SkeletonClipping sizes its polygon
        // buffer from this value, so it must match what the vertices produce.
        attachment.worldVerticesLength = static_cast<int>(vertexCount * 2);
        // Two floats per vertex means plain. A weighted vertex takes at least five, a count and
        // one influence of four, so the lengths can't be confused: 3 vertices are 6 floats plain
        // and 15 or more weighted. In the plain case attachment.bones is left empty.
        if (vertices.size() == vertexCount * 2) {
            for (float& value : vertices)
                value *= scale_;
            attachment.vertices = std::move(vertices);
            return true;
        }
        // Weighted: per vertex an influence count, then bone, x, y, weight.
        size_t cursor = 0;
        // Splits the mixed list in two. With a scale of 1, the floats 1, 3, 10, 20, 1 are one
        // vertex with one influence: bones receives 1, 3 (the count, then the bone) and vertices
        // receives 10, 20, 1.
        for (size_t v = 0; v < vertexCount; ++v) {
            if (cursor >= vertices.size())
                return Failed(what + " has fewer weighted vertices than it names");
            // At most one influence per float left (each takes four).
            const std::optional<int> influences = IndexIn(vertices[cursor++], vertices.size() / 4 + 1);
            // The cursor is already past the count, so this asks whether all the influences fit in
            // what is left. The reads at cursor to cursor + 3 below depend on it. A vertex with no
            // influences would have no position and is refused.
            if (!influences || *influences == 0 || cursor + 4 * static_cast<size_t>(*influences) > vertices.size())
                return Failed(what + " has a malformed weighted vertex");
            attachment.bones.push_back(*influences);
            for (int n = 0; n < *influences; ++n) {
                // The bones are all read by now, so an index that passes can be used for posing
                // without another check.
                const std::optional<int> bone = IndexIn(vertices[cursor], data_->bones.size());
                if (!bone)
                    return Failed(what + " is weighted to a bone that does not exist");
                attachment.bones.push_back(*bone);
                attachment.vertices.push_back(vertices[cursor + 1] * scale_);
                attachment.vertices.push_back(vertices[cursor + 2] * scale_);
                // The weight is a share, not a length, so it is not scaled like the x and y before
                // it.
                attachment.vertices.push_back(vertices[cursor + 3]);
                cursor += 4;
            }
        }
        // Floats left over mean that the vertex count and the list disagree. Taking just the front
        // part could give a wrongly shaped mesh, so the file is refused.
        if (cursor != vertices.size())
            return Failed(what + " has more weighted vertices than it names");
        return true;
    }

    // Reads the uvs first because a mesh states no vertex count of its own: 8 uv values mean 4
    // vertices, and vertices, triangles and hull are all checked against that number.
    bool ReadMeshGeometry(const Json& entry, MeshAttachment& mesh)
    {
        const std::string what = "mesh \"" + mesh.name + "\"";
        if (!ReadFloats(Array(entry, "uvs"), mesh.regionUVs, what + " uvs"))
            return false;
        if (mesh.regionUVs.size() % 2 != 0)
            return Failed(what + " has an odd number of uvs");
        const size_t vertexCount = mesh.regionUVs.size() / 2;
        if (!ReadVertices(entry, vertexCount, mesh, what))
            return false;

        const Json* triangles = Array(entry, "triangles");
        // A missing list fails, while an empty one passes and gives a mesh without triangles.
        if (!triangles || triangles->Size() % 3 != 0)
            return Failed(what + " needs triangles in threes");
        for (const Json& index : triangles->GetArray()) {
            // IsUint rules out negative and fractional indices. ReadVertices has capped
            // vertexCount at 65536, so the largest index that passes is 65535 and the cast to 16
            // bits loses nothing.
            if (!index.IsUint() || index.GetUint() >= vertexCount)
                return Failed(what + " has a triangle index out of range");
            mesh.triangles.push_back(static_cast<uint16_t>(index.GetUint()));
        }
        const int hull = Int(entry, "hull", 0);
        if (hull < 0 || static_cast<size_t>(hull) > vertexCount)
            return Failed(what + " has a hull of " + std::to_string(hull) + " vertices");
        // Stored as a count of floats, like worldVerticesLength: a hull of 4 vertices becomes 8.
        mesh.hullLength = hull * 2;
        return true;
    }

    // Copies the parent's geometry into each linked mesh. The path, region, color and size remain
    // the mesh's own, so the same shape can show a different image.
    bool ResolveLinkedMeshes()
    {
        for (const LinkedMesh& link : linked_) {
            const Skin* skin = data_->FindSkin(link.skin);
            const Attachment* parent = skin ? skin->Find(link.slot, link.parent) : nullptr;
            // The cast below rests on this test of the kind. The parent is looked up in the same
            // slot as the link, in the skin that the link names.
            if (!parent || parent->kind != AttachmentKind::Mesh)
                return Failed("linked mesh \"" + link.mesh->name + "\": parent mesh \"" + link.parent + "\" not found");
            const auto& source = static_cast<const MeshAttachment&>(*parent);
            // A linked mesh has no uvs until this loop fills it in, so a parent without them has
            // no geometry to copy.
            if (source.regionUVs.empty())
                return Failed("linked mesh \"" + link.mesh->name + "\" links to another linked mesh");
            link.mesh->bones = source.bones;
            link.mesh->vertices = source.vertices;
            link.mesh->worldVerticesLength = source.worldVerticesLength;
            link.mesh->regionUVs = source.regionUVs;
            link.mesh->triangles = source.triangles;
            link.mesh->hullLength = source.hullLength;
            // With inheritance the mesh takes over whatever deform source its parent uses, so
            // deform keys made for that source apply to it too. Otherwise it is its own source and
            // needs keys of its own.
            link.mesh->deformSource = link.inheritDeform ? source.deformSource : link.mesh;
            // Done again per mesh, after the uvs are copied, because each one maps them to its own
            // region.
            link.mesh->UpdateUVs();
        }
        return true;
    }

    // Has no failure case: a missing section means no events, and an event whose value is not an
    // object keeps the defaults of EventData.
    void ReadEvents(const Json& root)
    {
        const Json* events = Object(root, "events");
        if (!events)
            return;
        for (auto& member : events->GetObject()) {
            auto event = std::make_unique<EventData>();
            event->name = member.name.GetString();
            if (member.value.IsObject()) {
                event->intValue = Int(member.value, "int", 0);
                event->floatValue = Float(member.value, "float", 0);
                event->stringValue = String(member.value, "string");
                event->audioPath = String(member.value, "audio");
                event->volume = Float(member.value, "volume", 1);
                event->balance = Float(member.value, "balance", 0);
            }
            // Owned through a pointer, so the addresses that event keys keep in EventKey::data
            // stay valid as this list grows.
            data_->events.push_back(std::move(event));
        }
    }

    // Key times, checked to be in order; the duration grows to the last.
    bool ReadTimes(const Json& keys, std::vector<float>& times, Animation& animation, const std::string& what)
    {
        // Appends one time per key, so the callers can pair times[k] with key k. The list must be
        // empty on entry, because the first key is compared with whatever is at its back.
        for (const Json& key : keys.GetArray()) {
            if (!key.IsObject())
                return Failed(what + ": a key is not an object");
            // A key without a time is at 0. Equal times are allowed: 0, 0.5, 0.5 passes, while
            // 0.5, 0.2 fails.
            float time = Float(key, "time", 0);
            if (!times.empty() && time < times.back())
                return Failed(what + ": keys out of time order");
            times.push_back(time);
        }
        // The duration is the largest last key over all timelines, so a short timeline can't
        // reduce it.
        if (!times.empty())
            animation.duration = std::max(animation.duration, times.back());
        return true;
    }

    // The curve from one key to the next for one channel. Absolute control
    // values (4.x) are in the file's units, so they take the value's scale.
    CurveSegment Segment(const Json& key, int channel, float time1, float value1, float time2, float value2,
                         float valueScale = 1.0f)
    {
        // Starts from the default segment, which is also the result when the key has no curve or
        // one in a form not handled here.
        CurveSegment segment;
        const Json* curve = Member(key, "curve");
        if (!curve)
            return segment;
        if (curve->IsString()) {
            // Any other text leaves the default segment in place.
            if (std::string(curve->GetString()) == "stepped")
                segment.kind = CurveSegment::Stepped;
            return segment;
        }
        float normalized[4];
        if (curve->IsNumber()) { // 3.8: "curve" is cx1, with "c2" .. "c4"
            // Missing control points default to 0, 1 and 1. The fallback for "c3" and "c4" puts
            // the second point on the next key.
            normalized[0] = curve->GetFloat();
            normalized[1] = Float(key, "c2", 0);
            normalized[2] = Float(key, "c3", 1);
            normalized[3] = Float(key, "c4", 1);
        } else if (curve->IsArray() && modern_) { // 4.x: absolute points, four per channel
            // Channels follow one another in one array: for channel 1, such as the y of a
            // translation, entries 4 to 7 are read. An array too short for the channel gives the
            // default segment.
            size_t base = 4 * static_cast<size_t>(channel);
            if (curve->Size() < base + 4)
                return segment;
            for (size_t i = 0; i < 4; ++i)
                if (!(*curve)[base + i].IsNumber())
                    return segment;
            segment.kind = CurveSegment::Bezier;
            // Only the value coordinates are scaled; cx1 and cx2 are times. Without the scale, the
            // curve would aim at unscaled values while its end points are scaled.
            segment.cx1 = (*curve)[base].GetFloat();
            segment.cy1 = (*curve)[base + 1].GetFloat() * valueScale;
            segment.cx2 = (*curve)[base + 2].GetFloat();
            segment.cy2 = (*curve)[base + 3].GetFloat() * valueScale;
            return segment;
        } else if (curve->IsArray() && curve->Size() >= 4) { // older 3.x: one normalized array
            for (size_t i = 0; i < 4; ++i)
                normalized[i] = (*curve)[i].IsNumber() ? (*curve)[i].GetFloat() : 0.0f;
        } else {
            return segment;
        }
        segment.kind = CurveSegment::Bezier;
        // Turns fractions of the key interval into absolute times and values, so later code sees
        // one form for all versions. Between time 1 and 3, 0.25 gives 1 + 0.25 * 2 = 1.5; between
        // value 10 and 20, 0.5 gives 15. The values passed in are already scaled, so valueScale
        // plays no part.
        segment.cx1 = time1 + normalized[0] * (time2 - time1);
        segment.cy1 = value1 + normalized[1] * (value2 - value1);
        segment.cx2 = time1 + normalized[2] * (time2 - time1);
        segment.cy2 = value1 + normalized[3] * (value2 - value1);
        return segment;
    }

    using Extract = std::function<bool(const Json& key, float* values)>;

    // One JSON timeline of `targets.size()` channels into that many property
    // timelines sharing their key times. `curveChannel` maps a target's
    // position to its channel in a 4.x curve array.
    bool ReadProperties(const Json& keys, int index, const std::vector<PropertyTimeline::Target>& targets,
                        const Extract& extract, Animation& animation, const std::string& what, float valueScale = 1.0f)
    {
        if (!keys.IsArray())
            return Failed(what + " is not a list of keys");
        // ReadTimes also makes sure that each key is an object before the extractors look inside
        // it.
        std::vector<float> times;
        if (!ReadTimes(keys, times, animation, what))
            return false;
        size_t channels = targets.size();
        // One row per key, one column per channel: key k, channel c is at k * channels + c. With
        // two channels, key 3 fills places 6 and 7.
        std::vector<float> values(times.size() * channels);
        // The extractor gets a pointer to the start of the key's row and must write one float per
        // target, no more. The target list and the names or channel count given to the extractor
        // therefore have to agree.
        for (size_t k = 0; k < times.size(); ++k)
            if (!extract(keys[static_cast<rapidjson::SizeType>(k)], &values[k * channels]))
                return Failed(what + ": a key has a malformed value");
        // Splits the table by column. Each channel gets its own copy of the times and its own
        // curves, so it can be evaluated without the others.
        for (size_t c = 0; c < channels; ++c) {
            PropertyTimeline timeline;
            timeline.target = targets[c];
            timeline.index = index;
            timeline.curve.times = times;
            for (size_t k = 0; k < times.size(); ++k)
                timeline.curve.values.push_back(values[k * channels + c]);
            for (size_t k = 0; k < times.size(); ++k) {
                bool last = k + 1 == times.size();
                // A segment leads from a key to the next one, so the last key has none. It gets a
                // default segment to keep segments as long as times and values.
                timeline.curve.segments.push_back(
                    last ? CurveSegment{}
                         : Segment(keys[static_cast<rapidjson::SizeType>(k)], static_cast<int>(c), times[k],
                                   values[k * channels + c], times[k + 1], values[(k + 1) * channels + c], valueScale));
            }
            animation.properties.push_back(std::move(timeline));
        }
        return true;
    }

    // Builds an extractor that reads one number per name and can't fail. The factor applies to the
    // fallback too, which works for the callers here: they pass a fallback of 0 or a factor of 1.
    // The names are literals, so keeping bare pointers to them is enough.
    static Extract Numbers(std::vector<const char*> names, float fallback, float factor)
    {
        return [names = std::move(names), fallback, factor](const Json& key, float* values) {
            for (size_t i = 0; i < names.size(); ++i)
                values[i] = Float(key, names[i], fallback) * factor;
            return true;
        };
    }

    // The angle is called "value" from version 4 on and "angle" before. Each form falls back to
    // the other name, so a file with an unexpected version still gives its rotation.
    static Extract Rotation(bool modern)
    {
        return [modern](const Json& key, float* values) {
            values[0] =
                modern ? Float(key, "value", Float(key, "angle", 0)) : Float(key, "angle", Float(key, "value", 0));
            return true;
        };
    }

    // Builds an extractor for a hex color that writes the first `channels` components. Here a
    // malformed value fails the file, unlike with Numbers.
    static Extract HexColor(const char* member, int channels)
    {
        return [member, channels](const Json& key, float* values) {
            Color color;
            std::string text = String(key, member);
            // For three channels the text may have 6 or 8 digits; with 8, the last component is
            // parsed but not written.
            if (!color.Parse(text) || (channels == 3 && text.size() != 6 && text.size() != 8))
                return false;
            for (int i = 0; i < channels; ++i)
                values[i] = color[i];
            return true;
        };
    }

    // Maps each timeline name of a bone to its targets and extractor. The combined kinds read "x"
    // and "y", the single-axis ones "value", and both end up as the same kind of property
    // timeline.
    bool ReadBoneTimelines(const Json& bones, Animation& animation)
    {
        using T = PropertyTimeline;
        for (auto& boneEntry : bones.GetObject()) {
            int bone = BoneIndex(boneEntry.name.GetString());
            if (bone < 0)
                return Failed(std::string("animated bone \"") + boneEntry.name.GetString() + "\" not found");
            if (!boneEntry.value.IsObject())
                continue;
            for (auto& timeline : boneEntry.value.GetObject()) {
                std::string kind = timeline.name.GetString();
                // Names the place for error messages, for example "walk/arm/rotate".
                std::string what = animation.name + "/" + boneEntry.name.GetString() + "/" + kind;
                const Json& keys = timeline.value;
                bool ok = true;
                // Translations take scale_ twice: in the extractor for the key values and as
                // valueScale for absolute curve points. A value missing from a key is 0 for
                // translation and shear but 1 for scale, which leaves the bone's size alone. A
                // name not in this chain leaves ok true and is skipped.
                if (kind == "rotate")
                    ok = ReadProperties(keys, bone, {T::Rotate}, Rotation(modern_), animation, what);
                else if (kind == "translate")
                    ok = ReadProperties(keys, bone, {T::TranslateX, T::TranslateY}, Numbers({"x", "y"}, 0, scale_),
                                        animation, what, scale_);
                else if (kind == "translatex")
                    ok = ReadProperties(keys, bone, {T::TranslateX}, Numbers({"value"}, 0, scale_), animation, what,
                                        scale_);
                else if (kind == "translatey")
                    ok = ReadProperties(keys, bone, {T::TranslateY}, Numbers({"value"}, 0, scale_), animation, what,
                                        scale_);
                else if (kind == "scale")
                    ok = ReadProperties(keys, bone, {T::ScaleX, T::ScaleY}, Numbers({"x", "y"}, 1, 1), animation, what);
                else if (kind == "scalex")
                    ok = ReadProperties(keys, bone, {T::ScaleX}, Numbers({"value"}, 1, 1), animation, what);
                else if (kind == "scaley")
                    ok = ReadProperties(keys, bone, {T::ScaleY}, Numbers({"value"}, 1, 1), animation, what);
                else if (kind == "shear")
                    ok = ReadProperties(keys, bone, {T::ShearX, T::ShearY}, Numbers({"x", "y"}, 0, 1), animation, what);
                else if (kind == "shearx")
                    ok = ReadProperties(keys, bone, {T::ShearX}, Numbers({"value"}, 0, 1), animation, what);
                else if (kind == "sheary")
                    ok = ReadProperties(keys, bone, {T::ShearY}, Numbers({"value"}, 0, 1), animation, what);
                if (!ok)
                    return false;
            }
        }
        return true;
    }

    // Works like ReadBoneTimelines, for slots. Kinds not listed are skipped without an error,
    // while an unknown slot fails the file.
    bool ReadSlotTimelines(const Json& slots, Animation& animation)
    {
        using T = PropertyTimeline;
        for (auto& slotEntry : slots.GetObject()) {
            int slot = SlotIndex(slotEntry.name.GetString());
            if (slot < 0)
                return Failed(std::string("animated slot \"") + slotEntry.name.GetString() + "\" not found");
            if (!slotEntry.value.IsObject())
                continue;
            for (auto& timeline : slotEntry.value.GetObject()) {
                std::string kind = timeline.name.GetString();
                std::string what = animation.name + "/" + slotEntry.name.GetString() + "/" + kind;
                const Json& keys = timeline.value;
                bool ok = true;
                // Attachment changes are names rather than numbers, so they have their own reader.
                // The kinds without alpha create only three timelines, which leaves the alpha
                // channel free for a separate "alpha" timeline.
                if (kind == "attachment")
                    ok = ReadAttachmentKeys(keys, slot, animation, what);
                else if (kind == "color" || kind == "rgba")
                    ok = ReadProperties(keys, slot, {T::Red, T::Green, T::Blue, T::Alpha}, HexColor("color", 4),
                                        animation, what);
                else if (kind == "rgb")
                    ok = ReadProperties(keys, slot, {T::Red, T::Green, T::Blue}, HexColor("color", 3), animation, what);
                else if (kind == "alpha")
                    ok = ReadProperties(keys, slot, {T::Alpha}, Numbers({"value"}, 1, 1), animation, what);
                else if (kind == "twoColor" || kind == "rgba2") // the light color; dark tints are not drawn
                    ok = ReadProperties(keys, slot, {T::Red, T::Green, T::Blue, T::Alpha}, HexColor("light", 4),
                                        animation, what);
                else if (kind == "rgb2")
                    ok = ReadProperties(keys, slot, {T::Red, T::Green, T::Blue}, HexColor("light", 3), animation, what);
                if (!ok)
                    return false;
            }
        }
        return true;
    }

    // Attachment keys switch at their times, so no curve segments are built for them.
    bool ReadAttachmentKeys(const Json& keys, int slot, Animation& animation, const std::string& what)
    {
        if (!keys.IsArray())
            return Failed(what + " is not a list of keys");
        AttachmentTimeline timeline;
        timeline.slot = slot;
        if (!ReadTimes(keys, timeline.times, animation, what))
            return false;
        for (const Json& key : keys.GetArray()) {
            const Json* name = Member(key, "name");
            // A name that is missing, null or not a string is stored as an empty optional. The
            // entry is kept so that names[k] still belongs to times[k].
            timeline.names.push_back(name && name->IsString() ? std::optional<std::string>(name->GetString())
                                                              : std::nullopt);
        }
        animation.attachments.push_back(std::move(timeline));
        return true;
    }

    // skin -> slot -> attachment -> keys; in 4.1 and later the keys sit
    // under "deform" inside the attachment entry.
    bool ReadDeforms(const Json& skins, bool nested, Animation& animation)
    {
        // Skins, slots and meshes must all exist, since a deform timeline without its mesh
        // couldn't be applied. Linked meshes have their geometry by this time, so they can be
        // deformed as well.
        for (auto& skinEntry : skins.GetObject()) {
            const Skin* skin = data_->FindSkin(skinEntry.name.GetString());
            if (!skin)
                return Failed(std::string("deformed skin \"") + skinEntry.name.GetString() + "\" not found");
            if (!skinEntry.value.IsObject())
                continue;
            for (auto& slotEntry : skinEntry.value.GetObject()) {
                int slot = SlotIndex(slotEntry.name.GetString());
                if (slot < 0)
                    return Failed(std::string("deformed slot \"") + slotEntry.name.GetString() + "\" not found");
                if (!slotEntry.value.IsObject())
                    continue;
                for (auto& attachmentEntry : slotEntry.value.GetObject()) {
                    // In the nested form, a missing or non-list "deform" gives null and the entry
                    // is skipped. In the flat form the value itself is passed on, and
                    // ReadDeformKeys refuses it if it is not a list.
                    const Json* keys = nested ? Array(attachmentEntry.value, "deform") : &attachmentEntry.value;
                    if (!keys)
                        continue; // sequence keys only
                    const Attachment* attachment = skin->Find(slot, attachmentEntry.name.GetString());
                    if (!attachment || attachment->kind != AttachmentKind::Mesh)
                        return Failed(std::string("deformed mesh \"") + attachmentEntry.name.GetString() +
                                      "\" not found");
                    if (!ReadDeformKeys(*keys, slot, static_cast<const VertexAttachment&>(*attachment), animation))
                        return false;
                }
            }
        }
        return true;
    }

    // Expands each key to a full set of offsets, so two keys can be blended element by element
    // without regard to which part the file stored.
    bool ReadDeformKeys(const Json& keys, int slot, const VertexAttachment& attachment, Animation& animation)
    {
        std::string what = animation.name + "/deform/" + attachment.name;
        if (!keys.IsArray())
            return Failed(what + " is not a list of keys");
        DeformTimeline timeline;
        timeline.slot = slot;
        // Borrowed from the skin, which belongs to the same SkeletonData as the animation.
        timeline.attachment = &attachment;
        if (!ReadTimes(keys, timeline.times, animation, what))
            return false;
        size_t length = attachment.DeformLength();
        for (const Json& key : keys.GetArray()) {
            // Starts at zero because a key stores only the run that changes. With a length of 8,
            // an offset of 2, the values 5, 6 and a scale of 1, the result is 0, 0, 5, 6, 0, 0, 0,
            // 0. A key without vertices is all zero.
            std::vector<float> offsets(length, 0.0f);
            if (const Json* vertices = Array(key, "vertices")) {
                int start = Int(key, "offset", 0);
                // The sign is tested before the cast, as a negative start would turn into a huge
                // size. The sum is then taken in size_t, so it can't overflow an int, and each
                // write below stays within offsets.
                if (start < 0 || static_cast<size_t>(start) + vertices->Size() > length)
                    return Failed(what + ": deform vertices run past the mesh");
                for (rapidjson::SizeType i = 0; i < vertices->Size(); ++i) {
                    if (!(*vertices)[i].IsNumber())
                        return Failed(what + ": deform vertices hold a non-number");
                    offsets[start + i] = (*vertices)[i].GetFloat() * scale_;
                }
            }
            timeline.offsets.push_back(std::move(offsets));
        }
        for (size_t k = 0; k < timeline.times.size(); ++k) {
            bool last = k + 1 == timeline.times.size();
            // One curve drives all the offsets of a key, so it runs from 0 to 1 as the share of
            // the next key rather than between actual values. That is also why no value scale is
            // passed.
            timeline.segments.push_back(last ? CurveSegment{}
                                             : Segment(keys[static_cast<rapidjson::SizeType>(k)], 0, timeline.times[k],
                                                       0.0f, timeline.times[k + 1], 1.0f));
        }
        animation.deforms.push_back(std::move(timeline));
        return true;
    }

    // Converts the moves of each key into a complete list in which order[place] is the slot drawn
    // there.
    bool ReadDrawOrder(const Json& keys, Animation& animation)
    {
        if (!keys.IsArray())
            return Failed(animation.name + "/drawOrder is not a list of keys");
        DrawOrderTimeline timeline;
        if (!ReadTimes(keys, timeline.times, animation, animation.name + "/drawOrder"))
            return false;
        int slotCount = static_cast<int>(data_->slots.size());
        for (const Json& key : keys.GetArray()) {
            // Stays empty when the key has no offsets. It is stored all the same, so that orders
            // keeps step with times.
            std::vector<int> order;
            if (const Json* offsets = Array(key, "offsets")) {
                // Moved slots go to index + offset; the rest keep their
                // relative order in the places left over.
                order.assign(slotCount, -1);
                // With 4 slots and slot 0 moved by 2, order[2] is 0 and this list collects 1, 2,
                // 3. Filling the free places from the back gives 1, 2, 0, 3.
                std::vector<int> unchanged;
                int original = 0;
                for (const Json& move : offsets->GetArray()) {
                    int slot = SlotIndex(String(move, "slot"));
                    // Widened: an offset near the int limit must not wrap.
                    const int64_t target = static_cast<int64_t>(slot) + Int(move, "offset", 0);
                    // The moves must come in rising slot order, as `original` only goes forward.
                    // An unknown slot is -1 and fails the same test, and so does a slot listed
                    // twice. The range is tested before order[target] is read; a place already
                    // taken is refused.
                    if (slot < original || target < 0 || target >= slotCount || order[target] != -1)
                        return Failed(animation.name + "/drawOrder: invalid slot offset");
                    // The slots passed over on the way to this one have no move, so they join the
                    // unchanged ones in their original order.
                    while (original != slot)
                        unchanged.push_back(original++);
                    order[target] = original++;
                }
                while (original < slotCount)
                    unchanged.push_back(original++);
                // Each slot is either placed or in `unchanged`, so there are as many free places
                // as entries and back() is never called on an empty list. Going backwards matches
                // taking entries from the end, which keeps their relative order.
                for (int i = slotCount - 1; i >= 0; --i)
                    if (order[i] == -1) {
                        order[i] = unchanged.back();
                        unchanged.pop_back();
                    }
            }
            timeline.orders.push_back(std::move(order));
        }
        animation.drawOrders.push_back(std::move(timeline));
        return true;
    }

    // Each key ends up complete: what it doesn't state is copied from the event's definition, so
    // playback needs no second lookup for defaults.
    bool ReadEventKeys(const Json& keys, Animation& animation)
    {
        if (!keys.IsArray())
            return Failed(animation.name + "/events is not a list of keys");
        // Used only for the order check and the duration; the time itself is stored again in each
        // EventKey below.
        std::vector<float> times;
        if (!ReadTimes(keys, times, animation, animation.name + "/events"))
            return false;
        for (const Json& key : keys.GetArray()) {
            // Points to an entry owned by data_. An event that was not defined in the file's
            // "events" section is refused.
            const EventData* event = data_->FindEvent(String(key, "name"));
            if (!event)
                return Failed(animation.name + ": event \"" + String(key, "name") + "\" not found");
            EventKey entry;
            entry.time = Float(key, "time", 0);
            entry.data = event;
            entry.intValue = Int(key, "int", event->intValue);
            entry.floatValue = Float(key, "float", event->floatValue);
            entry.stringValue = String(key, "string", event->stringValue);
            entry.volume = Float(key, "volume", event->volume);
            entry.balance = Float(key, "balance", event->balance);
            animation.events.push_back(std::move(entry));
        }
        return true;
    }

    // Fills one animation from its optional sections and adds it to the data only when all of them
    // were accepted.
    bool ReadAnimation(const std::string& name, const Json& entry)
    {
        auto animation = std::make_unique<Animation>();
        animation->name = name;
        if (!entry.IsObject())
            return Failed("animation \"" + name + "\" is not an object");
        // Bones, slots, deform and attachments are skipped when they are not objects, because
        // Object then returns null. The draw order and events below are fetched with Member, so a
        // value of the wrong type reaches their readers and fails.
        if (const Json* bones = Object(entry, "bones"); bones && !ReadBoneTimelines(*bones, *animation))
            return false;
        if (const Json* slots = Object(entry, "slots"); slots && !ReadSlotTimelines(*slots, *animation))
            return false;
        // The older flat layout, with the keys directly under the attachment. The newer one sits
        // under "attachments" and is read by the same function with nested set.
        if (const Json* deform = Object(entry, "deform"); deform && !ReadDeforms(*deform, false, *animation))
            return false;
        if (const Json* attachments = Object(entry, "attachments");
            attachments && !ReadDeforms(*attachments, true, *animation))
            return false;
        const Json* drawOrder = Member(entry, "drawOrder");
        // Both spellings of the key are in use; the first one wins when both are there.
        if (!drawOrder)
            drawOrder = Member(entry, "draworder");
        if (drawOrder && !ReadDrawOrder(*drawOrder, *animation))
            return false;
        if (const Json* events = Member(entry, "events"); events && !ReadEventKeys(*events, *animation))
            return false;
        data_->animations.push_back(std::move(animation));
        return true;
    }

    // May be null: attachments are then read without regions and none is reported missing.
    const Atlas* atlas_;
    float scale_;
    // A reference to the caller's string, which must outlive the Reader. It is how the reason for
    // a failure gets out, since the methods return only false or null.
    std::string& error_;
    std::string label_; // "skeleton" and the file, for trace lines
    std::vector<std::string> missingRegions_;
    // Set by Read from the file's version, before any section that depends on it.
    bool modern_ = false;
    std::unique_ptr<SkeletonData> data_;
    // Links waiting for ResolveLinkedMeshes. Each entry's mesh must still be owned by a skin,
    // which ReadSkin ensures when it replaces an attachment.
    std::vector<LinkedMesh> linked_;
};

} // namespace

// Returns null on failure, with the reason in error_ and in one trace line. The file name serves
// only as a label for messages.
std::unique_ptr<SkeletonData> SkeletonJson::ReadData(std::string_view json, const std::string& file)
{
    const std::string label = file.empty() ? "skeleton" : "skeleton \"" + file + "\"";
    // Drops the reason left by an earlier call, so that the string is empty after a successful
    // read.
    error_.clear();
    rapidjson::Document document;
    // Iterative, so deep nesting cannot overflow the stack while parsing.
    document.Parse<rapidjson::kParseIterativeFlag>(json.data(), json.size());
    // A document with a parse error must not be walked, so validation runs only in the other
    // branch. The Reader in turn relies on validation for numbers that fit a float.
    if (document.HasParseError()) {
        error_ = std::string("JSON error at offset ") + std::to_string(document.GetErrorOffset()) + ": " +
                 rapidjson::GetParseError_En(document.GetParseError());
    } else if (ValidateDocument(document, error_)) {
        // The result holds its own copies of all strings and numbers, so it may outlive the
        // document, which is freed when this function returns.
        if (auto data = Reader(atlas_, scale, error_, label).Read(document))
            return data;
    }
    // Reached by parse errors, failed validation and a refused skeleton alike, with error_ set by
    // whichever came first. The excerpt keeps long names from the file from flooding the trace.
    Trace::Print(Trace::MODERATE, "%s: invalid skeleton data: %s", label.c_str(), Trace::Excerpt(error_, 160).c_str());
    return nullptr;
}

// Differs from ReadData only in fetching the text first. A file that can't be read is traced here,
// while faults in its content are traced by ReadData, so each failure gives one line.
std::unique_ptr<SkeletonData> SkeletonJson::ReadFile(const std::string& path)
{
    std::optional<std::string> text = Hooks().readFile(path);
    if (!text) {
        error_ = "Unable to read skeleton file: " + path;
        Trace::Print(Trace::MODERATE, "%s", error_.c_str());
        return nullptr;
    }
    return ReadData(*text, path);
}

} // namespace Tovel::Skeletal
