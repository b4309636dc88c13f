/*
 * Supplies two JSON skeletons with the same bones, slots, skins and animations in two generations
 * of the format, and a helper that parses either. A test passes a string to the helper, checks the
 * result for null and builds a Skeleton on it. Expected values in the tests are worked out from
 * these numbers, so a changed bone, weight or size must be changed in both strings and in those
 * tests.
 */
#pragma once
#include "graphics/skeleton/Atlas.h"
#include "graphics/skeleton/SkeletonJson.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Tovel::Testing {

// A small skeleton for poses worked out by hand: "body" sits at (10, 0)
// turned 90 degrees, "tip" 20 units along it, so tip's world origin is (10, 20).
// The same content in the two file generations; only the keys and curve
// encodings differ.
inline const char* kSkeleton38 = R"({
  "skeleton": {"hash": "x", "spine": "3.8.99", "width": 40, "height": 40},
  "bones": [
    {"name": "root"},
    {"name": "body", "parent": "root", "x": 10, "rotation": 90, "length": 20},
    {"name": "tip", "parent": "body", "x": 20}
  ],
  "slots": [
    {"name": "body", "bone": "body", "attachment": "box", "color": "ffffff80"},
    {"name": "goo", "bone": "root", "attachment": "goo"},
    {"name": "eye", "bone": "tip", "attachment": "eye"}
  ],
  "skins": [
    {"name": "default", "attachments": {
      "body": {"box": {"x": 5, "width": 20, "height": 10}},
      "goo": {"goo": {"type": "mesh", "uvs": [0, 1, 0, 0, 1, 0],
                      "triangles": [0, 1, 2],
                      "vertices": [1, 0, 0, 0, 1,   2, 0, 0, 0, 0.5, 2, 0, 0, 0.5,   1, 2, 4, 0, 1],
                      "hull": 3}},
      "eye": {"eye": {"width": 4, "height": 4}, "shut": {"width": 4, "height": 1}}
    }},
    {"name": "big", "attachments": {"eye": {"eye": {"width": 8, "height": 8}}}}
  ],
  "events": {"step": {"int": 7, "string": "squelch"}},
  "animations": {
    "lean": {"bones": {
      "body": {"rotate": [{"time": 0, "angle": 40}, {"time": 1, "angle": 40}]},
      "tip": {"translate": [{"time": 0, "x": 0, "y": 0, "curve": 0.25, "c3": 0.75}, {"time": 1, "x": 8, "y": 0}]}
    }},
    "duck": {"bones": {"body": {"rotate": [{"time": 0, "angle": -20}, {"time": 1, "angle": -20}]}}},
    "ease": {
      "bones": {
        "body": {
          "rotate": [{"time": 0, "angle": 0, "curve": 0.25, "c3": 0.75}, {"time": 2, "angle": 80}],
          "translate": [{"time": 0, "x": 0, "y": 0, "curve": "stepped"}, {"time": 1, "x": 4, "y": 6}],
          "scale": [{"time": 0, "x": 1, "y": 1}, {"time": 2, "x": 2, "y": 0.5}],
          "shear": [{"time": 1, "x": 10, "y": 0}]
        }
      },
      "slots": {
        "body": {"color": [{"time": 0, "color": "ffffffff"}, {"time": 2, "color": "00000000"}]},
        "eye": {"attachment": [{"time": 0.5, "name": "shut"}, {"time": 1.5, "name": null}]}
      },
      "deform": {"default": {"goo": {"goo": [
        {"time": 0},
        {"time": 2, "offset": 2, "vertices": [2, 2, 4, 4]}
      ]}}},
      "drawOrder": [{"time": 1, "offsets": [{"slot": "body", "offset": 2}]}],
      "events": [{"time": 0.5, "name": "step"}, {"time": 1.5, "name": "step", "int": 9}]
    }
  }
})";

