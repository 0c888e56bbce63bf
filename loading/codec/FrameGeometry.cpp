/*
 * Reads frame sizes from a dataset and finds the item that holds the pixel data, for the frame
 * decoders.
 */
#include "loading/codec/FrameGeometry.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcerror.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcstack.h>

std::uint64_t frameBytes(const FrameGeometry& g) {
    const bool samples = g.samplesPerPixel == 1 || g.samplesPerPixel == 3;
    const bool bits = g.bitsAllocated == 8 || g.bitsAllocated == 16;
    // Only 1 or 3 samples and 8 or 16 bits are sized; anything else gives 0, as do zero rows or
    // columns, while 512 x 512 x 1 x 16 bits gives 524288.
    if (!samples || !bits)
        return 0;
    return std::uint64_t{g.rows} * g.columns * g.samplesPerPixel * (g.bitsAllocated / 8);
}

OFCondition readEncapsulatedImage(DcmItem& dataset, EncapsulatedImage& out) {
    Uint16 rows = 0, columns = 0;
    if (dataset.findAndGetUint16(DCM_Rows, rows).bad() || dataset.findAndGetUint16(DCM_Columns, columns).bad() ||
        dataset.findAndGetUint16(DCM_SamplesPerPixel, out.geometry.samplesPerPixel).bad() ||
        dataset.findAndGetUint16(DCM_BitsAllocated, out.geometry.bitsAllocated).bad())
        return EC_MissingAttribute;
    out.geometry.rows = rows;
    out.geometry.columns = columns;
    Sint32 frames = 1;
    // A missing or non-positive NumberOfFrames counts as one frame.
    if (dataset.findAndGetSint32(DCM_NumberOfFrames, frames).bad() || frames < 1)
        frames = 1;
    out.numberOfFrames = static_cast<Uint32>(frames);
    // A zero frame size marks an unsupported layout, so it is refused here.
    return frameBytes(out.geometry) == 0 ? EC_CannotChangeRepresentation : EC_Normal;
}

DcmItem* pixelDataParent(const DcmStack& objStack) {
    // Works on a copy so the caller's stack keeps its top.
    DcmStack stack(objStack);
    stack.pop();  // the pixel data element
    DcmObject* parent = stack.top();
    if (!parent || (parent->ident() != EVR_dataset && parent->ident() != EVR_item))
        return nullptr;
    return static_cast<DcmItem*>(parent);
}
