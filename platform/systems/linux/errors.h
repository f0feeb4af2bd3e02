// Host error numbers in the numbering the program knows.
#pragma once

#include <cerrno>

#include "platform/platform.h"

// A host error number in the DOS numbering the program knows: the one that
// says what happened, general failure where none does.
inline int DosError(int error) {
  switch (error) {
    case ENOENT: return kErrorFileNotFound;
    case ENOTDIR: return kErrorPathNotFound;
    case EACCES: case EPERM: return kErrorAccessDenied;
    case EROFS: return kErrorWriteProtected;
    case EIO: return kErrorReadFault;
    case EBUSY: case ETXTBSY: case ENOLCK: return kErrorSharingViolation;
    default: return kErrorGeneralFailure;
  }
}
