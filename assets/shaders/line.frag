in vec2 vUv;
in vec4 vColor;

uniform sampler2D _MainTex;
uniform vec4 _Color = vec4(1.0);

out vec4 fragColor;

void main() {
    fragColor = texture(_MainTex, vUv) * vColor * _Color;
}
