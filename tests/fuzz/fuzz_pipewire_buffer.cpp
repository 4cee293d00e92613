// Screen-cast buffers as a compositor might fill them: any chunk offset,
// size, stride and flags, any memory size, with or without metadata, for any
// stream size. Nothing is read outside the buffer's memory (the sanitizer's
// part), and a picture taken is the buffer's pixels where its chunk says.
#include "FuzzInput.h"
#include "platform/portal/PipeWireFrameStore.h"

#include <spa/buffer/buffer.h>
#include <spa/buffer/meta.h>

#include <vector>

using namespace huetap;

namespace {

void takeOne(fuzz::Input& in, PipeWireFrameStore& store, int32_t width, int32_t height) {
    std::vector<uint8_t> memory(in.u32() % 16384);
    for (size_t i = 0; i < memory.size(); ++i)
        memory[i] = static_cast<uint8_t>(i * 7 + 3);
    spa_chunk chunk{};
    chunk.offset = in.byte() & 1 ? in.u32() : in.u32() % 256;
    chunk.size = in.u32();
    chunk.stride = static_cast<int32_t>(in.byte() & 1 ? in.u32() : width * 4 + in.range(-4, 8));
    chunk.flags = in.byte() & 1 ? SPA_CHUNK_FLAG_CORRUPTED : 0;
    spa_data data{};
    data.type = SPA_DATA_MemFd;
    data.maxsize = in.byte() & 1 ? in.u32() : static_cast<uint32_t>(memory.size());
    if (data.maxsize > memory.size())
        data.maxsize = static_cast<uint32_t>(memory.size()); // the mapping is that large
    data.data = in.byte() & 1 ? nullptr : memory.data();
    data.chunk = &chunk;
    spa_meta_header header{};
    header.flags = in.byte() & 1 ? SPA_META_HEADER_FLAG_CORRUPTED : 0;
    spa_meta_cursor cursor{};
    cursor.id = in.byte();
    cursor.position = {static_cast<int32_t>(in.u32()), static_cast<int32_t>(in.u32())};
    const uint32_t cursorSize = in.byte() & 1 ? 4u : uint32_t{sizeof cursor}; // 4: too small
    spa_meta metas[2] = {{SPA_META_Header, sizeof header, &header},
                         {SPA_META_Cursor, cursorSize, &cursor}};
    spa_buffer buffer{static_cast<uint32_t>(in.range(0, 2)), static_cast<uint32_t>(in.range(0, 1)),
                      metas, &data};

    if (!store.take(buffer) || !store.swap())
        return;
    const PipeWireFrame f = store.frame();
    if (f.width != width || f.height != height || f.stride != ptrdiff_t{width} * 4)
        fuzz::disagree("a picture of another size than the stream's");
    const int64_t stride = chunk.stride > 0 ? chunk.stride : int64_t{width} * 4;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width * 4; ++x)
            if (f.pixels[f.stride * y + x] != memory[chunk.offset + stride * y + x])
                fuzz::disagree("a picture byte is not the buffer's byte where the chunk says");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    PipeWireFrameStore store;
    // A few format changes, each with a few buffers.
    while (in.left() > 0) {
        const int32_t width = in.range(0, 40), height = in.range(0, 40);
        store.setSize(width, height);
        for (int32_t n = in.range(1, 3); n > 0 && in.left() > 0; --n)
            takeOne(in, store, width, height);
    }
    return 0;
}
