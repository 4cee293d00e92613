/*
 * Builds the two pictures once, plants a known colour and cuts known sub-images, so that each
 * search has an expected answer. TheScene creates and keeps the scene; VerifyScene then checks
 * those answers with the plain loops, at tolerance 0 and at kTolerance, and returns the mismatches
 * as text.
 */
#include "Scene.h"

#include "Content.h"
#include "Peers.h"

namespace huetap::bench {

namespace {

struct Place {
    const char* size;
    int32_t x, y, width, height;
};
// A tray icon on the taskbar with its margin, and the focused button of the
// dialog in the bottom-right corner.
constexpr Place kPlaces[] = {{"32x32", 1744, 1044, 32, 32}, {"100x60", 1765, 950, 100, 60}};

void addTargets(Picture& picture) {
    // The pixel is planted before the cuts, so that a cut covering it would still match the
    // picture.
    picture.bits.SetPixel(kColorX, kColorY, kPresentColor);
    for (size_t k = 0; k < std::size(kPlaces); ++k) {
        const Place& place = kPlaces[k];
        ImageTarget& target = picture.images[k];
        target.size = place.size;
        target.x = place.x;
        target.y = place.y;
        Cut(picture.bits, place.x, place.y, place.width, place.height, target.present);
        // The mirror image has the same size and colours as the present one, so a search has to
        // compare positions to reject it.
        MirrorLeftRight(target.present, target.absent);
    }
}

std::string at(const std::string& what, int32_t x, int32_t y) {
    return what + " found at " + std::to_string(x) + "," + std::to_string(y) + "\n";
}

std::string verifyColors(const Picture& picture) {
    std::string wrong;
    for (int32_t tolerance : {0, kTolerance}) {
        const std::string what = picture.name + " tolerance " + std::to_string(tolerance);
        int32_t x = 0, y = 0;
        if (PlainFindColor(picture.bits, kAbsentColor, tolerance, x, y))
            wrong += at(what + " absent colour", x, y);
        // A search reports its first hit, so an equal colour earlier in the picture fails this
        // check as well as a miss does.
        if (!PlainFindColor(picture.bits, kPresentColor, tolerance, x, y) || x != kColorX ||
            y != kColorY)
            wrong += at(what + " present colour", x, y);
    }
    return wrong;
}

std::string verifyImages(const Picture& picture) {
    std::string wrong;
    for (const ImageTarget& target : picture.images)
        for (int32_t tolerance : {0, kTolerance}) {
            const std::string what =
                picture.name + " " + target.size + " tolerance " + std::to_string(tolerance);
            int32_t x = 0, y = 0;
            if (PlainFindImage(picture.bits, target.absent, tolerance, x, y))
                wrong += at(what + " absent image", x, y);
            if (!PlainFindImage(picture.bits, target.present, tolerance, x, y) || x != target.x ||
                y != target.y)
                wrong += at(what + " present image", x, y);
        }
    return wrong;
}

bool build(Scene& scene) {
    scene.pictures[0].name = "realistic";
    MakeDesktopPicture(scene.pictures[0].bits, 20240601);
    scene.pictures[1].name = "noise";
    MakeNoisePicture(scene.pictures[1].bits, 7);
    for (Picture& picture : scene.pictures)
        addTargets(picture);
    return true;
}

} // namespace

Scene& TheScene() {
    static Scene scene;
    // A static initialiser runs once, even with several threads calling, so later calls return the
    // scene without painting it again. build returns a value only to serve as this initialiser.
    static const bool built = build(scene);
    (void)built;
    return scene;
}

// An empty result means that every expected answer was confirmed.
std::string VerifyScene(const Scene& scene) {
    std::string wrong;
    for (const Picture& picture : scene.pictures)
        wrong += verifyColors(picture) + verifyImages(picture);
    return wrong;
}

} // namespace huetap::bench
