#include "ScriptWindow.h"

#include "EditText.h"
#include "PanelCheck.h"
#include "search/ColorText.h"
#include "search/IntText.h"
#include "uFMain.h"
#include "uFRMDefine.h"

#include <QRegularExpression>

#include <map>
#include <memory>

namespace huetap {

namespace {

using B = PanelBox;
using BoxTexts = std::map<PanelBox, QString>; // boxes to write, in the panel's order

const PanelBoxInfo& infoOf(PanelBox id) {
    return kPanelBoxes[static_cast<std::size_t>(id)];
}

QLineEdit* boxOf(const TfrmDefine& f, PanelBox id) {
    return f.*infoOf(id).edit;
}

std::optional<int64_t> valueOf(const TfrmDefine& f, PanelBox id) {
    const std::string text = boxOf(f, id)->text().toStdString();
    int64_t wide = 0;
    int32_t narrow = 0;
    if (infoOf(id).wide ? TryStrToInt64(text, wide) : TryStrToInt(text, narrow))
        return infoOf(id).wide ? wide : narrow;
    return std::nullopt;
}

// The script's key that sets a box, for the messages.
const char* keyOf(PanelBox id) {
    switch (id) {
    case B::IntHour:
    case B::IntMinute:
    case B::IntSecond:
    case B::IntTen:
        return "interval_ms";
    case B::StopTimes:
        return "stop_count";
    case B::Similar:
        return "similarity";
    case B::RandMin:
    case B::RandMax:
        return "random_ms";
    default:
        return "scope";
    }
}

// The values a box holds, from its range text ("0 to 9999").
std::pair<int64_t, int64_t> rangeOf(PanelBox id) {
    static const QRegularExpression pattern(QStringLiteral("^(-?\\d+) to (-?\\d+)$"));
    const auto m = pattern.match(QString::fromUtf8(infoOf(id).range));
    return {m.captured(1).toLongLong(), m.captured(2).toLongLong()};
}

constexpr PanelBox kScope[] = {B::ScopeLeft, B::ScopeTop, B::ScopeRight, B::ScopeBottom};
constexpr PanelBox kFixed[] = {B::IntHour, B::IntMinute, B::IntSecond, B::IntTen};
constexpr PanelBox kRandom[] = {B::RandMin, B::RandMax};

// The panel's fixed interval and random bounds, as the job gets them.
int32_t fixedMs(int64_t h, int64_t m, int64_t s, int64_t t) {
    const auto low = [](int64_t v) { return static_cast<uint32_t>(v); };
    return static_cast<int32_t>(low(h) * 3600000u + low(m) * 60000u + low(s) * 1000u +
                                low(t) * 100u);
}

template <typename T> void dropSame(std::optional<T>& change, const std::optional<T>& now) {
    if (change && now && *change == *now)
        change.reset();
}

// Only what differs from the panel is written: a box keeps its text (its
// leading zeros, minutes beyond 59) when a script gives the value it holds.
PanelSettings changesOnly(PanelSettings c, const PanelSettings& now) {
    dropSame(c.color, now.color);
    dropSame(c.similarity, now.similarity);
    dropSame(c.partScreen, now.partScreen);
    dropSame(c.scope, now.scope);
    dropSame(c.button, now.button);
    dropSame(c.action, now.action);
    dropSame(c.stopAfterCount, now.stopAfterCount);
    dropSame(c.stopCount, now.stopCount);
    dropSame(c.startHotKey, now.startHotKey);
    dropSame(c.stopHotKey, now.stopHotKey);
    dropSame(c.randomInterval, now.randomInterval);
    dropSame(c.intervalMs, now.intervalMs);
    dropSame(c.randomMs, now.randomMs);
    return c;
}

// The box texts for the keys given; a value that no text of the boxes
// stands for is refused here, one that a box cannot hold by the check below.
QString textsOf(const PanelSettings& c, BoxTexts& out) {
    const auto put = [&out](PanelBox id, int64_t v) { out[id] = QString::number(v); };
    if (c.similarity)
        put(B::Similar, *c.similarity);
    if (c.stopCount)
        put(B::StopTimes, *c.stopCount);
    if (c.scope) {
        put(B::ScopeLeft, c.scope->left);
        put(B::ScopeTop, c.scope->top);
        put(B::ScopeRight, c.scope->right);
        put(B::ScopeBottom, c.scope->bottom);
    }
    if (c.intervalMs) {
        const int64_t ms = *c.intervalMs;
        if (ms % 100 != 0)
            return QStringLiteral("interval_ms: %1 is no whole number of tenths of a second, "
                                  "which the interval boxes count in")
                .arg(ms);
        put(B::IntHour, ms / 3600000);
        put(B::IntMinute, ms % 3600000 / 60000);
        put(B::IntSecond, ms % 60000 / 1000);
        put(B::IntTen, ms % 1000 / 100);
    }
    if (c.randomMs) {
        const auto [low, high] = *c.randomMs;
        if (low % 100 != 0)
            return QStringLiteral("random_ms: the lower bound, %1, is no whole number of tenths "
                                  "of a second, which its box counts in")
                .arg(low);
        if (high % 1000 != 0)
            return QStringLiteral("random_ms: the upper bound, %1, is no whole number of "
                                  "seconds, which its box counts in")
                .arg(high);
        put(B::RandMin, low / 100);
        put(B::RandMax, high / 1000);
    }
    return {};
}

// START's check of the boxes that the change brings into play, on a panel
// of its own: the boxes given, and those whose choice the change makes
// count (a scope once "Part screen" is chosen). The other boxes hold the
// frame's defaults, which START takes, so that a box the user is still
// typing in refuses no script.
QString check(const TfrmDefine& f, const PanelSettings& c, const BoxTexts& texts) {
    auto scratch = std::make_unique<TfrmDefine>();
    (c.partScreen.value_or(f.rbPart->isChecked()) ? scratch->rbPart : scratch->rbFulll)
        ->setChecked(true);
    (c.stopAfterCount.value_or(f.rbStopClick->isChecked()) ? scratch->rbStopClick
                                                           : scratch->rbStopOrder)
        ->setChecked(true);
    (c.randomInterval.value_or(f.rbRandInt->isChecked()) ? scratch->rbRandInt : scratch->rbFixInt)
        ->setChecked(true);
    BoxTexts shown = texts;
    const auto bringIn = [&](const auto& boxes) {
        for (const PanelBox id : boxes)
            shown.emplace(id, boxOf(f, id)->text()); // a given text stays
    };
    if (c.partScreen)
        bringIn(kScope);
    if (c.stopAfterCount)
        bringIn(std::initializer_list<PanelBox>{B::StopTimes});
    if (c.randomInterval) {
        bringIn(kFixed);
        bringIn(kRandom);
    }
    for (const auto& [id, text] : shown)
        SetEditText(boxOf(*scratch, id), text);
    for (const auto& [id, text] : texts) {
        const auto [low, high] = rangeOf(id);
        const int64_t v = text.toLongLong();
        if (v < low || v > high)
            return QString::fromUtf8(keyOf(id)) + QStringLiteral(": ") +
                   RefuseBox(*scratch, id, WholeNumber(id)).message;
    }
    const PanelProblem problem = CheckPanel(*scratch);
    if (!problem.box)
        return {};
    for (const PanelBoxInfo& b : kPanelBoxes)
        if (boxOf(*scratch, b.id) == problem.box)
            return QString::fromUtf8(keyOf(b.id)) + QStringLiteral(": ") + problem.message;
    return problem.message;
}

void takeSettings(TMForm& form, const PanelSettings& c, const BoxTexts& texts) {
    TfrmDefine& f = *form.frmDefine;
    for (const auto& [id, text] : texts)
        SetEditText(boxOf(f, id), text);
    if (c.color)
        f.ShowColor(static_cast<uint32_t>(StringToColor(c.color->toStdString())));
    if (c.partScreen)
        (*c.partScreen ? f.rbPart : f.rbFulll)->setChecked(true);
    if (c.stopAfterCount)
        (*c.stopAfterCount ? f.rbStopClick : f.rbStopOrder)->setChecked(true);
    if (c.randomInterval)
        (*c.randomInterval ? f.rbRandInt : f.rbFixInt)->setChecked(true);
    if (c.button)
        f.cbButton->setCurrentIndex(*c.button);
    if (c.action)
        f.cbClick->setCurrentIndex(*c.action);
    if (c.startHotKey)
        f.cbHKStart->setCurrentIndex(*c.startHotKey);
    if (c.stopHotKey)
        f.cbHKStop->setCurrentIndex(*c.stopHotKey);
    if (c.startHotKey || c.stopHotKey)
        form.RegisterHotKeys();
}

} // namespace

void TScriptWindow::hotKeyStart() {
    if (form_)
        form_->HotKeyStart();
}

void TScriptWindow::hotKeyStop() {
    if (form_)
        form_->HotKeyStop();
}

// Qt's Wayland window asks the compositor to activate it with the token in
// XDG_ACTIVATION_TOKEN, once.
void TScriptWindow::raise(const QString& activationToken) {
    if (!activationToken.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", activationToken.toUtf8());
    if (form_)
        form_->BringToFront();
}

void TScriptWindow::setBusName(const QString& name) {
    if (form_)
        form_->SetBusName(name);
}

PanelSettings TScriptWindow::settings() const {
    PanelSettings s;
    if (!form_)
        return s;
    const TfrmDefine& f = *form_->frmDefine;
    const auto narrow = [&f](PanelBox id) -> std::optional<int32_t> {
        const auto v = valueOf(f, id);
        return v ? std::optional<int32_t>(static_cast<int32_t>(*v)) : std::nullopt;
    };
    s.color = f.edColor->text();
    s.similarity = narrow(B::Similar);
    s.partScreen = f.rbPart->isChecked();
    const auto l = valueOf(f, B::ScopeLeft), t = valueOf(f, B::ScopeTop),
               r = valueOf(f, B::ScopeRight), b = valueOf(f, B::ScopeBottom);
    if (l && t && r && b)
        s.scope = ScreenRect{static_cast<int32_t>(*l), static_cast<int32_t>(*t),
                             static_cast<int32_t>(*r), static_cast<int32_t>(*b)};
    s.button = f.cbButton->currentIndex();
    s.action = f.cbClick->currentIndex();
    s.stopAfterCount = f.rbStopClick->isChecked();
    s.stopCount = narrow(B::StopTimes);
    s.startHotKey = f.cbHKStart->currentIndex();
    s.stopHotKey = f.cbHKStop->currentIndex();
    s.randomInterval = !f.rbFixInt->isChecked();
    const auto h = valueOf(f, B::IntHour), m = valueOf(f, B::IntMinute),
               sec = valueOf(f, B::IntSecond), ten = valueOf(f, B::IntTen);
    if (h && m && sec && ten)
        s.intervalMs = fixedMs(*h, *m, *sec, *ten);
    const auto low = valueOf(f, B::RandMin), high = valueOf(f, B::RandMax);
    if (low && high)
        s.randomMs = {static_cast<int32_t>(static_cast<uint32_t>(*low) * 100u),
                      static_cast<int32_t>(static_cast<uint32_t>(*high) * 1000u)};
    return s;
}

QString TScriptWindow::applySettings(const PanelSettings& changes) {
    if (!form_)
        return QStringLiteral("The window is closed");
    if (const QString why = busy(); !why.isEmpty())
        return why;
    const PanelSettings c = changesOnly(changes, settings());
    BoxTexts texts;
    if (QString error = textsOf(c, texts); !error.isEmpty())
        return error;
    if (QString error = check(*form_->frmDefine, c, texts); !error.isEmpty())
        return error;
    takeSettings(*form_, c, texts);
    return {};
}

QString TScriptWindow::busy() const {
    if (!form_)
        return QStringLiteral("The window is closed");
    if (form_->frmDefine->CaptureColor())
        return QStringLiteral("The colour pick-up is on; a key typed in the window ends it");
    if (form_->frmDefine->CapturingScope())
        return QStringLiteral("The scope is being drawn on the screen; the panel takes "
                              "nothing until the overlay closes");
    return {};
}

bool TScriptWindow::running() const {
    return form_ && form_->RunOn();
}

QString TScriptWindow::startJob(const std::function<void(TMouseObj&)>& fill) {
    if (!form_)
        return QStringLiteral("The window is closed");
    if (form_->btnStop->isEnabled())
        return QStringLiteral("A run goes on; Stop() ends it");
    if (const QString why = busy(); !why.isEmpty())
        return why;
    if (!form_->StartJob(fill))
        return QStringLiteral("The window cannot start a run now");
    return {};
}

SkipList TScriptWindow::ownWindows() const {
    return form_ ? form_->OwnWindows() : SkipList{};
}

void TScriptWindow::setRunEvents(RunEvents events) {
    if (form_)
        form_->SetRunEvents(std::move(events));
}

} // namespace huetap
