/*
 * Turns the bytes of a bank file into a BankData, or returns an error and leaves the caller's data
 * as it was. ParseBank checks the header and checksum, then a Reader walks the payload once from
 * front to back: strings, VCAs, then events with their nested records. The fields carry no tags,
 * so the order of the reads is the file format and must not change by itself. A bad value or a
 * read past the end marks the Reader as failed, and ParseBank looks at that mark once at the end.
 */
#include "audio/eventaudio/BankFile.h"

#include "core/FileRead.h"

#include <cmath>
#include <cstring>

namespace Tovel::EventAudio {

namespace {

constexpr char kMagic[4] = {'T', 'V', 'B', 'K'};
// 4 bytes of magic, 2 of version, 2 of flags, 4 of payload size and 4 of checksum.
constexpr size_t kHeaderSize = 16;
constexpr std::uint16_t kFlagStrings = 1;
constexpr std::uint8_t kEventLoops = 1;

// Reads little-endian fields; once anything runs past the end, every later
// read fails too, so a parse can check once per record.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool Ok() const { return ok_; }
    bool AtEnd() const { return at_ == bytes_.size(); }
    size_t Remaining() const { return bytes_.size() - at_; }

    // The lowest byte comes first: 34 12 in hex reads as 0x1234. Take has already moved at_ past
    // the field, so the bytes are addressed backwards from it. The width must not exceed 4, the
    // size of the result.
    std::uint32_t U(size_t width)
    {
        if (!Take(width))
            return 0;
        std::uint32_t value = 0;
        for (size_t i = 0; i < width; ++i)
            value |= static_cast<std::uint32_t>(bytes_[at_ - width + i]) << (8 * i);
        return value;
    }
    std::uint8_t U8() { return static_cast<std::uint8_t>(U(1)); }
    std::uint16_t U16() { return static_cast<std::uint16_t>(U(2)); }
    std::uint32_t U32() { return U(4); }

    // Finite floats only: a NaN gain or time would poison every mix after it.
    float F32()
    {
        const std::uint32_t bits = U32();
        float value;
        // Copies the bits, since reading an integer through a float pointer would be undefined
        // behaviour.
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value))
            ok_ = false;
        return ok_ ? value : 0.0f;
    }
    float NonNegative()
    {
        const float value = F32();
        if (value < 0.0f)
            ok_ = false;
        return value;
    }

    // A 16-bit length comes before the characters and no null follows them, so a string holds at
    // most 65535 bytes.
    std::string Str()
    {
        const size_t length = U16();
        if (!Take(length))
            return {};
        return std::string(reinterpret_cast<const char*>(bytes_.data() + at_ - length), length);
    }

    Guid Id()
    {
        Guid guid;
        if (Take(guid.bytes.size()))
            std::memcpy(guid.bytes.data(), bytes_.data() + at_ - guid.bytes.size(), guid.bytes.size());
        return guid;
    }

    // A count of records of at least minSize bytes each that must still fit.
    size_t Count(size_t width, size_t minSize)
    {
        // Stops a damaged count before it is used to size a vector. With 180 bytes left and
        // records of at least 18, up to 10 are accepted; a count of a million fails and yields 0.
        // Dividing avoids the overflow that multiplying the count could cause.
        const size_t count = U(width);
        if (ok_ && count > Remaining() / minSize)
            ok_ = false;
        return ok_ ? count : 0;
    }

    void Fail() { ok_ = false; }

private:
    bool Take(size_t width)
    {
        // Comparing with what remains cannot overflow, as at_ never passes the end.
        if (!ok_ || width > Remaining()) {
            ok_ = false;
            return false;
        }
        at_ += width;
        return true;
    }

    std::span<const std::uint8_t> bytes_;
    size_t at_ = 0;
    bool ok_ = true;
};

std::vector<MarkerDef> ReadMarkers(Reader& in)
{
    // A marker takes at least 6 bytes: the 2-byte length of its name and a 4-byte time.
    std::vector<MarkerDef> markers(in.Count(2, 6));
    for (MarkerDef& marker : markers) {
        marker.name = in.Str();
        marker.time = in.NonNegative();
        if (marker.name.empty())
            in.Fail();
    }
    return markers;
}

TrackDef ReadTrack(Reader& in)
{
    TrackDef track;
    track.start = in.NonNegative();
    track.vca = in.Str();
    // The smallest choice is 9 bytes: a name length of 2, a gain of 4, the stream byte and a
    // marker count of 2. A track without choices is refused.
    track.choices.resize(in.Count(2, 9));
    if (track.choices.empty())
        in.Fail();
    for (SoundDef& sound : track.choices) {
        sound.file = in.Str();
        sound.gain = in.NonNegative();
        sound.stream = in.U8() != 0;
        sound.markers = ReadMarkers(in);
        if (sound.file.empty())
            in.Fail();
    }
    return track;
}

