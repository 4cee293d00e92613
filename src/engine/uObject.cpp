#include "uObject.h"

namespace huetap {} // namespace huetap
