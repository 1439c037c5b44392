in vec3 aPosition;
in vec3 aNormal;
in vec2 aUv;
in vec4 aColor;
in vec4 aUv2;

uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform vec4 _MainTex_ST = vec4(1.0, 1.0, 0.0, 0.0);

out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
// Rounded shapes: the point from the centre, the half size, the radius and the outline.
out vec2 vFromCenter;
out vec4 vShape;
out vec4 vOutlineColor;

void main() {
    vUv = aUv * _MainTex_ST.xy + _MainTex_ST.zw;
    vColor = aColor;
    vLocal = aPosition.xy;
    vFromCenter = aNormal.xy;
    vShape = vec4(aUv2.xy, aNormal.z, aUv2.z);
    // Four 6-bit numbers packed into one float: red, green, blue, alpha.
    float bits = aUv2.w;
    vec4 outline;
    outline.r = floor(bits / 262144.0);
    bits -= outline.r * 262144.0;
    outline.g = floor(bits / 4096.0);
    bits -= outline.g * 4096.0;
    outline.b = floor(bits / 64.0);
    outline.a = bits - outline.b * 64.0;
    vOutlineColor = outline / 63.0;
    gl_Position = uViewProjection * (uModel * vec4(aPosition, 1.0));
}
