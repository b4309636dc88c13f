/*
 * Feeds a float attribute of the bound vertex array from a buffer, by separate format and binding
 * calls where GLEW reports them and they are allowed.
 */
#include "graphics/VertexLayout.h"

namespace Tovel {

namespace {
bool separateAllowed = true;

bool SeparateBinding()
{
    return separateAllowed && GLEW_ARB_vertex_attrib_binding != 0;
}
} // namespace

void UseSeparateAttributeBinding(bool allowed)
{
    separateAllowed = allowed;
}

void BindFloatAttribute(GLuint location, GLuint buffer, GLint components, size_t offset, GLsizei stride)
{
    glEnableVertexAttribArray(location);
    if (SeparateBinding()) {
        // The offset goes into the buffer binding below, so the relative offset here stays 0.
        glVertexAttribFormat(location, components, GL_FLOAT, GL_FALSE, 0);
        glVertexAttribBinding(location, location);
        glBindVertexBuffer(location, buffer, static_cast<GLintptr>(offset), stride);
        return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
    // The vertex array keeps the buffer glVertexAttribPointer captured, so unbinding here loses
    // nothing.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

} // namespace Tovel
