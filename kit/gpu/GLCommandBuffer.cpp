/*
 * Turns Metal-style encoding calls into OpenGL calls. A command buffer only hands out encoders.
 * Each GLEncoder binds and clears its target when it is made, then records the pipeline, depth
 * state, blocks, textures, samplers, viewport and culling as plain fields. It replays all of them
 * onto the current context at every drawPrimitives call. The uniform blocks of a draw are packed
 * into one stream buffer. The encoder owns that buffer and a fallback vertex array until
 * endEncoding, which the destructor also runs. Presenting and committing do nothing, because the
 * calls were already issued and Qt composes the view.
 */
#include "kit/gpu/GLDevice.h"
#include "kit/gpu/GLObjects.h"

#include <algorithm>
#include <map>

namespace gpu {

namespace {

// A value outside the listed enumerators falls back to triangles.
GLenum glPrimitive(PrimitiveType type) {
    switch (type) {
    case PrimitiveType::Triangle: return GL_TRIANGLES;
    case PrimitiveType::TriangleStrip: return GL_TRIANGLE_STRIP;
    case PrimitiveType::Line: return GL_LINES;
    case PrimitiveType::LineStrip: return GL_LINE_STRIP;
    case PrimitiveType::Point: return GL_POINTS;
    }
    return GL_TRIANGLES;
}

// The enumerator's integer value is the table index: entry i is the GL comparison for the
// enumerator whose value is i.
GLenum glCompare(CompareFunction f) {
    constexpr GLenum table[] = {GL_NEVER, GL_LESS, GL_LEQUAL, GL_EQUAL, GL_GREATER, GL_GEQUAL, GL_NOTEQUAL, GL_ALWAYS};
    return table[static_cast<int>(f)];
}

// Indexed like glCompare: entry i is the GL factor for the BlendFactor whose integer value is i.
GLenum glBlend(BlendFactor f) {
    constexpr GLenum table[] = {GL_ZERO, GL_ONE, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA,
                                GL_ONE_MINUS_DST_ALPHA};
    return table[static_cast<int>(f)];
}

using Stage = RenderStage;

// Records the state of a draw as Metal does (bind, then draw) and applies all of it to
// OpenGL at each draw. Buffers are read when the draw is encoded; inline bytes were copied
// when they were set.
class GLEncoder : public RenderCommandEncoder {
public:
    GLEncoder(std::shared_ptr<GLDevice> device, const RenderPassDescriptor& pass)
        : device_(std::move(device)), pass_(pass), size_(pass.targetSize()), hasDepth_(pass.targetHasDepth()),
          framebuffer_(pass.framebuffer) {
        // Until setViewport replaces it, the viewport covers the whole target, for example 0,0 to
        // 800 by 600 for an 800x600 pass.
        viewport_.width = size_.width();
        viewport_.height = size_.height();
        // Without a context, nothing is bound or cleared, but ended_ stays false, so each later
        // draw tries makeCurrent on its own.
        if (!device_->makeCurrent())
            return;
        // A pass into textures that cannot be drawn into draws nothing (and never into the
        // framebuffer 0 instead).
        if (pass_.colorTexture) {
            // For a pass into textures, the cached framebuffer drawing into them replaces
            // pass.framebuffer.
            framebuffer_ = device_->framebuffer(*pass_.colorTexture, pass_.depthTexture.get());
            if (!framebuffer_) {
                // Once ended_ is set, every draw returns at once, and endEncoding has nothing to
                // delete because nothing was made.
                ended_ = true;
                return;
            }
        }
        QOpenGLExtraFunctions& gl = device_->gl();
        gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        // Scissor state left in the shared context by other drawing would otherwise clip the clear
        // below.
        gl.glDisable(GL_SCISSOR_TEST);
        gl.glDisable(GL_CULL_FACE);
        if (pass_.colorLoadAction == LoadAction::Clear) {
            gl.glClearColor(pass_.clearColor.redF(), pass_.clearColor.greenF(), pass_.clearColor.blueF(),
                            pass_.clearColor.alphaF());
            // Depth is cleared only when the target has a depth attachment. The depth mask is
            // forced on first, because glClear honours it and an earlier draw may have turned
            // depth writes off.
            GLbitfield mask = GL_COLOR_BUFFER_BIT;
            if (hasDepth_) {
                gl.glDepthMask(GL_TRUE);
                gl.glClearDepthf(static_cast<GLfloat>(pass_.clearDepth));
                mask |= GL_DEPTH_BUFFER_BIT;
            }
            gl.glClear(mask);
        }
    }
    // Ending on destruction deletes the stream buffer and vertex array even when the caller never
    // calls endEncoding.
    ~GLEncoder() override { endEncoding(); }

