// Interface pictures and panels: picture times vertex colour times tint, cut to a clipping rectangle
// given in the canvas's own units (min x, min y, max x, max y).
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;

uniform sampler2D _MainTex;
uniform vec4 _Color = vec4(1.0);
uniform vec4 _ClipRect = vec4(-1e30, -1e30, 1e30, 1e30);

out vec4 fragColor;

void main() {
    vec4 color = texture(_MainTex, vUv) * vColor * _Color;
    vec2 inside = step(_ClipRect.xy, vLocal) * step(vLocal, _ClipRect.zw);
    color.a *= inside.x * inside.y;
    fragColor = color;
}
