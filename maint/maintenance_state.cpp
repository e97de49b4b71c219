/*
 * Turns two kinds of file failure into flags on the run, so that a step can go on, and leaves
 * others to the caller.
 */
#include "maint/maintenance_state.h"

#include "common/error_numbers.h"

namespace marvolen {

bool OnMaintenanceError(MaintenanceRun& run, const Status& failure) {
  if (failure.number() == kFileNotFound) {
    run.NotFoundFlag = 1;
    return true;
  }
  if (failure.number() == kPermissionDenied) {
    run.LockedFlag = 1;
    return true;
  }
  return false;
}

Status RemoveIfPresent(MaintenanceRun& run, const std::string& name) {
  Status removed = run.files.Remove(name);
  // A file that is already gone needs no deleting.
  if (!removed && !(removed.number() == kFileNotFound && OnMaintenanceError(run, removed))) {
    return removed;
  }
  // The handler sets this flag for a missing file; left set, it would mislead a later step that
  // tests it.
  run.NotFoundFlag = 0;
  return Status::Ok();
}

}  // namespace marvolen
