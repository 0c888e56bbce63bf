/*
 * Compares what a pipeline's shaders read with what each recorded draw binds, and turns every
 * disagreement into one readable line. bindingFaults makes five passes in a fixed order: shader
 * blocks, then bound blocks, then shader textures, then bound textures, then names no binding
 * reaches. recordedBindingFaults walks every committed command buffer, encoder and draw, and links
 * each pipeline label once through `gl`. It keeps the linked state in a map keyed by label, so
 * draws sharing a label share one link and one fault list, and addOnce keeps repeated faults to a
 * single line.
 */
#include "tests/support/PipelineBindings.h"

namespace {

// The key is (stage, index). Any stage other than Vertex prints as a fragment buffer: {Vertex, 2}
// gives "VertexBuffer2" and {Fragment, 0} gives "FragmentBuffer0".
QString blockName(std::pair<gpu::RenderStage, int> key) {
    return (key.first == gpu::RenderStage::Vertex ? QStringLiteral("VertexBuffer") : QStringLiteral("FragmentBuffer")) +
           QString::number(key.second);
}

QString textureName(int index) { return QStringLiteral("FragmentTexture%1").arg(index); }

QString samplerType(const gpu::PipelineInputs::Sampler& s) {
    // Prints the GLSL-style type, so an integer 3D sampler reads "isampler3D". Every type other
    // than Type3D prints as 2D.
    return QStringLiteral("%1sampler%2").arg(s.integer ? "i" : "", s.type == gpu::TextureType::Type3D ? "3D" : "2D");
}

gpu::PipelineInputs::Sampler neededSampler(const gpu::TextureDescriptor& texture) {
    return {texture.textureType, gpu::isIntegerFormat(texture.pixelFormat)};
}

// Appends only the lines not already present and keeps first-seen order, so a fault that every
// draw of one pipeline repeats is listed once.
void addOnce(QStringList& list, const QStringList& more) {
    for (const QString& line : more)
        if (!list.contains(line))
            list << line;
}

}  // namespace

QStringList bindingFaults(const gpu::PipelineInputs& shaders, const gpu::RecordedDrawState& draw) {
    QStringList faults;
    // A declared block that no shader reads is reported as that and nothing else, even when it is
    // bound. Only blocks that are read get the bound and length checks, and the check compares
    // bound bytes against the span the members need.
    for (const auto& [key, block] : shaders.blocks) {
        const auto bound = draw.blocks.find(key);
        if (!block.read)
            faults << blockName(key) + QStringLiteral(" is declared but no shader reads it");
        else if (bound == draw.blocks.end())
            faults << blockName(key) + QStringLiteral(" is read but not bound");
        else if (bound->second < block.span)
            faults << QStringLiteral("%1 is bound with %2 bytes, its members span %3")
                          .arg(blockName(key))
                          .arg(bound->second)
                          .arg(block.span);
    }
    // This is the reverse pass: blocks the draw binds that the shaders do not declare at all.
    for (const auto& [key, length] : draw.blocks)
        if (!shaders.blocks.contains(key))
            faults << QStringLiteral("%1 is bound (%2 bytes) but no shader reads it").arg(blockName(key)).arg(length);
    // A texture index missing from the draw is reported as unbound. A bound texture is checked
    // against the declared sampler on both its type and its integer-ness.
    for (const auto& [index, sampler] : shaders.textures) {
        const auto bound = draw.textures.find(index);
        if (bound == draw.textures.end())
            faults << textureName(index) + QStringLiteral(" is read but not bound");
        else if (neededSampler(bound->second) != sampler)
            faults << QStringLiteral("%1 is declared %2, its texture needs %3")
                          .arg(textureName(index), samplerType(sampler), samplerType(neededSampler(bound->second)));
    }
    // Textures bound by the draw at an index no shader declares.
    for (const auto& [index, texture] : draw.textures)
        if (!shaders.textures.contains(index))
            faults << textureName(index) + QStringLiteral(" is bound but no shader reads it");
    // The shader-side names are reported exactly as given, with no lookup into the draw.
    for (const QString& name : shaders.unbound)
        faults << name + QStringLiteral(" is read but no binding reaches it");
    return faults;
}

std::map<QString, QStringList> recordedBindingFaults(const gpu::RecordingDevice& recording, gpu::Device& gl) {
    std::map<QString, QStringList> faults;
    std::map<QString, std::shared_ptr<gpu::RenderPipelineState>> linked;
    for (const gpu::RecordedCommandBuffer& buffer : recording.committed())
        for (const gpu::RecordedEncoder& encoder : buffer.encoders)
            for (const gpu::RecordedCommand& command : encoder.commands) {
                // Only draws that carry a pipeline descriptor are checked. All other commands are
                // skipped.
                if (command.kind != gpu::RecordedCommand::Kind::Draw || !command.state.pipeline)
                    continue;
                const gpu::RenderPipelineDescriptor& descriptor = *command.state.pipeline;
                // Using operator[] creates the list, so every label with at least one draw appears
                // in the result, even when its list stays empty.
                QStringList& found = faults[descriptor.label];
                // try_emplace stores a null state the first time a label is seen. Later draws with
                // the same label reuse it, so a second descriptor carrying the same label is never
                // linked.
                auto [it, first] = linked.try_emplace(descriptor.label);
                if (first) {
                    QString error;
                    it->second = gl.newRenderPipelineState(descriptor, &error);
                    // A failed link stays cached as null. Its error is therefore reported once,
                    // and later draws of that label are not relinked or checked.
                    if (!it->second)
                        found << QStringLiteral("does not link: ") + error;
                }
                // When the pipeline did not link, or pipelineInputs gives nothing, no binding
                // checks run for this draw.
                if (const gpu::PipelineInputs* inputs = it->second ? gpu::pipelineInputs(*it->second) : nullptr)
                    addOnce(found, bindingFaults(*inputs, command.state));
            }
    return faults;
}