    // Labels are dropped, and no debug names reach OpenGL.
    void setLabel(const QString&) override {}
    void setViewport(const Viewport& viewport) override { viewport_ = viewport; }
    void setRenderPipelineState(const std::shared_ptr<RenderPipelineState>& state) override {
        // A state from another device type casts to null, and drawPrimitives then draws nothing.
        pipeline_ = std::dynamic_pointer_cast<GLPipeline>(state);
    }
    void setDepthStencilState(const std::shared_ptr<DepthStencilState>& state) override { depth_ = state; }
    void setVertexBuffer(const std::shared_ptr<Buffer>& buffer, std::size_t offset, int index) override {
        // The shared buffer is kept alive and read at each draw, so writes to it after this call
        // still reach later draws. Setting the same stage and index again replaces the earlier
        // binding.
        bindings_[{Stage::Vertex, index}] = {buffer, offset, {}};
    }
    void setVertexBytes(const void* bytes, std::size_t length, int index) override {
        // Inline bytes are copied now, so the caller's memory may change or go away right after
        // the call.
        bindings_[{Stage::Vertex, index}] = {nullptr, 0, copy(bytes, length)};
    }
    void setFragmentBuffer(const std::shared_ptr<Buffer>& buffer, std::size_t offset, int index) override {
        bindings_[{Stage::Fragment, index}] = {buffer, offset, {}};
    }
    void setFragmentBytes(const void* bytes, std::size_t length, int index) override {
        bindings_[{Stage::Fragment, index}] = {nullptr, 0, copy(bytes, length)};
    }
    void setFragmentTexture(const std::shared_ptr<Texture>& texture, int index) override {
        // A texture of another type becomes null, and bindTextures then binds texture 0 at that
        // unit.
        textures_[index] = std::dynamic_pointer_cast<GLTexture>(texture);
    }
    void setFragmentSamplerState(const std::shared_ptr<SamplerState>& sampler, int index) override {
        samplers_[index] = sampler;
    }
    void setCullMode(CullMode mode) override { cullMode_ = mode; }
    void setFrontFacingWinding(Winding winding) override { winding_ = winding; }

    // Every draw rebinds the framebuffer and reapplies all recorded state, because Qt or another
    // encoder may have changed the shared context since the last draw.
    void drawPrimitives(PrimitiveType type, int vertexStart, int vertexCount) override {
        if (ended_ || !pipeline_ || !device_->makeCurrent())
            return;
        QOpenGLExtraFunctions& gl = device_->gl();
        gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        // Metal's viewport origin is the top left, OpenGL's the bottom left. Only the origin
        // moves: the picture is not mirrored, so what runs clockwise in normalized device
        // coordinates runs clockwise on screen in both.
        const double y = size_.height() - viewport_.originY - viewport_.height;
        // Worked example: on a 600-pixel-high target, a viewport at originY 100 with height 200
        // gives y = 600 - 100 - 200 = 300 from the bottom.
        gl.glViewport(static_cast<GLint>(viewport_.originX), static_cast<GLint>(y),
                      static_cast<GLsizei>(viewport_.width), static_cast<GLsizei>(viewport_.height));
        gl.glDepthRangef(static_cast<GLfloat>(viewport_.znear), static_cast<GLfloat>(viewport_.zfar));
        gl.glUseProgram(pipeline_->program());
        applyBlending(gl);
        applyDepth(gl);
        applyCulling(gl);
        uploadBlocks(gl);
        bindTextures(gl);
        // A pass with no vertex array of its own gets one, made on the first draw and reused by
        // this encoder's later draws, because a core profile context draws only with a vertex
        // array bound.
        GLuint vao = pass_.vertexArray;
        if (!vao) {
            if (!ownVertexArray_)
                gl.glGenVertexArrays(1, &ownVertexArray_);
            vao = ownVertexArray_;
        }
        gl.glBindVertexArray(vao);
        gl.glDrawArrays(glPrimitive(type), vertexStart, vertexCount);
        // Unbinding the vertex array and program keeps this draw's state out of the drawing that
        // follows in the shared context.
        gl.glBindVertexArray(0);
        gl.glUseProgram(0);
        // Sampler bindings outlive the draw in the context; leave none for Qt's own drawing.
        for (const auto& [index, texture] : textures_)
            gl.glBindSampler(static_cast<GLuint>(index), 0);
    }

