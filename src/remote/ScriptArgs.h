#pragma once
// The arguments of the scripts' calls, decoded: a dictionary of words to
// values (a{sv}) turned into settings, a search or a job, or refused with a
// message that names the key. Plain values in, no D-Bus types: the bus side
// (DBusRemote) walks the message into ScriptDict, and the fuzz target feeds
// these functions directly.

#include "remote/ScriptHost.h"
#include "search/BitmapData.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace huetap {

class TMouseObj;

// Bounds on what a call may carry.
constexpr int kMaxScriptKeys = 32;
constexpr int kMaxScriptText = 256; // characters of a key or a string value

// One value of a dictionary: its D-Bus signature and, for the signatures
// that a key takes, its content.
struct ScriptValue {
    QString signature;            // "i", "b", "s", "ay", "(ii)", "(iiii)" ...
    std::vector<int64_t> numbers; // i and b (0 or 1), the fields of (ii) and (iiii)
    QString text;                 // s
    QByteArray bytes;             // ay
};

struct ScriptEntry {
    QString key;
    ScriptValue value;
};
using ScriptDict = std::vector<ScriptEntry>;

// The keys of GetSettings and SetSettings, written and read.
ScriptDict EncodeSettings(const PanelSettings& settings);
bool DecodeSettings(const ScriptDict& dict, PanelSettings& out, QString& error);

// FindColor and FindImage.
struct FindRequest {
    std::string color;
    std::unique_ptr<TBDBitmapData> image;
    int32_t similarity = 100;
    std::optional<ScreenRect> scope; // none: the whole screen
};
bool DecodeFind(const ScriptDict& dict, bool image, FindRequest& out, QString& error);

// Run: every field of the job, from the keys given and their defaults.
struct RunRequest {
    uint8_t pointMode = 2;
    std::string color = "clBlack";
    std::unique_ptr<TBDBitmapData> image;
    QByteArray imageBytes;
    int32_t similarity = 100;
    ScreenPoint point;
    std::optional<ScreenRect> scope;
    uint8_t button = 0;
    uint8_t action = 0;
    bool random = false;
    int32_t intervalMs = 1000;
    int32_t randomMin = 0;
    int32_t randomMax = 0;
    int32_t stopCount = 0; // 0: until stopped
    uint8_t startMode = 0;
    std::string startAt;
    int32_t startAfterS = 0;
    uint8_t afterClick = 0;
};
bool DecodeRun(const ScriptDict& dict, RunRequest& out, QString& error);
// Writes every field of the job; the image moves into it.
void FillJob(RunRequest& request, TMouseObj& job);

} // namespace huetap
