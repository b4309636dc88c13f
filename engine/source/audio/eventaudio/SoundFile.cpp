#include "audio/eventaudio/SoundFile.h"

#include <algorithm>

namespace Tovel::EventAudio {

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
    SF_INFO info{};
    return Adopt(sf_open(path.c_str(), SFM_READ, &info), info);
}

bool SoundFile::OpenMemory(std::span<const std::uint8_t> bytes)
{
    if (file_)
        sf_close(file_);
    file_ = nullptr;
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
    if (!ours || info.channels < 1 || info.channels > 2 || info.samplerate <= 0 ||
        info.samplerate > kMaxSampleRate || info.frames < 0) {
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
