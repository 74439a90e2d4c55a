#include "frame_collector.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// This runs over the whole array at every frame, and almost all of it is
// untouched, so it compares four elements at a time where the processor
// can: sixteen at once to pass over an untouched block, then four to find
// the elements written.
void CollectWritten(int32_t (&panel)[PanelElementCount], std::vector<std::pair<int32_t, int32_t>>& written)
{
    constexpr int32_t Lanes = 4;
    constexpr int32_t Block = 4 * Lanes;
    static_assert(PanelElementCount % Block == 0);
    written.clear();
    auto take = [&](int32_t first, int32_t count) {
        for (int32_t i = first; i < first + count; ++i)
            if (panel[i] != UntouchedElement) {
                written.emplace_back(i, panel[i]);
                panel[i] = UntouchedElement;
            }
    };
#if defined(__SSE2__)
    const __m128i untouched = _mm_set1_epi32(UntouchedElement);
    auto same = [&](int32_t first) {
        return _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(panel + first)), untouched);
    };
    constexpr int AllSame = 0xFFFF;
    for (int32_t block = 0; block < PanelElementCount; block += Block) {
        const __m128i all = _mm_and_si128(_mm_and_si128(same(block), same(block + Lanes)),
                                          _mm_and_si128(same(block + 2 * Lanes), same(block + 3 * Lanes)));
        if (_mm_movemask_epi8(all) == AllSame)
            continue;
        for (int32_t first = block; first < block + Block; first += Lanes)
            if (_mm_movemask_epi8(same(first)) != AllSame)
                take(first, Lanes);
    }
#else
    take(0, PanelElementCount);
#endif
}
