#pragma once
// Opening the portal desktop, for the chooser.

#include "platform/Desktop.h"

#include <memory>
#include <string>

namespace huetap {

// Whether the session bus has a desktop portal with remote desktop (with a
// pointer) and screen casts of monitors; why not in `why`. Asks with a
// bounded wait, before any Qt application exists.
bool portalOffered(std::string& why);

// The portal desktop; it asks for its session when openSession() is called,
// once the application's event loop runs.
std::unique_ptr<Desktop> openPortalDesktop(std::string& error);

} // namespace huetap
