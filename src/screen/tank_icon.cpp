/*
 * Turns the tank's small colour-index picture into a square RGBA image by repeating each source
 * cell as a block of equal pixels. Colours come from the play palette, widened to eight bits on
 * the way.
 */
#include "screen/tank_icon.h"

#include "pc/video_card.h"
#include "rounds/tank_images.h"
#include "screen/low_res.h"

namespace screen {

namespace {

// One past the last index of the 16-entry palette, so it has to be skipped before the lookup.
constexpr uint8_t transparent = 16;

}  // namespace

// The 7 x 7 picture scaled by the largest whole factor that fits, centred.
std::vector<uint8_t> drawTankIcon(int size) {
    const rounds::TankImage& tank = rounds::straightTankImage;  // Blue, pointing north
    const int cells = static_cast<int>(tank.size());
    // For size 24 the scale is 3 and the tank 21 pixels wide, so the margin is 1 and the spare
    // pixel falls right and below. Below size 7 the scale is 0 and the picture stays empty.
    const int scale = size / cells;
    const int margin = (size - scale * cells) / 2;
    // Zero filling gives untouched pixels alpha 0, which is what makes the surroundings
    // transparent.
    std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4, 0);
    for (int y = 0; y < scale * cells; y++) {
        for (int x = 0; x < scale * cells; x++) {
            const uint8_t colour = tank[y / scale][x / scale];
            if (colour == transparent) {
                continue;
            }
            const PaletteEntry& entry = lowResPalette[colour];
            uint8_t* pixel = &rgba[(static_cast<size_t>(margin + y) * size + margin + x) * 4];
            pixel[0] = pc::eightBitIntensity(entry.red);
            pixel[1] = pc::eightBitIntensity(entry.green);
            pixel[2] = pc::eightBitIntensity(entry.blue);
            pixel[3] = 255;
        }
    }
    return rgba;
}

}  // namespace screen
