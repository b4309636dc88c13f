#include "Readers.h"

#include "audio/StudioSystem.h"
#include "audio/eventaudio/BankFile.h"
#include "audio/eventaudio/SoundFile.h"
#include "graphics/ImageFile.h"
#include "graphics/skeleton/Animation.h"
#include "graphics/skeleton/AnimationState.h"
#include "graphics/skeleton/Atlas.h"
#include "graphics/skeleton/Attachments.h"
#include "graphics/skeleton/RuntimeHooks.h"
#include "graphics/skeleton/Skeleton.h"
#include "graphics/skeleton/SkeletonClipping.h"
#include "graphics/skeleton/SkeletonData.h"
#include "graphics/skeleton/SkeletonJson.h"
#include "behaviors/BehaviorSystem.h"
#include "core/Settings.h"
#include "entities/EntityManager.h"
#include "factory/EntityFactory.h"
#include "core/ContainedPath.h"
#include "levels/Map.h"
#include "particles/ParticleSystem.h"
#include "physics/CollisionManager.h"
#include "physics/PhysicsManager.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Tovel::Fuzz {

namespace {

using namespace EventAudio;

std::string_view Text(std::span<const uint8_t> bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A refused audio file is reported the way the studio system reports it.
bool Reported(Result result)
{
    return StudioSystem::ErrorCheck(result, "Tovel::Fuzz::Reader", 0);
}

// The runtime's own hooks while an atlas is parsed: page images are the
// image target's business, and a window open in the test suite would try
// to load them by the bare names the input gives.
class PlainHooks {
public:
    PlainHooks() : saved_(Skeletal::Hooks())
    {
        Skeletal::Hooks().createTexture = [](Skeletal::AtlasPage&, const std::string&) {};
        Skeletal::Hooks().disposeTexture = [](Skeletal::AtlasPage&) {};
    }
    ~PlainHooks() { Skeletal::Hooks() = saved_; }
    PlainHooks(const PlainHooks&) = delete;
    PlainHooks& operator=(const PlainHooks&) = delete;

private:
    Skeletal::RuntimeHooks saved_;
};

// Every attachment's world vertices and clipped triangles, as the drawable
// builds them.
void BuildVertices(const Skeletal::Skeleton& skeleton)
{
    static constexpr uint16_t quad[] = {0, 1, 2, 0, 2, 3};
    Skeletal::SkeletonClipping clipper;
    std::vector<float> world;
    std::vector<Skeletal::ClippedVertex> clipped;
    for (const Skeletal::Slot* slot : skeleton.drawOrder) {
        const Skeletal::Attachment* attachment = slot->attachment;
        if (attachment && attachment->kind == Skeletal::AttachmentKind::Region) {
            const auto& region = static_cast<const Skeletal::RegionAttachment&>(*attachment);
            float corners[8];
            region.ComputeWorldVertices(*slot->bone, corners);
            if (clipper.Active())
                clipper.Clip(corners, region.uvs, quad, clipped);
        } else if (attachment && attachment->kind == Skeletal::AttachmentKind::Mesh) {
            const auto& mesh = static_cast<const Skeletal::MeshAttachment&>(*attachment);
            world.resize(static_cast<size_t>(mesh.worldVerticesLength));
            mesh.ComputeWorldVertices(skeleton, *slot, world.data());
            if (clipper.Active())
                clipper.Clip(world, mesh.uvs, mesh.triangles, clipped);
        } else if (attachment && attachment->kind == Skeletal::AttachmentKind::Clipping) {
            clipper.Begin(skeleton, *slot, static_cast<const Skeletal::ClippingAttachment&>(*attachment));
        }
        clipper.EndAfter(*slot);
    }
}

// Reads the skeleton, then poses every animation on its own and mixed into
// the next, so the data is also used the way the runtime uses it.
bool ReadSkeletonWith(const Skeletal::Atlas* atlas, std::string_view json)
{
    Skeletal::SkeletonJson reader(atlas);
    const std::unique_ptr<Skeletal::SkeletonData> data = reader.ReadData(json);
    if (!data)
        return false;
    Skeletal::Skeleton skeleton(*data);
    for (const auto& skin : data->skins)
        skeleton.SetSkin(skin.get());
    skeleton.UpdateWorldTransform();
    BuildVertices(skeleton);

    Skeletal::AnimationStateData mixes(*data);
    Skeletal::AnimationState state(mixes);
    for (const auto& animation : data->animations) {
        for (float fraction : {0.0f, 0.5f, 1.0f}) {
            animation->Pose(skeleton, animation->duration * fraction, true);
            skeleton.UpdateWorldTransform();
            BuildVertices(skeleton);
        }
        state.SetAnimation(0, animation.get(), true);
        for (int step = 0; step < 3; ++step) {
            state.Update(0.1f);
            state.Apply(skeleton);
            skeleton.UpdateWorldTransform();
            BuildVertices(skeleton);
        }
    }
    return true;
}

bool ReadSkeleton(std::span<const uint8_t> bytes)
{
    return ReadSkeletonWith(nullptr, Text(bytes));
}

// An atlas, a NUL byte, then the skeleton that finds its regions in it: the
// drawn geometry then depends on the atlas's numbers too.
bool ReadSkeletonWithAtlas(std::span<const uint8_t> bytes)
{
    const PlainHooks hooks;
    const std::string_view text = Text(bytes);
    const size_t split = std::min(text.find('\0'), text.size());
    const std::unique_ptr<Skeletal::Atlas> atlas = Skeletal::Atlas::Parse(text.substr(0, split), "");
    return atlas && ReadSkeletonWith(atlas.get(), text.substr(std::min(split + 1, text.size())));
}

bool ReadAtlas(std::span<const uint8_t> bytes)
{
    const PlainHooks hooks;
    return Skeletal::Atlas::Parse(Text(bytes), "") != nullptr;
}

// The bank as the loader takes it: decoded, then every sound path placed
// inside the asset tree.
bool ReadBank(std::span<const uint8_t> bytes)
{
    BankData bank;
    if (!Reported(ParseBank(bytes, bank)))
        return false;
    for (const EventDef& event : bank.events)
        for (const TrackDef& track : event.tracks)
            for (const SoundDef& sound : track.choices)
                if (!JoinInside("Assets/Audio/Desktop", sound.file, "Assets"))
                    return Reported(Result::ErrPathOutsideAssets);
    return true;
}

// Mutated payloads almost never keep their checksum, which would stop every
// input at the header: this one rewrites the size and checksum first, as a
// crafted file would carry them, so the payload parser is reached.
bool ReadBankPayload(std::span<const uint8_t> bytes)
{
    constexpr size_t header = 16;
    std::vector<uint8_t> fixed(bytes.begin(), bytes.end());
    if (fixed.size() >= header) {
        const std::span<const uint8_t> payload = std::span(fixed).subspan(header);
        const uint32_t size = static_cast<uint32_t>(payload.size());
        const uint32_t checksum = Crc32(payload);
        for (size_t i = 0; i < 4; ++i) {
            fixed[8 + i] = static_cast<uint8_t>(size >> (8 * i));
            fixed[12 + i] = static_cast<uint8_t>(checksum >> (8 * i));
        }
    }
    return ReadBank(fixed);
}

bool ReadGuidList(std::span<const uint8_t> bytes)
{
    bool accepted = true;
    for (const std::string& name : StudioSystem::ParseGuidList(Text(bytes)))
        if (name.starts_with("bank:") && StudioSystem::BankFileOf(name).empty())
            accepted = false;
    return accepted;
}

// Opened and decoded whole, as a bank's effects are, then read again in
// the streaming chunks music uses.
bool ReadSound(std::span<const uint8_t> bytes)
{
    SoundFile file;
    if (!file.OpenMemory(bytes))
        return Reported(Result::ErrSoundFileBad);
    std::vector<std::int16_t> pcm;
    if (!Reported(file.ReadWhole(pcm)))
        return false;
    if (file.Rewind())
        while (file.Read(pcm, 4096) > 0) {
        }
    return true;
}

bool ReadImage(std::span<const uint8_t> bytes)
{
    const ImageFile image = ImageFile::Decode(bytes, "fuzz input");
    // Icons and cursors take the pixels on as top-down RGBA.
    return image && image.TopDownRgba() != nullptr;
}

namespace fs = std::filesystem;

// A folder of this process's own holding a copy of the level tests' data, so
// that the tile sets, templates and images a map names resolve as they do
// there; removed at exit.
const fs::path& Scratch()
{
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "tovel-fuzz-XXXXXX").string();
        fs::path made = mkdtemp(pattern.data()) ? fs::path(pattern) : fs::temp_directory_path() / "tovel-fuzz";
        std::error_code error;
        fs::copy(fs::path(TOVEL_TEST_DATA) / "levels", made,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(Scratch(), ignored);
        });
        return made;
    }();
    return folder;
}

