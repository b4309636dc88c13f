#pragma once
#include "graphics/GL.h"

#include <string>

namespace Tovel {

// Compiles one shader file. A file that cannot be read or does not compile
// gives a trace line; the shader name is returned either way.
GLuint CompileShader(const std::string& path, GLenum kind);

// Links a program from two shader files (paths already resolved). Link and
// validation failures give a trace line; the program is returned either way.
GLuint MakeProgram(const std::string& vertexPath, const std::string& fragmentPath);

} // namespace Tovel
