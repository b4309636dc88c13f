/*
 * Collects debug lines in one shared list and draws them together. Callers append to the list;
 * drawing packs it into one buffer, renders it with the shared camera and empties it, so a line
 * must be added again for each draw. Drawing needs a current GL context and the debug objects in
 * drawObjects.
 */
#include "graphics/DebugLines.h"

#include "graphics/CameraView.h"
#include "graphics/DrawObjects.h"
#include "graphics/VertexLayout.h"

namespace Tovel {

std::vector<DebugLine>& DebugLines()
{
    static std::vector<DebugLine> lines;
    return lines;
}

void DrawDebugLines()
{
    std::vector<DebugLine>& lines = DebugLines();
    if (lines.empty())
        return;
    const size_t vertices = lines.size() * 2;
    std::vector<float> positions;
    std::vector<float> colors;
    positions.reserve(vertices * 2);
    colors.reserve(vertices * 4);
    for (const DebugLine& line : lines) {
        for (Vector2D point : {line.from, line.to}) {
            positions.push_back(point._x);
            positions.push_back(point._y);
            colors.insert(colors.end(), std::begin(line.color), std::end(line.color));
        }
    }
    const DrawObjects& o = drawObjects;
    const size_t positionBytes = positions.size() * sizeof(float);
    const size_t colorBytes = colors.size() * sizeof(float);
    glBindBuffer(GL_ARRAY_BUFFER, o.debugBuffer);
    // Reserves room for both blocks, positions first and colours behind them. Three lines make 6
    // vertices: 48 bytes of positions, then 96 of colours, so the colour attribute starts at byte
    // 48.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(positionBytes + colorBytes), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(positionBytes), positions.data());
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(positionBytes), static_cast<GLsizeiptr>(colorBytes),
                    colors.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(o.debugArray);
    BindFloatAttribute(0, o.debugBuffer, 2, 0, 8);
    BindFloatAttribute(1, o.debugBuffer, 4, positionBytes, 16);
    glUseProgram(o.debugShader);
    if (SetMatrixUniform(o.debugMVP, ViewProjection().data()))
        glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(vertices));
    glBindVertexArray(0);
    // Emptied even when the matrix could not be set and nothing was drawn, so the list cannot pile
    // up.
    lines.clear();
}

} // namespace Tovel
