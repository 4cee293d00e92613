/*
 * Turns the dictionary of a script's call into settings, a search or a job, and settings back into
 * a dictionary. Each decoder makes a Reader, which checks the key list and then hands out typed
 * values; both share the caller's error string, which must be empty on entry because text in it
 * counts as a fault. After a fault the getters yield nothing, so a decoder can read on and test
 * ok() at the end. Results are built in a local and moved to `out` last, so a refused call leaves
 * `out` untouched. FillJob then carries an accepted run into the job.
 */
#include "ScriptArgs.h"

#include "engine/uObject.h"
#include "search/ColorText.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <exception>
#include <limits>

namespace huetap {

namespace {

// Kept in 64 bits, like the numbers of a ScriptValue, so that a value too large for 32 bits can be
// compared before it is narrowed.
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr int64_t kEdge = 32767; // screen coordinates a scope may name, either sign
// 604800 seconds, the longest delay that start_after_s accepts.
constexpr int64_t kWeekS = 7 * 24 * 3600;

// The position of a word in these lists is the number stored in the settings or the job, so
// reordering or inserting words changes what the numbers mean. "middle", for instance, is button
// 2.
const QStringList kButtons = {QStringLiteral("left"), QStringLiteral("right"),
                              QStringLiteral("middle")};
const QStringList kActions = {QStringLiteral("single"), QStringLiteral("double"),
                              QStringLiteral("down"), QStringLiteral("up")};
// These two lists stand for a bool: position 0 is false and position 1 is true. EncodeSettings
// indexes them with the flag, and DecodeSettings tests for position 1, so each must keep exactly
// two words in this order.
const QStringList kStopModes = {QStringLiteral("command"), QStringLiteral("count")};
const QStringList kIntervalModes = {QStringLiteral("fixed"), QStringLiteral("random")};
// In the order of the job's point modes.
const QStringList kTargets = {QStringLiteral("pointer"), QStringLiteral("point"),
                              QStringLiteral("color"), QStringLiteral("image")};
// Position 0 equals the default afterClick of a RunRequest, so leaving the key out is the same as
// giving "none".
const QStringList kAfterClick = {QStringLiteral("none"), QStringLiteral("return"),
                                 QStringLiteral("return_and_click")};

// Positions count from 0 while the names count from 1: "F1" is stored as 0 and "F12" as 11.
QStringList hotKeys() {
    QStringList keys;
    for (int i = 1; i <= 12; ++i)
        keys << QStringLiteral("F%1").arg(i);
    return keys;
}

// Words a signature for the message of a type fault. The last return serves "(iiii)", the one
// signature left among those that Reader asks for; a new one needs its own branch, or it would be
// described as a rectangle.
QString typeName(const QString& signature) {
    if (signature == QLatin1String("i"))
        return QStringLiteral("i (a 32-bit integer)");
    if (signature == QLatin1String("b"))
        return QStringLiteral("b (a boolean)");
    if (signature == QLatin1String("s"))
        return QStringLiteral("s (a string)");
    if (signature == QLatin1String("ay"))
        return QStringLiteral("ay (bytes)");
    if (signature == QLatin1String("(ii)"))
        return QStringLiteral("(ii) (two 32-bit integers)");
    return QStringLiteral("(iiii) (left, top, right, bottom)");
}

// The keys of one call: each known, none twice, within the bounds; the
// first fault found is the message.
class Reader {
public:
    // The count is checked before the loops, because the search for duplicates compares each key
    // with those before it: 32 keys make at most 496 comparisons. Both loops stop at the first
    // fault.
    Reader(const ScriptDict& dict, const QStringList& keys, QString& error)
        : dict_(dict), error_(error) {
        if (dict.size() > static_cast<std::size_t>(kMaxScriptKeys)) {
            error_ = QStringLiteral("%1 keys; at most %2").arg(dict.size()).arg(kMaxScriptKeys);
            return;
        }
        for (std::size_t i = 0; i < dict.size() && error_.isEmpty(); ++i) {
            const QString& key = dict[i].key;
            // An unknown key may have any length, so it is cut before it goes into the message.
            // The arg() with two strings fills both places in one pass, so a "%2" inside the key
            // is not taken for a placeholder.
            if (!keys.contains(key))
                error_ = QStringLiteral("unknown key \"%1\"; the keys are: %2")
                             .arg(key.left(kMaxScriptText), keys.join(QStringLiteral(", ")));
            for (std::size_t j = 0; j < i && error_.isEmpty(); ++j)
                if (dict[j].key == key)
                    error_ = QStringLiteral("key \"%1\" given twice").arg(key);
        }
    }
    bool ok() const { return error_.isEmpty(); }
    // Also false once a fault is recorded, even if the key is present, so the answer means
    // "absent" only while ok() holds.
    bool has(const char* key) const { return find(key) != nullptr; }

