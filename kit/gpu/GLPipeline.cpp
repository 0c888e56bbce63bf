/*
 * Compiles a vertex and a fragment shader, links them into a GL program, and reads back what the
 * program declares so that the encoder can bind to it by name. build() checks the functions,
 * compiles and links them, and reports any failure through error. The constructor then runs
 * bindBlocks() and bindSamplers(). These give uniform blocks named VertexBufferN and
 * FragmentBufferN their binding points, give samplers named FragmentTextureN their texture units,
 * and fill inputs_. blockSpan() and elementBytes() work out where a block's members end from the
 * offsets and strides the driver reports. Names that fit no rule go into inputs_.unbound and are
 * warned about when the pipeline is made.
 */
#include "kit/core/Log.h"
#include "kit/gpu/GLDevice.h"
#include "kit/gpu/GLObjects.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <vector>

namespace gpu {

namespace {

// Fragment blocks start at binding point 16, after the vertex blocks' 0..15.
constexpr GLuint kFragmentBindingBase = 16;
// Indices at or above this are outside both the block ranges and the sampler rule.
constexpr int kMaxIndex = 16;

// The index N of a name of the binding rule ("VertexBufferN"), or -1.
int ruleIndex(const QRegularExpressionMatch& match, int group) {
    // toInt fails on a number too large for int, which then gives -1. For example, "VertexBuffer3"
    // gives 3, while "VertexBuffer16" gives -1 because it fails the kMaxIndex check.
    bool number = false;
    const int index = match.hasMatch() ? match.captured(group).toInt(&number) : -1;
    return number && index < kMaxIndex ? index : -1;
}

// One element of a block member: a vector of `rows` components, or a matrix of `columns`
// such vectors.
struct MemberType {
    GLenum type;
    int columns, rows;
};

// Each GL type maps to columns and rows; a column count of 1 marks a vector or scalar.
constexpr MemberType kMemberTypes[] = {
    {GL_FLOAT, 1, 1},          {GL_FLOAT_VEC2, 1, 2},        {GL_FLOAT_VEC3, 1, 3},        {GL_FLOAT_VEC4, 1, 4},
    {GL_INT, 1, 1},            {GL_INT_VEC2, 1, 2},          {GL_INT_VEC3, 1, 3},          {GL_INT_VEC4, 1, 4},
    {GL_UNSIGNED_INT, 1, 1},   {GL_UNSIGNED_INT_VEC2, 1, 2}, {GL_UNSIGNED_INT_VEC3, 1, 3}, {GL_UNSIGNED_INT_VEC4, 1, 4},
    {GL_BOOL, 1, 1},           {GL_BOOL_VEC2, 1, 2},         {GL_BOOL_VEC3, 1, 3},         {GL_BOOL_VEC4, 1, 4},
    {GL_FLOAT_MAT2, 2, 2},     {GL_FLOAT_MAT3, 3, 3},        {GL_FLOAT_MAT4, 4, 4},        {GL_FLOAT_MAT2x3, 2, 3},
    {GL_FLOAT_MAT2x4, 2, 4},   {GL_FLOAT_MAT3x2, 3, 2},      {GL_FLOAT_MAT3x4, 3, 4},      {GL_FLOAT_MAT4x2, 4, 2},
    {GL_FLOAT_MAT4x3, 4, 3},
};

// Bytes of one element: a vector's components (4 bytes each); a matrix's columns (its rows
// when row-major), matrixStride apart.
std::size_t elementBytes(GLenum type, GLint matrixStride, bool rowMajor) {
    // Example: GL_FLOAT_VEC3 gives 4 * 3 = 12 bytes. GL_FLOAT_MAT2x4 (2 columns, 4 rows) with
    // matrixStride 16 gives 2 * 16 = 32 bytes, or 4 * 16 = 64 bytes when row-major.
    for (const MemberType& t : kMemberTypes) {
        if (t.type != type)
            continue;
        if (t.columns == 1)
            return 4 * static_cast<std::size_t>(t.rows);
        return static_cast<std::size_t>(rowMajor ? t.rows : t.columns) * static_cast<std::size_t>(matrixStride);
    }
    return 16;  // GLSL 330 allows no other type in a block; no element of the table takes more
}

// Where the last member of uniform block `block` ends.
std::size_t blockSpan(QOpenGLExtraFunctions& gl, GLuint program, GLuint block) {
    // First the member count, then their indices, then each property for all of them in one query
    // per property.
    GLint count = 0;
    gl.glGetActiveUniformBlockiv(program, block, GL_UNIFORM_BLOCK_ACTIVE_UNIFORMS, &count);
    std::vector<GLint> indices(static_cast<std::size_t>(count));
    gl.glGetActiveUniformBlockiv(program, block, GL_UNIFORM_BLOCK_ACTIVE_UNIFORM_INDICES, indices.data());
    const std::vector<GLuint> members(indices.begin(), indices.end());
    const auto query = [&](GLenum property) {
        std::vector<GLint> values(members.size());
        gl.glGetActiveUniformsiv(program, count, members.data(), property, values.data());
        return values;
    };
    const auto offsets = query(GL_UNIFORM_OFFSET), sizes = query(GL_UNIFORM_SIZE);
    const auto arrayStrides = query(GL_UNIFORM_ARRAY_STRIDE), matrixStrides = query(GL_UNIFORM_MATRIX_STRIDE);
    const auto types = query(GL_UNIFORM_TYPE), rowMajor = query(GL_UNIFORM_IS_ROW_MAJOR);
    std::size_t end = 0;
    for (std::size_t i = 0; i < members.size(); ++i) {
        // A size of 0 is treated like 1, so the offset of the first element is used.
        const auto lastElement = static_cast<std::size_t>(std::max(sizes[i] - 1, 0));
        // Example: a float[4] member at offset 16 with array stride 16 has its last element at 16
        // + 3 * 16 = 64, so it ends at 64 + 4 = 68.
        const std::size_t last =
            static_cast<std::size_t>(offsets[i]) + lastElement * static_cast<std::size_t>(arrayStrides[i]);
        // The span is the furthest end of any member, not the end of the member listed last.
        end = std::max(end, last + elementBytes(static_cast<GLenum>(types[i]), matrixStrides[i], rowMajor[i] != 0));
    }
    return end;
}

// The kind of texture a sampler type reads; none for kinds that no texture of ours has.
std::optional<PipelineInputs::Sampler> samplerKind(GLenum type) {
    // Integer samplers are marked so that checks can refuse a filtering sampler for them.
    switch (type) {
    case GL_SAMPLER_2D: return PipelineInputs::Sampler{TextureType::Type2D, false};
    case GL_SAMPLER_3D: return PipelineInputs::Sampler{TextureType::Type3D, false};
    case GL_INT_SAMPLER_2D: return PipelineInputs::Sampler{TextureType::Type2D, true};
    case GL_INT_SAMPLER_3D: return PipelineInputs::Sampler{TextureType::Type3D, true};
    default: return std::nullopt;
    }
}

GLuint compile(QOpenGLExtraFunctions& gl, GLenum type, const Function& function, QString* error) {
    const GLuint shader = gl.glCreateShader(type);
    const char* source = function.source.constData();
    const auto length = static_cast<GLint>(function.source.size());
    // Passing the length means the source needs no terminating zero.
    gl.glShaderSource(shader, 1, &source, &length);
    gl.glCompileShader(shader);
    GLint ok = GL_FALSE;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok)
        return shader;
    GLint logLength = 0;
    gl.glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &logLength);
    // At least one byte, so that data() is valid even when the driver reports an empty log.
    QByteArray log(qMax(logLength, 1), '\0');
    gl.glGetShaderInfoLog(shader, logLength, nullptr, log.data());
    // The message starts with the function's name, so a caller can tell which of the two shaders
    // failed.
    if (error)
        *error = function.name + QStringLiteral(": ") + QString::fromUtf8(log).trimmed();
    gl.glDeleteShader(shader);
    return 0;
}

}  // namespace

