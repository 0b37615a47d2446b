/*
 * Row kernels that blend or repeat 32-bit pixels. With SSE2 each handles groups of four first, and
 * a scalar loop carries on from the same x for what remains, such as the last 2 of 10. Both paths
 * must round alike, or a pixel's colour would depend on its position in the row.
 */
#include "platform/sharp_blend.h"

#include "platform/sse2.h"

namespace platform {

namespace {

// All four channels at once, two at a time in the spare bits.
uint32_t blend(uint32_t a, uint32_t b, uint32_t w) {
    if (w == 0 || a == b) {
        return a;
    }
    const uint32_t v = 256 - w;
    // The mask leaves eight spare bits above each channel. A sum reaches at most 255 * 256 =
    // 65280, so nothing carries into the neighbour. Channels 10 and 20 at w = 64 give 1920 + 1280
    // = 3200, and 3200 >> 8 = 12.
    const uint32_t evens = ((a & 0x00FF00FFu) * v + (b & 0x00FF00FFu) * w) >> 8 & 0x00FF00FFu;
    // Shifted down before multiplying, these channels end up in the high bytes where they belong,
    // so no shift back is needed.
    const uint32_t odds =
        (((a >> 8) & 0x00FF00FFu) * v + ((b >> 8) & 0x00FF00FFu) * w) & 0xFF00FF00u;
    return evens | odds;
}

#ifdef ZIRKOVAD_SSE2
// Two pixels widened to 16-bit channels; a * (256 - w) + b * w stays below 2^16, so the
// wrapping 16-bit arithmetic is exact.
__m128i blendWide(__m128i a, __m128i b, __m128i w) {
    const __m128i v = _mm_sub_epi16(_mm_set1_epi16(256), w);
    // The shift must be the logical one: sums above 32767 would count as negative in an arithmetic
    // shift.
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, v), _mm_mullo_epi16(b, w)), 8);
}

// Four pixels; wLow and wHigh are the weights of the first and the last two.
__m128i blend4(__m128i a, __m128i b, __m128i wLow, __m128i wHigh) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = blendWide(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), wLow);
    const __m128i high = blendWide(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), wHigh);
    // Every channel is at most 255 by now, so the saturating pack changes no value.
    return _mm_packus_epi16(low, high);
}

__m128i load(const uint32_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
#endif

}  // namespace

void blendRows(const uint32_t* a, const uint32_t* b, uint32_t w, uint32_t* out, int count) {
    int x = 0;
#ifdef ZIRKOVAD_SSE2
    // One weight serves the whole row; 256 still fits a signed 16-bit lane.
    const __m128i lanes = _mm_set1_epi16(static_cast<short>(w));
    for (; x + 4 <= count; x += 4) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                         blend4(load(a + x), load(b + x), lanes, lanes));
    }
#endif
    for (; x < count; x++) {
        out[x] = blend(a[x], b[x], w);
    }
}

void repeatPixels(const uint32_t* source, int count, int times, uint32_t* out) {
    int x = 0;
#ifdef ZIRKOVAD_SSE2
    // Doubling interleaves a register with itself: pixels p q r s become p p q q and r r s s.
    // `out` needs room for count * times pixels.
    if (times == 2) {
        for (; x + 4 <= count; x += 4) {
            const __m128i v = load(source + x);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * x), _mm_unpacklo_epi32(v, v));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * x + 4), _mm_unpackhi_epi32(v, v));
        }
    }
#endif
    for (; x < count; x++) {
        for (int k = 0; k < times; k++) {
            out[x * times + k] = source[x];
        }
    }
}

void blendColumns(const uint32_t* source, const SharpTap* taps, const uint16_t* lanes,
                  uint32_t* out, int count) {
    int x = 0;
#ifdef ZIRKOVAD_SSE2
    for (; x + 4 <= count; x += 4) {
        const SharpTap* t = taps + x;
        // _mm_set_epi32 takes the highest lane first, hence tap 3 before tap 0.
        const __m128i a = _mm_set_epi32(
            static_cast<int>(source[t[3].first]), static_cast<int>(source[t[2].first]),
            static_cast<int>(source[t[1].first]), static_cast<int>(source[t[0].first]));
        const __m128i b = _mm_set_epi32(
            static_cast<int>(source[t[3].second]), static_cast<int>(source[t[2].second]),
            static_cast<int>(source[t[1].second]), static_cast<int>(source[t[0].second]));
        // Four taps own sixteen 16-bit weights, two registers' worth; at x = 4 they start at
        // lanes[16].
        const __m128i* w = reinterpret_cast<const __m128i*>(lanes + static_cast<size_t>(x) * 4);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                         blend4(a, b, _mm_loadu_si128(w), _mm_loadu_si128(w + 1)));
    }
#else
    (void)lanes;
#endif
    // The weight comes from the tap itself here, so `lanes` and `taps` must agree.
    for (; x < count; x++) {
        out[x] = blend(source[taps[x].first], source[taps[x].second], taps[x].weight);
    }
}

}  // namespace platform
