#version 330 core
// Places the volume cube and hands the ray caster everything it needs as flat values: the
// eye and the clipping box in texture space, the window, the curves and the step. Faces
// that are not where the ray leaves the cube collapse outside the clip volume, so every
// pixel of the cube gets exactly one fragment whatever the order or winding of the faces.

layout(std140) uniform VertexBuffer0 { vec4 cube[72]; };  // per vertex: position.xyz_, texCoord.xyz_
layout(std140) uniform VertexBuffer1 {
    mat4 modelMatrix;
    mat4 viewMatrix;
    mat4 projectionMatrix;
    vec4 cameraPosition;
    vec4 intercept;
    vec4 interceptBtm;
    uint clutmodeWord;
};
layout(std140) uniform VertexBuffer2 { ivec2 wlww; };
layout(std140) uniform VertexBuffer3 { vec4 clut0x; };
layout(std140) uniform VertexBuffer4 { vec4 clut0y; };
layout(std140) uniform VertexBuffer5 { vec4 clut1x; };
layout(std140) uniform VertexBuffer6 { vec4 clut1y; };
layout(std140) uniform VertexBuffer7 { vec4 clut2x; };
layout(std140) uniform VertexBuffer8 { vec4 clut2y; };
layout(std140) uniform VertexBuffer10 { vec4 clut3x; vec4 clut3y; };  // the opacity curve
layout(std140) uniform VertexBuffer9 {
    vec4 extentsAndStep;  // physical extents in mm, step in mm
    float referenceLength;
    float terminationOpacity;
    int skipEmptySpace;
    int jitterStart;
    int blockSize;
    int refinementPass;
    vec2 sampleOffset;  // clip-space units
    vec4 visibleLow;   // the part of the volume where something can show, in texture space
    vec4 visibleHigh;
    vec4 lightingIn;  // ambient, diffuse, specular, specular power
    int shadeIn;      // the renderer picks the lit pipeline by it; no shader reads it
};

out vec3 texCoord;
flat out vec3 eyeTex;
flat out vec3 boxLow;
flat out vec3 boxHigh;
flat out vec2 window;       // level, width
flat out vec4 curveX[4];
flat out vec4 curveY[4];
flat out int greyscale;
flat out int opacityCurve;  // 1: curve 3 gives the opacity, the others the colour alone
flat out int blend;         // 0 compositing, 1 maximum, 2 minimum intensity
flat out vec4 march;        // extents in mm, step in mm
flat out vec4 options;      // step / reference length, skipping, jitter, block size
flat out float termination;
flat out float jitterSeed;
flat out vec4 lighting;     // ambient, diffuse, specular, power (read by the lit pipeline)

void main() {
    int vertex = gl_VertexID;
    vec3 position = cube[2 * vertex].xyz;
    texCoord = cube[2 * vertex + 1].xyz;
    eyeTex = (inverse(modelMatrix) * cameraPosition).xyz + 0.5;

    // The face's plane: the coordinate that the three corners of the triangle share.
    int first = vertex - vertex % 3;
    vec3 a = cube[2 * first + 1].xyz, b = cube[2 * first + 3].xyz, c = cube[2 * first + 5].xyz;
    bvec3 shared = bvec3(a.x == b.x && b.x == c.x, a.y == b.y && b.y == c.y, a.z == b.z && b.z == c.z);
    int axis = shared.x ? 0 : shared.y ? 1 : 2;
    float plane = a[axis];
    // The ray leaves through this face unless the eye lies outside it.
    bool exitFace = plane > 0.5 ? eyeTex[axis] <= plane : eyeTex[axis] >= plane;

    vec4 clip = projectionMatrix * viewMatrix * modelMatrix * vec4(position, 1.0);
    // Moving the picture by a fraction of a pixel sends each pixel's ray through another
    // point of it.
    clip.xy += sampleOffset * clip.w;
    gl_Position = exitFace ? clip : vec4(2.0, 2.0, 2.0, 1.0);

    boxLow = max(clamp(interceptBtm.xyz, 0.0, 1.0), visibleLow.xyz);
    boxHigh = min(clamp(intercept.xyz, 0.0, 1.0), visibleHigh.xyz);
    window = vec2(wlww);
    curveX[0] = clut0x;
    curveY[0] = clut0y;
    curveX[1] = clut1x;
    curveY[1] = clut1y;
    curveX[2] = clut2x;
    curveY[2] = clut2y;
    curveX[3] = clut3x;
    curveY[3] = clut3y;
    greyscale = (clutmodeWord & 0xFFu) == 1u ? 1 : 0;
    blend = int((clutmodeWord >> 8) & 0xFFu);
    opacityCurve = int((clutmodeWord >> 16) & 0xFFu);
    march = extentsAndStep;
    options = vec4(extentsAndStep.w / referenceLength, float(skipEmptySpace), float(jitterStart), float(blockSize));
    termination = terminationOpacity;
    jitterSeed = float(refinementPass);
    lighting = lightingIn;
}
