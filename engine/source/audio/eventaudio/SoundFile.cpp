#include "audio/eventaudio/SoundFile.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <functional>

namespace Tovel::EventAudio {

namespace {

// Reads `out.size()` bytes at `offset`; false past the end.
using ByteSource = std::function<bool(std::uint64_t offset, std::span<std::uint8_t> out)>;

std::uint32_t LittleEndian32(const std::uint8_t* bytes)
{
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

bool IsChunkName(const std::uint8_t* name)
{
    return std::all_of(name, name + 4, [](std::uint8_t c) { return c >= 0x20 && c <= 0x7e; });
}

// Whether the chunks from `at` to `end` are named in text and each fit
// inside it. A "LIST" chunk must be an "INFO" or "adtl" list, whose own
// chunks are checked the same way.
bool ChunksFit(const ByteSource& read, std::uint64_t at, std::uint64_t end, bool nested)
{
    constexpr int kMaxChunks = 4096;
    for (int count = 0; at + 8 <= end; ++count) {
        std::array<std::uint8_t, 12> chunk{};
        if (count == kMaxChunks || !read(at, std::span(chunk).first(8)) || !IsChunkName(chunk.data()))
            return false;
        const std::uint64_t length = LittleEndian32(&chunk[4]);
        if (length > end - at - 8)
            return false;
        if (std::memcmp(chunk.data(), "LIST", 4) == 0) {
            if (nested || length < 4 || !read(at + 8, std::span(chunk).subspan(8, 4)) ||
                (std::memcmp(&chunk[8], "INFO", 4) != 0 && std::memcmp(&chunk[8], "adtl", 4) != 0) ||
                !ChunksFit(read, at + 12, at + 8 + length, true))
                return false;
        }
        at += 8 + length + (length & 1); // chunks are padded to even sizes
    }
    return true;
}

// libsndfile loses a vorbis_info whenever an OGG stream ends or breaks before
// its three Vorbis header packets: those are checked here first, with
// libvorbis itself.
bool VorbisHeadersComplete(const ByteSource& read, std::uint64_t size)
{
    // Our headers take a few kilobytes; a stream whose headers do not fit in
    // this much is not a sound of ours.
    constexpr std::uint64_t kHeaderBytes = 256 * 1024;
    std::vector<std::uint8_t> head(static_cast<size_t>(std::min(size, kHeaderBytes)));
    if (!read(0, head))
        return false;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(head.size()));
    std::copy(head.begin(), head.end(), buffer);
    ogg_sync_wrote(&sync, static_cast<long>(head.size()));
    ogg_stream_state stream;
    bool streamOpen = false;
    vorbis_info info;
    vorbis_comment comment;
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
    int headers = 0;
    bool broken = false;
    ogg_page page;
    for (int result; headers < 3 && !broken && (result = ogg_sync_pageout(&sync, &page)) != 0;) {
        if (result < 0)
            continue; // bytes skipped up to the next page
        if (!streamOpen) {
            ogg_stream_init(&stream, ogg_page_serialno(&page));
            streamOpen = true;
        }
        if (ogg_stream_pagein(&stream, &page) < 0)
            continue; // a page of another stream
        ogg_packet packet;
        while (headers < 3 && ogg_stream_packetout(&stream, &packet) == 1) {
            if (vorbis_synthesis_headerin(&info, &comment, &packet) < 0) {
                broken = true;
                break;
            }
            ++headers;
        }
    }
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    if (streamOpen)
        ogg_stream_clear(&stream);
    ogg_sync_clear(&sync);
    return headers == 3;
}

// Only RIFF WAVE and OGG Vorbis files reach libsndfile, and only once these
// checks pass: it can loop without end over a RIFF file whose chunk sizes run
// past the end of the file or of their LIST, or whose lists hold chunks it
// does not expect.
bool SafeForLibsndfile(const ByteSource& read, std::uint64_t size)
{
    std::array<std::uint8_t, 12> header{};
    if (!read(0, header))
        return false;
    if (std::memcmp(header.data(), "OggS", 4) == 0)
        return VorbisHeadersComplete(read, size);
    return std::memcmp(header.data(), "RIFF", 4) == 0 && std::memcmp(&header[8], "WAVE", 4) == 0 &&
           ChunksFit(read, 12, size, false);
}

} // namespace

SF_VIRTUAL_IO SoundFile::memoryIo_ = {
    [](void* data) -> sf_count_t { return static_cast<sf_count_t>(static_cast<Memory*>(data)->bytes.size()); },
    [](sf_count_t offset, int whence, void* data) -> sf_count_t {
        auto& memory = *static_cast<Memory*>(data);
        const sf_count_t size = static_cast<sf_count_t>(memory.bytes.size());
        const sf_count_t base = whence == SEEK_CUR ? memory.at : whence == SEEK_END ? size : 0;
        // Offsets come from the file's own fields; keep the sum in range.
        if ((offset > 0 && offset > size - base) || (offset < 0 && offset < -base))
            return -1;
        memory.at = base + offset;
        return memory.at;
    },
    [](void* out, sf_count_t count, void* data) -> sf_count_t {
        auto& memory = *static_cast<Memory*>(data);
        const sf_count_t left = static_cast<sf_count_t>(memory.bytes.size()) - memory.at;
        const sf_count_t taken = std::clamp<sf_count_t>(count, 0, left);
        std::copy_n(memory.bytes.data() + memory.at, taken, static_cast<std::uint8_t*>(out));
        memory.at += taken;
        return taken;
    },
    [](const void*, sf_count_t, void*) -> sf_count_t { return 0; },
    [](void* data) -> sf_count_t { return static_cast<Memory*>(data)->at; },
};

SoundFile::~SoundFile()
{
    if (file_)
        sf_close(file_);
}

bool SoundFile::Open(const std::string& path)
{
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        return false;
    const std::uint64_t size = static_cast<std::uint64_t>(file.tellg());
    const ByteSource read = [&file, size](std::uint64_t offset, std::span<std::uint8_t> out) {
        if (offset > size || out.size() > size - offset)
            return false;
        file.seekg(static_cast<std::streamoff>(offset));
        return static_cast<bool>(
            file.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size())));
    };
    if (!SafeForLibsndfile(read, size))
        return false;
    SF_INFO info{};
    return Adopt(sf_open(path.c_str(), SFM_READ, &info), info);
}