    // Runs once. It deletes only the objects this encoder made, and needs a context of the share
    // group to be made current to do so.
    void endEncoding() override {
        if (ended_)
            return;
        ended_ = true;
        if ((stream_ || ownVertexArray_) && device_->makeCurrent()) {
            QOpenGLExtraFunctions& gl = device_->gl();
            if (stream_)
                gl.glDeleteBuffers(1, &stream_);
            if (ownVertexArray_)
                gl.glDeleteVertexArrays(1, &ownVertexArray_);
        }
    }

private:
    // Holds either a buffer with an offset, or copied bytes with a null buffer. uploadBlocks
    // prefers the buffer when it is set.
    struct Binding {
        std::shared_ptr<Buffer> buffer;
        std::size_t offset;
        QByteArray bytes;
    };

    static QByteArray copy(const void* bytes, std::size_t length) {
        return QByteArray(static_cast<const char*>(bytes), static_cast<qsizetype>(length));
    }

    // Blending comes from the pipeline's single colour attachment. With blending off, GL_BLEND is
    // disabled so that an earlier draw's blending does not carry over.
    void applyBlending(QOpenGLExtraFunctions& gl) const {
        const ColorAttachmentDescriptor& c = pipeline_->colorAttachment();
        if (!c.blendingEnabled) {
            gl.glDisable(GL_BLEND);
            return;
        }
        gl.glEnable(GL_BLEND);
        gl.glBlendFuncSeparate(glBlend(c.sourceRGBBlendFactor), glBlend(c.destinationRGBBlendFactor),
                               glBlend(c.sourceAlphaBlendFactor), glBlend(c.destinationAlphaBlendFactor));
    }

    void applyDepth(QOpenGLExtraFunctions& gl) const {
        // The depth test needs both a depth state and a target with depth. Without either, the
        // test is off, and nothing is written to depth.
        if (!depth_ || !hasDepth_) {
            gl.glDisable(GL_DEPTH_TEST);
            return;
        }
        gl.glEnable(GL_DEPTH_TEST);
        gl.glDepthFunc(glCompare(depth_->descriptor().depthCompareFunction));
        gl.glDepthMask(depth_->descriptor().depthWriteEnabled ? GL_TRUE : GL_FALSE);
    }

    void applyCulling(QOpenGLExtraFunctions& gl) const {
        if (cullMode_ == CullMode::None)
            gl.glDisable(GL_CULL_FACE);
        else {
            gl.glEnable(GL_CULL_FACE);
            gl.glCullFace(cullMode_ == CullMode::Front ? GL_FRONT : GL_BACK);
        }
        // Winding is applied even with culling off, and it defaults to clockwise.
        gl.glFrontFace(winding_ == Winding::Clockwise ? GL_CW : GL_CCW);
    }

    // A texture without a sampler (sampler 0) is read with its own parameters: nearest,
    // clamped. Integer textures keep them whatever sampler is set.
    void bindTextures(QOpenGLExtraFunctions& gl) const {
        // Each recorded index is a texture unit and is rebound at every draw.
        for (const auto& [index, texture] : textures_) {
            const auto unit = static_cast<GLuint>(index);
            gl.glActiveTexture(GL_TEXTURE0 + unit);
            gl.glBindTexture(texture ? texture->target() : GL_TEXTURE_2D, texture ? texture->id() : 0);
            const auto sampler = samplers_.find(index);
            // A sampler object is used only for a filterable texture that has a non-null sampler
            // at the same index. Every other case binds sampler 0, so the texture's own parameters
            // decide.
            const bool filtered = texture && texture->filterable() && sampler != samplers_.end() && sampler->second;
            gl.glBindSampler(unit, filtered ? device_->sampler(sampler->second->descriptor()) : 0);
        }
        gl.glActiveTexture(GL_TEXTURE0);
    }