    // False means either that the key is absent, which is no fault, or that a fault was recorded;
    // ok() tells them apart. `out` is unchanged in both cases, so a default put there beforehand
    // survives. The bounds are inclusive: with 0 to 100, 100 passes and 101 is refused.
    bool integer(const char* key, int32_t& out, int64_t low = std::numeric_limits<int32_t>::min(),
                 int64_t high = kInt32Max) {
        const ScriptValue* v = typed(key, "i");
        if (!v)
            return false;
        if (v->numbers[0] < low || v->numbers[0] > high)
            return fail(key, QStringLiteral("%1 is out of range; it needs a whole number from "
                                            "%2 to %3")
                                 .arg(v->numbers[0])
                                 .arg(low)
                                 .arg(high));
        out = static_cast<int32_t>(v->numbers[0]);
        return true;
    }
    // The result says whether the key was given as a boolean, not what it holds: a given false
    // returns true and sets `out` to false.
    bool boolean(const char* key, bool& out) {
        const ScriptValue* v = typed(key, "b");
        if (v)
            out = v->numbers[0] != 0;
        return v;
    }
    bool text(const char* key, QString& out) {
        const ScriptValue* v = typed(key, "s");
        if (!v)
            return false;
        // Exactly 256 characters still pass. The message gives the length and not the text, so an
        // overlong value is not sent back.
        if (v->text.size() > kMaxScriptText)
            return fail(key, QStringLiteral("%1 characters; at most %2")
                                 .arg(v->text.size())
                                 .arg(kMaxScriptText));
        out = v->text;
        return true;
    }
    // Turns a word into its position in `words`; the match is exact, including case. An unlisted
    // word leaves -1 in `index`, so callers may use `index` only when the result is true.
    bool takeWord(const char* key, const QStringList& words, int& index) {
        QString w;
        if (!text(key, w))
            return false;
        index = static_cast<int>(words.indexOf(w));
        if (index < 0)
            return fail(
                key,
                QStringLiteral("\"%1\" is none of: %2").arg(w, words.join(QStringLiteral(", "))));
        return true;
    }
    // Checks the type and the four fields but not their meaning; scopeOf adds the rules for a
    // screen area where they are wanted.
    bool rect(const char* key, ScreenRect& out) {
        const ScriptValue* v = typed(key, "(iiii)");
        if (v)
            out = {static_cast<int32_t>(v->numbers[0]), static_cast<int32_t>(v->numbers[1]),
                   static_cast<int32_t>(v->numbers[2]), static_cast<int32_t>(v->numbers[3])};
        return v;
    }
    bool pair(const char* key, int32_t& a, int32_t& b) {
        const ScriptValue* v = typed(key, "(ii)");
        if (v) {
            a = static_cast<int32_t>(v->numbers[0]);
            b = static_cast<int32_t>(v->numbers[1]);
        }
        return v;
    }
    bool bytes(const char* key, QByteArray& out) {
        const ScriptValue* v = typed(key, "ay");
        if (v)
            out = v->bytes;
        return v;
    }
    // Keeps the first message and drops later ones, since the first fault is the one to report. It
    // always returns false, so that a caller can record a fault and leave in one statement.
    bool fail(const char* key, const QString& message) {
        if (error_.isEmpty())
            error_ = QString::fromUtf8(key) + QStringLiteral(": ") + message;
        return false;
    }

private:
    // Stopping here after a fault is what turns the getters into no-ops, because they reach their
    // value through this lookup. The pointer leads into the caller's dictionary and holds while
    // that is unchanged.
    const ScriptValue* find(const char* key) const {
        if (!ok())
            return nullptr;
        const auto it = std::find_if(dict_.begin(), dict_.end(), [key](const ScriptEntry& e) {
            return e.key == QLatin1String(key);
        });
        return it == dict_.end() ? nullptr : &it->value;
    }
    // The value of `key` when it has the signature; a fault when it has
    // another, or lacks the content that the signature promises.
    const ScriptValue* typed(const char* key, const char* signature) {
        const ScriptValue* v = find(key);
        if (!v)
            return nullptr;
        const QString want = QString::fromLatin1(signature);
        // The number of entries that `numbers` must have, 0 for "s" and "ay". Checking it together
        // with the signature lets the getters index without a check of their own: an "(iiii)" that
        // carries only two numbers is refused here and never reaches numbers[3].
        const std::size_t fields = want == QLatin1String("(iiii)")                            ? 4
                                   : want == QLatin1String("(ii)")                            ? 2
                                   : want == QLatin1String("i") || want == QLatin1String("b") ? 1
                                                                                              : 0;
        if (v->signature != want || v->numbers.size() != fields) {
            fail(key, QStringLiteral("needs %1, not %2")
                          .arg(typeName(want), v->signature.left(kMaxScriptText)));
            return nullptr;
        }
        return v;
    }

