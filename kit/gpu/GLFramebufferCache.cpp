/*
 * Keeps one GL framebuffer for each context and pair of colour and depth textures. framebuffer()
 * makes it the first time it is asked for and returns the same object afterwards. forget() removes
 * every entry that draws into a texture: entries of the current context are deleted at once, and
 * others wait in orphans_ until their context next calls framebuffer(). On a context's first
 * framebuffer, watch() connects to its aboutToBeDestroyed signal. drop() then erases that
 * context's entries, orphans and connection without any GL call.
 */
#include "kit/gpu/GLFramebufferCache.h"

#include "kit/core/Log.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>

namespace gpu {

// Disconnects so that no aboutToBeDestroyed handler, which captures this, runs after the cache is
// gone.
GLFramebufferCache::~GLFramebufferCache() {
    for (const auto& [context, connection] : watches_)
        QObject::disconnect(connection);
}

GLuint GLFramebufferCache::framebuffer(QOpenGLExtraFunctions& gl, GLuint color, GLuint depth) {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    // Orphans can only be deleted in their own context, and that context is current here, so this
    // is where they go.
    if (const auto orphans = orphans_.find(context); orphans != orphans_.end()) {
        gl.glDeleteFramebuffers(static_cast<GLsizei>(orphans->second.size()), orphans->second.data());
        orphans_.erase(orphans);
    }
    // The context is part of the key, so the same pair of textures used from two contexts gets two
    // framebuffers.
    const Key key{context, color, depth};
    if (const auto it = framebuffers_.find(key); it != framebuffers_.end())
        return it->second;
    GLuint fbo = 0;
    gl.glGenFramebuffers(1, &fbo);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    // A depth of 0 means a colour-only framebuffer.
    if (depth)
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
    const GLenum status = gl.glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // An incomplete framebuffer is deleted and not cached, so the next call for the same pair
    // tries again and warns again.
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        qCWarning(qxKit) << "cannot draw into texture" << color << "with depth" << depth << "status" << Qt::hex
                         << status;
        gl.glDeleteFramebuffers(1, &fbo);
        return 0;
    }
    // Only framebuffers that are kept need their context watched.
    watch(context);
    framebuffers_.emplace(key, fbo);
    return fbo;
}

void GLFramebufferCache::forget(QOpenGLExtraFunctions& gl, GLuint texture) {
    QOpenGLContext* current = QOpenGLContext::currentContext();
    for (auto it = framebuffers_.begin(); it != framebuffers_.end();) {
        const Key& key = it->first;
        // A texture used as either the colour or the depth attachment takes its framebuffers with
        // it.
        if (key.color != texture && key.depth != texture) {
            ++it;
            continue;
        }
        // A framebuffer of another context cannot be deleted from here; it is kept as an orphan
        // for that context.
        if (key.context == current)
            gl.glDeleteFramebuffers(1, &it->second);
        else
            orphans_[key.context].push_back(it->second);
        it = framebuffers_.erase(it);
    }
}

// Orphans still hold GL objects, so they count until their context deletes them.
std::size_t GLFramebufferCache::count() const {
    std::size_t n = framebuffers_.size();
    for (const auto& [context, orphans] : orphans_)
        n += orphans.size();
    return n;
}

void GLFramebufferCache::watch(QOpenGLContext* context) {
    // One connection per context; later framebuffers of the same context reuse it.
    if (watches_.count(context))
        return;
    // A context takes its framebuffers with it.
    watches_[context] =
        QObject::connect(context, &QOpenGLContext::aboutToBeDestroyed, context, [this, context] { drop(context); });
}

// Makes no GL call: the framebuffers die with the context, so only the bookkeeping is erased.
void GLFramebufferCache::drop(QOpenGLContext* context) {
    std::erase_if(framebuffers_, [context](const auto& entry) { return entry.first.context == context; });
    orphans_.erase(context);
    // Also removes the connection, so that a later first framebuffer in a context at the same
    // address connects anew.
    if (const auto it = watches_.find(context); it != watches_.end()) {
        QObject::disconnect(it->second);
        watches_.erase(it);
    }
}

}  // namespace gpu
