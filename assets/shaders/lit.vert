in vec3 aPosition;
in vec3 aNormal;
in vec2 aUv;
in vec4 aColor;
#include "skinning.glsl"

uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform vec4 _MainTex_ST = vec4(1.0, 1.0, 0.0, 0.0);
#ifdef SHADOWS
uniform mat4 uShadowMatrix;
out vec4 vShadowPosition;
#endif

out vec3 vWorldPosition;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;

void main() {
    vec4 local = vec4(aPosition, 1.0);
    vec3 normal = aNormal;
    mat4 skin = SkinMatrix();
    local = skin * local;
    normal = mat3(skin) * normal;
    vec4 world = uModel * local;
    vWorldPosition = world.xyz;
    vNormal = uNormalMatrix * normal;
    vUv = aUv * _MainTex_ST.xy + _MainTex_ST.zw;
    vColor = aColor;
#ifdef SHADOWS
    vShadowPosition = uShadowMatrix * world;
#endif
    gl_Position = uViewProjection * world;
}
