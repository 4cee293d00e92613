// The plain kernels, and the choice of the version the searches use.
#include "ScanKernels.h"
#include "ScanBytes.h"

#include <cstdlib>
#include <cstring>

namespace huetap::scan {

namespace {

// The top byte of the result is always clear, so a probe's pixel must have bits 24 to 31 clear to
// compare equal.
uint32_t pixelAt(const uint8_t* p) {
    return p[0] | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16);
}

bool near(const uint8_t* a, const uint8_t* b, Limits l) {
    return std::abs(a[0] - b[0]) <= l.blue && std::abs(a[1] - b[1]) <= l.green &&
           std::abs(a[2] - b[2]) <= l.red;
}

// Tries the probes in order at each pixel and drops the pixel at the first mismatch, so q reaches
// n only where all of them match. A count of 0 gives -1.
int32_t findEqualScalar(const Probe* probes, int n, int32_t count) {
    for (int32_t k = 0; k < count; ++k) {
        int q = 0;
        while (q < n && pixelAt(probes[q].run + 3 * k) == probes[q].pixel)
            ++q;
        if (q == n)
            return k;
    }
    return -1;
}

int32_t findNearScalar(const Probe* probes, int n, int32_t count, Limits limits) {
    uint8_t want[kMaxProbes][3];
    // The wanted values are split into channel bytes once, before the scan, in the blue, green,
    // red order of the runs.
    for (int q = 0; q < n; ++q)
        for (int c = 0; c < 3; ++c)
            want[q][c] = static_cast<uint8_t>(probes[q].pixel >> (8 * c));
    for (int32_t k = 0; k < count; ++k) {
        int q = 0;
        while (q < n && near(probes[q].run + 3 * k, want[q], limits))
            ++q;
        if (q == n)
            return k;
    }
    return -1;
}

// Stops at the first pair beyond the limits; an empty run counts as near.
bool allNearScalar(const uint8_t* a, const uint8_t* b, int32_t count, Limits limits) {
    for (int32_t i = 0; i < count; ++i)
        if (!near(a + 3 * i, b + 3 * i, limits))
            return false;
    return true;
}

int32_t findColorScalar(const ColorProbe& probe, const uint8_t* run, int32_t count) {
    const Probe p{run, probe.pixel};
    return probe.near ? findNearScalar(&p, 1, count, probe.limits) : findEqualScalar(&p, 1, count);
}

int32_t findColor4Scalar(const ColorProbe& probe, const uint8_t* run, int32_t count) {
    // An exact probe becomes limits of 0, so one compare serves both kinds. The step is 4 bytes,
    // and the fourth is never read.
    const Limits l = probe.near ? probe.limits : Limits{};
    const uint8_t want[3] = {static_cast<uint8_t>(probe.pixel),
                             static_cast<uint8_t>(probe.pixel >> 8),
                             static_cast<uint8_t>(probe.pixel >> 16)};
    for (int32_t k = 0; k < count; ++k)
        if (near(run + 4 * k, want, l))
            return k;
    return -1;
}

int32_t findBoxesScalar(const BoxProbe& b, const uint8_t* const* runs, int32_t count) {
    auto inBox = [&](int q, int32_t k) {
        // The cast wraps a byte below the low bound round to a large value, so one compare checks
        // both ends. With low 10 and width 20, byte 30 gives 20 and passes, while byte 5 gives 251
        // and fails.
        for (int c = 0; c < 3; ++c)
            if (static_cast<uint8_t>(runs[q][3 * k + c] - b.low[q][c]) > b.width[q][c])
                return false;
        return true;
    };
    for (int32_t k = 0; k < count; ++k) {
        int q = 0;
        while (q < b.n && inBox(q, k))
            ++q;
        if (q == b.n)
            return k;
    }
    return -1;
}

void repeatAcross(const uint8_t (&bytes)[3], uint8_t (&pattern)[96]) {
    const Cycle c = CycleOf(bytes);
    // Twelve words of 8 bytes fill the 96; the three words of the cycle repeat every 24 bytes, so
    // the period of 3 runs on unbroken.
    for (int i = 0; i < 12; ++i)
        std::memcpy(pattern + 8 * i, &c.w[i % 3], 8);
}

bool cpuHas(Path path) {
    switch (path) {
    case Path::Scalar:
    case Path::Sse2: // the x86-64 baseline
        return true;
    case Path::Avx2:
        __builtin_cpu_init(); // may run before the library's own initialisation
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2");
    case Path::Avx512:
        // AVX2 is required as well because the AVX-512 box search hands its last pixels to the
        // AVX2 kernel.
        return cpuHas(Path::Avx2) && __builtin_cpu_supports("avx512f") &&
               __builtin_cpu_supports("avx512bw");
    }
    return false;
}

struct Choice {
    Path path;
    const Kernels* kernels;
};

Choice& choice() {
    // Chosen once, at the first call, from the widest path down; the reference lets ForcePath
    // replace it later.
    static Choice c = cpuHas(Path::Avx512) ? Choice{Path::Avx512, &kAvx512}
                      : cpuHas(Path::Avx2) ? Choice{Path::Avx2, &kAvx2}
                                           : Choice{Path::Sse2, &kSse2};
    return c;
}

} // namespace

