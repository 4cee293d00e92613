// What each screen-cast buffer does to a stream's picture and pointer place:
// a table of the buffers producers send (a picture, the pointer alone moved,
// an empty or corrupted chunk, a buffer from before a size change ...), and
// the picture kept as a copy, so that the buffer can go back to the producer
// at once and the producer's next use of it changes nothing seen.
#include "platform/portal/PipeWireFrameStore.h"

#include <gtest/gtest.h>

#include <spa/buffer/buffer.h>
#include <spa/buffer/meta.h>

#include <vector>

namespace huetap {
namespace {

constexpr int32_t kWidth = 3, kHeight = 2;

// A buffer as PipeWire hands it over: one data block with its chunk, the
// header and cursor metadata.
struct TestBuffer {
    std::vector<uint8_t> memory;
    spa_chunk chunk{};
    spa_data data{};
    spa_meta_header header{};
    spa_meta_cursor cursor{};
    spa_meta metas[2]{};
    spa_buffer buffer{};

    // A picture of kWidth x kHeight whose pixels say `seed`; rows `stride` apart.
    explicit TestBuffer(uint8_t seed, uint32_t stride = kWidth * 4, uint32_t offset = 0)
        : memory(offset + stride * kHeight) {
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth * 4; ++x)
                memory[offset + stride * y + x] = static_cast<uint8_t>(seed + y * 16 + x);
        chunk = {offset, static_cast<uint32_t>(memory.size()) - offset,
                 static_cast<int32_t>(stride), 0};
        data.type = SPA_DATA_MemFd;
        data.maxsize = static_cast<uint32_t>(memory.size());
        data.data = memory.data();
        data.chunk = &chunk;
        metas[0] = {SPA_META_Header, sizeof header, &header};
        metas[1] = {SPA_META_Cursor, sizeof cursor, &cursor};
        buffer = {2, 1, metas, &data};
    }
    TestBuffer(const TestBuffer&) = delete;

    void pointerAt(int32_t x, int32_t y) {
        cursor.id = 1;
        cursor.position = {x, y};
    }
};

// The front picture is kWidth x kHeight and its pixels say `seed`.
::testing::AssertionResult showsPicture(const PipeWireFrameStore& store, uint8_t seed) {
    const PipeWireFrame f = store.frame();
    if (!f.pixels)
        return ::testing::AssertionFailure() << "no picture";
    if (f.width != kWidth || f.height != kHeight)
        return ::testing::AssertionFailure() << "a picture of " << f.width << "x" << f.height;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth * 4; ++x)
            if (f.pixels[f.stride * y + x] != static_cast<uint8_t>(seed + y * 16 + x))
                return ::testing::AssertionFailure()
                       << "byte " << x << " of row " << y << " is not of picture " << int{seed};
    return ::testing::AssertionSuccess();
}

struct BufferCase {
    const char* name;
    void (*make)(TestBuffer&); // from a picture of seed 2 with the pointer at 1,1
    bool picture;              // replaces the picture before
    int32_t pointerX;          // where the pointer is after it; -1: off the stream
};

std::ostream& operator<<(std::ostream& os, const BufferCase& c) {
    return os << c.name;
}

const BufferCase kBuffers[] = {
    {"Picture", [](TestBuffer&) {}, true, 2},
    {"PointerOnlyAsMutterSendsIt", // no picture: an empty chunk marked corrupted
     [](TestBuffer& b) {
         b.chunk.size = 0;
         b.chunk.flags = SPA_CHUNK_FLAG_CORRUPTED;
     },
     false, 2},
    {"EmptyChunk", [](TestBuffer& b) { b.chunk.size = 0; }, false, 2},
    {"CorruptedChunk", [](TestBuffer& b) { b.chunk.flags = SPA_CHUNK_FLAG_CORRUPTED; }, false, 2},
    {"CorruptedHeader", [](TestBuffer& b) { b.header.flags = SPA_META_HEADER_FLAG_CORRUPTED; },
     false, 2},
    {"NoMemory", [](TestBuffer& b) { b.data.data = nullptr; }, false, 2},
    {"NoDataBlock", [](TestBuffer& b) { b.buffer.n_datas = 0; }, false, 2},
    {"SmallerThanTheStream", [](TestBuffer& b) { b.data.maxsize -= 1; }, false, 2},
    {"RowsCloserThanAPictureRow", [](TestBuffer& b) { b.chunk.stride = kWidth * 4 - 4; }, false, 2},
    {"NoStrideSaid", [](TestBuffer& b) { b.chunk.stride = 0; }, true, 2},
    {"PointerOffTheStream", [](TestBuffer& b) { b.cursor.id = 0; }, true, -1},
    // Absent metadata says nothing new: the pointer stays where it was.
    {"NoCursorMetadata", [](TestBuffer& b) { b.buffer.n_metas = 1; }, true, 1},
};

