in vec3 aPosition;
in vec2 aUv;
in vec4 aColor;
#include "skinning.glsl"

uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform vec4 _MainTex_ST = vec4(1.0, 1.0, 0.0, 0.0);

out vec2 vUv;
out vec4 vColor;

void main() {
    vUv = aUv * _MainTex_ST.xy + _MainTex_ST.zw;
    vColor = aColor;
    gl_Position = uViewProjection * (uModel * (SkinMatrix() * vec4(aPosition, 1.0)));
}
