#include "loading/LoadCancellation.h"

#include "kit/Dispatch.h"

bool LoadCancellation::isCancelled() const { return flag_->load() || dispatch::workIsFinishing(); }