    // Every bound block goes into one stream buffer: aligned to the uniform buffer offset
    // alignment and padded with zeros to the block's data size.
    void uploadBlocks(QOpenGLExtraFunctions& gl) {
        // The offset alignment is never below 16, whatever the driver reports.
        const auto align = static_cast<qsizetype>(std::max(device_->uniformBufferOffsetAlignment(), 16));
        QByteArray staging;
        std::vector<std::tuple<GLuint, qsizetype, qsizetype>> ranges;
        for (const auto& [key, binding] : bindings_) {
            // Bindings for which the pipeline declares no block are skipped and uploaded nowhere.
            const PipelineInputs::Block* block = pipeline_->block(key.first, key.second);
            if (!block)
                continue;
            QByteArray bytes = binding.bytes;
            if (binding.buffer) {
                // An offset past the buffer's end is clamped to its length, which gives empty
                // bytes that the padding below fills with zeros.
                const auto offset = static_cast<qsizetype>(std::min(binding.offset, binding.buffer->length()));
                bytes = binding.buffer->bytes().mid(offset);
            }
            // Worked example: with align 256 and 40 bytes already staged, start = (40 + 255) / 256
            // * 256 = 256.
            const qsizetype start = (staging.size() + align - 1) / align * align;
            // Each range is at least 16 bytes and at least the block's data size, so a short
            // upload is zero-padded. For example, 12 bytes for a 64-byte block take 64.
            const qsizetype size =
                std::max<qsizetype>({bytes.size(), static_cast<qsizetype>(block->dataSize), 16});
            staging.resize(start + size, '\0');
            std::copy(bytes.cbegin(), bytes.cend(), staging.begin() + start);
            ranges.emplace_back(GLPipeline::bindingPoint(key.first, key.second), start, size);
        }
        if (ranges.empty())
            return;
        // The stream buffer is made on the first draw that has blocks, then re-specified with
        // glBufferData on each later draw of this encoder.
        if (!stream_)
            gl.glGenBuffers(1, &stream_);
        gl.glBindBuffer(GL_UNIFORM_BUFFER, stream_);
        gl.glBufferData(GL_UNIFORM_BUFFER, staging.size(), staging.constData(), GL_STREAM_DRAW);
        // Each block's binding point gets its own slice of the one buffer.
        for (const auto& [binding, start, size] : ranges)
            gl.glBindBufferRange(GL_UNIFORM_BUFFER, binding, stream_, start, size);
        // Only the generic binding is cleared; the indexed ranges stay bound for the draw.
        gl.glBindBuffer(GL_UNIFORM_BUFFER, 0);
    }

    std::shared_ptr<GLDevice> device_;
    RenderPassDescriptor pass_;
    QSize size_;
    bool hasDepth_;
    // Either the pass's framebuffer or the cached one that draws into the pass's textures.
    GLuint framebuffer_;
    Viewport viewport_;
    std::shared_ptr<GLPipeline> pipeline_;
    std::shared_ptr<DepthStencilState> depth_;
    // The map is ordered by stage, then index, which is the order in which blocks are packed into
    // the stream buffer.
    std::map<std::pair<Stage, int>, Binding> bindings_;
    std::map<int, std::shared_ptr<GLTexture>> textures_;
    std::map<int, std::shared_ptr<SamplerState>> samplers_;
    CullMode cullMode_ = CullMode::None;
    Winding winding_ = Winding::Clockwise;
    // Both are owned by this encoder, made lazily, and deleted in endEncoding.
    GLuint stream_ = 0;
    GLuint ownVertexArray_ = 0;
    bool ended_ = false;
};

class GLCommandBuffer : public CommandBuffer {
public:
    explicit GLCommandBuffer(std::shared_ptr<GLDevice> device) : device_(std::move(device)) {}
    void setLabel(const QString&) override {}
    // Each encoder holds the device itself, so the device outlives encoders kept after their
    // command buffer goes.
    std::unique_ptr<RenderCommandEncoder> renderCommandEncoderWithDescriptor(const RenderPassDescriptor& d) override {
        return std::make_unique<GLEncoder>(device_, d);
    }
    // The view's framebuffer is composed by Qt after the frame; there is nothing to present.
    void presentDrawable(const Drawable&) override {}
    // The GL calls were issued as they were encoded, so committing has nothing left to send.
    void commit() override {}

private:
    std::shared_ptr<GLDevice> device_;
};

}  // namespace

std::unique_ptr<CommandBuffer> GLCommandQueue::commandBuffer() { return std::make_unique<GLCommandBuffer>(device_); }

}  // namespace gpu
