#include "audio/eventaudio/SoundFile.h"

namespace Tovel::EventAudio {

SoundFile::~SoundFile()
{
    if (file_)
        sf_close(file_);
}

bool SoundFile::Open(const std::string& path)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file)
        return false;
    // OpenAL takes mono and stereo; anything else is not a sound of ours.
    if (info.channels < 1 || info.channels > 2 || info.samplerate <= 0 || info.frames < 0) {
        sf_close(file);
        return false;
    }
    if (file_)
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

bool SoundFile::Rewind()
{
    return file_ && sf_seek(file_, 0, SEEK_SET) == 0;
}

} // namespace Tovel::EventAudio
