/*
 * Maps each result code to a fixed English sentence through a single switch that returns string
 * literals, so the pointer stays valid for the whole run and the caller must not free it.
 */
#include "audio/eventaudio/Result.h"

namespace Tovel::EventAudio {

const char* ErrorString(Result result)
{
    // There is no default label, so a compiler that warns about unhandled enumerators can point at
    // a code added to Result without a text here.
    switch (result) {
    case Result::Ok: return "No errors.";
    case Result::ErrInvalidHandle: return "The handle does not name a live object (released, unloaded or never made).";
    case Result::ErrInvalidParam: return "An argument is missing or out of range.";
    case Result::ErrNotInitialized: return "The event-audio system has not been initialised.";
    case Result::ErrAlreadyInitialized: return "The event-audio system is initialised already.";
    case Result::ErrFileNotFound: return "A bank or sound file could not be opened.";
    case Result::ErrFileBad: return "The bank file is truncated, corrupt or inconsistent.";
    case Result::ErrFileUnsupported: return "The file is not a bank of a supported format version.";
    case Result::ErrSoundFileBad: return "A sound file named by the bank cannot be decoded.";
    case Result::ErrBankAlreadyLoaded: return "That bank is loaded already.";
    case Result::ErrEventNotFound: return "No loaded bank holds an event or snapshot of that path.";
    case Result::ErrVcaNotFound: return "No loaded bank holds a VCA of that path.";
    case Result::ErrParameterNotFound: return "The event has no parameter of that name or id.";
    case Result::ErrTruncated: return "The text was cut short to fit the buffer.";
    case Result::ErrOutput: return "The audio output device failed.";
    case Result::ErrSoundFileTooLong: return "A sound file to decode whole is longer than an effect may be.";
    case Result::ErrPathOutsideAssets: return "A bank names a sound file outside the asset folders.";
    }
    // Reached only by a value outside the enumerators, such as an integer cast to Result:
    // ErrPathOutsideAssets is 16, so 17 ends up here.
    return "Unknown result code.";
}

} // namespace Tovel::EventAudio
