#pragma once
#include "graphics/GL.h"

#include <string>

namespace Tovel {

// Compiles one shader file. A file that cannot be read or does not compile
// sets problem to one sentence naming the file (with the compiler's log);
// the shader name is returned either way.
GLuint CompileShader(const std::string& path, GLenum kind, std::string& problem);

// Links a program from two shader files (paths already resolved). The first
// failure, of a file or of the link, is left in problem; the program is
// returned either way.
GLuint MakeProgram(const std::string& vertexPath, const std::string& fragmentPath, std::string& problem);

} // namespace Tovel
