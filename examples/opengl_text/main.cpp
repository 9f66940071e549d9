// Text on screen with Glyphkiln and OpenGL 3.3 core: the atlas is built in
// memory at start-up, uploaded as a one-channel texture, the text laid out
// (kerned, on the font's baseline) and drawn as one textured quad per glyph.
//
//   opengl_text FONT_FILE PIXEL_SIZE [TEXT] [--frame OUT.pgm]
//
// TEXT is UTF-8 ("\n" in it starts a new line; default: a kerned paragraph).
// The window fits the text; close it to quit. --frame draws one frame,
// writes it as a binary greyscale PGM (the red channel, top row first) and
// quits: a screenshot to compare.
//
// Every quad lands on whole pixels and every texel on one pixel (an
// orthographic projection in pixels, nearest sampling), so the text looks
// exactly as the atlas holds it. Coverage is blended as premultiplied alpha:
// white text on black gives each pixel its glyph's coverage.
//
// GLFW makes the window and context. The OpenGL functions are called
// directly: on Linux libOpenGL exports all of them; elsewhere, load them
// with a loader (glad, GLEW, libepoxy) instead of GL_GLEXT_PROTOTYPES.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#define GL_GLEXT_PROTOTYPES
#include <GL/glcorearb.h>

#include <glyphkiln/glyphkiln.hpp>  // buildAtlas, layoutText

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const char* const kDefaultText = "AVATAR To Wa LT Yo\nWaves of type";
constexpr std::uint32_t kPadding = 2;  // blank pixels right of and below every glyph in the atlas
constexpr int kMargin = 8;             // pixels around the text in the window

const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 position;  // window pixels, (0, 0) at the top left
layout(location = 1) in vec2 texel;     // atlas pixels
uniform vec2 viewportSize;
uniform vec2 atlasSize;
out vec2 uv;
void main() {
    uv = texel / atlasSize;
    vec2 ndc = position / viewportSize * 2.0 - 1.0;
    gl_Position = vec4(ndc.x, -ndc.y, 0.0, 1.0);  // rows go down in the window, up in OpenGL
}
)";

const char* const kFragmentShader = R"(#version 330 core
in vec2 uv;
uniform sampler2D atlas;
uniform vec3 colour;
out vec4 fragment;
void main() {
    float coverage = texture(atlas, uv).r;       // the atlas is one channel: coverage
    fragment = vec4(colour * coverage, coverage);  // premultiplied alpha
}
)";

// GLFW from glfwInit to glfwTerminate, which also destroys every window.
struct Glfw {
    Glfw() {
        glfwSetErrorCallback([](int, const char* message) { std::fprintf(stderr, "GLFW: %s\n", message); });
        if (!glfwInit()) throw std::runtime_error("GLFW could not start (is there a display?)");
    }
    ~Glfw() { glfwTerminate(); }
    Glfw(const Glfw&) = delete;
    Glfw& operator=(const Glfw&) = delete;
};

GLuint compileShader(GLenum type, const char* source) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = "";
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        throw std::runtime_error(std::string("shader compilation failed: ") + log);
    }
    return shader;
}

GLuint linkProgram() {
    const GLuint program = glCreateProgram();
    const GLuint vertexShader = compileShader(GL_VERTEX_SHADER, kVertexShader);
    const GLuint fragmentShader = compileShader(GL_FRAGMENT_SHADER, kFragmentShader);
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    glLinkProgram(program);
    glDeleteShader(vertexShader);  // freed with the program
    glDeleteShader(fragmentShader);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) throw std::runtime_error("shader linking failed");
    return program;
}

// The atlas image as a GL_R8 texture, sampled nearest.
GLuint uploadAtlas(const glyphkiln::Image& image) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);  // rows are `width` bytes, not padded to 4
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, static_cast<GLsizei>(image.width), static_cast<GLsizei>(image.height), 0,
                 GL_RED, GL_UNSIGNED_BYTE, image.pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

// Two triangles per glyph, (x, y, atlas x, atlas y) per corner, with the
// text's box at (left, top) of the window.
std::vector<float> glyphQuads(const glyphkiln::TextLayout& text, int left, int top) {
    std::vector<float> vertices;
    for (const glyphkiln::PlacedGlyph& g : text.glyphs) {
        const float x0 = static_cast<float>(left + g.x), y0 = static_cast<float>(top + g.y);
        const float x1 = x0 + g.width, y1 = y0 + g.height;
        const float u0 = g.atlasX, v0 = g.atlasY, u1 = u0 + g.width, v1 = v0 + g.height;
        const float corners[] = {x0, y0, u0, v0, x1, y0, u1, v0, x1, y1, u1, v1,
                                 x0, y0, u0, v0, x1, y1, u1, v1, x0, y1, u0, v1};
        vertices.insert(vertices.end(), std::begin(corners), std::end(corners));
    }
    return vertices;
}

