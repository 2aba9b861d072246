/*
 * Holds the generator's fixed starting state and its live copy: drawing a number changes only the
 * copy, and restoring overwrites it whole, words and both indices, so the same sequence begins
 * again.
 */
#include "gfx/random.h"

namespace {

// The indices start at 29 and 63, so the first draw stores 0x3acd63de + 0x191780f2 = 0x53e4e4d0 in
// w[63] and moves them on to 30 and 0.
const RandomStateRecord kInitialRandomState = {
    {
        0x193e107a, 0x11842b4d, 0x33feddf9, 0x2aefaab3, 0x01c73dd5, 0x173ae35f, 0x0ee4dce6,
        0x19f2d752, 0x32d6cff9, 0x3a92c636, 0x37190815, 0x3126c502, 0x194051b9, 0x23eabd12,
        0x1c863517, 0x060b3866, 0x3ad7701f, 0x031663c4, 0x2f986764, 0x1275ea26, 0x1f383883,
        0x2fc33c2f, 0x2a0cb7ab, 0x3a2fdd52, 0x3671780f, 0x04a9b9ac, 0x154b1b74, 0x131e275e,
        0x124889ed, 0x191780f2, 0x1a187118, 0x2ebf3c70, 0x2f077525, 0x1c817d37, 0x1a159e2f,
        0x1a0bda16, 0x159a568a, 0x074c2f9c, 0x0fe714fe, 0x3aac253a, 0x14a30efb, 0x1d076500,
        0x1a0a33ca, 0x3addf9fa, 0x25b8e6b3, 0x19ca5118, 0x33ffbda3, 0x299e98b2, 0x03b8210e,
        0x26ebc7d4, 0x1a2be527, 0x252947fd, 0x31156867, 0x0e870578, 0x167218ed, 0x1a2bdd7c,
        0x25378e01, 0x17c46e32, 0x33667e2b, 0x1f4ef50a, 0x14640336, 0x17b69b45, 0x0e01904a,
        0x3acd63de,
    },
    29,
    63,
};

}  // namespace

RandomStateRecord RandomState = kInitialRandomState;

uint32_t NextRandom() {
    RandomStateRecord& s = RandomState;
    const uint32_t value = s.w[s.k] + s.w[s.j];
    s.w[s.k] = value;
    s.j = (s.j + 1) & 63;
    s.k = (s.k + 1) & 63;
    return value;
}

void RestoreRandomState() {
    RandomState = kInitialRandomState;
}
