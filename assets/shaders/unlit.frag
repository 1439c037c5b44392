// Colour and picture as they are, with no light: glowing things, markers, flat backgrounds.
in vec2 vUv;
in vec4 vColor;

uniform sampler2D _MainTex;
uniform vec4 _Color = vec4(1.0);
uniform float _Cutoff = 0.5;

out vec4 fragColor;

void main() {
    vec4 color = texture(_MainTex, vUv) * _Color * vColor;
#ifdef ALPHA_CLIP
    if (color.a < _Cutoff) discard;
#endif
    fragColor = color;
}