// The back buffer's red channel as a binary PGM, top row first.
void writeFrame(const std::string& path, int width, int height) {
    std::vector<unsigned char> rows(static_cast<std::size_t>(width) * height);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RED, GL_UNSIGNED_BYTE, rows.data());
    std::ofstream out(path, std::ios::binary);
    out << "P5\n" << width << " " << height << "\n255\n";
    for (int row = height - 1; row >= 0; --row) {  // OpenGL reads the bottom row first
        out.write(reinterpret_cast<const char*>(&rows[static_cast<std::size_t>(row) * width]), width);
    }
    if (!out.flush()) throw std::runtime_error("could not write " + path);
}

int run(int argc, char** argv) {
    std::vector<std::string> args;
    std::string framePath;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--frame" && i + 1 < argc) {
            framePath = argv[++i];
        } else {
            args.push_back(argv[i]);
        }
    }
    const std::string digits = args.size() >= 2 ? args[1] : "";
    if (args.size() < 2 || args.size() > 3 || digits.empty() || digits.size() > 4 ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
        std::fprintf(stderr, "usage: opengl_text FONT_FILE PIXEL_SIZE [TEXT] [--frame OUT.pgm]\n");
        return 2;
    }
    const std::string text = args.size() == 3 ? args[2] : kDefaultText;

    // The atlas: one font at one size, the printable ASCII characters.
    glyphkiln::FontRequest request;
    request.fontPath = args[0];
    request.pixelSize = static_cast<std::uint32_t>(std::stoul(digits));
    const glyphkiln::Atlas atlas = glyphkiln::buildAtlas({request}, kPadding);
    const std::string& setName = atlas.sets.at(0).name;
    const glyphkiln::TextLayout layout =
        glyphkiln::layoutText(atlas, setName, text, glyphkiln::TextEncoding::Utf8);
    for (std::uint32_t missing : layout.missing) std::printf("not in the atlas: U+%04X\n", missing);

    // Text is placed by its pen: line 0 starts at (penX, baseline) of the
    // window, chosen here so that the text's box (every bitmap, the
    // advances, the ascender and descender) lies kMargin from the edges.
    const int penX = kMargin + layout.originX, baseline = kMargin + layout.baseline;
    const int boxLeft = penX - layout.originX, boxTop = baseline - layout.baseline;
    const int windowWidth = layout.width + 2 * kMargin, windowHeight = layout.height + 2 * kMargin;
    std::printf("%s: %ux%u atlas; text %dx%d at %d,%d of a %dx%d window, pen %d,%d\n", setName.c_str(),
                atlas.image.width, atlas.image.height, layout.width, layout.height, boxLeft, boxTop, windowWidth,
                windowHeight, penX, baseline);

    Glfw glfw;
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    GLFWwindow* window = glfwCreateWindow(windowWidth, windowHeight, "Glyphkiln text", nullptr, nullptr);
    if (window == nullptr) throw std::runtime_error("no window with an OpenGL 3.3 core context");
    glfwMakeContextCurrent(window);
    // The GL objects below live as long as the context: glfwTerminate
    // destroys the window, and the context with them.

    const GLuint program = linkProgram();
    const GLuint texture = uploadAtlas(atlas.image);
    const std::vector<float> vertices = glyphQuads(layout, boxLeft, boxTop);
    GLuint vertexArray = 0, buffer = 0;
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), reinterpret_cast<void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);

    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "atlas"), 0);
    glUniform2f(glGetUniformLocation(program, "atlasSize"), static_cast<float>(atlas.image.width),
                static_cast<float>(atlas.image.height));
    glUniform3f(glGetUniformLocation(program, "colour"), 1.0f, 1.0f, 1.0f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // premultiplied coverage over what is there

    while (!glfwWindowShouldClose(window)) {
        // One window pixel is one framebuffer pixel here; on a screen that
        // scales windows, the framebuffer is larger and the text stays at
        // its pixel size in its top left corner.
        int width = 0, height = 0;
        glfwGetFramebufferSize(window, &width, &height);
        glViewport(0, 0, width, height);
        glUniform2f(glGetUniformLocation(program, "viewportSize"), static_cast<float>(width),
                    static_cast<float>(height));
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size() / 4));
        if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
            throw std::runtime_error("OpenGL error " + std::to_string(error));
        }
        if (!framePath.empty()) {
            writeFrame(framePath, width, height);
            std::printf("wrote %s\n", framePath.c_str());
            break;
        }
        glfwSwapBuffers(window);
        glfwWaitEvents();
    }
    glDeleteBuffers(1, &buffer);
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteTextures(1, &texture);
    glDeleteProgram(program);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& error) {  // glyphkiln::Error says what glyphkiln would
        std::fprintf(stderr, "opengl_text: %s\n", error.what());
    }
    return 1;
}
