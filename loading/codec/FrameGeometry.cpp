#include "loading/codec/FrameGeometry.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcerror.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcstack.h>
#include <dcmtk/dcmdata/dcvrpobw.h>

#include <limits>

std::uint64_t frameBytes(const FrameGeometry& g) {
    const bool samples = g.samplesPerPixel == 1 || g.samplesPerPixel == 3;
    const bool bits = g.bitsAllocated == 8 || g.bitsAllocated == 16;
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
    if (dataset.findAndGetSint32(DCM_NumberOfFrames, frames).bad() || frames < 1)
        frames = 1;
    out.numberOfFrames = static_cast<Uint32>(frames);
    return frameBytes(out.geometry) == 0 ? EC_CannotChangeRepresentation : EC_Normal;
}

DcmItem* pixelDataParent(const DcmStack& objStack) {
    DcmStack stack(objStack);
    stack.pop();  // the pixel data element
    DcmObject* parent = stack.top();
    if (!parent || (parent->ident() != EVR_dataset && parent->ident() != EVR_item))
        return nullptr;
    return static_cast<DcmItem*>(parent);
}

OFCondition createUncompressedFrames(DcmPolymorphOBOW& pixels, const EncapsulatedImage& image, Uint8*& out) {
    const std::uint64_t total = frameBytes(image.geometry) * image.numberOfFrames;
    if (total > std::numeric_limits<Uint32>::max() - 1)
        return EC_CannotChangeRepresentation;
    if (image.geometry.bitsAllocated != 16)
        return pixels.createUint8Array(static_cast<Uint32>(total), out);
    Uint16* words = nullptr;
    const OFCondition status = pixels.createUint16Array(static_cast<Uint32>(total / 2), words);
    out = reinterpret_cast<Uint8*>(words);
    return status;
}