std::shared_ptr<GLPipeline> GLPipeline::build(std::shared_ptr<GLDevice> device, const RenderPipelineDescriptor& d,
                                              QString* error) {
    // Both stages are required; without them nothing is compiled.
    if (!d.vertexFunction || !d.fragmentFunction) {
        if (error)
            *error = QStringLiteral("missing shader function");
        return nullptr;
    }
    QOpenGLExtraFunctions& gl = device->gl();
    const GLuint vs = compile(gl, GL_VERTEX_SHADER, *d.vertexFunction, error);
    // The fragment shader is only compiled when the vertex shader compiled, so error holds the
    // first failure.
    const GLuint fs = vs ? compile(gl, GL_FRAGMENT_SHADER, *d.fragmentFunction, error) : 0;
    if (!fs) {
        // When the vertex shader failed, vs is 0, and GL ignores the deletion of 0.
        gl.glDeleteShader(vs);
        return nullptr;
    }
    const GLuint program = gl.glCreateProgram();
    gl.glAttachShader(program, vs);
    gl.glAttachShader(program, fs);
    gl.glLinkProgram(program);
    // The shaders stay with the program while attached; deleting them here frees them along with
    // the program.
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
    // Blocks and samplers are read from the linked program once, here, so inputs_ is complete
    // before the pipeline is handed out.
    QOpenGLExtraFunctions& gl = device_->gl();
    bindBlocks(gl);
    bindSamplers(gl);
    for (const QString& name : inputs_.unbound)
        qCWarning(qxKit).noquote() << d.label << "reads" << name << "which no binding reaches";
}

