// The click job record: defaults, the cached search image, base64 decoding.
#include "EngineFixture.h"

#include <stdexcept>

namespace huetap {
namespace {

// Both random bounds start at 0, so a job switched to random intervals without setting them draws
// 0 and gets no click ticks.
TEST(MouseObj, NewJobHasEveryDefault) {
    TMouseObj job;
    EXPECT_EQ(job.FImage, nullptr);
    EXPECT_EQ(job.FInterval, 1000);
    EXPECT_EQ(job.FIntervalMode, 0);
    EXPECT_EQ(job.FPointMode, 0);
    EXPECT_EQ(job.FButton, 0);
    EXPECT_EQ(job.FAction, 0);
    EXPECT_EQ(job.FStartMode, 0);
    EXPECT_EQ(job.FStopMode, 0);
    EXPECT_EQ(job.FStopTimes, 100);
    EXPECT_EQ(job.FColor, "clBlack");
    EXPECT_EQ(job.FColorSimilar, 100);
    EXPECT_EQ(job.FImageSimilar, 100);
    EXPECT_FALSE(job.FPartScreen);
    EXPECT_EQ(job.FScopeLeft, 0);
    EXPECT_EQ(job.FScopeTop, 0);
    EXPECT_EQ(job.FScopeRight, 1024);
    EXPECT_EQ(job.FScopeBottom, 768);
    EXPECT_EQ(job.FRandMin, 0);
    EXPECT_EQ(job.FRandMax, 0);
    EXPECT_EQ(job.FStartDelay, 10000);
    EXPECT_EQ(job.FAfterClick, 0);
    EXPECT_EQ(job.FPointX, 0);
    EXPECT_EQ(job.FPointY, 0);
    EXPECT_TRUE(job.FStartTime.empty());
    EXPECT_TRUE(job.FImageData.empty());
}

// Null stands for "no image given". Text that decodes to something unusable gives an image object
// with an error instead, so callers have to tell the two apart.
TEST(MouseObj, EmptyImageDataGivesNoImageAndCreatesNothing) {
    TMouseObj job;
    EXPECT_EQ(job.GetImage(), nullptr);
    EXPECT_EQ(job.FImage, nullptr);
}

TEST(MouseObj, ImageIsDecodedOnceAndCached) {
    TMouseObj job;
    job.FImageData = BmpBase64(3, 2, 0x123456);
    TBDBitmapData* first = job.GetImage();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->Error().empty());
    EXPECT_EQ(first->Width(), 3);
    EXPECT_EQ(first->Height(), 2);
    EXPECT_EQ(first->Pixel(2, 1), 0x123456u);
    EXPECT_EQ(first->KeyColor(), -1);

    // The cache does not follow the text: once an image is held, new data is ignored and the 3 by
    // 2 image stays.
    job.FImageData = BmpBase64(5, 5, 0);
    EXPECT_EQ(job.GetImage(), first);
    EXPECT_EQ(first->Width(), 3);
}

// Decoding throws before anything is stored, so the next call tries again and fails the same way
// instead of handing out a half-made image.
TEST(MouseObj, RefusedBase64LeavesNoImageAndFailsAgain) {
    TMouseObj job;
    job.FImageData = "QUJ";
    EXPECT_THROW(job.GetImage(), std::invalid_argument);
    EXPECT_EQ(job.FImage, nullptr);
    EXPECT_THROW(job.GetImage(), std::invalid_argument);
}

// The text is valid base64, so nothing is thrown; the failure shows in Error() and in a width of
// 0. A null check alone does not catch it.
TEST(MouseObj, DataThatIsNoBmpIsCachedWithItsError) {
    TMouseObj job;
    job.FImageData = "QUJD"; // "ABC"
    TBDBitmapData* image = job.GetImage();
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(image->Error().empty());
    EXPECT_EQ(image->Width(), 0);
    EXPECT_EQ(job.GetImage(), image);
}

struct Decoded {
    const char* text;
    std::vector<uint8_t> bytes;
};

// "+/+/" covers the two characters beyond letters and digits: 62, 63, 62, 63 pack into FB FF BF.
// The position is left at the end, so a reader that wants the bytes has to go back to the start
// first.
TEST(Base64ToStream, DecodesStandardBase64AndLeavesPositionAtEnd) {
    const Decoded cases[] = {
        {"", {}},        {"QUJD", {'A', 'B', 'C'}},    {"QUI=", {'A', 'B'}},
        {"QQ==", {'A'}}, {"+/+/", {0xFB, 0xFF, 0xBF}}, {"AAECAwQF", {0, 1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto stream = Base64ToStream(c.text);
        EXPECT_EQ(stream->Bytes(), c.bytes);
        EXPECT_EQ(stream->Position(), stream->Size());
    }
}

// Several rows are four bytes long, so a length check alone would let them through; the last row
// is one, as its non-ASCII letter takes two bytes. Line breaks are refused too, so wrapped base64
// has to be joined first.
TEST(Base64ToStream, RefusesTextOutsideStrictBase64) {
    const char* refused[] = {
        "QUJ",        // length not a multiple of four
        "Q",          //
        "QUJDQ",      //
        "QQ=",        //
        "QUJ-",       // URL alphabet
        "QUJ_",       //
        "QU D",       // blank
        "QUJD\n",     // line break
        "QU=D",       // fill inside a group
        "Q===",       // too much fill
        "QQ==QUJD",   // fill before the last group
        "QU\xC3\xA4", // non-ASCII
    };
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        EXPECT_THROW(Base64ToStream(text), std::invalid_argument);
    }
}

} // namespace
} // namespace huetap
