#include "graphics/Shader.h"

#include "core/Trace.h"
#include "entities/MetaManager.h"

#include <vector>

namespace Tovel {

namespace {

template <class Query, class Log>
std::string InfoLog(GLuint object, Query query, Log log)
{
    GLint length = 0;
    query(object, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0)
        return {};
    std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
    log(object, length, nullptr, text.data());
    return text.data();
}

} // namespace

GLuint CompileShader(const std::string& path, GLenum kind)
{
    const std::string source = ReadFileText(path);
    if (source.empty())
        Trace::Print(Trace::MODERATE, "shader file \"%s\" is missing or empty", path.c_str());
    const GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE)
        Trace::Print(Trace::MODERATE, "shader \"%s\" failed to compile: %s", path.c_str(),
                     InfoLog(shader, glGetShaderiv, glGetShaderInfoLog).c_str());
    return shader;
}

GLuint MakeProgram(const std::string& vertexPath, const std::string& fragmentPath)
{
    const GLuint vertex = CompileShader(vertexPath, GL_VERTEX_SHADER);
    const GLuint fragment = CompileShader(fragmentPath, GL_FRAGMENT_SHADER);
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    GLint status = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status != GL_TRUE)
        Trace::Print(Trace::MODERATE, "program \"%s\" + \"%s\" failed to link: %s", vertexPath.c_str(),
                     fragmentPath.c_str(), InfoLog(program, glGetProgramiv, glGetProgramInfoLog).c_str());
    glDetachShader(program, vertex);
    glDetachShader(program, fragment);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    return program;
}

} // namespace Tovel
