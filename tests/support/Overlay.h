#pragma once
// Finding the scope overlay that "Capture Scope" opened, from a test that
// runs while the overlay's own event loop runs.

namespace huetap {
class TfmCopy;
}

namespace huetap::test {

// The visible overlay; null when none is open.
TfmCopy* OpenOverlay();

} // namespace huetap::test
