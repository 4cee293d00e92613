#pragma once
// The window a job runner reports to in tests: records the captions it is
// given and the stops it is asked for, and behaves as the main window does on
// STOP: stops the job and puts back the idle caption.

#include "engine/BaseCtrl.h"
#include "engine/RunWindow.h"

#include <QStringList>

namespace huetap::test {

inline const QString kIdleCaption = QStringLiteral("Huetap 2.6.4");

class RecordingWindow : public IRunWindow {
public:
    void SetCaption(const QString& text) override { captions << text; }
    void btnStopClick() override {
        ++stops;
        if (ctrl)
            ctrl->Stop();
        SetCaption(kIdleCaption);
    }

    TBaseCtrl* ctrl = nullptr;
    QStringList captions;
    int stops = 0;
};

} // namespace huetap::test
