#pragma once

#include "kit/core/Bundle.h"
#include "loading/VolumeLoad.h"

// The sample volume as a load gives it: the bundle's phantom (`QXData::initWithBundle`,
// mapped rather than read), named "Sample volume", with its spacing along the patient's
// axes. Refused, naming the file, when it is missing or shorter than its sizes.
VolumeLoad loadSampleVolume(const kit::Bundle& bundle = kit::Bundle::mainBundle());
