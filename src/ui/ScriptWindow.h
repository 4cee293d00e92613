#pragma once
// The main window as scripts see it (the remote control's host): the
// settings panel read and written in a script's words, all or nothing, with
// the words that START uses for a box it would refuse.

#include "remote/ScriptHost.h"

#include <QPointer>

namespace huetap {

class TMForm;

class TScriptWindow : public IScriptHost {
public:
    explicit TScriptWindow(TMForm& form) : form_(&form) {}

    void hotKeyStart() override;
    void hotKeyStop() override;
    void raise(const QString& activationToken) override;
    void setBusName(const QString& name) override;
    PanelSettings settings() const override;
    QString applySettings(const PanelSettings& changes) override;
    QString busy() const override;
    bool running() const override;
    QString startJob(const std::function<void(TMouseObj&)>& fill) override;
    SkipList ownWindows() const override;
    void setRunEvents(RunEvents events) override;

private:
    QPointer<TMForm> form_;
};

} // namespace huetap
