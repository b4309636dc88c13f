#pragma once

namespace Tovel::EventAudio {

// Every call of the layer reports one of these; 0 is success.
enum class Result : int {
    Ok = 0,
    ErrInvalidHandle,      // the object was released or never existed
    ErrInvalidParam,       // an argument is out of range or missing
    ErrNotInitialized,     // the system has not been initialised
    ErrAlreadyInitialized, // the system was initialised before
    ErrFileNotFound,       // a bank or sound file could not be opened
    ErrFileBad,            // a bank is truncated, corrupt or inconsistent
    ErrFileUnsupported,    // a bank of another format or version
    ErrSoundFileBad,       // a sound file a bank names cannot be decoded
    ErrBankAlreadyLoaded,  // the same bank file is loaded already
    ErrEventNotFound,      // no loaded bank holds an event of that path
    ErrVcaNotFound,        // no loaded bank holds a VCA of that path
    ErrParameterNotFound,  // the event has no parameter of that name or id
    ErrTruncated,          // the text did not fit the buffer given
    ErrOutput,             // the audio device failed
    ErrSoundFileTooLong,   // a sound to decode whole claims more frames than an effect may hold
    ErrPathOutsideAssets,  // a bank names a sound file outside the asset folders
};

// Our own one-line description of a result, for trace lines.
const char* ErrorString(Result result);

} // namespace Tovel::EventAudio
