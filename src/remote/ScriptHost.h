#pragma once
// What the remote control needs of the program: the settings panel read and
// written in a script's words, runs started and heard of, and where the
// program's own windows are. The main window's side implements it
// (ui/ScriptWindow); remote/ knows nothing else of the windows.

#include "engine/RunWindow.h"
#include "platform/Desktop.h"
#include "search/uFunction.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace huetap {

class TMouseObj;

// The settings panel as a script reads and writes it; an unset key is one
// that a script left out, or a box whose text is no number.
struct PanelSettings {
    std::optional<QString> color; // the colour text as the box shows it
    std::optional<int32_t> similarity;
    std::optional<bool> partScreen;
    std::optional<ScreenRect> scope;
    std::optional<int> button;          // item of the list: 0 left, 1 right, 2 middle
    std::optional<int> action;          // 0 single, 1 double, 2 down, 3 up
    std::optional<bool> stopAfterCount; // else on command
    std::optional<int32_t> stopCount;   // clicks
    std::optional<int> startHotKey;     // 0 for F1 ... 11 for F12
    std::optional<int> stopHotKey;      // the same
    std::optional<bool> randomInterval; // else fixed
    std::optional<int32_t> intervalMs;  // the fixed interval
    std::optional<std::pair<int32_t, int32_t>> randomMs; // the random bounds, ms
};

class IScriptHost {
public:
    virtual ~IScriptHost() = default;

    // What the start and stop hotkeys do; the window to the front, with the
    // Wayland activation token of the program started again where it had
    // one (without, a Wayland desktop may keep the window behind).
    virtual void hotKeyStart() = 0;
    virtual void hotKeyStop() = 0;
    virtual void raise(const QString& activationToken) = 0;
    // The bus name scripts reach the program by (empty: none), for the words
    // that say how a run can be stopped.
    virtual void setBusName(const QString& name) = 0;

    virtual PanelSettings settings() const = 0;
    // Takes every key set in `changes`, or none: empty when taken, else why
    // not, beginning with the key's name.
    virtual QString applySettings(const PanelSettings& changes) = 0;
    // Why the panel cannot be written now (the pick-up or the scope overlay
    // is open); empty when it can.
    virtual QString busy() const = 0;
    // From a run's start to its end.
    virtual bool running() const = 0;
    // Starts a run of the job that `fill` writes: empty when it started,
    // else why not.
    virtual QString startJob(const std::function<void(TMouseObj&)>& fill) = 0;
    // The program's windows that show now, never searched.
    virtual SkipList ownWindows() const = 0;
    // Told of each run's start, counted clicks and end; empty to stop.
    virtual void setRunEvents(RunEvents events) = 0;
};

} // namespace huetap
