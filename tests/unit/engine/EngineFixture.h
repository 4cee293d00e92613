#pragma once
// The world of the engine tests: a fake desktop, a hand-driven pump and
// timer, and a window that records what the runner tells it.

#include "engine/BaseCtrl.h"
#include "engine/fake/FakePump.h"
#include "engine/fake/FakeTimer.h"
#include "platform/fake/FakeDesktop.h"
#include "search/BitmapData.h"
#include "support/RecordingWindow.h"

#include <QByteArray>
#include <QStringList>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace huetap {

using test::kIdleCaption;
using test::RecordingWindow;

// A 24-bit BMP file of w x h pixels of one pixel value ($RRGGBB), as base64.
inline std::string BmpBase64(int32_t w, int32_t h, uint32_t pixel) {
    const int32_t line = (w * 3 + 3) & ~3;
    QByteArray file(54 + line * h, '\0');
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            file[at + i] = static_cast<char>(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, static_cast<uint32_t>(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(w));
    put32(22, static_cast<uint32_t>(h));
    file[26] = 1;
    file[28] = 24;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            for (int i = 0; i < 3; ++i)
                file[54 + y * line + x * 3 + i] = static_cast<char>(pixel >> (8 * i));
    return file.toBase64().toStdString();
}

class EngineTest : public ::testing::Test {
protected:
    static constexpr int32_t kWidth = 640;
    static constexpr int32_t kHeight = 480;

    void SetUp() override {
        fake.emplace(kWidth, kHeight, 0xFFFFFFu);
        screen = fake->get();
        pumpScope.emplace();
        pump = pumpScope->get();
        ReadScreenSize();
        ctrl.reset(new TBaseCtrl);
        window.ctrl = ctrl.get();
        window.captions.clear();
        window.stops = 0;
    }
    void TearDown() override {
        ctrl.reset();
        pumpScope.reset();
        fake.reset();
    }

    FakeTimer& timer() { return static_cast<FakeTimer&>(*ctrl->FTimer); }
    // Start, then the first wait tick: the job is in the click phase.
    void StartClicking() {
        ctrl->Start(&window);
        ASSERT_TRUE(timer().fire());
        ASSERT_TRUE(ctrl->FRunning);
    }
    std::vector<uint32_t> ButtonFlags() const {
        std::vector<uint32_t> flags;
        for (const auto& e : screen->events)
            if (e.kind == FakeDesktop::Event::Button)
                flags.push_back(e.flags);
        return flags;
    }

    FakeTimerScope timers;
    std::optional<FakeDesktopScope> fake;
    FakeDesktop* screen = nullptr;
    std::optional<FakePumpScope> pumpScope;
    FakePump* pump = nullptr;
    RecordingWindow window;
    TBaseCtrlPtr ctrl;
};

// A table of engine cases: each row is its own test with a fresh desktop,
// pump and job, named by the row's `name`.
template <typename Row>
class EngineTable : public EngineTest, public ::testing::WithParamInterface<Row> {};

inline constexpr auto kRowName = [](const auto& row) { return std::string(row.param.name); };

} // namespace huetap