// Defaults are left out, so a key without a time is at 0. Curves hold absolute times and values
// instead of fractions: 0.25 and 0.75 on a turn from 0 to 80 over 2 seconds become the points
// (0.5, 0) and (1.5, 80). A translate curve has eight numbers, four for x and four for y. In both
// strings each goo vertex is a bone count followed by bone, x, y and weight for each bone, so the
// middle vertex hangs half on root and half on tip.
inline const char* kSkeleton42 = R"({
  "skeleton": {"hash": "x", "spine": "4.2.11", "width": 40, "height": 40},
  "bones": [
    {"name": "root"},
    {"name": "body", "parent": "root", "x": 10, "rotation": 90, "length": 20},
    {"name": "tip", "parent": "body", "x": 20}
  ],
  "slots": [
    {"name": "body", "bone": "body", "attachment": "box", "color": "ffffff80"},
    {"name": "goo", "bone": "root", "attachment": "goo"},
    {"name": "eye", "bone": "tip", "attachment": "eye"}
  ],
  "skins": [
    {"name": "default", "attachments": {
      "body": {"box": {"x": 5, "width": 20, "height": 10}},
      "goo": {"goo": {"type": "mesh", "uvs": [0, 1, 0, 0, 1, 0],
                      "triangles": [0, 1, 2],
                      "vertices": [1, 0, 0, 0, 1,   2, 0, 0, 0, 0.5, 2, 0, 0, 0.5,   1, 2, 4, 0, 1],
                      "hull": 3}},
      "eye": {"eye": {"width": 4, "height": 4}, "shut": {"width": 4, "height": 1}}
    }},
    {"name": "big", "attachments": {"eye": {"eye": {"width": 8, "height": 8}}}}
  ],
  "events": {"step": {"int": 7, "string": "squelch"}},
  "animations": {
    "lean": {"bones": {
      "body": {"rotate": [{"value": 40}, {"time": 1, "value": 40}]},
      "tip": {"translate": [{"curve": [0.25, 0, 0.75, 8, 0.25, 0, 0.75, 0]}, {"time": 1, "x": 8}]}
    }},
    "duck": {"bones": {"body": {"rotate": [{"value": -20}, {"time": 1, "value": -20}]}}},
    "ease": {
      "bones": {
        "body": {
          "rotate": [{"curve": [0.5, 0, 1.5, 80]}, {"time": 2, "value": 80}],
          "translate": [{"curve": "stepped"}, {"time": 1, "x": 4, "y": 6}],
          "scalex": [{"value": 1}, {"time": 2, "value": 2}],
          "scaley": [{"value": 1}, {"time": 2, "value": 0.5}],
          "shear": [{"time": 1, "x": 10}]
        }
      },
      "slots": {
        "body": {"rgba": [{"color": "ffffffff"}, {"time": 2, "color": "00000000"}]},
        "eye": {"attachment": [{"time": 0.5, "name": "shut"}, {"time": 1.5, "name": null}]}
      },
      "attachments": {"default": {"goo": {"goo": {"deform": [
        {},
        {"time": 2, "offset": 2, "vertices": [2, 2, 4, 4]}
      ]}}}},
      "drawOrder": [{"time": 1, "offsets": [{"slot": "body", "offset": 2}]}],
      "events": [{"time": 0.5, "name": "step"}, {"time": 1.5, "name": "step", "int": 9}]
    }
  }
})";

// Returns null when parsing fails. gtest's ASSERT macros need a function returning void, so this
// one records the error with EXPECT and leaves callers to assert before they dereference. The data
// must outlive a Skeleton built on it, since bones point back into it.
inline std::unique_ptr<Skeletal::SkeletonData> ReadFixture(const char* json, float scale = 1.0f)
{
    // There is no atlas, so attachments have sizes and vertices but no image region.
    Skeletal::SkeletonJson reader(nullptr);
    // Set before ReadData, which applies it while reading: at 0.5 tip's world origin of (10, 20)
    // becomes (5, 10).
    reader.scale = scale;
    auto data = reader.ReadData(json);
    EXPECT_TRUE(data) << reader.Error();
    return data;
}

} // namespace Tovel::Testing
