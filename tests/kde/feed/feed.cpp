// For tests only: a KWin 5.27 effect that lets a headless `kwin_wayland
// --virtual` send its screen casts' frames, loaded into the test's own KWin
// through QT_PLUGIN_PATH and into no other.
//
// KWin's screen-cast plugin records an output's frame when the output
// signals `outputChange(damage)`. Only the backends that present to a DRM
// device signal it; the virtual one paints every frame and never does, so
// its streams carry the pointer's metadata and no picture.
//
// Here, once the whole scene of an output is painted (the effect runs first
// in the chain, so everything else has drawn by the time its call returns,
// and the output's framebuffer is still the bound one), the output signals
// `outputChange` with all of itself as damage. From there on it is KWin's
// own code that copies the bound framebuffer into the PipeWire buffer, and
// the portal's and PipeWire's that deliver it.
//
// Frames are spaced by at least the gap (HUETAP_FEED_GAP_MS, default 90 ms):
// a frame that comes sooner than a stream's maxFramerate allows is put off
// by the plugin to a timer of its own, which would read the framebuffer
// outside painting, where none is bound. A paint that had to be skipped asks
// for another once the gap is over, so the last picture always goes out.
//
// KWin's Output class is not among kwin-dev's headers. Two exported symbols
// of libkwin (the workspace and its outputAt()) find the output of a screen;
// where either is missing, the effect says so once and sends nothing.
#include <kwineffects.h>

#include <QElapsedTimer>
#include <QHash>
#include <QMetaObject>
#include <QPointF>
#include <QPointer>
#include <QRegion>
#include <QTimer>

#include <dlfcn.h>

namespace {

// KWin::Workspace::_self and KWin::Workspace::outputAt(const QPointF&) const.
constexpr char kWorkspace[] = "_ZN4KWin9Workspace5_selfE";
constexpr char kOutputAt[] = "_ZNK4KWin9Workspace8outputAtERK7QPointF";
using OutputAt = QObject* (*)(const void* workspace, const QPointF& point);

int gapFromEnvironment() {
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("HUETAP_FEED_GAP_MS", &ok);
    return ok && ms > 0 ? ms : 90;
}

} // namespace

class ScreenCastFeed : public KWin::Effect {
    Q_OBJECT
public:
    ScreenCastFeed()
        : m_workspace(static_cast<void**>(dlsym(RTLD_DEFAULT, kWorkspace))),
          m_outputAt(reinterpret_cast<OutputAt>(dlsym(RTLD_DEFAULT, kOutputAt))),
          m_gapMs(gapFromEnvironment()) {
        qWarning("huetap feed: %s, frames at least %d ms apart",
                 m_workspace && m_outputAt ? "ready" : "KWin's symbols not found, no frames",
                 m_gapMs);
    }

    int requestedEffectChainPosition() const override { return -10000; }

    void paintScreen(int mask, const QRegion& region, KWin::ScreenPaintData& data) override {
        KWin::effects->paintScreen(mask, region, data);
        KWin::EffectScreen* screen = data.screen();
        if (screen == nullptr) {
            return;
        }
        Pace& pace = m_pace[screen];
        if (pace.sent.isValid() && pace.sent.elapsed() < m_gapMs) {
            askAgainLater(screen, pace);
            return;
        }
        QObject* output = outputOf(screen);
        if (output == nullptr) {
            return;
        }
        const QRegion all(QRect(QPoint(0, 0), screen->geometry().size()));
        QMetaObject::invokeMethod(output, "outputChange", Qt::DirectConnection,
                                  Q_ARG(QRegion, all));
        pace.sent.start(); // the streams have their copy by now
    }

private:
    struct Pace {
        QElapsedTimer sent;
        bool asked = false;
    };

    void askAgainLater(KWin::EffectScreen* screen, Pace& pace) {
        if (pace.asked) {
            return;
        }
        pace.asked = true;
        const int wait = int(m_gapMs - pace.sent.elapsed()) + 1;
        QTimer::singleShot(wait, this, [this, target = QPointer<KWin::EffectScreen>(screen)] {
            if (target) {
                m_pace[target].asked = false;
                KWin::effects->addRepaint(target->geometry());
            }
        });
    }

    QObject* outputOf(KWin::EffectScreen* screen) const {
        if (m_workspace == nullptr || *m_workspace == nullptr || m_outputAt == nullptr) {
            return nullptr;
        }
        return m_outputAt(*m_workspace, QRectF(screen->geometry()).center());
    }

    void** m_workspace;
    OutputAt m_outputAt;
    int m_gapMs;
    QHash<KWin::EffectScreen*, Pace> m_pace;
};

// The screen cast copies an OpenGL framebuffer: nothing to do without one.
KWIN_EFFECT_FACTORY_SUPPORTED(ScreenCastFeed, "feed.json",
                              return KWin::effects->isOpenGLCompositing();)

#include "feed.moc"
