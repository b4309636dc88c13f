/*
 * Builds shader programs from source files written for each case and checks the problem text that
 * MakeProgram reports. Source puts a shader into the scratch folder and returns its path; Build
 * hands two such paths to MakeProgram and keeps only the message. An empty message stands for
 * success, and a failure has to be a single line that begins with the file concerned.
 */
#include "graphics/GraphicsTestSupport.h"
#include "graphics/Shader.h"

#include <fstream>

namespace Tovel::Testing {
namespace {

class ShaderTest : public GraphicsTest {
protected:
    std::string Source(const std::string& name, const std::string& text)
    {
        std::string path = folder.File(name);
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before MakeProgram opens the file.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Builds the program and returns the problem it left, deleting the program.
    static std::string Build(const std::string& vertex, const std::string& fragment)
    {
        std::string problem;
        // A program name of 0 does no harm here: glDeleteProgram ignores it.
        glDeleteProgram(MakeProgram(vertex, fragment, problem));
        return problem;
    }

    ScratchFolder folder;
    const std::string vertex = "#version 330 core\nlayout(location = 0) in vec3 p;\nout vec2 uv;\n"
                               "void main() { uv = p.xy; gl_Position = vec4(p, 1.0); }\n";
    const std::string fragment = "#version 330 core\nin vec2 uv;\nout vec4 color;\n"
                                 "void main() { color = vec4(uv, 0.0, 1.0); }\n";
};

TEST_F(ShaderTest, AGoodPairBuildsWithoutAProblem)
{
    EXPECT_EQ(Build(Source("a.vert", vertex), Source("a.frag", fragment)), "");
}

TEST_F(ShaderTest, EachFailureNamesItsFileInOneLineWithTheDriversLog)
{
    struct Case {
        const char* name;
        std::string vertexText; // empty: the file is not written
        std::string fragmentText;
        std::string expected; // the start of the problem, after the folder
        std::string logPart;  // from the driver's log
    } cases[] = {
        {"missing vertex file", "", fragment,
         "shader file \"" + folder.File("missing vertex file.vert") + "\" is missing or empty", ""},
        {"syntax error", vertex, "#version 330 core\nout vec4 color;\nvoid main() { color = vec4(1.0) }\n",
         "shader \"" + folder.File("syntax error.frag") + "\" failed to compile: ", "error"},
        {"two errors", vertex,
         "#version 330 core\nout vec4 color;\nvoid main() {\n  color = undefinedA;\n  color = undefinedB;\n}\n",
         "shader \"" + folder.File("two errors.frag") + "\" failed to compile: ", "undefinedB"},
        {"stages that do not meet", vertex,
         "#version 330 core\nin vec3 uv;\nout vec4 color;\nvoid main() { color = vec4(uv, 1.0); }\n",
         "shaders \"" + folder.File("stages that do not meet.vert") + "\" and \"", "uv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty vertex text yields a path where nothing was written, which makes the missing
        // file case.
        const std::string vertexPath = c.vertexText.empty() ? folder.File(std::string(c.name) + ".vert")
                                                            : Source(std::string(c.name) + ".vert", c.vertexText);
        const std::string problem = Build(vertexPath, Source(std::string(c.name) + ".frag", c.fragmentText));
        // Searching backwards from position 0 can only match at the start, so this tests for a
        // prefix.
        EXPECT_EQ(problem.rfind(c.expected, 0), 0u) << problem;
        // An empty logPart is found in any string, so this check bites only in the cases with a
        // driver log. The two errors case looks for the second error, so a log cut after the first
        // would fail.
        EXPECT_NE(problem.find(c.logPart), std::string::npos) << problem;
        EXPECT_EQ(problem.find('\n'), std::string::npos) << problem;
        EXPECT_NE(problem.back(), ' ') << problem;
        if (!c.logPart.empty()) {
            EXPECT_GT(problem.size(), c.expected.size()) << "the log is not empty";
        }
    }
}

} // namespace
} // namespace Tovel::Testing
