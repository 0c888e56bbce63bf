#pragma once

#include <QMetaObject>
#include <qopengl.h>

#include <compare>
#include <cstddef>
#include <map>
#include <vector>

class QOpenGLContext;
class QOpenGLExtraFunctions;

namespace gpu {

// The framebuffers that draw into textures. A framebuffer belongs to the context that made
// it (GL does not share them), so there is one per context and pair of textures, made in
// whatever context encodes the pass. It is deleted with either texture: at once when its
// context is current, else the next time that context asks for a framebuffer, and with its
// context when that goes first.
class GLFramebufferCache {
public:
    GLFramebufferCache() = default;
    GLFramebufferCache(const GLFramebufferCache&) = delete;
    GLFramebufferCache& operator=(const GLFramebufferCache&) = delete;
    ~GLFramebufferCache();

    // The current context's framebuffer with colour texture color and depth texture depth
    // (0 for none); 0 when GL finds the pair incomplete.
    GLuint framebuffer(QOpenGLExtraFunctions& gl, GLuint color, GLuint depth);
    // Drops every framebuffer that draws into the texture; called before the texture goes.
    void forget(QOpenGLExtraFunctions& gl, GLuint texture);
    // Framebuffers alive or waiting for their context to delete them.
    std::size_t count() const;

private:
    struct Key {
        QOpenGLContext* context;
        GLuint color, depth;
        auto operator<=>(const Key&) const = default;
    };
    void watch(QOpenGLContext* context);
    void drop(QOpenGLContext* context);

    std::map<Key, GLuint> framebuffers_;
    std::map<QOpenGLContext*, std::vector<GLuint>> orphans_;
    std::map<QOpenGLContext*, QMetaObject::Connection> watches_;
};

}  // namespace gpu
