#pragma once

// The two weighing indicators. Each has its own port and frame cut; exactly
// one of them is the selected source of the live weight.
enum class Indicator
{
    One = 1,
    Two = 2
};

// How many leading characters of a frame carry the weight.
constexpr int frame_weight_width(Indicator indicator)
{
    return indicator == Indicator::One ? 8 : 6;
}
