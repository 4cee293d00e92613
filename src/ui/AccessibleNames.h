#pragma once
// What screen readers announce for the settings frame: a name for every
// control (also the colour swatch, the scope edges and the spinner arrows)
// and each numeric box tied to the label beside it (the label's buddy).

namespace huetap {

class TfrmDefine;

// Call once the spinners have their edit boxes.
void NameFrameControls(TfrmDefine& frame);

} // namespace huetap
