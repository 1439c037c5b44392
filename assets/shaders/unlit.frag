// Colour and picture as they are, with no light: glowing things, markers, flat backgrounds.
in vec2 vUv;
in vec4 vColor;

uniform sampler2D _MainTex;
uniform vec4 _Color = vec4(1.0);
uniform float _Cutoff = 0.5;
#ifdef COAL_GLOW
// The grill's coals, lit from the game's shared values: the glow follows the heat and dies away as
// they go out.
uniform float _CoalHeat = 0.6;
uniform float _CoalOut = 0.0;
#endif

out vec4 fragColor;

void main() {
    vec4 color = texture(_MainTex, vUv) * _Color * vColor;
#ifdef ALPHA_CLIP
    if (color.a < _Cutoff) discard;
#endif
#ifdef COAL_GLOW
    color.rgb *= _CoalHeat * (1.0 - _CoalOut);
#endif
    fragColor = color;
}
