#pragma once
// The error numbering shared by both programs. platform/files maps every failed system call to
// one of these; nothing else looks at errno.
#include <string_view>

namespace marvolen {

inline constexpr int kMaxGamesNotNumber = 13;  // the classic "type mismatch": line 6 of the
                                               // configuration is not a whole number
inline constexpr int kFileNotFound = 53;
inline constexpr int kBadFileMode = 54;
inline constexpr int kDeviceIoError = 57;
inline constexpr int kFileAlreadyExists = 58;  // a rename that would overwrite a file
inline constexpr int kDiskFull = 61;
inline constexpr int kInputPastEnd = 62;
inline constexpr int kBadRecordNumber = 63;
inline constexpr int kBadFileName = 64;
inline constexpr int kPermissionDenied = 70;  // also: a lock held by another program
inline constexpr int kPathFileAccess = 75;
inline constexpr int kPathNotFound = 76;
// Not a number of the classic numbering: a file whose bytes are not a valid record. Commands that
// meet it say so to the caller and log it; it never reaches the error report.
inline constexpr int kDamagedFile = 1000;

// The door's report text for an error number ("Unknown error." for any number it does not know).
std::string_view ErrorMessage(int number);

}  // namespace marvolen
