#include "kit/core/Log.h"
#include "kit/gpu/GLDevice.h"
#include "kit/gpu/GLObjects.h"

#include <QRegularExpression>

namespace gpu {

namespace {

// Vertex-stage blocks take binding points 0..15, fragment-stage blocks 16..31.
constexpr GLuint kFragmentBindingBase = 16;
constexpr int kMaxIndex = 16;

GLuint compile(QOpenGLExtraFunctions& gl, GLenum type, const Function& function, QString* error) {
    const GLuint shader = gl.glCreateShader(type);
    const char* source = function.source.constData();
    const auto length = static_cast<GLint>(function.source.size());
    gl.glShaderSource(shader, 1, &source, &length);
    gl.glCompileShader(shader);
    GLint ok = GL_FALSE;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok)
        return shader;
    GLint logLength = 0;
    gl.glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &logLength);
    QByteArray log(qMax(logLength, 1), '\0');
    gl.glGetShaderInfoLog(shader, logLength, nullptr, log.data());
    if (error)
        *error = function.name + QStringLiteral(": ") + QString::fromUtf8(log).trimmed();
    gl.glDeleteShader(shader);
    return 0;
}

}  // namespace

std::shared_ptr<GLPipeline> GLPipeline::build(std::shared_ptr<GLDevice> device, const RenderPipelineDescriptor& d,
                                              QString* error) {
    if (!d.vertexFunction || !d.fragmentFunction) {
        if (error)
            *error = QStringLiteral("missing shader function");
        return nullptr;
    }
    QOpenGLExtraFunctions& gl = device->gl();
    const GLuint vs = compile(gl, GL_VERTEX_SHADER, *d.vertexFunction, error);
    const GLuint fs = vs ? compile(gl, GL_FRAGMENT_SHADER, *d.fragmentFunction, error) : 0;
    if (!fs) {
        gl.glDeleteShader(vs);
        return nullptr;
    }
    const GLuint program = gl.glCreateProgram();
    gl.glAttachShader(program, vs);
    gl.glAttachShader(program, fs);
    gl.glLinkProgram(program);
    gl.glDeleteShader(vs);
    gl.glDeleteShader(fs);
    GLint ok = GL_FALSE;
    gl.glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint logLength = 0;
        gl.glGetProgramiv(program, GL_INFO_LOG_LENGTH, &logLength);
        QByteArray log(qMax(logLength, 1), '\0');
        gl.glGetProgramInfoLog(program, logLength, nullptr, log.data());
        if (error)
            *error = d.label + QStringLiteral(": ") + QString::fromUtf8(log).trimmed();
        gl.glDeleteProgram(program);
        return nullptr;
    }
    return std::make_shared<GLPipeline>(std::move(device), d, program);
}

GLPipeline::GLPipeline(std::shared_ptr<GLDevice> device, const RenderPipelineDescriptor& d, GLuint program)
    : RenderPipelineState(d.label), device_(std::move(device)), program_(program), color_(d.colorAttachments[0]) {
    QOpenGLExtraFunctions& gl = device_->gl();
    // GLSL 330 has no binding layout: blocks are found by name ("VertexBufferN",
    // "FragmentBufferN"); blocks the compiler dropped are simply absent.
    static const QRegularExpression blockName(QStringLiteral("^(Vertex|Fragment)Buffer(\\d+)$"));
    GLint blockCount = 0;
    gl.glGetProgramiv(program_, GL_ACTIVE_UNIFORM_BLOCKS, &blockCount);
    for (GLint b = 0; b < blockCount; ++b) {
        char name[64] = {};
        gl.glGetActiveUniformBlockName(program_, static_cast<GLuint>(b), sizeof name, nullptr, name);
        const auto match = blockName.match(QString::fromLatin1(name));
        const int index = match.hasMatch() ? match.captured(2).toInt() : -1;
        if (index < 0 || index >= kMaxIndex) {
            qCWarning(qxKit) << "uniform block" << name << "does not follow the binding rule";
            continue;
        }
        const Stage stage = match.captured(1) == QLatin1String("Vertex") ? Stage::Vertex : Stage::Fragment;
        const GLuint binding = static_cast<GLuint>(index) + (stage == Stage::Fragment ? kFragmentBindingBase : 0);
        GLint size = 0;
        gl.glGetActiveUniformBlockiv(program_, static_cast<GLuint>(b), GL_UNIFORM_BLOCK_DATA_SIZE, &size);
        gl.glUniformBlockBinding(program_, static_cast<GLuint>(b), binding);
        blocks_[{stage, index}] = Block{binding, size};
    }
    // A fragment texture at index N is texture unit N, its sampler named "FragmentTextureN".
    gl.glUseProgram(program_);
    for (int n = 0; n < kMaxIndex; ++n) {
        const QByteArray sampler = "FragmentTexture" + QByteArray::number(n);
        const GLint location = gl.glGetUniformLocation(program_, sampler.constData());
        if (location >= 0)
            gl.glUniform1i(location, n);
    }
    gl.glUseProgram(0);
}

GLPipeline::~GLPipeline() {
    if (device_->makeCurrent())
        device_->gl().glDeleteProgram(program_);
}

const GLPipeline::Block* GLPipeline::block(Stage stage, int index) const {
    const auto it = blocks_.find({stage, index});
    return it == blocks_.end() ? nullptr : &it->second;
}

}  // namespace gpu
