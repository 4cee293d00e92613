#pragma once
// Time-of-day text as the user writes it: the locale's short or long time
// format, with seconds optional, or plain "H:mm" / "H:mm:ss".

#include <string>

namespace huetap {

// Milliseconds since midnight. Throws std::invalid_argument on other text,
// the empty text among it.
int ParseTimeOfDay(const std::string& text);

} // namespace huetap