    // Both members refer to objects of the caller, which must outlive the Reader. Writing to
    // error_ writes the caller's string directly.
    const ScriptDict& dict_;
    QString& error_;
};

// "#RRGGBB" or a colour text, as the colour text the box shows.
bool colorOf(Reader& r, const char* key, std::string& out) {
    QString text;
    if (!r.text(key, text))
        return false;
    // Static, so that the pattern is built once and not on each call.
    static const QRegularExpression html(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    int32_t value = 0;
    if (html.match(text).hasMatch()) {
        // The digits are red first, while the colour value has red in its lowest byte, hence the
        // swap: "#FF8000" is read as 0xFF8000 and becomes 0x0080FF.
        const uint32_t rgb = text.mid(1).toUInt(nullptr, 16);
        value = static_cast<int32_t>(SwapRB(rgb));
    } else {
        // StringToColor reports a text it cannot read by throwing; the exception is turned into a
        // fault here so that it does not leave the decoder.
        try {
            value = StringToColor(text.toStdString());
        } catch (const std::exception&) {
            return r.fail(key, QStringLiteral("\"%1\" is no colour; it takes #RRGGBB, "
                                              "$00BBGGRR or a name such as clRed")
                                   .arg(text));
        }
    }
    // Writing the value back as text gives both notations the same form. `out` is reached only by
    // a valid colour, so an absent key keeps the caller's default.
    out = ColorToString(value);
    return true;
}

// An absent scope leaves `out` empty, which stands for the whole screen. With the edges held
// within 32767 either way, a width or height is at most 65534 and its subtraction cannot overflow
// 32 bits.
bool scopeOf(Reader& r, std::optional<ScreenRect>& out) {
    ScreenRect s;
    if (!r.rect("scope", s))
        return false;
    for (const int32_t edge : {s.left, s.top, s.right, s.bottom})
        if (edge < -kEdge || edge > kEdge)
            return r.fail("scope", QStringLiteral("an edge of %1 is off every screen; the edges "
                                                  "lie from %2 to %3")
                                       .arg(edge)
                                       .arg(-kEdge)
                                       .arg(kEdge));
    // Since right and bottom are exclusive, (10, 10, 11, 11) holds one pixel, while (10, 10, 10,
    // 20) holds none and is refused.
    if (s.right <= s.left || s.bottom <= s.top)
        return r.fail("scope", QStringLiteral("(%1, %2, %3, %4) holds no pixel; it is left, top, "
                                              "right, bottom, right and bottom exclusive")
                                   .arg(s.left)
                                   .arg(s.top)
                                   .arg(s.right)
                                   .arg(s.bottom));
    out = s;
    return true;
}

// Decodes into a fresh bitmap and hands it over only on success. `keep`, which may be null,
// receives the bytes as they came; a run needs them because FillJob stores the encoded image
// beside the decoded one.
bool imageOf(Reader& r, std::unique_ptr<TBDBitmapData>& out, QByteArray* keep) {
    QByteArray bytes;
    if (!r.bytes("image", bytes))
        return false;
    auto image = std::make_unique<TBDBitmapData>();
    TMemoryStream stream(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    if (!image->LoadFromStream(&stream, -1))
        return r.fail("image", QString::fromStdString(image->Error()));
    out = std::move(image);
    if (keep)
        *keep = std::move(bytes);
    return true;
}

ScriptValue number(const char* signature, std::vector<int64_t> numbers) {
    return {QString::fromLatin1(signature), std::move(numbers), {}, {}};
}

ScriptValue string(const QString& text) {
    return {QStringLiteral("s"), {}, text, {}};
}

} // namespace

// Only fields that hold a value are written, so a missing key means that the setting is not known,
// not that it is zero. The keys and types must match those that DecodeSettings accepts, so that a
// script can send back what it read.
ScriptDict EncodeSettings(const PanelSettings& s) {
    ScriptDict d;
    const auto add = [&d](const char* key, ScriptValue v) {
        d.push_back({QString::fromLatin1(key), std::move(v)});
    };
    // A position outside the list has no word and is left out, as if the field were empty.
    const auto word = [&](const char* key, const QStringList& words, const std::optional<int>& i) {
        if (i && *i >= 0 && *i < words.size())
            add(key, string(words[*i]));
    };
    if (s.color)
        add("color", string(*s.color));
    if (s.similarity)
        add("similarity", number("i", {*s.similarity}));
    if (s.partScreen)
        add("part_screen", number("b", {*s.partScreen}));
    if (s.scope)
        add("scope",
            number("(iiii)", {s.scope->left, s.scope->top, s.scope->right, s.scope->bottom}));
    word("button", kButtons, s.button);
    word("action", kActions, s.action);
    if (s.stopAfterCount)
        add("stop_mode", string(kStopModes[*s.stopAfterCount]));
    if (s.stopCount)
        add("stop_count", number("i", {*s.stopCount}));
    word("start_hotkey", hotKeys(), s.startHotKey);
    word("stop_hotkey", hotKeys(), s.stopHotKey);
    if (s.randomInterval)
        add("interval_mode", string(kIntervalModes[*s.randomInterval]));
    if (s.intervalMs)
        add("interval_ms", number("i", {*s.intervalMs}));
    if (s.randomMs)
        add("random_ms", number("(ii)", {s.randomMs->first, s.randomMs->second}));
    return d;
}

// Each key is optional, and a field stays empty when its key is absent. Numbers and the scope are
// checked for type alone; the ranges that DecodeFind and DecodeRun enforce are not applied to a
// decoded PanelSettings.
bool DecodeSettings(const ScriptDict& dict, PanelSettings& out, QString& error) {
    static const QStringList keys = {QStringLiteral("color"),         QStringLiteral("similarity"),
                                     QStringLiteral("part_screen"),   QStringLiteral("scope"),
                                     QStringLiteral("button"),        QStringLiteral("action"),
                                     QStringLiteral("stop_mode"),     QStringLiteral("stop_count"),
                                     QStringLiteral("start_hotkey"),  QStringLiteral("stop_hotkey"),
                                     QStringLiteral("interval_mode"), QStringLiteral("interval_ms"),
                                     QStringLiteral("random_ms")};
    Reader r(dict, keys, error);
    PanelSettings s;
    std::string color;
    if (colorOf(r, "color", color))
        s.color = QString::fromStdString(color);
    const auto integer = [&r](const char* key, std::optional<int32_t>& field) {
        int32_t v = 0;
        if (r.integer(key, v))
            field = v;
    };
    // For the lists of two words: position 1, "count" or "random", gives true. The field is set
    // only when the key was given, which keeps "not given" apart from false.
    const auto flag = [&r](const char* key, const QStringList& words, std::optional<bool>& field) {
        int i = 0;
        if (r.takeWord(key, words, i))
            field = i == 1;
    };
    const auto word = [&r](const char* key, const QStringList& words, std::optional<int>& field) {
        int i = 0;
        if (r.takeWord(key, words, i))
            field = i;
    };
    integer("similarity", s.similarity);
    bool part = false;
    if (r.boolean("part_screen", part))
        s.partScreen = part;
    ScreenRect scope;
    if (r.rect("scope", scope))
        s.scope = scope;
    word("button", kButtons, s.button);
    word("action", kActions, s.action);
    flag("stop_mode", kStopModes, s.stopAfterCount);
    integer("stop_count", s.stopCount);
    word("start_hotkey", hotKeys(), s.startHotKey);
    word("stop_hotkey", hotKeys(), s.stopHotKey);
    flag("interval_mode", kIntervalModes, s.randomInterval);
    integer("interval_ms", s.intervalMs);
    int32_t low = 0, high = 0;
    if (r.pair("random_ms", low, high))
        s.randomMs = {low, high};
    if (!r.ok())
        return false;
    out = std::move(s);
    return true;
}

// `image` selects which key is required. The other is not in the key list, so giving "color" to an
// image search is refused as unknown.
bool DecodeFind(const ScriptDict& dict, bool image, FindRequest& out, QString& error) {
    const QStringList keys = {image ? QStringLiteral("image") : QStringLiteral("color"),
                              QStringLiteral("similarity"), QStringLiteral("scope")};
    Reader r(dict, keys, error);
    FindRequest f;
    if (r.ok() && !r.has(image ? "image" : "color"))
        return r.fail(image ? "image" : "color", QStringLiteral("missing"));
    // The results are not tested one by one: after a fault the following reads do nothing, and the
    // ok() below catches it.
    if (image)
        imageOf(r, f.image, nullptr);
    else
        colorOf(r, "color", f.color);
    r.integer("similarity", f.similarity, 0, 100);
    scopeOf(r, f.scope);
    if (!r.ok())
        return false;
    out = std::move(f);
    return true;
}

namespace {

// Which keys each target takes beyond the common ones; the first is needed.
QStringList targetKeys(int target) {
    switch (target) {
    case 1:
        return {QStringLiteral("point"), QStringLiteral("after_click")};
    case 2:
        return {QStringLiteral("color"), QStringLiteral("similarity"), QStringLiteral("scope"),
                QStringLiteral("after_click")};
    case 3:
        return {QStringLiteral("image"), QStringLiteral("similarity"), QStringLiteral("scope"),
                QStringLiteral("after_click")};
    // Target 0, "pointer", takes nothing beyond the common keys, so even after_click is refused
    // with it.
    default:
        return {};
    }
}

// Must run while no fault is recorded, as DecodeRun ensures. It settles which target is meant
// before it reads the keys that depend on it.
bool runTarget(Reader& r, const ScriptDict& dict, RunRequest& job) {
    int target = 0;
    // takeWord returns false for a missing word as well as for a bad one; ok() separates them, so
    // that only a missing target gets the list of choices as its message.
    if (!r.takeWord("target", kTargets, target))
        return r.ok() ? r.fail("target", QStringLiteral("missing; it is one of: ") +
                                             kTargets.join(QStringLiteral(", ")))
                      : false;
    const QStringList own = targetKeys(target);
    static const QStringList common = {
        QStringLiteral("target"),      QStringLiteral("button"),       QStringLiteral("action"),
        QStringLiteral("interval_ms"), QStringLiteral("random_ms"),    QStringLiteral("stop_count"),
        QStringLiteral("start_at"),    QStringLiteral("start_after_s")};
    // The Reader has already refused unknown keys; this refuses known ones that belong to another
    // target, such as "color" with target "point", instead of silently ignoring them.
    for (const ScriptEntry& e : dict)
        if (!common.contains(e.key) && !own.contains(e.key))
            return r.fail(
                "target",
                QStringLiteral("\"%1\" takes no key \"%2\"").arg(kTargets[target], e.key));
    // The temporary byte array lives until the end of the full expression, so the pointer is valid
    // during the call; storing it for later use would leave it dangling.
    if (!own.isEmpty() && !r.has(own[0].toLatin1().constData()))
        return r.fail(own[0].toLatin1().constData(),
                      QStringLiteral("missing; target \"%1\" needs it").arg(kTargets[target]));
    job.pointMode = static_cast<uint8_t>(target);
    // Needs no test of the target, because the loop above lets "color" through for that target
    // alone. Otherwise the default colour stays. The same holds for "point", "similarity" and
    // "scope" below.
    colorOf(r, "color", job.color);
    if (target == 3)
        imageOf(r, job.image, &job.imageBytes);
    int32_t x = 0, y = 0;
    if (r.pair("point", x, y))
        job.point = {x, y};
    r.integer("similarity", job.similarity, 0, 100);
    scopeOf(r, job.scope);
    return r.ok();
}

bool runTiming(Reader& r, RunRequest& job) {
    if (r.has("interval_ms") && r.has("random_ms"))
        return r.fail("random_ms", QStringLiteral("give interval_ms or random_ms, not both"));
    r.integer("interval_ms", job.intervalMs, 1, kInt32Max);
    // The bounds go straight into `job` before they are checked; that does no harm, as DecodeRun
    // drops the whole job on a fault. (0, 1) and (5, 5) pass, while (0, 0) and (5, 3) are refused.
    if (r.pair("random_ms", job.randomMin, job.randomMax)) {
        job.random = true;
        if (job.randomMin < 0 || job.randomMax < 1 || job.randomMin > job.randomMax)
            return r.fail("random_ms", QStringLiteral("(%1, %2): the bounds need 0 <= lower <= "
                                                      "upper and upper >= 1")
                                           .arg(job.randomMin)
                                           .arg(job.randomMax));
    }
    r.integer("stop_count", job.stopCount, 0, kInt32Max);
    if (r.has("start_at") && r.has("start_after_s"))
        return r.fail("start_after_s", QStringLiteral("give start_at or start_after_s, not both"));
    QString at;
    if (r.text("start_at", at)) {
        // The hour may have one digit, minutes and seconds need two: "7:05" and "23:59:59" match,
        // "24:00" and "7:5" do not.
        static const QRegularExpression time(
            QStringLiteral("^([01]?[0-9]|2[0-3]):[0-5][0-9](:[0-5][0-9])?$"));
        if (!time.match(at).hasMatch())
            return r.fail("start_at",
                          QStringLiteral("\"%1\" is no time of day HH:MM[:SS]").arg(at));
        job.startMode = 1;
        job.startAt = at.toStdString();
    }
    // A delay of 0 is accepted and leaves startMode at 0, as if the key were absent; 90 sets it to
    // 2. With start_at given this key is absent, so mode 1 is not overwritten.
    if (r.integer("start_after_s", job.startAfterS, 0, kWeekS) && job.startAfterS > 0)
        job.startMode = 2;
    return r.ok();
}

} // namespace

// The order matters: runTarget relies on a key list without faults, and both helpers may stop the
// call before the remaining words are read.
bool DecodeRun(const ScriptDict& dict, RunRequest& out, QString& error) {
    static const QStringList keys = {
        QStringLiteral("target"),        QStringLiteral("color"),
        QStringLiteral("image"),         QStringLiteral("similarity"),
        QStringLiteral("point"),         QStringLiteral("scope"),
        QStringLiteral("button"),        QStringLiteral("action"),
        QStringLiteral("interval_ms"),   QStringLiteral("random_ms"),
        QStringLiteral("stop_count"),    QStringLiteral("start_at"),
        QStringLiteral("start_after_s"), QStringLiteral("after_click")};
    Reader r(dict, keys, error);
    RunRequest job;
    if (!r.ok() || !runTarget(r, dict, job) || !runTiming(r, job))
        return false;
    // One variable serves the three reads, as it is used only after a read that succeeded. Absent
    // keys leave the defaults of RunRequest, which are 0.
    int i = 0;
    if (r.takeWord("button", kButtons, i))
        job.button = static_cast<uint8_t>(i);
    if (r.takeWord("action", kActions, i))
        job.action = static_cast<uint8_t>(i);
    if (r.takeWord("after_click", kAfterClick, i))
        job.afterClick = static_cast<uint8_t>(i);
    if (!r.ok())
        return false;
    out = std::move(job);
    return true;
}

// Takes the request by reference and moves the image out of it, so a request with an image can
// fill only one job.
void FillJob(RunRequest& r, TMouseObj& job) {
    job.FPointMode = r.pointMode;
    job.FColor = r.color;
    // The job keeps the image it decoded first; a new one replaces it.
    job.FImage = std::move(r.image);
    // Tests the job's image, because the request's pointer is already empty after the move. A job
    // without an image gets an empty text, so no data of an earlier image stays behind.
    job.FImageData = job.FImage ? r.imageBytes.toBase64().toStdString() : std::string();
    // A request has a single similarity; it goes to both the colour and the image field, whichever
    // target is chosen.
    job.FColorSimilar = r.similarity;
    job.FImageSimilar = r.similarity;
    job.FPointX = r.point.x;
    job.FPointY = r.point.y;
    // Without a scope this is false and the four edges keep what the job held before.
    job.FPartScreen = r.scope.has_value();
    if (r.scope) {
        job.FScopeLeft = r.scope->left;
        job.FScopeTop = r.scope->top;
        job.FScopeRight = r.scope->right;
        job.FScopeBottom = r.scope->bottom;
    }
    job.FButton = r.button;
    job.FAction = r.action;
    job.FIntervalMode = r.random ? 1 : 0;
    job.FInterval = r.intervalMs;
    job.FRandMin = r.randomMin;
    job.FRandMax = r.randomMax;
    // The mode is derived from the count: 0 gives mode 0, which runs until stopped, and 5 gives
    // mode 1 with five as the limit.
    job.FStopMode = r.stopCount > 0 ? 1 : 0;
    job.FStopTimes = r.stopCount;
    job.FStartMode = r.startMode;
    job.FStartTime = r.startAt;
    job.FStartDelay = r.startAfterS;
    job.FAfterClick = r.afterClick;
}

} // namespace huetap
