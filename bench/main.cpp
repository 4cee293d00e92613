// One program, one run: the searches always, the captures when there is an X
// display (run it under scripts/with-xvfb.sh --size 1920x1080).
#include "Benchmarks.h"
#include "Peers.h"

#include <QGuiApplication>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

std::string cpuModel() {
    std::ifstream info("/proc/cpuinfo");
    // Takes the first line of the form "model name : X" and skips the colon and the blank after
    // it, leaving X; without such a line the answer is "unknown".
    for (std::string line; std::getline(info, line);)
        if (line.rfind("model name", 0) == 0)
            return line.substr(line.find(':') + 2);
    return "unknown";
}

} // namespace

int main(int argc, char** argv) {
    using namespace huetap::bench;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    OpenCvSetUp();
    Scene& scene = TheScene();
    // Stops before anything is registered: times from a picture without the claimed targets would
    // mean nothing.
    if (const std::string wrong = VerifyScene(scene); !wrong.empty()) {
        std::fprintf(stderr, "huetap_bench: the test pictures are not as intended:\n%s",
                     wrong.c_str());
        return 1;
    }
    benchmark::AddCustomContext("cpu_model", cpuModel());
    benchmark::AddCustomContext("opencv", std::string(OpenCvVersion()) + ", one thread");
    benchmark::AddCustomContext("picture", "1920x1080");
    RegisterSearchBenchmarks(scene);
    RegisterLargeBenchmarks(scene);

    // Declared before the window so that it is destroyed after it; a QWindow must not outlive the
    // application object.
    std::unique_ptr<QGuiApplication> app;
    std::unique_ptr<QWindow> window;
    const char* display = std::getenv("DISPLAY");
    // An empty DISPLAY counts as none.
    if (display && *display) {
        // Both variables are read while QGuiApplication is constructed, so they must be set first.
        // Scaling is off to keep one picture pixel on one screen pixel.
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
        app = std::make_unique<QGuiApplication>(argc, argv);
        std::string error;
        window = ShowOnScreen(scene.pictures[0].bits, error);
        if (!window) {
            std::fprintf(stderr, "huetap_bench: %s\n", error.c_str());
            return 1;
        }
        RegisterCaptureBenchmarks(scene.pictures[0].bits);
    } else {
        std::fprintf(stderr, "huetap_bench: no DISPLAY, the capture benchmarks are left out\n");
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
