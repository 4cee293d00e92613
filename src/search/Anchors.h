#pragma once
// Internal: the anchors of a sub-image search, pixels of the image that every
// place where it shows must also show. The first is the image's rarest colour
// (by a histogram over the image), never a transparent pixel; the others are
// the next rarest colours unlike those taken, then, for images of few
// colours, other places far from those taken.

#include "search/BitmapData.h"
#include "search/ScanKernels.h"

namespace huetap::detail {

struct Anchor {
    int32_t i = -1; // column in the image
    int32_t j = -1; // row from the top
    uint32_t pixel = 0;
    bool valid() const { return i >= 0; }
};

struct Anchors {
    Anchor at[scan::kMaxProbes];
    int count = 0; // 0 when every pixel is transparent
};

// Whether two pixel values match: equal, or within `limits` when given.
bool Alike(uint32_t a, uint32_t b, const scan::Limits* limits);

// `limits` null for the exact search. An image without pixels, or with only
// transparent ones, has no anchor.
Anchors PickAnchors(const TBDBitmapData& img, const scan::Limits* limits);

// The anchors of a tolerant search, least likely to show by the image's own
// colours first: a pixel whose channels each lie within the limits of few of
// the image's (the channels of noise near its ends), and whose coarse colour
// the image holds little of (not a flat area). Each anchor is unlike the
// earlier ones and not beside them.
Anchors PickNearAnchors(const TBDBitmapData& img, const scan::Limits& limits);

// PickNearAnchors, kept for the thread from its last call: an image searched
// again (as on every tick of a run) keeps its anchors while each still holds
// its pixel and is not transparent, which is all the search needs of them.
Anchors NearAnchorsOf(const TBDBitmapData& img, const scan::Limits& limits);

} // namespace huetap::detail