ParameterDef ReadParameter(Reader& in)
{
    ParameterDef parameter;
    parameter.name = in.Str();
    parameter.id = in.U32();
    parameter.minimum = in.F32();
    parameter.maximum = in.F32();
    parameter.defaultValue = in.F32();
    parameter.seekSpeed = in.NonNegative();
    const std::uint8_t target = in.U8();
    parameter.atMinimum = in.NonNegative();
    parameter.atMaximum = in.NonNegative();
    // The byte is compared with the last ParameterTarget, so that enum must keep LowpassGainHF at
    // its end. The range needs a width, so minimum 0 with maximum 0 is refused, and the default
    // must lie inside it.
    if (target > static_cast<std::uint8_t>(ParameterTarget::LowpassGainHF) || parameter.name.empty() ||
        !(parameter.minimum < parameter.maximum) || parameter.defaultValue < parameter.minimum ||
        parameter.defaultValue > parameter.maximum)
        in.Fail();
    parameter.target = static_cast<ParameterTarget>(target);
    return parameter;
}

EventDef ReadEvent(Reader& in)
{
    EventDef event;
    event.guid = in.Id();
    event.path = in.Str();
    const std::uint8_t kind = in.U8();
    const std::uint8_t flags = in.U8();
    event.vca = in.Str();
    event.volume = in.NonNegative();
    event.fadeIn = in.NonNegative();
    event.fadeOut = in.NonNegative();
    event.tracks.resize(in.Count(2, 8));
    for (TrackDef& track : event.tracks)
        track = ReadTrack(in);
    // 31 bytes is a parameter with an empty name: 2 for the length, 4 for the id, 16 for four
    // floats, 1 for the target and 8 for two more floats.
    event.parameters.resize(in.Count(2, 31));
    for (ParameterDef& parameter : event.parameters)
        parameter = ReadParameter(in);
    event.markers = ReadMarkers(in);
    event.snapshotTargets.resize(in.Count(2, 10));
    for (SnapshotTargetDef& target : event.snapshotTargets) {
        target.vca = in.Str();
        target.volume = in.NonNegative();
        target.lowpassGainHF = in.NonNegative();
    }
    // Kind 0 is an event and 1 a snapshot; a higher value fails the whole bank.
    if (kind > 1 || event.path.empty())
        in.Fail();
    event.snapshot = kind == 1;
    event.loop = (flags & kEventLoops) != 0;
    return event;
}

} // namespace

// The common reflected CRC-32, worked out bit by bit without a table.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::uint8_t byte : bytes) {
        crc ^= byte;
        // Subtracting the low bit from 0 gives a mask of all ones or all zeros, so the polynomial
        // is applied only when the bit shifted out was set.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

Result ParseBank(std::span<const std::uint8_t> bytes, BankData& out)
{
    // Too short for a header: with the right magic it counts as a damaged bank, otherwise as some
    // other kind of file.
    if (bytes.size() < kHeaderSize)
        return bytes.size() >= 4 && std::memcmp(bytes.data(), kMagic, 4) == 0 ? Result::ErrFileBad
                                                                              : Result::ErrFileUnsupported;
    if (std::memcmp(bytes.data(), kMagic, 4) != 0)
        return Result::ErrFileUnsupported;
    Reader header(bytes.first(kHeaderSize));
    header.U32(); // magic
    const std::uint16_t version = header.U16();
    const std::uint16_t flags = header.U16();
    const std::uint32_t payloadSize = header.U32();
    const std::uint32_t checksum = header.U32();
    // Checked before size and checksum, so a bank of another version is reported as unsupported
    // and not as damaged.
    if (version != kBankVersion)
        return Result::ErrFileUnsupported;
    const std::span<const std::uint8_t> payload = bytes.subspan(kHeaderSize);
    if (payload.size() != payloadSize || Crc32(payload) != checksum)
        return Result::ErrFileBad;

    Reader in(payload);
    // Filled apart from the caller's data and moved over only when everything has parsed.
    BankData bank;
    bank.stringsBank = (flags & kFlagStrings) != 0;
    bank.strings.resize(in.Count(4, 18));
    for (StringEntry& entry : bank.strings) {
        entry.guid = in.Id();
        entry.path = in.Str();
    }
    bank.vcas.resize(in.Count(4, 18));
    for (VcaDef& vca : bank.vcas) {
        vca.guid = in.Id();
        vca.path = in.Str();
        if (vca.path.empty())
            in.Fail();
    }
    bank.events.resize(in.Count(4, 40));
    for (EventDef& event : bank.events)
        event = ReadEvent(in);
    // Bytes left over mean that the records did not match the layout, even if each read succeeded.
    if (!in.Ok() || !in.AtEnd())
        return Result::ErrFileBad;
    out = std::move(bank);
    return Result::Ok;
}

// A file that cannot be read for whatever reason is reported as not found. An empty file is read,
// and ParseBank then calls it unsupported.
Result ReadBankFile(const std::string& path, BankData& out)
{
    const std::optional<std::string> bytes = ReadWholeFile(path);
    if (!bytes)
        return Result::ErrFileNotFound;
    return ParseBank(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()), out);
}

} // namespace Tovel::EventAudio
