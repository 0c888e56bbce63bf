/*
 * True once any copy cancels, or while dispatch work is finishing.
 */
#include "loading/LoadCancellation.h"

#include "kit/core/Dispatch.h"

bool LoadCancellation::isCancelled() const { return flag_->load() || dispatch::workIsFinishing(); }
