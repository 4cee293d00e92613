#pragma once
// The click job record. The run cycle (TBaseCtrl) derives from it.

#include "search/BitmapData.h"
#include "search/Stream.h"

#include <cstdint>
#include <memory>
#include <string>

namespace huetap {

class TMouseObj {
public:
    TMouseObj() = default;
    virtual ~TMouseObj() = default;
    TMouseObj(const TMouseObj&) = delete;
    TMouseObj& operator=(const TMouseObj&) = delete;

    // The search image decoded from FImageData, cached on first use; null
    // while FImageData is empty. Throws when the base64 text is refused.
    TBDBitmapData* GetImage();

    std::unique_ptr<TBDBitmapData> FImage;
    int32_t FPointX = 0;
    int32_t FPointY = 0;
    std::string FStartTime;
    int32_t FStartDelay = 10000;
    int32_t FStopTimes = 100;
    std::string FColor = "clBlack";
    int32_t FScopeTop = 0;
    int32_t FScopeBottom = 768;
    int32_t FScopeLeft = 0;
    int32_t FScopeRight = 1024;
    std::string FImageData;
    int32_t FColorSimilar = 100;
    int32_t FImageSimilar = 100;
    int32_t FRandMin = 0;
    int32_t FRandMax = 0;
    uint8_t FIntervalMode = 0; // 1 random, else fixed
    uint8_t FPointMode = 0;    // 0 cursor, 1 fixed point, 2 colour, 3 image
    uint8_t FButton = 0;       // 0 left, 1 right, 2 middle
    uint8_t FAction = 0;       // 0 single, 1 double, 2 down, 3 up
    uint8_t FStartMode = 0;    // 0 at once, 1 time of day, 2+ after FStartDelay wait ticks
    uint8_t FStopMode = 0;     // 1 after FStopTimes clicks, else on command
    uint8_t FAfterClick = 0;   // 1 cursor back, 2 cursor back and left click
    bool FPartScreen = false;
    int32_t FInterval = 1000;
};

// Decodes strict base64 into a new stream positioned at its end.
// Throws std::invalid_argument on text it refuses.
std::unique_ptr<TMemoryStream> Base64ToStream(const std::string& text);

} // namespace huetap
