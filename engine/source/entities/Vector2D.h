/*
 * Holds a pair of floats, passed by value, with component-wise sums, differences and scaling; a
 * default-made one is (0, 0).
 */
#pragma once

namespace Tovel {

struct Vector2D {
    float _x = 0.0f;
    float _y = 0.0f;

    friend Vector2D operator+(Vector2D a, Vector2D b) { return {a._x + b._x, a._y + b._y}; }
    friend Vector2D operator-(Vector2D a, Vector2D b) { return {a._x - b._x, a._y - b._y}; }
    friend Vector2D operator*(Vector2D a, float s) { return {a._x * s, a._y * s}; }
    friend Vector2D operator*(float s, Vector2D a) { return {a._x * s, a._y * s}; }
    Vector2D& operator+=(Vector2D b)
    {
        _x += b._x;
        _y += b._y;
        return *this;
    }
    Vector2D& operator-=(Vector2D b)
    {
        _x -= b._x;
        _y -= b._y;
        return *this;
    }
    // Component-wise float equality: a NaN never equals anything.
    friend bool operator==(Vector2D a, Vector2D b) { return a._x == b._x && a._y == b._y; }
};

// Two 4-byte floats without padding; an extra or wider field stops the build here.
static_assert(sizeof(Vector2D) == 8);

} // namespace Tovel
