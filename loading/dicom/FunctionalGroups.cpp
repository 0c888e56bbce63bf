/*
 * Chooses the item that holds a frame's attributes for a given macro. The constructor keeps the
 * per-frame sequence only when it has items, and keeps the shared sequence's first item. item then
 * tries the frame's own item, then the shared one, then the data set.
 */
#include "loading/dicom/FunctionalGroups.h"

#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcsequen.h>

namespace {

DcmItem* macroItem(DcmItem* group, const DcmTagKey& macro) {
    DcmItem* item = nullptr;
    // A null group or a missing macro gives null, which sends item on to its next fallback.
    if (group && group->findAndGetSequenceItem(macro, item, 0).good())
        return item;
    return nullptr;
}

}  // namespace

FunctionalGroups::FunctionalGroups(DcmDataset& dataset) : _dataset(dataset) {
    DcmSequenceOfItems* perFrame = nullptr;
    if (dataset.findAndGetSequence(DCM_PerFrameFunctionalGroupsSequence, perFrame).good() && perFrame &&
        perFrame->card() > 0)
        _perFrame = perFrame;
    dataset.findAndGetSequenceItem(DCM_SharedFunctionalGroupsSequence, _shared, 0);
}

DcmItem& FunctionalGroups::item(unsigned long frame, const DcmTagKey& macro) const {
    // getItem answers null for an index past the sequence: a frame without its own item.
    if (DcmItem* own = macroItem(_perFrame ? _perFrame->getItem(frame) : nullptr, macro))
        return *own;
    if (DcmItem* shared = macroItem(_shared, macro))
        return *shared;
    return _dataset;
}
