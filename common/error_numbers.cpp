/*
 * Maps error numbers to fixed report texts. kFileNotFound, kFileAlreadyExists and kDamagedFile
 * have no case of their own and get the default text. The views point at string literals, so they
 * stay valid for the whole run.
 */
#include "common/error_numbers.h"

namespace marvolen {

std::string_view ErrorMessage(int number) {
  switch (number) {
    case kMaxGamesNotNumber: return "MaxGames in the configuration is not a whole number.";
    case kDeviceIoError: return "Comm Port I/O Error.";
    case kBadRecordNumber: return "Bad record number.";
    case kPermissionDenied: return "Permission denied.";
    case kBadFileMode: return "Bad file mode or file not open.";
    case kDiskFull: return "Disk is full!";
    case kInputPastEnd: return "Input past end of file.";
    case kBadFileName: return "Bad file name specified.";
    case kPathFileAccess: return "Path/File access error.";
    case kPathNotFound: return "Path not found.";
    default: return "Unknown error.";
  }
}

}  // namespace marvolen