std::string WriteScratch(const std::string& name, std::span<const uint8_t> bytes)
{
    const fs::path path = Scratch() / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

// What leaving the level does to everything its readers made.
void UnloadScene()
{
    EntityFactory::Get().ReleaseStrays();
    BehaviorSystem::Get().ClearRegistry(nullptr);
    CollisionManager::Get().Unload(nullptr);
    PhysicsManager::Get().Unload(nullptr);
    ParticleSystem::Get().OnSceneUnload(nullptr);
    EntityManager::Get().Unload(nullptr);
}

// The whole map as the level scene builds it: tile sets (embedded or
// external), layers, tile colliders and the templated objects the factory's
// readers make.
bool ReadTiledMap(std::span<const uint8_t> bytes)
{
    const std::string path = WriteScratch("fuzz_map.json", bytes);
    EntityFactory::Get().SetDataFolder((Scratch() / "templates").string());
    bool accepted;
    {
        const tld::Map map(path, 13.0f, EntityFactory::Get());
        accepted = map.Width() > 0 && map.Height() > 0;
    }
    UnloadScene();
    return accepted;
}

// The first byte picks the kind; the rest is the archetype file the reader
// of that kind is given.
template <typename Pick>
bool ReadByKind(std::span<const uint8_t> bytes, size_t kinds, const char* folder, Pick&& read)
{
    if (bytes.empty() || kinds == 0)
        return false;
    const size_t kind = bytes[0] % kinds;
    fs::create_directories(Scratch() / folder);
    EntityFactory::Get().SetDataFolder((Scratch() / folder).string());
    const bool accepted = read(kind, bytes.subspan(1));
    UnloadScene();
    return accepted;
}

bool ReadArchetype(std::span<const uint8_t> bytes)
{
    const auto& kinds = EntityFactory::ReaderKinds();
    return ReadByKind(bytes, kinds.size(), "archetypes", [&](size_t kind, std::span<const uint8_t> file) {
        const std::string name = std::string(kinds[kind]) + ".json";
        WriteScratch("archetypes/" + name, file);
        return EntityFactory::FindReader(kinds[kind])(EntityFactory::Get(), name) != nullptr;
    });
}

bool ReadWidget(std::span<const uint8_t> bytes)
{
    static constexpr const char* names[] = {"Button.json", "TextBox.json", "Slider.json", "Icon.json"};
    return ReadByKind(bytes, std::size(names), "widgets", [&](size_t kind, std::span<const uint8_t> file) {
        WriteScratch(std::string("widgets/") + names[kind], file);
        return EntityFactory::WidgetReaderFor(names[kind])(names[kind]) != nullptr;
    });
}

// The settings file as a start of the game reads it, then one change written
// back with every member it kept.
bool ReadSettings(std::span<const uint8_t> bytes)
{
    WriteScratch("settings/settings.json", bytes);
    Settings settings;
    settings.Open(Scratch() / "settings");
    const bool accepted = settings.ReadCleanly();
    settings.SetFullscreen(!settings.Current().fullscreen);
    return accepted;
}

constexpr std::array kReaders = {
    Reader{"skeleton_json", &ReadSkeleton},
    Reader{"skeleton_with_atlas", &ReadSkeletonWithAtlas},
    Reader{"atlas", &ReadAtlas},
    Reader{"bank", &ReadBank},
    Reader{"bank_payload", &ReadBankPayload},
    Reader{"guid_list", &ReadGuidList, true},
    Reader{"sound_file", &ReadSound},
    Reader{"image", &ReadImage},
    Reader{"tiled_map", &ReadTiledMap, true},
    Reader{"archetype", &ReadArchetype, true},
    Reader{"widget", &ReadWidget, true},
    Reader{"settings", &ReadSettings},
};

} // namespace

std::span<const Reader> Readers()
{
    return kReaders;
}

const Reader* FindReader(std::string_view name)
{
    for (const Reader& reader : kReaders)
        if (name == reader.name)
            return &reader;
    return nullptr;
}

} // namespace Tovel::Fuzz
