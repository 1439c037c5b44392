// Interface pictures and panels: picture times vertex colour times tint, cut to a clipping rectangle
// given in the mesh's own units (min x, min y, max x, max y). A panel can be a rounded rectangle with an
// outline drawn inside its edge, smoothed over one pixel at any scale: either each quad carries its
// shape in its vertices (the interface's batches), or the material gives one for the whole mesh (_Rect:
// centre and half size in the mesh's units; _Corner: radius and outline width).
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
in vec2 vFromCenter;
in vec4 vShape;  // half width, half height, corner radius, outline width
in vec4 vOutlineColor;

uniform sampler2D _MainTex;
uniform vec4 _Color = vec4(1.0);
uniform vec4 _ClipRect = vec4(-1e30, -1e30, 1e30, 1e30);
uniform vec4 _Rect = vec4(0.0);    // centre x, y, half width, half height
uniform vec4 _Corner = vec4(0.0);  // radius, outline width
uniform vec4 _OutlineColor = vec4(0.0, 0.0, 0.0, 1.0);

out vec4 fragColor;

// Signed distance to the edge of a rounded box: negative inside.
float RoundedBox(vec2 p, vec2 halfSize, float radius) {
    radius = clamp(radius, 0.0, min(halfSize.x, halfSize.y));
    vec2 q = abs(p) - halfSize + radius;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
}

// The colour inside a rounded box whose outline band is `width` wide, and its edge smoothed.
vec4 Shape(vec4 color, float d, float width, vec4 outline) {
    float pixel = max(fwidth(d), 1e-5);
    float inside = clamp(0.5 - d / pixel, 0.0, 1.0);
    if (width > 0.0) {
        float fill = clamp(0.5 - (d + width) / pixel, 0.0, 1.0);
        float alpha = mix(outline.a, color.a, fill);
        vec3 rgb = mix(outline.rgb * outline.a, color.rgb * color.a, fill);
        color = vec4(alpha > 0.0 ? rgb / alpha : rgb, alpha);
    }
    color.a *= inside;
    return color;
}

void main() {
    vec4 color = texture(_MainTex, vUv) * vColor * _Color;
    if (vShape.x > 0.0 && vShape.y > 0.0) {
        float d = RoundedBox(vFromCenter, vShape.xy, vShape.z);
        color = Shape(color, d, vShape.w, vOutlineColor * vec4(1.0, 1.0, 1.0, _Color.a));
    } else if (_Corner.x > 0.0 || _Corner.y > 0.0) {
        float d = RoundedBox(vLocal - _Rect.xy, _Rect.zw, _Corner.x);
        color = Shape(color, d, _Corner.y, _OutlineColor * vec4(1.0, 1.0, 1.0, vColor.a * _Color.a));
    }
    vec2 within = step(_ClipRect.xy, vLocal) * step(vLocal, _ClipRect.zw);
    color.a *= within.x * within.y;
    fragColor = color;
}
