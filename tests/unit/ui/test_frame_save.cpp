// SaveToObj: the frame's controls copied into a click job, step by step.

#include "support/FrameTestApp.h"

#include "engine/uObject.h"
#include "search/IntText.h"

#include <QLineEdit>
#include <QTest>
#include <functional>
#include <string>

namespace huetap::test {
namespace {

// The fields in the order SaveToObj writes them, with their step number.
struct Field {
    // Ties a failing box to how far the copy got: fields with a lower step have been written, this
    // one and the later ones have not.
    int step;
    const char* name;
    // Gives text for numbers and strings alike, so one loop can compare all the fields.
    std::function<std::string(const TMouseObj&)> value;
};

template <typename T> std::string str(T v) {
    // The cast makes a bool or an enum print as a number too; true becomes "1".
    return std::to_string(static_cast<int64_t>(v));
}

const std::vector<Field>& fields() {
    // The step numbers must follow the order of the writes in SaveToObj. If that order changes,
    // change them here and in kFailRows, or BadBoxFails compares fields with the wrong job.
    static const std::vector<Field> all = {
        {1, "FPointMode", [](const TMouseObj& j) { return str(j.FPointMode); }},
        {2, "FStartMode", [](const TMouseObj& j) { return str(j.FStartMode); }},
        {3, "FButton", [](const TMouseObj& j) { return str(j.FButton); }},
        {4, "FAction", [](const TMouseObj& j) { return str(j.FAction); }},
        {5, "FInterval", [](const TMouseObj& j) { return str(j.FInterval); }},
        {6, "FStopMode", [](const TMouseObj& j) { return str(j.FStopMode); }},
        {7, "FStopTimes", [](const TMouseObj& j) { return str(j.FStopTimes); }},
        {8, "FAfterClick", [](const TMouseObj& j) { return str(j.FAfterClick); }},
        {9, "FColor", [](const TMouseObj& j) { return j.FColor; }},
        {10, "FPartScreen", [](const TMouseObj& j) { return str(j.FPartScreen); }},
        {11, "FScopeTop", [](const TMouseObj& j) { return str(j.FScopeTop); }},
        {12, "FScopeBottom", [](const TMouseObj& j) { return str(j.FScopeBottom); }},
        {13, "FScopeLeft", [](const TMouseObj& j) { return str(j.FScopeLeft); }},
        {14, "FScopeRight", [](const TMouseObj& j) { return str(j.FScopeRight); }},
        {15, "FColorSimilar", [](const TMouseObj& j) { return str(j.FColorSimilar); }},
        {16, "FRandMin", [](const TMouseObj& j) { return str(j.FRandMin); }},
        {17, "FRandMax", [](const TMouseObj& j) { return str(j.FRandMax); }},
        {18, "FIntervalMode", [](const TMouseObj& j) { return str(j.FIntervalMode); }},
    };
    return all;
}

// A job whose every field differs from what the frame writes, so that each
// write shows; the fields the frame never writes are set too.
void fillSentinels(TMouseObj& j) {
    // The untouched frame writes 2 or 0 to these, so a 9 left behind means that the field was not
    // written.
    j.FPointMode = j.FStartMode = j.FButton = j.FAction = 9;
    j.FStopMode = j.FAfterClick = j.FIntervalMode = 9;
    j.FInterval = j.FStopTimes = j.FScopeTop = j.FScopeBottom = -1;
    j.FScopeLeft = j.FScopeRight = j.FColorSimilar = j.FRandMin = j.FRandMax = -1;
    j.FColor = "sentinel";
    // A bool has only two values, so this one shows a write only when the frame writes false, as
    // it does by default.
    j.FPartScreen = true;
    // From here on come the fields that SaveToObj leaves alone; expectUnwrittenKept looks for
    // these same values, so change both together.
    j.FPointX = j.FPointY = j.FStartDelay = j.FImageSimilar = -7;
    j.FStartTime = "12:00:00";
    j.FImageData = "Qk0=";
}

void expectUnwrittenKept(const TMouseObj& j) {
    EXPECT_EQ(j.FPointX, -7);
    EXPECT_EQ(j.FPointY, -7);
    EXPECT_EQ(j.FStartDelay, -7);
    EXPECT_EQ(j.FImageSimilar, -7);
    EXPECT_EQ(j.FStartTime, "12:00:00");
    EXPECT_EQ(j.FImageData, "Qk0=");
}

using SaveToObjTest = FrameTest;

TEST_F(SaveToObjTest, UntouchedFrameGivesItsDefaults) {
    // Needs an entry for every name in fields(), as at() throws for a missing one. The random
    // limits are kept in milliseconds in different units: the lower box counts tenths of a second,
    // so 1 gives 100, the upper one whole seconds, so 5 gives 5000.
    const std::map<std::string, std::string> expected = {
        {"FPointMode", "2"},  {"FStartMode", "0"},     {"FButton", "0"},
        {"FAction", "0"},     {"FInterval", "1000"},   {"FStopMode", "0"},
        {"FStopTimes", "1"},  {"FAfterClick", "0"},    {"FColor", "clBlack"},
        {"FPartScreen", "0"}, {"FScopeTop", "0"},      {"FScopeBottom", "768"},
        {"FScopeLeft", "0"},  {"FScopeRight", "1024"}, {"FColorSimilar", "100"},
        {"FRandMin", "100"},  {"FRandMax", "5000"},    {"FIntervalMode", "0"},
    };
    TMouseObj job;
    fillSentinels(job);
    frame->SaveToObj(job);
    for (const Field& f : fields())
        EXPECT_EQ(f.value(job), expected.at(f.name)) << f.name;
    expectUnwrittenKept(job);
}

TEST_F(SaveToObjTest, MainWindowStartsWithTenSeconds) {
    ApplyMainWindowSettings(*frame);
    TMouseObj job;
    frame->SaveToObj(job);
    EXPECT_EQ(job.FInterval, 10000);
    // The spinner is checked beside the job, so that its position and the 10 × 1000 ms that get
    // saved agree.
    EXPECT_EQ(frame->UpDown3->position(), 10);
    EXPECT_TRUE(frame->btnCaptureColor->isEnabled());
}

struct ValueCase {
    const char* what;
    std::function<void(TfrmDefine&)> set;
    // Widens every field to 64 bits, so that one type of expected value serves the numbers, the
    // modes and the bool.
    std::function<int64_t(const TMouseObj&)> get;
    int64_t expected;
};

// Hours, minutes, seconds and tenths of a second, in that order. setText sends no key events, so
// whatever a box does with typed keys plays no part here.
void typeInterval(TfrmDefine& f, const char* h, const char* m, const char* s, const char* t) {
    f.edIntHour->setText(h);
    f.edIntMinute->setText(m);
    f.edIntSecond->setText(s);
    f.edIntTen->setText(t);
}

TEST_F(SaveToObjTest, ValuesReachTheJobAsWritten) {
    auto interval_ = [](const TMouseObj& j) { return int64_t{j.FInterval}; };
    auto similar = [](const TMouseObj& j) { return int64_t{j.FColorSimilar}; };
    auto stopTimes = [](const TMouseObj& j) { return int64_t{j.FStopTimes}; };
    auto randMin = [](const TMouseObj& j) { return int64_t{j.FRandMin}; };
    auto randMax = [](const TMouseObj& j) { return int64_t{j.FRandMax}; };
    // An interval is the sum of its four boxes in milliseconds, and a box may exceed its clock
    // range: 75 minutes are 75 × 60000 = 4500000. The largest is 99 × 3600000 + 99 × 60000 + 99 ×
    // 1000 + 9 × 100 = 362439900, which still fits in 32 bits. Numbers may have leading zeros, a
    // leading blank or a sign, and $ marks hex, so $10 is 16.
    const ValueCase cases[] = {
        {"99 hours", [](auto& f) { typeInterval(f, "99", "0", "0", "0"); }, interval_, 356400000},
        {"75 minutes", [](auto& f) { typeInterval(f, "0", "75", "0", "0"); }, interval_, 4500000},
        {"all zero", [](auto& f) { typeInterval(f, "0", "0", "0", "0"); }, interval_, 0},
        {"largest", [](auto& f) { typeInterval(f, "99", "99", "99", "9"); }, interval_, 362439900},
        {"1h 2m 3.4s", [](auto& f) { typeInterval(f, "1", "2", "3", "4"); }, interval_, 3723400},
        {"similar 0", [](auto& f) { f.edSimilar->setText("0"); }, similar, 0},
        {"similar 250", [](auto& f) { f.edSimilar->setText("250"); }, similar, 250},
        {"similar max", [](auto& f) { f.edSimilar->setText("2147483647"); }, similar, 2147483647},
        {"stop 0", [](auto& f) { f.edStopTimes->setText("0"); }, stopTimes, 0},
        {"leading zeros", [](auto& f) { f.edStopTimes->setText("007"); }, stopTimes, 7},
        {"leading blank", [](auto& f) { f.edStopTimes->setText(" 7"); }, stopTimes, 7},
        {"stop 32767", [](auto& f) { f.edStopTimes->setText("32767"); }, stopTimes, 32767},
        {"random -5", [](auto& f) { f.lblRanB->setText("-5"); }, randMin, -500},
        {"random 999", [](auto& f) { f.lblRanB->setText("999"); }, randMin, 99900},
        {"random +3 s", [](auto& f) { f.lblRanE->setText("+3"); }, randMax, 3000},
        {"random 999 s", [](auto& f) { f.lblRanE->setText("999"); }, randMax, 999000},
        {"hex left", [](auto& f) { f.edColorL->setText("$10"); },
         [](const TMouseObj& j) { return int64_t{j.FScopeLeft}; }, 16},
        {"hex right", [](auto& f) { f.edColorR->setText("$400"); },
         [](const TMouseObj& j) { return int64_t{j.FScopeRight}; }, 1024},
        {"top", [](auto& f) { f.edColorT->setText("12"); },
         [](const TMouseObj& j) { return int64_t{j.FScopeTop}; }, 12},
        {"bottom", [](auto& f) { f.edColorB->setText("34"); },
         [](const TMouseObj& j) { return int64_t{j.FScopeBottom}; }, 34},
        {"middle button", [](auto& f) { f.cbButton->setCurrentIndex(2); },
         [](const TMouseObj& j) { return int64_t{j.FButton}; }, 2},
        {"button up", [](auto& f) { f.cbClick->setCurrentIndex(3); },
         [](const TMouseObj& j) { return int64_t{j.FAction}; }, 3},
        {"stop by count", [](auto& f) { f.rbStopClick->setChecked(true); },
         [](const TMouseObj& j) { return int64_t{j.FStopMode}; }, 1},
        {"part screen", [](auto& f) { f.rbPart->setChecked(true); },
         [](const TMouseObj& j) { return int64_t{j.FPartScreen}; }, 1},
        {"random interval", [](auto& f) { f.rbRandInt->setChecked(true); },
         [](const TMouseObj& j) { return int64_t{j.FIntervalMode}; }, 1},
    };
    for (const ValueCase& c : cases) {
        // A new frame for each case, so that no text or choice from an earlier row is left in the
        // boxes.
        TfrmDefine f;
        c.set(f);
        TMouseObj job;
        f.SaveToObj(job);
        EXPECT_EQ(c.get(job), c.expected) << c.what;
    }
}

TEST_F(SaveToObjTest, ColourTextGoesUnchanged) {
    // The $ notation that is read as a number in the edge boxes stays plain text here; the job
    // holds the colour as a string.
    frame->edColor->setText("$00123456");
    TMouseObj job;
    frame->SaveToObj(job);
    EXPECT_EQ(job.FColor, "$00123456");
}

TEST_F(SaveToObjTest, TypedBeyondTheSpinnerRangeReachesTheJob) {
    // Selected first, so that the typed digits replace the old text instead of joining it.
    frame->edIntHour->selectAll();
    QTest::keyClicks(frame->edIntHour, "99");
    frame->edSimilar->selectAll();
    QTest::keyClicks(frame->edSimilar, "250");
    TMouseObj job;
    frame->SaveToObj(job);
    // 99 hours are 99 × 3600000; the extra 1000 is the one second that an untouched frame starts
    // with.
    EXPECT_EQ(job.FInterval, 356400000 + 1000);
    EXPECT_EQ(job.FColorSimilar, 250);
}

struct FailRow {
    const char* name;
    // The object name of a QLineEdit in the frame; findChild gives null for any other name.
    const char* box;
    const char* text;
    // Several boxes can share a step: hours and tenths both fail at 5, since both go into
    // FInterval.
    int step; // the step that throws
};

class BadBoxFails : public FrameTest, public ::testing::WithParamInterface<FailRow> {};

TEST_P(BadBoxFails, AtItsStepAfterWritingTheEarlierFields) {
    const FailRow& c = GetParam();
    TMouseObj reference;
    // The reference starts from the sentinels as well, so it differs from the sentinel job only in
    // what SaveToObj writes.
    fillSentinels(reference);
    frame->SaveToObj(reference);
    TMouseObj sentinel;
    fillSentinels(sentinel);

    // A second frame gets the bad text, while the fixture's own stays untouched and supplies the
    // reference.
    TfrmDefine f;
    f.findChild<QLineEdit*>(c.box)->setText(c.text);
    TMouseObj job;
    fillSentinels(job);
    EXPECT_THROW(f.SaveToObj(job), EConvertError);
    for (const Field& field : fields()) {
        // With an empty stop count, step 7, the fields of steps 1 to 6 must hold the frame's
        // values and those from 7 on their sentinels. So the copy neither rolls back what it wrote
        // nor writes the field that failed.
        const TMouseObj& expected = field.step < c.step ? reference : sentinel;
        EXPECT_EQ(field.value(job), field.value(expected)) << field.name;
    }
    expectUnwrittenKept(job);
}

// There is a row for each step that reads a number from a box. 2147483648 is one more than 32
// signed bits hold, while 2147483647 is accepted above. A trailing blank fails although a leading
// one passes, and 1a fails because hex needs its $.
const FailRow kFailRows[] = {
    {.name = "hours_empty", .box = "edIntHour", .text = "", .step = 5},
    {.name = "tenths_letter", .box = "edIntTen", .text = "x", .step = 5},
    {.name = "stop_times_empty", .box = "edStopTimes", .text = "", .step = 7},
    {.name = "stop_times_beyond_32_bits", .box = "edStopTimes", .text = "2147483648", .step = 7},
    {.name = "top_empty", .box = "edColorT", .text = "", .step = 11},
    {.name = "bottom_trailing_blank", .box = "edColorB", .text = "7 ", .step = 12},
    {.name = "left_trailing_letter", .box = "edColorL", .text = "1a", .step = 13},
    {.name = "right_empty", .box = "edColorR", .text = "", .step = 14},
    {.name = "similar_beyond_32_bits", .box = "edSimilar", .text = "2147483648", .step = 15},
    {.name = "random_lower_letter", .box = "lblRanB", .text = "a", .step = 16},
    {.name = "random_upper_unit", .box = "lblRanE", .text = "5s", .step = 17},
};
// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(Rows, BadBoxFails, ::testing::ValuesIn(kFailRows),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace huetap::test
