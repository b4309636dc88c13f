#pragma once
#include "graphics/IDrawable.h"

#include <cstddef>
#include <vector>

namespace Tovel {

// Gathers consecutive quads of one texture and draws them as one batch, in
// the order they came.
class QuadBatcher {
public:
    // Flushes first when the texture differs from the pending quads'.
    void Add(const QuadInstance& quad);
    // Draws the pending quads, if any.
    void Flush();

    size_t Pending() const { return matrices_.size() / 16; }
    // Batches drawn so far (for tests and benchmarks).
    size_t Draws() const { return draws_; }

private:
    std::vector<float> matrices_;
    std::vector<float> tints_; // all white: the quads show their texture as it is
    const Texture* texture_ = nullptr;
    size_t draws_ = 0;
};

} // namespace Tovel
