/*
 * Evaluates keyed float channels over time. ValueAt answers times outside the keys itself,
 * otherwise finds the segment with KeyBefore and hands its two end keys to Interpolate. For a
 * Bezier, that solves the time coordinate for the curve parameter and then evaluates the value
 * coordinate there.
 */
#include "graphics/skeleton/Curve.h"

#include <algorithm>
#include <cmath>

namespace Tovel::Skeletal {

namespace {

float CubicAt(float p0, float p1, float p2, float p3, float s)
{
    float r = 1.0f - s;
    return r * r * r * p0 + 3.0f * r * r * s * p1 + 3.0f * r * s * s * p2 + s * s * s * p3;
}

float CubicSlope(float p0, float p1, float p2, float p3, float s)
{
    float r = 1.0f - s;
    return 3.0f * r * r * (p1 - p0) + 6.0f * r * s * (p2 - p1) + 3.0f * s * s * (p3 - p2);
}

} // namespace

float Interpolate(const CurveSegment& segment, float time1, float value1, float time2, float value2, float time)
{
    // Segments of no length also end here, so the divisions by time2 - time1 below never see zero.
    if (segment.kind == CurveSegment::Stepped || time2 <= time1)
        return time >= time2 ? value2 : value1;
    if (segment.kind == CurveSegment::Linear)
        return value1 + (value2 - value1) * (time - time1) / (time2 - time1);

    // The curve's time coordinate rises monotonically when the control times
    // stay inside the segment; clamp them so the parameter search is sound.
    float x1 = std::clamp(segment.cx1, time1, time2);
    float x2 = std::clamp(segment.cx2, time1, time2);
    float target = std::clamp(time, time1, time2);
    float low = 0.0f, high = 1.0f;
    float s = (target - time1) / (time2 - time1);
    for (int i = 0; i < 24; ++i) {
        float x = CubicAt(time1, x1, x2, time2, s) - target;
        if (std::fabs(x) < 1e-6f * (time2 - time1))
            break;
        if (x > 0)
            high = s;
        else
            low = s;
        float slope = CubicSlope(time1, x1, x2, time2, s);
        // A Newton step is taken only if it stays between low and high; otherwise the bracket is
        // halved. A zero slope gives -1, which forces the halving.
        float next = slope != 0.0f ? s - x / slope : -1.0f;
        s = (next > low && next < high) ? next : 0.5f * (low + high);
    }
    return CubicAt(value1, segment.cy1, segment.cy2, value2, s);
}

int KeyBefore(const std::vector<float>& times, float time)
{
    // Among keys sharing a time the last wins: times 0, 1, 1, 2 at time 1 give index 2.
    auto after = std::upper_bound(times.begin(), times.end(), time);
    return after == times.begin() ? 0 : static_cast<int>(after - times.begin()) - 1;
}

float KeyedCurve::ValueAt(float time) const
{
    if (times.empty())
        return 0.0f;
    if (time <= times.front())
        return values.front();
    int key = KeyBefore(times, time);
    if (key + 1 >= static_cast<int>(times.size()))
        return values.back();
    return Interpolate(segments[key], times[key], values[key], times[key + 1], values[key + 1], time);
}

} // namespace Tovel::Skeletal
