#pragma once
// The portal backend's diagnostics, off by default; for instance
// QT_LOGGING_RULES="huetap.portal.debug=true;huetap.pipewire.debug=true":
// huetap.portal the requests, answers, errors and pointer calls refused,
// huetap.pipewire the streams' states and the PipeWire core's errors.

#include <QLoggingCategory>

namespace huetap {

Q_DECLARE_LOGGING_CATEGORY(lcPortal)
Q_DECLARE_LOGGING_CATEGORY(lcPipeWire)

} // namespace huetap
