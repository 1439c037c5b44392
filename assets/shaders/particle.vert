// Camera-facing quads: each corner carries the particle's centre, its corner offset (normal.xy, in
// metres) and its rotation (normal.z, radians); the quad turns to whichever view draws it.
in vec3 aPosition;
in vec3 aNormal;
in vec2 aUv;
in vec4 aColor;

uniform mat4 uModel;
uniform mat4 uView;
uniform mat4 uViewProjection;

out vec2 vUv;
out vec4 vColor;

void main() {
    vec3 right = vec3(uView[0][0], uView[1][0], uView[2][0]);
    vec3 up = vec3(uView[0][1], uView[1][1], uView[2][1]);
    float c = cos(aNormal.z), s = sin(aNormal.z);
    vec2 corner = vec2(c * aNormal.x - s * aNormal.y, s * aNormal.x + c * aNormal.y);
    vec3 world = (uModel * vec4(aPosition, 1.0)).xyz + right * corner.x + up * corner.y;
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(world, 1.0);
}
