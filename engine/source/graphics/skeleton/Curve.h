#pragma once
#include <vector>

namespace Tovel::Skeletal {

// How a value travels from one key to the next.
struct CurveSegment {
    enum Kind { Linear, Stepped, Bezier };
    Kind kind = Linear;
    // Bezier control points in absolute (time, value) terms of the segment.
    float cx1 = 0, cy1 = 0, cx2 = 0, cy2 = 0;
};

// Value at `time` on the segment from (time1, value1) to (time2, value2).
float Interpolate(const CurveSegment& segment, float time1, float value1, float time2, float value2, float time);

// Keys of one float channel: times ascending, one segment after each key
// (the last one unused).
struct KeyedCurve {
    std::vector<float> times;
    std::vector<float> values;
    std::vector<CurveSegment> segments;

    // Before the first key: the first value; after the last: the last value.
    float ValueAt(float time) const;
};

// Index of the last key whose time is <= time (0 when time is before all).
int KeyBefore(const std::vector<float>& times, float time);

} // namespace Tovel::Skeletal
