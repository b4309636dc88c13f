#pragma once
#include "graphics/GL.h"

#include <cstddef>

namespace Tovel {

// Points float attribute `location` of the bound vertex array at `buffer`,
// through buffer binding `location`. Uses separate attribute format and
// binding where the driver has it, else the classic attribute pointer.
void BindFloatAttribute(GLuint location, GLuint buffer, GLint components, size_t offset, GLsizei stride);

// Whether separate binding may be used when the driver has it (on by default;
// off exercises the path of drivers without it).
void UseSeparateAttributeBinding(bool allowed);

} // namespace Tovel
