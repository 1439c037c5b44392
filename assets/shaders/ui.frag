// Interface pictures and panels: picture times vertex colour times tint, cut to a clipping rectangle
// given in the mesh's own units (min x, min y, max x, max y). With a corner radius or an outline, the
// shape is a rounded rectangle (_Rect: centre and half size in the same units) with an outline drawn
// inside its edge, smoothed over one pixel.
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;

uniform sampler2D _MainTex;
uniform vec4 _Color = vec4(1.0);
uniform vec4 _ClipRect = vec4(-1e30, -1e30, 1e30, 1e30);
uniform vec4 _Rect = vec4(0.0);    // centre x, y, half width, half height
uniform vec4 _Corner = vec4(0.0);  // radius, outline width
uniform vec4 _OutlineColor = vec4(0.0, 0.0, 0.0, 1.0);

out vec4 fragColor;

void main() {
    vec4 color = texture(_MainTex, vUv) * vColor * _Color;
    if (_Corner.x > 0.0 || _Corner.y > 0.0) {
        vec2 halfSize = _Rect.zw;
        float radius = min(_Corner.x, min(halfSize.x, halfSize.y));
        vec2 q = abs(vLocal - _Rect.xy) - (halfSize - vec2(radius));
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;  // < 0 inside
        float pixel = max(fwidth(d), 1e-4);
        float inside = clamp(0.5 - d / pixel, 0.0, 1.0);
        if (_Corner.y > 0.0) {
            float ring = clamp(0.5 + (d + _Corner.y) / pixel, 0.0, 1.0);
            vec4 outline = _OutlineColor * vec4(1.0, 1.0, 1.0, vColor.a * _Color.a);
            color = mix(color, outline, ring);
        }
        color.a *= inside;
    }
    vec2 within = step(_ClipRect.xy, vLocal) * step(vLocal, _ClipRect.zw);
    color.a *= within.x * within.y;
    fragColor = color;
}
