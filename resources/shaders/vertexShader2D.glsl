#version 330 core
// Places the slice quad: undistorted in physical units, its larger side spanning the
// smaller side of the view, centred, first row at the top; then magnified about the view's
// centre and moved by the pan (a fraction of the view's half size).

layout(std140) uniform VertexBuffer0 { vec4 vertices[6]; };  // position.xy, texCoord.xy
layout(std140) uniform VertexBuffer1 { uvec2 viewportSize; };
layout(std140) uniform VertexBuffer2 { ivec2 wlww; };       // level, width
layout(std140) uniform VertexBuffer4 { vec4 scale; };       // physical width, height over the larger
layout(std140) uniform VertexBuffer5 { int photointerpret; };
layout(std140) uniform VertexBuffer6 { vec4 zoomPan; };     // zoom, pan x, pan y

out vec2 texCoord;
flat out ivec2 windowLevelWidth;
flat out int photometric;

void main() {
    vec4 v = vertices[gl_VertexID];
    vec2 view = max(vec2(viewportSize), vec2(1.0));
    float side = min(view.x, view.y);
    gl_Position = vec4(v.xy / 512.0 * scale.xy * side / view * zoomPan.x + zoomPan.yz, 0.0, 1.0);
    texCoord = v.zw;
    windowLevelWidth = wlww;
    photometric = photointerpret;
}