class BufferTest : public ::testing::TestWithParam<BufferCase> {};

TEST_P(BufferTest, ReplacesThePictureOnlyWithAPicture) {
    const BufferCase& c = GetParam();
    PipeWireFrameStore store;
    store.setSize(kWidth, kHeight);
    TestBuffer first(1);
    first.pointerAt(1, 1);
    ASSERT_TRUE(store.take(first.buffer));
    ASSERT_TRUE(store.swap());
    ASSERT_TRUE(showsPicture(store, 1));

    TestBuffer next(2);
    next.pointerAt(2, 1);
    c.make(next);
    store.take(next.buffer);
    EXPECT_EQ(store.swap(), c.picture);
    EXPECT_TRUE(showsPicture(store, c.picture ? 2 : 1));
    int32_t x = -1, y = -1;
    ASSERT_EQ(store.cursor(x, y), c.pointerX >= 0);
    EXPECT_EQ(x, c.pointerX);
}

INSTANTIATE_TEST_SUITE_P(PipeWireFrameStore, BufferTest, ::testing::ValuesIn(kBuffers),
                         [](const auto& row) { return std::string(row.param.name); });

// Rows further apart than a picture row, and a picture that starts into the
// memory, are read where the chunk says.
TEST(PipeWireFrameStore, ReadsRowsWhereTheChunkSays) {
    PipeWireFrameStore store;
    store.setSize(kWidth, kHeight);
    TestBuffer padded(5, kWidth * 4 + 8, 12);
    ASSERT_TRUE(store.take(padded.buffer));
    ASSERT_TRUE(store.swap());
    EXPECT_TRUE(showsPicture(store, 5));
}

// The buffer goes back to the producer once taken, which paints its next
// frame into it: the picture seen is the one taken, and the front changes
// only at a swap, to the newest picture taken.
TEST(PipeWireFrameStore, KeepsACopyAndChangesTheFrontOnlyAtASwap) {
    PipeWireFrameStore store;
    store.setSize(kWidth, kHeight);
    EXPECT_EQ(store.frame().pixels, nullptr);
    TestBuffer b(1);
    ASSERT_TRUE(store.take(b.buffer));
    EXPECT_EQ(store.frame().pixels, nullptr) << "before the swap";
    ASSERT_TRUE(store.swap());
    b.memory.assign(b.memory.size(), 0xEE); // the producer's next use
    EXPECT_TRUE(showsPicture(store, 1));

    TestBuffer second(2), third(3);
    ASSERT_TRUE(store.take(second.buffer));
    ASSERT_TRUE(store.take(third.buffer));
    EXPECT_TRUE(showsPicture(store, 1)) << "until the swap";
    ASSERT_TRUE(store.swap());
    EXPECT_TRUE(showsPicture(store, 3));
    EXPECT_FALSE(store.swap()) << "nothing new";
    EXPECT_TRUE(showsPicture(store, 3));
}

// A buffer of the size before a format change carries no picture of the new
// size; the old picture stays until one of the new size comes.
TEST(PipeWireFrameStore, TakesPicturesOfTheSizeTheFormatSays) {
    PipeWireFrameStore store;
    store.setSize(kWidth, kHeight);
    TestBuffer old(1);
    ASSERT_TRUE(store.take(old.buffer));
    ASSERT_TRUE(store.swap());
    store.setSize(kWidth, kHeight + 1);
    TestBuffer stale(2);
    store.take(stale.buffer);
    EXPECT_FALSE(store.swap());
    EXPECT_TRUE(showsPicture(store, 1));
    store.setSize(kWidth, kHeight);
    ASSERT_TRUE(store.take(stale.buffer));
    ASSERT_TRUE(store.swap());
    EXPECT_TRUE(showsPicture(store, 2));
}

} // namespace
} // namespace huetap