bool SoundFile::OpenMemory(std::span<const std::uint8_t> bytes)
{
    if (file_)
        sf_close(file_);
    file_ = nullptr;
    const ByteSource read = [bytes](std::uint64_t offset, std::span<std::uint8_t> out) {
        if (offset > bytes.size() || out.size() > bytes.size() - offset)
            return false;
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
        return true;
    };
    if (!SafeForLibsndfile(read, bytes.size()))
        return false;
    memory_ = {bytes, 0};
    SF_INFO info{};
    return Adopt(sf_open_virtual(&memoryIo_, SFM_READ, &info, &memory_), info);
}

bool SoundFile::Adopt(SNDFILE* file, const SF_INFO& info)
{
    if (!file)
        return false;
    // OpenAL takes mono and stereo, and the banks ship WAV and OGG Vorbis;
    // libsndfile's other formats are not sounds of ours.
    const int type = info.format & SF_FORMAT_TYPEMASK;
    const bool ours = type == SF_FORMAT_WAV || type == SF_FORMAT_WAVEX || type == SF_FORMAT_OGG;
    if (!ours || info.channels < 1 || info.channels > 2 || info.samplerate <= 0 || info.samplerate > kMaxSampleRate ||
        info.frames < 0) {
        sf_close(file);
        return false;
    }
    if (file_ && file_ != file)
        sf_close(file_);
    file_ = file;
    info_ = info;
    return true;
}

double SoundFile::Seconds() const
{
    return info_.samplerate > 0 ? static_cast<double>(info_.frames) / info_.samplerate : 0.0;
}

size_t SoundFile::Read(std::vector<std::int16_t>& out, size_t frames)
{
    out.resize(frames * static_cast<size_t>(info_.channels));
    const sf_count_t got = file_ ? sf_readf_short(file_, out.data(), static_cast<sf_count_t>(frames)) : 0;
    const size_t read = got > 0 ? static_cast<size_t>(got) : 0;
    out.resize(read * static_cast<size_t>(info_.channels));
    return read;
}

Result SoundFile::ReadWhole(std::vector<std::int16_t>& out)
{
    out.clear();
    if (!file_)
        return Result::ErrSoundFileBad;
    if (!FitsWhole())
        return Result::ErrSoundFileTooLong;
    Read(out, Frames());
    return Result::Ok;
}

bool SoundFile::Rewind()
{
    return file_ && sf_seek(file_, 0, SEEK_SET) == 0;
}

} // namespace Tovel::EventAudio
