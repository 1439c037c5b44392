// Smoke, puffs and flames: the picture (or, with SOFT_DISC, a soft round blot) in the particle's colour.
in vec2 vUv;
in vec4 vColor;

uniform sampler2D _MainTex;
uniform vec4 _Color = vec4(1.0);

out vec4 fragColor;

void main() {
    vec4 color = texture(_MainTex, vUv) * vColor * _Color;
#ifdef SOFT_DISC
    vec2 p = vUv * 2.0 - 1.0;
    float fade = clamp(1.0 - dot(p, p), 0.0, 1.0);
    color.a *= fade * fade;
#endif
    fragColor = color;
}
