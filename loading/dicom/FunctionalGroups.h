#pragma once

class DcmDataset;
class DcmItem;
class DcmSequenceOfItems;
class DcmTagKey;

// Where the attributes of one frame lie. An enhanced multi-frame file keeps them in functional
// group macros, each a sequence of one item: in the frame's item of the Per-frame Functional
// Groups Sequence when they vary by frame, else in the Shared Functional Groups Sequence.
// Single-frame and classic multi-frame files keep them in the data set itself. The data set
// must outlive this object.
class FunctionalGroups {
public:
    explicit FunctionalGroups(DcmDataset& dataset);

    // Whether the data set has per-frame functional groups.
    bool enhanced() const { return _perFrame != nullptr; }

    // The item of the macro (the Plane Position Sequence, say) for frame `frame` (from 0): the
    // per-frame group's, else the shared group's, else the data set itself.
    DcmItem& item(unsigned long frame, const DcmTagKey& macro) const;

private:
    DcmDataset& _dataset;
    DcmSequenceOfItems* _perFrame = nullptr;
    DcmItem* _shared = nullptr;
};
