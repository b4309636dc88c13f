/*
 * Builds GL programs from pairs of shader files: MakeProgram compiles both through CompileShader,
 * links them and then lets the shader objects go. Failures don't stop the sequence; they travel in
 * the caller's problem string, which keeps the first one it receives, so one string can serve
 * several calls.
 */
#include "graphics/Shader.h"

#include "core/FileRead.h"

#include <vector>

namespace Tovel {

namespace {

// The driver's log as one line: its lines joined by " / ", blank ones and
// trailing breaks dropped.
template <class Query, class Log>
std::string InfoLog(GLuint object, Query query, Log log)
{
    GLint length = 0;
    query(object, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0)
        return "the driver gave no log";
    // One byte more than the reported length and zero-filled, so the scan below meets a terminator
    // even if the driver writes nothing.
    std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
    log(object, length, nullptr, text.data());
    std::string joined;
    std::string line;
    // Ends one log line: "a \n\nb\n" becomes "a / b", as an empty line adds neither text nor
    // separator.
    auto close = [&] {
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t'))
            line.pop_back();
        if (!line.empty())
            joined += (joined.empty() ? "" : " / ") + line;
        line.clear();
    };
    for (const char* c = text.data(); *c; ++c)
        *c == '\n' ? close() : line.push_back(*c);
    close();
    return joined.empty() ? "the driver gave no log" : joined;
}

void Keep(std::string& problem, const std::string& found)
{
    if (problem.empty())
        problem = found;
}

} // namespace

GLuint CompileShader(const std::string& path, GLenum kind, std::string& problem)
{
    const std::string source = ReadFileText(path);
    const GLuint shader = glCreateShader(kind);
    // The shader object is returned uncompiled, so MakeProgram can still attach and delete it like
    // one that compiled.
    if (source.empty()) {
        Keep(problem, "shader file \"" + path + "\" is missing or empty");
        return shader;
    }
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE)
        Keep(problem,
             "shader \"" + path + "\" failed to compile: " + InfoLog(shader, glGetShaderiv, glGetShaderInfoLog));
    return shader;
}

GLuint MakeProgram(const std::string& vertexPath, const std::string& fragmentPath, std::string& problem)
{
    const bool fine = problem.empty();
    const GLuint vertex = CompileShader(vertexPath, GL_VERTEX_SHADER, problem);
    const GLuint fragment = CompileShader(fragmentPath, GL_FRAGMENT_SHADER, problem);
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    GLint status = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    // A shader that did not compile is the cause; its link error says nothing new.
    if (status != GL_TRUE && fine && problem.empty())
        problem = "shaders \"" + vertexPath + "\" and \"" + fragmentPath +
                  "\" failed to link: " + InfoLog(program, glGetProgramiv, glGetProgramInfoLog);
    // Deleting an attached shader would only mark it; once detached, it can be freed at once, and
    // the linked program no longer needs it.
    glDetachShader(program, vertex);
    glDetachShader(program, fragment);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    return program;
}

} // namespace Tovel
