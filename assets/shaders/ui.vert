in vec3 aPosition;
in vec2 aUv;
in vec4 aColor;

uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform vec4 _MainTex_ST = vec4(1.0, 1.0, 0.0, 0.0);

out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;

void main() {
    vUv = aUv * _MainTex_ST.xy + _MainTex_ST.zw;
    vColor = aColor;
    vLocal = aPosition.xy;
    gl_Position = uViewProjection * (uModel * vec4(aPosition, 1.0));
}