// GLSL 330 has no binding layout: blocks are found by name ("VertexBufferN",
// "FragmentBufferN"). Every block that the program keeps gets its data, also one that the
// driver says no shader reads (that word only informs checks; a driver may be wrong).
void GLPipeline::bindBlocks(QOpenGLExtraFunctions& gl) {
    // Group 1 is the stage and group 2 the index that ruleIndex reads.
    static const QRegularExpression blockName(QStringLiteral("^(Vertex|Fragment)Buffer(\\d+)$"));
    GLint blockCount = 0;
    gl.glGetProgramiv(program_, GL_ACTIVE_UNIFORM_BLOCKS, &blockCount);
    for (GLuint b = 0; b < static_cast<GLuint>(blockCount); ++b) {
        // Names longer than the 63 characters that fit here come back cut short.
        char name[64] = {};
        gl.glGetActiveUniformBlockName(program_, b, sizeof name, nullptr, name);
        const auto match = blockName.match(QString::fromLatin1(name));
        const int index = ruleIndex(match, 2);
        if (index < 0) {
            inputs_.unbound << QString::fromLatin1(name);
            continue;
        }
        const RenderStage stage =
            match.captured(1) == QLatin1String("Vertex") ? RenderStage::Vertex : RenderStage::Fragment;
        GLint dataSize = 0, vertexReads = 0, fragmentReads = 0;
        gl.glGetActiveUniformBlockiv(program_, b, GL_UNIFORM_BLOCK_DATA_SIZE, &dataSize);
        gl.glGetActiveUniformBlockiv(program_, b, GL_UNIFORM_BLOCK_REFERENCED_BY_VERTEX_SHADER, &vertexReads);
        gl.glGetActiveUniformBlockiv(program_, b, GL_UNIFORM_BLOCK_REFERENCED_BY_FRAGMENT_SHADER, &fragmentReads);
        // Example: FragmentBuffer2 goes to binding point 16 + 2 = 18.
        gl.glUniformBlockBinding(program_, b, bindingPoint(stage, index));
        // dataSize is the size the driver asks for, padding included; span comes from the members
        // and can be smaller.
        inputs_.blocks[{stage, index}] = {static_cast<std::size_t>(dataSize), blockSpan(gl, program_, b),
                                          vertexReads != 0 || fragmentReads != 0};
    }
}

// A fragment texture at index N is texture unit N, its sampler named "FragmentTextureN".
// Every other uniform outside a block is out of reach of the encoder.
void GLPipeline::bindSamplers(QOpenGLExtraFunctions& gl) {
    static const QRegularExpression samplerName(QStringLiteral("^FragmentTexture(\\d+)$"));
    GLint uniformCount = 0;
    gl.glGetProgramiv(program_, GL_ACTIVE_UNIFORMS, &uniformCount);
    // glUniform1i writes to the program in use, so this program is made current for the loop and
    // released afterwards.
    gl.glUseProgram(program_);
    for (GLuint u = 0; u < static_cast<GLuint>(uniformCount); ++u) {
        GLint block = -1;
        gl.glGetActiveUniformsiv(program_, 1, &u, GL_UNIFORM_BLOCK_INDEX, &block);
        // Members of uniform blocks are covered by bindBlocks.
        if (block >= 0)
            continue;
        char name[64] = {};
        GLint size = 0;
        GLenum type = 0;
        gl.glGetActiveUniform(program_, u, sizeof name, nullptr, &size, &type, name);
        const int index = ruleIndex(samplerName.match(QString::fromLatin1(name)), 1);
        const std::optional<PipelineInputs::Sampler> kind = samplerKind(type);
        // A sampler off the naming rule, a sampler of a kind no texture has, and any plain uniform
        // all end up unbound.
        if (index < 0 || !kind) {
            inputs_.unbound << QString::fromLatin1(name);
            continue;
        }
        // Example: FragmentTexture3 reads texture unit 3.
        gl.glUniform1i(gl.glGetUniformLocation(program_, name), index);
        inputs_.textures[index] = *kind;
    }
    gl.glUseProgram(0);
}

GLPipeline::~GLPipeline() {
    // Without a current context the program cannot be deleted, so it is left as it is.
    if (device_->makeCurrent())
        device_->gl().glDeleteProgram(program_);
}

// Keyed by stage and index, as bindBlocks stored it.
const PipelineInputs::Block* GLPipeline::block(RenderStage stage, int index) const {
    const auto it = inputs_.blocks.find({stage, index});
    return it == inputs_.blocks.end() ? nullptr : &it->second;
}

GLuint GLPipeline::bindingPoint(RenderStage stage, int index) {
    // Example: (Vertex, 5) gives 5 and (Fragment, 5) gives 21.
    return static_cast<GLuint>(index) + (stage == RenderStage::Fragment ? kFragmentBindingBase : 0);
}

const PipelineInputs* pipelineInputs(const RenderPipelineState& pipeline) {
    // The cast fails for pipelines of other backends, which gives null.
    const auto* gl = dynamic_cast<const GLPipeline*>(&pipeline);
    return gl ? &gl->inputs() : nullptr;
}

}  // namespace gpu