// The SSE2 kernels fall back on this table for runs too short for one of their vector steps.
const Kernels kScalar = {"scalar",         findEqualScalar, findNearScalar, findColorScalar,
                         findColor4Scalar, allNearScalar,   findBoxesScalar};

BoxProbe BoxProbeOf(const uint32_t* pixels, int n, Limits limits) {
    BoxProbe b;
    b.n = n;
    for (int q = 0; q < n; ++q) {
        const CompareBytes near = NearBytes(pixels[q], limits);
        uint8_t low[3];
        for (int c = 0; c < 3; ++c) {
            b.width[q][c] = static_cast<uint8_t>(near.width[c] ^ 0x80);
            // Undoing the flips gives high minus width, the low bound. For byte 250 and limit 10,
            // high is 255 and width 15, so low is 240.
            low[c] = b.low[q][c] = static_cast<uint8_t>((near.compare[c] ^ 0x80) - b.width[q][c]);
        }
        // The same box in two forms: the SSE2 kernel reads lows and widths, the AVX-512 one highs
        // and spans.
        repeatAcross(low, b.lows[q]);
        repeatAcross(b.width[q], b.widths[q]);
        repeatAcross(near.compare, b.highs[q]);
        repeatAcross(near.width, b.spans[q]);
    }
    return b;
}

ColorProbe ColorProbeOf(uint32_t pixel, const Limits* limits) {
    ColorProbe p;
    // The scalar equality compares against a value with a clear top byte, so stray high bits would
    // stop it from ever matching.
    p.pixel = pixel & 0xFFFFFF;
    p.near = limits != nullptr;
    if (limits)
        p.limits = *limits;
    // The patterns hold raw bytes for an exact probe and flipped bounds for a near one, so a
    // kernel must look at `near` before using them.
    const CompareBytes b = limits ? NearBytes(pixel, *limits) : ExactBytes(pixel);
    repeatAcross(b.compare, p.compare);
    repeatAcross(b.width, p.width);
    const CompareBytes w = NearBytes(pixel, limits ? *limits : Limits{});
    // A fourth byte within 0 .. 255 passes: high 255 and width 255, flipped.
    p.high4 = Word(w.compare, 0x7F);
    p.width4 = Word(w.width, 0x7F);
    return p;
}

bool Supported(Path path) {
    return cpuHas(path);
}

const Kernels& KernelsFor(Path path) {
    // Checked before the switch, so that no caller gets kernels whose instructions the processor
    // lacks.
    if (!cpuHas(path))
        return kScalar;
    switch (path) {
    case Path::Sse2:
        return kSse2;
    case Path::Avx2:
        return kAvx2;
    case Path::Avx512:
        return kAvx512;
    case Path::Scalar:
        break;
    }
    return kScalar;
}

// A reference taken before a ForcePath call goes on naming the earlier table.
const Kernels& Active() {
    return *choice().kernels;
}

Path ActivePath() {
    return choice().path;
}

bool ForcePath(Path path) {
    if (!cpuHas(path))
        return false;
    // The path is known to be supported here, so KernelsFor gives its own table and the two fields
    // agree.
    choice() = {path, &KernelsFor(path)};
    return true;
}

} // namespace huetap::scan
